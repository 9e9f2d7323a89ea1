#pragma once
// The backup settings (settings key "backup"): the reminder interval, the
// last choice about result files, the time of the last archive and the
// moment the reminder counts from while none was ever made.
#include "util/json.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace verdolina::storage {
class Database;
}

namespace verdolina::backup {

// The stored object with "remind_days" (30) and "include_results" (true)
// added when absent; other fields pass unchanged.
util::Json backup_settings(storage::Database& db);
// Merges `values` (an object) into the stored settings and stores the
// whole; read, merge and store are one transaction, so saves from the
// GUI thread and from a creating worker never drop each other's field.
util::Json save_backup_settings(storage::Database& db, const util::Json& values);
// An ISO-8601 time ("Z" or an offset; none read as UTC); none for an
// empty or unreadable text.
std::optional<QDateTime> parse_time(const std::optional<QString>& iso);
std::optional<QDateTime> last_backup(storage::Database& db);
// Whether the reminder is due: an interval above 0, a case in the list,
// and whole days since the last archive (or the stored "since") at least
// the interval. Stores "since" at the first check that finds a case while
// no archive time exists.
bool reminder_due(storage::Database& db, std::optional<QDateTime> now = std::nullopt);
// "Копия-данных-" + the local date + ".dsbak".
QString default_name(std::optional<QDateTime> now = std::nullopt);
// Whole days from `from` to `to`, rounded down (negative when `to` is earlier).
std::int64_t whole_days(const QDateTime& from, const QDateTime& to);
// UTC as "%Y-%m-%dT%H:%M:%SZ".
QString utc_stamp(const QDateTime& t);

} // namespace verdolina::backup
