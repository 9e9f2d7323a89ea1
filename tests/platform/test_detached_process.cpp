// A program started detached from the file held open: its arguments arrive
// one by one whatever blanks, quotes and backslashes they hold, it runs in
// a session of its own (POSIX) without a console (Windows), and the held
// file cannot be changed under it (Windows) or is what runs even when
// another file takes its name (POSIX).
#include "platform/atomic_file.h"
#include "platform/detached_process.h"
#include "support/temp_dir.h"

#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

namespace verdolina::platform {
namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
const char* const kDetachedLine = "console=no\n";
#else
const char* const kDetachedLine = "session-leader=yes\n";
#endif

struct Detached : ::testing::Test {
    verdolina::testing::TempDir dir;
    fs::path exe = dir / "folder with blanks" / "Setup-0.7.exe";
    fs::path args_file = fs::path(exe.string() + ".args");

    Detached()
    {
        fs::create_directories(exe.parent_path());
        fs::copy_file(ARGS_WRITER, exe);
    }
    // Windows may still refuse the file for a moment after the child has
    // moved it into place, so a refused read is tried again.
    std::string args_written()
    {
        for (int i = 0; i < 1000; ++i) {
            if (fs::exists(args_file)) {
                try {
                    return read_whole_file(args_file);
                } catch (const fs::filesystem_error&) {
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return fs::exists(args_file) ? read_whole_file(args_file) : "(not started)";
    }
};

TEST_F(Detached, ArgumentsArriveWholeAndTheProgramIsOnItsOwn)
{
    {
        ProgramFile file(exe);
        file.start_detached({ "/VERYSILENT", "a b", "q\"uote", "trail\\", "back\\\"slash" });
    }
    EXPECT_EQ(args_written(), std::string("/VERYSILENT\na b\nq\"uote\ntrail\\\nback\\\"slash\n") + kDetachedLine);
}

TEST_F(Detached, TheHeldFileIsWhatRuns)
{
    ProgramFile file(exe);
    char head[2] = {};
    ASSERT_EQ(file.read(head, 2), 2u);
#ifdef _WIN32
    // No writer and no delete while it is held.
    EXPECT_THROW(replace_file(exe, "swapped"), fs::filesystem_error);
    std::error_code ec;
    fs::remove(exe, ec);
    EXPECT_TRUE(ec);
#else
    fs::remove(exe);
    replace_file(exe, "#!/bin/sh\necho swapped > \"$0.args\"\n");
    fs::permissions(exe, fs::perms::owner_all);
#endif
    file.start_detached({ "/NORESTART" });
    EXPECT_EQ(args_written(), std::string("/NORESTART\n") + kDetachedLine);
}

TEST_F(Detached, AFileThatIsNoProgramIsRefused)
{
    replace_file(exe, "not a program");
    ProgramFile file(exe);
    EXPECT_THROW(file.start_detached({}), std::system_error);
    EXPECT_THROW(ProgramFile(dir / "missing.exe"), fs::filesystem_error);
}

} // namespace
} // namespace verdolina::platform
