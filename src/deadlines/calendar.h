#pragma once
// The production calendar: which days are working days in the Russian
// Federation. Holidays and working weekends of each year come from the
// built-in calendar file and the user's update (a year of the update
// replaces the built-in year whole); a year in neither falls back to the
// holidays of art. 112 of the Labour Code and counts as not covered.
//
//   ProdCalendar cal = ProdCalendar::load(user_file);
//   QDate due = cal.next_workday(raw);
//   bool sure = cal.covers(due);
#include "util/error.h"
#include "util/json.h"

#include <QDate>
#include <QSet>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <map>
#include <optional>

namespace verdolina::deadlines {

// The calendar and the manual deadlines refuse values with the shared
// invalid-value error; its message is the user's text.
using verdolina::ValueError;

// The built-in calendar, a resource of the program.
inline const QString BUILTIN_CALENDAR = QStringLiteral(":/verdolina/resources/calendar_ru.json");
// The file name of the user's update in the data root.
inline const QString USER_CALENDAR_NAME = QStringLiteral("calendar_ru.json");
// The largest calendar file that is read: a calendar of a few decades is a
// few hundred kilobytes at most.
inline constexpr qint64 MAX_CALENDAR_BYTES = 1 << 20;
// The longest run of non-working days a walk over the calendar crosses
// before it gives up: a calendar that declares years of holidays ends the
// walk instead of the program.
inline constexpr int MAX_OFF_DAYS = 3660;
// The most working days a term is counted in (about a century).
inline constexpr int MAX_TERM_WORKDAYS = 25000;

// The years from which deadlines are counted and that date fields accept.
// A stored date outside them is shown as it is but starts no deadline.
inline constexpr int FIRST_CASE_YEAR = 1900;
inline constexpr int LAST_CASE_YEAR = 2100;
bool within_case_years(const QDate& d);

struct CalendarYear {
    QString source;
    bool provisional = false;
};

// The date of the first ten characters of an ISO text ("YYYY-MM-DD");
// none for anything else, an invalid date or year 0. Nothing is trimmed.
std::optional<QDate> parse_date(const QString& s);
std::optional<QDate> parse_date(const util::Json& v);
std::optional<QDate> parse_date(const std::optional<QString>& s);

// The problems of a calendar value in file order; empty when it is valid.
QStringList validate_calendar(const util::Json& data);

// The non-working weekdays of art. 112 for a year not in the calendar.
QSet<QDate> statutory_holidays(int year);

struct ProdCalendar {
    QSet<QDate> holidays;
    QSet<QDate> working_weekends;
    std::map<int, CalendarYear> years;

    // Valid sources merged in order, a later one replacing whole years.
    static ProdCalendar from_data(const std::vector<util::Json>& datas);
    // The built-in calendar with the user's update over it. The update is
    // ignored when absent, unreadable, too large, not JSON or invalid; a
    // built-in file that cannot be read or parsed raises (Error from the
    // reader, nlohmann's parse_error from the parser).
    static ProdCalendar load(const std::optional<std::filesystem::path>& user_file = std::nullopt,
        const QString& builtin = BUILTIN_CALENDAR);

    bool covers(const QDate& d) const;
    // False for an invalid date.
    bool is_workday(const QDate& d) const;
    // d or the first working day after it; an invalid date when d is
    // invalid or no working day comes within MAX_OFF_DAYS.
    QDate next_workday(const QDate& d) const;
    // The n-th working day after d; d itself when n <= 0. An invalid date
    // when d is invalid, n exceeds MAX_TERM_WORKDAYS or a run of
    // non-working days exceeds MAX_OFF_DAYS.
    QDate add_workdays(const QDate& d, int n) const;
};

// Validates and writes the user's update (indented by one, UTF-8, no BOM)
// through a temporary sibling, so a broken write never leaves a damaged
// file. ValueError "Файл календаря не прошёл проверку: …" for an invalid
// value; file-system errors pass through.
void save_user_calendar(const std::filesystem::path& path, const util::Json& data);

// Calendar text as read from a file: UTF-8 with or without a byte-order
// mark, parsed by the one JSON reader; none for anything else.
std::optional<util::Json> parse_calendar_text(const QByteArray& bytes);

} // namespace verdolina::deadlines
