/*
 * Builds a legal document from the model's JSON reply and the program's own data: header or place
 * and date, title, body, list of appendices, signatures, then one page per appendix.
 * build_document_docx drives it all. Text from the reply is cleaned and then has its placeholders
 * restored; sections() brings the loose body shapes to one form, and match_appendices pairs
 * planned appendices with the model's once, for both the list and the pages. The document stays in
 * memory until the last step saves it, so a reply of the wrong shape leaves no file.
 */
#include "docx/catalogue.h"

#include "util/regex.h"
#include "util/text.h"

#include <set>

namespace fs = std::filesystem;

namespace verdolina::docx {

namespace {

using Pairs = std::vector<std::pair<const char*, const char*>>;

// A row's place in the list is its place on the page. The same key can carry another label: "ogrn"
// prints as ОГРНИП for an entrepreneur. An unknown kind gets the set for legal entities.
const Pairs& details_by_kind(const QString& kind)
{
    static const Pairs legal = { { "inn", "ИНН" }, { "kpp", "КПП" }, { "ogrn", "ОГРН" }, { "address", "Адрес" },
        { "phone", "Тел." }, { "email", "E-mail" } };
    static const Pairs entrepreneur = { { "inn", "ИНН" }, { "ogrn", "ОГРНИП" }, { "address", "Адрес" },
        { "phone", "Тел." }, { "email", "E-mail" } };
    static const Pairs person = { { "passport", "Паспорт" }, { "inn", "ИНН" }, { "address", "Адрес" },
        { "phone", "Тел." }, { "email", "E-mail" } };
    if (kind == QStringLiteral("ИП"))
        return entrepreneur;
    if (kind == QStringLiteral("ФЛ"))
        return person;
    return legal;
}

// Wrapping the key compares characters; == on two char pointers would compare addresses.
bool is_contact(const char* key)
{
    const QLatin1String k(key);
    return k == QLatin1String("address") || k == QLatin1String("phone") || k == QLatin1String("email");
}

// The pattern is in lower case, so norm_title lowers the text first. Sign and number are optional:
// "приложение" alone goes too.
const util::Regex& appendix_word_re()
{
    static const util::Regex re(QStringLiteral("приложение\\s*№?\\s*\\d*"));
    return re;
}

const util::Regex& non_word_re()
{
    static const util::Regex re(QStringLiteral("[^\\w-]+"));
    return re;
}

QStringList first_two_words(const QString& s)
{
    return s.split(u' ', Qt::SkipEmptyParts).mid(0, 2);
}

// A model appendix that is not an object stands for one titled by its text.
util::Json as_item(const util::Json& e)
{
    if (e.is_object())
        return e;
    // The empty body matters later: the page gets its title but no text, and no placeholder,
    // because an item is present.
    return util::Json { { "title", util::u8(text_form(e)) }, { "body", util::Json::array() } };
}

} // namespace

QString PartyBlock::kind() const
{
    const QString k = record_text(details, "kind");
    return k.isEmpty() ? QStringLiteral("ЮЛ") : k;
}

// Empty details leave no line. The short form keeps address, phone and e-mail, which keeps a
// person's passport and tax number out of the header of an addressed document.
QStringList PartyBlock::detail_lines(bool short_form) const
{
    QStringList out;
    for (const auto& [key, label] : details_by_kind(kind())) {
        if (short_form && !is_contact(key))
            continue;
        if (const QString v = record_text(details, key); !v.isEmpty())
            out << QString::fromUtf8(label) + QStringLiteral(": ") + v;
    }
    return out;
}

// Brings titles to a comparable form. "Приложение № 2. Расчёт" is lowered, "ё" becomes "е",
// "приложение № 2" is dropped, and each run of other signs turns into one space, trimmed at the
// ends. Hyphens stay, so a hyphenated word is still one word. An absent title gives the empty
// text.
QString norm_title(const util::Json& s)
{
    QString t = truthy(s) ? text_form(s) : QString();
    t = util::lower(t).replace(u'ё', u'е');
    t = appendix_word_re().sub(t, QStringLiteral(" "));
    t = non_word_re().sub(t, QStringLiteral(" "));
    return util::strip(t, QStringLiteral(" "));
}

// Goes through the plan in order and gives each entry at most one model item, the first unused one
// that fits; an item is never used twice. Plan entries come out in their own order, paired or not,
// and unused model items follow.
AppendixMatch match_appendices(const std::vector<AppendixPlan>& plan, const util::Json& model)
{
    std::vector<util::Json> items;
    if (model.is_array())
        for (const auto& e : model)
            items.push_back(as_item(e));
    std::vector<QString> norms;
    for (const auto& it : items)
        norms.push_back(norm_title(member(it, "title")));
    std::set<std::size_t> used;
    AppendixMatch out;

    for (const AppendixPlan& entry : plan) {
        if (entry.deterministic) {
            out.emplace_back(entry, std::nullopt);
            continue;
        }
        const QString want = norm_title(util::u8(entry.title));
        std::optional<std::size_t> hit;
        // First pass: one title contains the other, so a planned "расчет неустойки" finds "расчет
        // неустойки по договору".
        for (std::size_t i = 0; i < items.size() && !hit; ++i) {
            if (used.count(i) || norms[i].isEmpty())
                continue;
            if (norms[i].contains(want) || want.contains(norms[i]))
                hit = i;
        }
        // Second pass, only without a hit: "акт приема-передачи оборудования" and "акт
        // приема-передачи имущества" do not contain each other, but share the first two words.
        const QStringList want_words = first_two_words(want);
        for (std::size_t i = 0; i < items.size() && !hit; ++i)
            if (!used.count(i) && first_two_words(norms[i]) == want_words)
                hit = i;
        if (hit) {
            used.insert(*hit);
            out.emplace_back(entry, items[*hit]);
        } else {
            out.emplace_back(entry, std::nullopt);
        }
    }

    // Extra items are numbered on from the highest planned number: after 1 and 2 comes 3, and an
    // empty plan starts at 1.
    int n = 0;
    for (const auto& e : plan)
        n = std::max(n, e.n);
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (used.count(i) || truthy(member(items[i], "generated_by_client")))
            continue;
        ++n;
        const util::Json& title = member(items[i], "title");
        AppendixPlan extra { .n = n,
            .key = QStringLiteral("model_%1").arg(i),
            .title = truthy(title) ? text_form(title) : QStringLiteral("Приложение %1").arg(n) };
        out.emplace_back(std::move(extra), items[i]);
    }
    return out;
}

// Every accepted shape ends as heading plus paragraphs. A string is a section without a heading; a
// list element that is neither string nor object is skipped.
std::vector<BodySection> sections(const util::Json& body)
{
    std::vector<BodySection> out;
    if (!truthy(body))
        return out;
    if (body.is_string()) {
        out.push_back({ nullptr, { body } });
        return out;
    }
    // A single object reads as a list of one section.
    for (const util::Json* e : entries(body)) {
        if (e->is_string()) {
            out.push_back({ nullptr, { *e } });
        } else if (e->is_object()) {
            BodySection s { member(*e, "heading"), {} };
            const util::Json& paras = member(*e, "paragraphs");
            const util::Json& text = member(*e, "text");
            // `paragraphs` wins over `text`. With neither, the section is still kept, so that a
            // heading alone is printed.
            if (truthy(paras)) {
                for (const util::Json* p : entries(paras))
                    s.paragraphs.push_back(*p);
            } else if (truthy(text)) {
                s.paragraphs.push_back(text);
            }
            out.push_back(std::move(s));
        }
    }
    return out;
}

void write_sections(Document& doc, const std::vector<BodySection>& secs, const TextFn& R)
{
    for (const BodySection& s : secs) {
        if (truthy(s.heading))
            para(doc, R(s.heading), { .bold = true, .align = Alignment::Center, .space_after = 6 });
        for (const util::Json& p : s.paragraphs)
            write_lines(doc, R(p), cm(1.25));
    }
}

void cell_text(Cell cell, const std::vector<std::pair<QString, bool>>& lines, std::optional<double> size)
{
    // Clearing leaves the cell one paragraph, which takes the first line; adding a paragraph for
    // it would leave an empty line on top.
    cell.set_text({});
    Paragraph first = cell.paragraphs().front();
    bool at_first = true;
    for (const auto& [text, bold] : lines) {
        Paragraph p = at_first ? first : cell.add_paragraph();
        at_first = false;
        Run r = p.add_run(text, bold);
        if (size && *size != 0)
            r.set_size(*size);
    }
}

void data_table(Document& doc, const QStringList& headers, const std::vector<QStringList>& rows, double size)
{
    Table t = doc.add_table(1, static_cast<int>(headers.size()), QStringLiteral("Table Grid"));
    const auto head = t.rows().front().cells();
    for (std::size_t i = 0; i < head.size(); ++i)
        cell_text(head[i], { { headers[static_cast<qsizetype>(i)], true } }, size);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const QStringList& values = rows[r];
        // Only the last row can be bold, and only when its first cell is exactly "Итого".
        const bool bold = r + 1 == rows.size() && !values.isEmpty() && values.front() == QStringLiteral("Итого");
        const auto cells = t.add_row().cells();
        for (std::size_t i = 0; i < cells.size() && i < static_cast<std::size_t>(values.size()); ++i)
            cell_text(cells[i], { { values[static_cast<qsizetype>(i)], bold } }, size);
    }
}

// One column per party. The long form prints the name bold with its details; the short form, used
// under appendices, has just the role, the name and the line to sign on.
void requisites_table(Document& doc, const std::vector<PartyBlock>& parties, bool short_form)
{
    if (parties.empty())
        return;
    Table t = doc.add_table(1, static_cast<int>(parties.size()));
    // Two or more columns are narrow, so the text is set at 12 pt; a single party keeps the
    // style's size.
    const std::optional<double> size = parties.size() >= 2 ? std::optional<double>(12) : std::nullopt;
    const auto cells = t.rows().front().cells();
    for (std::size_t i = 0; i < parties.size(); ++i) {
        const PartyBlock& p = parties[i];
        std::vector<std::pair<QString, bool>> lines { { p.role, true }, { p.name, !short_form } };
        if (!short_form)
            for (const QString& l : p.detail_lines())
                lines.emplace_back(l, false);
        lines.emplace_back(QString(), false);
        lines.emplace_back(QStringLiteral("____________ / ") + p.name, false);
        cell_text(cells[i], lines, size);
    }
}

namespace {

// The model's table under an appendix, headings and rows through R.
void model_table(Document& doc, const util::Json& table, const TextFn& R)
{
    if (!table.is_object())
        return;
    const util::Json& h = truthy(member(table, "headers")) ? member(table, "headers") : member(table, "columns");
    QStringList headers;
    if (h.is_array())
        for (const auto& x : h)
            headers << R(x);
    std::vector<QStringList> rows;
    if (member(table, "rows").is_array())
        for (const auto& row : member(table, "rows")) {
            if (!row.is_array())
                continue;
            QStringList cells;
            for (const auto& c : row)
                cells << R(c);
            rows.push_back(cells);
        }
    if (headers.isEmpty() || rows.empty())
        return;
    // Rows are cut or padded to the headings: with three headings, a row of two gains an empty
    // cell and a row of five loses two.
    for (auto& r : rows) {
        r = r.mid(0, headers.size());
        while (r.size() < headers.size())
            r << QString();
    }
    data_table(doc, headers, rows);
}

} // namespace

fs::path build_document_docx(const util::Json& data, const DocumentOptions& o)
{
    if (!data.is_object())
        throw ReplyShapeError(QStringLiteral("ответ не является объектом"));
    // Cleaning runs before restoring, so it never sees or alters the restored values. The test for
    // an absent value comes first, so null or an empty list prints nothing.
    const TextFn R = [&](const util::Json& v) {
        if (!truthy(v))
            return QString();
        const QString t = clean(v);
        return o.restore ? o.restore(t) : t;
    };
    const auto Rq = [&](const QString& s) { return R(util::Json(util::u8(s))); };
    // Addressed kinds get a header and one signature line; the rest get place and date and a table
    // of the parties at the end. Signed kinds also list the paired appendices and repeat the
    // signatures under each.
    const bool addressed = ADDRESSED_KINDS.contains(o.kind_id);
    const bool signed_kind = SIGNED_KINDS.contains(o.kind_id);
    const bool contract = o.kind_id == QStringLiteral("contract");

    Document doc = Document::blank();
    set_base_style(doc);
    const Twips header_indent = cm(8);

    if (addressed) {
        QString addressee = R(member(member(data, "header"), "addressee"));
        if (addressee.isEmpty())
            addressee = Rq(o.addressee);
        if (!addressee.isEmpty())
            para(doc, addressee, { .bold = true, .left_indent = header_indent, .space_after = 6 });
        for (const PartyBlock& p : o.parties) {
            // `last` follows the newest paragraph, so the 6 pt gap falls after the whole party
            // block, even when it has no detail lines.
            Paragraph last
                = para(doc, p.role + QStringLiteral(": ") + p.name, { .bold = true, .left_indent = header_indent });
            for (const QString& l : p.detail_lines(p.kind() == QStringLiteral("ФЛ")))
                last = para(doc, l, { .left_indent = header_indent });
            last.set_space_after(pt(6));
        }
        para(doc);
    }

    const util::Json& reply_title = member(data, "title");
    const QString title = util::strip(truthy(reply_title) ? R(reply_title) : Rq(o.doc_title));
    // Capitals are for display only; `title` keeps its own case for the appendix reference and the
    // file name.
    Paragraph last = para(doc, util::upper(title), { .bold = true, .align = Alignment::Center });
    if (const QString sub = R(member(data, "subtitle")); !sub.isEmpty())
        last = para(doc, sub, { .align = Alignment::Center });
    last.set_space_after(pt(12));
    if (!addressed)
        if (const QString pd = R(member(data, "place_date")); !pd.isEmpty())
            para(doc, pd, { .space_after = 12 });

    write_sections(doc, sections(member(data, "body")), R);

    const util::Json& model = member(data, "appendices");
    const AppendixMatch pairs = match_appendices(o.appendices, truthy(model) ? model : util::Json::array());
    if (signed_kind) {
        if (!pairs.empty()) {
            para(doc);
            para(doc, contract ? QStringLiteral("Приложения к договору:") : QStringLiteral("Приложения:"),
                { .bold = true });
            for (const auto& [plan, item] : pairs)
                para(doc, QStringLiteral("Приложение № %1 — %2.").arg(plan.n).arg(Rq(plan.title)),
                    { .align = Alignment::Justify });
        }
    } else {
        // Other kinds list the names in `attachments`. Blank names are skipped before numbering,
        // so the list runs 1, 2, 3 without gaps.
        QStringList names;
        const util::Json& att = member(data, "attachments");
        if (truthy(att))
            for (const util::Json* a : entries(att)) {
                if (!a->is_string() && !a->is_object())
                    throw ReplyShapeError(
                        QStringLiteral("приложение («attachments») не является ни строкой, ни объектом"));
                const QString name = R(a->is_object() ? member(*a, "title") : *a);
                if (!util::strip(name).isEmpty())
                    names << name;
            }
        if (!names.isEmpty()) {
            para(doc);
            para(doc, QStringLiteral("Приложения:"), { .bold = true });
            for (qsizetype i = 0; i < names.size(); ++i)
                para(doc, QStringLiteral("%1. %2").arg(i + 1).arg(names[i]), { .align = Alignment::Justify });
        }
    }

    para(doc);
    if (addressed) {
        const QString signer = o.parties.empty() ? QString() : o.parties.front().name;
        para(doc, signature_text(o.sign_date, signer));
    } else {
        para(doc, signed_kind ? QStringLiteral("Реквизиты и подписи сторон") : QStringLiteral("Сведения о сторонах"),
            { .bold = true, .align = Alignment::Center, .space_after = 6 });
        requisites_table(doc, o.parties);
    }

    const QString ref = !o.ref.isEmpty() ? o.ref
        : contract                       ? QStringLiteral("к договору")
                                         : QStringLiteral("к документу «%1»").arg(title);
    for (const auto& [plan, item] : pairs) {
        doc.add_page_break();
        para(doc, QStringLiteral("Приложение № %1").arg(plan.n), { .align = Alignment::Right });
        para(doc, ref, { .align = Alignment::Right, .space_after = 12 });
        QString heading = plan.title;
        // The model's title replaces the planned one when it is not empty after cleaning; a page
        // the program fills keeps the planned title.
        if (item && !plan.deterministic)
            if (const QString t = R(member(*item, "title")); !t.isEmpty())
                heading = t;
        para(doc, util::upper(heading), { .bold = true, .align = Alignment::Center, .space_after = 12 });
        // The order matters: a planned schedule is taken from `o.schedule` or marked as missing,
        // and the model's content is used only for other entries. An entry with neither leaves a
        // visible marker to fill in.
        if (plan.deterministic && o.schedule) {
            data_table(doc, o.schedule->headers, o.schedule->rows);
            para(doc);
            para(doc,
                QStringLiteral("График рассчитан программой; суммы округлены до копеек, разница округления учтена в "
                               "последнем платеже."),
                { .align = Alignment::Justify });
        } else if (plan.deterministic) {
            para(doc, QStringLiteral("[УТОЧНИТЬ: график платежей]"));
        } else if (item) {
            const util::Json* body = &member(*item, "body");
            // The content is looked for in `body`, then `paragraphs`, then `text`; the first one
            // filled is used.
            if (!truthy(*body))
                body = truthy(member(*item, "paragraphs")) ? &member(*item, "paragraphs") : &member(*item, "text");
            write_sections(doc, sections(*body), R);
            model_table(doc, member(*item, "table"), R);
        } else {
            para(doc, QStringLiteral("[УТОЧНИТЬ: содержание приложения «%1»]").arg(plan.title));
        }
        if (signed_kind) {
            para(doc);
            requisites_table(doc, o.parties, true);
        }
    }

    const QString base = !o.filename.isEmpty() ? o.filename : capitalized(title);
    return save_new_docx(doc, o.out_dir, base);
}

} // namespace verdolina::docx
