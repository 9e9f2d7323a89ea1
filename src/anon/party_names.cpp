#include "anon/party_names.h"

#include "anon/names.h"
#include "util/text.h"

namespace verdolina::anon {

EntityPtr register_party(Anonymizer& anon, const std::optional<QString>& name, const std::optional<QString>& role,
                         const std::optional<QString>& kind)
{
    const QString trimmed = util::strip(name.value_or(QString()));
    if (trimmed.isEmpty())
        return nullptr;
    AnonStore& store = anon.store();
    EntityPtr ent = store.find_value(trimmed);
    if (!ent) {
        // Whatever the analysis chooses in the name is registered by it.
        anon.analyze(trimmed, {.save = false});
        ent = store.find_value(trimmed);
    }
    if (!ent) {
        const std::vector<PersonName> readings =
            kind == QStringLiteral("ЮЛ") ? std::vector<PersonName>{} : parse_person(trimmed);
        ent = readings.empty() ? store.get_or_add(ORG, trimmed) : store.get_or_add_person(trimmed, readings).first;
    }
    if (role)
        store.set_role(ent->key, role);
    return ent;
}

QString mask_name(Anonymizer& anon, const std::optional<QString>& value)
{
    const QString trimmed = util::strip(value.value_or(QString()));
    if (trimmed.isEmpty())
        return QString();
    const QString masked = anon.analyze(trimmed, {.save = false}).text;
    if (masked != trimmed || common_words(trimmed))
        return masked;
    return register_party(anon, trimmed)->placeholder(QString(), false);
}

}  // namespace verdolina::anon
