#pragma once
// Client records: clients and their cards, the client of a case, and what
// every part of the module shares (its error, vocabulary and cleaning of
// input). Journal and tasks: crm/tasks.h; time entries: crm/time.h; the
// work timer: crm/timer.h; the time report: crm/report.h.
//
// Every operation is a free function over the shared Database. A record to
// save arrives as a DbRow of field name -> value (a missing field is empty,
// unknown fields are ignored); rows come back as DbRows. Invalid input
// raises CrmError with the sentence the screens show unchanged, before
// anything is written; database errors reach the caller unchanged.
#include "storage/database.h"
#include "util/error.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <chrono>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace verdolina::crm {

using storage::Database;
using storage::DbRow;
using storage::DbValue;

// A refused entry; message() is the user's sentence.
class CrmError : public Error {
public:
    using Error::Error;
    const char* type_name() const noexcept override { return "ValueError"; }
};

// --- vocabulary: code and label, in the order the screens offer them ---

using Choice = std::pair<QString, QString>;
using PriorityChoice = std::pair<int, QString>;

const std::vector<Choice>& INTERACTION_KINDS();
const std::vector<Choice>& TASK_STATUSES();
// Highest first.
const std::vector<PriorityChoice>& PRIORITIES();
const QStringList& OPEN_STATUSES();
// Code -> label of the lists above.
const QMap<QString, QString>& INTERACTION_LABELS();
const QMap<QString, QString>& TASK_STATUS_LABELS();
const QMap<std::int64_t, QString>& PRIORITY_LABELS();

// The assignee text that stands for the user.
inline const QString ME = QStringLiteral("я");

// The card fields, in this order.
const QStringList& CLIENT_FIELDS();

// The client of the case aliased `c`: the client chosen explicitly, else
// the represented party when that party is marked as a client, else null.
inline constexpr const char* CLIENT_SQL = "COALESCE(c.client_party_id, (SELECT rp.id FROM party rp "
                                          "WHERE rp.id=c.represent_party_id AND rp.is_client=1))";

// --- shared internals ---

// The moment in UTC as YYYY-MM-DDTHH:MM:SS.mmmZ (the form of the schema's
// timestamp defaults).
QString _now_iso(std::optional<std::chrono::system_clock::time_point> now = std::nullopt);
// Text trimmed of white space, none when nothing is left; any other value
// (null, a number) unchanged.
DbValue _clean(const DbValue& v);
// The date as YYYY-MM-DD, read from the first ten characters of the trimmed
// text; none for an empty text that is not required. CrmError "Укажите
// <what>." or "«<what>»: неверная дата.".
std::optional<QString> _check_date(const DbValue& s, const QString& what, bool required = false);
using storage::truthy;

// --- clients ---

// Sets or clears the client mark of the party.
void set_client(Database& db, std::int64_t party_id, bool is_client);
// Every party marked as a client, all columns, by name in SQLite's NOCASE
// order (Latin letters folded, Cyrillic by code point).
std::vector<DbRow> list_clients(Database& db);
// The party with the eight card fields (none without a card), whatever its
// client mark; none for an unknown id.
std::optional<DbRow> get_client(Database& db, std::int64_t party_id);
// Replaces the whole card: a field left out of `data` is cleared.
void save_client_info(Database& db, std::int64_t party_id, const DbRow& data);
// The party id of the case's client (CLIENT_SQL), or none.
std::optional<std::int64_t> case_client_id(Database& db, std::int64_t case_id);
// The listed cases whose client is the party: id, title, stage, branch,
// archived, created_at; active first, newest first within each group.
std::vector<DbRow> client_cases(Database& db, std::int64_t party_id);

} // namespace verdolina::crm
