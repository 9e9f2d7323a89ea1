#pragma once
// The persistent task queue: one row of task_queue per long piece of work.
// All state is in the table, so a task survives a restart and continues from
// its stored step. The queue has no thread, cache or lock of its own; every
// call goes to the shared database, whose lock makes each statement atomic.
#include "storage/database.h"
#include "util/error.h"
#include "util/json.h"

#include <QString>
#include <QStringList>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace verdolina::tasks {

namespace TaskStatus {
inline const QString QUEUED = QStringLiteral("queued");
inline const QString RUNNING = QStringLiteral("running");
inline const QString WAITING_INPUT = QStringLiteral("waiting_input");
inline const QString WAITING_NETWORK = QStringLiteral("waiting_network");
inline const QString WAITING_QUOTA = QStringLiteral("waiting_quota");
inline const QString DONE = QStringLiteral("done");
inline const QString FAILED = QStringLiteral("failed");
inline const QString CANCELLED = QStringLiteral("cancelled");
// Every unfinished state.
inline const QStringList ACTIVE = { QUEUED, RUNNING, WAITING_INPUT, WAITING_NETWORK, WAITING_QUOTA };
// The states continued automatically (resumable() adds waiting_quota by its own rule).
inline const QStringList RESUMABLE = { QUEUED, RUNNING, WAITING_NETWORK };
} // namespace TaskStatus

// A snapshot of one row; changing it changes nothing stored.
struct Task {
    std::int64_t id = 0;
    QString kind;
    util::Json payload = util::Json::object();
    std::optional<QString> step;
    QString status;
    std::int64_t attempts = 0;
    std::optional<QString> next_run_at;
    std::optional<QString> error;

    bool operator==(const Task&) const = default;
};

// No row has this id.
class TaskNotFound : public Error {
public:
    explicit TaskNotFound(std::int64_t id)
        : Error(QStringLiteral("task %1 not found").arg(id))
        , id_(id)
    {
    }
    std::int64_t id() const noexcept { return id_; }
    const char* type_name() const noexcept override { return "KeyError"; }

private:
    std::int64_t id_;
};

// The row of the id holds a task of another kind than the caller expects:
// the id is stale (kept across a restore, say) and names another task now.
class WrongTaskKind : public TaskNotFound {
public:
    using TaskNotFound::TaskNotFound;
};

// The fields an update sets, in the order they are named. Only the updatable
// fields exist here, so an unknown field cannot be named at all; a payload is
// written as JSON text when it is set, so a payload that cannot be written
// fails before anything is stored.
class TaskFields {
public:
    TaskFields& payload(const util::Json& value);
    TaskFields& step(const std::optional<QString>& value);
    TaskFields& status(const QString& value);
    TaskFields& attempts(std::int64_t value);
    TaskFields& next_run_at(const std::optional<QString>& value);
    TaskFields& error(const std::optional<QString>& value);

    const std::vector<std::pair<const char*, storage::DbValue>>& items() const { return items_; }

private:
    std::vector<std::pair<const char*, storage::DbValue>> items_;
};

struct RetryOptions {
    int max_attempts = 8;
    double base_delay = 5.0;
    double max_delay = 300.0;
    std::optional<double> retry_after = std::nullopt;
};

class TaskQueue {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    // `clock` stands in for the wall clock (tests); empty means the real one.
    explicit TaskQueue(storage::Database& db, Clock clock = {});

    std::int64_t enqueue(
        const QString& kind, const util::Json& payload, const std::optional<QString>& step = std::nullopt);
    // TaskNotFound when no row has the id.
    Task get(std::int64_t task_id) const;
    // Sets the fields and updated_at; an id without a row changes nothing.
    void update(std::int64_t task_id, const TaskFields& fields);
    // The same, only while the task is not cancelled: false when the row is
    // cancelled (or missing) and nothing was written. A cancel made on the
    // GUI thread between reading a task and writing it is never overwritten.
    bool update_unless_cancelled(std::int64_t task_id, const TaskFields& fields);
    // Reads the payload, overlays the members of `patch` (an object) and
    // writes it back, all in one transaction, so that writers of different
    // keys on different threads never drop each other's keys. Returns the
    // payload written; TaskNotFound when no row has the id, WrongTaskKind
    // (nothing written) when the row is not of `kind`.
    util::Json patch_payload(std::int64_t task_id, const QString& kind, const util::Json& patch);
    // Tasks in id order, filtered by status and kind when those are given
    // (an empty list or kind means no filter).
    std::vector<Task> list(const QStringList& statuses = {}, const QString& kind = {}) const;
    // What to continue now: queued, running and waiting_network tasks that
    // are due or have no next-run time, and waiting_quota tasks whose
    // next-run time is set and due.
    std::vector<Task> resumable(std::optional<std::chrono::system_clock::time_point> now = std::nullopt) const;
    // The wait for the service's usage limit; returns "waiting_quota".
    // Neither wait is written over a cancel: a cancelled task stays so and
    // "cancelled" is returned.
    QString wait_quota(std::int64_t task_id, std::optional<double> retry_after = std::nullopt);
    // One more failed attempt: waiting_network with back-off, or failed past
    // the limit; returns the new status.
    QString schedule_retry(std::int64_t task_id, const QString& error, const RetryOptions& options = {});
    // Sets the status alone to cancelled, whatever it was; a missing row
    // changes nothing, a row of another kind than `kind` raises WrongTaskKind
    // and changes nothing.
    void cancel(std::int64_t task_id, const QString& kind);
    bool is_cancelled(std::int64_t task_id) const;

    storage::Database& db() const { return db_; }
    std::chrono::system_clock::time_point now() const;

private:
    storage::Database& db_;
    Clock clock_;
};

// UTC time as "YYYY-MM-DDTHH:MM:SS.ffffffZ"; every such text has the same
// width, so comparing texts orders times.
QString iso_time(std::chrono::system_clock::time_point t);

// A service-suggested wait made safe for time arithmetic: none, NaN or a
// negative value count as 0, a huge one is bounded.
double clamp_wait(std::optional<double> seconds);

} // namespace verdolina::tasks
