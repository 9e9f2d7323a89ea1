/*
 * Holds the table of document types and narrows it to what a represented party can be offered.
 * types_for reduces the role to a side, then drops entries bound to another code and entries whose
 * names belong to the opposite side. Type names are the keys throughout: the side filters and
 * proc_type compare them as exact strings, so renaming an entry means changing the name sets as
 * well.
 */
#include "ui/procedural/proc_types.h"

#include "ui/repo.h"

#include <stdexcept>

namespace verdolina::procedural {

namespace {

// Initialised after PLAINTIFF and DEFENDANT, because the header that defines them is included
// above.
const std::set<QString> BOTH = { PLAINTIFF, DEFENDANT };

// Passes its arguments by position into ProcType, so their order must follow the struct's fields.
// Several neighbours share a type, and a swap of needs and procedures, or of label and msg, would
// still compile.
ProcType _t(const QString& name, const std::set<QString>& sides, const QStringList& needs = {},
    const QString& label = {}, const QStringList& procedures = {}, const QString& msg = {},
    const std::optional<QString>& deadline = std::nullopt, bool complex_ = false)
{
    return ProcType { name, sides, needs, label, procedures, msg, deadline, complex_ };
}

// Documents with which the plaintiff side opens a dispute.
const std::set<QString>& plaintiff_first()
{
    // These names must equal the table's letter for letter; one that differs would no longer be
    // filtered out for the defendant side.
    static const std::set<QString> s = { QStringLiteral("Претензия"), QStringLiteral("Исковое заявление") };
    return s;
}

// Answers to the other side's documents.
const std::set<QString>& defendant_only()
{
    static const std::set<QString> s = { QStringLiteral("Ответ на претензию"),
        QStringLiteral("Отзыв (возражения) на исковое заявление"), QStringLiteral("Отзыв на апелляционную жалобу"),
        QStringLiteral("Возражения на апелляционную жалобу"), QStringLiteral("Отзыв на кассационную жалобу"),
        QStringLiteral("Возражения на кассационную жалобу") };
    return s;
}

bool blank(const std::optional<QString>& s) { return !s || s->isEmpty(); }

} // namespace

QString ProcType::display(const std::optional<QString>& procedure) const
{
    // Without a code two variants of one answer may stand side by side, so the suffix tells them
    // apart: "(АПК)" for one, "(ГПК / КАС)" for the other. Once a code is given the plain name is
    // returned, without a check that the code fits.
    if (!procedures.isEmpty() && blank(procedure))
        return name + QStringLiteral(" (") + procedures.join(QStringLiteral(" / ")) + u')';
    return name;
}

const std::vector<ProcType>& PROC_TYPES()
{
    // Built once, on the first call, and never changed, so references to its entries, such as the
    // one proc_type returns, stay valid.
    static const std::vector<ProcType> types = [] {
        // Stems stop before the ending so that one covers several word forms: "апелляционн" is
        // found in both "апелляционная" and "апелляционной".
        const QString appeal = QStringLiteral("апелляционн");
        const QString cassation = QStringLiteral("кассационн");
        const QStringList apk = { QStringLiteral("АПК") };
        const QStringList gpk_kas = { QStringLiteral("ГПК"), QStringLiteral("КАС") };
        // The answer to an appeal and the answer to a cassation each take two entries, one for АПК
        // and one for ГПК and КАС. That makes eleven entries for nine kinds of document.
        return std::vector<ProcType> {
            _t(QStringLiteral("Претензия"), { PLAINTIFF }),
            _t(QStringLiteral("Ответ на претензию"), { DEFENDANT }, { QStringLiteral("претензи") },
                QStringLiteral("претензия"), {}, QStringLiteral("Добавьте претензию")),
            _t(QStringLiteral("Исковое заявление"), { PLAINTIFF }),
            _t(QStringLiteral("Отзыв (возражения) на исковое заявление"), { DEFENDANT }, { QStringLiteral("иск") },
                QStringLiteral("исковое заявление"), {}, QStringLiteral("Добавьте исковое заявление")),
            _t(QStringLiteral("Апелляционная жалоба"), BOTH, { QStringLiteral("решени") },
                QStringLiteral("решение суда первой инстанции"), {},
                QStringLiteral("Добавьте решение суда первой инстанции"), QStringLiteral("appeal"), true),
            _t(QStringLiteral("Отзыв на апелляционную жалобу"), BOTH, { appeal }, QStringLiteral("апелляционная жалоба"),
                apk, QStringLiteral("Добавьте апелляционную жалобу")),
            _t(QStringLiteral("Возражения на апелляционную жалобу"), BOTH, { appeal },
                QStringLiteral("апелляционная жалоба"), gpk_kas, QStringLiteral("Добавьте апелляционную жалобу")),
            _t(QStringLiteral("Кассационная жалоба"), BOTH,
                { QStringLiteral("решени"), QStringLiteral("постановлени"), QStringLiteral("определени") },
                QStringLiteral("обжалуемый судебный акт"), {},
                QStringLiteral("Добавьте обжалуемый судебный акт (решение суда, постановление или определение "
                               "апелляционной инстанции)"),
                QStringLiteral("cassation"), true),
            _t(QStringLiteral("Отзыв на кассационную жалобу"), BOTH, { cassation },
                QStringLiteral("кассационная жалоба"), apk, QStringLiteral("Добавьте кассационную жалобу"),
                std::nullopt, true),
            _t(QStringLiteral("Возражения на кассационную жалобу"), BOTH, { cassation },
                QStringLiteral("кассационная жалоба"), gpk_kas, QStringLiteral("Добавьте кассационную жалобу"),
                std::nullopt, true),
            _t(RESTORE_MOTION, BOTH),
        };
    }();
    return types;
}

std::optional<QString> side_of_role(const std::optional<QString>& role)
{
    if (!role)
        return std::nullopt;
    if (ui::repo::PLAINTIFF_ROLES.contains(*role))
        return PLAINTIFF;
    if (ui::repo::DEFENDANT_ROLES.contains(*role))
        return DEFENDANT;
    // A role outside both lists has no side, and types_for then applies neither name filter.
    return std::nullopt;
}

std::vector<ProcType> types_for(const std::optional<QString>& role, const std::optional<QString>& procedure)
{
    const auto side = side_of_role(role);
    std::vector<ProcType> out;
    for (const ProcType& t : PROC_TYPES()) {
        // A blank code keeps all variants, while a code that no entry lists removes the four
        // code-bound ones. For a defendant under АПК this step leaves 9 of the 11 types, and the
        // side filter below takes away the two plaintiff documents, leaving 7.
        if (!t.procedures.isEmpty() && !blank(procedure) && !t.procedures.contains(*procedure))
            continue;
        if (side == PLAINTIFF && defendant_only().count(t.name))
            continue;
        if (side == DEFENDANT && plaintiff_first().count(t.name))
            continue;
        out.push_back(t);
    }
    return out;
}

const ProcType& proc_type(const QString& name)
{
    for (const ProcType& t : PROC_TYPES())
        if (t.name == name)
            return t;
    // A caption from display with its codes in parentheses also ends here, so callers have to pass
    // the bare name.
    throw std::out_of_range("no procedural document type of that name");
}

} // namespace verdolina::procedural
