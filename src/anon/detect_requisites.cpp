// Requisites of persons and firms (taxpayer, registration and insurance
// numbers, accounts, cards, cadastral numbers), birth dates, vehicle plates
// and VINs.
#include "anon/detect_common.h"
#include "util/text.h"

namespace verdolina::anon::detect {

namespace {

bool snils_check(const QString& value, const QString&)
{
    return snils_valid(value);
}

bool luhn_check(const QString& value, const QString&)
{
    return luhn_valid(value);
}

bool ogrn_check(const QString& value, const QString&)
{
    return ogrn_valid(value);
}

bool inn_check(const QString& value, const QString&)
{
    return inn_valid(value);
}

// A plate begins one or two characters before a digit («А 123 ВС 77»,
// «а123вс77»), or at the «г» of its label («г/н», «гос. номер»): the led
// test of its pattern.
Windows plate_windows(const Folded& f, bool ascii_digits)
{
    const QString& text = f.text;
    Windows out;
    for (qsizetype i = text.indexOf(u'г'); i >= 0; i = text.indexOf(u'г', i + 1))
        out.emplace_back(i, i);
    for (qsizetype i = text.indexOf(u'Г'); i >= 0; i = text.indexOf(u'Г', i + 1))
        out.emplace_back(i, i);
    if (ascii_digits)
        for (const auto& [at, length] : f.ascii_runs())
            out.emplace_back(std::max<qsizetype>(0, at - 2), at + length - 2);
    else
        for (qsizetype i = 0; i < text.size(); ++i)
            if (text.at(i).isDigit() || text.at(i).isSurrogate())
                out.emplace_back(std::max<qsizetype>(0, i - 2), i - 1);
    std::sort(out.begin(), out.end());
    return out;
}

// A birth date's label begins with one of these words, in any letter case.
Windows birth_label_windows(const Folded& f, bool)
{
    static const WordSet words(words_of(u"дата место д. родил год"));
    Windows out;
    for (const qsizetype at : words.starts_in(f.folded))
        out.emplace_back(at, at);
    return out;
}

// The words that announce an account. Searched in the whole text, with the
// start limited, not in a piece of it: the matcher would check the whole
// text again at each later search of another pattern in it.
const Regex& acc_context_re()
{
    static const Regex re = compile_pattern(
        QStringLiteral(R"((?:р/с|р\.\s?с\.|к/с|к\.\s?с\.|сч[её]т|л/с))"), true, false, Regex::StartLimit);
    return re;
}

// Whether the number begins with `prefix`, in whatever digits it is written.
bool begins_with(const QString& digits, QStringView prefix)
{
    if (digits.size() < prefix.size())
        return false;
    for (qsizetype i = 0; i < prefix.size(); ++i)
        if (digits.at(i).digitValue() != prefix.at(i).digitValue())
            return false;
    return true;
}

// The accounts of the treasury: the single treasury account (40102…), the
// treasury accounts of the bodies it serves (03…) and the accounts of the
// revenue it distributes (40101…). They are no one's.
bool treasury_account(const QString& value)
{
    return begins_with(value, u"03") || begins_with(value, u"40101") || begins_with(value, u"40102");
}

// Whether a label names the twenty digits at `start` as a budget code or an
// accrual's identifier, not an account: «КБК 18811601123010001140», «УИН
// 18810477230000123456», «код бюджетной классификации (КБК)»,
// «идентификатор начисления». Read by hand, as acc_context_re is searched.
bool budget_label_before(const QString& text, qsizetype start)
{
    const auto word_before = [&text](qsizetype& at) {
        while (at > 0 && (text.at(at - 1).isSpace() || QStringView(u":№()").contains(text.at(at - 1))))
            --at;
        const qsizetype end = at;
        while (at > 0 && end - at < 16 && text.at(at - 1).isLetter())
            --at;
        return util::lower(text.mid(at, end - at));
    };
    qsizetype at = start;
    const QString last = word_before(at);
    if (last == u"кбк" || last == u"уин" || last == u"уип" || last == u"классификации" || last == u"идентификатор")
        return true;
    return (last == u"начисления" || last == u"платежа") && word_before(at) == u"идентификатор";
}

// What tells whose the requisites beside it are, in a requisites block for
// a payment into the budget: the treasury (its name, its accounts, the
// budget's codes), or another party (a legal form, a role, the payer, a
// blank line between); the payee's label opens a block and says nothing.
const Regex& payee_re()
{
    static const Regex re = compile_pattern(
        QStringLiteral(R"((?P<treasury>(?<![\wА-Яа-яЁё])(?:УФК|ТОФК|ЕКС|КБК|УИН)(?![\wА-Яа-яЁё])|(?i:казначейс)|)"
                       R"((?<!\d)(?:03\d{18}|4010[12]\d{15})(?!\d))|)"
                       R"((?<![\wА-Яа-яЁё])(?:(?:ООО|ОАО|ЗАО|ПАО|НАО|АО|ИП|НКО|АНО)(?![\wА-Яа-яЁё])|)"
                       R"((?i:плательщик|обществ\w*+\s+с\s+ограниченн|акционерн\w*+\s+обществ|)"
                       R"(индивидуальн\w*+\s+предпринимател|истц|истец|ответчик|должник|взыскател|заявител)))"
                       R"(|(?P<payee>(?i:получател))|\n[ \t\x{a0}]*+\r?\n)"));
    return re;
}

// Whether the text may name the treasury at all, by its name or its
// accounts: a cheap test before the words above are looked for.
bool may_name_treasury(const Folded& f)
{
    return f.text.contains(QStringView(u"УФК")) || f.folded.contains(QStringView(u"казначейс"))
        || std::any_of(f.ascii_runs().begin(), f.ascii_runs().end(),
            [&f](const auto& run) { return run.second == 20 && treasury_account(f.text.mid(run.first, 20)); });
}

} // namespace

void drop_treasury_requisites(const Folded& f, std::vector<Span>& out)
{
    if (!may_name_treasury(f))
        return;
    enum class Names { Treasury, Other, Payee };
    struct Word {
        qsizetype start;
        Names names;
    };
    std::vector<Word> words;
    for (const auto& m : payee_re().find_all(f.text))
        words.push_back(Word { m.start(),
            m.matched(QStringLiteral("treasury"))    ? Names::Treasury
                : m.matched(QStringLiteral("payee")) ? Names::Payee
                                                     : Names::Other });
    // The requisite at [start, end) is the treasury's or its body's when the
    // nearest of those words before it (a payee's label passed over) names
    // the treasury; or when none does, or a payee's label follows the one
    // that names another party, and the nearest after it names the treasury
    // («Получатель: ИФНС …, ИНН …, казначейский счёт …», «ИНН … КПП …⏎УФК
    // по …» of a payment order). Each side is read 300 characters far.
    constexpr qsizetype reach = 300;
    const auto belongs_to_treasury = [&words](qsizetype start, qsizetype end) {
        auto it = std::lower_bound(
            words.begin(), words.end(), start, [](const Word& w, qsizetype at) { return w.start < at; });
        const auto after = it;
        bool payee_after = false;
        while (it != words.begin() && std::prev(it)->start >= start - reach) {
            --it;
            if (it->names != Names::Payee) {
                if (it->names == Names::Treasury)
                    return true;
                if (!payee_after)
                    return false;
                break;
            }
            payee_after = true;
        }
        for (it = after; it != words.end() && it->start <= end + reach; ++it)
            if (it->names != Names::Payee)
                return it->start >= end && it->names == Names::Treasury;
        return false;
    };
    std::erase_if(out, [&belongs_to_treasury](const Span& s) {
        // A body's taxpayer number has ten digits; a person's, twelve.
        const bool body = s.category == KPP || s.category == BIK || (s.category == INN && s.value.size() == 10);
        return body && belongs_to_treasury(s.start, s.end);
    });
}

const Compiled& bik_find_re()
{
    static const Compiled re(
        QStringLiteral("БИК") + LABEL_GAP() + u'(' + ND() + QStringLiteral(R"(\d{9}))") + NDA(), false);
    return re;
}

bool account_ok(const QString& value, const QString& text, qsizetype start, const BikKeys& biks)
{
    if (treasury_account(value) || budget_label_before(text, start))
        return false;
    if (biks.accepts(value))
        return true;
    const qsizetype from = code_points_before(text, start, 40);
    // A word that ends before the number, as in the text before it alone.
    for (qsizetype at = from; at < start;) {
        const auto m = acc_context_re().search_starting_by(text, at, start - 1);
        if (!m)
            return false;
        if (m->end() <= start)
            return true;
        at = m->start() + 1;
    }
    return false;
}

const Compiled& case_no_re()
{
    static const Compiled re(
        QStringLiteral(R"((?<![\wА-Яа-яЁё])(?:А\d{2}-\d{1,7}/\d{2,4}|\d{1,2}[а-я]{0,2}-\d{1,7}/\d{4}))") + NDA(),
        false);
    return re;
}

void add_requisite_detectors(DetectorTable& t)
{
    const QString plate = QStringLiteral("[АВЕКМНОРСТУХABEKMHOPCTYX]");
    const QString date = date_fragment();
    // 2
    t.add(2, CADASTRE, ND() + QStringLiteral(R"(\d{2}:\d{2}:\d{6,7}:\d{1,6})") + NDA(), false);
    t.last().may_match = any_written({ u":" });
    // 3
    // Groups joined by hyphens or by single spaces: «112-233-445 95», «112 233 445 95»;
    // or the eleven digits written together, taken only by their check number.
    t.add(3, SNILS, ND() + QStringLiteral(R"((?:\d{3}(?:-\d{3}-\d{3}| \d{3} \d{3})[\s\-]\d{2}|\d{11}))") + NDA(), false,
        snils_check, digit_runs<3>);
    // 4
    t.add(4, SNILS,
        QStringLiteral("(?=с)СНИЛС") + LABEL_GAP() + QStringLiteral(R"((?P<v>\d{3}[\- ]?\d{3}[\- ]?\d{3}[\s\-]?\d{2}))")
            + NDA(),
        true);
    t.last().may_match = any_word({ u"снилс" });
    // 5
    t.add(5, CARD, ND() + QStringLiteral(R"((?:\d{4}[\s\-]?){3}\d{4}(?:\d{1,3})?)") + NDA(), false, luhn_check,
        digit_runs<4>);
    // 6: accepted by account_ok in find_regex_spans
    t.add(6, ACCOUNT, ND() + QStringLiteral(R"(\d{20})") + NDA(), false, nullptr, digit_runs<20>);
    t.last().may_match = digit_run(20);
    // 7
    t.add(7, OGRN, QStringLiteral("ОГРН(?:ИП)?") + LABEL_GAP() + QStringLiteral(R"((?P<v>\d{13}|\d{15}))") + NDA(),
        false);
    t.last().may_match = any_written({ u"ОГРН" });
    // 8
    t.add(8, OGRN, ND() + QStringLiteral(R"((?:\d{13}|\d{15}))") + NDA(), false, ogrn_check, digit_runs<13>);
    t.last().may_match = digit_run(13);
    // 9
    t.add(9, INN,
        QStringLiteral(R"(ИНН(?:\s*/\s*КПП)?)") + LABEL_GAP() + QStringLiteral(R"((?P<v>\d{12}|\d{10}))") + NDA(),
        false);
    t.last().may_match = any_written({ u"ИНН" });
    // 10
    t.add(10, INN, ND() + QStringLiteral(R"((?:\d{12}|\d{10}))") + NDA(), false, inn_check, digit_runs<10>);
    t.last().may_match = digit_run(10);
    // 16
    t.add(16, BIK,
        QStringLiteral("БИК") + LABEL_GAP() + QStringLiteral("(?P<v>") + ND() + QStringLiteral(R"(\d{9}))") + NDA(),
        false);
    t.last().may_match = any_written({ u"БИК" });
    // 17
    t.add(17, KPP,
        QStringLiteral(R"((?:ИНН\s*/\s*КПП(?>\s*:?\s*№?\s*)(?:\d{12}|\d{10})\s*/\s*|КПП))") + LABEL_GAP()
            + QStringLiteral("(?P<v>") + ND() + QStringLiteral(R"(\d{4}[0-9A-Z]{2}\d{3}))") + NDA(),
        false);
    t.last().may_match = any_written({ u"КПП" });
    // 18
    t.add(18, OKPO,
        QStringLiteral("ОКПО") + LABEL_GAP() + QStringLiteral("(?P<v>") + ND() + QStringLiteral(R"((?:\d{10}|\d{8})))")
            + NDA(),
        false);
    t.last().may_match = any_written({ u"ОКПО" });
    // 19
    t.add(19, BIRTHDATE,
        QStringLiteral(
            R"((?=[дмрг])(?:(?:дата\s+и\s+место|место\s+и\s+дата|дата)\s+рождения|д\.\s?р\.|родил(?:ся|ась)|года?\s+рождения)(?>\s*:?\s*)(?P<v>)")
            + date + u')',
        true, nullptr, birth_label_windows);
    t.last().may_match = any_word({ u"рождения", u"родил", u"р." });
    // 20
    // «г.р.з.» is the label of a registration plate, not «год рождения».
    t.add(20, BIRTHDATE,
        QStringLiteral("(?P<v>") + date + QStringLiteral(R"(|\d{4})\s*(?:г\.?\s?р\.(?!\s?з)|года\s+рождения))"), true);
    t.last().may_match = any_word({ u"рождения", u"р." });
    // 21
    t.add(21, PLATE,
        led(QStringLiteral(R"([АВЕКМНОРСТУХABEKMHOPCTYXавекмнорстухabekmhopctyx]\s?\d|(?i:г[/.ро]))"),
            QStringLiteral(R"((?<![\wА-Яа-яЁё]))") + plate + QStringLiteral(R"(\s?\d{3}\s?)") + plate
                + QStringLiteral(R"({2}\s?\d{2,3}(?![\wА-Яа-яЁё]))")
                // With small letters only written together, as «а123вс77»:
                // spaced, it would read «в 100 км 20».
                + QStringLiteral(R"(|(?<![\wА-Яа-яЁё])[АВЕКМНОРСТУХABEKMHOPCTYXавекмнорстухabekmhopctyx]\d{3})")
                + QStringLiteral(R"([АВЕКМНОРСТУХABEKMHOPCTYXавекмнорстухabekmhopctyx]{2}\d{2,3})")
                + QStringLiteral(R"((?![\wА-Яа-яЁё]))")
                // After its label a plate may be spaced in small letters: «г/н а 123 вс 77».
                // The label's words take endings of at most 20 letters, so that
                // a run of them is not read to its end from each.
                + QStringLiteral(R"(|(?i:г/н|г\.\s?р\.\s?з\.|грз|гос\.?\s?номер\w{0,20}+|государственн\w{0,20}+\s+)")
                + QStringLiteral(R"((?:регистрационн\w{0,20}+\s+)?(?:номер\w{0,20}+|знак\w{0,20}+))[^\d\n]{0,12}?)"
                                 R"((?P<v>(?<![\wА-Яа-яЁё]))")
                + QStringLiteral(
                    R"((?i:[АВЕКМНОРСТУХABEKMHOPCTYX])\s?\d{3}\s?(?i:[АВЕКМНОРСТУХABEKMHOPCTYX]){2}\s?\d{2,3})")
                + QStringLiteral(R"((?![\wА-Яа-яЁё])))")),
        false, nullptr, plate_windows);
    // 22
    t.add(22, VIN, QStringLiteral(R"(\b(?=[A-HJ-NPR-Z0-9]*[A-HJ-NPR-Z])(?=[A-HJ-NPR-Z0-9]*\d)[A-HJ-NPR-Z0-9]{17}\b)"),
        false);
    // Seventeen characters, one of them a Latin capital at least.
    t.last().may_match = [](const Folded& f) {
        return f.digits(1) && std::any_of(f.text.begin(), f.text.end(), [](QChar c) { return c >= u'A' && c <= u'Z'; });
    };
}

} // namespace verdolina::anon::detect
