// Putting a parsed full name into a grammatical case, and every written form
// of it over the six cases, for restoring placeholders and for finding
// further mentions of a known person.
#include "anon/names.h"
#include "util/text.h"

#include <QStringList>
#include <algorithm>
#include <map>

namespace verdolina::anon {

namespace {

// The initials present among n_init and p_init, each with its dot.
QString initials(const PersonName& p, const QString& between)
{
    QStringList parts;
    if (const auto n = p.n_init())
        parts << *n + QLatin1Char('.');
    if (const auto pi = p.p_init())
        parts << *pi + QLatin1Char('.');
    return parts.join(between);
}

bool present(const std::optional<QString>& s)
{
    return s && !s->isEmpty();
}

// A surname of the commonest shape that the dictionary lacks («Гарайшин»,
// «Гарайшина») declines by the endings of its kind; any other stays as it is.
QString possessive_surname(const QString& word, const QString& gender, const QString& grammatical_case)
{
    static const QStringList masc_stems { QStringLiteral("ов"), QStringLiteral("ев"), QStringLiteral("ёв"),
        QStringLiteral("ин"), QStringLiteral("ын") };
    static const std::map<QString, QString> masc { { "gent", "а" }, { "datv", "у" }, { "accs", "а" }, { "ablt", "ым" },
        { "loct", "е" } };
    static const std::map<QString, QString> femn { { "gent", "ой" }, { "datv", "ой" }, { "accs", "у" },
        { "ablt", "ой" }, { "loct", "ой" } };
    const QString lower = util::lower(word);
    const bool upper = names_detail::all_upper(word);
    const auto put
        = [&](const QString& stem, const QString& ending) { return stem + (upper ? util::upper(ending) : ending); };
    for (const QString& st : masc_stems) {
        if (gender == QLatin1String("masc") && lower.endsWith(st) && lower.size() > st.size() + 1) {
            const auto it = masc.find(grammatical_case);
            return it == masc.end() ? word : put(word, it->second);
        }
        if (gender == QLatin1String("femn") && lower.endsWith(st + u'а') && lower.size() > st.size() + 2) {
            const auto it = femn.find(grammatical_case);
            return it == femn.end() ? word : put(word.left(word.size() - 1), it->second);
        }
    }
    return word;
}

} // namespace

QString inflect_word(
    const QString& word, const QString& role, const std::optional<QString>& gender, const QString& grammatical_case)
{
    if (grammatical_case == QLatin1String("nomn") || word.isEmpty())
        return word;
    // Every reading of each part of every name is asked: the grammemes by
    // their numbers, found once.
    static const int nomn = Grammemes::id_of("nomn"), noun = Grammemes::id_of("NOUN"), adjf = Grammemes::id_of("ADJF"),
                     plur = Grammemes::id_of("plur"), surn = Grammemes::id_of("Surn");
    const std::vector<Parse> readings = morph().parse(word);
    const bool gendered = present(gender);
    const int role_id = Grammemes::id_of(role.toStdString());
    std::vector<const Parse*> candidates;
    for (const Parse& p : readings)
        if (p.tag.has(role_id) && p.tag.has(nomn))
            candidates.push_back(&p);
    if (gendered) {
        std::vector<const Parse*> fit;
        for (const Parse* p : candidates)
            if (gender_ok(p->tag, *gender))
                fit.push_back(p);
        if (!fit.empty())
            candidates = std::move(fit);
    }
    // A surname that is an ordinary noun or adjective declines as one
    // («Волк», «Гладкая»); an adjective only in the person's own gender.
    if (candidates.empty())
        for (const Parse& p : readings)
            if ((p.tag.has(noun) || p.tag.has(adjf)) && p.tag.has(nomn) && !p.tag.has(plur)
                && (!gendered
                    || (p.tag.has(adjf) ? p.tag.gender() == gender->toStdString() : surname_noun_ok(p, *gender))))
                candidates.push_back(&p);
    // A double surname that the dictionary lacks declines part by part,
    // also where it reads the whole as one adjective or noun and would
    // decline only its last part («Прокудину-Горскому»).
    const bool whole_surname
        = std::any_of(readings.begin(), readings.end(), [](const Parse& p) { return p.tag.has(surn); });
    if ((candidates.empty() || !whole_surname) && role == QLatin1String("Surn") && word.contains(QLatin1Char('-'))) {
        const QStringList parts = word.split(QLatin1Char('-'));
        QStringList out;
        for (const QString& part : parts)
            out << inflect_word(part, role, gender, grammatical_case);
        return names_detail::follow_parts(parts, out).join(QLatin1Char('-'));
    }
    const std::string kase = grammatical_case.toStdString();
    for (const Parse* p : candidates) {
        Grammemes required { kase, "sing" };
        if (gendered && !p->tag.gender().empty())
            required.add(gender->toStdString());
        std::optional<Parse> form = p->inflect(required);
        if (!form)
            form = p->inflect({ kase });
        if (!form)
            continue;
        const QString written = names_detail::with_written_yo(capitalise_like(form->word, word), *p, word);
        return names_detail::all_upper(word) ? written.toUpper() : written;
    }
    if (role == QLatin1String("Surn") && gendered)
        return possessive_surname(word, *gender, grammatical_case);
    return word;
}

namespace {

// The parts a person's name has, each put into the case `kase` (a grammeme).
struct InflectedParts {
    std::optional<QString> surname, name, patronymic;
};

InflectedParts inflected_parts(const PersonName& person, const QString& kase)
{
    auto part = [&](const std::optional<QString>& value, const char* role) -> std::optional<QString> {
        if (!present(value))
            return std::nullopt;
        return inflect_word(*value, QString::fromLatin1(role), person.gender, kase);
    };
    return { part(person.surname, "Surn"), part(person.name, "Name"), part(person.patronymic, "Patr") };
}

// The name written from its inflected parts.
QString joined(const PersonName& person, const InflectedParts& inflected)
{
    const auto& [surname, name, patronymic] = inflected;
    QStringList parts;
    if (surname && name) {
        for (const auto& p : { surname, name, patronymic })
            if (p)
                parts << *p;
        return parts.join(QLatin1Char(' '));
    }
    if (surname)
        return util::strip(*surname + QLatin1Char(' ') + initials(person, QString()));
    for (const auto& p : { name, patronymic })
        if (p)
            parts << *p;
    return parts.join(QLatin1Char(' '));
}

} // namespace

QString inflect_person(const PersonName& person, const QString& grammatical_case)
{
    const auto mark = RU_TO_CASE().find(grammatical_case);
    const QString kase = mark == RU_TO_CASE().end() ? grammatical_case : mark->second;
    return joined(person, inflected_parts(person, kase));
}

std::set<QString> all_forms(const PersonName& person)
{
    const QString compact = initials(person, QString());
    const QString spaced = initials(person, QStringLiteral(" "));
    // A later mention may keep the given name's initial alone: «Бурак В.»
    // after «Бураком Витольдом Сергеевичем».
    const auto n = person.n_init();
    const QString first = present(person.name) && n && person.p_init() ? *n + QLatin1Char('.') : QString();
    std::set<QString> forms;
    // A surname of two or three letters («Ли», «Пак», «Цой») is sought alone
    // in its own forms too; only a capitalised match is taken for a name.
    std::set<QString> short_surname;
    const bool short_one = present(person.surname) && person.surname->size() <= 3;
    for (const QString& kase : CASES()) {
        // The cases are grammemes already; the surname's form serves the
        // full name and the forms of the surname alone.
        const InflectedParts parts = inflected_parts(person, kase);
        const QString full = joined(person, parts);
        if (!full.isEmpty())
            forms.insert(full);
        if (!present(person.surname))
            continue;
        const QString& s = *parts.surname;
        if (s.size() >= 4)
            forms.insert(s);
        else if (short_one && s.size() >= 2)
            short_surname.insert(s);
        if (!compact.isEmpty()) {
            forms.insert(s + QLatin1Char(' ') + compact);
            forms.insert(compact + QLatin1Char(' ') + s);
            forms.insert(s + QLatin1Char(' ') + spaced);
        }
        if (!first.isEmpty())
            forms.insert(s + QLatin1Char(' ') + first);
    }
    std::erase_if(forms, [](const QString& f) { return f.size() <= 3; });
    forms.insert(short_surname.begin(), short_surname.end());
    return forms;
}

} // namespace verdolina::anon
