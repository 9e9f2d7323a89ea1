#include "platform/memory_status.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace verdolina::platform {

std::optional<std::uint64_t> total_physical_memory() noexcept
{
#ifdef _WIN32
    MEMORYSTATUSEX status {};
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status))
        return std::nullopt;
    return static_cast<std::uint64_t>(status.ullTotalPhys);
#else
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long page = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || page <= 0)
        return std::nullopt;
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page);
#endif
}

} // namespace verdolina::platform
