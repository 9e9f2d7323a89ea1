/*
 * Three SQL helpers over the caller's database: a lookup of one case, the list of folders to
 * watch, and the insert that records an event. They keep no state between calls.
 */
#include "ui/watch_register.h"

#include "storage/database.h"

namespace verdolina::ui::watch_register {

std::optional<storage::DbRow> get_case(storage::Database& db, std::int64_t case_id)
{
    return db.query_one("SELECT * FROM cases WHERE id=?", { case_id });
}

std::map<std::int64_t, QString> watched_folders(storage::Database& db)
{
    std::map<std::int64_t, QString> out;
    // An empty but non-NULL folder_path passes this filter, so the map can hold an empty folder.
    for (const storage::DbRow& row : db.query("SELECT id, folder_path FROM cases WHERE watch_folder=1 AND in_list=1 "
                                              "AND archived=0 AND folder_path IS NOT NULL"))
        out[row.to_int("id")] = row.to_text("folder_path");
    return out;
}

std::int64_t save_event(storage::Database& db, std::int64_t case_id, const QString& date, const QString& comment,
    const std::optional<QString>& doc_kind)
{
    return db.insert("INSERT INTO event(case_id, date, comment, doc_kind) VALUES(?,?,?,?)",
        { case_id, date, comment, doc_kind });
}

} // namespace verdolina::ui::watch_register
