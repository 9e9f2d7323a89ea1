// Clients, their cards, the client of a case, and the cleaning and date
// reading that every record of the module goes through.
#include "crm/crm.h"
#include "crm_fixture.h"

#include <QRegularExpression>

using namespace verdolina;
using namespace verdolina::testing;
using crm::DbValue;

TEST(CrmClean, TrimsTextAndLeavesOtherValues)
{
    // The no-break space counts as blank too, and text with nothing left after trimming becomes
    // null, not an empty string.
    EXPECT_TRUE(crm::_clean(QStringLiteral(" \t\u00a0 ")).is_null());
    EXPECT_TRUE(crm::_clean(QString()).is_null());
    EXPECT_EQ(crm::_clean(QStringLiteral("  Иванов \n")), DbValue(QStringLiteral("Иванов")));
    EXPECT_TRUE(crm::_clean(DbValue()).is_null());
    // Zero is a value, not an absence, so it must come back unchanged.
    EXPECT_EQ(crm::_clean(0), DbValue(0));
}

TEST(CrmCheckDate, ReadsTheIsoFormsOfTheFirstTenCharacters)
{
    // In the week forms, week 1 of 2024 starts on Monday, 1 January, so week 5 starts on 29
    // January and its day 3 is the 31st; without a day, the Monday is taken. Trimming comes before
    // the cut to ten characters: "20240501T10" is cut to "20240501T1", which is no date, while
    // "2024-05-01T10:30:00" is cut to exactly its date.
    struct Case {
        DbValue in;
        const char* out; // nullptr: refused
    };
    const Case cases[] = {
        { QStringLiteral("2024-05-01"), "2024-05-01" }, { QStringLiteral("2024-05-01T10:30:00"), "2024-05-01" },
        { QStringLiteral("20240501"), "2024-05-01" }, { QStringLiteral("  2024-05-01 \u00a0"), "2024-05-01" },
        { QStringLiteral("2024-W05-3"), "2024-01-31" }, { QStringLiteral("2024W053"), "2024-01-31" },
        { QStringLiteral("2024-W05"), "2024-01-29" }, { QStringLiteral("2024W05"), "2024-01-29" },
        { QStringLiteral("2020-W53-7"), "2021-01-03" }, // 2020 has 53 weeks
        { QStringLiteral("2021-W53-1"), nullptr }, // 2021 has not
        { QStringLiteral("2024-W05-8"), nullptr }, { QStringLiteral("01.05.2024"), nullptr },
        { QStringLiteral("2024-02-30"), nullptr }, { QStringLiteral("2024-13-01"), nullptr },
        { QStringLiteral("2024-05"), nullptr }, // reduced
        { QStringLiteral("2024-122"), nullptr }, // ordinal
        { QStringLiteral("2024-0501"), nullptr }, // mixed separators
        { QStringLiteral("20240501T10"), nullptr }, // the ten characters hold a time
        { QStringLiteral("0000-01-01"), nullptr }, { QStringLiteral("２０２４-05-01"), nullptr }, // ASCII digits only
    };
    // The input goes into the trace, so a failure names the text that caused it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in.to_text().toStdString());
        if (c.out) {
            EXPECT_EQ(crm::_check_date(c.in, QStringLiteral("дату")), QString::fromLatin1(c.out));
        } else {
            // The label passed in by the caller appears inside the message, so the user learns
            // which field was refused.
            EXPECT_EQ(refusal([&] { crm::_check_date(c.in, QStringLiteral("дату")); }),
                QStringLiteral("«дату»: неверная дата."));
        }
    }
}

TEST(CrmCheckDate, EmptyIsNoneUnlessRequired)
{
    // A null value, a null string and blank text must behave alike: no date when the field is
    // optional, and a request to fill it in when it is required.
    for (const DbValue& empty : { DbValue(), DbValue(QString()), DbValue(QStringLiteral("  \u00a0")) }) {
        EXPECT_EQ(crm::_check_date(empty, QStringLiteral("срок")), std::nullopt);
        EXPECT_EQ(
            refusal([&] { crm::_check_date(empty, QStringLiteral("дату"), true); }), QStringLiteral("Укажите дату."));
    }
    // A number is no date text.
    EXPECT_EQ(refusal([] { crm::_check_date(0, QStringLiteral("дату"), true); }), QStringLiteral("Укажите дату."));
}

TEST(CrmNowIso, HasTheFormOfTheSchemaTimestamps)
{
    using namespace std::chrono;
    // The 999 microseconds at the end tell cutting from rounding: the result must end in .123,
    // where rounding would give .124.
    const auto t = sys_days(2025y / 1 / 31) + 8h + 15min + 42s + 123999us;
    EXPECT_EQ(crm::_now_iso(t), QStringLiteral("2025-01-31T08:15:42.123Z"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z$"))
                    .match(crm::_now_iso())
                    .hasMatch());
}

using CrmClients = CrmDb;

// The helper takes the explicit client first and the represented party second; the cases below
// vary which of the two is set and whether it carries the client mark.
TEST_F(CrmClients, TheClientOfACase)
{
    const auto marked = party(QStringLiteral("Клиент"), true);
    const auto unmarked = party(QStringLiteral("Не клиент"));
    // An explicit client wins, marked or not.
    EXPECT_EQ(crm::case_client_id(db, a_case(QStringLiteral("1"), unmarked, marked)), unmarked);
    // Without one, the represented party only when it is a client.
    EXPECT_EQ(crm::case_client_id(db, a_case(QStringLiteral("2"), std::nullopt, marked)), marked);
    EXPECT_EQ(crm::case_client_id(db, a_case(QStringLiteral("3"), std::nullopt, unmarked)), std::nullopt);
    EXPECT_EQ(crm::case_client_id(db, a_case(QStringLiteral("4"))), std::nullopt);
    EXPECT_EQ(crm::case_client_id(db, 999), std::nullopt);
    // Deleting the explicit client falls back to the represented party.
    const auto gone = party(QStringLiteral("Удалённый"));
    const auto c5 = a_case(QStringLiteral("5"), gone, marked);
    // The case itself survives the deletion and loses just its link to the party, which is why the
    // lookup can move on to the represented one.
    db.run("DELETE FROM party WHERE id=?", { gone });
    EXPECT_EQ(crm::case_client_id(db, c5), marked);
}

TEST_F(CrmClients, MarkListAndCases)
{
    // The names are chosen to expose the sort rule. By plain code points "Beta" would precede
    // "alpha", as capitals come first; folding Latin letters reverses that. Cyrillic is not
    // folded, so "Я" (U+042F) stays ahead of "а" (U+0430).
    const auto latin_lower = party(QStringLiteral("alpha"));
    const auto latin_upper = party(QStringLiteral("Beta"));
    const auto cyr_upper = party(QStringLiteral("Яков"));
    const auto cyr_lower = party(QStringLiteral("анна"));
    const auto other = party(QStringLiteral("Посторонний"));
    for (auto id : { latin_lower, latin_upper, cyr_upper, cyr_lower })
        crm::set_client(db, id, true);
    // Marked and then unmarked, so this party must be missing from the list below.
    crm::set_client(db, other, true);
    crm::set_client(db, other, false);
    crm::set_client(db, 999, true); // no such party: nothing
    std::vector<std::int64_t> order;
    for (const auto& r : crm::list_clients(db))
        order.push_back(r.to_int("id"));
    // Latin folded, Cyrillic by code point: «анна» after «Яков».
    EXPECT_EQ(order, (std::vector<std::int64_t> { latin_lower, latin_upper, cyr_upper, cyr_lower }));

    // The creation order matters: the archived case is made between the two active ones, so the
    // expected result can't come from sorting by age alone.
    const auto old_active = a_case(QStringLiteral("старое"), latin_upper);
    const auto archived = a_case(QStringLiteral("архив"), latin_upper, std::nullopt, true);
    // Linked through the represented party and not the explicit client; it belongs to the list
    // because that party is marked as a client.
    const auto new_active = a_case(QStringLiteral("новое"), std::nullopt, latin_upper);
    a_case(QStringLiteral("скрытое"), latin_upper, std::nullopt, false, false);
    a_case(QStringLiteral("чужое"), cyr_upper);
    std::vector<std::int64_t> cases;
    for (const auto& r : crm::client_cases(db, latin_upper))
        cases.push_back(r.to_int("id"));
    // Active cases come first, the later one ahead of the earlier, and archived ones follow. The
    // hidden case and the other client's case are left out.
    EXPECT_EQ(cases, (std::vector<std::int64_t> { new_active, old_active, archived }));
    // Pins both the set of columns and their order.
    EXPECT_EQ(crm::client_cases(db, latin_upper).front().names(),
        (std::vector<QString> { "id", "title", "stage", "branch", "archived", "created_at" }));
    EXPECT_TRUE(crm::client_cases(db, 999).empty());
}

TEST_F(CrmClients, TheCardIsReplacedWholeAndMergedWithTheParty)
{
    const auto p = party(QStringLiteral("Иванов"));
    EXPECT_EQ(crm::get_client(db, 999), std::nullopt);
    // A party without a saved card still gives a row, with the card's fields null; an empty result
    // is kept for a party that doesn't exist.
    auto bare = crm::get_client(db, p);
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->to_text("name"), QStringLiteral("Иванов"));
    for (const QString& f : crm::CLIENT_FIELDS())
        EXPECT_TRUE(bare->is_null(f)) << f.toStdString();
    // The card's own key column must not leak into the merged row.
    EXPECT_FALSE(bare->contains("party_id"));

    // Text is trimmed before it is stored, the debt is free text and not a number, and a field the
    // card doesn't know is ignored without an error.
    crm::save_client_info(db, p,
        rec({ { "notes", QStringLiteral(" заметка ") }, { "debt", QStringLiteral("10 000 ₽") },
            { "contract_date", QStringLiteral("  2024-03-05") }, { "unknown", 1 } }));
    auto card = crm::get_client(db, p);
    EXPECT_EQ(card->to_text("notes"), QStringLiteral("заметка"));
    EXPECT_EQ(card->to_text("contract_date"), QStringLiteral("2024-03-05"));

    // A save without notes clears them; a blank date is stored as none.
    crm::save_client_info(db, p, rec({ { "debt", QStringLiteral("0") }, { "contract_date", QStringLiteral(" ") } }));
    card = crm::get_client(db, p);
    EXPECT_TRUE(card->is_null("notes"));
    EXPECT_TRUE(card->is_null("contract_date"));
    EXPECT_EQ(card->to_text("debt"), QStringLiteral("0"));

    // A bad date writes nothing.
    EXPECT_EQ(refusal([&] {
        // The valid debt of "5" travels with the bad date, so finding the old "0" afterwards shows
        // that the date is checked before anything is written.
        crm::save_client_info(
            db, p, rec({ { "debt", QStringLiteral("5") }, { "contract_date", QStringLiteral("31.12.2024") } }));
    }),
        QStringLiteral("«дата договора»: неверная дата."));
    EXPECT_EQ(crm::get_client(db, p)->to_text("debt"), QStringLiteral("0"));

    // The card stays when the mark is cleared.
    crm::set_client(db, p, false);
    // Clearing the mark changes the party's flag and leaves its card readable, with the debt still
    // in place.
    EXPECT_EQ(crm::get_client(db, p)->to_text("debt"), QStringLiteral("0"));
    // A party that does not exist is the database's refusal.
    EXPECT_THROW(crm::save_client_info(db, 999, {}), storage::IntegrityError);
}
