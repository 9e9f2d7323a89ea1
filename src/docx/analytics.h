#pragma once
// The case-analytics documents: the opponent-position forecast, the draft
// court decision, the outcome estimate and the review of an expert opinion,
// written from the analysis replies after their placeholders are restored;
// and the content of a motion for a new expert examination, which the
// procedural-document builder writes.
//
//   docx::build_outcome_docx(reply, results / "Оценка исхода.docx", { .case_title = title });
//   if (auto motion = docx::motion_data(review, procedure, court, case_no, parties, applicant))
//       docx::build_procedural_docx(*motion, { ... });
//
// The builders read the reply and never change it; a value is absent when it
// is missing, null, false, zero or empty (docx::truthy), and an absent value
// leaves its section out. Nothing reaches the disk before the last step,
// which writes the file beside its place and moves it there in one step.
#include "docx/document.h"
#include "util/json.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace verdolina::docx {

// The draft decision's mark; the analytics screens show the same text.
inline const QString DRAFT_MARK = QStringLiteral("Проект подготовлен для анализа, не является судебным актом");

// A lower-case word to a colour of six hexadecimal digits.
using ColourTable = std::map<QString, QString>;
// Cell fills by an objection's strength, a factor's weight, a requirement's
// status or whether a question was answered; text colours by the outcome
// assessment and by the verdict on an expert opinion.
extern const ColourTable STRENGTH_FILL;
extern const ColourTable WEIGHT_FILL;
extern const ColourTable ASSESSMENT_COLOR;
extern const ColourTable STATUS_FILL;
extern const ColourTable OVERALL_COLOR;
// (motion kind, procedural code) to the statute that allows the motion.
extern const std::map<std::pair<QString, QString>, QString> MOTION_BASIS;

// The layout the four documents share.
namespace analytics {

inline const QString HEADER_FILL = QStringLiteral("DDE2EA");

// A value as a cell or a line writes it: the empty text when absent, else
// its text form.
QString value_text(const util::Json& v);
// Times New Roman of `size` points with 4 pt after in "Normal"; margins 3 cm
// left, 1.5 cm right, 2 cm top and bottom in every section.
void style(Document& doc, double size = 12);
// A centred bold 14 pt title, and the subtitle under it unless empty.
void title(Document& doc, const QString& text, const QString& sub = {});
// Bold 12.5 pt with 10 pt before.
void heading(Document& doc, const QString& text);
// One justified paragraph with a 1 cm first-line indent per line that is
// not blank, trimmed.
void text(Document& doc, const QString& text, bool italic = false);
// "• " and the item, untrimmed, for every item not null or blank; a list is
// its elements, any other value one item.
void bullets(Document& doc, const util::Json& items);
void bullets(Document& doc, const QStringList& items);
// "1. " and the item, numbered over the items kept.
void numbered(Document& doc, const util::Json& items);
// The cell's content replaced by one paragraph per line (empty lines kept),
// each with no space after and one run, bold on or written off, of `size`.
struct CellOptions {
    bool bold = false;
    double size = 10.5;
    QString fill = {};
};
void cell(Cell c, const QString& text, const CellOptions& o = {});
// A solid fill: one w:shd appended to the cell's properties.
void shade(Cell c, const QString& fill);
// Column number to the fill table of that column.
using Fills = std::map<int, const ColourTable*>;
// A "Table Grid" table: a bold shaded header row that repeats on every page,
// then one row per entry; a cell whose trimmed, lower-cased text its
// column's fill table knows is shaded and bold. `widths` in centimetres, one
// per column (std::out_of_range when too few).
Table table(Document& doc, const QStringList& headers, const std::vector<QStringList>& rows,
    const std::vector<double>& widths = {}, const Fills& fills = {});
// "Дело: …", "Дата: dd.MM.yyyy" (today when none) and `extra`, centred,
// joined by " · ".
void meta(Document& doc, const std::optional<QString>& case_title, const std::optional<QDate>& today,
    const QStringList& extra = {});
// Makes the folders above `path` and writes the document there, replacing a
// file of that name in one step; returns `path`.
std::filesystem::path save(Document& doc, const std::filesystem::path& path);
// "– " and the item per item not null or blank, joined by line feeds.
QString join(const util::Json& items);

} // namespace analytics

struct AnalyticsOptions {
    std::optional<QString> case_title = std::nullopt;
    std::optional<QDate> today = std::nullopt;
};

// "Прогноз позиции оппонента" from the `opponent_view` reply.
std::filesystem::path build_opponent_docx(
    const util::Json& d, const std::filesystem::path& path, const AnalyticsOptions& o = {});
// The draft decision from the `court_decision_draft` reply, marked as a
// draft in its page header and in its first line.
std::filesystem::path build_decision_docx(const util::Json& d, const std::filesystem::path& path);
// "о вероятном исходе дела" from the `outcome_estimate` reply: a level,
// never a number.
std::filesystem::path build_outcome_docx(
    const util::Json& d, const std::filesystem::path& path, const AnalyticsOptions& o = {});

struct ExpertReviewOptions {
    std::optional<QString> case_title = std::nullopt;
    std::optional<QString> report_name = std::nullopt; // the reviewed opinion
    std::optional<QDate> today = std::nullopt;
};
// "РЕЦЕНЗИЯ на заключение эксперта" with its numbered sections.
std::filesystem::path build_expert_review_docx(
    const util::Json& d, const std::filesystem::path& path, const ExpertReviewOptions& o = {});

// "повторной", "дополнительной" or none, from the beginning of the
// motion's `type`.
std::optional<QString> motion_kind(const util::Json& motion);
// A participant of the case: (role, name).
using RoleName = std::pair<QString, QString>;
// The motion of the review `d` in the procedural builder's reply shape
// (`header`, `title`, `body`, `demands`, `attachments`), or none when the
// review asks for no new examination. Pure: reads only d's `motion`.
std::optional<util::Json> motion_data(const util::Json& d, const std::optional<QString>& procedure,
    const std::optional<QString>& court, const std::optional<QString>& case_no, const std::vector<RoleName>& parties,
    const std::optional<QString>& applicant);

} // namespace verdolina::docx
