#pragma once
// The civil motions and applications the lawyer can have prepared from the
// case card: each with its legal basis under ГПК, АПК and КАС and the form
// fields the lawyer fills in; picking the basis for the case's procedure,
// the required fields still empty, the anonymised preview group of the
// filled-in fields and the instruction of a "generate_motion" request.
// The catalogue is built once and never changes; it may be read from any
// thread. fields_group and need_case_ready read the database.
#include "ui/procedural/preview_items.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace verdolina::core {
class Core;
}
namespace verdolina::storage {
class Database;
}

namespace verdolina::ui::motions {

struct MotionField {
    QString id;
    QString label;
    bool multiline = false;
    bool required = false;
    QString hint = {};
    bool operator==(const MotionField&) const = default;
};

struct MotionType {
    QString name;
    // Procedure code -> basis, in the order "ГПК", "АПК", "КАС".
    std::vector<std::pair<QString, QString>> basis;
    std::vector<MotionField> fields = {};
    bool operator==(const MotionType&) const = default;

    // The basis for `procedure`; for none or a code without its own entry,
    // every code's as "ГПК: …; АПК: …; КАС: …".
    QString basis_for(const std::optional<QString>& procedure) const;
};

// A field that several motions begin with.
const std::vector<MotionField>& COMMON();
// The nine motion types, in the order the motions tab lists them.
const std::vector<MotionType>& MOTION_TYPES();

// The type named exactly `name`; std::out_of_range for a name outside the
// catalogue.
const MotionType& motion_type(const QString& name);

// Field id -> value; a missing key or a null text counts as empty.
using FieldValues = QMap<QString, QString>;

// The required fields whose value is empty after stripping white space, as
// "«label»", in field order.
QStringList missing_fields(const MotionType& mt, const FieldValues& values);

inline const QString FIELDS_GROUP = QStringLiteral("Сведения для ходатайства");

// The filled-in fields (stripped; blank ones left out) as editable items of
// the group FIELDS_GROUP, anonymised with the case dictionary after the
// case's parties are registered in it; the dictionary is saved once, also
// when no field is filled. Reads and writes the database: off the GUI thread.
procedural::GroupPtr fields_group(
    core::Core& core, std::int64_t case_id, const MotionType& mt, const FieldValues& values);

// The instruction of the "generate_motion" request: the motion and its basis
// for `procedure`, the non-blank texts of `group` as the lawyer left them in
// the preview, and the answer schema.
QString instruction_for(const MotionType& mt, const std::optional<QString>& procedure, const procedural::Group& group);

// Why the case have a motion yet, or none: not saved, or no
// represented party with a role in it.
std::optional<QString> need_case_ready(storage::Database& db, std::optional<std::int64_t> case_id);

} // namespace verdolina::ui::motions
