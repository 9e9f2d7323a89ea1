// The update folders' cleaning, the removal of one file, and the installer
// started detached from the very file that was checked: a fake installer
// writes down the arguments it got.
#include "platform/atomic_file.h"
#include "platform/crypto.h"
#include "platform/detached_process.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "update/files.h"

#include <chrono>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

using namespace verdolina;
using namespace verdolina::update;
namespace vt = verdolina::testing;
namespace fs = std::filesystem;

namespace {

// The cleaning tests fill a folder with files dated relative to kNow, hand the same kNow to
// cleanup_updates as the present time, and compare the count returned, the names left and the log.
// The Installer tests start a real child program that writes its arguments into a file beside
// itself, so a start is seen by waiting for that file to appear. One of them replaces the program
// between the digest check and the start, to show that what runs is the held file and not whatever
// lies at the path.
constexpr std::int64_t kNow = 1'800'000'000;

// The time is set after the write, because writing the file would bring its modification time back
// to the present.
void touch(const fs::path& p, std::int64_t mtime)
{
    platform::replace_file(p, "x");
    // The file clock's epoch is left to the implementation, so Unix seconds go through the system
    // clock and are converted instead of being used as a file time directly.
    const auto sys = std::chrono::system_clock::time_point(std::chrono::seconds(mtime));
    fs::last_write_time(p, fs::file_time_type::clock::from_sys(sys));
}

TEST(UpdateFiles, ArtefactNames)
{
    // Case does not matter. A .part ending is enough by itself, and an .exe ending needs the
    // setup- prefix, with nothing required between the two.
    for (const char* yes : { "SETUP-0.7.EXE", "Setup-0.7.exe", "Setup-0.7.exe.part", "readme.PART", "setup-.exe" })
        EXPECT_TRUE(is_update_artifact(yes)) << yes;
    // Near misses: setup.exe lacks the hyphen, .bak comes after the .exe ending, "part" has no
    // dot, and .ex is one letter short.
    for (const char* no : { "setup.exe", "Setup-0.7.exe.bak", "notes.txt", "part", "Setup-0.7.ex" })
        EXPECT_FALSE(is_update_artifact(no)) << no;
}

TEST(UpdateFiles, CleaningRemovesArtefactsAndWhatIsOlderThanSevenDays)
{
    vt::TempDir dir;
    const fs::path d = dir / "updates";
    fs::create_directories(d / "Setup-1.0.exe"); // a folder named like an installer
    touch(d / "Setup-1.0.exe" / "inside.part", kNow);
    // This file and the next are dated kNow, so only their names can explain their removal.
    touch(d / "SETUP-0.7.EXE", kNow);
    touch(d / "Setup-0.7.part", kNow);
    touch(d / "setup.exe", kNow - STALE_AFTER_SECONDS); // exactly seven days: stays
    // One second past the limit and no artefact by name, so it goes by age alone.
    touch(d / "Setup-0.7.exe.bak", kNow - STALE_AFTER_SECONDS - 1);
    touch(dir / "target.exe", kNow - 10 * STALE_AFTER_SECONDS);
    // The link bears an installer's name and its target is ten times the limit old, yet both must
    // stay.
    fs::create_symlink(dir / "target.exe", d / "Setup-9.exe");

    vt::LogCapture log("update", spdlog::level::info);
    // The three are SETUP-0.7.EXE and Setup-0.7.part by name, and Setup-0.7.exe.bak by age.
    EXPECT_EQ(cleanup_updates(d, STALE_AFTER_SECONDS, kNow), 3);
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(d))
        left.push_back(e.path().filename().string());
    // A directory iterator gives entries in no set order. Capitals sort before small letters,
    // which puts setup.exe last.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string> { "Setup-1.0.exe", "Setup-9.exe", "setup.exe" }));
    EXPECT_TRUE(fs::exists(d / "Setup-1.0.exe" / "inside.part")) << "sub-folders are never entered";
    EXPECT_TRUE(fs::exists(dir / "target.exe")) << "a link is never followed";
    EXPECT_EQ(log.messages(), std::vector<std::string> { "update cleanup: removed 3 file(s)" });

    // Nothing to do, or no folder: 0 and no line.
    EXPECT_EQ(cleanup_updates(d, STALE_AFTER_SECONDS, kNow), 0);
    EXPECT_EQ(cleanup_updates(dir / "missing"), 0);
    EXPECT_EQ(log.messages().size(), 1u);

    // What cannot be removed stays, with the error's kind alone in the log.
    EXPECT_FALSE(discard(d / "Setup-1.0.exe"));
    // The folder still holds inside.part, so discard has to fail rather than delete a whole tree.
    EXPECT_EQ(log.messages().back(), "update file not removed: OSError");
    EXPECT_TRUE(discard(d / "never-there.exe"));
    // The missing file added no line: the two are the first cleaning's and the refusal just above.
    EXPECT_EQ(log.messages().size(), 2u);
}

#ifndef _WIN32
// A folder's mode bits refuse the removal (Linux's; Windows has no such bits).
TEST(UpdateFiles, AFileThatCannotBeRemovedIsSkippedAndLogged)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser removes files from a read-only folder";
    vt::TempDir dir;
    const fs::path d = dir / "updates";
    fs::create_directories(d);
    touch(d / "Setup-0.7.exe", kNow);
    // Deleting an entry needs write permission on its folder, not on the file. Read and execute
    // stay, so the folder can still be listed and its entries examined.
    fs::permissions(d, fs::perms::owner_read | fs::perms::owner_exec);
    vt::LogCapture log("update", spdlog::level::info);
    // The failure is neither counted nor thrown.
    EXPECT_EQ(cleanup_updates(d, STALE_AFTER_SECONDS, kNow), 0);
    EXPECT_FALSE(discard(d / "Setup-0.7.exe"));
    // Write permission has to return before the discard below, which must succeed.
    fs::permissions(d, fs::perms::owner_all);
    EXPECT_EQ(log.messages(),
        (std::vector<std::string> {
            "update cleanup skipped a file: PermissionError", "update file not removed: PermissionError" }));
    EXPECT_TRUE(discard(d / "Setup-0.7.exe"));
    EXPECT_TRUE(discard(d / "Setup-0.7.exe")) << "a missing file counts as removed";
}
#endif

// What the fake installer writes last when it was started detached.
#ifdef _WIN32
const char* const kDetachedLine = "console=no\n";
#else
const char* const kDetachedLine = "session-leader=yes\n";
#endif

// The fake installer copied into an update folder under the installer name.
struct Installer : ::testing::Test {
    vt::TempDir dir;
    // Members are initialised in the order declared: exe is built from dir and args_file from exe,
    // so they cannot be reordered. The blank in the folder's name shows that the path reaches the
    // system unsplit.
    fs::path exe = dir / "updates dir" / "Setup-0.7.exe";
    fs::path args_file = fs::path(exe.string() + ".args");

    Installer()
    {
        fs::create_directories(exe.parent_path());
        fs::copy_file(FAKE_INSTALLER, exe);
        fs::permissions(exe, fs::perms::owner_read | fs::perms::owner_write); // as a download leaves it
    }
    // The detached child is not waited for directly, so this looks for its file up to 500 times,
    // 10 ms apart, about five seconds. If none appears, the placeholder text makes the caller's
    // comparison fail readably.
    std::string args_written()
    {
        for (int i = 0; i < 500 && !fs::exists(args_file); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return fs::exists(args_file) ? platform::read_whole_file(args_file) : "(not started)";
    }
};

TEST_F(Installer, StartsDetachedWithTheSilentSwitches)
{
    vt::LogCapture log("update", spdlog::level::info);
    {
        // The inner scope ends the holder before the arguments are awaited, so the started program
        // must not depend on it.
        platform::ProgramFile file(exe);
        install_update(file, false);
    }
    EXPECT_EQ(args_written(), "/VERYSILENT\n/SUPPRESSMSGBOXES\n/NORESTART\n" + std::string(kDetachedLine));
    // Otherwise the second wait would find the first run's file at once and return its arguments.
    fs::remove(args_file);
    {
        platform::ProgramFile file(exe);
        install_update(file, true);
    }
    EXPECT_EQ(args_written(), "/VERYSILENT\n/SUPPRESSMSGBOXES\n/NORESTART\n/RELAUNCH=1\n" + std::string(kDetachedLine));
    EXPECT_EQ(log.messages(),
        (std::vector<std::string> {
            "update installer started: relaunch=False", "update installer started: relaunch=True" }));
}

TEST_F(Installer, OnlyTheCheckedFileIsStarted)
{
    const std::string bytes = platform::read_whole_file(exe);
    const QString sha = QString::fromStdString(platform::sha256_hex(bytes));
    EXPECT_FALSE(install_verified(exe, QString(64, u'0'), false));
    EXPECT_FALSE(fs::exists(args_file)) << "nothing was started";

    // Swapped after the check, before the start: the held file still runs.
    std::vector<std::string> got;
    // install_verified calls the starter once the digest has matched and while the file is held,
    // which is the moment used here for the swap.
    ProcessStarter swap_then_start = [&](platform::ProgramFile& held, const std::vector<std::string>& args) {
#ifdef _WIN32
        // Windows refuses to remove a file held without delete sharing.
        std::error_code ec;
        EXPECT_FALSE(fs::remove(exe, ec)) << "the held file was removed";
#else
        // Removing the name leaves an open file intact on POSIX systems. The replacement is made
        // executable, so a start by path would run it and leave "swapped" in the arguments file.
        fs::remove(exe);
        platform::replace_file(exe, "#!/bin/sh\necho swapped > \"$0.args\"\n");
        fs::permissions(exe, fs::perms::owner_all);
#endif
        got = args;
        held.start_detached(args);
    };
    EXPECT_TRUE(install_verified(exe, sha, true, swap_then_start));
    EXPECT_EQ(got.back(), RELAUNCH_ARG);
    EXPECT_EQ(args_written(), "/VERYSILENT\n/SUPPRESSMSGBOXES\n/NORESTART\n/RELAUNCH=1\n" + std::string(kDetachedLine));
}

TEST_F(Installer, ARefusedStartPassesOn)
{
    // The text has neither a program header nor a script line, so the system refuses to execute
    // it.
    platform::replace_file(exe, "not a program");
    platform::ProgramFile file(exe);
    vt::LogCapture log("update", spdlog::level::info);
    EXPECT_THROW(install_update(file, false), std::system_error);
    EXPECT_TRUE(log.messages().empty()) << "a refused start is the caller's to report";
}

} // namespace
