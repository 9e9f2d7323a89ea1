#pragma once
// The deadline record and the rule engine: the deadlines that one dated
// event of a case starts under ГПК, АПК, КАС, УПК and the claim procedure,
// counted on the production calendar.
#include "deadlines/calendar.h"
#include "deadlines/doc_kinds.h"
#include "util/iso_date.h"

#include <QDate>
#include <QString>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace verdolina::deadlines {

inline constexpr int UPK_APPEAL_DAYS = 15;
inline const QString CLAIM_TITLE = QStringLiteral("Последний день ответа на претензию");
inline const QString CLAIM_COURT_TITLE = QStringLiteral("Право обратиться в суд (претензионный порядок соблюдён)");
inline const QString FORCE_NOTE = QStringLiteral("ориентир: наступает, если жалоба не подана");

// (status, label) in the order of urgency.
const std::vector<std::pair<QString, QString>>& STATUS_LABELS();
QString status_label(const QString& status);

struct Deadline {
    QString key;
    QString title;
    QDate due;
    QString basis;
    std::int64_t case_id = 0;
    QString case_title;
    std::optional<QDate> raw_due;
    std::optional<QDate> start;
    std::optional<std::int64_t> event_id;
    std::optional<std::int64_t> manual_id;
    QString note;
    bool check = false;
    bool done = false;
    // The day from which a right may be used (the claimant may sue), not a
    // last day: it is never overdue and never expires.
    bool opens_right = false;

    bool moved() const { return raw_due && *raw_due != due; }
    qint64 days_left(const QDate& today) const { return today.daysTo(due); }
    // "done", "overdue", "today", "soon" or "ok"; a right is "ok" from its
    // day on.
    QString status(const QDate& today, int soon_days = 7) const;
    QString basis_text() const;
};

// One event as the rules read it: the columns of table event.
struct EventFacts {
    std::int64_t id = 0;
    std::int64_t case_id = 0;
    std::optional<QString> date;
    std::optional<QString> doc_kind;
    std::optional<QString> final_date;
    std::optional<std::int64_t> claim_days;
};

// The same day `months` later, or the last day of that month.
using util::add_months;
QDate add_years(const QDate& d, int years);

// What _mk takes of the event: the case and the event id.
struct DeadlineContext {
    std::int64_t case_id = 0;
    QString case_title;
    std::optional<std::int64_t> event_id;
};

// A deadline whose raw end is moved to a working day, marked for checking
// where the calendar does not cover its year; none when the end leaves the
// years 1-9999 or no working day follows it.
std::optional<Deadline> _mk(const ProdCalendar& cal, const QString& key, const QString& title, const QDate& raw,
    const QString& basis, const DeadlineContext& ctx, const QDate& start, const QString& note = {}, bool check = false);
// The non-empty texts joined with "; ".
QString _join(std::initializer_list<QString> parts);

// At most two deadlines, in the order of the rule table. An event dated
// outside FIRST_CASE_YEAR..LAST_CASE_YEAR, and a term that would end beyond
// the calendar's range, give no deadline.
std::vector<Deadline> event_deadlines(const EventFacts& event, const std::optional<QString>& procedure,
    const ProdCalendar& cal, const QString& case_title = {}, std::int64_t claim_days = DEFAULT_CLAIM_DAYS,
    bool criminal = false);

// The same, appended to `out` (collect() makes tens of thousands at a time).
void append_event_deadlines(std::vector<Deadline>& out, const EventFacts& event,
    const std::optional<QString>& procedure, const ProdCalendar& cal, const QString& case_title = {},
    std::int64_t claim_days = DEFAULT_CLAIM_DAYS, bool criminal = false);

// The day after an unanswered claim's last day, never moved. Its basis
// cites ч. 5 ст. 4 АПК РФ only in a case under АПК.
Deadline claim_court_deadline(const Deadline& response, const QString& key, const std::optional<QString>& procedure);

// dd.MM.yyyy, the form of dates in user texts.
QString ru_date(const QDate& d);

} // namespace verdolina::deadlines
