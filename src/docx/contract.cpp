/*
 * Turns a finished contract review into a Word document: review_report builds it in memory, and
 * build_review_report then saves it at a path. The review's data is read through field and
 * list_of, which give empty text or an empty list for an absent member, so a list section without
 * entries leaves out its heading too. Risk levels are plain Russian words, and lookup and tint
 * pick colours for them by exact match. The sections are appended in reading order, each helper
 * adding to the end of the same Document.
 */
#include "docx/contract.h"

#include "docx/procedural.h"
#include "docx/xml.h"
#include "util/text.h"

namespace verdolina::docx {

namespace fs = std::filesystem;

// The keys are lower-case words and are matched exactly, so a level spelled otherwise gets no
// colour from here. RISK_TEXT and tint go by the same spellings and have to change together with
// this table.
const ColourTable RISK_FILL = { { QStringLiteral("высокий"), QStringLiteral("F6C9C6") },
    { QStringLiteral("средний"), QStringLiteral("FBE5B0") }, { QStringLiteral("низкий"), QStringLiteral("D7EBD3") },
    { QStringLiteral("нет"), QStringLiteral("EEF0F4") } };
const ColourTable RISK_TEXT = { { QStringLiteral("высокий"), QStringLiteral("C62F3A") },
    { QStringLiteral("средний"), QStringLiteral("9A6400") }, { QStringLiteral("низкий"), QStringLiteral("1F7A4C") },
    { QStringLiteral("нет"), QStringLiteral("6B7487") } };
// The order is fixed by clauses_table, which fills its cells by index: 0 is the clause with its
// risk, 4 the recommended wording. A column moved here needs the same move there.
const std::vector<ReportColumn> COLUMNS = {
    { QStringLiteral("Пункт"), 2.6 },
    { QStringLiteral("Текущая редакция"), 6.4 },
    { QStringLiteral("Правовые риски"), 6.2 },
    { QStringLiteral("Норма"), 3.6 },
    { QStringLiteral("Рекомендуемая редакция"), 6.4 },
};

namespace {

const QString WHITE = QStringLiteral("FFFFFF");
const QString NO_RISK = QStringLiteral("нет");

// An unknown level gives nullopt rather than a default, because the callers fall back differently:
// white for a fill, black for the overall level, no colour set at all for a clause's text.
std::optional<QString> lookup(const ColourTable& table, const QString& level)
{
    const auto it = table.find(level);
    return it == table.end() ? std::nullopt : std::optional(it->second);
}

// The tint of a clause row's other cells.
QString tint(const QString& level)
{
    if (level == QStringLiteral("высокий"))
        return QStringLiteral("FDF1F0");
    if (level == QStringLiteral("средний"))
        return QStringLiteral("FFFDF5");
    return WHITE;
}

// A member as text, empty when absent; the review's records are read
// tolerantly, a value of another shape counting as absent.
QString field(const util::Json& obj, const char* key)
{
    return analytics::value_text(member(obj, key));
}

// The result holds pointers, not copies, so the review data must stay alive while they are used. A
// value that is not truthy never reaches entries and comes back as an empty vector, which the
// callers test before writing a heading.
std::vector<const util::Json*> list_of(const util::Json& data, const char* key)
{
    const util::Json& v = member(data, key);
    return truthy(v) ? entries(v) : std::vector<const util::Json*> {};
}

// Times New Roman 12 pt with 4 pt after; the page turned to landscape with
// 2 cm margins.
void style(Document& doc)
{
    if (std::optional<Style> normal = doc.style(QStringLiteral("Normal"))) {
        normal->set_font(QStringLiteral("Times New Roman"));
        normal->set_size(12);
        normal->set_space_after(pt(4));
    }
    Section s = doc.sections().front();
    xmlNode* size = get_or_add_w(s.node(), "pgSz", order::sectPr);
    // Both sizes are read before either is written, since the swap would otherwise read back its
    // own change. An A4 page of 11906 by 16838 twips becomes 16838 by 11906. The swap assumes a
    // portrait page to start from, and `orient` only labels the result: it does not turn the page
    // by itself.
    const int w = s.page_width().value, h = s.page_height().value;
    set_w_attr(size, "w", QString::number(h));
    set_w_attr(size, "h", QString::number(w));
    set_w_attr(size, "orient", QStringLiteral("landscape"));
    s.set_margins({ .top = cm(2), .right = cm(2), .bottom = cm(2), .left = cm(2) });
}

// Formatted directly, without a heading style, so later changes to Word's heading styles do not
// affect it.
void heading(Document& doc, const QString& text)
{
    Paragraph p = doc.add_paragraph();
    p.set_space_before(pt(10));
    p.add_run(text, true).set_size(13);
}

// Every item, blank ones too, as "• " and its text.
void bullets(Document& doc, const std::vector<QString>& items)
{
    // The bullet is a typed character, not a Word list, so a call with a single item can be
    // followed by an ordinary paragraph and then by another bullet without any list to keep
    // together.
    for (const QString& t : items) {
        Paragraph p = doc.add_paragraph();
        p.set_left_indent(cm(0.6));
        p.add_run(QStringLiteral("• ") + t);
    }
}

std::vector<QString> texts_of(const std::vector<const util::Json*>& items)
{
    std::vector<QString> out;
    for (const util::Json* e : items)
        out.push_back(text_form(*e));
    return out;
}

// Without a colour the run is left as the document's styles have it.
struct CellText {
    bool bold = false;
    double size = 10.5;
    std::optional<QString> color = std::nullopt;
};
// The cell's content replaced by one paragraph per line of `text`, empty
// lines included.
void cell_text(Cell c, const QString& text, const CellText& o = {})
{
    // The cell's properties are kept, so width and shading survive whether they are set before or
    // after the text.
    remove_children_except(c.node(), "tcPr");
    bool first = true;
    // Splitting an empty string still yields one empty piece, so the cell gets at least one
    // paragraph, which the DOCX format requires of every cell.
    for (const QString& piece : text.split(u'\n')) {
        Paragraph p = first ? Paragraph(add_w(c.node(), "p")) : c.add_paragraph();
        first = false;
        // Overrides the 4 pt that style gives to Normal, keeping the lines of one cell together.
        p.set_space_after(pt(0));
        Run r = p.add_run(piece, o.bold);
        r.set_size(o.size);
        if (o.color)
            r.set_color(*o.color);
    }
}

void parties_table(Document& doc, const std::vector<const util::Json*>& parties)
{
    Table t = doc.add_table(1, 3, QStringLiteral("Table Grid"));
    std::vector<Cell> head = t.rows().front().cells();
    const QString titles[] = { QStringLiteral("Сторона"), QStringLiteral("Уровень риска"), QStringLiteral("Оценка") };
    for (std::size_t i = 0; i < 3; ++i) {
        cell_text(head[i], titles[i], { .bold = true });
        analytics::shade(head[i], analytics::HEADER_FILL);
    }
    for (const util::Json* p : parties) {
        std::vector<Cell> cells = t.add_row().cells();
        const QString level = field(*p, "risk_level");
        cell_text(cells[0], field(*p, "party"));
        cell_text(cells[1], level.isEmpty() ? NO_RISK : level, { .bold = true });
        // A level outside the table is still printed as it came, on white.
        analytics::shade(cells[1], lookup(RISK_FILL, level).value_or(WHITE));
        cell_text(cells[2], field(*p, "assessment"));
    }
}

void clauses_table(Document& doc, const std::vector<const util::Json*>& clauses)
{
    Table t = doc.add_table(1, static_cast<int>(COLUMNS.size()), QStringLiteral("Table Grid"));
    set_w_attr(get_or_add_w(t.properties(), "jc", order::tblPr), "val", QStringLiteral("center"));
    // The grid takes the columns' widths too, so that a reader that lays
    // out by the grid shows the same columns.
    const std::vector<xmlNode*> grid = w_children(w_child(t.node(), "tblGrid"), "gridCol");
    // Indexing relies on add_table having made one gridCol per column. 2.6 cm comes to about 1474
    // twips.
    for (std::size_t i = 0; i < COLUMNS.size(); ++i)
        set_w_attr(grid[i], "w", QString::number(cm(COLUMNS[i].width).value));
    Row head = t.rows().front();
    std::vector<Cell> head_cells = head.cells();
    for (std::size_t i = 0; i < COLUMNS.size(); ++i) {
        cell_text(head_cells[i], COLUMNS[i].title, { .bold = true });
        analytics::shade(head_cells[i], analytics::HEADER_FILL);
        head_cells[i].set_width(cm(COLUMNS[i].width));
    }
    // Makes Word repeat the heading row at the top of each page the table runs onto.
    add_w(head.properties(), "tblHeader");

    for (const util::Json* c : clauses) {
        // An absent level becomes "нет" before the lookups, so the row takes that key's grey fill
        // and text colour instead of the fallback for unknown levels.
        QString level = field(*c, "risk_level");
        if (level.isEmpty())
            level = NO_RISK;
        std::vector<Cell> cells = t.add_row().cells();
        const QString clause = field(*c, "clause");
        // The newline makes two paragraphs in cell_text: clause "5.2" with level "высокий" gives
        // "5.2" and, below it, "риск: высокий", both bold and in the level's colour.
        cell_text(cells[0], (clause.isEmpty() ? QStringLiteral("—") : clause) + QStringLiteral("\nриск: ") + level,
            { .bold = true, .color = lookup(RISK_TEXT, level) });
        cell_text(cells[1], field(*c, "current_text"));
        // The newline is added only after an existing risk text; a note on its own would otherwise
        // start with an empty paragraph.
        QString risk = field(*c, "risk");
        if (const QString note = field(*c, "practice_note"); !note.isEmpty())
            risk += (risk.isEmpty() ? QString() : QStringLiteral("\n")) + QStringLiteral("Практика: ") + note;
        cell_text(cells[2], risk);
        cell_text(cells[3], field(*c, "legal_basis"));
        cell_text(cells[4], field(*c, "proposed_text"));
        // The first cell carries the full risk colour and the rest its pale tint. Widths are set
        // on the cells of every row, matching the heading and the grid.
        for (std::size_t i = 0; i < COLUMNS.size(); ++i) {
            cells[i].set_width(cm(COLUMNS[i].width));
            analytics::shade(cells[i], i == 0 ? lookup(RISK_FILL, level).value_or(WHITE) : tint(level));
        }
    }
}

} // namespace

fs::path build_review_report(const ReviewResult& res, const fs::path& path, const ReviewReportOptions& o)
{
    // The report is complete before saving starts, so an exception while building it leaves the
    // file at `path` untouched.
    Document doc = review_report(res, o);
    return analytics::save(doc, path);
}

Document review_report(const ReviewResult& res, const ReviewReportOptions& o)
{
    const util::Json& data = res.data;
    Document doc = Document::blank();
    style(doc);
    {
        Paragraph p = doc.add_paragraph();
        p.set_alignment(Alignment::Center);
        p.add_run(QStringLiteral("РЕЗУЛЬТАТ ПРОВЕРКИ ДОКУМЕНТА"), true).set_size(15);
    }
    {
        Paragraph p = doc.add_paragraph();
        p.set_alignment(Alignment::Center);
        p.add_run(res.title);
    }
    QStringList meta { QStringLiteral("Дата проверки: ")
            + o.today.value_or(QDate::currentDate()).toString(QStringLiteral("dd.MM.yyyy")),
        QStringLiteral("Позиция: ") + res.side_label };
    if (const QString type = field(data, "contract_type"); !type.isEmpty())
        meta << QStringLiteral("Вид договора: ") + type;
    doc.add_paragraph().add_run(meta.join(QStringLiteral(" · ")));
    {
        QString level = field(data, "overall_risk");
        if (level.isEmpty())
            level = NO_RISK;
        Paragraph p = doc.add_paragraph();
        p.add_run(QStringLiteral("Общий уровень юридического риска: "), true);
        // The colour is looked up by the level as received, since the upper-case form printed here
        // would match no key.
        p.add_run(util::upper(level), true).set_color(lookup(RISK_TEXT, level).value_or(QStringLiteral("000000")));
    }
    if (const QString comment = field(data, "overall_comment"); !comment.isEmpty())
        doc.add_paragraph().add_run(comment);
    if (const QString summary = field(data, "summary"); !summary.isEmpty()) {
        heading(doc, QStringLiteral("Краткое резюме"));
        // Blank lines are dropped and the others trimmed: "A\n\n  B" gives two paragraphs, "A" and
        // "B".
        for (const QString& line : summary.split(u'\n')) {
            const QString t = util::strip(line);
            if (t.isEmpty())
                continue;
            Paragraph p = doc.add_paragraph();
            p.set_alignment(Alignment::Justify);
            p.add_run(t);
        }
    }
    if (const auto threats = list_of(data, "key_threats"); !threats.empty()) {
        heading(doc, QStringLiteral("Ключевые угрозы"));
        bullets(doc, texts_of(threats));
    }
    if (const auto parties = list_of(data, "parties_risk"); !parties.empty()) {
        heading(doc, QStringLiteral("Баланс рисков сторон"));
        parties_table(doc, parties);
    }
    if (const auto terms = list_of(data, "missing_essential_terms"); !terms.empty()) {
        heading(doc, QStringLiteral("Отсутствующие существенные условия"));
        for (const util::Json* t : terms) {
            // Each part brings its own punctuation, so an absent one leaves no stray signs: term
            // "Срок", basis "ст. 1" and explanation "нет даты" give "Срок (ст. 1). нет даты".
            QString line = field(*t, "term");
            if (const QString basis = field(*t, "basis"); !basis.isEmpty())
                line += QStringLiteral(" (") + basis + QLatin1Char(')');
            if (const QString why = field(*t, "explanation"); !why.isEmpty())
                line += QStringLiteral(". ") + why;
            // One bullet per call, so that the recommended wording can follow directly under its
            // own term, indented twice as deep.
            bullets(doc, { line });
            if (const QString proposed = field(*t, "proposed_text"); !proposed.isEmpty()) {
                Paragraph p = doc.add_paragraph();
                p.set_left_indent(cm(1.2));
                p.add_run(QStringLiteral("Рекомендуемая редакция: ")).set_italic(true);
                p.add_run(proposed);
            }
        }
    }
    if (const auto void_terms = list_of(data, "void_terms"); !void_terms.empty()) {
        heading(doc, QStringLiteral("Условия, противоречащие императивным нормам (ничтожность — ст. 168 ГК РФ)"));
        for (const util::Json* t : void_terms) {
            // Here the explanation comes before the basis: "п. 3: причина (ст. 1)".
            QString line = field(*t, "clause");
            if (const QString why = field(*t, "explanation"); !why.isEmpty())
                line += QStringLiteral(": ") + why;
            if (const QString basis = field(*t, "basis"); !basis.isEmpty())
                line += QStringLiteral(" (") + basis + QLatin1Char(')');
            bullets(doc, { line });
        }
    }
    if (const auto clauses = list_of(data, "clauses"); !clauses.empty()) {
        heading(doc, QStringLiteral("Постатейный разбор"));
        clauses_table(doc, clauses);
    }
    if (const auto missing = list_of(data, "missing_info"); !missing.empty()) {
        heading(doc, QStringLiteral("Нужно уточнить"));
        bullets(doc, texts_of(missing));
    }
    // No list and an empty list are treated alike: the section is left out.
    if (o.redlines && !o.redlines->isEmpty()) {
        heading(doc, QStringLiteral("Файлы с правками в режиме рецензирования"));
        bullets(doc, std::vector<QString>(o.redlines->begin(), o.redlines->end()));
    }
    if (o.not_found && !o.not_found->isEmpty()) {
        heading(doc, QStringLiteral("Правки, которые нужно внести вручную"));
        // The sentence points to "the table above", so this section has to stay after the clause
        // table.
        doc.add_paragraph().add_run(QStringLiteral("Текущая редакция этих пунктов не найдена в тексте договора "
                                                   "дословно — рекомендуемые редакции приведены в таблице выше."));
        bullets(doc, std::vector<QString>(o.not_found->begin(), o.not_found->end()));
    }
    // An empty warning would be an empty line: the engine makes none.
    for (const QString& w : res.warnings)
        if (!w.isEmpty())
            doc.add_paragraph().add_run(w).set_italic(true);
    return doc;
}

} // namespace verdolina::docx
