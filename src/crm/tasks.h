#pragma once
// The interaction journal of a client and the lawyer's tasks.
//
// The user's own tasks are those without an assignee: the assignee «я» in
// any letter case is stored as none. A task's reminder mark in
// deadline_mark has the key task_key(id) and goes with the task.
#include "crm/crm.h"

#include <QDate>

namespace verdolina::crm {

inline constexpr const char* _TASK_SELECT = "SELECT t.*, c.title AS case_title, p.name AS client_name FROM crm_task t "
                                            "LEFT JOIN cases c ON c.id=t.case_id LEFT JOIN party p ON p.id=t.party_id";
inline constexpr const char* _TASK_ORDER
    = " ORDER BY CASE WHEN t.status IN ('open','in_progress') THEN 0 ELSE 1 END, COALESCE(t.due_date, '9999'), "
      "t.priority DESC, t.id";

// --- journal ---

// `data`: kind, date, comment, case_id. Returns the entry's id; an update
// never moves the entry to another client. CrmError «Запись журнала уже
// удалена.» for an id that matches no entry.
std::int64_t save_interaction(
    Database& db, std::int64_t party_id, const DbRow& data, std::optional<std::int64_t> interaction_id = std::nullopt);
void delete_interaction(Database& db, std::int64_t interaction_id);
// Newest first; the rows carry case_title.
std::vector<DbRow> list_interactions(Database& db, std::int64_t party_id);

// --- tasks ---

// `data`: title, status, priority, due_date, case_id, party_id, assignee,
// note. Without party_id the case's client is filled in. Returns the task's
// id. CrmError «Задача уже удалена.» for an id that matches no task; a
// priority that is no whole number raises std::invalid_argument.
std::int64_t save_task(Database& db, const DbRow& data, std::optional<std::int64_t> task_id = std::nullopt);
// Only the status and done_at (stamped anew on every "done").
void set_task_status(Database& db, std::int64_t task_id, const QString& status);
// The task and its reminder mark, together.
void delete_task(Database& db, std::int64_t task_id);
std::optional<DbRow> get_task(Database& db, std::int64_t task_id);
QString task_key(std::int64_t task_id);

struct TaskFilter {
    std::optional<std::int64_t> case_id = std::nullopt;
    std::optional<std::int64_t> party_id = std::nullopt;
    bool open_only = false;
    std::optional<QString> due_until = std::nullopt; // YYYY-MM-DD, inclusive
};
// In the task order: open first, then by due date (undated last), higher
// priority, older. Without a case filter tasks of archived cases are left
// out. The rows carry case_title and client_name.
std::vector<DbRow> list_tasks(Database& db, const TaskFilter& filter = {});
// The user's open tasks due by the end of the period ("today", anything
// else: the week from `today`), overdue ones included.
std::vector<DbRow> my_tasks(Database& db, const QDate& today, const QString& period = QStringLiteral("today"));
// The task row's due date, or none when it has none or it does not read.
std::optional<QDate> task_due(const DbRow& task);

} // namespace verdolina::crm
