/*
 * Turns found values into comparison keys, compares and merges the entities built on them, and
 * writes and reads their bracketed placeholders. normalize reduces a value by rules that depend on
 * its category, and same_value compares the stored results, with a second chance for persons.
 * merge_from calls normalize again when a merge changes a person's displayed name, so that norm
 * keeps in step with canonical. Entity::placeholder writes the form PLACEHOLDER_RE reads, and
 * hidden_parts takes a match of that pattern, so these three must change together.
 */
#include "anon/entity.h"

#include <QSet>
#include <algorithm>
#include <vector>

#include "anon/detectors.h"
#include "util/text.h"

namespace verdolina::anon {

const util::Regex& PLACEHOLDER_RE()
{
    // The role may not hold brackets, parentheses or a bar, since those delimit the parts; the
    // case mark is exactly two lower-case Cyrillic letters.
    static const util::Regex re(QStringLiteral(
        "\\[(?P<cat>[A-ZА-ЯЁ]+)_(?P<n>\\d+)(?:\\s*\\((?P<role>[^()\\[\\]|]*)\\))?(?:\\|(?P<case>[а-я]{2}))?\\]"));
    return re;
}

const QStringList& CASE_ROLES()
{
    static const QStringList roles { QStringLiteral("Истец"), QStringLiteral("Ответчик"), QStringLiteral("Третье лицо"),
        QStringLiteral("Заявитель"), QStringLiteral("Заинтересованное лицо") };
    return roles;
}

const QStringList& CRIMINAL_CASE_ROLES()
{
    static const QStringList roles { QStringLiteral("Подозреваемый"), QStringLiteral("Обвиняемый"),
        QStringLiteral("Подсудимый"), QStringLiteral("Осуждённый"), QStringLiteral("Потерпевший"),
        QStringLiteral("Гражданский истец"), QStringLiteral("Гражданский ответчик"), QStringLiteral("Защитник"),
        QStringLiteral("Следователь"), QStringLiteral("Дознаватель"), QStringLiteral("Государственный обвинитель"),
        QStringLiteral("Свидетель") };
    return roles;
}

bool is_case_role(const QString& role)
{
    // Built once from both lists, so a role added to either is recognised here too. Entries are
    // lower-cased because the lookup lower-cases its argument.
    static const QSet<QString> words = [] {
        QSet<QString> out;
        for (const QStringList* list : { &CASE_ROLES(), &CRIMINAL_CASE_ROLES() })
            for (const QString& r : *list)
                out.insert(util::lower(r));
        return out;
    }();
    return words.contains(util::lower(util::strip(role)));
}

// Without a role, or with a blank or known one, the whole match is one range. Any other role text
// is left out of the ranges: «[ФИО_1 (Директор)]» at offset 0 gives [0, 8) and [16, 18), leaving
// the word between them.
std::vector<std::pair<qsizetype, qsizetype>> hidden_parts(const util::RegexMatch& m)
{
    const QString role = QStringLiteral("role");
    if (!m.matched(role) || util::strip(m.group(role)).isEmpty() || is_case_role(m.group(role)))
        return { { m.start(), m.end() } };
    return { { m.start(), m.start(role) }, { m.end(role), m.end() } };
}

namespace {

// Requisites compared by their digits and Latin capitals only.
bool is_code_category(const QString& c)
{
    // Number plates stay out of this set: the filter in normalize would drop their Cyrillic
    // letters.
    static const QSet<QString> codes{
        QStringLiteral("ИНН"),  QStringLiteral("ОГРН"),    QStringLiteral("КПП"),
        QStringLiteral("ОКПО"), QStringLiteral("СНИЛС"),   QStringLiteral("ПАСПОРТ"),
        QStringLiteral("ПОДРАЗДЕЛЕНИЕ"), QStringLiteral("СЧЁТ"), QStringLiteral("БИК"),
        QStringLiteral("КАРТА"), QStringLiteral("ТЕЛ"),   QStringLiteral("КАДАСТР"),
    };
    return codes.contains(c);
}

// Lower case with ё folded into е.
QString fold(const QString& s)
{
    // Lowering first lets one replacement cover Ё as well.
    QString out = util::lower(s);
    out.replace(QChar(0x0451), QChar(0x0435));
    return out;
}

QString squeeze(const QString& s, const util::Regex& runs) { return util::strip(runs.sub(s, QStringLiteral(" "))); }

// Code-point order, which QString's own comparison gives only inside the BMP.
bool code_point_less(const QString& a, const QString& b)
{
    // In UTF-16 a surrogate pair sorts below U+E000 to U+FFFF, although its code point is higher.
    const auto ua = a.toUcs4();
    const auto ub = b.toUcs4();
    return std::lexicographical_compare(ua.begin(), ua.end(), ub.begin(), ub.end());
}

}  // namespace

QString normalize(const QString& category, const QString& value)
{
    // A value broken across lines is the value written on one.
    const std::optional<JoinedText> joined = join_broken_words(value);
    const QString v = util::strip(joined ? joined->text : value);
    if (is_code_category(category)) {
        static const util::Regex not_code(QStringLiteral("[^\\dA-Z]"));
        // Upper-casing comes first so that lower-case Latin letters survive the filter. «8 (900)
        // 000-00-00» becomes 89000000000 and then 79000000000, the same key as with +7; a
        // ten-digit number gets no prefix.
        QString out = not_code.sub(util::upper(v), QString());
        // +7 and 8 before ten digits are one trunk prefix.
        if (category == QStringLiteral("ТЕЛ") && out.size() == 11 && (out[0] == u'7' || out[0] == u'8'))
            out[0] = u'7';
        return out;
    }
    if (category == QStringLiteral("ОРГ")) {
        static const util::Regex spaces(QStringLiteral("\\s+"));
        // Only the first quoted name counts, so «ООО "Ромашка"» gives «ромашка»; without quotes
        // the whole value is used.
        const auto m = QUOTED_NAME_RE().search(v);
        return fold(squeeze(m ? m->group(1) : v, spaces));
    }
    if (category == QStringLiteral("ГОСНОМЕР") || category == QStringLiteral("VIN")) {
        static const util::Regex space(QStringLiteral("\\s"));
        return space.sub(util::upper(v), QString());
    }
    // Punctuation and spacing do not distinguish values: «ул. Ленина, д. 5» becomes «ул ленина д
    // 5».
    static const util::Regex separators(QStringLiteral("[\\s,.;:]+"));
    return fold(squeeze(v, separators));
}

QString Entity::placeholder(const QString& case_mark, bool with_role) const
{
    QString out = QStringLiteral("[") + key;
    if (with_role && role && !role->isEmpty())
        out += QStringLiteral(" (") + *role + QStringLiteral(")");
    if (!case_mark.isEmpty())
        out += QStringLiteral("|") + case_mark;
    return out + QStringLiteral("]");
}

std::string Entity::to_json() const
{
    // Sorting makes equal sets of variants serialise identically, whatever order the container
    // yields.
    std::vector<QString> sorted(variants.begin(), variants.end());
    std::sort(sorted.begin(), sorted.end(), code_point_less);
    util::Json forms = util::Json::array();
    for (const QString& v : sorted)
        forms.push_back(util::u8(v));
    util::Json j = util::Json::object();
    j["canonical"] = util::u8(canonical);
    j["norm"] = util::u8(norm);
    j["variants"] = std::move(forms);
    j["person"] = person ? person->to_dict() : util::Json(nullptr);
    return util::dumps(j, util::JsonStyle::Compact);
}

bool Entity::same_value(const Entity& other) const
{
    if (category != other.category)
        return false;
    if (norm == other.norm)
        return true;
    // Persons with different norms can still match, but only when both carry a parsed person.
    return category == QStringLiteral("ФИО") && person && other.person && person->compatible(*other.person);
}

void Entity::merge_from(const Entity& other)
{
    variants.insert(other.variants.begin(), other.variants.end());
    if (person && other.person) {
        // The display is compared around the merge so that canonical and norm stay untouched when
        // it adds nothing visible.
        const QString before = person->display();
        person->merge(*other.person);
        const QString after = person->display();
        if (after != before) {
            canonical = after;
            norm = normalize(QStringLiteral("ФИО"), after);
        }
    } else if (category == QStringLiteral("ОРГ")
               && util::code_points(other.canonical) > util::code_points(canonical)) {
        // The longer spelling wins; on a tie the present one stays.
        canonical = other.canonical;
    }
    // A role marked role_dirty is kept; otherwise the other entity's role replaces it, even when
    // that one is unset.
    if (!role_dirty)
        role = other.role;
}

}  // namespace verdolina::anon
