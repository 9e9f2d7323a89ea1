// The case register's reads and flags: the case list with its search,
// filters and sort orders, one case, its participants and represented party.
#include "crm/crm.h"
#include "ui/repo.h"
#include "util/text.h"

#include <QHash>
#include <algorithm>
#include <memory>
#include <mutex>
#include <string>

namespace verdolina::ui::repo {

namespace {

const char* const NOW_SQL = "strftime('%Y-%m-%dT%H:%M:%fZ','now')";

// Every sort compares lower-cased text by code point, with no locale.
bool text_less(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseSensitive) < 0;
}

bool row_dropped(const CaseRow& row, const ListCasesOptions& o)
{
    if (o.status == QLatin1String("active") && row.archived)
        return true;
    if (o.status == QLatin1String("archived") && !row.archived)
        return true;
    if (o.client_id && row.client_id != o.client_id)
        return true;
    if (o.stage && !o.stage->isEmpty() && row.stage.value_or(QString()) != *o.stage)
        return true;
    if (o.branch && !o.branch->isEmpty() && row.branch.value_or(QString()) != *o.branch)
        return true;
    return false;
}

// Positions of rows by their id (column 0): a plain array when the ids are
// dense, as row ids mostly are, else a hash.
class IdIndex {
public:
    explicit IdIndex(const std::vector<storage::DbValues>& rows)
    {
        std::int64_t max = 0;
        bool plain = true;
        for (const auto& r : rows) {
            const std::int64_t id = r[0].to_int();
            plain = plain && id >= 0;
            max = std::max(max, id);
        }
        dense_ = plain && max <= static_cast<std::int64_t>(rows.size()) * 4 + 1024;
        if (dense_)
            array_.assign(static_cast<std::size_t>(max) + 1, -1);
        else
            hash_.reserve(static_cast<qsizetype>(rows.size()));
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const std::int64_t id = rows[i][0].to_int();
            if (dense_)
                array_[static_cast<std::size_t>(id)] = static_cast<int>(i);
            else
                hash_.insert(id, static_cast<int>(i));
        }
    }
    // -1 for an id no row has.
    int find(std::int64_t id) const
    {
        if (dense_)
            return id >= 0 && id < static_cast<std::int64_t>(array_.size()) ? array_[static_cast<std::size_t>(id)] : -1;
        return hash_.value(id, -1);
    }

private:
    bool dense_ = false;
    std::vector<int> array_;
    QHash<std::int64_t, int> hash_;
};

// Lower-cased texts, each text lower-cased once.
class Lowered {
public:
    const QString& of(const QString& text)
    {
        auto it = cache_.constFind(text);
        if (it == cache_.cend())
            it = cache_.insert(text, util::lower(text));
        return *it;
    }

private:
    QHash<QString, QString> cache_;
};

// The row's search line, lower-cased. Lower-casing goes character by
// character, so the line is joined from pieces lower-cased once each (a
// name, a role, a branch) instead of lower-casing every line whole.
QString search_line(const CaseRow& r, const QString& parties, const QString& client, Lowered& lowered)
{
    QString h;
    h.reserve(r.title.size() + parties.size() + client.size() + 96);
    h += QString::number(r.id);
    h += QLatin1Char(' ');
    h += util::lower(r.title);
    h += QLatin1Char(' ');
    h += lowered.of(r.branch.value_or(QString()));
    h += QLatin1Char(' ');
    h += lowered.of(r.stage.value_or(QString()));
    h += QLatin1Char(' ');
    h += parties;
    h += QLatin1Char(' ');
    h += client;
    h += QLatin1Char(' ');
    h += util::lower(r.created_at);
    return h;
}

} // namespace

const std::vector<CaseSort>& CASE_SORTS()
{
    static const std::vector<CaseSort> sorts = {
        { QStringLiteral("created"), QStringLiteral("Сначала новые"),
            [](const CaseRow& r) {
                return CaseSortKey { 0, {}, r.id };
            },
            true },
        { QStringLiteral("title"), QStringLiteral("По наименованию"),
            [](const CaseRow& r) {
                return CaseSortKey { 0, util::lower(r.title), 0 };
            },
            false },
        // Cases with a client first, by client, the newer first within one.
        { QStringLiteral("client"), QStringLiteral("По клиенту"),
            [](const CaseRow& r) {
                return CaseSortKey { r.client.isEmpty() ? 1 : 0, util::lower(r.client), -r.id };
            },
            false },
        { QStringLiteral("updated"), QStringLiteral("Недавно изменённые"),
            [](const CaseRow& r) {
                return CaseSortKey { 0, r.updated_at, 0 };
            },
            true },
    };
    return sorts;
}

namespace {

// The database state a read saw: the connection, the rows it has changed
// itself, and the commits other connections have made since it opened.
struct DbState {
    std::uint64_t connection = 0;
    std::int64_t own_changes = -1;
    std::int64_t others_commits = -1;
    bool operator==(const DbState&) const = default;
};

// Every listed case as read, with its participants and client joined, and,
// once a search has asked for them, each row's lower-cased search line.
// Built once per state of the database, so that the keystrokes of one
// search read nothing but two counters.
struct CaseList {
    DbState state;
    std::vector<CaseRow> rows;
    std::vector<QString> lines; // by row; empty until searched
};

std::shared_ptr<CaseList> read_case_list(storage::DbConnection& conn, bool with_lines)
{
    // Three reads however many cases there are; the rest is done in memory.
    // The reads take their rows by position straight from the cursor.
    auto list = std::make_shared<CaseList>();
    const std::vector<storage::DbValues> cases
        = conn.execute(std::string("SELECT c.id, c.title, c.branch, c.stage, c.created_at, c.updated_at, "
                                   "c.archived, ")
                  + crm::CLIENT_SQL + " AS client_id FROM cases c WHERE c.in_list=1")
              .fetchall();
    const std::vector<storage::DbValues> names = conn.execute("SELECT id, name FROM party").fetchall();
    // The names come from the read above rather than from a join: the
    // same rows, without decoding each name once per participation.
    const std::vector<storage::DbValues> parts
        = conn.execute("SELECT case_id, role, party_id FROM case_party ORDER BY role").fetchall();
    Lowered lowered;

    // Names by party, and lower-cased for the search line.
    const IdIndex party_at(names);
    std::vector<QString> lower_names;
    if (with_lines) {
        lower_names.reserve(names.size());
        for (const auto& p : names)
            lower_names.push_back(util::lower(p[1].to_text()));
    }
    // Each case's participants, joined as shown and as searched, by the
    // case's position.
    const IdIndex case_at(cases);
    std::vector<QString> joined(cases.size()), joined_lower(with_lines ? cases.size() : 0);
    const QString* last_role = nullptr;
    const QString* role = nullptr;
    for (const auto& cp : parts) {
        const int c = case_at.find(cp[0].to_int());
        const int p = party_at.find(cp[2].to_int());
        if (c < 0 || p < 0)
            continue;
        // The rows come by role, so a role is mostly the previous one.
        if (!last_role || cp[1].to_text() != *last_role) {
            last_role = &cp[1].to_text();
            role = &lowered.of(*last_role);
        }
        const auto append = [&](QString& list, const QString& who) {
            if (!list.isEmpty())
                list += QStringLiteral(", ");
            list += who;
            list += QStringLiteral(" (");
            list += *role;
            list += QLatin1Char(')');
        };
        append(joined[static_cast<std::size_t>(c)], names[static_cast<std::size_t>(p)][1].to_text());
        if (with_lines)
            append(joined_lower[static_cast<std::size_t>(c)], lower_names[static_cast<std::size_t>(p)]);
    }

    list->rows.reserve(cases.size());
    if (with_lines)
        list->lines.reserve(cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const storage::DbValues& c = cases[i];
        CaseRow r;
        r.id = c[0].to_int();
        r.title = c[1].opt_text().value_or(QString());
        r.branch = c[2].opt_text();
        r.stage = c[3].opt_text();
        r.created_at = c[4].opt_text().value_or(QString());
        r.updated_at = c[5].opt_text().value_or(QString());
        r.archived = c[6].opt_int().value_or(0) != 0;
        r.client_id = c[7].opt_int();
        r.parties = std::move(joined[i]);
        const int client = r.client_id ? party_at.find(*r.client_id) : -1;
        if (client >= 0)
            r.client = names[static_cast<std::size_t>(client)][1].to_text();
        if (with_lines)
            list->lines.push_back(search_line(
                r, joined_lower[i], client >= 0 ? lower_names[static_cast<std::size_t>(client)] : QString(), lowered));
        list->rows.push_back(std::move(r));
    }
    return list;
}

// The list last read; any connection's, as the state says.
std::mutex last_list_mutex;
std::shared_ptr<const CaseList> last_list;

// The case list as the database stands now: the one read last while
// nothing has changed since, else read anew. Inside an open transaction it
// is always read anew and not kept: a rollback would not move the counters
// back.
std::shared_ptr<const CaseList> case_list(Database& db, bool with_lines)
{
    std::lock_guard guard(db.lock());
    storage::DbConnection& conn = db.conn();
    if (conn.in_transaction())
        return read_case_list(conn, with_lines);
    DbState state { conn.serial(), conn.execute("SELECT total_changes()").fetchall().at(0).at(0).to_int(),
        conn.execute("PRAGMA data_version").fetchall().at(0).at(0).to_int() };
    {
        std::lock_guard g(last_list_mutex);
        if (last_list && last_list->state == state
            && (!with_lines || !last_list->lines.empty() || last_list->rows.empty()))
            return last_list;
    }
    auto list = read_case_list(conn, with_lines);
    list->state = state;
    std::lock_guard g(last_list_mutex);
    last_list = list;
    return list;
}

} // namespace

std::vector<CaseRow> list_cases(Database& db, const QString& search, const ListCasesOptions& options)
{
    // The list is asked for on every keystroke of the search box: the reads
    // and the joins are made once per state of the database (case_list),
    // the search, the filters and the sort on every call.
    const QString needle = util::lower(util::strip(search));
    const bool searching = !needle.isEmpty();
    const std::shared_ptr<const CaseList> list = case_list(db, searching);

    std::vector<const CaseRow*> rows;
    rows.reserve(list->rows.size());
    for (std::size_t i = 0; i < list->rows.size(); ++i) {
        const CaseRow& r = list->rows[i];
        if (row_dropped(r, options))
            continue;
        if (searching && !list->lines[i].contains(needle))
            continue;
        rows.push_back(&r);
    }

    const auto& sorts = CASE_SORTS();
    auto sort = std::find_if(sorts.begin(), sorts.end(), [&](const CaseSort& s) { return s.key == options.sort; });
    if (sort == sorts.end())
        sort = sorts.begin();
    // Each key is made once, not once per comparison.
    std::vector<std::pair<CaseSortKey, std::size_t>> keys;
    keys.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        keys.emplace_back(sort->sort_key(*rows[i]), i);
    const bool desc = sort->descending;
    std::stable_sort(keys.begin(), keys.end(),
        [desc](const auto& a, const auto& b) { return desc ? b.first < a.first : a.first < b.first; });
    std::vector<CaseRow> sorted;
    sorted.reserve(rows.size());
    for (const auto& k : keys)
        sorted.push_back(*rows[k.second]);
    return sorted;
}

CaseFilterValues case_filter_values(Database& db)
{
    QStringList known, other, branches;
    for (const DbRow& r : db.query("SELECT DISTINCT stage, branch FROM cases WHERE in_list=1")) {
        const QString stage = r.opt_text("stage").value_or(QString());
        if (!stage.isEmpty()) {
            QStringList& group = STAGES.contains(stage) || CRIMINAL_STAGES.contains(stage) ? known : other;
            if (!group.contains(stage))
                group.append(stage);
        }
        const QString branch = r.opt_text("branch").value_or(QString());
        if (!branch.isEmpty() && !branches.contains(branch))
            branches.append(branch);
    }
    std::sort(known.begin(), known.end(), text_less);
    std::sort(other.begin(), other.end(), text_less);
    std::stable_sort(branches.begin(), branches.end(),
        [](const QString& a, const QString& b) { return text_less(util::lower(a), util::lower(b)); });
    return { known + other, branches };
}

std::optional<DbRow> get_case(Database& db, std::int64_t case_id)
{
    return db.query_one("SELECT * FROM cases WHERE id=?", { case_id });
}

std::vector<Participant> case_participants(Database& db, std::int64_t case_id)
{
    std::vector<Participant> out;
    for (const DbRow& r : db.query("SELECT cp.party_id, cp.role, p.name FROM case_party cp "
                                   "JOIN party p ON p.id=cp.party_id WHERE cp.case_id=? ORDER BY cp.rowid",
             { case_id }))
        out.push_back({ r.to_int("party_id"), r.to_text("role"), r.to_text("name") });
    return out;
}

void set_case_archived(Database& db, std::int64_t case_id, bool archived)
{
    db.run(std::string("UPDATE cases SET archived=?, updated_at=") + NOW_SQL + " WHERE id=?",
        { archived ? 1 : 0, case_id });
}

void hide_case(Database& db, std::int64_t case_id)
{
    db.run("UPDATE cases SET in_list=0 WHERE id=?", { case_id });
}

std::optional<DbRow> represent_party(Database& db, std::int64_t case_id)
{
    const auto c = get_case(db, case_id);
    if (!c || c->is_null("represent_party_id"))
        return std::nullopt;
    return get_party(db, c->to_int("represent_party_id"));
}

std::optional<QString> represent_role(Database& db, std::int64_t case_id)
{
    const auto c = get_case(db, case_id);
    if (!c || c->is_null("represent_party_id"))
        return std::nullopt;
    const auto r = db.query_one("SELECT role FROM case_party WHERE case_id=? AND party_id=? ORDER BY rowid LIMIT 1",
        { case_id, c->to_int("represent_party_id") });
    if (!r)
        return std::nullopt;
    return r->to_text("role");
}

std::optional<DbRow> get_profile(Database& db)
{
    return db.query_one("SELECT * FROM profile ORDER BY id LIMIT 1");
}

bool is_criminal(const DbRow& case_row)
{
    const storage::DbValue* p = case_row.find("procedure");
    return p && p->is_text() && p->to_text() == CRIMINAL;
}

bool is_criminal(const std::optional<QString>& procedure)
{
    return procedure && *procedure == CRIMINAL;
}

const QStringList& stages_for(const std::optional<QString>& procedure)
{
    return is_criminal(procedure) ? CRIMINAL_STAGES : STAGES;
}

const QStringList& roles_for(const std::optional<QString>& procedure)
{
    return is_criminal(procedure) ? CRIMINAL_ROLES : ROLES;
}

} // namespace verdolina::ui::repo
