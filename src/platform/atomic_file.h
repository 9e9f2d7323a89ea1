#pragma once
// Files that are replaced whole: the bytes go to a temporary sibling whose
// suffix ".tmp" replaces the target's suffix ("db.bin" is written as
// "db.tmp"), are flushed to disk, and the temporary moves onto the target in
// one step. A reader sees the old file or the new one, never half of one; a
// failure leaves the target untouched and removes the temporary. On Windows
// the move fails, as a locked file, while another handle holds the target.
#include <filesystem>
#include <string>
#include <string_view>

namespace verdolina::platform {

std::filesystem::path temporary_sibling(const std::filesystem::path& target);

// Throws std::filesystem::filesystem_error. The file is readable and
// writable by its owner only.
void replace_file(const std::filesystem::path& target, std::string_view bytes);

// Moves a finished file (such as a checked download) over `target` in one
// step, replacing it; std::filesystem::filesystem_error on failure.
void move_file_into_place(const std::filesystem::path& from, const std::filesystem::path& target);

// The whole file; std::filesystem::filesystem_error when it cannot be read.
std::string read_whole_file(const std::filesystem::path& path);

} // namespace verdolina::platform
