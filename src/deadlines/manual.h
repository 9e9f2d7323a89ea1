#pragma once
// The lawyer's own deadlines (table deadline), the done and reminded marks
// of every deadline key (table deadline_mark), and the collection of all
// deadlines of a case or of the case register in date order.
//
// Keys: "ev<event id>:<rule>" (event deadlines), "m<row id>" and
// "m<row id>:court" (user deadlines), "task<id>" (client tasks). The
// database reuses the id of a deleted last row, so marks go with their
// rows: delete_manual and the case register's event deletion remove them in
// the same transaction, and sweep_marks removes those left behind.
#include "deadlines/rules.h"
#include "storage/database.h"

#include <QSet>
#include <map>
#include <vector>

namespace verdolina::deadlines {

// (kind, label) in the order the deadline dialog offers them.
const std::vector<std::pair<QString, QString>>& MANUAL_KINDS();

// Both none when the end would leave the calendar's range (`days` too
// large, a start near the year 9999).
std::optional<Deadline> limitation_deadline(const QDate& start, std::int64_t case_id, const ProdCalendar& cal,
    const QString& case_title = {}, const QString& key = QStringLiteral("limitation"),
    std::optional<std::int64_t> manual_id = std::nullopt);
std::optional<Deadline> claim_deadline(const QDate& start, std::int64_t days, std::int64_t case_id,
    const ProdCalendar& cal, const QString& case_title = {}, const QString& key = QStringLiteral("claim"),
    std::optional<std::int64_t> manual_id = std::nullopt);

struct ManualInput {
    QString title = {};
    std::optional<QString> due = {};
    std::optional<QString> start = {};
    std::optional<std::int64_t> days = {};
    QString note = {};
};
// Validates (ValueError with the user's text) and stores one user deadline;
// returns its id.
std::int64_t add_manual(storage::Database& db, std::int64_t case_id, const QString& kind, const ManualInput& in = {});
// The row and the marks of its two keys, in one transaction.
void delete_manual(storage::Database& db, std::int64_t manual_id);

void set_done(storage::Database& db, const QString& key, bool done);
// Key -> notified steps, one entry per mark row.
std::map<QString, QSet<int>> sent_map(storage::Database& db);
// Adds the steps to the key's notified set (read and write in one
// transaction).
void mark_notified(storage::Database& db, const QString& key, const std::vector<int>& offsets);

// The marks of one event's deadlines; run inside the transaction that
// deletes the event.
void delete_event_marks(storage::DbConnection& conn, std::int64_t event_id);
// Removes the marks whose event, user deadline or task row is gone;
// returns how many.
std::int64_t sweep_marks(storage::Database& db);

struct CollectOptions {
    std::optional<std::int64_t> case_id = std::nullopt;
    std::int64_t claim_days = DEFAULT_CLAIM_DAYS;
    bool listed_only = true;
    // Only these cases (listed or not), when case_id is not given.
    std::optional<std::vector<std::int64_t>> case_ids = std::nullopt;
};
// Every deadline of the case (listed or not), of the cases in case_ids, or
// of all cases (only those listed and not archived with listed_only), done
// marks applied, sorted by due date, case id and title (stable).
std::vector<Deadline> collect(storage::Database& db, const ProdCalendar& cal, const CollectOptions& options = {});

// One stored user deadline row; none when it cannot give a deadline (a
// limitation or claim row whose start lies outside the case years
// included).
std::optional<Deadline> _manual_deadline(const storage::DbRow& r, const ProdCalendar& cal, const QString& case_title);

} // namespace verdolina::deadlines
