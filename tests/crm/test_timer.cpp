// The work timer: its stored form, the recorded minutes and day, and the
// ways out of a timer that can no longer be recorded.
#include "crm/time.h"
#include "crm/timer.h"
#include "crm_fixture.h"
#include "ui/repo.h"
#include "util/json.h"

#include <cstdlib>
#include <ctime>

using namespace verdolina;
using namespace verdolina::testing;
using namespace std::chrono;

namespace {

// 2025-01-31 08:15:42 UTC.
const crm::Moment kStart = sys_days(2025y / 1 / 31) + 8h + 15min + 42s;

// A fixed zone for the local day of a stop, restored afterwards.
struct FixedZone {
    // getenv returns a pointer into the environment that setenv may overwrite, so the old value is
    // copied into saved first. Without tzset the C library could go on using the zone it had
    // already read.
    explicit FixedZone(const char* tz)
    {
        if (const char* old = std::getenv("TZ"))
            saved = old;
        ::setenv("TZ", tz, 1);
        ::tzset();
    }
    ~FixedZone()
    {
        // An unset TZ is restored by removing the variable, so the optional has to keep "was not
        // set" apart from any value. The closing tzset makes the restored zone take effect for the
        // tests that follow.
        if (saved)
            ::setenv("TZ", saved->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    std::optional<std::string> saved;
};

struct CrmTimer : CrmDb {
    // The fallback string tells a row that was never written from a row that holds JSON null,
    // which is what a cancelled or stopped timer leaves behind.
    util::Json stored() { return db.get_setting(crm::TIMER_KEY, util::Json("no row")); }
    std::int64_t entries() { return count("SELECT COUNT(*) FROM time_entry"); }
};

} // namespace

TEST(CrmTimerText, WritesUtcWithMicrosecondsOnlyWhenThereAreAny)
{
    EXPECT_EQ(crm::timer_started_text(kStart), QStringLiteral("2025-01-31T08:15:42+00:00"));
    // The fraction is written with six digits and left out when it is zero, so both shapes must be
    // readable again.
    EXPECT_EQ(crm::timer_started_text(kStart + 123456us), QStringLiteral("2025-01-31T08:15:42.123456+00:00"));
    EXPECT_EQ(crm::read_timer_started(QStringLiteral("2025-01-31T08:15:42.123456+00:00")), kStart + 123456us);
    EXPECT_EQ(crm::read_timer_started(QStringLiteral("2025-01-31T08:15:42Z")), kStart);
    // The offset is subtracted: 11:15:42 at +03:00 is 08:15:42 UTC. On the next line a text with
    // no offset at all is taken as UTC, not as local time.
    EXPECT_EQ(crm::read_timer_started(QStringLiteral("2025-01-31T11:15:42+03:00")), kStart);
    EXPECT_EQ(crm::read_timer_started(QStringLiteral("2025-01-31T08:15:42")), kStart);
    // Refused are free text, a date without a time, hour 25, an offset without its colon, 30
    // February and a seventh fractional digit. None of them is rounded or repaired.
    for (const char* bad : { "вчера", "2025-01-31", "2025-01-31T25:00:00+00:00", "2025-01-31T08:15:42+0000",
             "2025-02-30T08:15:42Z", "2025-01-31T08:15:42.1234567Z" })
        EXPECT_EQ(crm::read_timer_started(QString::fromUtf8(bad)), std::nullopt) << bad;
}

TEST_F(CrmTimer, StartStoresTheObjectInOrderAndRefusesASecond)
{
    const auto c = a_case(QStringLiteral("Дело"));
    // The check for a case or client comes before any write, which is why the next line still
    // finds no row.
    EXPECT_EQ(refusal([&] { crm::start_timer(db, { .now = kStart }); }), QStringLiteral("Укажите дело или клиента."));
    EXPECT_EQ(stored(), util::Json("no row"));
    const crm::Timer t = crm::start_timer(db, { .case_id = c, .now = kStart + 5us });
    // Comparing the dumped text rather than the parsed value pins down the key order, the explicit
    // null for the absent party and the zero padding: 5 microseconds become .000005.
    EXPECT_EQ(util::dumps(stored()),
        "{\"case_id\": " + std::to_string(c)
            + ", \"party_id\": null, \"started\": \"2025-01-31T08:15:42.000005+00:00\"}");
    EXPECT_EQ(crm::timer_state(db), t);
    EXPECT_EQ(refusal([&] { crm::start_timer(db, { .case_id = c, .now = kStart }); }),
        QStringLiteral("Таймер уже запущен. Остановите его, чтобы начать новый."));
    crm::cancel_timer(db);
    EXPECT_TRUE(stored().is_null());
    EXPECT_EQ(crm::timer_state(db), std::nullopt);
    // The null left by cancel_timer must not count as a running timer, or this start would throw.
    crm::start_timer(db, { .case_id = c, .now = kStart });
}

TEST_F(CrmTimer, StoredValuesThatDoNotReadAreNoTimerAndAreReplaced)
{
    const auto p = party(QStringLiteral("Клиент"), true);
    for (const char* value : { "[1, 2]", "5", "{\"case_id\": 1}", "{\"case_id\": 1, \"started\": \"\"}",
             "{\"case_id\": 1, \"started\": \"не время\"}" }) {
        // The raw upsert writes text that start_timer would not produce, and lets each pass
        // replace the single row left by the pass before it.
        db.run("INSERT INTO settings(key, value) VALUES(?, ?) ON CONFLICT(key) DO UPDATE SET value=excluded.value",
            { crm::TIMER_KEY, value });
        EXPECT_EQ(crm::timer_state(db), std::nullopt) << value;
    }
    // The last unreadable value is still in the row here. Since it counts as no timer, the start
    // is accepted and overwrites it.
    crm::start_timer(db, { .party_id = p, .now = kStart });
    EXPECT_EQ(crm::timer_state(db)->party_id, p);

    db.set_setting(
        crm::TIMER_KEY, util::parse(R"({"case_id": null, "party_id": 7, "started": "2025-01-31T08:15:42Z"})"));
    EXPECT_EQ(crm::timer_state(db), (crm::Timer { std::nullopt, 7, kStart }));
}

TEST_F(CrmTimer, StopRecordsRoundedUpMinutesAboveThirtySeconds)
{
    const auto client = party(QStringLiteral("Клиент"), true);
    const auto c = a_case(QStringLiteral("Дело"), client);
    // Below 30 seconds nothing is recorded; from there any part of a minute counts as a whole one.
    // So 61 s gives 2, 2 h 1 s (7201 s) gives 121, and 25 h (1500 minutes) is cut to the 1440
    // minutes of one day.
    const std::pair<system_clock::duration, std::optional<std::int64_t>> cases[] = {
        { 29900ms, std::nullopt }, { 30s, 1 }, { 60s, 1 }, { 61s, 2 }, { 2h + 1s, 121 }, { 25h, 1440 },
        { -10min, std::nullopt }, // started in the future
    };
    for (const auto& [elapsed, minutes] : cases) {
        SCOPED_TRACE(duration_cast<milliseconds>(elapsed).count());
        // Each pass can start only because the stop before it cleared the timer, and that includes
        // stops that recorded nothing.
        crm::start_timer(db, { .case_id = c, .now = kStart });
        const auto id = crm::stop_timer(db, {}, kStart + elapsed);
        EXPECT_TRUE(stored().is_null());
        ASSERT_EQ(id.has_value(), minutes.has_value());
        if (!id)
            continue;
        const auto row = db.query_one("SELECT * FROM time_entry WHERE id=?", { *id });
        EXPECT_EQ(row->to_int("minutes"), *minutes);
        // The timer was started with a case alone, so the client in the entry is taken from that
        // case.
        EXPECT_EQ(row->opt_int("party_id"), client);
        EXPECT_EQ(row->to_text("description"), crm::TIMER_DESCRIPTION);
    }
    // Seven stops ran, and two of them (29.9 s and the negative span) left no entry.
    EXPECT_EQ(entries(), 5);
    // Without a timer: none, and null stored.
    EXPECT_EQ(crm::stop_timer(db, {}, kStart), std::nullopt);
    EXPECT_TRUE(stored().is_null());
}

TEST_F(CrmTimer, TheDayIsTheLocalDayOfTheStop)
{
    // POSIX zone strings count the offset westwards, so "MSK-3" is three hours ahead of UTC. The
    // object must live until stop_timer has run, because the day is worked out there.
    FixedZone moscow("MSK-3"); // UTC+3 all year
    const auto p = party(QStringLiteral("Клиент"), true);
    // 23:50 local on 31 January is 20:50 UTC; stopped at 00:20 local.
    const crm::Moment start = sys_days(2025y / 1 / 31) + 20h + 50min;
    crm::start_timer(db, { .party_id = p, .now = start });
    const auto id = crm::stop_timer(db, QStringLiteral("  "), start + 30min);
    const auto row = db.query_one("SELECT * FROM time_entry WHERE id=?", { *id });
    // The stop is at 21:20 UTC on 31 January, so a day taken from UTC, or from the start, would
    // fail here.
    EXPECT_EQ(row->to_text("date"), QStringLiteral("2025-02-01"));
    EXPECT_EQ(row->to_int("minutes"), 30);
    EXPECT_TRUE(row->is_null("case_id"));
    // Blanks passed by the caller end up as NULL, while the empty {} of the previous test gives
    // TIMER_DESCRIPTION.
    EXPECT_TRUE(row->is_null("description")); // blanks only
}

TEST_F(CrmTimer, AFailedRecordLeavesTheTimerRunning)
{
    const auto p = party(QStringLiteral("Клиент"), true);
    crm::start_timer(db, { .party_id = p, .now = kStart });
    // The trigger makes the insert itself fail, which reaches the caller as an IntegrityError.
    db.conn().executescript(
        "CREATE TRIGGER no_time BEFORE INSERT ON time_entry BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    EXPECT_THROW(crm::stop_timer(db, {}, kStart + 1h), storage::IntegrityError);
    EXPECT_EQ(crm::timer_state(db)->party_id, p);
    // This trigger has to go first: with it in place the second stop would fail at the insert
    // again and never get as far as clearing the timer.
    db.conn().executescript("DROP TRIGGER no_time;");
    // The entry and the cleared timer land together or not at all.
    db.conn().executescript("CREATE TRIGGER no_clear BEFORE UPDATE ON settings BEGIN SELECT RAISE(ABORT, 'x'); END;");
    // Now the insert succeeds and the update of settings fails. Zero entries afterwards show that
    // the insert was rolled back with it.
    EXPECT_THROW(crm::stop_timer(db, {}, kStart + 1h), storage::IntegrityError);
    EXPECT_EQ(entries(), 0);
    EXPECT_EQ(crm::timer_state(db)->party_id, p);
}

TEST_F(CrmTimer, ATimerWhoseCaseIsGoneIsRefusedUntilCancelled)
{
    const auto c = a_case(QStringLiteral("Дело"));
    crm::start_timer(db, { .case_id = c, .now = kStart });
    // Plain SQL bypasses any code that would clear the timer, so it still points at the deleted
    // case.
    db.run("DELETE FROM cases WHERE id=?", { c });
    EXPECT_EQ(refusal([&] { crm::stop_timer(db, {}, kStart + 1h); }),
        QStringLiteral("Дело или клиент таймера удалены. Сбросьте таймер."));
    // The refusal does not clear the timer by itself; the user has to cancel it, and no time is
    // recorded.
    EXPECT_TRUE(crm::timer_state(db));
    crm::cancel_timer(db);
    EXPECT_EQ(entries(), 0);
}

TEST_F(CrmTimer, DeletingTheTimersPartyClearsIt)
{
    const auto p = party(QStringLiteral("Клиент"), true);
    const auto other = party(QStringLiteral("Другой"), true);
    crm::start_timer(db, { .party_id = p, .now = kStart });
    // Neither id matches: the timer has no case and belongs to another party. A call for unrelated
    // rows must leave it running.
    crm::clear_timer_for(db, { .case_id = 5, .party_id = other });
    EXPECT_TRUE(crm::timer_state(db));
    ui::repo::delete_party(db, other);
    EXPECT_TRUE(crm::timer_state(db));
    // delete_party clears a matching timer itself, so the caller needs no separate
    // clear_timer_for.
    ui::repo::delete_party(db, p);
    EXPECT_EQ(crm::timer_state(db), std::nullopt);

    const auto c = a_case(QStringLiteral("Дело"));
    crm::start_timer(db, { .case_id = c, .now = kStart });
    crm::clear_timer_for(db, { .case_id = c });
    EXPECT_EQ(crm::timer_state(db), std::nullopt);
}
