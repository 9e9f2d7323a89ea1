// A task whose one step calls the real service client against the fake
// service: a cancel or a stop from outside cuts its waits short, and a wait
// the service asks for that is too long to sleep in a call becomes the
// task's stored next-run time.
#include "api/worker_client.h"
#include "support/fake_service.h"
#include "task_fixtures.h"
#include "tasks/runner.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using namespace verdolina;
using namespace verdolina::tasks;
namespace vt = verdolina::testing;
using Clock = std::chrono::steady_clock;
using vt::Reply;

namespace {

RunnerTraits send_traits()
{
    RunnerTraits t;
    t.kind = "send";
    t.stages = { "send", "done" };
    t.first_step = "send";
    return t;
}

// One step: a recognition request made with the run's stop token.
class SendRunner : public StepRunner {
public:
    SendRunner(storage::Database& db, api::WorkerClient& client, TaskQueue::Clock clock)
        : StepRunner(db, {}, send_traits(), std::move(clock))
        , client_(client)
    {
        register_step("send", &SendRunner::_step_send);
    }

    QString _step_send(std::int64_t id, const util::Json&)
    {
        client_.ocr_page("p", "img", "image/png", std::nullopt, "standard", stop_token(id));
        return DONE;
    }

private:
    api::WorkerClient& client_;
};

api::ClientOptions options(std::filesystem::path ca_file, double base_delay = 1.0)
{
    api::ClientOptions o;
    o.ca_file = std::move(ca_file);
    o.base_delay = base_delay;
    return o;
}

struct RunnerStop : ::testing::Test {
    vt::FakeService svc;
    vt::TaskDb tdb;
    vt::ManualClock clock;
    std::shared_ptr<api::TokenStore> tokens = std::make_shared<api::TokenStore>();
    // The real wait between attempts, 30 s long.
    api::WorkerClient client { QString::fromStdString(svc.base_url()), tokens, options(svc.ca_file(), 30.0) };
    SendRunner runner { *tdb.db, client, clock.fn() };

    void SetUp() override { tokens->update({ QStringLiteral("access-0"), QStringLiteral("refresh-0") }); }

    // Runs the task on a thread of its own; `act` runs once the service has
    // answered the first attempt (so the client is in its wait).
    template<class Act> std::pair<std::exception_ptr, Task> run_and(std::int64_t id, std::stop_token stop, Act act)
    {
        std::exception_ptr error;
        Task settled;
        std::thread worker([&] {
            try {
                settled = runner.run(id, stop);
            } catch (...) {
                error = std::current_exception();
            }
        });
        while (svc.count("/ocr/page") == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const auto start = Clock::now();
        act();
        worker.join();
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(2)) << "the 30 s wait was not cut short";
        return { error, settled };
    }
};

} // namespace

TEST_F(RunnerStop, CancelEndsTheWaitOfTheRunningStep)
{
    svc.script("/ocr/page", { Reply::error(503, "internal") });
    const auto id = runner.queue.enqueue("send", util::Json::object());
    auto [error, settled] = run_and(id, {}, [&] { runner.cancel(id); });
    EXPECT_FALSE(error);
    EXPECT_EQ(settled.status, TaskStatus::CANCELLED);
    EXPECT_EQ(svc.count("/ocr/page"), 1u);
    EXPECT_FALSE(runner.stop_token(id).stop_possible()) << "nothing kept after the run";
}

TEST_F(RunnerStop, AStopFromOutsideLeavesTheTaskToContinue)
{
    svc.script("/ocr/page", { Reply::error(503, "internal") });
    const auto id = runner.queue.enqueue("send", util::Json::object());
    std::stop_source shutdown;
    auto [error, settled] = run_and(id, shutdown.get_token(), [&] { shutdown.request_stop(); });
    EXPECT_TRUE(error);
    EXPECT_THROW(std::rethrow_exception(error), api::Cancelled);
    // Nothing was written: the task is still running at its step, and the
    // next start continues it there.
    const Task stored = runner.queue.get(id);
    EXPECT_EQ(stored.status, TaskStatus::RUNNING);
    EXPECT_EQ(stored.step, "send");
    EXPECT_EQ(stored.attempts, 0);
    EXPECT_EQ(runner.run(id).status, TaskStatus::DONE);
}

TEST_F(RunnerStop, ALongServiceWaitBecomesTheStoredNextRun)
{
    svc.script("/ocr/page", { Reply::empty(429).with_header("Retry-After", "3600") });
    const auto id = runner.queue.enqueue("send", util::Json::object());
    const auto start = Clock::now();
    const Task settled = runner.run(id);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(2)) << "slept inside the call";
    EXPECT_EQ(settled.status, TaskStatus::WAITING_NETWORK);
    EXPECT_EQ(settled.error, "rate_limited");
    EXPECT_EQ(settled.next_run_at, iso_time(clock.now + std::chrono::hours(1)));
    EXPECT_EQ(svc.count("/ocr/page"), 1u);
}

TEST_F(RunnerStop, ARejectedCertificateFailsTheTaskInsteadOfWaiting)
{
    api::WorkerClient untrusting(QString::fromStdString(svc.base_url()), tokens,
        options(vt::FakeService::ca_file_of(vt::FakeService::Identity::OtherHost)));
    SendRunner r(*tdb.db, untrusting, clock.fn());
    const auto id = r.queue.enqueue("send", util::Json::object());
    const Task settled = r.run(id);
    EXPECT_EQ(settled.status, TaskStatus::FAILED);
    EXPECT_EQ(settled.error, "certificate");
}
