#pragma once
// A real encrypted database in a folder of its own, and a wall clock the test
// moves by hand.
#include "storage/database.h"
#include "support/temp_dir.h"
#include "tasks/queue.h"

#include <chrono>
#include <memory>

namespace verdolina::tasks {

inline void PrintTo(const Task& t, std::ostream* os)
{
    auto opt = [](const std::optional<QString>& s) { return s ? "\"" + s->toStdString() + "\"" : std::string("none"); };
    *os << "Task{" << t.id << ", " << t.kind.toStdString() << ", " << util::dumps(t.payload) << ", " << opt(t.step)
        << ", " << t.status.toStdString() << ", " << t.attempts << ", " << opt(t.next_run_at) << ", " << opt(t.error)
        << "}";
}

} // namespace verdolina::tasks

namespace verdolina::testing {

struct ManualClock {
    std::chrono::system_clock::time_point now = std::chrono::sys_days { std::chrono::year { 2024 } / 5 / 20 }
        + std::chrono::hours(9) + std::chrono::microseconds(250);
    void advance(std::chrono::microseconds d) { now += d; }
    auto fn()
    {
        return [this] { return now; };
    }
};

struct TaskDb {
    TempDir dir;
    std::unique_ptr<storage::Database> db = open();

    std::unique_ptr<storage::Database> open() { return storage::open_database(dir / "data.db", QByteArray(32, 'k')); }
    // Closes the file and opens it again, as a new process would.
    void reopen()
    {
        db->close();
        db = open();
    }
};

} // namespace verdolina::testing
