#pragma once
// The checks made before a procedural document is generated: whether the
// case holds the document it answers or appeals (missing_starting_point)
// and whether the appeal or cassation term has run out (check_deadline).
// Both read the case documents with one query on the calling thread.
#include "storage/database.h"
#include "ui/procedural/proc_types.h"

#include <QDate>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace verdolina::procedural {

struct DeadlineInfo {
    QDate act_date;
    QDate deadline;
    int months = 0;
    QString basis;
    bool missed = false;

    // The user text about the missed term of `doc_type`.
    QString message(const QString& doc_type) const;
};

// One document of the case as the checks see it.
struct CaseDoc {
    QString path; // lower case
    QString doc_type; // the summary's kind, lower case
    std::optional<QString> date; // the summary's date when it is a text
    std::optional<QString> event_date;
};

// Term length in months and its legal basis by kind ("appeal",
// "cassation") and code ("ГПК", "АПК", "КАС"); any other code reads as ГПК.
int deadline_months(const QString& kind, const std::optional<QString>& procedure);
QString deadline_basis(const QString& kind, const std::optional<QString>& procedure);
// The groups of stems that find the appealed act, tried in order.
const std::vector<QStringList>& _act_needles(const QString& kind);

// The case's documents, then its events of a court act or a claim that
// have no document attached, each standing for its document (no path, the
// kind's label as doc_type, the event's date).
std::vector<CaseDoc> _case_docs(storage::Database& db, std::int64_t case_id);
// What the lawyer can do when the document found by `stems` is missing:
// add its file to the case folder and refresh, or record it as an event
// when an event kind stands for it. One sentence with its full stop.
QString starting_point_advice(const QStringList& stems);
// The ISO calendar date in the first ten characters, or none.
std::optional<QDate> _parse_date(const std::optional<QString>& s);
// Whether a stem of the group occurs in the document's path or kind.
bool matches(const CaseDoc& doc, const QStringList& stems);

std::optional<QString> missing_starting_point(storage::Database& db, std::int64_t case_id, const ProcType& t);
std::optional<DeadlineInfo> check_deadline(storage::Database& db, std::int64_t case_id, const ProcType& t,
    const std::optional<QString>& procedure, const std::optional<QDate>& today = std::nullopt);
// The same over documents already read (the check itself, without I/O).
std::optional<DeadlineInfo> check_deadline(
    const std::vector<CaseDoc>& docs, const ProcType& t, const std::optional<QString>& procedure, const QDate& today);

} // namespace verdolina::procedural
