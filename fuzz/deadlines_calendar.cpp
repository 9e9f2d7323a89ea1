// Any bytes as a production-calendar file: reading never crashes; a value
// that validates merges into a calendar whose dates all lie in its years,
// whose working weekends are weekend days, and on which working-day
// arithmetic ends; an invalid value leaves the calendar empty.
#include "deadlines/calendar.h"

#include <cstdint>
#include <cstdlib>

using namespace verdolina;
using namespace verdolina::deadlines;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto value = parse_calendar_text(bytes);
    if (!value)
        return 0;
    const QStringList errors = validate_calendar(*value);
    const ProdCalendar cal = ProdCalendar::from_data({ *value });
    if (!errors.isEmpty() && !cal.years.empty())
        std::abort();
    for (const QDate& d : cal.holidays)
        if (!cal.years.count(d.year()))
            std::abort();
    for (const QDate& d : cal.working_weekends)
        if (!cal.years.count(d.year()) || d.dayOfWeek() < 6 || !cal.is_workday(d))
            std::abort();
    for (const auto& [year, info] : cal.years) {
        const QDate first(year, 1, 1);
        if (!first.isValid())
            continue; // year 0000: no date, and no walk
        // A walk may end with no day (years of declared holidays), never
        // with a wrong one.
        const QDate next = cal.next_workday(first);
        if (next.isValid() && (!cal.is_workday(next) || next < first))
            std::abort();
        const QDate later = cal.add_workdays(first, 15);
        if (later.isValid() && later <= first)
            std::abort();
    }
    return 0;
}
