#include "util/text.h"

#include <QChar>
#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <cmath>
#include <cstdio>
#include <string>

namespace verdolina::util {

namespace {

// How common a letter is in Russian text, higher for rarer: the needle's
// rarest letter stops the vector search least often. Looked up, not sought:
// a short text's search is mostly its setting up.
int rarity(char16_t c)
{
    static const std::array<signed char, 0x460> table = [] {
        std::array<signed char, 0x460> out {};
        constexpr char16_t common[] = u" оеаинтсрвлкмдпуяыьгзбчйхжшюцщэфъё.,";
        for (std::size_t k = 0; common[k]; ++k)
            out[common[k]] = static_cast<signed char>(static_cast<int>(k) - 64);
        return out;
    }();
    return c < table.size() ? table[c] : 0;
}

} // namespace

qsizetype find_text(QStringView hay, QStringView needle, qsizetype from)
{
    const qsizetype n = needle.size();
    if (from < 0)
        from = 0;
    if (n == 0)
        return from <= hay.size() ? from : -1;
    if (n > hay.size() - from)
        return -1;
    const char16_t* h = hay.utf16();
    const char16_t* w = needle.utf16();
    const qsizetype last = hay.size() - n; // the last start that leaves room
    // A short stretch is compared place by place: the vector search would
    // cost more to start than it saves.
    if (last - from < 48) {
        for (qsizetype start = from; start <= last; ++start)
            if (h[start] == w[0] && std::char_traits<char16_t>::compare(h + start, w, static_cast<std::size_t>(n)) == 0)
                return start;
        return -1;
    }
    qsizetype key = 0;
    int best = rarity(w[0]);
    for (qsizetype k = 1; k < n; ++k)
        if (const int r = rarity(w[k]); r > best) {
            key = k;
            best = r;
        }
    const QChar c = needle[key];
    for (qsizetype at = hay.indexOf(c, from + key); at >= 0; at = hay.indexOf(c, at + 1)) {
        const qsizetype start = at - key;
        if (start > last)
            return -1;
        if (std::char_traits<char16_t>::compare(h + start, w, static_cast<std::size_t>(n)) == 0)
            return start;
    }
    return -1;
}

QString lower(const QString& s)
{
    // Most words are of Latin and Russian letters only: lowered here one
    // for one, shared where none is a capital; any other character sends
    // the whole text to Qt.
    const auto* in = reinterpret_cast<const char16_t*>(s.utf16());
    const qsizetype n = s.size();
    qsizetype i = 0;
    for (; i < n; ++i) {
        const int c = plain_lower(in[i]);
        if (c < 0)
            return s.toLower();
        if (c != in[i])
            break;
    }
    if (i == n)
        return s;
    QString out(n, Qt::Uninitialized);
    auto* o = reinterpret_cast<char16_t*>(out.data());
    std::copy(in, in + i, o);
    for (; i < n; ++i) {
        const int c = plain_lower(in[i]);
        if (c < 0)
            return s.toLower();
        o[i] = static_cast<char16_t>(c);
    }
    return out;
}
QString upper(const QString& s) { return s.toUpper(); }

LowerWord::LowerWord(const QString& word)
{
    if (word.size() > kLongest) {
        str_ = lower(word);
        return;
    }
    const auto* in = reinterpret_cast<const char16_t*>(word.utf16());
    for (qsizetype i = 0; i < word.size(); ++i) {
        const int c = plain_lower(in[i]);
        if (c < 0) {
            str_ = lower(word);
            return;
        }
        buf_[i] = static_cast<char16_t>(c);
    }
    str_ = QString::fromRawData(reinterpret_cast<const QChar*>(buf_), word.size());
}

int lower_code_point(char32_t c, char32_t out[2])
{
    // The one unconditional full mapping of more than one code point.
    if (c == 0x0130) {
        out[0] = 0x0069;
        out[1] = 0x0307;
        return 2;
    }
    out[0] = QChar::toLower(c);
    return 1;
}

bool is_space(char32_t c)
{
    if (c >= 0x1C && c <= 0x1F)
        return true;
    return QChar::isSpace(c);
}

bool is_space(const QString& s)
{
    if (s.isEmpty())
        return false;
    for (char32_t c : s.toUcs4())
        if (!is_space(c))
            return false;
    return true;
}

bool has_non_ascii(const QString& s)
{
    return std::any_of(s.begin(), s.end(), [](QChar c) { return c.unicode() > 0x7F; });
}

namespace {

// Index after the leading white space, and index of the end without trailing.
qsizetype first_non_space(const QString& s)
{
    qsizetype i = 0;
    while (i < s.size() && is_space(s.at(i).unicode()))
        ++i;
    return i;
}

qsizetype end_non_space(const QString& s, qsizetype from)
{
    qsizetype j = s.size();
    while (j > from && is_space(s.at(j - 1).unicode()))
        --j;
    return j;
}

}  // namespace

QString strip(const QString& s)
{
    const qsizetype i = first_non_space(s);
    return s.mid(i, end_non_space(s, i) - i);
}

QString lstrip(const QString& s) { return s.mid(first_non_space(s)); }

QString rstrip(const QString& s) { return s.left(end_non_space(s, 0)); }

QString strip(const QString& s, const QString& chars)
{
    qsizetype i = 0, j = s.size();
    while (i < j && chars.contains(s.at(i)))
        ++i;
    while (j > i && chars.contains(s.at(j - 1)))
        --j;
    return s.mid(i, j - i);
}

QStringList splitlines(const QString& s)
{
    QStringList out;
    qsizetype start = 0;
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s.at(i).unicode();
        const bool brk = c == u'\n' || c == u'\r' || c == 0x0B || c == 0x0C || c == 0x1C || c == 0x1D ||
                         c == 0x1E || c == 0x85 || c == 0x2028 || c == 0x2029;
        if (!brk)
            continue;
        out.append(s.mid(start, i - start));
        if (c == u'\r' && i + 1 < n && s.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        out.append(s.mid(start));
    return out;
}

QStringList split_ws(const QString& s)
{
    QStringList out;
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n) {
        while (i < n && is_space(s.at(i).unicode()))
            ++i;
        qsizetype j = i;
        while (j < n && !is_space(s.at(j).unicode()))
            ++j;
        if (j > i)
            out.append(s.mid(i, j - i));
        i = j;
    }
    return out;
}

double round_half_even(double value, int digits)
{
    if (!std::isfinite(value))
        return value;
    // printf rounds the exact binary value, ties to even: 2.675 is stored as
    // 2.67499... and gives 2.67, while 0.125 is a true tie and gives 0.12.
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.*f", std::clamp(digits, 0, 300), value);
    return std::strtod(buf, nullptr);
}

QString number_text(double value)
{
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    std::string t(buf, res.ptr);
    // Shortest digits are right; the layout follows the reference form:
    // exponent from 1e16 up or below 1e-4, else plain with a ".0" when whole.
    const double a = std::fabs(value);
    if (a != 0.0 && (a >= 1e16 || a < 1e-4)) {
        auto r2 = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
        std::string e(buf, r2.ptr);
        // "1e+16" keeps at least two exponent digits, as "1e-05".
        auto pos = e.find('e');
        std::string mant = e.substr(0, pos), ex = e.substr(pos + 1);
        char sign = ex[0] == '-' ? '-' : '+';
        if (ex[0] == '-' || ex[0] == '+')
            ex = ex.substr(1);
        while (ex.size() < 2)
            ex = "0" + ex;
        return QString::fromStdString(mant + "e" + sign + ex);
    }
    auto r3 = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    std::string f(buf, r3.ptr);
    if (f.find('.') == std::string::npos)
        f += ".0";
    return QString::fromStdString(f);
}

QString number_text(std::int64_t value) { return QString::number(value); }

QString bool_text(bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); }

QString none_text() { return QStringLiteral("None"); }

qsizetype code_points(const QString& s)
{
    qsizetype n = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s.at(i).isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate())
            ++i;
        ++n;
    }
    return n;
}

qsizetype index_of_code_point(const QString& s, qsizetype n)
{
    qsizetype i = 0;
    for (qsizetype k = 0; k < n && i < s.size(); ++k) {
        if (s.at(i).isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate())
            i += 2;
        else
            ++i;
    }
    return i;
}

QString left_code_points(const QString& s, qsizetype n)
{
    if (n <= 0)
        return {};
    return s.left(index_of_code_point(s, n));
}

}  // namespace verdolina::util
