#pragma once
// One entry of a case's dictionary of placeholders, and the placeholder
// grammar that every maker, finder and restorer of placeholders shares.
//
// A placeholder is "[" key [" (" role ")"] ["|" case mark] "]", the key being
// a category label, "_" and a number counted from 1 per category: [ФИО_1],
// [ОРГ_2 (Истец)], [ФИО_1|рд]. The entry holds the real value; its stored
// form is the one-line JSON of to_json(), encrypted in table anon_map.
#include <QString>
#include <QStringList>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "anon/name_tables.h"
#include "util/json.h"
#include "util/regex.h"

namespace verdolina::anon {

// \[(?P<cat>...)_(?P<n>\d+)(?:\s*\((?P<role>...)\))?(?:\|(?P<case>[а-я]{2}))?\]
// Compiled once, shared read-only by every thread.
const util::Regex& PLACEHOLDER_RE();

// The roles a party holds in a case, which its placeholders carry: those of
// civil, arbitration and administrative cases, and those of criminal ones.
const QStringList& CASE_ROLES();
const QStringList& CRIMINAL_CASE_ROLES();
// Whether a placeholder's role is one of them, letter case and blanks at
// its ends aside.
bool is_case_role(const QString& role);
// The parts of a match of PLACEHOLDER_RE that stand for hidden data, in
// order: the whole match, or, when it has a role that is not blank and no
// role of a case (is_case_role), all of it but the role, which is read as
// any other text is.
std::vector<std::pair<qsizetype, qsizetype>> hidden_parts(const util::RegexMatch& m);

// The comparison form of a value under its category label: two written forms
// of one value ("+7 916 ..." and "8 916 ...", ООО «Ромашка» and Общество ...
// «Ромашка») meet in one comparison form.
QString normalize(const QString& category, const QString& value);

struct Entity {
    QString key;        // label, "_" and number: ФИО_1
    QString category;   // category label
    QString canonical;  // the real value shown and restored
    QString norm;       // normalize(category, canonical)
    std::set<QString> variants;          // every written form met in texts
    std::optional<QString> role;         // shown in the placeholder
    std::optional<PersonName> person;    // parsed name, only under ФИО
    bool dirty = true;        // the stored row is behind this entry
    bool role_dirty = false;  // the role was set here since the last save

    // "[" key role-part case-part "]"; an empty role or case adds nothing.
    QString placeholder(const QString& case_mark = {}, bool with_role = true) const;
    // The stored JSON text: canonical, norm, variants (sorted), person.
    std::string to_json() const;
    // Whether `other` stands for the same real value.
    bool same_value(const Entity& other) const;
    // Completes this entry with the data of `other`, the entry read back from
    // its stored row: variants, missing name parts, a longer organisation
    // name, and the stored role unless a role was set here.
    void merge_from(const Entity& other);
};

}  // namespace verdolina::anon
