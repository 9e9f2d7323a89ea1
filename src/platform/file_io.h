#pragma once
// Plain byte files opened by the system's own calls, so that a failure keeps
// its error code (a sharing violation is not a missing file). Errors raise
// std::filesystem::filesystem_error; the file is closed on every path.
#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace verdolina::platform {

// Read-only; on Windows every kind of sharing is allowed to the others.
class InputFile {
public:
    explicit InputFile(const std::filesystem::path& p);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Up to `n` bytes; 0 at the end.
    std::size_t read(void* buf, std::size_t n);
    // Asks the system to start reading the stretch into its cache now, so
    // that the disk works while the caller is busy with earlier bytes. Only a
    // hint: nothing fails. (Windows reads ahead by itself, the file being
    // opened for sequential reading.)
    void read_ahead(std::uint64_t offset, std::uint64_t length) noexcept;

private:
    std::filesystem::path path_;
#ifdef _WIN32
    void* handle_;
#else
    int fd_;
#endif
};

// Created or emptied. A link at the path is never followed. On Windows a
// device name ("NUL.txt", "COM1") is refused with ERROR_INVALID_NAME.
class OutputFile {
public:
    // Replace empties an existing file; New refuses any existing entry
    // (file, folder or link) with "file exists".
    enum class Mode { Replace, New };
    explicit OutputFile(const std::filesystem::path& p, Mode mode = Mode::Replace);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    void write(const void* buf, std::size_t n);
    // Forces the written bytes to the disk (fsync, FlushFileBuffers).
    void sync();
    // Reports an error of the final close; the destructor closes silently.
    void close();

private:
    std::filesystem::path path_;
#ifdef _WIN32
    void* handle_;
#else
    int fd_;
#endif
};

} // namespace verdolina::platform
