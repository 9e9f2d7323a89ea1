// Reading a mention of a person into its possible full names: each word is
// tried as patronymic, given name and surname in every gender and case, and
// the readings are scored by the analyser's confidence in the words taken.
#include "anon/morph_lru.h"
#include "anon/names.h"
#include "platform/thread_object.h"
#include "util/text.h"

#include <QSet>
#include <QStringList>
#include <algorithm>
#include <array>
#include <memory>

namespace verdolina::anon {

namespace {

// «ИВАНОВ-ПЕТРОВ» becomes «Иванов-Петров»: each hyphen part keeps its first
// character and has the rest in lower case.
QString title_parts(const QString& core)
{
    QStringList parts = core.split(QLatin1Char('-'));
    for (QString& p : parts)
        if (!p.isEmpty())
            p = p.left(1) + p.mid(1).toLower();
    return parts.join(QLatin1Char('-'));
}

const QString kMasc = QStringLiteral("masc");
const QString kFemn = QStringLiteral("femn");

// The analyser's readings of one word that carry a name mark, a case, a
// singular or no number, and suit the gender.
std::vector<const Parse*> matching(
    const std::vector<Parse>& readings, int mark, const QString& grammatical_case, const QString& gender)
{
    static const int plur = Grammemes::id_of("plur");
    const int kase = Grammemes::id_of(grammatical_case.toStdString());
    std::vector<const Parse*> out;
    for (const Parse& p : readings)
        if (p.tag.has(mark) && p.tag.has(kase) && !p.tag.has(plur) && gender_ok(p.tag, gender))
            out.push_back(&p);
    return out;
}

QString nominative(const Parse& p, const QString& gender, const QString& written)
{
    Grammemes g { "nomn", "sing" };
    if (!gender.isEmpty())
        g.add(gender.toStdString());
    std::optional<Parse> f = p.inflect(g);
    if (!f)
        f = p.inflect({ "nomn" });
    return names_detail::with_written_yo(capitalise_like(f ? f->word : p.normal_form, written), p, written);
}

// The nominative of a word left over as the surname, read as a noun or an
// adjective in the mention's case and gender («Волку» → «Волк», «Гладкой»
// → «Гладкая», «Зиме» → «Зима»); each part of a double surname on its own;
// the word as written when no reading fits, as for «Кривых». `fits` tells
// whether a reading or a surname's shape of that case took it (or the
// dictionary lacks the word): «Голубем» is no nominative.
QString leftover_nominative(const QString& word, const std::vector<Parse>& readings, const QString& gender,
    const QString& grammatical_case, bool* fits = nullptr)
{
    if (fits)
        *fits = true;
    if (word.contains(QLatin1Char('-'))) {
        const QStringList parts = word.split(QLatin1Char('-'));
        QStringList out;
        for (const QString& part : parts) {
            const QString n = leftover_nominative(part, morph().parse(part), gender, grammatical_case);
            if (n.isEmpty())
                return word;
            out << n;
        }
        return names_detail::follow_parts(parts, out).join(QLatin1Char('-'));
    }
    // A surname of a common shape declines by its own endings, whatever the
    // dictionary guesses of a word it lacks or reads as a common one.
    if (!known(word) || !name_roles(word).contains(NameRoles::Surn))
        if (const QString by_shape = surname_nominative_by_shape(word, gender, grammatical_case); !by_shape.isEmpty())
            return by_shape;
    static const int plur = Grammemes::id_of("plur");
    static const int surn = Grammemes::id_of("Surn");
    const int kase = Grammemes::id_of(grammatical_case.toStdString());
    for (const Parse& p : readings) {
        if (!p.tag.has(kase) || p.tag.has(plur) || !surname_noun_ok(p, gender))
            continue;
        const bool adjective = p.tag.has("ADJF");
        if (!(p.tag.has(surn) || p.tag.has("NOUN") || adjective)
            || (adjective && p.tag.gender() != gender.toStdString()))
            continue;
        if (grammatical_case == QLatin1String("nomn"))
            return word;
        return nominative(p, adjective || !p.tag.gender().empty() ? gender : QString(), word);
    }
    if (fits)
        *fits = !known(word);
    return word.size() >= 2 ? word : QString();
}

// A feminine given name the dictionary lacks, in the accusative, back in
// the nominative («Мирру» → «Мирра»); any other as written.
QString unknown_name_nominative(const QString& word, const QString& gender, const QString& grammatical_case)
{
    if (gender != kFemn || grammatical_case != QLatin1String("accs") || word.size() < 3)
        return word;
    const bool upper = names_detail::all_upper(word);
    if (word.endsWith(u'у') || word.endsWith(u'У'))
        return word.chopped(1) + (upper ? u'А' : u'а');
    if (word.endsWith(u'ю') || word.endsWith(u'Ю'))
        return word.chopped(1) + (upper ? u'Я' : u'я');
    return word;
}

// «Гусейн оглы», «Ильхам кызы»: a Turkic patronymic, the father's name and
// the particle, which no dictionary marks. Its word leaves `words`.
struct TurkicPatronymic {
    QString text;
    QString gender;
};

std::optional<TurkicPatronymic> turkic_patronymic(const QString& text, std::vector<QString>& words)
{
    // Written in capitals or with the capital a name's words get when read
    // from capitals («ИСЛОМ УГЛИ», «Ислом Угли») too: the name is read back
    // with its capital alone, the particle in small letters.
    static const util::Regex re(
        QStringLiteral("(?<![\\wА-Яа-яЁё])([А-ЯЁ][а-яё]+|[А-ЯЁ]{2,}+)[ \\t\\x{a0}]+"
                       "((?i:оглы|оглу|кызы|гызы|улы|уулу|угли|ўғли|ўгли|қизи|кизи)(?![\\wА-Яа-яЁё])|[ок]\\.)"));
    const auto m = re.search(text);
    if (!m)
        return std::nullopt;
    const QString father = m->group(1);
    const bool capitals = father.size() > 1 && father.at(1).isUpper();
    const auto it = std::find_if(words.begin(), words.end(),
        [&](const QString& w) { return w.compare(father, Qt::CaseInsensitive) == 0; });
    if (it == words.end())
        return std::nullopt;
    words.erase(it);
    // A particle in capitals is a word of the name's tokens too.
    if (capitals) {
        const auto word = std::find_if(words.begin(), words.end(),
            [&](const QString& w) { return w.compare(m->group(2), Qt::CaseInsensitive) == 0; });
        if (word != words.end())
            words.erase(word);
    }
    const QString particle = util::lower(m->group(2));
    const QString name = capitals ? father.left(1) + util::lower(father.mid(1)) : father;
    const bool daughter = particle == u"кызы" || particle == u"гызы" || particle == u"қизи" || particle == u"кизи"
        || particle == u"к.";
    return TurkicPatronymic { name + QLatin1Char(' ') + particle, daughter ? kFemn : kMasc };
}

} // namespace

QString capitalise_like(const QString& form, const QString& written)
{
    // A word of one part with a Latin or Cyrillic first letter, as most are,
    // raises that letter alone: no lists of parts. Those letters' capitals
    // are one letter each, as the whole string's upper case gives them.
    if (!form.isEmpty() && !form.contains(QLatin1Char('-'))) {
        const char16_t c = form.at(0).unicode();
        if (c < 0x80 || (c >= 0x400 && c < 0x460)) {
            QString out = form;
            out[0] = QChar(c).toUpper();
            return out;
        }
    }
    QStringList parts = form.split(QLatin1Char('-'));
    const QStringList model = written.split(QLatin1Char('-'));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const bool raise = i == 0 || (i < model.size() && !model[i].isEmpty() && model[i].at(0).isUpper());
        if (raise && !parts[i].isEmpty())
            parts[i] = parts[i].left(1).toUpper() + parts[i].mid(1);
    }
    return parts.join(QLatin1Char('-'));
}

QString names_detail::with_written_yo(const QString& form, const Parse& reading, const QString& written)
{
    const QString lower = util::lower(written);
    if (!lower.contains(u'ё') || reading.word == lower)
        return form;
    QString plain = lower;
    plain.replace(u'ё', u'е');
    if (reading.word != plain)
        return form;
    QString out = form;
    for (qsizetype i = 0; i < out.size() && i < lower.size(); ++i) {
        const QChar a = out.at(i).toLower();
        if (a == u'е' && lower.at(i) == u'ё')
            out[i] = out.at(i).isUpper() ? QChar(u'Ё') : QChar(u'ё');
        else if (a != lower.at(i))
            break;
    }
    return out;
}

bool gender_ok(const Tag& tag, const QString& gender)
{
    // Asked of every reading of every word put into a case: the gender's
    // name is compared in place, not copied into a string for each.
    static const int common = Grammemes::id_of("Ms-f");
    const std::string_view g = tag.gender();
    return g.empty() || gender == QLatin1StringView(g.data(), static_cast<qsizetype>(g.size())) || tag.has(common);
}

bool surname_noun_ok(const Parse& reading, const QString& gender)
{
    if (gender_ok(reading.tag, gender))
        return true;
    static const int noun = Grammemes::id_of("NOUN"), femn = Grammemes::id_of("femn");
    return gender == kMasc && reading.tag.has(noun) && reading.tag.has(femn)
        && (reading.normal_form.endsWith(u'а') || reading.normal_form.endsWith(u'я'));
}

namespace names_detail {

bool two_letter_initial(const QString& core)
{
    static const QSet<QString> pairs { QStringLiteral("Дж"), QStringLiteral("Ch"), QStringLiteral("Sh"),
        QStringLiteral("Th"), QStringLiteral("Zh"), QStringLiteral("Kh") };
    return core.size() == 2 && pairs.contains(core);
}

bool all_upper(const QString& s)
{
    bool cased = false;
    for (QChar c : s) {
        // The basic Cyrillic block, most of a name's letters, is cased all
        // through, its capitals before its small letters: told here, not by
        // two lookups of Qt's tables for each letter of each token.
        if (const char16_t u = c.unicode(); u >= 0x400 && u <= 0x45F) {
            if (u >= 0x430)
                return false;
            cased = true;
            continue;
        }
        if (c.isLower())
            return false;
        cased = cased || c.isUpper();
    }
    return cased;
}

Tokens tokens(const QString& text)
{
    QString t = text;
    t.replace(QChar(0x00A0), QLatin1Char(' '));
    Tokens out;
    for (const util::RegexMatch& m : TOKEN_RE().find_all(t)) {
        QString core = m.group(0);
        const bool dot = core.endsWith(QLatin1Char('.'));
        if (dot)
            core.chop(1);
        if (core.size() >= 2 && all_upper(core))
            core = title_parts(core);
        // An initial of two letters for a sound of one: «Дж.».
        if (core.size() == 1 || (dot && two_letter_initial(core)))
            out.initials.push_back(core.size() == 1 ? core.toUpper() : core);
        else
            out.words.push_back(core);
    }
    return out;
}

QStringList follow_parts(const QStringList& before, QStringList after)
{
    for (qsizetype i = 0; i < after.size(); ++i) {
        if (after[i] != before[i])
            continue;
        for (qsizetype j = 0; j < after.size(); ++j) {
            if (after[j] == before[j] || before[j].right(2) != before[i].right(2))
                continue;
            qsizetype common = 0;
            while (common < before[j].size() && common < after[j].size() && before[j][common] == after[j][common])
                ++common;
            const QString removed = before[j].mid(common);
            if (before[i].endsWith(removed)) {
                after[i] = before[i].left(before[i].size() - removed.size()) + after[j].mid(common);
                break;
            }
        }
    }
    return after;
}

std::vector<QString> drop_common_words(const std::vector<QString>& words, bool patronymic_after)
{
    // Besides the dictionary's marks, an East Asian surname and a Latin
    // word that reads as a name part count as marked.
    const auto roles_of = [](const QString& w) {
        NameRoles r = name_roles(w);
        if (r.empty() && is_east_asian_surname(w))
            r = NameRoles(NameRoles::Surn);
        if (r.empty())
            r = latin_name_roles(w);
        return r;
    };
    // The word before a patronymic stands in the given name's slot,
    // whatever the dictionary knows of it («Мирра Львовна»).
    // A Turkic patronymic taken out of the words stands after them.
    const auto patronymic = [&words, patronymic_after](std::size_t i) {
        if (i == words.size())
            return patronymic_after;
        return i < words.size() && (name_roles(words[i]).contains(NameRoles::Patr) || has_patronymic_shape(words[i]));
    };
    const auto before_patronymic
        = [&](std::size_t i) { return i < words.size() && !is_role_word(words[i]) && patronymic(i + 1); };
    // The word before a given name and a patronymic is the surname, even a
    // common noun («Зиме Ольге Николаевне»): the finder took it as one.
    const auto before_name = [&](std::size_t i) {
        return before_patronymic(i + 1) && !patronymic(i + 1) && !patronymic(i)
            && (name_roles(words[i + 1]).contains(NameRoles::Name) || !known(words[i + 1])) && !is_role_word(words[i]);
    };
    // A common noun beside a given name alone, in the same oblique case and
    // in the singular, is the surname the finder took it for: «Бураком
    // Витольдом», «Зиме Ольге».
    const auto beside_lone_name = [&](std::size_t i) {
        if (i != 0 || words.size() != 2 || is_role_word(words[i]) || !name_roles(words[i]).empty())
            return false;
        const QString& other = words[1 - i];
        const NameRoles roles = name_roles(other);
        if (!roles.contains(NameRoles::Name) || roles.contains(NameRoles::Surn) || roles.contains(NameRoles::Patr))
            return false;
        static const int noun = Grammemes::id_of("NOUN"), sing = Grammemes::id_of("sing"),
                         name = Grammemes::id_of("Name");
        static const std::array<int, 4> cases { Grammemes::id_of("gent"), Grammemes::id_of("datv"),
            Grammemes::id_of("ablt"), Grammemes::id_of("loct") };
        const std::vector<Parse> own = morph().parse(words[i]);
        const std::vector<Parse> names = morph().parse(other);
        return std::any_of(cases.begin(), cases.end(), [&](int kase) {
            return std::any_of(own.begin(), own.end(),
                       [&](const Parse& p) { return p.tag.has(noun) && p.tag.has(sing) && p.tag.has(kase); })
                && std::any_of(names.begin(), names.end(), [&](const Parse& p) { return p.tag.has(name) && p.tag.has(kase); });
        });
    };
    std::vector<QString> marked;
    bool surname = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const QString& w = words[i];
        const NameRoles roles = roles_of(w);
        if (roles.empty() && before_patronymic(i)) {
            marked.push_back(w);
        } else if (!roles.empty()) {
            marked.push_back(w);
            surname = surname || roles.contains(NameRoles::Surn);
        } else if ((!known(w) || has_surname_shape(w)) && !is_role_word(w)) {
            // A given name the dictionary lacks («Дилноза») is no common word,
            // nor a surname it knows as one («Шелестов»).
            marked.push_back(w);
        }
    }
    if (!marked.empty() && marked.size() < words.size() && surname)
        return marked;
    // Beside name parts without a surname, a word that may be a surname
    // stays («Кривых Пётр Иванович»); role words go («Займодавец»).
    std::vector<QString> out;
    for (std::size_t i = 0; i < words.size(); ++i)
        if (const QString& w = words[i]; !roles_of(w).empty() || before_patronymic(i) || before_name(i)
            || beside_lone_name(i) || (!known(w) && !is_role_word(w))
            || (!marked.empty() && (may_be_surname(w) || (has_surname_shape(w) && !is_role_word(w)))))
            out.push_back(words[i]);
    return out.empty() ? words : out;
}

} // namespace names_detail

namespace {

// A letter standing alone between blanks or the text's ends.
bool lone_letter(const QString& text, qsizetype i)
{
    return i >= 0 && i < text.size() && text.at(i).isLetter() && (i == 0 || !text.at(i - 1).isLetter())
        && (i + 1 == text.size() || !text.at(i + 1).isLetter());
}

// The text with each run of three or more lone letters one blank apart
// written as the word they spell: «Г А Л И Е В А» is «ГАЛИЕВА». Initials,
// which have their dots, and two lone letters stay as they are.
QString spelt_words_joined(const QString& text)
{
    QString out;
    qsizetype i = 0;
    while (i < text.size()) {
        qsizetype j = i;
        while (lone_letter(text, j) && j + 2 < text.size() && text.at(j + 1) == u' ' && lone_letter(text, j + 2))
            j += 2;
        if (j - i >= 4) {
            for (qsizetype k = i; k <= j; k += 2)
                out += text.at(k);
            i = j + 1;
        } else {
            out += text.at(i);
            ++i;
        }
    }
    return out;
}

std::vector<PersonName> read_person(const QString& spelt)
{
    // A surname spelt out on a certificate reads as its word.
    const QString text = spelt.contains(u' ') ? spelt_words_joined(spelt) : spelt;
    names_detail::Tokens toks = names_detail::tokens(text);
    const std::optional<TurkicPatronymic> turkic = turkic_patronymic(text, toks.words);
    const std::vector<QString> words = names_detail::drop_common_words(toks.words, turkic.has_value());
    if (words.empty())
        return {};
    // Two initials stand for the given name and the patronymic: the words
    // are the surname («Ильиной Е.А.» is no given name Ильина).
    const bool initials_name = toks.initials.size() >= 2;
    const std::optional<QString> first_initial
        = toks.initials.empty() ? std::nullopt : std::optional<QString>(toks.initials[0]);
    const std::optional<QString> second_initial
        = toks.initials.size() < 2 ? std::nullopt : std::optional<QString>(toks.initials[1]);

    std::vector<std::vector<Parse>> readings;
    for (const QString& w : words)
        readings.push_back(morph().parse(w));
    // A common East Asian surname written first is the surname, whatever
    // the dictionary reads in it or in the words after it («Ли Мин»); but a
    // given name before a patronymic alone is that name («Ян Петрович»).
    const bool name_and_patronymic = words.size() == 2 && name_roles(words[0]).contains(NameRoles::Name)
        && name_roles(words[1]).contains(NameRoles::Patr);
    const std::optional<QString> east_asian
        = words.size() >= 2 && !name_and_patronymic ? east_asian_surname_base(words[0]) : std::nullopt;

    struct Mark {
        int id;
        double bonus;
    };
    const Mark marks[]
        = { { Grammemes::id_of("Patr"), 0.5 }, { Grammemes::id_of("Name"), 0.5 }, { Grammemes::id_of("Surn"), 0.3 } };

    std::vector<PersonName> out;
    for (const QString& gender : { kMasc, kFemn }) {
        if (turkic && turkic->gender != gender)
            continue;
        for (const QString& grammatical_case : CASES()) {
            std::optional<QString> parts[3]; // patronymic, given name, surname
            double score = 0.0;
            std::vector<bool> used(words.size(), false);
            if (turkic) {
                parts[0] = turkic->text;
                score += 1.0 + marks[0].bonus;
            }
            if (east_asian) {
                parts[2] = *east_asian;
                used[0] = true;
                score += 0.5 + marks[2].bonus;
            }
            int patr_word = -1;
            for (int m = 0; m < 3; ++m) {
                if ((m == 0 && turkic) || (m < 2 && initials_name) || (m == 2 && east_asian))
                    continue;
                int winner = -1;
                double best = 0.0;
                const Parse* winner_reading = nullptr;
                for (std::size_t i = 0; i < words.size(); ++i) {
                    if (used[i])
                        continue;
                    const auto hits = matching(readings[i], marks[m].id, grammatical_case, gender);
                    if (hits.empty())
                        continue;
                    double weight = hits[0]->score;
                    for (const Parse* h : hits)
                        weight = std::max(weight, h->score);
                    if (winner < 0 || weight > best) {
                        winner = static_cast<int>(i);
                        best = weight;
                        winner_reading = hits[0];
                    }
                }
                if (winner < 0)
                    continue;
                used[static_cast<std::size_t>(winner)] = true;
                if (m == 0)
                    patr_word = winner;
                parts[m] = nominative(*winner_reading, gender, words[static_cast<std::size_t>(winner)]);
                score += best + marks[m].bonus;
            }
            // The word right before the patronymic that no mark took is the
            // given name («Мирра Львовна», «Шелестов Мирру Львовну»); before
            // a Turkic one, the last of the words, a surname before it
            // («Гасанли Лиана Ариф кызы»).
            const int before_patr = turkic && words.size() >= 2 ? static_cast<int>(words.size()) : patr_word;
            if (!parts[1] && before_patr > 0 && !initials_name && !used[static_cast<std::size_t>(before_patr - 1)]) {
                used[static_cast<std::size_t>(before_patr - 1)] = true;
                parts[1]
                    = unknown_name_nominative(words[static_cast<std::size_t>(before_patr - 1)], gender, grammatical_case);
                score -= 0.2;
            }
            std::vector<std::size_t> left;
            for (std::size_t i = 0; i < words.size(); ++i)
                if (!used[i])
                    left.push_back(i);
            if (left.size() == 1 && !parts[2]) {
                bool fits = true;
                parts[2] = leftover_nominative(words[left[0]], readings[left[0]], gender, grammatical_case, &fits);
                // A known word no reading of this case and gender takes is
                // read better in another.
                score -= fits ? 0.2 : 0.5;
            } else if (left.size() == 1 && !parts[1] && !initials_name
                && (parts[0] || east_asian || !known(words[left[0]]))) {
                // A given name the dictionary lacks beside a surname and a
                // patronymic: «Юсупова Дилноза Рустамовна».
                parts[1] = words[left[0]];
                score -= 0.2;
            } else if (!left.empty()) {
                continue;
            }
            if (grammatical_case != QLatin1String("nomn"))
                score -= 0.05;
            PersonName p;
            p.surname = parts[2];
            p.name = parts[1];
            p.patronymic = parts[0];
            p.name_initial = parts[1] ? std::nullopt : first_initial;
            p.patr_initial = parts[0] ? std::nullopt : second_initial;
            p.gender = gender;
            p.case_ = grammatical_case;
            p.score = score;
            out.push_back(std::move(p));
        }
    }
    if (out.empty()) {
        // No reading: every word stays, so that restoring loses none
        // («Ван Лэй», «Ivan Petrov»).
        PersonName p;
        QStringList all;
        for (const QString& w : words)
            all << w;
        p.surname = all.join(QLatin1Char(' '));
        p.name_initial = first_initial;
        p.patr_initial = second_initial;
        out.push_back(std::move(p));
    }
    // A common East Asian surname alone may stand for the surname of a
    // person named in full («Ли» after «Ли Виктор Андреевич») where the
    // dictionary reads it as a given name: the surname's readings come last.
    if (words.size() == 1 && !turkic)
        if (const auto base = east_asian_surname_base(words[0]))
            for (const QString& gender : { kMasc, kFemn }) {
                if (std::any_of(out.begin(), out.end(),
                        [&](const PersonName& p) { return p.gender == gender && p.surname == base; }))
                    continue;
                PersonName p;
                p.surname = base;
                p.name_initial = first_initial;
                p.patr_initial = second_initial;
                p.gender = gender;
                p.case_ = QStringLiteral("nomn");
                p.score = -1.0;
                out.push_back(std::move(p));
            }
    std::stable_sort(
        out.begin(), out.end(), [](const PersonName& a, const PersonName& b) { return a.score > b.score; });
    return out;
}

} // namespace

// A mention is read again at every place it occurs and by every finder that
// tries it; the readings depend on its text alone.
std::shared_ptr<const std::vector<PersonName>> readings_of(const QString& text)
{
    using Readings = std::shared_ptr<const std::vector<PersonName>>;
    struct Use;
    return platform::thread_object<RecentAnswers<Readings, Use>>().get(text, [&text] {
        static LruMemo<QString, Readings> memo(20000);
        return memo.get(
            text, [](const QString& t) { return std::make_shared<const std::vector<PersonName>>(read_person(t)); });
    });
}

std::vector<PersonName> parse_person(const QString& text)
{
    return *readings_of(text);
}

} // namespace verdolina::anon
