/*
 * Drives a stored task through its registered steps: run reads the row, calls the step it names,
 * stores the outcome and loops until a status ends the run. Outcome writes go through
 * update_unless_cancelled, so a cancel made on another thread wins over the result of a step. The
 * stop sources in stops_, guarded by stops_mutex_, let cancel reach a step that is still working.
 * Errors thrown by a step go to _fail, which turns them into a retry, a quota wait, a preview
 * pause or a failure. Steps have to be registered before run looks them up.
 */
#include "tasks/runner.h"

#include "anon/leaks.h"
#include "api/errors.h"
#include "logs/log.h"
#include "util/text.h"

#include <functional>

namespace verdolina::tasks {

StepRunner::StepRunner(storage::Database& db_, ProgressFn on_progress_, RunnerTraits traits, TaskQueue::Clock clock)
    : db(db_)
    , queue(db_, std::move(clock))
    , on_progress(std::move(on_progress_))
    , traits_(std::move(traits))
{
}

void StepRunner::register_step(const QString& name, StepFn fn)
{
    steps_[name] = std::move(fn);
}

// The stop source of one run, fed by the caller's token and by cancel, for
// the length of the run.
class StepRunner::RunStop {
public:
    RunStop(StepRunner& runner, std::int64_t task_id, std::stop_token outer)
        : runner_(runner)
        , task_id_(task_id)
    {
        std::lock_guard lock(runner_.stops_mutex_);
        // Copies of a stop_source share one stop state, so a request that cancel makes on the map
        // entry is seen through source_.
        source_ = runner_.stops_[task_id_];
        // If the outer token has already been stopped, the callback fires inside this call, and
        // run sees the request before its first step.
        forward_.emplace(std::move(outer), [source = source_]() mutable { source.request_stop(); });
    }
    ~RunStop()
    {
        // Destroying the callback waits for it if it is running on another thread; that wait is
        // over before the mutex is taken.
        forward_.reset();
        std::lock_guard lock(runner_.stops_mutex_);
        runner_.stops_.erase(task_id_);
    }
    RunStop(const RunStop&) = delete;
    RunStop& operator=(const RunStop&) = delete;
    bool requested() const { return source_.stop_requested(); }

private:
    StepRunner& runner_;
    std::int64_t task_id_;
    std::stop_source source_;
    std::optional<std::stop_callback<std::function<void()>>> forward_;
};

std::stop_token StepRunner::stop_token(std::int64_t task_id) const
{
    std::lock_guard lock(stops_mutex_);
    auto it = stops_.find(task_id);
    return it == stops_.end() ? std::stop_token() : it->second.get_token();
}

// Each pass handles one step. A step returning "b" stores step b with status running and attempts
// 0, so retries count per step, and the next pass reads the row again and calls b. PAUSE and DONE
// leave the loop.
Task StepRunner::run(std::int64_t task_id, std::stop_token stop)
{
    const RunStop run_stop(*this, task_id, std::move(stop));
    for (;;) {
        // Stopped from outside (not cancelled): nothing more is written.
        if (run_stop.requested() && !queue.is_cancelled(task_id))
            throw api::Cancelled();
        const Task t = queue.get(task_id);
        // A row in one of these statuses is returned untouched and without an event, so a second
        // run of a settled task changes nothing; one waiting for input goes on after its status
        // has been changed.
        if (t.status == TaskStatus::DONE || t.status == TaskStatus::FAILED || t.status == TaskStatus::CANCELLED
            || t.status == TaskStatus::WAITING_INPUT)
            return t;
        if (t.status == TaskStatus::WAITING_QUOTA)
            queue.update(task_id, TaskFields().next_run_at(std::nullopt));
        const QString step = t.step && !t.step->isEmpty() ? *t.step : traits_.first_step;
        // A cancel made since the row was read must survive the start of the step.
        if (!queue.update_unless_cancelled(task_id, TaskFields().status(TaskStatus::RUNNING).step(step)))
            return settle_cancelled(task_id, step);
        _on_status(task_id, TaskStatus::RUNNING);
        _emit(task_id, step, 0.0, TaskStatus::RUNNING);

        QString outcome;
        try {
            // The lookup sits inside the try so that a stored name without a step is recorded on
            // the task by _fail instead of reaching the caller.
            auto it = steps_.find(step);
            if (it == steps_.end())
                throw UnknownStep(step);
            outcome = it->second(task_id, t.payload);
        } catch (const std::exception&) {
            // Cancel trips the same stop source as a shutdown, so the row decides which one it
            // was; testing requested() first would report a cancelled task as cut short.
            if (queue.is_cancelled(task_id))
                return settle_cancelled(task_id, step);
            if (run_stop.requested())
                throw api::Cancelled(); // cut short from outside: the row stays as it is
            return _fail(task_id, step, std::current_exception());
        }
        if (queue.is_cancelled(task_id))
            return settle_cancelled(task_id, step);

        // The writes below apply only while the task is not cancelled, so a
        // cancel that lands after the check above is not overwritten either.
        if (outcome == PAUSE) {
            if (!queue.update_unless_cancelled(task_id, TaskFields().status(TaskStatus::WAITING_INPUT)))
                return settle_cancelled(task_id, step);
            return _settle(task_id, step, TaskStatus::WAITING_INPUT);
        }
        if (outcome == DONE) {
            const QString done = QStringLiteral("done");
            if (!queue.update_unless_cancelled(
                    task_id, TaskFields().status(TaskStatus::DONE).step(done).error(std::nullopt)))
                return settle_cancelled(task_id, step);
            return _settle(task_id, done, TaskStatus::DONE, std::nullopt, 100.0);
        }
        // The next step stays "running": this run goes on with it at once, so
        // a history read between two steps shows no wait in the queue. A run
        // cut short here leaves a resumable row all the same.
        if (!queue.update_unless_cancelled(
                task_id, TaskFields().step(outcome).status(TaskStatus::RUNNING).attempts(0).error(std::nullopt)))
            return settle_cancelled(task_id, step);
    }
}

std::vector<Task> StepRunner::resume_all(std::stop_token stop)
{
    std::vector<Task> out;
    // The list is a snapshot, but run reads each row anew. The api::Cancelled that run throws on a
    // stop ends this loop too, and the remaining rows stay as they are.
    for (const Task& t : queue.resumable())
        if (t.kind == kind())
            out.push_back(run(t.id, stop));
    return out;
}

bool StepRunner::requeue(std::int64_t task_id)
{
    const Task t = queue.get(task_id);
    if (t.status != TaskStatus::FAILED)
        return false;
    // The step is not among the fields written, so the next run begins at the one that failed.
    // Nothing is run from here.
    queue.update(
        task_id, TaskFields().status(TaskStatus::QUEUED).attempts(0).next_run_at(std::nullopt).error(std::nullopt));
    _on_status(task_id, TaskStatus::QUEUED);
    _emit(task_id, t.step && !t.step->isEmpty() ? *t.step : traits_.first_step, 0.0, TaskStatus::QUEUED);
    return true;
}

void StepRunner::cancel(std::int64_t task_id)
{
    // The row is written first: a step woken by the stop below may throw at once, and run tells a
    // cancel from a shutdown by looking at the row.
    queue.cancel(task_id, kind());
    {
        std::lock_guard lock(stops_mutex_);
        if (auto it = stops_.find(task_id); it != stops_.end())
            it->second.request_stop();
    }
    _on_status(task_id, TaskStatus::CANCELLED);
    const Task t = queue.get(task_id);
    _emit(task_id, t.step && !t.step->isEmpty() ? *t.step : traits_.first_step, 0.0, TaskStatus::CANCELLED);
}

// The overall percentage is the weight of the stages before this one plus its own share. With
// stages a, b, done and weights a 1, b 3, stage b at 50 gives (1 + 3 * 0.5) / 4 * 100 = 62.5.
void StepRunner::_emit(std::int64_t task_id, const QString& stage, double stage_percent, const QString& status,
    const std::optional<QString>& message)
{
    if (!on_progress)
        return;
    try {
        auto weight = [&](const QString& s) {
            auto it = traits_.weights.find(s);
            return it == traits_.weights.end() ? 0.0 : it->second;
        };
        double before = 0.0;
        for (const QString& s : traits_.stages) {
            if (s == stage)
                break;
            before += weight(s);
        }
        double total = 0.0;
        for (const auto& [s, w] : traits_.weights)
            total += w;
        // Without weights the division below would be 0 / 0.
        if (total == 0.0)
            total = 1.0;
        const double overall
            = stage == QLatin1String("done") ? 100.0 : (before + weight(stage) * stage_percent / 100.0) / total * 100.0;
        auto label = traits_.stage_labels.find(stage);
        ProgressEvent ev { task_id, stage, label == traits_.stage_labels.end() ? stage : label->second,
            util::round_half_even(stage_percent, 1), util::round_half_even(overall, 1), status, message };
        on_progress(ev);
    } catch (const std::exception&) {
        logs::get_logger("tasks")->warn("progress callback failed");
    }
}

// The status has to be stored before this call: the hook and the event announce it, and the row is
// read last, so a change the hook makes to it is in the result.
Task StepRunner::_settle(std::int64_t task_id, const QString& step, const QString& status,
    const std::optional<QString>& message, double percent, bool report)
{
    _on_status(task_id, status);
    if (report)
        _emit(task_id, step, percent, status, message);
    return queue.get(task_id);
}

// The hook runs here as well as in cancel, so an override of _on_status must bear the same status
// twice.
Task StepRunner::settle_cancelled(std::int64_t task_id, const QString& step)
{
    return _settle(task_id, step, TaskStatus::CANCELLED, std::nullopt, 0.0, false);
}

Task StepRunner::settle_wait(std::int64_t task_id, const QString& step, const QString& status, const QString& message)
{
    if (status == TaskStatus::CANCELLED)
        return settle_cancelled(task_id, step);
    return _settle(task_id, step, status, message);
}

Task StepRunner::fail_with(
    std::int64_t task_id, const QString& step, const QString& code, const std::optional<QString>& message, bool log)
{
    if (!queue.update_unless_cancelled(task_id, TaskFields().status(TaskStatus::FAILED).error(code)))
        return settle_cancelled(task_id, step);
    if (log)
        logs::get_logger("tasks")->error("task failed: kind={} id={} step={} err={}", kind().toStdString(), task_id,
            step.toStdString(), code.toStdString());
    return _settle(task_id, step, TaskStatus::FAILED, message);
}

// Rethrows the stored error to sort it by type. The handlers are tried from top to bottom, so
// std::exception has to stay last or it would take the errors meant for those above it.
Task StepRunner::_fail(std::int64_t task_id, const QString& step, const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const api::NetworkUnavailable& e) {
        RetryOptions opts;
        // Network failures take their limit from the traits; the retryable service errors below
        // leave max_attempts alone and pass on the delay the error carries.
        opts.max_attempts = traits_.network_max_attempts;
        return settle_wait(task_id, step, queue.schedule_retry(task_id, e.code(), opts), e.message());
    } catch (const api::ApiError& e) {
        if (e.code() == QLatin1String("quota_exceeded"))
            return settle_wait(task_id, step, queue.wait_quota(task_id, e.retry_after()), e.message());
        if (e.retryable()) {
            RetryOptions opts;
            opts.retry_after = e.retry_after();
            return settle_wait(task_id, step, queue.schedule_retry(task_id, e.code(), opts), e.message());
        }
        return fail_with(task_id, step, e.code(), e.message(), false);
    } catch (const anon::LeakDetected& e) {
        return _on_leak(task_id, e.message());
    } catch (const TaskFailure& e) {
        return fail_with(task_id, step, e.code(), std::nullopt, true);
    } catch (const std::exception& e) {
        return fail_with(task_id, step, QString::fromLatin1(exception_type_name(e)), std::nullopt, true);
    }
}

void StepRunner::_on_status(std::int64_t, const QString&) { }

Task StepRunner::_on_leak(std::int64_t task_id, const QString& leak_text)
{
    Task t = queue.get(task_id);
    // The other entries of the payload are kept; a payload that is not an object gives way to an
    // empty one so that the key can be set.
    util::Json payload = t.payload.is_object() ? t.payload : util::Json::object();
    payload["preview_confirmed"] = false;
    if (!queue.update_unless_cancelled(
            task_id, TaskFields().status(TaskStatus::WAITING_INPUT).step(QStringLiteral("preview")).payload(payload)))
        return settle_cancelled(task_id, QStringLiteral("preview"));
    _emit(task_id, QStringLiteral("preview"), 0.0, TaskStatus::WAITING_INPUT, leak_text);
    return queue.get(task_id);
}

} // namespace verdolina::tasks
