#pragma once
// The program: the order in which it comes up and goes down.
#include <string>
#include <vector>

namespace verdolina::app {

// The switch of a page-preparation worker process, and of the self-test.
inline constexpr const char* PAGE_WORKER_SWITCH = "--page-worker";
inline constexpr const char* SELF_TEST_SWITCH = "--self-test";
inline constexpr const char* TRAY_SWITCH = "--tray";

inline const char* const DATABASE_ERROR_TEXT
    = "Не удалось открыть базу данных программы: нет ключа доступа или файл повреждён.";

// Runs the program with `args` (program path first; the switches count only
// as whole elements) and returns the exit status: 0 after a normal quit
// (also one asked for by SIGTERM or SIGINT), 2 when the database cannot be
// opened or the data folder cannot be made or written, the self-test's or
// the worker's own status. Any other failure leaves the function.
int program_main(const std::vector<std::string>& args);

// The process entry around program_main: a failure that leaves it goes to
// the unhandled-exception hook (or the log) and gives status 1.
int process_main(int argc, char** argv);

} // namespace verdolina::app
