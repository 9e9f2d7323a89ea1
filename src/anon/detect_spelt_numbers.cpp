// A requisite spelt digit by digit, a blank between each two, after its
// label on its line or on the line under it, as register sheets print
// their cells: «(ОГРНИП)⏎      3 2 4 5 0 0 0 0 0 8 7 4 1 2 1». Only with
// its check digit right.
#include "anon/detect_common.h"
#include "anon/validators.h"

#include <algorithm>

namespace verdolina::anon::detect {

namespace {

// A spelt number begins at most so far after its label: the rest of the
// label's line and the blanks opening the next.
constexpr qsizetype kReach = 160;
// A number has at most fifteen digits.
constexpr int kLongest = 15;

} // namespace

void add_spelt_numbers(const QString& text, std::vector<Span>& out)
{
    static const WordSet labels(words_of(u"ОГРН ИНН"));
    if (!labels.any_in(text))
        return;
    const QString& t = text;
    const auto digit = [&t](qsizetype i) { return i >= 0 && i < t.size() && t.at(i) >= u'0' && t.at(i) <= u'9'; };
    const auto blank = [&t](qsizetype i) { return i < t.size() && (t.at(i) == u' ' || t.at(i) == QChar(0xa0)); };
    qsizetype done = 0; // no number is sought before it again
    for (const qsizetype at : labels.starts_in(text)) {
        const bool ogrn = t.at(at) == u'О';
        qsizetype i = at + (ogrn ? 4 : 3);
        if (ogrn && i + 1 < t.size() && t.at(i) == u'И' && t.at(i + 1) == u'П')
            i += 2;
        if ((at > 0 && t.at(at - 1).isLetter()) || (i < t.size() && t.at(i).isLetter()))
            continue;
        int breaks = 0;
        const qsizetype end = std::min(t.size(), i + kReach);
        for (i = std::max(i, done); i < end && breaks < 2; ++i) {
            if (t.at(i) == u'\n') {
                ++breaks;
                continue;
            }
            if (!digit(i))
                continue;
            // A digit, then a blank and a digit again and again.
            qsizetype e = i + 1;
            int n = 1;
            while (n < kLongest && blank(e) && digit(e + 1) && !digit(e + 2)) {
                e += 2;
                ++n;
            }
            done = e;
            if (digit(i - 1) || digit(e) || n < 10)
                break; // the first number after the label is its value, or none
            const QString value = t.mid(i, e - i);
            if (ogrn && (n == 13 || n == 15) && ogrn_valid(value))
                out.push_back(Span { i, e, OGRN, value, QStringLiteral("regex:7") });
            else if (!ogrn && (n == 10 || n == 12) && inn_valid(value))
                out.push_back(Span { i, e, INN, value, QStringLiteral("regex:9") });
            break;
        }
    }
}

} // namespace verdolina::anon::detect
