/*
 * Drives a task queue over a real table, with a clock that the tests move by hand, so stored times
 * can be compared exactly. Tasks are enqueued, pushed through updates, retries, quota waits and
 * cancellation, then read back whole to show which columns a call changed and which it left. Two
 * rules run through the tests: "cancelled" is not overwritten by the conditional writers, and a
 * task becomes resumable only when its status and its next run time both allow it.
 */
#include "task_fixtures.h"
#include "tasks/queue.h"

#include <gtest/gtest.h>

using namespace verdolina;
using namespace verdolina::tasks;
namespace vt = verdolina::testing;
using std::chrono::seconds;

namespace {

// GoogleTest builds a new fixture for each test, so tasks do not carry over from one test to
// another, but those made in a loop within one test do add up.
class Queue : public ::testing::Test {
protected:
    vt::TaskDb t;
    vt::ManualClock clock;
    // Must stay below t and clock: members are initialised in declaration order, and this one uses
    // both. It is also destroyed first, before the database and clock it works with.
    TaskQueue q { *t.db, clock.fn() };

    // Uses the queue's own time format, so an expected time can be compared as text. It counts
    // from the clock's present value, so call it before advancing the clock if the earlier moment
    // is meant.
    QString at(std::chrono::seconds from_now) const { return iso_time(clock.now + from_now); }
    // Reads a column past the Task type, for values that Task does not show. The column name is
    // pasted into the SQL, so pass a literal; the row must exist, as the result is dereferenced at
    // once. SQL NULL comes back as "<null>".
    QString raw(std::int64_t id, const char* column)
    {
        return t.db->query_one(std::string("SELECT ") + column + " FROM task_queue WHERE id=?", { id })
            ->opt_text(column)
            .value_or("<null>");
    }
};

TEST_F(Queue, NewTaskReadsBackAsQueuedWithItsPayload)
{
    const auto payload = util::Json::parse(R"({"folder": "Дело №5", "n": [1, 2]})");
    const auto id = q.enqueue("folder_analysis", payload, QStringLiteral("scan"));
    // The Task fields are, in order: id, kind, payload, step, status, attempts, next run time and
    // error. A new task starts with 0 attempts and neither a time nor an error.
    EXPECT_EQ(q.get(id), (Task { id, "folder_analysis", payload, QStringLiteral("scan"), "queued", 0, {}, {} }));
    EXPECT_EQ(raw(id, "payload_json"), R"({"folder": "Дело №5", "n": [1, 2]})");
    EXPECT_EQ(q.get(q.enqueue("x", util::Json::object())).step, std::nullopt);

    t.db->run("UPDATE task_queue SET payload_json='' WHERE id=?", { id });
    EXPECT_EQ(q.get(id).payload, util::Json::object());
    // A stored JSON null is a value of its own and stays null; it is not turned into an empty
    // object.
    t.db->run("UPDATE task_queue SET payload_json='null' WHERE id=?", { id });
    EXPECT_TRUE(q.get(id).payload.is_null());
    // Broken text is not replaced by a default: reading the task throws.
    t.db->run("UPDATE task_queue SET payload_json='{bad' WHERE id=?", { id });
    EXPECT_THROW(q.get(id), nlohmann::json::parse_error);
}

TEST_F(Queue, MissingRows)
{
    // A try block instead of EXPECT_THROW, because the id carried by the exception is checked as
    // well.
    try {
        q.get(77);
        FAIL();
    } catch (const TaskNotFound& e) {
        EXPECT_EQ(e.id(), 77);
    }
    EXPECT_THROW(q.schedule_retry(77, "network"), TaskNotFound);
    // Unlike get and schedule_retry, these calls accept an unknown id quietly. wait_quota even
    // returns "waiting_quota", so its result does not prove that a row exists; the empty list at
    // the end shows that none was created.
    q.update(77, TaskFields().status("done"));
    q.cancel(77, "k");
    EXPECT_FALSE(q.is_cancelled(77));
    EXPECT_EQ(q.wait_quota(77, 5.0), "waiting_quota");
    EXPECT_TRUE(q.list().empty());
}

TEST_F(Queue, UpdateWritesTheGivenFieldsAndTheTime)
{
    const auto id = q.enqueue("k", { { "a", 1 } });
    const QString created_update = raw(id, "updated_at");
    clock.advance(seconds(3));
    // The status is free text to update, which does not compare it with a list of known names. The
    // step is not set here and so stays empty.
    q.update(id, TaskFields().error("x").next_run_at(at(seconds(5))).status("anything at all").attempts(4));
    EXPECT_EQ(q.get(id), (Task { id, "k", { { "a", 1 } }, {}, "anything at all", 4, at(seconds(5)), "x" }));
    EXPECT_EQ(raw(id, "updated_at"), iso_time(clock.now));
    EXPECT_NE(raw(id, "updated_at"), created_update);

    clock.advance(seconds(1));
    // An empty set of fields still stamps updated_at. The clock has moved 3 + 1 seconds by now,
    // hence the 04 in the expected time.
    q.update(id, TaskFields());
    EXPECT_EQ(raw(id, "updated_at"), "2024-05-20T09:00:04.000250Z");
    // Setting a field to nullopt clears it, whereas a field not mentioned keeps its value, as
    // status and attempts do here. The payload is replaced, not merged: "a" is gone.
    q.update(id, TaskFields().error(std::nullopt).next_run_at(std::nullopt).payload({ { "b", "в" } }).step("s"));
    EXPECT_EQ(q.get(id), (Task { id, "k", { { "b", "в" } }, "s", "anything at all", 4, {}, {} }));
}

TEST_F(Queue, ConditionalUpdateLeavesACancelledTaskAlone)
{
    const auto id = q.enqueue("k", util::Json::object());
    EXPECT_TRUE(q.update_unless_cancelled(id, TaskFields().status("running").step("a")));
    q.cancel(id, "k");
    EXPECT_FALSE(q.update_unless_cancelled(id, TaskFields().status("running").step("b")));
    EXPECT_EQ(q.get(id).status, "cancelled");
    EXPECT_EQ(q.get(id).step, "a");
    // False is also the answer for a missing row, so it does not by itself mean "cancelled".
    EXPECT_FALSE(q.update_unless_cancelled(999, TaskFields().status("running")));

    // Neither wait moves a task out of "cancelled", nor the failure past the limit.
    const Task before = q.get(id);
    EXPECT_EQ(q.schedule_retry(id, "network"), "cancelled");
    // With a limit of 0 the first failure would normally give "failed"; cancellation takes
    // precedence.
    EXPECT_EQ(q.schedule_retry(id, "network", RetryOptions { .max_attempts = 0 }), "cancelled");
    EXPECT_EQ(q.wait_quota(id, 5.0), "cancelled");
    EXPECT_EQ(q.get(id), before);
}

TEST_F(Queue, ListFiltersByStatusAndKind)
{
    const auto a = q.enqueue("transcription", util::Json::object());
    const auto b = q.enqueue("folder_analysis", util::Json::object());
    const auto c = q.enqueue("transcription", util::Json::object());
    q.update(a, TaskFields().status("failed"));
    q.update(b, TaskFields().status("failed"));
    auto ids = [](const std::vector<Task>& ts) {
        std::vector<std::int64_t> out;
        for (const auto& t : ts)
            out.push_back(t.id);
        return out;
    };
    EXPECT_EQ(ids(q.list()), (std::vector<std::int64_t> { a, b, c }));
    EXPECT_EQ(ids(q.list({}, "")), (std::vector<std::int64_t> { a, b, c }));
    // Status and kind must both match, while several statuses in the list are alternatives.
    EXPECT_EQ(ids(q.list({ "failed" }, "transcription")), (std::vector<std::int64_t> { a }));
    EXPECT_EQ(ids(q.list({ "queued", "failed" })), (std::vector<std::int64_t> { a, b, c }));
    EXPECT_EQ(ids(q.list({}, "folder_analysis")), (std::vector<std::int64_t> { b }));
}

TEST_F(Queue, ResumableChoosesDueTasks)
{
    struct Row {
        const char* status;
        std::optional<int> next_in; // seconds from now; none = no time
        bool chosen;
    };
    // Without a time, "queued" and "running" are due at once but "waiting_quota" is not. A time
    // equal to now counts as due. A past time does not revive a failed task.
    const Row rows[] = {
        { "queued", {}, true },
        { "running", {}, true },
        { "waiting_network", -1, true },
        { "waiting_network", 0, true },
        { "waiting_network", 30, false },
        { "queued", 30, false },
        { "waiting_quota", {}, false },
        { "waiting_quota", 0, true },
        { "waiting_quota", 1, false },
        { "waiting_input", {}, false },
        { "done", {}, false },
        { "failed", -5, false },
        { "cancelled", {}, false },
    };
    std::vector<std::int64_t> expected;
    for (const auto& r : rows) {
        const auto id = q.enqueue("k", util::Json::object());
        q.update(id,
            TaskFields().status(r.status).next_run_at(
                r.next_in ? std::optional(at(seconds(*r.next_in))) : std::nullopt));
        if (r.chosen)
            expected.push_back(id);
    }
    std::vector<std::int64_t> got;
    for (const auto& task : q.resumable())
        got.push_back(task.id);
    EXPECT_EQ(got, expected);
    // A minute later three more rows are due: the two set to 30 seconds and the quota wait of 1
    // second.
    EXPECT_EQ(q.resumable(clock.now + seconds(60)).size(), expected.size() + 3);
}

TEST_F(Queue, NetworkRetryBacksOffThenFails)
{
    const auto id = q.enqueue("k", util::Json::object());
    // The wait doubles from 5 seconds and is capped at 300, since the seventh would be 320. The
    // clock stands still, so each time is counted from the same moment.
    for (int wait : { 5, 10, 20, 40, 80, 160, 300, 300 }) {
        EXPECT_EQ(q.schedule_retry(id, "network"), "waiting_network");
        EXPECT_EQ(q.get(id).next_run_at, at(seconds(wait)));
    }
    const QString last_wait = *q.get(id).next_run_at;
    // The ninth failure exceeds the default limit of 8. The attempt is counted and the error
    // replaced, but the last retry time stays in the row.
    EXPECT_EQ(q.schedule_retry(id, "upstream_error"), "failed");
    EXPECT_EQ(q.get(id), (Task { id, "k", util::Json::object(), {}, "failed", 9, last_wait, "upstream_error" }));

    // Stored attempts already at the limit: the next failure fails the task.
    const auto full = q.enqueue("k", util::Json::object());
    q.update(full, TaskFields().attempts(3));
    // This failure is number 4 against a limit of 3. A limit of n therefore allows n waits before
    // the task fails.
    EXPECT_EQ(q.schedule_retry(full, "network", { .max_attempts = 3 }), "failed");
}

TEST_F(Queue, RetryAfterOnlyLengthensTheWaitAndIsBounded)
{
    struct Row {
        std::optional<double> retry_after;
        std::chrono::seconds wait;
    };
    // The longer of the service's time and the 5-second first step wins, so 600 is kept and 2
    // becomes 5. NaN and negative values count as no request, and 30 days is the ceiling.
    const Row rows[] = {
        { 600.0, seconds(600) }, { 2.0, seconds(5) }, { 0.0, seconds(5) }, { -50.0, seconds(5) },
        { std::nan(""), seconds(5) }, { 1e300, seconds(30 * 86400) }, // bounded: no overflow of the clock arithmetic
    };
    for (const auto& r : rows) {
        // A fresh task per row keeps the backoff at its first step.
        const auto id = q.enqueue("k", util::Json::object());
        EXPECT_EQ(q.schedule_retry(id, "rate_limited", { .retry_after = r.retry_after }), "waiting_network");
        EXPECT_EQ(q.get(id).next_run_at, at(r.wait)) << r.retry_after.value_or(-1);
    }
    const auto id = q.enqueue("k", util::Json::object());
    // Doubling 5 seconds thousands of times would overflow, so the cap must hold for large counts
    // too. The huge limit below keeps the task from failing first.
    q.update(id, TaskFields().attempts(5000));
    EXPECT_EQ(q.schedule_retry(id, "network", { .max_attempts = 1 << 30 }), "waiting_network");
    EXPECT_EQ(q.get(id).next_run_at, at(seconds(300)));
}

TEST_F(Queue, QuotaWaitUntilTheServicesTime)
{
    for (std::optional<double> none : { std::optional<double>(), std::optional(0.0), std::optional(-3.0) }) {
        const auto id = q.enqueue("k", util::Json::object());
        q.update(id, TaskFields().attempts(3).status("running"));
        EXPECT_EQ(q.wait_quota(id, none), "waiting_quota");
        // A quota wait resets the attempts from 3 to 0, so it does not use up the network retries.
        // Zero and negative delays are stored as no time.
        EXPECT_EQ(q.get(id), (Task { id, "k", util::Json::object(), {}, "waiting_quota", 0, {}, "quota_exceeded" }));
    }
    const auto id = q.enqueue("k", util::Json::object());
    q.update(id, TaskFields().status("running"));
    q.wait_quota(id, 120.0);
    EXPECT_EQ(q.get(id).next_run_at, at(seconds(120)));
    EXPECT_TRUE(q.resumable(clock.now + seconds(119)).empty()) << "no quota wait without a time is ever chosen";
    // The size is asserted first because the next line indexes the result. The three tasks from
    // the loop are still waiting, yet only the one with a time appears.
    ASSERT_EQ(q.resumable(clock.now + seconds(120)).size(), 1u);
    EXPECT_EQ(q.resumable(clock.now + seconds(120))[0].id, id);

    q.wait_quota(id, 1e300);
    EXPECT_EQ(q.get(id).next_run_at, at(seconds(30 * 86400)));
}

// An id kept from before a restore names another task now: the writers that
// name the kind they follow leave that task alone.
TEST_F(Queue, PatchAndCancelRefuseATaskOfAnotherKind)
{
    const auto id = q.enqueue("folder_analysis", { { "case_id", 5 } }, "map");
    q.update(id, TaskFields().status("done"));
    const Task before = q.get(id);
    EXPECT_THROW(q.patch_payload(id, "transcription", { { "case_id", nullptr } }), WrongTaskKind);
    EXPECT_THROW(q.cancel(id, "transcription"), WrongTaskKind);
    // Comparing the whole task shows that the refused calls changed none of its fields.
    EXPECT_EQ(q.get(id), before);

    // The patch is merged into the stored payload and the merged result is returned, so case_id
    // survives.
    EXPECT_EQ(q.patch_payload(id, "folder_analysis", { { "b", 1 } }), (util::Json { { "case_id", 5 }, { "b", 1 } }));
    EXPECT_THROW(q.patch_payload(78, "folder_analysis", util::Json::object()), TaskNotFound);
}

TEST_F(Queue, CancelAndTimes)
{
    const auto id = q.enqueue("k", util::Json::object());
    q.update(id, TaskFields().status("done").step("done").attempts(2).error("e"));
    // Even a finished task can be cancelled. Only the status changes; step, attempts and error
    // remain.
    q.cancel(id, "k");
    EXPECT_EQ(q.get(id), (Task { id, "k", util::Json::object(), "done", "cancelled", 2, {}, "e" }));
    EXPECT_TRUE(q.is_cancelled(id));
    // Microseconds are padded to six digits, so 7 becomes .000007 and the times have a fixed
    // width.
    EXPECT_EQ(iso_time(std::chrono::sys_days { std::chrono::year { 2024 } / 1 / 2 } + std::chrono::microseconds(7)),
        "2024-01-02T00:00:00.000007Z");
}

} // namespace
