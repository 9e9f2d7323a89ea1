// Identity and registration documents: passports with their issuing office
// and date, driving licences, division codes and the numbers of the other
// documents after their words or by their shape.
#include "anon/detect_common.h"
#include "anon/spans.h"
#include "util/text.h"

#include <QSet>

namespace verdolina::anon::detect {

namespace {

// What may stand between «паспорт» (or «серия») and an identity document's
// number: no end of a sentence (a full stop after a word of four letters or
// more before a capital: «гр. РФ» goes on), no blank line and no digit.
// Each character matches one branch in one way: a dot allowed by two
// branches would give a form's dotted blank («серия ........») 2^30 ways to
// fail.
QString passport_gap_char()
{
    return QStringLiteral(
        R"((?:[^\d\n.!?]|\.(?!(?<=[\wА-Яа-яЁё]{4}\.)\s*+(?-i:[А-ЯЁA-Z]))|\n(?![ \t\r]*\n)))");
}

// Nor, up to the first digit, the label of another numbered thing
// («Паспорт не предъявлен, договор № 1234567», «паспорт, инвентарный номер
// 45123456»).
QString no_other_label_before_digits()
{
    return QStringLiteral(
        R"((?![^\d]{0,80}?(?=[дкснзпаоир])(?:договор|контракт|сч[её]т|заказ|приказ|акт(?![\wА-Яа-яЁё])|дел[оау](?![\wА-Яа-яЁё])|)"
        R"(протокол|постановлени|решени|определени|заявлени|квитанци|накладн|поручени|справк|полис|свидетельств|)"
        R"(инвентарн|заводск|кадастров|реестр|регистрационн|артикул|изделия)))");
}

// The word after «паспорт» that makes it a thing's («технический паспорт
// БТИ», «паспорт изделия»).
QString after_passport_of_a_thing()
{
    return QStringLiteral(
        R"((?![ \t\x{a0}]++(?:на[ \t\x{a0}]++)?(?:издели|объект|проект|программ|БТИ(?![\wА-Яа-яЁё])|безопасност|)"
        R"(качеств|сделк|здани|дом[ау]?(?![\wА-Яа-яЁё])|помещени|квартир|оборудовани|прибор|товар|продукци|отход|)"
        R"(животн|питомц|собак|кошк|транспортн)))");
}

// The official title of a foreign passport after «паспорт» («гражданина
// Российской Федерации, удостоверяющий личность гражданина Российской
// Федерации за пределами территории Российской Федерации»), skipped whole
// before its series and number.
QString foreign_passport_title()
{
    const QString rf = QStringLiteral(R"((?:Российской\s{1,8}+Федерации|РФ(?![\wА-Яа-яЁё])))");
    return QStringLiteral(R"((?:(?:[\s,]{1,8}+гражданин\w{0,3}+\s{1,8}+)") + rf
        + QStringLiteral(R"()?[\s,]{1,8}+удостоверяющ\w{0,4}+\s{1,8}+личность\s{1,8}+гражданин\w{0,3}+\s{1,8}+)") + rf
        + QStringLiteral(R"(\s{1,8}+за\s{1,8}+пределами\s{1,8}+(?:территории\s{1,8}+)?)") + rf + QStringLiteral(")?");
}

QString other_documents()
{
    // The words of the document; a stem takes an ending of at most 20
    // letters (a longer word is none of them), and a run of the first ones
    // is skipped whole when no number follows.
    // A work patent, not one for an invention, a utility model or a design,
    // which names what it protects or the state or office that granted it
    // before its number («патента Российской Федерации на изобретение №»,
    // «патентом РФ №», «евразийский патент №») or what it protects after it.
    const QString words = QStringLiteral(
        R"((?:бланк\w{0,20}+|свидетельств\w{0,20}+|СТС|ПТС|ЭПТС|трудов\w{0,20}+\s+книжк\w{0,20}+|военн\w{0,20}+\s+билет\w{0,20}+|)"
        R"(вид\w{0,20}+\s+на\s+жительство|ВНЖ|РВП|разрешени\w{0,20}+\s+на\s+временное\s+проживание|полис\w{0,20}+|)"
        R"(полис\w{0,20}+\s+обязательн\w{0,20}+\s+медицинск\w{0,20}+\s+страховани\w{0,20}+|)"
        R"(паспорт\w{0,20}+\s+транспортн\w{0,20}+\s+средств\w{0,20}+|ОМС|)"
        R"(патент(?<!евразийский патент|евразийского патент|евразийскому патент|евразийским патент|)"
        R"(евразийском патент)\w{0,20}+)"
        R"((?![^\d\n]{0,40}?(?:изобретени|полезн\w{0,20}+\s+модел|промышленн\w{0,20}+\s+образ|)"
        R"(Российской\s+Федерации|РФ(?![\wА-Яа-яЁё])|Роспатент|евразийск)|)"
        R"([^\d\n]{0,40}+№?[ \t\x{a0}]*+\d++[ \t\x{a0}]++на[ \t\x{a0}]++(?:изобретени|полезн|промышленн))|)"
        R"(удостоверени\w{0,20}+\s+(?:личности|беженца|ветерана|инвалида|многодетн\w{0,20}+)|)"
        // The documents of a migrant's stay, a patient's records and leave.
        R"(миграционн\w{0,20}+\s+карт\w{0,20}+|лист\w{0,20}+\s+нетрудоспособност\w{0,20}+|ЭЛН|)"
        R"((?:медицинск|амбулаторн)\w{0,20}+\s+карт\w{0,20}+|истори\w{0,20}+\s+болезни))");
    // The number, letter case kept: a series of Roman numerals and two
    // capitals («I-СТ № 123456»), two digits and two capitals («77 АВ
    // 1234567», «77 УН 123456»), capitals with an optional Roman part
    // («ТК-IV № 1234567», «АВ № 1234567», «ХХХ 0123456789»), two digits
    // and a number («82 № 1234567»), or a long number alone, also in groups
    // of four (ОМС, ЭПТС); a series of four digits before the number (a
    // migration card, a temporary residence); after «№» any number of five
    // digits or more (a patient's card), and a record's number with its
    // year after «/» («4817/25»).
    const QString number = QStringLiteral(
        R"((?-i:(?<![\wА-Яа-яЁё])(?:[IVXLCІХ]{1,4}-[А-ЯЁ]{2}|\d{2}[\s\-]?[А-ЯЁA-Z]{2}|[А-ЯЁA-Z]{2,3}(?:-[IVXLCІХ]{1,4})?)"
        R"(|\d{4}|\d{2})\s?№?\s?\d{6,10}|(?<!\d)\d{9,16}|(?<!\d)\d{4}(?:[ \-]\d{4}){3}|(?<!\d)\d{1,6}/\d{2,4})"
        R"(|(?<=№|№\s)\d{5,16}))");
    // Papers whose words before the number run longer: a diploma («диплом
    // о среднем профессиональном образовании серия 117724 № 1234567», a
    // series of six digits), an insert to a work-record book, an insurance
    // policy of property («полис добровольного страхования имущества
    // физических лиц серия 7100 № 0123456»); no other numbered paper named
    // between.
    const QString long_words = QStringLiteral(
        R"((?:диплом\w{0,20}+|вкладыш\w{0,20}+|полис\w{0,20}+(?=[^\d\n]{0,60}?страховани\w{0,20}+\s+имуществ)))");
    const QString long_number = QStringLiteral(
        R"((?-i:(?<![\wА-Яа-яЁё])(?:\d{6}[ \t\x{a0}]?№?[ \t\x{a0}]?\d{7}|[А-ЯЁA-Z]{1,3}(?:-[IVXLCІХ]{1,4})?)"
        R"([ \t\x{a0}]?№?[ \t\x{a0}]?\d{6,10}|\d{4}[ \t\x{a0}]?№?[ \t\x{a0}]?\d{6,10}|\d{2}[ \t\x{a0}]?№[ \t\x{a0}]?\d{6,10})|)"
        R"((?<=№|№[ \t\x{a0}])(?:[A-ZА-ЯЁ]{1,4}[\-]?)?\d{5,16}))");
    // A patient's records: the card of an outpatient or inpatient and the
    // history of an illness, their official titles long, a bracketed form's
    // number between («(форма № 025/у)»), in the same sentence and with no
    // other numbered paper named between; any number after «№», a letter
    // or a year after a slash or a hyphen («№ 1234», «№ 4521/24», «№ 12-С»).
    const QString medical_words
        = QStringLiteral(R"((?:(?:медицинск|амбулаторн|стационарн)\w{0,20}+\s+карт\w{0,20}+|истори\w{0,20}+\s+болезни|)"
                         R"(карт\w{0,20}+\s+(?:амбулаторн|стационарн)\w{0,20}+\s+больн\w{0,20}+))");
    const QString medical_number = QStringLiteral(
        R"((?:№|N(?![\wА-Яа-яЁё])|номер\w{0,3}+)[ \t\x{a0}]{0,3}+(?P<v>(?-i:(?:[А-ЯЁA-Z]{1,3}-?)?\d{1,10})"
        R"((?:[/\-]\d{1,6})?(?:-?[А-ЯЁ]{1,2}(?![\wА-Яа-яЁё]))?))(?![\d/]))");
    return QStringLiteral("(?|") + words + no_other_label_before_digits() + QStringLiteral(R"([^\d\n]{0,40}?(?P<v>)")
        + number + u')' + NDA() + u'|' + long_words + no_other_label_before_digits()
        + QStringLiteral(R"([^\d\n]{0,100}?(?P<v>)") + long_number + u')' + NDA() + u'|' + medical_words
        + no_other_label_before_digits()
        + QStringLiteral(R"((?:[^\d\n.!?()№]|(?<![\wА-Яа-яЁё]{4})\.|\([^()\n]{0,40}\)){0,120}?)") + medical_number
        + QStringLiteral(R"(|(?:бланк|свидетельств|трудов|военн|полис|удостоверени|вид|патент)\w*+(*SKIP)(*F)))");
}

// Detector 13 finds a number led by ND() and two digits. Its other branch
// only ever skips, from one of its words over at most kSkipReach word
// characters, blanks and «№»: that stretch is one window, so that the skip
// past it carries over as in a scan of the whole text. Its words need no
// word boundary (the pattern has none), so they are sought inside words too.
constexpr qsizetype kSkipReach = 64; // the longest match of the skipping branch

Windows passport_number_windows(const Folded& f, bool ascii_digits)
{
    if (!ascii_digits)
        return { { 0, f.text.size() } };
    Windows out = digit_runs<2>(f, true);
    static const WordSet words(words_of(u"дел производств материал проверк кусп обращени"));
    const QString& t = f.text;
    for (const qsizetype at : words.starts_in(f.folded)) {
        qsizetype end = at;
        const qsizetype last = std::min(t.size(), at + kSkipReach);
        while (end < last
            && (t.at(end).isLetterOrNumber() || t.at(end).isMark() || t.at(end).isSpace() || t.at(end).isSurrogate()
                || t.at(end) == u'_' || t.at(end).category() == QChar::Punctuation_Connector || t.at(end) == u'№'
                || (t.at(end).unicode() >= 0x1c && t.at(end).unicode() <= 0x1f)))
            ++end;
        out.emplace_back(at, end);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The division code after the bare word «код» right after a passport's
// issuing office or date («…, код 772-089»).
const Compiled& bare_division_code_re()
{
    static const Compiled re(QStringLiteral(R"(\G[ \t\x{a0}]{0,8}[,;]?[ \t\x{a0}]{0,8}(?:\r?\n[ \t\x{a0}]{0,8})?)"
                                            R"(код[ \t\x{a0}]{0,8}:?[ \t\x{a0}]{0,8}(?P<v>(?<!\d)\d{3}-\d{3})(?!\d))"),
        true);
    return re;
}

// What follows a passport's number as its requisites: after «выдан», «дата
// выдачи» or «кем выдан», the date of issue and the issuing office in either
// order, and after a second such label the other of them. A date first
// takes the office after it only where an office's word or a capital opens
// it (never «выдан 12.03.2010 и утерян»). The office ends at a comma, a
// semicolon, a bracket it did not open, a full stop after a word of four
// letters or more (so «г.», «обл.» and the dots of a date stay inside), its
// date, the division code, or the registration or residence that follows;
// and at the end of its line, unless that line ends in a word that needs the
// next («в», «по», «г.») or the next line opens as an office's name goes on
// («по Пермскому краю», «России», «Тверского района»). It takes at most
// kOfficeSteps characters (a bracketed part or a line's end counts as one),
// more than the longest real office; one that would run further ends nowhere
// that can be told and is no requisite. Matched at the end of a found
// number only, so every part is bounded.
constexpr int kOfficeSteps = 200;

const Compiled& passport_issue_re()
{
    static const Compiled re = [] {
        // Blanks, a line break and the blanks after it, as far as a value's
        // parts are ever set apart.
        const QString gap = QStringLiteral(R"((?>[ \t\x{a0}]{0,8}[,;]?[ \t\x{a0}]{0,8}(?:\r?\n[ \t\x{a0}]{0,8})?))");
        const QString label = QStringLiteral(R"((?:выдан(?:[аоы]|н\w{0,6}+)?|дата\s{1,8}выдачи|кем\s{1,8}выдан[аоы]?|)"
                                             R"(когда\s{1,8}выдан[аоы]?)(?![\wА-Яа-яЁё]))"
                                             R"((?>[ \t\x{a0}]{0,8}:?[ \t\x{a0}]{0,8}(?:\r?\n[ \t\x{a0}]{0,8})?))");
        const QString date = QStringLiteral(R"((?<!\d)(?:)") + date_fragment()
            + QStringLiteral(R"()(?:\s{0,3}г(?:ода|\.|(?![\wА-Яа-яЁё])))?)");
        // What opens an office's name after its date: «ОВД», «PMLP»,
        // «Отделом», «Территориальным пунктом», «Тверским РУВД»; never the
        // next sentence («12.03.2010 г. Истец просит»).
        const QString office_word
            = QStringLiteral(R"((?:(?-i:[А-ЯЁA-Z]{2})|отдел|управлени|территориальн|межрайонн|пункт|паспортн|)"
                             R"(миграционн|министерств|департамент|служб|полици|милици|консульств|посольств))");
        const QString office_head = QStringLiteral(R"((?:(?-i:[А-ЯЁ][а-яё\-]{1,30})[ \t\x{a0}]{1,8})?)") + office_word;
        // A next line that goes on with an office's name: «по Пермскому
        // краю», «и Ленинградской обл.», «г. Курска», «России», «Тверского
        // района», «ОВД …».
        const QString goes_on = QStringLiteral(
            R"((?-i:(?:по|в|во|на|при)[ \t\x{a0}]+(?:[А-ЯЁ]|г\.|гор\.|город|район|област|округ|кра[йяюе]|вопрос)|)"
            R"(и[ \t\x{a0}]+[А-ЯЁ]|г\.|гор\.|район|област|округ|кра[йяюе]|республик|город|р-н|обл\.|)"
            R"(Росси[ияю]|Российск|РФ(?![\wА-Яа-яЁё])|отдел|управлени|территориальн|межрайонн|пункт|миграци|)"
            R"(внутренних|милици|полици|паспортн|визов|отделени|)"
            R"([А-ЯЁ][а-яё\-]{1,30}[ \t\x{a0}]{1,8}(?:район|област|округ|кра[йяюе])|)"
            R"((?:МВД|УМВД|ГУМВД|ОМВД|УВД|ГУВД|ОВД|РОВД|ГРОВД|УФМС|ОУФМС|ФМС|ОФМС|ОВМ|ГУВМ|УВМ|ГУ|ТП|МО|ПВС|ОВИР|ОМ|)"
            R"(ОП)(?![\wА-Яа-яЁё])))");
        // One step of the office: not where a part that ends it begins; a
        // line's end after a word that needs the next line; a character
        // other than an ending mark; a dot inside a number or after a short
        // word; a part in brackets; a line's end before a line going on.
        const QString step = QStringLiteral(R"((?!код(?:\s{1,8}подразделени|[ \t\x{a0}:]{1,8}\d{3}-\d{3})|к/п|)"
                                            R"(зарегистр|проживающ|прожива[ею]т|)"
                                            R"(мест[оаеу]\s{1,8}(?:жительства|регистрации|проживания)|)")
            + date
            + QStringLiteral(
                R"()(?:(?<![\wА-Яа-яЁё])(?:в|во|по|и|г\.|гор\.)[ \t\x{a0}]{0,8}\r?\n(?![ \t\x{a0}]{0,8}\r?\n)|)"
                R"([^,;\r\n.()\[\]]|\.(?=\d)|(?<![\wА-Яа-яЁё]{4})\.|\([^()\r\n]{0,60}\)|)"
                R"(\r?\n(?=[ \t\x{a0}]{0,8})")
            + goes_on + QStringLiteral("))");
        // Called, not repeated in place: a bounded repeat of the group itself
        // would be copied as many times into the compiled pattern. The run
        // must end before its bound.
        const QString office = QStringLiteral("(?:(?&step)){1,%1}+(?!(?&step))").arg(kOfficeSteps);
        const QString date_then_office = date
            + QStringLiteral(R"((?:[ \t\x{a0}]{0,8},?[ \t\x{a0}]{0,8}(?:\r?\n[ \t\x{a0}]{0,8})?(?=)") + office_head
            + u')' + office + QStringLiteral(")?");
        const QString office_then_date = office
            + QStringLiteral(R"((?:[ \t\x{a0}]{0,8},?[ \t\x{a0}]{0,8}(?:\r?\n[ \t\x{a0}]{0,8})?)") + date
            + QStringLiteral(")?");
        const QString piece = QStringLiteral("(?:") + date_then_office + u'|' + office_then_date + u')';
        // Anchored by \G where the search begins: a match anchored by the
        // caller would not run compiled.
        return Compiled(QStringLiteral("(?(DEFINE)(?<step>") + step + QStringLiteral(R"())\G)") + gap + label
                + QStringLiteral("(?P<v>") + piece + QStringLiteral("(?:") + gap + label + piece
                + QStringLiteral(")?)"),
            true);
    }();
    return re;
}

// Whether a number at `at` follows «№» after the label of an ordinary
// numbered paper, with its date between («Договор № 21 ПК 1234567», «по
// счёту от 01.02.2023 № …»): its number, not a notarial blank's. Read back
// by hand: a pattern run on a piece of the text between the windowed scans
// of the whole would make the matcher check the whole text again each time.
bool after_number_label(const QString& text, qsizetype at)
{
    const auto blank = [&text](qsizetype i) {
        return text.at(i) == u' ' || text.at(i) == u'\t' || text.at(i) == QChar(0xa0) || text.at(i) == u'\n';
    };
    qsizetype i = at;
    while (i > 0 && blank(i - 1))
        --i;
    if (i == 0 || text.at(i - 1) != u'№')
        return false;
    --i;
    // The word before `i` in lower case, a dot after it skipped; i moves to its start.
    const auto word = [&](qsizetype& i) {
        while (i > 0 && blank(i - 1))
            --i;
        qsizetype e = i;
        if (e > 0 && text.at(e - 1) == u'.')
            --e;
        qsizetype w = e;
        while (w > 0 && e - w < 20 && text.at(w - 1).isLetter())
            --w;
        if (w == e || (w > 0 && text.at(w - 1).isLetter()))
            return QString();
        i = w;
        return util::lower(text.mid(w, e - w));
    };
    qsizetype j = i;
    QString label = word(j);
    // A date of the paper between: «от 01.02.2023», «от 1 марта 2023 г.».
    if (label.isEmpty() || label == u"г" || label == u"года") {
        qsizetype d = label.isEmpty() ? i : j;
        while (d > 0 && blank(d - 1))
            --d;
        qsizetype digits = d;
        while (digits > 0 && d - digits < 12 && (text.at(digits - 1).isDigit() || text.at(digits - 1) == u'.'))
            --digits;
        if (digits == d)
            return false;
        j = digits;
        // A month's name between the day and the year.
        qsizetype m = j;
        const QString month = word(m);
        if (!month.isEmpty() && month != u"от") {
            while (m > 0 && blank(m - 1))
                --m;
            qsizetype day = m;
            while (day > 0 && m - day < 2 && text.at(day - 1).isDigit())
                --day;
            if (day == m)
                return false;
            j = day;
        }
        if (word(j) != u"от")
            return false;
        label = word(j);
    }
    // Short labels whole, the others by their stems with any ending.
    static const QSet<QString> whole = [] {
        QSet<QString> w;
        for (const char* s :
            { "сч", "акт", "акта", "акту", "дело", "дела", "делу", "лот", "лота", "чек", "чека", "исх", "вх" })
            w.insert(QString::fromUtf8(s));
        return w;
    }();
    static const QStringList stems = [] {
        QStringList w;
        for (const char* s : { "договор", "контракт", "соглашени", "счет", "счёт", "заказ", "заявк", "приказ",
                 "распоряжени", "накладн", "поручени", "протокол", "решени", "постановлени", "определени",
                 "спецификаци", "претензи", "письм", "квитанци", "ордер", "требовани", "уведомлени", "извещени",
                 "заявлени", "справк", "сертификат", "фактур" })
            w << QString::fromUtf8(s);
        return w;
    }();
    return whole.contains(label)
        || std::any_of(stems.begin(), stems.end(), [&label](const QString& st) { return label.startsWith(st); });
}

// A notarial blank by its shape begins at a run of two digits that no
// ordinary number label leads.
Windows blank_windows(const Folded& f, bool ascii_digits)
{
    Windows out;
    for (const auto& [at, length] : f.runs_of_digits(ascii_digits))
        if ((!ascii_digits || length == 2) && !after_number_label(f.text, at))
            out.emplace_back(at, at);
    return out;
}

// The identifiers of an advocate and a diploma's registration number begin
// at the words of their labels, or at a register's number written before
// them («31/1077 в реестре …»), where «адвокат…» or «диплом…» stands within
// 120 characters of them in the same paragraph (a line may break the
// phrase).
Windows registration_windows(const Folded& f, bool ascii_digits)
{
    constexpr qsizetype kReach = 120;
    static const WordSet labels(words_of(u"удостоверени адвокатск регистрационн реестр рег."));
    static const WordSet holders(words_of(u"адвокат диплом"));
    const QString& t = f.text;
    // Whether «адвокат…» or «диплом…» stands near `at`, no blank line between.
    const auto near_holder = [&](qsizetype at) {
        qsizetype from = at, to = at;
        const auto blank_line = [&t](qsizetype i) {
            qsizetype j = i + 1;
            while (j < t.size() && j - i <= 16 && (t.at(j) == u' ' || t.at(j) == u'\t' || t.at(j) == u'\r'))
                ++j;
            return j < t.size() && t.at(j) == u'\n';
        };
        while (from > 0 && at - from < kReach && !(t.at(from - 1) == u'\n' && blank_line(from - 1)))
            --from;
        while (to < t.size() && to - at < kReach && !(t.at(to) == u'\n' && blank_line(to)))
            ++to;
        return holders.any_in(QStringView(f.folded).mid(from, to - from));
    };
    Windows out;
    for (const qsizetype at : labels.starts_in(f.folded))
        if (!(at > 0 && t.at(at - 1).isLetter()) && near_holder(at))
            out.emplace_back(at, at);
    for (const auto& [at, length] : f.runs_of_digits(ascii_digits))
        if (length >= 2 && length <= 3 && at + length < t.size() && t.at(at + length) == u'/' && near_holder(at))
            out.emplace_back(at, at);
    std::sort(out.begin(), out.end());
    return out;
}

// Where «паспорт» begins, and with `series` «серия» too, except a
// technical, cadastral or veterinary passport and «техпаспорт», which are a
// thing's (so is the passport of a product, a building, a project or a deal:
// after_passport_of_a_thing).
Windows passport_word_windows(const Folded& f, bool series)
{
    static const QSet<QString> things = [] {
        QSet<QString> w;
        for (const char* stem : { "техническ", "энергетическ", "экологическ" })
            for (const char* e : { "ий", "ого", "ому", "им", "ом", "ие", "их", "ими" })
                w.insert(QString::fromUtf8(stem) + QString::fromUtf8(e));
        for (const char* stem : { "кадастров", "ветеринарн", "санитарн" })
            for (const char* e : { "ый", "ого", "ому", "ым", "ом", "ые", "ых", "ыми" })
                w.insert(QString::fromUtf8(stem) + QString::fromUtf8(e));
        return w;
    }();
    const QString& t = f.text;
    Windows out;
    for (qsizetype at = f.folded.indexOf(u"паспорт"); at >= 0; at = f.folded.indexOf(u"паспорт", at + 7)) {
        if (at >= 3 && QStringView(f.folded).mid(at - 3, 3) == u"тех")
            continue;
        qsizetype b = at;
        while (b > 0 && (t.at(b - 1) == u' ' || t.at(b - 1) == QChar(0xa0)))
            --b;
        qsizetype w = b;
        while (w > 0 && b - w < 16 && t.at(w - 1).isLetter())
            --w;
        if (b > w && b < at && things.contains(f.folded.mid(w, b - w)))
            continue;
        out.emplace_back(at, at);
    }
    if (series) {
        for (qsizetype at = f.folded.indexOf(u"серия"); at >= 0; at = f.folded.indexOf(u"серия", at + 5))
            out.emplace_back(at, at);
        std::sort(out.begin(), out.end());
    }
    return out;
}

// Detector 28 begins at «паспорт», and at the cells of a table's column
// under a heading of passports or documents, whose rows need not say
// «паспорт» («Загранпаспорт», «№ паспорта», «Документ»).
Windows passport_windows(const Folded& f, bool)
{
    static const WordSet heading(words_of(u"паспорт документ"));
    Windows out = passport_word_windows(f, false);
    const Windows cells = table_cells_under(f, heading);
    if (!cells.empty()) {
        out.insert(out.end(), cells.begin(), cells.end());
        std::sort(out.begin(), out.end());
    }
    return out;
}

Windows passport_or_series_windows(const Folded& f, bool)
{
    return passport_word_windows(f, true);
}

} // namespace

Windows table_cells_under(const Folded& f, const WordSet& heading)
{
    // A longer line is no table's row; a longer cell no heading.
    constexpr qsizetype kLongestRow = 2000;
    constexpr qsizetype kLongestHeading = 60;
    const QString& t = f.text;
    const auto blank = [&t](qsizetype i) { return t.at(i) == u' ' || t.at(i) == QChar(0xa0) || t.at(i) == u'\t'; };
    // How a row's cells are set apart: by «|», by tabs, or where the row has
    // neither, by runs of two blanks or more, as a text layer aligns them.
    enum class Kind { None, Bars, Tabs, Blanks };
    Windows out;
    Kind kind = Kind::None; // of the heading in force
    std::size_t heading_cells = 0;
    std::vector<int> columns; // under the heading in force, ascending
    std::vector<std::pair<qsizetype, qsizetype>> cells;
    for (qsizetype line = 0; line < t.size();) {
        qsizetype end = t.indexOf(u'\n', line);
        if (end < 0)
            end = t.size();
        const qsizetype next = end + 1;
        if (end > line && t.at(end - 1) == u'\r')
            --end;
        qsizetype from = line;
        while (from < end && blank(from))
            ++from;
        while (end > from && blank(end - 1))
            --end;
        const QStringView row = QStringView(t).mid(from, end - from);
        Kind row_kind = Kind::None;
        if (end - line <= kLongestRow) {
            if (row.contains(u'|'))
                row_kind = Kind::Bars;
            else if (row.contains(u'\t'))
                row_kind = Kind::Tabs;
            else if (row.contains(u"  ") || row.contains(QStringView(u"\u00a0\u00a0")) || row.contains(u" \u00a0")
                || row.contains(u"\u00a0 "))
                row_kind = Kind::Blanks;
        }
        if (row_kind == Kind::None) {
            columns.clear();
            line = next;
            continue;
        }
        // The cells, a bar opening the row left out.
        cells.clear();
        if (row_kind == Kind::Bars && from < end && t.at(from) == u'|')
            ++from;
        for (qsizetype i = from; i <= end;) {
            const bool apart = i < end
                && (row_kind == Kind::Bars       ? t.at(i) == u'|'
                        : row_kind == Kind::Tabs ? t.at(i) == u'\t'
                                                 : blank(i) && i + 1 < end && blank(i + 1));
            if (i == end || apart) {
                cells.emplace_back(from, i);
                if (i == end)
                    break;
                ++i;
                while (row_kind == Kind::Blanks && i < end && blank(i))
                    ++i;
                from = i;
                continue;
            }
            ++i;
        }
        std::vector<int> heads;
        for (std::size_t k = 0; k < cells.size(); ++k) {
            const auto [a, b] = cells[k];
            if (b - a <= kLongestHeading && heading.any_in(QStringView(f.folded).mid(a, b - a)))
                heads.push_back(static_cast<int>(k));
        }
        if (!heads.empty()) {
            columns = std::move(heads);
            kind = row_kind;
            heading_cells = cells.size();
        } else if (row_kind != kind) {
            columns.clear();
        } else if (kind != Kind::Blanks || cells.size() == heading_cells) {
            // Cells set apart by blanks are told only by their count.
            for (const int k : columns) {
                if (static_cast<std::size_t>(k) >= cells.size())
                    break;
                const auto [a0, b] = cells[static_cast<std::size_t>(k)];
                qsizetype a = a0;
                while (a < b && blank(a))
                    ++a;
                if (a < b)
                    out.emplace_back(a, a);
            }
        }
        line = next;
    }
    return out;
}

void add_passport_issues(const QString& text, bool ascii, std::vector<Span>& out)
{
    std::vector<qsizetype> ends;
    for (const Span& s : out)
        if (s.category == PASSPORT)
            ends.push_back(s.end);
    std::sort(ends.begin(), ends.end());
    ends.erase(std::unique(ends.begin(), ends.end()), ends.end());
    const Regex& re = passport_issue_re().on(ascii);
    for (const qsizetype end : ends) {
        const auto m = re.search(text, end);
        if (!m)
            continue;
        const qsizetype s = m->start(QStringLiteral("v"));
        qsizetype e = m->end(QStringLiteral("v"));
        while (e > s && util::is_space(text.at(e - 1).unicode()))
            --e;
        if (e - s < 2)
            continue;
        // Filed with the passport detector's rank.
        out.push_back(Span { s, e, MANUAL, text.mid(s, e - s), QStringLiteral("regex:12") });
        // Filed with the division code detector's.
        if (const auto code = bare_division_code_re().on(ascii).search(text, e)) {
            const qsizetype cs = code->start(QStringLiteral("v"));
            const qsizetype ce = code->end(QStringLiteral("v"));
            out.push_back(Span { cs, ce, DIVISION, text.mid(cs, ce - cs), QStringLiteral("regex:14") });
        }
    }
}

void add_document_detectors(DetectorTable& t)
{
    // 11
    t.add(11, DRIVER,
        QStringLiteral(R"((?=в)(?:(?:водительск\w*\s+удостоверени\w*|\bВУ\b)[^\d\n]{0,25}(?P<v>)") + ND()
            + QStringLiteral(R"((?:\d{2}\s?(?:\d{2}|[А-ЯA-Z]{2})\s?№?\s?\d{6})")
            // A licence of another state: a series of Latin capitals and
            // digits, or capitals and digits mixed («AA 0917352», «KG1234567»).
            + QStringLiteral(
                R"(|(?<![\wА-Яа-яЁё])(?-i:[A-Z]{1,3}\s?№?\s?\d{6,9}|(?=[0-9]*+[A-Z])(?=[A-Z]*+[0-9])[A-Z0-9]{6,12}))))")
            + NDA() + QStringLiteral(R"(|водительск\w*+(*SKIP)(*F)))"),
        true);
    t.last().may_match = [driver = number_of(folded_words(), QStringLiteral("водительск"))](const Folded& f) {
        if (f.has(driver))
            return true;
        for (qsizetype i = f.folded.indexOf(u"ву"); i >= 0; i = f.folded.indexOf(u"ву", i + 1))
            if (maybe_boundary(f.text, i - 1) && maybe_boundary(f.text, i + 2))
                return true;
        return false;
    };
    // 12
    t.add(12, PASSPORT,
        QStringLiteral(R"((?:(?:паспорт[^\W\d]*+)") + foreign_passport_title() + after_passport_of_a_thing()
            + QStringLiteral("|серия)") + no_other_label_before_digits() + passport_gap_char()
            + QStringLiteral("{0,30}(?P<v>") + ND()
            + QStringLiteral(R"((?:\d{2}\s?\d{2}[\s,\-]*(?:№|номер|N)?\s*\d{6}|\d{2}\s*(?:№|N)?\s*\d{7}))")
            // A series of Latin or Cyrillic capitals: passports of other states.
            // Not the letters of «77 УН 123456» (a vehicle document after
            // «серия»), nor those of a Roman series «III-ЖД № 512345».
            + QStringLiteral(R"(|(?<![\wА-Яа-яЁё\-])(?<!\d\s)(?-i:[A-ZА-ЯЁ]{1,2})\s?№?\s?\d{6,9}))") + NDA() + u')',
        true, nullptr, passport_or_series_windows);
    t.last().may_match = any_word({ u"паспорт", u"серия" });
    // 13
    // Not the number of a case, proceeding or check: «материалы проверки № 4510 123456».
    t.add(13, PASSPORT,
        led(QStringLiteral(R"(\d|(?i:де|пр|ма|ку|об))"),
            // At most kSkipReach characters: 20 of the word, 17 around «№», 27 of the number.
            QStringLiteral(R"((?i:дел[оау]|производств[оау]|материал\w{0,12}+|проверк\w{0,12}+|кусп|обращени\w{0,12}+))"
                           R"(\s{0,8}№\s{0,8}(?:\d{2}\s\d{2}|\d{4})\s{1,16}\d{6}(*SKIP)(*F)|)")
                + ND() + QStringLiteral(R"((?:\d{2}\s\d{2}|\d{4})\s{1,16}(?:№\s?)?\d{6})") + NDA()),
        false, nullptr, passport_number_windows);
    // Its words only ever skip; what it finds ends in six digits.
    t.last().may_match = digit_run(6);
    // 14
    t.add(14, DIVISION,
        QStringLiteral(R"((?:код\s+подразделения|к/п)(?>\s*:?\s*)(?P<v>)") + ND() + QStringLiteral(R"(\d{3}-\d{3}))")
            + NDA(),
        true);
    t.last().may_match = any_word({ u"код", u"к/п" });
    // 23: numbers of the other identity and registration documents, after
    // their document words: notarial blanks, civil-registry certificates,
    // vehicle documents, work-record books, military IDs, residence permits,
    // insurance policies. They have no category of their own and are filed
    // as ДАННЫЕ, whose comparison form keeps their letters.
    t.add(23, MANUAL, led(QStringLiteral("[бспэтвруимладк]"), other_documents()), true);
    t.last().may_match = any_word({ u"бланк", u"свидетельств", u"стс", u"птс", u"трудов", u"военн", u"жительство",
        u"внж", u"рвп", u"разрешени", u"полис", u"удостоверени", u"транспортн", u"патент", u"омс", u"миграционн",
        u"нетрудоспособност", u"элн", u"медицинск", u"амбулаторн", u"стационарн", u"болезни", u"диплом", u"вкладыш" });
    // 25: a civil-registry certificate by the shape of its number alone, a
    // Roman series with two Cyrillic capitals («III-АН № 604219»), also with
    // other words or a date between it and the certificate's name.
    t.add(25, MANUAL,
        led(QStringLiteral("[IVXLCІХ]"),
            QStringLiteral(R"((?<![\wА-Яа-яЁё])[IVXLCІХ]{1,4}-[А-ЯЁ]{2}[ \t\x{a0}]?№[ \t\x{a0}]?\d{6})") + NDA()),
        false);
    t.last().may_match = [](const Folded& f) { return f.text.contains(u'№'); };
    // 28: a passport of another state after its label, however many words of
    // the citizenship stand between («паспорт гражданина Киргизской
    // Республики AC 1234567»): a series of one to three capitals and six to
    // nine digits, a number of Latin capitals and digits mixed («K8R2TQ7M1»),
    // or seven to nine digits after «№». The letters of «16 ОК 123456» (a
    // vehicle passport) are no series.
    // In a passports' column of a table, the number alone: two digits and
    // seven («75 1234567», «751234567»), or a series of Latin capitals.
    t.add(28, PASSPORT,
        QStringLiteral(R"((?|паспорт\w{0,20}+)") + foreign_passport_title() + after_passport_of_a_thing()
            + no_other_label_before_digits() + passport_gap_char()
            + QStringLiteral(R"({0,80}?(?P<v>(?<![\wА-Яа-яЁё])(?:(?<!\d\s)(?-i:[A-ZА-ЯЁ]{1,3})[\s\-]?№?\s?\d{6,9})"
                             R"(|(?-i:(?=[0-9]*+[A-Z])(?=[A-Z]*+[0-9])[A-Z0-9]{6,12})(?![\wА-Яа-яЁё])|)"
                             R"((?:№|N|номер)\s?\d{7,9}))|)"
                             R"((?:№[ \t\x{a0}]?)?(?P<v>\d{2}[ \t\x{a0}]?№?[ \t\x{a0}]?\d{7}|\d{9}|)"
                             R"((?-i:[A-Z]{1,2})[ \t\x{a0}]?№?[ \t\x{a0}]?\d{6,9})))")
            + NDA(),
        true, nullptr, passport_windows);
    t.last().may_match = any_word({ u"паспорт", u"документ" });
    // 29: a notarial blank by its shape alone, wherever it stands (under a
    // signature, after «доверенность от … №»): two digits, two Cyrillic
    // capitals, seven digits; not the number of a contract, an invoice or an
    // order after «№» (blank_windows).
    t.add(29, MANUAL,
        led(QStringLiteral(R"(\d)"), ND() + QStringLiteral(R"(\d{2}[ \t\x{a0}]?[А-ЯЁ]{2}[ \t\x{a0}]?\d{7})") + NDA()),
        false, nullptr, blank_windows);
    t.last().may_match = digit_run(7);
    // 32: an advocate's own identifiers, a person's like a passport's: the
    // number of the certificate («удостоверение адвоката № 3091») and the
    // number in a region's register of advocates, the words of its phrase in
    // any order and a line breaking it («регистрационный номер 63/2107 в
    // реестре адвокатов Самарской области», «регистрационный номер в⏎реестре
    // адвокатов Белгородской области 31/1077», «в реестре адвокатов … за №
    // 31/1077», «реестровый номер …», «31/1077 в реестре …»). Between the
    // certificate's words and its number only «адвоката», «№», «номер» and
    // the date of issue: «удостоверение и ордер № 15» is the warrant's. A
    // register of the bars («адвокатских образований») is a firm's.
    {
        const QString bars = QStringLiteral(R"((?![^\d\n]{0,40}?адвокатск[\wА-Яа-яЁё]*+\s++образовани))");
        const QString gap = QStringLiteral(R"((?:(?!образовани)[^\d\n]|\n(?![ \t\r]*+\n)){0,90}?)");
        const QString number = QStringLiteral(R"((?P<v>(?<![\d\-/])\d{2,3}/\d{1,6})(?![\d/\-]))") + bars;
        t.add(32, MANUAL,
            QStringLiteral(R"((?|(?:удостоверени|адвокатск[\wА-Яа-яЁё]*+\s++удостоверени)[\wА-Яа-яЁё]*+)"
                           R"((?:[ \t\x{a0}:,№N]++|адвокат[\wА-Яа-яЁё]*+|номер[\wА-Яа-яЁё]*+|от|выдан[\wА-Яа-яЁё]*+|)"
                           R"(\d{1,2}\.\d{1,2}\.\d{2,4}){0,12}?(?P<v>\d{1,7})(?![\d/]|\.\d)|)"
                           R"((?:регистрационн|реестр|рег\.)[\wА-Яа-яЁё]*+)")
                + gap + number + u'|' + number
                + QStringLiteral(R"((?=[ \t\x{a0}]{0,8}+(?:[—–\-,][ \t\x{a0}]{0,8}+)?)"
                                 R"((?:регистрационн|реестров|в[ \t\x{a0}]++реестр))|)")
                // A diploma's registration number right after its label:
                // digits, capitals, hyphens and slashes («1234», «12-345/Б»).
                + QStringLiteral(
                    R"((?:регистрационн[\wА-Яа-яЁё]*+|рег\.)[ \t\x{a0}]*+(?:номер[\wА-Яа-яЁё]*+|№))"
                    R"([ \t\x{a0}]*+:?[ \t\x{a0}]*+(?:№[ \t\x{a0}]*+)?)"
                    R"((?P<v>(?-i:(?=[\dА-ЯЁA-Z\-/]{0,20}\d)[\dА-ЯЁA-Z][\dА-ЯЁA-Z\-/]{0,19}+))(?![\wА-Яа-яЁё]))")
                + bars + u')',
            true, nullptr, registration_windows);
    }
    t.last().may_match = any_word({ u"адвокат", u"диплом" });
}

} // namespace verdolina::anon::detect
