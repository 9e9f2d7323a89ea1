/*
 * Stores deadlines entered by hand, keeps done and notified marks for deadline keys, and merges
 * event and user deadlines into one sorted list. A stored row becomes a deadline in
 * _manual_deadline, which passes limitation and claim rows to their calculators and builds custom
 * rows itself. collect adds what append_event_deadlines produces and then overlays the done marks.
 * Marks are tied to deadlines by the key text alone, so the code that builds keys and the code
 * that deletes or sweeps them must agree on the spelling.
 */
#include "deadlines/manual.h"

#include "deadlines/reminders.h"
#include "util/text.h"

#include <QHash>
#include <algorithm>
#include <cmath>

namespace verdolina::deadlines {

namespace {

using storage::Database;
using storage::DbRow;
using storage::DbValue;

// Longest claim period a user deadline is counted with (about a century);
// a larger stored number gives no deadline instead of an overflow.
constexpr std::int64_t MAX_CLAIM_DAYS = 36600;

// A number or a null counts as no text; nothing is converted.
std::optional<QString> text_of(const DbValue& v)
{
    if (v.is_text())
        return v.to_text();
    return std::nullopt;
}

// Accepts the forms a loosely typed SQLite column can hold. A real is truncated (12.9 gives 12),
// while the text "12.9" gives none because toLongLong rejects it.
std::optional<std::int64_t> int_of(const DbValue& v)
{
    if (v.is_int())
        return v.to_int();
    // Casting a double outside the int64 range is undefined, and 9e18 stays just below the maximum
    // of about 9.22e18.
    if (v.is_real() && std::isfinite(v.to_real()) && std::fabs(v.to_real()) < 9e18)
        return static_cast<std::int64_t>(v.to_real());
    if (v.is_text()) {
        bool ok = false;
        const qlonglong n = v.to_text().trimmed().toLongLong(&ok);
        if (ok)
            return n;
    }
    return std::nullopt;
}

// A notified value: a JSON array of whole numbers; anything else is none.
QSet<int> read_sent(const std::optional<QString>& notified)
{
    QSet<int> out;
    if (!notified || notified->isEmpty())
        return out;
    const auto v = util::parse_or_none(notified->toStdString());
    if (!v || !v->is_array())
        return {};
    // One unreadable element discards the whole list: [7, 3.0, "1"] gives {7, 3, 1}, but [7, null]
    // gives an empty set, so its steps count as not yet notified.
    for (const util::Json& e : *v) {
        if (e.is_number_integer())
            out.insert(static_cast<int>(e.get<std::int64_t>()));
        else if (e.is_number_float() && std::isfinite(e.get<double>()) && std::fabs(e.get<double>()) < 2e9)
            out.insert(static_cast<int>(e.get<double>()));
        else if (e.is_string()) {
            bool ok = false;
            const int n = util::qs(e.get<std::string>()).trimmed().toInt(&ok);
            if (!ok)
                return {};
            out.insert(n);
        } else
            return {};
    }
    return out;
}

QString notified_text(const QSet<int>& steps)
{
    // QSet iterates in no fixed order; sorting makes equal sets give the same stored text, which
    // read_sent parses back.
    std::vector<int> sorted(steps.begin(), steps.end());
    std::sort(sorted.begin(), sorted.end());
    return util::qs(util::dumps(util::Json(sorted)));
}

struct Mark {
    bool done = false;
    QSet<int> sent;
};

// Loads the whole table with one query, so that collect finds each mark by hash lookup instead of
// asking the database per deadline.
QHash<QString, Mark> marks(storage::Database& db)
{
    QHash<QString, Mark> out;
    for (const DbRow& r : db.query("SELECT key, done, notified FROM deadline_mark")) {
        Mark m;
        // A null or unreadable value counts as not done.
        m.done = int_of(r["done"]).value_or(0) != 0;
        m.sent = read_sent(text_of(r["notified"]));
        out.insert(r.to_text("key"), std::move(m));
    }
    return out;
}

// Shared end of the limitation and claim calculations: _mk checks the raw end and moves it to a
// working day. The context carries no event id; manual_id is set afterwards because _mk does not
// take one, and stays empty for a calculation without a stored row.
std::optional<Deadline> computed(const QDate& raw, const QString& key, const QString& title, const QString& basis,
    std::int64_t case_id, const ProdCalendar& cal, const QString& case_title, const QDate& start,
    std::optional<std::int64_t> manual_id, const QString& note)
{
    auto d = _mk(cal, key, title, raw, basis, DeadlineContext { case_id, case_title, std::nullopt }, start, note);
    if (d)
        d->manual_id = manual_id;
    return d;
}

} // namespace

const std::vector<std::pair<QString, QString>>& MANUAL_KINDS()
{
    static const std::vector<std::pair<QString, QString>> kinds = {
        { QStringLiteral("custom"), QStringLiteral("Пользовательский срок") },
        { QStringLiteral("limitation"), QStringLiteral("Исковая давность (3 года)") },
        { QStringLiteral("claim"), QStringLiteral("Ответ на претензию") },
    };
    return kinds;
}

std::optional<Deadline> limitation_deadline(const QDate& start, std::int64_t case_id, const ProdCalendar& cal,
    const QString& case_title, const QString& key, std::optional<std::int64_t> manual_id)
{
    // A start of 10 March 2021 gives a raw end of 10 March 2024, a Sunday, which _mk then moves to
    // the next working day of the calendar.
    return computed(add_years(start, 3), key, QStringLiteral("Истечение исковой давности"),
        QStringLiteral("3 года, ст. 196 ГК РФ; начало течения — ст. 200 ГК РФ; перенос — ст. 193 ГК РФ"), case_id, cal,
        case_title, start, manual_id,
        QStringLiteral("от ") + ru_date(start) + QStringLiteral(" (дата указана пользователем)"));
}

std::optional<Deadline> claim_deadline(const QDate& start, std::int64_t days, std::int64_t case_id,
    const ProdCalendar& cal, const QString& case_title, const QString& key, std::optional<std::int64_t> manual_id)
{
    // Checked on both sides because days may come from a stored row and not only through
    // add_manual, which takes positive numbers. Exactly 36600 is still accepted.
    if (days > MAX_CLAIM_DAYS || days < -MAX_CLAIM_DAYS)
        return std::nullopt;
    // The start day is not counted: 30 days from 1 March end on 31 March, before any move to a
    // working day.
    return computed(start.addDays(days), key, CLAIM_TITLE,
        calendar_days(days)
            + QStringLiteral(" со дня направления претензии (ч. 5 ст. 4 АПК РФ или срок из договора); "
                             "перенос — ст. 193 ГК РФ"),
        case_id, cal, case_title, start, manual_id, QString());
}

std::int64_t add_manual(Database& db, std::int64_t case_id, const QString& kind, const ManualInput& in)
{
    // An empty label is read as an unknown kind, so each entry of MANUAL_KINDS needs a non-empty
    // label.
    if (label_in(MANUAL_KINDS(), kind).isEmpty())
        throw ValueError(QStringLiteral("Неизвестный вид срока."));
    // A title of spaces becomes empty: refused for a custom deadline, stored as NULL for the other
    // kinds, which then keep their calculated title.
    const QString title = util::strip(in.title);
    const QString note = util::strip(in.note);
    // A custom deadline is a fixed date and needs its own title and due date. The other kinds are
    // counted from start, and _manual_deadline does not read their due_date.
    if (kind == QLatin1String("custom") && (title.isEmpty() || !parse_date(in.due)))
        throw ValueError(QStringLiteral("Укажите название и дату срока."));
    if (kind != QLatin1String("custom") && !parse_date(in.start))
        throw ValueError(QStringLiteral("Укажите дату начала течения срока."));
    if (kind == QLatin1String("claim") && (!in.days || *in.days <= 0))
        throw ValueError(QStringLiteral("Укажите срок ответа на претензию в днях."));
    // The inputs are stored, not the calculated end, so each read counts the deadline anew with
    // the calendar then in use.
    util::Json params = util::Json::object();
    params["start"] = in.start ? util::Json(in.start->toStdString()) : util::Json(nullptr);
    params["days"] = in.days ? util::Json(*in.days) : util::Json(nullptr);
    return db.insert("INSERT INTO deadline(case_id, kind, title, due_date, note, params_json) VALUES(?,?,?,?,?,?)",
        { case_id, kind, title.isEmpty() ? DbValue() : DbValue(title), in.due,
            note.isEmpty() ? DbValue() : DbValue(note), util::dumps(params) });
}

void delete_manual(Database& db, std::int64_t manual_id)
{
    // Must match the keys built in _manual_deadline and collect: row 12 owns the marks m12 and
    // m12:court.
    const QString key = QStringLiteral("m") + QString::number(manual_id);
    db.transaction([&](storage::DbConnection& conn) {
        conn.execute("DELETE FROM deadline WHERE id=?", { manual_id });
        conn.execute("DELETE FROM deadline_mark WHERE key IN (?, ?)", { key, key + QStringLiteral(":court") });
    });
}

void set_done(Database& db, const QString& key, bool done)
{
    // The update touches done alone, so the notified steps survive when a deadline is ticked and
    // unticked.
    db.run("INSERT INTO deadline_mark(key, done) VALUES(?, ?) ON CONFLICT(key) DO UPDATE SET done=excluded.done",
        { key, done ? 1 : 0 });
}

std::map<QString, QSet<int>> sent_map(Database& db)
{
    std::map<QString, QSet<int>> out;
    const QHash<QString, Mark> all = marks(db);
    // A mark without notified steps still gets an entry; due_reminders treats its empty set like a
    // missing key.
    for (auto it = all.begin(); it != all.end(); ++it)
        out.emplace(it.key(), it.value().sent);
    return out;
}

void mark_notified(Database& db, const QString& key, const std::vector<int>& offsets)
{
    db.transaction([&](storage::DbConnection&) {
        const auto row = db.query_one("SELECT notified FROM deadline_mark WHERE key=?", { key });
        // New steps are merged with the stored ones: [7] plus step 3 is saved as 3 and 7.
        // Unreadable stored text counts as an empty set and is overwritten.
        QSet<int> steps = row ? read_sent(text_of((*row)["notified"])) : QSet<int>();
        for (int s : offsets)
            steps.insert(s);
        // The 0 for done applies to a new row only; on conflict the existing done flag is kept.
        db.run("INSERT INTO deadline_mark(key, done, notified) VALUES(?, 0, ?) "
               "ON CONFLICT(key) DO UPDATE SET notified=excluded.notified",
            { key, notified_text(steps) });
    });
}

void delete_event_marks(storage::DbConnection& conn, std::int64_t event_id)
{
    // The closing colon keeps event 1 from matching the keys of event 12: "ev1:" is no prefix of
    // "ev12:appeal".
    const QString prefix = QStringLiteral("ev") + QString::number(event_id) + u':';
    conn.execute("DELETE FROM deadline_mark WHERE substr(key, 1, length(?1)) = ?1", { prefix });
}

// The id is cut out by position: in "ev12:appeal" the colon is character 5, so two characters from
// position 3 give 12; in "m12:court" it is character 4, so two from position 2 give 12. Keys that
// fit none of the patterns are kept.
std::int64_t sweep_marks(Database& db)
{
    // The id inside each kind of key, compared with the rows still present.
    return db.run(
        "DELETE FROM deadline_mark WHERE "
        "(key GLOB 'ev[0-9]*:*' AND CAST(substr(key, 3, instr(key, ':') - 3) AS INTEGER) NOT IN (SELECT id FROM event)) "
        "OR (key GLOB 'm[0-9]*' AND CAST(substr(key, 2, CASE WHEN instr(key, ':') > 0 THEN instr(key, ':') - 2 "
        "ELSE length(key) END) AS INTEGER) NOT IN (SELECT id FROM deadline)) "
        "OR (key GLOB 'task[0-9]*' AND CAST(substr(key, 5) AS INTEGER) NOT IN (SELECT id FROM crm_task))");
}

std::optional<Deadline> _manual_deadline(const DbRow& r, const ProdCalendar& cal, const QString& case_title)
{
    // Empty, malformed or non-object parameters leave this empty object, so the lookups below find
    // nothing and a limitation or claim row gives no deadline.
    util::Json params = util::Json::object();
    if (const auto text = text_of(r["params_json"]); text && !text->isEmpty())
        if (auto v = util::parse_or_none(text->toStdString()); v && v->is_object())
            params = std::move(*v);
    const std::int64_t id = r.to_int("id");
    const QString key = QStringLiteral("m") + QString::number(id);
    std::optional<QDate> start = params.contains("start") ? parse_date(params["start"]) : std::nullopt;
    // Treated as a missing start, which rules out limitation and claim; a custom row does not use
    // it.
    if (start && !within_case_years(*start))
        start.reset();
    const QString kind = r.to_text("kind");
    const std::int64_t case_id = r.to_int("case_id");
    const QString title = text_of(r["title"]).value_or(QString());
    std::optional<Deadline> d;
    if (kind == QLatin1String("limitation") && start)
        d = limitation_deadline(*start, case_id, cal, case_title, key, id);
    else if (kind == QLatin1String("claim") && start) {
        // The default stands when days is absent, null, not a number or zero.
        std::int64_t days = DEFAULT_CLAIM_DAYS;
        if (const auto v = params.find("days"); v != params.end() && v->is_number() && v->get<double>() != 0) {
            const double n = v->get<double>();
            // Tested before the cast below, which is undefined beyond the int64 range. The much
            // tighter limit of MAX_CLAIM_DAYS is applied in claim_deadline.
            if (!std::isfinite(n) || std::fabs(n) > 9e18)
                return std::nullopt;
            days = v->is_number_integer() ? v->get<std::int64_t>() : static_cast<std::int64_t>(n);
        }
        d = claim_deadline(*start, days, case_id, cal, case_title, key, id);
    } else if (kind == QLatin1String("custom")) {
        // The entered day is taken as it is: due and raw_due are equal and the calendar is not
        // asked, even for a holiday.
        if (const auto due = parse_date(text_of(r["due_date"]))) {
            d = Deadline {};
            d->key = key;
            d->title = title.isEmpty() ? QStringLiteral("Срок") : title;
            d->due = *due;
            d->raw_due = *due;
            d->basis = QStringLiteral("срок указан пользователем");
            d->case_id = case_id;
            d->case_title = case_title;
            d->manual_id = id;
        }
    }
    if (!d)
        return std::nullopt;
    // The user's title replaces the calculated one; a custom row has already taken its title
    // above.
    if (!title.isEmpty() && kind != QLatin1String("custom"))
        d->title = title;
    // The user's note is added after the calculated one, so a limitation deadline still shows the
    // date it was counted from.
    if (const QString note = text_of(r["note"]).value_or(QString()); !note.isEmpty())
        d->note = _join({ d->note, note });
    return d;
}

// Works in a fixed order: cases, events, user rows, marks, sorting. Marks come after both sources
// are in out, so that the derived court deadlines receive theirs too.
std::vector<Deadline> collect(Database& db, const ProdCalendar& cal, const CollectOptions& options)
{
    // Cases, their events and their user deadlines are read with the same
    // case filter, joined in SQL: no placeholder per case.
    QString where;
    // The same filter text and parameters serve three queries, so each of them must call the cases
    // table c and add no placeholder of its own.
    storage::DbParams params;
    if (options.case_id) {
        where = QStringLiteral("c.id=?");
        params.push_back(*options.case_id);
    } else if (options.case_ids) {
        // One parameter for any number of cases: the ids as a JSON array.
        QStringList ids;
        for (const std::int64_t id : *options.case_ids)
            ids << QString::number(id);
        where = QStringLiteral("c.id IN (SELECT value FROM json_each(?))");
        // Ids 3 and 8 become [3,8]. An empty list becomes [], which matches no case, so the result
        // is empty rather than unfiltered.
        params.push_back(QLatin1Char('[') + ids.join(QLatin1Char(',')) + QLatin1Char(']'));
    } else if (options.listed_only)
        where = QStringLiteral("c.in_list=1 AND c.archived=0");
    const QString filter = where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where;
    const QString and_filter = where.isEmpty() ? QString() : QStringLiteral(" AND ") + where;

    // criminal is not a column: it is set below when the case has an event of kind verdict.
    struct CaseInfo {
        QString title;
        std::optional<QString> procedure;
        bool criminal = false;
    };
    QHash<std::int64_t, CaseInfo> cases;
    for (const DbRow& r : db.query("SELECT c.id, c.title, c.procedure FROM cases c" + filter, params))
        cases.insert(r.to_int("id"), CaseInfo { text_of(r["title"]).value_or(QString()), text_of(r["procedure"]) });
    if (cases.isEmpty())
        return {};

    // The bulk of the work: read by column position, without a named row each.
    std::vector<storage::DbValues> events;
    {
        // This query uses the connection directly, so the lock is held by hand until fetchall has
        // copied the rows, and released before the calculation starts.
        std::lock_guard guard(db.lock());
        events = db.conn()
                     .execute("SELECT e.id, e.case_id, e.date, e.doc_kind, e.final_date, e.claim_days FROM event e "
                              "JOIN cases c ON c.id=e.case_id WHERE e.doc_kind IS NOT NULL"
                             + and_filter,
                         params)
                     .fetchall();
    }
    std::vector<EventFacts> facts;
    facts.reserve(events.size());
    // A separate pass over the events, because the query sets no order: a decision_copy may come
    // before the verdict that marks its case as criminal.
    for (storage::DbValues& r : events) {
        // The indexes follow the column order of the SELECT above; change both together.
        EventFacts f { int_of(r[0]).value_or(0), int_of(r[1]).value_or(0), text_of(r[2]), text_of(r[3]),
            text_of(r[4]), int_of(r[5]) };
        if (f.doc_kind == QStringLiteral("verdict"))
            if (auto it = cases.find(f.case_id); it != cases.end())
                it->criminal = true;
        facts.push_back(std::move(f));
    }
    events.clear();

    std::vector<Deadline> out;
    // An event gives two deadlines at most, so the event part does not make the vector grow.
    out.reserve(facts.size() * 2);
    for (const EventFacts& f : facts) {
        const auto it = cases.constFind(f.case_id);
        // Cases and events come from separate queries, so a row may belong to a case that was not
        // in the first result.
        if (it == cases.constEnd())
            continue;
        append_event_deadlines(out, f, it->procedure, cal, it->title, options.claim_days, it->criminal);
    }

    for (const DbRow& r :
        db.query("SELECT d.* FROM deadline d JOIN cases c ON c.id=d.case_id" + filter + " ORDER BY d.id", params)) {
        const auto it = cases.constFind(r.to_int("case_id"));
        if (it == cases.constEnd())
            continue;
        auto d = _manual_deadline(r, cal, it->title);
        if (!d)
            continue;
        const bool claim = r.to_text("kind") == QLatin1String("claim");
        out.push_back(std::move(*d));
        // The court deadline is finished as a temporary before push_back can reallocate out, so
        // reading out.back() in its arguments is valid.
        if (claim)
            out.push_back(claim_court_deadline(out.back(), out.back().key + QStringLiteral(":court"), it->procedure));
    }

    const QHash<QString, Mark> all = marks(db);
    for (Deadline& d : out)
        if (const auto m = all.constFind(d.key); m != all.constEnd())
            d.done = m->done;
    // Sorted through compact keys, so that the records move once and the
    // titles are compared only between deadlines of one case and day.
    struct SortKey {
        qint64 day;
        std::int64_t case_id;
        std::uint32_t index;
    };
    std::vector<SortKey> order(out.size());
    for (std::uint32_t i = 0; i < order.size(); ++i)
        order[i] = { out[i].due.toJulianDay(), out[i].case_id, i };
    // Stable, so deadlines equal in day, case and title keep the order they were built in: events
    // first, then user rows by id.
    std::stable_sort(order.begin(), order.end(), [&out](const SortKey& a, const SortKey& b) {
        if (a.day != b.day)
            return a.day < b.day;
        if (a.case_id != b.case_id)
            return a.case_id < b.case_id;
        // Reads the titles in out, so the records may be moved only after the sort has ended.
        return out[a.index].title < out[b.index].title;
    });
    std::vector<Deadline> sorted;
    sorted.reserve(out.size());
    for (const SortKey& k : order)
        sorted.push_back(std::move(out[k.index]));
    return sorted;
}

} // namespace verdolina::deadlines
