// The interaction journal and the tasks: validation, the task order and
// filters, the user's own tasks, and updates of rows that are gone.
#include "crm/tasks.h"
#include "crm_fixture.h"

using namespace verdolina;
using namespace verdolina::testing;
using crm::DbValue;

namespace {

// Adds shortcuts for tasks to the shared database fixture, so each test states just the fields it
// is about.
struct CrmTasks : CrmDb {
    // Saves a new task and returns its id. The title is set after the extra fields, so it wins
    // over a title among them, and a field that isn't passed reaches save_task as absent rather
    // than null.
    std::int64_t task(const QString& title, std::initializer_list<std::pair<const char*, DbValue>> more = {})
    {
        storage::DbRow d = rec(more);
        d.set("title", title);
        return crm::save_task(db, d);
    }
    // Reduces rows to their titles in the order received, so one comparison checks both which
    // tasks were found and how they are sorted.
    std::vector<QString> titles(const std::vector<storage::DbRow>& rows)
    {
        std::vector<QString> out;
        for (const auto& r : rows)
            out.push_back(r.to_text("title"));
        return out;
    }
    // The id must belong to an existing task, since the optional row is dereferenced unchecked. An
    // empty result therefore means that the column is null, not that the task is missing.
    std::optional<QString> done_at(std::int64_t id) { return crm::get_task(db, id)->opt_text("done_at"); }
};

} // namespace

TEST_F(CrmTasks, JournalEntries)
{
    const auto client = party(QStringLiteral("Клиент"), true);
    const auto other = party(QStringLiteral("Другой"), true);
    const auto c = a_case(QStringLiteral("Дело"), client);
    // The kind is checked first, then the date.
    EXPECT_EQ(refusal([&] { crm::save_interaction(db, client, {}); }), QStringLiteral("Выберите тип взаимодействия."));
    // An unknown kind gets the same message as a missing one.
    EXPECT_EQ(refusal([&] {
        crm::save_interaction(db, client, rec({ { "kind", QStringLiteral("visit") } }));
    }),
        QStringLiteral("Выберите тип взаимодействия."));
    EXPECT_EQ(refusal([&] {
        crm::save_interaction(db, client, rec({ { "kind", QStringLiteral("call") } }));
    }),
        QStringLiteral("Укажите дату."));
    EXPECT_EQ(refusal([&] {
        crm::save_interaction(
            db, client, rec({ { "kind", QStringLiteral("call") }, { "date", QStringLiteral("1 мая") } }));
    }),
        QStringLiteral("«дату»: неверная дата."));

    // A comment of blanks and a case id of 0 both mean "nothing" and must be stored as null, which
    // is checked on rows[1] below.
    const auto first = crm::save_interaction(db, client,
        rec({ { "kind", QStringLiteral("call") }, { "date", QStringLiteral("2024-05-01") },
            { "comment", QStringLiteral("  ") }, { "case_id", 0 } }));
    // Has the same date as the entry before it, to show how a tie is ordered.
    const auto second = crm::save_interaction(db, client,
        rec({ { "kind", QStringLiteral("meeting") }, { "date", QStringLiteral("2024-05-01") }, { "case_id", c } }));
    const auto older = crm::save_interaction(
        db, client, rec({ { "kind", QStringLiteral("letter") }, { "date", QStringLiteral("2024-04-01") } }));
    auto rows = crm::list_interactions(db, client);
    ASSERT_EQ(rows.size(), 3u);
    // Newest date first, and within one date the entry saved later comes first. That puts second
    // before first and the April entry last.
    EXPECT_EQ(rows[0].to_int("id"), second);
    EXPECT_EQ(rows[0].to_text("case_title"), QStringLiteral("Дело"));
    EXPECT_EQ(rows[1].to_int("id"), first);
    EXPECT_TRUE(rows[1].is_null("comment"));
    EXPECT_TRUE(rows[1].is_null("case_id"));
    EXPECT_EQ(rows[2].to_int("id"), older);

    // An update never moves the entry to another client.
    EXPECT_EQ(crm::save_interaction(db, other,
                  rec({ { "kind", QStringLiteral("payment") }, { "date", QStringLiteral("2024-06-01") } }), older),
        older);
    // The update moved the date to June, so the entry that was last in the list is now at the
    // front.
    EXPECT_EQ(crm::list_interactions(db, client).front().to_text("kind"), QStringLiteral("payment"));
    EXPECT_TRUE(crm::list_interactions(db, other).empty());

    crm::delete_interaction(db, older);
    // Updating a deleted entry is refused instead of quietly creating it again; the count of two
    // below confirms that nothing was added.
    EXPECT_EQ(refusal([&] {
        crm::save_interaction(
            db, client, rec({ { "kind", QStringLiteral("other") }, { "date", QStringLiteral("2024-06-01") } }), older);
    }),
        QStringLiteral("Запись журнала уже удалена."));
    EXPECT_EQ(crm::list_interactions(db, client).size(), 2u);
}

TEST_F(CrmTasks, SavingChecksInOrderAndCleans)
{
    // A title of blanks counts as no title.
    EXPECT_EQ(refusal([&] { task(QStringLiteral("  ")); }), QStringLiteral("Укажите, что нужно сделать."));
    EXPECT_EQ(refusal([&] {
        task(QStringLiteral("x"), { { "status", QStringLiteral("later") } });
    }),
        QStringLiteral("Неизвестный статус задачи."));
    EXPECT_EQ(refusal([&] {
        task(QStringLiteral("x"), { { "priority", 3 } });
    }),
        QStringLiteral("Неизвестный приоритет задачи."));
    // A null priority is not the same as an absent one, which falls back to 1. Null and text that
    // isn't a whole number raise invalid_argument rather than a message for the user.
    EXPECT_THROW(task(QStringLiteral("x"), { { "priority", DbValue() } }), std::invalid_argument);
    EXPECT_THROW(task(QStringLiteral("x"), { { "priority", QStringLiteral("1.5") } }), std::invalid_argument);
    EXPECT_EQ(refusal([&] {
        // 2024 is a leap year, yet February still ends on the 29th: the day must exist in the
        // calendar, not just have the right shape.
        task(QStringLiteral("x"), { { "due_date", QStringLiteral("2024-02-30") } });
    }),
        QStringLiteral("«срок»: неверная дата."));
    // None of the refused attempts may have left a row behind.
    EXPECT_EQ(count("SELECT COUNT(*) FROM crm_task"), 0);

    const auto plain = task(QStringLiteral("  Иск  "));
    auto row = crm::get_task(db, plain);
    EXPECT_EQ(row->to_text("title"), QStringLiteral("Иск"));
    EXPECT_EQ(row->to_text("status"), QStringLiteral("open"));
    // The defaults for a task with only a title are status open, priority 1 and no due date.
    EXPECT_EQ(row->to_int("priority"), 1);
    EXPECT_TRUE(row->is_null("due_date"));

    // Shows the cleaning on one task: priority text is trimmed and read as a number, the time is
    // cut from the due date, the assignee is trimmed, and a blank note becomes null.
    const auto other = task(QStringLiteral("x"),
        { { "priority", QStringLiteral(" 2 ") }, { "due_date", QStringLiteral("2024-05-01T10:00") },
            { "assignee", QStringLiteral(" Помощник ") }, { "note", QStringLiteral(" ") } });
    row = crm::get_task(db, other);
    EXPECT_EQ(row->to_int("priority"), 2);
    EXPECT_EQ(row->to_text("due_date"), QStringLiteral("2024-05-01"));
    EXPECT_EQ(row->to_text("assignee"), QStringLiteral("Помощник"));
    EXPECT_TRUE(row->is_null("note"));
    // The user's own tasks are stored with a null assignee. The word "я", in either case and with
    // blanks around it, and a blank name all come down to that, so my_tasks has a single form to
    // look for.
    for (const QString& me : { QStringLiteral("Я"), QStringLiteral("я"), QStringLiteral(" я "), QStringLiteral("   ") })
        EXPECT_TRUE(crm::get_task(db, task(QStringLiteral("x"), { { "assignee", me } }))->is_null("assignee"));
}

TEST_F(CrmTasks, TheClientComesFromTheCaseUnlessGiven)
{
    const auto client = party(QStringLiteral("Клиент"), true);
    const auto other = party(QStringLiteral("Другой"), true);
    const auto c = a_case(QStringLiteral("Дело"), client);
    const auto t = task(QStringLiteral("a"), { { "case_id", c } });
    // The client is copied into the task's own row when it is saved, not just looked up through
    // the case when listed.
    EXPECT_EQ(crm::get_task(db, t)->opt_int("party_id"), client);
    // A client given explicitly wins, even when it differs from the client of the case.
    EXPECT_EQ(
        crm::get_task(db, task(QStringLiteral("b"), { { "case_id", c }, { "party_id", other } }))->opt_int("party_id"),
        other);
    // An update without a client fills it in again from the case.
    crm::save_task(db, rec({ { "title", QStringLiteral("a") }, { "case_id", c } }), t);
    EXPECT_EQ(crm::get_task(db, t)->opt_int("party_id"), client);
}

TEST_F(CrmTasks, DoneAtFollowsTheStatus)
{
    const QString early = QStringLiteral("2000-01-01T00:00:00.000Z");
    const auto t = task(QStringLiteral("a"), { { "status", QStringLiteral("done") } });
    ASSERT_TRUE(done_at(t));
    // Writes an old moment straight into the table. A stamp made during the test could equal a new
    // one to the millisecond, and then keeping and renewing it would look the same.
    db.run("UPDATE crm_task SET done_at=? WHERE id=?", { early, t });
    // Saved again as done: the first moment stays.
    crm::save_task(db, rec({ { "title", QStringLiteral("a") }, { "status", QStringLiteral("done") } }), t);
    EXPECT_EQ(done_at(t), early);
    // Set to done: stamped anew.
    crm::set_task_status(db, t, QStringLiteral("done"));
    ASSERT_TRUE(done_at(t));
    EXPECT_NE(done_at(t), early);
    // Compares just the length, since the moment itself can't be predicted: 24 characters, with
    // milliseconds and the closing Z.
    EXPECT_EQ(done_at(t)->size(), early.size());
    crm::set_task_status(db, t, QStringLiteral("open"));
    // Leaving done clears the moment, here through set_task_status and below through save_task.
    EXPECT_EQ(done_at(t), std::nullopt);
    crm::set_task_status(db, t, QStringLiteral("done"));
    crm::save_task(db, rec({ { "title", QStringLiteral("a") }, { "status", QStringLiteral("in_progress") } }), t);
    EXPECT_EQ(done_at(t), std::nullopt);
    EXPECT_EQ(refusal([&] { crm::set_task_status(db, t, QStringLiteral("closed")); }),
        QStringLiteral("Неизвестный статус задачи."));
    // The refused status must leave the row as the last successful save set it.
    EXPECT_EQ(crm::get_task(db, t)->to_text("status"), QStringLiteral("in_progress"));
}

TEST_F(CrmTasks, UpdatesOfADeletedTaskAreRefusedAndTheMarkGoesWithIt)
{
    const auto t = task(QStringLiteral("a"));
    const auto kept = task(QStringLiteral("b"));
    EXPECT_EQ(crm::task_key(7), QStringLiteral("task7"));
    // Both tasks get a mark under their own key, so the checks below can tell a delete that
    // removes one mark from a delete that empties the table.
    for (auto id : { t, kept })
        db.run("INSERT INTO deadline_mark(key, notified) VALUES(?, '[7]')", { crm::task_key(id) });
    crm::delete_task(db, t);
    EXPECT_EQ(crm::get_task(db, t), std::nullopt);
    EXPECT_EQ(count("SELECT COUNT(*) FROM deadline_mark WHERE key=?", { crm::task_key(t) }), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM deadline_mark WHERE key=?", { crm::task_key(kept) }), 1);
    // Deleting an id that doesn't exist does nothing and raises no error, whereas saving or
    // changing the status of one is refused.
    crm::delete_task(db, 999); // silent

    EXPECT_EQ(refusal([&] {
        crm::save_task(db, rec({ { "title", QStringLiteral("a") } }), t);
    }),
        QStringLiteral("Задача уже удалена."));
    EXPECT_EQ(
        refusal([&] { crm::set_task_status(db, t, QStringLiteral("done")); }), QStringLiteral("Задача уже удалена."));
    // Only the kept task is left, so the refused save didn't insert the deleted one again.
    EXPECT_EQ(count("SELECT COUNT(*) FROM crm_task"), 1);
}

TEST_F(CrmTasks, ListOrderAndFilters)
{
    const auto client = party(QStringLiteral("Клиент"), true);
    const auto active = a_case(QStringLiteral("Активное"), client);
    // The earliest due date in this test belongs to a task of this archived case, so it would lead
    // the plain list if it weren't left out.
    const auto archived = a_case(QStringLiteral("Архивное"), client, std::nullopt, true);
    // Saved first although it belongs near the end, so the order of insertion can't pass for the
    // sorted order.
    task(QStringLiteral("undated high"), { { "priority", 2 } });
    task(QStringLiteral("done yesterday"),
        { { "status", QStringLiteral("done") }, { "due_date", QStringLiteral("2024-04-30") } });
    task(QStringLiteral("may low"), { { "priority", 0 }, { "due_date", QStringLiteral("2024-05-01") } });
    task(QStringLiteral("may high"), { { "priority", 2 }, { "due_date", QStringLiteral("2024-05-01") } });
    task(QStringLiteral("may normal a"), { { "due_date", QStringLiteral("2024-05-01") }, { "case_id", active } });
    task(QStringLiteral("may normal b"),
        { { "due_date", QStringLiteral("2024-05-01") }, { "status", QStringLiteral("in_progress") } });
    task(QStringLiteral("june"), { { "due_date", QStringLiteral("2024-06-01") }, { "party_id", client } });
    task(QStringLiteral("archived"), { { "due_date", QStringLiteral("2024-04-01") }, { "case_id", archived } });

    // Unfinished tasks come before finished ones, then earlier due dates, with undated tasks after
    // dated ones, then higher priority. Remaining ties keep the order of saving, as with "may
    // normal a" and "may normal b", even though one is open and the other in progress.
    EXPECT_EQ(titles(crm::list_tasks(db)),
        (std::vector<QString> {
            "may high", "may normal a", "may normal b", "may low", "june", "undated high", "done yesterday" }));
    // Asking for the archived case by its id does show its tasks; they are hidden only from the
    // wider lists.
    EXPECT_EQ(titles(crm::list_tasks(db, { .case_id = archived })), (std::vector<QString> { "archived" }));
    // The client's own tasks and those of the client's active cases.
    EXPECT_EQ(titles(crm::list_tasks(db, { .party_id = client })), (std::vector<QString> { "may normal a", "june" }));
    // The limit includes the day itself. Tasks in progress count as open, while undated ones drop
    // out because they have no date to compare.
    EXPECT_EQ(titles(crm::list_tasks(db, { .open_only = true, .due_until = QStringLiteral("2024-05-01") })),
        (std::vector<QString> { "may high", "may normal a", "may normal b", "may low" }));
    // The names of the case and the client come joined to the row, so a caller needs no second
    // lookup.
    const auto row = crm::list_tasks(db, { .case_id = active }).at(0);
    EXPECT_EQ(row.to_text("case_title"), QStringLiteral("Активное"));
    EXPECT_EQ(row.to_text("client_name"), QStringLiteral("Клиент"));
}

TEST_F(CrmTasks, MyTasksTodayAndTheWeek)
{
    const auto archived = a_case(QStringLiteral("Архивное"), std::nullopt, std::nullopt, true);
    // 6 May 2024 is a Monday, so the six days after it end on Sunday the 12th, and the 13th is the
    // first day outside.
    const QDate monday(2024, 5, 6);
    task(QStringLiteral("overdue"), { { "due_date", QStringLiteral("2024-05-01") } });
    task(
        QStringLiteral("today"), { { "due_date", QStringLiteral("2024-05-06") }, { "assignee", QStringLiteral("Я") } });
    task(QStringLiteral("sunday"), { { "due_date", QStringLiteral("2024-05-12") } });
    task(QStringLiteral("next monday"), { { "due_date", QStringLiteral("2024-05-13") } });
    task(QStringLiteral("assistant"),
        { { "due_date", QStringLiteral("2024-05-06") }, { "assignee", QStringLiteral("Пётр") } });
    task(QStringLiteral("undated"));
    task(QStringLiteral("closed"),
        { { "due_date", QStringLiteral("2024-05-06") }, { "status", QStringLiteral("cancelled") } });
    task(QStringLiteral("archived"), { { "due_date", QStringLiteral("2024-05-06") }, { "case_id", archived } });
    // Today's list also carries everything overdue. The task of another assignee, the undated one,
    // the cancelled one and the one in an archived case appear in neither list.
    EXPECT_EQ(titles(crm::my_tasks(db, monday)), (std::vector<QString> { "overdue", "today" }));
    EXPECT_EQ(titles(crm::my_tasks(db, monday, QStringLiteral("week"))),
        (std::vector<QString> { "overdue", "today", "sunday" }));
}

TEST(CrmTaskDue, ReadsTheStoredDateOrGivesNone)
{
    // Builds a record with nothing but the due date, as task_due reads just the row and needs no
    // database.
    const auto due = [](const DbValue& v) { return crm::task_due(rec({ { "due_date", v } })); };
    EXPECT_EQ(due(QStringLiteral("2024-05-01")), QDate(2024, 5, 1));
    EXPECT_EQ(due(DbValue()), std::nullopt);
    // An empty text is a different value from null, but both mean no date.
    EXPECT_EQ(due(QString()), std::nullopt);
    EXPECT_EQ(due(QStringLiteral("завтра")), std::nullopt);
    EXPECT_EQ(due(QStringLiteral("2024-05-01T10:00")), std::nullopt); // uncut
    // A record without the field at all also gives none rather than an error.
    EXPECT_EQ(crm::task_due({}), std::nullopt);
}
