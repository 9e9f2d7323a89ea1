#pragma once
// What every document built from a language-model reply shares: the base
// style and margins, paragraphs made one way, notice sentences about machine
// preparation removed, the lawyer filled in locally from the profile, the
// parties' requisites from the directory, and the file saved in the case's
// results folder under a free name, never over an earlier file. Beside
// them, the builder of procedural documents.
//
//   auto path = docx::build_procedural_docx(reply, { .restore = store_restore,
//       .out_dir = docx::results_dir(folder), .party_details = docx::party_lookup_from_db(db, case_id),
//       .representative = docx::representative_from_profile(db) });
#include "docx/document.h"
#include "storage/database.h"
#include "util/error.h"
#include "util/json.h"

#include <QDate>
#include <QString>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

namespace verdolina::docx {

// Shown on screen beside every generated document, never written into one.
inline const QString AI_NOTICE = QStringLiteral("Проект документа подготовлен ИИ. Требует проверки юристом. "
                                                "Ссылки на нормы и практику проверьте по официальным источникам.");
// What the service sees in place of the lawyer.
inline const QString REPRESENTATIVE_PH = QStringLiteral("[ПРЕДСТАВИТЕЛЬ]");

using Restore = std::function<QString(const QString&)>;
// A row of the parties directory, or of the profile plus "full_name".
using Record = storage::DbRow;
using PartyLookup = std::function<std::optional<Record>(const QString&)>;
// A builder's text function: a value of the reply to the text it writes.
using TextFn = std::function<QString(const util::Json&)>;

// --- values of a reply ---

// A reply whose members have shapes no document can be built from; nothing
// has been saved. message() is "ответ модели не подходит для документа: "
// and what is wrong.
class ReplyShapeError : public Error {
public:
    explicit ReplyShapeError(const QString& what)
        : Error(QStringLiteral("ответ модели не подходит для документа: ") + what)
    {
    }
    const char* type_name() const noexcept override { return "ReplyShapeError"; }
};

// Absent: null, false, 0, 0.0, "", [] and {}.
bool truthy(const util::Json& v);
// The text form of a value: a text as is, a whole number in digits, a real
// as util::number_text gives it, "True"/"False", "None"; lists and objects
// as one line of JSON.
QString text_form(const util::Json& v);

// The member `key` of an object; null when absent or not an object.
const util::Json& member(const util::Json& obj, const char* key);
// A list as its elements, any other value as a list of itself.
std::vector<const util::Json*> entries(const util::Json& v);
// A column of a record as text; empty when missing, null, empty or zero.
QString record_text(const Record& r, const char* col);

// --- the shared conventions ---

// `case_folder` / "_ИИ_результаты", made with its missing parents.
std::filesystem::path results_dir(const std::filesystem::path& case_folder);

// The file name made of `base`: forbidden characters out, trimmed, at most
// 80 characters, ".docx" added unless present in any case, "Документ" when
// nothing is left; a Windows device name gets "_" after its stem.
QString docx_file_name(const QString& base);
// A path in `out_dir` (made with its parents) where nothing exists yet: the
// name above, then "stem (2).docx", "stem (3).docx" ... Reserves nothing;
// save_new_docx() takes the name in the same step as it fills it.
std::filesystem::path unique_docx_path(const std::filesystem::path& out_dir, const QString& base);
// Saves `doc` under the first free name of unique_docx_path(): written whole
// to a private temporary folder in `out_dir`, then moved onto the name by a
// move that never replaces; a name taken in the meantime gives the next one.
std::filesystem::path save_new_docx(Document& doc, const std::filesystem::path& out_dir, const QString& base);
// The same for a file name already made safe: `name` itself when free,
// else "stem (2).docx" and so on.
std::filesystem::path save_under_free_name(Document& doc, const std::filesystem::path& out_dir, const QString& name);
// Saves `doc` at `path` (a name the user chose): written whole beside it,
// then moved onto it in one step, so a failed save leaves the old file.
void save_docx_replacing(Document& doc, const std::filesystem::path& path);

// The profile row with the lowest id and its "full_name" (last, first and
// middle names, the empty ones skipped, joined by spaces); none without one.
std::optional<Record> representative_from_profile(storage::Database& db);

// Compares names with spacing, quotation marks, letter case and "ё" set aside.
QString normalize_party_name(const QString& name);
// The parties directory searched by name, read anew on every call. With a
// case, namesakes among the case's participants are preferred; a name that
// still matches several rows finds nothing, so one person's requisites are
// never printed under another's name.
PartyLookup party_lookup_from_db(storage::Database& db, std::optional<std::int64_t> case_id = std::nullopt);

// Times New Roman on all four slots, 14 pt, single lines, no space before or
// after; margins 3 cm left, 1.5 cm right, 2 cm top and bottom.
void set_base_style(Document& doc);

struct ParaOptions {
    bool bold = false;
    std::optional<Alignment> align = std::nullopt;
    std::optional<Twips> indent_first = std::nullopt;
    std::optional<Twips> left_indent = std::nullopt;
    double space_after = 0; // points
};
// One paragraph at the end of the body: one run of `text` with its bold set
// (no run for an empty text), the format given, and always its space after.
Paragraph para(Document& doc, const QString& text = {}, const ParaOptions& o = {});

// The text without its notice sentences, line by line.
QString clean(const QString& text);
QString clean(const util::Json& value);

// The body's paragraph texts joined by line feeds; with `tables`, then one
// line per table row, its cell texts joined by " | ".
QString docx_text(const std::filesystem::path& path, bool tables = false);

// The signature line: the date (dd.mm.yyyy, or the blank form), two tabs,
// "____________ / " and the signer; the date alone without a signer.
QString signature_text(const std::optional<QDate>& date, const QString& signer);
// The first character in upper case, the rest in lower case.
QString capitalized(const QString& text);

// One justified paragraph per line of `text` that is not blank, trimmed.
void write_lines(Document& doc, const QString& text, Twips indent_first, double space_after = 0);
// The reply's `body`: a text element is a section without heading; an
// object has `heading` (bold, centred, 6 pt after) and `paragraphs`. Another
// element raises ReplyShapeError.
void write_body(Document& doc, const util::Json& data, const TextFn& R, Twips indent_first, double space_after = 0);

// --- procedural documents ---

struct ProceduralOptions {
    Restore restore = {};
    std::filesystem::path out_dir = {};
    std::optional<QString> filename = std::nullopt;
    PartyLookup party_details = {};
    std::optional<Record> representative = std::nullopt;
    std::optional<QDate> sign_date = std::nullopt;
};

// Writes the reply of a procedural document (placeholders still in place) as
// a new DOCX in `out_dir` and returns its path. A `header` that is not an
// object or a `body` element that is neither an object nor a text raises
// ReplyShapeError before anything is saved.
std::filesystem::path build_procedural_docx(const util::Json& data, const ProceduralOptions& o);

} // namespace verdolina::docx
