/*
 * Stores tasks as rows of the task_queue table and moves them between states. Reads go through
 * get, which turns a full row into a Task; writes collect columns in a TaskFields, which
 * update_statement turns into one parameterized UPDATE that also stamps updated_at. wait_quota and
 * schedule_retry write through update_unless_cancelled, so a cancelled task stays cancelled, while
 * cancel and patch_payload write unconditionally inside a transaction. The next_run_at text they
 * store is what resumable later compares with the current time.
 */
#include "tasks/queue.h"

#include "api/errors.h"

#include <algorithm>
#include <cmath>

namespace verdolina::tasks {

using storage::DbParams;
using storage::DbRow;
using util::Json;

namespace {

// Needs a row with all the columns read here, so the partial SELECTs in list, cancel and
// is_cancelled cannot feed it.
Task task_from_row(const DbRow& row)
{
    Task t;
    t.id = row.to_int("id");
    t.kind = row.to_text("kind");
    const auto raw = row.opt_text("payload_json");
    t.payload = util::parse(raw && !raw->isEmpty() ? *raw : QStringLiteral("{}"));
    t.step = row.opt_text("step");
    t.status = row.to_text("status");
    t.attempts = row.to_int("attempts");
    t.next_run_at = row.opt_text("next_run_at");
    t.error = row.opt_text("error");
    return t;
}

} // namespace

// UTC text of fixed width for four-digit years, so comparing two results as strings orders them by
// time; resumable relies on this. 1.5 s after the epoch gives 1970-01-01T00:00:01.500000Z.
QString iso_time(std::chrono::system_clock::time_point t)
{
    using namespace std::chrono;
    // Rounding down, not toward zero, keeps the time of day non-negative before 1970: -1 µs falls
    // on 1969-12-31 at 23:59:59.999999.
    const auto us = floor<microseconds>(t);
    const auto day = floor<days>(us);
    const year_month_day ymd { day };
    const hh_mm_ss hms { us - day };
    return QString::asprintf("%04d-%02u-%02uT%02d:%02d:%02d.%06dZ", static_cast<int>(ymd.year()),
        static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()), static_cast<int>(hms.hours().count()),
        static_cast<int>(hms.minutes().count()), static_cast<int>(hms.seconds().count()),
        static_cast<int>(hms.subseconds().count()));
}

double clamp_wait(std::optional<double> seconds)
{
    // NaN needs its own test: it compares false with everything, so it would pass both the sign
    // check and std::min.
    if (!seconds || std::isnan(*seconds) || *seconds < 0)
        return 0.0;
    // The service client's bound on retry_after: adding a wait to a clock
    // never overflows.
    return std::min(*seconds, api::kMaxRetryAfter);
}

// Each setter appends a column and returns the object for chaining. A column that is not set stays
// out of the UPDATE and keeps its stored value.
TaskFields& TaskFields::payload(const Json& value)
{
    items_.emplace_back("payload_json", util::dumps(value));
    return *this;
}

TaskFields& TaskFields::step(const std::optional<QString>& value)
{
    items_.emplace_back("step", value);
    return *this;
}

TaskFields& TaskFields::status(const QString& value)
{
    items_.emplace_back("status", value);
    return *this;
}

TaskFields& TaskFields::attempts(std::int64_t value)
{
    items_.emplace_back("attempts", value);
    return *this;
}

TaskFields& TaskFields::next_run_at(const std::optional<QString>& value)
{
    items_.emplace_back("next_run_at", value);
    return *this;
}

TaskFields& TaskFields::error(const std::optional<QString>& value)
{
    items_.emplace_back("error", value);
    return *this;
}

TaskQueue::TaskQueue(storage::Database& db, Clock clock)
    : db_(db)
    , clock_(std::move(clock))
{
}

std::chrono::system_clock::time_point TaskQueue::now() const
{
    return clock_ ? clock_() : std::chrono::system_clock::now();
}

std::int64_t TaskQueue::enqueue(const QString& kind, const Json& payload, const std::optional<QString>& step)
{
    return db_.insert("INSERT INTO task_queue(kind, payload_json, step, status) VALUES(?,?,?,?)",
        { kind, util::dumps(payload), step, TaskStatus::QUEUED });
}

Task TaskQueue::get(std::int64_t task_id) const
{
    auto row = db_.query_one("SELECT * FROM task_queue WHERE id=?", { task_id });
    if (!row)
        throw TaskNotFound(task_id);
    return task_from_row(*row);
}

namespace {

// Column names go into the SQL text and values are bound, so params must be pushed in the order of
// the placeholders. With status alone the result is "UPDATE task_queue SET status=?, updated_at=?
// WHERE id=?". The closing updated_at also keeps the statement valid when no field is set.
std::pair<std::string, DbParams> update_statement(
    const TaskFields& fields, const QString& updated_at, std::int64_t task_id, bool unless_cancelled)
{
    std::string sql = "UPDATE task_queue SET ";
    DbParams params;
    for (const auto& [column, value] : fields.items()) {
        sql += column;
        sql += "=?, ";
        params.push_back(value);
    }
    sql += "updated_at=? WHERE id=?";
    params.push_back(updated_at);
    params.push_back(task_id);
    // Testing the status in the same statement as the write leaves no gap in which a cancel could
    // be overwritten.
    if (unless_cancelled) {
        sql += " AND status<>?";
        params.push_back(TaskStatus::CANCELLED);
    }
    return { std::move(sql), std::move(params) };
}

} // namespace

void TaskQueue::update(std::int64_t task_id, const TaskFields& fields)
{
    auto [sql, params] = update_statement(fields, iso_time(now()), task_id, false);
    db_.run(sql, params);
}

// False covers both a cancelled task and an id with no row.
bool TaskQueue::update_unless_cancelled(std::int64_t task_id, const TaskFields& fields)
{
    auto [sql, params] = update_statement(fields, iso_time(now()), task_id, true);
    return db_.run(sql, params) > 0;
}

// Read, merge and write share one transaction. The merge is shallow: {"a":1,"b":{"x":1}} patched
// with {"b":{"y":2}} becomes {"a":1,"b":{"y":2}}, and a null in the patch is stored as null rather
// than removing the key.
util::Json TaskQueue::patch_payload(std::int64_t task_id, const QString& kind, const util::Json& patch)
{
    return db_.transaction([&](storage::DbConnection&) {
        Task t = get(task_id);
        if (t.kind != kind)
            throw WrongTaskKind(task_id);
        if (!t.payload.is_object())
            t.payload = util::Json::object();
        for (auto it = patch.begin(); it != patch.end(); ++it)
            t.payload[it.key()] = it.value();
        update(task_id, TaskFields().payload(t.payload));
        return t.payload;
    });
}

// An empty filter lets everything through. The light query is filtered first, so payloads are
// parsed for matching tasks alone.
std::vector<Task> TaskQueue::list(const QStringList& statuses, const QString& kind) const
{
    std::vector<Task> out;
    for (const auto& row : db_.query("SELECT id, status, kind FROM task_queue ORDER BY id")) {
        if (!statuses.isEmpty() && !statuses.contains(row.to_text("status")))
            continue;
        if (!kind.isEmpty() && row.to_text("kind") != kind)
            continue;
        out.push_back(get(row.to_int("id")));
    }
    return out;
}

std::vector<Task> TaskQueue::resumable(std::optional<std::chrono::system_clock::time_point> now_opt) const
{
    const QString now_s = iso_time(now_opt ? *now_opt : now());
    std::vector<Task> out;
    for (auto& t : list(TaskStatus::RESUMABLE + QStringList { TaskStatus::WAITING_QUOTA })) {
        const bool has_time = t.next_run_at && !t.next_run_at->isEmpty();
        const bool due = has_time && *t.next_run_at <= now_s;
        // Without a time, a task waiting for quota is left out, while the other resumable statuses
        // are ready at once.
        if (t.status == TaskStatus::WAITING_QUOTA ? due : (!has_time || due))
            out.push_back(std::move(t));
    }
    return out;
}

QString TaskQueue::wait_quota(std::int64_t task_id, std::optional<double> retry_after)
{
    const double wait = clamp_wait(retry_after);
    std::optional<QString> next;
    // A missing or zero wait stores no time, so resumable will not return the task.
    if (wait != 0.0)
        next = iso_time(now() + std::chrono::microseconds(std::llround(wait * 1e6)));
    // The attempts reset keeps quota waits from using up the retries of schedule_retry. The extra
    // is_cancelled call separates a cancelled task from a missing row, which still yields
    // WAITING_QUOTA.
    if (!update_unless_cancelled(task_id,
            TaskFields()
                .status(TaskStatus::WAITING_QUOTA)
                .error(QStringLiteral("quota_exceeded"))
                .attempts(0)
                .next_run_at(next))
        && is_cancelled(task_id))
        return TaskStatus::CANCELLED;
    return TaskStatus::WAITING_QUOTA;
}

QString TaskQueue::schedule_retry(std::int64_t task_id, const QString& error, const RetryOptions& options)
{
    const Task t = get(task_id);
    const std::int64_t attempts = t.attempts + 1;
    // With max_attempts 3, failures one to three are rescheduled and the fourth stores FAILED with
    // attempts 4.
    if (attempts > options.max_attempts) {
        if (!update_unless_cancelled(task_id, TaskFields().status(TaskStatus::FAILED).error(error).attempts(attempts)))
            return TaskStatus::CANCELLED;
        return TaskStatus::FAILED;
    }
    // The delay doubles from base_delay: a base of 2 and a maximum of 60 give 2, 4, 8, 16, 32,
    // then 60.
    const double backoff = std::min(options.max_delay, options.base_delay * std::pow(2.0, double(attempts - 1)));
    // retry_after only lengthens the wait; the whole wait stays bounded.
    const double delay = clamp_wait(std::max(clamp_wait(options.retry_after), backoff));
    const auto next = now() + std::chrono::microseconds(std::llround(delay * 1e6));
    if (!update_unless_cancelled(task_id,
            TaskFields()
                .status(TaskStatus::WAITING_NETWORK)
                .error(error)
                .attempts(attempts)
                .next_run_at(iso_time(next))))
        return TaskStatus::CANCELLED;
    return TaskStatus::WAITING_NETWORK;
}

// An unknown id is ignored here, whereas patch_payload throws. The kind is checked before the
// write, so a mismatch changes nothing.
void TaskQueue::cancel(std::int64_t task_id, const QString& kind)
{
    db_.transaction([&](storage::DbConnection&) {
        auto row = db_.query_one("SELECT kind FROM task_queue WHERE id=?", { task_id });
        if (!row)
            return;
        if (row->to_text("kind") != kind)
            throw WrongTaskKind(task_id);
        update(task_id, TaskFields().status(TaskStatus::CANCELLED));
    });
}

bool TaskQueue::is_cancelled(std::int64_t task_id) const
{
    auto row = db_.query_one("SELECT status FROM task_queue WHERE id=?", { task_id });
    return row && row->opt_text("status") == TaskStatus::CANCELLED;
}

} // namespace verdolina::tasks
