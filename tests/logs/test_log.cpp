/*
 * Checks how log messages are masked and how the log file is written. The table test calls scrub
 * directly on strings, while the two file tests set up logging in a temporary directory, write
 * through named loggers and inspect the files left on disk. The masking is seen there too: a
 * logged owner comes out as <w>.
 */
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <fstream>
#include <iterator>

#include "logs/log.h"
#include "support/temp_dir.h"

using verdolina::logs::scrub;
namespace fs = std::filesystem;

namespace {
// The log's text with its lines ending in "\n" (on Windows they end as the
// system's text files do, in "\r\n").
std::string read(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::string text(std::istreambuf_iterator<char>(in), {});
#ifdef _WIN32
    // The match starts at the carriage return, so erasing one character leaves the line feed. The
    // loop ends because every pass removes one pair.
    for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;)
        text.erase(at, 1);
#endif
    return text;
}
}  // namespace

TEST(LogMask, Table)
{
    // The rows sit on both sides of the rules: five digits stay and six are masked, and digits
    // split by spaces, brackets or dashes count as one number.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"mail ivan.petrov@mail.ru.", "mail <email>"},
        {"иван@почта.рф", "<email>"},
        {"code 12345 stays", "code 12345 stays"},
        {"code 123456 goes", "code <num> goes"},
        {"12 34 56 78", "<num>"},
        {"tel +7 (912) 345-67-89", "tel +<num>"},
        {"date 2025-03-14 here", "date <num> here"},
        {"bytes=2000000", "bytes=<num>"},
        {"Иванов Ёлкин", "<w> <w>"},
        {"Иванов-Петров", "<w>-<w>"},
        {"ИВАНОВ иванов И. Ivanov Иванов1 Иванов_", "ИВАНОВ иванов И. Ivanov Иванов1 Иванов_"},
        {"50% done", "50% done"},
        {"scan done: entries=3 dup=0", "scan done: entries=3 dup=0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(scrub(std::string_view(c.in)), c.out) << c.in;
}

TEST(LogFile, LevelsFormatAndSingleHandler)
{
    verdolina::testing::TempDir tmp;
    verdolina::logs::setup_logging(tmp.path());
    // The second setup for the same directory must not add a second handler; otherwise both lines
    // would be written twice and the newline count at the end would be 4.
    verdolina::logs::setup_logging(tmp.path());
    auto log = verdolina::logs::get_logger("scanner");
    EXPECT_EQ(log, verdolina::logs::get_logger("scanner"));
    log->debug("hidden");
    log->info("scan done: entries={} owner={}", 3, "Иванов");
    verdolina::logs::get_logger()->error("root 100%");
    const std::string text = read(tmp / "app.log");
    EXPECT_EQ(text.find("hidden"), std::string::npos);
#ifndef _WIN32
    // The log is the user's alone, whatever the process's umask (on Windows
    // it is as private as the data folder).
    struct stat st {};
    ASSERT_EQ(::stat((tmp / "app.log").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
#endif
    // "2026-12-18 21:55:14,123 INFO verdolina.scanner ..."
    const auto first = text.substr(0, text.find('\n'));
    // The date, time and milliseconds take 23 characters, so this guard keeps the indexing and
    // substr(23) below within the line.
    ASSERT_GE(first.size(), 24u);
    EXPECT_EQ(first[4], '-');
    EXPECT_EQ(first[19], ',');
    EXPECT_EQ(first.substr(23), " INFO verdolina.scanner scan done: entries=3 owner=<w>");
    EXPECT_NE(text.find(" ERROR verdolina root 100%\n"), std::string::npos);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
}

TEST(LogFile, RotatesAtTheLimitIntoThreeBackups)
{
    verdolina::testing::TempDir tmp;
    verdolina::logs::setup_logging(tmp.path());
    auto log = verdolina::logs::get_logger("bench");
    const std::string payload(999'000, 'x');
    // Each line is about 999 050 bytes: two fit under the limit, the third
    // would reach it and goes to a new file.
    for (int i = 0; i < 2; ++i)
        log->info("a{}", payload);
    EXPECT_FALSE(fs::exists(tmp / "app.log.1"));
    log->info("b{}", payload);
    EXPECT_TRUE(fs::exists(tmp / "app.log.1"));
    EXPECT_NE(read(tmp / "app.log").find(" b"), std::string::npos);
    // With two lines to a file, "b" and c0 share one, then c1, c3, c5 and c7 each start another.
    // That makes five rotations in all, enough to show that a fourth backup is not kept.
    for (int i = 0; i < 8; ++i)
        log->info("c{}{}", i, payload);
    EXPECT_TRUE(fs::exists(tmp / "app.log.3"));
    EXPECT_FALSE(fs::exists(tmp / "app.log.4"));
    for (auto name : {"app.log", "app.log.1", "app.log.2", "app.log.3"})
        EXPECT_LT(fs::file_size(tmp / name), verdolina::logs::kMaxBytes) << name;
}
