/*
 * Turns the stored files and events of a case into lower-case CaseDoc entries, then searches those
 * entries by word stems. missing_starting_point needs one entry that matches the type's stems,
 * while check_deadline picks the date of the appealed act from the matches and adds the term for
 * the kind and code. The database overload of check_deadline only gathers the entries and today's
 * date and hands them to the other one, so the date logic runs on plain data. Nothing is kept
 * between calls, so a check sees the case as it is stored at that moment.
 */
#include "ui/procedural/proc_checks.h"

#include "deadlines/doc_kinds.h"
#include "util/iso_date.h"
#include "util/json.h"
#include "util/text.h"
#include "util/value_forms.h"

#include <algorithm>

namespace verdolina::procedural {

namespace {

// The code of a time limit: any value but the three known ones reads as ГПК.
int code_index(const std::optional<QString>& procedure)
{
    // The numbers are positions in the tables of deadline_months and deadline_basis: ГПК 0, АПК 1,
    // КАС 2. A new code needs an entry at the same place in each table. An absent procedure is
    // unequal to both names and falls through to 0.
    if (procedure == QStringLiteral("АПК"))
        return 1;
    if (procedure == QStringLiteral("КАС"))
        return 2;
    return 0;
}

bool is_cassation(const QString& kind)
{
    return kind == QStringLiteral("cassation");
}

QString dmy(const QDate& d)
{
    return d.toString(QStringLiteral("dd.MM.yyyy"));
}

// Event kinds that are a document of the case themselves; the receipt of a
// copy is dated by the receipt, not by the act.
bool is_act_event(const QString& kind)
{
    return !kind.isEmpty() && kind != QLatin1String("decision_copy");
}

} // namespace

int deadline_months(const QString& kind, const std::optional<QString>& procedure)
{
    // Cassation terms in code_index order: АПК gives index 1 and so 2 months, КАС index 2 and so
    // 6. A kind other than cassation gets 1 month under every code.
    static constexpr int cassation[] = { 3, 2, 6 };
    return is_cassation(kind) ? cassation[code_index(procedure)] : 1;
}

QString deadline_basis(const QString& kind, const std::optional<QString>& procedure)
{
    static const QString appeal[] = { QStringLiteral("ч. 2 ст. 321 ГПК РФ"), QStringLiteral("ч. 1 ст. 259 АПК РФ"),
        QStringLiteral("ч. 1 ст. 298 КАС РФ") };
    static const QString cassation[] = { QStringLiteral("ч. 1 ст. 376.1 ГПК РФ"), QStringLiteral("ч. 1 ст. 276 АПК РФ"),
        QStringLiteral("ч. 2 ст. 318 КАС РФ") };
    // Uses the same index as the months, so the basis shown belongs to the term that was counted.
    return (is_cassation(kind) ? cassation : appeal)[code_index(procedure)];
}

const std::vector<QStringList>& _act_needles(const QString& kind)
{
    static const std::vector<QStringList> appeal = { { QStringLiteral("решени") } };
    // The appeal instance's ruling decides before the first-instance decision.
    static const std::vector<QStringList> cassation
        = { { QStringLiteral("апелляционн"), QStringLiteral("постановлени") }, { QStringLiteral("решени") } };
    // Static, like the other two, because the function returns a reference. An unknown kind gets
    // no groups, and check_deadline then finds no act.
    static const std::vector<QStringList> none;
    if (is_cassation(kind))
        return cassation;
    if (kind == QStringLiteral("appeal"))
        return appeal;
    return none;
}

// Words the term as already expired without looking at missed, so it suits only a result whose
// missed is true.
QString DeadlineInfo::message(const QString& doc_type) const
{
    return QStringLiteral("Срок подачи документа «") + doc_type
        + QStringLiteral("», по-видимому, пропущен: судебный акт от ") + dmy(act_date) + QStringLiteral(", срок ")
        + QString::number(months) + QStringLiteral(" мес. (") + basis + QStringLiteral(") истёк ") + dmy(deadline)
        + QStringLiteral(" (ориентировочно: срок считается со дня принятия акта в окончательной форме).");
}

std::vector<CaseDoc> _case_docs(storage::Database& db, std::int64_t case_id)
{
    std::vector<CaseDoc> out;
    for (const auto& row : db.query("SELECT d.path, d.event_id, s.json, e.date AS event_date FROM document d "
                                    "LEFT JOIN document_summary s ON s.document_id=d.id "
                                    "LEFT JOIN event e ON e.id=d.event_id WHERE d.case_id=?",
             { case_id })) {
        // Stays an empty object when the summary is absent, unparsable or not an object. The
        // lookups below then find nothing, and the document still counts by its path.
        util::Json summary = util::Json::object();
        if (const auto text = row.opt_text("json"); text && !text->isEmpty()) {
            if (auto parsed = util::parse_or_none(text->toStdString()); parsed && parsed->is_object())
                summary = std::move(*parsed);
        }
        CaseDoc doc;
        doc.path = util::lower(row.opt_text("path").value_or(QString()));
        if (const auto it = summary.find("doc_type"); it != summary.end() && util::truthy(*it))
            doc.doc_type = util::lower(util::text_form(*it));
        // A date of another JSON type is left out, and check_deadline then turns to the event's
        // date.
        if (const auto it = summary.find("date"); it != summary.end() && it->is_string())
            doc.date = QString::fromStdString(it->get<std::string>());
        doc.event_date = row.opt_text("event_date");
        out.push_back(std::move(doc));
    }
    // An event of a court act or a claim without its file stands for the
    // document itself: the lawyer has told the case what there is.
    for (const auto& row : db.query("SELECT e.date, e.doc_kind FROM event e WHERE e.case_id=? AND NOT EXISTS "
                                    "(SELECT 1 FROM document d WHERE d.event_id=e.id) ORDER BY e.id",
             { case_id })) {
        const QString kind = row.opt_text("doc_kind").value_or(QString());
        if (!is_act_event(kind))
            continue;
        CaseDoc doc;
        // With no path and no date of its own, the entry can match only through this label and is
        // dated only by its event.
        doc.doc_type = util::lower(deadlines::doc_kind_label(kind));
        doc.event_date = row.opt_text("date");
        out.push_back(std::move(doc));
    }
    return out;
}

QString starting_point_advice(const QStringList& stems)
{
    QString out
        = QStringLiteral("Добавьте файл в папку дела и нажмите «Обновить из папки» на вкладке «Общие сведения»");
    for (const auto& [kind, label] : deadlines::DOC_KINDS()) {
        if (!is_act_event(kind))
            continue;
        // Has the same shape as the entry _case_docs makes for an event, so the advice names a
        // kind that passes the same matches test. The first fitting kind is enough, hence the
        // break.
        CaseDoc as_event;
        as_event.doc_type = util::lower(label);
        if (matches(as_event, stems)) {
            out += QStringLiteral(" или добавьте на вкладке «События» событие с видом документа «") + label
                + QStringLiteral("»");
            break;
        }
    }
    return out + u'.';
}

std::optional<QDate> _parse_date(const std::optional<QString>& s)
{
    if (!s || s->isEmpty())
        return std::nullopt;
    // Cuts off a time part: "2024-03-15T10:00" is read as 2024-03-15.
    return util::read_iso_date(s->left(10));
}

bool matches(const CaseDoc& doc, const QStringList& stems)
{
    // One stem is enough, in either field. The comparison is case-sensitive, which works because
    // _case_docs lowers both fields and the table's stems are lower case. An empty group matches
    // nothing.
    return std::any_of(stems.begin(), stems.end(),
        [&](const QString& stem) { return doc.path.contains(stem) || doc.doc_type.contains(stem); });
}

std::optional<QString> missing_starting_point(storage::Database& db, std::int64_t case_id, const ProcType& t)
{
    if (t.needs.isEmpty())
        return std::nullopt;
    for (const CaseDoc& doc : _case_docs(db, case_id))
        if (matches(doc, t.needs))
            return std::nullopt;
    if (!t.needs_msg.isEmpty())
        return t.needs_msg;
    return QStringLiteral("Добавьте документ «") + t.needs_label + QStringLiteral("»");
}

std::optional<DeadlineInfo> check_deadline(storage::Database& db, std::int64_t case_id, const ProcType& t,
    const std::optional<QString>& procedure, const std::optional<QDate>& today)
{
    // Returns before the documents are read, so a type without a time limit costs no query.
    if (!t.deadline || t.deadline->isEmpty())
        return std::nullopt;
    return check_deadline(_case_docs(db, case_id), t, procedure, today.value_or(QDate::currentDate()));
}

std::optional<DeadlineInfo> check_deadline(
    const std::vector<CaseDoc>& docs, const ProcType& t, const std::optional<QString>& procedure, const QDate& today)
{
    if (!t.deadline || t.deadline->isEmpty())
        return std::nullopt;
    std::optional<QDate> act;
    // Takes the latest date within a group and stops at the first group that yields one. With
    // first-group acts of 2024-02-10 and 2024-05-20 a cassation term runs from 2024-05-20, and a
    // decision that matches only the second group is not looked at, even with a later date. A
    // group whose matches carry no readable date is passed over.
    for (const QStringList& group : _act_needles(*t.deadline)) {
        for (const CaseDoc& doc : docs) {
            if (!matches(doc, group))
                continue;
            auto d = _parse_date(doc.date);
            // The event's date stands in only when the document's own date is absent or
            // unreadable.
            if (!d)
                d = _parse_date(doc.event_date);
            if (d && (!act || *d > *act))
                act = d;
        }
        if (act)
            break;
    }
    // None means that no term could be counted, which differs from a result with missed false.
    if (!act)
        return std::nullopt;
    const int months = deadline_months(*t.deadline, procedure);
    DeadlineInfo info;
    info.act_date = *act;
    // An act of 2024-03-15 in a ГПК cassation gets 3 months and the deadline 2024-06-15; missed is
    // true from 2024-06-16.
    info.deadline = util::add_months(*act, months);
    info.months = months;
    info.basis = deadline_basis(*t.deadline, procedure);
    // On the deadline day itself the term has not run out.
    info.missed = info.deadline.isValid() && today > info.deadline;
    return info;
}

} // namespace verdolina::procedural
