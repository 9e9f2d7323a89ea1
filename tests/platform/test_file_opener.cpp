// Opening a file with its program: the path reaches xdg-open as one absolute
// argument whatever it holds, and what xdg-open reports at once (missing
// file, no program for the type) comes back as an error instead of success.
#include "platform/atomic_file.h"
#include "platform/file_opener.h"
#include "support/temp_dir.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace verdolina::platform {
namespace {

namespace fs = std::filesystem;

#ifndef _WIN32

// xdg-open stand-in on PATH: writes its arguments down, exits with the
// status found in a file beside it.
struct Xdg : ::testing::Test {
    verdolina::testing::TempDir dir;
    fs::path bin = dir / "bin";
    fs::path log = dir / "args.log";
    // Read before the constructor body replaces PATH. The check is needed because a std::string
    // cannot be built from a null pointer.
    std::string saved_path = std::getenv("PATH") ? std::getenv("PATH") : "";

    // PATH holds nothing but bin, so an xdg-open installed on the machine cannot be started by
    // mistake. The script still runs because it names /bin/sh in full.
    Xdg()
    {
        fs::create_directories(bin);
        write_script(0);
        ::setenv("PATH", bin.c_str(), 1);
    }
    ~Xdg() override { ::setenv("PATH", saved_path.c_str(), 1); }

    // The exit status is written into the script itself, so a test changes it by calling this
    // again.
    void write_script(int exit_code)
    {
        const fs::path script = bin / "xdg-open";
        // Each argument is followed by a bar, which makes their number visible: two arguments a
        // and b would log a|b|. The stream is a temporary, so the script is complete and closed
        // before it is run.
        std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s|' \"$a\"; done > '" << log.native()
                              << "'\nexit " << exit_code << "\n";
        fs::permissions(script, fs::perms::owner_all);
    }
    fs::path make_file(const std::string& name)
    {
        const fs::path p = dir / name;
        std::ofstream(p) << "x";
        return p;
    }
};

TEST_F(Xdg, PathArrivesAsOneAbsoluteArgument)
{
    // The name holds a leading dash, blanks and shell syntax. Passed on as it stands it could be
    // taken for an option, while an absolute path starts with a slash.
    const fs::path p = make_file("-Иск $(id) `x`; rm.docx");
    const fs::path cwd = fs::current_path();
    // The working directory belongs to the whole process, so it is put back right after the call.
    fs::current_path(dir.path());
    system_file_opener()->open(p.filename());
    fs::current_path(cwd);
    EXPECT_EQ(read_whole_file(log), p.native() + "|");
}

TEST_F(Xdg, FailuresAreReported)
{
    const fs::path p = make_file("a.docx");
    struct Case {
        int exit_code;
        std::errc expected;
    };
    // The file exists, so the error can only come from the exit status.
    for (const Case c : { Case { 2, std::errc::no_such_file_or_directory }, Case { 3, std::errc::not_supported },
             Case { 4, std::errc::not_supported } }) {
        write_script(c.exit_code);
        try {
            system_file_opener()->open(p);
            ADD_FAILURE() << "exit " << c.exit_code << " reported as success";
        } catch (const std::system_error& e) {
            EXPECT_EQ(e.code(), std::make_error_code(c.expected)) << c.exit_code;
        }
    }
}

TEST_F(Xdg, MissingFileIsNotHandedOn)
{
    try {
        system_file_opener()->open(dir / "gone.docx");
        ADD_FAILURE() << "no error";
    } catch (const std::system_error& e) {
        EXPECT_EQ(e.code(), std::make_error_code(std::errc::no_such_file_or_directory));
    }
    // The script would have exited with 0 and left a log, so its absence shows that it was not
    // run.
    EXPECT_FALSE(fs::exists(log));
}

TEST_F(Xdg, NoOpenerOnTheSystem)
{
    fs::remove(bin / "xdg-open");
    EXPECT_THROW(system_file_opener()->open(make_file("a.docx")), std::system_error);
}

#endif

struct Recorder : FileOpener {
    fs::path* seen;
    explicit Recorder(fs::path* s)
        : seen(s)
    {
    }
    void open(const fs::path& p) override { *seen = p; }
};

TEST(FileOpenerSlot, ReplacementIsUsedAndGivesBackThePrevious)
{
    fs::path seen;
    // The slot owns the recorder, which writes through a pointer to seen. The previous opener is
    // therefore put back before seen goes out of scope.
    std::unique_ptr<FileOpener> before = set_file_opener(std::make_unique<Recorder>(&seen));
    file_opener().open("a.docx");
    EXPECT_EQ(seen, fs::path("a.docx"));
    std::unique_ptr<FileOpener> mine = set_file_opener(std::move(before));
    EXPECT_NE(dynamic_cast<Recorder*>(mine.get()), nullptr);
}

} // namespace
} // namespace verdolina::platform
