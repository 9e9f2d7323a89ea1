#pragma once
// Documents of the catalogue (contracts, statements, complaints, acts,
// powers of attorney) built from the model's reply in the common layout: the
// parties and their requisites written locally from the directory, the
// planned appendices paired with those the model wrote, the payment
// schedule computed by the program and written as a table.
#include "docx/procedural.h"

#include <QStringList>
#include <utility>
#include <vector>

namespace verdolina::docx {

// Documents closed by the parties' requisites and signatures; their
// appendix pages repeat the parties in short form.
inline const QStringList SIGNED_KINDS = { QStringLiteral("contract"), QStringLiteral("act") };
// Documents opening with the addressee and the parties and closed by the
// date and signature line.
inline const QStringList ADDRESSED_KINDS = { QStringLiteral("statement"), QStringLiteral("complaint") };

// One party of a document: its role on the form, its name, and its record of
// the parties directory.
struct PartyBlock {
    QString role;
    QString name;
    Record details = {};

    // The record's kind when filled in, else "ЮЛ".
    QString kind() const;
    // The requisites as "label: value" lines by the party's legal form; the
    // short form keeps only address, phone and e-mail.
    QStringList detail_lines(bool short_form = false) const;
};

struct AppendixPlan {
    int n = 0;
    QString key;
    QString title;
    bool deterministic = false; // computed by the program: the payment schedule
    bool operator==(const AppendixPlan&) const = default;
};

// A computed payment schedule as text: its column headings and its rows,
// the totals row last.
struct ScheduleTable {
    QStringList headers;
    std::vector<QStringList> rows;
};

// A part of a body: an optional heading and paragraph texts of the reply.
struct BodySection {
    util::Json heading = nullptr;
    std::vector<util::Json> paragraphs = {};
};

using AppendixMatch = std::vector<std::pair<AppendixPlan, std::optional<util::Json>>>;

// A title with "Приложение № N", punctuation, case and "ё" set aside.
QString norm_title(const util::Json& s);
// The planned appendices paired with the model's, in the plan's order, then
// the model's further appendices under plans numbered on from the highest.
AppendixMatch match_appendices(const std::vector<AppendixPlan>& plan, const util::Json& model);
std::vector<BodySection> sections(const util::Json& body);
void write_sections(Document& doc, const std::vector<BodySection>& secs, const TextFn& R);
// A table with grid lines: bold headings, then the rows; a last row that
// begins with "Итого" is bold.
void data_table(Document& doc, const QStringList& headers, const std::vector<QStringList>& rows, double size = 11);
// The cell's paragraphs replaced by one per (text, bold) line.
void cell_text(
    Cell cell, const std::vector<std::pair<QString, bool>>& lines, std::optional<double> size = std::nullopt);
// One column per party: role, name, requisites (full form only), a blank
// line and the signature line. Nothing without parties.
void requisites_table(Document& doc, const std::vector<PartyBlock>& parties, bool short_form = false);

struct DocumentOptions {
    Restore restore = {};
    std::filesystem::path out_dir = {};
    QString kind_id = {}; // contract, statement, complaint, act, power_of_attorney
    QString doc_title = {};
    std::vector<PartyBlock> parties = {};
    std::vector<AppendixPlan> appendices = {};
    std::optional<ScheduleTable> schedule = std::nullopt;
    QString ref = {};
    QString addressee = {};
    QString filename = {};
    std::optional<QDate> sign_date = std::nullopt;
};

// Writes the document as a new DOCX in `out_dir` and returns its path. A
// reply that is not an object, or an attachment that is neither a text nor
// an object, raises ReplyShapeError before anything is saved.
std::filesystem::path build_document_docx(const util::Json& data, const DocumentOptions& o);

} // namespace verdolina::docx
