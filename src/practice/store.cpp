/*
 * Maps acts to rows of case_practice and back. Rows arrive in two ways: save_acts inserts or
 * refreshes acts matched by index id, and store_upload inserts one hand-added act together with
 * its encrypted real text. saved_acts reads both kinds through row_act, while the real text comes
 * back only through saved_text. Encryption and decryption must use the same row id, since aad
 * builds the associated data from it.
 */
#include "practice/store.h"

#include "util/text.h"
#include "util/value_forms.h"

namespace verdolina::practice {

using storage::DbValue;
using util::Json;

namespace {

// Leaves text_encrypted out, so the real text of an upload does not travel with the act.
Act row_act(const storage::DbRow& r)
{
    Act a;
    const std::int64_t id = r.to_int("id");
    const QString act_id = text_column(r, "act_id");
    // Acts without an index id still need distinct ids in a list: row 7 becomes "local_7". The row
    // itself is not changed.
    a.id = act_id.isEmpty() ? QStringLiteral("local_") + QString::number(id) : act_id;
    a.court = text_column(r, "court");
    a.date = text_column(r, "date");
    a.case_no = text_column(r, "case_no");
    a.title = text_column(r, "title");
    a.act_type = r.opt_text("act_type");
    a.url = r.opt_text("url");
    a.text_excerpt = text_column(r, "excerpt");
    a.verified = r.to_int("verified") != 0;
    // Neither the insert nor the updates store this mark, so a loaded act starts with it cleared.
    a.untrusted = false;
    a.relevance = r.opt_text("relevance");
    a.summary = r.opt_text("summary");
    a.court_conclusion = r.opt_text("court_conclusion");
    a.how_to_use = r.opt_text("how_to_use");
    a.saved_id = id;
    a.origin = text_column(r, "origin");
    return a;
}

// NULL matters for act_id: "act_id=?" does not match it, so acts without an index id are not taken
// for one another.
DbValue text_or_null(const QString& s)
{
    return s.isEmpty() ? DbValue() : DbValue(s);
}

// A requisites member as text; a missing or null one is none.
DbValue meta_value(const Json& meta, const char* key)
{
    auto it = meta.find(key);
    if (it == meta.end() || it->is_null())
        return {};
    return DbValue(util::text_form(*it));
}

QString meta_text(const Json& meta, const char* key)
{
    auto it = meta.find(key);
    return it == meta.end() || it->is_null() ? QString() : util::text_form(*it);
}

// Ties the ciphertext to its row: copied into another row it would not decrypt. Changing this
// format would make the texts already stored unreadable.
QString aad(std::int64_t row_id)
{
    return QStringLiteral("practice|") + QString::number(row_id);
}

} // namespace

QString text_column(const storage::DbRow& row, const char* name)
{
    const DbValue* v = row.find(QLatin1String(name));
    return v && v->is_text() ? v->to_text() : QString();
}

std::vector<Act> saved_acts(storage::Database& db, std::optional<std::int64_t> case_id)
{
    if (!case_id || *case_id == 0)
        return {};
    std::vector<Act> out;
    for (const auto& r : db.query("SELECT * FROM case_practice WHERE case_id=? ORDER BY id", { *case_id }))
        out.push_back(row_act(r));
    return sort_acts(out);
}

std::pair<int, int> save_acts(storage::Database& db, std::int64_t case_id, std::vector<Act>& acts)
{
    return db.transaction([&](storage::DbConnection& conn) {
        int added = 0, updated = 0;
        // Row ids by position: each pass of the loop adds exactly one, so ids[i] belongs to
        // acts[i].
        std::vector<std::int64_t> ids;
        for (const Act& a : acts) {
            // The lookup also sees rows inserted earlier in this batch. Two acts with the id "A1",
            // saved into an empty case, give one row, the counts (1, 1) and the same saved_id for
            // both.
            std::optional<std::int64_t> row;
            // Acts without an index id are distinct acts: never matched.
            if (!a.id.isEmpty())
                if (auto r
                    = conn.execute("SELECT id FROM case_practice WHERE case_id=? AND act_id=?", { case_id, a.id })
                          .fetchone())
                    row = (*r)[0].to_int();
            const int verified = a.verified ? 1 : 0;
            if (row) {
                // An act without analysis must not wipe a ranking saved earlier, so only excerpt
                // and verified are refreshed. Court, date, title and the other requisites keep
                // their first values in either branch.
                if (a.analyzed())
                    conn.execute(_UPDATE_RANK_SQL,
                        { a.text_excerpt, verified, a.relevance, a.summary, a.court_conclusion, a.how_to_use, *row });
                else
                    conn.execute(_UPDATE_SQL, { a.text_excerpt, verified, *row });
                ids.push_back(*row);
                ++updated;
                continue;
            }
            // own_uploads looks for the origin "upload", so an unknown or empty origin falls back
            // to "search" and does not put the act into that set.
            const QString origin = a.origin == u"search" || a.origin == u"upload" ? a.origin : QStringLiteral("search");
            ids.push_back(
                conn.execute(_INSERT_SQL,
                        { case_id, text_or_null(a.id), origin, a.court, a.date, a.case_no, a.act_type, a.title, a.url,
                            a.text_excerpt, verified, a.relevance, a.summary, a.court_conclusion, a.how_to_use })
                    .lastrowid());
            ++added;
        }
        // Set only once the whole batch is stored: a rollback leaves the acts as given.
        for (std::size_t i = 0; i < acts.size(); ++i)
            acts[i].saved_id = ids[i];
        return std::pair { added, updated };
    });
}

void delete_saved(storage::Database& db, std::int64_t row_id)
{
    db.run("DELETE FROM case_practice WHERE id=?", { row_id });
}

std::set<QString> own_uploads(storage::Database& db, std::optional<std::int64_t> case_id)
{
    if (!case_id || *case_id == 0)
        return {};
    std::set<QString> out;
    // rank_allowed lets unverified acts through on the strength of this set, so loosening a
    // condition here widens what is sent to the model. An upload with no answer from the index has
    // a NULL status and is not returned.
    for (const auto& r : db.query("SELECT act_id FROM case_practice WHERE case_id=? AND origin='upload' AND act_id "
                                  "IS NOT NULL AND act_id<>'' AND submit_status='inserted'",
             { *case_id }))
        if (r["act_id"].is_text())
            out.insert(r.to_text("act_id"));
    return out;
}

// The real text goes into the encrypted column alone; the excerpt is cut from the anonymised text.
// The row is written with verified = 0 whatever the index answered.
std::int64_t store_upload(storage::Database& db, const storage::FieldCipher& cipher, std::int64_t case_id,
    const Json& meta, const QString& anon_text, const QString& real_text, const std::optional<Json>& result_item)
{
    // Without a usable answer the act is still kept, with act_id, submit_status and submit_error
    // left NULL.
    const Json item = result_item && result_item->is_object() ? *result_item : Json::object();
    const QString act_type = meta_text(meta, "act_type");
    const QString kind = act_type.isEmpty() ? QStringLiteral("судебный акт") : act_type;
    QString title = meta_text(meta, "title");
    // Only the first letter is raised: "решение суда" begins the title as "Решение суда от", and
    // an act without a type begins with "Судебный акт от".
    if (title.isEmpty())
        title = util::upper(kind.left(1)) + kind.mid(1) + QStringLiteral(" от ") + fmt_date(meta_text(meta, "date"))
            + QStringLiteral(" по делу № ") + meta_text(meta, "case_no");
    DbValue act_id;
    if (auto it = item.find("id"); it != item.end() && util::truthy(*it))
        act_id = DbValue(util::text_form(*it));
    // Stripped before the cut, so blanks at the start do not use up the 1500 code points.
    const QString excerpt = util::left_code_points(util::strip(anon_text), EXCERPT_CHARS);
    return db.transaction([&](storage::DbConnection& conn) {
        // The associated data needs the row id, which exists only after the insert, so the text is
        // encrypted and added by a second statement. The transaction undoes the insert if that
        // step throws, and no upload is left without its text.
        const std::int64_t id
            = conn.execute("INSERT INTO case_practice(case_id, act_id, origin, court, court_level, date, case_no, "
                           "act_type, title, url, excerpt, verified, submit_status, submit_error) "
                           "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                      { case_id, act_id, QStringLiteral("upload"), meta_value(meta, "court"),
                          meta_value(meta, "court_level"), meta_value(meta, "date"), meta_value(meta, "case_no"),
                          meta_value(meta, "act_type"), title, meta_value(meta, "url"), excerpt, 0,
                          meta_value(item, "status"), meta_value(item, "error") })
                  .lastrowid();
        conn.execute(
            "UPDATE case_practice SET text_encrypted=? WHERE id=?", { cipher.encrypt_str(real_text, aad(id)), id });
        return id;
    });
}

std::optional<QString> saved_text(storage::Database& db, const storage::FieldCipher& cipher, std::int64_t row_id)
{
    const auto r = db.query_one("SELECT text_encrypted FROM case_practice WHERE id=?", { row_id });
    if (!r)
        return std::nullopt;
    // Rows from save_acts end here, since _INSERT_SQL does not fill this column.
    const DbValue& v = (*r)["text_encrypted"];
    if (!v.is_blob() || v.to_blob().isEmpty())
        return std::nullopt;
    return cipher.decrypt_str(v.to_blob(), aad(row_id));
}

std::pair<std::optional<QString>, std::optional<QString>> submit_status(storage::Database& db, std::int64_t row_id)
{
    const auto r = db.query_one("SELECT submit_status, submit_error FROM case_practice WHERE id=?", { row_id });
    // A row that does not exist is no error: the caller gets two empty values.
    if (!r)
        return {};
    return { r->opt_text("submit_status"), r->opt_text("submit_error") };
}

} // namespace verdolina::practice
