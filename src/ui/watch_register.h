#pragma once
// The case-register reads and the one write that folder watching needs, in
// one place until the register's own data-access layer serves them.
#include "storage/db_value.h"

#include <QString>
#include <cstdint>
#include <map>
#include <optional>

namespace verdolina::storage {
class Database;
}

namespace verdolina::ui::watch_register {

// The case row, or none when there is no such case.
std::optional<storage::DbRow> get_case(storage::Database& db, std::int64_t case_id);
// Case id to folder of every listed, unarchived case watching its folder.
std::map<std::int64_t, QString> watched_folders(storage::Database& db);
// One case event without documents; returns its id.
std::int64_t save_event(storage::Database& db, std::int64_t case_id, const QString& date, const QString& comment,
    const std::optional<QString>& doc_kind);

} // namespace verdolina::ui::watch_register
