#include "anon/spans.h"

#include "anon/regex_dialect.h"
#include "util/text.h"

#include <QChar>
#include <algorithm>
#include <numeric>
#include <set>
#include <utility>

namespace verdolina::anon {

namespace {

// (base, -length): the smaller pair wins.
std::pair<int, qsizetype> priority(const Span& span)
{
    const QString& src = span.source;
    int base = 90;
    if (src.startsWith(QLatin1String("manual")))
        base = -10;
    else if (src == QLatin1String("regex:org"))
        base = 50;
    else if (src == QLatin1String("regex:addr"))
        base = 60;
    else if (src == QLatin1String("regex:case"))
        base = 70;
    else if (src.startsWith(QLatin1String("regex:"))) {
        // The detector's index, up to the next colon. Every source made here
        // carries one; a source without a number ranks with the unknown ones.
        bool ok = false;
        const int n = src.section(u':', 1, 1).toInt(&ok);
        base = ok ? n : 90;
    } else if (src == QLatin1String("known"))
        base = 80;
    else if (src == QLatin1String("rule"))
        base = 85;
    return { base, span.start - span.end };
}

// The spans chosen so far, pairwise non-overlapping, ordered by (start, end).
// Being disjoint, only the nearest neighbours of a candidate can overlap it,
// so each test is logarithmic instead of a pass over everything chosen.
class Chosen {
public:
    bool overlaps(const Span& c) const
    {
        for (const Span* s : odd_)
            if (s->overlaps(c))
                return true;
        if (c.end < c.start)
            return std::any_of(set_.begin(), set_.end(), [&](const Item& i) { return i.second->overlaps(c); });
        auto it = set_.lower_bound(Item { { c.start, c.start }, nullptr });
        // Spans starting inside the candidate: the first that does not merely
        // sit empty at its start overlaps it.
        for (auto j = it; j != set_.end() && j->second->start < c.end; ++j)
            if (j->second->overlaps(c))
                return true;
        // The span starting last before it has the largest end of those.
        return it != set_.begin() && std::prev(it)->second->overlaps(c);
    }

    void add(const Span& s)
    {
        if (s.end < s.start)
            odd_.push_back(&s);
        else
            set_.insert(Item { { s.start, s.end }, &s });
    }

private:
    using Item = std::pair<std::pair<qsizetype, qsizetype>, const Span*>;
    struct Less {
        bool operator()(const Item& a, const Item& b) const { return a.first < b.first; }
    };
    std::multiset<Item, Less> set_;
    std::vector<const Span*> odd_; // end before start: compared with everything
};

} // namespace

std::vector<Span> resolve_overlaps(const std::vector<Span>& spans)
{
    std::vector<std::size_t> order(spans.size());
    std::iota(order.begin(), order.end(), std::size_t { 0 });
    std::vector<std::pair<int, qsizetype>> prio;
    prio.reserve(spans.size());
    for (const auto& s : spans)
        prio.push_back(priority(s));
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return prio[a] < prio[b]; });

    std::vector<const Span*> kept;
    // Spans of a text of ordinary length: the characters the chosen ones
    // cover, marked one by one, answer each test without a search. Empty or
    // reversed spans and far offsets take the ordered set.
    qsizetype reach = 0;
    bool plain = true;
    for (const auto& s : spans) {
        plain = plain && s.start >= 0 && s.end > s.start;
        reach = std::max(reach, s.end);
    }
    if (plain && reach <= (qsizetype { 1 } << 26)) {
        std::vector<char> covered(static_cast<std::size_t>(reach), 0);
        for (std::size_t i : order) {
            const Span& s = spans[i];
            const auto from = covered.begin() + s.start, to = covered.begin() + s.end;
            if (std::find(from, to, char { 1 }) != to)
                continue;
            std::fill(from, to, char { 1 });
            kept.push_back(&s);
        }
    } else {
        Chosen chosen;
        for (std::size_t i : order) {
            const Span& s = spans[i];
            if (chosen.overlaps(s))
                continue;
            chosen.add(s);
            kept.push_back(&s);
        }
    }
    std::stable_sort(kept.begin(), kept.end(), [](const Span* a, const Span* b) { return a->start < b->start; });
    std::vector<Span> out;
    out.reserve(kept.size());
    for (const Span* s : kept)
        out.push_back(*s);
    return out;
}

const QSet<QString>& GENERIC_WORDS()
{
    static const QSet<QString> words {
        QStringLiteral("апеллянт"),
        QStringLiteral("арендатор"),
        QStringLiteral("арендодатель"),
        QStringLiteral("взыскатель"),
        QStringLiteral("доверитель"),
        QStringLiteral("должник"),
        QStringLiteral("должника"),
        QStringLiteral("заемщик"),
        QStringLiteral("заёмщик"),
        QStringLiteral("займодавец"),
        QStringLiteral("заказчик"),
        QStringLiteral("заявитель"),
        QStringLiteral("заявителя"),
        QStringLiteral("исполнитель"),
        QStringLiteral("истец"),
        QStringLiteral("истца"),
        QStringLiteral("истцом"),
        QStringLiteral("истцу"),
        QStringLiteral("кредитор"),
        QStringLiteral("кредитора"),
        QStringLiteral("лица"),
        QStringLiteral("лицо"),
        QStringLiteral("ответчик"),
        QStringLiteral("ответчика"),
        QStringLiteral("ответчиком"),
        QStringLiteral("ответчику"),
        QStringLiteral("подрядчик"),
        QStringLiteral("покупатель"),
        QStringLiteral("покупателя"),
        QStringLiteral("поставщик"),
        QStringLiteral("потребитель"),
        QStringLiteral("представитель"),
        QStringLiteral("продавец"),
        QStringLiteral("продавца"),
        QStringLiteral("сторона"),
        QStringLiteral("стороны"),
        QStringLiteral("суд"),
        QStringLiteral("судья"),
        QStringLiteral("третье"),
        QStringLiteral("третьи"),
    };
    return words;
}

bool is_generic(const QString& text)
{
    QString t = util::lower(util::strip(text));
    while (t.endsWith(u'.') || t.endsWith(u','))
        t.chop(1);
    return GENERIC_WORDS().contains(t);
}

namespace {

const util::Regex& law_abbr_re()
{
    static const util::Regex re = compile_pattern(QStringLiteral(
        R"(^(?:ГК|НК|ТК|ЖК|ЗК|СК|УК|АПК|ГПК|КАС|КоАП|УПК|БК|ФЗ|ФКЗ|ВС|КС|ЕГРЮЛ|ЕГРИП|ЕГРН)(?:\s*РФ)?$)"));
    return re;
}

const util::Regex& public_body_re()
{
    static const util::Regex re = compile_pattern(
        QStringLiteral(
            R"(суд|прокурат|министерств|минфин|минюст|фнс|инспекци|служб|управлени|фссп|приставов|)"
            R"(роспотребнадзор|росреестр|полици|мвд|гибдд|гиббд|овд|умвд|гу мвд|администраци|)"
            R"(правительств|пенсионн|сфр|фсс|фас|банк росс|центральн\w* банк|цб рф|)"
            R"(государственн\w* дум|совет федерации|президент|муниципальн\w* образовани|)"
            R"(нотариальн\w* палат|адвокатск\w* палат|госинспекци|следствен|ск росс|роскомнадзор|)"
            R"(кодекс|закон|\bрф\b|российской федерации|российская федерация|)"
            // Ministries, services and the registers and units of the police, by their short names.
            R"(\bмин(?:труд|здрав|обр|эконом|пром|природ|транс|строй|сельхоз|просвещ|культ|цифр|спорт|)"
            R"(энерго|вост|имуществ|соцразв|оборон)|\b(?:мчс|фсб|фсин|уфсин|фмс|уфмс|оуфмс|офмс|гувм|увм|оувм|овм|загс|пфр|)"
            R"(фомс|кусп|экц|эксперт\w*-криминалист\w*|оуур|оур|пдн|оэбипк)\b|)"
            // State committees' and services' short names: «Госкомстата России»,
            // «Ростехнадзор», «Госжилинспекции», «Росгвардии», «Госуслуг».
            R"((?<![\wА-Яа-яЁё])(?:госком|соцфонд|(?:гос|рос)[а-яё]{0,12}?(?:надзор|инспекци|стат(?![а-яё]{3})|реестр|)"
            R"(труд(?![а-яё]{3})|патент|гвард|имуществ|архив|авиаци|стандарт|рыболовств|аккредитаци|казначейств|)"
            R"(морречфлот|лесхоз|недр|водресурс|услуг|дум)))"),
        true);
    return re;
}

// At least one cased letter and none in lower or title case.
bool is_upper_case(const QString& t)
{
    bool cased = false;
    for (char32_t c : t.toUcs4()) {
        if (QChar::isLower(c) || QChar::isTitleCase(c))
            return false;
        cased = cased || QChar::isUpper(c);
    }
    return cased;
}

} // namespace

bool is_public_body(const QString& text)
{
    const QString t = matchable(util::strip(text));
    if (law_abbr_re().contains(t))
        return true;
    if (util::code_points(t) <= 3 && is_upper_case(t) && !QUOTED_NAME_RE().contains(t))
        return true;
    return public_body_re().contains(t);
}

namespace {

// The forms of state and municipal institutions («ГБУЗ», «МАДОУ», «ФГБОУ ВО»),
// or, without a form, a numbered hospital, school or kindergarten and a
// central district hospital.
const util::Regex& institution_re()
{
    static const util::Regex re = compile_pattern(
        QStringLiteral(R"(^(?:Ф?Г[БАК]У\w{0,4}|М[БАК]У\w{0,4}|Ф?[МГ][БАК]?(?:Д|П)?ОУ\w{0,3}|ФКУ|[ОК]ГБУЗ|БУЗ|ГУЗ|МУЗ))"
                       R"((?![\wА-Яа-яЁё])|)"
                       R"((?i:(?:город|район|област|краев|республиканск|центральн)\w*+\s+(?:\w+\s+){0,2})"
                       R"((?:больниц|поликлиник)\w*+\s*№)|)"
                       R"((?<![\wА-Яа-яЁё])(?:СОШ|ЦРБ|ЦГБ)(?![\wА-Яа-яЁё])|)"
                       R"((?i:(?:школ\w*+|гимнази\w*+|детск\w*+\s+сад\w*+)\s*№))"),
        false);
    return re;
}

// A word that names a bank, alone or ending a word, in any case: «банк»,
// «Сбербанка», «Альфа-Банк», «Raiffeisenbank»; never «банкротства».
const util::Regex& bank_word_re()
{
    static const util::Regex re
        = compile_pattern(QStringLiteral(R"((?:банк(?:а|у|ом|е|и|ов|ам|ами|ах)?|bank)(?![\wА-Яа-яЁё]))"), true);
    return re;
}

// The names of payment systems, which a card bears: no parties.
bool names_payment_system(const QString& name)
{
    static const util::Regex re = compile_pattern(
        QStringLiteral(R"(^(?:visa|master\s?card|maestro|мир|union\s?pay|jcb|american\s+express|amex|diners\s+club|)"
                       R"(нспк|мастеркард|виза)(?:\s+(?:inc|international|incorporated|worldwide)\.?)*$)"),
        true);
    return re.contains(name);
}

// A party's label just before the organisation, or «между» and a claim
// «к» it anywhere in the clause before it.
const util::Regex& party_before_re()
{
    static const util::Regex re = compile_pattern(
        QStringLiteral(R"((?<![\wА-Яа-яЁё])(?:(?:истц\w*|истец|ответчик\w*|заявител\w*|взыскател\w*|должник\w*|)"
                       R"(кредитор\w*|третье\s+лицо|третьего\s+лица)\s*[:—\-]?\s*$|между(?![\wА-Яа-яЁё])|)"
                       R"(иск\w*\s+к(?![\wА-Яа-яЁё])))"),
        true);
    return re;
}

} // namespace

bool acts_as_public_body(const QString& text, qsizetype start, qsizetype end)
{
    const QString value = matchable(text.mid(start, end - start));
    // The clause before: back to the last sentence or line end, 120 characters at most.
    qsizetype from = start;
    while (from > 0 && start - from < 120 && !QStringLiteral(".;\n").contains(text.at(from - 1)))
        --from;
    const QString before = matchable(text.mid(from, start - from));
    // A name inside the quotes of its legal form reads from before the form,
    // and the words of an institution's form («ГБУЗ НСО «ГНОКБ»») with it.
    QString lead = before;
    while (!lead.isEmpty() && (lead.back().isSpace() || QStringLiteral("«\"“„").contains(lead.back())))
        lead.chop(1);
    qsizetype form = lead.size();
    for (int words = 0; words < 2; ++words) {
        qsizetype k = form;
        while (k > 0 && lead.at(k - 1).isUpper())
            --k;
        if (k == form || form - k > 5 || (k > 0 && lead.at(k - 1).isLetter()))
            break;
        form = k;
        while (form > 0 && lead.at(form - 1) == u' ')
            --form;
    }
    const QString forms = util::strip(lead.mid(form));
    lead.truncate(form);
    // A bank or a payment system is in clear wherever it is named, a party
    // too: no bank's name is anyone's personal data, nor the name after the
    // word «банк» («в банке «Открытие»»).
    static const util::Regex bank_before
        = compile_pattern(QStringLiteral(R"((?<![\wА-Яа-яЁё])(?:банк(?:а|у|ом|е|и)?|bank)\s*$)"), true);
    const auto quoted = QUOTED_NAME_RE().search(value);
    if (bank_word_re().contains(value) || names_payment_system(util::strip(quoted ? quoted->group(1) : value))
        || (forms.isEmpty() && bank_before.contains(lead)))
        return true;
    if (party_before_re().contains(before))
        return false;
    const QString after = text.mid(end, 40).trimmed();
    if (util::lower(after).startsWith(QStringLiteral(","))
            ? util::lower(after.mid(1).trimmed()).startsWith(QStringLiteral("именуем"))
            : util::lower(after).startsWith(QStringLiteral("именуем")))
        return false;
    return institution_re().contains(value) || (!forms.isEmpty() && institution_re().contains(forms + u' ' + value));
}

} // namespace verdolina::anon
