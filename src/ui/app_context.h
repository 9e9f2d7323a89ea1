#pragma once
// The object every screen receives: the core, the bridge to background work,
// and the four signals through which background work reaches the screens.
// It runs a stored task by id, resumes interrupted and deferred tasks at
// start and on a 30-second retry timer, tells whether background work is
// under way, keeps the "ui" settings row, changes the service address and
// the language-model mode, and shuts the background machinery down in order.
// It lives on the GUI thread, and every operation is called there.
#include "api/sign_in.h"
#include "config/paths.h"
#include "core/core.h"
#include "tasks/queue.h"
#include "tasks/runner.h"
#include "ui/async_bridge.h"
#include "util/json.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

Q_DECLARE_METATYPE(verdolina::tasks::ProgressEvent)
Q_DECLARE_METATYPE(verdolina::tasks::Task)
Q_DECLARE_METATYPE(std::exception_ptr)

namespace verdolina::procedural {
class ProceduralTasks;
}
namespace verdolina::criminal {
class CriminalTasks;
}
namespace verdolina::analytics {
class AnalyticsTasks;
}
namespace verdolina::practice {
class PracticeRankTasks;
}

namespace verdolina::ui {

class TranscriptionManager;

// A sign-in under way. cancel() answers true when it came in time: nothing
// is stored and the job ends as cancelled. It answers false when the new
// pair is stored already (or the attempt is over): the job then runs to its
// end as any sign-in, so what was stored is also announced and acted on.
class SignInJob {
public:
    SignInJob() = default;
    SignInJob(JobHandle<void> job, std::shared_ptr<api::SignInCancel> stop)
        : job_(std::move(job))
        , stop_(std::move(stop))
    {
    }
    bool cancel()
    {
        if (!stop_ || !stop_->cancel())
            return false;
        job_.cancel();
        return true;
    }
    bool done() const { return job_.done(); }

private:
    JobHandle<void> job_;
    std::shared_ptr<api::SignInCancel> stop_;
};

class AppContext;

// The core of the program's context, opened on a thread of its own from the
// moment this is made (reading the keys and the database), while the GUI
// thread makes the application object; `finish` makes the context around it
// on the GUI thread. The core is the one AppContext::open makes.
class AppContextOpening {
public:
    explicit AppContextOpening(std::optional<config::AppPaths> paths = std::nullopt);
    // Waits for the thread; an unfinished core is closed.
    ~AppContextOpening();
    AppContextOpening(const AppContextOpening&) = delete;
    AppContextOpening& operator=(const AppContextOpening&) = delete;

    // Waits for the core and makes the context around it, or throws what
    // opening the core threw. Once only.
    std::unique_ptr<AppContext> finish(QObject* parent = nullptr);

private:
    // The context that the core's progress reaches; none until it exists,
    // and no task runs before then.
    std::shared_ptr<std::atomic<AppContext*>> target_;
    std::future<std::unique_ptr<core::Core>> core_;
};

// The defaults of the "ui" settings row.
const util::Json& default_ui_settings();
// Former defaults of policy_url; a stored one is not used.
const QStringList& legacy_policy_urls();
inline const QString QUOTA_WAIT_TEXT
    = QStringLiteral("Достигнут лимит использования нейромодуля. Задача продолжится сама с того же шага.");

// The short user text of a progress event. With the queue that holds the
// task, a wait after the service's refusal names the refusal.
QString emit_progress_text(const tasks::ProgressEvent& ev, const tasks::TaskQueue* queue = nullptr);

// Why the signed-in state last changed: nothing since the start, a sign-in,
// the user's sign-out, a new service address, or the service refusing the
// stored key (a refresh answered unauthorized signs out in the background).
enum class AuthChange { None, SignedIn, SignedOut, AddressChanged, KeyRefused };

class AppContext : public QObject {
    Q_OBJECT
public:
    static constexpr int RETRY_INTERVAL_MS = 30000;
    static constexpr int RESUME_RECHECK_MS = 300;
    static constexpr std::chrono::seconds SHUTDOWN_WAIT { 5 };

    using CoreFactory = std::function<std::unique_ptr<core::Core>(AppContext&)>;

    // Starts the bridge, builds the core with `core_factory`, registers the
    // further runners and starts the retry timer. Nothing is caught.
    explicit AppContext(const CoreFactory& core_factory, QObject* parent = nullptr);
    ~AppContext() override;

    // The context over Core::open with `paths` (none: the default data
    // folder), the context's progress signal as progress function, and
    // `transport` (none: the real network).
    static std::unique_ptr<AppContext> open(const std::optional<config::AppPaths>& paths = std::nullopt,
        std::shared_ptr<api::Transport> transport = {}, QObject* parent = nullptr);

    storage::Database& db() const { return *core->db; }
    util::Json ui_settings() const;
    void save_ui_settings(const util::Json& values);
    QString api_url() const;
    // Trims white space and trailing "/", validates (config::InvalidApiUrl
    // with the user text), stores and applies the address. A different
    // address signs out first: a token of one service is never sent to
    // another (a token file that cannot be removed is raised, and then the
    // address stays).
    void set_api_url(const QString& url);

    // Signed in: a refresh token is stored.
    bool signed_in() const;
    // Tries the access key (checked with api::check_access_key) on the I/O
    // thread; on success the tasks that stopped for want of a sign-in run
    // again, auth_changed follows (even when signed in before), then on_ok.
    // SignInJob::cancel says whether the attempt was abandoned with nothing
    // stored, or came too late and the sign-in goes on to its end.
    SignInJob sign_in(const QString& key, std::function<void()> on_ok, ErrCb on_err);
    // Forgets the tokens and removes the token file (a file that cannot be
    // removed is raised); auth_changed follows.
    void sign_out();
    // Queues again the failed tasks whose error asks for a sign-in
    // (unauthorized, token_expired) and starts a resume pass.
    void resume_after_sign_in();
    // Emits auth_changed when the signed-in state differs from the one last
    // announced (a refresh the service refused signs out in the background).
    void check_auth();
    AuthChange last_auth_change() const { return auth_change_; }
    void set_mode(const QString& mode);

    // Runs the stored task in the background; task_settled or task_error
    // follows. Ignored while that task runs; deferred while a resume pass runs.
    void run_task(std::int64_t task_id);
    // A job in the background with callbacks on the GUI thread; a failure
    // without on_err arrives as task_error with 0.
    template<class Job, class... Args>
    void call(Job&& job, OkCb<typename detail::JobResult<Job, std::decay_t<Args>...>::type> on_ok, ErrCb on_err = {},
        Args&&... args)
    {
        if (!on_err)
            on_err = [this](std::exception_ptr e) { emit task_error(0, e); };
        bridge->submit_to(
            this, std::forward<Job>(job), std::move(on_ok), std::move(on_err), std::forward<Args>(args)...);
    }
    // One resume pass over every runner, unless a pass or a run is in flight.
    void resume_all();
    bool background_busy() const;
    void pause_retry(bool paused);
    std::vector<tasks::Task> active_tasks() const;
    // Marks the context closed, stops the retry timer, closes the core on the
    // I/O thread (at most SHUTDOWN_WAIT; errors ignored) and stops the bridge.
    void shutdown();

    bool closed = false;
    AsyncBridge* bridge;
    std::unique_ptr<core::Core> core;
    // The generation runner, registered on the core under "procedural"
    // (none without a folder-analysis runner).
    ::verdolina::procedural::ProceduralTasks* procedural = nullptr;
    // The defence-document runner, under "criminal" (none likewise).
    ::verdolina::criminal::CriminalTasks* criminal = nullptr;
    // The analyses of a case, registered under "analytics".
    ::verdolina::analytics::AnalyticsTasks* analytics = nullptr;
    // The applicability-ranking runner, under "practice" (the court-act
    // extraction runner is under "practice_extract").
    ::verdolina::practice::PracticeRankTasks* practice = nullptr;
    QSet<std::int64_t> running;
    std::vector<std::function<bool()>> busy_probes;
    // Runs transcription tasks apart from run_task; a child of the context.
    TranscriptionManager* transcription = nullptr;

    bool resuming() const { return resuming_; }
    QTimer* retry_timer() const { return retry_; }
    // The retry timer's slot: starts a pass when tasks wait for the network
    // or in the queue, or a usage-limit wait has come due.
    void _retry_tick();

signals:
    void progress(const verdolina::tasks::ProgressEvent& event);
    void task_settled(const verdolina::tasks::Task& task);
    void task_error(qint64 task_id, std::exception_ptr error);
    // A kind of stored data changed: "cases", "parties", "profile",
    // "history", "deadlines", "backup", "tasks" (the user's case tasks),
    // "time", "timer", "events", or "restored": every row was replaced by a
    // restore, so a background-task id held from before names another task.
    void data_changed(const QString& kind);
    void auth_changed(bool signed_in);

private:
    // check_auth with the cause of a change it finds.
    void announce_auth(AuthChange cause);
    bool resuming_ = false;
    bool announced_signed_in_ = false;
    AuthChange auth_change_ = AuthChange::None;
    QTimer* retry_ = nullptr;
    // Handed to every run and resume pass; shutdown cuts them short with it.
    std::stop_source stop_;
};

} // namespace verdolina::ui
