/*
 * Checks on which thread an object handed to release_on_gui_thread() is destroyed. While a GcGuard
 * is active, objects from other threads wait until check() runs on the GUI thread; once it is
 * stopped, they are released where they are handed over. Each Probe writes the id of the
 * destroying thread into a shared slot that outlives it. The workers are joined before a slot is
 * read, so the reads do not race.
 */
#include "support/qt_app.h"
#include "ui/gc_guard.h"

#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

using namespace verdolina;
namespace vt = verdolina::testing;
using ui::GcGuard;

namespace {

// Records the thread its destructor runs on.
struct Probe {
    // Empty after a move, so a moved-from probe writes nothing and only the last holder reports.
    std::shared_ptr<std::thread::id> died_on;
    explicit Probe(std::shared_ptr<std::thread::id> d)
        : died_on(std::move(d))
    {
    }
    Probe(Probe&& o) noexcept = default;
    ~Probe()
    {
        if (died_on)
            *died_on = std::this_thread::get_id();
    }
};

// Hands a probe over from a thread of its own and waits for that thread.
void hand_over_from_worker(std::shared_ptr<std::thread::id> died_on)
{
    std::thread([&] { ui::release_on_gui_thread(Probe(std::move(died_on))); }).join();
}

TEST(GcGuard, IntervalDefaultsToOneSecond)
{
    vt::core_app();
    EXPECT_EQ(GcGuard(nullptr).interval_ms(), 1000);
    EXPECT_EQ(GcGuard(nullptr, 0).interval_ms(), 1000);
    EXPECT_EQ(GcGuard(nullptr, 250).interval_ms(), 250);
}

TEST(GcGuard, ReleasesFromOtherThreadsOnlyInItsTick)
{
    vt::core_app();
    const auto gui = std::this_thread::get_id();
    GcGuard guard;
    auto a = std::make_shared<std::thread::id>();
    auto b = std::make_shared<std::thread::id>();
    hand_over_from_worker(a);
    hand_over_from_worker(b);
    // A default thread id stands for "no thread" and means the destructor has not run yet.
    EXPECT_EQ(*a, std::thread::id()) << "destroyed before the tick";
    // check() returns how many objects it released: two now, none on the next call.
    EXPECT_EQ(guard.check(), 2);
    EXPECT_EQ(*a, gui);
    EXPECT_EQ(*b, gui);
    EXPECT_EQ(guard.check(), 0);

    // Handed over on the GUI thread itself: released at once.
    auto c = std::make_shared<std::thread::id>();
    ui::release_on_gui_thread(Probe(c));
    EXPECT_EQ(*c, gui);
}

TEST(GcGuard, StopReleasesWhatIsLeftAndHandsReleasesBack)
{
    vt::core_app();
    const auto gui = std::this_thread::get_id();
    GcGuard guard;
    auto left = std::make_shared<std::thread::id>();
    hand_over_from_worker(left);
    // stop() must empty the queue itself, since no later tick will do so.
    guard.stop();
    EXPECT_EQ(*left, gui);
    EXPECT_FALSE(guard.active());
    guard.stop(); // a second stop changes nothing

    auto after = std::make_shared<std::thread::id>();
    std::thread::id worker;
    std::thread([&] {
        worker = std::this_thread::get_id();
        ui::release_on_gui_thread(Probe(after));
    }).join();
    EXPECT_EQ(*after, worker) << "with no guard the release happens where it falls due";
}

} // namespace
