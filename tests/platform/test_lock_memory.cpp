/*
 * Checks that a file lock shuts out a second holder in the same process, and that the reported
 * physical memory is plausible.
 */
#include "platform/file_lock.h"
#include "platform/memory_status.h"
#include "support/temp_dir.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using namespace verdolina;

TEST(FileLock, SecondHolderWaitsForTheFirst)
{
    verdolina::testing::TempDir dir;
    const auto file = dir / "x.lock";
    std::atomic<bool> second_in { false };
    // Declared outside the block so that it is joined after first is released; a join inside would
    // wait forever.
    std::thread other;
    {
        platform::FileLock first(file);
        other = std::thread([&] {
            platform::FileLock second(file);
            second_in = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(second_in.load());
    }
    other.join();
    EXPECT_TRUE(second_in.load());
    EXPECT_THROW(platform::FileLock(dir / "missing" / "x.lock"), std::filesystem::filesystem_error);
}

TEST(MemoryStatus, ReportsSomePhysicalMemory)
{
    const auto total = platform::total_physical_memory();
    ASSERT_TRUE(total.has_value());
    // The floor is 67,108,864 bytes; 16 GiB miscounted in megabytes, 16384, would fail.
    EXPECT_GT(*total, 64u * 1024 * 1024);
}
