// Parties, the lawyer's profile, generations, request history and the
// folder-analysis task behind a history entry.
#include "ui/repo.h"

#include "crm/timer.h"
#include "util/text.h"

#include <string>

namespace verdolina::ui::repo {

namespace {

// A text field of a record: a missing or null value is empty.
QString field_text(const DbRow& data, const QString& key)
{
    // The lookup tells a missing field from a null one, but both end as empty text, so callers
    // need a single emptiness test.
    const storage::DbValue* v = data.find(key);
    if (!v || v->is_null())
        return {};
    // A whole number is turned into its decimal digits, so a field held as a number can be
    // searched and checked like text.
    if (v->is_int())
        return QString::number(v->to_int());
    return v->to_text();
}

// Accepts ASCII digits only, not the digits of other scripts. Empty text also gives true, so
// save_party tests for emptiness before it relies on this.
bool all_digits(const QString& s)
{
    for (QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}


} // namespace

// The search runs over fetched rows and not in SQL. SQLite folds case for ASCII letters only, so a
// Cyrillic name typed in another case would not match there. The rows keep the order of the query.
std::vector<DbRow> list_parties(Database& db, const QString& search, const ListPartiesOptions& options)
{
    auto rows = db.query(std::string("SELECT * FROM party") + (options.clients_only ? " WHERE is_client=1" : "")
        + " ORDER BY name COLLATE NOCASE");
    // A search of nothing but spaces strips to empty and returns the full list. The needle is
    // lowered once here, and each name is lowered in the loop to match it.
    const QString needle = util::lower(util::strip(search));
    if (needle.isEmpty())
        return rows;
    std::vector<DbRow> out;
    for (DbRow& r : rows)
        if (util::lower(field_text(r, QStringLiteral("name"))).contains(needle)
            || field_text(r, QStringLiteral("inn")).contains(needle))
            out.push_back(std::move(r));
    return out;
}

std::optional<DbRow> get_party(Database& db, std::int64_t party_id)
{
    return db.query_one("SELECT * FROM party WHERE id=?", { party_id });
}

// Checks the name, kind and number before any statement runs, so a ValidationError leaves the
// table untouched. Returns the id of the updated or inserted row.
std::int64_t save_party(Database& db, const DbRow& data, std::optional<std::int64_t> party_id)
{
    const QString name = util::strip(field_text(data, QStringLiteral("name")));
    if (name.isEmpty())
        throw ValidationError(QStringLiteral("Укажите наименование или ФИО."));
    // The kind must equal one of the allowed values exactly; it is compared here without trimming.
    if (!PARTY_KINDS.contains(field_text(data, QStringLiteral("kind"))))
        throw ValidationError(QStringLiteral("Выберите вид участника: ФЛ, ИП или ЮЛ."));
    const QString inn = util::strip(field_text(data, QStringLiteral("inn")));
    // The number is optional, but when present it must be all digits and of an allowed length: ten
    // or twelve digits pass, eleven are refused, and so are twelve characters with a space inside.
    if (!inn.isEmpty() && (!all_digits(inn) || (inn.size() != 10 && inn.size() != 12)))
        throw ValidationError(QStringLiteral("ИНН должен содержать 10 или 12 цифр."));

    storage::DbParams params;
    std::string sets, marks;
    // One loop builds the values, the SET list and the placeholders, so all three follow the order
    // of PARTY_FIELDS. Two fields a and b give "a=?, b=?" and "?, ?". A field absent from the data
    // is written as NULL, so an update needs the whole record and not just the changed fields.
    for (const QString& f : PARTY_FIELDS) {
        const QString v = util::strip(field_text(data, f));
        params.push_back(v.isEmpty() ? storage::DbValue() : storage::DbValue(v));
        sets += (sets.empty() ? "" : ", ") + f.toStdString() + "=?";
        marks += marks.empty() ? "?" : ", ?";
    }
    const std::string cols = PARTY_FIELDS.join(QStringLiteral(", ")).toStdString();
    // An id of 0 counts as a new party. For an update the id is added after the field values,
    // because its placeholder in the WHERE clause comes last.
    if (party_id && *party_id != 0) {
        params.push_back(*party_id);
        db.run("UPDATE party SET " + sets + " WHERE id=?", params);
        return *party_id;
    }
    return db.insert("INSERT INTO party(" + cols + ") VALUES(" + marks + ")", params);
}

void delete_party(Database& db, std::int64_t party_id)
{
    // The check, the cleared references and the delete land together or not
    // at all: a failure half-way must not leave cases without their
    // represented party while the party is still there.
    db.transaction([&](storage::DbConnection& conn) {
        const auto n = conn.execute("SELECT COUNT(*) FROM case_party WHERE party_id=?", { party_id }).fetchone();
        // Refuses while the party still takes part in some case. The throw comes before the first
        // write, and it leaves through the transaction.
        if (n && (*n)[0].to_int() > 0)
            throw ValidationError(QStringLiteral("Участник указан в делах. Сначала удалите его из карточек дел."));
        // A case can name the party here without a participant row, which the count above does not
        // see. Both columns are cleared before the delete so that no case points to a missing
        // party.
        conn.execute("UPDATE cases SET represent_party_id=NULL WHERE represent_party_id=?", { party_id });
        conn.execute("UPDATE cases SET client_party_id=NULL WHERE client_party_id=?", { party_id });
        conn.execute("DELETE FROM party WHERE id=?", { party_id });
        // A timer for the party could never be stopped.
        crm::clear_timer_for(db, { .party_id = party_id });
    });
}

// Keeps the profile as one row: updates the first if there is one, otherwise inserts it. As with
// save_party, a field absent from the data becomes NULL, but values are stored as given, without
// trimming.
std::int64_t save_profile(Database& db, const DbRow& data)
{
    storage::DbParams params;
    std::string sets, marks;
    for (const QString& f : PROFILE_FIELDS) {
        const storage::DbValue* v = data.find(f);
        // This flag is always stored as 1 or 0, so a missing value becomes 0 and not NULL.
        if (f == QLatin1String("is_advocate"))
            params.push_back(v && storage::truthy(*v) ? 1 : 0);
        else
            params.push_back(v ? *v : storage::DbValue());
        sets += (sets.empty() ? "" : ", ") + f.toStdString() + "=?";
        marks += marks.empty() ? "?" : ", ?";
    }
    const std::string cols = PROFILE_FIELDS.join(QStringLiteral(", ")).toStdString();
    // Read and write in one transaction, so two saves never make two rows.
    return db.transaction([&](storage::DbConnection& conn) {
        // The row with the lowest id is the profile. Its id goes in after the field values, to
        // fill the last placeholder of the update.
        const auto row = conn.execute("SELECT id FROM profile ORDER BY id LIMIT 1").fetchone();
        if (row) {
            const std::int64_t id = (*row)[0].to_int();
            params.push_back(id);
            conn.execute("UPDATE profile SET " + sets + " WHERE id=?", params);
            return id;
        }
        return conn.execute("INSERT INTO profile(" + cols + ") VALUES(" + marks + ")", params).lastrowid();
    });
}

// Without a saved profile the answer is false.
bool is_advocate(Database& db)
{
    const auto p = get_profile(db);
    return p && storage::truthy((*p)["is_advocate"]);
}

std::vector<DbRow> list_generations(Database& db, std::int64_t case_id, const QString& task_type)
{
    return db.query("SELECT id, doc_type, goal, docx_path, status, created_at FROM generation "
                    "WHERE case_id=? AND task_type=? ORDER BY id DESC",
        { case_id, task_type });
}

std::vector<DbRow> list_doc_history(Database& db, const QString& module)
{
    // The left join keeps history entries that have no matching generation; their path and status
    // then read as null, so callers must allow for that. Newest entries come first.
    return db.query("SELECT h.id, h.title, h.created_at, h.generation_id, g.docx_path, g.status "
                    "FROM request_history h LEFT JOIN generation g ON g.id=h.generation_id "
                    "WHERE h.module=? ORDER BY h.id DESC",
        { module });
}

std::vector<DbRow> list_history(Database& db, const QString& module)
{
    // Differs from list_doc_history in the joined column: it yields the case of the generation,
    // which is null when there is no matching generation.
    return db.query("SELECT h.id, h.title, h.created_at, h.generation_id, g.case_id "
                    "FROM request_history h LEFT JOIN generation g ON g.id=h.generation_id "
                    "WHERE h.module=? ORDER BY h.id DESC",
        { module });
}

namespace {

// A task row's payload when it is an object; none for a damaged one, which
// the searches pass over.
std::optional<util::Json> payload_object(const DbRow& r)
{
    try {
        const QString text = r.opt_text("payload_json").value_or(QString());
        // An empty or NULL payload is read as an empty object. It counts as valid but has no keys,
        // so the searches below find no id in it and move on. A payload that parses to an array or
        // a bare number gives none.
        util::Json payload = util::parse(text.isEmpty() ? QStringLiteral("{}") : text);
        if (payload.is_object())
            return payload;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

} // namespace

// The generation id sits inside the JSON payload, so the failed tasks are walked from the newest
// and the first match wins. No value means that no failed task names this generation.
std::optional<QString> generation_error(Database& db, std::int64_t generation_id)
{
    for (const DbRow& r :
        db.query("SELECT payload_json, error FROM task_queue WHERE status='failed' ORDER BY id DESC")) {
        const std::optional<util::Json> payload = payload_object(r);
        if (!payload)
            continue;
        auto id = payload->find("generation_id");
        // The order of the tests matters: the key must exist and hold an integer before it is read
        // as one. An id written as text or as 12.0 does not match here.
        if (id == payload->end() || !id->is_number_integer() || id->get<std::int64_t>() != generation_id)
            continue;
        const QString code = r.opt_text("error").value_or(QString());
        // A failed task without a code still reports "internal", so the caller can tell a failure
        // from no failure at all.
        return code.isEmpty() ? QStringLiteral("internal") : code;
    }
    return std::nullopt;
}

// Returns the newest folder analysis of the case whatever its status, or none if there was none.
std::optional<std::int64_t> task_for_case(Database& db, std::int64_t case_id)
{
    for (const DbRow& r :
        db.query("SELECT id, payload_json FROM task_queue WHERE kind='folder_analysis' ORDER BY id DESC")) {
        const std::optional<util::Json> payload = payload_object(r);
        if (!payload)
            continue;
        // A number equal to the id matches; the same digits as text do not.
        auto id = payload->find("case_id");
        // Comparing as double lets a payload holding 12.0 match case 12, which the integer test in
        // generation_error would refuse.
        if (id != payload->end() && id->is_number() && id->get<double>() == static_cast<double>(case_id))
            return r.to_int("id");
    }
    return std::nullopt;
}

// Gives the title of the case named in the payload. The general title is used when the payload is
// no object, the id is missing, zero or not an integer, the case is gone, or its title is empty.
QString task_title(Database& db, const util::Json& payload)
{
    const QString fallback = QStringLiteral("Анализ папки дела");
    if (!payload.is_object())
        return fallback;
    auto id = payload.find("case_id");
    if (id == payload.end() || !id->is_number_integer() || id->get<std::int64_t>() == 0)
        return fallback;
    const auto c = get_case(db, id->get<std::int64_t>());
    const QString title = c ? c->opt_text("title").value_or(QString()) : QString();
    return title.isEmpty() ? fallback : title;
}

} // namespace verdolina::ui::repo
