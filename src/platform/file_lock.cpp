#include "platform/file_lock.h"

#include "platform/long_path.h"

#include <cerrno>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace verdolina::platform {

FileLock::FileLock(const std::filesystem::path& file)
{
#ifdef _WIN32
    const std::filesystem::path p = long_path(file);
    handle_ = CreateFileW(p.c_str(), GENERIC_READ | GENERIC_WRITE,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle_ == INVALID_HANDLE_VALUE)
        throw std::filesystem::filesystem_error("cannot open the lock file", file,
            std::error_code(static_cast<int>(GetLastError()), std::system_category()));
    OVERLAPPED at {};
    if (!LockFileEx(handle_, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &at)) {
        const DWORD err = GetLastError();
        CloseHandle(handle_);
        throw std::filesystem::filesystem_error(
            "cannot lock the file", file, std::error_code(static_cast<int>(err), std::system_category()));
    }
#else
    fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0)
        throw std::filesystem::filesystem_error(
            "cannot open the lock file", file, std::error_code(errno, std::generic_category()));
    int rc;
    do
        rc = ::flock(fd_, LOCK_EX);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int err = errno;
        ::close(fd_);
        throw std::filesystem::filesystem_error(
            "cannot lock the file", file, std::error_code(err, std::generic_category()));
    }
#endif
}

FileLock::~FileLock()
{
#ifdef _WIN32
    OVERLAPPED at {};
    UnlockFileEx(handle_, 0, 1, 0, &at);
    CloseHandle(handle_);
#else
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
#endif
}

} // namespace verdolina::platform
