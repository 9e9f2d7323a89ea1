/*
 * Turns a chat answer in light markup into typed blocks, then into a formatted Word document.
 * parse_answer cleans the text, takes a title and subtitle off the top and sorts each remaining
 * non-blank line into one kind. answer_document gives each kind its layout, and add_answer_runs
 * turns the "**" markers still in the text into bold runs. The file name is read from the same
 * blocks as the page, so both show one title.
 */
#include "docx/answer.h"

#include "docx/procedural.h"
#include "platform/long_path.h"
#include "platform/private_files.h"
#include "util/regex.h"
#include "util/text.h"

namespace fs = std::filesystem;

namespace verdolina::docx {

namespace {

// Matches "2.1) Срок" as number "2.1" and text "Срок". A point or bracket and then a space must
// follow the number, so "07.03.2025 подан иск" is not an item.
const util::Regex& num_re()
{
    static const util::Regex re(QStringLiteral("^\\s*(\\d{1,3}(?:\\.\\d{1,3})*)[.)]\\s+(.*)$"));
    return re;
}
// The space after the mark is required; without it a line opening with "**" would count as an
// asterisk bullet.
const util::Regex& bullet_re()
{
    static const util::Regex re(QStringLiteral("^\\s*[-•–—*]\\s+(.*)$"));
    return re;
}
const util::Regex& hash_re()
{
    static const util::Regex re(QStringLiteral("^\\s*#{1,6}\\s+(.*)$"));
    return re;
}
const util::Regex& bold_re()
{
    static const util::Regex re(QStringLiteral("\\*\\*(.+?)\\*\\*"));
    return re;
}
// The space after the word keeps "Обязать ответчика" from reading as a subtitle.
const util::Regex& subtitle_re()
{
    static const util::Regex re(QStringLiteral("^(о|об|обо)\\s"), util::Regex::CaseInsensitive);
    return re;
}

QString without_stars(QString s)
{
    return s.remove(QStringLiteral("**"));
}

// Heading marks and bold markers go before the test, so "# **ИСК**" yields "ИСК", and a line of
// "**" alone counts as empty.
QString title_candidate(const QString& line)
{
    QString c = line;
    if (const auto m = hash_re().search(c))
        c = m->group(1);
    return util::strip(without_stars(c));
}

// The index of the first line with a non-empty candidate, and that candidate.
std::optional<std::pair<qsizetype, QString>> first_candidate(const QStringList& lines)
{
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (QString c = title_candidate(lines[i]); !c.isEmpty())
            return std::pair { i, c };
    return std::nullopt;
}

bool is_title(const QString& candidate)
{
    return util::code_points(candidate) <= TITLE_MAX && is_upper_line(candidate);
}

} // namespace

// Digits, signs and spaces are skipped, and one letter that is not upper case fails the line.
// "ДОГОВОР № 5" passes with seven letters, while "ИП 5" has only two and fails.
bool is_upper_line(const QString& line)
{
    int letters = 0;
    for (const char32_t c : line.toUcs4()) {
        if (!QChar::isLetter(c))
            continue;
        if (!QChar::isUpper(c))
            return false;
        ++letters;
    }
    return letters >= 3;
}

std::optional<QString> answer_title(const QString& text)
{
    const auto first = first_candidate(util::splitlines(text));
    if (!first || !is_title(first->second))
        return std::nullopt;
    return first->second;
}

std::vector<Block> parse_answer(const QString& text)
{
    std::vector<Block> out;
    if (text.isEmpty())
        return out;
    QStringList lines = clean(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(u'\n');
    for (QString& l : lines)
        l = util::rstrip(l);

    // Without a title `next` stays 0 and the first line is sorted like the others; with one, the
    // loop starts after it, past any blank lines above.
    qsizetype next = 0;
    if (const auto first = first_candidate(lines); first && is_title(first->second)) {
        out.push_back({ QStringLiteral("title"), first->second });
        next = first->first + 1;
        // Only the line directly below the title can be the subtitle; after a blank line the text
        // is sorted as usual.
        if (next < lines.size()) {
            const QString s = util::strip(lines[next]);
            if (!s.isEmpty() && subtitle_re().search(s) && util::code_points(s) <= TITLE_MAX) {
                out.push_back({ QStringLiteral("subtitle"), s });
                ++next;
            }
        }
    }

    // The order of the tests decides: "1. ПРЕДМЕТ СПОРА" is a numbered item although its text is
    // in capitals, since the number is tried before the heading rule.
    for (qsizetype i = next; i < lines.size(); ++i) {
        const QString s = util::strip(lines[i]);
        if (s.isEmpty())
            continue;
        if (const auto m = hash_re().search(s)) {
            out.push_back({ QStringLiteral("heading"), util::strip(without_stars(m->group(1))) });
        } else if (const auto m = num_re().search(s)) {
            out.push_back({ QStringLiteral("number"), m->group(2), m->group(1) + QStringLiteral(".") });
        } else if (const auto m = bullet_re().search(s)) {
            out.push_back({ QStringLiteral("bullet"), m->group(1) });
        } else {
            // The markers go first because they would hide the colon: "**Сроки:**" becomes the
            // heading "Сроки:". A paragraph keeps them for add_answer_runs.
            const QString plain = without_stars(s);
            const qsizetype n = util::code_points(plain);
            if ((n <= 80 && is_upper_line(plain)) || (n <= 60 && plain.endsWith(u':')))
                out.push_back({ QStringLiteral("heading"), plain });
            else
                out.push_back({ QStringLiteral("para"), s });
        }
    }
    return out;
}

QString default_filename(const std::optional<QDateTime>& now)
{
    const QDateTime t = now.value_or(QDateTime::currentDateTime());
    // Hyphens stand in the time because Windows file names cannot hold a colon.
    return QStringLiteral("Ответ_") + t.toString(QStringLiteral("yyyy-MM-dd_HH-mm"));
}

QString answer_filename(const QString& text, const std::optional<QDateTime>& now)
{
    const auto blocks = parse_answer(text);
    if (blocks.empty() || blocks.front().kind != QStringLiteral("title"))
        return default_filename(now);
    QString name = capitalized(util::strip(blocks.front().text));
    if (blocks.size() > 1 && blocks[1].kind == QStringLiteral("subtitle"))
        name += u' ' + util::strip(blocks[1].text);
    return name;
}

void add_answer_runs(Paragraph p, const QString& text, bool bold)
{
    // `pos` is the end of the last span. "a **b** c" gives the runs "a ", bold "b" and " c".
    qsizetype pos = 0;
    for (const auto& m : bold_re().find_all(text)) {
        if (m.start() > pos)
            p.add_run(text.mid(pos, m.start() - pos), bold);
        p.add_run(m.group(1), true);
        pos = m.end();
    }
    // Markers pair from the left, so an unpaired one is left in the tail and is removed there.
    if (const QString rest = without_stars(text.mid(pos)); !rest.isEmpty())
        p.add_run(rest, bold);
}

Document answer_document(const QString& text)
{
    Document doc = Document::blank();
    set_base_style(doc);
    for (const Block& b : parse_answer(text)) {
        Paragraph p = doc.add_paragraph();
        p.set_space_after(pt(0));
        if (b.kind == QStringLiteral("title")) {
            p.set_alignment(Alignment::Center);
            add_answer_runs(p, b.text, true);
        } else if (b.kind == QStringLiteral("subtitle")) {
            p.set_alignment(Alignment::Center);
            p.set_space_after(pt(12));
            add_answer_runs(p, b.text);
        } else if (b.kind == QStringLiteral("heading")) {
            p.set_space_before(pt(6));
            add_answer_runs(p, b.text, true);
        } else if (b.kind == QStringLiteral("number")) {
            // The number is typed as text and is not a Word list, so the answer's own numbering
            // survives gaps and restarts.
            p.set_alignment(Alignment::Justify);
            p.set_first_line_indent(cm(1.25));
            add_answer_runs(p, b.label + u' ' + b.text);
        } else if (b.kind == QStringLiteral("bullet")) {
            p.set_alignment(Alignment::Justify);
            p.set_left_indent(cm(1.25));
            // A hanging indent: the dash starts at 0.75 cm and wrapped lines align at 1.25 cm.
            p.set_first_line_indent(Twips { -cm(0.5).value });
            add_answer_runs(p, QStringLiteral("– ") + b.text);
        } else {
            p.set_alignment(Alignment::Justify);
            p.set_first_line_indent(cm(1.25));
            add_answer_runs(p, b.text);
        }
    }
    return doc;
}

fs::path write_answer_docx(const QString& text, const fs::path& path)
{
    Document doc = answer_document(text);
    if (path.has_parent_path())
        platform::create_private_directories(platform::long_path(path.parent_path()));
    save_docx_replacing(doc, path);
    return path;
}

fs::path build_answer_docx(const QString& text, const fs::path& out_dir, const std::optional<QDateTime>& now)
{
    Document doc = answer_document(text);
    return save_new_docx(doc, out_dir, answer_filename(text, now));
}

} // namespace verdolina::docx
