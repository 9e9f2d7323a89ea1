#pragma once
// The ISO 8601 date forms that the stored formats accept, read exactly:
// the calendar forms YYYY-MM-DD and YYYYMMDD and the week forms YYYY-Www,
// YYYY-Www-D, YYYYWww and YYYYWwwD (week 53 only in a year that has one,
// day 1 Monday to 7 Sunday). Nothing else: no reduced or ordinal forms, no
// time, no white space, ASCII digits only, years 0001 to 9999.
#include <QDate>
#include <QString>
#include <optional>

namespace verdolina::util {

// The date, or none when the whole text is no such date.
std::optional<QDate> read_iso_date(const QString& text);

// YYYY-MM-DD.
QString iso_date_text(const QDate& d);

// The same day `months` months later (earlier for a negative count), moved
// back to the month's last day where it is shorter: 31.01 + 1 is 28.02 or
// 29.02. An invalid date when the result falls outside the years 1-9999.
QDate add_months(const QDate& d, int months);

} // namespace verdolina::util
