/*
 * Builds four Word documents from JSON data (a forecast of the opponent's position, a draft court
 * decision, an outcome estimate and a review of an expert opinion) and the JSON for a motion
 * asking for a new examination. Each build function starts from a blank Document, sets the style
 * first, appends its parts in reading order and saves last, so a ReplyShapeError thrown on the way
 * leaves no file written. Values are fetched with member(), tested with truthy() and turned into
 * text by field(), text_form() or kept_texts() before the layout helpers of namespace analytics
 * write them. An optional section disappears together with its heading when its value is absent.
 * motion_kind() decides for both the review and the motion which kind of examination is meant.
 */
#include "docx/analytics.h"

#include "docx/procedural.h"
#include "docx/xml.h"
#include "platform/long_path.h"
#include "platform/private_files.h"
#include "util/text.h"

#include <algorithm>

namespace verdolina::docx {

namespace fs = std::filesystem;

// Cell fills for the strength of an objection. High is the red one, since a strong objection is
// bad for the reader's side; ASSESSMENT_COLOR uses the same words the other way round. Keys must
// be lower case and without outer blanks, because table() looks a value up in that form.
const ColourTable STRENGTH_FILL = { { QStringLiteral("высокая"), QStringLiteral("F6C9C6") },
    { QStringLiteral("средняя"), QStringLiteral("FBE5B0") }, { QStringLiteral("низкая"), QStringLiteral("D7EBD3") } };
// The white of the weakest weight is still a non-empty fill, so table() treats the value as
// recognised and sets it in bold, unlike a word that is not listed.
const ColourTable WEIGHT_FILL = { { QStringLiteral("сильный"), QStringLiteral("D7E3F7") },
    { QStringLiteral("средний"), QStringLiteral("EEF0F4") }, { QStringLiteral("слабый"), QStringLiteral("FFFFFF") } };
// Text colours, not fills: the outcome estimate writes the level itself in this colour. The key is
// the lower-cased assessment.
const ColourTable ASSESSMENT_COLOR = { { QStringLiteral("высокая"), QStringLiteral("1F7A4C") },
    { QStringLiteral("средняя"), QStringLiteral("9A6400") }, { QStringLiteral("низкая"), QStringLiteral("C62F3A") } };
// One table serves two columns of the expert review: the first three words belong to the formal
// requirements, the last three to the column that tells whether a question was answered.
const ColourTable STATUS_FILL = { { QStringLiteral("соблюдено"), QStringLiteral("D7EBD3") },
    { QStringLiteral("нарушено"), QStringLiteral("F6C9C6") },
    { QStringLiteral("не установлено"), QStringLiteral("FBE5B0") }, { QStringLiteral("да"), QStringLiteral("D7EBD3") },
    { QStringLiteral("частично"), QStringLiteral("FBE5B0") }, { QStringLiteral("нет"), QStringLiteral("F6C9C6") } };
// Keys are whole lower-case phrases and must match the verdict exactly; any other verdict is still
// printed, in black.
const ColourTable OVERALL_COLOR = { { QStringLiteral("допустимо"), QStringLiteral("1F7A4C") },
    { QStringLiteral("есть существенные недостатки"), QStringLiteral("9A6400") },
    { QStringLiteral("недопустимое доказательство"), QStringLiteral("C62F3A") } };

// Keyed by the genitive word that motion_kind() returns and by the procedure. motion_data() reads
// it with at(), so each word motion_kind() can return needs an entry for each procedure
// motion_data() lets through, now two by three.
const std::map<std::pair<QString, QString>, QString> MOTION_BASIS = {
    { { QStringLiteral("повторной"), QStringLiteral("ГПК") }, QStringLiteral("ч. 2 ст. 87 ГПК РФ") },
    { { QStringLiteral("дополнительной"), QStringLiteral("ГПК") }, QStringLiteral("ч. 1 ст. 87 ГПК РФ") },
    { { QStringLiteral("повторной"), QStringLiteral("АПК") }, QStringLiteral("ч. 2 ст. 87 АПК РФ") },
    { { QStringLiteral("дополнительной"), QStringLiteral("АПК") }, QStringLiteral("ч. 1 ст. 87 АПК РФ") },
    { { QStringLiteral("повторной"), QStringLiteral("КАС") }, QStringLiteral("ч. 2 ст. 83 КАС РФ") },
    { { QStringLiteral("дополнительной"), QStringLiteral("КАС") }, QStringLiteral("ч. 1 ст. 83 КАС РФ") },
};

namespace {

const QString BLACK = QStringLiteral("000000");

// The colour a table gives for `key`, or `fallback`.
QString colour(const ColourTable& table, const QString& key, const QString& fallback)
{
    // An unknown key is not an error: the caller chooses what it means, an empty string for "no
    // fill" in table() and BLACK for coloured text.
    const auto it = table.find(key);
    return it == table.end() ? fallback : it->second;
}

// An entry of a list of records: a record, or the reply does not fit.
const util::Json& record(const util::Json& entry)
{
    // Stops the whole build instead of skipping the entry, so a document never silently lacks a
    // row that the data held in a wrong form.
    if (!entry.is_object())
        throw ReplyShapeError(QStringLiteral("элемент списка не является объектом"));
    return entry;
}

// The member as text: empty when absent.
QString field(const util::Json& obj, const char* key)
{
    return analytics::value_text(member(obj, key));
}

// The entries of a list value; none when absent.
std::vector<const util::Json*> items_of(const util::Json& v)
{
    // The truthy() test comes first so that entries() is not asked about an absent value.
    return truthy(v) ? entries(v) : std::vector<const util::Json*> {};
}

// The texts of the entries that are neither null nor blank, untrimmed.
QStringList kept_texts(const util::Json& items)
{
    QStringList out;
    // A null value means no list at all and gives no texts; the builders rely on this when they
    // pass a member without testing it first.
    if (items.is_null())
        return out;
    for (const util::Json* e : entries(items)) {
        if (e->is_null())
            continue;
        const QString t = text_form(*e);
        // Blankness is judged on the stripped copy, but the text is stored as it came, so inner
        // and outer spacing survives.
        if (!util::strip(t).isEmpty())
            out << t;
    }
    return out;
}

// The same filter for lines already composed as text. It lets a builder pass a line made of empty
// fields and get no bullet for it.
QStringList kept_texts(const QStringList& items)
{
    QStringList out;
    for (const QString& t : items)
        if (!util::strip(t).isEmpty())
            out << t;
    return out;
}

// The bullet is a plain character in the text, not a Word list, so the paragraphs need no
// numbering definitions in the document. It does not filter: both bullets() overloads drop blank
// lines before calling it.
void bullet_lines(Document& doc, const QStringList& lines)
{
    for (const QString& t : lines) {
        Paragraph p = doc.add_paragraph();
        p.set_left_indent(cm(0.6));
        p.add_run(QStringLiteral("• ") + t);
    }
}

} // namespace

namespace analytics {

QString value_text(const util::Json& v)
{
    // Everything truthy() rejects becomes an empty string here, which is why the builders can test
    // a field with isEmpty() alone to decide on a placeholder, a separator or an omission.
    return truthy(v) ? text_form(v) : QString();
}

// Changes the Normal style and the margins of the sections present at the call, so it is called
// right after Document::blank(). Paragraphs that set no size or spacing of their own take both
// from here.
void style(Document& doc, double size)
{
    // Without a Normal style the font settings are skipped, while the margins below are still
    // applied.
    if (std::optional<Style> normal = doc.style(QStringLiteral("Normal"))) {
        normal->set_font(QStringLiteral("Times New Roman"));
        normal->set_size(size);
        normal->set_space_after(pt(4));
        normal->set_space_before(pt(0));
    }
    // The left margin is the wide one, at 3 cm; with 1.5 cm on the right, this bounds the total of
    // the column widths the builders give to table().
    for (Section& s : doc.sections())
        s.set_margins({ .top = cm(2), .right = cm(1.5), .bottom = cm(2), .left = cm(3) });
}

// The subtitle gets its own centred paragraph, and none is added when it is empty, so no blank
// line is left under the title.
void title(Document& doc, const QString& text, const QString& sub)
{
    Paragraph p = doc.add_paragraph();
    p.set_alignment(Alignment::Center);
    Run r = p.add_run(text, true);
    r.set_size(14);
    if (!sub.isEmpty()) {
        Paragraph s = doc.add_paragraph();
        s.set_alignment(Alignment::Center);
        s.add_run(sub);
    }
}

// A heading is bold text in an ordinary paragraph, not a Word heading style. The space before it
// separates sections, since no empty paragraphs are put between them.
void heading(Document& doc, const QString& text)
{
    Paragraph p = doc.add_paragraph();
    p.set_space_before(pt(10));
    p.add_run(text, true).set_size(12.5);
}

// Every non-blank line becomes a paragraph of its own, stripped, so blank lines in the source do
// not show: "a\n\n b" gives two paragraphs, "a" and "b".
void text(Document& doc, const QString& text, bool italic)
{
    for (const QString& line : text.split(u'\n')) {
        const QString t = util::strip(line);
        if (t.isEmpty())
            continue;
        Paragraph p = doc.add_paragraph();
        p.set_first_line_indent(cm(1));
        p.set_alignment(Alignment::Justify);
        p.add_run(t).set_italic(italic);
    }
}

void bullets(Document& doc, const util::Json& items)
{
    bullet_lines(doc, kept_texts(items));
}

void bullets(Document& doc, const QStringList& items)
{
    bullet_lines(doc, kept_texts(items));
}

// Numbers are written as text and counted after blank entries are dropped, so there are no gaps:
// the list "a", "", "b" gives "1. a" and "2. b".
void numbered(Document& doc, const util::Json& items)
{
    int n = 0;
    for (const QString& t : kept_texts(items)) {
        Paragraph p = doc.add_paragraph();
        p.set_left_indent(cm(0.6));
        p.set_alignment(Alignment::Justify);
        p.add_run(QString::number(++n) + QStringLiteral(". ") + t);
    }
}

// Replaces the content of a cell but keeps its properties, with one paragraph per line of the
// text. Splitting an empty text still yields one empty piece, so the cell keeps the paragraph that
// the Word format requires in it.
void cell(Cell c, const QString& text, const CellOptions& o)
{
    xmlNode* tc = c.node();
    remove_children_except(tc, "tcPr");
    // The cleared cell holds one paragraph with one empty run; the first
    // line goes into that paragraph after it.
    xmlNode* first = add_w(tc, "p");
    add_w(first, "r");
    bool at_first = true;
    for (const QString& piece : text.split(u'\n')) {
        // Only the first piece reuses the paragraph made above; adding a new one for it as well
        // would leave an empty line at the top of the cell.
        Paragraph p = at_first ? Paragraph(first) : c.add_paragraph();
        at_first = false;
        // Cancels the spacing after a paragraph that style() gives to Normal; otherwise each line
        // would make the row taller.
        p.set_space_after(pt(0));
        Run r = p.add_run(piece, o.bold);
        r.set_size(o.size);
    }
    if (!o.fill.isEmpty())
        shade(c, o.fill);
}

// Sets a plain background: the pattern "clear" draws nothing over the fill, so only the `fill`
// colour shows.
void shade(Cell c, const QString& fill)
{
    xmlNode* tcpr = c.properties();
    xmlNode* shd = make_w(tcpr->doc, "shd");
    set_w_attr(shd, "val", QStringLiteral("clear"));
    set_w_attr(shd, "color", QStringLiteral("auto"));
    set_w_attr(shd, "fill", fill);
    // The children of tcPr have a fixed order in the Word format, so the new element is put at its
    // place in that order and not simply appended.
    insert_in_order(tcpr, shd, order::tcPr);
}

// `fills` maps a zero-based column index to the colour table for that column, so moving a column
// means moving its index too. `widths` are in centimetres; an empty list leaves the widths alone.
Table table(Document& doc, const QStringList& headers, const std::vector<QStringList>& rows,
    const std::vector<double>& widths, const Fills& fills)
{
    const int cols = static_cast<int>(headers.size());
    Table t = doc.add_table(1, cols, QStringLiteral("Table Grid"));
    Row head = t.rows().front();
    std::vector<Cell> head_cells = head.cells();
    for (int i = 0; i < cols; ++i) {
        cell(head_cells[static_cast<std::size_t>(i)], headers[i], { .bold = true, .fill = HEADER_FILL });
        // A non-empty list of widths must cover every header: at() throws std::out_of_range when
        // it is shorter.
        if (!widths.empty())
            head_cells[static_cast<std::size_t>(i)].set_width(cm(widths.at(static_cast<std::size_t>(i))));
    }
    // The header row repeats at the top of every page the table runs over.
    add_w(head.properties(), "tblHeader");

    for (const QStringList& values : rows) {
        std::vector<Cell> cells = t.add_row().cells();
        // Values beyond the last header are dropped. In a row with fewer values the remaining
        // cells stay as add_row() made them and get no width here.
        const int n = std::min(cols, static_cast<int>(values.size()));
        for (int i = 0; i < n; ++i) {
            const QString& v = values[i];
            QString fill;
            // The lookup ignores case and outer blanks while the cell shows the value unchanged: "
            // Высокая" finds "высокая" and gets the fill F6C9C6.
            if (const auto f = fills.find(i); f != fills.end() && f->second)
                fill = colour(*f->second, util::lower(util::strip(v)), QString());
            // Bold goes with the fill, so a recognised rating stands out even in a print without
            // colour; an unrecognised one stays plain.
            cell(cells[static_cast<std::size_t>(i)], v, { .bold = !fill.isEmpty(), .fill = fill });
            if (!widths.empty())
                cells[static_cast<std::size_t>(i)].set_width(cm(widths.at(static_cast<std::size_t>(i))));
        }
    }
    return t;
}

// One centred line with the case, the date and any extra parts. The case is left out when unknown,
// but the date is always there, and joining at the end puts the separator only between parts that
// exist.
void meta(Document& doc, const std::optional<QString>& case_title, const std::optional<QDate>& today,
    const QStringList& extra)
{
    QStringList parts;
    if (case_title && !case_title->isEmpty())
        parts << QStringLiteral("Дело: ") + *case_title;
    // The system date is only the fallback; passing `today` makes the output independent of the
    // clock.
    parts << QStringLiteral("Дата: ") + today.value_or(QDate::currentDate()).toString(QStringLiteral("dd.MM.yyyy"));
    parts << extra;
    Paragraph p = doc.add_paragraph();
    p.set_alignment(Alignment::Center);
    p.add_run(parts.join(QStringLiteral(" · ")));
}

fs::path save(Document& doc, const fs::path& path)
{
    // A bare file name has no parent part, so there is no directory to create for it.
    if (path.has_parent_path())
        platform::create_private_directories(platform::long_path(path.parent_path()));
    save_docx_replacing(doc, path);
    // Returns the path as the caller gave it, not the long form used to create the directories.
    return path;
}

// Packs a list into one table value. cell() splits it again at the line breaks, so each entry ends
// up as its own paragraph in the cell.
QString join(const util::Json& items)
{
    QStringList lines;
    for (const QString& t : kept_texts(items))
        lines << QStringLiteral("– ") + t;
    return lines.join(u'\n');
}

} // namespace analytics

using namespace analytics;

namespace {

// A list section: its heading and the list written by `write`, unless the
// value is absent.
void list_section(Document& doc, const util::Json& d, const char* key, const QString& head,
    void (*write)(Document&, const util::Json&))
{
    // The heading depends on the value as a whole, not on its entries: a present list whose
    // entries are all blank still gets its heading, with nothing below it.
    if (const util::Json& v = member(d, key); truthy(v)) {
        heading(doc, head);
        write(doc, v);
    }
}

} // namespace

// --- the opponent-position forecast ---

fs::path build_opponent_docx(const util::Json& d, const fs::path& path, const AnalyticsOptions& o)
{
    Document doc = Document::blank();
    style(doc);
    title(doc, QStringLiteral("СПРАВКА"), QStringLiteral("Прогноз позиции оппонента"));
    meta(doc, o.case_title, o.today);

    if (const util::Json& v = member(d, "summary"); truthy(v)) {
        heading(doc, QStringLiteral("Краткий вывод"));
        text(doc, text_form(v));
    }
    if (const util::Json& v = member(d, "our_weak_points"); truthy(v)) {
        heading(doc, QStringLiteral("Слабые места нашей позиции"));
        for (const util::Json* e : entries(v)) {
            const util::Json& w = record(*e);
            QString line = field(w, "point");
            // Each separator is added only with its text, so a point without a reason or source
            // reads as the point alone; with both it reads "point — why (source)".
            if (const QString why = field(w, "why"); !why.isEmpty())
                line += QStringLiteral(" — ") + why;
            if (const QString source = field(w, "source"); !source.isEmpty())
                line += QStringLiteral(" (") + source + QLatin1Char(')');
            // A record whose three fields are all empty gives an empty line, which bullets()
            // drops.
            bullets(doc, QStringList { line });
        }
    }
    if (const util::Json& v = member(d, "objections"); truthy(v)) {
        heading(doc, QStringLiteral("Вероятные возражения противной стороны"));
        std::vector<QStringList> rows;
        for (const util::Json* e : entries(v)) {
            const util::Json& r = record(*e);
            // The order must match the headers below, and the strength has to stay at index 2, the
            // column that STRENGTH_FILL colours.
            rows.push_back({ field(r, "objection"), field(r, "legal_basis"), field(r, "strength"),
                field(r, "counterargument"), join(member(r, "evidence_to_collect")) });
        }
        table(doc,
            { QStringLiteral("Возражение"), QStringLiteral("Норма"), QStringLiteral("Сила"),
                QStringLiteral("Контраргумент"), QStringLiteral("Доказательства собрать") },
            rows, { 4.2, 2.6, 1.8, 4.2, 3.4 }, { { 2, &STRENGTH_FILL } });
    }
    // `bullets` is overloaded; the type of the `write` parameter selects the version that takes
    // Json.
    list_section(doc, d, "procedural_risks", QStringLiteral("Процессуальные риски"), bullets);
    list_section(doc, d, "recommendations", QStringLiteral("Рекомендации"), numbered);
    list_section(doc, d, "missing_info", QStringLiteral("Нужно уточнить"), bullets);
    return save(doc, path);
}

// --- the draft court decision ---

namespace {

const QString DRAFT_RED = QStringLiteral("C62F3A");

// The draft mark in capitals in the page header of every section.
void mark_header(Document& doc)
{
    for (Section& s : doc.sections()) {
        Header h = s.default_header();
        std::vector<Paragraph> ps = h.paragraphs();
        // Reuses the first header paragraph when there is one, so the mark does not slip to a
        // second line.
        Paragraph p = ps.empty() ? h.add_paragraph() : ps.front();
        // Drops the old text of that paragraph but keeps its formatting properties.
        remove_children_except(p.node(), "pPr");
        add_w(p.node(), "r");
        Run r = p.add_run(util::upper(DRAFT_MARK), true);
        r.set_size(9);
        r.set_color(DRAFT_RED);
        p.set_alignment(Alignment::Center);
    }
}

// One justified, indented paragraph per line that is not blank, trimmed.
void decision_par(Document& doc, const util::Json& value)
{
    for (const QString& line : value_text(value).split(u'\n')) {
        const QString t = util::strip(line);
        if (t.isEmpty())
            continue;
        Paragraph p = doc.add_paragraph();
        p.set_alignment(Alignment::Justify);
        p.set_first_line_indent(cm(1.25));
        p.add_run(t);
    }
}

// `space_after` is in points. The default separates the part headings from their text; the title
// passes 0 so that the line below it follows closely.
void center(Document& doc, const QString& text, bool bold = true, double space_after = 6)
{
    Paragraph p = doc.add_paragraph();
    p.set_alignment(Alignment::Center);
    p.set_space_after(pt(space_after));
    p.add_run(text, bold);
}

// The elements of a part list; none when absent.
std::vector<const util::Json*> part_items(const util::Json& d, const char* key)
{
    return items_of(member(d, key));
}

} // namespace

// Unlike the other builders it adds no case or date line through meta(): the case number, date,
// court and judge come from the "header" object, and the draft mark stands both in the page header
// and at the top of the text.
fs::path build_decision_docx(const util::Json& d, const fs::path& path)
{
    Document doc = Document::blank();
    style(doc, 14);
    mark_header(doc);
    {
        Paragraph p = doc.add_paragraph();
        p.set_alignment(Alignment::Center);
        Run r = p.add_run(QStringLiteral("[") + DRAFT_MARK + QStringLiteral("]"));
        r.set_italic(true);
        r.set_color(DRAFT_RED);
        r.set_size(11);
    }
    // Stands in for a missing header. `h` may refer to it until the judge's line at the end, so it
    // has to live as long as the function.
    const util::Json empty = util::Json::object();
    const util::Json& header = member(d, "header");
    // A missing header is allowed and leads to the placeholders, but a value of another type is
    // refused, since its fields could not be read.
    if (truthy(header) && !header.is_object())
        throw ReplyShapeError(QStringLiteral("«header» не является объектом"));
    const util::Json& h = truthy(header) ? header : empty;

    if (const QString no = field(h, "case_no"); !no.isEmpty()) {
        Paragraph p = doc.add_paragraph();
        p.set_alignment(Alignment::Right);
        p.add_run(QStringLiteral("Дело № ") + no);
    }
    const QString word = field(d, "title");
    center(doc, util::upper(word.isEmpty() ? QStringLiteral("РЕШЕНИЕ") : word), true, 0);
    center(doc, QStringLiteral("ИМЕНЕМ РОССИЙСКОЙ ФЕДЕРАЦИИ"), true, 12);
    {
        Paragraph p = doc.add_paragraph();
        p.set_space_after(pt(12));
        const QString date = field(h, "date");
        // A missing date leaves a blank to be filled in by hand, while a missing court is simply
        // omitted.
        p.add_run(date.isEmpty() ? QStringLiteral("«___» ____________ 20__ г.") : date);
        if (const QString court = field(h, "court"); !court.isEmpty())
            p.add_run(QStringLiteral("\t\t") + court);
    }
    if (const util::Json& intro = member(d, "intro"); truthy(intro))
        decision_par(doc, intro);
    const auto descriptive = part_items(d, "descriptive");
    const auto reasoning = part_items(d, "reasoning");
    // Both parts share one heading, so it is written when either has entries, with the descriptive
    // part first.
    if (!descriptive.empty() || !reasoning.empty()) {
        center(doc, QStringLiteral("УСТАНОВИЛ:"));
        for (const util::Json* item : descriptive)
            decision_par(doc, *item);
        for (const util::Json* item : reasoning)
            decision_par(doc, *item);
    }
    if (const auto operative = part_items(d, "operative"); !operative.empty()) {
        center(doc, QStringLiteral("РЕШИЛ:"));
        for (const util::Json* item : operative)
            decision_par(doc, *item);
    }
    doc.add_paragraph();
    const QString judge = field(h, "judge");
    // The tabs push the name to the right of the signature line. The judge's placeholder keeps the
    // line complete when no name is given.
    doc.add_paragraph().add_run(
        QStringLiteral("Судья") + QString(6, u'\t') + (judge.isEmpty() ? QStringLiteral("[СУДЬЯ]") : judge));
    return save(doc, path);
}

// --- the outcome estimate ---

fs::path build_outcome_docx(const util::Json& d, const fs::path& path, const AnalyticsOptions& o)
{
    Document doc = Document::blank();
    style(doc);
    title(doc, QStringLiteral("СПРАВКА"), QStringLiteral("о вероятном исходе дела"));
    meta(doc, o.case_title, o.today);

    // Lower-cased to match the keys of ASSESSMENT_COLOR and put back in capitals for display:
    // "Высокая" is looked up as "высокая" and printed as "ВЫСОКАЯ" in 1F7A4C. An empty level
    // prints "НЕ ОПРЕДЕЛЕНА" in black.
    const QString lvl = util::lower(field(d, "assessment"));
    {
        Paragraph p = doc.add_paragraph();
        p.set_space_before(pt(8));
        p.add_run(QStringLiteral("Оценка вероятности благоприятного исхода: "), true);
        Run r = p.add_run(util::upper(lvl.isEmpty() ? QStringLiteral("не определена") : lvl), true);
        r.set_color(colour(ASSESSMENT_COLOR, lvl, BLACK));
    }
    doc.add_paragraph()
        .add_run(QStringLiteral("Оценка качественная (высокая / средняя / низкая) и основана на материалах дела; "
                                "числовые вероятности не приводятся."))
        .set_italic(true);

    if (const util::Json& v = member(d, "summary"); truthy(v)) {
        heading(doc, QStringLiteral("Обоснование"));
        text(doc, text_form(v));
    }
    // Both factor lists have the same record shape, so one loop writes both tables, the favourable
    // factors first. A missing list skips its heading and table only.
    for (const auto& [key, head] : { std::pair { "factors_for", QStringLiteral("Факторы в пользу") },
             std::pair { "factors_against", QStringLiteral("Факторы против") } }) {
        const util::Json& v = member(d, key);
        if (!truthy(v))
            continue;
        heading(doc, head);
        std::vector<QStringList> rows;
        for (const util::Json* e : entries(v)) {
            const util::Json& r = record(*e);
            rows.push_back({ field(r, "factor"), field(r, "weight"), field(r, "source") });
        }
        // Index 1 is the weight column, matching the order in which the rows were filled above.
        table(doc, { QStringLiteral("Фактор"), QStringLiteral("Вес"), QStringLiteral("Источник") }, rows,
            { 9.5, 2.3, 4.5 }, { { 1, &WEIGHT_FILL } });
    }
    list_section(doc, d, "conditions", QStringLiteral("Что может изменить оценку"), bullets);
    list_section(doc, d, "recommendations", QStringLiteral("Рекомендации"), numbered);
    return save(doc, path);
}

// --- the review of an expert opinion ---

fs::path build_expert_review_docx(const util::Json& d, const fs::path& path, const ExpertReviewOptions& o)
{
    Document doc = Document::blank();
    style(doc);
    // The name of the reviewed report is appended in quotes only when it is known, so no empty
    // quotes appear.
    QString sub = QStringLiteral("на заключение эксперта");
    if (o.report_name && !o.report_name->isEmpty())
        sub += QStringLiteral(" («") + *o.report_name + QStringLiteral("»)");
    title(doc, QStringLiteral("РЕЦЕНЗИЯ"), sub);
    meta(doc, o.case_title, o.today);

    // Lower-cased, not trimmed: a verdict with blanks around it is no key.
    if (const QString verdict = util::lower(field(d, "overall")); !verdict.isEmpty()) {
        Paragraph p = doc.add_paragraph();
        p.set_space_before(pt(8));
        p.add_run(QStringLiteral("Общий вывод: "), true);
        Run r = p.add_run(util::upper(verdict), true);
        r.set_color(colour(OVERALL_COLOR, verdict, BLACK));
    }
    if (const util::Json& v = member(d, "summary"); truthy(v))
        text(doc, text_form(v));

    // Sections are numbered as they are written, so a missing one leaves no gap: without the
    // methodology, the completeness section becomes number 2.
    int counter = 0;
    const auto head = [&](const QString& t) { heading(doc, QString::number(++counter) + QStringLiteral(". ") + t); };
    // Turns records into table rows. The order of `keys` fixes the order of the columns, so it
    // must agree with the headers and the fill index of the same table() call.
    const auto rows_of = [](const util::Json& list, std::initializer_list<const char*> keys) {
        std::vector<QStringList> rows;
        for (const util::Json* e : entries(list)) {
            const util::Json& r = record(*e);
            QStringList row;
            for (const char* k : keys)
                row << field(r, k);
            rows.push_back(row);
        }
        return rows;
    };
    if (const util::Json& v = member(d, "formal_requirements"); truthy(v)) {
        head(QStringLiteral("Соответствие формальным требованиям"));
        table(doc,
            { QStringLiteral("Требование"), QStringLiteral("Норма"), QStringLiteral("Статус"),
                QStringLiteral("Комментарий") },
            rows_of(v, { "requirement", "norm", "status", "comment" }), { 4.6, 3.4, 2.4, 6.0 },
            { { 2, &STATUS_FILL } });
    }
    if (const util::Json& v = member(d, "methodology"); truthy(v)) {
        head(QStringLiteral("Методика исследования"));
        for (const util::Json* e : entries(v)) {
            const util::Json& r = record(*e);
            QString line = field(r, "issue");
            if (const QString comment = field(r, "comment"); !comment.isEmpty())
                line += QStringLiteral(": ") + comment;
            bullets(doc, QStringList { line });
        }
    }
    if (const util::Json& v = member(d, "completeness"); truthy(v)) {
        head(QStringLiteral("Полнота ответов на вопросы суда"));
        table(doc, { QStringLiteral("Вопрос суда"), QStringLiteral("Ответ дан"), QStringLiteral("Комментарий") },
            rows_of(v, { "question", "answered", "comment" }), { 7.0, 2.2, 7.2 }, { { 1, &STATUS_FILL } });
    }
    if (const util::Json& v = member(d, "expert_qualification"); truthy(v)) {
        head(QStringLiteral("Квалификация эксперта"));
        text(doc, text_form(v));
    }
    if (const util::Json& v = member(d, "contradictions"); truthy(v)) {
        head(QStringLiteral("Противоречия и неясности"));
        bullets(doc, v);
    }
    if (const util::Json& v = member(d, "questions_for_expert"); truthy(v)) {
        head(QStringLiteral("Вопросы для допроса эксперта"));
        numbered(doc, v);
    }
    const util::Json& motion = member(d, "motion");
    // This section depends on a recognised motion type, not merely on a motion being present, and
    // so appears under the same condition as motion_data() returns a motion.
    if (const std::optional<QString> kind = motion_kind(motion)) {
        head(QStringLiteral("Основания для назначения ") + *kind + QStringLiteral(" экспертизы"));
        bullets(doc, member(motion, "grounds"));
    }
    return save(doc, path);
}

// --- the motion for a new examination ---

std::optional<QString> motion_kind(const util::Json& motion)
{
    // Only the start of the word is compared, after trimming and lower-casing, so any ending is
    // accepted: " Повторная" gives "повторной". The result is in the genitive, because it is set
    // into phrases after "о назначении" and is part of the key of MOTION_BASIS.
    const QString t = util::lower(util::strip(field(motion, "type")));
    if (t.startsWith(QStringLiteral("повтор")))
        return QStringLiteral("повторной");
    if (t.startsWith(QStringLiteral("дополн")))
        return QStringLiteral("дополнительной");
    return std::nullopt;
}

// Composes the motion as JSON with header, title, body, demands and attachments, and writes no
// file. It returns nothing when the type of the motion is not recognised; other gaps in the input
// are filled with placeholders or left out.
std::optional<util::Json> motion_data(const util::Json& d, const std::optional<QString>& procedure,
    const std::optional<QString>& court, const std::optional<QString>& case_no, const std::vector<RoleName>& parties,
    const std::optional<QString>& applicant)
{
    const util::Json& motion = member(d, "motion");
    const std::optional<QString> kind = motion_kind(motion);
    if (!kind)
        return std::nullopt;
    const bool repeat = *kind == QStringLiteral("повторной");
    // Any other procedure, or none, falls back to ГПК. This also keeps the lookup in MOTION_BASIS
    // within its keys, so at() cannot throw there.
    const QString proc = procedure
            && (*procedure == QStringLiteral("ГПК") || *procedure == QStringLiteral("АПК")
                || *procedure == QStringLiteral("КАС"))
        ? *procedure
        : QStringLiteral("ГПК");
    const QString basis = MOTION_BASIS.at({ *kind, proc });
    // An empty string counts as not given. The placeholder is a narrow literal, hence the decoding
    // from UTF-8.
    const auto given = [](const std::optional<QString>& v, const char* placeholder) {
        return v && !v->isEmpty() ? *v : QString::fromUtf8(placeholder);
    };

    util::Json header = util::Json::object();
    header["court"] = util::u8(given(court, "[УТОЧНИТЬ: наименование суда]"));
    static const std::vector<std::pair<QString, const char*>> role_keys = {
        { QStringLiteral("Истец"), "plaintiff" },
        { QStringLiteral("Заявитель"), "applicant" },
        { QStringLiteral("Ответчик"), "defendant" },
        { QStringLiteral("Заинтересованное лицо"), "respondent" },
        { QStringLiteral("Третье лицо"), "third_party" },
    };
    for (const RoleName& party : parties) {
        const QString& role = party.first;
        const QString& name = party.second;
        const auto k
            = std::find_if(role_keys.begin(), role_keys.end(), [&](const auto& rk) { return rk.first == role; });
        // Roles are compared exactly, and a party whose role is not in the table is left out of
        // the header.
        if (k == role_keys.end())
            continue;
        util::Json& names = header[k->second];
        // Indexing creates the member as null on the first party of a role; it becomes a list
        // then, and later parties of that role are added to it. Roles without parties get no
        // member.
        if (names.is_null())
            names = util::Json::array();
        const util::Json n = util::u8(name);
        // A name repeated under one role is listed once, at the place where it first appeared; the
        // same name may still stand under two roles.
        if (std::find(names.begin(), names.end(), n) == names.end())
            names.push_back(n);
    }
    header["case_number"] = util::u8(given(case_no, "[УТОЧНИТЬ]"));

    util::Json paragraphs = util::Json::array();
    // This opening sentence ends with a colon and introduces the numbered grounds, so they must
    // follow it directly in the array.
    paragraphs.push_back(util::u8(QStringLiteral("В материалах дела имеется заключение эксперта. ")
        + given(applicant, "Заявитель")
        + (repeat ? QStringLiteral(" полагает, что заключение не может быть положено в основу решения суда по "
                                   "следующим основаниям:")
                  : QStringLiteral(" полагает, что заключение является недостаточно ясным или неполным по следующим "
                                   "основаниям:"))));
    int n = 0;
    // The numbers are part of the paragraph text and count only the grounds that are kept, so
    // blank entries cause no gaps.
    for (const QString& g : kept_texts(member(motion, "grounds")))
        paragraphs.push_back(util::u8(QString::number(++n) + QStringLiteral(". ") + g));
    // The wording has to agree with the cited norm: `repeat` chooses the text on doubts and
    // contradictions, otherwise the one on unclear or incomplete opinions, just as `kind` chose
    // the part of the article.
    paragraphs.push_back(util::u8(QStringLiteral("В соответствии с ") + basis + QLatin1Char(' ')
        + (repeat ? QStringLiteral("в связи с возникшими сомнениями в правильности или обоснованности ранее данного "
                                   "заключения, наличием противоречий в заключении суд может назначить по тем же "
                                   "вопросам повторную экспертизу, проведение которой поручается другому эксперту или "
                                   "другим экспертам.")
                  : QStringLiteral("в случае недостаточной ясности или неполноты заключения эксперта суд может "
                                   "назначить дополнительную экспертизу, поручив ее проведение тому же или другому "
                                   "эксперту."))));
    paragraphs.push_back(util::u8(QStringLiteral("Рецензия на заключение эксперта прилагается.")));

    util::Json demands = util::Json::array();
    // The accusative is needed here, so the words are written out again instead of using the
    // genitive in `kind`.
    demands.push_back(util::u8(QStringLiteral("Назначить по делу ")
        + (repeat ? QStringLiteral("повторную") : QStringLiteral("дополнительную"))
        + QStringLiteral(" судебную экспертизу.")));
    // Without questions the whole demand is dropped, whereas the one about the institution below
    // always stays, with a placeholder if none is proposed.
    if (const QStringList questions = kept_texts(member(motion, "proposed_questions")); !questions.isEmpty()) {
        QStringList lines;
        for (int i = 0; i < questions.size(); ++i)
            lines << QString::number(i + 1) + QStringLiteral(") ") + questions[i];
        // All questions form a single demand with line breaks inside, "1) …" and "2) …", so they
        // do not count as separate demands.
        demands.push_back(
            util::u8(QStringLiteral("Поставить перед экспертом следующие вопросы:\n") + lines.join(u'\n')));
    }
    const QStringList institutions = kept_texts(member(motion, "proposed_institutions"));
    demands.push_back(util::u8(QStringLiteral("Поручить проведение экспертизы: ")
        + (institutions.isEmpty() ? QStringLiteral("[УТОЧНИТЬ]") : institutions.join(QStringLiteral("; ")))
        + QLatin1Char('.')));

    util::Json out = util::Json::object();
    out["header"] = std::move(header);
    out["title"]
        = util::u8(QStringLiteral("Ходатайство о назначении ") + *kind + QStringLiteral(" судебной экспертизы"));
    util::Json section = util::Json::object();
    // The single section of the body carries an explicit null as its heading, so the member exists
    // but holds no text.
    section["heading"] = nullptr;
    section["paragraphs"] = std::move(paragraphs);
    out["body"] = util::Json::array({ std::move(section) });
    out["demands"] = std::move(demands);
    out["attachments"] = util::Json::array({ util::u8(QStringLiteral("Рецензия на заключение эксперта.")),
        util::u8(QStringLiteral("Документ, подтверждающий полномочия представителя.")) });
    return out;
}

} // namespace verdolina::docx
