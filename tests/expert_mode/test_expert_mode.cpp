// Expert mode over a real encrypted database: the switch, the confirmation
// word, the task labels, and the consent journal that every send checks.
#include "expert_mode/expert_mode.h"
#include "storage/storage_fixtures.h"
#include "support/temp_dir.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace verdolina;
using namespace verdolina::expert_mode;
namespace vt = verdolina::testing;

namespace {

// Each test gets its own database in its own directory. Members are destroyed in reverse order, so
// db closes before dir goes away; keep dir declared first.
struct Journal : ::testing::Test {
    vt::TempDir dir;
    std::unique_ptr<storage::Database> db = storage::open_database(dir / "data.db", vt::test_key('k'));

    std::int64_t add_case(const QString& title, bool in_list = true)
    {
        return db->insert("INSERT INTO cases(title, in_list) VALUES(?, ?)", { title, in_list ? 1 : 0 });
    }
    // Writes the row directly instead of through record, so a test can choose exactly what the
    // task column holds, a label or a kind, and leave the case null.
    std::int64_t row(const QString& task, std::optional<std::int64_t> case_id)
    {
        return db->insert("INSERT INTO expert_consent(task, case_id) VALUES(?, ?)", { task, case_id });
    }
    // The message of the refusal, or "" when check passes.
    QString refusal(std::optional<std::int64_t> id, const CaseFilter& filter, std::optional<QString> task = {})
    {
        // Only ExpertConsentRequired turns into text. Any other exception escapes and fails the
        // test, so a database error cannot pass for a refusal.
        try {
            check(*db, id, filter, task);
            return {};
        } catch (const ExpertConsentRequired& e) {
            return e.message();
        }
    }
};

TEST_F(Journal, SwitchIsOffUntilSetAndDropsItsTimeWhenOff)
{
    EXPECT_FALSE(is_enabled(*db));
    // An empty object, a null and an explicit false must all read as off, so a missing key or a
    // value that is not an object may not throw.
    for (const util::Json& stored : { util::Json::object(), util::Json(nullptr), util::Json({ { "enabled", false } }) }) {
        db->set_setting(SETTING, stored);
        EXPECT_FALSE(is_enabled(*db)) << stored.dump();
    }
    set_enabled(*db, true);
    EXPECT_TRUE(is_enabled(*db));
    const util::Json on = db->get_setting(SETTING);
    // The time is in UTC to the second, in the form 2025-01-31T09:05:00Z. A missing key gives an
    // empty string, which fails the match instead of throwing.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ$"))
                    .match(QString::fromStdString(on.value("enabled_at", "")))
                    .hasMatch())
        << on.dump();
    set_enabled(*db, false);
    // The whole object is compared, so an enabled_at left over from the time the mode was on would
    // fail here.
    EXPECT_EQ(db->get_setting(SETTING), util::Json({ { "enabled", false } }));
}

TEST(ExpertWord, TrimmedAndCaseFoldedOnly)
{
    // Letter case and outer whitespace, the newline included, are forgiven. A trailing mark, a
    // second word or a missing letter is not, and neither is a null text.
    const std::pair<std::optional<QString>, bool> cases[] = {
        { std::nullopt, false },
        { QString(), false },
        { QStringLiteral("JETPNNGJRZT"), true },
        { QStringLiteral("  jetpnngjrzt \n"), true },
        { QStringLiteral("JetPnnGjrzt"), true },
        { QStringLiteral("JETPNNGJRZT."), false },
        { QStringLiteral("JETPNNGJRZT!"), false },
        { QStringLiteral("JETPNNGJRZT да"), false },
        { QStringLiteral("JETPNNGJRZ"), false },
    };
    for (const auto& [text, ok] : cases)
        EXPECT_EQ(word_ok(text), ok) << text.value_or(QStringLiteral("<none>")).toStdString();
}

TEST(ExpertLabels, KnownKindsUnknownAndEmpty)
{
    // Pins the size of the table: adding or removing a label has to change this number as well.
    EXPECT_EQ(TASK_LABELS().size(), 13u);
    EXPECT_EQ(task_label(QStringLiteral("chat")), QStringLiteral("Вопрос по делу"));
    // Two kinds share one label, so a consent stored under that label covers both. The check test
    // below relies on it when label_row is accepted for summarize.
    EXPECT_EQ(task_label(QStringLiteral("summarize")), task_label(QStringLiteral("folder_analysis")));
    EXPECT_EQ(task_label(QStringLiteral("folder_analysis")), QStringLiteral("Анализ папки дела"));
    // An unknown kind comes back unchanged, while an empty one gets the general word.
    EXPECT_EQ(task_label(QStringLiteral("something_else")), QStringLiteral("something_else"));
    EXPECT_EQ(task_label(QString()), QStringLiteral("Задача"));
}

TEST_F(Journal, CheckRefusesInOrderModeRecordCaseTask)
{
    // The rows differ in how they name the task: this one holds the label, the next holds the
    // kind. Check must accept folder_analysis against either.
    const std::int64_t label_row = row(QStringLiteral("Анализ папки дела"), std::nullopt);
    const std::int64_t case5 = row(QStringLiteral("folder_analysis"), 5);
    const std::int64_t zero = row(QStringLiteral("chat"), 0);
    // Must run before the switch is set below. The row itself is good, so the refusal can only
    // come from the mode.
    EXPECT_EQ(refusal(label_row, CaseFilter::any_case()), MODE_OFF_TEXT) << "mode off wins over a good row";
    set_enabled(*db, true);

    struct Case {
        std::optional<std::int64_t> id;
        CaseFilter filter;
        std::optional<QString> task;
        QString want;
    };
    // A null id, 0 and an id without a row all count as no record. any_case skips the case
    // comparison, while only(nullopt) asks for a consent outside any case, for which a stored null
    // and 0 are equal. The last row is wrong in both case (5 against 6) and task, and expects the
    // case text, which fixes the order of the two comparisons.
    const Case cases[] = {
        { std::nullopt, CaseFilter::any_case(), std::nullopt, NO_RECORD_TEXT },
        { 0, CaseFilter::any_case(), std::nullopt, NO_RECORD_TEXT },
        { 999, CaseFilter::any_case(), std::nullopt, NO_RECORD_TEXT },
        { case5, CaseFilter::any_case(), std::nullopt, {} },
        { case5, CaseFilter::only(5), std::nullopt, {} },
        { case5, CaseFilter::only(std::nullopt), std::nullopt, OTHER_CASE_TEXT },
        { label_row, CaseFilter::only(5), std::nullopt, OTHER_CASE_TEXT },
        { label_row, CaseFilter::only(std::nullopt), std::nullopt, {} },
        { label_row, CaseFilter::only(0), std::nullopt, {} },
        { zero, CaseFilter::only(std::nullopt), std::nullopt, {} },
        { label_row, CaseFilter::any_case(), QStringLiteral("folder_analysis"), {} },
        { label_row, CaseFilter::any_case(), QStringLiteral("summarize"), {} },
        { label_row, CaseFilter::any_case(), QStringLiteral("Анализ папки дела"), {} },
        { label_row, CaseFilter::any_case(), QStringLiteral("contract_review"), OTHER_TASK_TEXT },
        { case5, CaseFilter::only(5), QStringLiteral("folder_analysis"), {} },
        { case5, CaseFilter::only(6), QStringLiteral("contract_review"), OTHER_CASE_TEXT },
    };
    // The rows have no names, so a failure is found by its index, counted from 0.
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(refusal(cases[i].id, cases[i].filter, cases[i].task), cases[i].want) << "case " << i;
}

TEST_F(Journal, RecordCopiesTheTitleAndKeepsTheCaseAsGiven)
{
    // The case is kept out of the list, yet its title must still reach the journal.
    const std::int64_t hidden = add_case(QStringLiteral("Иванов против Петрова"), false);
    const std::int64_t a = record(*db, QStringLiteral("Анализ папки дела"), hidden, 3, true);
    const std::int64_t b = record(*db, QStringLiteral("Вопрос по делу"), 0, 1);
    const std::int64_t c = record(*db, QStringLiteral("Создать документ"), std::nullopt, 0);
    const std::int64_t d = record(*db, QStringLiteral("Задача"), 4242, 2);
    // Dereferences the result without a check, so it may only be called with the id of an existing
    // row.
    auto get = [&](std::int64_t id) { return *db->query_one("SELECT * FROM expert_consent WHERE id=?", { id }); };
    EXPECT_EQ(get(a).opt_text("case_title"), QStringLiteral("Иванов против Петрова"));
    EXPECT_EQ(get(a).to_int("advocate"), 1);
    EXPECT_EQ(get(a).to_int("documents"), 3);
    // Check treats 0 and null alike, but the journal keeps them apart: b was recorded with 0 and c
    // with no case.
    EXPECT_EQ(get(b).opt_int("case_id"), 0) << "0 stays 0, not null";
    EXPECT_EQ(get(b).opt_text("case_title"), std::nullopt);
    EXPECT_EQ(get(c).opt_int("case_id"), std::nullopt);
    EXPECT_EQ(get(d).opt_text("case_title"), std::nullopt) << "no case row";
    EXPECT_EQ(get(d).to_int("sends"), 0);
    EXPECT_FALSE(get(a).to_text("created_at").isEmpty());
    // A null task is refused by the table, and nothing is written.
    EXPECT_ANY_THROW(record(*db, QString(), 0, 1));
    // Four records succeeded above, so a count of 4 shows that the refused one left no row behind.
    EXPECT_EQ(journal(*db).size(), 4u);
}

TEST_F(Journal, NoteSendCountsInTheStatementAndJournalIsNewestFirst)
{
    const std::int64_t id = record(*db, QStringLiteral("Вопрос по делу"), 0, 1);
    // Every call adds one to sends and its last argument to leaks_found: after 2 and then 0 the
    // row holds 2 sends and 2 leaks. A call with zero leaks still counts as a send.
    note_send(*db, id, 2);
    note_send(*db, id, 0);
    note_send(*db, 12345, 7); // a missing row: nothing, no error
    const auto r = db->query_one("SELECT sends, leaks_found FROM expert_consent WHERE id=?", { id });
    EXPECT_EQ(r->to_int("sends"), 2);
    EXPECT_EQ(r->to_int("leaks_found"), 2);

    // With the record above this makes 501 rows, ids 1 to 501. The default limit of 500, newest
    // first, then drops only id 1, so the list ends at id 2. Had note_send inserted a row for the
    // missing id, these numbers would shift.
    db->transaction([&](storage::DbConnection& conn) {
        for (int i = 0; i < 500; ++i)
            conn.execute("INSERT INTO expert_consent(task) VALUES('Задача')", {});
    });
    const auto rows = journal(*db);
    ASSERT_EQ(rows.size(), 500u);
    EXPECT_GT(rows.front().to_int("id"), rows.back().to_int("id"));
    EXPECT_EQ(rows.back().to_int("id"), 2) << "the oldest row is the one left out";
    EXPECT_EQ(journal(*db, 10).size(), 10u);
}

} // namespace
