#pragma once
// Writing an archive: a snapshot of every table but the recognition cache
// read through a second connection in one transaction, dictionary values
// and act texts moved to the archive's key, the settings files and, when
// asked, the result files; written to a ".tmp" sibling, forced to the disk
// and renamed over the destination.
#include "backup/format.h"
#include "storage/db_value.h"

#include <filesystem>
#include <optional>

namespace verdolina::config {
struct AppPaths;
}
namespace verdolina::storage {
class Database;
class DbConnection;
class FieldCipher;
} // namespace verdolina::storage

namespace verdolina::backup {

struct CreateOptions {
    bool include_results = true;
    Progress progress;
    // In place of kdf_params() (name, n, r, p); within the accepted bounds.
    std::optional<util::Json> kdf;
    // The largest record written; only tests lower it.
    std::size_t max_record = MAX_RECORD;
};

// BackupError "Пароль должен быть не короче 8 символов." for a short
// password; a destination without ".dsbak" gets it appended. Records
// last_at and include_results in the backup settings.
BackupInfo create_backup(const std::filesystem::path& dest, const QString& password, storage::Database& db,
    const storage::FieldCipher& cipher, const config::AppPaths& paths, const CreateOptions& options = {});

// The password-length refusal.
QString password_length_text();

namespace detail {

// The "results/" files in path order, then the "ext/" documents of the
// generation history that lie elsewhere, each once.
util::Json result_files(storage::DbConnection& conn, const config::AppPaths& paths);

// The rows to write and how many were left out (their values did not
// decrypt under `src`).
std::pair<std::vector<storage::DbValues>, std::int64_t> reencrypt_anon(const std::vector<storage::DbValues>& rows,
    const std::vector<QString>& cols, const storage::FieldCipher& src, const storage::FieldCipher& dst);
// Every row is kept; a text that does not decrypt becomes NULL.
std::vector<storage::DbValues> reencrypt_practice(const std::vector<storage::DbValues>& rows,
    const std::vector<QString>& cols, const storage::FieldCipher& src, const storage::FieldCipher& dst);

// `dest` with ".dsbak" appended unless its suffix is that in any case.
std::filesystem::path with_extension(const std::filesystem::path& dest);

} // namespace detail

} // namespace verdolina::backup
