#pragma once
// Starting a program that runs on after this one has ended (the update
// installer): a process of its own, detached from the program's console,
// session and handles, never waited for.
//
// The program is started from a file held open, so that what starts is the
// very file that was read: on Windows it is opened without write or delete
// sharing, so nobody can change, replace or remove it while it is held; on
// other systems the open descriptor itself is executed, so a file put in
// its place under the same name is never the one that runs.
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace verdolina::platform {

class ProgramFile {
public:
    // Opens an existing file for reading; std::filesystem::filesystem_error
    // when it cannot be opened (missing, or on Windows held for writing).
    explicit ProgramFile(const std::filesystem::path& p);
    ~ProgramFile();
    ProgramFile(const ProgramFile&) = delete;
    ProgramFile& operator=(const ProgramFile&) = delete;

    const std::filesystem::path& path() const noexcept { return path_; }
    // Up to `n` bytes from the current position; 0 at the end.
    std::size_t read(void* buf, std::size_t n);

    // Starts the held file with `args` (UTF-8) after its own path, each
    // reaching the program as one argument. On Windows: CreateProcessW with
    // DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP and no inherited handles;
    // elsewhere posix_spawn in a new session, with the standard streams on
    // /dev/null, no other descriptor, default signals. Returns once the
    // process exists; std::system_error when it cannot be started.
    void start_detached(const std::vector<std::string>& args);

private:
    std::filesystem::path path_;
#ifdef _WIN32
    void* handle_;
#else
    int fd_;
#endif
};

} // namespace verdolina::platform
