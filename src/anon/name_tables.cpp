/*
 * Keeps what is known of one person's name in parts that may be missing, judges whether two such
 * records can be one person, and supplies the case tables and token patterns for reading names. An
 * absent and an empty part count alike in the is_set tests that choose which parts are compared,
 * shown or filled in. Comparison and display both take initials through initial_of, so a written
 * initial and one cut from a full word are interchangeable. The tables and patterns are built on
 * the first call and handed out by reference, which stays valid until the program's statics are
 * destroyed.
 */
#include "anon/name_tables.h"

#include "anon/regex_dialect.h"
#include "util/text.h"

#include <QChar>

namespace verdolina::anon {

namespace {

bool is_set(const std::optional<QString>& v)
{
    // A true result also proves the optional holds a value, which the dereferences after it rely
    // on.
    return v.has_value() && !v->isEmpty();
}

// The first letter of `word` in upper case, or none for an unset word.
std::optional<QString> initial_of(const std::optional<QString>& initial, const std::optional<QString>& word)
{
    // A written initial wins and is returned as stored; only a letter cut from the word is
    // upper-cased, so a stored «и» would differ from the «И» of «Иван».
    if (is_set(initial))
        return initial;
    // Counting code points instead of QChars keeps a surrogate pair whole.
    if (is_set(word))
        return util::upper(util::left_code_points(*word, 1));
    return std::nullopt;
}

void fill(std::optional<QString>& mine, const std::optional<QString>& theirs)
{
    if (!is_set(mine) && is_set(theirs))
        mine = theirs;
}

// Paired by index with the `fields` arrays of to_dict and from_dict: a reordering here must be
// made in both, or values land under the wrong key.
const char* const DICT_KEYS[] = { "surname", "name", "patronymic", "name_initial", "patr_initial", "gender" };

} // namespace

std::optional<QString> PersonName::n_init() const
{
    return initial_of(name_initial, name);
}

std::optional<QString> PersonName::p_init() const
{
    return initial_of(patr_initial, patronymic);
}

std::optional<QString> PersonName::norm_surname() const
{
    if (!is_set(surname))
        return std::nullopt;
    // Lowering comes first, so that «Ё» has become «ё» when the replacement runs: «СЕМЁНОВ» and
    // «Семенов» both give «семенов».
    return util::lower(*surname).replace(u'ё', u'е');
}

QString PersonName::display() const
{
    QStringList parts;
    if (is_set(surname) && is_set(name)) {
        for (const auto* f : { &surname, &name, &patronymic })
            if (is_set(*f))
                parts.append(**f);
        return parts.join(u' ');
    }
    if (is_set(surname)) {
        QString initials;
        for (const auto& i : { n_init(), p_init() })
            if (is_set(i))
                initials += *i + u'.';
        // With neither initial known the joined text ends in a blank, which strip removes.
        return util::strip(*surname + u' ' + initials);
    }
    for (const auto* f : { &name, &patronymic })
        if (is_set(*f))
            parts.append(**f);
    return parts.join(u' ');
}

util::Json PersonName::to_dict() const
{
    util::Json out = util::Json::object();
    const std::optional<QString>* fields[] = { &surname, &name, &patronymic, &name_initial, &patr_initial, &gender };
    // Tests presence, not is_set: an empty string is written as "" and only an absent part as
    // null.
    for (std::size_t i = 0; i < std::size(fields); ++i)
        out[DICT_KEYS[i]] = fields[i]->has_value() ? util::Json(util::u8(**fields[i])) : util::Json(nullptr);
    return out;
}

PersonName PersonName::from_dict(const util::Json& map)
{
    PersonName p;
    std::optional<QString>* fields[]
        = { &p.surname, &p.name, &p.patronymic, &p.name_initial, &p.patr_initial, &p.gender };
    for (std::size_t i = 0; i < std::size(fields); ++i) {
        if (!map.is_object())
            break;
        const auto it = map.find(DICT_KEYS[i]);
        // The nulls that to_dict writes are not strings, so those parts stay absent when read
        // back.
        if (it != map.end() && it->is_string())
            *fields[i] = util::qs(it->get<std::string>());
    }
    return p;
}

bool PersonName::compatible(const PersonName& other) const
{
    if (!is_set(surname) || !is_set(other.surname)) {
        // A patronymic met alone (a form's cell of its own) is the one met
        // alone before, or every mention would be a person of its own.
        if (!is_set(surname) && !is_set(other.surname) && !is_set(name) && !is_set(other.name))
            return is_set(patronymic) && patronymic == other.patronymic;
        // With a surname on one side at most, initials and gender are not consulted: «Иванов Иван»
        // matches a lone «Иван», while «Иван Петрович» does not.
        return is_set(name) && is_set(other.name) && *name == *other.name && patronymic == other.patronymic;
    }
    // Most pairs compared have the surname as written in common: no need to
    // fold it then.
    if (*surname != *other.surname && norm_surname() != other.norm_surname())
        return false;
    // Two values conflict only when both are known.
    auto conflict = [](const std::optional<QString>& a, const std::optional<QString>& b) {
        return is_set(a) && is_set(b) && *a != *b;
    };
    // Initials, written or taken from the name part, made only when both
    // sides have one and the parts differ: the dictionary compares often.
    auto initials_conflict = [](const std::optional<QString>& ai, const std::optional<QString>& aw,
                                 const std::optional<QString>& bi, const std::optional<QString>& bw) {
        // An initial unknown on either side is no conflict, so «Иванов» goes with «Иванов И.».
        // Past this test both initial_of calls below return a value.
        if (!(is_set(ai) || is_set(aw)) || !(is_set(bi) || is_set(bw)))
            return false;
        // With no written initial on either side, the test above has proved both words set, so
        // both can be dereferenced.
        if (!is_set(ai) && !is_set(bi) && *aw == *bw)
            return false;
        return *initial_of(ai, aw) != *initial_of(bi, bw);
    };
    return !conflict(gender, other.gender) && !initials_conflict(name_initial, name, other.name_initial, other.name)
        && !initials_conflict(patr_initial, patronymic, other.patr_initial, other.patronymic);
}

// Does not ask compatible() itself; `case_`, `score` and `extra` stay this record's own.
void PersonName::merge(const PersonName& other)
{
    fill(surname, other.surname);
    fill(name, other.name);
    fill(patronymic, other.patronymic);
    fill(name_initial, other.name_initial);
    fill(patr_initial, other.patr_initial);
    fill(gender, other.gender);
}

const std::array<QString, 6>& CASES()
{
    static const std::array<QString, 6> cases { QStringLiteral("nomn"), QStringLiteral("gent"), QStringLiteral("datv"),
        QStringLiteral("accs"), QStringLiteral("ablt"), QStringLiteral("loct") };
    return cases;
}

// "nomn" is present with an empty value, so a lookup can tell a case without a mark from an
// unknown one. The way back is not symmetric: RU_TO_CASE() takes «им» to "nomn", which gives no
// mark here.
const std::map<QString, std::optional<QString>>& CASE_TO_RU()
{
    static const std::map<QString, std::optional<QString>> map {
        { QStringLiteral("nomn"), std::nullopt },
        { QStringLiteral("gent"), QStringLiteral("рд") },
        { QStringLiteral("datv"), QStringLiteral("дт") },
        { QStringLiteral("accs"), QStringLiteral("вн") },
        { QStringLiteral("ablt"), QStringLiteral("тв") },
        { QStringLiteral("loct"), QStringLiteral("пр") },
    };
    return map;
}

const std::map<QString, QString>& RU_TO_CASE()
{
    static const std::map<QString, QString> map {
        { QStringLiteral("им"), QStringLiteral("nomn") },
        { QStringLiteral("рд"), QStringLiteral("gent") },
        { QStringLiteral("дт"), QStringLiteral("datv") },
        { QStringLiteral("вн"), QStringLiteral("accs") },
        { QStringLiteral("тв"), QStringLiteral("ablt") },
        { QStringLiteral("пр"), QStringLiteral("loct") },
    };
    return map;
}

const std::array<QString, 3>& ROLES()
{
    static const std::array<QString, 3> roles { QStringLiteral("Surn"), QStringLiteral("Name"),
        QStringLiteral("Patr") };
    return roles;
}

bool Tok::cap_elsewhere() const
{
    if (text.isEmpty())
        return false;
    // The first code point, read in place.
    const char16_t c = text.at(0).unicode();
    // Capitals fill 0x400 to 0x42F and small letters 0x430 to 0x45F: «Ё» (0x401) gives true, «ё»
    // (0x451) false.
    if (c >= 0x400 && c <= 0x45F)
        return c < 0x430;
    if (QChar::isHighSurrogate(c) && text.size() > 1 && QChar::isLowSurrogate(text.at(1).unicode()))
        return QChar::isUpper(QChar::surrogateToUcs4(c, text.at(1).unicode()));
    return QChar::isUpper(static_cast<char32_t>(c));
}

// The lookahead confines \p{Lu} to Latin letters with diacritics, and the ranges leave out the
// signs × and ÷. A lone capital matches too, so «И.» is a token; in «Анна-Мария-Роза» the match
// ends after «Мария».
const util::Regex& TOKEN_RE()
{
    static const util::Regex re = compile_pattern(QStringLiteral(
        R"((?:[А-ЯЁA-Z]|(?=[\x{c0}-\x{24f}])\p{Lu})[А-ЯЁA-Zа-яёa-z\x{c0}-\x{d6}\x{d8}-\x{f6}\x{f8}-\x{24f}]*(?:-(?:[А-ЯЁA-Z]|(?=[\x{c0}-\x{24f}])\p{Lu})?[А-ЯЁA-Zа-яёa-z\x{c0}-\x{d6}\x{d8}-\x{f6}\x{f8}-\x{24f}]+)?\.?)"));
    return re;
}

// The group "init" is tried first, or "word" would take the letter and leave the dot. After an
// initial and a blank, the letters А, В, И, К, О, С, У, Я, which are also Russian words, count as
// initials without a dot only before a line's end or one of | , ; ). So in «И. В суде» the «В» is
// a word, and in «И. В, » an initial.
const util::Regex& SPAN_TOKEN_RE()
{
    static const util::Regex re = compile_pattern(QStringLiteral(
        R"((?P<init>(?<![А-ЯЁа-яёA-Za-z\x{c0}-\x{d6}\x{d8}-\x{f6}\x{f8}-\x{24f}\d])[А-ЯЁ]\.|(?<=(?<![А-ЯЁа-яёA-Za-z\x{c0}-\x{d6}\x{d8}-\x{f6}\x{f8}-\x{24f}])[А-ЯЁ]\.)[А-ЯЁ](?![\p{L}\p{N}.])|(?<=(?<![А-ЯЁа-яёA-Za-z\x{c0}-\x{d6}\x{d8}-\x{f6}\x{f8}-\x{24f}])[А-ЯЁ]\. )(?:[БГДЕЁЖЗЙЛМНПРТФХЦЧШЩЪЫЬЭЮ](?![\p{L}\p{N}.])|[АВИКОСУЯ](?=[ \t]*(?:$|[\r\n|,;)]))))|(?P<word>[А-ЯЁA-Zа-яёa-z\x{c0}-\x{d6}\x{d8}-\x{f6}\x{f8}-\x{24f}]+(?:-[А-ЯЁA-Zа-яёa-z\x{c0}-\x{d6}\x{d8}-\x{f6}\x{f8}-\x{24f}]+)*))"));
    return re;
}

// Line breaks are not in the set, so a gap never joins two lines.
const util::Regex& HGAP_RE()
{
    static const util::Regex re = compile_pattern(QStringLiteral(R"([ \t\u00a0]+)"));
    return re;
}

// Matches the empty string as well, so a match does not prove that a blank is there.
const util::Regex& HGAP0_RE()
{
    static const util::Regex re = compile_pattern(QStringLiteral(R"([ \t\u00a0]*)"));
    return re;
}

} // namespace verdolina::anon
