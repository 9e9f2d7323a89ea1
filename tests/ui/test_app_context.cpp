/*
 * Drives a real AppContext over a store in a temporary folder, from opening through running,
 * resuming, settings and shutdown. Tests put tasks in the queue under the kind "demo", and the
 * Demo runner carries them out with a step whose payload decides whether it finishes at once,
 * waits at a gate or waits for a stop. Results come back as Qt signals, so tests record them with
 * QSignalSpy and spin until the expected count arrives. A test that holds a step must open the
 * gate before it can expect that task to settle.
 */
#include "storage/app_storage.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"
#include "test_bridge_support.h"
#include "ui/app_context.h"
#include "ui/practice/rank_tasks.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <atomic>
#include <condition_variable>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>

using namespace verdolina;
using namespace verdolina::tasks;
using ui::AppContext;
namespace vt = verdolina::testing;

namespace {

using vt::Gate;
using vt::settle;
using vt::spin_until;

// One step that reports progress and waits at a gate when the payload asks.
class Demo : public StepRunner {
public:
    // traits() is static because its result is passed to the base constructor, before any Demo
    // member exists. The name registered here has to match first_step in those traits.
    Demo(storage::Database& db, ProgressFn fn)
        : StepRunner(db, std::move(fn), traits())
    {
        register_step("work", &Demo::_step_work);
    }
    static RunnerTraits traits()
    {
        RunnerTraits t;
        t.kind = "demo";
        t.first_step = "work";
        // This label is what progress events carry for the stage, and the progress test compares
        // against it.
        t.stage_labels = { { "work", "Работа" } };
        return t;
    }
    Gate gate;
    // Atomic because the step sets it while the test thread polls it.
    std::atomic<bool> waiting_for_stop = false;

private:
    QString _step_work(std::int64_t id, const util::Json& payload)
    {
        if (payload.value("wait", false))
            gate.wait();
        if (payload.value("until_stopped", false)) {
            // As a service call waits: until the run's token stops it.
            std::mutex m;
            std::condition_variable_any cv;
            std::unique_lock lock(m);
            waiting_for_stop = true;
            // The predicate is always false and nothing notifies cv, so the stop token is the one
            // thing that ends this wait. A stop requested between setting the flag and waiting is
            // not lost: the wait checks the token and returns at once.
            cv.wait(lock, stop_token(id), [] { return false; });
            throw api::Cancelled();
        }
        return DONE;
    }
};

class Context : public ::testing::Test {
protected:
    Context()
        : app(vt::core_app())
    {
    }
    void SetUp() override
    {
        ctx = AppContext::open(config::AppPaths { dir / "data" });
        // adopt() takes over the runner, so demo is a plain pointer into it. TearDown uses the
        // pointer even after a test has called shutdown(), so the runner must outlive that call.
        demo = &static_cast<Demo&>(ctx->core->adopt(std::make_unique<Demo>(*ctx->core->db, ctx->core->on_progress)));
    }
    void TearDown() override
    {
        // The gate opens before shutdown: gate.wait() is given no stop token, so a step still held
        // there after a failed assertion would not be released by a stop.
        demo->gate.open();
        if (!ctx->closed)
            ctx->shutdown();
    }
    std::int64_t enqueue(util::Json payload = util::Json::object())
    {
        // Adds the task without starting it; a test still calls run_task() or resume_all(). With
        // the default empty payload the step returns DONE straight away.
        return ctx->core->queue->enqueue("demo", payload);
    }

    QCoreApplication* app;
    // Declared before ctx so that it is destroyed after it, and the folder outlasts the context
    // that uses it.
    vt::TempDir dir;
    std::unique_ptr<AppContext> ctx;
    Demo* demo = nullptr;
};

TEST_F(Context, CourtPracticeRunnersAreRegisteredUnderTheirKinds)
{
    ASSERT_NE(ctx->practice, nullptr);
    EXPECT_EQ(ctx->practice->kind(), "practice");
    QStringList kinds;
    for (const auto& [kind, runner] : ctx->core->runners())
        kinds << kind;
    // Needed before the order check: indexOf() gives -1 for a missing kind, and -1 would pass as
    // coming first.
    EXPECT_TRUE(kinds.contains("practice_extract"));
    EXPECT_LT(kinds.indexOf("practice_extract"), kinds.indexOf("practice"));
}

TEST_F(Context, RunTaskSettlesOnceAndReportsProgressOnTheGuiThread)
{
    QSignalSpy settled(ctx.get(), &AppContext::task_settled);
    QSignalSpy progress(ctx.get(), &AppContext::progress);
    // The held step keeps the first run in flight, so the second run_task() is certain to meet it.
    const auto id = enqueue({ { "wait", true } });
    ctx->run_task(id);
    ctx->run_task(id); // already running: ignored
    EXPECT_TRUE(ctx->running.contains(id));
    EXPECT_TRUE(ctx->background_busy());
    demo->gate.open();
    ASSERT_TRUE(spin_until([&] { return settled.size() == 1; }));
    // The result is ignored because the exact count is asserted below. Two events are expected:
    // one for the step with its label, then one with stage "done".
    spin_until([&] { return progress.size() == 2; }, 200);
    EXPECT_EQ(settled.size(), 1);
    EXPECT_EQ(settled[0][0].value<Task>().status, "done");
    EXPECT_FALSE(ctx->running.contains(id));
    ASSERT_EQ(progress.size(), 2);
    EXPECT_EQ(progress[0][0].value<ProgressEvent>().label, "Работа");
    EXPECT_EQ(progress[1][0].value<ProgressEvent>().stage, "done");
    EXPECT_FALSE(ctx->background_busy());

    // An unknown id throws and must leave no entry in running, which would otherwise keep the
    // context busy.
    EXPECT_THROW(ctx->run_task(4242), TaskNotFound);
    EXPECT_FALSE(ctx->running.contains(4242));
}

TEST_F(Context, ARunWaitsForAResumePassAndAPassForRuns)
{
    QSignalSpy settled(ctx.get(), &AppContext::task_settled);
    const auto in_pass = enqueue({ { "wait", true } });
    // A usage-limit wait without a time: never resumed, only run directly.
    const auto direct = enqueue();
    ctx->core->queue->update(direct, TaskFields().status(TaskStatus::WAITING_QUOTA));
    ctx->resume_all();
    ASSERT_TRUE(ctx->resuming());
    ctx->run_task(direct);
    EXPECT_FALSE(ctx->running.contains(direct)) << "nothing is submitted while a pass lasts";
    ctx->resume_all(); // a pass in flight: nothing happens
    demo->gate.open();
    // The second settle is the direct run asked for during the pass: it was held back, not
    // dropped, and starts without another call. The order of the two signals shows that it waited.
    ASSERT_TRUE(spin_until([&] { return settled.size() == 2; }));
    EXPECT_EQ(settled[0][0].value<Task>().id, in_pass);
    EXPECT_EQ(settled[1][0].value<Task>().id, direct);
    EXPECT_EQ(ctx->core->queue->get(direct).status, "done");

    // A run in flight keeps a pass from starting.
    demo->gate.close();
    const auto busy = enqueue({ { "wait", true } });
    ctx->run_task(busy);
    ctx->resume_all();
    EXPECT_FALSE(ctx->resuming());
    demo->gate.open();
    ASSERT_TRUE(spin_until([&] { return settled.size() == 3; }));
}

TEST_F(Context, RetryTickStartsAPassOnlyForWaitingWork)
{
    const auto quota = enqueue();
    ctx->core->queue->wait_quota(quota, 3600.0);
    ctx->_retry_tick();
    EXPECT_FALSE(ctx->resuming()) << "a usage-limit wait that has not come";

    QSignalSpy settled(ctx.get(), &AppContext::task_settled);
    const auto net = enqueue();
    ctx->core->queue->schedule_retry(net, "network");
    // Unlike the usage-limit wait above, a network wait is enough to start a pass even before its
    // time. That pass then ends without running the task, so the status stays as it was.
    ctx->_retry_tick();
    EXPECT_TRUE(ctx->resuming());
    ASSERT_TRUE(spin_until([&] { return !ctx->resuming(); }));
    EXPECT_EQ(settled.size(), 0) << "the pass leaves a task whose time has not come";
    EXPECT_EQ(ctx->core->queue->get(net).status, "waiting_network");
    EXPECT_EQ(ctx->retry_timer()->interval(), 30000);
    EXPECT_TRUE(ctx->retry_timer()->isActive());
}

TEST_F(Context, BusyStateAndProbes)
{
    EXPECT_FALSE(ctx->background_busy());
    const auto left = enqueue();
    // The row is changed in the queue without run_task(), so the busy state has to come from the
    // stored status and not just from ctx->running.
    ctx->core->queue->update(left, TaskFields().status(TaskStatus::RUNNING));
    EXPECT_TRUE(ctx->background_busy()) << "left running by an earlier process";
    // Clears the stored reason to be busy, so that the probes alone decide the next answer.
    ctx->core->queue->update(left, TaskFields().status(TaskStatus::DONE));
    int calls = 0;
    ctx->busy_probes.push_back([&] { return ++calls, true; });
    ctx->busy_probes.push_back([&] { return ++calls, true; });
    EXPECT_TRUE(ctx->background_busy());
    // Both probes would answer true, so a count of 1 shows that asking stops at the first one that
    // does.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ctx->active_tasks().size(), 0u);
}

TEST_F(Context, CallReportsAFailureWithoutErrorCallbackAsTaskError)
{
    QSignalSpy errors(ctx.get(), &AppContext::task_error);
    int got = 0;
    // The empty braces stand for no error callback, and 21 is handed to the work function, giving
    // 42.
    ctx->call([](int a) { return a * 2; }, [&](int v) { got = v; }, {}, 21);
    ctx->call([]() -> int { throw std::invalid_argument("x"); }, [](int) {});
    // Waiting for both outcomes also keeps got alive until the callback that writes to it has run.
    ASSERT_TRUE(spin_until([&] { return got == 42 && errors.size() == 1; }));
    EXPECT_EQ(errors[0][0].value<qint64>(), 0);
}

TEST_F(Context, UiSettingsOverlayDefaultsAndDropAFormerPolicyAddress)
{
    EXPECT_EQ(ctx->ui_settings(), ui::default_ui_settings());
    ctx->db().set_setting(
        "ui", { { "policy_url", ui::legacy_policy_urls()[0].toStdString() }, { "backup_dir", "D:/Копии" } });
    auto s = ctx->ui_settings();
    EXPECT_EQ(s["policy_url"], ui::default_ui_settings()["policy_url"]);
    EXPECT_EQ(s["backup_dir"], "D:/Копии");
    EXPECT_EQ(ctx->db().get_setting("ui")["policy_url"], ui::legacy_policy_urls()[0].toStdString())
        << "the row keeps the old address until the next save";
    // Saving one key writes the whole overlaid set: the default country, the replaced policy
    // address, the kept backup folder and the new value. This is the point where the old address
    // leaves the row.
    ctx->save_ui_settings({ { "create_out_dir", "E:/" } });
    EXPECT_EQ(ctx->db().get_setting("ui"),
        util::Json::parse(R"({"transfer_country": "США", "policy_url": ")"
            + ui::default_ui_settings()["policy_url"].get<std::string>()
            + R"(", "backup_dir": "D:/Копии", "create_out_dir": "E:/"})"));
}

TEST_F(Context, ServiceAddressAndMode)
{
    // The outer spaces and both trailing slashes are dropped, and the same cleaned value must
    // reach the stored row and the live client.
    ctx->set_api_url("  https://service.example/v1// ");
    EXPECT_EQ(ctx->api_url(), "https://service.example/v1");
    EXPECT_EQ(ctx->db().get_setting("app")["api_base_url"], "https://service.example/v1");
    EXPECT_EQ(ctx->core->client->base_url(), "https://service.example/v1");
    // Plain http is refused before anything changes, so the earlier address still stands
    // afterwards.
    EXPECT_THROW(ctx->set_api_url("http://service.example/v1"), config::InvalidApiUrl);
    EXPECT_EQ(ctx->api_url(), "https://service.example/v1");
    ctx->set_mode("deep");
    EXPECT_EQ(ctx->db().get_setting("app")["mode"], "deep");
    EXPECT_EQ(ctx->core->settings->get().mode, "deep");
}

TEST_F(Context, ProgressTextByStatus)
{
    const std::pair<const char*, QString> rows[] = {
        { "waiting_network", "Нет соединения, повторим автоматически" },
        { "waiting_quota", ui::QUOTA_WAIT_TEXT },
        { "waiting_input", "Ожидает вашего решения" },
        { "failed", "Ошибка" },
        { "cancelled", "Отменено" },
        { "running", "Сбор" },
        { "done", "Сбор" },
    };
    // Waiting, failed and cancelled statuses replace the event's label with a fixed text;
    // "running" and "done" show the label itself.
    for (const auto& [status, text] : rows)
        EXPECT_EQ(ui::emit_progress_text({ 1, "collect", "Сбор", 0, 0, status, {} }), text) << status;
}

TEST_F(Context, ShutdownCutsARunningStepShortAndItsTaskContinuesLater)
{
    const auto id = enqueue({ { "until_stopped", true } });
    ctx->run_task(id);
    // Shutdown must find the step already waiting; otherwise it could come before the step began
    // and the timing would prove nothing.
    ASSERT_TRUE(spin_until([&] { return demo->waiting_for_stop.load(); }));
    QElapsedTimer timer;
    timer.start();
    ctx->shutdown();
    EXPECT_LT(timer.elapsed(), 2000) << "the step was not stopped";
    // Nothing was written over the run: the next start continues it.
    const auto row = storage::open_app_storage(config::AppPaths { dir / "data" }).db;
    // Read through a second opening of the same folder, since the context's own database is closed
    // by now. The step ended by throwing Cancelled, yet the row must not become "cancelled".
    EXPECT_EQ(row->query_one("SELECT status FROM task_queue WHERE id=?", { id })->to_text("status"), "running");
}

TEST_F(Context, ShutdownClosesTheCoreAndStopsEverything)
{
    ctx->shutdown();
    EXPECT_TRUE(ctx->closed);
    EXPECT_FALSE(ctx->retry_timer()->isActive());
    ctx->pause_retry(false);
    EXPECT_FALSE(ctx->retry_timer()->isActive()) << "a closed context never restarts the timer";
    EXPECT_TRUE(ctx->bridge->stopped());
    // db() can still be called after shutdown, but a query on it throws.
    EXPECT_THROW(ctx->db().query("SELECT 1"), storage::ProgrammingError);
}

} // namespace

TEST(ContextOpening, TheCoreOpensBesideTheCallerAndItsFailureComesFromFinish)
{
    vt::core_app();
    // Declared first so that it is destroyed last: the unfinished opening at the end must close
    // its core before the folder goes.
    vt::TempDir dir;
    {
        ui::AppContextOpening opening(config::AppPaths { dir / "data" });
        const auto ctx = opening.finish();
        ASSERT_TRUE(ctx->core && ctx->core->db);
        EXPECT_TRUE(std::filesystem::exists(dir / "data"));
        // The core's progress reaches the context made around it.
        QSignalSpy progress(ctx.get(), &AppContext::progress);
        ProgressEvent ev;
        ev.task_id = 7;
        ev.label = QStringLiteral("Работа");
        ctx->core->on_progress(ev);
        // No spinning is needed: called on this thread, on_progress emits the signal before it
        // returns.
        ASSERT_EQ(progress.size(), 1);
        EXPECT_EQ(progress[0][0].value<ProgressEvent>(), ev);
        ctx->shutdown();
    }
    // A data folder under a plain file cannot be made: the box's text
    // comes as AppContext::open would give it.
    {
        // With a plain file at this path, no folder can be created beneath it. Constructing the
        // opening does not throw; the error waits for finish().
        std::ofstream(dir / "file") << "x";
        ui::AppContextOpening opening(config::AppPaths { dir / "file" / "data" });
        EXPECT_THROW(opening.finish(), core::DataFolderError);
    }
    // An opening never finished still closes its core.
    ui::AppContextOpening unused(config::AppPaths { dir / "other" });
}
