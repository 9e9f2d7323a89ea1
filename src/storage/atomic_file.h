#pragma once
// Files that are replaced whole: the bytes go to a temporary sibling whose
// suffix ".tmp" replaces the target's suffix ("db.bin" is written as
// "db.tmp"), are flushed to disk, and the temporary moves onto the target in
// one step. A reader sees the old file or the new one, never half of one; a
// failure leaves the target untouched and removes the temporary.
#include <QByteArray>
#include <filesystem>

namespace verdolina::storage {

std::filesystem::path temporary_sibling(const std::filesystem::path& target);

// Throws std::filesystem::filesystem_error. The file is readable and
// writable by its owner only.
void replace_file(const std::filesystem::path& target, const QByteArray& bytes);

// The whole file; std::filesystem::filesystem_error when it cannot be read.
QByteArray read_file(const std::filesystem::path& path);

} // namespace verdolina::storage
