#include "anon/regex_dialect.h"

namespace verdolina::anon {

namespace {

// What \s stands for inside a character class.
QString space_members()
{
    return QStringLiteral(R"(\s\x{1c}-\x{1f}\x{85})");
}

bool is_hex(QChar c)
{
    return c.isDigit() || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

} // namespace

QString translate_pattern(const QString& p, bool ascii_digits)
{
    QString out;
    out.reserve(p.size() + 32);
    bool in_class = false;
    const qsizetype n = p.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = p.at(i);
        if (c == u'\\' && i + 1 < n) {
            const QChar e = p.at(i + 1);
            if (e == u's') {
                out += in_class ? space_members() : u'[' + space_members() + u']';
                ++i;
            } else if (e == u'd' && ascii_digits) {
                out += in_class ? QStringLiteral("0-9") : QStringLiteral("[0-9]");
                ++i;
            } else if (e == u'u' && i + 5 < n && is_hex(p.at(i + 2)) && is_hex(p.at(i + 3)) && is_hex(p.at(i + 4))
                && is_hex(p.at(i + 5))) {
                out += QStringLiteral("\\x{") + p.mid(i + 2, 4) + u'}';
                i += 5;
            } else {
                out += c;
                out += e;
                ++i;
            }
            continue;
        }
        out += c;
        if (!in_class && c == u'[') {
            in_class = true;
            // A "]" first in the class, after an optional "^", is a member.
            if (i + 1 < n && p.at(i + 1) == u'^')
                out += p.at(++i);
            if (i + 1 < n && p.at(i + 1) == u']')
                out += p.at(++i);
        } else if (in_class && c == u']') {
            in_class = false;
        }
    }
    return out;
}

QString matchable(const QString& text)
{
    // Most text holds no surrogate at all: told by one pass with no branch
    // inside, which the compiler turns into wide instructions, not a test
    // of each character.
    const char16_t* const p = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype n = text.size();
    unsigned any = 0;
    for (qsizetype i = 0; i < n; ++i)
        any |= static_cast<unsigned>((p[i] & 0xF800) == 0xD800);
    if (any == 0)
        return text;
    QString out;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c.isSurrogate()) {
            if (out.isNull())
                out = text;
            out[i] = QChar::ReplacementCharacter;
        }
    }
    return out.isNull() ? text : out;
}

util::Regex compile_pattern(const QString& pattern, bool case_insensitive, bool ascii_digits, unsigned options)
{
    return util::Regex(translate_pattern(pattern, ascii_digits),
                       options | (case_insensitive ? util::Regex::CaseInsensitive : util::Regex::None));
}

bool only_ascii_digits(const QString& text)
{
    // No decimal digit lies between the ASCII ones and U+0660.
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x660 && (c.isSurrogate() || c.isDigit()))
            return false;
    }
    return true;
}

} // namespace verdolina::anon
