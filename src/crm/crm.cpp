/*
 * Supplies the vocabulary, input cleaning and SQL for client cards and for finding the client of a
 * case. The lists are built once on first use, and the label maps are derived from them, so a code
 * and its label are written in one place. Saving a card passes its values through _clean and
 * _check_date before the single write, and the case queries share CLIENT_SQL so that they agree on
 * who the client is.
 */
#include "crm/crm.h"

#include "crm/internal.h"
#include "util/iso_date.h"
#include "util/text.h"

#include <QDateTime>
#include <cmath>
#include <stdexcept>

namespace verdolina::crm {

const std::vector<Choice>& INTERACTION_KINDS()
{
    static const std::vector<Choice> kinds = { { QStringLiteral("call"), QStringLiteral("Звонок") },
        { QStringLiteral("meeting"), QStringLiteral("Встреча") },
        { QStringLiteral("letter"), QStringLiteral("Письмо") },
        { QStringLiteral("document"), QStringLiteral("Документ") },
        { QStringLiteral("payment"), QStringLiteral("Оплата") }, { QStringLiteral("other"), QStringLiteral("Иное") } };
    return kinds;
}

const std::vector<Choice>& TASK_STATUSES()
{
    static const std::vector<Choice> statuses = { { QStringLiteral("open"), QStringLiteral("Новая") },
        { QStringLiteral("in_progress"), QStringLiteral("В работе") },
        { QStringLiteral("done"), QStringLiteral("Выполнена") },
        { QStringLiteral("cancelled"), QStringLiteral("Отменена") } };
    return statuses;
}

const std::vector<PriorityChoice>& PRIORITIES()
{
    static const std::vector<PriorityChoice> priorities
        = { { 2, QStringLiteral("Высокий") }, { 1, QStringLiteral("Обычный") }, { 0, QStringLiteral("Низкий") } };
    return priorities;
}

const QStringList& OPEN_STATUSES()
{
    static const QStringList open = { QStringLiteral("open"), QStringLiteral("in_progress") };
    return open;
}

namespace {

// A QMap sorts by key, so the maps serve lookup only, and the lists keep the order for the
// screens. K may be wider than the list's code type, as with the int priorities stored under
// 64-bit keys.
template<class K, class List> QMap<K, QString> labels_of(const List& list)
{
    QMap<K, QString> out;
    for (const auto& [code, label] : list)
        out.insert(code, label);
    return out;
}

} // namespace

const QMap<QString, QString>& INTERACTION_LABELS()
{
    static const auto labels = labels_of<QString>(INTERACTION_KINDS());
    return labels;
}

const QMap<QString, QString>& TASK_STATUS_LABELS()
{
    static const auto labels = labels_of<QString>(TASK_STATUSES());
    return labels;
}

const QMap<std::int64_t, QString>& PRIORITY_LABELS()
{
    static const auto labels = labels_of<std::int64_t>(PRIORITIES());
    return labels;
}

// save_client_info joins these names into its SQL as column names, so each must be a column of
// client_info and a fixed text, never user input.
const QStringList& CLIENT_FIELDS()
{
    static const QStringList fields = { QStringLiteral("contact_person"), QStringLiteral("contacts"),
        QStringLiteral("notes"), QStringLiteral("contract_no"), QStringLiteral("contract_date"),
        QStringLiteral("contract_terms"), QStringLiteral("debt"), QStringLiteral("debt_note") };
    return fields;
}

// The fixed width and the single time zone make these texts sort in time order when compared as
// plain strings.
QString _now_iso(std::optional<std::chrono::system_clock::time_point> now)
{
    using namespace std::chrono;
    const auto t = now.value_or(system_clock::now());
    // Truncated to the millisecond, never rounded up into the next second.
    const auto ms = floor<milliseconds>(t).time_since_epoch().count();
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}

// Text of spaces alone becomes null, so an emptied field and a missing one are stored alike.
DbValue _clean(const DbValue& v)
{
    if (!v.is_text())
        return v;
    const QString t = util::strip(v.to_text());
    return t.isEmpty() ? DbValue() : DbValue(t);
}

std::optional<QString> _check_date(const DbValue& s, const QString& what, bool required)
{
    // A value that is not text, null included, counts as empty here: it is refused when required
    // and gives none otherwise.
    const QString text = s.is_text() ? util::strip(s.to_text()) : QString();
    if (text.isEmpty()) {
        if (required)
            throw CrmError(QStringLiteral("Укажите ") + what + QStringLiteral("."));
        return std::nullopt;
    }
    // The cut drops a time part: "2024-03-05T10:00" is read as "2024-03-05".
    const auto d = util::read_iso_date(text.left(10));
    if (!d)
        throw CrmError(QStringLiteral("«") + what + QStringLiteral("»: неверная дата."));
    return util::iso_date_text(*d);
}

void set_client(Database& db, std::int64_t party_id, bool is_client)
{
    db.run("UPDATE party SET is_client=? WHERE id=?", { is_client ? 1 : 0, party_id });
}

std::vector<DbRow> list_clients(Database& db)
{
    return db.query("SELECT * FROM party WHERE is_client=1 ORDER BY name COLLATE NOCASE");
}

std::optional<DbRow> get_client(Database& db, std::int64_t party_id)
{
    auto party = db.query_one("SELECT * FROM party WHERE id=?", { party_id });
    if (!party)
        return std::nullopt;
    const auto card = db.query_one("SELECT * FROM client_info WHERE party_id=?", { party_id });
    // Each card field is set even without a card, so callers find the same fields in either case.
    for (const QString& f : CLIENT_FIELDS())
        party->set(f, card ? (*card)[f] : DbValue());
    return party;
}

void save_client_info(Database& db, std::int64_t party_id, const DbRow& data)
{
    // The party id goes first to match the first placeholder; the field values follow in the order
    // of CLIENT_FIELDS, the same order in which the column names are joined.
    storage::DbParams values { party_id };
    std::string cols, marks, sets;
    for (const QString& f : CLIENT_FIELDS()) {
        const DbValue* v = data.find(f);
        DbValue value = _clean(v ? *v : DbValue());
        // A bad date throws here, before db.run, so the stored card stays as it was. An empty date
        // is stored as null.
        if (f == QLatin1String("contract_date"))
            value = DbValue(_check_date(value, QStringLiteral("дата договора")));
        values.push_back(value);
        const std::string name = f.toStdString();
        // Chosen once, before cols grows, because all three strings need the same separator. After
        // two fields, marks is "?, ?" and sets is "contact_person=excluded.contact_person,
        // contacts=excluded.contacts".
        const char* sep = cols.empty() ? "" : ", ";
        cols += sep + name;
        marks += std::string(sep) + "?";
        sets += sep + name + "=excluded." + name;
    }
    // The conflict clause turns a second save for the same party into an update of its row;
    // excluded names the values this insert tried to write.
    db.run("INSERT INTO client_info(party_id, " + cols + ") VALUES(?, " + marks
            + ") ON CONFLICT(party_id) DO UPDATE SET " + sets,
        values);
}

namespace {

// Gives null both for an unknown case and for a case without a client. The table alias must be c,
// because CLIENT_SQL refers to it.
DbValue client_of_case(Database& db, const DbValue& case_id)
{
    const auto row
        = db.query_one(std::string("SELECT ") + CLIENT_SQL + " AS client FROM cases c WHERE c.id=?", { case_id });
    return row ? (*row)["client"] : DbValue();
}

} // namespace

std::optional<std::int64_t> case_client_id(Database& db, std::int64_t case_id)
{
    return client_of_case(db, case_id).opt_int();
}

std::vector<DbRow> client_cases(Database& db, std::int64_t party_id)
{
    // A case without a client yields null in the comparison, which SQL does not count as true, so
    // it drops out.
    return db.query(std::string("SELECT c.id, c.title, c.stage, c.branch, c.archived, c.created_at FROM cases c "
                                "WHERE c.in_list=1 AND ")
            + CLIENT_SQL + "=? ORDER BY c.archived, c.id DESC",
        { party_id });
}

} // namespace verdolina::crm

namespace verdolina::crm {

// A given party wins without a query; the case is consulted only when no party is given.
DbValue client_for(Database& db, const DbValue& party_id, const DbValue& case_id)
{
    if (truthy(party_id))
        return party_id;
    return truthy(case_id) ? client_of_case(db, case_id) : DbValue();
}

std::int64_t whole_number(const DbValue& v, const char* what)
{
    const auto refuse
        = [&] { throw std::invalid_argument(std::string("Значение «") + what + "» должно быть целым числом."); };
    if (v.is_int())
        return v.to_int();
    if (v.is_real()) {
        const double d = v.to_real();
        // The bound lies below the 64-bit maximum of about 9.22e18, so the cast is defined; it
        // cuts toward zero, making 2.9 into 2 and -2.9 into -2.
        if (!std::isfinite(d) || std::fabs(d) > 9e18)
            refuse();
        return static_cast<std::int64_t>(d);
    }
    if (!v.is_text())
        refuse();
    const QString t = util::strip(v.to_text());
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t.at(i) == u'+' || t.at(i) == u'-'))
        negative = t.at(i++) == u'-';
    // Refuses empty text, a lone sign and more than 18 digits, leading zeros counted. Eighteen
    // nines are still below the 64-bit maximum, so the sum below cannot overflow.
    if (i == t.size() || t.size() - i > 18)
        refuse();
    std::int64_t n = 0;
    for (; i < t.size(); ++i) {
        // digitValue also knows the decimal digits of other scripts; anything else, such as the
        // space in "1 000" or a decimal point, gives -1 and is refused.
        const int d = t.at(i).digitValue();
        if (d < 0)
            refuse();
        n = n * 10 + d;
    }
    return negative ? -n : n;
}

} // namespace verdolina::crm
