#pragma once
// Copies of files the user chose, gathered in one request folder of their
// own under the data folder's tmp, so a task reads them as a case folder.
#include <QString>
#include <QStringList>
#include <filesystem>
#include <map>
#include <utility>
#include <vector>

namespace verdolina::tasks {

// Creates `prefix` and the time in milliseconds under `tmp` (private,
// missing parents made; a name already taken gets "_2", "_3", ...: a request
// never shares a folder with another) and copies every file into
// it with its times; a second file of one name becomes "name (2).ext", a
// third "name (3).ext", and so on. Returns the folder and, per copy's file
// name, the absolute path of its source. A failed copy raises the
// file-system error (std::filesystem::filesystem_error).
std::pair<QString, std::map<QString, QString>> copy_files_to_batch(
    const QStringList& files, const std::filesystem::path& tmp, const QString& prefix = QStringLiteral("contract_"));

} // namespace verdolina::tasks
