#pragma once
// The base of every task runner. A task runs step after step; a step is a
// member function `_step_<name>` registered by name, which reads the payload,
// saves what it produced and returns the next step's name, PAUSE or DONE.
// Every outcome and every failure of a step becomes the task's next stored
// status here, and progress is reported as ProgressEvent values. The runner
// keeps no state of its own per task: the row is read again before every
// step, so a task continues from its stored step after a restart.
//
// run, resume_all and the steps are blocking calls made off the GUI thread
// (on the bridge's I/O executor); cancel is called on the GUI thread.
#include "tasks/queue.h"
#include "util/error.h"
#include "util/json.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <stop_token>
#include <vector>

namespace verdolina::tasks {

// Step results.
inline const QString PAUSE = QStringLiteral("__pause__");
inline const QString DONE = QStringLiteral("__done__");

struct ProgressEvent {
    std::int64_t task_id = 0;
    QString stage;
    QString label;
    double stage_percent = 0.0;
    double percent = 0.0;
    QString status;
    std::optional<QString> message;

    bool operator==(const ProgressEvent&) const = default;
};

// Raised by a step to fail its task with a code for the user.
class TaskFailure : public Error {
public:
    explicit TaskFailure(const QString& code, const QString& message = {})
        : Error(message.isEmpty() ? code : message)
        , code_(code)
    {
    }
    const QString& code() const noexcept { return code_; }
    const char* type_name() const noexcept override { return "TaskFailure"; }

private:
    QString code_;
};

// A stored step name that the runner has no step for.
class UnknownStep : public Error {
public:
    explicit UnknownStep(const QString& step)
        : Error(QStringLiteral("no step ") + step)
    {
    }
    const char* type_name() const noexcept override { return "UnknownStep"; }
};

// What each task kind sets for itself.
struct RunnerTraits {
    QString kind;
    QStringList stages; // in order; by convention the last is "done"
    std::map<QString, QString> stage_labels;
    std::map<QString, double> weights; // a stage without an entry weighs 0
    QString first_step;
    int network_max_attempts = 8;
};

class StepRunner {
public:
    using ProgressFn = std::function<void(const ProgressEvent&)>;
    using StepFn = std::function<QString(std::int64_t task_id, const util::Json& payload)>;

    StepRunner(storage::Database& db, ProgressFn on_progress, RunnerTraits traits, TaskQueue::Clock clock = {});
    virtual ~StepRunner() = default;
    StepRunner(const StepRunner&) = delete;
    StepRunner& operator=(const StepRunner&) = delete;

    const QString& kind() const { return traits_.kind; }
    const RunnerTraits& traits() const { return traits_; }

    // Runs the stored task from its stored step until it settles and returns
    // the row as stored then. A failure inside a step is recorded on the task;
    // errors of the queue itself (TaskNotFound, the database) reach the caller.
    // `stop` (shutdown) cuts the running step and its waits short: the run
    // then ends with api::Cancelled and the row stays as it was, to continue
    // from the same step at the next start.
    Task run(std::int64_t task_id, std::stop_token stop = {});
    // Runs, one after another in id order, this kind's tasks that resumable()
    // lists, and returns their settled rows.
    virtual std::vector<Task> resume_all(std::stop_token stop = {});
    // Queues a failed task again at the step where it stopped, its attempts,
    // next run and error cleared, and reports it queued at once (mirrors
    // and screens say so before it runs); false, nothing written, unless the
    // task is failed.
    bool requeue(std::int64_t task_id);
    // Marks the task cancelled and reports it at once; a step already running
    // is asked to stop through its token, and run then settles the task as
    // cancelled.
    void cancel(std::int64_t task_id);
    // The stop token of the task's current run, for the step to hand to the
    // service calls and waits it makes; a token that never stops outside a run.
    std::stop_token stop_token(std::int64_t task_id) const;

    storage::Database& db;
    TaskQueue queue;
    ProgressFn on_progress;

protected:
    void register_step(const QString& name, StepFn fn);
    template<class Derived>
    void register_step(const QString& name, QString (Derived::*step)(std::int64_t, const util::Json&))
    {
        auto* self = static_cast<Derived*>(this);
        register_step(name, [self, step](std::int64_t id, const util::Json& p) { return (self->*step)(id, p); });
    }

    // One progress event for the task; an error of the callback is logged and
    // goes no further.
    void _emit(std::int64_t task_id, const QString& stage, double stage_percent, const QString& status,
        const std::optional<QString>& message = std::nullopt);
    // Reports a status already written and returns the fresh row.
    Task _settle(std::int64_t task_id, const QString& step, const QString& status,
        const std::optional<QString>& message = std::nullopt, double percent = 0.0, bool report = true);
    // The failure policy for an error raised by a step.
    virtual Task _fail(std::int64_t task_id, const QString& step, const std::exception_ptr& error);
    // Mirrors a task's status elsewhere; empty here.
    virtual void _on_status(std::int64_t task_id, const QString& status);
    // Sends the task back to the pre-send preview with `leak_text` shown.
    virtual Task _on_leak(std::int64_t task_id, const QString& leak_text);

    // Marks `step` as the settled outcome when a write found the task
    // cancelled: no event, the cancel already sent one. Every outcome write
    // is made with update_unless_cancelled and ends here when that finds the
    // task cancelled.
    Task settle_cancelled(std::int64_t task_id, const QString& step);

private:
    // Reports the status a queue wait wrote, or the cancel it found.
    Task settle_wait(std::int64_t task_id, const QString& step, const QString& status, const QString& message);
    Task fail_with(std::int64_t task_id, const QString& step, const QString& code,
        const std::optional<QString>& message, bool log);

    class RunStop;

    RunnerTraits traits_;
    std::map<QString, StepFn> steps_;
    mutable std::mutex stops_mutex_;
    std::map<std::int64_t, std::stop_source> stops_; // of the tasks in run
};

} // namespace verdolina::tasks
