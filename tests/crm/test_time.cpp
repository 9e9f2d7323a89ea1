// Durations typed as free text, their display forms, and time entries.
#include "crm/time.h"
#include "crm_fixture.h"

using namespace verdolina;
using namespace verdolina::testing;
using crm::DbValue;

namespace {

// The exact messages that the user sees. Matching the whole text also shows which check refused
// the input, because a wrong form, a zero, too long an entry and too many minutes each have their
// own.
const QString kFormat = QStringLiteral("Длительность: укажите, например, «1:30», «1,5 ч» или «90 мин».");
const QString kZero = QStringLiteral("Длительность должна быть больше нуля.");
const QString kOver = QStringLiteral("Длительность одной записи — не больше 24 часов.");
const QString kMinutes = QStringLiteral("Длительность: минут должно быть меньше 60 (например, 1:30).");

} // namespace

TEST(CrmDuration, ReadsTheTypedForms)
{
    // A bare whole number is minutes, and a fraction needs an hour unit. After a colon the digits
    // are plain minutes, so "1:5" is 65, not 110. Exact halves round to the even minute: 0,025 ч
    // is 1.5 and gives 2, 0,075 ч is 4.5 and gives 4, 0,125 ч is 7.5 and gives 8. Control
    // characters such as U+001F and U+0085 count as spaces.
    const std::pair<const char*, int> accepted[] = {
        { "1:30", 90 },
        { " 1 : 30 ", 90 },
        { "1ч30м", 90 },
        { "1 ч 30 мин", 90 },
        { "1 Ч. 30 МИН.", 90 },
        { "1 h 30 m", 90 },
        { "1,5 ч", 90 },
        { "1.5h", 90 },
        { "1.5 Ч", 90 },
        { "90", 90 },
        { "90 мин", 90 },
        { "90м.", 90 },
        { "1:5", 65 },
        { "1 час 5 минут", 65 },
        { "2ч 15", 135 },
        { "2 часа", 120 },
        { "3 часов", 180 },
        { "1 ч.", 60 },
        { "0,25 ч", 15 },
        { "0,025 ч", 2 },
        { "0,075 ч", 4 },
        { "0,125 ч", 8 },
        { "0,01 ч", 1 },
        { "1440", 1440 },
        { "24 ч", 1440 },
        { "1\u00a0ч\t30", 90 },
        { "1\u001fч", 60 },
        { "1\u0085ч", 60 },
        { "1:30\n", 90 },
    };
    for (const auto& [text, minutes] : accepted)
        EXPECT_EQ(crm::parse_duration(QString::fromUtf8(text)), minutes) << text;

    // The limits apply after rounding: 0,008 ч is 0.48 minutes and becomes zero, while 24,01 ч is
    // 1440.6 and becomes 1441, one over the day. A number with too many digits, such as 10000,
    // fails as a wrong form before its size is looked at.
    const std::pair<const char*, QString> refused[] = {
        { "", kFormat },
        { "1,5", kFormat },
        { "полтора часа", kFormat },
        { "1 минута", kFormat },
        { "10000", kFormat },
        { "1000:00", kFormat },
        { "1.ч", kFormat },
        { "0,008 ч", kZero },
        { "0", kZero },
        { "0:00", kZero },
        { "1441", kOver },
        { "24,01 ч", kOver },
        { "25:00", kOver },
        { "1:60", kMinutes },
    };
    for (const auto& c : refused) {
        const char* text = c.first;
        const QString& message = c.second;
        EXPECT_EQ(refusal([&] { crm::parse_duration(QString::fromUtf8(text)); }), message) << text;
    }
    // No text at all is treated like an empty one.
    EXPECT_EQ(refusal([] { crm::parse_duration(std::nullopt); }), kFormat);
}

TEST(CrmDuration, DisplayForms)
{
    // Minutes are padded to two digits, hours are not, and hours run on past 24 because totals can
    // exceed a day.
    const std::pair<int, const char*> texts[]
        = { { 90, "1:30" }, { 5, "0:05" }, { 59, "0:59" }, { 60, "1:00" }, { 1440, "24:00" }, { 6000, "100:00" } };
    for (const auto& [m, text] : texts)
        EXPECT_EQ(crm::fmt_minutes(m), QString::fromLatin1(text));
    // Hours are rounded to two decimals: 50/60 = 0.8333 gives 0.83 and 10/60 = 0.1667 gives 0.17.
    // The comparison is exact, so the result must be the very double that the literal stands for.
    const std::pair<int, double> hours[] = { { 90, 1.5 }, { 20, 0.33 }, { 50, 0.83 }, { 10, 0.17 }, { 5, 0.08 },
        { 1, 0.02 }, { 45, 0.75 }, { 1440, 24.0 }, { 3, 0.05 } };
    for (const auto& [m, h] : hours)
        EXPECT_EQ(crm::hours(m), h) << m;
}

using CrmTime = CrmDb;

TEST_F(CrmTime, SavingChecksInOrder)
{
    const auto client = party(QStringLiteral("Клиент"), true);
    const auto c = a_case(QStringLiteral("Дело"), client);
    // Both the date and the duration are bad here, and the date is the one reported.
    EXPECT_EQ(refusal([&] {
        crm::save_time(db, rec({ { "minutes", QStringLiteral("abc") } }));
    }),
        QStringLiteral("Укажите дату."));
    const DbValue day = QStringLiteral("2024-05-01");
    EXPECT_EQ(refusal([&] { crm::save_time(db, rec({ { "date", day } })); }), kFormat);
    EXPECT_EQ(refusal([&] { crm::save_time(db, rec({ { "date", day }, { "minutes", 0 } })); }), kZero);
    // A number with a fraction isn't read as hours: 1.5 is refused, though the text "1,5 ч" is
    // accepted below.
    EXPECT_EQ(refusal([&] { crm::save_time(db, rec({ { "date", day }, { "minutes", 1.5 } })); }), kFormat);
    EXPECT_EQ(refusal([&] {
        // The check for a case or client comes last, so everything else in this record has to be
        // valid.
        crm::save_time(db, rec({ { "date", day }, { "minutes", QStringLiteral("1:30") } }));
    }),
        QStringLiteral("Укажите дело или клиента."));
    EXPECT_EQ(count("SELECT COUNT(*) FROM time_entry"), 0);

    // A whole number of minutes is taken as it is, past the typed limit.
    const auto long_one = crm::save_time(db, rec({ { "date", day }, { "minutes", 2000 }, { "party_id", client } }));
    const auto typed = crm::save_time(db,
        rec({ { "date", day }, { "minutes", QStringLiteral("1,5 ч") }, { "case_id", c },
            { "description", QStringLiteral("  ") } }));
    const auto rows = crm::list_time(db);
    ASSERT_EQ(rows.size(), 2u);
    // Both entries have the same date, so the one saved first comes first, the opposite of the
    // journal's order.
    EXPECT_EQ(rows[0].to_int("minutes"), 2000);
    EXPECT_EQ(rows[1].to_int("id"), typed);
    EXPECT_EQ(rows[1].to_int("minutes"), 90);
    EXPECT_EQ(rows[1].opt_int("party_id"), client); // from the case
    EXPECT_TRUE(rows[1].is_null("description"));
    EXPECT_EQ(rows[1].to_text("case_title"), QStringLiteral("Дело"));
    EXPECT_EQ(rows[1].to_text("client_name"), QStringLiteral("Клиент"));

    crm::delete_time(db, long_one);
    // The record itself is valid, so the refusal can only come from the missing row.
    EXPECT_EQ(refusal([&] {
        crm::save_time(db, rec({ { "date", day }, { "minutes", 5 }, { "party_id", client } }), long_one);
    }),
        QStringLiteral("Запись времени уже удалена."));
    // An update returns the id it was given, so callers can handle new and changed entries alike.
    EXPECT_EQ(crm::save_time(db, rec({ { "date", day }, { "minutes", 5 }, { "party_id", client } }), typed), typed);
    EXPECT_TRUE(crm::list_time(db).at(0).is_null("case_id")); // every field rewritten
    EXPECT_EQ(crm::total_minutes(crm::list_time(db)), 5);
}

TEST_F(CrmTime, ListingByClientCaseAndPeriod)
{
    const auto client = party(QStringLiteral("Клиент"), true);
    const auto active = a_case(QStringLiteral("Активное"), client);
    // The client is passed as the third argument here, not the second as for the active case, and
    // an entry on this case must still be found under that client.
    const auto archived = a_case(QStringLiteral("Архивное"), std::nullopt, client, true);
    const auto foreign = a_case(QStringLiteral("Чужое"));
    // A null case or client passed here is stored as a field with no value, so each entry below
    // names just one of the two.
    const auto entry = [&](const char* date, DbValue case_id, DbValue party_id) {
        return crm::save_time(db,
            rec({ { "date", QString::fromLatin1(date) }, { "minutes", 10 }, { "case_id", case_id },
                { "party_id", party_id } }));
    };
    const auto e1 = entry("2024-05-02", active, DbValue());
    const auto e2 = entry("2024-05-01", archived, DbValue());
    const auto e3 = entry("2024-05-02", DbValue(), client);
    const auto e4 = entry("2024-05-03", foreign, DbValue());
    const auto ids = [](const std::vector<storage::DbRow>& rows) {
        std::vector<std::int64_t> out;
        for (const auto& r : rows)
            out.push_back(r.to_int("id"));
        return out;
    };
    // Oldest date first, then the order of saving: e2 was saved second but is a day earlier.
    // Unlike the task list, the time list includes archived cases.
    EXPECT_EQ(ids(crm::list_time(db)), (std::vector<std::int64_t> { e2, e1, e3, e4 }));
    EXPECT_EQ(ids(crm::list_time(db, { .party_id = client })), (std::vector<std::int64_t> { e2, e1, e3 }));
    EXPECT_EQ(ids(crm::list_time(db, { .case_id = archived })), (std::vector<std::int64_t> { e2 }));
    // Both ends of the period are included, so one day can be asked for by giving it twice.
    EXPECT_EQ(
        ids(crm::list_time(db, { .date_from = QStringLiteral("2024-05-02"), .date_to = QStringLiteral("2024-05-02") })),
        (std::vector<std::int64_t> { e1, e3 }));
    EXPECT_EQ(crm::total_minutes(crm::list_time(db, { .party_id = client })), 30);
    EXPECT_EQ(crm::total_minutes({}), 0);
    // The sum takes stored minutes, not typed durations: the text "15" is read as a whole number,
    // but "1:30" is an error instead of 90.
    EXPECT_THROW(crm::total_minutes({ rec({ { "minutes", QStringLiteral("1:30") } }) }), std::invalid_argument);
    EXPECT_EQ(crm::total_minutes({ rec({ { "minutes", QStringLiteral("15") } }) }), 15);
}
