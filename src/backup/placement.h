#pragma once
// Putting restored files in place: settings files into the data folder,
// result files only inside its "results" folder, and a Word document of
// the generation history back to its former place only inside a case
// folder of the restored database, else into "results/restored".
#include "backup/format.h"

#include <QString>
#include <QStringList>
#include <filesystem>
#include <utility>

namespace verdolina::config {
struct AppPaths;
}
namespace verdolina::storage {
class Database;
}

namespace verdolina::backup::detail {

// A resolved path in the form the file system compares names in (lower
// case with "/" on Windows), without a trailing separator.
QString compare_form(const std::filesystem::path& p);

// Where the staged file of manifest entry `index` lies.
std::filesystem::path staged_path(const std::filesystem::path& stage, std::size_t index);

// The number of files placed and the new paths of the documents that did
// not go back to their former place.
std::pair<int, QStringList> place_files(
    storage::Database& db, const BackupInfo& info, const std::filesystem::path& stage, const config::AppPaths& paths);

// Absolute case folders of the restored database.
std::vector<std::filesystem::path> case_folders(storage::Database& db);
// `path`, resolved, is `folder` or lies below it (folder resolved the same
// way; case-insensitive on Windows). False for anything unresolvable.
bool inside(const std::filesystem::path& path, const std::filesystem::path& folder);
// A file name Windows accepts: forbidden characters to "_", trailing dots
// and blanks dropped, "file" for nothing left, "_" before a device name.
QString safe_name(const QString& name);

} // namespace verdolina::backup::detail
