// The whole life of a task on a real database, with a runner kind of three
// steps whose last one calls the real service client against the fake
// service.
#include "anon/leaks.h"
#include "api/worker_client.h"
#include "logs/log.h"
#include "support/fake_service.h"
#include "task_fixtures.h"
#include "tasks/context.h"
#include "tasks/runner.h"

#include <condition_variable>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>
#include <sstream>
#include <thread>

using namespace verdolina;
using namespace verdolina::tasks;
namespace vt = verdolina::testing;
using std::chrono::seconds;
using vt::Reply;

namespace verdolina::tasks {
// gtest finds PrintTo by argument-dependent lookup, so it has to live in the namespace of
// ProgressEvent. A missing message prints as "-".
inline void PrintTo(const ProgressEvent& e, std::ostream* os)
{
    *os << "{" << e.task_id << " " << e.stage.toStdString() << " [" << e.label.toStdString() << "] " << e.stage_percent
        << " " << e.percent << " " << e.status.toStdString() << " " << e.message.value_or("-").toStdString() << "}";
}
} // namespace verdolina::tasks

namespace {

// The weights add up to 100, and a stage starts at the sum of those before it: "send" at 10 + 30 =
// 40. "summarize" has no label, so events show its name instead. With three network attempts
// allowed, the fourth loss fails the task.
RunnerTraits demo_traits()
{
    RunnerTraits t;
    t.kind = "demo";
    t.stages = { "collect", "summarize", "send", "done" };
    t.stage_labels = { { "collect", "Сбор документов" }, { "send", "Отправка" } };
    t.weights = { { "collect", 10 }, { "summarize", 30 }, { "send", 60 } };
    t.first_step = "collect";
    t.network_max_attempts = 3;
    return t;
}

// Works on a copy, so the step's own payload stays as it was until the queue stores the result. On
// the first step "trail" does not exist yet: operator[] creates it as null and push_back turns
// null into an array.
util::Json with_trail(const util::Json& payload, const char* step)
{
    util::Json p = payload;
    p["trail"].push_back(step);
    return p;
}

// collect -> summarize (pauses until the payload says "confirmed") -> send
// (one language-model request) -> done. Every step saves its trail.
class DemoRunner : public StepRunner {
public:
    // The clock is handed on to the base, so the tests decide when a waiting task is due. The
    // steps are registered by the names used in the stage list, and a step returns such a name to
    // say what runs next.
    DemoRunner(storage::Database& db, ProgressFn progress, api::WorkerClient* client, TaskQueue::Clock clock)
        : StepRunner(db, std::move(progress), demo_traits(), std::move(clock))
        , client_(client)
    {
        register_step("collect", &DemoRunner::_step_collect);
        register_step("summarize", &DemoRunner::_step_summarize);
        register_step("send", &DemoRunner::_step_send);
    }

    // Runs on whatever thread called run(), before the request is sent. A hook that throws stands
    // for a failing step, and one that blocks holds the step open.
    std::function<void()> before_send; // a test's hook inside the step

    // The payload is stored before the progress is reported. Half of this stage is 5 percent
    // overall, since the stage weighs 10.
    QString _step_collect(std::int64_t id, const util::Json& payload)
    {
        queue.update(id, TaskFields().payload(with_trail(payload, "collect")));
        _emit(id, "collect", 50.0, TaskStatus::RUNNING, QStringLiteral("1 из 2"));
        return "summarize";
    }

    // A pause returns before the trail is written, so a paused visit leaves no mark in the payload
    // and the same step is entered again after the user's decision.
    QString _step_summarize(std::int64_t id, const util::Json& payload)
    {
        if (!payload.value("confirmed", false))
            return PAUSE;
        queue.update(id, TaskFields().payload(with_trail(payload, "summarize")));
        return "send";
    }

    // The payload is written after the reply has arrived. If the hook or the request throws,
    // neither "send" in the trail nor a summary is stored, and a later run repeats the step from
    // the same payload.
    QString _step_send(std::int64_t id, const util::Json& payload)
    {
        if (before_send)
            before_send();
        auto reply = client_->messages("summarize_case", build_messages(build_case_xml({}, {}), "<task/>"));
        util::Json p = with_trail(payload, "send");
        p["summary"] = reply.text.toStdString();
        queue.update(id, TaskFields().payload(p));
        return DONE;
    }

private:
    // Not owned; the fixture's client has to outlive the runner.
    api::WorkerClient* client_;
};

// Members are destroyed in reverse order, so the runner goes first, before the events, the client,
// the clock and the database it refers to. Keep runner declared last.
class Runner : public ::testing::Test {
protected:
    vt::FakeService svc;
    vt::TaskDb t;
    vt::ManualClock clock;
    std::shared_ptr<api::TokenStore> tokens = std::make_shared<api::TokenStore>();
    std::unique_ptr<api::WorkerClient> client;
    // Guards events, because the cancel test calls run() on a second thread while the test thread
    // cancels and reads.
    std::mutex events_mutex;
    std::vector<ProgressEvent> events;
    std::unique_ptr<DemoRunner> runner;

    void SetUp() override
    {
        tokens->update({ QStringLiteral("access-0"), QStringLiteral("refresh-0") });
        api::ClientOptions options;
        // With no retries inside the client, a failed request reaches the runner at once and each
        // run uses up one scripted reply. The waits seen in the tests are then the runner's own.
        options.max_retries = 0;
        options.ca_file = svc.ca_file();
        client = std::make_unique<api::WorkerClient>(QString::fromStdString(svc.base_url()), tokens, options);
        runner = make_runner();
    }

    // Kept apart from SetUp so that the restart test can build a second runner on the reopened
    // database with the same clock and event list.
    std::unique_ptr<DemoRunner> make_runner()
    {
        return std::make_unique<DemoRunner>(
            *t.db,
            [this](const ProgressEvent& e) {
                std::lock_guard lock(events_mutex);
                events.push_back(e);
            },
            client.get(), clock.fn());
    }

    // Empties the list while returning it, so each call gives just the events since the previous
    // one.
    std::vector<ProgressEvent> take_events()
    {
        std::lock_guard lock(events_mutex);
        return std::exchange(events, {});
    }

    // A task already past its pause, about to send.
    std::int64_t task_at_send()
    {
        // Starts directly at "send"; "confirmed" matches what a task would carry after passing the
        // pause.
        return runner->queue.enqueue("demo", { { "confirmed", true } }, QStringLiteral("send"));
    }
    // Counts from the clock's present time, so an expected due time must be computed before the
    // clock is advanced.
    QString at(seconds s) const { return iso_time(clock.now + s); }
};

// The task id is fixed at 1, so this helper fits just the first task of a fresh database. Tests
// that create several tasks spell out ProgressEvent with their own id.
ProgressEvent ev(
    const char* stage, const char* label, double sp, double p, const char* status, std::optional<QString> msg = {})
{
    return { 1, stage, label, sp, p, status, std::move(msg) };
}

TEST_F(Runner, StepsRunInOrderPauseForTheUserAndFinish)
{
    svc.script("/llm/messages", { Reply::json({ { "text", "Резюме дела" } }) });
    const auto id = runner->queue.enqueue("demo", { { "case_id", 7 } });
    // The events built by ev() below depend on this id.
    ASSERT_EQ(id, 1);

    // One run carries the task through "collect" and on into "summarize", where it pauses. Every
    // step start reports 0 percent of its stage; the pause adds a second event for the same stage
    // with the new status.
    Task paused = runner->run(id);
    EXPECT_EQ(paused.status, "waiting_input");
    EXPECT_EQ(paused.step, "summarize");
    EXPECT_EQ(paused.payload, util::Json::parse(R"({"case_id": 7, "trail": ["collect"]})"));
    EXPECT_EQ(take_events(),
        (std::vector<ProgressEvent> {
            ev("collect", "Сбор документов", 0, 0, "running"),
            ev("collect", "Сбор документов", 50, 5, "running", QStringLiteral("1 из 2")),
            ev("summarize", "summarize", 0, 10, "running"),
            ev("summarize", "summarize", 0, 10, "waiting_input"),
        }));
    // Running it again changes nothing until the user decides.
    EXPECT_EQ(runner->run(id), paused);
    EXPECT_TRUE(take_events().empty());

    // The user's decision is a changed payload plus the status "queued", written in one update.
    // Without the new status, run() would return the paused task unchanged, as just shown.
    util::Json decided = paused.payload;
    decided["confirmed"] = true;
    runner->queue.update(id, TaskFields().payload(decided).status(TaskStatus::QUEUED));
    Task done = runner->run(id);
    EXPECT_EQ(done,
        (Task { id, "demo",
            util::Json::parse(R"({"case_id": 7, "trail": ["collect", "summarize", "send"],)"
                              R"( "confirmed": true, "summary": "Резюме дела"})"),
            QStringLiteral("done"), "done", 0, {}, {} }));
    // The run continues at "summarize" and does not repeat "collect", so the trail holds each step
    // once. "send" begins at 10 + 30 = 40.
    EXPECT_EQ(take_events(),
        (std::vector<ProgressEvent> {
            ev("summarize", "summarize", 0, 10, "running"),
            ev("send", "Отправка", 0, 40, "running"),
            ev("done", "done", 100, 100, "done"),
        }));
    // One reply was scripted, so a finished task must come back as it is, without a second
    // request.
    EXPECT_EQ(runner->run(id), done);
    EXPECT_TRUE(take_events().empty());
}

TEST_F(Runner, LostNetworkWaitsWithBackOffUntilTheLimit)
{
    const auto id = task_at_send();
    // The wait doubles with each loss: 5, 10, then 20 seconds. The clock is moved exactly to the
    // due time at the end of each round, so the last resume_all also shows that a task is due at
    // that very moment.
    for (int wait : { 5, 10, 20 }) {
        svc.script("/llm/messages", { Reply::dropped_connection() });
        Task t = runner->run(id);
        EXPECT_EQ(t.status, "waiting_network");
        EXPECT_EQ(t.error, "network");
        EXPECT_EQ(t.step, "send");
        EXPECT_EQ(t.next_run_at, at(seconds(wait)));
        EXPECT_EQ(take_events().back(),
            ev("send", "Отправка", 0, 40, "waiting_network", api::NetworkUnavailable().message()));
        EXPECT_TRUE(runner->resume_all().empty()) << "not due yet";
        clock.advance(seconds(wait));
    }
    // The fourth loss takes attempts to 4, past the limit of 3, so the task fails instead of
    // waiting 40 seconds.
    svc.script("/llm/messages", { Reply::dropped_connection() });
    auto resumed = runner->resume_all();
    ASSERT_EQ(resumed.size(), 1u);
    EXPECT_EQ(resumed[0].status, "failed");
    EXPECT_EQ(resumed[0].error, "network");
    EXPECT_EQ(resumed[0].attempts, 4);
    EXPECT_EQ(take_events().back(), ev("send", "Отправка", 0, 40, "failed", api::NetworkUnavailable().message()));
}

TEST_F(Runner, AFinishedStepClearsTheAttempts)
{
    svc.script("/llm/messages", { Reply::dropped_connection(), Reply::json({ { "text", "ok" } }) });
    const auto id = runner->queue.enqueue("demo", { { "confirmed", true } }, QStringLiteral("summarize"));
    // "summarize" passes because the payload is confirmed, then "send" loses the network, which
    // leaves attempts at 1 and the task waiting.
    EXPECT_EQ(runner->run(id).attempts, 1);
    // Back to the step before: it finishes normally and clears the count.
    runner->queue.update(id, TaskFields().step(QStringLiteral("summarize")));
    Task t = runner->run(id); // run directly: waiting_network runs at once
    EXPECT_EQ(t.status, "done");
    EXPECT_EQ(t.attempts, 0);
    EXPECT_EQ(t.error, std::nullopt);
}

TEST_F(Runner, QuotaWaitsUntilTheServicesTimeThenContinuesFromTheSameStep)
{
    // The service names a wait of 120 seconds. It sets next_run_at, and attempts stays at 0: a
    // used-up quota does not count towards the network limit.
    svc.script("/llm/messages", { Reply::error(429, "quota_exceeded", "", 120.0), Reply::json({ { "text", "ok" } }) });
    const auto id = task_at_send();
    Task t = runner->run(id);
    EXPECT_EQ(t,
        (Task { id, "demo", { { "confirmed", true } }, QStringLiteral("send"), "waiting_quota", 0, at(seconds(120)),
            "quota_exceeded" }));
    EXPECT_EQ(take_events().back().message, api::user_message("quota_exceeded"));
    // One second short of the due time nothing is resumed; at 120 seconds the task is.
    clock.advance(seconds(119));
    EXPECT_TRUE(runner->resume_all().empty());
    clock.advance(seconds(1));
    auto resumed = runner->resume_all();
    ASSERT_EQ(resumed.size(), 1u);
    EXPECT_EQ(resumed[0].status, "done");
    EXPECT_EQ(resumed[0].next_run_at, std::nullopt);
}

TEST_F(Runner, ServiceErrorsByCode)
{
    struct Row {
        Reply reply;
        const char* status;
        const char* error;
        std::optional<seconds> wait;
    };
    // A wait named by the service is used as given, 600 seconds here, in place of the back-off. An
    // overload without a time gets the first back-off step of 5 seconds. A rejected request fails
    // at once and has no next run.
    const Row rows[] = {
        { Reply::error(429, "rate_limited", "", 600.0), "waiting_network", "rate_limited", seconds(600) },
        { Reply::error(503, "upstream_overloaded"), "waiting_network", "upstream_overloaded", seconds(5) },
        { Reply::error(400, "bad_request", "Запрос отклонён."), "failed", "bad_request", {} },
    };
    for (const auto& r : rows) {
        svc.script("/llm/messages", { r.reply });
        // Each row gets a new task, so its attempts start from zero and the back-off of one row
        // does not lengthen the next.
        const auto id = task_at_send();
        Task got = runner->run(id);
        EXPECT_EQ(got.status, r.status) << r.error;
        EXPECT_EQ(got.error, r.error);
        EXPECT_EQ(got.next_run_at, r.wait ? std::optional(at(*r.wait)) : std::nullopt) << r.error;
        EXPECT_TRUE(take_events().back().message.has_value());
    }
}

TEST_F(Runner, OtherFailuresFailWithACodeAndOneLogLine)
{
    vt::TempDir logs_dir;
    logs::setup_logging(logs_dir.path());
    struct Row {
        std::function<void()> fault;
        const char* code;
    };
    // A TaskFailure brings its own code, while another exception is stored under a general one.
    // Neither text reaches the event or the log: such a text may hold a person's name, as the
    // second row imitates.
    const Row rows[] = {
        { [] { throw TaskFailure("docx_failed", "Не удалось создать документ."); }, "docx_failed" },
        { [] { throw std::runtime_error("Иванов"); }, "RuntimeError" },
    };
    for (const auto& r : rows) {
        runner->before_send = r.fault;
        const auto id = task_at_send();
        Task got = runner->run(id);
        EXPECT_EQ(got.status, "failed");
        EXPECT_EQ(got.error, r.code);
        EXPECT_EQ(take_events().back(), (ProgressEvent { id, "send", "Отправка", 0, 40, "failed", std::nullopt }));
    }
    // No step is registered under this name, so the task fails before a step runs. It is the third
    // task, hence id=3 in the log.
    const auto id = runner->queue.enqueue("demo", util::Json::object(), QStringLiteral("nowhere"));
    EXPECT_EQ(runner->run(id).error, "UnknownStep");

    std::ifstream in(logs_dir / "app.log");
    std::stringstream log;
    log << in.rdbuf();
    EXPECT_NE(log.str().find("ERROR verdolina.tasks task failed: kind=demo id=1 step=send err=docx_failed"),
        std::string::npos)
        << log.str();
    EXPECT_NE(log.str().find("task failed: kind=demo id=3 step=nowhere err=UnknownStep"), std::string::npos);
    EXPECT_EQ(log.str().find("Иванов"), std::string::npos);
    EXPECT_EQ(log.str().find("Не удалось"), std::string::npos);
}

TEST_F(Runner, UnmaskedDataBeforeASendGoesBackToThePreview)
{
    // The found spans carry a position and a kind; the message to the user lists the kinds, not
    // the text found.
    runner->before_send = [] { throw anon::LeakDetected({ { 4, 16, "ИНН", true }, { 20, 31, "ТЕЛ", true } }); };
    const auto id = runner->queue.enqueue(
        "demo", { { "confirmed", true }, { "preview_confirmed", true } }, QStringLiteral("send"));
    // A nonzero count shows that going back to the preview leaves attempts alone; the step and
    // preview_confirmed do change, and no error is stored.
    runner->queue.update(id, TaskFields().attempts(2));
    Task got = runner->run(id);
    EXPECT_EQ(got,
        (Task { id, "demo", { { "confirmed", true }, { "preview_confirmed", false } }, QStringLiteral("preview"),
            "waiting_input", 2, {}, {} }));
    // The demo kind has no "preview" stage, so the label falls back to the name and the overall
    // percent counts all weights, which gives 100.
    EXPECT_EQ(take_events().back(),
        (ProgressEvent { id, "preview", "preview", 0, 100, "waiting_input",
            QStringLiteral("Отправка заблокирована: в тексте найдены незамаскированные данные (ИНН, "
                           "ТЕЛ). Скройте их в предпросмотре.") }));
}

TEST_F(Runner, CancelDuringAStepWinsOverItsOutcomeAndItsError)
{
    // The first round lets the step succeed after the cancel, the second makes it throw. The
    // result must be the same in both.
    for (bool step_fails : { false, true }) {
        std::mutex m;
        std::condition_variable cv;
        bool in_step = false, may_finish = false;
        // The handshake fixes the order of the threads: the step reports that it has begun, then
        // waits until the test has cancelled. Both flags are read and written under m, and waiting
        // with a predicate covers a notification that comes early.
        runner->before_send = [&] {
            std::unique_lock lock(m);
            in_step = true;
            cv.notify_all();
            cv.wait(lock, [&] { return may_finish; });
            if (step_fails)
                throw api::NetworkUnavailable();
        };
        svc.script("/llm/messages", { Reply::json({ { "text", "ok" } }) });
        const auto id = task_at_send();
        Task result;
        std::thread io([&] { result = runner->run(id); });
        {
            std::unique_lock lock(m);
            cv.wait(lock, [&] { return in_step; });
        }
        // Drops the "running" event of the step start, so that the next check sees just what
        // cancel() reports.
        take_events();
        runner->cancel(id);
        EXPECT_EQ(take_events(), (std::vector<ProgressEvent> { { id, "send", "Отправка", 0, 40, "cancelled", {} } }));
        {
            std::lock_guard lock(m);
            may_finish = true;
            cv.notify_all();
        }
        // result is written by the other thread, so it may be read just after the join.
        io.join();
        EXPECT_EQ(result.status, "cancelled");
        EXPECT_EQ(result.step, "send") << "the outcome of the step is not stored";
        EXPECT_EQ(result.attempts, 0);
        EXPECT_TRUE(take_events().empty());
    }
}

TEST_F(Runner, CancelBetweenReadingAndStartingIsNotOverwritten)
{
    // The queue's clock is first read when the step start is written: a
    // cancel from the GUI thread lands exactly in that window.
    const auto id = task_at_send();
    bool cancelled = false;
    // The clock callback performs the cancel through a queue of its own on the same database,
    // which does not use this clock. The flag is set first and limits the cancel to one, however
    // often the clock is read.
    auto racing = std::make_unique<DemoRunner>(
        *t.db, [&](const ProgressEvent& e) { events.push_back(e); }, client.get(),
        [&] {
            if (!cancelled) {
                cancelled = true;
                TaskQueue(*t.db).cancel(id, "demo");
            }
            return clock.now;
        });
    bool step_ran = false;
    racing->before_send = [&] { step_ran = true; };
    Task got = racing->run(id);
    // The write that starts the step has to notice the changed status. Otherwise "running" would
    // replace "cancelled" and the step would go on to send.
    EXPECT_EQ(got.status, "cancelled");
    EXPECT_FALSE(step_ran);
    EXPECT_TRUE(take_events().empty());
}

TEST_F(Runner, CancelAfterTheCheckIsNotOverwrittenByTheFailuresWrite)
{
    // The step fails; the runner finds the task not cancelled and goes on to
    // write the failure's outcome. The queue first reads its clock for that
    // write, and the cancel from the GUI thread lands exactly there.
    struct Row {
        const char* name;
        std::function<void()> fault;
        std::int64_t attempts_before = 0;
    };
    // The rows cover the different outcomes a failure can write: wait, fail, or go back to the
    // preview. Starting from 3 attempts, one more loss makes 4 and takes the branch past the
    // limit.
    const Row rows[] = {
        { "network, back-off", [] { throw api::NetworkUnavailable(); } },
        { "network, past the limit", [] { throw api::NetworkUnavailable(); }, 3 },
        { "quota with a time", [] { throw api::ApiError("quota_exceeded", "", 120.0); } },
        { "quota without a time", [] { throw api::ApiError("quota_exceeded"); } },
        { "retryable", [] { throw api::ApiError("rate_limited", "", 30.0); } },
        { "other service error", [] { throw api::ApiError("bad_request", "Запрос отклонён."); } },
        { "task failure", [] { throw TaskFailure("docx_failed"); } },
        { "any other error", [] { throw std::runtime_error("x"); } },
        { "leak",
            [] {
                throw anon::LeakDetected({ { 4, 16, "ИНН", true } });
            } },
    };
    for (const auto& r : rows) {
        const auto id = task_at_send();
        runner->queue.update(id, TaskFields().attempts(r.attempts_before));
        const Task before = runner->queue.get(id);
        // Stays false while the step start reads the clock. The hook arms it just before throwing,
        // so the next clock read, the one for the failure's write, triggers the cancel;
        // std::exchange disarms it again.
        bool armed = false;
        DemoRunner racing(
            *t.db,
            [&](const ProgressEvent& e) {
                std::lock_guard lock(events_mutex);
                events.push_back(e);
            },
            client.get(),
            [&] {
                if (std::exchange(armed, false))
                    TaskQueue(*t.db).cancel(id, "demo");
                return clock.now;
            });
        racing.before_send = [&] {
            armed = true;
            r.fault();
        };
        take_events();
        const Task got = racing.run(id);
        // Apart from the status, the row must equal its state before the run: no counted attempt,
        // no error, no next run time, and for the leak no change of step or payload.
        Task expected = before;
        expected.status = TaskStatus::CANCELLED;
        EXPECT_EQ(got, expected) << r.name;
        const auto evs = take_events();
        ASSERT_EQ(evs.size(), 1u) << r.name;
        EXPECT_EQ(evs[0].status, "running") << r.name << ": the lost race reported an outcome";
        EXPECT_TRUE(racing.resume_all().empty()) << r.name << ": the retry timer would send again";
    }
}

TEST_F(Runner, RequeueTakesOnlyAFailedTaskBackToItsStepAndSaysSo)
{
    const auto id = task_at_send();
    EXPECT_FALSE(runner->requeue(id)) << "a queued task is left as it is";
    // Sets error, attempts and next_run_at along with the status, so that the checks below prove
    // each of them is cleared while the step is kept.
    runner->queue.update(id,
        TaskFields()
            .status(TaskStatus::FAILED)
            .error(QStringLiteral("unauthorized"))
            .attempts(3)
            .next_run_at(at(seconds(60))));
    EXPECT_TRUE(runner->requeue(id));
    const Task t = runner->queue.get(id);
    EXPECT_EQ(t.status, "queued");
    EXPECT_EQ(t.step, "send");
    EXPECT_EQ(t.attempts, 0);
    EXPECT_EQ(t.error, std::nullopt);
    EXPECT_EQ(t.next_run_at, std::nullopt);
    EXPECT_EQ(take_events(), (std::vector<ProgressEvent> { ev("send", "Отправка", 0, 40, "queued") }));
    // The first call left the task queued, so a second one is refused and reports nothing.
    EXPECT_FALSE(runner->requeue(id));
    EXPECT_TRUE(take_events().empty());
}

TEST_F(Runner, ARestartResumesAtTheStoredStep)
{
    // The program stopped while "send" ran: the row is still running there.
    const auto id = runner->queue.enqueue(
        "demo", { { "confirmed", true }, { "trail", { "collect", "summarize" } } }, QStringLiteral("send"));
    runner->queue.update(id, TaskFields().status(TaskStatus::RUNNING));
    const auto other = runner->queue.enqueue("other_kind", util::Json::object());
    // The runner refers to the open database, so it must go before the reopen, and the new one
    // must be built afterwards.
    runner.reset();
    t.reopen();
    runner = make_runner();
    svc.script("/llm/messages", { Reply::json({ { "text", "после перезапуска" } }) });
    auto resumed = runner->resume_all();
    ASSERT_EQ(resumed.size(), 1u);
    EXPECT_EQ(resumed[0].status, "done");
    // "send" is run again from its start, and the stored trail shows that the earlier steps were
    // not repeated.
    EXPECT_EQ(resumed[0].payload["trail"], util::Json::parse(R"(["collect", "summarize", "send"])"));
    EXPECT_EQ(svc.count("/llm/messages"), 1u);
    EXPECT_EQ(runner->queue.get(other).status, "queued") << "another kind's task is left alone";
}

// Exposes the progress arithmetic.
class Progress : public StepRunner {
public:
    Progress(storage::Database& db, ProgressFn fn, RunnerTraits traits)
        : StepRunner(db, std::move(fn), std::move(traits))
    {
    }
    using StepRunner::_emit;
};

// Overall percent is the sum of the earlier weights plus the stage's share: "summarize" at 50
// gives 10 + 30 * 0.5 = 25.
TEST_F(Runner, OverallPercentFollowsTheWeights)
{
    std::vector<ProgressEvent> got;
    Progress p(
        *t.db, [&](const ProgressEvent& e) { got.push_back(e); }, demo_traits());
    RunnerTraits unweighted = demo_traits();
    unweighted.weights.clear();
    Progress flat(
        *t.db, [&](const ProgressEvent& e) { got.push_back(e); }, unweighted);
    struct Row {
        Progress* runner;
        const char* stage;
        double stage_percent;
        double percent;
    };
    // Results are rounded to one decimal: 33.333 of "send" gives 59.99…, shown as 60, and 0.25 of
    // "collect" gives 0.025, shown as 0. A stage percent above 100 is not capped, so 150 of
    // "collect" gives 15. An unknown stage counts as 100, and without weights the value stays 0
    // until "done".
    const Row rows[] = {
        { &p, "summarize", 50, 25 },
        { &p, "send", 0, 40 },
        { &p, "send", 33.333, 60 },
        { &p, "elsewhere", 50, 100 },
        { &p, "done", 12, 100 },
        { &p, "collect", 150, 15 },
        { &p, "collect", 0.25, 0.0 },
        { &flat, "send", 90, 0 },
        { &flat, "done", 0, 100 },
    };
    for (const auto& r : rows) {
        r.runner->_emit(1, r.stage, r.stage_percent, "running");
        EXPECT_EQ(got.back().percent, r.percent) << r.stage << " " << r.stage_percent;
    }
    EXPECT_EQ(got[2].stage_percent, 33.3);

    vt::TempDir logs_dir;
    logs::setup_logging(logs_dir.path());
    // A throwing callback must not disturb the task: the exception stays inside _emit and leaves a
    // warning in the log. An empty callback, tried next, is skipped.
    Progress failing(
        *t.db, [](const ProgressEvent&) { throw std::runtime_error("x"); }, demo_traits());
    failing._emit(1, "send", 0, "running");
    Progress silent(*t.db, {}, demo_traits());
    silent._emit(1, "send", 0, "running");
    std::ifstream in(logs_dir / "app.log");
    std::stringstream log;
    log << in.rdbuf();
    EXPECT_NE(log.str().find("WARNING verdolina.tasks progress callback failed"), std::string::npos);
}

TEST_F(Runner, ErrorsOfTheQueueReachTheCaller)
{
    // An unknown id is not turned into a failed task; the exception passes through, and no event
    // is sent.
    EXPECT_THROW(runner->run(42), TaskNotFound);
    EXPECT_THROW(runner->cancel(42), TaskNotFound);
    EXPECT_TRUE(take_events().empty());
}

} // namespace
