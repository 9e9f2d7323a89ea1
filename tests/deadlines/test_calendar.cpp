// The production calendar: validation, the statutory fallback, merging of
// the built-in calendar and the user's update, working-day arithmetic and
// the update file.
#include "deadlines/calendar.h"
#include "storage/atomic_file.h"
#include "support/small_mount.h"
#include "support/temp_dir.h"

#include <QFile>
#include <fstream>
#include <gtest/gtest.h>

using namespace verdolina;
using namespace verdolina::deadlines;
using util::Json;

namespace {

// The result is dereferenced unchecked, so pass only literals that parse_date accepts.
QDate D(const char* iso)
{
    return *parse_date(QString::fromLatin1(iso));
}

// Binary mode keeps byte order marks and invalid bytes exactly as given. The temporary stream is
// closed at the end of the statement, so the file is complete before the next call reads it.
void write(const std::filesystem::path& p, const std::string& bytes)
{
    std::ofstream(p, std::ios::binary) << bytes;
}

// Walks from 1 January until the date leaves the year, so leap years need no special case.
int workdays(const ProdCalendar& cal, int year)
{
    int n = 0;
    for (QDate d(year, 1, 1); d.year() == year; d = d.addDays(1))
        n += cal.is_workday(d) ? 1 : 0;
    return n;
}

} // namespace

TEST(ParseDate, ReadsTheFirstTenCharactersOfAnIsoDateOnly)
{
    EXPECT_EQ(parse_date(QStringLiteral("2025-03-08T12:00")), QDate(2025, 3, 8));
    // The ten characters must be exact: a leading space, dotted order, month 13, 30 February, year
    // 0000 and a one-digit month all fail.
    for (const char* bad : { "", " 2025-03-08", "08.03.2025", "2025-13-01", "2025-02-30", "0000-01-01", "2025-3-08" })
        EXPECT_FALSE(parse_date(QString::fromLatin1(bad))) << bad;
    // The JSON overload gives no date for a value that is not a string, instead of throwing.
    EXPECT_FALSE(parse_date(Json(5)));
    EXPECT_FALSE(parse_date(Json(nullptr)));
}

TEST(ValidateCalendar, ReportsEachProblemInFileOrder)
{
    // A missing, empty or wrongly typed section and a root that is not an object all lead to this
    // one message.
    const QStringList no_years = { QStringLiteral("нет раздела «years»") };
    for (const char* text : { "{}", R"({"years": {}})", R"({"years": []})", "[]" })
        EXPECT_EQ(validate_calendar(Json::parse(text)), no_years) << text;

    // The years are out of numeric order on purpose of the check: the messages must follow the
    // file. The bad year name "25" stops the look into its contents, so "nonsense" is not
    // reported. In 2024 the first entry is a real date but lies in another year, and 8 January
    // 2025 is a Wednesday, so it cannot be a working weekend. The empty year 2022 is valid.
    const Json data = Json::parse(R"({"years": {
        "25": {"holidays": ["nonsense"]},
        "2025": {"holidays": "2025-01-01", "working_weekends": ["2025-01-08"]},
        "2024": {"holidays": ["2025-01-01", "", 5, "08.03.2025"]},
        "2023": 7,
        "2022": {}}})");
    EXPECT_EQ(validate_calendar(data),
        (QStringList { QStringLiteral("год «25»: ожидается четыре цифры"),
            QStringLiteral("2025.holidays: ожидается список дат"),
            QStringLiteral("2025.working_weekends: 2025-01-08 — не выходной день"),
            QStringLiteral("2024.holidays: неверная дата «2025-01-01»"), QStringLiteral("2024.holidays: неверная дата «»"),
            QStringLiteral("2024.holidays: неверная дата «5»"),
            QStringLiteral("2024.holidays: неверная дата «08.03.2025»"), QStringLiteral("2023: ожидается объект") }));
}

TEST(StatutoryHolidays, CarriesWeekendHolidaysButNotJanuaryOnes)
{
    // In 2027 1 May and 12 June are Saturdays and 9 May is a Sunday, so they turn into 3 May, 14
    // June and 10 May. 2 and 3 January also fall on a weekend but are not carried, otherwise 11
    // and 12 January would be in the set.
    const QSet<QDate> h2027 = statutory_holidays(2027);
    const QSet<QDate> want = { QDate(2027, 1, 1), QDate(2027, 1, 4), QDate(2027, 1, 5), QDate(2027, 1, 6),
        QDate(2027, 1, 7), QDate(2027, 1, 8), QDate(2027, 2, 23), QDate(2027, 3, 8), QDate(2027, 5, 3),
        QDate(2027, 5, 10), QDate(2027, 6, 14), QDate(2027, 11, 4) };
    EXPECT_EQ(h2027, want);
    const QSet<QDate> h2023 = statutory_holidays(2023);
    // 4 November 2023 is a Saturday and moves to Monday the 6th. 1 January is a Sunday: it is
    // neither listed nor carried to the 9th.
    EXPECT_TRUE(h2023.contains(QDate(2023, 11, 6)));
    EXPECT_FALSE(h2023.contains(QDate(2023, 1, 1)));
    EXPECT_FALSE(h2023.contains(QDate(2023, 1, 9)));
    // The set holds weekdays only. Weekends are already days off without it, so a caller must not
    // read the set as the full list of holidays.
    for (const QDate& d : h2023)
        EXPECT_LT(d.dayOfWeek(), 6);
}

TEST(ProdCalendar, BuiltInYearsHaveTheirWorkingDayCounts)
{
    const ProdCalendar cal = ProdCalendar::load();
    EXPECT_EQ(workdays(cal, 2024), 248);
    EXPECT_EQ(workdays(cal, 2025), 247);
    EXPECT_EQ(workdays(cal, 2026), 247);
    EXPECT_TRUE(cal.covers(QDate(2025, 6, 1)));
    EXPECT_TRUE(cal.is_workday(QDate(2025, 11, 1))); // a working Saturday
    // 2026 as adopted on 24.09.2025: 3 and 4 January moved to 9 January
    // and 31 December; 8 March and 9 May carried to Mondays.
    EXPECT_TRUE(cal.covers(QDate(2026, 6, 1)));
    EXPECT_FALSE(cal.years.at(2026).provisional);
    EXPECT_EQ(cal.years.at(2026).source, QStringLiteral("Постановление Правительства РФ от 24.09.2025"));
    for (const char* off : { "2026-01-09", "2026-03-09", "2026-05-11", "2026-12-31" })
        EXPECT_FALSE(cal.is_workday(D(off))) << off;
    EXPECT_TRUE(cal.is_workday(D("2026-12-30")));
    // 2027 has no decree yet: art. 112 alone, not covered.
    EXPECT_FALSE(cal.covers(QDate(2027, 6, 1)));
    // 2 and 3 January are off as a weekend rather than as listed holidays, so the whole run from 1
    // to 8 is closed either way.
    for (int day = 1; day <= 8; ++day)
        EXPECT_FALSE(cal.is_workday(QDate(2027, 1, day))) << day;
    EXPECT_TRUE(cal.is_workday(QDate(2027, 1, 11)));
    // The walk crosses from a covered year into the fallback: 31 December is off by decree, 1 to 8
    // January by statute, and the 9th and 10th are a weekend.
    EXPECT_EQ(cal.next_workday(QDate(2026, 12, 31)), QDate(2027, 1, 11));
}

TEST(ProdCalendar, UpdateReplacesAYearWholeAndABadOneIsIgnored)
{
    const Json builtin = Json::parse(R"({"years": {
        "2024": {"holidays": ["2024-01-01"]},
        "2025": {"holidays": ["2025-01-01", "2025-01-02"], "source": "A"}}})");
    const Json update = Json::parse(R"({"years": {"2025": {"holidays": ["2025-03-10"], "provisional": 1}}})");
    const ProdCalendar cal = ProdCalendar::from_data({ builtin, update });
    // 2024 is absent from the update, so the built-in entry stays.
    EXPECT_FALSE(cal.is_workday(QDate(2024, 1, 1)));
    // Lists are not merged within a year: the update does not name 1 January, so it becomes a
    // working day. The source "A" is lost in the same way.
    EXPECT_TRUE(cal.is_workday(QDate(2025, 1, 1)));
    EXPECT_FALSE(cal.is_workday(QDate(2025, 3, 10)));
    EXPECT_EQ(cal.years.at(2025).source, QString());
    // The number 1 in the data reads as true.
    EXPECT_TRUE(cal.years.at(2025).provisional);

    // The entry for 2025 is good, but the number in 2030 fails validation and the update is
    // dropped as a whole. 10 March 2025, a Monday, therefore stays a working day and only 2024 and
    // 2025 remain.
    const Json broken = Json::parse(R"({"years": {"2025": {"holidays": ["2025-03-10"]}, "2030": {"holidays": [1]}}})");
    const ProdCalendar kept = ProdCalendar::from_data({ builtin, broken });
    EXPECT_TRUE(kept.is_workday(QDate(2025, 3, 10)));
    EXPECT_EQ(kept.years.size(), 2u);
    // A year with neither list is covered and has no holidays.
    const ProdCalendar bare = ProdCalendar::from_data({ Json::parse(R"({"years": {"2027": {}}})") });
    EXPECT_TRUE(bare.covers(QDate(2027, 1, 1)));
    // This differs from a year that is not listed at all, where the statutory fallback would make
    // 1 January a holiday.
    EXPECT_TRUE(bare.is_workday(QDate(2027, 1, 1)));
    // Listed both ways: a working day.
    const ProdCalendar both = ProdCalendar::from_data(
        { Json::parse(R"({"years": {"2025": {"holidays": ["2025-03-08"], "working_weekends": ["2025-03-08"]}}})") });
    // 8 March 2025 is a Saturday, so working_weekends overrides both the weekend and the holiday
    // list.
    EXPECT_TRUE(both.is_workday(QDate(2025, 3, 8)));
}

TEST(ProdCalendar, LoadTakesAnUpdateWithOrWithoutBomAndSkipsADamagedOne)
{
    verdolina::testing::TempDir dir;
    const auto user = dir / "calendar_ru.json";
    const std::string body = R"({"years": {"2025": {"holidays": ["2025-03-10"]}}})";
    // The byte order mark must be removed before parsing, since JSON text cannot begin with one.
    write(user, "\xEF\xBB\xBF" + body);
    EXPECT_FALSE(ProdCalendar::load(user).is_workday(QDate(2025, 3, 10)));
    write(user, body);
    EXPECT_FALSE(ProdCalendar::load(user).is_workday(QDate(2025, 3, 10)));
    // The four are cut-off JSON, valid JSON that fails validation, bytes that are not UTF-8, and a
    // file over the size limit. The last one ends in a good body after its padding, so without the
    // limit it would load and make 10 March a holiday.
    for (const std::string& bad : { std::string("{\"years\": {\"2025\""), std::string(R"({"years": {"2025": 1}})"),
             std::string("\xFF\xFE{}"), std::string(MAX_CALENDAR_BYTES + 1, ' ') + body }) {
        write(user, bad);
        const ProdCalendar cal = ProdCalendar::load(user);
        EXPECT_TRUE(cal.is_workday(QDate(2025, 3, 10)));
        // 12 June 2025 is a Thursday, so the statutory rules alone would leave Friday the 13th a
        // working day. The check thus tells the built-in year from the fallback.
        EXPECT_FALSE(cal.is_workday(QDate(2025, 6, 13))); // the built-in year stands
    }
    // An absent update is the normal case and passes silently, unlike an absent built-in file.
    EXPECT_NO_THROW(ProdCalendar::load(dir / "absent.json"));
}

TEST(ProdCalendar, AMissingOrDamagedBuiltInFileRaises)
{
    verdolina::testing::TempDir dir;
    // Without the built-in file there is nothing to fall back on, so load throws instead of
    // continuing with bare statutory days.
    EXPECT_THROW(ProdCalendar::load(std::nullopt, QString::fromStdString((dir / "none.json").string())), Error);
    write(dir / "broken.json", "{\"years\": ");
    EXPECT_ANY_THROW(ProdCalendar::load(std::nullopt, QString::fromStdString((dir / "broken.json").string())));
    // Valid JSON that fails validation: skipped, the statutory days apply.
    write(dir / "empty.json", "{}");
    const ProdCalendar cal = ProdCalendar::load(std::nullopt, QString::fromStdString((dir / "empty.json").string()));
    EXPECT_TRUE(cal.years.empty());
    EXPECT_FALSE(cal.is_workday(QDate(2025, 2, 24))); // 23 February, a Sunday, carried
}

TEST(ProdCalendar, WorkingDayArithmetic)
{
    const ProdCalendar cal = ProdCalendar::from_data(
        { Json::parse(R"({"years": {"2025": {"holidays": ["2025-05-01", "2025-05-02"], "working_weekends": ["2025-11-01"]}}})") });
    // Counting begins on the day after the start, so the start itself does not use up a day.
    EXPECT_EQ(cal.add_workdays(D("2025-03-14"), 1), D("2025-03-17")); // Friday -> Monday
    EXPECT_EQ(cal.add_workdays(D("2025-03-16"), 0), D("2025-03-16")); // a Sunday stays
    // A zero or negative count returns the start as it is, even when that is a day off; there is
    // no walk backwards.
    EXPECT_EQ(cal.add_workdays(D("2025-03-16"), -3), D("2025-03-16"));
    // 1 and 2 May are a listed Thursday and Friday, and the 3rd and 4th a weekend, so one working
    // day after 30 April is Monday the 5th.
    EXPECT_EQ(cal.add_workdays(D("2025-04-30"), 1), D("2025-05-05"));
    // next_workday may return its own argument: this Saturday is listed as working, so the walk
    // ends before it begins.
    EXPECT_EQ(cal.next_workday(D("2025-11-01")), D("2025-11-01"));
    EXPECT_EQ(cal.next_workday(D("2025-05-01")), D("2025-05-05"));
}

TEST(ProdCalendar, WalksStopOnAnInvalidDateAndAreBounded)
{
    const ProdCalendar cal = ProdCalendar::load();
    // An invalid date (an end past 9999) has no working day: none, at once.
    EXPECT_FALSE(cal.is_workday(QDate()));
    EXPECT_FALSE(cal.next_workday(QDate()).isValid());
    EXPECT_FALSE(cal.add_workdays(QDate(), 15).isValid());
    // A term above the limit gives an invalid date rather than a long loop, so callers have to
    // test isValid().
    EXPECT_FALSE(cal.add_workdays(D("2025-03-14"), MAX_TERM_WORKDAYS + 1).isValid());
    // A calendar that declares eleven years of holidays ends the walk.
    Json years = Json::object();
    for (int y = 2030; y <= 2040; ++y) {
        Json days = Json::array();
        // Weekends are listed as holidays too, and validation accepts that.
        for (QDate d(y, 1, 1); d.year() == y; d = d.addDays(1))
            days.push_back(d.toString(Qt::ISODate).toStdString());
        years[std::to_string(y)] = { { "holidays", days } };
    }
    const ProdCalendar closed = ProdCalendar::from_data({ Json { { "years", years } } });
    // Had validation dropped the data, the statutory days would apply and the walks below would
    // find working days, hence the hard stop here.
    ASSERT_EQ(closed.years.size(), 11u);
    EXPECT_FALSE(closed.next_workday(D("2030-01-01")).isValid());
    // 28 December 2029 is a Friday. The first working day is Monday the 31st; the second would lie
    // beyond the eleven closed years, so the walk gives up.
    EXPECT_FALSE(closed.add_workdays(D("2029-12-28"), 2).isValid());
    // From June 2040 the gap is about seven months, short enough to cross. 2041 is not declared,
    // so its first working day follows the statutory 1 to 8 January.
    EXPECT_EQ(closed.next_workday(D("2040-06-01")), D("2041-01-09"));
}

TEST(SaveUserCalendar, RefusesAnInvalidValueAndKeepsTheOldFile)
{
    verdolina::testing::TempDir dir;
    // Neither "new" nor "deeper" exists yet, so the save has to create the directories.
    const auto path = dir / "new" / "deeper" / "calendar_ru.json";
    const Json good = Json::parse(R"({"years": {"2025": {"holidays": ["2025-03-10"], "source": "Решение"}}})");
    save_user_calendar(path, good);
    const QByteArray written = storage::read_file(path);
    EXPECT_FALSE(written.startsWith("\xEF\xBB\xBF"));
    // The year sits two levels deep, so two spaces before it mean one space of indent per level.
    // Cyrillic is stored as itself, not as escapes.
    EXPECT_TRUE(written.contains("\n  \"2025\": {")) << written.toStdString();
    EXPECT_TRUE(written.contains("Решение"));

    // Five problems, of which the message quotes the first three, joined by semicolons.
    const Json five = Json::parse(R"({"years": {"1": 1, "2": 1, "3": 1, "4": 1, "5": 1}})");
    try {
        save_user_calendar(path, five);
        // Reached only if the save did not throw. FAIL returns from the test, so the handler
        // cannot hide it.
        FAIL();
    } catch (const ValueError& e) {
        EXPECT_EQ(e.message(),
            QStringLiteral("Файл календаря не прошёл проверку: год «1»: ожидается четыре цифры; год «2»: ожидается "
                           "четыре цифры; год «3»: ожидается четыре цифры"));
    }
    try {
        save_user_calendar(path, Json::array());
        FAIL();
    } catch (const ValueError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Файл календаря не прошёл проверку: нет раздела «years»"));
    }
    // Compares the bytes after both refusals: validation has to finish before the file is touched.
    EXPECT_EQ(storage::read_file(path), written);
}

TEST(SaveUserCalendar, AFailedWriteLeavesTheOldFileWhole)
{
    verdolina::testing::TempDir dir;
    // Locals are destroyed in reverse order, so the mount object goes before the directory it lies
    // in. Keep dir declared first.
    verdolina::testing::SmallMount disk(dir / "disk", 64 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << "no right to mount a small file system";
    const auto path = dir / "disk" / "calendar_ru.json";
    save_user_calendar(path, Json::parse(R"({"years": {"2025": {}}})"));
    const QByteArray before = storage::read_file(path);
    // Every day of a century as a holiday: far more than the disk holds.
    Json big = { { "years", Json::object() } };
    // 100 years make 36525 dates of ten characters, over 365 KB before quotes and commas, against
    // a disk of 64 KiB. The data is valid, so the failure comes from the write and not from
    // validation.
    for (int y = 2000; y < 2100; ++y) {
        Json days = Json::array();
        for (QDate d(y, 1, 1); d.year() == y; d = d.addDays(1))
            days.push_back(d.toString(Qt::ISODate).toStdString());
        big["years"][std::to_string(y)] = { { "holidays", days } };
    }
    EXPECT_THROW(save_user_calendar(path, big), std::filesystem::filesystem_error);
    // The old bytes survive only if the new text does not go straight over the existing file.
    EXPECT_EQ(storage::read_file(path), before);
    EXPECT_FALSE(ProdCalendar::load(path).years.empty());
}
