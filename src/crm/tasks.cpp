/*
 * Checks and stores a client's journal entries and tasks, and reads them back joined with case and
 * client names. Both save functions validate the fields before writing, then insert when the id is
 * absent or zero and update otherwise; an update that matches no row raises CrmError. Parameters
 * are bound by position, so each value list must follow the order of the placeholders. my_tasks
 * narrows the result of list_tasks, and task_key links a task to its reminder mark.
 */
#include "crm/tasks.h"

#include "crm/internal.h"
#include "util/iso_date.h"
#include "util/text.h"

namespace verdolina::crm {

std::int64_t save_interaction(
    Database& db, std::int64_t party_id, const DbRow& data, std::optional<std::int64_t> interaction_id)
{
    const DbValue kind = field(data, "kind");
    if (!kind.is_text() || !INTERACTION_LABELS().contains(kind.to_text()))
        throw CrmError(QStringLiteral("Выберите тип взаимодействия."));
    const auto date = _check_date(field(data, "date"), QStringLiteral("дату"), true);
    const DbValue case_id = id_or_none(field(data, "case_id"));
    // These four values fit the start of both statements. The last placeholder is filled by the
    // entry's id for an update and by the client for an insert.
    storage::DbParams values { *date, kind, _clean(field(data, "comment")), case_id };
    if (interaction_id && *interaction_id) {
        values.push_back(*interaction_id);
        if (db.run("UPDATE client_interaction SET date=?, kind=?, comment=?, case_id=? WHERE id=?", values) == 0)
            throw CrmError(QStringLiteral("Запись журнала уже удалена."));
        return *interaction_id;
    }
    values.push_back(party_id);
    return db.insert(
        "INSERT INTO client_interaction(date, kind, comment, case_id, party_id) VALUES(?,?,?,?,?)", values);
}

void delete_interaction(Database& db, std::int64_t interaction_id)
{
    db.run("DELETE FROM client_interaction WHERE id=?", { interaction_id });
}

std::vector<DbRow> list_interactions(Database& db, std::int64_t party_id)
{
    return db.query("SELECT i.*, c.title AS case_title FROM client_interaction i LEFT JOIN cases c ON c.id=i.case_id "
                    "WHERE i.party_id=? ORDER BY i.date DESC, i.id DESC",
        { party_id });
}

namespace {

const QString kDone = QStringLiteral("done");

QString checked_status(const QString& status)
{
    if (!TASK_STATUS_LABELS().contains(status))
        throw CrmError(QStringLiteral("Неизвестный статус задачи."));
    return status;
}

} // namespace

std::int64_t save_task(Database& db, const DbRow& data, std::optional<std::int64_t> task_id)
{
    const DbValue title_v = field(data, "title");
    const QString title = title_v.is_text() ? util::strip(title_v.to_text()) : QString();
    if (title.isEmpty())
        throw CrmError(QStringLiteral("Укажите, что нужно сделать."));

    // An update writes each of these columns anew, so a field left out of the data is not kept:
    // the status falls back to open and the priority to 1.
    const DbValue status_v = field(data, "status");
    const QString status = !truthy(status_v) ? QStringLiteral("open")
        : status_v.is_text()                 ? checked_status(status_v.to_text())
                                             : checked_status(QString());

    const DbValue* priority_v = data.find("priority");
    // A missing key differs from a null value here: the first means priority 1, the second reaches
    // whole_number and is refused. That is why find is used and not field.
    const std::int64_t priority = priority_v ? whole_number(*priority_v, "priority") : 1;
    if (!PRIORITY_LABELS().contains(priority))
        throw CrmError(QStringLiteral("Неизвестный приоритет задачи."));

    const auto due = _check_date(field(data, "due_date"), QStringLiteral("срок"));
    const DbValue case_id = id_or_none(field(data, "case_id"));
    const DbValue party_id = client_for(db, field(data, "party_id"), case_id);

    DbValue assignee = _clean(field(data, "assignee"));
    // Stored as null, because my_tasks picks the user's tasks by the lack of an assignee.
    if (assignee.is_text() && util::lower(assignee.to_text()) == ME)
        assignee = DbValue();
    const DbValue note = _clean(field(data, "note"));

    storage::DbParams values { title, due, assignee, status, priority, case_id, party_id, note };
    const QString now = _now_iso();
    if (task_id && *task_id) {
        // The status is bound a second time for the CASE, followed by the time and the id. The
        // CASE has no ELSE, so any status other than done clears done_at.
        values.insert(values.end(), { status, now, *task_id });
        // A task saved as done keeps the moment it was first done.
        if (db.run("UPDATE crm_task SET title=?, due_date=?, assignee=?, status=?, priority=?, case_id=?, party_id=?, "
                   "note=?, done_at=CASE WHEN ?='done' THEN COALESCE(done_at, ?) END WHERE id=?",
                values)
            == 0)
            throw CrmError(QStringLiteral("Задача уже удалена."));
        return *task_id;
    }
    // The same rule as in the update: only a task created as done gets a completion time.
    values.push_back(status == kDone ? DbValue(now) : DbValue());
    return db.insert("INSERT INTO crm_task(title, due_date, assignee, status, priority, case_id, party_id, note, "
                     "done_at) VALUES(?,?,?,?,?,?,?,?,?)",
        values);
}

void set_task_status(Database& db, std::int64_t task_id, const QString& status)
{
    checked_status(status);
    // Without the COALESCE of save_task, the earlier time is overwritten. Any other status sets
    // done_at to null.
    if (db.run("UPDATE crm_task SET status=?, done_at=CASE WHEN ?='done' THEN ? END WHERE id=?",
            { status, status, _now_iso(), task_id })
        == 0)
        throw CrmError(QStringLiteral("Задача уже удалена."));
}

void delete_task(Database& db, std::int64_t task_id)
{
    // Together: a mark left behind would be taken by the next task of that id.
    db.transaction([&](storage::DbConnection&) {
        db.run("DELETE FROM crm_task WHERE id=?", { task_id });
        db.run("DELETE FROM deadline_mark WHERE key=?", { task_key(task_id) });
    });
}

std::optional<DbRow> get_task(Database& db, std::int64_t task_id)
{
    return db.query_one("SELECT * FROM crm_task WHERE id=?", { task_id });
}

QString task_key(std::int64_t task_id)
{
    return QStringLiteral("task") + QString::number(task_id);
}

std::vector<DbRow> list_tasks(Database& db, const TaskFilter& filter)
{
    std::vector<std::string> where;
    storage::DbParams params;
    // A case asked for by id is shown even when archived. Otherwise the null test is needed for
    // tasks without a case, since the join gives them a null archived flag that never equals 0.
    if (filter.case_id) {
        where.push_back("t.case_id=?");
        params.push_back(*filter.case_id);
    } else {
        where.push_back("(t.case_id IS NULL OR c.archived=0)");
    }
    // Finds tasks set directly on the client and those on the client's cases, so the id is bound
    // twice. Parameters are pushed in the order of their conditions.
    if (filter.party_id) {
        where.push_back(
            std::string("(t.party_id=? OR t.case_id IN (SELECT c.id FROM cases c WHERE ") + CLIENT_SQL + "=?))");
        params.push_back(*filter.party_id);
        params.push_back(*filter.party_id);
    }
    if (filter.open_only)
        where.push_back("t.status IN ('open','in_progress')");
    // Dates in YYYY-MM-DD form sort as text in calendar order, so a plain comparison is enough.
    if (filter.due_until && !filter.due_until->isEmpty()) {
        where.push_back("t.due_date IS NOT NULL AND t.due_date<=?");
        params.push_back(*filter.due_until);
    }
    // The case condition above adds a clause in either branch, so the list is never empty and
    // WHERE can be written unconditionally.
    std::string sql = std::string(_TASK_SELECT) + " WHERE ";
    for (std::size_t i = 0; i < where.size(); ++i)
        sql += (i ? " AND " : "") + where[i];
    return db.query(sql + _TASK_ORDER, params);
}

std::vector<DbRow> my_tasks(Database& db, const QDate& today, const QString& period)
{
    // Six days on makes a week that includes today: from the 1st it runs to the 7th.
    const QDate end = period == QLatin1String("today") ? today : today.addDays(6);
    std::vector<DbRow> out;
    for (DbRow& row : list_tasks(db, { .open_only = true, .due_until = util::iso_date_text(end) }))
        if (!truthy(row["assignee"]))
            out.push_back(std::move(row));
    return out;
}

std::optional<QDate> task_due(const DbRow& task)
{
    const DbValue* due = task.find("due_date");
    if (!due || !due->is_text() || due->to_text().isEmpty())
        return std::nullopt;
    return util::read_iso_date(due->to_text());
}

} // namespace verdolina::crm
