#pragma once
// The defence documents of a criminal case: the three document kinds, the
// fourteen motions with their articles and form fields, the form's choice
// lists, and the operations over them (label, lookup, title, the required
// fields left empty, the anonymised preview group of the filled fields);
// and the appeal term of the appealed verdict or ruling.
//
// The catalogue is built once and never changes; it may be read from any
// thread. fields_group, appeal_deadline and appeal_starting_point read the
// database on the calling thread.
#include "deadlines/calendar.h"
#include "storage/database.h"
#include "ui/motions.h"
#include "ui/procedural/preview_items.h"
#include "ui/procedural/proc_checks.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace verdolina::core {
class Core;
}

namespace verdolina::criminal {

using ui::motions::FieldValues;
using ui::motions::MotionField;

inline const QString TASK_TYPE = QStringLiteral("criminal_document");
inline const QString KIND = QStringLiteral("criminal");
inline const QString MODULE = QStringLiteral("criminal");
inline const QString MOTION = QStringLiteral("motion");
inline const QString SPEECH = QStringLiteral("closing_speech");
inline const QString APPEAL = QStringLiteral("appeal");

// Kind -> label, in the order of the kind selector.
const std::vector<std::pair<QString, QString>>& DOC_KINDS();
const QStringList& STYLES();
const QStringList& POSITIONS();
const QStringList& ADDRESSEES();
// Appealed act ("приговор", "постановление") -> the phrase after the
// complaint's name.
const std::vector<std::pair<QString, QString>>& APPEAL_OBJECTS();

inline const QString RESTORE_BASIS = QStringLiteral("ст. 389.5 УПК РФ");
inline const QString RESTORE_MOTION = QStringLiteral("О восстановлении срока апелляционного обжалования");

// The reasoning field most motions share.
const MotionField& GROUNDS();

struct CrimMotion {
    QString name;
    QString basis = {};
    std::vector<MotionField> fields = {};
    bool free = false;
    bool operator==(const CrimMotion&) const = default;

    // The name, with the article in parentheses when there is one.
    QString label() const;
};

// The inputs of a kind that is not a motion.
struct FormSpec {
    QString name;
    std::vector<MotionField> fields;
};

const std::vector<CrimMotion>& MOTIONS();
const std::vector<MotionField>& SPEECH_FIELDS();
const std::vector<MotionField>& APPEAL_FIELDS();
const FormSpec& SPEECH_SPEC(); // "Речь в прениях"
const FormSpec& APPEAL_SPEC(); // "Апелляционная жалоба"

// The entry named exactly `name`; std::out_of_range outside the catalogue.
const CrimMotion& crim_motion(const QString& name);
// The document title of a motion; a free motion takes its subject.
QString motion_title(const CrimMotion& m, const FieldValues& values);
// The required fields whose trimmed value is empty, as "«label»", in order.
QStringList missing(const std::vector<MotionField>& fields, const FieldValues& values);

inline const QString FIELDS_GROUP = QStringLiteral("Сведения от защитника");
// The filled fields, trimmed and anonymised with the case dictionary (the
// parties registered first), as editable items of FIELDS_GROUP; the
// dictionary is saved once, also when nothing is filled. Off the GUI thread.
procedural::GroupPtr fields_group(
    core::Core& core, std::int64_t case_id, const std::vector<MotionField>& fields, const FieldValues& values);

// --- appeal term ---

inline constexpr int APPEAL_DAYS = 15;
inline const QString APPEAL_BASIS = QStringLiteral("ч. 1 ст. 389.4 УПК РФ");
// The fragments that find a document of the act kind; std::out_of_range
// for a kind that is neither.
const QStringList& _act_needles(const QString& obj);

struct AppealDeadline {
    QDate act_date;
    QDate deadline;
    bool missed = false;
    int days_left = 0;
    bool from_receipt = false;

    QString message() const;
};

// Whether a document of the act kind is among the case documents: a needle
// in the file name or in the summary's kind. The folders above the file do
// not count, so a case folder named after the verdict matches nothing.
bool is_act_document(const procedural::CaseDoc& doc, const QStringList& needles);

struct AppealOptions {
    std::optional<QString> act_date = std::nullopt;
    std::optional<QString> received = std::nullopt;
    std::optional<QDate> today = std::nullopt;
    const deadlines::ProdCalendar* cal = nullptr; // none: the built-in calendar
};

// The last day of the appeal term, or none without an act date (typed, else
// the latest date of the case's act documents or of their events).
std::optional<AppealDeadline> appeal_deadline(
    storage::Database& db, std::int64_t case_id, const QString& obj, const AppealOptions& o = {});
// The same over documents already read.
std::optional<AppealDeadline> appeal_deadline(
    const std::vector<procedural::CaseDoc>& docs, const QString& obj, const AppealOptions& o);
// None when the case holds the act; else "Добавьте приговор суда первой
// инстанции" (or "постановление"), with no final punctuation.
std::optional<QString> appeal_starting_point(storage::Database& db, std::int64_t case_id, const QString& obj);
// The same over documents already read: the hint reads them once for both.
std::optional<QString> appeal_starting_point(const std::vector<procedural::CaseDoc>& docs, const QString& obj);

// A typed date: "%d.%m.%Y", "%Y-%m-%d", "%d.%m.%y" tried in order on the
// first ten characters of the trimmed text; none when none reads it whole.
std::optional<QDate> _parse_ru_date(const std::optional<QString>& s);
// `d` or the next working day of `cal` (the built-in calendar when none).
QDate next_workday(const QDate& d, const deadlines::ProdCalendar* cal = nullptr);

} // namespace verdolina::criminal
