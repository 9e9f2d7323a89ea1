// Requisites of persons and firms (taxpayer, registration and insurance
// numbers, accounts, cards, cadastral numbers), birth dates, vehicle plates
// and VINs.
#include "anon/detect_common.h"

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

const Regex& acc_context_re()
{
    static const Regex re = compile_pattern(QStringLiteral(R"((?:р/с|р\.\s?с\.|к/с|к\.\s?с\.|сч[её]т\w*|л/с))"), true);
    return re;
}

} // namespace

const Compiled& bik_find_re()
{
    static const Compiled re(
        QStringLiteral("БИК") + LABEL_GAP() + u'(' + ND() + QStringLiteral(R"(\d{9}))") + NDA(), false);
    return re;
}

bool account_ok(const QString& value, const QString& text, qsizetype start, const BikKeys& biks)
{
    if (biks.accepts(value))
        return true;
    const qsizetype from = code_points_before(text, start, 40);
    return acc_context_re().contains(text.mid(from, start - from));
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
