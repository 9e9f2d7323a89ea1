/*
 * Connects the core, the background bridge and the screens: stored tasks run on bridge threads,
 * and their results come back to the GUI thread as signals. The running set and resuming_ keep
 * single runs and whole resume passes apart; GUI-thread code alone changes them, so they need no
 * lock. A settled task, a task error or a retry tick also compares the signed-in state with the
 * one last announced, so a sign-out in the background surfaces as auth_changed. Shutdown requests
 * the stop first, closes the core through the bridge, and stops the bridge last.
 */
#include "ui/app_context.h"

#include "api/sign_in.h"
#include "config/settings.h"
#include "logs/log.h"
#include "practice/extract.h"
#include "tasks/expert_extract.h"
#include "ui/analytics/analytics.h"
#include "ui/criminal/criminal_tasks.h"
#include "ui/errors.h"
#include "ui/practice/rank_tasks.h"
#include "ui/procedural/procedural.h"
#include "ui/sign_in_offer.h"
#include "ui/transcription.h"
#include "util/text.h"

namespace verdolina::ui {

const util::Json& default_ui_settings()
{
    static const util::Json d = { { "transfer_country", "США" }, { "policy_url", "https://verdolina.ru/privacy" } };
    return d;
}

const QStringList& legacy_policy_urls()
{
    static const QStringList urls
        = { QStringLiteral("https://verdolina.app/privacy"), QStringLiteral("https://verdolina.ru/policy.html") };
    return urls;
}

// Returns a text and sends no signal. The queue is used only for the network wait and may be null;
// the plain no-connection text is then the answer.
QString emit_progress_text(const tasks::ProgressEvent& ev, const tasks::TaskQueue* queue)
{
    using namespace tasks;
    if (ev.status == TaskStatus::WAITING_NETWORK) {
        const QString no_network = QStringLiteral("Нет соединения, повторим автоматически");
        return queue ? retry_wait_text(*queue, ev.task_id, no_network) : no_network;
    }
    if (ev.status == TaskStatus::WAITING_QUOTA)
        return QUOTA_WAIT_TEXT;
    if (ev.status == TaskStatus::WAITING_INPUT)
        return QStringLiteral("Ожидает вашего решения");
    if (ev.status == TaskStatus::QUEUED)
        return QStringLiteral("В очереди");
    if (ev.status == TaskStatus::FAILED)
        return QStringLiteral("Ошибка");
    if (ev.status == TaskStatus::CANCELLED)
        return QStringLiteral("Отменено");
    // Statuses without a fixed text, RUNNING among them, show the label the event carries.
    return ev.label;
}

AppContext::AppContext(const CoreFactory& core_factory, QObject* parent)
    : QObject(parent)
    , bridge(new AsyncBridge(this))
{
    // Registered before the core exists, because progress may be emitted from a background thread,
    // and Qt can queue a signal to the GUI thread only when its argument types are registered.
    qRegisterMetaType<tasks::ProgressEvent>();
    qRegisterMetaType<tasks::Task>();
    qRegisterMetaType<std::exception_ptr>();
    // While the factory runs, core is still null: the factory may keep the context's address but
    // not reach through core. If it throws, ~AppContext does not run; the bridge is a child, so
    // ~QObject deletes it, and its destructor stops the threads.
    core = core_factory(*this);
    // The runners of later subsystems (procedural, criminal, analytics,
    // expert-opinion and court-act extraction, practice ranking,
    // transcription) register here, in that order, as they come.
    if (core->folder_analysis)
        procedural = static_cast<::verdolina::procedural::ProceduralTasks*>(
            &core->adopt(std::make_unique<::verdolina::procedural::ProceduralTasks>(*core)));
    // The core owns the adopted runner; the member is a plain pointer to it, valid as long as the
    // core. The cast is sound because the object was made with that very type.
    if (core->folder_analysis)
        criminal = static_cast<::verdolina::criminal::CriminalTasks*>(
            &core->adopt(std::make_unique<::verdolina::criminal::CriminalTasks>(*core)));
    if (core->folder_analysis)
        analytics = static_cast<::verdolina::analytics::AnalyticsTasks*>(
            &core->adopt(std::make_unique<::verdolina::analytics::AnalyticsTasks>(*core)));
    if (core->folder_analysis) {
        core->adopt(
            std::make_unique<tasks::ExpertExtract>(*core->db, *core->client, *core->cipher, core->analysis_options()));
        core->adopt(std::make_unique<::verdolina::practice::PracticeExtract>(
            *core->db, *core->client, *core->cipher, core->analysis_options()));
        practice = static_cast<::verdolina::practice::PracticeRankTasks*>(
            &core->adopt(std::make_unique<::verdolina::practice::PracticeRankTasks>(*core)));
    }
    transcription = new TranscriptionManager(*this);
    // The state found at the start counts as announced, so a stored sign-in raises no auth_changed
    // and last_auth_change() stays None.
    announced_signed_in_ = signed_in();
    connect(this, &AppContext::task_settled, this, &AppContext::check_auth);
    connect(this, &AppContext::task_error, this, &AppContext::check_auth);
    retry_ = new QTimer(this);
    retry_->setInterval(RETRY_INTERVAL_MS);
    connect(retry_, &QTimer::timeout, this, &AppContext::_retry_tick);
    // The constructor starts no resume pass itself; the first tick comes 30 seconds from here.
    retry_->start();
}

AppContext::~AppContext()
{
    // A context destroyed without shutdown still stops its threads first:
    // they may be using the core.
    stop_.request_stop();
    // The bridge is a child object, deleted by ~QObject only after the core member is gone, so its
    // threads must be stopped here. After shutdown() this returns at once.
    bridge->stop();
    // Its runner works on the core's database: it goes before the core.
    delete transcription;
    transcription = nullptr;
}

std::unique_ptr<AppContext> AppContext::open(
    const std::optional<config::AppPaths>& paths, std::shared_ptr<api::Transport> transport, QObject* parent)
{
    // The factory runs once, inside the constructor, so it may refer to the parameters here and
    // move the transport out. The progress function keeps a reference to the context, which owns
    // the core that calls it.
    return std::make_unique<AppContext>(
        [&](AppContext& ctx) {
            return core::Core::open(
                paths, [&ctx](const tasks::ProgressEvent& ev) { emit ctx.progress(ev); }, std::move(transport));
        },
        parent);
}

// target_ is declared before core_, so it is set when the thread's function copies it. The shared
// copy lets the progress function outlive this object.
AppContextOpening::AppContextOpening(std::optional<config::AppPaths> paths)
    : target_(std::make_shared<std::atomic<AppContext*>>(nullptr))
    , core_(std::async(std::launch::async, [paths = std::move(paths), target = target_] {
        return core::Core::open(paths, [target](const tasks::ProgressEvent& ev) {
            if (AppContext* ctx = target->load())
                emit ctx->progress(ev);
        });
    }))
{
}

AppContextOpening::~AppContextOpening()
{
    // After finish() the future is no longer valid and there is nothing to wait for.
    if (core_.valid())
        core_.wait();
}

std::unique_ptr<AppContext> AppContextOpening::finish(QObject* parent)
{
    // Taken before the context is made: if opening failed, this rethrows and no bridge thread has
    // been started.
    std::unique_ptr<core::Core> core = core_.get();
    return std::make_unique<AppContext>(
        [&](AppContext& ctx) {
            // Progress reported before this store finds a null target and is dropped; from here on
            // it reaches the context.
            target_->store(&ctx);
            return std::move(core);
        },
        parent);
}

util::Json AppContext::ui_settings() const
{
    util::Json stored = db().get_setting(QStringLiteral("ui"));
    if (!stored.is_object())
        stored = util::Json::object();
    auto url = stored.find("policy_url");
    if (url != stored.end() && url->is_string() && legacy_policy_urls().contains(QString::fromStdString(*url)))
        stored.erase(url);
    // Stored keys are laid over a copy of the defaults. With only transfer_country stored, the
    // result has that value and the default policy_url; a row that is not an object gives the
    // defaults alone.
    util::Json out = default_ui_settings();
    for (auto it = stored.begin(); it != stored.end(); ++it)
        out[it.key()] = it.value();
    return out;
}

void AppContext::save_ui_settings(const util::Json& values)
{
    // The defaults are written along with the changes, so a default changed later does not reach a
    // row saved earlier. Keys missing from values keep what they had.
    util::Json merged = ui_settings();
    if (values.is_object())
        for (auto it = values.begin(); it != values.end(); ++it)
            merged[it.key()] = it.value();
    db().set_setting(QStringLiteral("ui"), merged);
}

QString AppContext::api_url() const
{
    return core->settings->snapshot()->api_base_url;
}

void AppContext::set_api_url(const QString& url)
{
    QString trimmed = util::strip(url);
    while (trimmed.endsWith(u'/'))
        trimmed.chop(1);
    // Validation throws before anything has changed. The slashes are cut first, so an address
    // differing from the current one only by trailing slashes does not sign the user out.
    const QString valid = config::validate_api_url(trimmed);
    // The tokens go before the address changes: a request prepared in
    // between goes to the old address without a bearer.
    if (valid != core->client->base_url() && signed_in()) {
        core->client->sign_out();
        announce_auth(AuthChange::AddressChanged);
    }
    core->settings->update([&](config::Settings& s) { s.api_base_url = valid; });
    core->save_settings();
    core->client->set_base_url(valid);
}

bool AppContext::signed_in() const
{
    // An empty refresh token counts as signed out, the same as none.
    const auto token = core->tokens->refresh_token();
    return token && !token->isEmpty();
}

SignInJob AppContext::sign_in(const QString& key, std::function<void()> on_ok, ErrCb on_err)
{
    api::WorkerClient* client = core->client.get();
    auto cancel = std::make_shared<api::SignInCancel>();
    JobHandle<void> job = bridge->submit_to(
        this, io_job([client, key, cancel](std::stop_token stop) {
            // The executor's stop at shutdown cancels as the user's would.
            std::stop_callback forward(stop, [&cancel] { cancel->cancel(); });
            api::sign_in(*client, key, *cancel);
        }),
        [this, on_ok = std::move(on_ok)] {
            // Announced even over an earlier sign-in: a new key is news too.
            auth_change_ = AuthChange::SignedIn;
            // Set directly because announce_auth stays silent when the state is unchanged. The
            // signal goes out before the failed tasks are queued again, and on_ok runs last.
            announced_signed_in_ = signed_in();
            emit auth_changed(announced_signed_in_);
            resume_after_sign_in();
            announce_signed_in();
            if (on_ok)
                on_ok();
        },
        std::move(on_err));
    return SignInJob(std::move(job), std::move(cancel));
}

void AppContext::sign_out()
{
    try {
        core->client->sign_out();
    } catch (...) {
        // The tokens may be gone even though the call failed. announce_auth looks at the actual
        // state, so nothing is emitted if the user is still signed in.
        announce_auth(AuthChange::SignedOut);
        throw;
    }
    announce_auth(AuthChange::SignedOut);
}

void AppContext::resume_after_sign_in()
{
    using namespace tasks;
    bool any = false;
    for (const Task& t : core->tasks({ TaskStatus::FAILED }))
        if (t.error && (*t.error == u"unauthorized" || *t.error == u"token_expired")) {
            // Through its runner: the rows that mirror the task and the
            // screens that follow it say it is queued, not failed.
            try {
                // requeue stands on the left of the || so that it runs for every matching task;
                // the other way round, the first success would skip the rest.
                any = core->runner_for(t.id).requeue(t.id) || any;
            } catch (const core::NoRunner&) {
                // Nothing could run it.
            }
        }
    // A pass declined now (a run in flight) is made by the retry timer.
    if (any)
        resume_all();
}

void AppContext::check_auth()
{
    // Found in passing, a sign-out is the service's: only a refused refresh
    // clears the tokens behind the user's back.
    announce_auth(signed_in() ? AuthChange::SignedIn : AuthChange::KeyRefused);
}

void AppContext::announce_auth(AuthChange cause)
{
    const bool now = signed_in();
    if (now == announced_signed_in_)
        return;
    // Both fields are set before the signal: a slot that calls check_auth finds no difference and
    // does not emit again, and last_auth_change() already gives this cause.
    announced_signed_in_ = now;
    auth_change_ = cause;
    emit auth_changed(now);
}

void AppContext::set_mode(const QString& mode)
{
    core->settings->update([&](config::Settings& s) { s.mode = mode; });
    core->save_settings();
}

void AppContext::run_task(std::int64_t task_id)
{
    if (running.contains(task_id))
        return;
    if (resuming_) {
        // A deferred id is not in running yet, so two calls for task 7 during a pass both wait in
        // 300 ms steps; the first to get through inserts 7 and the second is then ignored.
        QTimer::singleShot(RESUME_RECHECK_MS, this, [this, task_id] { run_task(task_id); });
        return;
    }
    running.insert(task_id);
    tasks::StepRunner* runner;
    try {
        runner = &core->runner_for(task_id);
    } catch (...) {
        // Without this the id would stay in the set, and later runs of the task and all resume
        // passes would be refused.
        running.remove(task_id);
        throw;
    }
    bridge->submit_to(
        this, io_job([runner, task_id, stop = stop_.get_token()] { return runner->run(task_id, stop); }),
        [this, task_id](tasks::Task t) {
            // Removed before the signal, so a slot may run the same task again at once.
            running.remove(task_id);
            emit task_settled(t);
        },
        [this, task_id](std::exception_ptr e) {
            running.remove(task_id);
            emit task_error(task_id, e);
        });
}

void AppContext::resume_all()
{
    // A pass may pick up the very task that a single run is working on, so it waits until no run
    // is left.
    if (resuming_ || !running.isEmpty())
        return;
    resuming_ = true;
    core::Core* c = core.get();
    bridge->submit_to(
        this, io_job([c, stop = stop_.get_token()] { return c->resume_all(stop); }),
        [this](std::vector<tasks::Task> settled) {
            resuming_ = false;
            for (const auto& t : settled)
                emit task_settled(t);
        },
        [this](std::exception_ptr e) {
            resuming_ = false;
            // A failed pass raises no task_error; the next retry tick can start another.
            logs::get_logger("ui")->warn("resume failed: {}", exception_class_name(e).toStdString());
        });
}

void AppContext::_retry_tick()
{
    using namespace tasks;
    check_auth();
    if (!core->tasks({ TaskStatus::WAITING_NETWORK, TaskStatus::QUEUED }).empty()) {
        resume_all();
        return;
    }
    // resumable() decides whether a quota wait is due; one that is not listed starts no pass. One
    // pass covers all waiting tasks, so the first match is enough.
    for (const auto& t : core->queue->resumable())
        if (t.status == TaskStatus::WAITING_QUOTA) {
            resume_all();
            return;
        }
}

bool AppContext::background_busy() const
{
    if (!running.isEmpty())
        return true;
    if (transcription && !transcription->running.isEmpty())
        return true;
    // A resume pass does not add its tasks to running, so they are seen here by their stored
    // status. Tasks that merely wait do not count as busy.
    for (const auto& t : active_tasks())
        if (t.status == tasks::TaskStatus::RUNNING)
            return true;
    for (const auto& probe : busy_probes)
        if (probe())
            return true;
    return false;
}

void AppContext::pause_retry(bool paused)
{
    if (paused)
        retry_->stop();
    else if (!closed)
        retry_->start();
}

std::vector<tasks::Task> AppContext::active_tasks() const
{
    return core->tasks(tasks::TaskStatus::ACTIVE);
}

void AppContext::shutdown()
{
    closed = true;
    retry_->stop();
    // Running steps and their waits end now; their tasks continue from the
    // same step at the next start.
    stop_.request_stop();
    if (transcription)
        transcription->runner->stopping = true;
    try {
        core::Core* c = core.get();
        // Must come before bridge->stop(), which drops queued jobs and refuses new ones.
        bridge->run_sync([c] { c->aclose(); }, SHUTDOWN_WAIT);
    } catch (...) {
        // A core that does not close in time is left to the end of the process.
    }
    bridge->stop();
}

} // namespace verdolina::ui
