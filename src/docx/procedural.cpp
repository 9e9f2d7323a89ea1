/*
 * Builds a court document as a DOCX from a JSON reply and gives it a file name that no other file
 * has. build_procedural_docx appends header, representative, title, body, numbered lists and
 * signature strictly in that order, since para only adds at the end. Texts from the JSON pass
 * through one function, R, which strips notices, restores values and puts in the representative's
 * name. The document stays in memory until the end, so a ReplyShapeError leaves no file behind.
 * Saving writes into a temporary folder first and then moves the file without replacing.
 */
#include "docx/procedural.h"
#include "util/value_forms.h"

#include "platform/atomic_file.h"
#include "platform/long_path.h"
#include "platform/move_new.h"
#include "platform/private_files.h"
#include "scanner/scanner.h"
#include "util/path.h"
#include "util/regex.h"
#include "util/text.h"

namespace fs = std::filesystem;

namespace verdolina::docx {

namespace {

// White space as the text helpers count it, written out for the patterns.
const QString kSpace
    = QStringLiteral("[\\t\\n\\x{0B}\\f\\r\\x{1C}-\\x{20}\\x{85}\\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}"
                     "\\x{202F}\\x{205F}\\x{3000}]");

// The pattern is compiled on the first call and reused. It takes any ending and any white space
// between the words, so both "подготовлен ИИ" and "Подготовлено с помощью ИИ" match.
const util::Regex& notice_re()
{
    static const util::Regex re(
        QStringLiteral("подготовлен[а-я]*%1+(?:с%1+помощью%1+)?ИИ|требует%1+проверки%1+юристом").arg(kSpace),
        util::Regex::CaseInsensitive);
    return re;
}

// Sentences of one line: split at each run of white space right after ".",
// "!" or "?", the mark staying with its sentence.
QStringList sentences(const QString& line)
{
    // "Да?! Нет." gives "Да?!" and "Нет.", while "3.5" stays whole because no white space follows
    // the dot. A mark at the very end makes no split; white space after it leaves an empty last
    // entry, which clean() strips away after joining.
    QStringList out;
    qsizetype start = 0, i = 0;
    const qsizetype n = line.size();
    while (i < n) {
        const QChar c = line[i];
        if ((c == u'.' || c == u'!' || c == u'?') && i + 1 < n && util::is_space(line[i + 1].unicode())) {
            out << line.mid(start, i + 1 - start);
            i += 1;
            while (i < n && util::is_space(line[i].unicode()))
                ++i;
            start = i;
            continue;
        }
        ++i;
    }
    out << line.mid(start);
    return out;
}

// Control characters and the characters Windows does not allow in file names. Taking out both
// slashes also keeps the result a single path component.
bool forbidden_in_name(QChar c)
{
    return c.unicode() < 0x20 || c == u'<' || c == u'>' || c == u':' || c == u'"' || c == u'/' || c == u'\\'
        || c == u'|' || c == u'?' || c == u'*';
}

// Every run of characters that `in_run` takes becomes one space.
template<class Pred> QString runs_as_space(const QString& text, Pred in_run)
{
    // Only characters that in_run takes are merged. With forbidden_in_name a plain space is not
    // one of them, so "a<>b" gives "a b" but "a / b" keeps three spaces.
    QString out;
    out.reserve(text.size());
    bool inside = false;
    for (const QChar c : text) {
        if (in_run(c)) {
            if (!inside)
                out += u' ';
            inside = true;
            continue;
        }
        inside = false;
        out += c;
    }
    return out;
}

bool ends_with_docx(const QString& name)
{
    return name.endsWith(QStringLiteral(".docx"), Qt::CaseInsensitive);
}

QString stem_of(const QString& name)
{
    // Only the last dot counts: "v1.2.docx" gives "v1.2". A name whose only dot comes first is
    // returned whole.
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.left(dot) : name;
}

// The first try is the name as it is, later ones are numbered: "Иск.docx", then "Иск (2).docx".
fs::path candidate(const fs::path& out_dir, const QString& name, int n)
{
    if (n == 1)
        return out_dir / util::path_from_qstring(name);
    return out_dir / util::path_from_qstring(QStringLiteral("%1 (%2).docx").arg(stem_of(name)).arg(n));
}

bool taken(const fs::path& p)
{
    // exists() follows links and reports a link with a missing target as absent, so is_symlink()
    // is asked as well. A failed query counts as not taken; for saving, move_no_replace has the
    // last word.
    std::error_code ec;
    return fs::exists(platform::long_path(p), ec) || fs::is_symlink(platform::long_path(p), ec);
}

} // namespace

bool truthy(const util::Json& v) { return util::truthy(v); }

QString text_form(const util::Json& v) { return util::text_form(v); }

fs::path results_dir(const fs::path& case_folder)
{
    const fs::path dir = case_folder / util::path_from_qstring(scanner::kResultsDir);
    platform::create_private_directories(platform::long_path(dir));
    return dir;
}

// The name is stripped before the cut so that leading spaces do not use up the 80 code points, and
// again after it because the cut can end on a space. The extension comes after the cut and is not
// counted in the 80. "Иск/ООО" becomes "Иск ООО.docx", and "Con" becomes "Con_.docx".
QString docx_file_name(const QString& base)
{
    QString name = runs_as_space(base, forbidden_in_name);
    name = util::strip(util::left_code_points(util::strip(name), 80));
    if (name.isEmpty())
        name = QStringLiteral("Документ");
    if (!ends_with_docx(name))
        name += QStringLiteral(".docx");
    // "Con.docx" or "nul .docx" opens a device on Windows, not a file.
    if (platform::is_device_name(name.toStdWString()))
        name = stem_of(name) + QStringLiteral("_") + name.mid(stem_of(name).size());
    return name;
}

// Makes the folder but no file: the name is free when tested and is not reserved. Saving through
// save_under_free_name does not depend on that test alone.
fs::path unique_docx_path(const fs::path& out_dir, const QString& base)
{
    platform::create_private_directories(platform::long_path(out_dir));
    const QString name = docx_file_name(base);
    for (int n = 1;; ++n) {
        const fs::path p = candidate(out_dir, name, n);
        if (!taken(p))
            return p;
    }
}

fs::path save_new_docx(Document& doc, const fs::path& out_dir, const QString& base)
{
    return save_under_free_name(doc, out_dir, docx_file_name(base));
}

// Takes the name as given, so a caller with free text runs it through docx_file_name first, as
// save_new_docx does.
fs::path save_under_free_name(Document& doc, const fs::path& out_dir, const QString& name)
{
    platform::create_private_directories(platform::long_path(out_dir));
    // The temporary folder lies inside out_dir, so the final step is a move within that folder,
    // and the target name appears only once the document is completely written.
    const fs::path tmp_dir = platform::create_private_temp_dir(platform::long_path(out_dir), ".verdolina-");
    // Removes the temporary folder on return and also when saving or moving throws. The error code
    // keeps a failed removal from throwing out of the destructor.
    struct Cleanup {
        fs::path dir;
        ~Cleanup()
        {
            std::error_code ec;
            fs::remove_all(dir, ec);
        }
    } cleanup { tmp_dir };
    const fs::path tmp = tmp_dir / "document.docx";
    doc.save(tmp);
    for (int n = 1;; ++n) {
        const fs::path p = candidate(out_dir, name, n);
        if (taken(p))
            continue;
        // Another writer may take the name between the test and the move.
        if (platform::move_no_replace(tmp, platform::long_path(p)))
            return p;
    }
}

void save_docx_replacing(Document& doc, const fs::path& path)
{
    // Serialised before the file is touched: if this throws, the old file is still as it was.
    const QByteArray bytes = doc.to_bytes();
    platform::replace_file(platform::long_path(path), std::string_view(bytes.constData(), bytes.size()));
}

// Uses the profile row with the lowest id and adds a full_name field to it. Empty name parts are
// skipped, so a missing middle name leaves no double space; full_name is empty when all three are.
std::optional<Record> representative_from_profile(storage::Database& db)
{
    auto row = db.query_one("SELECT * FROM profile ORDER BY id LIMIT 1");
    if (!row)
        return std::nullopt;
    QStringList parts;
    for (const char* col : { "last_name", "first_name", "middle_name" })
        if (const QString v = record_text(*row, col); !v.isEmpty())
            parts << v;
    row->set(QStringLiteral("full_name"), parts.join(u' '));
    return row;
}

// Makes a key for comparing, not for showing: "ООО «Ёлка»" becomes "ооо елка". Lowering comes
// before the last replacement so that a capital "Ё" is covered too.
QString normalize_party_name(const QString& name)
{
    const QString out = runs_as_space(name, [](QChar c) {
        return util::is_space(c.unicode()) || c == u'«' || c == u'»' || c == u'"' || c == u'“' || c == u'”';
    });
    return util::lower(util::strip(out)).replace(u'ё', u'е');
}

PartyLookup party_lookup_from_db(storage::Database& db, std::optional<std::int64_t> case_id)
{
    // The returned function holds a reference to db, so the database must outlive it; case_id is
    // copied. Each call queries anew and sees the current rows.
    return [&db, case_id](const QString& name) -> std::optional<Record> {
        const QString wanted = normalize_party_name(name);
        // Names first; the whole rows only of the few that match.
        std::vector<std::int64_t> ids;
        for (const auto& row : db.query("SELECT id, name FROM party"))
            if (normalize_party_name(record_text(row, "name")) == wanted)
                ids.push_back(row.to_int("id"));
        // The case only decides between several parties of the same name. With matches 3 and 8 and
        // only 8 in the case, 8 is left; when none is in the case, the list stays as it was and
        // the lookup finds nothing.
        if (ids.size() > 1 && case_id) {
            std::vector<std::int64_t> in_case;
            const auto members = db.query("SELECT DISTINCT party_id FROM case_party WHERE case_id = ?", { *case_id });
            for (const auto id : ids)
                for (const auto& m : members)
                    if (m.to_int("party_id") == id)
                        in_case.push_back(id);
            if (!in_case.empty())
                ids = std::move(in_case);
        }
        // An ambiguous name gives no record, so that the details of a namesake do not get into the
        // document.
        if (ids.size() != 1)
            return std::nullopt;
        return db.query_one("SELECT * FROM party WHERE id = ?", { ids.front() });
    };
}

void set_base_style(Document& doc)
{
    // The zero spacing matters to para(), which sets only the space after and leaves the rest to
    // the style. Without a "Normal" style just the margins are set.
    if (auto normal = doc.style(QStringLiteral("Normal"))) {
        normal->set_font(QStringLiteral("Times New Roman"));
        normal->set_size(14);
        normal->set_space_before(pt(0));
        normal->set_space_after(pt(0));
        normal->set_line_spacing(1.0);
    }
    for (auto& s : doc.sections())
        s.set_margins({ .top = cm(2), .right = cm(1.5), .bottom = cm(2), .left = cm(3) });
}

// Alignment and indents that are not given are not written, so the style decides them; the space
// after is always written. An empty text gives a paragraph without a run, which the builder uses
// as a blank line.
Paragraph para(Document& doc, const QString& text, const ParaOptions& o)
{
    Paragraph p = doc.add_paragraph();
    if (!text.isEmpty())
        p.add_run(text, o.bold);
    if (o.align)
        p.set_alignment(*o.align);
    if (o.indent_first)
        p.set_first_line_indent(*o.indent_first);
    if (o.left_indent)
        p.set_left_indent(*o.left_indent);
    p.set_space_after(pt(o.space_after));
    return p;
}

QString clean(const QString& text)
{
    const util::Regex& re = notice_re();
    QStringList kept;
    for (const QString& line : util::splitlines(text)) {
        // Lines without a notice are kept untouched, blank ones too. Otherwise only the sentences
        // with the notice go: "Иск обоснован. Текст подготовлен с помощью ИИ." leaves "Иск
        // обоснован.", and a line with nothing else disappears together with its line break.
        if (!re.contains(line)) {
            kept << line;
            continue;
        }
        QStringList rest;
        for (const QString& s : sentences(line))
            if (!re.contains(s))
                rest << s;
        const QString shortened = util::strip(rest.join(u' '));
        if (!shortened.isEmpty())
            kept << shortened;
    }
    return kept.join(u'\n');
}

QString clean(const util::Json& value)
{
    return clean(text_form(value));
}

QString docx_text(const fs::path& path, bool tables)
{
    const Document doc = Document::load(path);
    QStringList lines;
    for (const auto& p : doc.paragraphs())
        lines << p.text();
    // Table rows follow after all paragraphs, wherever the table stands in the document.
    if (tables)
        for (const auto& t : doc.tables())
            for (const auto& r : t.rows()) {
                QStringList cells;
                for (const auto& c : r.cells())
                    cells << c.text();
                lines << cells.join(QStringLiteral(" | "));
            }
    return lines.join(u'\n');
}

// Without a date, blanks to be filled in by hand are given; without a signer, the date part stands
// alone. The tabs become w:tab elements when the text is set on a run.
QString signature_text(const std::optional<QDate>& date, const QString& signer)
{
    const QString d
        = date ? date->toString(QStringLiteral("dd.MM.yyyy")) : QStringLiteral("«___» ____________ 20__ г.");
    if (signer.isEmpty())
        return d;
    return d + QStringLiteral("\t\t____________ / ") + signer;
}

QString capitalized(const QString& text)
{
    if (text.isEmpty())
        return text;
    // A character outside the basic plane takes two QChars, and cutting between them would break
    // it. Everything after the first character is lowered: "ИСКОВОЕ ЗАЯВЛЕНИЕ" gives "Исковое
    // заявление".
    const qsizetype first = text[0].isHighSurrogate() && text.size() > 1 ? 2 : 1;
    return util::upper(text.left(first)) + util::lower(text.mid(first));
}

// Each line that is not blank becomes a paragraph of its own; blank lines give no empty
// paragraphs.
void write_lines(Document& doc, const QString& text, Twips indent_first, double space_after)
{
    for (const QString& line : text.split(u'\n'))
        if (!line.isEmpty() && !util::is_space(line))
            para(doc, util::strip(line),
                { .align = Alignment::Justify, .indent_first = indent_first, .space_after = space_after });
}

void write_body(Document& doc, const util::Json& data, const TextFn& R, Twips indent_first, double space_after)
{
    const util::Json& body = member(data, "body");
    if (!truthy(body))
        return;
    // The body may be a list, one string or one object, since entries() treats a single value as a
    // list of one. A string section is plain text, an object may have a heading and paragraphs,
    // and anything else is refused.
    for (const util::Json* section : entries(body)) {
        if (section->is_string()) {
            write_lines(doc, R(*section), indent_first, space_after);
            continue;
        }
        if (!section->is_object())
            throw ReplyShapeError(QStringLiteral("раздел текста («body») не является ни объектом, ни строкой"));
        if (const QString heading = R(member(*section, "heading")); !heading.isEmpty())
            para(doc, heading, { .bold = true, .align = Alignment::Center, .space_after = 6 });
        const util::Json& paragraphs = member(*section, "paragraphs");
        // R runs before the split into lines, so line breaks that come in with restored values
        // also start new paragraphs.
        if (truthy(paragraphs))
            for (const util::Json* p : entries(paragraphs))
                write_lines(doc, R(*p), indent_first, space_after);
    }
}

// --- procedural documents ---

namespace {

struct HeaderKey {
    const char* key;
    const char* label; // none for the court
    bool party;
};

// The order here is the order in the document, whatever the order of the JSON keys; header keys
// not listed are not written. Entries with party set are printed bold and have their details
// looked up.
const HeaderKey kHeaderLabels[] = {
    { "court", nullptr, false },
    { "plaintiff", "Истец", true },
    { "applicant", "Заявитель", true },
    { "appellant", "Заявитель жалобы", true },
    { "defendant", "Ответчик", true },
    { "respondent", "Заинтересованное лицо", true },
    { "third_party", "Третье лицо", true },
    { "third_parties", "Третьи лица", true },
    { "other_parties", "Лица, участвующие в деле", true },
    { "case_number", "Дело №", false },
    { "claim_value", "Цена иска", false },
    { "state_duty", "Госпошлина", false },
};

// Pairs of record column and printed label, written in this order below a party found by the
// lookup.
const std::pair<const char*, const char*> kDetailLabels[] = {
    { "address", "адрес" },
    { "inn", "ИНН" },
    { "ogrn", "ОГРН" },
    { "kpp", "КПП" },
    { "passport", "паспорт" },
    { "phone", "тел." },
    { "email", "e-mail" },
};

const std::pair<const char*, const char*> kRepresentativeLabels[] = {
    { "address", "адрес" },
    { "phone", "тел." },
    { "email", "e-mail" },
};

} // namespace

// Never fails: a missing key or a value that is no object gives a shared null, so lookups can be
// chained without checks. Otherwise the reference points into obj and is valid only as long as obj
// is.
const util::Json& member(const util::Json& obj, const char* key)
{
    static const util::Json null_value = nullptr;
    if (!obj.is_object())
        return null_value;
    const auto it = obj.find(key);
    return it == obj.end() ? null_value : *it;
}

// The pointers lead into v, which must outlive them unchanged. An empty array gives no entries,
// but null gives one null entry, so the callers here test truthy() first.
std::vector<const util::Json*> entries(const util::Json& v)
{
    std::vector<const util::Json*> out;
    if (v.is_array())
        for (const auto& e : v)
            out.push_back(&e);
    else
        out.push_back(&v);
    return out;
}

// A missing column, a null and a numeric zero all give an empty text, which the callers take as
// "leave this line out".
QString record_text(const Record& r, const char* col)
{
    const auto* v = r.find(QLatin1String(col));
    if (!v)
        return {};
    if (v->is_text())
        return v->to_text();
    if (v->is_int())
        return v->to_int() == 0 ? QString() : QString::number(v->to_int());
    if (v->is_real())
        return v->to_real() == 0 ? QString() : util::number_text(v->to_real());
    return {};
}

fs::path build_procedural_docx(const util::Json& data, const ProceduralOptions& o)
{
    const QString rep_name = o.representative ? record_text(*o.representative, "full_name") : QString();
    // The order matters: notices are removed before values are restored, so the filter cannot cut
    // sentences out of restored text. The representative's name goes in last and is therefore
    // neither filtered nor passed to restore.
    const TextFn R = [&](const util::Json& v) {
        if (!truthy(v))
            return QString();
        QString t = o.restore ? o.restore(clean(v)) : clean(v);
        if (!rep_name.isEmpty())
            t.replace(REPRESENTATIVE_PH, rep_name);
        return t;
    };

    Document doc = Document::blank();
    set_base_style(doc);
    const Twips header_indent = cm(8);

    const util::Json& header = member(data, "header");
    // A missing or empty header is allowed and just skipped; only a header with content of another
    // kind is refused.
    if (truthy(header) && !header.is_object())
        throw ReplyShapeError(QStringLiteral("шапка («header») не является объектом"));
    if (truthy(header)) {
        for (const auto& hk : kHeaderLabels) {
            const util::Json& value = member(header, hk.key);
            if (!truthy(value))
                continue;
            for (const util::Json* e : entries(value)) {
                const QString text = R(*e);
                if (!hk.label) {
                    // The preposition is added only when it is not there in either case:
                    // "Арбитражный суд" becomes "В Арбитражный суд", while "в Арбитражный суд"
                    // stays as it is.
                    const QString court
                        = util::lower(text).startsWith(QStringLiteral("в ")) ? text : QStringLiteral("В ") + text;
                    para(doc, court, { .bold = true, .left_indent = header_indent, .space_after = 6 });
                    continue;
                }
                // `last` follows the last line written for this party, so the 6 pt gap comes after
                // its whole block, whether or not details were found.
                Paragraph last = para(doc, QString::fromUtf8(hk.label) + QStringLiteral(": ") + text,
                    { .bold = hk.party, .left_indent = header_indent });
                if (!hk.party)
                    continue;
                // The lookup is given the restored name, as it is printed, not the raw text of the
                // reply.
                if (o.party_details)
                    if (const auto rec = o.party_details(text))
                        for (const auto& [col, label] : kDetailLabels) {
                            const QString v = record_text(*rec, col);
                            if (!v.isEmpty())
                                last = para(doc, QString::fromUtf8(label) + QStringLiteral(": ") + v,
                                    { .left_indent = header_indent });
                        }
                last.set_space_after(pt(6));
            }
        }
    }

    if (o.representative && !rep_name.isEmpty()) {
        Paragraph last
            = para(doc, QStringLiteral("Представитель: ") + rep_name, { .bold = true, .left_indent = header_indent });
        for (const auto& [col, label] : kRepresentativeLabels) {
            const QString v = record_text(*o.representative, col);
            if (!v.isEmpty())
                last = para(doc, QString::fromUtf8(label) + QStringLiteral(": ") + v, { .left_indent = header_indent });
        }
        last.set_space_after(pt(6));
    }

    // Starts as the blank line after the header and becomes the title if there is one. The 12 pt
    // gap before the body goes to the subtitle, or without one to whichever paragraph `last` is.
    Paragraph last = para(doc);
    const QString title = R(member(data, "title"));
    if (!title.isEmpty())
        last = para(doc, util::upper(title), { .bold = true, .align = Alignment::Center });
    const QString subtitle = R(member(data, "subtitle"));
    if (!subtitle.isEmpty())
        para(doc, subtitle, { .align = Alignment::Center, .space_after = 12 });
    else
        last.set_space_after(pt(12));

    write_body(doc, data, R, cm(1.25));

    // Writes a blank line, the heading and the items, or nothing at all when the list is missing.
    // The numbers are plain text in the paragraph and start from 1 for each list.
    const auto numbered
        = [&](const char* key, const QString& heading, const ParaOptions& head, const ParaOptions& item) {
              const util::Json& list = member(data, key);
              if (!truthy(list))
                  return;
              para(doc);
              para(doc, heading, head);
              int n = 0;
              for (const util::Json* e : entries(list))
                  para(doc, QString::number(++n) + QStringLiteral(". ") + R(*e), item);
          };
    numbered("demands", QStringLiteral("ПРОШУ:"), { .bold = true, .align = Alignment::Center, .space_after = 6 },
        { .align = Alignment::Justify, .indent_first = cm(1.25) });
    numbered("attachments", QStringLiteral("Приложения:"), { .bold = true }, { .align = Alignment::Justify });

    para(doc);
    QString signer = rep_name;
    // Without a representative's name the plaintiff signs, else the applicant. The header may be
    // null here, in which case member() gives null for both keys and only the date part is
    // written.
    if (signer.isEmpty())
        for (const char* key : { "plaintiff", "applicant" }) {
            const util::Json& v = member(header, key);
            if (truthy(v)) {
                // A list of names signs with its first name.
                signer = R(v.is_array() ? v.front() : v);
                break;
            }
        }
    para(doc, signature_text(o.sign_date, signer));

    QString base;
    // A given file name wins over the title. The test looks at the raw title, so one that consists
    // only of a notice gives an empty base, for which docx_file_name puts in its default.
    if (o.filename && !o.filename->isEmpty())
        base = *o.filename;
    else
        base = capitalized(
            util::strip(truthy(member(data, "title")) ? title : R(QStringLiteral("Документ").toStdString())));
    return save_new_docx(doc, o.out_dir, base);
}

} // namespace verdolina::docx
