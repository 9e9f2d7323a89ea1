// The years of birth of several persons listed before one plural phrase:
// «двоих малолетних детей 2016 и 2019 годов рождения», «2010, 2014 и 2019
// гг. рождения», «2012 и 2015 г.р.». The year detector takes a year just
// before its words; the others of the list are found here.
#include "anon/detect_common.h"

#include <algorithm>
#include <array>

namespace verdolina::anon::detect {

namespace {

// At most so many years stand in one list.
constexpr int kYears = 8;
// At most so many blanks stand between a list's parts.
constexpr qsizetype kBlanks = 4;

bool blank_at(const QString& t, qsizetype i)
{
    return t.at(i) == u' ' || t.at(i) == QChar(0xa0) || t.at(i) == u'\t' || t.at(i) == u'\n' || t.at(i) == u'\r';
}

// Where a year of birth (19xx or 20xx, no digit or letter around it) ends
// at `e`, its start; else -1.
qsizetype year_ending_at(const QString& t, qsizetype e)
{
    if (e < 4)
        return -1;
    const qsizetype s = e - 4;
    for (qsizetype i = s; i < e; ++i)
        if (t.at(i) < u'0' || t.at(i) > u'9')
            return -1;
    if ((t.at(s) != u'1' || t.at(s + 1) != u'9') && (t.at(s) != u'2' || t.at(s + 1) != u'0'))
        return -1;
    if (s > 0 && t.at(s - 1).isLetterOrNumber())
        return -1;
    return s;
}

} // namespace

void add_birth_years(const QString& text, const Folded& f, std::vector<Span>& out)
{
    // The plural phrases of birth after a list of years.
    static const WordSet words(words_of(u"годов гг. г.г. г.р."));
    if (!words.any_in(f.folded))
        return;
    const QString& t = text;
    const QString& folded = f.folded;
    static const std::array<QStringView, 4> plural { u"годов", u"гг.", u"г.г.", u"г.р." };
    for (const qsizetype at : words.starts_in(folded)) {
        const QStringView here = QStringView(folded).mid(at, 24);
        qsizetype after = -1;
        for (const QStringView p : plural)
            if (here.startsWith(p)) {
                after = at + p.size();
                break;
            }
        if (after < 0)
            continue;
        // «г.р.» is a birth's already; the others take «рождения» after them
        // («гг. р.» too).
        if (here.startsWith(u"г.р.")) {
            if (after < t.size() && util::one_of(folded.at(after), u"з"))
                continue; // a registration plate's «г.р.з.»
        } else {
            qsizetype i = after;
            while (i < t.size() && i - after < kBlanks && blank_at(t, i))
                ++i;
            const QStringView rest = QStringView(folded).mid(i, 12);
            if (!rest.startsWith(u"рождения") && !rest.startsWith(u"р.") && !rest.startsWith(u"рожд."))
                continue;
        }
        // The list before: years, joined by commas, «и», hyphens or dashes.
        std::vector<std::pair<qsizetype, qsizetype>> years;
        qsizetype e = at;
        for (int k = 0; k < kYears; ++k) {
            qsizetype i = e;
            while (i > 0 && e - i < kBlanks && blank_at(t, i - 1))
                --i;
            const qsizetype s = year_ending_at(t, i);
            if (s < 0)
                break;
            years.emplace_back(s, i);
            qsizetype j = s;
            while (j > 0 && s - j < kBlanks && blank_at(t, j - 1))
                --j;
            if (j > 0 && (t.at(j - 1) == u',' || t.at(j - 1) == u'-' || t.at(j - 1) == u'–' || t.at(j - 1) == u'—'))
                e = j - 1;
            else if (j > 1 && folded.at(j - 1) == u'и' && (j < s) && blank_at(t, j - 2))
                e = j - 1;
            else
                break;
        }
        // One year before a plural phrase is no list; and one before «г.р.»
        // is the year detector's.
        if (years.size() < 2)
            continue;
        for (const auto& [s, end] : years)
            out.push_back(Span { s, end, BIRTHDATE, t.mid(s, end - s), QStringLiteral("regex:20") });
    }
}

} // namespace verdolina::anon::detect
