#pragma once
// Restoring an archive in place of the current data: a new database is
// built beside the current one under this computer's key, filled, checked
// against the end record, migrated, and only then swapped in with one
// rename. Before that the current file is copied to "backups"; any failure
// before the swap leaves the current data as they were.
#include "backup/format.h"

#include <QStringList>
#include <filesystem>
#include <optional>

namespace verdolina::config {
struct AppPaths;
}
namespace verdolina::storage {
class Database;
class FieldCipher;
} // namespace verdolina::storage

namespace verdolina::backup {

struct RestoreResult {
    BackupInfo info;
    std::optional<std::filesystem::path> autocopy;
    int files_restored = 0;
    QStringList relocated;
    std::int64_t tasks_stopped = 0;
    std::optional<int> migrated_from;
};

RestoreResult restore_backup(const std::filesystem::path& src, const QString& password, storage::Database& db,
    const storage::FieldCipher& cipher, const config::AppPaths& paths, const Progress& progress = {});

// The current database file copied to backups/before-restore-<local time>.db;
// none when there is no file.
std::optional<std::filesystem::path> autocopy_current(storage::Database& db, const config::AppPaths& paths);

namespace detail {
// Removes the temporary database with its companions and the staging folder.
void cleanup(const std::filesystem::path& tmp_db, const std::filesystem::path& stage);
} // namespace detail

} // namespace verdolina::backup
