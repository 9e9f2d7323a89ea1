/*
 * Checks how background jobs are run and how their outcomes come back to the GUI thread. A test
 * submits a job, often holds it at a gate, changes something meanwhile (cancels it, drops its
 * context, stops the bridge), then opens the gate and turns the event loop until the outcome
 * arrives or has had its chance to. Jobs capture locals of the test by reference, so a test has to
 * see its jobs finished before it returns. Values written by a job and polled at the same time are
 * atomic.
 */
#include "logs/log.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"
#include "test_bridge_support.h"
#include "ui/async_bridge.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

using namespace verdolina;
namespace vt = verdolina::testing;
using ui::AsyncBridge;

namespace {

using vt::Gate;
using vt::settle;
using vt::spin_until;

// Records whether it was destroyed off the GUI thread.
struct GuiOwned {
    // The counters are shared, so an object that dies late, on whatever thread, still has
    // something valid to count in.
    std::shared_ptr<std::atomic<int>> off_gui_deaths;
    std::shared_ptr<std::atomic<int>> deaths;
    GuiOwned(std::shared_ptr<std::atomic<int>> off, std::shared_ptr<std::atomic<int>> all)
        : off_gui_deaths(std::move(off))
        , deaths(std::move(all))
    {
    }
    // Without copies each construction matches one counted death; deleting the copy constructor
    // also keeps the compiler from adding a move.
    GuiOwned(const GuiOwned&) = delete;
    ~GuiOwned()
    {
        ++*deaths;
        if (!ui::on_gui_thread())
            ++*off_gui_deaths;
    }
};

// The application is declared before the bridge, so it exists when the bridge is built and
// outlives it.
class Bridge : public ::testing::Test {
protected:
    Bridge()
        : app_(vt::core_app())
    {
    }
    QCoreApplication* app_;
    AsyncBridge bridge;
};

TEST_F(Bridge, PlainJobsRunOnWorkersIoJobsOnTheIoThreadsCallbacksOnTheGuiThread)
{
    QString plain_thread, io_thread;
    int got = 0;
    bool ok_on_gui = false;
    // The empty braces in third place are the absent error callback; the values after it become
    // the job's arguments, hence 40 + 2 = 42.
    bridge.submit(
        [&](int a, int b) {
            plain_thread = QThread::currentThread()->objectName();
            return a + b;
        },
        [&](int v) {
            got = v;
            ok_on_gui = ui::on_gui_thread();
        },
        {}, 40, 2);
    bool io_done = false;
    bridge.submit(ui::io_job([&] { io_thread = QThread::currentThread()->objectName(); }), [&] { io_done = true; });
    // Each thread name is written before its job ends, and the callback is delivered after that,
    // so the names can be read once both callbacks have run.
    ASSERT_TRUE(spin_until([&] { return got == 42 && io_done; }));
    EXPECT_TRUE(ok_on_gui);
    EXPECT_EQ(plain_thread, "verdolina-work");
    EXPECT_EQ(io_thread, "verdolina-async");
}

TEST_F(Bridge, FailureGoesToTheErrorCallbackOrIsLoggedByTypeOnly)
{
    vt::TempDir dir;
    logs::setup_logging(dir / "logs");
    std::string caught;
    // The return type is spelled out because a lambda that only throws would otherwise return void
    // and not fit the callback taking an int.
    bridge.submit([]() -> int { throw std::invalid_argument("Иванов 1234567"); }, [](int) { ADD_FAILURE(); },
        [&](std::exception_ptr e) {
            try {
                std::rethrow_exception(e);
            } catch (const std::invalid_argument& ex) {
                caught = ex.what();
            }
        });
    std::atomic<bool> ran { false };
    bridge.submit([&] {
        ran = true;
        throw std::invalid_argument("Иванов 1234567");
    });
    ASSERT_TRUE(spin_until([&] { return !caught.empty() && ran; }));
    EXPECT_EQ(caught, "Иванов 1234567");
    std::string log;
    // The flag is set before the throw, so the log line may come later than the flag; the file is
    // read again until it appears.
    ASSERT_TRUE(spin_until([&] {
        std::ifstream in(dir / "logs" / "app.log");
        std::stringstream ss;
        ss << in.rdbuf();
        log = ss.str();
        return log.find("background job failed") != std::string::npos;
    }));
    // The exception's type is logged under the name ValueError. Its text may hold personal data,
    // so the digits of the message must not occur anywhere in the log.
    EXPECT_NE(log.find("WARNING verdolina.ui background job failed: ValueError"), std::string::npos) << log;
    EXPECT_EQ(log.find("1234567"), std::string::npos);
}

TEST_F(Bridge, CancelDeliversAtOnceAndNothingAfterwards)
{
    Gate started, release;
    std::atomic<bool> stop_seen { false }, finished { false };
    bool ok_called = false;
    std::exception_ptr err;
    auto handle = bridge.submit(
        [&](std::stop_token token) {
            started.open();
            release.wait();
            stop_seen = token.stop_requested();
            finished = true;
            return 1;
        },
        [&](int) { ok_called = true; }, [&](std::exception_ptr e) { err = e; });
    // Makes sure the job is already running, so the cancel meets a job in progress and not one
    // still in the queue.
    started.wait();
    EXPECT_TRUE(handle.cancel());
    ASSERT_TRUE(err) << "the error callback runs before cancel returns";
    EXPECT_THROW(std::rethrow_exception(err), ui::JobCancelled);
    EXPECT_TRUE(handle.cancelled());
    EXPECT_FALSE(handle.cancel());
    // Opened only after the cancel, so the job is certain to see the stop request when it reads
    // its token.
    release.open();
    // The job uses the gates and flags of this frame; leaving before it has finished would pull
    // them from under it. The settle that follows gives a late result the chance to arrive
    // wrongly.
    ASSERT_TRUE(spin_until([&] { return finished.load(); }));
    settle();
    EXPECT_FALSE(ok_called);
    EXPECT_TRUE(stop_seen);
}

TEST_F(Bridge, OutcomeIsDroppedWhenItsContextIsGone)
{
    auto context = std::make_unique<QObject>();
    Gate release;
    bool called = false;
    auto h = bridge.submit_to(
        context.get(), [&] { release.wait(); }, [&] { called = true; });
    // The context dies while the job waits at the gate, so the result can only be ready after it.
    // The job still runs to its end, and just the callback is dropped.
    context.reset();
    release.open();
    ASSERT_TRUE(h.wait_for(std::chrono::seconds(2)));
    settle();
    EXPECT_FALSE(called);
}

TEST_F(Bridge, RunSyncReturnsRethrowsAndTimesOut)
{
    EXPECT_EQ(bridge.run_sync([] { return QStringLiteral("готово"); }), "готово");
    EXPECT_THROW(bridge.run_sync([]() -> int { throw std::out_of_range("x"); }), std::out_of_range);
    // The timed-out job still runs after run_sync gave up: it shares the gate,
    // so the gate outlives its wake-up.
    auto release = std::make_shared<Gate>();
    // The job captures the gate by value. A reference would dangle, since nothing here waits for
    // the job after the time-out.
    EXPECT_THROW(bridge.run_sync([release] { release->wait(); }, std::chrono::milliseconds(50)), ui::BridgeTimeout);
    release->open();
}

TEST_F(Bridge, AfterStopNothingRunsOrIsDelivered)
{
    Gate release;
    bool delivered = false;
    bridge.submit([&] { release.wait(); }, [&] { delivered = true; });
    // The GUI thread is busy in stop() and cannot open the gate itself. A second thread does it,
    // so stop() may wait for the held job without blocking for good.
    std::thread unblock([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        release.open();
    });
    bridge.stop();
    bridge.stop();
    unblock.join();
    std::atomic<bool> ran { false };
    auto h = bridge.submit([&] { ran = true; }, [&] { delivered = true; });
    // After a stop this ends in the time-out instead of hanging. Its 50 ms also give the job
    // submitted just before time to run, if it wrongly were to.
    EXPECT_THROW(bridge.run_sync([] { return 1; }, std::chrono::milliseconds(50)), ui::BridgeTimeout);
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
    EXPECT_FALSE(h.done());
    EXPECT_FALSE(delivered);
}

TEST_F(Bridge, NoGuiObjectIsDestroyedOffTheGuiThread)
{
    // GUI-owned objects ride in the job, its arguments, its result and its
    // callbacks; the GUI thread lets go of its own references before the
    // jobs run, so the background holds the last ones.
    ui::GcGuard guard;
    Gate gate;
    auto off = std::make_shared<std::atomic<int>>(0);
    auto deaths = std::make_shared<std::atomic<int>>(0);
    auto make = [&] { return std::make_shared<GuiOwned>(off, deaths); };
    int delivered = 0;
    {
        // The inner block ends before the gate opens, which drops the test's own references while
        // both jobs are still held.
        auto in_job = make(), in_arg = make(), in_cb = make();
        bridge.submit(
            [in_job, &gate](std::shared_ptr<GuiOwned>) {
                gate.wait();
                return std::make_shared<GuiOwned>(in_job->off_gui_deaths, in_job->deaths);
            },
            [in_cb, &delivered](std::shared_ptr<GuiOwned>) { ++delivered; }, {}, in_arg);
        auto cancelled_ctx = std::make_unique<QObject>();
        auto in_dropped = make();
        bridge.submit_to(cancelled_ctx.get(), ui::io_job([in_dropped, &gate] {
            gate.wait();
            return 0;
        }),
            [in_dropped](int) {});
        cancelled_ctx.reset();
    }
    gate.open();
    ASSERT_TRUE(spin_until([&] { return delivered == 1; }));
    // Everything the workers let go of waits for the guard's tick.
    ASSERT_TRUE(spin_until([&] {
        // The guard is asked directly on each pass, so the test does not depend on when its timer
        // would fire.
        guard.check();
        // Five objects: in_job, in_arg, in_cb, the result the first job makes, and in_dropped,
        // which rides in a job whose context is gone.
        return *deaths == 5;
    }));
    EXPECT_EQ(*off, 0);
}

} // namespace
