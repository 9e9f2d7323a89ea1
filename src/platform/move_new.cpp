#include "platform/move_new.h"

#include <cerrno>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <stdio.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace verdolina::platform {

#ifdef _WIN32

bool move_no_replace(const fs::path& from, const fs::path& to)
{
    // Without MOVEFILE_REPLACE_EXISTING the move refuses an existing target.
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH))
        return true;
    const DWORD err = GetLastError();
    if (err == ERROR_ALREADY_EXISTS || err == ERROR_FILE_EXISTS)
        return false;
    throw fs::filesystem_error("move", from, to, std::error_code(static_cast<int>(err), std::system_category()));
}

#else

bool move_no_replace(const fs::path& from, const fs::path& to)
{
#ifndef RENAME_NOREPLACE
    constexpr unsigned RENAME_NOREPLACE = 1;
#endif
    if (::syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    int err = errno;
    if (err == EEXIST)
        return false;
    if (err == EINVAL || err == ENOSYS) {
        // A file system without the flag: a hard link is just as exclusive.
        if (::link(from.c_str(), to.c_str()) == 0) {
            ::unlink(from.c_str());
            return true;
        }
        err = errno;
        if (err == EEXIST)
            return false;
    }
    throw fs::filesystem_error("move", from, to, std::error_code(err, std::generic_category()));
}

#endif

} // namespace verdolina::platform
