/*
 * Prints one timed line per call; the environment is read once and the first printed call sets the
 * zero, so it shows about 0 ms.
 */
#include "ui/startup_log.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace verdolina::ui {

void startup_mark(const char* phase)
{
    static const bool on = std::getenv("VERDOLINA_STARTUP_LOG") != nullptr;
    if (!on)
        return;
    static const auto first = std::chrono::steady_clock::now();
    const auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - first).count();
    std::fprintf(stderr, "start %8.1f ms  %s\n", ms, phase);
}

} // namespace verdolina::ui
