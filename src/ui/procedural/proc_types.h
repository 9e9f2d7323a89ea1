#pragma once
// The catalogue of civil procedural documents a case can be given: which
// types are offered to the represented side under the case's procedural
// code, what each needs among the case documents, which carry a time limit
// and which are complex enough to suggest the deep mode. Static data.
#include <QString>
#include <QStringList>
#include <optional>
#include <set>
#include <vector>

namespace verdolina::procedural {

inline const QString PLAINTIFF = QStringLiteral("plaintiff");
inline const QString DEFENDANT = QStringLiteral("defendant");
inline const QString RESTORE_MOTION = QStringLiteral("Ходатайство о восстановлении процессуального срока");
// Kinds of document in the table; the code variants of one answer count once.
inline constexpr int DOCUMENT_KINDS = 9;

struct ProcType {
    QString name;
    std::set<QString> sides; // informational; types_for filters by name
    QStringList needs = {}; // lower-case stems of the starting point
    QString needs_label = {};
    QStringList procedures = {}; // empty: every code
    QString needs_msg = {};
    std::optional<QString> deadline = std::nullopt; // "appeal", "cassation"
    bool complex = false;

    // The name, with the codes in parentheses for a code-bound variant
    // when no code is given.
    QString display(const std::optional<QString>& procedure = std::nullopt) const;

    bool operator==(const ProcType&) const = default;
};

// The eleven types in the order of the list on screen.
const std::vector<ProcType>& PROC_TYPES();

// PLAINTIFF, DEFENDANT or none for the role of the represented party.
std::optional<QString> side_of_role(const std::optional<QString>& role);
// The types offered to the role under the code, in table order.
std::vector<ProcType> types_for(
    const std::optional<QString>& role, const std::optional<QString>& procedure = std::nullopt);
// The type of that exact name; std::out_of_range for any other name.
const ProcType& proc_type(const QString& name);

} // namespace verdolina::procedural
