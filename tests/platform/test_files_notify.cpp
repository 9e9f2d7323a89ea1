// The Windows path and error rules (as text, on every platform), the file
// status and listing calls, and the notifier on this system's facility.
#include "platform/atomic_file.h"
#include "platform/background_thread.h"
#include "platform/file_info.h"
#include "platform/file_io.h"
#include "platform/fs_notifier.h"
#include "platform/long_path.h"
#include "platform/wine.h"
#include "support/temp_dir.h"

#include <cerrno>
#include <condition_variable>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>
#include <set>

namespace verdolina::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(LongPath, WindowsForms)
{
    struct Case {
        std::string full, long_form, short_back;
    };
    const Case cases[] = {
        { "C:\\Дела\\Иванов\\Иск.pdf", "\\\\?\\C:\\Дела\\Иванов\\Иск.pdf", "C:\\Дела\\Иванов\\Иск.pdf" },
        { "\\\\server\\share\\a.pdf", "\\\\?\\UNC\\server\\share\\a.pdf", "\\\\server\\share\\a.pdf" },
        // Already long: unchanged, even when it is relative or holds "..".
        { "\\\\?\\rel\\..\\x", "\\\\?\\rel\\..\\x", "rel\\..\\x" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(win_long_form(c.full), c.long_form);
        EXPECT_EQ(win_long_form(win_long_form(c.full)), c.long_form);
        EXPECT_EQ(win_short_form(c.long_form), c.short_back);
    }
    // Only the capital network prefix is the network form.
    EXPECT_EQ(win_short_form(std::string("\\\\?\\unc\\server\\share")), "unc\\server\\share");
    EXPECT_EQ(win_short_form(std::string("C:\\plain")), "C:\\plain");
    EXPECT_EQ(win_long_form(std::wstring(L"C:\\x")), L"\\\\?\\C:\\x");
}

TEST(LongPath, NativeFormIsAbsoluteAndIdempotent)
{
    const fs::path once = long_path("a/../b.txt");
    // libstdc++ takes no "\\?\" path for absolute; its short form is.
    EXPECT_TRUE(short_path(once).is_absolute()) << once;
    EXPECT_EQ(long_path(once), once);
    EXPECT_EQ(short_path(long_path(fs::current_path())), fs::absolute(fs::current_path()));
#ifdef _WIN32
    // The file API's own conversion resolves "..".
    EXPECT_EQ(short_path(once), fs::current_path() / "b.txt");
#endif
}

TEST(FileNames, WindowsDeviceNames)
{
    for (const wchar_t* name : { L"CON", L"nul", L"NUL.txt", L"aux.tar.gz", L"Com1", L"LPT9.pdf", L"COM0", L"com\u00B9",
             L"nul .txt", L"PRN.", L"CONIN$", L"conout$.log" })
        EXPECT_TRUE(is_device_name(name)) << fs::path(name);
    for (const wchar_t* name : { L"", L"CONSOLE.txt", L"NULL", L"COM10", L"LPT", L"COMA", L".nul", L"x.CON",
             L"\u041d\u0423\u041b.txt", L"con-1.pdf" })
        EXPECT_FALSE(is_device_name(name)) << fs::path(name);
}

TEST(FileErrors, LockCodes)
{
    for (std::uint32_t code : { 5u, 32u, 33u })
        EXPECT_TRUE(win_error_means_locked(code)) << code;
    for (std::uint32_t code : { 2u, 3u, 87u })
        EXPECT_FALSE(win_error_means_locked(code)) << code;
    EXPECT_TRUE(error_means_locked(std::error_code(EACCES, std::generic_category())));
    EXPECT_TRUE(error_means_locked(std::error_code(EPERM, std::generic_category())));
    EXPECT_FALSE(error_means_locked(std::error_code(ENOENT, std::generic_category())));
    EXPECT_FALSE(error_means_locked(std::error_code()));
    EXPECT_TRUE(attributes_hidden_or_system(kFileAttributeHidden));
    EXPECT_TRUE(attributes_hidden_or_system(kFileAttributeSystem | 0x20));
    EXPECT_FALSE(attributes_hidden_or_system(0x20));
}

TEST(FileInfo, StatusListingAndIo)
{
    testing::TempDir t;
    {
        OutputFile out(t / "a.bin");
        out.write("hello", 5);
        out.close();
    }
    fs::create_directory(t / "dir");
    std::map<std::string, FileType> expected { { "a.bin", FileType::Regular }, { "dir", FileType::Directory } };
    // Links need a privilege on Windows that a user's account lacks.
#ifndef _WIN32
    fs::create_symlink(t / "a.bin", t / "link");
    fs::create_symlink(t / "nowhere", t / "dangling");
    expected.insert({ { "dangling", FileType::Link }, { "link", FileType::Link } });
    const fs::path opened = t / "link";
#else
    const fs::path opened = t / "a.bin";
#endif

    std::map<std::string, FileType> types;
    for (const auto& e : list_directory(t.path()))
        types[e.name.string()] = e.info.type;
    EXPECT_EQ(types, expected);
    const FileInfo followed = file_info(opened, true);
    EXPECT_EQ(followed.type, FileType::Regular);
    EXPECT_EQ(followed.size, 5u);
    EXPECT_GT(followed.mtime, 1.6e9);
    // Following the link gives the target's own times, not the link's.
    EXPECT_NEAR(followed.mtime, file_info(t / "a.bin", false).mtime, 1e-6);

    // A new file is made only where nothing is: never over a file or a link.
    EXPECT_THROW(OutputFile(t / "a.bin", OutputFile::Mode::New), fs::filesystem_error);
#ifndef _WIN32
    EXPECT_THROW(OutputFile(t / "dangling", OutputFile::Mode::New), fs::filesystem_error);
    EXPECT_FALSE(fs::exists(t / "nowhere"));
#endif
    {
        OutputFile fresh(t / "fresh.bin", OutputFile::Mode::New);
        fresh.write("x", 1);
        fresh.sync();
        fresh.close();
    }
    EXPECT_EQ(fs::file_size(t / "fresh.bin"), 1u);
    fs::remove(t / "fresh.bin");

    InputFile in(opened);
    char buf[8];
    EXPECT_EQ(in.read(buf, sizeof buf), 5u);
    EXPECT_EQ(in.read(buf, sizeof buf), 0u);

#ifndef _WIN32
    // Writing never follows a link planted at the target.
    EXPECT_THROW(OutputFile(t / "link"), fs::filesystem_error);
    const int missing = ENOENT;
#else
    const int missing = 3; // ERROR_PATH_NOT_FOUND
#endif
    try {
        list_directory(t / "missing");
        FAIL();
    } catch (const fs::filesystem_error& e) {
        EXPECT_EQ(e.code().value(), missing);
        EXPECT_FALSE(error_means_locked(e.code()));
    }
}

TEST(AtomicFile, ReplacedWholeOrNotAtAll)
{
    testing::TempDir t;
    const fs::path target = t / u8"ключ.bin";
    EXPECT_EQ(temporary_sibling(target), t / u8"ключ.tmp");
    const std::string bytes("\0первый\r\n", 16);
    replace_file(target, bytes);
    EXPECT_EQ(read_whole_file(target), bytes);
    replace_file(target, "второй");
    EXPECT_EQ(read_whole_file(target), "второй");
    EXPECT_EQ(list_directory(t.path()).size(), 1u);
#ifndef _WIN32
    EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read | fs::perms::owner_write);
#endif

    // The move cannot happen: the target is a folder with something in it.
    const fs::path blocked = t / "blocked.bin";
    fs::create_directories(blocked / "inside");
    EXPECT_THROW(replace_file(blocked, "x"), fs::filesystem_error);
    EXPECT_TRUE(fs::is_directory(blocked / "inside"));
    EXPECT_FALSE(fs::exists(t / "blocked.tmp"));
    try {
        read_whole_file(t / "missing.bin");
        FAIL();
    } catch (const fs::filesystem_error& e) {
        EXPECT_FALSE(error_means_locked(e.code()));
    }
}

TEST(BackgroundThread, JoinForGivesUpAndDetaches)
{
    auto gate = std::make_shared<std::pair<std::mutex, std::condition_variable>>();
    auto open = std::make_shared<bool>(false);
    BackgroundThread t("slow", [gate, open] {
        std::unique_lock l(gate->first);
        gate->second.wait(l, [&] { return *open; });
    });
    EXPECT_TRUE(t.running());
    EXPECT_FALSE(t.join_for(20ms));
    t = BackgroundThread(); // detached, still waiting
    {
        std::lock_guard l(gate->first);
        *open = true;
    }
    gate->second.notify_all();
}

// Collects what a notifier delivers.
struct Recorder {
    std::mutex mu;
    std::condition_variable cv;
    std::vector<FsEvent> events;

    FsEventHandler handler()
    {
        return [this](const FsEvent& ev) {
            std::lock_guard l(mu);
            events.push_back(ev);
            cv.notify_all();
        };
    }
    // The events so far, one per line, for a failure message.
    std::string log()
    {
        std::lock_guard l(mu);
        std::string out;
        for (const FsEvent& e : events) {
            static const char* const kinds[] = { "created", "modified", "moved" };
            out += std::string(kinds[static_cast<int>(e.kind)]) + (e.is_directory ? " folder " : " file ")
                + e.src_path.generic_string() + (e.dest_path.empty() ? "" : " -> " + e.dest_path.generic_string())
                + "\n";
        }
        return out;
    }
    // Waits until `pred` holds for the events so far; the bound is generous,
    // for Wine on a loaded machine, and only a failing run waits it out.
    template<class Pred> bool wait(Pred pred)
    {
        std::unique_lock l(mu);
        return cv.wait_for(l, 10s, [&] { return pred(events); });
    }
};

// Wine, where the Windows build is tested here, watches a folder made or
// moved in only once it has seen the folder appear, and never a folder made
// inside it before then; Windows watches the whole tree itself. What happens
// later inside such folders is checked on Windows proper only.
bool wine_watches_new_folders_late()
{
    return running_under_wine();
}

bool has(const std::vector<FsEvent>& evs, FsEvent::Kind kind, const fs::path& p)
{
    for (const auto& e : evs)
        if (e.kind == kind && (kind == FsEvent::Kind::Moved ? e.dest_path : e.src_path) == p && !e.is_directory)
            return true;
    return false;
}

TEST(FsNotifier, ReportsCreatedModifiedMovedAndNewFolders)
{
    testing::TempDir t;
    Recorder rec;
    auto n = make_fs_notifier();
    n->schedule(t.path(), rec.handler());
    n->start();

    std::ofstream(t / u8"Иск.pdf") << "x";
    ASSERT_TRUE(rec.wait([&](auto& evs) { return has(evs, FsEvent::Kind::Created, t / u8"Иск.pdf"); }));

    // A folder made after the start is watched, and what is in it reported.
    fs::create_directories(t / "new" / "deep");
    std::ofstream(t / "new" / "deep" / "a.pdf") << "y";
    ASSERT_TRUE(rec.wait([&](auto& evs) { return has(evs, FsEvent::Kind::Created, t / "new" / "deep" / "a.pdf"); }));

    std::ofstream(t / "new" / "deep" / "a.pdf", std::ios::app) << "more";
    if (!wine_watches_new_folders_late()) {
        ASSERT_TRUE(
            rec.wait([&](auto& evs) { return has(evs, FsEvent::Kind::Modified, t / "new" / "deep" / "a.pdf"); }));
    }

    fs::rename(t / u8"Иск.pdf", t / "new" / u8"Иск-2.pdf");
    ASSERT_TRUE(rec.wait([&](auto& evs) { return has(evs, FsEvent::Kind::Moved, t / "new" / u8"Иск-2.pdf"); }));

    // A deletion is not delivered: nothing names the file after it.
    std::size_t before_delete = 0;
    {
        std::lock_guard l(rec.mu);
        before_delete = rec.events.size();
    }
    fs::remove(t / "new" / u8"Иск-2.pdf");
    std::ofstream(t / "after-delete.pdf") << "x";
    ASSERT_TRUE(rec.wait([&](auto& evs) { return has(evs, FsEvent::Kind::Created, t / "after-delete.pdf"); }));
    {
        std::lock_guard l(rec.mu);
        for (std::size_t i = before_delete; i < rec.events.size(); ++i)
            EXPECT_NE(rec.events[i].src_path, t / "new" / u8"Иск-2.pdf");
    }

    // A folder moved in from outside brings its files along.
    testing::TempDir outside;
    fs::create_directories(outside / "pack");
    std::ofstream(outside / "pack" / "b.pdf") << "z";
    fs::rename(outside / "pack", t / "pack");
    ASSERT_TRUE(rec.wait([&](auto& evs) { return has(evs, FsEvent::Kind::Created, t / "pack" / "b.pdf"); }))
        << rec.log();
    // ... and is watched from then on.
    std::ofstream(t / "pack" / "c.pdf") << "w";
    if (!wine_watches_new_folders_late()) {
        ASSERT_TRUE(rec.wait([&](auto& evs) { return has(evs, FsEvent::Kind::Created, t / "pack" / "c.pdf"); }));
    }

    n->stop();
    EXPECT_TRUE(n->join(2s));
}

TEST(FsNotifier, RegistrationsShareOneInstanceAndFailuresRaise)
{
    testing::TempDir t;
    fs::create_directories(t / "inner");
#ifndef _WIN32
    fs::create_directories(t / "real");
    fs::create_directory_symlink(t / "real", t / "linked");
#endif
    Recorder outer_rec, inner_rec;
    auto n = make_fs_notifier();
    n->schedule(t.path(), outer_rec.handler());
    n->schedule(t / "inner", inner_rec.handler());
    EXPECT_THROW(n->schedule(t / "missing", outer_rec.handler()), fs::filesystem_error);
#ifndef _WIN32
    // A registered folder that is a link to a folder is watched through it.
    Recorder linked_rec;
    n->schedule(t / "linked", linked_rec.handler());
#endif
    n->start();
#ifndef _WIN32
    std::ofstream(t / "real" / "via-link.pdf") << "x";
    ASSERT_TRUE(
        linked_rec.wait([&](auto& evs) { return has(evs, FsEvent::Kind::Created, t / "linked" / "via-link.pdf"); }));
#endif
    std::ofstream(t / "inner" / "x.pdf") << "x";
    std::ofstream(t / "top.pdf") << "x";
    ASSERT_TRUE(outer_rec.wait([&](auto& evs) {
        return has(evs, FsEvent::Kind::Created, t / "inner" / "x.pdf")
            && has(evs, FsEvent::Kind::Created, t / "top.pdf");
    }));
    ASSERT_TRUE(inner_rec.wait([&](auto& evs) { return has(evs, FsEvent::Kind::Created, t / "inner" / "x.pdf"); }));
    {
        std::lock_guard l(inner_rec.mu);
        EXPECT_FALSE(has(inner_rec.events, FsEvent::Kind::Created, t / "top.pdf"));
    }
    n->stop();
    EXPECT_TRUE(n->join(2s));
}

#ifndef _WIN32
// When the kernel's queue overflows while the handler is busy, the lost
// events come back as modifications found by a rescan.
TEST(FsNotifier, QueueOverflowIsAnsweredByARescan)
{
    long max_queued = 0;
    std::ifstream("/proc/sys/fs/inotify/max_queued_events") >> max_queued;
    if (max_queued <= 0 || max_queued > 20000)
        GTEST_SKIP() << "queue too large to overflow quickly";
    testing::TempDir t;
    std::mutex mu;
    std::condition_variable cv;
    bool release = false;
    bool first = true;
    std::set<fs::path> seen;
    auto n = make_fs_notifier();
    n->schedule(t.path(), [&](const FsEvent& ev) {
        std::unique_lock l(mu);
        if (first) {
            first = false;
            cv.notify_all();
            cv.wait(l, [&] { return release; });
        }
        seen.insert(ev.src_path);
        cv.notify_all();
    });
    n->start();
    std::ofstream(t / "first.pdf") << "x";
    {
        std::unique_lock l(mu);
        ASSERT_TRUE(cv.wait_for(l, 3s, [&] { return !first; }));
    }
    const int files = static_cast<int>(max_queued / 2 + 2000);
    for (int i = 0; i < files; ++i)
        std::ofstream(t / ("f" + std::to_string(i) + ".pdf")) << "x";
    {
        std::lock_guard l(mu);
        release = true;
    }
    cv.notify_all();
    std::unique_lock l(mu);
    EXPECT_TRUE(cv.wait_for(l, 10s, [&] { return seen.size() >= static_cast<std::size_t>(files); }))
        << seen.size() << " of " << files;
    l.unlock();
    n->stop();
    EXPECT_TRUE(n->join(2s));
}
#endif

} // namespace
} // namespace verdolina::platform
