/*
 * Writes a defender's criminal-case documents and an enlarged copy of a speech for reading aloud.
 * Both builders pass the reply's texts through the function made by text_function, which cleans
 * them, restores them and puts in the defender's name. build_criminal_docx prefers what the caller
 * supplies for the case number, the article and the defendant, and falls back to the reply's
 * header. It then writes the addressee block, title, body, demands, attachments and signature in
 * order, while build_reading_docx keeps only title, body and demands.
 */
#include "docx/criminal.h"

#include "util/path.h"
#include "util/text.h"

namespace fs = std::filesystem;

namespace verdolina::docx {

namespace {

// Lower-case beginnings, compared with the lower-cased court name; the cut-off words match in any
// case ending. The space in "в " matters: without it "Верховный суд" would pass as already having
// its preposition.
const QStringList kAddressStarts = { QStringLiteral("в "), QStringLiteral("следовател"), QStringLiteral("дознавател"),
    QStringLiteral("прокурор"), QStringLiteral("начальник"), QStringLiteral("руководител"), QStringLiteral("судье"),
    QStringLiteral("председател"), QStringLiteral("президиум"), QStringLiteral("судебн") };

// Directory key and printed label, in the order of printing. An empty label prints the value
// alone, and a label ending in "№ " makes the builder drop the value's own number sign.
const std::pair<const char*, const char*> kDefenderLines[] = {
    { "bar_registry_no", "регистрационный № в реестре адвокатов: " },
    { "bar_formation", "" },
    { "license_no", "удостоверение № " },
    { "order_no", "ордер № " },
    { "address", "адрес: " },
    { "phone", "тел.: " },
    { "email", "e-mail: " },
};

// "№ 1-45" as "1-45": the label already carries the sign.
QString without_number_sign(const QString& s)
{
    // Only a sign in first position is seen, so callers strip the text beforehand.
    return s.startsWith(u'№') ? util::strip(s.mid(1)) : s;
}

// The returned function holds its own copies of the restorer and the name, so it may outlive the
// arguments. The name goes in after restoring and therefore never passes through the restorer
// itself.
TextFn text_function(const Restore& restore, const QString& defender_name)
{
    const QString who = defender_name.isEmpty() ? QStringLiteral("защитник") : defender_name;
    return [restore, who](const util::Json& v) {
        if (!truthy(v))
            return QString();
        QString t = restore ? restore(clean(v)) : clean(v);
        return t.replace(REPRESENTATIVE_PH, who);
    };
}

void numbered(Document& doc, const util::Json& list, const TextFn& R, const ParaOptions& item)
{
    // Numbers are typed text and start from 1 on each call, so demands and attachments are counted
    // separately. An entry whose text comes out empty still takes a number.
    int n = 0;
    for (const util::Json* e : entries(list))
        para(doc, QString::number(++n) + QStringLiteral(". ") + R(*e), item);
}

} // namespace

QString default_title(const QString& doc_kind)
{
    if (doc_kind == QStringLiteral("motion"))
        return QStringLiteral("Ходатайство");
    if (doc_kind == QStringLiteral("closing_speech"))
        return QStringLiteral("Речь защитника в прениях сторон");
    if (doc_kind == QStringLiteral("appeal"))
        return QStringLiteral("Апелляционная жалоба");
    return QStringLiteral("Документ");
}

// "Тверской районный суд" becomes "В Тверской районный суд", while "Прокурору города" is returned
// unchanged. An empty name would give a bare "В ", so the caller handles that case first.
QString addressee_line(const QString& court)
{
    const QString low = util::lower(court);
    for (const QString& start : kAddressStarts)
        if (low.startsWith(start))
            return court;
    return QStringLiteral("В ") + court;
}

fs::path build_criminal_docx(const util::Json& data, const CriminalOptions& o)
{
    const Record defendant = o.defendant.value_or(Record {});
    const Record defender = o.defender.value_or(Record {});
    const QString defender_name = record_text(defender, "full_name");
    const TextFn R = text_function(o.restore, defender_name);
    const util::Json& header = member(data, "header");

    const QString court = util::strip(R(member(header, "court")));
    QString case_no = o.case_no;
    // The caller's number wins, then `case_no` of the header; `case_number` is read only when
    // `case_no` is null, not when it is an empty text.
    if (case_no.isEmpty()) {
        const util::Json& h = member(header, "case_no");
        case_no = R(h.is_null() ? member(header, "case_number") : h);
    }
    case_no = without_number_sign(util::strip(case_no));
    QString name = record_text(defendant, "name");
    if (name.isEmpty())
        name = util::strip(R(member(header, "defendant")));
    QString role = record_text(defendant, "role");
    if (role.isEmpty())
        role = QStringLiteral("Подзащитный");
    const QString article = util::strip(o.article.isEmpty() ? R(member(header, "article")) : o.article);
    const util::Json& reply_title = member(data, "title");
    // The default title takes the same route through R as a title from the reply.
    const QString title = truthy(reply_title) ? R(reply_title) : R(util::u8(default_title(o.doc_kind)));

    Document doc = Document::blank();
    set_base_style(doc);
    const Twips indent = cm(8);
    const QString unknown = QStringLiteral("[УТОЧНИТЬ]");

    para(doc, court.isEmpty() ? QStringLiteral("В [УТОЧНИТЬ: суд / следователь]") : addressee_line(court),
        { .bold = true, .left_indent = indent, .space_after = 6 });
    // `last` follows the most recent line of the block, because the name and article lines may be
    // missing; the 6 pt gap then goes under whichever line really ends it. The defender's block
    // below works the same way.
    Paragraph last
        = para(doc, QStringLiteral("Уголовное дело № ") + (case_no.isEmpty() ? QStringLiteral("________") : case_no),
            { .left_indent = indent, .space_after = 6 });
    if (!name.isEmpty())
        last = para(doc, role + QStringLiteral(": ") + name, { .bold = true, .left_indent = indent });
    if (!article.isEmpty())
        last = para(doc, QStringLiteral("Квалификация: ") + article, { .left_indent = indent });
    last.set_space_after(pt(6));

    last = para(doc, QStringLiteral("от защитника — адвоката ") + (defender_name.isEmpty() ? unknown : defender_name),
        { .bold = true, .left_indent = indent });
    for (const auto& [key, label] : kDefenderLines) {
        QString v = util::strip(record_text(defender, key));
        const QString l = QString::fromUtf8(label);
        // With the label "ордер № " a value "№ 12" prints as "ордер № 12", not with the sign
        // twice.
        if (l.endsWith(QStringLiteral("№ ")))
            v = without_number_sign(v);
        if (!v.isEmpty())
            last = para(doc, l + v, { .left_indent = indent });
    }
    last.set_space_after(pt(6));

    para(doc);
    last = para(doc, util::upper(title), { .bold = true, .align = Alignment::Center });
    // The 12 pt before the body go under the subtitle, or under the title when there is none.
    if (const QString sub = R(member(data, "subtitle")); !sub.isEmpty())
        para(doc, sub, { .align = Alignment::Center, .space_after = 12 });
    else
        last.set_space_after(pt(12));

    write_body(doc, data, R, cm(1.25));

    if (const util::Json& demands = member(data, "demands"); truthy(demands)) {
        para(doc);
        para(doc, QStringLiteral("ПРОШУ:"), { .bold = true, .align = Alignment::Center, .space_after = 6 });
        numbered(doc, demands, R, { .align = Alignment::Justify, .indent_first = cm(1.25) });
    }
    if (const util::Json& att = member(data, "attachments"); truthy(att)) {
        para(doc);
        para(doc, QStringLiteral("Приложения:"), { .bold = true });
        numbered(doc, att, R, { .align = Alignment::Justify });
    }

    para(doc);
    para(doc, signature_text(o.sign_date, {}));
    para(doc,
        QStringLiteral("Защитник — адвокат\t\t____________ / ") + (defender_name.isEmpty() ? unknown : defender_name));

    // The file name is made from the title as written, not from the upper-case form printed on the
    // page.
    const QString base = !o.filename.isEmpty() ? o.filename : capitalized(util::strip(title));
    return save_new_docx(doc, o.out_dir, base);
}

fs::path reading_path_for(const fs::path& speech)
{
    // Only the last extension is removed, so a name such as "Речь 1.2.docx" keeps its "1.2".
    return speech.parent_path()
        / util::path_from_qstring(util::path_to_qstring(speech.stem()) + READING_SUFFIX + QStringLiteral(".docx"));
}

fs::path build_reading_docx(
    const util::Json& data, const Restore& restore, const fs::path& path, const QString& defender_name)
{
    const TextFn R = text_function(restore, defender_name);
    Document doc = Document::blank();
    set_base_style(doc);
    // Set after set_base_style, so that the larger size and wider spacing are what remains in
    // Normal.
    if (auto normal = doc.style(QStringLiteral("Normal"))) {
        normal->set_size(READING_PT);
        normal->set_line_spacing(1.5);
    }
    for (auto& s : doc.sections()) {
        // The margins are read first and written back whole, which leaves top and bottom as they
        // were.
        Margins m = s.margins();
        m.left = cm(2.5);
        m.right = cm(2);
        s.set_margins(m);
    }

    // No default title here: a reply without one starts straight with the body.
    if (const QString title = R(member(data, "title")); !title.isEmpty())
        para(doc, title, { .bold = true, .align = Alignment::Center, .space_after = 12 });
    write_body(doc, data, R, cm(1), 10);
    if (const util::Json& demands = member(data, "demands"); truthy(demands)) {
        para(doc, QStringLiteral("Прошу:"), { .bold = true, .space_after = 6 });
        numbered(doc, demands, R, { .align = Alignment::Justify, .space_after = 10 });
    }

    // A copy left by an earlier speech of the same name is kept.
    const fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
    // The path returned can differ from `path` when that name is taken, so callers should go by
    // the result. A bare file name is saved in the current directory.
    return save_under_free_name(doc, dir, util::path_to_qstring(path.filename()));
}

} // namespace verdolina::docx
