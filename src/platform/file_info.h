#pragma once
// What the scanner needs to know of a file without opening it: its type read
// without following links, size, modification time and Windows attributes;
// directory listings that deliver that status with each entry; and which
// operating-system errors mean that another program holds a file.
//
// Failures raise std::filesystem::filesystem_error carrying the system's
// error code (errno values in the generic category on POSIX, Windows error
// codes in the system category on Windows).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace verdolina::platform {

inline constexpr std::uint32_t kFileAttributeHidden = 2;
inline constexpr std::uint32_t kFileAttributeSystem = 4;

enum class FileType { Missing, Regular, Directory, Link, Other };

struct FileInfo {
    FileType type = FileType::Missing;
    std::uint64_t size = 0;
    double mtime = 0.0; // seconds since the epoch
    std::uint32_t attributes = 0; // Windows attributes; 0 where there are none
};

// One step of a directory listing: the name and the entry's own status (a
// link is a Link, never its target). An entry that vanished between listing
// and status has type Missing.
struct DirEntry {
    std::filesystem::path name;
    std::filesystem::path path;
    FileInfo info;
};

FileInfo file_info(const std::filesystem::path& p, bool follow_links);
// The whole listing, "." and ".." left out, in the order the system gives.
std::vector<DirEntry> list_directory(const std::filesystem::path& dir);

bool attributes_hidden_or_system(std::uint32_t attributes);

// Windows: access denied (5), sharing violation (32), lock violation (33).
bool win_error_means_locked(std::uint32_t code);
// POSIX: EACCES and EPERM.
bool posix_error_means_locked(int err);
// Either rule, by the category of `ec` and the platform.
bool error_means_locked(const std::error_code& ec);

// Removes `p` and, for a folder, everything below it, without following
// links; the number removed, or -1 with `ec` set. Unlike
// std::filesystem::remove_all under MinGW, this reaches past 260 characters
// when `p` is in long form, and read-only files go too.
std::uintmax_t remove_tree(const std::filesystem::path& p, std::error_code& ec);

// The last system error as a filesystem_error about `p`.
[[noreturn]] void throw_last_error(const char* what, const std::filesystem::path& p);

#ifndef _WIN32
// Up to `n` bytes from the descriptor of `p`, read again when a signal
// interrupts; 0 at the end.
std::size_t read_descriptor(int fd, void* buf, std::size_t n, const std::filesystem::path& p);
#endif

} // namespace verdolina::platform
