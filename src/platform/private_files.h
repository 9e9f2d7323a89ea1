#pragma once
// Files and folders that only the current user may read. On Windows the data
// folder lies under %LOCALAPPDATA%, which its ACL already keeps private, so
// these only create; elsewhere folders are made 0700 and files 0600.
#include <filesystem>
#include <string_view>
#include <system_error>

namespace verdolina::platform {

// Whether a failure means the disk is full (or the user's quota spent).
bool is_disk_full(const std::error_code& ec) noexcept;

// Creates `dir` and its missing parents, each new one private; an existing
// folder is left as it is. std::filesystem::filesystem_error on failure.
void create_private_directories(const std::filesystem::path& dir);

// Takes every access right of others off an existing file or folder.
// Errors are ignored: a folder of another owner keeps its mode.
void make_private(const std::filesystem::path& p) noexcept;

// Creates `file` empty and private when it is missing; an existing file is
// left as it is. std::filesystem::filesystem_error on failure.
void create_private_file(const std::filesystem::path& file);

// New files of this process are private by default (umask 077).
void restrict_new_file_modes() noexcept;

// A new private folder under `parent` (which must exist), named `prefix` and
// 16 random hexadecimal digits, taken by exclusive creation: never a folder
// that someone else made. std::filesystem::filesystem_error on failure.
std::filesystem::path create_private_temp_dir(const std::filesystem::path& parent, std::string_view prefix);

// Whether this process can create files in the folder `dir`: a probe file
// is created there exclusively and removed again. Permission bits and ACLs
// (access() says nothing true about the latter) are left to the system.
bool can_create_files_in(const std::filesystem::path& dir) noexcept;

} // namespace verdolina::platform
