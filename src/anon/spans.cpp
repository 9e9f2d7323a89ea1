#include "anon/spans.h"

#include "anon/detect_common.h"
#include "anon/morph.h"
#include "anon/morph_lru.h"
#include "anon/regex_dialect.h"
#include "platform/thread_object.h"
#include "util/text.h"

#include <QChar>
#include <QHash>
#include <algorithm>
#include <array>
#include <limits>
#include <numeric>
#include <optional>
#include <set>
#include <tuple>
#include <utility>

namespace verdolina::anon {

namespace {

// (base, -length): the smaller pair wins.
std::pair<int, qsizetype> priority(const Span& span)
{
    const QString& src = span.source;
    int base = 90;
    // Every source named below opens with «m», «r» or «k», and each name is
    // compared only where its length may fit: a choice ranks every span.
    const char16_t first = src.isEmpty() ? u'\0' : src.front().unicode();
    if (first != u'm' && first != u'r' && first != u'k')
        return { base, span.start - span.end };
    if (src.startsWith(QLatin1String("manual")))
        base = -10;
    else if (src.size() == 9 && src == QLatin1String("regex:org"))
        base = 50;
    else if (src.size() == 10 && src == QLatin1String("regex:addr"))
        base = 60;
    else if (src.size() == 10 && src == QLatin1String("regex:case"))
        base = 70;
    else if (src.startsWith(QLatin1String("regex:"))) {
        // The detector's index, up to the next colon. Every source made here
        // carries one; a source without a number ranks with the unknown ones.
        // Plain digits are read in place: a long text has a span of this
        // kind at every few words, and a section of each would be a string.
        const QStringView rest = QStringView(src).mid(6);
        qsizetype i = 0;
        int n = 0;
        while (i < rest.size() && i < 9 && rest[i] >= u'0' && rest[i] <= u'9')
            n = 10 * n + (rest[i++].unicode() - u'0');
        if (i > 0 && (i == rest.size() || rest[i] == u':')) {
            base = n;
        } else {
            bool ok = false;
            n = src.section(u':', 1, 1).toInt(&ok);
            base = ok ? n : 90;
        }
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

namespace {

// The indices of the spans resolve_overlaps keeps, by start. The sort keys
// are held beside the indices, not read through them: a long text has
// hundreds of thousands of spans, and each read through an index would be a
// miss of the cache. The index closes each key, so that the plain sorts keep
// the order a stable one would.
struct Ranked {
    int base;
    qsizetype shorter;
    std::size_t index;
    bool operator<(const Ranked& o) const
    {
        return std::tie(base, shorter, index) < std::tie(o.base, o.shorter, o.index);
    }
};

// The working lists of kept_spans, kept by each thread between calls: a text
// analysed sentence by sentence would otherwise allocate them all for every
// sentence's few spans. A long text's are given back, not held.
struct KeptScratch {
    std::vector<Ranked> order;
    std::vector<int> bases;
    std::vector<std::pair<qsizetype, std::size_t>> kept;
    std::vector<std::size_t> kept_index;
    std::vector<char> covered;

    void trim()
    {
        constexpr std::size_t kHeld = std::size_t { 1 } << 14;
        if (order.capacity() > kHeld || covered.capacity() > 16 * kHeld)
            *this = {};
    }
};

std::vector<std::size_t> kept_spans(const std::vector<Span>& spans)
{
    KeptScratch& scratch = platform::thread_object<KeptScratch>();
    std::vector<Ranked>& order = scratch.order;
    order.clear();
    order.reserve(spans.size());
    for (std::size_t i = 0; i < spans.size(); ++i) {
        const auto [base, shorter] = priority(spans[i]);
        order.push_back(Ranked { base, shorter, i });
    }
    // A few ranks and short spans, as a long text's are: counted into their
    // places in one pass, in the order of the indices, as the sort would put
    // them; else sorted.
    constexpr qsizetype kCountedLength = 256;
    constexpr std::size_t kCountedBases = 16;
    std::vector<int>& bases = scratch.bases;
    bases.clear();
    bool counted = true;
    for (const Ranked& r : order) {
        if (r.shorter > 0 || r.shorter <= -kCountedLength) {
            counted = false;
            break;
        }
        if (std::find(bases.begin(), bases.end(), r.base) == bases.end()) {
            if (bases.size() == kCountedBases) {
                counted = false;
                break;
            }
            bases.push_back(r.base);
        }
    }
    if (counted && order.size() > 256) {
        std::sort(bases.begin(), bases.end());
        const auto bucket = [&bases](const Ranked& r) {
            const auto rank
                = static_cast<std::size_t>(std::lower_bound(bases.begin(), bases.end(), r.base) - bases.begin());
            return rank * kCountedLength + static_cast<std::size_t>(r.shorter + kCountedLength - 1);
        };
        std::vector<std::size_t> first(bases.size() * kCountedLength + 1, 0);
        for (const Ranked& r : order)
            ++first[bucket(r) + 1];
        for (std::size_t b = 1; b < first.size(); ++b)
            first[b] += first[b - 1];
        std::vector<Ranked> placed(order.size());
        for (const Ranked& r : order)
            placed[first[bucket(r)]++] = r;
        order.swap(placed);
    } else {
        std::sort(order.begin(), order.end());
    }

    // (start, place among the kept) of each kept span.
    std::vector<std::pair<qsizetype, std::size_t>>& kept = scratch.kept;
    std::vector<std::size_t>& kept_index = scratch.kept_index;
    kept.clear();
    kept_index.clear();
    // Most spans are kept: room for all, not a move at each doubling.
    kept.reserve(spans.size());
    kept_index.reserve(spans.size());
    // Spans of a text of ordinary length: the characters the chosen ones
    // cover, marked one by one, answer each test without a search. Empty or
    // reversed spans and far offsets take the ordered set.
    qsizetype reach = 0;
    bool plain = true;
    for (const auto& s : spans) {
        plain = plain && s.start >= 0 && s.end > s.start;
        reach = std::max(reach, s.end);
    }
    const auto keep = [&](std::size_t i) {
        kept.emplace_back(spans[i].start, kept.size());
        kept_index.push_back(i);
    };
    if (plain && reach <= (qsizetype { 1 } << 26)) {
        std::vector<char>& covered = scratch.covered;
        covered.assign(static_cast<std::size_t>(reach), 0);
        for (const Ranked& r : order) {
            const Span& s = spans[r.index];
            const auto from = covered.begin() + s.start, to = covered.begin() + s.end;
            if (std::find(from, to, char { 1 }) != to)
                continue;
            std::fill(from, to, char { 1 });
            keep(r.index);
        }
    } else {
        Chosen chosen;
        for (const Ranked& r : order) {
            const Span& s = spans[r.index];
            if (chosen.overlaps(s))
                continue;
            chosen.add(s);
            keep(r.index);
        }
    }
    // By start, the kept order among equal ones: on a text of ordinary length
    // two passes of counting by 16 bits of the start, else a sort.
    if (plain && reach <= (qsizetype { 1 } << 26) && kept.size() > 4096) {
        std::vector<std::pair<qsizetype, std::size_t>> buffer(kept.size());
        for (const int shift : { 0, 16 }) {
            std::vector<std::size_t> first((std::size_t { 1 } << 16) + 1, 0);
            for (const auto& k : kept)
                ++first[((static_cast<std::size_t>(k.first) >> shift) & 0xFFFF) + 1];
            for (std::size_t b = 1; b < first.size(); ++b)
                first[b] += first[b - 1];
            for (const auto& k : kept)
                buffer[first[(static_cast<std::size_t>(k.first) >> shift) & 0xFFFF]++] = k;
            kept.swap(buffer);
        }
    } else {
        std::sort(kept.begin(), kept.end());
    }
    std::vector<std::size_t> out;
    out.reserve(kept.size());
    for (const auto& k : kept)
        out.push_back(kept_index[k.second]);
    scratch.trim();
    return out;
}

} // namespace

std::vector<std::pair<qsizetype, qsizetype>> outranking_known(const std::vector<Span>& chosen)
{
    // A span of a lower base than a known value's comes before every known
    // value in the choice; only others of such a base come before it, and
    // being apart from it, they leave it chosen.
    Span known;
    known.source = QStringLiteral("known");
    const int known_base = priority(known).first;
    std::vector<std::pair<qsizetype, qsizetype>> out;
    for (const Span& sp : chosen)
        if (priority(sp).first < known_base)
            out.emplace_back(sp.start, sp.end);
    std::sort(out.begin(), out.end());
    for (std::size_t i = 0; i < out.size(); ++i)
        if (out[i].first >= out[i].second || (i > 0 && out[i].first < out[i - 1].second))
            return {};
    return out;
}

std::vector<Span> resolve_overlaps(const std::vector<Span>& spans)
{
    std::vector<Span> out;
    const std::vector<std::size_t> kept = kept_spans(spans);
    out.reserve(kept.size());
    for (const std::size_t i : kept)
        out.push_back(spans[i]);
    return out;
}

std::vector<Span> resolve_overlaps(std::vector<Span>&& spans)
{
    std::vector<Span> out;
    const std::vector<std::size_t> kept = kept_spans(spans);
    out.reserve(kept.size());
    for (const std::size_t i : kept)
        out.push_back(std::move(spans[i]));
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
            R"(избирательн\w* комисси|)"
            R"(кодекс|закон|\bрф\b|российской федерации|российская федерация|)"
            // Ministries, services and the registers and units of the police, by their short names.
            R"(\bмин(?:труд|здрав|обр|эконом|пром|природ|транс|строй|сельхоз|просвещ|культ|цифр|спорт|)"
            R"(энерго|вост|имуществ|соцразв|оборон)|\b(?:мчс|фсб|фсин|уфсин|фмс|уфмс|оуфмс|офмс|гувм|увм|оувм|овм|загс|пфр|ппк|)"
            R"(фомс|кусп|экц|эксперт\w*-криминалист\w*|оуур|оур|пдн|оэбипк)\b|)"
            // State committees' and services' short names: «Госкомстата России»,
            // «Ростехнадзор», «Госжилинспекции», «Росгвардии», «Госуслуг».
            R"((?<![\wА-Яа-яЁё])(?:госком|соцфонд|(?:гос|рос)[а-яё]{0,12}?(?:надзор|инспекци|стат(?![а-яё]{3})|реестр|)"
            R"(труд(?![а-яё]{3})|патент|гвард|имуществ|архив|авиаци|стандарт|рыболовств|аккредитаци|казначейств|кадастр|)"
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
        QStringLiteral(R"(^(?:Ф?Г[БАК]У\w{0,4}|М[БАК]У\w{0,4}|Ф?[МГ][БАК]?(?:Д|П)?ОУ\w{0,3}|ФКУ|(?:КО|[ОК])ГБУЗ|БУЗ|ГУЗ|МУЗ))"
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

// The national postal operator, whose name its own receipts and forms bear
// («АО «Почта России»», «ФГУП «Почта России»»): no one's personal data.
bool names_postal_operator(const QString& name)
{
    static const util::Regex re = compile_pattern(QStringLiteral(R"(^почт[аыеуой]{1,2}\s+росси[ияей]$)"), true);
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

bool names_widely_known_company(const QString& name)
{
    // The names by which everyone knows them, lower case, «ё» as «е», one
    // blank between words: telecoms, the largest services of the internet,
    // carriers, fuel and power companies, federal chains of shops and
    // delivery services. A small firm's name that may sound alike
    // («Газпром-Сервис Плюс», «Лента-Строй») is none of them.
    static const QSet<QString> names = [] {
        QSet<QString> out;
        for (const QString& w : QStringLiteral(
                 "мтс|мобильные телесистемы|мегафон|вымпелком|вымпел-коммуникации|билайн|ростелеком|т2 мобайл|"
                 "теле2|tele2|yota|"
                 "яндекс|yandex|яндекс.такси|яндекс такси|яндекс go|яндекс еда|яндекс.еда|яндекс.маркет|яндекс маркет|"
                 "яндекс доставка|яндекс.доставка|яндекс лавка|яндекс.лавка|яндекс.деньги|юmoney|юкасса|"
                 "интернет решения|озон|ozon|вайлдберриз|wildberries|рвб|авито|avito|кех екоммерц|вконтакте|вк|"
                 "мэйл.ру|mail.ru|сбермегамаркет|мегамаркет|тинькофф|т-банк|сбербанк онлайн|сбер|госуслуги|"
                 "ржд|российские железные дороги|федеральная пассажирская компания|аэрофлот|"
                 "аэрофлот - российские авиалинии|аэрофлот – российские авиалинии|уральские авиалинии|"
                 "газпром|газпром нефть|газпром межрегионгаз|роснефть|лукойл|россети|мосэнерго|мосэнергосбыт|"
                 "интер рао|т плюс|сургутнефтегаз|"
                 "тандер|агроторг|х5 ритейл груп|x5 retail group|леруа мерлен|леруа мерлен восток|мвм|м.видео|"
                 "эльдорадо|днс ритейл|dns|спортмастер|ашан|детский мир|икеа|ikea|"
                 "сдэк|сдэк-глобал|cdek|боксберри|boxberry|деловые линии|пэк|"
                 // A maker of programs everyone knows, named after its founder.
                 "лаборатория касперского")
                 .split(u'|'))
            out.insert(w);
        return out;
    }();
    QString key = util::lower(name).simplified();
    key.replace(u'ё', u'е');
    return names.contains(key);
}

namespace {

// The patterns below read a clause back from its end ($): searched from its
// start they are tried at each of its characters. Where their match must
// lie near the end, they are searched from there, or not at all where the
// last word before the end cannot begin one.

// Whether the matcher's \s, as the patterns here are written, takes `c`.
bool pattern_space(QChar c)
{
    return util::regex_space(c) || (c.unicode() >= 0x1c && c.unicode() <= 0x1f) || c.unicode() == 0x85;
}

// Where the run of word characters that ends at `end` begins (`end` when
// none does), or -1 where a surrogate stands in it: the matcher reads a pair
// as one character, which may be a letter.
qsizetype word_run_start(QStringView s, qsizetype end)
{
    qsizetype b = end;
    for (; b > 0; --b) {
        const QChar c = s[b - 1];
        if (c.isSurrogate())
            return -1;
        if (!c.isLetterOrNumber() && c != u'_')
            break;
    }
    return b;
}

// Whether `s` at `at` begins with `w` (in small letters) in any letter case.
bool begins_folded(QStringView s, qsizetype at, std::u16string_view w)
{
    if (s.size() - at < static_cast<qsizetype>(w.size()))
        return false;
    for (std::size_t k = 0; k < w.size(); ++k)
        if (s[at + static_cast<qsizetype>(k)].toCaseFolded() != QChar(w[k]))
            return false;
    return true;
}

// The end of `s` before its trailing blanks of the class `blank`.
template<typename Blank> qsizetype end_before_blanks(QStringView s, qsizetype end, Blank blank)
{
    while (end > 0 && blank(s[end - 1]))
        --end;
    return end;
}

} // namespace

bool acts_as_public_body(const QString& text, qsizetype start, qsizetype end)
{
    const QString value = matchable(text.mid(start, end - start));
    // The clause before: back to the last sentence or line end, 120 characters at most.
    const auto clause_start = [&text](qsizetype at) {
        qsizetype k = at;
        while (k > 0 && at - k < 120 && !util::one_of(text.at(k - 1), u".;\n"))
            --k;
        return k;
    };
    qsizetype from = clause_start(start);
    // A name that opens its line after its form or «банк» ending the line
    // above reads on from there: «ГБУЗ⏎«Динская ЦРБ»», «ПАО «Банк⏎Сибирь-Инвест»».
    if (from > 0 && text.at(from - 1) == u'\n' && std::all_of(text.begin() + from, text.begin() + start, [](QChar c) {
            return c == u' ' || c == u'\t' || util::one_of(c, u"«\"“„");
        })) {
        qsizetype k = from - 1;
        if (k > 0 && text.at(k - 1) == u'\r')
            --k;
        from = clause_start(k);
    }
    const QString before = matchable(text.mid(from, start - from));
    // A name inside the quotes of its legal form reads from before the form,
    // and the words of an institution's form («ГБУЗ НСО «ГНОКБ»») with it.
    QString lead = before;
    while (!lead.isEmpty() && (lead.back().isSpace() || util::one_of(lead.back(), u"«\"“„")))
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
    const QString name = util::strip(quoted ? quoted->group(1) : value);
    // A commercial bank's form says «банк» too: «АКБ «Пересвет»», «КБ «Кольцо Урала»».
    static const util::Regex bank_form
        = compile_pattern(QStringLiteral(R"((?<![\wА-Яа-яЁё])(?-i:А?КБ)(?![\wА-Яа-яЁё]))"), true);
    // «банком» at most, before the blanks that end the clause.
    const auto bank_word_before = [&lead] {
        const qsizetype tail = end_before_blanks(lead, lead.size(), pattern_space);
        return bank_before.search(lead, std::max<qsizetype>(0, tail - 6)).has_value();
    };
    if (bank_word_re().contains(value) || names_payment_system(name) || names_postal_operator(name)
        || (forms.isEmpty() && bank_word_before()) || bank_form.contains(value) || bank_form.contains(forms))
        return true;
    // So is a service or a company everyone knows, named by its name alone
    // («на сайте «Авито»», «сервиса «Яндекс Еда»»). Under its legal form it
    // is named as a party or a counterparty is («ООО «Яндекс.Такси»»), and
    // is masked as one.
    if (forms.isEmpty() && (util::strip(value) == name || (quoted && quoted->start() == 0))
        && names_widely_known_company(name))
        return true;
    // A bank's quoted name with the word after its closing quote: «ПАО «АК
    // БАРС» БАНК». Capitalised, as a name's part is, never «передано ООО
    // «Ромашка» банку»; nor the label of the bank's line of a firm's
    // requisites after it («ООО «Ромашка» Банк получателя: …», «Банк: …»).
    if (end > start && QStringLiteral("»\"”").contains(text.at(end - 1))) {
        const auto blank = [&text](qsizetype i) { return text.at(i) == u' ' || text.at(i) == u'\u00a0'; };
        qsizetype k = end;
        while (k < text.size() && k - end < 3 && blank(k))
            ++k;
        const QStringView word = QStringView(text).mid(k, 4);
        qsizetype after = k + 4;
        const bool letter_after = after < text.size() && (text.at(after).isLetterOrNumber() || text.at(after) == u'-');
        while (after < text.size() && after - k < 8 && blank(after))
            ++after;
        static const util::Regex label = compile_pattern(
            QStringLiteral(R"(^(?::|-|(?:получател|плательщик|клиент|отправител|бенефициар|корреспондент)))"), true);
        if (k > end && !letter_after && (word == u"БАНК" || word == u"Банк") && !label.contains(text.mid(after, 16)))
            return true;
    }
    // So is a bank's own unit by its quoted name («ипотечного центра
    // «Новосибирский»», «дополнительного офиса «Заельцовский»») where a bank
    // is named shortly before it.
    static const util::Regex bank_unit = compile_pattern(
        QStringLiteral(R"((?<![\wА-Яа-яЁё])(?:(?:ипотечн|кредитн|операционн|дополнительн|кредитно-кассов|клиентск)\w*+)"
                       R"(\s++(?:центр|офис)\w*+|филиал\w*+)\s*$)"),
        true);
    // The unit's word is the clause's last.
    const auto unit_word_last = [&lead] {
        const qsizetype w = word_run_start(lead, end_before_blanks(lead, lead.size(), pattern_space));
        return w < 0 || begins_folded(lead, w, u"филиал") || begins_folded(lead, w, u"центр")
            || begins_folded(lead, w, u"офис");
    };
    if (forms.isEmpty() && quoted && unit_word_last() && bank_unit.contains(lead)) {
        const qsizetype from = std::max<qsizetype>(0, start - 400);
        if (bank_word_re().contains(matchable(text.mid(from, start - from))))
            return true;
    }
    // And its office by the office's short form, a one-word name after it
    // («Подразделение: ОО «Самарский»», «ДО «Заельцовский»»), where a bank
    // is named shortly before it or in the paper's heading, the bank's own
    // form of a client's papers.
    static const util::Regex bank_office = compile_pattern(QStringLiteral(
        R"(^(?:ОО|ДО|ККО|ОКВКУ|ОПЕРО)[ \t\x{a0}]*+«[А-ЯЁ][а-яё]{2,30}+(?:-[А-ЯЁа-яё][а-яё]{1,30}+)?»$)"));
    if (bank_office.contains(value)) {
        constexpr qsizetype kHeading = 300;
        const qsizetype from = std::max<qsizetype>(0, start - 400);
        if (bank_word_re().contains(matchable(text.mid(from, start - from)))
            || bank_word_re().contains(matchable(text.left(std::min(kHeading, from)))))
            return true;
    }
    // A credit institution its bank's requisites follow, its BIK right
    // after its name and a correspondent account after that: «в АО «Волжский
    // кредит», БИК 043601829, к/с 301…». A firm's own block names its codes
    // of registration first, and its bank after them.
    {
        static const util::Regex bik_after = compile_pattern(
            QStringLiteral(R"(^[ \t\x{a0}]*+[,(]?[ \t\x{a0}]*+БИК[ \t\x{a0}:№]*+\d{9}+[ \t\x{a0}]*+[,;)]?[ \t\x{a0}]*+)"
                           R"((?:к/с|кор(?:р)?\.?[ \t\x{a0}]*+сч|корреспондентск))"),
            true);
        if (bik_after.contains(text.mid(end, 60)))
            return true;
        // Its BIK alone after it will do where an account is held in it
        // («на счёт 40817… в ПАО «…», БИК …»): a payee's name has no «в».
        static const util::Regex bik_alone = compile_pattern(
            QStringLiteral(R"(^[ \t\x{a0}]*+[,(]?[ \t\x{a0}]*+БИК[ \t\x{a0}:№]*+\d{9}+(?!\d))"), true);
        static const util::Regex held_in
            = compile_pattern(QStringLiteral(R"((?<!\d)\d{20}+\s++во?(?:\s++[А-ЯЁ]{2,5}+)?\s*+$)"), true);
        if (bik_alone.contains(text.mid(end, 24))
            && held_in.search(before, std::max<qsizetype>(0, before.size() - 30)).has_value())
            return true;
    }
    // A clinic whose medical commission gave a paper («ВЛЭК ЧУЗ «…»»,
    // «заключение врачебной комиссии ЧУЗ «…»») acts as a hospital does; a
    // fund, a union or a company of the state is a public body
    // («Государственный фонд «Защитники Отечества»»). Either is read up to
    // the name's opening quote.
    static const util::Regex public_kind = compile_pattern(
        QStringLiteral(R"((?<![\wА-Яа-яЁё])(?:(?:ВЛЭК|ВЭК|ВВК|ВК|КЭК|МСЭ|(?i:врачебн\w{2,3}+\s++комисси\w{1,3}+))\s++ЧУЗ)"
                       R"(|(?i:(?:государственн|федеральн|муниципальн)\w{1,3}+\s++(?:фонд|союз|обществ)\w{0,3}+)))"
                       R"([ \t\x{a0}]*+[«"“„'<]?$)"));
    {
        const qsizetype from_kind = std::max<qsizetype>(0, start - 48);
        qsizetype quote = 0;
        while (quote < value.size() && quote < 48 && !util::one_of(value.at(quote), u"«\"“„'<"))
            ++quote;
        if (quote < value.size()) {
            // The kind's last word («ЧУЗ», «фонд», «союз», «общество») ends
            // the stretch before the opening quote and its blanks.
            const QString stretch = text.mid(from_kind, start - from_kind) + value.left(quote + 1);
            const qsizetype w = word_run_start(stretch, end_before_blanks(stretch, stretch.size() - 1, [](QChar c) {
                return c == u' ' || c == u'\t' || c == QChar(0xa0);
            }));
            const bool kind_last = w < 0 || QStringView(stretch).mid(w).startsWith(u"ЧУЗ")
                || begins_folded(stretch, w, u"фонд") || begins_folded(stretch, w, u"союз")
                || begins_folded(stretch, w, u"обществ");
            if (kind_last && public_kind.contains(stretch))
                return true;
        }
    }
    // A state's or a town's unitary enterprise that issued a paper acts as
    // the body it serves does («технический паспорт выдан ГУП МосгорБТИ»,
    // «справка выдана МУП «Жилкомсервис»»).
    {
        static const util::Regex unitary = compile_pattern(
            QStringLiteral(R"(^(?:Ф?ГУП|МУП|(?i:(?:федеральн\w{0,4}+\s++)?(?:государственн|муниципальн)\w{0,4}+\s++)"
                           R"(унитарн\w{0,4}+\s++предприяти\w{0,4}+))(?![\wА-Яа-яЁё]))"));
        static const util::Regex issued = compile_pattern(
            QStringLiteral(R"((?<![\wА-Яа-яЁё])(?:выдан[аоы]?|выданн\w{1,4}+|выдавш\w{1,4}+)[ \t\x{a0}]*+:?$)"), true);
        // «выданного» at most, its blanks and a colon after it.
        qsizetype tail = lead.size();
        if (tail > 0 && lead.back() == u':')
            --tail;
        tail = end_before_blanks(
            lead, tail, [](QChar c) { return c == u' ' || c == u'\t' || c == QChar(0xa0); });
        if (issued.search(lead, std::max<qsizetype>(0, tail - 10)).has_value()
            && unitary.contains(forms.isEmpty() ? value : forms + u' ' + value))
            return true;
    }
    if (party_before_re().contains(before))
        return false;
    const QString after = text.mid(end, 40).trimmed();
    if (util::lower(after).startsWith(QStringLiteral(","))
            ? util::lower(after.mid(1).trimmed()).startsWith(QStringLiteral("именуем"))
            : util::lower(after).startsWith(QStringLiteral("именуем")))
        return false;
    return institution_re().contains(value) || (!forms.isEmpty() && institution_re().contains(forms + u' ' + value));
}

// --- the contacts of public bodies -----------------------------------------

namespace {

// Latin and Cyrillic letters by their ranges, as a case file's text mostly
// is; the rest by Qt.
inline bool is_letter(char16_t c)
{
    if (c < 0x80)
        return (c | 0x20) >= u'a' && (c | 0x20) <= u'z';
    return (c >= 0x410 && c <= 0x44F) || QChar(c).isLetter();
}

inline bool letter_at(const QString& t, qsizetype i)
{
    return i >= 0 && i < t.size() && is_letter(t.at(i).unicode());
}

bool blank_at(const QString& t, qsizetype i)
{
    return i >= 0 && i < t.size()
        && (t.at(i) == u' ' || t.at(i) == u'\t' || t.at(i) == QChar(0xa0) || t.at(i) == u'\r');
}

// Where the words of the line above the one `at` opens end, a blank line
// between or none; -1 where `at` opens no line (only blanks before it).
qsizetype end_of_line_above(const QString& t, qsizetype at)
{
    qsizetype line = at;
    while (line > 0 && at - line < 40 && blank_at(t, line - 1))
        --line;
    if (line == 0 || t.at(line - 1) != u'\n')
        return -1;
    const auto back_over_blanks = [&](qsizetype e) {
        while (e > 0 && line - e < 80 && blank_at(t, e - 1))
            --e;
        return e;
    };
    qsizetype end = back_over_blanks(line - 1);
    if (end > 0 && t.at(end - 1) == u'\n')
        end = back_over_blanks(end - 1);
    return end;
}

} // namespace

bool names_a_flat(const QString& t, qsizetype start, qsizetype end)
{
    static const util::Regex flat(QStringLiteral(R"((?<![\wА-Яа-яЁё])(?i:кв\.|кв[ \t\x{a0}]|квартир|комн))"));
    return flat.contains(t.mid(start, std::min<qsizetype>(end - start, 200)));
}

namespace {

// A letter in small case, read by hand for the Cyrillic and Latin letters
// the stems are written in; any other character as it is.
char16_t small(char16_t c)
{
    return c >= u'A' && c <= u'Z'  ? static_cast<char16_t>(c + 0x20)
        : c >= 0x410 && c <= 0x42F ? static_cast<char16_t>(c + 0x20)
        : c == 0x401               ? char16_t { 0x451 }
                                   : c;
}

// The words that name a court or another public body (a bank too, which
// stays in clear wherever it is named; a governor, whose letters go to his
// administration's address; a customs post; a cemetery, whose address is
// its keeper's; the guardianship authority by «опеки», never a guardian's
// «опекун»; a forestry, the state's unit that keeps its woods; never a
// state register, «в госреестре ломбардов», which holds a firm's entry),
// whole words in any case; the stems
// they are sought by first, in one reading of the text.
const util::Regex& body_word_re()
{
    static const util::Regex re = compile_pattern(
        QStringLiteral(
            R"(^(?:суд(?:а|у|ом|е|ы|ов|ам|ами|ах)?|суд[ьеи]\w*|прокур\w*|министерств\w*|минюст\w*|)"
            R"(мин(?:труд|здрав|обр|эконом|фин|природ|транс|строй|сельхоз|просвещ|культ|цифр|спорт|энерго|вост|)"
            R"(имуществ|соцразв|оборон)\w*|департамент\w*|управлени\w*|отдел(?:а|у|ом|е|ы|ов|ени\w*)?|служб\w*|)"
            R"(инспекци\w*|комитет\w*|комисси\w*|администраци\w*|губернатор\w*|посольств\w*|консульств\w*|мфц|многофункциональн\w*|пристав\w*|у?фссп|осп|)"
            R"(росп|мосп|оп|[оу]?мвд|гу|гувд|овд|полици\w*|[оу]?гибдд|[оу]?гиббд|госавтоинспекци\w*|дпс|мрэо|у?фмс|)"
            R"(о?[гу]?[гу]?вм|м?[иу]?фнс|налогов\w*|пфр|о?сфр|фсс|мчс|фсб|у?фсин|фку|фонд\w*|загс|военкомат\w*|комиссариат\w*|палат\w*|)"
            R"(казначейств\w*|уфк|почтамт\w*|тамож\w*|кладбищ\w*|канцеляри\w*|дежурн\w*|при[её]мн\w*|школ\w*|гимнази\w*|)"
            R"(лице(?:й|я|ю|е|ем)|опеки|музе(?:й|я|ю|ем|е|и|ев)|театр(?:а|у|ом|е|ы|ов)?|лесничеств\w*|)"
            // A foreign state's body by its own word: «Deutsche
            // Rentenversicherung», «Standesamt», «Ministerstvo vnitra».
            R"(rentenversicherung|finanzamt|standesamt|ministerstv\w*|ministerium|ministry|magistr[aá]t\w*|)"
            R"(botschaft|konsulat|embassy|consulate|)"
            // An election commission by its short name: «избирком» (its
            // letters, «ТИК», «УИК», in capitals only: election_letters).
            R"(изб[еи]рком\w*|)"
            R"(больниц\w*|поликлиник\w*|учреждени\w*|уполномоченн\w*|следствен\w*|\w*банк(?:а|у|ом|е|и)?|\w*bank|)"
            R"(госком\w*|(?!госреестр)(?:гос|рос)\w{0,12}?(?:надзор|инспекци|стат|реестр|труд|патент|гвард|имуществ|архив|)"
            R"(авиаци|стандарт)\w*|(?:ко|[фок])?г[бак]уз?|м[бак]уз?|[ок]?буз|ф?[мг][бак]?[дп]?оу|регистрирующ\w*)$)"),
        true);
    return re;
}

// Where a small Cyrillic or Latin letter stands in the stems' table; -1 for
// any other character.
int letter_slot(char16_t c)
{
    if (c >= 0x430 && c <= 0x44F)
        return c - 0x430;
    if (c == 0x451)
        return 32;
    if (c >= u'a' && c <= u'z')
        return 33 + (c - u'a');
    return -1;
}

// The stems a body's word opens with, by the slots of their first two
// letters (every stem has two at least); a word that holds «банк» or «bank»
// anywhere is tried too («Сбербанк»).
const std::vector<std::vector<QString>>& body_stems()
{
    static const std::vector<std::vector<QString>> stems = [] {
        std::vector<std::vector<QString>> out(59 * 59);
        for (const QString& w : detect::words_of(
                 u"суд прокур министерств минюст мин департамент управлени отдел служб инспекци комитет комисси "
                 u"администраци губернатор посольств консульств мфц многофункциональн пристав фссп уфссп осп росп мосп "
                 u"оп мвд омвд умвд гу "
                 u"гувд овд "
                 u"полици гибдд огибдд угибдд гиббд госавтоинспекци дпс мрэо фмс уфмс вм овм увм гувм оувм фнс "
                 u"ифнс уфнс мифнс налогов пфр сфр осфр фсс мчс фсб фсин уфсин фку фонд загс военкомат "
                 u"комиссариат палат казначейств уфк почтамт тамож кладбищ канцеляри дежурн приёмн приемн школ гимнази лице опеки музе театр "
                 u"лесничеств "
                 u"больниц поликлиник учреждени уполномоченн следствен гос рос гбу гку гау мбу мку мау фгбу гбоу "
                 u"тик уик оик цик икмо избирком изберком "
                 u"мбоу мадоу мбдоу маоу гбуз огбуз кгбуз когбуз фгбоу фгаоу гбпоу гапоу буз обуз кбуз регистрирующ "
                 u"rentenversicherung finanzamt standesamt ministerstv ministerium ministry magistrat magistrát botschaft "
                 u"konsulat embassy consulate"))
            out[static_cast<std::size_t>(letter_slot(w.at(0).unicode()) * 59 + letter_slot(w.at(1).unicode()))]
                .push_back(w);
        return out;
    }();
    return stems;
}

// The words of a label or a link between a body's name and its contacts,
// and between its contacts: «тел.:», «e-mail:», «адрес:», «по адресу»,
// «расположенный по адресу», «факс», «или», an official's «служебный тел.».
const QSet<QString>& contact_label_words()
{
    static const QSet<QString> words = [] {
        QSet<QString> out;
        for (const QString& w :
            detect::words_of(u"тел телефон телефона телефону телефоном телефоны номер номеру тлф факс факса моб "
                             u"мобильный e-mail email mail эл почта почты "
                             u"электронная электронной адрес адреса адресу юридический юридического почтовый почтового "
                             u"фактический фактического местонахождения местонахождение нахождения место сайт сайта "
                             u"официальный официального web интернет по находящийся находящегося находящемуся "
                             u"расположенный расположенного расположенному расположен расположена находится доб "
                             u"контакты контактный контактного служебный служебного для корреспонденции "
                             u"переписки и или "
                             u"инн кпп огрн окпо окато октмо оквэд"))
            out.insert(w);
        return out;
    }();
    return words;
}

// What marks the owner of a contact as a party: its role, or the words of a
// person's residence. A citizen is the noun only: the court's «коллегия по
// гражданским делам» names no party; nor does a certificate, no witness's
// word («свидетельство … сдано в МРЭО ГИБДД по адресу: …»).
const util::Regex& party_word_re()
{
    static const util::Regex re = compile_pattern(
        QStringLiteral(
            R"((?<![\wА-Яа-яЁё])(?:истц\w*|истец|истиц\w*|ответчик\w*|ответчиц\w*|заявител\w*|)"
            R"(должник\w*|взыскател\w*|трет(?:ье|ьего|ьему|ьи|ьих)\s+лиц\w*|потерпевш\w*|обвиняем\w*|)"
            R"(подозреваем\w*|осужд[её]нн\w*|доверител\w*|арендатор\w*|арендодател\w*|наниматель\w*|)"
            R"(наймодател\w*|за[её]мщик\w*|займодав\w*|кредитор\w*|поручител\w*|продав\w*|покупател\w*|)"
            R"(даритель\w*|одаряем\w*|собственник\w*|граждан(?:ин\w*|к\w*|ам\w*|ах|е)?(?![\wА-Яа-яЁё])|свидетел(?!ьств)\w*|)"
            R"(прожива\w*|зарегистрир\w*|жительств\w*|)"
            R"(пребывани\w*|принадлежа\w*))"),
        true);
    return re;
}

// The words that end a body's name: what follows the name's last body word
// up to its contact holds none of them («суд г. Перми», «отдел по контролю
// за деятельностью по возврату просроченной задолженности», never «суд
// постановил выселить из квартиры», «суда по делу о квартире», nor the
// field «Банк плательщика» of a payment order, above the payee's codes).
const QSet<QString>& tail_stop_words()
{
    static const QSet<QString> words = [] {
        QSet<QString> out;
        for (const QString& w : detect::words_of(u"о об что чтобы где куда который которая которое которого "
                                                 u"которой дело дела делу делом квартира квартиры квартиру "
                                                 u"квартире дом дома дому домом доме "
                                                 u"объект объекта имущество имущества иск иска иском заявление "
                                                 u"заявления жалоба жалобы жалобу претензия претензии договор "
                                                 u"договора договору автомобиль автомобиля плательщика "
                                                 u"получателя отправителя"))
            out.insert(w);
        return out;
    }();
    return words;
}

// The tag of a word's likeliest reading, remembered: the scene's and the
// owner's tests ask it of the same few words again and again.
std::optional<Tag> likeliest_tag(const QString& lower)
{
    static LruMemo<QString, std::optional<Tag>> memo(4096);
    return memo.get(lower, [](const QString& w) {
        const std::vector<Parse> rs = morph().parse(w);
        return rs.empty() ? std::nullopt : std::optional<Tag>(rs[0].tag);
    });
}

// A word whose likeliest reading is a verb, an infinitive or a gerund.
bool verb_word(const QString& lower)
{
    static const int verb = Grammemes::id_of("VERB"), infn = Grammemes::id_of("INFN"),
                     grnd = Grammemes::id_of("GRND");
    const std::optional<Tag> t = likeliest_tag(lower);
    return t && (t->has(verb) || t->has(infn) || t->has(grnd));
}

// What the likeliest reading of a word is: a short participle, what was
// done to someone at a place («выявлен», «задержан»), or a verb in the past,
// what its doer did («вырвал»); never where one lives («проживает»).
enum class Deed { None, Done, DoneBy };

Deed deed_word(const QString& lower)
{
    static const int verb = Grammemes::id_of("VERB"), past = Grammemes::id_of("past"),
                     prts = Grammemes::id_of("PRTS");
    const std::optional<Tag> t = likeliest_tag(lower);
    if (!t)
        return Deed::None;
    if (t->has(prts))
        return Deed::Done;
    return t->has(verb) && t->has(past) ? Deed::DoneBy : Deed::None;
}

class BodyContacts {
public:
    BodyContacts(const QString& text, const std::vector<Span>& spans)
        : t_(text)
    {
        for (std::size_t k = 0; k < spans.size(); ++k) {
            const Span& s = spans[k];
            if (s.start < 0 || s.end <= s.start || s.end > t_.size())
                continue;
            if (s.category == ACCOUNT)
                accounts_.push_back(s.end);
            if (s.category == PASSPORT)
                passports_.push_back(s.end);
            if (is_contact(s))
                contacts_.emplace_back(s.end, s.start);
            else if (s.category == PERSON && addressed_official(s.start))
                officials_.emplace_back(s.start, s.end);
            else if (s.category == PERSON || s.category == ORG
                || (s.category == MANUAL && s.source.startsWith(u"regex")))
                // A body named inside a person's data found in the text (the
                // office that issued a passport) owns no contact after it.
                owners_.emplace_back(s.start, s.end);
        }
        std::sort(contacts_.begin(), contacts_.end());
        std::sort(owners_.begin(), owners_.end());
        std::sort(accounts_.begin(), accounts_.end());
        std::sort(passports_.begin(), passports_.end());
        std::sort(officials_.begin(), officials_.end());
        read_body_words();
    }

    // Whether the address at [start, value_end), no flat in it, opens its
    // line right under the name of an official a letter is addressed to, a
    // blank line between or none, and a body's word, no firm's, in the title
    // before the name («Судье Кировского районного суда⏎г. Тулы⏎Петровой
    // А.А.⏎⏎300041, г. Тула, …»), or under an office's title
    // (office_above): the body's address, written as the addressee's.
    bool under_addressee(qsizetype start, qsizetype value_end) const
    {
        const qsizetype end = end_of_line_above(t_, start);
        if (end < 0 || names_a_flat(t_, start, value_end))
            return false;
        if (office_above(end))
            return true;
        qsizetype bare = end; // its name may end before a comma or a dot
        while (bare > 0 && end - bare < 2 && util::one_of(t_.at(bare - 1), u",.;"))
            --bare;
        const auto official = std::find_if(officials_.begin(), officials_.end(),
            [end, bare](const auto& o) { return o.second >= bare && o.second <= end; });
        if (official == officials_.end())
            return false;
        // The title: the official's line and the two above it at most.
        qsizetype from = official->first;
        for (int lines = 0; from > 0 && official->first - from < kTitleReach;) {
            if (t_.at(from - 1) == u'\n' && ++lines > 2)
                break;
            --from;
        }
        const auto word = std::lower_bound(words_.begin(), words_.end(), from);
        const auto owner = std::lower_bound(owners_.begin(), owners_.end(), std::make_pair(from, qsizetype { -1 }));
        return word != words_.end() && *word < official->first
            && (owner == owners_.end() || owner->first >= official->first);
    }

    // Whether the lines that end at `end` address an office by its title
    // alone, its long name with commas in it on them, three lines at most
    // and no person or firm there («Финансовому уполномоченному по правам
    // потребителей⏎финансовых услуг в сферах страхования, …»).
    bool office_above(qsizetype end) const
    {
        qsizetype line = end;
        for (int lines = 0; lines < 3 && line > 0 && end - line < kPhrase; ++lines) {
            while (line > 0 && end - line < kPhrase && t_.at(line - 1) != u'\n')
                --line;
            qsizetype w = line;
            while (w < end && blank_at(t_, w))
                ++w;
            if (w == end)
                return false; // a blank line
            const qsizetype opening = w;
            while (w < end && w - opening < 20 && letter_at(t_, w))
                ++w;
            const QString first = util::lower(t_.mid(opening, w - opening));
            if (first == u"уполномоченному" || first == u"финансовому") {
                const auto owner
                    = std::lower_bound(owners_.begin(), owners_.end(), std::make_pair(line, qsizetype { -1 }));
                return (owner == owners_.end() || owner->first >= end)
                    && QStringView(t_).mid(opening, end - opening).contains(u"полномоченн", Qt::CaseInsensitive);
            }
            if (line == 0)
                break;
            --line;
        }
        return false;
    }

    // An address, a telephone, an e-mail or a site; or a code a body's
    // letterhead writes beside them: its INN of ten digits, KPP, OGRN of
    // thirteen and OKPO of eight (a person's and an entrepreneur's are
    // longer).
    static bool is_contact(const Span& s)
    {
        const QString& c = s.category;
        if (c == ADDRESS || c == PHONE || c == EMAIL || c == SITE || c == KPP)
            return true;
        const qsizetype n = s.end - s.start;
        return (c == INN && n == 10) || (c == OGRN && n == 13) || (c == OKPO && n == 8);
    }

    // Whether the contact at `start` belongs to a public body named just
    // before it, or before the contacts it follows; `home` where it is an
    // address with a flat or a room, which no building of the body's owns.
    bool of_body(qsizetype start, bool home = false) const
    {
        // Only where a body's word stands within reach: no reading back at
        // every phone of a long list.
        const auto near = std::lower_bound(words_.begin(), words_.end(), start - kGate);
        if (near == words_.end() || *near >= start)
            return false;
        bool named = false;
        const qsizetype pos = owner_end(start, named);
        return pos >= 0 && named_body(pos, named, home);
    }

    // Whether the contact at `start` follows the codes of the bank a
    // party's block names right after the party's account («Р/с … в Банк
    // ВТБ (ПАО)⏎БИК …⏎К/с …⏎Тел.: …»): the bank holds the account there,
    // and the block goes on with the account owner's phone and e-mail.
    bool after_accounts_bank(qsizetype start) const
    {
        bool named = false;
        const qsizetype pos = owner_end(start, named);
        const auto last = std::lower_bound(words_.begin(), words_.end(), pos);
        if (pos < 0 || last == words_.begin() || pos - *(last - 1) > kPhrase)
            return false;
        const qsizetype body = *(last - 1);
        qsizetype word_end = body;
        while (word_end < pos && letter_at(t_, word_end))
            ++word_end;
        const auto account = std::lower_bound(accounts_.begin(), accounts_.end(), body + 1);
        if (!bank_word_re().contains(t_.mid(body, word_end - body)) || account == accounts_.begin()
            || body - *(account - 1) > 60)
            return false;
        const QString codes = util::lower(t_.mid(word_end, pos - word_end));
        return codes.contains(u"бик") || codes.contains(u"к/с") || codes.contains(u"корр");
    }

    // Whether a military unit's name follows the address that ends at
    // `end`: «…, ш. Энтузиастов, в/ч 3641» is the unit's address.
    bool unit_after(qsizetype end) const
    {
        static const util::Regex unit = compile_pattern(
            QStringLiteral(
                R"(^[ \t\x{a0}]{0,4}+,?[ \t\x{a0}]{0,4}+(?:в/ч|войсков(?:ая|ой|ую)[ \t\x{a0}]{1,4}+част[ьи]))"
                R"([ \t\x{a0}]{0,4}+№?[ \t\x{a0}]{0,4}+\d)"),
            true);
        // Its first letter stands within the blanks and the comma the
        // pattern lets before it: most addresses have none there.
        const QStringView near = QStringView(t_).mid(end, 10);
        if (!near.contains(u'в') && !near.contains(u'В'))
            return false;
        return unit.contains(QStringView(t_).mid(end, 48).toString());
    }

    // Whether the address that ends at `end` is named in brackets after it
    // as a body's building: «…, д. 12 (здание управы)», «(помещение
    // инспекции)», or a house of culture, a club or a library the public
    // meets in («(здание сельского дома культуры)», the bracket on the next
    // line too, or the building named just before: «здание сельского клуба,
    // ул. …»); never one where a party lives (a hostel in a former school's
    // building), read in a fixed window before `start`. An office's room
    // after it («…, д. 9а, каб. 3») is a body's, no home's.
    bool building_after(qsizetype start, qsizetype end) const
    {
        static const util::Regex culture = compile_pattern(
            QStringLiteral(R"((?<![\wА-Яа-яЁё])(?:(?:дом[аеу]?|двор(?:ец|ца|це))[ \t\x{a0}]{1,4}+культуры|)"
                           R"(клуб[аеу]?|библиотек[аеиу])(?![\wА-Яа-яЁё]))"),
            true);
        static const util::Regex room = compile_pattern(
            QStringLiteral(R"(^[ \t\x{a0}]{0,4}+,[ \t\x{a0}]{0,4}+(?:каб\.|кабинет(?![\wА-Яа-яЁё]))[ \t\x{a0}]{0,4}+№?[ \t\x{a0}]{0,4}+\d)"),
            true);
        static const util::Regex building_before = compile_pattern(
            QStringLiteral(R"((?<![\wА-Яа-яЁё])(?:здани[еия]|помещени[еия])[ \t\x{a0}]{1,4}+[^(),;:\n]{0,40}?)"
                           R"((?:(?:дом[аеу]?|двор(?:ец|ца|це))[ \t\x{a0}]{1,4}+культуры|клуб[аеу]?|библиотек[аеиу]),)"
                           R"([ \t\x{a0}]{0,4}+$)"),
            true);
        const qsizetype from = std::max<qsizetype>(0, start - 60);
        const bool near_bracket = QStringView(t_).mid(end, 5).contains(u'(');
        const bool near_room = QStringView(t_).mid(end, 8).contains(u"каб");
        // The cheap tests first: most addresses have no bracket, no room
        // and no building's word before them.
        if (!near_bracket && !near_room && !QStringView(t_).mid(from, start - from).contains(u"здани")
            && !QStringView(t_).mid(from, start - from).contains(u"помещени"))
            return false;
        if (party_word_re().contains(t_.mid(from, start - from)))
            return false;
        if (near_room && room.contains(QStringView(t_).mid(end, 40).toString()))
            return true;
        if (building_before.contains(t_.mid(from, start - from)))
            return true;
        if (!near_bracket)
            return false;
        static const util::Regex building = compile_pattern(
            QStringLiteral(R"(^[ \t\x{a0}]{0,4}+(?:\r?\n[ \t\x{a0}]{0,8}+)?\((?:здание|помещение|офис)[ \t\x{a0}]{1,4}+[^()\n]{1,60}+\))"), true);
        const auto m = building.search(QStringView(t_).mid(end, 80).toString());
        if (m)
            return body_word_in(end, end + m->end()) || culture.contains(t_.mid(end, m->end()));
        return !names_a_flat(t_, start, end) && body_site_after(end);
    }

    // Whether the address at [start, end), no flat in it, fills a table's
    // cell right after the cell that names a body, however its phrase
    // opens: «| состояла на учёте в ГКУ «Центр занятости населения» | г.
    // Ижевск, ул. …, д. 237 |». A person or a firm in that cell owns it, and
    // a row whose words open before the body's cell is someone's («| Отец |
    // водитель ГУП … | с. Горки, …, д. 5 |»): only counts and dates may.
    bool body_cell_before(qsizetype start, qsizetype end) const
    {
        qsizetype k = start;
        while (k > 0 && start - k < 8 && blank_at(t_, k - 1))
            --k;
        if (k == 0 || (t_.at(k - 1) != u'|' && t_.at(k - 1) != u'│'))
            return false;
        --k;
        while (k > 0 && blank_at(t_, k - 1))
            --k;
        if (!(k > 0 && letter_or_quote_at(k - 1) && !names_a_flat(t_, start, end) && named_body(k, true, false)))
            return false;
        constexpr qsizetype kReach = 300;
        qsizetype i = k;
        while (i > 0 && k - i < kReach && t_.at(i - 1) != u'|' && t_.at(i - 1) != u'│' && t_.at(i - 1) != u'\n')
            --i;
        if (i == 0 || t_.at(i - 1) == u'\n' || k - i >= kReach)
            return false;
        for (--i; i > 0 && k - i < kReach && t_.at(i - 1) != u'\n'; --i)
            if (letter_at(t_, i - 1))
                return false;
        return k - i < kReach;
    }

    // A name's last character: a letter, a closing quote or bracket.
    bool letter_or_quote_at(qsizetype i) const
    {
        return letter_at(t_, i) || util::one_of(t_.at(i), u"»\")");
    }

    // Whether `keep(i, j)` holds for every run of letters [i, j) within
    // [from, to).
    template<typename Keep> bool every_word(qsizetype from, qsizetype to, Keep keep) const
    {
        for (qsizetype i = from; i < to;) {
            if (!letter_at(t_, i)) {
                ++i;
                continue;
            }
            qsizetype j = i;
            while (j < to && letter_at(t_, j))
                ++j;
            if (!keep(i, j))
                return false;
            i = j;
        }
        return true;
    }

    // Whether the bracket right after the address that ends at `end` names
    // a body by its words alone, a site's noun or its letters before them
    // at most: «(автодром МО ГИБДД)», «(ОП № 4)»; never a remark on the
    // address, «(по данным ОВМ)», «(ОВМ: регистрация снята)»: past its body
    // word only body words, capitals, names and the links of a body's name
    // may follow.
    bool body_site_after(qsizetype end) const
    {
        static const util::Regex bracket
            = compile_pattern(QStringLiteral(R"(^[ \t\x{a0}]{0,4}+\(([^()\n]{2,60}+)\))"), true);
        static const QSet<QString> sites { QStringLiteral("автодром"), QStringLiteral("площадка"),
            QStringLiteral("стоянка"), QStringLiteral("территория"), QStringLiteral("пост") };
        const auto m = bracket.search(QStringView(t_).mid(end, 70).toString());
        if (!m)
            return false;
        const qsizetype from = end + m->start(1), to = end + m->end(1);
        const auto word = std::lower_bound(words_.begin(), words_.end(), from);
        if (word == words_.end() || *word >= to)
            return false;
        static const QSet<QString> links { QStringLiteral("по"), QStringLiteral("при"), QStringLiteral("г"),
            QStringLiteral("им"), QStringLiteral("имени"), QStringLiteral("и") };
        return every_word(from, to, [&](qsizetype i, qsizetype j) {
            const QString w = t_.mid(i, j - i);
            const bool capitals = w.size() >= 2 && w == w.toUpper();
            return i < *word ? capitals || sites.contains(util::lower(w))
                             : capitals || w.at(0).isUpper() || links.contains(w)
                    || std::binary_search(words_.begin(), words_.end(), i);
        });
    }

    // Whether the address at [start, end), no flat in it, is a public
    // venue's named just before it: a house of culture, a hotel, a library,
    // a theatre, a museum, its name in quotes or «им. …» perhaps («ДК им.
    // Горького, г. Подольск, …», «в гостинице «Заря» (ул. …)»). A club is
    // often a society that owns its address as a party («яхт-клуб «…»,
    // Приморский пр., …»), and so is a firm by its legal form; a guest's
    // residence or stay there is his, and so is the address a label gives
    // as someone's («Адрес: гостиница «…», ул. …»). Read in a fixed window.
    bool venue_before(qsizetype start, qsizetype end) const
    {
        static const util::Regex venue = compile_pattern(
            QStringLiteral(R"((?<![\wА-Яа-яЁё])(?:(?-i:[СРГ]?ДК)|(?:дом[аеу]?|двор(?:ец|ца|це))[ \t\x{a0}]{1,4}+)"
                           R"((?:[а-яё]{2,20}+[ \t\x{a0}]{1,4}+)?культуры|гостиниц[аеуы]|отел[ьяе]|библиотек[аеиу]|)"
                           R"(кинотеатр[аеу]?|театр[аеу]?|музе[йяею])(?:[ \t\x{a0}]{1,4}+(?:«[^«»\n]{1,40}+»|)"
                           R"(им\.[ \t\x{a0}]{0,2}+[^,;()«»\n]{1,40}+))?[ \t\x{a0}]{0,4}+[,(]?[ \t\x{a0}]{0,4}+)"
                           R"((?:\r?\n[ \t\x{a0}>]{0,8}+)?$)"),
            true);
        static const util::Regex owner = compile_pattern(
            QStringLiteral(R"((?<![\wА-Яа-яЁё])(?:(?-i:ООО|ПАО|ЗАО|ОАО|АО|ИП|АНО|НКО)(?![\wА-Яа-яЁё])|)"
                           R"(прожива(?!ни)|зарегистр|жительств|пребыва|адрес))"),
            true);
        const qsizetype from = std::max<qsizetype>(0, start - 70);
        const QString before = t_.mid(from, start - from);
        if (names_a_flat(t_, start, end))
            return false;
        const auto m = venue.search(before);
        return m && !owner.contains(before.left(m->start()));
    }

    // Whether the contact at `start` stands after a label that opens its
    // line and names one of `roles` («Кредитор: 8 800 …, www…, 630099, …»),
    // over the contacts before it on the same terms as a body's.
    bool of_role(qsizetype start, const QSet<QString>& roles) const
    {
        bool named = false;
        const qsizetype pos = owner_end(start, named);
        if (pos <= 0 || !letter_at(t_, pos - 1))
            return false;
        qsizetype s = pos;
        while (s > 0 && pos - s < 40 && letter_at(t_, s - 1))
            --s;
        for (qsizetype k = s; k > 0 && t_.at(k - 1) != u'\n'; --k)
            if (!blank_at(t_, k - 1) && !util::one_of(t_.at(k - 1), u"-–—•*|.0123456789"))
                return false;
        return roles.contains(util::lower(t_.mid(s, pos - s)));
    }

private:
    // Whether the person at `start` is the official a letter is addressed
    // to, a title in the dative before the name («Ректору ФГБОУ ВО …⏎
    // профессору А. В. Ломакину⏎170026, …», «Начальнику ОМВД …⏎Иванову
    // И. И.»): the address under it is the body's, not the official's. The
    // title stands just before the name, or opens the line above a line the
    // name opens; read in fixed windows before the name. A rank in the
    // dative is a title too, its service perhaps after it («полковнику
    // полиции Зайцеву А. М.»).
    bool addressed_official(qsizetype start) const
    {
        static const QSet<QString> titles = [] {
            QSet<QString> out;
            for (const QString& w : detect::words_of(u"ректору проректору директору начальнику руководителю "
                                                     u"председателю декану заведующему профессору проф зав судье "
                                                     u"прокурору "
                                                     u"генералу полковнику подполковнику майору капитану "
                                                     u"лейтенанту советнику"))
                out.insert(w);
            return out;
        }();
        const auto title_ending_at = [&](qsizetype e) {
            if (e > 0 && t_.at(e - 1) == u'.')
                --e;
            qsizetype s = e;
            while (s > 0 && e - s < 16 && letter_at(t_, s - 1))
                --s;
            return s < e && (s == 0 || !letter_at(t_, s - 1)) && titles.contains(util::lower(t_.mid(s, e - s)));
        };
        qsizetype e = start;
        while (e > 0 && start - e < 4 && blank_at(t_, e - 1))
            --e;
        static const QSet<QString> services { QStringLiteral("полиции"), QStringLiteral("юстиции") };
        qsizetype service = e;
        while (service > 0 && e - service < 8 && letter_at(t_, service - 1))
            --service;
        if (service < e && services.contains(util::lower(t_.mid(service, e - service)))) {
            qsizetype rank = service;
            while (rank > 0 && service - rank < 4 && blank_at(t_, rank - 1))
                --rank;
            if (rank < service && title_ending_at(rank))
                return true;
        }
        if (title_ending_at(e))
            return true;
        // The name opens its line: the title opens the line above, or the
        // one above that when the body's name goes on to the next line
        // («Судье Ленинского районного суда⏎г. Самары⏎Козловой Е.В.»).
        if (e > 0 && t_.at(e - 1) != u'\n')
            return false;
        qsizetype line_end = e - 1;
        for (int lines = 0; lines < 2 && line_end > 0; ++lines) {
            qsizetype above = line_end;
            while (above > 0 && line_end - above < 200 && t_.at(above - 1) != u'\n')
                --above;
            if (above > 0 && t_.at(above - 1) != u'\n')
                return false;
            qsizetype opening = above;
            while (opening < line_end && blank_at(t_, opening))
                ++opening;
            if (opening == line_end)
                return false;
            qsizetype w = opening;
            while (w < line_end && w - opening < 16 && letter_at(t_, w))
                ++w;
            if (w > opening && titles.contains(util::lower(t_.mid(opening, w - opening))))
                return true;
            line_end = above - 1;
        }
        return false;
    }

    // Where the owner's name of the contact at `start` ends: before the
    // labels and the contacts of the same owner it follows; -1 when a blank
    // line or a far reach parts them.
    qsizetype owner_end(qsizetype start, bool& named) const
    {
        qsizetype pos = start;
        for (int hop = 0; hop < kMostHops; ++hop) {
            pos = skip_labels(pos, named);
            if (pos < 0)
                return -1;
            // Another contact of the same owner just before: its owner is this one's.
            const auto it = std::lower_bound(contacts_.begin(), contacts_.end(), std::make_pair(pos, qsizetype { -1 }));
            if (it == contacts_.end() || it->first != pos || it->second >= pos)
                break;
            qsizetype from = it->second;
            for (auto j = it; j != contacts_.end() && j->first == pos; ++j)
                from = std::min(from, j->second);
            if (start - from > kReach)
                return -1;
            pos = from;
        }
        return pos;
    }

    static constexpr qsizetype kTitleReach = 200; // an addressee's title with its body's name
    static constexpr qsizetype kGate = 400; // a body's word at most so far before a contact
    static constexpr qsizetype kReach = 800; // the contacts of one owner together at most
    static constexpr qsizetype kPhrase = 400; // a body's name with the words before it
    static constexpr int kMostHops = 8;
    static constexpr int kMostLines = 6;
    static constexpr int kMostTailWords = 14;

    // The words of the text that name a body: each word read once, at its
    // start, and tried by the pattern only when a stem opens it.
    void read_body_words()
    {
        const auto* p = reinterpret_cast<const char16_t*>(t_.utf16());
        const qsizetype n = t_.size();
        QHash<QString, bool> judged;
        const auto& stems = body_stems();
        for (qsizetype i = 0; i < n;) {
            if (!is_letter(p[i])) {
                ++i;
                continue;
            }
            qsizetype e = i;
            bool bank = false;
            while (e < n && e - i < 40 && is_letter(p[e])) {
                const char16_t c = small(p[e]);
                bank = bank || c == u'б' || c == u'b';
                ++e;
            }
            // A military unit by its short name: «в/ч 3641».
            if (e - i == 1 && small(p[i]) == u'в' && e + 1 < n && p[e] == u'/' && small(p[e + 1]) == u'ч'
                && (e + 2 == n || !is_letter(p[e + 2])))
                words_.push_back(i);
            const int slot = letter_slot(small(p[i]));
            const int second = e - i >= 2 ? letter_slot(small(p[i + 1])) : -1;
            bool opens = false;
            if (slot >= 0 && second >= 0)
                for (const QString& stem : stems[static_cast<std::size_t>(slot * 59 + second)]) {
                    if (stem.size() > e - i)
                        continue;
                    qsizetype k = 0;
                    while (k < stem.size() && small(p[i + k]) == stem.at(k).unicode())
                        ++k;
                    if ((opens = k == stem.size()))
                        break;
                }
            if (bank) {
                // «банк» or «bank» in any letter case, read in place; a word
                // with a character past the Latin and Russian letters is left
                // to Qt's comparison, which folds more of them.
                const QStringView word = QStringView(t_).mid(i, e - i);
                const bool plain = std::all_of(word.begin(), word.end(), [](QChar c) { return c.unicode() < 0x500; });
                if (!plain) {
                    bank = word.contains(u"банк", Qt::CaseInsensitive) || word.contains(u"bank", Qt::CaseInsensitive);
                } else {
                    bank = false;
                    for (qsizetype k = i; k + 4 <= e && !bank; ++k) {
                        const char16_t a = small(p[k]), b = small(p[k + 1]), c = small(p[k + 2]), d = small(p[k + 3]);
                        bank = (a == u'б' && b == u'а' && c == u'н' && d == u'к')
                            || (a == u'b' && b == u'a' && c == u'n' && d == u'k');
                    }
                }
            }
            // A short name joined by a hyphen to a word or a letter names
            // the body's system or service, not the body: «ФИС ГИБДД-М».
            if (opens && e + 1 < n && p[e] == u'-' && is_letter(p[e + 1]))
                opens = false;
            if (opens || bank) {
                // A word repeated is judged once: «Российской», «суда».
                const QString word = t_.mid(i, e - i);
                auto known = judged.constFind(word);
                if (known == judged.constEnd())
                    known = judged.insert(word, body_word_re().contains(word));
                if (*known || court_unit(word, e) || state_school(word, e) || post_office(word, e)
                    || military_unit(word, e) || election_letters(word))
                    words_.push_back(i);
            }
            while (e < n && is_letter(p[e])) // the rest of a longer word
                ++e;
            i = e;
        }
    }

    // «судебный участок», «судебных приставов», «судебный департамент»: the
    // adjective names a body only with its noun, never in «судебное
    // заседание».
    bool court_unit(const QString& word, qsizetype end) const
    {
        static const util::Regex unit = compile_pattern(
            QStringLiteral(R"(^[ \t\x{a0}\r\n]{1,8}+(?:участ|пристав|департамент|коллеги|состав))"), true);
        return word.size() > 6 && util::lower(word).startsWith(QStringLiteral("судебн"))
            && unit.contains(QStringView(t_).mid(end, 40).toString());
    }

    // «ТИК», «УИК № 1847», «ЦИК России»: an election commission by its
    // letters, in capitals (a «тик» is a twitch).
    static bool election_letters(const QString& word)
    {
        static const QSet<QString> letters { QStringLiteral("ТИК"), QStringLiteral("УИК"), QStringLiteral("ОИК"),
            QStringLiteral("ЦИК"), QStringLiteral("ИКМО") };
        return letters.contains(word);
    }

    // «войсковая часть 3641», «войсковой части»: the adjective names a
    // military unit, a public body, only with its noun.
    bool military_unit(const QString& word, qsizetype end) const
    {
        static const util::Regex unit = compile_pattern(QStringLiteral(R"(^[ \t\x{a0}\r\n]{1,8}+част)"), true);
        return word.size() > 8 && util::lower(word).startsWith(QStringLiteral("войсков"))
            && unit.contains(QStringView(t_).mid(end, 16).toString());
    }

    // «ОПС 197374»: a post office by its short name before its postcode
    // (never the pension insurance so cut, «взносы на ОПС»).
    bool post_office(const QString& word, qsizetype end) const
    {
        static const util::Regex postcode
            = compile_pattern(QStringLiteral(R"(^[ \t\x{a0}]{1,4}+(?:№[ \t\x{a0}]{0,2}+)?\d{6}(?!\d))"), true);
        return word.size() == 3 && util::lower(word) == QStringLiteral("опс")
            && postcode.contains(QStringView(t_).mid(end, 16).toString());
    }

    // «государственный университет», «государственной академии»: a state
    // school of higher learning is a public body, its adjective a body's
    // word only before its noun.
    bool state_school(const QString& word, qsizetype end) const
    {
        static const util::Regex school
            = compile_pattern(QStringLiteral(R"(^(?:[ \t\x{a0}\r\n]{1,8}+[а-яё]{4,20}+){0,2}[ \t\x{a0}\r\n]{1,8}+)"
                                             R"((?:университет|академи|институт|консерватори))"),
                true);
        return word.size() > 12 && util::lower(word).startsWith(QStringLiteral("государственн"))
            && school.contains(QStringView(t_).mid(end, 60).toString());
    }

    // The place before the labels, links and signs that end at `pos` (-1 at
    // a blank line, which parts a body's heading from what follows).
    // `named` is set when what is skipped names the place as the body's
    // own: a bracket right after its name, «по адресу», «расположенный».
    qsizetype skip_labels(qsizetype pos, bool& named) const
    {
        static const QSet<QString> naming { QStringLiteral("адресу"), QStringLiteral("находящийся"),
            QStringLiteral("находящегося"), QStringLiteral("находящемуся"), QStringLiteral("расположенный"),
            QStringLiteral("расположенного"), QStringLiteral("расположенному"), QStringLiteral("расположен"),
            QStringLiteral("расположена"), QStringLiteral("находится") };
        named = false;
        qsizetype k = pos;
        while (blank_at(t_, k - 1))
            --k;
        named = k > 0 && t_.at(k - 1) == u'(';
        const qsizetype floor = std::max<qsizetype>(0, pos - 80);
        while (pos > floor) {
            const QChar c = t_.at(pos - 1);
            if (c == u'\n') {
                qsizetype k = pos - 1;
                while (blank_at(t_, k - 1))
                    --k;
                if (k > 0 && t_.at(k - 1) == u'\n')
                    return -1;
                pos = k;
                continue;
            }
            // A body's code in brackets after its name («по г. Краснодару
            // (код 2310)»), and its office's room before a phone («каб. 305»).
            if (c == u')') {
                if (const qsizetype open = code_bracket(pos - 1); open >= 0) {
                    pos = open;
                    continue;
                }
            }
            if (c.isDigit()) {
                // An address that takes the room in ends with it: the room is the address's.
                const auto it
                    = std::lower_bound(contacts_.begin(), contacts_.end(), std::make_pair(pos, qsizetype { -1 }));
                if (it != contacts_.end() && it->first == pos && it->second < pos)
                    break;
                if (const qsizetype room = room_before(pos); room >= 0) {
                    pos = room;
                    continue;
                }
            }
            // A word in brackets ends the name it belongs to («таможенный
            // пост Северный (пассажирский)»).
            if (c == u')' && bracket_in_name(pos - 1) >= 0)
                break;
            if (blank_at(t_, pos - 1) || util::one_of(c, u",;:()—–-/+№|")) {
                --pos;
                continue;
            }
            if (c == u'.' && letter_at(t_, pos - 2)) {
                // The dot of a label's abbreviation («тел.», «доб.»).
                qsizetype s = pos - 1;
                while (letter_at(t_, s - 1))
                    --s;
                if (contact_label_words().contains(util::lower(t_.mid(s, pos - 1 - s)))) {
                    pos = s;
                    continue;
                }
                break;
            }
            if (!letter_at(t_, pos - 1))
                break;
            qsizetype s = pos;
            while (s > 0 && pos - s < 24 && (letter_at(t_, s - 1) || t_.at(s - 1) == u'-'))
                --s;
            const QString word = util::lower(t_.mid(s, pos - s));
            if (!contact_label_words().contains(word))
                break;
            named = named || naming.contains(word);
            pos = s;
        }
        return pos;
    }

    // Where the bracket «(код 2310)» closed at `close` opens; -1 for any other.
    qsizetype code_bracket(qsizetype close) const
    {
        static const util::Regex code
            = compile_pattern(QStringLiteral(R"(\((?:код|КОД)[ \t\x{a0}]{0,2}+\d{2,6}+$)"), true);
        const qsizetype from = std::max<qsizetype>(0, close - 14);
        const auto m = code.search(t_.mid(from, close - from));
        return m ? from + m->start() : -1;
    }

    // Where a room's label begins before the number that ends at `end`
    // («каб. 305», «кабинет 214»); -1 where none stands there.
    qsizetype room_before(qsizetype end) const
    {
        static const util::Regex room = compile_pattern(
            QStringLiteral(
                R"((?<![\wА-Яа-яЁё])(?:каб\.|кабинет)[ \t\x{a0}]{0,2}+№?[ \t\x{a0}]{0,2}+\d{1,4}+[а-яА-Я]?$)"),
            true);
        const qsizetype from = std::max<qsizetype>(0, end - 20);
        const auto m = room.search(t_.mid(from, end - from));
        return m ? from + m->start() : -1;
    }

    // Whether the phrase ending at `end` names a public body: a body's word
    // in it, nothing of a party, after its last body word only the rest of a
    // body's name, and before its first only the start of one («В Главное
    // управление», «Октябрьский районный суд», «ПАО Сбербанк»; never «счёт
    // в ПАО Сбербанк, адрес: …») unless the contact is `named` as the body's;
    // `home` as for of_body.
    bool named_body(qsizetype end, bool named, bool home) const
    {
        qsizetype from = end;
        int lines = 0;
        while (from > 0 && end - from < kPhrase) {
            const QChar c = t_.at(from - 1);
            if (c == u'\n') {
                qsizetype k = from - 1;
                while (blank_at(t_, k - 1))
                    --k;
                if ((k > 0 && t_.at(k - 1) == u'\n') || ++lines > kMostLines)
                    break;
            } else if (c == u')' && !body_word_in(from, end) && bracket_in_name(from - 1) >= 0) {
                // The name goes on before a bracket inside it only when
                // nothing of a body stands after the bracket.
                from = bracket_in_name(from - 1);
                continue;
            } else if (c == u',' && comma_in_heading_name(from - 1)) {
                --from;
                continue;
            } else if (util::one_of(c, u";:()|\t,!?")) {
                break;
            } else if (c == u'.' && sentence_end(from - 1)) {
                break;
            }
            --from;
        }
        const auto last = std::lower_bound(words_.begin(), words_.end(), end);
        if (last == words_.begin() || *(last - 1) < from)
            return false;
        const qsizetype body = *(last - 1);
        // A passport's office right after its number, its label left out
        // («паспорт 45 18 703214, ГУ МВД, тел. …»): the contacts after it are
        // the passport holder's.
        {
            qsizetype k = from;
            while (k > 0 && from - k < 8 && (blank_at(t_, k - 1) || t_.at(k - 1) == u','))
                --k;
            if (std::binary_search(passports_.begin(), passports_.end(), k))
                return false;
        }
        // A body's own department goes after its name («ОМВД России по
        // району Митино, отдел кадров: …»); a firm's has none before it.
        if (const auto opening = std::lower_bound(words_.begin(), words_.end(), from); *opening == body
            && firm_department(body)
            && (opening == words_.begin() || body - *(opening - 1) > 80 || firm_department(*(opening - 1))
                || QStringView(t_).mid(*(opening - 1), body - *(opening - 1)).contains(u'\n')))
            return false;
        // A label before a colon names the phrase's role: «Ответчик: Администрация г. Тулы»;
        // it begins its sentence («Истец. Копия направлена: …» names none).
        qsizetype label = from;
        if (label > 0 && t_.at(label - 1) == u':')
            while (label > 0 && from - label < 60 && t_.at(label - 1) != u'\n'
                && !(t_.at(label - 1) == u'.' && sentence_end(label - 1)))
                --label;
        // A role word before the body's name makes it a party («Истец
        // Администрация г. Тулы»), unless a verb parts them («собственников
        // направить в Департамент …»); after it, always.
        const QString phrase = t_.mid(label, end - label);
        qsizetype role_end = -1;
        for (const util::RegexMatch& m : party_word_re().find_all(phrase)) {
            if (label + m.start() >= body)
                return false;
            // A body brought in as a third party is there as the body
            // (a migration office, a registrar): its contacts stay its own.
            if (m.group().startsWith(u'т') || m.group().startsWith(u'Т'))
                continue;
            role_end = label + m.end();
        }
        if (role_end >= 0 && !verb_between(role_end, body))
            return false;
        // A person or a firm between the body's word and the contact owns it.
        const auto owner = std::lower_bound(owners_.begin(), owners_.end(), std::make_pair(body, qsizetype { -1 }));
        if (owner != owners_.end() && owner->first < end)
            return false;
        if (owner != owners_.begin() && std::prev(owner)->second > body)
            return false;
        // The name opens its line, or the phrase.
        const qsizetype first = *std::lower_bound(words_.begin(), words_.end(), from);
        qsizetype opening = first;
        while (opening > from && t_.at(opening - 1) != u'\n')
            --opening;
        // A magistrate's precinct names its court whatever the sentence
        // says before it («подлежит рассмотрению мировым судьёй судебного
        // участка № 7 Гдовского района, 181600, …»).
        const bool precinct = begins_folded(t_, first, u"суд")
            && QStringView(t_).mid(first, end - first).contains(u"участк", Qt::CaseInsensitive);
        if (!named && !precinct && !opens_name(opening, first, home))
            return false;
        int words = 0;
        for (qsizetype i = body; i < end;) {
            if (!letter_at(t_, i)) {
                ++i;
                continue;
            }
            qsizetype j = i;
            while (j < end && letter_at(t_, j))
                ++j;
            const QString w = util::lower(t_.mid(i, j - i));
            // A name's initial is no verb («… Быкову Д. Е.»), and a letter
            // cut with its dot no preposition («по Ленинскому г.о.»).
            const bool cut = j - i == 1 && j < t_.size() && t_.at(j) == u'.';
            // Nor is a word a hyphen glues to the next the common noun it
            // is alone: «дом-интернат» is no house.
            const bool glued = j + 1 < end && t_.at(j) == u'-' && letter_at(t_, j + 1);
            if (++words > kMostTailWords || (!cut && !glued && tail_stop_words().contains(w))
                || (i > body && j - i > 1 && verb_word(w)))
                return false;
            i = j;
        }
        return true;
    }

    // Whether the body's word at `at` is a department named by a firm's
    // work alone («отдел персонала», «отдел ДМС», «служба доставки»): the
    // firm's, whose contacts it gives, not a public body's.
    bool firm_department(qsizetype at) const
    {
        static const QSet<QString> units { QStringLiteral("отдел"), QStringLiteral("отдела"), QStringLiteral("отделу"),
            QStringLiteral("отделом"), QStringLiteral("отделе"), QStringLiteral("служба"), QStringLiteral("службы"),
            QStringLiteral("службу"), QStringLiteral("службой"), QStringLiteral("службе") };
        static const QSet<QString> works = [] {
            QSet<QString> out;
            for (const QString& w : detect::words_of(u"персонала кадров продаж закупок маркетинга снабжения логистики "
                                                     u"доставки сбыта рекламы дмс страхования поддержки бухгалтерии"))
                out.insert(w);
            return out;
        }();
        qsizetype e = at;
        while (e < t_.size() && e - at < 8 && letter_at(t_, e))
            ++e;
        if (!units.contains(util::lower(t_.mid(at, e - at))))
            return false;
        qsizetype s = e;
        while (s < t_.size() && s - e < 3 && blank_at(t_, s))
            ++s;
        qsizetype w = s;
        while (w < t_.size() && w - s < 14 && letter_at(t_, w))
            ++w;
        return s > e && w > s && (w == t_.size() || !letter_at(t_, w)) && works.contains(util::lower(t_.mid(s, w - s)));
    }

    // Whether the words from `from` up to a body's first word can open its
    // name: capitalised words, prepositions, adjectives, a contact's label
    // and the body's staff («тел. помощника судьи»).
    bool opens_name(qsizetype from, qsizetype first, bool home) const
    {
        static const int adjf = Grammemes::id_of("ADJF"), prep = Grammemes::id_of("PREP");
        // An officer's title before his body's name is staff too: «оперуполномоченный
        // ОУР ОМВД …», «старший следователь СО …». So is its building before
        // an address with no dwelling in it: «общежитие больницы, г. …», not
        // a resident's «общежитие больницы, …, комн. 12».
        static const util::Regex staff = compile_pattern(
            QStringLiteral(R"(^(?:помощник|секретар|специалист|сотрудник|оперуполномоченн|следовател|дознавател|)"
                           R"(инспектор|участков|старш|командир)\w*$)"),
            true);
        static const util::Regex building = compile_pattern(QStringLiteral(R"(^(?:общежити|здани|корпус)\w*$)"), true);
        for (qsizetype i = from; i < first;) {
            if (!letter_at(t_, i)) {
                ++i;
                continue;
            }
            qsizetype j = i;
            while (j < first && letter_at(t_, j))
                ++j;
            const QString word = util::lower(t_.mid(i, j - i));
            if (!t_.at(i).isUpper() && !contact_label_words().contains(word) && !staff.contains(word)
                && (home || !building.contains(word))) {
                const std::vector<Parse> rs = morph().parse(word);
                if (rs.empty() || !(rs[0].tag.has(adjf) || rs[0].tag.has(prep)))
                    return false;
            }
            i = j;
        }
        return true;
    }

    // Whether the comma at `at` parts the words of a body's name that opens
    // its line, as a heading's does («Отдел государственного контроля,
    // надзора и охраны водных биоресурсов по Псковской области»): a word in
    // small letters after it, and a body's word first on the line.
    bool comma_in_heading_name(qsizetype at) const
    {
        constexpr qsizetype kLongestLine = 160;
        if (!(blank_at(t_, at + 1) && at + 2 < t_.size() && t_.at(at + 2).isLower()))
            return false;
        qsizetype line = at;
        while (line > 0 && at - line < kLongestLine && t_.at(line - 1) != u'\n')
            --line;
        if (line > 0 && t_.at(line - 1) != u'\n')
            return false;
        while (line < at && blank_at(t_, line))
            ++line;
        return std::binary_search(words_.begin(), words_.end(), line) && t_.at(line).isUpper();
    }

    // Whether a body's word begins in [from, to).
    bool body_word_in(qsizetype from, qsizetype to) const
    {
        const auto it = std::lower_bound(words_.begin(), words_.end(), from);
        return it != words_.end() && *it < to;
    }

    // Where the bracket closed at `close` opens, when it holds words of a
    // body's name and no figure within 60 characters on its line («Клиентская
    // служба (на правах отдела) в …»); else -1.
    qsizetype bracket_in_name(qsizetype close) const
    {
        bool letters = false;
        for (qsizetype i = close; i > 0 && close - i < 60;) {
            const QChar c = t_.at(--i);
            if (c == u'(')
                return letters ? i : -1;
            if (c == u'\n' || c == u')' || c.isDigit())
                return -1;
            letters = letters || c.isLetter();
        }
        return -1;
    }

    bool verb_between(qsizetype from, qsizetype to) const
    {
        return !every_word(
            from, to, [this](qsizetype i, qsizetype j) { return !verb_word(util::lower(t_.mid(i, j - i))); });
    }

    // A full stop that ends a sentence: not the dot of an abbreviation of
    // three letters at most («г.», «обл.», «ул.») nor of an initial.
    bool sentence_end(qsizetype dot) const
    {
        qsizetype s = dot;
        while (s > 0 && dot - s < 4 && letter_at(t_, s - 1))
            --s;
        // An official's title cut before the name: «проф. Быкову Д. Е.».
        if (dot - s == 4 && !letter_at(t_, s - 1) && util::lower(t_.mid(s, 4)) == QStringLiteral("проф"))
            return false;
        return !(dot - s >= 1 && dot - s <= 3 && !letter_at(t_, s - 1));
    }

    const QString& t_;
    std::vector<std::pair<qsizetype, qsizetype>> contacts_; // (end, start)
    std::vector<std::pair<qsizetype, qsizetype>> owners_; // persons and firms, (start, end)
    std::vector<std::pair<qsizetype, qsizetype>> officials_; // the addressees of letters, (start, end)
    std::vector<qsizetype> accounts_; // where each account ends
    std::vector<qsizetype> passports_; // where each passport's number ends
    std::vector<qsizetype> words_; // where the body's words begin, ascending
};

// A contact compared with another: its letters and digits, lower case, a
// postcode's six digits left out.
QString contact_key(const QString& value)
{
    QString out;
    for (qsizetype i = 0; i < value.size();) {
        if (value.at(i).isDigit()) {
            qsizetype j = i;
            while (j < value.size() && value.at(j).isDigit())
                ++j;
            if (j - i != 6)
                out += value.mid(i, j - i);
            i = j;
            continue;
        }
        if (value.at(i).isLetter())
            out += value.at(i).toLower();
        ++i;
    }
    return out;
}

// The letters of a text and their headings, for the telephone and e-mail
// an outgoing letter gives on its executor's lines («Исп. Ермолаева
// Н.Ю.⏎тел. (846) 334-17-22»): they are its sender's office's, a public
// body's when the letter's heading names one. A letter begins at the
// text's start or after a rule («-----», «=====») or a page break; its
// heading is its first lines down to a blank one, the addressee's lines
// («В …», «Директору …», far to the right) passed over.
class Letters {
public:
    explicit Letters(const QString& text)
        : t_(text)
    {
        for (qsizetype line = 0; line < t_.size();) {
            qsizetype end = t_.indexOf(u'\n', line);
            if (end < 0)
                end = t_.size();
            if (rule(line, end))
                starts_.push_back(end + 1);
            line = end + 1;
        }
    }

    // Whether the letter that holds `at` has a public body's heading.
    bool from_body(qsizetype at)
    {
        const auto it = std::upper_bound(starts_.begin(), starts_.end(), at);
        const qsizetype start = it == starts_.begin() ? 0 : *(it - 1);
        const auto known = judged_.constFind(start);
        if (known != judged_.constEnd())
            return *known;
        return *judged_.insert(start, body_heading(start));
    }

private:
    static constexpr int kHeadingLines = 8;
    static constexpr qsizetype kHeading = 800;

    bool rule(qsizetype from, qsizetype to) const
    {
        int marks = 0;
        for (qsizetype i = from; i < to; ++i) {
            const QChar c = t_.at(i);
            if (c == u'\f')
                return true;
            if (util::one_of(c, u"-=_—*"))
                ++marks;
            else if (!c.isSpace())
                return false;
        }
        return marks >= 5;
    }

    bool body_heading(qsizetype start) const
    {
        static const util::Regex addressee = compile_pattern(
            QStringLiteral(R"(^(?:во?|кому|куда|от|директору|начальнику|руководителю|адвокату|нотариусу|главному|)"
                           R"(генеральному|председателю|судье|мировому|министру|управляющему|заведующему|прокурору|)"
                           R"(ректору|командиру|уполномоченному)(?![\wА-Яа-яЁё]))"),
            true);
        static const util::Regex firm = compile_pattern(
            QStringLiteral(R"((?<![\wА-Яа-яЁё])(?:ООО|ОАО|ЗАО|ПАО|НАО|АО|ИП|(?i:обществ\w*\s+с\s+ограниченн|)"
                           R"(акционерн\w*\s+обществ|индивидуальн\w*\s+предпринимател))(?![\wА-Яа-яЁё]))"));
        bool body = false;
        int lines = 0;
        for (qsizetype line = start; line < t_.size() && line - start < kHeading && lines < kHeadingLines;) {
            qsizetype end = t_.indexOf(u'\n', line);
            if (end < 0)
                end = t_.size();
            const QString text = util::strip(t_.mid(line, end - line));
            qsizetype indent = 0;
            while (line + indent < end && t_.at(line + indent).isSpace())
                ++indent;
            line = end + 1;
            if (text.isEmpty()) {
                if (lines > 0)
                    break;
                continue;
            }
            ++lines;
            if (indent >= 20 || addressee.contains(text))
                continue;
            if (firm.contains(text))
                return false;
            body = body || is_public_body(text) || institution_re().contains(text);
        }
        return body;
    }

    const QString& t_;
    std::vector<qsizetype> starts_; // where a letter begins after a rule, ascending
    QHash<qsizetype, bool> judged_;
};

// Whether the line `at` opens (blanks before it) comes right under a
// signature: a line that ends with a name by its initials («Начальник
// отдела        Л.Н. Сомова»), a blank line between or none, and no
// contract's party is named within 300 characters before.
bool signed_above(const QString& text, qsizetype at)
{
    const qsizetype end = end_of_line_above(text, at);
    if (end < 0)
        return false;
    qsizetype line = end;
    while (line > 0 && end - line < 160 && text.at(line - 1) != u'\n')
        --line;
    static const util::Regex signature(QStringLiteral(
        R"((?:[А-ЯЁ]\.[ \t\x{a0}]?[А-ЯЁ]\.[ \t\x{a0}]?[А-ЯЁ][а-яё\-]{1,30}+|[А-ЯЁ][а-яё\-]{1,30}+[ \t\x{a0}]++[А-ЯЁ]\.[ \t\x{a0}]?[А-ЯЁ]\.)$)"));
    static const util::Regex party(QStringLiteral(R"((?<![\wА-Яа-яЁё])(?i:заказчик|исполнитель)[а-яё]{0,3}+(?![\wА-Яа-яЁё]))"));
    const qsizetype from = std::max<qsizetype>(0, line - 300);
    return signature.contains(text.mid(line, end - line)) && !party.contains(text.mid(from, line - from));
}

// The places of the telephones and e-mails on executors' lines: from each
// «Исп.» to the end of the next line; so from «Исполнитель:» with a name
// by its initials after it right under the letter's signature («Исполнитель:
// Рябова Т.Ю., тел. …»), not a contract's party of that role.
std::vector<std::pair<qsizetype, qsizetype>> executor_lines(const QString& text)
{
    static const util::Regex mark = compile_pattern(
        QStringLiteral(R"((?<![\wА-Яа-яЁё])(?:(?:Исп|ИСП)\.(?![\wА-Яа-яЁё])|Исполнитель[ \t\x{a0}]*+:)"
                       R"((?=[ \t\x{a0}]*+(?:[А-ЯЁ][а-яё\-]{1,30}+[ \t\x{a0}]++[А-ЯЁ]\.[ \t\x{a0}]?[А-ЯЁ]\.|)"
                       R"([А-ЯЁ]\.[ \t\x{a0}]?[А-ЯЁ]\.[ \t\x{a0}]?[А-ЯЁ][а-яё\-]{1,30}+)(?![\wА-Яа-яЁё]))))"),
        false, false, util::Regex::StartLimit);
    std::vector<std::pair<qsizetype, qsizetype>> out;
    // Each word sought by its capital with the library's vector search: a
    // text without one pays a fraction of a test per character.
    for (const util::RegexMatch& m :
        detect::matches_at(text, mark, detect::places_of_any(text, { u"Исп.", u"ИСП.", u"Исполнитель" }))) {
        if (text.at(m.start() + 3) != u'.' && !signed_above(text, m.start()))
            continue;
        const qsizetype last = std::min(text.size(), m.end() + 300);
        qsizetype end = m.end();
        for (int lines = 0; end < last && lines < 2; ++end)
            lines += text.at(end) == u'\n';
        out.emplace_back(m.start(), end);
    }
    return out;
}

// The roles the text defines as a bank, in lower case: «Банк ВТБ (ПАО),
// …, именуемый в дальнейшем «Кредитор»», «ПАО Сбербанк (далее — «Банк»)».
// A definition's subject opens after the definition before it, a blank line
// or «стороны»; it is a bank when a bank's word stands in its first 80
// characters. A role defined for a bank and for another party is none.
QSet<QString> bank_roles(const QString& text)
{
    static const util::Regex defined = compile_pattern(
        QStringLiteral(R"((?<![\wА-Яа-яЁё])(?:именуем\w{0,4}+(?:\s++(?:в\s++дальнейшем|далее))?|\(\s*+далее)"
                       R"((?:\s++по\s++тексту)?)\s*+[—–\-:]?\s*+[«"“]?([А-ЯЁ][А-Яа-яЁё\-]{2,30}+)[»"”]?)"),
        false, false, util::Regex::StartLimit);
    static const util::Regex stop
        = compile_pattern(QStringLiteral(R"(\n[ \t\x{a0}\r]*+\n|(?<![\wА-Яа-яЁё])сторон[ыа](?![\wА-Яа-яЁё]))"), true);
    QSet<QString> banks, others;
    qsizetype last = 0;
    // A definition opens with «именуем…» or a bracket, each sought by its
    // rarest letter (util::find_text), not every «и» read for the word.
    std::vector<qsizetype> starts = detect::places_of_any(text, { u"именуем", u"(" });
    for (const util::RegexMatch& m : detect::matches_at(text, defined, starts)) {
        qsizetype from = std::max(last, m.start() - 400);
        last = m.end();
        const QString before = text.mid(from, m.start() - from);
        for (const util::RegexMatch& b : stop.find_all(before))
            from = m.start() - before.size() + b.end();
        while (from < m.start() && !text.at(from).isLetter())
            ++from;
        // «и», «между» open the next party's subject.
        for (const QString& lead : { QStringLiteral("и "), QStringLiteral("между ") })
            if (text.mid(from, lead.size()) == lead)
                from += lead.size();
        const QString role = util::lower(m.group(1));
        const QString subject = matchable(text.mid(from, std::min<qsizetype>(80, m.start() - from)));
        (bank_word_re().contains(subject) ? banks : others).insert(role);
    }
    for (const QString& role : others)
        banks.remove(role);
    return banks;
}

// Whether the bracket right after a telephone ending at `end` names a public
// body and no person: «8 (383) 232-71-05 (ОП № 5)», «(ОМВД России по району
// Арбат)», «(Ленинский районный суд г. Самары)».
bool body_in_bracket(const QString& text, qsizetype end, const std::vector<qsizetype>& persons)
{
    static const util::Regex body = compile_pattern(
        QStringLiteral(R"(^[ \t\x{a0}]{0,3}+\([ \t\x{a0}]*+(?:(?:ОП|ОВД|ОМВД|УМВД|ГУ[ \t\x{a0}]++МВД|МВД|ГИБДД|ОГИБДД|)"
                       R"(ОСП|УФССП|ФССП|МФЦ|ИФНС|УФНС|МИФНС|ОСФР|СФР|ПФР|УФМС|ОУФМС|ОВМ|УВМ|ЗАГС)(?![\wА-Яа-яЁё])|)"
                       R"((?i:отдел\w*+[ \t\x{a0}]++(?:полиции|мвд)|полици\w*+|дежурн\w*+[ \t\x{a0}]++част\w*+|)"
                       R"(прокуратур\w*+|суд(?:а|у|ом|е)?|(?:[а-яё]+[ \t\x{a0}]++){1,2}районн\w*+[ \t\x{a0}]++суд\w*+|)"
                       R"(администраци\w*+|следствен\w*+)(?![\wА-Яа-яЁё]))[^()\n]{0,80}+\))"),
        false);
    const auto m = body.search(QStringView(text).mid(end, 100).toString());
    if (!m)
        return false;
    const auto person = std::lower_bound(persons.begin(), persons.end(), end);
    return person == persons.end() || *person >= end + m->end();
}

// Whether a telephone at `start` follows «тел. для справок» on its line.
bool enquiry_phone(const QString& text, qsizetype start)
{
    static const util::Regex label
        = compile_pattern(QStringLiteral(R"(для[ \t\x{a0}]++справок[ \t\x{a0}:.\-–—]{0,6}+$)"), true);
    const qsizetype from = std::max<qsizetype>(0, start - 30);
    return label.contains(text.mid(from, start - from));
}

// Whether the bracket right after an enquiry telephone ending at `end` names
// a body's department: «(831) 246-30-55 (отдел учёта), кабинет 214».
bool department_in_bracket(const QString& text, qsizetype end)
{
    static const util::Regex department = compile_pattern(
        QStringLiteral(R"(^[ \t\x{a0}]{0,3}+\([ \t\x{a0}]*+(?:отдел|сектор|управлени|канцеляри|при[её]мн)[а-яё]{0,6}+)"
                       R"((?![\wА-Яа-яЁё])[^()\n]{0,60}+\))"),
        true);
    return department.contains(QStringView(text).mid(end, 80).toString());
}

// Whether the telephone at `start` is an official's office phone after his
// position in a body's department and his name: «Специалист отдела
// камеральных проверок № 2 Дзюба Н.С., тел. (861) 991-12-45», the phone on
// the line under the name too. `persons` are the persons' (start, end),
// ascending. The body is named in the position's paragraph or in the
// heading of its letter (`letters`, read when first needed).
bool official_phone(const QString& text, qsizetype start, const std::vector<std::pair<qsizetype, qsizetype>>& persons,
    std::optional<Letters>& letters)
{
    static const util::Regex label = compile_pattern(
        QStringLiteral(R"(^[ \t\x{a0}]*+,?[ \t\x{a0}]*+(?:\r?\n[ \t\x{a0}]*+)?(?:тел\.|телефон)[ \t\x{a0}.:]*+$)"), true);
    static const util::Regex position = compile_pattern(
        QStringLiteral(R"((?<![\wА-Яа-яЁё])(?:специалист|инспектор|начальник|консультант|сотрудник)[а-яё]{0,4}+)"
                       R"((?:[ \t\r\n\x{a0}]++[а-яё]{1,20}+){0,2}?[ \t\r\n\x{a0}]++(?:отдел|сектор|управлени|инспекци))"
                       R"([а-яё]{0,4}+(?![\wА-Яа-яЁё])[^.;:!?()\n]{0,80}+(?:\n[^.;:!?()\n]{0,80}+)?$)"),
        true);
    const auto it = std::lower_bound(persons.begin(), persons.end(), std::make_pair(start, qsizetype { -1 }));
    if (it == persons.begin())
        return false;
    const auto& [p_start, p_end] = *(it - 1);
    if (p_end > start || start - p_end > 16 || !label.contains(text.mid(p_end, start - p_end)))
        return false;
    const qsizetype from = std::max<qsizetype>(0, p_start - 160);
    const auto m = position.search(text.mid(from, p_start - from));
    if (!m)
        return false;
    // The body is named before the position in the same paragraph: its
    // heading, or the mark of its note («ОТМЕТКА НАЛОГОВОГО ОРГАНА: …»).
    static const util::Regex body = compile_pattern(
        QStringLiteral(
            R"((?<![\wА-Яа-яЁё])(?:налогов[а-яё]{0,4}+[ \t\r\n\x{a0}]++орган[а-яё]{0,4}+|инспекци[а-яё]{0,4}+|)"
            R"([иу]?фнс|администраци[а-яё]{0,4}+|комисси[а-яё]{0,4}+|министерств[а-яё]{0,4}+|)"
            R"(департамент[а-яё]{0,4}+|прокуратур[а-яё]{0,4}+|[оу]?мвд|загс|суд(?:а|е|ом)?)(?![\wА-Яа-яЁё]))"),
        true);
    const qsizetype position_at = from + m->start();
    qsizetype paragraph = std::max<qsizetype>(0, position_at - 400);
    // A blank line within the window starts the paragraph; none is sought
    // further back.
    if (const qsizetype blank
        = QStringView(text).mid(paragraph, position_at - paragraph).lastIndexOf(u"\n\n");
        blank >= 0)
        paragraph += blank;
    if (body.contains(text.mid(paragraph, position_at - paragraph)))
        return true;
    if (!letters)
        letters.emplace(text);
    return letters->from_body(start);
}

} // namespace

// Whether the code at `start` goes on from a bank's correspondent account
// right before it, other codes of the bank between: «БИК 044030653, к/с
// 30101810500000000653, ИНН 7707083893, КПП 784243001» are the bank's.
bool after_correspondent_account(const QString& text, qsizetype start)
{
    constexpr qsizetype kReach = 90;
    static const util::Regex re = compile_pattern(
        QStringLiteral(R"((?:к/с|корр?\.?[ \t\x{a0}]*+сч[её]т\w{0,3}+|кор\.[ \t\x{a0}]*+сч\.)[ \t\x{a0}:№]{0,4}+301\d{17})"
                       R"([ \t\x{a0}]{0,4}+[,;]?\s{0,8}+(?:(?:ИНН|КПП)[ \t\x{a0}:]{0,4}+\d{9,10}[ \t\x{a0}]{0,4}+[,;/]?\s{0,8}+){0,2})"
                       R"((?:ИНН|КПП|ОГРН|ИНН/КПП)[ \t\x{a0}:]{0,4}+$)"),
        true);
    const qsizetype from = std::max<qsizetype>(0, start - kReach);
    const QStringView before = QStringView(text).mid(from, start - from);
    return before.contains(u"301") && re.contains(before.toString());
}

// Whether the code that ends at `end` goes on to a treasury account, only
// other codes of the same owner between: «ИНН 0274019457, КПП 027401001,
// ОКТМО 80701000, казначейский счёт 0322…» are a state institution's, the
// treasury holding no one else's account.
bool before_treasury_account(const QString& text, qsizetype end)
{
    constexpr qsizetype kReach = 90;
    const QStringView after = QStringView(text).mid(end, kReach);
    if (!after.contains(u"казначейск", Qt::CaseInsensitive))
        return false;
    static const util::Regex re = compile_pattern(
        QStringLiteral(R"(^(?:[ \t\x{a0}]{0,4}+[,;]?\s{0,8}+(?:ИНН|КПП|ОГРН|ОКТМО|ОКПО|БИК)[ \t\x{a0}:№]{0,4}+\d{8,13}){0,4}+)"
                       R"([ \t\x{a0}]{0,4}+[,;]?\s{0,8}+казначейск)"),
        true);
    return re.contains(after.toString());
}

std::vector<char> public_body_contacts(const QString& text, const std::vector<Span>& spans)
{
    std::vector<char> out(spans.size(), 0);
    if (std::none_of(spans.begin(), spans.end(), [](const Span& s) { return BodyContacts::is_contact(s); }))
        return out;
    const BodyContacts bodies(text, spans);
    QSet<QString> keys;
    // A postcode alone tells no contact apart: a post office's is the
    // sender's own town's as well.
    const auto keep_key = [&keys](const Span& sp) {
        if (const QString key = contact_key(sp.value); !key.isEmpty())
            keys.insert(sp.category + key);
    };
    for (std::size_t k = 0; k < spans.size(); ++k)
        if (BodyContacts::is_contact(spans[k])
            && ((bodies.of_body(spans[k].start, spans[k].category == ADDRESS && names_a_flat(text, spans[k].start, spans[k].end))
                    && !((spans[k].category == PHONE || spans[k].category == EMAIL || spans[k].category == SITE)
                        && bodies.after_accounts_bank(spans[k].start))
                    // A flat is someone's home, never a body's seat: «Петрова
                    // А.А., сотрудник ГУ МВД, г. Самара, ул. Мира, д. 4, кв. 5».
                    && !(spans[k].category == ADDRESS && names_a_flat(text, spans[k].start, spans[k].end)))
                || (spans[k].category == ADDRESS
                    && (bodies.unit_after(spans[k].end) || bodies.building_after(spans[k].start, spans[k].end)
                        || bodies.body_cell_before(spans[k].start, spans[k].end)
                        || bodies.venue_before(spans[k].start, spans[k].end)
                        || bodies.under_addressee(spans[k].start, spans[k].end)))
                || ((spans[k].category == INN || spans[k].category == KPP || spans[k].category == OGRN)
                    && (after_correspondent_account(text, spans[k].start)
                        || (spans[k].value.size() != 12 && before_treasury_account(text, spans[k].end)))))) {
            out[k] = 1;
            keep_key(spans[k]);
        }
    // A line that closes on a mailbox under the state's domains gives a
    // body's contacts: its address with no flat and its phones before the
    // mailbox, no mobile one, are the body's too («Адрес арендодателя: …,
    // тел. …, e-mail: kumi@ryazan.gov.ru»).
    const auto mobile = [](const QString& value) {
        QString digits;
        for (const QChar c : value)
            if (c.isDigit())
                digits += c;
        return digits.size() >= 10 && digits.at(digits.size() - 10) == u'9';
    };
    const auto state_mailbox_on_line = [&text](qsizetype at) {
        constexpr qsizetype kReach = 300;
        const qsizetype s = at;
        qsizetype e = at;
        while (e < text.size() && e - at < kReach && text.at(e) != u'\n')
            ++e;
        for (qsizetype k = QStringView(text).mid(s, e - s).indexOf(u'@'); k >= 0;
             k = QStringView(text).mid(s, e - s).indexOf(u'@', k + 1)) {
            qsizetype h = s + k + 1;
            while (h < e && h - (s + k) < 64 && (text.at(h).isLetterOrNumber() || text.at(h) == u'.' || text.at(h) == u'-'))
                ++h;
            QString host = util::lower(text.mid(s + k + 1, h - s - k - 1));
            while (host.endsWith(u'.'))
                host.chop(1);
            if (on_state_domain(host))
                return true;
        }
        return false;
    };
    // A person named on the line before keeps it his own. The persons'
    // starts are sorted once, when first asked: a long table of such lines
    // would otherwise read every span for each of its contacts.
    std::vector<qsizetype> person_starts;
    bool persons_sorted = false;
    const auto person_before_on_line = [&](qsizetype at) {
        if (!persons_sorted) {
            for (const Span& p : spans)
                if (p.category == PERSON)
                    person_starts.push_back(p.start);
            std::sort(person_starts.begin(), person_starts.end());
            persons_sorted = true;
        }
        qsizetype s = at;
        while (s > 0 && at - s < 300 && text.at(s - 1) != u'\n')
            --s;
        const auto first = std::lower_bound(person_starts.begin(), person_starts.end(), s);
        return first != person_starts.end() && *first < at;
    };
    for (std::size_t k = 0; k < spans.size(); ++k)
        // The cheap test first: most addresses and phones have no «@» after them.
        if (!out[k] && (spans[k].category == ADDRESS || spans[k].category == PHONE)
            && QStringView(text).mid(spans[k].end, 300).contains(u'@')
            && (spans[k].category == ADDRESS ? !util::lower(spans[k].value).contains(QStringLiteral("кв"))
                                             : !mobile(spans[k].value))
            && state_mailbox_on_line(spans[k].end) && !person_before_on_line(spans[k].start)) {
            out[k] = 1;
            keep_key(spans[k]);
        }
    // A post office's own postcode after its short name and town, as a
    // receipt or a postman's line writes it («ОПС Батайск 346880»).
    static const util::Regex post_office = compile_pattern(
        QStringLiteral(R"((?<![\wА-Яа-яЁё])ОПС[ \t\x{a0}]{1,4}+(?:[А-ЯЁ][а-яё\-]{2,30}+[ \t\x{a0}]{1,4}+)?$)"), false);
    for (std::size_t k = 0; k < spans.size(); ++k) {
        const Span& sp = spans[k];
        if (!out[k] && sp.category == ADDRESS && sp.end - sp.start == 6 && sp.start >= 4
            && std::all_of(sp.value.begin(), sp.value.end(), [](QChar c) { return c.isDigit(); })
            && post_office.contains(text.mid(std::max<qsizetype>(0, sp.start - 44), std::min<qsizetype>(sp.start, 44))))
            out[k] = 1;
    }
    // A bank's contacts under the role the text defines it by.
    if (const QSet<QString> roles = bank_roles(text); !roles.isEmpty())
        for (std::size_t k = 0; k < spans.size(); ++k)
            if (!out[k] && BodyContacts::is_contact(spans[k]) && bodies.of_role(spans[k].start, roles)) {
                out[k] = 1;
                keep_key(spans[k]);
            }
    // A public body's telephone: its name in a bracket right after it, or
    // «тел. для справок» in a letter from a body.
    {
        std::vector<qsizetype> persons;
        std::vector<std::pair<qsizetype, qsizetype>> person_spans;
        for (const Span& s : spans)
            if (s.category == PERSON) {
                persons.push_back(s.start);
                person_spans.emplace_back(s.start, s.end);
            }
        std::sort(persons.begin(), persons.end());
        std::sort(person_spans.begin(), person_spans.end());
        std::optional<Letters> letters;
        for (std::size_t k = 0; k < spans.size(); ++k) {
            const Span& s = spans[k];
            if (out[k] || s.category != PHONE)
                continue;
            if (body_in_bracket(text, s.end, persons)) {
                out[k] = 1;
                continue;
            }
            if (enquiry_phone(text, s.start)) {
                if (department_in_bracket(text, s.end)) {
                    out[k] = 1;
                    continue;
                }
                if (!letters)
                    letters.emplace(text);
                out[k] = letters->from_body(s.start);
            }
            // An official's office phone in the body's own letter or note.
            if (!out[k] && official_phone(text, s.start, person_spans, letters))
                out[k] = 1;
        }
    }
    // A body's letter's executor's telephone and e-mail.
    if (const auto executors = executor_lines(text); !executors.empty()) {
        Letters letters(text);
        for (std::size_t k = 0; k < spans.size(); ++k) {
            const Span& s = spans[k];
            if (out[k] || (s.category != PHONE && s.category != EMAIL))
                continue;
            const auto it = std::upper_bound(
                executors.begin(), executors.end(), std::make_pair(s.start, std::numeric_limits<qsizetype>::max()));
            if (it != executors.begin() && s.start < (it - 1)->second && letters.from_body(s.start))
                out[k] = 1;
        }
    }
    // The same contact written again elsewhere («в зале № 7 по адресу: …»)
    // is the body's too.
    for (std::size_t k = 0; k < spans.size() && !keys.isEmpty(); ++k)
        if (!out[k] && BodyContacts::is_contact(spans[k])
            && keys.contains(spans[k].category + contact_key(spans[k].value)))
            out[k] = 1;
    return out;
}

namespace {

// Whether the address at [start, end) names a place by itself, whatever
// was done there: a place a label calls a meeting's or a departure's
// («место сбора: площадка у школы, …»), or a protocol's place of making
// with its label under it («(место составления)»); an ATM's («через
// банкомат по адресу …»); or the line of the place where a paper was
// made, alone after a blank line, its date on the same or the next line
// («д. Лукино Перемышльского района Калужской области⏎восьмого июля …»).
// Never a flat, nor with a word of a residence or a seat in the clause
// before it. (An accident's or a deed's place is an address here: a
// victim's or a witness's house is often the place.)
bool named_place(const QString& text, qsizetype start, qsizetype end, QStringView near_before, QStringView near_after,
    bool labelled, bool atm)
{
    const QStringView place = QStringView(text).mid(start, std::min<qsizetype>(end - start, 200));
    qsizetype line = start;
    while (line > 0 && start - line < 40 && (text.at(line - 1) == u' ' || text.at(line - 1) == u'\t'))
        --line;
    // Its line's own, a blank line before it.
    qsizetype above = line - 1;
    while (above > 0 && (text.at(above - 1) == u' ' || text.at(above - 1) == u'\t' || text.at(above - 1) == u'\r'))
        --above;
    const bool alone = line > 0 && text.at(line - 1) == u'\n' && above > 0 && text.at(above - 1) == u'\n';
    if (!labelled && !atm && !alone)
        return false;
    static const util::Regex clause_end(QStringLiteral(R"((?:\n[ \t\x{a0}]*\n|;|\.[ \t\x{a0}]+(?=[А-ЯЁ])))"));
    static const util::Regex residence(QStringLiteral(
        R"((?i:зарегистрир|прожива|пропис|регистрац|жительств|нахождени|почтов|юридическ|пребывани|адрес[ \t\x{a0}]*+:))"));
    QString before = near_before.toString();
    qsizetype cut = 0;
    for (const util::RegexMatch& m : clause_end.find_all(before))
        cut = m.end();
    before = before.mid(cut);
    if (residence.contains(before))
        return false;
    // The label and the ATM are read back over the clause's abbreviations
    // too («место сбора: стоянка у школы, г. Тула, …»), on the place's
    // line or alone on the line above it.
    static const util::Regex event_label(QStringLiteral(
        R"((?<![\wА-Яа-яЁё])[Мм]ест[оаеу][ \t\r\n\x{a0}]++(?:сбора|встречи|посадки|отправления))"
        R"((?:[^;\n]{0,100}+|[ \t\x{a0}]*+:?[ \t\x{a0}]*+\r?\n[ \t\x{a0}]*+)$)"));
    // The label under the place, perhaps after the date's label on that
    // line («(дата, время составления)      (место составления)»).
    static const util::Regex label_under(QStringLiteral(
        R"(^[ \t\x{a0}]*+(?:\r?\n[^\n(]{0,80}+(?:\([^()\n]{1,40}+\)[^\n(]{0,80}+)?)?\([ \t\x{a0}]*+место[ \t\x{a0}]++составления)"));
    if (labelled && !names_a_flat(text, start, end)
        && (event_label.contains(near_before.toString()) || label_under.contains(near_after.toString())))
        return true;
    static const util::Regex by_atm(QStringLiteral(
        R"((?<![\wА-Яа-яЁё])банкомат[а-яё]{0,3}+(?:[ \t\r\n\x{a0}]++[^ \t\r\n\x{a0};]{1,20}+){0,2}?[ \t\r\n\x{a0}]++)"
        R"((?:по[ \t\x{a0}]++адресу[ \t\x{a0}]*+:?|на|в)[ \t\r\n\x{a0}]*+[^;\n]{0,40}+$)"));
    if (atm && !names_a_flat(text, start, end) && by_atm.contains(near_before.toString()))
        return true;
    // A paper's place: no house in it, its date after it on its line or the
    // next, spelt or in digits, and no residence's label above it across
    // the blank line («проживающий по адресу:⏎⏎д. …»).
    static const util::Regex dated(QStringLiteral(
        R"(^[ \t\x{a0}]*+(?:\r?\n[ \t\x{a0}]*+)?(?:\d{1,2}\.\d{1,2}\.\d{4}|(?:«?\d{1,2}»?|[а-яё]{3,14}(?:ого|ое))[ \t\x{a0}]++)"
        R"((?:январ|феврал|март|апрел|ма[яй]|июн|июл|август|сентябр|октябр|ноябр|декабр)))"));
    // A birth date on that line makes the place someone's («…⏎12.05.1960
    // г.р.», «… года рождения»).
    static const util::Regex born(QStringLiteral(R"((?i:г\.[ \t\x{a0}]?р\.|г/р|рожд))"));
    if (!alone || std::any_of(place.begin(), place.end(), [](QChar c) { return c.isDigit(); })
        || residence.contains(near_before.toString()))
        return false;
    const QString after = near_after.toString();
    const auto m = dated.search(after);
    if (!m)
        return false;
    qsizetype line_end = after.indexOf(u'\n', m->end());
    if (line_end < 0)
        line_end = after.size();
    return !born.contains(after.left(line_end));
}

} // namespace

bool event_place(const QString& text, qsizetype start, qsizetype end)
{
    // The clause before the address: at most 120 characters back, to the
    // last blank line, semicolon or sentence's end.
    constexpr qsizetype kBefore = 120;
    constexpr qsizetype kAfter = 100;
    const qsizetype from = std::max<qsizetype>(0, start - kBefore);
    // Most addresses have none of the words of an event near them: these are
    // sought first, without a pattern.
    const QStringView near_before = QStringView(text).mid(from, start - from);
    const QStringView near_after = QStringView(text).mid(end, std::min(kAfter, text.size() - end));
    // A street with no house where a vehicle stood or went («на парковочном
    // месте … на Алтуфьевском шоссе», «двигался по ул. Ленина»), or a
    // crossing of streets («на перекрёстке ул. Мира и ул. Ленина»).
    QStringView place = QStringView(text).mid(start, std::min<qsizetype>(end - start, 120));
    // A list's next number taken in from the line below is no house
    // («пр. Энгельса / Выборгская ул.⏎2. Дата ДТП»).
    if (const qsizetype br = place.lastIndexOf(u'\n'); br > 0 && place.size() - br <= 4
        && std::all_of(place.begin() + br + 1, place.end(), [](QChar c) { return c.isDigit() || c == u' '; }))
        place.truncate(br);
    const bool no_house
        = end - start <= 120 && std::none_of(place.begin(), place.end(), [](QChar c) { return c.isDigit(); });
    // The words of an event are sought in one reading of each side, not
    // one reading for each word: every address of a text is read so.
    enum Before : unsigned {
        kVehicleWords = (1u << 7) - 1, // «парков» … «перекрест»
        kHour = 1u << 7, kMinute = 1u << 8, kHourShort = 1u << 9, kOffice = 1u << 10, kParkingBefore = 1u << 11,
        kCommitting = 1u << 12, kPlaceLabel = 1u << 13, kAtm = 1u << 14,
    };
    enum After : unsigned {
        kParkingAfter = 1, kDriver = 2, kDrove = 4, kCommitted = 8, kWasAt = 16, kPlaceOfAct = 32,
        kHappened = 64 | 128, // in small letters or in capitals
    };
    static const detect::WordSet before_words({ QStringLiteral("парков"), QStringLiteral("стоянк"),
        QStringLiteral("двигал"), QStringLiteral("следовал"), QStringLiteral("ДТП"), QStringLiteral("перекрёст"),
        QStringLiteral("перекрест"), QStringLiteral("час"), QStringLiteral("мин"), QStringLiteral("ч."),
        QStringLiteral("кабинет"), QStringLiteral("парковк"), QStringLiteral("совершения"), QStringLiteral("есто "),
        QStringLiteral("банкомат") });
    static const detect::WordSet after_words({ QStringLiteral("парковк"), QStringLiteral("водител"),
        QStringLiteral("управлял"), QStringLiteral("совершил"), QStringLiteral("находил"),
        QStringLiteral("место составления"), QStringLiteral("произош"), QStringLiteral("ПРОИЗОШ") });
    const auto found = [](const detect::WordSet& words, QStringView side) {
        unsigned bits = 0;
        words.each_in(side, [&bits](std::size_t word, qsizetype) {
            bits |= 1u << word;
            return false;
        });
        return bits;
    };
    const unsigned before_found = found(before_words, near_before);
    const unsigned after_found = found(after_words, near_after);
    const bool vehicle = no_house && (before_found & kVehicleWords) != 0;
    // A car left on a parking near a house («завершил аренду на парковке у
    // дома № 29 по ул. Герцена») names where it stood, whatever clause of a
    // residence goes before.
    constexpr unsigned kStand = 1u << 1; // «стоянк»
    if ((before_found & (kParkingBefore | kStand)) != 0 && end - start > 6
        && util::one_of(text.at(start), u"уУвВоОнНдД")) {
        // The nearness word may end the line before the house: «у⏎дома № 37».
        static const util::Regex parked(QStringLiteral(
            R"((?<![а-яё])(?:на|с|со)[ \t\r\n\x{a0}]++(?:авто)?(?:парковк|стоянк)[а-яё]{0,3}+[ \t\r\n\x{a0}]++)"
            R"((?i:у|возле|около|напротив)[ \t\r\n\x{a0}]++(?i:д\.|дом[аеу]?(?![а-яё])))"));
        const QStringView lead = near_before.right(40);
        const auto m = parked.search(lead.toString() + text.mid(start, 16));
        if (m && m->start() < lead.size() && m->end() > lead.size())
            return true;
    }
    if (named_place(text, start, end, near_before, near_after,
            (before_found & kPlaceLabel) != 0 || (after_found & kPlaceOfAct) != 0, (before_found & kAtm) != 0))
        return true;
    // Or a time of day before it: «в 22 час. 15 мин. по адресу: …»; or an
    // official's office where a procedural act is done.
    const bool at_time = (before_found & (kHour | kMinute | kHourShort)) != 0;
    const bool office = (before_found & kOffice) != 0;
    if (!vehicle && !at_time && !office && (before_found & (kParkingBefore | kCommitting)) == 0
        && (after_found & (kParkingAfter | kDriver | kDrove | kCommitted | kWasAt | kHappened)) == 0)
        return false;
    static const util::Regex clause_end(QStringLiteral(R"((?:\n[ \t\x{a0}]*\n|;|\.[ \t\x{a0}]+(?=[А-ЯЁ])))"));
    QString before = text.mid(from, start - from);
    qsizetype cut = 0;
    for (const util::RegexMatch& m : clause_end.find_all(before))
        cut = m.end();
    before = before.mid(cut);
    // A party's or a firm's own address is never an event's place.
    static const util::Regex residence(
        QStringLiteral(R"((?i:зарегистрир|прожива|регистрац|жительств|нахождени|почтов|юридическ|пребывани))"));
    if (residence.contains(before))
        return false;
    // A road accident's place, the accident named right after it: «на ул.
    // Мира у дома № 5 в г. Курске произошло ДТП», «… произошло столкновение»;
    // in capitals the city may stand between, which no address there takes
    // in («НА УЛ. МИРА, Д. 5 В Г. КУРСКЕ ПРОИЗОШЛО ДТП»).
    static const util::Regex accident_after(QStringLiteral(
        R"(^[ \t\x{a0}]*+,?[ \t\r\n\x{a0}]*+(?:произош(?:ло|[её]л)[ \t\r\n\x{a0}]++)"
        R"((?:ДТП|дорожно-транспортное|столкновение|наезд|опрокидывание)|)"
        R"((?:В[ \t\x{a0}]++(?:Г\.|ГОРОДЕ)[ \t\x{a0}]?+[А-ЯЁ][А-ЯЁ\-]{1,30}+(?:[ \t\x{a0}][А-ЯЁ][А-ЯЁ\-]{1,30}+)?)"
        R"((?:[ \t\x{a0}]*+,)?[ \t\r\n\x{a0}]++)?ПРОИЗОШ(?:ЛО|[ЕЁ]Л)[ \t\r\n\x{a0}]++)"
        R"((?:ДТП|ДОРОЖНО-ТРАНСПОРТНОЕ|СТОЛКНОВЕНИЕ|НАЕЗД|ОПРОКИДЫВАНИЕ))(?![\wА-Яа-яЁё]))"));
    if ((after_found & kHappened) != 0 && !names_a_flat(text, start, end)
        && accident_after.contains(near_after.toString()))
        return true;
    // A table's row that opens on the place's line (its first cell filled)
    // holds the vehicle's word on that line, not in the row above («|
    // (гараж-стоянка) |⏎| 4 | Жилой дом | Краснодарский край, …»).
    if (vehicle) {
        const QStringView line = near_before.mid(near_before.lastIndexOf(u'\n') + 1);
        const qsizetype bar = line.indexOf(u'|');
        const qsizetype next = bar < 0 ? -1 : line.indexOf(u'|', bar + 1);
        const bool opens_row = next > 0
            && std::any_of(line.begin() + bar + 1, line.begin() + next, [](QChar c) { return !c.isSpace(); });
        if (line.size() == near_before.size() || !opens_row || (found(before_words, line) & kVehicleWords) != 0)
            return true;
    }
    // An official's office where an act is done: «в помещении служебного
    // кабинета № 214 по адресу: …».
    static const util::Regex official_office(QStringLiteral(R"((?i:служебн[а-яё]{1,4}+[ \t\r\n\x{a0}]++кабинет))"));
    if (office && official_office.contains(before))
        return true;
    const QString after = near_after.toString();
    // A paid parking's place, named before the address or after it.
    static const util::Regex parking_before(QStringLiteral(R"(платной[ \t\r\n\x{a0}]+парковк)"));
    static const util::Regex parking_after(
        QStringLiteral(R"(^[ \t\x{a0}]*+\(?[ \t\x{a0}]*+зон[аеуы][ \t\r\n\x{a0}]+платной[ \t\r\n\x{a0}]+парковки)"));
    if (parking_before.contains(before) || parking_after.contains(after))
        return true;
    // The place of an offence, so named.
    static const util::Regex offence(QStringLiteral(
        R"((?<![\wА-Яа-яЁё])[Мм]ест[оаеу][ \t\r\n\x{a0}]+совершения[ \t\r\n\x{a0}]+(?:административного[ \t\r\n\x{a0}]+)?)"
        R"((?:правонарушения|преступления))"));
    if (offence.contains(before))
        return true;
    // A driver's offence at a time of day and a place: «в 01 час 40 минут
    // по адресу: …, водитель …».
    static const util::Regex time_of_day(QStringLiteral(
        R"((?<![\wА-Яа-яЁё\d:.])\d{1,2}[ \t\x{a0}]*(?:час(?:а|ов)?|ч\.|минут[аы]?|мин\.)(?![\wА-Яа-яЁё])|)"
        R"((?<![\d:.])\d{1,2}:\d{2}(?::\d{2})?(?![\d:]))"));
    static const util::Regex driver(QStringLiteral(R"(^[ \t\x{a0}]*+,?[ \t\r\n\x{a0}]*+водител[ьяюем])"));
    if (!time_of_day.contains(before))
        return false;
    if (driver.contains(after))
        return true;
    // Or at a time of day «на» or «по адресу» a place, its city perhaps
    // after it, then a person named by his surname and initials (or his
    // full name) who drove, did or was there: «в 21 час 40 мин. на ул.
    // Российской, д. 43 г. Уфы несовершеннолетний Нуриев Т.А. управлял …».
    static const util::Regex on_place(
        QStringLiteral(R"((?<![\wА-Яа-яЁё])(?:на|по[ \t\x{a0}]++адресу[ \t\x{a0}]*+:?)[ \t\r\n\x{a0}]*+$)"));
    static const util::Regex actor(QStringLiteral(
        R"(^[ \t\x{a0}]*+,?[ \t\r\n\x{a0}]*+(?:(?:г\.|города)[ \t\x{a0}]*+[А-ЯЁ][а-яё]{1,30}+[ \t\x{a0}]*+,?[ \t\r\n\x{a0}]*+)?)"
        R"((?:(?:несовершеннолетн[а-яё]{2,3}+|гражданин[а-яё]{0,2}+|гр\.)[ \t\r\n\x{a0}]++)?)"
        R"([А-ЯЁ][а-яё]{1,30}+(?:-[А-ЯЁ][а-яё]{1,30}+)?[ \t\r\n\x{a0}]++)"
        R"((?:[А-ЯЁ]\.[ \t\x{a0}]?[А-ЯЁ]\.|[А-ЯЁ][а-яё]{1,30}+[ \t\r\n\x{a0}]++[А-ЯЁ][а-яё]{1,30}+)[ \t\r\n\x{a0},]*+)"
        R"((?:(?:управлял|совершил)а?|находил(?:ся|ась))(?![\wА-Яа-яЁё]))"));
    // Or at a time of day «на» or «по адресу» a place and what was done to
    // someone there right after it: «в 22 час. 15 мин. по адресу: …,
    // выявлен …»; or a house near which a deed was done, its doer's verb
    // after it: «около 21 часа у дома 17 по ул. Лесной вырвал …». A doer's
    // verb after «по адресу» leaves the place a home's («… находясь во
    // дворе дома по адресу: …, увидел …»).
    static const util::Regex near_house(
        QStringLiteral(R"(^(?:у|около|возле|напротив|вблизи)[ \t\r\n\x{a0}]++(?:д\.|дом))"));
    static const util::Regex deed(
        QStringLiteral(R"(^[ \t\x{a0}]*+,?[ \t\r\n\x{a0}]*+([а-яё]{3,20}+)(?![\wА-Яа-яЁё\-]))"));
    const bool near = near_house.contains(text.mid(start, 16));
    const bool on = on_place.contains(before);
    if (!near && !on)
        return false;
    if (on && actor.contains(after))
        return true;
    const auto m = deed.search(after);
    if (!m || residence.contains(m->group(1)))
        return false;
    // A flat is someone's home, wherever a deed was done in it.
    if (names_a_flat(text, start, end))
        return false;
    const Deed d = deed_word(m->group(1));
    return d == Deed::Done || (near && d == Deed::DoneBy);
}

} // namespace verdolina::anon
