// The backup settings, the reminder's days and the proposed archive name.
#include "backup/settings.h"
#include "backup_fixture.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using namespace verdolina;
using namespace verdolina::backup;
namespace vt = verdolina::testing;

namespace {

// Member order matters: the data folder is created inside dir and db refers into data. Destruction
// runs in reverse, so the temporary directory outlives the open database.
struct BackupSettings : ::testing::Test {
    vt::TempDir dir;
    vt::DataFolder data { dir / "d", 'D', 'd' };
    storage::Database& db = *data.db;
    // A fixed moment keeps the tests off the real clock; exactly 30 days before it is noon on 1
    // March.
    const QDateTime now = QDateTime(QDate(2026, 3, 31), QTime(12, 0), QTimeZone::utc());

    void add_case(int in_list = 1) { db.run("INSERT INTO cases(title, in_list) VALUES('Дело', ?)", { in_list }); }
};

TEST_F(BackupSettings, DefaultsAndMerging)
{
    EXPECT_EQ(backup_settings(db), util::parse(R"({"remind_days": 30, "include_results": true})"));
    EXPECT_FALSE(last_backup(db));
    // Saving merges the given keys and stores the whole result, so the untouched default is
    // written as well.
    save_backup_settings(db, util::Json { { "remind_days", 14 } });
    EXPECT_EQ(db.get_setting("backup"), util::parse(R"({"remind_days": 14, "include_results": true})"));
    // A stored null wins over the default, and keys the program does not know survive both reading
    // and saving.
    db.set_setting("backup", util::parse(R"({"remind_days": 7, "include_results": null, "other": "x"})"));
    EXPECT_EQ(backup_settings(db), util::parse(R"({"remind_days": 7, "include_results": null, "other": "x"})"));
    save_backup_settings(db, util::Json { { "last_at", "2026-03-01T09:15:00Z" } });
    EXPECT_EQ(backup_settings(db)["other"], "x");
    EXPECT_EQ(last_backup(db), QDateTime(QDate(2026, 3, 1), QTime(9, 15), QTimeZone::utc()));
}

TEST_F(BackupSettings, Times)
{
    const QDateTime utc(QDate(2026, 3, 1), QTime(9, 15), QTimeZone::utc());
    EXPECT_EQ(parse_time(QStringLiteral("2026-03-01T09:15:00Z")), utc);
    EXPECT_EQ(parse_time(QStringLiteral("2026-03-01T09:15:00")), utc); // no zone: UTC
    EXPECT_EQ(parse_time(QStringLiteral("2026-03-01T12:15:00.250+03:00"))->toUTC(), utc.addMSecs(250));
    // Unreadable, null and absent text all give an empty result instead of an exception.
    EXPECT_FALSE(parse_time(QStringLiteral("вчера")));
    EXPECT_FALSE(parse_time(QString()));
    EXPECT_FALSE(parse_time(std::nullopt));
    EXPECT_EQ(utc_stamp(utc), "2026-03-01T09:15:00Z");
}

TEST_F(BackupSettings, ReminderDays)
{
    // With nothing stored and a case in the list: "since" is stored, not due.
    add_case();
    // This first call has a side effect: it stores the starting moment from which the next two
    // calls count their 29 and 30 days.
    EXPECT_FALSE(reminder_due(db, now));
    EXPECT_EQ(backup_settings(db)["since"], "2026-03-31T12:00:00Z");
    EXPECT_FALSE(reminder_due(db, now.addDays(29)));
    EXPECT_TRUE(reminder_due(db, now.addDays(30)));

    struct Case {
        const char* stored;
        QDateTime at;
        bool due;
    };
    // The case added above is still in the list, as these rows need. A broken last_at falls back
    // to since, here 58 days back. An interval of 0 or null turns the reminder off even after 89
    // days.
    const Case cases[] = {
        { R"({"last_at": "2026-03-01T12:00:00Z"})", now, true }, // exactly 30 days
        { R"({"last_at": "2026-03-01T12:00:00Z"})", now.addSecs(-60), false }, // 29 d 23 h 59 min
        { R"({"last_at": "2026-03-01T12:00:00"})", now, true }, // no zone: UTC
        { R"({"last_at": "2026-04-05T12:00:00Z"})", now, false }, // clock set back
        { R"({"last_at": "сломано", "since": "2026-02-01T00:00:00Z"})", now, true },
        { R"({"last_at": "2026-01-01T00:00:00Z", "remind_days": 0})", now, false },
        { R"({"last_at": "2026-01-01T00:00:00Z", "remind_days": null})", now, false },
        { R"({"last_at": "2026-03-24T12:00:00Z", "remind_days": 7})", now, true },
    };
    for (const auto& c : cases) {
        // Replaces the whole setting, so nothing carries over from the previous row.
        db.set_setting("backup", util::parse(c.stored));
        EXPECT_EQ(reminder_due(db, c.at), c.due) << c.stored;
    }
    // No case in the list: never due, nothing stored.
    db.run("UPDATE cases SET in_list=0");
    db.set_setting("backup", util::parse("{}"));
    EXPECT_FALSE(reminder_due(db, now));
    EXPECT_EQ(db.get_setting("backup"), util::parse("{}"));
}

TEST(DefaultName, LocalDate)
{
    // Half an hour after local midnight: the local date, whatever UTC says.
    const QDateTime t(QDate(2026, 3, 5), QTime(0, 30));
    EXPECT_EQ(default_name(t), QStringLiteral("Копия-данных-2026-03-05.dsbak"));
    // Days are rounded down, not towards zero: one second short of a day is 0, and one second back
    // is already -1.
    EXPECT_EQ(whole_days(t, t.addSecs(86399)), 0);
    EXPECT_EQ(whole_days(t, t.addSecs(-1)), -1);
}

} // namespace
