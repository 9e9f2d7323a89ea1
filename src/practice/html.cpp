/*
 * Turns a saved web page into plain text. The bytes are decoded by the declared charset, then as
 * UTF-8, then as cp1251, with a lossy UTF-8 decoder as the last resort. tokenize_html walks the
 * result once and reports tags and text to an HtmlHandler; HtmlText collects the visible text with
 * line feeds around block elements, and html_to_text tidies the blanks. No document tree is built:
 * tags are reported as they come, matched or not.
 */
#include "practice/html.h"

#include "practice/html_entities.h"
#include "practice/submit.h"
#include "scanner/codepage.h"
#include "util/path.h"
#include "util/text.h"

#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace verdolina::practice {

namespace {

bool ascii_letter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}
bool ascii_digit(QChar c)
{
    return c >= u'0' && c <= u'9';
}
bool tag_space(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

int hex_value(QChar c)
{
    if (ascii_digit(c))
        return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    return -1;
}

void append_code_point(QString& out, char32_t cp)
{
    if (cp < 0x10000) {
        out += QChar(static_cast<char16_t>(cp));
    } else {
        // A code point from 0x10000 up takes two UTF-16 units: 0x1F600 becomes 0xD83D 0xDE00.
        out += QChar::highSurrogate(cp);
        out += QChar::lowSurrogate(cp);
    }
}

// What a numeric reference stands for, by the standard's rules.
char32_t numeric_reference(char32_t v)
{
    // Zero, surrogate halves and values past the last code point become the replacement character.
    if (v == 0 || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF))
        return 0xFFFD;
    if (v >= 0x80 && v <= 0x9F) {
        // The windows-1252 character of that byte; its gaps keep the code point.
        const char byte = static_cast<char>(v);
        // For example, 0x97 gives the em dash, 0x2014.
        const QString c = scanner::decode_cp1252(QByteArrayView(&byte, 1));
        return c[0] == QChar(0xFFFD) ? v : c[0].unicode();
    }
    return v;
}

// Length of the input that a named reference after "&" at `from` covers,
// the longest name first; 0 when none matches. One walk down the sorted
// table narrows the names sharing the prefix read so far, so a reference
// costs its length times the table's depth whatever follows it.
qsizetype named_reference(QStringView s, qsizetype from, QString& out)
{
    using detail::NamedReference;
    // lo and hi enclose the names that still match. Both searches rely on the table being sorted
    // by name as unsigned bytes.
    const NamedReference* lo = detail::kNamedReferences;
    const NamedReference* hi = lo + detail::kNamedReferenceCount;
    const NamedReference* best = nullptr;
    qsizetype best_len = 0;
    for (qsizetype k = 0; k < static_cast<qsizetype>(detail::kLongestReferenceName) && from + k < s.size(); ++k) {
        const char16_t u = s[from + k].unicode();
        // No name holds a NUL: matched against the terminators, it would
        // step past the end of a name.
        if (u == 0 || u > 0x7F)
            break;
        const auto c = static_cast<unsigned char>(u);
        // Every name left shares the first k characters, so each has a
        // character (or its terminator) at k.
        lo = std::lower_bound(
            lo, hi, c, [k](const NamedReference& r, unsigned char v) { return static_cast<unsigned char>(r.name[k]) < v; });
        hi = std::upper_bound(
            lo, hi, c, [k](unsigned char v, const NamedReference& r) { return v < static_cast<unsigned char>(r.name[k]); });
        if (lo == hi)
            break;
        // A name that ends here sorts first among those left.
        if (lo->name[k + 1] == '\0') {
            // The walk goes on, since a longer name may still match; if none does, this one
            // stands. After an ampersand, "notit;" yields the character of "not" and leaves "it;"
            // as text.
            best = lo;
            best_len = k + 1;
        }
    }
    if (!best)
        return 0;
    append_code_point(out, best->first);
    // A non-zero second is for a name that stands for two code points.
    if (best->second)
        append_code_point(out, best->second);
    return best_len;
}

// Length of a numeric reference at `from` (the "#"); 0 when it is none.
qsizetype numeric_reference(QStringView s, qsizetype from, QString& out)
{
    qsizetype k = from + 1;
    const bool hex = k < s.size() && (s[k] == u'x' || s[k] == u'X');
    if (hex)
        ++k;
    // If no digit follows this point, the result is 0 and the caller keeps the characters as text.
    const qsizetype digits = k;
    // Cannot overflow: growth stops past 0x10FFFF, so the most it reaches is 0x10FFFF * 16 + 15 =
    // 0x10FFFFF.
    char32_t value = 0;
    for (; k < s.size(); ++k) {
        const int d = hex ? hex_value(s[k]) : (ascii_digit(s[k]) ? s[k].unicode() - u'0' : -1);
        if (d < 0)
            break;
        // Anything past the last code point is out of range alike: stop growing.
        if (value <= 0x10FFFF)
            value = value * (hex ? 16 : 10) + static_cast<char32_t>(d);
    }
    if (k == digits)
        return 0;
    // The semicolon is optional, but it belongs to the reference when present.
    if (k < s.size() && s[k] == u';')
        ++k;
    append_code_point(out, numeric_reference(value));
    return k - from;
}

void collapse_blanks(QString& line)
{
    QString out;
    out.reserve(line.size());
    bool blank = false;
    for (QChar c : line) {
        if (c == u' ' || c == u'\t') {
            if (!blank)
                out += u' ';
            blank = true;
        } else {
            out += c;
            blank = false;
        }
    }
    line = std::move(out);
}

QString collapse_line_feeds(const QString& s)
{
    QString out;
    out.reserve(s.size());
    int run = 0;
    for (QChar c : s) {
        if (c == u'\n') {
            // Runs of three or more shrink to two, which leaves at most one empty line between
            // paragraphs.
            if (++run <= 2)
                out += c;
        } else {
            run = 0;
            out += c;
        }
    }
    return out;
}

bool is_raw_text(const QString& tag)
{
    return tag == u"script" || tag == u"style";
}

} // namespace

QString decode_references(QStringView s)
{
    QString out;
    out.reserve(s.size());
    qsizetype i = 0;
    while (i < s.size()) {
        const qsizetype amp = s.indexOf(u'&', i);
        if (amp < 0) {
            out += s.mid(i);
            break;
        }
        out += s.mid(i, amp - i);
        const qsizetype at = amp + 1;
        qsizetype used = 0;
        if (at < s.size() && s[at] == u'#')
            used = numeric_reference(s, at, out);
        else
            used = named_reference(s, at, out);
        // Nothing matched: the ampersand stays as text and the scan goes on right after it, so the
        // loop advances either way.
        if (used == 0) {
            out += u'&';
            i = at;
        } else {
            i = at + used;
        }
    }
    return out;
}

// One forward pass with two positions: `i` is where the search for the next "<" starts,
// `text_from` where the text not yet reported starts. They part when a "<" proves to be text, as
// in "a < b": i steps past it, text_from stays, and the whole stretch is reported as one piece.
void tokenize_html(QStringView s, HtmlHandler& h)
{
    const qsizetype n = s.size();
    qsizetype i = 0;
    qsizetype text_from = 0;
    auto flush = [&](qsizetype end) {
        if (end > text_from)
            h.handle_data(decode_references(s.mid(text_from, end - text_from)));
    };
    // Past the end of a construct: what follows is the next text.
    auto resume = [&](qsizetype at) {
        i = at;
        text_from = at;
    };
    while (i < n) {
        const qsizetype lt = s.indexOf(u'<', i);
        if (lt < 0 || lt + 1 >= n)
            break;
        const qsizetype next = lt + 1;
        const QChar c = s[next];
        if (c == u'!' || c == u'?') {
            flush(lt);
            // A comment, the doctype or another declaration: no text, to its
            // end or, left open, to the end of the page.
            qsizetype end = -1;
            if (s.mid(next).startsWith(u"!--")) {
                end = s.indexOf(u"-->", next + 3);
                resume(end < 0 ? n : end + 3);
            } else {
                end = s.indexOf(u'>', next);
                resume(end < 0 ? n : end + 1);
            }
            continue;
        }
        const bool closing = c == u'/';
        const qsizetype name_from = closing ? next + 1 : next;
        if (name_from >= n || !ascii_letter(s[name_from])) {
            i = next; // a "<" that opens nothing is text
            continue;
        }
        qsizetype j = name_from;
        while (j < n && !tag_space(s[j]) && s[j] != u'/' && s[j] != u'>')
            ++j;
        // Lower case, because is_raw_text and the lists of HtmlText compare names exactly.
        const QString name = s.mid(name_from, j - name_from).toString().toLower();
        // The closing ">", outside quoted attribute values.
        QChar quote;
        // A quote opens a value only after "=", blanks aside. So the ">" in title="a > b" doesn't
        // end the tag, and a stray quote elsewhere can't hide the ">" that does.
        bool after_eq = false;
        for (; j < n; ++j) {
            const QChar ch = s[j];
            if (!quote.isNull()) {
                if (ch == quote)
                    quote = QChar();
            } else if (ch == u'>') {
                break;
            } else if ((ch == u'"' || ch == u'\'') && after_eq) {
                quote = ch;
                after_eq = false;
            } else if (ch == u'=') {
                after_eq = true;
            } else if (!tag_space(ch)) {
                after_eq = false;
            }
        }
        if (j >= n)
            break; // a tag left open at the end: the rest is text
        flush(lt);
        if (closing) {
            h.handle_endtag(name);
            resume(j + 1);
            continue;
        }
        const bool self_closing = s[j - 1] == u'/' && quote.isNull() && j - 1 >= name_from;
        h.handle_starttag(name);
        if (self_closing)
            h.handle_endtag(name);
        resume(j + 1);
        // The content of script and style is not markup; a "<" in it must not be read as a tag.
        if (self_closing || !is_raw_text(name))
            continue;
        // Raw text up to "</script" or "</style" followed by a delimiter.
        qsizetype k = i;
        // Stays -1 when the end tag is missing; the rest of the page is then raw text.
        qsizetype end_tag = -1;
        while ((k = s.indexOf(u"</", k)) >= 0) {
            const qsizetype after = k + 2 + name.size();
            // Case is ignored, so "SCRIPT" closes a script, but "scripts" does not, as a delimiter
            // must follow the name.
            if (s.mid(k + 2).startsWith(name, Qt::CaseInsensitive)
                && (after >= n || tag_space(s[after]) || s[after] == u'/' || s[after] == u'>')) {
                end_tag = k;
                break;
            }
            k += 2;
        }
        const qsizetype raw_end = end_tag < 0 ? n : end_tag;
        if (raw_end > i)
            h.handle_data(s.mid(i, raw_end - i));
        // Resumes at the end tag, not past it, so that the next round reports it and HtmlText
        // stops skipping.
        resume(raw_end);
    }
    flush(n);
}

const QStringList HtmlText::SKIP
    = { QStringLiteral("script"), QStringLiteral("head"), QStringLiteral("style"), QStringLiteral("noscript") };
// Both the start and the end of these add a line feed, so neighbouring blocks don't run together;
// html_to_text trims the surplus.
const QStringList HtmlText::BREAK = { QStringLiteral("p"), QStringLiteral("div"), QStringLiteral("br"),
    QStringLiteral("li"), QStringLiteral("tr"), QStringLiteral("table"), QStringLiteral("h1"), QStringLiteral("h2"),
    QStringLiteral("h3"), QStringLiteral("h4"), QStringLiteral("h5"), QStringLiteral("h6"), QStringLiteral("article"),
    QStringLiteral("section") };

// Skipped elements are counted, not matched by name: a style inside head raises the count to 2,
// and text is taken again only when it is back at 0.
void HtmlText::handle_starttag(const QString& tag)
{
    if (SKIP.contains(tag))
        ++skip;
    else if (BREAK.contains(tag))
        parts << QStringLiteral("\n");
}

void HtmlText::handle_endtag(const QString& tag)
{
    if (SKIP.contains(tag)) {
        // A stray end tag must not take the count below zero, since handle_data takes text only at
        // exactly 0.
        if (skip > 0)
            --skip;
    } else if (BREAK.contains(tag)) {
        parts << QStringLiteral("\n");
    }
}

void HtmlText::handle_data(QStringView data)
{
    if (skip == 0)
        parts << data.toString();
}

QString html_to_text(QStringView raw)
{
    HtmlText handler;
    tokenize_html(raw, handler);
    QString text = decode_references(handler.parts.join(QString()));
    // Done before the lines are collapsed, because collapse_blanks knows only the space and the
    // tab.
    text.replace(QChar(0xA0), u' ');
    QStringList lines = util::splitlines(text);
    for (QString& line : lines) {
        collapse_blanks(line);
        // Trimmed before the join, so a line of blanks becomes empty and counts in the run that
        // collapse_line_feeds shortens.
        line = util::strip(line);
    }
    return util::strip(collapse_line_feeds(lines.join(u'\n')));
}

namespace detail {

// Searches the raw bytes, as no encoding is known yet. The match ignores case and needs no
// particular tag around it, so it finds the name in a meta charset attribute as well as inside a
// content value.
std::optional<QByteArray> declared_charset(QByteArrayView bytes)
{
    const QByteArrayView head = bytes.first(std::min<qsizetype>(bytes.size(), 4096));
    static const QByteArray key = QByteArrayLiteral("charset=");
    for (qsizetype at = 0; at + key.size() <= head.size(); ++at) {
        if (qstrnicmp(head.data() + at, key.data(), key.size()) != 0)
            continue;
        qsizetype k = at + key.size();
        if (k < head.size() && (head[k] == '"' || head[k] == '\''))
            ++k;
        const qsizetype from = k;
        while (k < head.size()) {
            const char c = head[k];
            // The cast matters: isalnum is undefined for the negative values that bytes from 0x80
            // up have where char is signed.
            if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-'))
                break;
            ++k;
        }
        // An empty name is passed over and the search goes on to the next "charset=".
        if (k > from)
            return head.sliced(from, k - from).toByteArray();
    }
    return std::nullopt;
}

// No result means either an unknown name or bytes that don't fit the encoding; html_bytes_to_text
// moves on to its next candidate in both cases.
std::optional<QString> decode_strict(QByteArrayView bytes, const QByteArray& name)
{
    const QByteArray n = name.toLower();
    if (n == "utf-8" || n == "utf8")
        return scanner::decode_utf8_strict(bytes);
    if (n == "windows-1251" || n == "cp1251" || n == "x-cp1251")
        return scanner::decode_cp1251_strict(bytes);
    if (n == "windows-1252" || n == "cp1252")
        return scanner::decode_cp1252_strict(bytes);
    // cp866 has a character for each of the 256 bytes, so this decoding has nothing to reject.
    if (n == "ibm866" || n == "cp866" || n == "866")
        return scanner::decode_cp866(bytes);
    return std::nullopt;
}

// Keeps the valid sequences and drops the rest without a replacement character.
QString decode_utf8_dropping(QByteArrayView bytes)
{
    QString out;
    out.reserve(bytes.size());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            out += QChar(b);
            ++i;
            continue;
        }
        int len = 0;
        char32_t cp = 0, min = 0;
        // 0xC0 and 0xC1 could start only overlong forms, and bytes above 0xF4 only values past
        // 0x10FFFF. They leave len at 0, as a stray continuation byte does, and are dropped
        // singly.
        if (b >= 0xC2 && b <= 0xDF) {
            len = 2, cp = b & 0x1F, min = 0x80;
        } else if (b >= 0xE0 && b <= 0xEF) {
            len = 3, cp = b & 0x0F, min = 0x800;
        } else if (b >= 0xF0 && b <= 0xF4) {
            len = 4, cp = b & 0x07, min = 0x10000;
        }
        int k = 1;
        // Stops at the first byte that is no continuation, so a broken sequence doesn't swallow
        // the next character: in E2 82 41, k ends at 2, two bytes are dropped and 41 is read as
        // "A".
        for (; len && k < len && i + k < n && (p[i + k] & 0xC0) == 0x80; ++k)
            cp = (cp << 6) | (p[i + k] & 0x3F);
        // min catches overlong forms: E0 80 AF would give 0x2F, which is below 0x800.
        if (len && k == len && cp >= min && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF)) {
            append_code_point(out, cp);
            i += len;
        } else {
            // The invalid part goes: the lead byte and the continuations it took.
            i += std::max(1, len ? k : 1);
        }
    }
    return out;
}

} // namespace detail

std::optional<QString> read_local_text(const QString& path)
{
    const QString suffix = QStringLiteral(".") + QFileInfo(path).suffix().toLower();
    // None means that the file is not HTML by its extension; failures are thrown instead.
    if (!HTML_EXT.contains(suffix))
        return std::nullopt;
    const std::filesystem::path p = util::path_from_qstring(path);
    // Checked before reading, so an oversized page is not loaded into memory. file_size itself
    // throws when the path doesn't exist.
    if (std::filesystem::file_size(p) > static_cast<std::uintmax_t>(HTML_MAX_BYTES))
        throw ValueError(TEXT_TOO_LARGE_TEXT);
    std::ifstream in(p, std::ios::binary);
    // The standard doesn't require a failed stream open to set errno, so EACCES stands in for 0,
    // which would read as success.
    if (!in)
        throw std::filesystem::filesystem_error(
            "read_local_text", p, std::error_code(errno ? errno : EACCES, std::generic_category()));
    QByteArray bytes;
    bytes.resize(static_cast<qsizetype>(std::filesystem::file_size(p)));
    in.read(bytes.data(), bytes.size());
    // Cut to what was really read: if the file shrank after its size was taken, the tail would be
    // uninitialised bytes.
    bytes.resize(static_cast<qsizetype>(in.gcount()));
    return html_bytes_to_text(bytes);
}

QString html_bytes_to_text(QByteArrayView bytes)
{
    std::vector<QByteArray> names;
    if (auto declared = detail::declared_charset(bytes))
        names.push_back(*declared);
    // UTF-8 goes before cp1251 because its strict check can tell foreign bytes, while cp1251
    // leaves only 0x98 undefined and would accept many UTF-8 pages as garbled text.
    names.push_back(QByteArrayLiteral("utf-8"));
    names.push_back(QByteArrayLiteral("cp1251"));
    for (const QByteArray& name : names)
        if (auto text = detail::decode_strict(bytes, name))
            return html_to_text(*text);
    return html_to_text(detail::decode_utf8_dropping(bytes));
}

} // namespace verdolina::practice
