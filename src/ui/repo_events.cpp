// Case events with their linked documents, and the documents of a case.
#include "deadlines/doc_kinds.h"
#include "deadlines/manual.h"
#include "ui/repo.h"

namespace verdolina::ui::repo {

namespace {

// Turns an engaged but empty string into null, so that save_event stores NULL for a field left
// blank. Only emptiness is tested: a text made of spaces passes through unchanged.
std::optional<QString> text_or_null(const std::optional<QString>& v)
{
    return v && !v->isEmpty() ? v : std::nullopt;
}

// A summary's "doc_type" as text when it is true; none when it is null,
// false, zero or empty.
std::optional<QString> truthy_text(const util::Json& v)
{
    // Strings are settled first, so a text such as "0" or "false" stays a real value and is not
    // taken for a false one by the test below.
    if (v.is_string())
        return text_or_null(QString::fromStdString(v.get<std::string>()));
    // The number test goes through double, so 0 and 0.0 both count as nothing.
    if (v.is_null() || v == util::Json(false) || (v.is_number() && v.get<double>() == 0)
        || ((v.is_array() || v.is_object()) && v.empty()))
        return std::nullopt;
    // Has to come before the dump below, which would write the JSON form "true" in lower case.
    if (v.is_boolean())
        return QStringLiteral("True");
    // Other numbers and filled arrays or objects become their JSON text: 5 gives "5".
    return QString::fromStdString(util::dumps(v));
}

} // namespace

std::vector<EventRow> list_events(Database& db, std::int64_t case_id)
{
    std::vector<EventRow> out;
    // An undated event sorts as '9999', which as text comes after a date like '2024-05-01', so
    // undated events close the list. Equal dates fall back to id order.
    for (const DbRow& r :
        db.query("SELECT * FROM event WHERE case_id=? ORDER BY COALESCE(date, '9999'), id", { case_id })) {
        EventRow e;
        e.id = r.to_int("id");
        e.case_id = r.to_int("case_id");
        e.date = r.opt_text("date");
        e.comment = r.opt_text("comment");
        // A NULL priority reads as false, the same as a stored 0.
        e.comment_priority = r.opt_int("comment_priority").value_or(0) != 0;
        e.created_at = r.opt_text("created_at").value_or(QString());
        e.doc_kind = r.opt_text("doc_kind");
        e.final_date = r.opt_text("final_date");
        e.claim_days = r.opt_int("claim_days");
        // One extra query for each event. Paths come sorted, so the document list keeps a stable
        // order between calls.
        for (const DbRow& d : db.query("SELECT path FROM document WHERE event_id=? ORDER BY path", { e.id }))
            e.documents.append(d.to_text("path"));
        out.push_back(std::move(e));
    }
    return out;
}

// Wraps the overload below in a transaction of its own. Code that already holds a connection
// inside a transaction calls the overload directly, so the event joins that larger unit of work.
std::int64_t save_event(Database& db, std::int64_t case_id, const EventData& data,
    const std::vector<std::int64_t>& document_ids, std::optional<std::int64_t> event_id)
{
    return db.transaction(
        [&](storage::DbConnection& conn) { return save_event(conn, case_id, data, document_ids, event_id); });
}

// Writes the event row first and then its document links, because the links need the id that an
// insert produces. It opens no transaction itself: the caller provides one, or a failure between
// the statements leaves the links half changed.
std::int64_t save_event(storage::DbConnection& conn, std::int64_t case_id, const EventData& data,
    const std::vector<std::int64_t>& document_ids, std::optional<std::int64_t> event_id)
{
    const storage::DbValue date = data.date;
    const storage::DbValue comment = text_or_null(data.comment);
    const int priority = data.comment_priority ? 1 : 0;
    const storage::DbValue doc_kind = text_or_null(data.doc_kind);
    const storage::DbValue final_date = text_or_null(data.final_date);
    // Zero days means no claim period and is stored as NULL; 30 is stored as 30.
    const storage::DbValue claim_days
        = data.claim_days && *data.claim_days != 0 ? storage::DbValue(*data.claim_days) : storage::DbValue();

    std::int64_t id = 0;
    // An id of 0 counts as no id and leads to an insert. The update does not touch case_id, so an
    // existing event stays in the case it was created for.
    if (event_id && *event_id != 0) {
        id = *event_id;
        conn.execute("UPDATE event SET date=?, comment=?, comment_priority=?, doc_kind=?, final_date=?, "
                     "claim_days=? WHERE id=?",
            { date, comment, priority, doc_kind, final_date, claim_days, id });
    } else {
        id = conn.execute("INSERT INTO event(case_id, date, comment, comment_priority, doc_kind, final_date, "
                          "claim_days) VALUES(?,?,?,?,?,?,?)",
                     { case_id, date, comment, priority, doc_kind, final_date, claim_days })
                 .lastrowid();
    }
    // The links are replaced as a whole: first every document of the event is released, then the
    // listed ones are attached. With documents 1 and 2 linked and {2, 3} passed, 1 ends up free
    // and 2 and 3 linked. An empty list leaves the event without documents.
    conn.execute("UPDATE document SET event_id=NULL WHERE event_id=?", { id });
    // A listed document that belonged to another event moves to this one. The case_id condition
    // makes an id from a different case match no row, so it is skipped without an error.
    for (std::int64_t doc : document_ids)
        conn.execute("UPDATE document SET event_id=? WHERE id=? AND case_id=?", { id, doc, case_id });
    return id;
}

void delete_event(Database& db, std::int64_t event_id)
{
    db.transaction([&](storage::DbConnection& conn) {
        // The documents outlive the event: they are only unlinked, and this is done before the
        // delete so that no row points to a missing event.
        conn.execute("UPDATE document SET event_id=NULL WHERE event_id=?", { event_id });
        conn.execute("DELETE FROM event WHERE id=?", { event_id });
        // A later event may get this id again: its deadlines start unmarked.
        deadlines::delete_event_marks(conn, event_id);
    });
}

std::vector<DocumentRow> case_documents(Database& db, std::int64_t case_id)
{
    std::vector<DocumentRow> out;
    for (const DbRow& r :
        db.query(
            "SELECT id, path, status, event_id, pages, mtime FROM document WHERE case_id=? ORDER BY path", { case_id }))
        out.push_back({ r.to_int("id"), r.to_text("path"), r.to_text("status"), r.opt_int("event_id"),
            r.opt_int("pages"), r["mtime"].opt_real() });
    return out;
}

// A document for which no kind is found has no entry in the map, so callers must look an id up
// with find and be ready for a miss.
std::map<std::int64_t, QString> document_kinds(Database& db, std::int64_t case_id)
{
    std::map<std::int64_t, QString> out;
    // The left join keeps documents that have no summary yet. Their JSON reads as empty and the
    // kind then rests on the file name alone.
    for (const DbRow& r : db.query("SELECT d.id, d.path, s.json FROM document d "
                                   "LEFT JOIN document_summary s ON s.document_id=d.id WHERE d.case_id=?",
             { case_id })) {
        std::optional<QString> doc_type;
        const QString json = r.opt_text("json").value_or(QString());
        if (!json.isEmpty()) {
            try {
                const util::Json v = util::parse(json);
                if (v.is_object())
                    doc_type = truthy_text(v.value("doc_type", util::Json()));
            } catch (const std::exception&) {
                // A damaged summary: the kind may still come from the file name.
            }
        }
        const QString path = r.to_text("path");
        // Both separators are accepted, whichever comes last. For "a/b\c.pdf" cut is 3 and the
        // name is "c.pdf"; with no separator cut is -1, and mid(0) keeps the whole text.
        const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
        const auto kind = deadlines::kind_from_doc_type(doc_type, path.mid(cut + 1));
        if (kind && !kind->isEmpty())
            out.emplace(r.to_int("id"), *kind);
    }
    return out;
}

// Creates one event for each suggestion whose document exists and has no event yet, and returns
// how many were made. Each save commits separately, so a failure midway keeps the events already
// created.
int add_suggested_events(Database& db, std::int64_t case_id, const std::vector<SuggestedEvent>& suggested)
{
    const auto kinds = document_kinds(db, case_id);
    int created = 0;
    for (const SuggestedEvent& s : suggested) {
        const auto doc = db.query_one("SELECT event_id FROM document WHERE id=?", { s.document_id });
        // The link is read afresh on each pass. If a document of this case is suggested twice, the
        // first save has linked it by the time the second is checked, and the second is skipped.
        if (!doc || doc->opt_int("event_id").value_or(0) != 0)
            continue;
        EventData data;
        // A day outside the case years (the «31.12.9999» of a form) is no
        // date of the case: the event stands undated and starts no deadline.
        const auto d = deadlines::parse_date(s.date);
        // A text that does not parse as a date is kept as it came; only a day that parses and lies
        // outside the range is dropped.
        if (!d || deadlines::within_case_years(*d))
            data.date = s.date;
        auto k = kinds.find(s.document_id);
        if (k != kinds.end())
            data.doc_kind = k->second;
        save_event(db, case_id, data, { s.document_id });
        ++created;
    }
    return created;
}

std::map<std::int64_t, QString> watched_folders(Database& db)
{
    std::map<std::int64_t, QString> out;
    for (const DbRow& r : db.query("SELECT id, folder_path FROM cases WHERE watch_folder=1 AND in_list=1 "
                                   "AND archived=0 AND folder_path IS NOT NULL"))
        out.emplace(r.to_int("id"), r.to_text("folder_path"));
    return out;
}

} // namespace verdolina::ui::repo
