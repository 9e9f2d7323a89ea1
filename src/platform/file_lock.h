#pragma once
// An exclusive lock held on a lock file for as long as the object lives,
// shared with other processes: flock on Linux, LockFileEx on Windows. The
// constructor waits until the lock is free. The file itself stays behind;
// only the lock on it matters.
#include <filesystem>

namespace verdolina::platform {

class FileLock {
public:
    // Creates the file (private) when missing; filesystem_error on failure.
    explicit FileLock(const std::filesystem::path& file);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
#ifdef _WIN32
    void* handle_;
#else
    int fd_;
#endif
};

} // namespace verdolina::platform
