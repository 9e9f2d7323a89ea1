#pragma once
// The bridge between the GUI thread and background work. Task runs and
// service calls (jobs wrapped with io_job) run on the I/O executor, threads
// named "verdolina-async"; plain callables (blocking file and database work)
// run on a bounded worker pool. The outcome of a job reaches exactly one of
// its two optional callbacks, always on the GUI thread, through a queued
// invocation on the bridge; it is dropped when the context object given with
// the job is gone. What background threads would otherwise destroy (the job,
// its arguments, a dropped outcome) is released on the GUI thread through the
// release guard.
//
// A job may take a std::stop_token as its first parameter: cancelling its
// handle requests the stop.
#include "ui/gc_guard.h"
#include "util/error.h"

#include <QObject>
#include <QPointer>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>

namespace verdolina::ui {

// The failure a cancelled job delivers; callers tell it apart from an
// ordinary failure by its type.
class JobCancelled : public Error {
public:
    JobCancelled()
        : Error(QStringLiteral("job cancelled"))
    {
    }
    const char* type_name() const noexcept override { return "CancelledError"; }
};

// run_sync ran out of time; the job goes on unobserved.
class BridgeTimeout : public Error {
public:
    BridgeTimeout()
        : Error(QStringLiteral("background job timed out"))
    {
    }
    const char* type_name() const noexcept override { return "TimeoutError"; }
};

template<class R> struct OkCbOf {
    using type = std::function<void(R)>;
};
template<> struct OkCbOf<void> {
    using type = std::function<void()>;
};
template<class R> using OkCb = typename OkCbOf<R>::type;
using ErrCb = std::function<void(std::exception_ptr)>;

// A callable marked as an I/O operation: it runs on the I/O executor.
template<class F> struct IoJob {
    F fn;
};
template<class F> IoJob<std::decay_t<F>> io_job(F&& fn)
{
    return { std::forward<F>(fn) };
}

namespace detail {

template<class T> struct IsIoJob : std::false_type {
};
template<class F> struct IsIoJob<IoJob<F>> : std::true_type {
};

template<class F> decltype(auto) unwrap(F&& f)
{
    if constexpr (IsIoJob<std::decay_t<F>>::value)
        return std::forward<F>(f).fn;
    else
        return std::forward<F>(f);
}

template<class F, class... Args> struct JobResult {
    using Fn = std::decay_t<decltype(unwrap(std::declval<F>()))>;
    static constexpr bool takes_token = std::is_invocable_v<Fn&, std::stop_token, Args&...>;
    static_assert(takes_token || std::is_invocable_v<Fn&, Args&...>, "a job must be callable with its arguments");
    using type = typename std::conditional_t<takes_token, std::invoke_result<Fn&, std::stop_token, Args&...>,
        std::invoke_result<Fn&, Args&...>>::type;
};

// One unit of work on an executor thread.
struct Work {
    virtual ~Work() = default;
    virtual void run() = 0;
};

class Executor;

// Where completions are posted; cut off when the bridge stops or goes away,
// after which outcomes are released on the GUI thread undelivered.
struct Deliverer {
    std::mutex mutex;
    QObject* bridge = nullptr;
    bool stopped = false;
    // Runs `fn` on the GUI thread: at once when already there, else queued on
    // the bridge; releases it unrun when delivery is cut off.
    void dispatch(std::unique_ptr<Releasable> holder, void (*call)(Releasable&));
};

void log_unhandled_failure(const std::exception_ptr& e);

template<class R> using Stored = std::conditional_t<std::is_void_v<R>, std::monostate, R>;

template<class R> class JobState {
public:
    enum class Phase { Pending, Done, Failed, Cancelled };

    JobState(OkCb<R> ok, ErrCb err, QObject* context, std::shared_ptr<Deliverer> deliverer)
        : on_ok_(std::move(ok))
        , on_err_(std::move(err))
        , context_(context)
        , has_context_(context != nullptr)
        , deliverer_(std::move(deliverer))
    {
    }

    std::stop_token token() const { return stop_.get_token(); }
    bool pending() const
    {
        std::lock_guard lock(mutex_);
        return phase_ == Phase::Pending;
    }

    // The job's result; kept for get() only when nobody takes it by callback.
    void succeed(Stored<R> value)
    {
        std::unique_lock lock(mutex_);
        if (phase_ != Phase::Pending) {
            lock.unlock();
            release_on_gui_thread(std::move(value)); // cancelled meanwhile: dropped
            return;
        }
        phase_ = Phase::Done;
        auto d = std::make_unique<Delivery>(std::move(on_ok_), std::move(on_err_), context_, has_context_);
        if (d->ok)
            d->value = std::move(value);
        else
            value_ = std::move(value);
        lock.unlock();
        cv_.notify_all();
        deliver(std::move(d));
    }

    void fail(std::exception_ptr e, Phase phase = Phase::Failed)
    {
        std::unique_lock lock(mutex_);
        if (phase_ != Phase::Pending)
            return;
        phase_ = phase;
        error_ = e;
        auto d = std::make_unique<Delivery>(std::move(on_ok_), std::move(on_err_), context_, has_context_);
        d->error = std::move(e);
        lock.unlock();
        cv_.notify_all();
        deliver(std::move(d));
    }

    bool cancel()
    {
        if (!pending())
            return false;
        stop_.request_stop();
        fail(std::make_exception_ptr(JobCancelled()), Phase::Cancelled);
        std::lock_guard lock(mutex_);
        return phase_ == Phase::Cancelled;
    }

    Phase phase() const
    {
        std::lock_guard lock(mutex_);
        return phase_;
    }

    bool wait_for(std::chrono::milliseconds timeout) const
    {
        std::unique_lock lock(mutex_);
        return cv_.wait_for(lock, timeout, [&] { return phase_ != Phase::Pending; });
    }

    R get()
    {
        std::unique_lock lock(mutex_);
        cv_.wait(lock, [&] { return phase_ != Phase::Pending; });
        if (error_)
            std::rethrow_exception(error_);
        if constexpr (!std::is_void_v<R>) {
            if (!value_)
                throw std::logic_error("the result went to the success callback");
            return std::move(*value_);
        }
    }

private:
    struct Delivery final : Releasable {
        Delivery(OkCb<R> o, ErrCb e, QPointer<QObject> c, bool has_c)
            : ok(std::move(o))
            , err(std::move(e))
            , context(std::move(c))
            , has_context(has_c)
        {
        }
        OkCb<R> ok;
        ErrCb err;
        QPointer<QObject> context;
        bool has_context;
        std::optional<Stored<R>> value;
        std::exception_ptr error;

        static void call(Releasable& r)
        {
            auto& d = static_cast<Delivery&>(r);
            if (d.has_context && !d.context)
                return; // its receiver is gone
            if (d.error) {
                if (d.err)
                    d.err(d.error);
                else
                    log_unhandled_failure(d.error);
            } else if (d.ok) {
                if constexpr (std::is_void_v<R>)
                    d.ok();
                else
                    d.ok(std::move(*d.value));
            }
        }
    };

    void deliver(std::unique_ptr<Delivery> d) { deliverer_->dispatch(std::move(d), &Delivery::call); }

    mutable std::mutex mutex_;
    mutable std::condition_variable cv_;
    Phase phase_ = Phase::Pending;
    OkCb<R> on_ok_;
    ErrCb on_err_;
    QPointer<QObject> context_;
    bool has_context_;
    std::shared_ptr<Deliverer> deliverer_;
    std::stop_source stop_;
    std::optional<Stored<R>> value_;
    std::exception_ptr error_;
};

template<class R, class Fn, class... Args> class JobWork final : public Work {
public:
    JobWork(std::shared_ptr<JobState<R>> state, Fn fn, std::tuple<Args...> args)
        : state_(std::move(state))
        , fn_(std::move(fn))
        , args_(std::move(args))
    {
    }

    void run() override
    {
        if (!state_->pending())
            return; // cancelled before it started
        try {
            if constexpr (std::is_void_v<R>) {
                invoke();
                state_->succeed({});
            } else {
                state_->succeed(invoke());
            }
        } catch (...) {
            state_->fail(std::current_exception());
        }
    }

private:
    R invoke()
    {
        return std::apply(
            [&](Args&... a) -> R {
                if constexpr (JobResult<Fn, Args...>::takes_token)
                    return fn_(state_->token(), a...);
                else
                    return fn_(a...);
            },
            args_);
    }

    std::shared_ptr<JobState<R>> state_;
    Fn fn_;
    std::tuple<Args...> args_;
};

} // namespace detail

// The completion handle of one job: thread-safe, completes exactly once.
template<class R> class JobHandle {
public:
    JobHandle() = default;

    // Completes a job that has not completed as cancelled: the error callback
    // gets JobCancelled at once (before this returns, on the GUI thread) and
    // nothing else is delivered for the job. A job already running is asked
    // to stop through its token but not interrupted. False when the job had
    // already completed.
    bool cancel() { return state_ && state_->cancel(); }
    bool done() const { return state_ && state_->phase() != detail::JobState<R>::Phase::Pending; }
    bool cancelled() const { return state_ && state_->phase() == detail::JobState<R>::Phase::Cancelled; }
    // True when the job completed within the time.
    bool wait_for(std::chrono::milliseconds timeout) const { return state_ && state_->wait_for(timeout); }
    // Waits; the result, or the job's failure rethrown.
    R get() { return state_->get(); }

private:
    friend class AsyncBridge;
    explicit JobHandle(std::shared_ptr<detail::JobState<R>> s)
        : state_(std::move(s))
    {
    }
    std::shared_ptr<detail::JobState<R>> state_;
};

class AsyncBridge : public QObject {
    Q_OBJECT
public:
    static constexpr int kIoThreads = 4;
    static constexpr std::chrono::seconds kStopWait { 5 };

    // Starts the I/O executor and the worker pool.
    explicit AsyncBridge(QObject* parent = nullptr);
    ~AsyncBridge() override;

    // Runs `job` with `args` (copied) in the background; its outcome goes to
    // `on_ok` or `on_err` on the GUI thread. An io_job runs on the I/O
    // executor, anything else callable on the worker pool. Called on the GUI
    // thread.
    template<class Job, class... Args>
    auto submit(Job&& job, OkCb<typename detail::JobResult<Job, std::decay_t<Args>...>::type> on_ok = {},
        ErrCb on_err = {}, Args&&... args)
    {
        return submit_to(
            nullptr, std::forward<Job>(job), std::move(on_ok), std::move(on_err), std::forward<Args>(args)...);
    }

    // The same, with the outcome dropped (and released on the GUI thread)
    // when `context` has been destroyed by the time it arrives.
    template<class Job, class... Args>
    auto submit_to(QObject* context, Job&& job,
        OkCb<typename detail::JobResult<Job, std::decay_t<Args>...>::type> on_ok = {}, ErrCb on_err = {},
        Args&&... args)
    {
        using R = typename detail::JobResult<Job, std::decay_t<Args>...>::type;
        using Fn = typename detail::JobResult<Job, std::decay_t<Args>...>::Fn;
        constexpr bool io = detail::IsIoJob<std::decay_t<Job>>::value;
        auto state = std::make_shared<detail::JobState<R>>(std::move(on_ok), std::move(on_err), context, deliverer_);
        auto work = std::make_unique<detail::JobWork<R, Fn, std::decay_t<Args>...>>(state,
            Fn(detail::unwrap(std::forward<Job>(job))), std::tuple<std::decay_t<Args>...>(std::forward<Args>(args)...));
        post(io, std::move(work));
        return JobHandle<R>(std::move(state));
    }

    // Runs `job` on the I/O executor and blocks until it completes or the
    // time runs out (BridgeTimeout; the job goes on). Used at shutdown.
    template<class Job> auto run_sync(Job&& job, std::chrono::milliseconds timeout = std::chrono::seconds(30))
    {
        auto handle = submit(io_job(detail::unwrap(std::forward<Job>(job))));
        if (!handle.wait_for(timeout))
            throw BridgeTimeout();
        return handle.get();
    }

    // Stops both executors: queued jobs never run, outcomes of jobs still
    // running are never delivered; waits at most kStopWait for the threads.
    // A second call does nothing.
    void stop();
    bool stopped() const { return stopped_; }

    int worker_threads() const;

private:
    void post(bool io, std::unique_ptr<detail::Work> work);

    std::shared_ptr<detail::Deliverer> deliverer_;
    std::shared_ptr<detail::Executor> io_;
    std::shared_ptr<detail::Executor> workers_;
    bool stopped_ = false;
};

} // namespace verdolina::ui
