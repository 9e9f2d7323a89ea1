// The years of birth of several persons listed before one plural phrase:
// «двоих малолетних детей 2016 и 2019 годов рождения», «2010, 2014 и 2019
// гг. рождения», «2012 и 2015 г.р.». The year detector takes a year just
// before its words; the others of the list are found here. And the year of
// «родился в 1965 году» after a surname with its initials before it. And
// a birth date written in words after the same date in digits, and a birth
// date after a name written in two scripts.
#include "anon/detect_common.h"

#include <QSet>
#include <algorithm>
#include <array>
#include <vector>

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

// «Т.Л. Петров, родился в 1965 году»: the year a person was born in, the
// initials before the surname (detector 19 reads the verb after a
// patronymic or after initials that follow the surname). The verb begins at
// `at`; the year, if any, goes to `out`.
void add_year_born_after_initials(const QString& t, const QString& folded, qsizetype at, std::vector<Span>& out)
{
    constexpr qsizetype kSurname = 30;
    if (at > 0 && folded.at(at - 1).isLetter())
        return;
    const QStringView here = QStringView(folded).mid(at, 9);
    qsizetype i = at + (here.startsWith(u"родился") ? 7 : here.startsWith(u"родилась") ? 8 : 0);
    if (i == at || (i < t.size() && t.at(i).isLetter()))
        return;
    const auto skip = [&t](qsizetype k) {
        const qsizetype from = k;
        while (k < t.size() && k - from < kBlanks && blank_at(t, k))
            ++k;
        return k;
    };
    qsizetype k = skip(i);
    if (k == i || k + 1 >= t.size() || folded.at(k) != u'в' || !blank_at(t, k + 1))
        return;
    const qsizetype year = skip(k + 1);
    if (year_ending_at(t, year + 4) != year || (year + 4 < t.size() && t.at(year + 4).isDigit()))
        return;
    k = year + 4;
    while (k < t.size() && k - year < 8 && blank_at(t, k))
        ++k;
    const QStringView unit = QStringView(folded).mid(k, 5);
    if (!(unit.startsWith(u"году") && (unit.size() == 4 || !unit.at(4).isLetter())) && !unit.startsWith(u"г."))
        return;
    // Before the verb: a comma or none, the surname, its initials.
    qsizetype e = at;
    while (e > 0 && at - e < kBlanks && blank_at(t, e - 1))
        --e;
    if (e > 0 && t.at(e - 1) == u',')
        --e;
    qsizetype w = e;
    while (w > 0 && e - w <= kSurname && t.at(w - 1).isLetter())
        --w;
    if (e - w < 2 || e - w > kSurname || !t.at(w).isUpper() || w < 3 || !blank_at(t, w - 1))
        return;
    qsizetype d = w - 1;
    if (d > 0 && blank_at(t, d - 1))
        --d;
    // «Т.Л.», «Т. Л.» or «Т.», no letter before the first.
    int initials = 0;
    while (initials < 2 && d >= 2 && t.at(d - 1) == u'.' && t.at(d - 2).isUpper()) {
        d -= 2;
        ++initials;
        if (initials < 2 && d > 0 && t.at(d - 1) == u' ')
            --d;
    }
    while (d < w && !t.at(d).isLetter())
        ++d;
    if (initials == 0 || (d > 0 && t.at(d - 1).isLetter()))
        return;
    out.push_back(Span { year, year + 4, BIRTHDATE, t.mid(year, 4), QStringLiteral("regex:19") });
}

// A birth date in digits may be written again in words right after it, as
// a civil registry's certificate does: «дата рождения 21.09.2012 двадцать
// первого сентября две тысячи двенадцатого года», in brackets or on the
// next line too.
// The words are the same date and go hidden with it.
void add_birth_dates_in_words(const QString& t, std::vector<Span>& out)
{
    static const Regex in_words = compile_pattern(
        QStringLiteral(
            R"([ \t\x{a0}]{0,8}+(?:[(,—–\-][ \t\x{a0}]{0,8}+)?(?:\r?\n[ \t\x{a0}]{0,8}+)?\(?)"
            // The day: one or two words, the last an ordinal's.
            R"((?<v>(?:[а-яё]{5,12}+\s{1,8}+)?[а-яё]{4,16}+(?<=ого)\s{1,8}+)"
            R"((?:января|февраля|марта|апреля|мая|июня|июля|августа|сентября|октября|ноября|декабря)\s{1,8}+)"
            // The year: its thousands, then one or two words, the last an ordinal's.
            R"((?:(?:тысяча\s{1,8}+девятьсот|две\s{1,8}+тысячи)(?:\s{1,8}+[а-яё]{4,16}+){1,2}(?<=ого)|)"
            R"(двухтысячного|тысяча\s{1,8}+девятисотого))"
            R"((?:\s{1,8}+года)?)(?![а-яё]))"),
        true);
    const std::size_t dates = out.size();
    for (std::size_t k = 0; k < dates; ++k) {
        const Span& s = out[k];
        if (s.category != BIRTHDATE || s.end >= t.size() || s.end - s.start < 8 || !t.at(s.start).isDigit()
            || !t.at(s.end - 1).isDigit())
            continue;
        if (const auto m = in_words.match_at(t, s.end))
            out.push_back(Span { m->start(1), m->end(1), BIRTHDATE, m->group(1), s.source });
    }
}

// The birth dates of a table aligned by blanks alone, under its heading
// («Дата⏎рождения», «Год рождения»): a date or a year that opens a row's
// cell where the heading's cell opens, two blanks or more before it, a few
// words before «рождения» in it. Read over the rows up to the first blank
// line, at most so many.
void add_dates_under_an_aligned_heading(const QString& t, const Folded& f, std::vector<Span>& out)
{
    constexpr int kRows = 24;
    constexpr qsizetype kLine = 240;
    const auto blank = [&t](qsizetype i) { return t.at(i) == u' ' || t.at(i) == QChar(0xa0); };
    // A cell opens two blanks on, or right after a bar and a blank or none
    // («| 05.02.1981, г. Тверь |»).
    const auto opens_a_cell = [&t, &blank](qsizetype i) {
        return i >= 2
            && (t.at(i - 1) == u'|' || (blank(i - 1) && (blank(i - 2) || t.at(i - 2) == u'|')));
    };
    // Where a date in words that goes on from its day's digits ending at `d`
    // ends, before `end`: one blank, the month's name, one blank, the year,
    // «г.» after it perhaps; -1 where none is.
    const auto month_date_end = [&](qsizetype d, qsizetype end) -> qsizetype {
        static const std::array<QStringView, 12> months { u"января", u"февраля", u"марта", u"апреля", u"мая",
            u"июня", u"июля", u"августа", u"сентября", u"октября", u"ноября", u"декабря" };
        if (d + 1 >= end || !blank(d))
            return -1;
        for (const QStringView month : months) {
            const qsizetype y = d + 1 + month.size() + 1;
            if (y + 4 > end || QStringView(f.folded).mid(d + 1, month.size()) != month || !blank(y - 1))
                continue;
            if (year_ending_at(t, y + 4) != y || (y + 4 < end && t.at(y + 4).isLetterOrNumber()))
                return -1;
            return y + 7 <= end && blank(y + 4) && QStringView(f.folded).mid(y + 5, 2) == u"г." ? y + 7 : y + 4;
        }
        return -1;
    };
    for (const qsizetype at : f.places_of(place(u"рожд"))) {
        if (at > 0 && f.folded.at(at - 1).isLetter())
            continue;
        // A heading's «рождения» or «рожд.»; «по рождению» is a cell's value.
        if (at + 4 < t.size() && f.folded.at(at + 4).isLetter()
            && !QStringView(f.folded).mid(at + 4).startsWith(u"ения"))
            continue;
        qsizetype ls = at;
        while (ls > 0 && at - ls < kLine && t.at(ls - 1) != u'\n')
            --ls;
        // The heading's cell opens after two blanks or a bar, its words
        // parted by one.
        qsizetype cell = at;
        while (cell > ls && cell - ls < kLine) {
            if (blank(cell - 1) && (cell - 1 == ls || blank(cell - 2)))
                break;
            if (opens_a_cell(cell))
                break;
            --cell;
        }
        if (cell <= ls + 1 || !opens_a_cell(cell))
            continue;
        // A heading's few words before it («Дата», «Год», «Дата и место»),
        // not an indented sentence that names a birth («Отметка в
        // свидетельстве о рождении.»).
        constexpr int kHeadingWords = 3;
        if (std::count_if(t.begin() + cell, t.begin() + at, [](QChar c) { return c == u' ' || c == QChar(0xa0); })
            > kHeadingWords)
            continue;
        const qsizetype column = cell - ls;
        // A heading that names the person first («Ребёнок, дата рождения»)
        // has the date after the name in its cell, one blank before it.
        const bool named_first = std::find(t.begin() + cell, t.begin() + at, u',') != t.begin() + at;
        const qsizetype width = at - cell + 24;
        // A table set by bars has its cells counted, not measured: its rows'
        // cells are as long as their words, and a date under the next
        // heading («| собственник | 11.01.1966 | 18.01.2022 |») may open
        // where this heading's cell does.
        const auto heading_bars = std::count(t.begin() + ls, t.begin() + cell, u'|');
        qsizetype line = at;
        while (line < t.size() && line - at < kLine && t.at(line) != u'\n')
            ++line;
        for (int row = 0; row < kRows && line < t.size() && t.at(line) == u'\n'; ++row) {
            const qsizetype start = line + 1;
            qsizetype end = start;
            while (end < t.size() && end - start < kLine && t.at(end) != u'\n' && t.at(end) != u'\r')
                ++end;
            if (std::all_of(t.begin() + start, t.begin() + end, [](QChar c) { return c == u' ' || c == u'\t'; }))
                break;
            line = end < t.size() && t.at(end) == u'\r' ? end + 1 : end;
            // The value opens at the column, or up to two places off it; a
            // long name in the cell before pushes it a few places on.
            constexpr qsizetype kPushed = 8;
            const qsizetype from = start + std::max<qsizetype>(column - 2, 2);
            qsizetype v = from;
            // A bar past the cell's own opening is the next cell's.
            while (v < end && v - from < 4 + kPushed && !(t.at(v).isDigit() && opens_a_cell(v))
                && !(t.at(v) == u'|' && v - from > 2))
                ++v;
            bool after_name = false;
            if (v >= end || !t.at(v).isDigit() || !opens_a_cell(v)) {
                if (!named_first)
                    continue;
                // The first digit after a word and one blank, within the
                // cell: two blanks past its opening or a bar end it.
                v = from;
                while (v < end && v - from < width && t.at(v) != u'|'
                    && !(blank(v) && v + 1 < end && blank(v + 1) && v >= start + column)
                    && !(t.at(v).isDigit() && blank(v - 1) && t.at(v - 2).isLetter()))
                    ++v;
                if (v >= end || !t.at(v).isDigit() || !blank(v - 1) || !t.at(v - 2).isLetter())
                    continue;
                after_name = true;
            }
            if (heading_bars > 0 && std::find(t.begin() + start, t.begin() + end, u'|') != t.begin() + end
                && std::count(t.begin() + start, t.begin() + v, u'|') != heading_bars)
                continue;
            qsizetype e = v;
            while (e < end && e - v < 10 && (t.at(e).isDigit() || t.at(e) == u'.'))
                ++e;
            // Or the day, the month's name and the year («6 апреля 1983 г.»).
            if (const qsizetype w = e - v <= 2 ? month_date_end(e, end) : -1; w > 0) {
                out.push_back(Span { v, w, BIRTHDATE, t.mid(v, w - v), QStringLiteral("regex:20") });
                continue;
            }
            if (e < end && !blank(e) && t.at(e) != u',')
                continue;
            // Years listed by commas are no one's birth («| 2001, 2003 |»).
            if (e + 2 < end && t.at(e) == u',' && (t.at(e + 1).isDigit() || t.at(e + 2).isDigit()))
                continue;
            const QStringView value = QStringView(t).mid(v, e - v);
            const bool date = value.size() >= 9 && value.at(value.size() - 5) == u'.' && value.count(u'.') == 2;
            if ((date || (value.size() == 4 && !after_name)) && year_ending_at(t, e) == e - 4)
                out.push_back(Span { v, e, BIRTHDATE, value.toString(), QStringLiteral("regex:20") });
        }
    }
}

// A birth date after a person's name written in Latin letters and again in
// Cyrillic in brackets, or the other way round, and a comma or a semicolon
// («Gediminas Kazlauskas (Гедиминас Казлаускас), 17.08.1979;»): two names
// of two or three capitalised words each, one in each script, name one
// person, whose patronymic none needs. A date a verb in the past follows
// past its comma is an event's.
void add_dates_after_a_name_in_two_scripts(const QString& t, std::vector<Span>& out)
{
    constexpr qsizetype kName = 60;
    const auto latin = [](QChar c) { return c.isLetter() && c.unicode() < 0x250; };
    const auto cyrillic = [](QChar c) { return c.unicode() >= 0x400 && c.unicode() < 0x500; };
    // The words of a name ending at `e` in one script, blanks and hyphens
    // between, up to `limit`: where it begins, or -1 unless two or three
    // words each begin with a capital and go on in small letters.
    const auto name_before = [&t](qsizetype e, qsizetype limit, auto script) -> qsizetype {
        int words = 0;
        qsizetype start = e;
        for (qsizetype i = e; i > limit && words < 4;) {
            qsizetype w = i;
            while (w > limit && (script(t.at(w - 1)) || t.at(w - 1) == u'-'))
                --w;
            // A capital, small letters after it: no firm's «ООО» or «LLC»;
            // a small word before the name ends it.
            if (i - w < 2 || !t.at(w).isUpper() || !t.at(w + 1).isLower()) {
                if (words == 0 || t.at(w).isUpper())
                    return -1;
                break;
            }
            ++words;
            start = w;
            if (w - 1 > limit && t.at(w - 1) == u' ' && script(t.at(w - 2)))
                i = w - 1;
            else
                break;
        }
        return words >= 2 && words <= 3 ? start : qsizetype { -1 };
    };
    for (qsizetype close = t.indexOf(u')'); close > 0; close = t.indexOf(u')', close + 1)) {
        qsizetype k = close + 1;
        while (k < t.size() && k - close <= kBlanks && (t.at(k) == u' ' || t.at(k) == QChar(0xa0)))
            ++k;
        if (k >= t.size() || (t.at(k) != u',' && t.at(k) != u';'))
            continue;
        ++k;
        const qsizetype from = k;
        while (k < t.size() && k - from <= 8 && blank_at(t, k))
            ++k;
        // DD.MM.YYYY, no digit after it.
        if (k + 10 > t.size() || t.at(k + 2) != u'.' || t.at(k + 5) != u'.')
            continue;
        bool digits = true;
        for (const qsizetype d : { 0, 1, 3, 4, 6, 7, 8, 9 })
            digits = digits && t.at(k + d).isDigit();
        if (!digits || (k + 10 < t.size() && (t.at(k + 10).isDigit() || (t.at(k + 10) == u'.' && k + 11 < t.size() && t.at(k + 11).isDigit()))))
            continue;
        qsizetype a = k + 10;
        while (a < t.size() && a - k - 10 < kBlanks && (t.at(a) == u' ' || t.at(a) == QChar(0xa0)))
            ++a;
        if (a < t.size() && !util::one_of(t.at(a), u",;.|\t\r\n)"))
            continue;
        if (a < t.size() && (t.at(a) == u',' || t.at(a) == u';')) {
            qsizetype b = a + 1;
            while (b < t.size() && b - a <= kBlanks && blank_at(t, b))
                ++b;
            qsizetype w = b;
            while (w < t.size() && w - b < 24 && t.at(w).isLetter())
                ++w;
            const QString word = t.mid(b, w - b).toLower();
            if (w > b && t.at(b).isLower()
                && (word.endsWith(u'л') || word.endsWith(u"ла") || word.endsWith(u"ли") || word.endsWith(u"ся")
                    || word.endsWith(u"сь")))
                continue;
        }
        // The name in brackets, then the one before them.
        const qsizetype limit = std::max<qsizetype>(0, close - kName);
        const bool inner_latin = close > 0 && latin(t.at(close - 1));
        const qsizetype open = inner_latin ? name_before(close, limit, latin) : name_before(close, limit, cyrillic);
        if (open < 2 || t.at(open - 1) != u'(' || t.at(open - 2) != u' ')
            continue;
        const qsizetype outer_end = open - 2;
        const qsizetype outer = inner_latin ? name_before(outer_end, std::max<qsizetype>(0, outer_end - kName), cyrillic)
                                            : name_before(outer_end, std::max<qsizetype>(0, outer_end - kName), latin);
        if (outer < 0 || (outer > 0 && t.at(outer - 1).isLetterOrNumber()))
            continue;
        out.push_back(Span { k, k + 10, BIRTHDATE, t.mid(k, 10), QStringLiteral("regex:30") });
    }
}

// A child's birth date, or its year, in brackets right after the child's
// name, a word of a child before the name («сын Пётр (12.03.2015)», «дочери
// — Ивановой Анне (04.11.2018)»), and the names listed after it, each with
// its date in brackets («детей: Ким Злата (14.02.2015) и Ким Эрик
// (2019)»). Or the full date after the name's comma, closing its item, the
// child's word in the nominative («сын Пётр, 12.03.2015; дочь Анна,
// 04.11.2018.»). Brackets holding more than the date, and a date the
// sentence goes on after, are an event's.
void add_dates_after_childrens_names(const QString& t, const QString& folded, std::vector<Span>& out)
{
    constexpr int kNameWords = 3;
    constexpr qsizetype kWord = 30;
    static const std::vector<QString> child_words = words_of(
        u"сын сына сыну сыном сыне сыновья сыновей сыновьям сыновьями дочь дочери дочерью дочерей дочерям дочерьми "
        u"дочка дочки дочке дочку внук внука внуку внуком внуке внуки внуков внукам внучка внучки внучке внучку "
        u"внучкой внучек правнук правнука правнуку правнучка правнучки правнучке правнучку ребёнок ребенок ребёнка "
        u"ребенка ребёнку ребенку ребёнком ребенком дети детей детям детьми");
    static const QSet<QString> child(child_words.begin(), child_words.end());
    // Before a date after a comma the child is named, no case's form: «сыну
    // Петру, 12.03.2024» gives the date of a deed.
    static const std::vector<QString> named_words
        = words_of(u"сын дочь дочка внук внучка правнук правнучка ребёнок ребенок");
    static const QSet<QString> named(named_words.begin(), named_words.end());
    const auto cyrillic = [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= 0x410 && u <= 0x44F) || u == 0x401 || u == 0x451;
    };
    const auto blanks_back = [&t](qsizetype i) {
        for (const qsizetype from = i; i > 0 && from - i < kBlanks && blank_at(t, i - 1);)
            --i;
        return i;
    };
    // The word of small Cyrillic letters ending at `k`, or an empty one.
    const auto word_before = [&](qsizetype k) {
        qsizetype w = k;
        while (w > 0 && k - w <= kWord && cyrillic(t.at(w - 1)))
            --w;
        return w == k || k - w > kWord || (w > 0 && t.at(w - 1).isLetterOrNumber()) ? QString()
                                                                                    : folded.mid(w, k - w);
    };
    // Where the last child's date closed, which the next name of a list may
    // follow.
    qsizetype last_close = -1;
    // The brackets and the commas, each sought by the library's vector search.
    qsizetype next_open = t.indexOf(u'('), next_comma = t.indexOf(u',');
    while (next_open >= 0 || next_comma >= 0) {
        const bool bracket = next_comma < 0 || (next_open >= 0 && next_open < next_comma);
        const qsizetype at = bracket ? next_open : next_comma;
        if (bracket)
            next_open = t.indexOf(u'(', at + 1);
        else
            next_comma = t.indexOf(u',', at + 1);
        qsizetype v = at + 1;
        if (!bracket) {
            while (v < t.size() && v - at <= kBlanks && blank_at(t, v))
                ++v;
            if (v == at + 1)
                continue;
        }
        // «(DD.MM.YYYY)», «(YYYY)»; after a comma the full date only.
        qsizetype e = v;
        while (e < t.size() && e - v < 10 && (t.at(e).isDigit() || t.at(e) == u'.'))
            ++e;
        const QStringView value = QStringView(t).mid(v, e - v);
        const bool date = value.size() == 10 && value.at(2) == u'.' && value.at(5) == u'.';
        if ((!date && (!bracket || value.size() != 4)) || year_ending_at(t, e) != e - 4
            || (e < t.size() && t.at(e).isLetterOrNumber()))
            continue;
        qsizetype c = e;
        while (c < t.size() && c - e < kBlanks && blank_at(t, c))
            ++c;
        if (bracket) {
            // Its «г.р.» or «года рождения» too: the brackets a list goes on from.
            for (const QStringView tail : { u"года рождения", u"г.р.", u"г. р.", u"г." })
                if (QStringView(folded).mid(c, tail.size()) == tail) {
                    c += tail.size();
                    break;
                }
            if (c >= t.size() || t.at(c) != u')')
                continue;
        } else {
            // The item ends with the date: the text's or its line's end, a
            // semicolon, a full stop, or a comma before the next child's word.
            const bool closed = c >= t.size() || t.at(c) == u'\n' || t.at(c) == u'\r' || t.at(c) == u';'
                || (t.at(c) == u'.' && (c + 1 >= t.size() || !t.at(c + 1).isLetterOrNumber()))
                || (t.at(c) == u',' && [&] {
                       qsizetype w = c + 1;
                       while (w < t.size() && w - c <= kBlanks && blank_at(t, w))
                           ++w;
                       qsizetype x = w;
                       while (x < t.size() && x - w <= kWord && cyrillic(t.at(x)))
                           ++x;
                       return x > w && child.contains(folded.mid(w, x - w));
                   }());
            if (!closed)
                continue;
            c = e - 1;
        }
        // The name before: one to three words of a capital and small letters.
        qsizetype name = blanks_back(at);
        int words = 0;
        for (qsizetype i = name; words < kNameWords;) {
            qsizetype w = i;
            while (w > 0 && i - w <= kWord && (cyrillic(t.at(w - 1)) || t.at(w - 1) == u'-'))
                --w;
            // A sentence's first word may be the child's own («Сын Пётр»).
            if (i - w < 2 || i - w > kWord || !t.at(w).isUpper() || !t.at(w + 1).isLower()
                || (w > 0 && t.at(w - 1).isLetterOrNumber()) || child.contains(folded.mid(w, i - w)))
                break;
            ++words;
            name = w;
            if (w < 2 || t.at(w - 1) != u' ')
                break;
            i = w - 1;
        }
        if (words == 0)
            continue;
        // Before it a word of a child, a dash, a colon or a comma between;
        // or the date of the child before, a comma, a semicolon or «и»
        // between.
        qsizetype k = blanks_back(name);
        const bool listed = [&] {
            if (last_close < 0)
                return false;
            qsizetype j = k;
            if (j > 0 && (t.at(j - 1) == u',' || t.at(j - 1) == u';'))
                j = blanks_back(j - 1);
            else if (j > 1 && folded.at(j - 1) == u'и' && blank_at(t, j - 2))
                j = blanks_back(j - 1);
            return j == last_close + 1;
        }();
        if (!listed) {
            if (k > 0 && util::one_of(t.at(k - 1), u",:—–-"))
                k = blanks_back(k - 1);
            if (!(bracket ? child : named).contains(word_before(k)))
                continue;
        }
        last_close = c;
        out.push_back(Span { v, e, BIRTHDATE, value.toString(), QStringLiteral("regex:20") });
    }
}

} // namespace

// A form's date on its blank with the caption «(дата рождения)» after it on
// its line, or under it on the next line, where the date stands («____12.03.1985____   ____г. Сочи____⏎
//  (дата рождения)            (место рождения)»): the caption's brackets
// meet the date's columns, or come within a few places of them.
void add_dates_over_a_caption(const QString& t, const Folded& f, std::vector<Span>& out)
{
    constexpr qsizetype kSlack = 6;
    constexpr qsizetype kLine = 240;
    const QString& folded = f.folded;
    const auto blank = [&t](qsizetype i) { return t.at(i) == u' ' || t.at(i) == QChar(0xa0); };
    for (const qsizetype at : f.places_of(place(u"рожд"))) {
        if (!QStringView(folded).mid(at, 8).startsWith(u"рождения"))
            continue;
        qsizetype open = at;
        while (open > 0 && at - open < 4 && blank(open - 1))
            --open;
        if (open == at || open < 5 || QStringView(folded).mid(open - 4, 4) != u"дата")
            continue;
        open -= 4;
        while (open > 0 && blank(open - 1))
            --open;
        if (open == 0 || t.at(open - 1) != u'(')
            continue;
        --open;
        qsizetype close = at + 8;
        while (close < t.size() && blank(close))
            ++close;
        if (close >= t.size() || t.at(close) != u')')
            continue;
        // Or the date before the caption on its own line, blanks or a blank's
        // underscores between («12.03.1985      (дата рождения)»), «г.»
        // after the year perhaps.
        {
            constexpr qsizetype kGap = 64;
            qsizetype e = open;
            while (e > 0 && open - e < kGap && (blank(e - 1) || t.at(e - 1) == u'_'))
                --e;
            if (e >= 3 && QStringView(folded).mid(e - 2, 2) == u"г." && blank(e - 3))
                for (e -= 3; e > 0 && blank(e - 1);)
                    --e;
            qsizetype d = e;
            while (d > 0 && e - d < 10 && (t.at(d - 1).isDigit() || t.at(d - 1) == u'.'))
                --d;
            const QStringView v = QStringView(t).mid(d, e - d);
            if (e < open && v.size() >= 8 && v.count(u'.') == 2 && v.at(v.size() - 5) == u'.'
                && (v.at(1) == u'.' || v.at(2) == u'.') && year_ending_at(t, e) == e - 4
                && (d == 0 || !t.at(d - 1).isLetterOrNumber())) {
                out.push_back(Span { d, e, BIRTHDATE, v.toString(), QStringLiteral("regex:20") });
                continue;
            }
        }
        // The caption's line start, sought no further back than a line reads.
        const qsizetype ls = find_back_within(t, u'\n', open, kLine + 1) + 1;
        if (ls < 2)
            continue;
        qsizetype pe = ls - 1;
        if (pe > 0 && t.at(pe - 1) == u'\r')
            --pe;
        qsizetype ps = pe;
        while (ps > 0 && pe - ps < kLine && t.at(ps - 1) != u'\n')
            --ps;
        if (ps > 0 && t.at(ps - 1) != u'\n')
            continue;
        // Columns count alike on both lines only where no tab sets them.
        if (QStringView(t).mid(ps, pe - ps).contains(u'\t') || QStringView(t).mid(ls, open - ls).contains(u'\t'))
            continue;
        const qsizetype from = open - ls - kSlack, to = close + 1 - ls + kSlack;
        for (qsizetype k = ps; k < pe; ++k) {
            if (!t.at(k).isDigit() || (k > ps && t.at(k - 1).isLetterOrNumber()))
                continue;
            qsizetype e = k;
            while (e < pe && e - k < 10 && (t.at(e).isDigit() || t.at(e) == u'.'))
                ++e;
            const QStringView v = QStringView(t).mid(k, e - k);
            const bool date = v.size() >= 8 && v.count(u'.') == 2 && v.at(v.size() - 5) == u'.'
                && (v.at(1) == u'.' || v.at(2) == u'.') && (e == pe || !t.at(e).isLetterOrNumber());
            if (date && year_ending_at(t, e) == e - 4 && e - ps > from && k - ps < to)
                out.push_back(Span { k, e, BIRTHDATE, v.toString(), QStringLiteral("regex:20") });
            k = e;
        }
    }
}

void add_birth_years(const QString& text, const Folded& f, std::vector<Span>& out)
{
    add_birth_dates_in_words(text, out);
    add_dates_after_a_name_in_two_scripts(text, out);
    add_dates_under_an_aligned_heading(text, f, out);
    add_dates_over_a_caption(text, f, out);
    add_dates_after_childrens_names(text, f.folded, out);
    // The plural phrases of birth after a list of years.
    static const WordSet words(words_of(u"годов гг. г.г. г.р. родил"));
    if (!words.any_in(f.folded))
        return;
    const QString& t = text;
    const QString& folded = f.folded;
    static const std::array<QStringView, 4> plural { u"годов", u"гг.", u"г.г.", u"г.р." };
    for (const qsizetype at : words.starts_in(folded)) {
        const QStringView here = QStringView(folded).mid(at, 24);
        if (here.startsWith(u"родил")) {
            add_year_born_after_initials(t, folded, at, out);
            continue;
        }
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
