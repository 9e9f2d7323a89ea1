/*
 * Reads ISO calendar and week dates strictly, writes the calendar form and shifts dates by months.
 * read_iso_date tells the forms apart by length, the dash at index 4 and a "W", and leaves week
 * arithmetic to week_date; bad text gives an empty optional.
 */
#include "util/iso_date.h"

#include <algorithm>

namespace verdolina::util {

namespace {

// The ASCII digits at [pos, pos + n), or -1.
int digits(const QString& s, qsizetype pos, qsizetype n)
{
    if (pos + n > s.size())
        return -1;
    int v = 0;
    for (qsizetype i = pos; i < pos + n; ++i) {
        const char16_t c = s.at(i).unicode();
        if (c < u'0' || c > u'9')
            return -1;
        v = v * 10 + (c - u'0');
    }
    return v;
}

// ISO week rule: week 1 holds the year's first Thursday.
std::optional<QDate> week_date(int year, int week, int day)
{
    if (day < 1 || day > 7 || week < 1)
        return std::nullopt;
    const QDate jan1(year, 1, 1);
    const int first = jan1.dayOfWeek(); // 1 Monday .. 7 Sunday
    // A year has 53 weeks when it begins on a Thursday, or on a Wednesday in a leap year, such as
    // 2020.
    const bool long_year = first == 4 || (first == 3 && QDate::isLeapYear(year));
    if (week > (long_year ? 53 : 52))
        return std::nullopt;
    // Monday of week 1.
    const QDate monday = jan1.addDays(first <= 4 ? 1 - first : 8 - first);
    const QDate d = monday.addDays((week - 1) * 7 + (day - 1));
    // The last week of 9999 runs into the year 10000.
    if (d.year() < 1 || d.year() > 9999)
        return std::nullopt;
    return d;
}

} // namespace

std::optional<QDate> read_iso_date(const QString& s)
{
    const qsizetype n = s.size();
    if (n != 7 && n != 8 && n != 10)
        return std::nullopt;
    const int year = digits(s, 0, 4);
    if (year < 1)
        return std::nullopt;
    const bool dash = s.at(4) == u'-';
    qsizetype pos = dash ? 5 : 4;
    if (pos < n && s.at(pos) == u'W') {
        ++pos;
        const int week = digits(s, pos, 2);
        pos += 2;
        if (week < 0)
            return std::nullopt;
        // A week without a day means its Monday.
        if (pos == n)
            return week_date(year, week, 1);
        if (dash) {
            if (s.at(pos) != u'-')
                return std::nullopt;
            ++pos;
        }
        if (pos + 1 != n)
            return std::nullopt;
        const int day = digits(s, pos, 1);
        return day < 0 ? std::nullopt : week_date(year, week, day);
    }
    // Calendar forms: YYYY-MM-DD or YYYYMMDD.
    if (n != (dash ? 10 : 8))
        return std::nullopt;
    const int month = digits(s, pos, 2);
    pos += 2;
    if (dash) {
        if (s.at(pos) != u'-')
            return std::nullopt;
        ++pos;
    }
    const int day = digits(s, pos, 2);
    if (month < 0 || day < 0 || !QDate::isValid(year, month, day))
        return std::nullopt;
    return QDate(year, month, day);
}

QString iso_date_text(const QDate& d)
{
    return QStringLiteral("%1-%2-%3")
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'));
}

QDate add_months(const QDate& d, int months)
{
    // Floor division, so that a negative count also lands on the right month.
    const long long m = static_cast<long long>(d.month() - 1) + months;
    // One month before January gives m = -1 and shift -1, so month 12 of the previous year.
    const long long shift = m >= 0 ? m / 12 : -((-m + 11) / 12);
    const long long year = d.year() + shift;
    if (year < 1 || year > 9999)
        return {};
    const int month = static_cast<int>(m - shift * 12) + 1;
    const int y = static_cast<int>(year);
    // The day is cut to the month's length: 31 January plus one month is 28 or 29 February.
    // Repeated steps therefore lose the original day, unlike one larger step.
    return QDate(y, month, std::min(d.day(), QDate(y, month, 1).daysInMonth()));
}

} // namespace verdolina::util
