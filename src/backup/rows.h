#pragma once
// Loading one table batch of an archive into the database a restore builds.
#include "storage/db_value.h"
#include "util/json.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <map>
#include <vector>

namespace verdolina::storage {
class Database;
class FieldCipher;
} // namespace verdolina::storage

namespace verdolina::backup::detail {

// Table name to its column names, for the tables of the new database whose
// names are plain identifiers.
using KnownTables = std::map<QString, std::vector<QString>>;

KnownTables known_tables(storage::Database& db);

// Inserts the batch's rows (only the columns the new table has) in one
// transaction and returns their number; 0 for a table the new database
// lacks. Dictionary values and act texts move from `anon_cipher` (the
// archive's) to `cipher` (this computer's). CorruptBackup "данные таблицы",
// "словарь обезличивания", "тексты судебной практики" or "данные таблицы "
// + table; nothing of a failed batch stays.
std::int64_t insert_rows(storage::Database& new_db, const QString& table, const util::Json& batch,
    const KnownTables& known, const storage::FieldCipher& anon_cipher, const storage::FieldCipher& cipher);

// The associated data of the two values that stay encrypted.
QByteArray anon_aad(const storage::DbValue& case_id, const storage::DbValue& placeholder);
QByteArray practice_aad(const storage::DbValue& id);

} // namespace verdolina::backup::detail
