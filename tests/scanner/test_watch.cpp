// The watch filter, the event handler, the single-folder watcher and the
// watch manager: debounce and polling with an injected clock over a fake
// notifier, then the real notifier and the real "folder-watch" thread.
#include "fake_notifier.h"
#include "fixtures.h"
#include "logs/log.h"
#include "scanner/fs.h"
#include "scanner/watch.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "util/path.h"

#include <atomic>
#include <condition_variable>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <pthread.h>
#endif

namespace verdolina::scanner {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::FakeNotifierHub;
using testing::put;
using testing::TempDir;
using Reported = std::vector<std::pair<std::int64_t, QString>>;

// Builds an event field by field. `dest` is given only for moves; for the other kinds it stays
// empty.
platform::FsEvent event(platform::FsEvent::Kind kind, const fs::path& src, bool dir = false, const fs::path& dest = {})
{
    platform::FsEvent ev;
    ev.kind = kind;
    ev.is_directory = dir;
    ev.src_path = src;
    ev.dest_path = dest;
    return ev;
}

TEST(WatchFilter, Table)
{
    // The cases are plain strings under folders the test never creates, so each verdict has to
    // come from the path alone.
    const QString root = "/Дела/Иванов";
    struct Case {
        const char* path;
        bool ignored;
    } cases[] = {
        { "/Дела/Иванов/Иск.pdf", false },
        { "/Дела/Иванов/Иск.docx", false },
        { "/Дела/Иванов/письма.zip", false },
        { "/Дела/Иванов/СКАН.TIF", false },
        { "/Дела/Иванов/_ии_результаты/b.pdf", false },
        { "/Дела/Иванов/Дело/Черновики/a.pdf", false }, // a folder pattern names only the top level
        { "/Дела/Петров/Иск.pdf", true },
        { "/Дела/Иванов", true },
        { "/Дела/Иванов/.git/x.pdf", true },
        { "/Дела/Иванов/_ИИ_результаты/Отчёт.docx", true },
        { "/Дела/Иванов/a/_ИИ_результаты/b.pdf", true },
        { "/Дела/Иванов/~$Иск.docx", true },
        { "/Дела/Иванов/Thumbs.db", true },
        { "/Дела/Иванов/ярлык.lnk", true },
        { "/Дела/Иванов/.~lock.odt", true },
        { "/Дела/Иванов/копия.tmp", true },
        { "/Дела/Иванов/запись.mp3", true },
        { "/Дела/Иванов/данные.xyz", true },
        { "/Дела/Иванов/README", true },
        { "/Дела/Иванов/фото/1.JPG", true }, // by the pattern
        { "/Дела/Иванов/Черновики/a.pdf", true },
    };
    // "*.jpg" has to drop "фото/1.JPG", so patterns ignore letter case and reach files in
    // subfolders. The service folder name is stricter: "_ИИ_результаты" is dropped at either
    // depth, while the lower-case "_ии_результаты" passes.
    const QStringList patterns = { "*.jpg", "Черновики" };
    for (const auto& c : cases)
        EXPECT_EQ(watch_ignored(root, QString::fromUtf8(c.path), patterns), c.ignored) << c.path;
    // Without patterns rule 7 drops nothing.
    EXPECT_FALSE(watch_ignored(root, "/Дела/Иванов/фото/1.JPG", QStringList {}));
    // Leaving the argument out must mean the same as an empty list.
    EXPECT_FALSE(watch_ignored(root, "/Дела/Иванов/фото/1.JPG"));
}

TEST(WatchHandler, OneCallPerFileEvent)
{
    // The handler does no filtering by name. It skips folder events and picks the path to report:
    // the source for a create or a change, the destination for a move. Five events therefore give
    // three calls.
    std::vector<QString> got;
    WatchHandler h([&](const QString& p) { got.push_back(p); });
    using K = platform::FsEvent::Kind;
    h(event(K::Created, "/r/a.pdf"));
    h(event(K::Created, "/r/dir", true));
    h(event(K::Modified, "/r/a.pdf"));
    // A save through a temporary file shows the final name only as the destination of the move.
    // Reporting the source would pass on a .tmp path and lose the document.
    h(event(K::Moved, "/r/~WRL0003.tmp", false, util::path_from_utf8("/r/Договор.docx")));
    h(event(K::Moved, "/r/old", true, "/r/new"));
    EXPECT_EQ(got, (std::vector<QString> { "/r/a.pdf", "/r/a.pdf", "/r/Договор.docx" }));
}

TEST(FolderWatcher, PassesWhatTheFilterLetsThroughAtOnce)
{
    TempDir t;
    // Must be on disk before the watcher is built, because the constructor reads the patterns.
    put(t / ".ignore", "*.jpg\n");
    FakeNotifierHub hub;
    std::vector<QString> got;
    FolderWatcher w(
        from_fs(t.path()), [&](const QString& p) { got.push_back(p); }, hub.factory());
    w.start();
    put(t / ".ignore", ""); // read once, at construction
    using K = platform::FsEvent::Kind;
    // Two events for one file give two calls: there is no debounce at this level, the manager adds
    // it.
    hub.deliver(t.path(), event(K::Created, t / "a.pdf"));
    hub.deliver(t.path(), event(K::Modified, t / "a.pdf"));
    hub.deliver(t.path(), event(K::Created, t / "b.jpg"));
    // Moved out of the folder. The handler yields the destination, which is not under the root, so
    // nothing is reported.
    hub.deliver(t.path(), event(K::Moved, t / "c.pdf", false, t.path().parent_path() / "outside.pdf"));
    EXPECT_EQ(got, (std::vector<QString> { from_fs(t / "a.pdf"), from_fs(t / "a.pdf") }));
    w.stop();
    EXPECT_TRUE(hub.made[0]->stopped);
}

// A manager over the fake notifier, driven by hand with its own clock; the
// thread's first pass would come only after a very long poll.
class Watch : public ::testing::Test {
protected:
    // Order matters: members are destroyed in reverse, so `m` goes first, while the clock value,
    // the hub and `reported` that its callbacks use still exist.
    TempDir t;
    fs::path one = t / "one";
    fs::path two = t / "two";
    FakeNotifierHub hub;
    double now = 0.0;
    Reported reported;
    WatchOptions opt;
    std::unique_ptr<FolderWatchManager> m;

    void SetUp() override
    {
        fs::create_directories(one);
        fs::create_directories(two);
        // Keeps the manager's own thread from making passes of its own, so `check()` runs only
        // when a test calls `pass()`.
        opt.poll = 1e6;
        opt.clock = [this] { return now; };
        opt.make_notifier = hub.factory();
        make();
    }
    // A test that changes `opt` has to build the manager again, as the options are handed over at
    // construction.
    void make()
    {
        m = std::make_unique<FolderWatchManager>(
            [this](std::int64_t id, const QString& p) { reported.emplace_back(id, p); }, opt);
    }
    // Writes the file and returns its path in the form the manager takes and reports.
    QString file(const fs::path& p, const std::string& content = "data")
    {
        put(p, content);
        return from_fs(p);
    }
    // One pass at time `at`.
    Reported pass(double at)
    {
        // The clock stays at `at` after the pass, so a later event without a new `now` is stamped
        // with this time.
        now = at;
        return m->check();
    }
};

TEST_F(Watch, ReportedOnTheSecondQuietPassWithDefaults)
{
    m->set_folders({ { 1, from_fs(one) } });
    const QString a = file(one / "a.pdf");
    // The event is stamped 0.0. At 5.9 the quiet time has not run out; at 6.0 it has, and the
    // file's state is recorded; at 7.0 the state is unchanged, so the file is reported.
    hub.created(one, to_fs(a));
    EXPECT_TRUE(pass(5.9).empty());
    EXPECT_TRUE(pass(6.0).empty()); // records the state
    EXPECT_EQ(pass(7.0), (Reported { { 1, a } }));
    EXPECT_EQ(reported, (Reported { { 1, a } }));
    // No longer pending; a later event starts again.
    EXPECT_TRUE(pass(100).empty());
    // Stamped 100, the time of the last pass, so 106 is the first quiet pass and 107 reports.
    hub.created(one, to_fs(a));
    pass(106);
    EXPECT_EQ(pass(107).size(), 1u);
}

TEST_F(Watch, EventsRestartTheQuietTimeAndTheStateSurvives)
{
    m->set_folders({ { 1, from_fs(one) } });
    const QString a = file(one / "a.pdf");
    m->touch(1, a);
    pass(6.0);
    // The clock has to move before `touch`, which stamps the event with it. From 6.5 the quiet
    // time lasts until 12.5, so the pass at 7.0 is too early.
    now = 6.5;
    m->touch(1, a);
    EXPECT_TRUE(pass(7.0).empty());
    // The state seen at 6.0 still holds: reported on the first quiet pass.
    EXPECT_EQ(pass(12.5), (Reported { { 1, a } }));
}

TEST_F(Watch, GrowingEmptyAndUnopenableFilesStayPending)
{
    m->set_folders({ { 1, from_fs(one) } });
    const QString growing = file(one / "growing.pdf", "1");
    const QString empty = file(one / "empty.pdf", "");
    fs::create_directories(one / "folder.pdf"); // can be stat'ed, never read
    const QString unopenable = from_fs(one / "folder.pdf");
    for (const QString& p : { growing, empty, unopenable })
        m->touch(1, p);
    double at = 10;
    for (int i = 0; i < 5; ++i) {
        // The passes run at 11 to 15 and the file has grown by one byte before each, from 2 to 6
        // bytes, so no two passes see the same state. At 16 the size is still 6 and the file is
        // reported.
        file(to_fs(growing), std::string(i + 2, 'x'));
        EXPECT_TRUE(pass(at += 1).empty());
    }
    EXPECT_EQ(pass(at += 1), (Reported { { 1, growing } }));
    EXPECT_TRUE(pass(at += 1).empty());
    // Gone before it was reported: dropped without a word.
    fs::remove(to_fs(empty));
    fs::remove(one / "folder.pdf");
    EXPECT_TRUE(pass(at += 1).empty());
    // Rewritten without a new event. Two passes would be enough to report it if the entry were
    // still pending, so silence shows that it was dropped.
    file(to_fs(empty), "now full");
    EXPECT_TRUE(pass(at += 1).empty());
    EXPECT_TRUE(pass(at += 1).empty());
}

TEST_F(Watch, KnownFilesAndFailingCallbacks)
{
    verdolina::testing::LogCapture log("watch");
    int known_calls = 0;
    // Set before the manager is rebuilt below, since the one made in `SetUp` has no such check.
    opt.is_known = [&](std::int64_t, const QString& p) {
        ++known_calls;
        if (p.endsWith("raise.pdf"))
            throw std::runtime_error("db gone");
        return p.endsWith("known.pdf");
    };
    bool fail_first = true;
    m = std::make_unique<FolderWatchManager>(
        [&](std::int64_t id, const QString& p) {
            // Recorded before the throw, so the failed call still shows in `reported`.
            reported.emplace_back(id, p);
            if (std::exchange(fail_first, false))
                throw std::runtime_error("ui gone");
        },
        opt);
    m->set_folders({ { 1, from_fs(one) } });
    const QString a = file(one / "a.pdf"), known = file(one / "known.pdf"), raise = file(one / "raise.pdf"),
                  b = file(one / "b.pdf");
    for (const QString& p : { a, known, raise, b })
        m->touch(1, p);
    pass(6);
    // The order is that of the touches, not of the names. A file whose callback throws still
    // counts as reported, and a file whose known-check throws is treated as unknown and reported
    // rather than lost.
    EXPECT_EQ(pass(7), (Reported { { 1, a }, { 1, raise }, { 1, b } }));
    EXPECT_EQ(reported, (Reported { { 1, a }, { 1, raise }, { 1, b } }));
    // Four files over two passes give four calls, so the check is not repeated on every pass but
    // made once the file is ready.
    EXPECT_EQ(known_calls, 4);
    EXPECT_EQ(log.messages(), (std::vector<std::string> { "watch callback failed", "watch known-check failed" }));
    // Neither the failed callback nor the failed check is retried.
    EXPECT_TRUE(pass(100).empty());
}

TEST_F(Watch, ForeignEventsChangeNothing)
{
    m->set_folders({ { 1, from_fs(one) } });
    file(one / "a.pdf");
    m->touch(2, from_fs(one / "a.pdf")); // a case that is not watched
    m->touch(1, from_fs(one / "Thumbs.db")); // a service file
    m->touch(1, from_fs(two / "b.pdf")); // outside the folder
    hub.created(one, one / "sub", true); // a folder
    // Two passes are needed to prove anything: the first quiet one would report nothing even for a
    // pending file.
    EXPECT_TRUE(pass(6).empty());
    EXPECT_TRUE(pass(7).empty());
}

TEST_F(Watch, NestedFoldersReportForEachCase)
{
    fs::create_directories(one / "inner");
    // Cases 1 and 3 share one folder and case 2 lies inside it, so one file belongs to three cases
    // and each must get its own report.
    m->set_folders({ { 1, from_fs(one) }, { 2, from_fs(one / "inner") }, { 3, from_fs(one) } });
    const QString a = file(one / "inner" / "a.pdf");
    hub.created(one, to_fs(a));
    hub.created(one / "inner", to_fs(a));
    pass(6);
    // Pending entries keep the order of their events: the outer folder's event adds cases 1 and 3,
    // the inner one's adds case 2.
    EXPECT_EQ(pass(7), (Reported { { 1, a }, { 3, a }, { 2, a } }));
}

TEST_F(Watch, SetFoldersRestartsOnlyForAChangedMapping)
{
    m->set_folders({ { 1, from_fs(one) }, { 2, from_fs(two) } });
    // The hub counts the notifiers made, so the count rises by one for each restart.
    ASSERT_EQ(hub.count(), 1u);
    const QString a = file(one / "a.pdf"), b = file(two / "b.jpg");
    m->touch(1, a);
    put(two / ".ignore", "*.jpg\n");
    // The same mapping (written differently): no restart, patterns and pending kept.
    m->set_folders({ { 2, from_fs(two) + "/" }, { 1, from_fs(one / "x" / "..") } });
    EXPECT_EQ(hub.count(), 1u);
    // Accepted although the new .ignore excludes it, because the patterns in use were read before
    // that file was written.
    m->touch(2, b);
    // Dropping case 2 reads the ignore files again and forgets its pending files.
    m->set_folders({ { 1, from_fs(one) } });
    EXPECT_EQ(hub.count(), 2u);
    EXPECT_TRUE(hub.made[0]->stopped);
    EXPECT_EQ(m->folders(), (std::map<std::int64_t, QString> { { 1, from_fs(one) } }));
    pass(6);
    // The entry of case 1 survived the restart with its old time stamp; `b` went away with case 2.
    EXPECT_EQ(pass(7), (Reported { { 1, a } }));
    m->set_folders({ { 1, from_fs(one) }, { 2, from_fs(two) } });
    // Stamped 7, so by 20 and 21 it would have been reported if it had been accepted.
    m->touch(2, b);
    pass(20);
    EXPECT_TRUE(pass(21).empty()); // now excluded by its pattern
}

TEST_F(Watch, MissingFoldersEmptyMapsAndStop)
{
    // A folder that does not exist and an empty path are both left out of the mapping, and with
    // nothing left to watch no notifier is made.
    m->set_folders({ { 1, from_fs(t / "missing") }, { 2, "" } });
    EXPECT_EQ(hub.count(), 0u);
    EXPECT_TRUE(m->folders().empty());

    m->set_folders({ { 1, from_fs(one) } });
    // Left pending on purpose: emptying the mapping must forget it, or the passes at 6 and 7 would
    // report it.
    m->touch(1, file(one / "a.pdf"));
    m->set_folders({});
    EXPECT_TRUE(hub.made[0]->stopped);
    EXPECT_TRUE(m->folders().empty());
    pass(6);
    EXPECT_TRUE(pass(7).empty());

    m->stop();
    // A second stop must be harmless, and `set_folders` must be able to start the manager again
    // afterwards.
    m->stop();
    m->set_folders({ { 1, from_fs(one) } });
    EXPECT_EQ(hub.count(), 2u);
    EXPECT_NE(hub.live(), nullptr);
    m->stop();
    EXPECT_EQ(hub.live(), nullptr);
}

TEST_F(Watch, OneFolderFailingToRegisterLeavesTheOthersWatched)
{
    verdolina::testing::LogCapture log("watch");
    // Has to be set first, as the folders are registered inside `set_folders`.
    hub.refuse = { one };
    m->set_folders({ { 1, from_fs(one) }, { 2, from_fs(two) } });
    EXPECT_EQ(log.messages(), std::vector<std::string> { "watch failed: OSError" });
    // `folders()` gives the mapping that was asked for, including the folder that failed to
    // register; only `regs` shows what is really watched.
    EXPECT_EQ(m->folders().size(), 2u);
    ASSERT_EQ(hub.made[0]->regs.size(), 1u);
    // The same mapping does not retry.
    m->set_folders({ { 1, from_fs(one) }, { 2, from_fs(two) } });
    EXPECT_EQ(hub.count(), 1u);
    const QString b = file(two / "b.pdf");
    hub.created(two, to_fs(b));
    pass(6);
    EXPECT_EQ(pass(7), (Reported { { 2, b } }));
}

TEST_F(Watch, AnIgnoreFileInCp1251CostsNoCaseItsWatching)
{
    put(one / ".ignore", "\xD7\xE5\xF0\xED\xEE\xE2\xE8\xEA\xE8\n"); // "Черновики" in CP1251
    put(two / ".ignore", "\xFF\xFE broken\n");
    m->set_folders({ { 1, from_fs(one) }, { 2, from_fs(two) } });
    EXPECT_EQ(m->folders().size(), 2u);
    EXPECT_EQ(hub.made[0]->regs.size(), 2u);
    // `draft` lies in the folder named by the CP1251 pattern, so its absence from the report shows
    // that the pattern was decoded and applied, not just skipped.
    const QString draft = file(one / util::path_from_utf8("Черновики") / "a.pdf"), kept = file(one / "b.pdf"), other = file(two / "c.pdf");
    for (const auto& [id, p] : Reported { { 1, draft }, { 1, kept }, { 2, other } })
        m->touch(id, p);
    pass(6);
    EXPECT_EQ(pass(7), (Reported { { 1, kept }, { 2, other } }));
}

// The real notifier and the real thread, in real (short) time.
TEST(WatchLive, ReportsAFinishedFileOnTheWatchThread)
{
    TempDir t;
    // The lock, the condition and the results are declared before the manager, so they outlive the
    // thread that uses them.
    std::mutex mu;
    std::condition_variable cv;
    Reported got;
    std::string thread_name;
    WatchOptions opt;
    // With no quiet time only the rule of two equal states is left, so a finished file takes about
    // two polls.
    opt.debounce = 0.0;
    opt.poll = 0.02;
    FolderWatchManager m(
        [&](std::int64_t id, const QString& p) {
            std::lock_guard l(mu);
#ifndef _WIN32
            // Linux limits a thread name to 16 bytes with the closing zero; "folder-watch" fits.
            char name[16] = {};
            pthread_getname_np(pthread_self(), name, sizeof name);
            thread_name = name;
#else
            thread_name = "folder-watch";
#endif
            got.emplace_back(id, p);
            cv.notify_all();
        },
        opt);
    m.set_folders({ { 7, from_fs(t.path()) } });
    // The subfolder appears after watching began, so this also needs the real notifier to cover
    // new folders below the root.
    put(t / "sub" / util::path_from_utf8("Иск.pdf"), "written");
    std::unique_lock l(mu);
    // The predicate is checked before waiting, so a report that came earlier is not missed. The
    // three seconds are only an upper limit.
    ASSERT_TRUE(cv.wait_for(l, 3s, [&] { return !got.empty(); }));
    EXPECT_EQ(got.front(), (std::pair<std::int64_t, QString> { 7, from_fs(t / "sub" / util::path_from_utf8("Иск.pdf")) }));
    EXPECT_EQ(thread_name, "folder-watch");
    // Released before stopping: a callback waiting for `mu` would otherwise hold up the thread
    // that `stop()` waits for.
    l.unlock();
    m.stop();
}

// A stop that gave up on a loop stuck in its callback must not let that loop
// run on beside the next one.
TEST(WatchLive, ATimedOutStopNeverLeavesTwoLoops)
{
    TempDir t;
    std::mutex mu;
    std::condition_variable cv;
    bool release = false;
    std::vector<std::pair<QString, std::thread::id>> calls;
    std::atomic<int> inside { 0 }, most { 0 };
    WatchOptions opt;
    opt.debounce = 0.0;
    opt.poll = 0.01;
    opt.stop_wait = 50ms;
    FolderWatchManager m(
        [&](std::int64_t, const QString& p) {
            // Counted before `mu` is taken, so a second loop entering the callback shows up even
            // while the first is blocked in it.
            most = std::max(most.load(), ++inside);
            std::unique_lock l(mu);
            calls.emplace_back(p, std::this_thread::get_id());
            cv.notify_all();
            // Only "a.pdf" blocks. Waiting releases `mu`, so the test can read `calls` and another
            // loop could get in.
            if (p.endsWith("a.pdf"))
                cv.wait(l, [&] { return release; });
            --inside;
        },
        opt);
    const std::map<std::int64_t, QString> folders = { { 1, from_fs(t.path()) } };
    m.set_folders(folders);
    put(t / "a.pdf");
    {
        std::unique_lock l(mu);
        ASSERT_TRUE(cv.wait_for(l, 3s, [&] { return !calls.empty(); }));
    }
    m.stop(); // gives up after 50 ms: the first loop is still in its callback
    // The mapping is the same as before, but after a stop it has to start a new loop.
    m.set_folders(folders);
    put(t / "b.pdf");
    // Makes the file pending directly, without relying on the notifier's event.
    m.touch(1, from_fs(t / "b.pdf"));
    // Five polls' worth of time, in which an unhindered new loop could have reported "b.pdf".
    std::this_thread::sleep_for(50ms);
    {
        std::lock_guard l(mu);
        EXPECT_EQ(calls.size(), 1u); // the new loop waits for the old pass
        release = true;
    }
    cv.notify_all();
    {
        std::unique_lock l(mu);
        ASSERT_TRUE(cv.wait_for(l, 3s, [&] { return calls.size() >= 2; }));
    }
    put(t / "c.pdf");
    {
        std::unique_lock l(mu);
        ASSERT_TRUE(cv.wait_for(l, 3s, [&] { return calls.size() >= 3; }));
    }
    // Leaves time for a surplus call, from a loop that should have ended, before the exact count
    // is checked.
    std::this_thread::sleep_for(50ms);
    m.stop();
    std::lock_guard l(mu);
    EXPECT_EQ(most.load(), 1);
    ASSERT_EQ(calls.size(), 3u);
    // "a.pdf" came from the stopped loop, "b.pdf" and "c.pdf" from the new one: the old loop did
    // not go on after its callback returned.
    EXPECT_TRUE(calls[1].second != calls[0].second);
    EXPECT_TRUE(calls[2].second == calls[1].second);
}

} // namespace
} // namespace verdolina::scanner
