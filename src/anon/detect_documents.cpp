// Identity and registration documents: passports with their issuing office
// and date, driving licences, division codes and the numbers of the other
// documents after their words or by their shape.
#include "anon/detect_common.h"
#include "anon/names.h"
#include "anon/spans.h"
#include "util/text.h"

#include <QSet>
#include <array>

namespace verdolina::anon::detect {

namespace {

// The words several papers' readers start from (paper_word_groups), found
// with the requisites' in one reading of a text for all of them
// (start_words), not in one reading each.
enum PaperWords : std::size_t {
    kCaseWords,
    kRegistrationLabels,
    kFirstWords,
    kPolicyWords,
    kShortLabels,
    kSeriesWords,
    kSeriesApartWords,
    kBareNumberWords,
    kSchoolingWords
};
const WordGroups& paper_words()
{
    return start_words();
}

// What may stand between «паспорт» (or «серия») and an identity document's
// number: no end of a sentence (a full stop after a word of four letters or
// more before a capital: «гр. РФ» goes on), no blank line and no digit.
// Each character matches one branch in one way: a dot allowed by two
// branches would give a form's dotted blank («серия ........») 2^30 ways to
// fail.
QString passport_gap_char()
{
    return QStringLiteral(R"((?:[^\d\n.!?]|\.(?!(?<=[\wА-Яа-яЁё]{4}\.)\s*+(?-i:[А-ЯЁA-Z]))|\n(?![ \t\r]*\n)))");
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

// After «свидетельство», the title of a firm's certificate: of its
// registration or its record in the register of legal entities
// («свидетельство о государственной регистрации юридического лица серии 77
// № 012345678», «о внесении записи в ЕГРЮЛ»); or of a right to property
// («о государственной регистрации права», «о праве собственности на
// землю»), or of its record with the tax office («о постановке на учёт в
// налоговом органе ООО «Ладога»»); or a vessel's («о праве плавания», «о
// годности к плаванию»): no person's paper.
QString no_firms_or_rights_certificate()
{
    return QStringLiteral(
        R"((?!\s{1,8}+о\s{1,8}+(?:государственной\s{1,8}+регистрации\s{1,8}+(?:юридическ|прав[аоу])|)"
        R"(праве\s{1,8}+(?:собственности|плавани)|годности\s{1,8}+к\s{1,8}+плавани|постановке\s{1,8}+на\s{1,8}+уч[её]т\w{0,3}+(?=[^\d\n№|]{0,80}?(?:организаци|)"
        R"(юридическ|(?-i:ООО|АО|ПАО|ЗАО)(?![\wА-Яа-яЁё])))|)"
        R"(внесении\s{1,8}+записи\s{1,8}+в\s{1,8}+(?-i:ЕГРЮЛ)|)"
        R"(внесении\s{1,8}+записи\s{1,8}+в\s{1,8}+единый\s{1,8}+государственный\s{1,8}+реестр\s{1,8}+юридических)))");
}

// The word after «паспорт» that makes it a thing's («технический паспорт
// БТИ», «паспорт изделия»).
QString after_passport_of_a_thing()
{
    return QStringLiteral(
               R"((?![ \t\x{a0}]++(?:на[ \t\x{a0}]++)?(?:издели|объект|проект|программ|БТИ(?![\wА-Яа-яЁё])|безопасност|)"
               R"(качеств|сделк|здани|дом[ау]?(?![\wА-Яа-яЁё])|домовладени|помещени|квартир|оборудовани|прибор|товар|продукци|отход|)"
               R"(энергетическ|техническ|устройств|кот[её]л|котл|племенн|транспортн|)")
        + animal_stems_alternation() + QStringLiteral("))");
}

// The official title of a foreign passport after «паспорт» («гражданина
// Российской Федерации, удостоверяющий личность гражданина Российской
// Федерации за пределами территории Российской Федерации», its citizen
// also left out: «удостоверяющий личность за пределами РФ»; the older «для
// выезда за границу», «для выезда из Российской Федерации и въезда в
// Российскую Федерацию», a child's «ребёнка для выезда за границу»), skipped
// whole before its series and number.
QString foreign_passport_title()
{
    const QString rf = QStringLiteral(R"((?:Российской\s{1,8}+Федерации|РФ(?![\wА-Яа-яЁё])))");
    return QStringLiteral(R"((?:(?:[\s,]{1,8}+гражданин\w{0,3}+\s{1,8}+)") + rf
        + QStringLiteral(R"()?[\s,]{1,8}+удостоверяющ\w{0,4}+\s{1,8}+личность\s{1,8}+(?:гражданин\w{0,3}+\s{1,8}+)") + rf
        + QStringLiteral(R"(\s{1,8}+)?за\s{1,8}+пределами\s{1,8}+(?:территории\s{1,8}+)?)") + rf
        + QStringLiteral(R"(|(?:\s{1,8}+(?:реб[её]нка|несовершеннолетн\w{0,4}+))?\s{1,8}+для\s{1,8}+выезда\s{1,8}+(?:из\s{1,8}+)") + rf
        + QStringLiteral(R"(\s{1,8}+)?(?:за\s{1,8}+(?:границу|рубеж|пределы\s{1,8}+(?:территории\s{1,8}+)?)") + rf
        + QStringLiteral(R"()|и\s{1,8}+въезда\s{1,8}+в\s{1,8}+(?:Российскую\s{1,8}+Федерацию|РФ(?![\wА-Яа-яЁё]))))")
        + QStringLiteral(")?");
}

QString other_documents()
{
    // A character between the words and the number, a line break with the
    // blanks after it counted as one, and a paper's form in brackets as one
    // too («Медицинское заключение (форма № 002-О/у) | 45 № 002317»), and so
    // a product's name in quotes («полис «Надёжный дом» серии …»).
    // Called, not repeated in place: each bounded repeat of it would be
    // copied as many times into the compiled pattern.
    const QString gap_step
        = QStringLiteral(R"((?:[^\d\n]|\n(?![ \t\r]{0,64}+\n)[ \t\x{a0}]{0,64}+|\((?:форм[аы]|ф\.)[^()\n]{0,30}+\)|)"
                         R"(\([^()\n№]{1,30}+\)|«[^«»\n\d№]{1,40}+»))");
    const QString gap_char = QStringLiteral("(?&gap)");
    // The words of the document; a stem takes an ending of at most 20
    // letters (a longer word is none of them), and a run of the first ones
    // is skipped whole when no number follows. A word begins a word
    // («освидетельствования» holds no certificate).
    // A work patent, not one for an invention, a utility model or a design,
    // which names what it protects or the state or office that granted it
    // before its number («патента Российской Федерации на изобретение №»,
    // «патентом РФ №», «евразийский патент №») or what it protects after it.
    const QString words = QStringLiteral(
        R"((?<![\wА-Яа-яЁё])(?:бланк\w{0,20}+|свидетельств\w{0,20}+|СТС|ПТС|ЭПТС|трудов\w{0,20}+\s+книжк\w{0,20}+|)"
        R"(военн\w{0,20}+\s+билет\w{0,20}+|)"
        // A certificate of a mother's (family) capital.
        R"(сертификат\w{0,20}+\s+на\s+материнск\w{0,20}+\s+(?:\(семейн\w{0,20}+\)\s+)?капитал\w{0,3}+|)"
        // A vehicle's diagnostic card and its liability policy, a taxi's
        // permit (by its number's shape: a region's three digits and six),
        // a driving instructor's papers.
        R"(диагностическ\w{0,20}+\s+карт\w{0,20}+|(?-i:ОСАГО)(?![\wА-Яа-яЁё])|)"
        R"(разрешени\w{0,20}+(?=[ \t\x{a0}|]{0,40}+(?:\r?\n[ \t\x{a0}]{0,8}+)?(?:№[ \t\x{a0}]{0,3}+)?\d{3}[ \t\x{a0}]\d{6}(?!\d))|)"
        R"(свидетельств\w{0,20}+\s+на\s+право\s+обучени\w{0,3}+\s+вождени\w{0,3}+|)"
        R"(удостоверени\w{0,20}+\s+о\s+повышении\s+квалификации|)"
        R"(вид\w{0,20}+\s+на\s+жит(?:ельство|\.)|ВНЖ|РВП|разрешени\w{0,20}+\s+на\s+(?:временное\s+проживание|работу)|)"
        R"(полис\w{0,20}+|)"
        R"(полис\w{0,20}+\s+обязательн\w{0,20}+\s+медицинск\w{0,20}+\s+страховани\w{0,20}+|)"
        // A vehicle's passport, also the electronic one, and its short forms;
        // its registration certificate's full title, longer than the gap.
        R"((?:электронн\w{0,20}+\s+)?паспорт\w{0,20}+\s+(?:транспортн\w{0,20}+\s+средств\w{0,20}+|ТС(?![\wА-Яа-яЁё])|т/с)|)"
        R"(свидетельств\w{0,20}+\s+о\s+регистрации\s+(?:транспортн\w{0,20}+\s+средств\w{0,20}+|ТС(?![\wА-Яа-яЁё])|т/с)|)"
        // A work patent's official title, longer than the gap.
        R"(патент\w{0,3}+\s+на\s+осуществлени\w{0,3}+\s+трудов\w{0,3}+\s+деятельност\w{0,3}+|)"
        R"(патент(?!ообладател|оспособн|овед)(?<!евразийский патент|евразийского патент|евразийскому патент|евразийским патент|)"
        R"(евразийском патент)\w{0,20}+)"
        R"((?![^\d]{0,40}?(?:изобретени|полезн\w{0,20}+\s+модел|промышленн\w{0,20}+\s+образ|)"
        R"(Российской\s+Федерации|РФ(?![\wА-Яа-яЁё])|Роспатент|евразийск)|)"
        R"([^\d]{0,40}+№?\s*+\d++\s++на\s++(?:изобретени|полезн|промышленн))|)"
        R"(удостоверени\w{0,20}+\s+(?:личности|беженца|ветерана|инвалида|многодетн\w{0,20}+|опекуна|попечителя)|)"
        // A refugee's certificates and a foreign citizen's paper to go home,
        // their long titles whole («свидетельство о рассмотрении заявления о
        // предоставлении временного убежища ПБ № 012874», «свидетельство на
        // возвращение в Республику Таджикистан серии СВ № 0014728»).
        R"(свидетельств\w{0,20}+\s+о\s+рассмотрении\s+(?:ходатайства|заявления)\s+о\s+(?:признании\s+беженцем|)"
        R"(предоставлении\s+временного\s+убежища)|свидетельств\w{0,20}+\s+о\s+предоставлении\s+временного\s+убежища|)"
        R"(свидетельств\w{0,20}+\s+на\s+возвращение(?:\s+в\s+(?:(?-i:[А-ЯЁ][а-яё\-]{1,30}+)\s+){1,3})?|)"
        // A draftee's certificate and its older form.
        R"(удостоверени\w{0,20}+\s+гражданин\w{0,3}+,?\s+подлежащ\w{0,10}+\s+призыв\w{0,5}+|)"
        R"(приписн\w{0,20}+\s+свидетельств\w{0,20}+|)"
        // The documents of a migrant's stay, a patient's records and leave
        // (also by its common name «больничный лист»).
        R"(миграционн\w{0,20}+\s+карт\w{0,20}+|лист\w{0,20}+\s+нетрудоспособност\w{0,20}+|ЭЛН|)"
        R"(больничн\w{0,20}+\s+лист\w{0,20}+|)"
        R"((?:медицинск|амбулаторн)\w{0,20}+\s+карт\w{0,20}+|истори\w{0,20}+\s+болезни|)"
        // An animal's veterinary passport (its pedigree below).
        R"(ветеринарн\w{0,20}+\s+паспорт\w{0,20}+|ветпаспорт\w{0,20}+|)"
        R"(паспорт\w{0,20}+\s+(?:животн|питомц|собак|кошк)\w{0,20}+|)"
        // A hunter's and a gun owner's papers: the hunting licence, the
        // licence to buy a gun (its series «ЛОа», «ЛГа») and the permits to
        // keep one, the toxicology certificate.
        R"(охотнич\w{0,20}+\s+билет\w{0,20}+|(?-i:РОХа?|РХ)(?![\wА-Яа-яЁё])|(?-i:ХТИ)(?![\wА-Яа-яЁё])|)"
        R"(лицензи\w{0,20}+(?=\s{1,8}+(?:на\s{1,8}+приобретени|(?:сери[яи]\s{1,8}+)?(?-i:[А-ЯЁ]{2}[а-яё])(?![\wА-Яа-яЁё])))|)"
        // A disabled person's and a pensioner's: the certificate of the
        // disability (also by its common name «справка об инвалидности»), the
        // rehabilitation programme, the pension certificate.
        R"((?:справк\w{0,20}+|справок)(?=\s{1,8}+(?:сери[яи]\s{1,8}+)?(?-i:МСЭ))|установлени\w{0,20}+\s+инвалидности|(?-i:ИПРА)(?![\wА-Яа-яЁё])|)"
        R"((?:справк\w{0,20}+|справок)\s+об\s+инвалидности|)"
        R"(пенсионн\w{0,20}+\s+удостоверени\w{0,20}+|удостоверени\w{0,20}+\s+пенсионер\w{0,3}+|)"
        // A boat's ticket and its skipper's certificate, a seaman's book, a
        // serviceman's personal number, a tachograph's driver card (below).
        R"(судов\w{0,20}+\s+билет\w{0,20}+|мореходн\w{0,20}+\s+книжк\w{0,20}+|личн\w{0,20}+\s+номер\w{0,3}+|)"
        // A foreign citizen's personal number («персональный
        // идентификационный номер (ПИН) 21103199000512», «ПИНФЛ»).
        R"(персональн\w{0,20}+\s+(?:идентификационн\w{0,20}+\s+)?номер\w{0,3}+|(?-i:ПИНФЛ|ПИН)(?![\wА-Яа-яЁё\-])|)"
        R"(удостоверени\w{0,20}+\s+на\s+право\s+управлени\w{0,20}+(?:\s+маломерн\w{0,20}+\s+судн\w{0,20}+)?|)"
        // A pupil's or an employee's personal file, its number right after
        // «№» («личное дело № К-1182»); one with its year after a slash is
        // a register's entry.
        R"(личн\w{0,20}+\s+дел(?:[оауе]|ом)(?=[ \t\x{a0}]{1,3}+№[ \t\x{a0}]?(?-i:[А-ЯЁ]{1,4}-)?\d{3,8}(?![\wА-Яа-яЁё/\-]))|)"
        // Any certificate whose series of capitals follows its word at once
        // or its trade («по удостоверению ММ 004517», «удостоверение Б
        // 074512», «удостоверение по профессии КБ 118204»), or a table's
        // blanks («Копия приписного удостоверения      КМ 0215518»).
        R"(удостоверени\w{0,20}+(?:\s{1,3}+(?:по|о)\s{1,3}+(?:профессии|специальности|квалификации))?)"
        R"((?=(?:[ \t\x{a0}|]{1,40}+|\r?\n[ \t\x{a0}]{0,8}+)(?:сери\w{1,2}+[ \t\x{a0}]{1,3}+)?)"
        R"((?-i:[А-ЯЁ]{1,3}(?:[ \t\x{a0}]?№?[ \t\x{a0}]?|-)\d{6}))))");
    // The number, letter case kept: a series of Roman numerals and two
    // capitals (Latin ones too: a foreign state's certificate), a comma
    // after it or none («I-СТ № 123456», «I-СТ, №
    // 123456»), a dash or a blank for the hyphen («I – СТ», «I СТ»), two digits and two capitals («77 АВ
    // 1234567», «77 УН 123456»), two pairs of digits («99 27 481536», a
    // vehicle's registration certificate), one to three capitals with a
    // small letter, a Roman part (its hyphen a blank too) or digits after
    // them («ТК-IV № 1234567», «ТК IV 1234567», a boat's ticket's series
    // after its inspectorate's name, «ГИМС 63 № 001847»,
    // «Б № 074512», «ЛОа № 0214587», «МСЭ-2011 № 0745218», «СК-07 №
    // 0412785», «ХХХ 0123456789»; a policy's kind «ОМС» is none), two
    // digits and a number («82 № 1234567»),
    // a dash for «№» («МК-0451278»), a line between a series and its number
    // in a table's cell (a blank line ends the paper); a blank's series of
    // six digits before «№» or a blank and its seven («бланк 102304 №
    // 0015237»), or a long number alone (a Latin «N» glued before it for
    // «№»: «N910263548173»), also in groups of four, a line
    // breaking them (ОМС, ЭПТС), or twelve to sixteen digits in groups of
    // any length («910 263 548 173», «7755 1234 56789012»), never a sum; a Roman
    // series' Latin look-alikes («I-MЮ») or its numeral in an Arabic digit
    // («1-МЮ»); a series of four digits before the
    // number (a migration card, a temporary residence); after «№» any
    // number of five digits or more (a patient's card, a ward's letter after
    // a slash or a hyphen: «№ 11872/С»), capitals and a number with its
    // year or digits with capitals between («№ ПК-0418/24», «№ 52-ПР-0715»), and a record's
    // number with its year after «/», dotted parts before it or a letter
    // after it («4817/25», «1745.41.77/2019», «2206/314-Х»); two runs of six
    // digits (a certificate of training's blank and its number), and
    // capitals, a region's digits and a number in hyphens (a voluntary
    // medical policy «ДМС-66-0481725»).
    const QString number = QStringLiteral(
        R"((?-i:(?<![\wА-Яа-яЁё])(?:[IVXLCІХ]{1,4}(?:[ \t\x{a0}]?[\-–—][ \t\x{a0}]?|[ \t\x{a0}])[А-ЯЁA-Z]{2},?|(?:\d[\-–—]|\d{2}[\s\-]?)[А-ЯЁA-Z]{2}|\d{2}[ \t\x{a0}]\d{2}|)"
        R"(ГИМС[ \t\x{a0}]{1,3}+\d{2}|)"
        R"((?!(?:ИНН|ИИН|КПП|БИК|ОМС|ДМС)(?![А-ЯЁA-Z]))[А-ЯЁA-Z]{1,3}(?:[а-яё]|[\- \t\x{a0}][IVXLCІХ]{1,4}|-\d{1,4})?|)"
        R"((?:ATPL|CPL|MPL|PPL)(?:\([AH]\))?)"
        R"(|\d{4}|\d{2})(?:\s?№?\s?(?<!\n\n)|-|[ \t\x{a0}]{0,8}+\r?\n[ \t\x{a0}]{0,8}+(?:№[ \t\x{a0}]?)?)\d{6,10}|)"
        R"((?<!\d)\d{6}(?:[ \t\x{a0}]?№[ \t\x{a0}]?|[ \t\x{a0}])\d{7}(?!\d)|(?<![\dA-MO-Za-z])\d{9,16}|(?<!\d)\d{3}[ \t\x{a0}]\d{6}(?!\d)|)"
        R"((?<!\d)\d{4}(?:(?:[ \-]|[ \t\x{a0}]{0,8}+\r?\n[ \t\x{a0}]{0,8}+)\d{4}){3}|)"
        R"((?<![\wА-Яа-яЁё])(?<!\d\h)(?:\d\h?+){11,15}\d(?!\h?\d|\h*+(?:руб|р\.|₽|коп|долл|евро))|)"
        R"((?<!\d)\d{6}[ \t\x{a0}]\d{6}(?!\d)|(?<![\wА-Яа-яЁё])[А-ЯЁA-Z]{2,4}-\d{2,4}-\d{6,10}(?![\d\-/])|)"
        R"((?<!\d)\d{1,6}(?:\.\d{1,4}){0,3}/\d{2,4}(?:-[А-ЯЁA-Z]{1,2}(?![\wА-Яа-яЁё]))?|)"
        R"((?<=№|№\s)\d{5,16}(?:[/\-][А-ЯЁ]{1,2}(?![\wА-Яа-яЁё\-/]))?|)"
        R"((?<=№|№\s)(?:[А-ЯЁ]{1,4}-\d{4,8}(?:/\d{2,4})?|\d{1,4}-[А-ЯЁ]{1,5}-\d{2,8})(?![\wА-Яа-яЁё\-/])))");
    // Papers whose words before the number run longer: a diploma («диплом
    // о среднем профессиональном образовании серия 117724 № 1234567», a
    // series of six digits, or a blank's number of ten digits or more), an
    // insert to a work-record book, an insurance policy of property («полис
    // добровольного страхования имущества физических лиц серия 7100 №
    // 0123456»), a qualification certificate («номер квалификационного
    // аттестата 52-12-0871», no date's shape) and a specialist's certificate
    // of a doctor; no other numbered paper named between.
    const QString long_words = QStringLiteral(
        R"((?:диплом\w{0,20}+|вкладыш\w{0,20}+|полис\w{0,20}+(?=[^\d\n]{0,60}?страховани\w{0,20}+\s+имуществ)|)"
        R"(квалификационн\w{0,20}+\s+аттестат\w{0,20}+|аттестат\w{0,20}+\s+кадастров\w{0,20}+\s+инженер\w{0,20}+|)"
        R"(сертификат\w{0,20}+\s+специалист\w{0,20}+|свидетельств\w{0,20}+\s+об\s+аккредитации\s+специалист\w{0,20}+|)"
        // A medical certificate of fitness («медицинское заключение о
        // наличии (отсутствии) противопоказаний к управлению ТС серия 22 №
        // 451287») and a mariner's certificate of training.
        R"(медицинск\w{0,20}+\s+(?:заключени|справк)\w{0,20}+|мед\.\s{0,3}+заключени\w{0,20}+|)"
        // Its official title whole, longer than any gap, up to its series
        // of two digits and «№» («медицинское заключение о наличии (об
        // отсутствии) у водителей транспортных средств медицинских
        // противопоказаний, показаний или ограничений к управлению …»), a
        // line breaking it; the first digits after it are the series'.
        R"(медицинск\w{0,20}+\s+заключени\w{0,20}+[^\d\n№]{0,300}+(?:\r?\n(?![ \t\r]*+\n)[^\d\n№]{0,300}+)?)"
        R"((?<=сери[яи][ \t\x{a0}])(?=\d{2}[ \t\x{a0}]?№)|)"
        // A railwayman's and an aviator's papers: the medical board's
        // conclusion, the checks of knowledge and of language, an
        // instructor's admission; an auditor's register number and
        // certificates of a professional's qualification.
        R"((?-i:ВЛЭК|ОРНЗ)(?![\wА-Яа-яЁё])(?:\s{1,8}+в\s{1,8}+реестре\s{1,8}+аудиторов)"
        R"((?:\s{1,8}+и\s{1,8}+аудиторских\s{1,8}+организаций)?)?|удостоверени\w{0,20}+\s+о\s+(?:проверке\s+знаний|знании)|)"
        R"(допуск\w{0,3}+\s+инструктор\w{0,3}+|аттестат\w{0,20}+(?!\s+аккредитаци)|)"
        R"(сертификат\w{0,20}+(?!\s+(?:соответстви|ключ|качеств|происхождени|безопасност|на\s+(?:товар|продукци)))(?=[^\d\n№]{0,40}+№)|)"
        R"(сертификат\w{0,20}+(?=\s+по\s+(?:[\wА-Яа-яЁё]{1,20}+\s+){0,3}подготовк)|)"
        // A language and law certificate of a migrant, its series of two
        // capitals right after its word or its long title («сертификат КР
        // 0417823», «сертификат о владении русским языком, знании истории
        // России и основ законодательства Российской Федерации КР 0417823»).
        R"(сертификат\w{0,20}+(?=[ \t\x{a0}]{1,3}+(?-i:[А-ЯЁ]{2})[ \t\x{a0}]?№?[ \t\x{a0}]?\d{6,10}(?!\d))|)"
        R"(сертификат\w{0,20}+\s+о\s+владении\s+русским\s+языком(?:[,\s]{1,8}+(?:знании|основ|истории|)"
        R"(законодательства|России|Российской|Федерации|и)){0,12}+|)"
        // Any certificate of a person's status whose series of capitals and
        // «№» follow its long title, a line breaking it («удостоверение участника ликвидации
        // последствий катастрофы на Чернобыльской АЭС серии АЗ № 045127»).
        R"(удостоверени\w{0,20}+(?=(?&gap){0,100}?сери[яиюей][ \t\x{a0}]{1,8}+(?-i:[А-ЯЁA-Z]{1,3})[ \t\x{a0}]?№)))");
    const QString long_number = QStringLiteral(
        R"((?-i:(?<![\wА-Яа-яЁё])(?:\d{6}[ \t\x{a0}]?№?[ \t\x{a0}]?\d{7}|[А-ЯЁA-Z]{1,3}(?:-[IVXLCІХ]{1,4})?)"
        R"([ \t\x{a0}]?№?[ \t\x{a0}]?\d{6,10}|\d{4}[ \t\x{a0}]?№?[ \t\x{a0}]?\d{6,10}|)"
        R"(\d{2}(?:[ \t\x{a0}]|\r?\n)?№[ \t\x{a0}]?\d{6,10}|\d{2}[ \t\x{a0}]?[А-ЯЁ]{2}[ \t\x{a0}]?№?[ \t\x{a0}]?\d{6,10}|)"
        R"((?<!\d)\d{10,16}|(?<!\d)(?!(?:[0-2]\d|3[01])-(?:0\d|1[0-2])-(?:19|20)\d\d)\d{2}-\d{2}-\d{2,6}|)"
        R"((?<!\d)\d{4,8}-\d{1,3})|(?<=№|№[ \t\x{a0}])(?:[A-ZА-ЯЁ]{1,4}[\-]?)?\d{5,16}|)"
        R"((?<![\wА-Яа-яЁё])[A-ZА-ЯЁ]{1,4}(?:-\d{1,4}){1,3}-\d{4,8}(?![\wА-Яа-яЁё\-/])|)"
        R"((?<![\wА-Яа-яЁё])[A-ZА-ЯЁ]{1,4}-(?:\d{1,4}/)?\d{3,6}(?![\wА-Яа-яЁё\-/])|)"
        R"((?<=№|№[ \t\x{a0}])\d{2,4}-\d{5,10}(?![\wА-Яа-яЁё\-/])))");
    // Papers numbered after «№» with what no shape tells apart: a policy
    // («полисом № АТ66-0248113/23», «полис № 2492Q0100071», a run of five
    // digits in it), a resident's parking permit and a certificate of
    // registration at a place of stay or residence («№ 78-0041837», «№ 1462»).
    const QString policy_words = QStringLiteral(R"(полис\w{0,20}+)");
    const QString policy_number
        = QStringLiteral(R"((?-i:(?=[A-ZА-ЯЁ\d\-/]{0,30}\d{5})[A-ZА-ЯЁ\d]{1,24}(?:[\-/][A-ZА-ЯЁ\d]{1,12}){0,3}))");
    const QString permit_words = QStringLiteral(
        R"((?:парковочн\w{0,20}+\s+разрешени\w{0,20}+|разрешени\w{0,20}+\s+на\s+парковку|)"
        R"((?:свидетельств\w{0,20}+|св-в[оау])\s+о\s+регистрации\s+по\s+месту\s+(?:пребывания|жительства)|)"
        // A member's book or card of a garage cooperative, a garden
        // partnership or a hunting society («членский билет охотника №
        // 3412-М»).
        R"(членск\w{0,20}+\s+(?:книжк|билет)\w{0,20}+|член(?:ом|а)?[ \t\x{a0}]{0,3}+\([ \t\x{a0}]{0,3}+билет\w{0,3}+|)"
        // A certificate of a professional's membership and one of no
        // criminal record («№ 016/78-2024-0091823»); a letter glued after
        // such a number is its own («№ 418Б»).
        R"(свидетельств\w{0,20}+\s+о\s+членстве|справк\w{0,20}+\s+об\s+отсутствии\s+судимост\w{0,5}+|)"
        // A permit issued for a person's vehicle («разрешение № 77-0045612
        // от 10.04.2022, выданное на ТС»), a disabled driver's parking.
        R"(разрешени\w{0,20}+(?=[ \t\x{a0}]{1,8}+№[^\n]{0,40}?выданн\w{0,3}+\s{1,8}+на\s{1,8}+)"
        R"((?:ТС|т/с|транспортн|автомобил))))");
    // A letter after a slash too («№ 104725/Б»: a union's branch).
    const QString permit_number
        = QStringLiteral(R"((?:(?-i:[А-ЯЁ]{1,4})-)?\d{1,8}(?:[\-/]\d{1,10}){0,3}(?:/?-?(?-i:[А-ЯЁа-яё]{1,2})(?![\wА-Яа-яЁё]))?)");
    // The stay's certificate with its number first: «свидетельство № 1462 о
    // регистрации по месту пребывания».
    const QString stay_number_first = QStringLiteral(
        R"((?:свидетельств\w{0,20}+|св-в[оау])[ \t\x{a0}]{0,8}+№[ \t\x{a0}]{0,8}+)"
        R"((?P<v>\d{1,6}(?:[\-/]\d{1,10}){0,2})(?![\d\-/]))"
        R"((?=[ \t\x{a0}]{1,8}+(?:от[ \t\x{a0}]{1,8}+[\d.]{6,10}[ \t\x{a0}]{1,8}+(?:г\.[ \t\x{a0}]{1,8}+)?)?о\s{1,16}+)"
        R"(регистрации\s{1,16}+по\s{1,16}+месту\s{1,16}+(?:пребывания|жительства)))");
    // Not the number of a paper's form («(форма № 3)»).
    const QString after_no = QStringLiteral(
        R"((?<!форм[аеуы][ \t\x{a0}])(?<!форм[аеуы])№[ \t\x{a0}]{0,3}+(?:\r?\n[ \t\x{a0}]{0,8}+)?(?P<v>)");
    // A person's number in the register of a profession: of expert
    // technicians, arbitration managers, appraisers, cadastral engineers
    // (members of their self-regulating body, or those doing cadastral work),
    // auditors, mediators, patent attorneys; the register named first
    // («в государственном реестре экспертов-техников 6812», «Номер в реестре
    // членов СРО кадастровых инженеров: 24517») or the number first
    // («регистрационный номер 12345 в сводном государственном реестре
    // арбитражных управляющих»). A firm's entry in any other register is no
    // person's.
    const QString word = QStringLiteral(R"([\wА-Яа-яЁё\-]{1,30}+)");
    const QString blanks = QStringLiteral(R"(\s{1,16}+)");
    const QString holders = QStringLiteral(
        R"((?:экспертов|арбитражных\s{1,16}+управляющих|оценщиков|кадастровых\s{1,16}+инженеров|инженеров|аудиторов|)"
        R"(медиаторов|патентных\s{1,16}+поверенных|лиц,?\s{1,16}+осуществляющих\s{1,16}+кадастровую))"
        R"([\wА-Яа-яЁё\-]{0,20}+)");
    const QString register_first = QStringLiteral(R"(реестр\w{0,3}+(?:)") + blanks + word + QStringLiteral("){0,6}?")
        + blanks + holders + QStringLiteral(R"((?:[\s,(]{1,16}+)") + word
        + QStringLiteral(R"(){0,3}?[ \t\x{a0}]{0,8}+[:,–—\-]?[ \t\x{a0}]{0,8}+(?:за[ \t\x{a0}]{1,8}+)?№?)")
        + QStringLiteral(R"([ \t\x{a0}]{0,8}+(?P<v>\d{1,8})(?![\d/.\-]))");
    const QString number_first = QStringLiteral(R"((?:регистрационн|реестров)\w{0,3}+)") + blanks
        + QStringLiteral(R"(номер\w{0,3}+[ \t\x{a0}]{0,8}+:?[ \t\x{a0}]{0,8}+№?[ \t\x{a0}]{0,8}+)")
        + QStringLiteral(R"((?P<v>\d{1,8})(?![\d/.\-])(?=[ \t\x{a0},]{0,4}+(?:в|во)(?:)") + blanks + word
        + QStringLiteral("){0,4}?") + blanks + QStringLiteral(R"(реестр\w{0,3}+(?:)") + blanks + word
        + QStringLiteral("){0,6}?") + blanks + holders + u')';
    // A patient's records: the card of an outpatient or inpatient and the
    // history of an illness, their official titles long and broken by a
    // line («медицинская карта пациента, получающего медицинскую помощь в
    // амбулаторных условиях, № 14-3321»), a bracketed form's number between
    // («(форма № 025/у)»), in the same paragraph and sentence and with no
    // other numbered paper named between; any number after «№», a line
    // breaking them, a letter or a year after a slash or a hyphen («№ 1234»,
    // «№ 4521/24», «№ 12-С», «№ 7841/С»).
    // Or a bare «карта» after the clinic that keeps it, in the same
    // sentence («состоит на учёте в поликлинике по месту жительства, карта
    // № 48-1177»).
    const QString medical_words
        = QStringLiteral(R"((?:(?:медицинск|амбулаторн|стационарн)\w{0,20}+\s+карт\w{0,20}+|истори\w{0,20}+\s+болезни|)"
                         R"(карт\w{0,20}+\s+(?:амбулаторн|стационарн)\w{0,20}+\s+больн\w{0,20}+|)"
                         R"((?:поликлиник|диспансер|больниц|медчаст)\w{0,20}+[^\d\n.!?№]{0,60}?)"
                         R"((?<![\wА-Яа-яЁё])карт(?:а|ы|у|е|ой)(?=[ \t\x{a0}]{0,3}+(?:№|N(?![\wА-Яа-яЁё])))))");
    const QString medical_number = QStringLiteral(
        R"((?:№|N(?![\wА-Яа-яЁё])|номер\w{0,3}+)[ \t\x{a0}]{0,3}+(?:\r?\n[ \t\x{a0}]{0,8}+)?)"
        R"((?P<v>(?-i:(?:[А-ЯЁA-Z]{1,3}-?)?\d{1,10})"
        R"((?:[/\-](?:\d{1,6}|[А-ЯЁ]{1,2}(?![\wА-Яа-яЁё])))?(?:-?[А-ЯЁ]{1,2}(?![\wА-Яа-яЁё]))?))(?![\d/]))");
    // A student's card and record book, their numbers bare after the label
    // in any grouping («№ 21-0473», «210473», «21 04 73»), a faculty's
    // capitals between or before («19-ЮФ-0318», «ЮФ-19-0318», «С-0418»),
    // glued between or before too («21В203», «ТБ84901»), never a year.
    const QString student
        = QStringLiteral(R"((?:студенческ\w{0,20}+\s+билет|зач[её]тн\w{0,20}+\s+книжк)\w{0,20}+)"
                         R"([ \t\x{a0}:]{0,4}+(?:\r?\n[ \t\x{a0}]{0,8}+)?(?:№[ \t\x{a0}]{0,3}+)?)"
                         R"((?P<v>\d{2}[ \-]?\d{2}[ \-]?\d{2}(?![\d\-/])|)"
                         R"(\d{1,8}(?:[\-/]?(?-i:[А-ЯЁA-Z]{1,4})(?=[\-/]?\d))?(?:[\-/]?\d{1,8})?|)"
                         R"((?-i:[А-ЯЁA-Z]{1,4})-?(?:\d{1,8}[\-/]\d{1,8}|\d{3,8}))(?![\d/\-]|[.,]\d))"
                         R"((?![ \t\x{a0}]{0,3}+г(?:од|\.|(?![\wА-Яа-яЁё]))))");
    // A certificate of training or of a worker's profession under its long
    // title, what it was for between («свидетельство о прохождении
    // подготовки лиц, желающих принять на воспитание в свою семью ребенка,
    // …, № 63-ПДР-0418», «свидетельство о профессии рабочего № 118-0472»),
    // in one sentence, a line breaking it: any number after «№», capitals
    // or its year in it.
    const QString training_words = QStringLiteral(
        R"(свидетельств\w{0,20}+\s+об?\s+(?:профессии|прохождении\s+(?:подготовки|обучения)|обучении|)"
        R"((?:повышении\s+)?квалификации|окончании))");
    const QString training_number = QStringLiteral(
        R"((?-i:(?:[А-ЯЁA-Z]{1,5}-)?\d{1,8}(?:-[А-ЯЁA-Z]{1,5})?(?:[\-/]\d{1,8}){0,2}))");
    // A patient's certificates on a medical form («справки формы 095/у №№
    // 1247 и 1318»; the list after the first is add_listed_numbers'): the
    // form's number ends in «/у».
    const QString form_sheets = QStringLiteral(
        R"((?:справк\w{0,20}+|справок)[ \t\x{a0}]{1,8}+(?:формы|ф\.)[ \t\x{a0}]{0,3}+(?:№[ \t\x{a0}]{0,3}+)?)"
        R"(\d{3}(?:-[А-ЯЁ\d]{1,2})?/у(?:-\d{2})?\s{0,8}+№{1,2}[ \t\x{a0}]{0,3}+(?P<v>\d{1,10})(?![\d/\-]))");
    // A tachograph's driver, company or workshop card by its number after
    // «карта» near it: «RU» and its kind, thirteen digits run together, in
    // groups or broken by a line.
    const QString tachograph = QStringLiteral(R"(карт\w{0,20}+)") + gap_char
        + QStringLiteral(
            R"({0,100}?(?P<v>(?-i:RU[DCMEW])(?:[ \t\x{a0}]?+\d|[ \t\x{a0}]{0,8}+\r?\n[ \t\x{a0}]{0,8}+\d){13})(?!\d))");
    // A blank's series of capitals before its word and «№» («серия РТ бланк
    // № 0031842»), a value apart from the blank's number.
    const QString blank_series = QStringLiteral(
        R"(сери[яи][ \t\x{a0}]{1,4}+(?P<v>(?-i:[А-ЯЁ]{2,3}))(?=[ \t\x{a0}]{1,4}+бланк\w{0,3}+[ \t\x{a0}]{0,4}+№))");
    // An animal's pedigree, the kennel club's name before its number in
    // clear («родословная РКФ № 4891273»).
    const QString pedigree = QStringLiteral(R"(родословн\w{0,20}+)") + no_other_label_before_digits() + gap_char
        + QStringLiteral(R"({0,40}?(?:(?:№|номер\w{0,3}+)[ \t\x{a0}]{0,3}+|(?-i:[A-ZА-ЯЁ]{2,5})[ \t\x{a0}]{1,3}+))")
        + QStringLiteral(R"((?P<v>(?<![\wА-Яа-яЁё])(?-i:(?:[A-Z]{1,4}[\- ]?)?)\d{4,10})(?![\wА-Яа-яЁё\-/]|[.,]\d))")
        + QStringLiteral(R"((?![ \t\x{a0}]{0,3}+г(?:од|\.|(?![\wА-Яа-яЁё]))))");
    return QStringLiteral("(?(DEFINE)(?<gap>") + gap_step + QStringLiteral("))(?|") + words
        + no_other_label_before_digits() + gap_char + QStringLiteral(R"({0,40}?(?P<v>)") + number + u')' + NDA() + u'|'
        + long_words + no_other_label_before_digits() + gap_char + QStringLiteral(R"({0,100}?(?P<v>)") + long_number
        + u')' + NDA() + u'|' + policy_words + no_other_label_before_digits() + gap_char + QStringLiteral("{0,60}?")
        + after_no + policy_number + QStringLiteral(R"()(?![\wА-Яа-яЁё\-/])|)") + permit_words
        + no_other_label_before_digits() + gap_char + QStringLiteral("{0,60}?") + after_no + permit_number
        + QStringLiteral(R"()(?![\d\-/])|)") + stay_number_first + u'|' + register_first + u'|' + number_first + u'|'
        + medical_words + no_other_label_before_digits()
        + QStringLiteral(R"((?:[^\d\n.!?()№]|(?<![\wА-Яа-яЁё]{4})\.|\([^()\n]{0,40}\)|\n(?![ \t\r]{0,64}+\n)){0,120}?)")
        + medical_number + u'|' + training_words + no_other_label_before_digits()
        + QStringLiteral(R"([^\d\n№.!?]{0,160}+(?:\r?\n(?![ \t\r]*+\n)[^\d\n№.!?]{0,160}+)?)") + after_no
        + training_number + QStringLiteral(R"()(?![\wА-Яа-яЁё\-/]|[.,]\d)|)")
        + student + u'|' + form_sheets + u'|' + tachograph + u'|' + blank_series + u'|' + pedigree
        + QStringLiteral(R"(|(?:бланк|свидетельств|трудов|военн|полис|удостоверени|вид|патент)\w*+(*SKIP)(*F)))");
}

// Detector 13 finds a number led by ND() and two digits. Its other branch
// only ever skips, from one of its words over at most kSkipReach word
// characters, blanks and «№»: that stretch is one window, so that the skip
// past it carries over as in a scan of the whole text. Its words need no
// word boundary (the pattern has none), so they are sought inside words too.
constexpr qsizetype kSkipReach = 64; // the longest match of the skipping branch

bool after_number_label(const QString& text, qsizetype at);
bool after_thing_passport(const QString& text, const QString& folded, qsizetype at);

// Whether the four digits at `at` and six more two blanks or further on are
// the cells of a price and a sum in a table aligned by blanks under a
// heading of prices or sums in its paragraph («Цена      Сумма» over «7566
// 736166»): no passport's series and number, which one blank parts.
bool price_and_sum_cells(const Folded& f, qsizetype at)
{
    constexpr qsizetype kGap = 16, kReach = 3000;
    const QString& t = f.text;
    const auto digit = [&t](qsizetype i) { return i < t.size() && t.at(i).isDigit(); };
    if (!digit(at + 3) || digit(at + 4) || (at > 0 && digit(at - 1)))
        return false;
    qsizetype j = at + 4;
    while (j < t.size() && j - at - 4 < kGap && (t.at(j) == u' ' || t.at(j) == u'\t' || t.at(j) == QChar(0xa0)))
        ++j;
    if (j - at - 4 < 2 || !digit(j + 5) || digit(j + 6)
        || !std::all_of(t.begin() + j, t.begin() + j + 6, [](QChar c) { return c.isDigit(); }))
        return false;
    const qsizetype from = paragraph_start(t, at, kReach);
    const QStringView before = QStringView(f.folded).mid(from, at - from);
    return before.contains(u"цена") || before.contains(u"сумма") || before.contains(u"стоимост");
}

Windows passport_number_windows(const Folded& f, bool ascii_digits)
{
    if (!ascii_digits)
        return { { 0, f.text.size() } };
    // Not the number of an ordinary paper after its label or of a thing's
    // passport («счёт № 1234 567890», «паспорт изделия № 45 12 345678»);
    // a skipping word's window ends before such a number too («дел» in
    // «изделия»), as that number would be no match in a scan of the whole.
    Windows out;
    std::vector<qsizetype> others;
    // A thing's passport or number is named by one of these words: a text
    // without them asks no number of it.
    static const std::array<QStringView, 9> thing_words { u"паспорт", u"эффективност", u"инвентарн", u"заводск",
        u"кадастров", u"серийн", u"реестров", u"учетн", u"учётн" };
    const bool things = std::any_of(
        thing_words.begin(), thing_words.end(), [&f](QStringView w) { return util::holds_text(f.folded, w); });
    const QString& t = f.text;
    for (const auto& w : digit_runs<2>(f, true)) {
        if (after_number_label(f.text, w.first) || (things && after_thing_passport(f.text, f.folded, w.first))
            || price_and_sum_cells(f, w.first))
            others.push_back(w.first);
        else
            out.push_back(w);
    }
    for (const qsizetype at : f.starts_of(paper_words(), kCaseWords)) {
        qsizetype end = at;
        const auto other = std::upper_bound(others.begin(), others.end(), at);
        const qsizetype last
            = std::min({ t.size(), at + kSkipReach, other == others.end() ? t.size() : *other - 1 });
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

// A division code's digits: three, a hyphen (blanks around it, a line
// broken after it) or none, three.
QString division_code_value()
{
    return QStringLiteral(R"(\d{3}(?:[ \t\x{a0}]{0,2}+[\-–][ \t\x{a0}]{0,2}+(?:\r?\n[ \t\x{a0}]{0,8}+)?)?\d{3}(?![\d\-]))");
}

// The division code after the bare word «код» or «КП» right after a
// passport's issuing office or date («…, код 772-089»), or with no word at
// all after their comma («выдан … 14.03.2018, 780-042», a line's end between)
// or in brackets, its word there or none, perhaps on the next line («…
// 30.12.2003 (160-013)», «(код 160-013)») or in a table's cell
// of its own after theirs; never a phone's first groups.
const Compiled& bare_division_code_re()
{
    // After «код» also with no hyphen («код 770001»); after the comma alone
    // only with it.
    // A form's column may indent the word's line deep.
    static const Compiled re(QStringLiteral(R"(\G(?|[ \t\x{a0}]{0,8}[,;]?[ \t\x{a0}]{0,8}(?:\r?\n[ \t\x{a0}]{0,64})?)"
                                            R"(код[ \t\x{a0}]{0,8}:?[ \t\x{a0}]{0,8}(?:\r?\n[ \t\x{a0}]{0,8})?(?P<v>(?<!\d)\d{3}-?\d{3})|)"
                                            R"([ \t\x{a0}]{0,8}[,;]?[ \t\x{a0}]{0,8}(?:\r?\n[ \t\x{a0}]{0,64})?(?-i:КП)[ \t\x{a0}]{0,8}:?[ \t\x{a0}]{0,8})"
                                            R"((?P<v>(?<!\d)\d{3}-\d{3})|)"
                                            R"([ \t\x{a0}]{0,8}[,;](?:[ \t\x{a0}]{1,8}|[ \t\x{a0}]{0,8}\r?\n[ \t\x{a0}]{0,64})(?P<v>(?<!\d)\d{3}-\d{3})|)"
                                            R"([ \t\x{a0}]{0,8}(?:\r?\n[ \t\x{a0}]{0,64})?\((?:(?:код(?:[ \t\x{a0}]{1,3}подр(?:азделения|\.))?|к/п|(?-i:КП))[ \t\x{a0}]{0,3}:?[ \t\x{a0}]{0,3})?)"
                                            R"((?P<v>\d{3}-\d{3})\)|)"
                                            R"([ \t\x{a0}]{0,8}\|[ \t\x{a0}]{1,8}(?P<v>\d{3}-\d{3})(?=[ \t\x{a0}]{0,8}\|)))"
                                            R"((?!\d|[\-.]\d))"),
        true);
    return re;
}

// A next line that goes on with an office's name: «по Пермскому
// краю», «и Ленинградской обл.», «г. Курска», «России», «Тверского
// района», «Северо-Западного округа», «Московской обл.»,
// «административного округа», «дел
// Республики …», «Министерства …», «№ 1 …», a republic's second word
// («Марий⏎Эл», «Саха⏎(Якутия)»; not «Эл. почта»),
// «ОВД …», a city's name alone on an indented line (never «ГУ ФССП …»,
// another body's name, nor «Россия …», «Российская …» opening a
// sentence), also in capitals.
QString office_goes_on()
{
    return QStringLiteral(
        R"((?-i:(?:по|в|во|на|при)[ \t\x{a0}]+(?:[А-ЯЁ]|г\.|гор\.|город|район|област|округ|кра[йяюе]|вопрос)|)"
        R"(и[ \t\x{a0}]+[А-ЯЁ]|г\.|гор\.|район|област|округ|кра[йяюе]|республик|город|р-н|обл\.|)"
        R"(России|Российской|РФ(?![\wА-Яа-яЁё])|отдел|управлени|территориальн|межрайонн|пункт|миграци|)"
        R"(внутренних|милици|полици|паспортн|визов|отделени|райсовет|горсовет|юстиции|дел[ \t\x{a0}]+[А-ЯЁ]|)"
        // A district's kind after its adjective's line («в Ростовском⏎
        // муниципальном районе», «в Истринском⏎городском округе»).
        R"(административн\w{0,4}+[ \t\x{a0}]+округ|(?:муниципальн|городск)\w{0,4}+[ \t\x{a0}]+(?:район|округ)|)"
        R"([Ии]сполком|Министерства[ \t\x{a0}]|Управления[ \t\x{a0}]|)"
        R"(№[ \t\x{a0}]{0,3}\d{1,3}(?![\d\-/.,])|\(Якутия\)|(?:Эл|ЭЛ)(?![\wА-Яа-яЁё]|\.[ \t\x{a0}]{0,3}+(?:почт|адрес|ПОЧТ|АДРЕС))|)"
        R"([А-ЯЁ][а-яё\-]{1,30}(?:-[А-ЯЁ][а-яё\-]{1,30})?[ \t\x{a0}]{1,8}(?:район|област|обл\.|округ|кра[йяюе]|райсовет|горсовет|административн|р-н|)"
        R"(АО(?![\wА-Яа-яЁё]))|)"
        // A state's name after its ministry («МВД⏎Республики Узбекистан»);
        // a region's second name after its dash («Кемеровской области⏎–
        // Кузбассу», «округу⏎– Югре», «Республике⏎– Чувашии»).
        R"(Республики[ \t\x{a0}]+[А-ЯЁ]|[–—\-][ \t\x{a0}]{1,3}+(?:Кузбас|Югр|Чуваши|КУЗБАС|ЮГР|ЧУВАШИ)|)"
        // A city's name alone in the genitive, indented under the form's
        // column the office began in («Калининского района⏎
        // Санкт-Петербурга»).
        R"((?<=[ \t\x{a0}]{4})[А-ЯЁ][а-яё]{2,30}+(?:-[А-ЯЁ][а-яё]{2,30}+){0,2}+(?<=[аяыи])(?=[ \t\x{a0}]*+(?:\r?\n|,|$))|)"
        // The same words in a text in capitals.
        R"((?:РАЙОН|ОБЛАСТ|ОКРУГ|КРА[ЙЯЮЕ]|РЕСПУБЛИКИ[ \t\x{a0}]+[А-ЯЁ]|РОССИИ|РОССИЙСКОЙ|ВНУТРЕННИХ|МИГРАЦИ|ОТДЕЛ|УПРАВЛЕНИ|)"
        R"(МИЛИЦИ|ПОЛИЦИ|ПАСПОРТН|РАЙСОВЕТ|ГОРСОВЕТ|ИСПОЛКОМ|МЕЖРАЙОНН|ТЕРРИТОРИАЛЬН|ОБЛ\.|Г\.|ГОР\.)|)"
        // «ПО Г. МОСКВЕ», «ПО МОСКОВСКОЙ ОБЛ.», «В ПУШКИНСКОМ РАЙОНЕ».
        R"((?:ПО|В)[ \t\x{a0}]+(?:Г\.|ГОР\.|[А-ЯЁ]{2,30}(?:СКОЙ|СКОМУ|СКОМ|ЦКОЙ|ЦКОМ)[ \t\x{a0}])|)"
        R"([А-ЯЁ][А-ЯЁ\-]{1,30}[ \t\x{a0}]{1,8}(?:РАЙОН|ОБЛАСТ|ОКРУГ|КРА[ЙЯЮЕ]|РАЙСОВЕТ|ГОРСОВЕТ)|)"
        R"((?:МВД|УМВД|ГУМВД|ОМВД|УВД|ГУВД|ОВД|РОВД|ГРОВД|РУВД|ГОВД|УФМС|ОУФМС|ФМС|ОФМС|ОВМ|ГУВМ|УВМ|ГУ|ТП|МО|МП|)"
        R"(ПВС|ОВИР|ОМ|ОП|ГМС|РО|РК|РБ|РТ|КР)(?![\wА-Яа-яЁё])(?![ \t\x{a0}]{1,8}+(?:ФССП|ФНС|ИФНС|ФСИН|ПФР|СФР|ОСФР|ФСС|ФКУ|)"
        R"(Росреестр|Банк|Пенсионн|Федеральн|Социальн))))");
}

// The division code a match of bare_division_code_re gives (its group
// «v»), filed with the division code detector's.
void push_division_code(const QString& text, const util::RegexMatch& code, std::vector<Span>& out)
{
    const qsizetype cs = code.start(QStringLiteral("v"));
    const qsizetype ce = code.end(QStringLiteral("v"));
    out.push_back(Span { cs, ce, DIVISION, text.mid(cs, ce - cs), QStringLiteral("regex:14") });
}

// What follows a passport's number as its requisites: after «выдан» (or
// its short «выд.»), «дата выдачи», «кем выдан», «когда и кем выдан»,
// «орган» before an office's capitals or «орган, выдавший документ» with a comma after it (in an English translation «issued by», «issued on», «date of
// issue», «issuing authority»), the date of issue and the issuing office in
// either order, and after a second such label the other of them. A date first
// takes the office after it only where an office's word or a capital opens
// it (never «выдан 12.03.2010 и утерян»). The office ends at a comma, a
// semicolon, a bracket it did not open, a full stop after a word of four
// letters or more but «Респ» (so «г.», «обл.», «Респ.» and the dots of a
// date stay inside), its date, the division code, or the registration or
// residence that follows; and at the end of its line, unless that line ends
// in a word that needs the next («в», «по», «г.», «Республике») or the next
// line opens as an office's name goes on («по Пермскому краю», «России»,
// «Тверского района», «Республике» after its adjective); a form's column may indent its lines deep. It takes
// at most kOfficeSteps characters (a bracketed part or a line's end counts
// as one), more than the longest real office; one that would run further
// ends nowhere that can be told and is no requisite.
// Matched at the end of a found number only, so every part is bounded.
constexpr int kOfficeSteps = 200;

const Compiled& passport_issue_re()
{
    static const Compiled re = [] {
        // Blanks (a form's blank of underscores among them), a line break
        // and the blanks after it, as far as a value's parts are ever set
        // apart.
        // A form's item number may open the next line before its label
        // («…⏎8. Дата выдачи: …»).
        const QString gap = QStringLiteral(
            R"((?>[ \t\x{a0}_]{0,40}[,;]?[ \t\x{a0}]{0,8}(?:\r?\n[ \t\x{a0}]{0,64}(?:\d{1,2}[.)][ \t\x{a0}]{1,4}+)?)?))");
        // Before the first label a bracket may open the requisites
        // («паспорт 4510 123456 (выдан …)»).
        // Or a table's bar: the office in a cell of its own after the
        // number's, its date in the next («| 4510 123456 | выдан ОВД … |
        // 12.03.2010 |»); or a full stop before the label's capital, the
        // requisites a sentence of their own («4510 123456. Выдан ОВД …»).
        // A foreign passport's state may stand between, a comma after it
        // («C4F7R29XX, Germany, issued by …», «…, Чехия, выдан …»); so may a
        // remark in lower case after the bracket («(новый, выдан …)»).
        // A form's label wrapped onto the next line of its column may open
        // that line, a run of blanks after it («Документ, удостов.   паспорт
        // 4510 123456⏎личность   выдан …»).
        const QString first_gap = QStringLiteral(
            R"((?>[ \t\x{a0}_]{0,40}(?:[,;(]|(?<cell>\|)|(?<stop>\.)(?=[ \t\x{a0}\r\n]{1,8}(?-i:[ВДКО])))?)"
            R"([ \t\x{a0}]{0,8}(?:\r?\n(?:(?-i:[а-яё]{3,20}+)[ \t\x{a0}]{2,40}+)?[ \t\x{a0}]{0,64})"
            R"((?:\d{1,2}[.)][ \t\x{a0}]{1,4}+)?\(?)?))"
            R"((?:(?:(?-i:[A-Z][a-z]{2,20}+|[А-ЯЁ][а-яё]{2,20}+)|(?<=\()(?-i:[а-яё]{3,20}+)),[ \t\x{a0}]{1,8}+)?)");
        // The division code under its label, passed over in clear where it
        // stands before the first label or between the two («…, код
        // подразделения 772-031, выдан …», «…, код 520-031, выдан …», «…
        // (код подразделения 772-031), выдан …»): its own detector hides it.
        const QString code = QStringLiteral(R"((?:код(?:\s{1,8}подр(?:азделения|азд\.|\.))?|к/п)[ \t\x{a0}]{0,8}:?)"
                                            R"([ \t\x{a0}]{0,8}(?:\r?\n[ \t\x{a0}]{0,8})?(?:№[ \t\x{a0}]{0,3})?)")
            + division_code_value() + QStringLiteral(R"(\)?)") + gap;
        const QString label
            = QStringLiteral(R"((?:)"
                             // A form's one label for both («Дата выдачи, кем выдан:»,
                             // «Кем выдан, дата выдачи:», «Дата и место выдачи:»).
                             R"(дата\s{1,8}выдачи,?\s{1,8}(?:и\s{1,8})?(?:кем\s{1,8}выдан[аоы]?|орган(?:\s{1,8}выдачи)?)|)"
                             R"(дата\s{1,8}и\s{1,8}(?:место|орган)\s{1,8}выдачи|(?:место|орган)\s{1,8}и\s{1,8}дата\s{1,8}выдачи|)"
                             R"(кем\s{1,8}выдан[аоы]?,?\s{1,8}(?:и\s{1,8})?(?:дата\s{1,8}выдачи|когда)|)"
                             R"(выдан(?:[аоы]|н\w{0,6}+)?|выд\.?|дата\s{1,8}выдачи|)"
                             // «Получен» only before its date («(получен впервые 12.03.2021, …)»).
                             R"(получен[аоы]?(?:\s{1,8}впервые)?(?=[ \t\x{a0}]{1,8}\d)|)"
                             R"((?:кем|когда)(?:\s{1,8}и\s{1,8}(?:кем|когда))?\s{1,8}выдан[аоы]?|)"
                             R"(орган\w{0,2}+,?\s{1,8}выдавш\w{0,4}(?:\s{1,8}(?:документ|паспорт)(?![\wА-Яа-яЁё]),?)?+|)"
                             R"(выдавш\w{0,4}+\s{1,8}(?:его\s{1,8})?орган|)"
                             R"(орган\s{1,8}выдачи|орган(?=[ \t\x{a0}]{1,8}(?-i:[А-ЯЁA-Z]{2}))|issued(?:\s{1,8}(?:by|on))?|date\s{1,8}of\s{1,8}issue|)"
                             R"(issuing\s{1,8}authority|authority(?=[ \t\x{a0}]{0,8}:))"
                             R"()(?![\wА-Яа-яЁё]))"
                             // The label may end its table's cell, the value in the next;
                             // or its line, the value on the next past the rest of a
                             // form's label in its column, a run of blanks after it
                             // («выдан⏎удостоверяющий личность       ГУ МВД …»); a form's
                             // leader of dots after it («Кем выдан ........ ОВД …»), or a comma
                             // before a capital or a digit («выдан, ГУ МВД …»).
                             R"((?>[ \t\x{a0}]{0,8}(?::|,(?=[ \t\x{a0}]{0,8}(?-i:[А-ЯЁ\d«]))|[.…]{2,80}+)?[ \t\x{a0}]{0,8}(?:\|[ \t\x{a0}]{0,8})?(?:\r?\n[ \t\x{a0}]{0,64})"
                             R"((?:(?-i:[а-яё]{2,20}+(?:,?[ \x{a0}][а-яё]{1,20}+){0,3}+,?)[ \t\x{a0}]{3,64}+)?)?))");
        // A first label closing the number's own cell has its value in the
        // next only where that opens with a date or names a police or
        // migration body («| паспорт 4510 123456 выдан | ОВД района … |»);
        // else the office wraps below it, the next cell another column's («|
        // 72 № 5204417, выдан | Шенген C, … |»).
        const QString first_label = QString(label).replace(QStringLiteral(R"((?:\|[ \t\x{a0}]{0,8})?)"),
            QStringLiteral(R"((?:\|[ \t\x{a0}]{0,8}(?(<cell>)|(?=\d|«|[^|\r\n]{0,200}?(?:МВД|ФМС|ОВД|УВД|ОВМ|УВМ|ПВС|ОВИР|)"
                           R"(милици|полици|миграци|внутренних[ \t\x{a0}]{1,3}+дел|консульств|посольств|паспортн))))?)"));
        // The year's «г.» one blank after it or past a line's break; past a
        // run of blanks it is a city's in the next column («выд. 17.04.2018
        // г. Тверь, …»).
        const QString date = QStringLiteral(R"((?<!\d)(?:)") + date_fragment()
            + QStringLiteral(R"()(?:[ \x{a0}]?+(?:\r?\n[ \t\x{a0}]{0,8}+)?г(?:ода|\.|(?![\wА-Яа-яЁё])))?)");
        // Where a date is a value, also a form's day in quotes («04» октября
        // 2011 г.).
        const QString value_date = QStringLiteral(R"((?:«\d{1,2}»(?:[ \t\x{a0}]{1,8}+|[ \t\x{a0}]{0,8}+\r?\n[ \t\x{a0}]{0,8}+))"
                                                  R"((?:января|февраля|марта|апреля|мая|июня|июля|августа|)"
                                                  R"(сентября|октября|ноября|декабря)\s{1,8}\d{4})"
                                                  R"((?:\s{0,3}г(?:ода|\.|(?![\wА-Яа-яЁё])))?|)")
            + date + u')';
        // What opens an office's name after its date: «ОВД», «PMLP»,
        // «Отделом», «Территориальным пунктом», «Тверским РУВД», a
        // foreign ministry's name in Latin («Ministry of Interior
        // Affairs»); never the next sentence («12.03.2010 г. Истец просит»),
        // a word of a text in capitals longer than any short name
        // («ОБРАТИЛСЯ В СУД»), a short common one («НЕ», «ПО») or the label
        // of another requisite («ИНН»).
        const QString office_word
            = QStringLiteral(R"((?:(?-i:[А-ЯЁA-Z]{2}(?:[А-ЯЁA-Z]{0,5}+(?![А-ЯЁA-Z])|(?=[а-яё])))|отдел|управлени|территориальн|межрайонн|пункт|паспортн|)"
                             // Its short «отд.» before the office's capitals or number.
                             R"(отд\.(?=\s{1,8}+(?:№|(?-i:[А-ЯЁ])))|)"
                             R"(миграционн|министерств|департамент|служб|полици|милици|консульств|посольств|агентств|)"
                             R"(органом(?![\wА-Яа-яЁё])|ministry|department|directorate|embassy|consulate|police|authority))");
        // Its first word is no label of the office («Выдан Отделом …»).
        // Nor a foreign passport's expiry («ДЕЙСТВИТЕЛЕН ДО …»).
        // Nor a firm or another body opening the next sentence («… 12.03.2010
        // г. ООО «Вектор» …», «… ОСП по Кировскому району возбуждено …»), nor
        // a register's or a paper's short name after its comma («…,
        // КУСП № 2658»): no passport's office.
        const QString office_head = QStringLiteral(R"((?!действител|срок\s{1,8}действия)(?-i:(?!(?:ИНН|СНИЛС|ОГРНИП|ОГРН|КПП|БИК|ОКПО|ТЕЛ|НЕ|НА|ПО|ОТ|ДО|ЗА|)"
                                                   R"(ИЗ|ИЛИ|ЧТО|СУД|КЕМ|КОД|ДАТА|ООО|ОАО|ЗАО|ПАО|НАО|АО|ИП|ГУП|МУП|ФГУП|СНТ|ТСЖ|ТСН|ГСК|)"
                                                   R"(ДНТ|АНО|КФХ|ОСП|ФССП|УФССП|ГУФССП|ИФНС|МИФНС|ФНС|УФНС|МРЭО|ГИБДД|ЗАГС|ПФР|ОПФР|СФР|ОСФР|)"
                                                   R"(ФСС|КУСП|УИД|ДТП|ЕГРН|ЕГРЮЛ|СТС|ПТС)(?![\wА-Яа-яЁё])|Банк|Сбербанк)))")
            + QStringLiteral(R"((?:(?!выдан|кем(?![\wА-Яа-яЁё]))(?-i:[А-ЯЁ](?:[а-яё\-]{1,30}|[А-ЯЁ\-]{1,30})))"
                             R"((?:[ \t\x{a0}]{1,8}|[ \t\x{a0}]{0,8}\r?\n[ \t\x{a0}]{0,8}))?)")
            + office_word
            // Or its number first («20 о/м УВД …», «2 отделением милиции …»).
            + QStringLiteral(R"(|\d{1,3}(?:[ \t\x{a0}]{1,8}+|[ \t\x{a0}]{0,8}+\r?\n[ \t\x{a0}]{0,8}+))"
                             R"((?:о/м|отдел|пункт|территориальн|межрайонн))");
        const QString goes_on = office_goes_on();
        // One step of the office: not where a part that ends it begins (the
        // next requisite's label among them: «ГУ МВД России по г. Москве
        // дата выдачи …»); a line's end after a word that needs the next
        // line («по», «г.», «города», «в городе», a settlement's «пос.», «с.»,
        // «№»), its indent with it; a character other than an ending mark,
        // a blank but a tab inside a line (which sets a table's cells apart) or a
        // table's bar, ASCII or a box's line; a comma before a foreign
        // city's name in Latin («…, Kabul»); a dot inside a number, after a
        // short word that is no hyphenated word's end («р-не.» closes the
        // sentence) nor a short city's name before the next sentence («г.
        // Уфы. Истец …», «МВД РК. Истец …», «… обл. Истец …») nor a bracket
        // («(Якутия).»), or after «Респ»; a
        // part in brackets that names a place («(Якутия)», «(г. Ленинград)»,
        // «(ныне …)»), not a party's remark («(далее — Заявитель)»), the
        // division code («(код подразделения …)») or a remark in lower case
        // («(копия прилагается)»); a line's end between a republic's
        // adjective and its noun («по Удмуртской⏎Республике»), a region's
        // dash and its second name («округу –⏎Югре»), the words of a city's
        // name («г. Нижнего⏎Новгорода»), or before a line going on.
        const QString step
            = QStringLiteral(R"((?!код(?:\s{1,8}подр|[ \t\x{a0}:]{1,8}\d{3}-?\d{3})|к/п|к\.[ \t\x{a0}]?п\.|)"
                             // A dash before words in lower case: a remark
                             // («… г. Челябинска — на 2 л.»), no region's
                             // second name («– Кузбассу»).
                             R"((?<=[ \t\x{a0}])[–—\-][ \t\x{a0}]{1,3}+(?-i:[а-яё])|)"
                             R"((?<![\wА-Яа-яЁё])(?-i:КП)[ \t\x{a0}]{1,3}\d{3}-|)"
                             R"((?<![\wА-Яа-яЁё])от[ \t\x{a0}]{1,8}+(?:«\d|)")
            + date
            + QStringLiteral(R"()|)"
                             R"(зарегистр|проживающ|прожива[ею]т|)"
                             // The narrative after it, in lower case: «… и утерян», «… в
                             // связи с …», «… и с тех пор …» (never «… и г. Севастополю»),
                             // also opening the line after «выдан».
                             R"((?<=[ \t\x{a0}\n])(?-i:(?:и|а)[ \t\x{a0}]{1,8}+(?!г\.|гор\.)[а-яё]|в[ \t\x{a0}]{1,8}+связи|)"
                             R"(с[ \t\x{a0}]{1,8}+тех[ \t\x{a0}]{1,8}+пор|после[ \t\x{a0}]|)"
                             // What befell the paper: «… г. Москвы был утерян», «… утрачен
                             // при переезде», «… является недействительным».
                             R"((?:был[аои]?[ \t\x{a0}]{1,8}+)?(?:утерян|утрачен|похищен|признан|замен[её]н|изъят|)"
                             R"(уничтожен|аннулирован)[а-яё]{0,4}+(?![\wА-Яа-яЁё])|(?:является|являлся|находится|хранится)[ \t\x{a0}]|)"
                             // In capitals, where «И» may join the office's names.
                             R"((?:И[ \t\x{a0}]{1,8}+)?(?:В[ \t\x{a0}]{1,8}+СВЯЗИ|С[ \t\x{a0}]{1,8}+ТЕХ[ \t\x{a0}]{1,8}+ПОР|ПОСЛЕ[ \t\x{a0}]))|)"
                             // A sentence's end after a quoted name («… «Шатурский».
                             // Истец …») or a short word's own dot («… обл.. Истец»).
                             R"((?<=»)\.[ \t\x{a0}]++(?-i:[А-ЯЁ])|(?<=\.)\.(?![^ \t\x{a0}\r\n])|)"
                             R"(мест[оаеу]\s{1,8}(?:жительства|регистрации|проживания)|)"
                             // A form's day in quotes opens the date too.
                             R"(«\d{1,2}»(?:[ \t\x{a0}]{1,8}+|[ \t\x{a0}]{0,8}+\r?\n[ \t\x{a0}]{0,8}+)(?:января|февраля|марта|апреля|мая|июня|июля|августа|)"
                             R"(сентября|октября|ноября|декабря)|)")
            + date
            + QStringLiteral(
                R"()(?:)"
                // A city's name of two words broken after its first, the
                // date closing the office after the second («…
                // консульством России в Карловых⏎Варах 21.05.2020»).
                R"((?<![\wА-Яа-яЁё])(?-i:в|во)[ \t\x{a0}]{1,3}+(?-i:[А-ЯЁ][а-яё\-]{1,30}+)[ \t\x{a0}]{0,8}+\r?\n[ \t\x{a0}]{0,64}+)"
                R"((?=(?-i:[А-ЯЁ][а-яё\-]{1,30}+),?[ \t\x{a0}]{1,3}+\d{1,2}\.\d{1,2}\.(?:19|20)\d\d(?!\d))|)"
                R"((?<![\wА-Яа-яЁё])(?:в|во|по|и|г\.|гор\.|города|городе|пос\.|пгт|р\.п\.|с\.|дер\.|(?<!кой[ \t\x{a0}])республик[аеиу]|№)[ \t\x{a0}]{0,8}\r?\n(?![ \t\x{a0}]{0,8}\r?\n)[ \t\x{a0}]{0,64}+)"
                R"((?!(?:дата|орган)\s{1,8}выдачи|код\s{1,8}подр|(?:кем|когда)(?:\s{1,8}и\s{1,8}(?:кем|когда))?\s{1,8}выдан|срок\s{1,8}действия|действител)|)"
                // «по району» or a bare «района» ends its line before the
                // district's name («ОВД района⏎Хамовники г. Москвы»; «Кировского
                // района» names it whole): one or two capitalised words, then
                // a mark, the line's end, the city, the date or the code
                // (never a sentence's words).
                R"((?<![\wА-Яа-яЁё])(?:району|(?<!ого[ \x{a0}])(?<!его[ \x{a0}])района)[ \t\x{a0}]{0,8}\r?\n[ \t\x{a0}]{0,64}+(?=(?-i:[А-ЯЁ][а-яё\-]{1,30}+(?:[ \t\x{a0}][А-ЯЁ][а-яё\-]{1,30}+)?))"
                R"((?:[ \t\x{a0}]{0,4}+(?:[,;.)]|\r?\n|$)|[ \t\x{a0}]{1,4}+(?:\d|г\.|гор\.|города|код|дата|(?-i:[А-ЯЁ]{2}))))|)"
                R"([ \x{a0}](?![ \t\x{a0}]{0,8}+(?:(?:дата|орган)\s{1,8}выдачи|(?:кем|когда)(?:\s{1,8}и\s{1,8}(?:кем|когда))?\s{1,8}выдан|)"
                R"(срок\s{1,8}действия|действител|дата\s{1,8}окончания|on[ \t\x{a0}]{1,8}\d))|[^,;\r\n.()\[\]|\x{2502}\x{2503}\x{2551} \t\x{a0}]|,(?=[ \t\x{a0}]{1,3}(?-i:[A-Z][a-z]{2,20})(?![\wА-Яа-яЁё]))|\.(?=\d)|(?<![\wА-Яа-яЁё]{4}|-[\wА-Яа-яЁё]|-[\wА-Яа-яЁё]{2}|\))(?!(?<=(?<![\wА-Яа-яЁё])(?-i:[А-ЯЁ][а-яё])|(?<![\wА-Яа-яЁё])(?-i:[А-ЯЁ][а-яё]{2})|(?<![\wА-Яа-яЁё])(?-i:[А-ЯЁ]{2})|(?<![\wА-Яа-яЁё])(?-i:[А-ЯЁ]{3})|(?<![\wА-Яа-яЁё])обл)\.[ \t\x{a0}]++(?-i:[А-ЯЁ][ \t\x{a0}]?[а-яё]))\.|(?<=(?<![\wА-Яа-яЁё])респ)\.|)"
                R"(\((?![ \t\x{a0}]{0,3}+(?:далее|именуем|в[ \t\x{a0}]{1,3}+дальнейшем|код|к/п|к\.[ \t\x{a0}]?п\.|(?-i:КП)(?![\wА-Яа-яЁё]))))"
                R"((?=[ \t\x{a0}]{0,3}+(?:(?-i:[А-ЯЁA-Z\d])|г\.|гор\.|ныне|бывш))[^()\r\n]{0,60}\)|)"
                R"((?<=[сц]кой)\r?\n[ \t\x{a0}]{0,64}+(?=(?-i:Республик[еи])(?![\wА-Яа-яЁё]))|)"
                R"((?<=[ \t\x{a0}][–—\-])\r?\n[ \t\x{a0}]{0,64}+(?=(?-i:Кузбас|Югр|Чуваши|КУЗБАС|ЮГР|ЧУВАШИ))|)"
                // (Each branch of the lookbehind has a length of its own.)
                R"((?-i:(?<=[ \t\x{a0}]Нижнего|[ \t\x{a0}]Нижний|[ \t\x{a0}]Нижнем|[ \t\x{a0}]Великого|)"
                R"([ \t\x{a0}]Великий|[ \t\x{a0}]Великом|[ \t\x{a0}]Старого|[ \t\x{a0}]Старый|)"
                R"([ \t\x{a0}]Старом|[ \t\x{a0}]Набережных|[ \t\x{a0}]Набережные|)"
                R"([ \t\x{a0}]Минеральных|[ \t\x{a0}]Минеральные|[ \t\x{a0}]Сергиева|)"
                R"([ \t\x{a0}]Сергиев)"
                R"())\r?\n[ \t\x{a0}]{0,64}+(?=(?-i:[А-ЯЁ][а-яё]))|)"
                // A form's line filled out with underscores, the office going
                // on in the next one after its own («…Татарстан_____⏎__в г.
                // Набережные Челны___»).
                R"((?<=_)\r?\n[ \t\x{a0}]{0,64}+_{1,80}+(?=)")
            + goes_on
            + QStringLiteral(R"()|)"
                             R"(\r?\n[ \t\x{a0}]{0,64}+(?=)")
            + goes_on + QStringLiteral("))");
        // Called, not repeated in place: a bounded repeat of the group itself
        // would be copied as many times into the compiled pattern. The run
        // must end before its bound.
        const QString office = QStringLiteral("(?:(?&step)){1,%1}+(?!(?&step))").arg(kOfficeSteps);
        // Not a form's next label with its colon («Миграционная карта: …»);
        // a colon after a comma is the next requisite's («…, код
        // подразделения: …»).
        // An office opening with a word in capitals after its date names
        // itself within its first three words («ОВД», «ТП № 2 ОУФМС», «ОТДЕЛОМ
        // УФМС», «ЛЕНИНСКИМ РУВД», a foreign one's «ИИБ Чиланзарского
        // района»): in a text in capitals the next sentence opens the same
        // way («…, ИСТЕЦ ПРОСИТ СУД»).
        const QString office_named = QStringLiteral(
            R"((?(?=(?-i:[А-ЯЁ]{2}[А-ЯЁ\-]*+)(?![а-яёa-z]))(?=(?:[^\s,;]++\s++){0,2}?)"
            R"((?-i:[^\s,;]*?(?:ОВД|УВД|МВД|ФМС|ОТДЕЛ|ОТД\.|УПРАВЛЕНИ|МИЛИЦИ|ПОЛИЦИ|ПАСПОРТН|ВНУТРЕННИХ|МИГРАЦИ|)"
            R"(ТЕРРИТОРИАЛЬН|ПОСОЛЬСТВ|КОНСУЛЬ|ОВИР|УВИР|ГУВМ|УВМ|ОВМ|ПВС|ДМС|ПАСПОРТ)|)"
            R"((?:ГУ|ТП|МО|ОМ|ОП|МП|МИД|О/М|МЮ|ЦОН|ВКД|ГРС|ИИБ)(?![^\s,;])))))");
        // The office may stand in brackets after its date, or in the next
        // cell of a table, where it names a police or migration body
        // («выданный 04.05.2019 (ГУ МВД России по г. Москве, код 770-005)»,
        // «| 4510 123456, выдан 04.05.2019 | ГУ МВД России по г. Москве |»).
        const QString date_then_office = value_date
            + QStringLiteral(R"((?:[ \t\x{a0}]{0,8},?[ \t\x{a0}]{0,8}(?:\r?\n[ \t\x{a0}]{0,64})?)"
                             R"((?:(?:\(|\)?[ \t\x{a0}]{0,8}\|[ \t\x{a0}]{0,8})(?=[^()|\r\n]{0,200}?)"
                             R"((?:МВД|ФМС|ОВД|УВД|ОВМ|УВМ|ПВС|ОВИР|милици|полици|миграци|паспортн)))?)"
                             R"((?![^\r\n:|,;]{1,40}:)(?=)") + office_head
            + u')' + office_named + office + QStringLiteral(")?");
        // Nor the next label, a table's heading («Кем выдан   Дата выдачи»,
        // «Выдан   Срок», «Выдан   Код»), nor the narrative going on after
        // the label and a comma, which opens with a pronoun or a word of time
        // in small letters («выданный ему ранее, он утратил», «выданный
        // ранее, который …»), nor the next column's passport («выдан
        // паспорт 45 19 …»).
        const QString office_then_date
            = QStringLiteral(R"((?!(?:дата|орган)\s{1,8}выдачи|код\s{1,8}подр|срок\s{1,8}действия|(?:срок|код|дата)(?![\wА-Яа-яЁё])|паспорт\w{0,2}+(?![\wА-Яа-яЁё\-])|)"
                             R"((?-i:(?:он[аио]?|я|мы|вы|ты|котор[а-яё]{1,4}|что|но|однако|затем|позже|позднее|впоследствии|)"
                             R"(теперь|сейчас)(?![\wА-Яа-яЁё]))))")
            + office
            + QStringLiteral(
                R"((?:[ \t\x{a0}]{0,8},?[ \t\x{a0}]{0,8}(?:\r?\n[ \t\x{a0}]{0,64})?(?:от[ \t\x{a0}]{1,8})?)")
            + value_date + QStringLiteral(R"(|(?(<cell>)[ \t\x{a0}]{0,8}\|[ \t\x{a0}]{0,8})") + value_date
            + QStringLiteral(R"((?=[ \t\x{a0}]{0,8}\|)|(*FAIL)))?)");
        const QString piece = QStringLiteral("(?:") + date_then_office + u'|' + office_then_date + u')';
        // A foreign passport's form puts its expiry between the date of
        // issue and the office («Срок действия до: 11.05.2031», «срок
        // действия: до 10.08.2030», «Дата окончания срока: …»); passed
        // over, in clear.
        const QString expiry
            = QStringLiteral(R"((?:(?:срок\s{1,8}+действия|дата\s{1,8}+окончания(?:\s{1,8}+срока(?:\s{1,8}+действия)?)?|)"
                             R"(действител\w{0,4}+)(?:\s{1,8}+до)?[ \t\x{a0}]{0,8}+:?[ \t\x{a0}]{0,8}+(?:до[ \t\x{a0}]{1,8}+)?)")
            + date + QStringLiteral(R"(\.?)") + gap + u')';
        // Anchored by \G where the search begins: a match anchored by the
        // caller would not run compiled.
        // The owner's words after the number («№ 401728365 на моё имя,
        // дата выдачи …»).
        const QString owner = QStringLiteral(R"((?:на[ \t\x{a0}]{1,8}(?:мо[ёе]|его|е[ёе]|ваше|наше)[ \t\x{a0}]{1,8}имя)")
            + gap + u')';
        // «Был» before the label is the narrative's, in clear («… № 118406,
        // был выдан 18.04.2001 …»).
        // And after the label, in clear too («выданный ей ГУ МВД …»,
        // «выданный на его имя 12.03.2010 …»), as are the words of when and
        // how it was issued, a few together («выданный ему ранее …»,
        // «выдан повторно взамен утраченного …»): none is the office's.
        const QString recipient
            = QStringLiteral(R"((?:(?:ему|ей|мне|нам|им|ранее|впервые|повторно|вновь|взамен[ \t\x{a0}]{1,8}+[а-яё]{3,20}+)|)"
                             R"(на[ \t\x{a0}]{1,8}(?:мо[ёе]|его|е[ёе]|ваше|наше)[ \t\x{a0}]{1,8}имя))"
                             R"((?![\wА-Яа-яЁё])(?:[ \t\x{a0}]{0,8}+,)?[ \t\x{a0}]{1,8}+)");
        // The second part may open a bracket after a label of its own
        // («выдан ОВД … (дата выдачи 14.05.2019, код 772-005)»).
        // In English the second part has a preposition of its own:
        // «issued by MVD 78001 on 11.10.2021», «issued on … by …».
        const QString second_label = QStringLiteral("(?:") + label
            + QStringLiteral(R"(|(?:on|by)(?![\wА-Яа-яЁё])[ \t\x{a0}]{1,8}))");
        return Compiled(QStringLiteral("(?(DEFINE)(?<step>") + step + QStringLiteral(R"())\G)") + first_gap
                + QStringLiteral("(?:") + code + QStringLiteral(")?") + owner + u'?' + QStringLiteral(R"((?:был[аои]?[ \t\x{a0}]{1,8}+(?=выд))?)") + first_label + QStringLiteral("(?:") + recipient + QStringLiteral("){0,3}+(?P<v>")
                + piece + QStringLiteral(R"()(?:\.?)") + gap + expiry + u'?' + QStringLiteral("(?:") + code
                + QStringLiteral(R"()?(?:\([ \t\x{a0}]{0,3}+(?=дата|кем|когда|орган))?)") + second_label
                + QStringLiteral("(?P<w>")
                + piece + QStringLiteral("))?"),
            true);
    }();
    return re;
}

// Whether a number at `at` follows «№» after the label of an ordinary
// numbered paper, with its date between («Договор № 21 ПК 1234567», «по
// счёту от 01.02.2023 № …»), or opens the cell after that label's cell, «№»
// before it or none («| Счёт | № 1234 567890 |», «| Номер счёта | 1234
// 567890 |»): its number, not a notarial blank's or a passport's. Read back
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
    const bool no = i > 0 && text.at(i - 1) == u'№';
    if (no) {
        --i;
        while (i > 0 && blank(i - 1) && text.at(i - 1) != u'\n')
            --i;
    }
    // The bar that ends the label's cell, on the number's line.
    const bool cell = i > 0 && text.at(i - 1) == u'|' && !QStringView(text).mid(i, at - i).contains(u'\n');
    if (cell)
        --i;
    if (!no && !cell)
        return false;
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
                 "заявлени", "справк", "сертификат", "фактур", "оплат" })
            w << QString::fromUtf8(s);
        return w;
    }();
    return whole.contains(label)
        || std::any_of(stems.begin(), stems.end(), [&label](const QString& st) { return label.startsWith(st); });
}

// Whether a number at `at` follows a thing's passport, «№» between or none
// («паспорт изделия № …», «паспорт объекта 12 34 567890», «технический
// паспорт № …»): no person's paper.
bool after_thing_passport(const QString& text, const QString& folded, qsizetype at)
{
    const auto blank = [&text](qsizetype i) {
        return text.at(i) == u' ' || text.at(i) == u'\t' || text.at(i) == QChar(0xa0) || text.at(i) == u'\n';
    };
    qsizetype i = at;
    while (i > 0 && blank(i - 1))
        --i;
    if (i > 0 && text.at(i - 1) == u'№')
        --i;
    // The word before `i` as the folded text has it (asked at every number:
    // no string made), a short form's dot after it passed over («Тех.»); i
    // moves to its start.
    const auto word = [&](qsizetype& i) {
        while (i > 0 && blank(i - 1))
            --i;
        if (i > 1 && text.at(i - 1) == u'.' && text.at(i - 2).isLetter())
            --i;
        qsizetype w = i;
        while (w > 0 && i - w < 20 && text.at(w - 1).isLetter())
            --w;
        if (w == i || (w > 0 && text.at(w - 1).isLetter()))
            return QStringView();
        const QStringView lower = QStringView(folded).mid(w, i - w);
        i = w;
        return lower;
    };
    static const QStringList things = [] {
        QStringList w;
        for (const char* s : { "издели", "объект", "проект", "программ", "здани", "сооружени", "помещени",
                 "оборудовани", "прибор", "товар", "продукци", "безопасност", "качеств", "домовладени" })
            w << QString::fromUtf8(s);
        return w;
    }();
    static const QStringList kinds = [] {
        QStringList w;
        for (const char* s :
            { "техническ", "тех", "энергетическ", "экологическ", "кадастров", "санитарн", "ветеринарн" })
            w << QString::fromUtf8(s);
        return w;
    }();
    static const QStringList numbered = [] {
        QStringList w;
        for (const char* s : { "инвентарн", "заводск", "кадастров", "серийн", "реестров", "учетн", "учётн" })
            w << QString::fromUtf8(s);
        return w;
    }();
    // Asked at every number: a word whose first letter opens no stem of the
    // list is passed over at once.
    const auto any_stem = [](const QStringList& list, QStringView w) {
        const auto opens = [&w](const QString& st) { return st.at(0) == w.at(0); };
        if (w.isEmpty() || std::none_of(list.begin(), list.end(), opens))
            return false;
        return std::any_of(list.begin(), list.end(), [&w](const QString& st) { return w.startsWith(st); });
    };
    const QStringView label = word(i);
    if (label.isEmpty())
        return false;
    const QStringView before = word(i);
    // Two words of the thing («паспорт безопасности объекта …»).
    const QStringView third = any_stem(things, before) ? word(i) : QStringView();
    return (before.startsWith(u"паспорт") && any_stem(things, label)) || third.startsWith(u"паспорт")
        || (label.startsWith(u"паспорт") && any_stem(kinds, before))
        || label.startsWith(u"техпаспорт")
        // A building's «паспорт энергетической эффективности».
        || (label.startsWith(u"эффективност") && before.startsWith(u"энергетическ"))
        // A thing's own number in a passport's shape («инвентарный номер 45 10
        // 123456», «заводской № …»).
        || ((label == u"номер" || label == u"ном") && any_stem(numbered, before)) || any_stem(numbered, label);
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
// them («31/1077 в реестре …»), where «адвокат…», «диплом…» or an
// advocate's warrant («ордер») stands within 160 characters of them in the
// same paragraph (a line may break the phrase; the certificate's issuer may
// stand between the advocate's name and the register's number); the
// certificate's word begins one near «нотариус» too.
Windows registration_windows(const Folded& f, bool ascii_digits)
{
    constexpr qsizetype kReach = 160;
    static const WordSet holders(words_of(u"адвокат диплом ордер"));
    const QString& t = f.text;
    // Whether a holder's word stands near `at`, no blank line between.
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
        return holders.any_in(QStringView(f.folded).mid(from, to - from))
            ? 2
            : QStringView(f.folded).mid(from, to - from).contains(u"нотариус") ? 1 : 0;
    };
    // A notary holds a certificate as an advocate does («Нотариус …
    // (удостоверение № 0731»), its «№» right after its word: his register
    // and the date of an act he certified («Дата удостоверения: … № 77»)
    // number the act.
    const auto certificate_no = [&t, &f](qsizetype at) {
        const QStringView word(u"удостоверение");
        if (!QStringView(f.folded).mid(at).startsWith(word))
            return false;
        qsizetype j = at + word.size();
        while (j < t.size() && j - at - word.size() < 3 && (t.at(j) == u' ' || t.at(j) == QChar(0xa0)))
            ++j;
        return j < t.size() && t.at(j) == u'№';
    };
    Windows out;
    for (const qsizetype at : f.starts_of(paper_words(), kRegistrationLabels))
        if (!(at > 0 && t.at(at - 1).isLetter()))
            if (const int holder = near_holder(at); holder == 2 || (holder == 1 && certificate_no(at)))
                out.emplace_back(at, at);
    for (const auto& [at, length] : f.runs_of_digits(ascii_digits))
        if (length >= 2 && length <= 3 && at + length < t.size() && t.at(at + length) == u'/' && near_holder(at) == 2)
            out.emplace_back(at, at);
    std::sort(out.begin(), out.end());
    return out;
}

// Where «паспорт» begins, and with `series` «серия» or «серии» too, except a
// technical, cadastral or veterinary passport and «техпаспорт», which are a
// thing's (so is the passport of a product, a building, a project or a deal:
// after_passport_of_a_thing).
// The numbers in folded_words of «п-т», «дул» and «удостоверяющ» (a
// paper that proves who one is, named for the passport), given while the
// detectors are built.
std::array<int, 3> passport_short_words { -1, -1, -1 };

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
    // In an English translation, «passport».
    for (const qsizetype at : f.places_of(place(u"passport")))
        out.emplace_back(at, at);
    // Its short forms too («пасп.», «п-т», «ДУЛ»): «пасп» is read in place
    // of «паспорт», the other two only where the text holds them.
    const auto short_form = [&t](qsizetype at, qsizetype n) {
        return at + n >= t.size() || !t.at(at + n).isLetterOrNumber();
    };
    for (const qsizetype at : f.places_of(place(u"пасп"))) {
        if (!(QStringView(f.folded).mid(at + 4, 3) == u"орт" || short_form(at, 4)))
            continue;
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
        // «Тех. паспорт».
        if (b > 3 && b < at && t.at(b - 1) == u'.' && QStringView(f.folded).mid(b - 4, 3) == u"тех"
            && (b == 4 || !t.at(b - 5).isLetter()))
            continue;
        out.emplace_back(at, at);
    }
    bool unsorted = false;
    for (std::size_t k = 0; k < passport_short_words.size(); ++k)
        if (passport_short_words[k] >= 0 && f.has(passport_short_words[k]))
            for (const qsizetype at : f.places_of(k == 0 ? u"п-т" : k == 1 ? u"дул" : u"удостоверяющ"))
                if ((at == 0 || !t.at(at - 1).isLetterOrNumber()) && (k == 2 || short_form(at, 3))) {
                    out.emplace_back(at, at);
                    unsorted = true;
                }
    // «Документ» right before a number, a colon between or none
    // («Документ: 4510123456» in a passenger's line).
    for (const qsizetype at : f.places_of(place(u"документ"))) {
        if (at > 0 && t.at(at - 1).isLetter())
            continue;
        qsizetype e = at + 8;
        while (e < t.size() && e - at < 12 && (t.at(e) == u' ' || t.at(e) == u':' || t.at(e) == QChar(0xa0)))
            ++e;
        if (e > at + 8 && e < t.size() && t.at(e).isDigit()) {
            out.emplace_back(at, at);
            unsorted = true;
        }
    }
    if (series) {
        for (const qsizetype at : f.places_of(place(u"сери")))
            if (at + 4 < f.folded.size() && (f.folded.at(at + 4) == u'я' || f.folded.at(at + 4) == u'и'))
                out.emplace_back(at, at);
        unsorted = true;
    }
    if (unsorted)
        std::sort(out.begin(), out.end());
    return out;
}

// Where a national identity card's words begin: «ID-карта», «ID карта»,
// «идентификационная карта», «удостоверение личности» (read by detector 28
// only where a state's citizen or a number follows).
std::vector<qsizetype> id_card_places(const Folded& f)
{
    std::vector<qsizetype> out;
    for (const char16_t* w : { u"id-карт", u"id карт", u"идентификационн", u"удостоверени" })
        for (const qsizetype at : f.places_of(w))
            if (at == 0 || !f.text.at(at - 1).isLetterOrNumber())
                out.push_back(at);
    std::sort(out.begin(), out.end());
    return out;
}

// Detector 28 begins at «паспорт», and at the cells of a table's column
// under a heading of passports or documents, whose rows need not say
// «паспорт» («Загранпаспорт», «№ паспорта», «Документ», «Док-т,
// удостоверяющий личность»).
Windows passport_windows(const Folded& f, bool)
{
    static const WordSet heading(words_of(u"паспорт документ док-т удостоверяющ"));
    Windows out = passport_word_windows(f, false);
    // And at a national identity card's words, which other states issue
    // in place of a passport («ID-карта», «идентификационная карта»,
    // «удостоверение личности гражданина Республики Казахстан»).
    // Read in order with the passport's words: one after the card's would
    // hide the card's window behind its own match.
    const std::vector<qsizetype> cards = id_card_places(f);
    for (const qsizetype at : cards)
        out.emplace_back(at, at);
    if (!cards.empty())
        std::sort(out.begin(), out.end());
    const Windows cells = table_cells_under(f, heading);
    if (!cells.empty()) {
        out.insert(out.end(), cells.begin(), cells.end());
        // And past a foreign passport's short name opening the cell
        // («з/п 75 1234567», «загран. 75 1234567»).
        for (const auto& [at, unused] : cells)
            for (const QStringView word : { u"з/п ", u"загран. " })
                if (QStringView(f.folded).mid(at, word.size()) == word) {
                    qsizetype e = at + word.size();
                    while (e < f.text.size() && (f.text.at(e) == u' ' || f.text.at(e) == QChar(0xa0)))
                        ++e;
                    out.emplace_back(e, e);
                }
        std::sort(out.begin(), out.end());
    }
    // In running text «з/п» is a wage but before a foreign passport's own
    // shape, two digits and seven, and no currency after it («(03.02.1987,
    // з/п 75 1234567)»).
    const QString& t = f.text;
    const auto digits = [&t](qsizetype i, qsizetype n) {
        for (qsizetype k = 0; k < n; ++k)
            if (i + k >= t.size() || t.at(i + k) < u'0' || t.at(i + k) > u'9')
                return false;
        return i + n == t.size() || !t.at(i + n).isDigit();
    };
    bool added = false;
    for (const qsizetype at : f.places_of(place(u"з/п"))) {
        if (at > 0 && f.folded.at(at - 1).isLetterOrNumber())
            continue;
        qsizetype e = at + 3;
        while (e < t.size() && e - at < 8 && (t.at(e) == u' ' || t.at(e) == QChar(0xa0) || t.at(e) == u'№'))
            ++e;
        qsizetype n = e + 2;
        while (n < t.size() && n - e < 6 && (t.at(n) == u' ' || t.at(n) == QChar(0xa0) || t.at(n) == u'№'))
            ++n;
        qsizetype c = n + 7;
        while (c < t.size() && c - n < 10 && (t.at(c) == u' ' || t.at(c) == QChar(0xa0)))
            ++c;
        const QStringView after = QStringView(f.folded).mid(c, 3);
        const bool money = after.startsWith(u"руб") || after.startsWith(u"р.") || after.startsWith(u"₽")
            || after.startsWith(u"тыс") || after.startsWith(u"коп") || after.startsWith(u"дол") || after.startsWith(u"евр");
        if (e > at + 3 && e + 1 < t.size() && t.at(e).isDigit() && t.at(e + 1).isDigit() && digits(n, 7) && !money) {
            out.emplace_back(e, e);
            added = true;
        }
    }
    if (added)
        std::sort(out.begin(), out.end());
    return out;
}

Windows passport_or_series_windows(const Folded& f, bool)
{
    return passport_word_windows(f, true);
}

// Detector 23 begins at one of its words, in a word or not («ОМС» alone
// never begins it: only the policy's words do). A word that
// begins its last branch and finds no number is skipped whole, up to the
// end of its run of word characters: a place inside that run is no start
// either, so that the windows begin where a scan of the whole text would.
Windows other_document_windows(const Folded& f, bool ascii)
{
    static const Compiled skipped(
        QStringLiteral(R"((?:бланк|свидетельств|трудов|военн|полис|удостоверени|вид|патент)\w*+)"), true);
    Windows out;
    qsizetype skipped_to = -1;
    for (const qsizetype at : f.starts_of(paper_words(), kFirstWords)) {
        if (at < skipped_to)
            continue;
        out.emplace_back(at, at);
        if (const auto m = skipped.on(ascii).match_at(f.text, at))
            skipped_to = m->end();
    }
    return out;
}

// The words of a civil status or its certificate, folded («с/р» a birth
// certificate's short name).
constexpr const char16_t* kCivilStems[] = { u"брак", u"рожд", u"смерт", u"свидетельств", u"св-в", u"свид",
    u"усынов", u"отцовств", u"перемен", u"с/р" };

// Detector 25's series, its hyphen (a dash, blanks around it, or a blank
// alone) and two capitals (4 to 9 characters), the blanks and at most one
// line break after them (up to 18) stand 4 to 27 characters before its «№»;
// with no «№», its Roman numeral stands 1 to 5 characters before a dash
// that has two Cyrillic capitals after it, a civil status named in the
// kRomanContext characters before (an act's «III-АН 604219» is none): a
// row of a table set by blanks long, its series wrapped into the line
// below.
Windows roman_series_windows(const Folded& f, bool)
{
    constexpr qsizetype kRomanContext = 200;
    const QString& t = f.text;
    const auto capital = [&t](qsizetype i) {
        return i < t.size() && ((t.at(i) >= u'А' && t.at(i) <= u'Я') || t.at(i) == u'Ё');
    };
    const auto civil = [&f](qsizetype i) {
        const qsizetype from = std::max<qsizetype>(0, i - kRomanContext);
        const QStringView before = QStringView(f.folded).mid(from, i - from);
        return std::any_of(std::begin(kCivilStems), std::end(kCivilStems),
            [&before](const char16_t* stem) { return before.contains(QStringView(stem)); });
    };
    Windows out;
    // Every character is read: told by plain comparisons, no call each.
    const char16_t* p = reinterpret_cast<const char16_t*>(t.utf16());
    for (qsizetype i = 1; i < t.size(); ++i) {
        const char16_t c = p[i];
        if (c != u'№' && c != u'-' && c != u'–' && c != u'—')
            continue;
        if (c == u'№') {
            if (i >= 4)
                out.emplace_back(std::max<qsizetype>(0, i - 27), i - 4);
        } else {
            const qsizetype a = i + 1 < t.size() && t.at(i + 1) == u' ' ? i + 2 : i + 1;
            if (capital(a) && capital(a + 1) && civil(i))
                out.emplace_back(std::max<qsizetype>(0, i - 5), i - 1);
        }
    }
    return out;
}

// Two spaces or no-break spaces side by side, in one pass over the row
// with no branch inside: most rows are a sentence's line with none.
bool has_blank_pair(QStringView text)
{
    const char16_t* const p = text.utf16();
    const auto blank
        = [p](qsizetype i) { return static_cast<unsigned>(p[i] == u' ') | static_cast<unsigned>(p[i] == 0xa0); };
    unsigned any = 0;
    for (qsizetype i = 1; i < text.size(); ++i)
        any |= blank(i) & blank(i - 1);
    return any != 0;
}

// Whether a short row holds a bar: one test of each character with no
// branch inside.
bool holds_bar(QStringView text)
{
    const char16_t* const p = text.utf16();
    unsigned any = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        any |= static_cast<unsigned>(p[i] == u'|') | static_cast<unsigned>(p[i] == u'│')
            | static_cast<unsigned>(p[i] == u'┃') | static_cast<unsigned>(p[i] == u'║');
    return any != 0;
}

// Whether a bar at column `column` of the line at `line` stands under a bar
// (or a rule's cross) inside the nearest line above that opens with neither
// (within a few lines, rows and rules opening with one passed over): a
// cells' separator of a table with no outer borders, not a border.
bool under_inner_bar(const QString& t, qsizetype line, qsizetype column)
{
    constexpr int kRowsUp = 8;
    if (column == 0)
        return false;
    qsizetype end = line - 1; // the line break before the line above's end
    for (int up = 0; up < kRowsUp && end > 0; ++up) {
        const qsizetype from = t.lastIndexOf(u'\n', end - 1) + 1;
        if (end - from > TableRow::kLongestRow)
            return false;
        qsizetype first = from;
        while (first < end && (t.at(first) == u' ' || t.at(first) == u'\t' || t.at(first) == QChar(0xa0)))
            ++first;
        if (first == end || (!is_bar(t.at(first)) && t.at(first) != u'+'))
            return first < from + column && from + column < end
                && (is_bar(t.at(from + column)) || t.at(from + column) == u'+');
        end = from - 1;
    }
    return false;
}

} // namespace

// A character of a rule drawn with box-drawing lines («├──┼──┤», «└──┴──┘»).
bool is_box_rule(QChar c)
{
    return c.unicode() >= 0x2500 && c.unicode() <= 0x257F && !is_bar(c);
}

TableRow::Kind read_row(const QString& t, qsizetype line, TableRow& row)
{
    const auto blank = [&t](qsizetype i) { return t.at(i) == u' ' || t.at(i) == QChar(0xa0) || t.at(i) == u'\t'; };
    qsizetype end = t.indexOf(u'\n', line);
    if (end < 0)
        end = t.size();
    row.next = end + 1;
    row.kind = TableRow::None;
    row.cells.clear();
    if (end > line && t.at(end - 1) == u'\r')
        --end;
    qsizetype from = line;
    while (from < end && blank(from))
        ++from;
    while (end > from && blank(end - 1))
        --end;
    if (end - line > TableRow::kLongestRow)
        return row.kind;
    constexpr qsizetype kReadInPlace = 256;
    const QStringView text = QStringView(t).mid(from, end - from);
    if (text.size() >= 3
        && std::all_of(text.begin(), text.end(),
            [](QChar c) {
                return c == u'-' || c == u'+' || c == u'=' || c == u':' || c == u' ' || c == u'\t' || is_box_rule(c);
            })
        && (text.contains(u'-') || text.contains(u'=') || std::any_of(text.begin(), text.end(), is_box_rule)))
        row.kind = TableRow::Rule;
    // A long row's bars are sought by the library's vector search, a call for
    // each: a short one is read faster than the calls are made.
    else if (text.size() > kReadInPlace
            ? text.contains(u'|') || text.contains(u'│') || text.contains(u'┃') || text.contains(u'║')
            : holds_bar(text))
        row.kind = TableRow::Bars;
    else if (text.contains(u'\t'))
        row.kind = TableRow::Tabs;
    else if (has_blank_pair(text))
        row.kind = TableRow::Blanks;
    if (row.kind == TableRow::None || row.kind == TableRow::Rule)
        return row.kind;
    // The cells, a bar opening the row left out: a border. A table drawn
    // without borders opens a row with blanks and a bar where its first cell
    // is empty («     |       | рожд.»), the row closing with no bar or
    // that bar standing under one of the nearest row above that opens with a
    // cell («Комн.| Ф.И.О.», «-----+-----»): that cell is kept, or the row's
    // columns would fall one to the left of its heading's.
    if (row.kind == TableRow::Bars && is_bar(t.at(from))
        && (from == line || (is_bar(t.at(end - 1)) && !under_inner_bar(t, line, from - line))))
        ++from;
    const auto add = [&](qsizetype a, qsizetype b) {
        while (a < b && blank(a))
            ++a;
        while (b > a && blank(b - 1))
            --b;
        row.cells.emplace_back(a, b);
    };
    for (qsizetype i = from; i <= end;) {
        const bool apart = i < end
            && (row.kind == TableRow::Bars       ? is_bar(t.at(i))
                    : row.kind == TableRow::Tabs ? t.at(i) == u'\t'
                                                 : blank(i) && i + 1 < end && blank(i + 1));
        if (i == end || apart) {
            add(from, i);
            if (i == end)
                break;
            ++i;
            while (row.kind == TableRow::Blanks && i < end && blank(i))
                ++i;
            from = i;
            continue;
        }
        ++i;
    }
    return row.kind;
}

std::vector<qsizetype> cell_columns(const QString& t, const TableRow& row)
{
    std::vector<qsizetype> out;
    if (row.cells.empty())
        return out;
    const qsizetype line = row.cells.front().first > 0 ? t.lastIndexOf(u'\n', row.cells.front().first - 1) + 1 : 0;
    out.reserve(row.cells.size());
    for (const auto& c : row.cells)
        out.push_back(c.first - line);
    return out;
}

std::vector<std::pair<qsizetype, qsizetype>> cells_cut_at_columns(
    const QString& t, const TableRow& row, const std::vector<qsizetype>& columns)
{
    if (row.cells.empty() || row.cells.size() >= columns.size())
        return {};
    const qsizetype line = row.cells.front().first > 0 ? t.lastIndexOf(u'\n', row.cells.front().first - 1) + 1 : 0;
    std::vector<std::pair<qsizetype, qsizetype>> cut = row.cells;
    for (std::size_t h = 1; h < columns.size() && cut.size() < columns.size(); ++h)
        for (const qsizetype d : { 0, -1, 1 }) {
            const qsizetype p = line + columns[h] + d;
            const auto c
                = std::find_if(cut.begin(), cut.end(), [p](const auto& c) { return c.first + 1 < p && p < c.second; });
            if (c == cut.end() || t.at(p - 1) != u' ' || t.at(p) == u' ' || t.at(p - 2) == u' ')
                continue;
            const qsizetype e = c->second;
            c->second = p - 1;
            cut.insert(c + 1, { p, e });
            break;
        }
    if (cut.size() != columns.size())
        cut.clear();
    return cut;
}

std::vector<BracketLabel> bracket_labels(const QString& t, qsizetype line, qsizetype end, std::size_t most)
{
    constexpr qsizetype kLongestLabel = 60;
    std::vector<BracketLabel> labels;
    if (end - line > TableRow::kLongestRow)
        return labels;
    for (qsizetype i = line; i < end;) {
        if (t.at(i) == u' ' || t.at(i) == u'\t' || t.at(i) == QChar(0xa0) || t.at(i) == u'\r') {
            ++i;
            continue;
        }
        if (t.at(i) != u'(' || labels.size() == most)
            return {};
        // Its close is sought within the label's length on its line, not on
        // to the end of the text.
        const qsizetype close = find_within(t, u')', i, std::min(kLongestLabel + 1, end - 1 - i));
        if (close < 0)
            return {};
        labels.push_back(BracketLabel { i - line, close + 1 - line, i + 1, close });
        i = close + 1;
    }
    return labels;
}

std::vector<BlankValue> blank_values(const QString& t, qsizetype line, qsizetype end, std::size_t most)
{
    const auto blank = [&t](qsizetype i) {
        return t.at(i) == u' ' || t.at(i) == u'\t' || t.at(i) == QChar(0xa0) || t.at(i) == u'\r';
    };
    std::vector<BlankValue> values;
    if (end - line > TableRow::kLongestRow)
        return values;
    for (qsizetype i = line; i < end;) {
        if (t.at(i) == u'_' || blank(i)) {
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j < end && t.at(j) != u'_' && t.at(j) != u':')
            ++j;
        // A blank or two may part the value from its underscores («__ Лыкова __»).
        qsizetype open = i;
        while (open > line && i - open < 2 && t.at(open - 1) == u' ')
            --open;
        if (open == line || t.at(open - 1) != u'_' || j == end || t.at(j) != u'_' || values.size() == most)
            return {};
        qsizetype from = open, to = j, e = j;
        while (from > line && t.at(from - 1) == u'_')
            --from;
        while (to < end && t.at(to) == u'_')
            ++to;
        while (e > i && blank(e - 1))
            --e;
        values.push_back(BlankValue { i, e, from - line, to - line });
        i = j;
    }
    return values;
}

const BracketLabel* label_under(const std::vector<BracketLabel>& labels, const BlankValue& value)
{
    const BracketLabel* best = nullptr;
    qsizetype most = 0;
    for (const BracketLabel& l : labels)
        if (const qsizetype over = std::min(value.to, l.to) - std::max(value.from, l.from); over > most) {
            most = over;
            best = &l;
        }
    return best;
}

const std::vector<TableRow>& Folded::table_rows() const
{
    if (!rows_) {
        rows_.emplace();
        TableRow row;
        for (qsizetype line = 0; line < text.size(); line = row.next) {
            read_row(text, line, row);
            rows_->push_back(row);
        }
    }
    return *rows_;
}

Windows table_cells_under(const Folded& f, const WordSet& heading, bool word_start)
{
    // A longer cell is no heading.
    constexpr qsizetype kLongestHeading = 60;
    // With no heading's word in the text no row is read.
    if (!heading.any_in(f.folded))
        return {};
    const auto heads_column = [&](QStringView cell) {
        if (!word_start)
            return heading.any_in(cell);
        const std::vector<qsizetype> at = heading.word_starts_in(cell);
        return !at.empty();
    };
    // A cell of a number or a date alone (four digits at least, dots,
    // dashes or slashes between) is a row's value, never a heading's: its
    // row is under the heading in force whatever words its other cells hold
    // («| 4 | Дорофеев Глеб Максимович | 2017 | св-во о рожд. |»).
    const auto value_cell = [&f](qsizetype a, qsizetype b) {
        int digits = 0;
        for (qsizetype i = a; i < b; ++i) {
            const QChar c = f.folded.at(i);
            if (c.isDigit())
                ++digits;
            else if (!util::one_of(c, u"./- "))
                return false;
        }
        return digits >= 4;
    };
    Windows out;
    for_each_cell_under(
        f,
        [&](const TableRow& row) {
            std::vector<std::size_t> heads;
            if (std::any_of(row.cells.begin(), row.cells.end(), [&](const auto& c) { return value_cell(c.first, c.second); }))
                return heads;
            for (std::size_t k = 0; k < row.cells.size(); ++k) {
                const auto [a, b] = row.cells[k];
                if (b - a <= kLongestHeading && heads_column(QStringView(f.folded).mid(a, b - a)))
                    heads.push_back(k);
            }
            return heads;
        },
        [&out](qsizetype a, qsizetype b) {
            if (a < b)
                out.emplace_back(a, a);
        });
    return out;
}

qsizetype paragraph_start(const QString& text, qsizetype at, qsizetype reach)
{
    qsizetype from = at;
    while (from > 0 && at - from < reach) {
        if (text.at(from - 1) == u'\n') {
            qsizetype j = from - 1;
            while (j > 0 && (text.at(j - 1) == u' ' || text.at(j - 1) == u'\t' || text.at(j - 1) == u'\r'))
                --j;
            if (j > 0 && text.at(j - 1) == u'\n')
                break;
        }
        --from;
    }
    return from;
}

namespace {

// Whether `cell` holds a word for a certificate: «свидетельство», «свид-во»,
// «св-во», «св.».
bool certificate_before(QStringView cell)
{
    for (qsizetype i = cell.indexOf(u"св"); i >= 0; i = cell.indexOf(u"св", i + 2)) {
        if (i > 0 && cell.at(i - 1).isLetterOrNumber())
            continue;
        const QStringView rest = cell.mid(i + 2);
        if (rest.isEmpty() || rest.startsWith(u"ид") || rest.startsWith(u"-в") || rest.startsWith(u'.'))
            return true;
    }
    return false;
}

// What a label names in a table's cell or before a form's colon.
enum class Field {
    None,
    Surname,
    GivenName,
    Patronymic,
    Birth,
    Passport,
    Office,
    IssueDate,
    Code,
    Stay,
    Paper,
    // A vehicle's passport or registration certificate, its column named
    // by the paper's short name alone («ПТС / ЭПТС», «СТС»).
    VehiclePaper,
    Member,
    // A paper's series or number named alone («| Серия | 75 19 |»), whose
    // paper a row above or a cell of its own row names.
    Series,
    // The kind of a person's paper («Вид документа»).
    Kind,
    // A paper's expiry («Срок действия»): a line of its form, its date no
    // one's.
    Expiry,
    // A line of the holder's form that holds no value («Гражданство: …»,
    // «Место рождения: …», «Пол: М»), the form going on after it.
    Holder
};

// Whether a cell names a state's identity card by the state's short name
// or in full («Удостоверение личности РК», «… Республики Казахстан»); a
// serviceman's or a seaman's card is another paper.
bool state_identity_card(QStringView folded)
{
    constexpr QStringView card = u"удостоверение личности ";
    const qsizetype at = folded.indexOf(card);
    if (at < 0)
        return false;
    const QStringView rest = folded.mid(at + card.size()).trimmed();
    qsizetype word = 0;
    while (word < rest.size() && rest.at(word).isLetter())
        ++word;
    // The text is folded, so the states' short names are listed: any short
    // word would take «удостоверение личности его» for a passport.
    static const std::array<QStringView, 13> states { u"рк", u"кр", u"рб", u"рт", u"ру", u"руз", u"ра", u"рм",
        u"ар", u"рф", u"кнр", u"сша", u"фрг" };
    const QStringView first = rest.first(word);
    return (word >= 2 && word <= 3 && std::find(states.begin(), states.end(), first) != states.end())
        || rest.startsWith(u"республик");
}

// The kind of paper a cell names: 1 a passport, 2 another person's paper, 0
// none.
int paper_kind_of(QStringView folded)
{
    // A paper's short name as the whole cell, a vehicle's passport (no
    // person's), a book, a patent, a disability certificate, «св-во».
    static const std::array<QStringView, 12> short_names { u"ву", u"в/у", u"в/б", u"стс", u"птс", u"эптс", u"внж",
        u"рвп", u"енп", u"улм", u"псм", u"вб" };
    if (std::find(short_names.begin(), short_names.end(), folded.trimmed()) != short_names.end())
        return 2;
    // A vehicle's, a machine's, a seaman's and an animal's passports.
    if (folded.contains(u"паспорт")
        && (folded.contains(u"транспортн") || folded.contains(u" тс") || folded.contains(u"т/с")
            || folded.contains(u"самоходн") || folded.contains(u"моряк") || folded.contains(u"ветеринарн")
            || folded.contains(u"животн") || folded.contains(u"собак") || folded.contains(u"кошк")))
        return 2;
    // So are a driving licence cut short and a gun licence.
    static const std::array<QStringView, 8> more_papers { u"книжк", u"патент", u"справка мсэ", u"св-в", u"свид-в",
        u"вод. уд", u"водит. уд", u"на оружие" };
    if (!folded.contains(u"паспорт")
        && std::any_of(more_papers.begin(), more_papers.end(), [&folded](QStringView p) { return folded.contains(p); }))
        return 2;

    static const std::array<QStringView, 10> papers { u"диплом", u"аттестат", u"удостоверени", u"свидетельств",
        u"сертификат", u"вид на жительство", u"разрешени", u"билет", u"полис", u"карт" };
    // A national identity card serves as a passport.
    if (folded.contains(u"паспорт") || folded.contains(u"удостоверение личности гражданин")
        || folded.contains(u"id-карт") || folded.contains(u"идентификационная карт") || state_identity_card(folded))
        return 1;
    return std::any_of(papers.begin(), papers.end(), [&folded](QStringView p) { return folded.contains(p); }) ? 2 : 0;
}

// Whether a folded label names a person's paper numbered in its cell or in
// its column below, in any case or short form and with no «номер» needed
// («Водительское удостоверение», «в/у», «Миграционная карта», «Полис ОМС»,
// «ЕНП», «ЭЛН», «Военный билет», «ВНЖ», «Свидетельство о рождении»), its
// number named before it or not. A patent is a worker's only with its work
// or its series named: one for an invention is no person's paper.
bool personal_paper_label(QStringView label)
{
    // Its number named before it: «Номер ЭЛН», «№ ВУ», «Серия и номер СТС».
    bool series = false;
    for (const QStringView named : { QStringView(u"серия и номер "), QStringView(u"серия, номер "),
             QStringView(u"номер "), QStringView(u"№ ") })
        if (label.startsWith(named)) {
            series = named.startsWith(u"серия");
            label = label.mid(named.size());
            break;
        }
    static const std::array<QStringView, 14> whole { u"ву", u"в/у", u"в/б", u"внж", u"рвп", u"енп", u"элн", u"птс",
        u"стс", u"эптс", u"улм", u"псм", u"вб", u"мигр. карта" };
    if (std::find(whole.begin(), whole.end(), label) != whole.end())
        return true;
    // A short name and what it is of («ЕНП ОМС», «ВБ офицера запаса»).
    for (const QStringView lead : { QStringView(u"енп "), QStringView(u"вб "), QStringView(u"в/б ") })
        if (label.startsWith(lead))
            return true;
    // Every cell of a table is asked: one reading for a word of any of the
    // labels below first.
    static const WordSet any(words_of(u"водительск водит. вод. миграционн мигр. нетрудоспособност больничн медицинск "
                                      u"медкарт мед. амбулаторн пациент истори военн жительств ж-во проживани полис "
                                      u"паспорт адвокат патент свидетельств св-в свид охотнич студенческ студ. пенсионн "
                                      u"пенс."));
    if (!any.any_in(label))
        return false;
    static const std::array<QStringView, 27> stems { u"водительск", u"водит. удост", u"вод. удост", u"миграционн",
        u"мигр. карт", u"нетрудоспособност", u"больничн", u"медицинская карт", u"медицинской карт", u"медкарт",
        u"мед. карт", u"амбулаторн", u"карта пациента", u"истори", u"военн", u"на жительств", u"на ж-во",
        u"на временное проживание",
        u"полис", u"единый номер полиса", u"паспорт", u"адвокат", u"охотнич", u"студенческ", u"студ. билет",
        u"пенсионн", u"пенс. удост" };
    const auto starts = [&label](QStringView s) {
        const qsizetype at = label.indexOf(s);
        return at == 0 || (at > 0 && !label.at(at - 1).isLetter());
    };
    // «больничный» names a sick note alone or before «лист», never in a
    // hospital's name («больничного учреждения»).
    const auto sick_note = [&label] {
        const qsizetype at = label.indexOf(u"больничн");
        qsizetype e = at;
        while (e < label.size() && label.at(e).isLetter())
            ++e;
        const QStringView rest = label.mid(e).trimmed();
        return rest.isEmpty() || rest.startsWith(u"лист");
    };
    if (std::any_of(stems.begin(), stems.end(), starts))
        return (!label.startsWith(u"истори") || label.contains(u"болезн"))
            && (!starts(u"военн") || label.contains(u"билет")) && (!starts(u"больничн") || sick_note())
            && (!label.startsWith(u"миграционн") || label.contains(u"карт"))
            // An advocate's certificate or his number in the register
            // («Рег. № адвоката»), a hunter's or a student's card, a
            // pension certificate, never a pension fund.
            && (!starts(u"адвокат") || label.contains(u"удостоверени") || label.startsWith(u"рег")
                || label.startsWith(u"в реестр") || label.startsWith(u"реестров"))
            && (!starts(u"охотнич") || label.contains(u"билет"))
            && (!starts(u"студенческ") || label.contains(u"билет"))
            && (!starts(u"пенсионн") || label.contains(u"удостоверени"))
            && (!starts(u"паспорт") || label.contains(u"транспортн") || label.contains(u" тс")
                || label.contains(u" т/с"));
    static const std::array<QStringView, 4> workers { u"на работу", u"трудов", u"на осуществлени", u"иностранн" };
    // A series is a worker's patent's only.
    if (label.startsWith(u"патент") || label.startsWith(u"трудовой патент"))
        return series || std::any_of(workers.begin(), workers.end(), [&label](QStringView w) { return label.contains(w); });
    // A civil-status or a vehicle's registration certificate, its name
    // and what it certifies short or not («Св-во о рожд.», «о закл. брака»).
    static const std::array<QStringView, 4> certificates { u"свидетельств", u"св-в", u"свид-в", u"свид." };
    static const std::array<QStringView, 13> of_what { u"о рожд", u"о браке", u"о смерт", u"о расторж", u"о перемене",
        u"о заключ", u"о закл.", u"об установлении", u"об усыновлении", u"о регистрации тс", u"о регистрации т",
        u"о рег. тс", u"о врем" };
    return std::any_of(certificates.begin(), certificates.end(), [&label](QStringView c) { return label.startsWith(c); })
        && std::any_of(of_what.begin(), of_what.end(), [&label](QStringView w) { return label.contains(w); });
}

// The field an English label of a foreign guest's or worker's form names
// («Surname», «Given names», «Date of birth», «Visa», «Migration card»,
// «Work patent»; a bare «Patent» may be an invention's).
Field english_field(QStringView label)
{
    // A bare «Name» heads a product's column as often: it names a person's
    // only beside its Russian («Name / Имя»).
    static const std::array<std::pair<QStringView, Field>, 21> fields { {
        { u"surname", Field::Surname },
        { u"last name", Field::Surname },
        { u"family name", Field::Surname },
        { u"given name", Field::GivenName },
        { u"given names", Field::GivenName },
        { u"first name", Field::GivenName },
        { u"patronymic", Field::Patronymic },
        { u"middle name", Field::Patronymic },
        { u"date of birth", Field::Birth },
        { u"visa", Field::Paper },
        { u"migration card", Field::Paper },
        { u"residence permit", Field::Paper },
        { u"temporary residence permit", Field::Paper },
        { u"work permit", Field::Paper },
        { u"refugee certificate", Field::Paper },
        { u"refugee's certificate", Field::Paper },
        { u"seaman's book", Field::Paper },
        { u"residence card", Field::Paper },
        { u"work patent", Field::Paper },
        { u"military id", Field::Paper },
        { u"military card", Field::Paper },
    } };
    const auto it = std::find_if(fields.begin(), fields.end(), [&label](const auto& f) { return f.first == label; });
    return it == fields.end() ? Field::None : it->second;
}

// The field of a label, its words read in the folded text: a colon after
// them, a bracketed remark («Отчество (при наличии)») and a translation after
// a slash («Фамилия / Surname») left out. «Фамилия, имя, отчество» names a
// whole name, which the person finder reads.
Field field_of(QStringView label)
{
    constexpr qsizetype kLongestLabel = 60;
    if (label.size() > kLongestLabel)
        return Field::None;
    // A form's item number before the label («1. Фамилия», «12) Имя»).
    qsizetype digits = 0;
    while (digits < label.size() && digits < 2 && label.at(digits).isDigit())
        ++digits;
    if (digits > 0 && digits + 1 < label.size() && (label.at(digits) == u'.' || label.at(digits) == u')')
        && label.at(digits + 1) == u' ')
        label = label.mid(digits + 2).trimmed();
    const auto cut = [&label](qsizetype at) {
        if (at >= 0)
            label = label.left(at).trimmed();
    };
    // A paper's series or number in a column of its own, the paper named
    // before it («Свидетельство о рождении (серия)»).
    for (const QStringView part : { u"(серия)", u"(номер)" })
        if (label.endsWith(part) && paper_kind_of(label) != 0)
            return Field::Series;
    // A patent with its series asked for is a worker's («Патент (серия,
    // №)»), never an invention's.
    if (label.startsWith(u"патент") && label.indexOf(u"сери") > label.indexOf(u'('))
        return Field::Paper;
    cut(label.indexOf(u'('));
    // «в/у», «в/б» are whole labels, no translation after a slash.
    if (label.size() == 3 && label.at(1) == u'/' && personal_paper_label(label))
        return Field::Paper;
    // So is a division code's «к/п».
    if (label == u"к/п")
        return Field::Code;
    // A form in two languages may name its field in English first
    // («Surname / Фамилия», «Visa / Виза»): the Russian after the slash is
    // read, and an English label alone as its Russian.
    if (const qsizetype slash = label.indexOf(u'/'); slash > 0
        && std::all_of(label.begin(), label.begin() + slash, [](QChar c) { return c.unicode() < 0x80; })) {
        const QStringView russian = label.mid(slash + 1).trimmed();
        if (!russian.isEmpty() && russian.at(0).unicode() >= 0x80)
            label = russian;
    }
    cut(label.indexOf(u'/'));
    cut(label.indexOf(u':'));
    if (const Field english = english_field(label); english != Field::None)
        return english;
    // A former name part is the person's too: «Прежняя фамилия», «Фамилия
    // при рождении», «Прежнее имя».
    QStringView part = label;
    for (const QStringView former : { u"прежняя ", u"прежнее ", u"предыдущая ", u"предыдущее ", u"девичья " })
        if (part.startsWith(former))
            part = part.mid(former.size());
    for (const QStringView former : { u" при рождении", u" до брака", u" до замужества", u" до изменения" })
        if (part.endsWith(former))
            part.chop(former.size());
    if (part == u"фамилия")
        return Field::Surname;
    if (part == u"имя")
        return Field::GivenName;
    if (part == u"отчество")
        return Field::Patronymic;
    if (label == u"серия" || label == u"сер." || label == u"номер" || label == u"серия и номер" || label == u"серия, номер"
        || label == u"номер документа" || label == u"серия документа")
        return Field::Series;
    // An animal's birth date is no one's («Дата рождения животного»).
    static const WordSet animals(words_of(kAnimalStems));
    if ((label.startsWith(u"дата рожд") || label.startsWith(u"год рождения") || label == u"д.р." || label == u"д. р.")
        && !animals.any_in(label))
        return Field::Birth;
    if (label.startsWith(u"код подр") || label == u"к/п" || label == u"к.п." || label == u"к. п.")
        return Field::Code;
    if ((label.startsWith(u"кем") || label.startsWith(u"когда и кем")) && label.contains(u"выдан"))
        return Field::Office;
    if (label.startsWith(u"дата выдачи") || label.startsWith(u"когда выдан"))
        return Field::IssueDate;
    if (label == u"срок действия" || label == u"действителен до" || label == u"дата окончания срока действия")
        return Field::Expiry;
    if (label == u"выдан" || label == u"паспорт выдан" || label.startsWith(u"орган, выдавш")
        || label.startsWith(u"орган выдавш") || label.startsWith(u"наименование органа")
        || label.startsWith(u"выдавший орган") || label.startsWith(u"орган выдачи"))
        return Field::Office;
    // The number of a person's other paper: «№ полиса ОМС», «Серия и номер
    // диплома», «Номер разрешения на парковку», «Номер заключения» (a
    // medical board's); or a crew's column named by its paper alone
    // («Свидетельство», «Удостоверение»).
    static const std::array<QStringView, 16> papers { u"полис", u"диплом", u"аттестат", u"удостоверени", u"парковочн",
        u"парковку", u"приписн", u"военного билета", u"охотничьего билета", u"судового билета", u"студенческого билета",
        u"книжки", u"мсэ", u"рох", u"карты водителя", u"заключени" };
    if ((label.contains(u"номер") || label.contains(u"№") || label.contains(u"серия"))
        && std::any_of(papers.begin(), papers.end(), [&label](QStringView p) { return label.contains(p); }))
        return Field::Paper;
    static const std::array<QStringView, 4> paper_alone { u"свидетельство", u"удостоверение", u"диплом", u"аттестат" };
    if (std::any_of(paper_alone.begin(), paper_alone.end(),
            [&label](QStringView p) { return label == p || (label.startsWith(p) && label.at(p.size()) == u' '); }))
        return Field::Paper;
    if (personal_paper_label(label))
        return Field::Paper;
    // Also with the vehicle's make after it («ПТС LADA GRANTA, г/н …»).
    for (const QStringView paper : { u"птс", u"стс", u"эптс" })
        if (label == paper || (label.startsWith(paper) && label.at(paper.size()) == u' '))
            return Field::VehiclePaper;
    // A register's column of members' books or cards, named alone
    // («Членская книжка») or by their number («№ членского билета»).
    if ((label.startsWith(u"членск") || label.contains(u"номер") || label.startsWith(u"№")) && label.contains(u"членск")
        && (label.contains(u"книжк") || label.contains(u"билет")))
        return Field::Member;
    if (label.contains(u"место пребывания") || label.contains(u"месту пребывания"))
        return Field::Stay;
    // A seaman's passport and a machine's are papers of their own, their
    // numbers in no passport's shape.
    if (label.startsWith(u"паспорт") && (label.contains(u"моряк") || label.contains(u"самоходн")))
        return Field::Paper;
    if (label.startsWith(u"документ об образовании") || label.startsWith(u"документы об образовании")
        || label.startsWith(u"квалификационный документ"))
        return Field::Paper;
    // A vehicle's, a product's or a building's passport is a thing's.
    static const std::array<QStringView, 10> things { u"транспортн", u"техническ", u"издели", u"объект", u"оборудовани",
        u"прибор", u"товар", u"продукци", u"здани", u"безопасност" };
    if ((label.contains(u"паспорт")
            && std::none_of(things.begin(), things.end(), [&label](QStringView w) { return label.contains(w); }))
        || label.contains(u"удостоверяющ"))
        return Field::Passport;
    if (label.startsWith(u"вид документа") || label == u"документ" || label.startsWith(u"наименование документа")
        || label == u"наименование")
        return Field::Kind;
    return Field::None;
}

// Whether field_of may read `label` as a name part's or an office's: only
// labels opening so can be («фамилия», «имя», «отчество», «прежняя …»,
// «предыдущая …», «девичья …», «кем выдан», «когда и кем …», «выдан»,
// «паспорт выдан», «орган …», «наименование органа»); one opening with an
// item's number or in Latin letters is read whole. A line's every short
// stretch asks, most of them no label.
bool may_name_person_or_office(QStringView label)
{
    if (label.size() < 2 || label.at(0).unicode() < 0x80)
        return !label.isEmpty();
    static const std::array<QStringView, 11> openings { u"фа", u"им", u"от", u"ор", u"пр", u"па", u"де", u"ке", u"ко",
        u"вы", u"на" };
    const QStringView two = label.first(2);
    return std::find(openings.begin(), openings.end(), two) != openings.end();
}

// The label of a line of a person's paper's form that names no value of
// its own, in Russian or in English: the holder's citizenship, sex and
// place of birth, a foreign passport's type and state code.
bool holder_label(QStringView label)
{
    if (const qsizetype slash = label.indexOf(u'/'); slash > 0)
        label = label.first(slash).trimmed();
    static const std::array<QStringView, 12> labels { u"гражданство", u"место рождения", u"пол", u"национальность",
        u"тип", u"код государства", u"citizenship", u"nationality", u"sex", u"place of birth", u"type", u"country code" };
    return std::find(labels.begin(), labels.end(), label) != labels.end();
}

// A paper's series alone in a cell whose next cell holds its number alone,
// after the paper's label in the row («| Свидетельство о рождении | III-МЮ
// | 512345 |», «| ПТС | 77 АБ | 123456 |», «| Военный билет | АК |
// 1234567 |»): a Roman series and two capitals (its numerals in Arabic
// digits too), two digits and two capitals or two, four or two digits, two
// capitals; the number six to ten digits, «№» before them or none.
bool series_before_number(const QString& text, std::pair<qsizetype, qsizetype> series,
    std::pair<qsizetype, qsizetype> number, bool ascii)
{
    static const Compiled series_re(
        QStringLiteral(R"(\G(?:(?:[IVXLCІХ]{1,4}|\d{1,2})[ \t\x{a0}]?[\-–—][ \t\x{a0}]?[А-ЯЁA-Z]{2}|)"
                       R"([IVXLCІХ]{1,4}[ \t\x{a0}][А-ЯЁ]{2}|\d{2}[ \t\x{a0}]?(?:[А-ЯЁ]{2}|\d{2})|\d{4}|\d{2}|)"
                       R"((?!НЕ|ДА|РФ)[А-ЯЁA-Z]{2})(?![\wА-Яа-яЁё\-]))"),
        false);
    static const Compiled number_re(QStringLiteral(R"(\G(?:№[ \t\x{a0}]?)?\d{6,10}(?![\wА-Яа-яЁё\-/.,]))"), false);
    const auto whole = [&text, ascii](const Compiled& re, std::pair<qsizetype, qsizetype> cell) {
        const auto m = re.on(ascii).search(text, cell.first);
        return m && m->start() == cell.first && m->end() == cell.second;
    };
    return series.first < series.second && whole(series_re, series) && whole(number_re, number);
}

// A division code alone: three digits, a hyphen, three digits.
bool division_code_cell(QStringView v)
{
    return v.size() == 7 && v.at(3) == u'-'
        && std::all_of(v.begin(), v.end(), [](QChar c) { return c == u'-' || (c >= u'0' && c <= u'9'); });
}

// A cell that holds no label and no value: empty, a row's number, a rule.
bool filler_cell(QStringView cell)
{
    return std::none_of(cell.begin(), cell.end(), [](QChar c) { return c.isLetter(); })
        && (cell.size() <= 6 || std::none_of(cell.begin(), cell.end(), [](QChar c) { return c.isDigit(); }));
}

// A cell that holds one word of the name part `field` and nothing else:
// letters with a capital first, one hyphenated part at most («КОТОВ»,
// «Анна-Мария»), a word the dictionary lacks or reads as that part, or a
// surname or patronymic by its shape; no common word («Тип», «Описание»).
bool name_cell(QStringView cell, Field field)
{
    const auto letters = [&cell](qsizetype i) {
        const qsizetype from = i;
        while (i < cell.size() && i - from <= 30 && cell.at(i).isLetter())
            ++i;
        return i - from >= 2 && i - from <= 30 && cell.at(from).isUpper() ? i : qsizetype { -1 };
    };
    qsizetype e = letters(0);
    if (e > 0 && e < cell.size() && cell.at(e) == u'-')
        e = letters(e + 1);
    if (e != cell.size())
        return false;
    const QString word = cell.toString();
    if (!known(word))
        return true;
    const NameRoles roles = name_roles(word);
    switch (field) {
    case Field::Surname:
        return roles.contains(NameRoles::Surn) || has_surname_shape(word);
    case Field::GivenName:
        return roles.contains(NameRoles::Name);
    default:
        return roles.contains(NameRoles::Patr) || has_patronymic_shape(word);
    }
}

// The name words of a cell of the name part `field` that holds more than
// one: the part and its Latin spelling after a slash («АНАСТАСИЯ /
// ANASTASIA»), or the part before a bracketed remark («ДАНИЛЕНКО (до 2012
// г.)»). None when a word is no such part.
std::vector<std::pair<qsizetype, qsizetype>> name_cell_parts(const QString& text, qsizetype a, qsizetype b, Field field)
{
    constexpr qsizetype kLongestCell = 80;
    const QStringView v = QStringView(text).mid(a, b - a);
    if (v.size() > kLongestCell)
        return {};
    const auto trimmed = [&text](qsizetype s, qsizetype e) {
        while (s < e && text.at(s).isSpace())
            ++s;
        while (e > s && text.at(e - 1).isSpace())
            --e;
        return std::pair { s, e };
    };
    const auto part = [&](std::pair<qsizetype, qsizetype> p) {
        return p.second > p.first && name_cell(QStringView(text).mid(p.first, p.second - p.first), field);
    };
    if (const qsizetype slash = v.indexOf(u'/'); slash > 0 && v.indexOf(u'/', slash + 1) < 0) {
        const auto left = trimmed(a, a + slash), right = trimmed(a + slash + 1, b);
        if (part(left) && part(right))
            return { left, right };
        return {};
    }
    if (const qsizetype open = v.indexOf(u'('); open > 0 && v.endsWith(u')') && v.at(open - 1).isSpace())
        if (const auto left = trimmed(a, a + open); part(left))
            return { left };
    return {};
}

// A Turkic patronymic alone in its cell: the father's name and its particle
// («Рауф оглы», «БАХОДИР УГЛИ»).
bool turkic_patronymic_cell(QStringView cell)
{
    const qsizetype gap = cell.indexOf(u' ');
    if (gap < 2 || gap > 30 || cell.size() - gap > 6)
        return false;
    const QStringView father = cell.left(gap);
    return father.at(0).isUpper() && std::all_of(father.begin(), father.end(), [](QChar c) { return c.isLetter(); })
        && is_patronymic_particle(cell.mid(gap + 1).toString());
}

// A date in digits or words, its day in quotes too («19» марта 1941), «г.»
// or «года» after it, where the search begins.
const Compiled& cell_date_re()
{
    static const Compiled date(QStringLiteral(R"(\G(?:«\d{1,2}»[ \t\x{a0}]{1,8}+)"
                                              R"((?:января|февраля|марта|апреля|мая|июня|июля|августа|)"
                                              R"(сентября|октября|ноября|декабря)\s{1,8}\d{4}|)")
            + date_fragment() + QStringLiteral(R"()(?:\s{0,3}г(?:ода|\.)?)?)"),
        true);
    return date;
}

// A cell that holds a date alone («05.09.1989», «5 сентября 1989 г.»), or
// with `year` a year alone too («1989», «1989 г.»).
bool date_cell(const QString& text, qsizetype a, qsizetype b, bool ascii, bool year)
{
    static const Compiled bare_year(QStringLiteral(R"(\G\d{4}(?:\s{0,3}г(?:ода|\.)?)?)"), true);
    if (b - a > 40 || a == b || !(text.at(a).isDigit() || text.at(a) == u'«'))
        return false;
    for (const Compiled* re : { &cell_date_re(), &bare_year }) {
        if (re == &bare_year && !year)
            break;
        if (const auto m = re->on(ascii).search(text, a); m && m->end() == b)
            return true;
    }
    return false;
}

// The end of a date that begins at `a` of a cell ending at `b`, the cell's
// end or a comma, a semicolon or a blank after it; else -1.
qsizetype date_end(const QString& text, qsizetype a, qsizetype b, bool ascii)
{
    if (a >= b || !(text.at(a).isDigit() || text.at(a) == u'«'))
        return -1;
    const auto m = cell_date_re().on(ascii).search(text, a);
    if (!m || m->end() > b)
        return -1;
    const qsizetype e = m->end();
    return e == b || text.at(e) == u',' || text.at(e) == u';' || text.at(e) == u' ' ? e : qsizetype { -1 };
}

// The first date in [a, b) that opens a word and ends as date_end wants:
// its start and end, or -1 and -1.
std::pair<qsizetype, qsizetype> first_date_in(const QString& text, qsizetype a, qsizetype b, bool ascii)
{
    for (qsizetype d = a; d < b; ++d)
        if (text.at(d).isDigit() && (d == a || !text.at(d - 1).isLetterOrNumber()))
            if (const qsizetype e = date_end(text, d, b, ascii); e > 0)
                return { d, e };
    return { -1, -1 };
}

// Where the passports' numbers found so far end, each once, in order.
std::vector<qsizetype> passport_ends(const std::vector<Span>& out)
{
    std::vector<qsizetype> ends;
    for (const Span& s : out)
        if (s.category == PASSPORT)
            ends.push_back(s.end);
    std::sort(ends.begin(), ends.end());
    ends.erase(std::unique(ends.begin(), ends.end()), ends.end());
    return ends;
}

// Whether the digits at `d` are a foreign passport's office code of five
// digits after its body's short name («МВД 39001», «УФМС 77810»): the
// office's, no date and no other requisite's number.
bool office_code_at(QStringView t, qsizetype d)
{
    constexpr qsizetype kCode = 5;
    if (d < 4 || d + kCode > t.size() || (d + kCode < t.size() && t.at(d + kCode).isDigit())
        || (t.at(d - 1) != u' ' && t.at(d - 1) != QChar(0xa0)))
        return false;
    for (qsizetype i = d; i < d + kCode; ++i)
        if (!t.at(i).isDigit())
            return false;
    qsizetype w = d - 1;
    while (w > 0 && d - 1 - w < 6 && t.at(w - 1).isUpper())
        --w;
    const QStringView body = t.mid(w, d - 1 - w);
    return body.endsWith(u"МВД") || body.endsWith(u"ФМС") || body.endsWith(u"УВМ") || body.endsWith(u"ОВМ");
}

// Whether `v` holds a digit outside such an office code.
bool digits_but_office_code(QStringView v)
{
    for (qsizetype i = 0; i < v.size(); ++i) {
        if (!v.at(i).isDigit())
            continue;
        if (!office_code_at(v, i))
            return true;
        i += 4;
    }
    return false;
}

// Whether a division code's label begins at `i` of the folded text: «к/п»,
// «к.п.», «код».
bool division_label_at(const QString& folded, qsizetype i)
{
    const QStringView v = QStringView(folded).mid(i, 4);
    return v.startsWith(u"к/п") || v.startsWith(u"к.п") || v.startsWith(u"к. п") || v.startsWith(u"код");
}

// Where a cell's value begins past «выдан» (any form: «выдано»,
// «выданный», «кем выдан», «выд.»), a colon and blanks after it; -1 where no such
// word opens the cell.
qsizetype issue_label_end(const QString& folded, qsizetype a, qsizetype b)
{
    qsizetype i = a;
    if (QStringView(folded).mid(i, 4) == u"кем ")
        i += 4;
    // Its short form too («выд. УМВД России по …»).
    if (QStringView(folded).mid(i, 4) == u"выд.") {
        i += 4;
    } else {
        if (QStringView(folded).mid(i, 5) != u"выдан")
            return -1;
        i += 5;
        while (i < b && i - a < 16 && folded.at(i).isLetter())
            ++i;
        if (i < b && folded.at(i).isLetter())
            return -1;
    }
    while (i < b && (folded.at(i) == u' ' || folded.at(i) == u':' || folded.at(i) == QChar(0xa0)))
        ++i;
    return i;
}

// What opens a passport's office written with no «выдан» before it: an
// office's name or short name («МВД», «ГУ МВД», «Заельцовским РОВД»,
// «Отделом …»).
QString unlabelled_office_opener()
{
    return QStringLiteral(
        R"((?-i:(?:[А-ЯЁ][а-яё]{1,30}?(?:ск|цк)(?:им|ого|ий|ой)[ \t\x{a0}]{1,3}+)?)"
        R"((?:ГУ[ \t\x{a0}]{1,3}+МВД|ТП[ \t\x{a0}]{1,3}+(?:О?УФМС|ОВМ)|МП[ \t\x{a0}]{1,3}+УФМС|МВД|УМВД|ГУМВД|ОМВД|)"
        R"(УВД|ГУВД|ОВД|РОВД|УФМС|ОУФМС|ОФМС|ОВМ|ГУВМ|УВМ|ПВС|ОВИР)(?![\wА-Яа-яЁё])|)"
        R"((?:Отдел|Управлени|Территориальн|Межрайонн)[а-яё]{0,6}+[ \t\x{a0}]))");
}

// Where the value of a form's line from `v` to `w` ends: before the next
// label with its colon on the same line («Кем выдан: ОВД …, Дата выдачи:
// …», «… обл. Дата выдачи: …») or after a comma without one; an office's
// after its date and at its sentence's end, a full stop after a word of four
// letters or more but «Респ» before a capital («… краю. Суд установил …»).
// Each colon reads back a label's length only.
qsizetype form_value_end(const QString& t, const QString& folded, bool ascii, qsizetype v, qsizetype w, bool office)
{
    constexpr qsizetype kLongestLabel = 40;
    for (qsizetype p = v; p < w; ++p) {
        // After a comma: the next label with no colon («…, дата выдачи
        // 21.07.2003»), or the office's date, which closes it («…, 06.02.2013
        // г., гражданство …»).
        if (t.at(p) == u',' || t.at(p) == u';') {
            qsizetype n = p + 1;
            while (n < w && util::is_space(t.at(n).unicode()))
                ++n;
            if (n < w && t.at(n).isLetter()) {
                const Field next = field_of(QStringView(folded).mid(n, std::min(kLongestLabel, w - n)).trimmed());
                if (next == Field::IssueDate || next == Field::Code || next == Field::Office)
                    return p;
            }
            if (office && n < w && (t.at(n).isDigit() || t.at(n) == u'«'))
                if (const auto d = cell_date_re().on(ascii).search(t, n); d && d->end() <= w)
                    return d->end();
        }
        if (t.at(p) == u':') {
            // The longest label ending at the colon, opening at a word.
            for (qsizetype s = std::max(v + 1, p - kLongestLabel); s < p; ++s) {
                if (!t.at(s).isLetter() || t.at(s - 1).isLetterOrNumber() || t.at(s - 1) == u'-')
                    continue;
                if (field_of(QStringView(folded).mid(s, p - s).trimmed()) == Field::None)
                    continue;
                qsizetype e = s;
                while (e > v && (util::is_space(t.at(e - 1).unicode()) || t.at(e - 1) == u',' || t.at(e - 1) == u';'))
                    --e;
                return e;
            }
        }
        if (office && t.at(p) == u'.' && p + 2 < w && t.at(p + 1) == u' ' && t.at(p + 2).isUpper()) {
            qsizetype b = p;
            while (b > v && t.at(b - 1).isLetter())
                --b;
            if (p - b >= 4 && QStringView(folded).mid(b, p - b) != u"респ")
                return p;
        }
    }
    return w;
}

// A character of a form's leader between a label and its value.
bool is_leader_char(QChar c)
{
    return c == u'.' || c == QChar(0x2026) || c == u'_';
}

// Where a leader of three dots or underscores or more (or ellipses) first
// met in [from, to) ends; -1 where none is. The label before it is a label
// only where field_of tells one.
qsizetype leader_end(const QString& t, qsizetype from, qsizetype to)
{
    constexpr qsizetype kLongestLeader = 160;
    for (qsizetype i = from; i < to; ++i) {
        if (!is_leader_char(t.at(i)))
            continue;
        qsizetype e = i;
        while (e < t.size() && e - i < kLongestLeader && is_leader_char(t.at(e)))
            ++e;
        if (e - i >= 3 || (e - i >= 2 && t.at(i) == QChar(0x2026)))
            return e;
        i = e;
    }
    return -1;
}

// A table's title that names the passport its rows give: the passport
// after the label of an identity paper, no digit in it.
// A civil-status certificate's title alone on its line: «Свидетельство о
// рождении», «СВИДЕТЕЛЬСТВО О ЗАКЛЮЧЕНИИ БРАКА», folded.
bool civil_status_title(QStringView title)
{
    if (title.size() > 60 || !title.startsWith(u"свидетельств"))
        return false;
    static const std::array<QStringView, 8> acts { u" о рождении", u" о браке", u" о заключении брака",
        u" о расторжении брака", u" о смерти", u" о перемене имени", u" об установлении отцовства", u" об усыновлении" };
    return std::any_of(acts.begin(), acts.end(), [&title](QStringView a) { return title.contains(a); })
        && std::none_of(title.begin(), title.end(), [](QChar ch) { return ch.isDigit(); });
}

bool passport_title(QStringView title)
{
    if (!title.contains(u"паспорт") || std::any_of(title.begin(), title.end(), [](QChar ch) { return ch.isDigit(); }))
        return false;
    // A thing's passport, a deal's or a project's, is no person's.
    static const std::array<QStringView, 22> things { u"издели", u"объект", u"проект", u"программ", u"бти",
        u"безопасност", u"качеств", u"сделк", u"здани", u"домовладени", u"помещени", u"квартир", u"оборудовани",
        u"прибор", u"товар", u"продукци", u"отход", u"энергетическ", u"животн", u"транспортн", u"техническ",
        u"ветеринарн" };
    if (std::any_of(things.begin(), things.end(), [&title](QStringView w) { return title.contains(w); }))
        return false;
    // The paper after the label's colon or dash names it where it stands:
    // «Документ, удостоверяющий личность: свидетельство о рождении» is none.
    qsizetype sep = title.indexOf(u':');
    qsizetype after = sep + 1;
    for (const QStringView dash : { QStringView(u" — "), QStringView(u" – ") })
        if (const qsizetype d = title.indexOf(dash); d > 0 && (sep < 0 || d < sep)) {
            sep = d;
            after = d + dash.size();
        }
    const QStringView rest = sep > 0 ? title.mid(after).trimmed() : QStringView();
    if (!rest.isEmpty())
        return rest.startsWith(u"паспорт") && field_of(rest.left(60)) == Field::Passport;
    return field_of(title.left(60)) == Field::Passport;
}

// Whether an office's part ending at `end` of the folded text ends in a
// word that needs the next («по», «в», «г.»).
bool ends_in_word_needing_next(const QString& folded, qsizetype end)
{
    qsizetype w = end;
    while (w > 0 && end - w < 12 && (folded.at(w - 1).isLetter() || folded.at(w - 1) == u'.'))
        --w;
    static const std::array<QStringView, 10> words { u"по", u"в", u"во", u"и", u"на", u"при", u"г.", u"гор.",
        u"республике", u"республики" };
    // A whole word: «р-на» ends in no «на».
    const QStringView last = w > 0 && !folded.at(w - 1).isSpace() ? QStringView() : QStringView(folded).mid(w, end - w);
    return std::find(words.begin(), words.end(), last) != words.end();
}

// A line opening as an office's name goes on, matched where it begins.
const Compiled& line_goes_on_re()
{
    static const Compiled re(QStringLiteral(R"(\G(?:)") + office_goes_on() + u')', true);
    return re;
}

void add_table_values(const QString& text, const Folded& f, bool ascii, std::vector<Span>& out)
{
    static const Compiled office_opens(QStringLiteral(R"(\G)") + unlabelled_office_opener(), true);
    const Compiled& line_goes_on = line_goes_on_re();
    // A colon ends a form's label within this many characters of its line.
    constexpr qsizetype kColonReach = 60;
    // The office's name goes on into at most this many rows below its own
    // or its passport's, and in each column for at most the longest office's
    // length.
    constexpr int kOfficeRows = 8;
    constexpr qsizetype kLongestOffice = 200;
    const QString& t = text;
    const auto folded
        = [&f](std::pair<qsizetype, qsizetype> c) { return QStringView(f.folded).mid(c.first, c.second - c.first); };
    bool passport = false; // a passport's label or heading in the rows read
    // The fields of the heading's columns in force.
    std::vector<std::pair<std::size_t, Field>> columns;
    std::size_t heading_cells = 0;
    // Where the heading's cells begin on their line, for a heading set by blanks.
    std::vector<qsizetype> heading_starts;
    // The office's row above, whose cells may go on in the next rows.
    std::size_t office_label = 0, office_cells = 0;
    int office_rows = kOfficeRows;
    std::vector<char> office_open; // by cell of that row: its office goes on
    std::vector<qsizetype> office_length; // by cell: of its office taken so far
    std::vector<qsizetype> office_end; // by cell: where its office's part above ends
    // The office goes on below a passport's number found in a row of no
    // label, not below a label.
    bool office_by_number = false;
    // That office begins below the number's cell, its date closing the cell:
    // it goes on in rows whose label's cells are empty only, its first part
    // opening as an office's name.
    bool office_below = false;
    // Or it opens the cell below the number's, its comma closing that cell:
    // there too the first part opens as an office's name, in a row that
    // opens no item of its own.
    bool office_named_below = false;
    // The ends of the passports' numbers found, in order.
    std::vector<qsizetype> numbers;
    for (const Span& s : out)
        if (s.category == PASSPORT)
            numbers.push_back(s.end);
    std::sort(numbers.begin(), numbers.end());
    int kind = TableRow::None; // of the rows read; -1 for a form's lines
    int paper = 0; // the paper_kind_of whose series and number the rows give
    int heading_paper = 0; // the paper the heading in force or its title names
    // The line above the one at `line`, a blank line passed over, where it
    // is short and no table's row: a table's title. Empty where none.
    // A state's name on a line of its own over a foreign paper's fields
    // («ПАСПОРТ⏎РЕСПУБЛИКА АРМЕНИЯ⏎Номер документа: …»): the paper's title
    // is the line above it.
    const auto state_line = [](QStringView v) {
        if (v.size() > 40)
            return false;
        const QString l = v.toString().toLower();
        return l.startsWith(u"республика ") || l.endsWith(u" республика") || l == u"украина" || l == u"грузия"
            || l == u"российская федерация";
    };
    const auto title_above = [&t, &state_line](qsizetype line) {
        constexpr qsizetype kLongestTitle = 80;
        qsizetype end = line - 1; // the line break before `line`
        for (int blank = 0, state = 0; end > 0 && blank < 2 + state; ++blank) {
            qsizetype from = t.lastIndexOf(u'\n', end - 1) + 1;
            if (end - from > kLongestTitle)
                return std::pair<qsizetype, qsizetype> { line, line };
            const QStringView v = QStringView(t).mid(from, end - from).trimmed();
            if (!v.isEmpty() && state == 0 && state_line(v)) {
                state = 1;
                blank = -1; // the title right above the state's line, or one blank line above
            } else if (!v.isEmpty()) {
                return v.contains(u'|') ? std::pair<qsizetype, qsizetype> { line, line }
                                        : std::pair<qsizetype, qsizetype> { from, end };
            }
            end = from - 1;
        }
        return std::pair<qsizetype, qsizetype> { line, line };
    };
    const auto take = [&](Field field, std::pair<qsizetype, qsizetype> cell) {
        const auto [a, b] = cell;
        const QStringView v = QStringView(t).mid(a, b - a);
        if (a == b)
            return;
        switch (field) {
        case Field::Surname:
        case Field::GivenName:
        case Field::Patronymic:
            if (name_cell(v, field) || (field == Field::Patronymic && turkic_patronymic_cell(v)))
                out.push_back(Span { a, b, PERSON, v.toString(), QStringLiteral("regex:27") });
            else
                for (const auto& [pa, pb] : name_cell_parts(t, a, b, field))
                    out.push_back(Span { pa, pb, PERSON, t.mid(pa, pb - pa), QStringLiteral("regex:27") });
            break;
        case Field::Birth:
            if (date_cell(t, a, b, ascii, true))
                out.push_back(Span { a, b, BIRTHDATE, v.toString(), QStringLiteral("regex:30") });
            break;
        case Field::Office:
            // A column headed «Выдан» may hold the date of issue alone.
            if ((passport || paper == 1) && t.at(a).isDigit() && date_cell(t, a, b, ascii, false)) {
                out.push_back(Span { a, b, MANUAL, v.toString(), QStringLiteral("regex:12") });
                break;
            }
            // Or a foreign authority's code alone («Орган, выдавший
            // документ: 011»).
            if ((passport || paper == 1) && b - a <= kLongestOffice
                && (std::any_of(v.begin(), v.end(), [](QChar c) { return c.isLetter(); })
                    || (v.size() >= 3 && v.size() <= 5
                        && std::all_of(v.begin(), v.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))))
                out.push_back(Span { a, b, MANUAL, v.toString(), QStringLiteral("regex:12") });
            break;
        case Field::IssueDate: {
            if (!passport && paper != 1)
                break;
            if (date_cell(t, a, b, ascii, false)) {
                out.push_back(Span { a, b, MANUAL, v.toString(), QStringLiteral("regex:12") });
                break;
            }
            // The date and the division code in one cell after their joint
            // label («Дата выдачи, код | 10.12.2012, 590-019 |», «… / код
            // подр. | 30.05.2022 / 610-021 |»).
            if (b - a < 16 || !division_code_cell(QStringView(t).mid(b - 7, 7)))
                break;
            qsizetype de = b - 7;
            while (de > a
                && (t.at(de - 1) == u',' || t.at(de - 1) == u';' || t.at(de - 1) == u'/'
                    || util::is_space(t.at(de - 1).unicode())))
                --de;
            if (de < b - 7 && date_cell(t, a, de, ascii, false)) {
                out.push_back(Span { a, de, MANUAL, t.mid(a, de - a), QStringLiteral("regex:12") });
                out.push_back(Span { b - 7, b, DIVISION, t.mid(b - 7, 7), QStringLiteral("regex:14") });
            }
            break;
        }
        case Field::Code:
            // Under its label also its six digits with no hyphen.
            if (division_code_cell(v)
                || (v.size() == 6 && std::all_of(v.begin(), v.end(), [](QChar c) { return c >= u'0' && c <= u'9'; })))
                out.push_back(Span { a, b, DIVISION, v.toString(), QStringLiteral("regex:14") });
            break;
        case Field::VehiclePaper: {
            // Its number's own shapes only: fifteen digits (an electronic
            // passport), or a region's two digits, two capitals or two
            // digits and six digits («52 НК 804172», «52 31 № 560418»),
            // what its cell names after a comma apart («…, VIN»).
            qsizetype vb = b;
            for (qsizetype i = a; i < b; ++i)
                if (t.at(i) == u',' || t.at(i) == u';') {
                    vb = i;
                    break;
                }
            while (vb > a && util::is_space(t.at(vb - 1).unicode()))
                --vb;
            QString n;
            for (const QChar c : QStringView(t).mid(a, vb - a))
                if (c != u' ' && c != QChar(0xa0) && c != u'№')
                    n += c;
            const auto digit = [&n](qsizetype i) { return n.at(i) >= u'0' && n.at(i) <= u'9'; };
            bool ok = n.size() == 15 || n.size() == 10;
            for (qsizetype i = 0; ok && i < n.size(); ++i)
                ok = digit(i) || (n.size() == 10 && (i == 2 || i == 3) && n.at(i) >= u'А' && n.at(i) <= u'Я');
            if (ok && vb - a <= 24)
                out.push_back(Span { a, vb, MANUAL, t.mid(a, vb - a), QStringLiteral("regex:23") });
            break;
        }
        case Field::Paper:
        case Field::Member: {
            // A number alone in its cell: digits, capitals, blanks, «№»,
            // hyphens and slashes, four digits at least, or any after «№»,
            // which stays in clear («№ 112»), or a member's book's of any
            // length.
            qsizetype d = a;
            // The paper's own word before it, in a column of several papers
            // («св-во ТК-ОМВ 041275», «диплом ДВМ 0412736»).
            for (const QStringView word : { u"св-во ", u"свид-во ", u"свидетельство ", u"удостоверение ", u"диплом ",
                     u"сертификат " })
                if (QStringView(f.folded).mid(a, b - a).startsWith(word)) {
                    for (d += word.size(); d < b && (t.at(d) == u' ' || t.at(d) == QChar(0xa0));)
                        ++d;
                    break;
                }
            const bool numbered = d < b && t.at(d) == u'№';
            if (numbered)
                for (++d; d < b && (t.at(d) == u' ' || t.at(d) == QChar(0xa0));)
                    ++d;
            // Its date after «от» in the cell stays in clear («№ 7021438 от
            // 11.06.2021»).
            qsizetype nb = b;
            if (const qsizetype from = QStringView(f.folded).mid(d, b - d).indexOf(u" от "); from > 0
                && date_cell(t, d + from + 4, b, ascii, false))
                nb = d + from;
            const QStringView n = QStringView(t).mid(d, nb - d);
            const auto digits = std::count_if(n.begin(), n.end(), [](QChar c) { return c.isDigit(); });
            const bool short_ok = (numbered || field == Field::Member) && digits > 0 && n.front().isDigit();
            // Nor another requisite under its own label («УИД 77RS0001-…»).
            static const std::array<QStringView, 9> requisites { u"УИД ", u"ИНН ", u"ОГРН ", u"ОГРНИП ", u"КПП ",
                u"БИК ", u"ОКПО ", u"ОКТМО ", u"СНИЛС " };
            if (std::any_of(requisites.begin(), requisites.end(), [&n](QStringView r) { return n.startsWith(r); }))
                break;
            // Nor a sum in groups of three («12 500», «1 250 000») or a year
            // alone («2024») in the row of a paper's name.
            const auto sum = [&n] {
                qsizetype i = 0;
                while (i < n.size() && i < 3 && n.at(i).isDigit())
                    ++i;
                if (i == 0)
                    return false;
                bool groups = false;
                while (i + 4 <= n.size() && (n.at(i) == u' ' || n.at(i) == QChar(0xa0)) && n.at(i + 1).isDigit()
                    && n.at(i + 2).isDigit() && n.at(i + 3).isDigit()) {
                    i += 4;
                    groups = true;
                }
                return groups && i == n.size();
            };
            const bool year = n.size() == 4 && (n.startsWith(u"19") || n.startsWith(u"20")) && digits == 4;
            // (twelve digits and more are a number, «910 263 548 173»).
            if ((digits < 12 && sum()) || year)
                break;
            if (nb - a <= 30 && (digits >= 4 || short_ok) && std::all_of(n.begin(), n.end(), [](QChar c) {
                    return c.isDigit() || c.isUpper() || c == u' ' || c == u'№' || c == u'-' || c == u'/';
                }))
                out.push_back(Span { d, nb, MANUAL, n.toString(), QStringLiteral("regex:23") });
            break;
        }
        case Field::Series: {
            // A series or number alone: digits, capitals, blanks, «№» and
            // hyphens, two digits at least or a Roman series (its numerals
            // also in Arabic digits, «1-МЮ»); or both, a slash between them
            // under «Серия/номер» («50 19 / 406281»).
            const auto digits = std::count_if(v.begin(), v.end(), [](QChar c) { return c.isDigit(); });
            const qsizetype dash = v.indexOf(u'-');
            const bool roman = dash >= 1 && dash <= 4 && v.size() == dash + 3
                && (std::all_of(v.begin(), v.begin() + dash, [](QChar c) { return util::one_of(c, u"IVXLCІХ"); })
                    || (dash == 1 && v.at(0).isDigit()))
                && v.at(dash + 1).isUpper() && v.at(dash + 2).isUpper();
            // Another paper's series of capitals alone, a work-record
            // book's with its Roman part, a civil registry's with a dash or
            // a blank for its hyphen («АК», «ХХХ», «ТК-IV», «XIX–РО», «VI
            // ЛБ»).
            // A gun licence's two capitals and a small letter («ЛОа»).
            const bool licence = paper == 2 && v.size() == 3 && v.at(0).isUpper() && v.at(1).isUpper()
                && v.at(2).isLower();
            const bool capitals = paper == 2 && v.size() <= 10 && !v.isEmpty() && v.at(0).isUpper()
                && std::all_of(v.begin(), v.end(),
                    [](QChar c) { return c.isUpper() || c == u'-' || c == u'–' || c == u'—' || c == u' '; })
                && v.count(u'-') + v.count(u'–') + v.count(u'—') <= 1 && v.count(u' ') <= 2 && v != u"НЕТ" && v != u"НЕ"
                && v != u"ДА";
            if (paper != 0 && b - a <= 20 && (digits >= 2 || roman || capitals || licence)
                && (licence || std::all_of(v.begin(), v.end(), [](QChar c) {
                       return c.isDigit() || c.isUpper() || c == u' ' || c == u'№' || c == u'-' || c == u'/'
                           || c == u'–' || c == u'—';
                   })))
                out.push_back(paper == 1 ? Span { a, b, PASSPORT, v.toString(), QStringLiteral("regex:12") }
                                         : Span { a, b, MANUAL, v.toString(), QStringLiteral("regex:23") });
            break;
        }
        case Field::Stay:
            // The number of the certificate of the stay's registration in its
            // cell («св-во № 1461 от 19.02.2024»), named by a word of its own:
            // an address there keeps its plot's number («обл. Свердловская,
            // …, участок № 127»).
            if (const qsizetype no = v.indexOf(u'№'); no > 0 && certificate_before(QStringView(f.folded).mid(a, no))) {
                qsizetype d = a + no + 1;
                while (d < b && (t.at(d) == u' ' || t.at(d) == QChar(0xa0)))
                    ++d;
                qsizetype e = d;
                while (e < b && e - d < 16 && (t.at(e).isDigit() || ((t.at(e) == u'-' || t.at(e) == u'/') && e > d)))
                    ++e;
                while (e > d && !t.at(e - 1).isDigit())
                    --e;
                if (e > d && (e == b || !t.at(e).isLetterOrNumber()))
                    out.push_back(Span { d, e, MANUAL, t.mid(d, e - d), QStringLiteral("regex:23") });
            }
            break;
        default:
            break;
        }
    };
    // A cell's part of a passport's issue, past its «выдан»: the office, its
    // date closing it, or the date first and the office after it; the
    // division code after the date is its own detector's. A part of one
    // word («Татарстан», «России») is left: hidden, it would be hidden
    // wherever the text names the place again. Whether the office goes on in
    // the next row.
    // `city`: the office's part above ends on a city's mark («… р-не г.»),
    // so the city's name may stand alone in this cell («| Перми |»).
    const auto take_issue = [&](std::pair<qsizetype, qsizetype> cell, bool city) {
        auto [a, b] = cell;
        if (a == b)
            return true;
        if (b - a > kLongestOffice)
            return false;
        // A word alone is the office's only where it is its place's word
        // after the adjective above («| ГУ МВД России по Ростовской |⏎|  |
        // области |»).
        static const std::array<QStringView, 8> place_words { u"област", u"обл.", u"кра", u"район", u"округ",
            u"республик", u"р-н", u"р-на" };
        const auto push = [&](qsizetype s, qsizetype e, bool date) {
            while (e > s && (t.at(e - 1) == u' ' || t.at(e - 1) == u',' || t.at(e - 1) == u';'))
                --e;
            const QStringView word = QStringView(f.folded).mid(s, e - s);
            if (e - s >= 2 && std::any_of(t.begin() + s, t.begin() + e, [](QChar c) { return c.isLetterOrNumber(); })
                && (date || word.contains(u' ')
                    || (e - s <= 12 && std::any_of(place_words.begin(), place_words.end(),
                                           [&word](QStringView w) { return word.startsWith(w); }))
                    || (city && t.at(s).isUpper())))
                out.push_back(Span { s, e, MANUAL, t.mid(s, e - s), QStringLiteral("regex:12") });
        };
        const auto letters_after = [&](qsizetype i) {
            while (i < b && (t.at(i) == u' ' || t.at(i) == u',' || t.at(i) == u';'))
                ++i;
            return i < b && t.at(i).isLetter() && !division_label_at(f.folded, i) ? i : qsizetype { -1 };
        };
        // The division code under its word after the date in the cell
        // («| | 28.11.2008, код 522-012 |»).
        // Or alone closing the cell («| | 16.09.2020 500-118 |»).
        const auto code_after = [&](qsizetype e) {
            qsizetype i = e;
            while (i < b && (t.at(i) == u' ' || t.at(i) == u',' || t.at(i) == u';'))
                ++i;
            qsizetype ce = b;
            while (ce > i && util::is_space(t.at(ce - 1).unicode()))
                --ce;
            if (i < ce && division_code_cell(QStringView(t).mid(i, ce - i))) {
                out.push_back(Span { i, ce, DIVISION, t.mid(i, ce - i), QStringLiteral("regex:14") });
                return;
            }
            if (i >= b || !division_label_at(f.folded, i))
                return;
            if (const auto code = bare_division_code_re().on(ascii).search(text, e);
                code && code->end(QStringLiteral("v")) <= b) {
                push_division_code(t, *code, out);
            }
        };
        if (const qsizetype e = date_end(t, a, b, ascii); e > 0) {
            push(a, e, true);
            code_after(e);
            // The office after its own label is any word («кем выдан 005»);
            // the expiry after it stays in clear.
            qsizetype o = e;
            while (o < b && (t.at(o) == u' ' || t.at(o) == u',' || t.at(o) == u';'))
                ++o;
            const qsizetype labelled = issue_label_end(f.folded, o, b);
            if (labelled < 0)
                o = letters_after(e);
            else
                o = labelled;
            // A foreign passport's expiry after it is no office («|
            // 11.02.2022, до 11.02.2032 |»).
            if (o >= 0 && o + 3 < b && QStringView(f.folded).mid(o, 3) == u"до " && t.at(o + 3).isDigit())
                o = -1;
            if (o >= 0 && o < b) {
                qsizetype oe = b;
                for (const QStringView end : { QStringView(u"действител"), QStringView(u"срок действия") })
                    if (const qsizetype at = QStringView(f.folded).mid(o, oe - o).indexOf(end); at >= 0)
                        oe = o + at;
                push(o, oe, labelled >= 0);
            }
            return false;
        }
        for (qsizetype d = a + 1; d < b; ++d) {
            if (!t.at(d).isDigit() || t.at(d - 1).isLetterOrNumber())
                continue;
            const qsizetype e = date_end(t, d, b, ascii);
            if (e < 0)
                continue;
            push(a, d, false);
            push(d, e, true);
            code_after(e);
            return false;
        }
        push(a, b, false);
        return true;
    };
    // A cell below an office that opens with another requisite, no part of
    // the office: a division code's label, a short label of capitals before
    // its digits («ИНН 645391827604», «СНИЛС 112-233-445 95») or a label
    // before its colon («тел.: …», «адрес: …»).
    const auto requisite_opens = [&](std::pair<qsizetype, qsizetype> cell) {
        const auto [a, b] = cell;
        if (division_label_at(f.folded, a))
            return true;
        qsizetype i = a;
        while (i < b && i - a < 30 && (t.at(i).isLetter() || t.at(i) == u'.'))
            ++i;
        if (i < b && t.at(i) == u':')
            return true;
        const bool capitals
            = i - a >= 2 && std::all_of(t.begin() + a, t.begin() + i, [](QChar c) { return c.isUpper(); });
        while (i < b && (t.at(i) == u' ' || t.at(i) == QChar(0xa0)))
            ++i;
        return capitals && i < b && t.at(i).isDigit() && !office_code_at(t, i);
    };
    // Whether a cell goes on with the office whose part above ends at `end`:
    // that part ends in a word that needs the next («по», «в», «г.»), or the
    // cell opens with a capital, a date, a place's word or a preposition
    // («Самарской обл.», «г. Самары», «в Кировском р-не», «области»); not
    // with other words («примечаний нет»).
    const auto needs_next = [&](qsizetype end) { return ends_in_word_needing_next(f.folded, end); };
    const auto goes_on = [&](qsizetype end, std::pair<qsizetype, qsizetype> cell) {
        const auto [a, b] = cell;
        if (needs_next(end))
            return true;
        if (t.at(a).isUpper() || t.at(a).isDigit() || t.at(a) == u'«')
            return true;
        // An office's place word goes on after its adjective above
        // («Тверского | района г. Москвы |»).
        static const std::array<QStringView, 19> opens { u"г.", u"гор.", u"обл.", u"р-н", u"р-на", u"р-не", u"по ",
            u"в ", u"во ", u"на ", u"при ", u"и ", u"район", u"област", u"округ", u"края", u"краю", u"крае",
            u"республик" };
        const QStringView v = QStringView(f.folded).mid(a, b - a);
        return std::any_of(opens.begin(), opens.end(), [&v](QStringView o) { return v.startsWith(o); });
    };
    // Whether the office's part ending at `end` ends on a city's mark
    // («г.», «гор.», «города») as a word of its own.
    const auto city_mark_before = [&](qsizetype end) {
        qsizetype w = end;
        while (w > 0 && end - w < 8 && (f.folded.at(w - 1).isLetter() || f.folded.at(w - 1) == u'.'))
            --w;
        const QStringView last = QStringView(f.folded).mid(w, end - w);
        return (w == 0 || f.folded.at(w - 1).isSpace()) && (last == u"г." || last == u"гор." || last == u"города");
    };
    // A passport's series alone at its cell's end, found by its detector
    // («| паспорт серия 9204 |», «| паспорт сер. 9204 № |»), and its number
    // in the same column of the row below, «номер» or «№» before it or none
    // («| номер 521847 |»), the date of issue after a comma («| № 521847,
    // выд. 12.03.2014 |»).
    std::size_t series_cell = 0, series_cells = 0; // the column of a series in the row above, of so many
    const auto series_alone = [&](std::pair<qsizetype, qsizetype> cell) {
        auto [a, b] = cell;
        if (b > a && t.at(b - 1) == u'№') {
            --b;
            while (b > a && (t.at(b - 1) == u' ' || t.at(b - 1) == QChar(0xa0)))
                --b;
        }
        if (!std::binary_search(numbers.begin(), numbers.end(), b))
            return false;
        qsizetype i = b;
        int digits = 0;
        while (i > a && digits <= 4 && (t.at(i - 1).isDigit() || (t.at(i - 1) == u' ' && digits == 2))) {
            digits += t.at(i - 1).isDigit();
            --i;
        }
        return digits == 4 && i > a && !t.at(i - 1).isLetterOrNumber()
            && (folded(cell).contains(u"сер") || folded(cell).contains(u"паспорт"));
    };
    const auto take_number_below = [&](std::pair<qsizetype, qsizetype> cell) {
        auto [a, b] = cell;
        const QStringView c = folded(cell);
        for (const QStringView w : { QStringView(u"номер"), QStringView(u"№") })
            if (c.startsWith(w)) {
                a += w.size();
                break;
            }
        while (a < b && (t.at(a) == u' ' || t.at(a) == QChar(0xa0)))
            ++a;
        const qsizetype cell_end = b;
        if (b - a > 6 && t.at(a + 6) == u',')
            b = a + 6;
        if (b - a != 6 || !std::all_of(t.begin() + a, t.begin() + b, [](QChar ch) { return ch.isDigit(); }))
            return;
        out.push_back(Span { a, b, PASSPORT, t.mid(a, b - a), QStringLiteral("regex:12") });
        // Its date of issue after the comma, under «выд.» or «выдан».
        qsizetype d = b + 1;
        const auto blanks = [&] {
            while (d < cell_end && (t.at(d) == u' ' || t.at(d) == QChar(0xa0)))
                ++d;
        };
        blanks();
        for (const QStringView w : { QStringView(u"выдан"), QStringView(u"выд.") })
            if (QStringView(f.folded).mid(d, w.size()) == w) {
                d += w.size();
                break;
            }
        blanks();
        if (d < cell_end && date_cell(t, d, cell_end, ascii, false))
            out.push_back(Span { d, cell_end, MANUAL, t.mid(d, cell_end - d), QStringLiteral("regex:12") });
    };
    // In a table set by blanks, where the office taken in the row above
    // begins from its line's start (-1 for none) and ends, its length so
    // far and the lines it went on below.
    qsizetype blank_office_column = -1, blank_office_end = 0, blank_office_length = 0;
    int blank_office_lines = 0;
    // A person's paper named at the end of a cell, its number wrapped into
    // the same column of the row below («| AD 0916654, патент |⏎| | 50 №
    // 2514082971 |»): by cell of the row above, 1 where it ends so, 2 where
    // that paper is a patent, a worker's only with its series' two digits.
    std::vector<char> paper_above;
    const auto ends_in_paper = [&](std::pair<qsizetype, qsizetype> cell) -> char {
        QStringView c = folded(cell);
        const qsizetype comma = std::max(c.lastIndexOf(u','), c.lastIndexOf(u';'));
        c = c.mid(comma + 1).trimmed();
        if (c.isEmpty() || c.size() > 40 || c.contains(u"паспорт")
            || std::any_of(c.begin(), c.end(), [](QChar ch) { return ch.isDigit(); }))
            return 0;
        if (c.startsWith(u"патент"))
            return 2;
        static const std::array<QStringView, 5> workers { u"вид на ж", u"разрешение на работу",
            u"разрешение на временное", u"рвп", u"внж" };
        return personal_paper_label(c)
                || std::any_of(workers.begin(), workers.end(), [&c](QStringView w) { return c.startsWith(w); })
            ? 1
            : 0;
    };
    // Its number opening the cell below, up to a comma: six digits or more.
    const auto take_paper_below = [&](std::pair<qsizetype, qsizetype> cell, char paper) {
        const auto [a, b] = cell;
        qsizetype e = a;
        while (e < b && t.at(e) != u',' && t.at(e) != u';')
            ++e;
        while (e > a && t.at(e - 1).isSpace())
            --e;
        const bool series = e - a > 3 && t.at(a).isDigit() && t.at(a + 1).isDigit()
            && (t.at(a + 2) == u' ' || t.at(a + 2) == u'№');
        if ((paper == 1 || series)
            && std::count_if(t.begin() + a, t.begin() + e, [](QChar ch) { return ch.isDigit(); }) >= 6)
            take(Field::Paper, { a, e });
    };
    // A passport's requisites on a form's blanks with their labels in
    // brackets on the line under them («__46 09__  __731552__⏎ (серия)
    // (номер)»), the passport named on the values' line or the one above.
    const auto under_labels = [&](qsizetype line, qsizetype end) {
        constexpr std::size_t kMostLabels = 8;
        const std::vector<BracketLabel> labels = bracket_labels(t, line, end, kMostLabels);
        if (labels.empty() || line < 2)
            return;
        const qsizetype above = t.lastIndexOf(u'\n', line - 2) + 1;
        const qsizetype title = above >= 2 ? t.lastIndexOf(u'\n', above - 2) + 1 : above;
        const QStringView named = QStringView(f.folded).mid(title, line - title);
        if (!named.contains(u"паспорт") && !named.contains(u"удостоверяющ"))
            return;
        bool took = false;
        for (const BlankValue& v : blank_values(t, above, line - 1, kMostLabels)) {
            const BracketLabel* l = label_under(labels, v);
            if (!l || v.end <= v.start)
                continue;
            took = true;
            switch (field_of(QStringView(f.folded).mid(l->start, l->end - l->start).trimmed())) {
            case Field::Series:
                out.push_back(Span { v.start, v.end, PASSPORT, t.mid(v.start, v.end - v.start), QStringLiteral("regex:12") });
                break;
            case Field::IssueDate:
            case Field::Office:
                out.push_back(Span { v.start, v.end, MANUAL, t.mid(v.start, v.end - v.start), QStringLiteral("regex:12") });
                break;
            case Field::Code:
                out.push_back(Span { v.start, v.end, DIVISION, t.mid(v.start, v.end - v.start), QStringLiteral("regex:14") });
                break;
            default:
                break;
            }
        }
        // The office after «выдан» opening the line under the labels
        // («ВЫДАН ОВД …»), up to the next label or the line's end.
        if (!took || end >= t.size())
            return;
        qsizetype o = end + 1;
        qsizetype e = t.indexOf(u'\n', o);
        if (e < 0)
            e = t.size();
        while (o < e && (t.at(o) == u' ' || t.at(o) == u'\t'))
            ++o;
        if (o = issue_label_end(f.folded, o, e); o < 0 || o >= e || !t.at(o).isLetter())
            return;
        e = form_value_end(t, f.folded, ascii, o, e, true);
        while (e > o && (t.at(e - 1).isSpace() || t.at(e - 1) == u'_' || t.at(e - 1) == u','))
            --e;
        if (e - o >= 4)
            out.push_back(Span { o, e, MANUAL, t.mid(o, e - o), QStringLiteral("regex:12") });
    };
    TableRow row;
    for (qsizetype line = 0; line < t.size(); line = row.next) {
        int row_kind = read_row(t, line, row);
        if (qsizetype first = line; line > 0) {
            while (first < row.next - 1 && (t.at(first) == u' ' || t.at(first) == u'\t'))
                ++first;
            if (first < t.size() && t.at(first) == u'(')
                under_labels(line, std::min(row.next - 1, t.size()));
        }
        if (row_kind != TableRow::Bars && row_kind != TableRow::Tabs)
            paper_above.clear();
        else {
            if (paper_above.size() == row.cells.size())
                for (std::size_t k = 0; k < row.cells.size(); ++k)
                    if (paper_above[k])
                        take_paper_below(row.cells[k], paper_above[k]);
            paper_above.assign(row.cells.size(), 0);
            for (std::size_t k = 0; k < row.cells.size(); ++k)
                paper_above[k] = ends_in_paper(row.cells[k]);
        }
        // A rule closes the cells of a number's row above it.
        if (row_kind == TableRow::Rule) {
            if (office_by_number)
                office_rows = kOfficeRows;
            continue;
        }
        // A line of a table set by blanks holding text under the office
        // taken in the row above, indented to its column, alone or beside
        // fewer cells than the heading's (a name going on too): the office
        // going on, the table's rows after it («1  Котов И.И.  4510 123456  ТП
        // УФМС России по  12.03.2010⏎                        Пермскому краю»).
        if (const qsizetype column = std::exchange(blank_office_column, -1); column > 0
            && blank_office_lines < kOfficeRows
            && (row_kind == TableRow::None || (row_kind == TableRow::Blanks && row.cells.size() != heading_cells))) {
            qsizetype a = line, b = std::min(row.next - 1, t.size());
            if (row_kind == TableRow::None) {
                while (a < b && (t.at(a) == u' ' || t.at(a) == QChar(0xa0)))
                    ++a;
                while (b > a && util::is_space(t.at(b - 1).unicode()))
                    --b;
            } else {
                const auto cell = std::find_if(row.cells.begin(), row.cells.end(),
                    [&](const auto& c) { return std::abs(c.first - line - column) <= 1; });
                a = cell == row.cells.end() ? -1 : cell->first;
                b = cell == row.cells.end() ? -1 : cell->second;
            }
            if (a >= 0 && std::abs(a - line - column) <= 1 && b > a && blank_office_length + (b - a) <= kLongestOffice
                && t.at(a).isLetter() && !QStringView(t).mid(a, b - a).contains(u':')
                && goes_on(blank_office_end, { a, b })) {
                out.push_back(Span { a, b, MANUAL, t.mid(a, b - a), QStringLiteral("regex:12") });
                blank_office_column = column;
                blank_office_end = b;
                blank_office_length += b - a;
                ++blank_office_lines;
                continue;
            }
        }
        bool value_below = false; // a form's label alone on its line, its value on the next
        if (row_kind == TableRow::None) {
            // A form's line: a label, its colon and the value («Кем выдан: …»).
            qsizetype from = line;
            while (from < row.next - 1 && (t.at(from) == u' ' || t.at(from) == u'\t'))
                ++from;
            const qsizetype end = row.next - 1 - (row.next - 1 > line && t.at(row.next - 2) == u'\r');
            qsizetype colon = QStringView(t).mid(from, std::min(kColonReach, end - from)).indexOf(u':');
            // Or a leader of dots between the label and its value, as a
            // printed form has them («Дата рождения ........ 22.11.1954»),
            // before any colon of the value.
            const qsizetype leader = leader_end(t, from, colon >= 0 ? from + colon : std::min(from + kColonReach, end));
            qsizetype label_end = from + colon;
            if (leader > 0) {
                label_end = leader;
                while (label_end > from && is_leader_char(t.at(label_end - 1)))
                    --label_end;
                while (label_end > from && (t.at(label_end - 1) == u' ' || t.at(label_end - 1) == u'\t'))
                    --label_end;
                colon = label_end - from;
            }
            Field field = colon > 0 ? field_of(QStringView(f.folded).mid(from, colon).trimmed()) : Field::None;
            if (field == Field::None && colon > 0 && holder_label(QStringView(f.folded).mid(from, colon).trimmed()))
                field = Field::Holder;
            // A name part's or the passport's office's label alone on its
            // line with no colon, its value on the next line alone
            // («Фамилия⏎Горбунов», «Кем выдан⏎ОВД …»).
            constexpr qsizetype kLongestBareLabel = 20;
            if (colon < 0 && leader < 0 && end - from <= kLongestBareLabel) {
                const QStringView bare_label = QStringView(f.folded).mid(from, end - from).trimmed();
                const Field bare = may_name_person_or_office(bare_label) ? field_of(bare_label) : Field::None;
                if (bare == Field::Surname || bare == Field::GivenName || bare == Field::Patronymic
                    || bare == Field::Office) {
                    field = bare;
                    colon = end - from;
                }
            }
            if (field != Field::None) {
                row_kind = -1;
                qsizetype v = leader > 0 ? leader : std::min(end, from + colon + 1);
                while (v < end && (t.at(v) == u' ' || t.at(v) == u'\t'))
                    ++v;
                // A leader may end in the colon («Фамилия .......: …»).
                if (leader > 0 && v < end && t.at(v) == u':')
                    for (++v; v < end && (t.at(v) == u' ' || t.at(v) == u'\t');)
                        ++v;
                qsizetype w = end;
                // A passport's requisite under its label, on the next line
                // alone («Дата выдачи:⏎18.07.2016»).
                const bool requisite = field == Field::Office || field == Field::IssueDate || field == Field::Series
                    || field == Field::Code || field == Field::Surname || field == Field::GivenName
                    || field == Field::Patronymic;
                // The line from `at` without its leading blanks and its
                // carriage return, and where the line after it starts.
                struct LineAt {
                    qsizetype start, end, next;
                };
                const auto line_at = [&t](qsizetype at) {
                    while (at < t.size() && (t.at(at) == u' ' || t.at(at) == u'\t'))
                        ++at;
                    qsizetype lf = t.indexOf(u'\n', at);
                    if (lf < 0)
                        lf = t.size();
                    return LineAt { at, lf - (lf > at && t.at(lf - 1) == u'\r'), std::min(t.size(), lf + 1) };
                };
                if (v == end && leader < 0 && requisite && row.next < t.size()) {
                    const auto [nv, next_end, after_next] = line_at(row.next);
                    const qsizetype next_colon
                        = QStringView(t).mid(nv, std::min(kColonReach, next_end - nv)).indexOf(u':');
                    if (nv < next_end && !t.at(nv).isSpace() && t.at(nv) != u'|'
                        && (next_colon <= 0
                            || field_of(QStringView(f.folded).mid(nv, next_colon).trimmed()) == Field::None)) {
                        v = nv;
                        w = next_end;
                        row.next = after_next;
                        value_below = true;
                        // The office goes on over the next lines as an
                        // office's name does («…по Вологодской⏎области в
                        // Октябрьском районе»), no label's line among them.
                        constexpr int kOfficeLines = 3;
                        for (int more = 0; field == Field::Office && more < kOfficeLines && row.next < t.size(); ++more) {
                            const auto [la, line_end, after_line] = line_at(row.next);
                            if (la >= line_end || w - v + (line_end - la) > kLongestOffice
                                || QStringView(t).mid(la, line_end - la).contains(u':') || t.at(la) == u'|'
                                || !(needs_next(w) || line_goes_on.on(ascii).search(t, la)))
                                break;
                            w = line_end;
                            row.next = after_line;
                        }
                    }
                }
                if (field == Field::Office || field == Field::IssueDate)
                    w = form_value_end(t, f.folded, ascii, v, w, field == Field::Office);
                // A form's blank of underscores after a passport's office or
                // date closes it, the next label after it («выдан ____ОВД
                // …____ код подразделения ____…»).
                if (const qsizetype blank = QStringView(t).mid(v, w - v).indexOf(u"__");
                    blank > 0 && (field == Field::Office || field == Field::IssueDate))
                    w = v + blank;
                // A blank's underscores after the value close it too
                // («Дата рождения ____ 03.03.1983 ____»).
                while (w > v && (t.at(w - 1) == u' ' || t.at(w - 1) == u'\t' || (leader > 0 && t.at(w - 1) == u'_')))
                    --w;
                row.cells = { { from, from + colon }, { v, w } };
            }
        }
        // A form's line whose two labels a run of blanks sets apart («Дата
        // выдачи: 07.08.2019      Код подразделения: 540-006») goes on the
        // form's lines above, their passport named there.
        // Or opens the form, the passport's number under its label among
        // them («Тип: P      Номер паспорта: FA 4418270⏎Фамилия: …»).
        int run_kind = row_kind;
        if (row_kind == TableRow::Blanks && !row.cells.empty()) {
            const auto labelled = [&](std::pair<qsizetype, qsizetype> cell, bool holder) {
                const auto [a, b] = cell;
                const qsizetype colon = QStringView(t).mid(a, std::min(kColonReach, b - a)).indexOf(u':');
                if (colon <= 0)
                    return Field::None;
                const QStringView label = QStringView(f.folded).mid(a, colon).trimmed();
                const Field field = field_of(label);
                return field == Field::None && holder && holder_label(label) ? Field::Holder : field;
            };
            if (kind == -1 && labelled(row.cells.front(), true) != Field::None)
                run_kind = -1;
            else if (kind != -1 && labelled(row.cells.front(), true) != Field::None
                && std::any_of(row.cells.begin() + 1, row.cells.end(),
                    [&](const auto& c) { return labelled(c, false) == Field::Passport; }))
                run_kind = -1;
        }
        if (run_kind != kind) {
            passport = false;
            paper = 0;
            columns.clear();
            office_rows = kOfficeRows;
            kind = run_kind;
            // A form's lines under the passport's title («Паспорт гражданина
            // Российской Федерации⏎Серия и номер: …»).
            // Its name's lines between keep it the passport's
            // («Номер документа: …⏎Фамилия: …⏎Дата выдачи: …»).
            if (const QStringView title = folded(title_above(line)); kind == -1 && title.startsWith(u"паспорт")
                && std::none_of(title.begin(), title.end(), [](QChar ch) { return ch.isDigit(); })
                && field_of(title) == Field::Passport) {
                paper = 1;
                passport = true;
            }
            // A form's table under its paper's line, the paper after its
            // label («Документ, удостоверяющий личность: паспорт гражданина
            // Российской Федерации⏎| Серия | 36 15 |»): the passport's.
            else if ((kind == TableRow::Bars || kind == TableRow::Tabs) && passport_title(title)) {
                passport = true;
                paper = 1;
            }
            // Or a civil-status certificate by its title's line alone, a
            // foreign one's translation too («СВИДЕТЕЛЬСТВО О РОЖДЕНИИ⏎|
            // Серия | IV-РЕ | Номер | 185182 |»); a meter's or goods'
            // certificate is none.
            else if ((kind == TableRow::Bars || kind == TableRow::Tabs) && civil_status_title(title))
                paper = 2;
        }
        // A form's office label under the passport's number's row, a line
        // between at most («77 05   308302   27.06.2015⏎Кем выдан⏎Отделом
        // УФМС …»): the office is the passport's.
        if (constexpr qsizetype kNumberReach = 400; kind == -1 && value_below && !passport && row.cells.size() == 2
            && field_of(folded(row.cells.front()).trimmed()) == Field::Office) {
            const auto n = std::lower_bound(numbers.begin(), numbers.end(), line);
            if (n != numbers.begin() && line - *std::prev(n) < kNumberReach
                && QStringView(t).mid(*std::prev(n), line - *std::prev(n)).count(u'\n') <= 2)
                passport = true;
        }
        // The series' row is the one right above.
        if (row_kind != TableRow::Bars && row_kind != TableRow::Tabs)
            series_cells = 0;
        if (row_kind == TableRow::None)
            continue;
        auto& cells = row.cells;
        if (row_kind == TableRow::Bars || row_kind == TableRow::Tabs) {
            if (series_cell < cells.size() && cells.size() == series_cells)
                take_number_below(cells[series_cell]);
            series_cell = cells.size();
            for (std::size_t k = 0; k < cells.size(); ++k)
                if (series_alone(cells[k])) {
                    series_cell = k;
                    series_cells = cells.size();
                }
        }
        std::size_t first = 0;
        while (first < cells.size()
            && filler_cell(QStringView(t).mid(cells[first].first, cells[first].second - cells[first].first)))
            ++first;
        if (first == cells.size())
            continue;
        // A label and its value in one cell, a colon between: «| Фамилия: КОТОВ |».
        if (const auto [a, b] = cells[first]; row_kind != -1) {
            const qsizetype colon = QStringView(t).mid(a, std::min(kColonReach, b - a)).indexOf(u':');
            qsizetype v = a + colon + 1;
            while (v < b && (t.at(v) == u' ' || t.at(v) == QChar(0xa0)))
                ++v;
            if (colon > 0 && v < b && field_of(QStringView(f.folded).mid(a, colon).trimmed()) != Field::None) {
                cells[first] = { a, a + colon };
                cells.insert(cells.begin() + static_cast<std::ptrdiff_t>(first) + 1, { v, b });
            }
        }
        // The row's other cells may hold a name part's label and its value
        // each: «Фамилия: КОТОВ      Имя: ОЛЕГ      Отчество: ИЛЬИЧ».
        if (row_kind != -1)
            for (std::size_t k = first + 2; k < cells.size(); ++k) {
                const auto [a, b] = cells[k];
                const qsizetype colon = QStringView(t).mid(a, std::min(kColonReach, b - a)).indexOf(u':');
                qsizetype v = a + colon + 1;
                while (v < b && (t.at(v) == u' ' || t.at(v) == QChar(0xa0)))
                    ++v;
                if (colon <= 0 || v >= b)
                    continue;
                const Field field = field_of(QStringView(f.folded).mid(a, colon).trimmed());
                if (field == Field::Surname || field == Field::GivenName || field == Field::Patronymic)
                    take(field, { v, b });
            }
        // Or the passport's number, the form's lines below its requisites
        // («Тип: P      Номер паспорта: FA 4418270⏎…⏎Дата выдачи: …»).
        if (row_kind == TableRow::Blanks && run_kind == -1)
            for (std::size_t k = first + 1; k < cells.size(); ++k) {
                const auto [a, b] = cells[k];
                const qsizetype colon = QStringView(t).mid(a, std::min(kColonReach, b - a)).indexOf(u':');
                if (colon > 0 && field_of(QStringView(f.folded).mid(a, colon).trimmed()) == Field::Passport
                    && std::any_of(t.begin() + a + colon, t.begin() + b, [](QChar ch) { return ch.isDigit(); })) {
                    passport = true;
                    paper = 1;
                }
            }
        // A label opening the row, and a value after it: «| 24 | Фамилия | КОТОВ |».
        // A value may name its paper («паспорт 92 09 № 647213»): a cell
        // with a digit is no label.
        const Field label = field_of(folded(cells[first]));
        // Under a heading of series and numbers a row's paper is a value's
        // kind, no label: «| паспорт | 45 12 | 345678 |».
        const bool under_series = cells.size() == heading_cells
            && std::any_of(columns.begin(), columns.end(), [](const auto& c) { return c.second == Field::Series; });
        // A heading that opens with its series and number and has other
        // labels and columns of no field after it («| Серия, номер | Дата
        // выдачи | Категории |») is no label with its values.
        const bool series_heading = label == Field::Series
            && std::none_of(t.begin() + cells[first].first, t.begin() + cells.back().second,
                [](QChar ch) { return ch.isDigit(); })
            && std::count_if(cells.begin() + static_cast<std::ptrdiff_t>(first) + 1, cells.end(),
                   [&](const auto& c) { return field_of(folded(c)) != Field::None; })
                > 0;
        // A row whose count column is headed «№» is a heading, the words
        // after its label other columns' names («| № | Листок
        // нетрудоспособности | Период |»).
        const bool count_heading = first > 0 && folded(cells[first - 1]).trimmed() == u"№";
        if (label != Field::None && !under_series && !series_heading && !count_heading
            && std::any_of(cells.begin() + static_cast<std::ptrdiff_t>(first) + 1, cells.end(), [&](const auto& c) {
                   // A bare «№» heads a number's column, no value.
                   return c.first < c.second
                       && ((field_of(folded(c)) == Field::None && folded(c) != u"№")
                           || ((label == Field::Passport || label == Field::Kind) && paper_kind_of(folded(c)) != 0)
                           || std::any_of(
                               t.begin() + c.first, t.begin() + c.second, [](QChar ch) { return ch.isDigit(); }));
               })) {
            // The kind of paper whose series and number the rows below give.
            if (label == Field::Passport || label == Field::Kind) {
                paper = 0;
                for (std::size_t k = first + 1; k < cells.size(); ++k)
                    paper = std::max(paper, paper_kind_of(folded(cells[k])));
                if (paper == 0 && folded(cells[first]).contains(u"паспорт"))
                    paper = 1;
            } else if (label != Field::Series && label != Field::Office && label != Field::IssueDate
                && label != Field::Code) {
                paper = 0;
            }
            // «Документ, удостоверяющий личность: свидетельство о рождении»
            // names no passport: that paper's office and date are no one's.
            passport = passport || (label == Field::Passport && paper != 2);
            for (std::size_t k = first + 1; k < cells.size(); ++k) {
                // A cell with a label of its own: «кем выдан … | код
                // подразделения 160-005».
                const Field own = field_of(folded(cells[k]));
                if (own == Field::None || own == label) {
                    if (label == Field::Paper && k + 1 < cells.size()
                        && series_before_number(t, cells[k], cells[k + 1], ascii)) {
                        const auto [sa, sb] = cells[k];
                        out.push_back(Span { sa, sb, MANUAL, t.mid(sa, sb - sa), QStringLiteral("regex:23") });
                        continue;
                    }
                    take(label, cells[k]);
                    continue;
                }
                const auto [ca, cb] = cells[k];
                qsizetype v = -1;
                if (own == Field::Code || own == Field::IssueDate) {
                    for (qsizetype i = ca; i < cb && v < 0; ++i)
                        if (t.at(i).isDigit())
                            v = i;
                } else if (own == Field::Office) {
                    v = issue_label_end(f.folded, ca, cb);
                }
                if (v >= 0)
                    take(own, { v, cb });
            }
            const bool issue = label == Field::Office || label == Field::Passport;
            office_rows = issue ? 0 : kOfficeRows;
            office_by_number = false;
            office_below = false;
            office_named_below = false;
            office_open.assign(cells.size(), label == Field::Office ? 1 : 0);
            office_length.assign(cells.size(), 0);
            office_end.assign(cells.size(), 0);
            for (std::size_t k = 0; k < cells.size(); ++k)
                office_end[k] = cells[k].second;
            // A passport's cell whose office after «выдан» no date closes
            // goes on in the row below.
            if (label == Field::Passport)
                for (std::size_t k = first + 1; k < cells.size(); ++k) {
                    const QStringView c = folded(cells[k]);
                    const qsizetype at = c.lastIndexOf(u"выдан");
                    office_open[k] = at >= 0
                        && std::none_of(c.begin() + at, c.end(), [](QChar ch) { return ch.isDigit(); });
                }
            office_label = first;
            office_cells = cells.size();
            continue;
        }
        // The office's cells going on below its label or the passport's
        // number, each column on its own: its label's cell empty, or a cell
        // opening with «выдан» beside the rest of the passport's label
        // («| личность | выдан Отделом УФМС России |»). A date closes a
        // column's office.
        if (office_rows < kOfficeRows && (passport || office_by_number) && row_kind != TableRow::Blanks
            && cells.size() == office_cells) {
            const bool label_empty = first > office_label;
            std::vector<qsizetype> opens(cells.size(), -1);
            bool opened = false;
            for (std::size_t k = office_label + 1; k < cells.size(); ++k) {
                opens[k] = issue_label_end(f.folded, cells[k].first, cells[k].second);
                opened = opened || opens[k] >= 0;
            }
            bool any = false;
            if (label_empty || (label == Field::None && (opened || office_by_number) && !office_below)) {
                for (std::size_t k = office_label + 1; k < cells.size(); ++k) {
                    if (opens[k] >= 0) {
                        office_open[k] = 1;
                        cells[k].first = opens[k];
                    }
                    // A cell of the next passport's number ends the office
                    // above it.
                    const auto number = std::lower_bound(numbers.begin(), numbers.end(), cells[k].first + 1);
                    if (number != numbers.end() && *number <= cells[k].second)
                        office_open[k] = 0;
                    if ((office_below || office_named_below) && office_length[k] == 0 && opens[k] < 0
                        && cells[k].first < cells[k].second
                        && ((office_named_below && cells[0].first < cells[0].second)
                            || (!office_opens.on(ascii).search(text, cells[k].first)
                                && !(cells[k].second - cells[k].first >= 2 && t.at(cells[k].first).isUpper()
                                    && t.at(cells[k].first + 1).isUpper()))))
                        office_open[k] = 0;
                    if (!office_open[k])
                        continue;
                    office_length[k] += cells[k].second - cells[k].first;
                    if (office_length[k] > kLongestOffice
                        || (opens[k] < 0 && cells[k].first < cells[k].second
                            && (requisite_opens(cells[k]) || !goes_on(office_end[k], cells[k])))) {
                        office_open[k] = 0;
                        continue;
                    }
                    any = true;
                    const bool city = city_mark_before(office_end[k]);
                    office_end[k] = cells[k].second;
                    office_open[k] = take_issue(cells[k], city) ? 1 : 0;
                }
            }
            if (any) {
                ++office_rows;
                continue;
            }
        }
        office_rows = kOfficeRows;
        // A passport's number in a cell of a row with no label («| 1 |
        // Горелов Пётр | паспорт 63 10 482915, |»): its office, after
        // «выдан» there with no date or in a cell below opening with
        // «выдан», goes on down that column as under a label.
        if (row_kind != TableRow::Blanks) {
            const auto n = std::upper_bound(numbers.begin(), numbers.end(), cells[first].first);
            if (n != numbers.end() && *n <= cells.back().second)
                for (std::size_t k = std::max<std::size_t>(first, 1); k < cells.size(); ++k) {
                    const auto [a, b] = cells[k];
                    if (*n <= a || *n > b)
                        continue;
                    const QStringView c = QStringView(f.folded).mid(*n, b - *n);
                    qsizetype at = c.lastIndexOf(u"выдан");
                    // Or its date alone after «выдан» or «выд.» closing the
                    // cell, the office in the rows below («7009 512846, выд.
                    // 09.02.2010 |⏎|  | Отделом УФМС … |»).
                    bool dated_first = false;
                    if (const qsizetype w = at >= 0 ? at : c.lastIndexOf(u"выд."); w >= 0) {
                        qsizetype d = *n + w;
                        while (d < b && (t.at(d).isLetter() || t.at(d) == u'.'))
                            ++d;
                        while (d < b && (t.at(d) == u' ' || t.at(d) == QChar(0xa0)))
                            ++d;
                        qsizetype e = date_end(t, d, b, ascii);
                        while (e > 0 && e < b && (t.at(e) == u' ' || t.at(e) == u',' || t.at(e) == u'.'))
                            ++e;
                        dated_first = e == b;
                    }
                    office_open.assign(cells.size(), 0);
                    // Or an office with no «выдан» and no date after the
                    // number's comma («…, УМВД России по Вологодской обл., |»).
                    qsizetype o = *n;
                    while (o < b && (t.at(o) == u' ' || t.at(o) == u',' || t.at(o) == QChar(0xa0)))
                        ++o;
                    const bool bare_office = at < 0 && o > *n && o < b && t.at(o).isUpper()
                        && !digits_but_office_code(QStringView(t).mid(*n, b - *n))
                        && office_opens.on(ascii).search(text, o);
                    // Or the number's comma closing the cell, the office
                    // opening the cell below («| паспорт РФ 4612 508817, |⏎|
                    // | ОУФМС России по МО по |»).
                    const bool comma_closes
                        = at < 0 && o == b && QStringView(t).mid(*n, b - *n).contains(u',');
                    office_open[k] = bare_office || (at >= 0 && !digits_but_office_code(QStringView(t).mid(*n + at, b - *n - at)));
                    office_length.assign(cells.size(), 0);
                    office_end.assign(cells.size(), b);
                    office_label = k - 1;
                    office_cells = cells.size();
                    office_rows = 0;
                    office_by_number = true;
                    office_below = !office_open[k] && dated_first;
                    office_named_below = !office_open[k] && comma_closes;
                    office_open[k] = office_open[k] || dated_first || comma_closes;
                    break;
                }
        }
        // A heading of labels, with no digit in it, over rows of values.
        std::vector<std::pair<std::size_t, Field>> heads;
        bool digits = false;
        for (std::size_t k = first; k < cells.size(); ++k) {
            const QStringView c = QStringView(t).mid(cells[k].first, cells[k].second - cells[k].first);
            digits = digits || std::any_of(c.begin(), c.end(), [](QChar ch) { return ch.isDigit(); });
            if (const Field field = field_of(folded(cells[k])); field != Field::None)
                heads.emplace_back(k, field);
        }
        if (!heads.empty() && !digits) {
            // A bare «№» right after a series' column heads its number
            // («| Серия | № |»); elsewhere it is the rows' own count.
            for (std::size_t h = 0; h < heads.size(); ++h) {
                const std::size_t k = heads[h].first + 1;
                if (heads[h].second == Field::Series && k < cells.size() && folded(cells[k]).trimmed() == u"№"
                    && (h + 1 == heads.size() || heads[h + 1].first != k))
                    heads.insert(heads.begin() + static_cast<std::ptrdiff_t>(h) + 1, { k, Field::Series });
            }
            // A bare «Код» beside a passport's office or date of issue heads
            // its division code («| Дата выдачи | Кем выдан | Код |»).
            if (std::any_of(heads.begin(), heads.end(),
                    [](const auto& h) { return h.second == Field::Office || h.second == Field::IssueDate; }))
                for (std::size_t k = first; k < cells.size(); ++k)
                    if (folded(cells[k]).trimmed() == u"код"
                        && std::none_of(heads.begin(), heads.end(), [k](const auto& h) { return h.first == k; }))
                        heads.insert(std::lower_bound(heads.begin(), heads.end(), std::make_pair(k, Field::None)),
                            { k, Field::Code });
            columns = std::move(heads);
            heading_cells = cells.size();
            heading_starts.clear();
            if (row_kind == TableRow::Blanks)
                heading_starts = cell_columns(t, row);
            passport = std::any_of(
                columns.begin(), columns.end(), [](const auto& c) { return c.second == Field::Passport; });
            // The paper of the columns of series and numbers, where no cell
            // of a row names it: named in the heading («Свидетельство о
            // рождении (серия)») or in the table's title on the line above
            // it, a blank line between at most («Водительские
            // удостоверения:»).
            heading_paper = 0;
            for (std::size_t k = first; k < cells.size(); ++k)
                heading_paper = std::max(heading_paper, paper_kind_of(folded(cells[k])));
            // A title's card or permit may be a payment's or a firm's.
            const QStringView title = folded(title_above(line));
            const bool other_title = title.contains(u"карт") || title.contains(u"разрешени");
            if (heading_paper == 0 && !other_title)
                heading_paper = paper_kind_of(title);
            // Columns of a series and number beside the office or the date
            // of issue, no paper named anywhere nor a column of the papers'
            // kinds, are a passport's («| ФИО | Серия | Номер | Кем выдан |
            // Дата выдачи |»).
            const auto has = [&columns](Field field) {
                return std::any_of(
                    columns.begin(), columns.end(), [field](const auto& c) { return c.second == field; });
            };
            if (heading_paper == 0 && !other_title && has(Field::Series)
                && (has(Field::Office) || has(Field::IssueDate)) && !has(Field::Kind) && !has(Field::Paper)
                && !has(Field::VehiclePaper))
                heading_paper = 1;
            continue;
        }
        // Cells set apart by blanks are told only by their count; a row short
        // of them is cut again where the heading's columns begin.
        if (row_kind == TableRow::Blanks && cells.size() < heading_cells && heading_starts.size() == heading_cells)
            if (auto cut = cells_cut_at_columns(t, row, heading_starts); !cut.empty())
                cells = std::move(cut);
        if (row_kind == TableRow::Blanks && cells.size() != heading_cells)
            continue;
        // The paper of a row's series and number is named in a cell of its own.
        if (std::any_of(columns.begin(), columns.end(), [](const auto& c) { return c.second == Field::Series; })) {
            paper = 0;
            for (std::size_t k = first; k < cells.size(); ++k)
                if (std::none_of(columns.begin(), columns.end(),
                        [k](const auto& c) { return c.first == k && c.second == Field::Series; }))
                    paper = std::max(paper, paper_kind_of(folded(cells[k])));
            if (paper == 0)
                paper = heading_paper;
        }
        for (const auto& [k, field] : columns) {
            if (k >= cells.size())
                continue;
            const std::size_t taken = out.size();
            take(field, cells[k]);
            if (field == Field::Office && row_kind == TableRow::Blanks && out.size() > taken) {
                blank_office_column = cells[k].first - line;
                blank_office_end = cells[k].second;
                blank_office_length = cells[k].second - cells[k].first;
                blank_office_lines = 0;
            }
        }
    }
}

// Where an office taken from `s` to `e` ends before the date that closes
// it («ОВД Тверского района, 15.04.2021», «… от 12.03.2010»): the office's
// end and the date's start, the comma and «от» between them in clear; `e`
// and -1 where no date ends there. The office is bounded, so is the walk.
std::pair<qsizetype, qsizetype> office_before_date(const QString& text, bool ascii, qsizetype s, qsizetype e)
{
    while (e > s && util::is_space(text.at(e - 1).unicode()))
        --e;
    for (qsizetype i = s + 1; i < e; ++i) {
        if (!(text.at(i).isDigit() || text.at(i) == u'«') || text.at(i - 1).isLetterOrNumber())
            continue;
        if (const auto d = cell_date_re().on(ascii).search(text, i); !d || d->end() < e - 1)
            continue;
        qsizetype o = i;
        while (o > s && (util::is_space(text.at(o - 1).unicode()) || text.at(o - 1) == u',' || text.at(o - 1) == u'|'))
            --o;
        if (o - s > 2 && QStringView(text).mid(o - 3, 3).compare(u" от", Qt::CaseInsensitive) == 0)
            for (o -= 3; o > s && (util::is_space(text.at(o - 1).unicode()) || text.at(o - 1) == u',');)
                --o;
        return { o, i };
    }
    return { e, -1 };
}

// Whether a foreign passport's number of two Latin capitals and seven
// digits, a blank, «№» or nothing between, ends at `end`.
bool latin_series_before(const QString& text, qsizetype end)
{
    qsizetype k = end;
    while (k > 0 && end - k < 7 && text.at(k - 1).isDigit())
        --k;
    if (end - k != 7 || (k > 0 && text.at(k - 1).isDigit()))
        return false;
    const auto blank = [&text](qsizetype i) { return text.at(i) == u' ' || text.at(i) == QChar(0xa0); };
    if (k > 0 && blank(k - 1))
        --k;
    // «AM № 0123456».
    if (k > 1 && text.at(k - 1) == u'\u2116' && blank(k - 2))
        k -= 2;
    const auto latin = [](QChar c) { return c >= u'A' && c <= u'Z'; };
    return k >= 2 && latin(text.at(k - 1)) && latin(text.at(k - 2)) && (k == 2 || !text.at(k - 3).isLetterOrNumber());
}

// Whether «Армени…» stands on the line before `end`, kReach characters
// back at most.
bool armenian_before(const QString& folded, qsizetype end)
{
    constexpr qsizetype kReach = 120;
    qsizetype from = end;
    while (from > 0 && end - from < kReach && folded.at(from - 1) != u'\n')
        --from;
    return QStringView(folded).mid(from, end - from).contains(u"армени");
}

// An Armenian passport's or identity card's office named by a code of
// three digits after the date of issue that ends at `e`: after a comma, its
// «орган» or «подразделение» before it or none, or in brackets
// («AM0123456, выдан 12.03.2015, 021», «…, орган 021», «… (021)», «… г.
// подразделением 021»). Masked as the passport's; where the code ends, or `e`.
qsizetype add_armenian_office_code(const QString& text, const QString& folded, qsizetype e, std::vector<Span>& out)
{
    qsizetype i = e;
    const auto blanks = [&] {
        for (const qsizetype from = i;
             i < text.size() && i - from < 8 && (text.at(i) == u' ' || text.at(i) == QChar(0xa0));)
            ++i;
    };
    const auto word = [&] {
        for (const QStringView w : { u"органом", u"орган", u"подразделением", u"подразделение" })
            if (QStringView(folded).mid(i, w.size()) == w && i + w.size() < text.size()
                && !text.at(i + w.size()).isLetter()) {
                i += w.size();
                blanks();
                return true;
            }
        return false;
    };
    blanks();
    if (i + 1 < text.size() && text.at(i) == u'г' && text.at(i + 1) == u'.') {
        i += 2;
        blanks();
    }
    const bool bracket = i < text.size() && text.at(i) == u'(';
    if (i < text.size() && (text.at(i) == u',' || bracket)) {
        ++i;
        blanks();
        if (!bracket)
            word();
    } else if (!word())
        return e;
    const qsizetype cs = i;
    while (i < text.size() && i - cs < 4 && text.at(i).isDigit())
        ++i;
    // No longer number nor a code of parts goes on.
    const bool ends = bracket ? i < text.size() && text.at(i) == u')'
                              : i == text.size()
            || !(text.at(i).isLetterOrNumber() || text.at(i) == u'-' || text.at(i) == u'/'
                || ((text.at(i) == u'.' || text.at(i) == u',') && i + 1 < text.size() && text.at(i + 1).isDigit()));
    if (i - cs != 3 || !ends)
        return e;
    out.push_back(Span { cs, i, MANUAL, text.mid(cs, 3), QStringLiteral("regex:12") });
    return i;
}

// Where the citizen's words after «паспорт» end («паспорт гражданина РФ»,
// «паспорт Российской Федерации»), and a bracket closing them; `e` where
// none follow.
qsizetype passport_title_end(const QString& folded, qsizetype e)
{
    static const std::array<QStringView, 4> citizens { u"гражданина", u"гражданки", u"гр.", u"" };
    static const std::array<QStringView, 3> states { u"российской федерации", u"рф", u"россии" };
    const auto blanks = [&folded](qsizetype i) {
        const qsizetype from = i;
        while (i < folded.size() && i - from < 3 && (folded.at(i) == u' ' || folded.at(i) == QChar(0xa0)))
            ++i;
        return i > from ? i : -1;
    };
    const auto word = [&folded](qsizetype i, QStringView w) {
        return QStringView(folded).mid(i, w.size()) == w
            && (i + w.size() == folded.size() || !folded.at(i + w.size()).isLetter());
    };
    qsizetype i = blanks(e);
    for (const QStringView c : citizens) {
        if (i < 0)
            break;
        const qsizetype j = c.isEmpty() ? i : word(i, c) ? blanks(i + c.size()) : -1;
        if (j < 0)
            continue;
        const auto state = std::find_if(states.begin(), states.end(), [&](QStringView s) { return word(j, s); });
        if (state != states.end()) {
            e = j + state->size();
            break;
        }
    }
    return e < folded.size() && folded.at(e) == u')' ? e + 1 : e;
}
// Whether the passport's number that ends at `end` follows the words of an
// application or a request for it on its line, 100 characters back at
// most («заявление о выдаче (замене) паспорта 4510 123456»).
bool applied_for(const QString& folded, qsizetype end)
{
    static const Regex paper(QStringLiteral(
        R"((?<![\wА-Яа-яЁё])(?:заявлени|ходатайств|запрос|обращени)\w{0,3}+\s{1,8}+о\s{1,8}+(?:выдаче|замене|получении))"
        R"((?:\s{0,8}+\([^()\n]{1,20}+\))?\s{1,8}+паспорт\w{0,3}+)"
        R"((?:[ \t\x{a0}]++(?:сери[яи]|сер\.|гражданина|рф|российской|федерации))*+[ \t\x{a0}№\d]*+$)"));
    qsizetype from = end;
    while (from > 0 && end - from < 100 && folded.at(from - 1) != u'\n')
        --from;
    const QStringView line = QStringView(folded).mid(from, end - from);
    return line.contains(u"паспорт") && paper.contains(line.toString());
}


// The issuing office and date after each passport number found in `out`,
// as values of their own; and right after «паспорт» where no number stands
// between («Паспорт выдан 17.05.2016 ТП УФМС России …»), a date or a
// capital opening them («паспорт выдан не был» is no office).
void add_passport_issues(const QString& text, const Folded& f, bool ascii, std::vector<Span>& out)
{
    // A passport's shape on the number another document's words lead
    // («свидетельство о регистрации ТС 52 41 № 803617, выдано МРЭО …») is
    // that document's: the number is its, and so is the office after it,
    // which is no passport's requisite.
    // Filed as detector 23's by it and by the readers after it, each in the
    // order of its own: sorted here.
    std::vector<std::pair<qsizetype, qsizetype>> others;
    for (const Span& s : out)
        if (s.source == u"regex:23")
            others.emplace_back(s.start, s.end);
    std::sort(others.begin(), others.end());
    // A national identity card's number is its own, though detector 23
    // reads its «удостоверение» too: its office and date follow.
    const auto id_card_number = [&f](const Span& s) {
        if (s.source != u"regex:28")
            return false;
        const qsizetype from = std::max<qsizetype>(0, s.start - 100);
        const QStringView before = QStringView(f.folded).mid(from, s.start - from);
        return before.contains(u"id-карт") || before.contains(u"id карт") || before.contains(u"идентификационн")
            || (before.contains(u"удостоверени") && before.contains(u"личности"));
    };
    // Nor a number right after its own word «паспорт» (a series' word
    // between or none): another paper's words further back, which detector
    // 23 reads across it («удостоверение личности не предъявлял; паспорт
    // 4510 123456»), lead no number past it.
    const auto own_word = [&f](const Span& s) {
        const QStringView t = QStringView(f.folded);
        qsizetype k = s.start;
        const qsizetype stop = std::max<qsizetype>(0, s.start - 32);
        const auto skip_marks = [&] {
            while (k > stop && (util::is_space(t.at(k - 1).unicode()) || util::one_of(t.at(k - 1), u":,\u2116")))
                --k;
        };
        const auto word_before = [&] {
            qsizetype w = k;
            while (w > stop && (t.at(w - 1).isLetter() || t.at(w - 1) == u'.'))
                --w;
            return w;
        };
        skip_marks();
        qsizetype w = word_before();
        if (const QStringView series = t.mid(w, k - w);
            series == u"серия" || series == u"серии" || series == u"сер." || series == u"сер") {
            k = w;
            skip_marks();
            w = word_before();
        }
        return k - w >= 7 && t.mid(w, k - w).startsWith(u"паспорт") && (w == 0 || !t.at(w - 1).isLetter());
    };
    if (!others.empty())
        std::erase_if(out, [&others, &id_card_number, &own_word](const Span& s) {
            if (s.category != PASSPORT || id_card_number(s) || own_word(s))
                return false;
            const auto after = std::lower_bound(
                others.begin(), others.end(), s.end, [](const auto& o, qsizetype at) { return o.first < at; });
            return after != others.begin() && std::prev(after)->first <= s.start && std::prev(after)->second >= s.end;
        });
    std::vector<std::pair<qsizetype, bool>> ends; // and whether a number ends there
    // A remark in brackets after the number, at most one line broken in it
    // and kRemark characters long, is passed over: its requisites follow it
    // («4510 123456 (обложка повреждена), выдан …»).
    constexpr qsizetype kRemark = 120;
    const auto past_remark = [&text](qsizetype e) -> qsizetype {
        while (e < text.size() && (text.at(e) == u' ' || text.at(e) == QChar(0xa0)))
            ++e;
        if (e >= text.size() || text.at(e) != u'(')
            return -1;
        int lines = 0;
        for (qsizetype i = e + 1; i < text.size() && i - e <= kRemark; ++i) {
            const QChar c = text.at(i);
            if (c == u')')
                return i + 1;
            if (c == u'(' || (c == u'\n' && ++lines > 1))
                return -1;
        }
        return -1;
    };
    // In a table set by blanks, its requisites under the number's cell on
    // the next line, «выд.» or «выдан» opening them there and another
    // column's words before them (a wrapped name): the number ends its line
    // or its cell, three blanks and the next column after it.
    constexpr qsizetype kRowLine = 240;
    const auto under_cell = [&text, &f](const Span& s) -> qsizetype {
        const auto blank = [&text](qsizetype i) {
            return i >= 0 && i < text.size() && (text.at(i) == u' ' || text.at(i) == u'\t' || text.at(i) == QChar(0xa0));
        };
        qsizetype i = s.end;
        if (i < text.size() && text.at(i) == u',')
            ++i;
        const qsizetype after = i;
        while (blank(i))
            ++i;
        if (i < text.size() && text.at(i) == u'\r')
            ++i;
        if (i < text.size() && text.at(i) != u'\n') {
            if (i - after < 3)
                return -1;
            i = find_within(text, u'\n', i, s.end + kRowLine - i);
            if (i < 0)
                return -1;
        }
        if (i >= text.size())
            return -1;
        // A number on one line only: one broken over two may join two
        // columns' halves.
        const qsizetype above = find_back_within(text, u'\n', s.start, kRowLine + 1);
        if ((above < 0 && s.start > kRowLine) || QStringView(text).mid(s.start, s.end - s.start).contains(u'\n'))
            return -1;
        const qsizetype start = above + 1;
        qsizetype cell = s.start;
        while (cell > start && !(blank(cell - 1) && blank(cell - 2)))
            --cell;
        const qsizetype column = cell - start, below = i + 1;
        if (column > kRowLine)
            return -1;
        // The line below's end, as far as the cells read below reach.
        const qsizetype next_end = find_within(text, u'\n', below, kRowLine + 8);
        const qsizetype below_end = next_end < 0 ? std::min(text.size(), below + kRowLine + 9) : next_end;
        for (qsizetype d = -2; d <= 2; ++d) {
            const qsizetype p = below + column + d;
            if (p < below + 2 || p + 3 > below_end)
                continue;
            if (QStringView(f.folded).mid(p, 3) == u"выд" && blank(p - 1) && blank(p - 2))
                return p;
        }
        return -1;
    };
    for (const Span& s : out)
        if (s.category == PASSPORT) {
            ends.emplace_back(s.end, true);
            if (const qsizetype r = past_remark(s.end); r > 0)
                ends.emplace_back(r, true);
            if (const qsizetype u = under_cell(s); u > 0)
                ends.emplace_back(u, true);
        }
    // The word after a passport's number («4510 123456 — паспорт
    // гражданина РФ, выдан …», «4510 123456 (паспорт РФ), выдан …») leads
    // its requisites as the number would.
    std::vector<qsizetype> number_ends;
    for (const Span& s : out)
        if (s.category == PASSPORT)
            number_ends.push_back(s.end);
    std::sort(number_ends.begin(), number_ends.end());
    const auto after_number = [&](qsizetype at) {
        const auto it = std::upper_bound(number_ends.begin(), number_ends.end(), at);
        if (it == number_ends.begin() || at - *std::prev(it) > 4)
            return false;
        return std::all_of(text.begin() + *std::prev(it), text.begin() + at,
            [](QChar c) { return util::one_of(c, u" \u00a0(,-\u2013\u2014"); });
    };
    // Its label further on in the clause after a colon, when the passport
    // was got between («паспорт получил в мае 2021 года: выдан ГУ МВД …»).
    constexpr qsizetype kToLabel = 48;
    for (const auto& [at, unused] : passport_word_windows(f, false)) {
        qsizetype e = at;
        while (e < text.size() && e - at < 20 && text.at(e).isLetter())
            ++e;
        const qsizetype te = passport_title_end(f.folded, e);
        ends.emplace_back(te, after_number(at));
        const QStringView ahead = QStringView(f.folded).mid(te, std::min(kToLabel, f.folded.size() - te));
        // No sentence ends between; a year's «г.» does not end it.
        const auto ends_nothing = [&ahead](qsizetype k) {
            const QChar c = ahead.at(k);
            if (c == u'.')
                return k >= 2 && ahead.at(k - 1) == u'г' && ahead.at(k - 2) == u' ';
            return !util::one_of(c, u"!?;:№\n");
        };
        if (const qsizetype label = ahead.indexOf(u": выдан");
            label > 0 && ahead.first(label).trimmed().startsWith(u"получ")) {
            bool clause = true;
            for (qsizetype k = 0; clause && k < label; ++k)
                clause = ends_nothing(k);
            if (clause)
                ends.emplace_back(te + label + 1, false);
        }
    }
    std::sort(ends.begin(), ends.end());
    ends.erase(std::unique(ends.begin(), ends.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
        ends.end());
    const Regex& re = passport_issue_re().on(ascii);
    for (const auto& [end, number] : ends) {
        // The division code under its word right after the number, no
        // office or date between («паспорт 4510 123456, код 772-031»), the
        // office and date after it or none.
        if (const auto code = number ? bare_division_code_re().on(ascii).search(text, end) : std::nullopt;
            code && (QStringView(f.folded).mid(end, code->start(QStringLiteral("v")) - end).contains(u"код")
                || QStringView(f.folded).mid(end, code->start(QStringLiteral("v")) - end).contains(u"кп"))) {
            push_division_code(text, *code, out);
        }
        // The date of issue after «от» right after the number, the office
        // with its label after it («паспорт 4510 123456 от 12.03.2012
        // выдан ГУ МВД …»); not where an application for the passport
        // names it, the date the application's («заявление о выдаче
        // паспорта 4510 123456 от 04.09.2024»).
        qsizetype from = end;
        if (number && !applied_for(f.folded, end)) {
            qsizetype i = end;
            while (i < text.size() && i - end < 8 && (text.at(i) == u' ' || text.at(i) == u',' || text.at(i) == QChar(0xa0)))
                ++i;
            if (i + 3 < text.size() && QStringView(f.folded).mid(i, 3) == u"от "
                && (text.at(i + 3).isDigit() || text.at(i + 3) == u'«'))
                if (const auto d = cell_date_re().on(ascii).search(text, i + 3)) {
                    qsizetype de = d->end();
                    while (de > i + 3 && util::is_space(text.at(de - 1).unicode()))
                        --de;
                    // Not the start of a longer number.
                    if (de < text.size()
                        && (text.at(de).isDigit()
                            || (text.at(de) == u'.' && de + 1 < text.size() && text.at(de + 1).isDigit())))
                        de = -1;
                    if (de > 0) {
                        out.push_back(Span { i + 3, de, MANUAL, text.mid(i + 3, de - i - 3), QStringLiteral("regex:12") });
                        from = de;
                        // A foreign passport's office by its code after a
                        // comma, no label before it («от 12.03.2021, МВД
                        // 77810», «…, ФМС 50012»).
                        static const Regex office_code(QStringLiteral(
                            R"([ \t\x{a0}]{0,3}+,[ \t\x{a0}]{0,3}+(?P<v>(?:МВД|ФМС|УФМС|ГУВМ)[ \t\x{a0}]\d{4,6})(?![\wА-Яа-яЁё]|[.,]\d))"));
                        if (const auto o = office_code.match_at(text, de)) {
                            const qsizetype os = o->start(QStringLiteral("v")), oe = o->end(QStringLiteral("v"));
                            out.push_back(Span { os, oe, MANUAL, text.mid(os, oe - os), QStringLiteral("regex:12") });
                            from = oe;
                        } else if (latin_series_before(text, end) || armenian_before(f.folded, end))
                            from = add_armenian_office_code(text, f.folded, de, out);
                    }
                }
        }
        const auto m = re.search(text, from);
        if (!m)
            continue;
        // After a full stop, as with no number, only a date or a capital
        // opens them; so in the next cell after the label's.
        qsizetype before_v = m->start(QStringLiteral("v"));
        while (before_v > from && util::is_space(text.at(before_v - 1).unicode()))
            --before_v;
        const bool cell_after_label = before_v > from && text.at(before_v - 1) == u'|';
        // A table's heading: the next label in the next cell («| Дата выдачи
        // | Действителен до |»).
        if (cell_after_label && !number)
            continue;
        if (!number || m->matched(QStringLiteral("stop")) || cell_after_label) {
            const QChar c = text.at(m->start(QStringLiteral("v")));
            if (!c.isDigit() && !c.isUpper() && c != u'«')
                continue;
        }
        // The office and the date, each after its label, are two values,
        // the second label in clear between them.
        qsizetype e = 0;
        for (const QString& group : { QStringLiteral("v"), QStringLiteral("w") }) {
            if (!m->matched(group))
                continue;
            const qsizetype s = m->start(group);
            qsizetype ge = m->end(group);
            // After the office the second part is its date alone: what
            // follows it («ДАТА ВЫДАЧИ: 07.08.2019⏎ТЕЛЕФОН») is no second
            // office.
            if (group == u"w" && m->matched(QStringLiteral("v")) && text.at(s).isDigit()
                && !text.at(m->start(QStringLiteral("v"))).isDigit())
                if (const auto d = cell_date_re().on(ascii).search(text, s); d && d->end() < ge)
                    ge = d->end();
            // Four blanks in a row on its first line set a text layer's
            // columns apart («выдан ГУ МВД России по      АО «Банк …»»): the
            // part ends before them. Past a line's end they may stand after
            // a form's label wrapped in its column, the part going on; so
            // may the blanks it opens with after its label («кем выдан      ОВД …»).
            qsizetype first = s;
            while (first < ge && util::is_space(text.at(first).unicode()) && text.at(first) != u'\n')
                ++first;
            for (qsizetype k = first, run = 0; k < ge && text.at(k) != u'\n'; ++k)
                if (text.at(k) != u' ' && text.at(k) != QChar(0xa0))
                    run = 0;
                else if (++run == 4) {
                    ge = k - 3;
                    break;
                }
            while (ge > s && util::is_space(text.at(ge - 1).unicode()))
                --ge;
            if (ge - s < 2)
                continue;
            e = ge;
            // After the date the second part is its office alone: a date
            // after that office («кем выдан: …, 15.04.2021 между сторонами
            // …») is another event's.
            // An office may open with its number («2 отделением милиции»).
            const auto date_at = [&](qsizetype at) {
                return (text.at(at).isDigit() || text.at(at) == u'«') && cell_date_re().on(ascii).search(text, at);
            };
            if (!date_at(s)) {
                const auto [oe, ds] = office_before_date(text, ascii, s, ge);
                const bool date_first
                    = group == u"w" && m->matched(QStringLiteral("v")) && date_at(m->start(QStringLiteral("v")));
                // A form's blanks before the date («__ 14.10.2004») are
                // no office.
                // Elsewhere the office and its date stay one span, but for
                // «от» between them, a word of the sentence, or a table's
                // bar.
                const bool from = ds >= 0
                    && (QStringView(text).mid(oe, ds - oe).contains(u"от", Qt::CaseInsensitive)
                        || QStringView(text).mid(oe, ds - oe).contains(u'|'));
                if (ds >= 0 && (date_first || from)
                    && std::any_of(text.begin() + s, text.begin() + oe, [](QChar c) { return c.isLetter(); })) {
                    if (!date_first)
                        out.push_back(Span { ds, ge, MANUAL, text.mid(ds, ge - ds), QStringLiteral("regex:12") });
                    else
                        e = oe;
                    ge = oe;
                }
            }
            // A date with its office in brackets or the next cell after it
            // is two values, the bracket or the bar in clear.
            if (date_at(s))
                if (const auto d = cell_date_re().on(ascii).search(text, s); d && d->start() == s && d->end() < ge) {
                    qsizetype de = d->end();
                    while (de > s && util::is_space(text.at(de - 1).unicode()))
                        --de;
                    qsizetype b = de;
                    while (b < ge && (util::is_space(text.at(b).unicode()) || text.at(b) == u',' || text.at(b) == u')'))
                        ++b;
                    if (b + 2 < ge && (text.at(b) == u'(' || text.at(b) == u'|')) {
                        while (b + 2 < ge && util::is_space(text.at(b + 1).unicode()))
                            ++b;
                        out.push_back(Span { s, de, MANUAL, text.mid(s, de - s), QStringLiteral("regex:12") });
                        out.push_back(Span { b + 1, ge, MANUAL, text.mid(b + 1, ge - b - 1), QStringLiteral("regex:12") });
                        continue;
                    }
                }
            // Filed with the passport detector's rank; marks alone are
            // none (a leader's dots), and would be hidden all over the text.
            if (std::any_of(text.begin() + s, text.begin() + ge, [](QChar c) { return c.isLetterOrNumber(); }))
                out.push_back(Span { s, ge, MANUAL, text.mid(s, ge - s), QStringLiteral("regex:12") });
        }
        if (e == 0)
            continue;
        if (number && (latin_series_before(text, end) || armenian_before(f.folded, end)))
            e = add_armenian_office_code(text, f.folded, e, out);
        // Filed with the division code detector's.
        if (const auto code = bare_division_code_re().on(ascii).search(text, e)) {
            push_division_code(text, *code, out);
        }
    }
}

// The numbers of more papers of one kind listed after the first one's
// («листками нетрудоспособности № 910128374651 и № 910130462718», «№ 1460,
// № 1461», «заграничных паспортов 75 1234567, 75 1234568»): a comma or a
// semicolon (a line broken after it), «и» or «или», «серии» or «№», and a
// number of the same shape (digits, letters and signs where the first has
// them), a few at most.
void add_listed_numbers(const QString& text, std::vector<Span>& out)
{
    constexpr int kListed = 8;
    const auto shape = [](QChar c) {
        return c.isDigit() ? QChar(u'9') : c.isLetter() ? QChar(c.isUpper() ? u'A' : u'a') : c;
    };
    const auto blank = [&text](qsizetype i) {
        return i < text.size() && (text.at(i) == u' ' || text.at(i) == u'\t' || text.at(i) == QChar(0xa0));
    };
    // Past the blanks at `i`, and past `sign` and the blanks after it.
    const auto past = [&](qsizetype i, QChar sign) {
        while (blank(i))
            ++i;
        if (i < text.size() && text.at(i) == sign)
            for (++i; blank(i);)
                ++i;
        return i;
    };
    // The end of one blank or of a line's break and the blanks after it at
    // `i`, or `i` where none is.
    const auto blank_or_break = [&](qsizetype i) {
        if (i < text.size() && text.at(i) == u' ')
            return i + 1;
        qsizetype j = i;
        if (j < text.size() && text.at(j) == u'\r')
            ++j;
        if (j >= text.size() || text.at(j) != u'\n')
            return i;
        for (++j; blank(j) && j - i < 16;)
            ++j;
        return j;
    };
    const std::size_t found = out.size();
    for (std::size_t k = 0; k < found; ++k) {
        // A driving licence's too («водительских удостоверений №№ …, …»).
        if (out[k].source != u"regex:23" && out[k].source != u"regex:11" && out[k].category != PASSPORT)
            continue;
        // Passports in a list are set apart by a comma or a conjunction,
        // not by a table's blanks («75 1234567<tab>12 5000000»).
        const bool joined = out[k].category == PASSPORT;
        // A passport's number (no date or office of its issue: digits,
        // blanks and «№» alone) also after a semicolon («75 1234567; 75
        // 1234568»).
        const QStringView first = QStringView(text).mid(out[k].start, out[k].end - out[k].start);
        const bool number = joined && first.size() >= 9
            && std::all_of(first.begin(), first.end(), [](QChar c) { return c.isDigit() || c == u' ' || c == u'№'; });
        qsizetype s = out[k].start, e = out[k].end;
        for (int listed = 0; listed < kListed; ++listed) {
            qsizetype i = past(e, u',');
            // Papers other than passports (whose dates of issue are their
            // spans too) also after a semicolon, and a line broken after it
            // or the comma («8633 5495 4332 1338,⏎8963 …»).
            if (!joined || number) {
                if (i == past(e, u' '))
                    i = past(e, u';');
            }
            if (!joined && i > past(e, u' '))
                i = blank_or_break(i);
            const qsizetype comma = i;
            for (const QStringView joiner : { QStringView(u"или"), QStringView(u"и") })
                if (QStringView(text).mid(i, joiner.size()) == joiner && blank(i + joiner.size())) {
                    i += joiner.size();
                    break;
                }
            if (joined && i == comma && QStringView(text).mid(e, i - e).indexOf(u',') < 0
                && QStringView(text).mid(e, i - e).indexOf(u';') < 0)
                break;
            // The series' word again («серии 63 ОН № 350472 и серии 63 ОН №
            // 659708»).
            if (const qsizetype w = past(i, u' ');
                QStringView(text).mid(w, 4).compare(u"сери", Qt::CaseInsensitive) == 0 && w + 5 < text.size()
                && util::one_of(text.at(w + 4), u"яиЯИ") && blank(w + 5))
                i = w + 5;
            i = past(i, u'№');
            if (i == e || i >= text.size() || !text.at(i).isLetterOrNumber())
                break;
            // Of the same shape, a blank in one where the other breaks its
            // line («106624 0318742 и 106605⏎0417259»).
            qsizetype j = s, m = i;
            bool same = true;
            while (same && j < e) {
                const qsizetype bj = blank_or_break(j), bm = blank_or_break(m);
                if (bj > j && bm > m) {
                    j = bj;
                    m = bm;
                } else {
                    same = m < text.size() && shape(text.at(m)) == shape(text.at(j));
                    ++j;
                    ++m;
                }
            }
            if (!same || (m < text.size() && text.at(m).isLetterOrNumber()))
                break;
            out.push_back(Span { i, m, out[k].category, text.mid(i, m - i), out[k].source });
            s = i;
            e = m;
        }
    }
}

// The numbers of more papers of a list where add_listed_numbers stops: a
// remark in brackets after a number before the comma or «и» («910283057146
// (продолжение), 910291288470 (продолжение)») or a line broken after the
// comma. Of the first one's shape and length, no blank inside; a few at
// most after each.
void add_remarked_list_numbers(const QString& text, std::vector<Span>& out)
{
    constexpr int kListed = 8;
    constexpr qsizetype kRemark = 40;
    const auto blank = [&text](qsizetype i) {
        return i < text.size() && (text.at(i) == u' ' || text.at(i) == u'\t' || text.at(i) == QChar(0xa0));
    };
    const auto shape = [](QChar c) {
        return c.isDigit() ? QChar(u'9') : c.isLetter() ? QChar(c.isUpper() ? u'A' : u'a') : c;
    };
    // The starts of the spans found, gathered at the first list only.
    std::vector<qsizetype> starts;
    const auto taken = [&](qsizetype at) {
        if (starts.empty()) {
            for (const Span& s : out)
                starts.push_back(s.start);
            std::sort(starts.begin(), starts.end());
        }
        return std::binary_search(starts.begin(), starts.end(), at);
    };
    const std::size_t found = out.size();
    for (std::size_t k = 0; k < found; ++k) {
        if (out[k].source != u"regex:23")
            continue;
        qsizetype s = out[k].start, e = out[k].end;
        if (e - s < 6 || std::any_of(text.begin() + s, text.begin() + e, [](QChar c) { return c.isSpace(); }))
            continue;
        for (int listed = 0; listed < kListed; ++listed) {
            qsizetype i = e;
            while (blank(i))
                ++i;
            bool remark = false;
            if (i < text.size() && text.at(i) == u'(') {
                qsizetype j = i + 1;
                while (j < text.size() && j - i <= kRemark && text.at(j) != u')' && text.at(j) != u'\n'
                    && !text.at(j).isDigit())
                    ++j;
                if (j >= text.size() || text.at(j) != u')')
                    break;
                remark = true;
                for (i = j + 1; blank(i);)
                    ++i;
            }
            // After a remark also «и» or «или» («№ 52-0418/24 (Шах П.П.) и №
            // 52-0419/24 (Шах Е.П.)»).
            const qsizetype joined = !remark || i >= text.size() || text.at(i) != u'и' ? 0
                : blank(i + 1)                                                            ? 1
                : i + 2 < text.size() && text.at(i + 1) == u'л' && text.at(i + 2) == u'и' && blank(i + 3) ? 3
                                                                                                        : 0;
            if (joined == 0 && (i >= text.size() || (text.at(i) != u',' && text.at(i) != u';')))
                break;
            i += joined == 0 ? 1 : joined;
            while (blank(i))
                ++i;
            bool broken = false;
            if (i < text.size() && text.at(i) == u'\r')
                ++i;
            if (i < text.size() && text.at(i) == u'\n') {
                broken = true;
                for (const qsizetype b = ++i; blank(i) && i - b < 16;)
                    ++i;
            }
            if (!remark && !broken)
                break;
            if (i < text.size() && text.at(i) == u'№')
                for (++i; blank(i);)
                    ++i;
            const qsizetype m = i + (e - s);
            if (m > text.size() || (m < text.size() && text.at(m).isLetterOrNumber())
                || (i > 0 && text.at(i - 1).isLetterOrNumber()))
                break;
            bool same = true;
            for (qsizetype j = 0; same && j < e - s; ++j)
                same = shape(text.at(i + j)) == shape(text.at(s + j));
            if (!same)
                break;
            if (!taken(i))
                out.push_back(Span { i, m, out[k].category, text.mid(i, m - i), out[k].source });
            s = i;
            e = m;
        }
    }
}

// The paper's number (group «v») of each match of `re` begun in `windows`,
// filed as detector 23's.
void add_paper_values(const QString& text, const Regex& re, const Windows& windows, std::vector<Span>& out)
{
    for_each_match_in(text, re, windows, [&](util::RegexMatch&& m) {
        if (!no_quoted_names_word(text, m.start()))
            return;
        const qsizetype s = m.start(QStringLiteral("v"));
        const qsizetype e = m.end(QStringLiteral("v"));
        out.push_back(Span { s, e, MANUAL, text.mid(s, e - s), QStringLiteral("regex:23") });
    });
}

// An insurance policy's series of letters or four digits, «№» and its
// number, hyphens in it, after the policy's word or its insurance's
// («Договор страхования (полис) от 18.04.2024 серии ИПТ № 0154-2024-00318»),
// other words and the policy's date between, no other number and no end of
// a sentence. Filed with detector 23's rank, whose pattern it would make too
// large to compile. Begins at the words only.
void add_series_policies(const QString& text, const Folded& f, bool ascii, std::vector<Span>& out)
{
    static const Compiled re = [] {
        // One step between: a character, or the policy's date after «от»
        // as one step, so that no digit else passes.
        const QString months
            = QStringLiteral("(?:января|февраля|марта|апреля|мая|июня|июля|августа|сентября|октября|ноября|декабря)");
        // Nor another paper's word: «по договору страхования выдан
        // исполнительный лист серии ФС № …» names the writ's series.
        const QString step
            = QStringLiteral(
                  R"((?:(?!(?<![\wА-Яа-яЁё])(?:лист|свидетельств|удостоверени|паспорт|бланк|доверенност|карт)))"
                  R"([^\d\n.!?№]|(?<![\wА-Яа-яЁё]{4})\.|\n(?![ \t\r]{0,64}+\n)|)"
                  R"((?<=от[ \t\x{a0}\n])(?:\d{1,2}\.\d{1,2}\.\d{2,4}|\d{1,2}\s{1,8}+)")
            + months + QStringLiteral(R"(\s{1,8}+\d{4})(?![\d.])))");
        return Compiled(QStringLiteral(R"((?:полис|страховани)\w{0,20}+)") + step
                + QStringLiteral(R"({0,60}?(?<![\wА-Яа-яЁё])сери[яиюей][ \t\x{a0}]{1,8}+)"
                                 R"((?P<v>(?-i:[А-ЯЁA-Z]{1,4}|\d{4})[ \t\x{a0}]{0,3}+№[ \t\x{a0}]{0,3}+)"
                                 R"(\d{1,12}(?:-\d{1,12}){0,3})(?![\wА-Яа-яЁё\-/]))"),
            true, Regex::StartLimit);
    }();
    // Only where a series is named within the reach of a match.
    constexpr qsizetype kReach = 100;
    Windows windows;
    qsizetype series = -1;
    for (const qsizetype at : f.starts_of(paper_words(), kPolicyWords)) {
        if (series < at)
            series = util::find_text(f.folded, u"сери", at);
        if (series < 0)
            break;
        if (series - at <= kReach)
            windows.emplace_back(at, at);
    }
    if (windows.empty())
        return;
    add_paper_values(text, re.on(ascii), windows, out);
}

// An entrepreneur's certificate of registration under its whole title, its
// series and number after it («свидетельства о государственной регистрации
// физического лица в качестве индивидуального предпринимателя серии 58 №
// 002314567»), a line breaking the title anywhere; too long for detector
// 23's gap, filed with its rank. Begins at «свидетельств» only.
void add_entrepreneur_certificates(const QString& text, const Folded& f, bool ascii, std::vector<Span>& out)
{
    static const Compiled re(
        QStringLiteral(R"(свидетельств\w{0,20}+\s{1,8}+о\s{1,8}+(?:государственной\s{1,8}+)?регистрации\s{1,8}+)"
                       R"((?:физического\s{1,8}+лица\s{1,8}+)?(?:в\s{1,8}+качестве\s{1,8}+)?)"
                       R"((?:индивидуальн\w{0,3}+\s{1,8}+предпринимател\w{0,3}+|(?-i:ИП)(?![\wА-Яа-яЁё])))"
                       // Its date may stand before its series.
                       R"((?:[ \t\x{a0},]{1,8}+от[ \t\x{a0}]{1,8}+\d{1,2}\.\d{1,2}\.\d{4}(?:[ \t\x{a0}]{0,3}+г\.)?)?)"
                       R"([ \t\x{a0},]{0,8}+(?:\r?\n[ \t\x{a0}]{0,64}+)?(?:сери[яи]:?[ \t\x{a0}]{1,8}+)?)"
                       R"((?P<v>(?:\d{2}[ \t\x{a0}]{0,3}+)?№[ \t\x{a0}]{0,3}+\d{6,10}|\d{2}[ \t\x{a0}]{1,3}+\d{9})(?![\d\-/]))"),
        true, Regex::StartLimit);
    Windows windows;
    for (const qsizetype at : f.starts_of(paper_words(), kFirstWords))
        if (QStringView(f.folded).mid(at, 12) == u"свидетельств")
            windows.emplace_back(at, at);
    if (windows.empty())
        return;
    add_paper_values(text, re.on(ascii), windows, out);
}

// A certificate of registration at a place of stay named by the words
// before it, in its clause, its number after «№» («временная регистрация
// до 30.06.2026, свидетельство № 1462», «регистрация по месту пребывания,
// свидетельство № 1462»); detector 23 asks for the words after it. Begins at «свидетельств» only, the clause read back 60
// characters at most.
void add_stay_certificates_after_registration(
    const QString& text, const Folded& f, bool ascii, std::vector<Span>& out)
{
    constexpr qsizetype kReach = 60;
    static const Compiled re(QStringLiteral(R"(свидетельств\w{0,3}+[ \t\x{a0}]{1,3}+№[ \t\x{a0}]{0,3}+)"
                                            R"((?P<v>\d{1,6}(?:[\-/]\d{1,10}){0,2})(?![\d\-/]|[.,]\d))"),
        true, Regex::StartLimit);
    Windows windows;
    for (const qsizetype at : f.starts_of(paper_words(), kFirstWords)) {
        if (QStringView(f.folded).mid(at, 12) != u"свидетельств" || (at > 0 && f.folded.at(at - 1).isLetter()))
            continue;
        // A date's dots end no clause; a dot before a blank does.
        qsizetype b = at;
        while (b > 0 && at - b < kReach && !util::one_of(f.folded.at(b - 1), u"(;!?\n")
            && !(f.folded.at(b - 1) == u'.' && b < at && f.folded.at(b) == u' '))
            --b;
        const QStringView clause = QStringView(f.folded).mid(b, at - b);
        const qsizetype reg = clause.indexOf(u"регистрац");
        if (reg >= 0 && !clause.contains(u"№")
            && (clause.left(reg).endsWith(u"временная ") || clause.left(reg).endsWith(u"временной ")
                || clause.mid(reg).contains(u"по месту пребывания")))
            windows.emplace_back(at, at);
    }
    if (windows.empty())
        return;
    add_paper_values(text, re.on(ascii), windows, out);
}

// The short forms of papers' labels, a gate of their words read with the
// detectors' own: registered while the detectors are built.
int short_label_gate()
{
    static const int gate = word_gate({ u"в/б", u"св-в", u"свид-в", u"свид.", u"мигр.", u"медкарт", u"мед.", u"пациент",
                                          u"ж-во", u"енп", u"больничн", u"рвп", u"временное прож", u"лн", u"б/л",
                                          u"нетрудоспособности от", u"билет от", u"карта от", u"карты от", u"воен.",
                                          u"охот.", u"пенс.", u"удост.", u"тракторист", u"студ.", u"патентн", u"охранник",
                                          u"пат.", u"улм", u"вб", u"псм", u"атт.", u"дипл.", u"диплом", u"моряк", u"самоходн", u"мк", u"пасп.", u"разр.", u"дмс",
                                          u"добровольн",
                                          u"уд. о", u"амб.", u"медицинск", u"медзаключ", u"книжк", u"виз", u"nie",
                                          u"разрешени", u"послужн", u"офицер", u"прапорщик", u"путёвк", u"путевк", u"родов",
                                          u"индивидуальн", u"семьи погиб", u"«ветеран", u"зач", u"студенческ", u"ученическ", u"пропуск", u"квалификац",
                                          u"№ __", u"№__", u"донор", u"«почетн", u"«почётн", u"охране труда",
                                          u"удостоверение нотариус", u"удостоверения нотариус", u"русским языком",
                                          u"заключение серии", u"сварщик", u"сварочн", u"аттестационн", u"сртс", u"лоа", u"лга", u"охотбилет",
                                          u"партийн", u"профсоюзн", u"машинист", u"крановщик", u"стропальщик",
                                          u"такелажник", u"электромонтер", u"электромонтёр", u"монтажник", u"лифтер",
                                          u"лифтёр", u"газорезчик", u"бурильщик", u"взрывник", u"пиротехник", u"кочегар",
                                          u"погрузчик", u"билет член", u"локомотив", u"без гражданства",
                                          u"дружинник", u"об освобождении", u"болельщик" },
        false);
    return gate;
}

// A paper's number after the short form of its label, which detector 23's
// pattern has no room for: a military ID's «в/б», a certificate's «св-во»,
// «свид-во» or «свид.» before what it certifies (a birth, a vehicle's
// registration), «мигр. карта», «вид на ж-во», a single policy's «ЕНП», a
// bare «больничный», «ЛН», «б/л», a military ID's and a hunter's «воен.
// билет», «охот. билет», «охотбилет», a veteran's «удост. ветерана», a tractor driver's
// certificate («удостоверение тракториста-машиниста»), a welder's
// attestation certificate, a patent
// attorney's registration number after his name, a sick note, a
// military ID and a
// migration card dated before their number (a line after its «№»), and a
// patient's «медкарта»,
// «мед. карта» or «карта пациента», a pension card's «пенс. удост.», a
// student's «студ. билет» and a temporary residence permit (any
// number after «№» or «номер» there, a line between; a pension card's
// bare too), a work-record book's «тр. книжка». Other words between, no other
// numbered paper, digit or end of a sentence. Filed with detector 23's
// rank. Begins at the words only, and only in a text that holds one.
void add_short_labelled_papers(const QString& text, const Folded& f, bool ascii, std::vector<Span>& out)
{
    if (!f.gate(short_label_gate(), false))
        return;
    static const Compiled re = [] {
        const QString gap = no_other_label_before_digits()
            + QStringLiteral(R"((?:[^\d\n№.!?]|(?<![\wА-Яа-яЁё]{4})\.|\n(?![ \t\r]*+\n)){0,30}?)");
        // A series and its number, a blank, a hyphen or a line between, or a
        // long number in any grouping, a line breaking it.
        const QString number = QStringLiteral(
            R"((?:№№?\h{0,3}+(?:\r?\n\h{0,8}+)?|(?-i:N)(?=\d))?(?P<v>(?:(?<=N)|(?<![\wА-Яа-яЁё]))(?-i:(?:[IVXLCІХ]{1,4}(?:\h?[\-–—]\h?|\h)[А-ЯЁABCEHKMOPTXY]{2}|\d{2}\h?[А-ЯЁA-Z]{2,3}|\d{2}\h\d{2}|\d{4}|\d{2}|)"
            R"((?:RU\h?)?[А-ЯЁA-Z]{2})(?:,?\h?(?:№|N(?![\wА-Яа-яЁё]))?\h?|-|\h*+\r?\n\h*+(?:№\h?)?)\d{6,10}|\d{6}(?:\h?№?\h?|\h*+\r?\n\h*+)\d{7}|)"
            R"((?:\d(?:\h|\h*+\r?\n\h*+)?+){8,15}\d(?!\h*+(?:руб|р\.|₽|коп)))))"
            R"((?![\wА-Яа-яЁё]|\h?\d|[.,/\-]\d))");
        const QString certified = QStringLiteral(
            R"((?:о(?&br)(?:рождении|рожд\.|браке|заключении(?&br)брака|смерти|расторжении(?&br)брака|перемене(?&br)имени|)"
            R"((?:регистрации(?&br)|рег\.(?&br0))(?:ТС(?![\wА-Яа-яЁё])|т/с|транспортного(?&br)средства))|)"
            R"(об(?&br)(?:установлении(?&br)отцовства|уст\.(?&br0)отцовства|усыновлении)|о(?&br)(?:расторж\.(?&br0)брака|)"
            R"(врем\.(?&br0)убежищ\w{0,3}+)|(?:(?:коммерческого|частного|линейного)(?&br))?пилота))");
        // A sick note, a military ID and a migration card with their date
        // of issue before the number («листок нетрудоспособности от
        // 12.03.2024 № 910263548173»).
        const QString dated = QStringLiteral(
            R"((?:лист\w{0,3}+\h{1,3}+нетрудоспособности|военн\w{0,3}+\h{1,3}+билет\w{0,3}+|миграционн\w{0,3}+\h{1,3}+карт\w{0,3}+))"
            R"(\h{0,3}+,?\h{0,3}+от\h{1,3}+\d{1,2}\.\d{1,2}\.\d{2,4}(?:\h{0,3}+г(?:ода|\.|(?![\wА-Яа-яЁё])))?,?)");
        // A patent attorney's registration number after his name in the
        // same sentence («патентный поверенный Шах П.П., регистрационный №
        // 7403»).
        const QString attorney = QStringLiteral(
            R"(патентн\w{0,3}+\h{1,3}+поверенн\w{0,3}+(?:[^\d\n№.!?;]|(?<=[\wА-Яа-яЁё])(?<![\wА-Яа-яЁё]{4})\.){0,80}?)"
            R"((?<![\wА-Яа-яЁё])(?:регистрационн\w{0,3}+|рег\.)\h{0,3}+(?:номер\w{0,3}+\h{0,3}+)?№?\h{0,3}+)"
            R"((?P<v>\d{1,6})(?![\d/\-]|[.,]\d))");
        // A private guard's certificate, its series of one or two letters
        // before the number (a hyphen between perhaps) or none, its words
        // broken by a line too
        // («удостоверение⏎частного охранника В 551208»).
        const QString guard = QStringLiteral(
            R"(удостоверени\w{0,3}+\s{1,3}+частн\w{0,3}+\s{1,3}+охранник\w{0,3}+\h{0,3}+(?:\r?\n\h{0,8}+)?)"
            R"((?:серии\h{1,3}+)?(?:№\h?)?(?P<v>(?-i:[А-ЯЁ]{1,2})(?:\h?(?:№\h?)?|-)\d{6,8}|\d{6,8})(?![\d/]|[.,]\d))");
        // A guard's personal card, its letters before «№» or «N» part of
        // its number («личная карточка охранника ЛК N 52-0041873»).
        const QString guard_card = QStringLiteral(
            R"(личн\w{0,3}+\s{1,3}+карточк\w{0,3}+\s{1,3}+охранник\w{0,3}+\h{0,3}+:?\h{0,3}+)"
            R"((?P<v>(?:(?-i:[А-ЯЁ]{2})\h?)?(?:№|N(?![\wА-Яа-яЁё]))?\h?\d{2}-\d{5,8}|(?:№\h?)?\d{6,10})(?![\d/\-]|[.,]\d))");
        // A medical certificate of fitness after its short or bare title,
        // its form's code passed over («медицинское заключение ф. 003-В/у
        // серия 61 № 004127», «мед. заключение 61 0041275»), a seafarer's
        // identity document («УЛМ МК 0412735», «удостоверение личности
        // моряка РВ0917345») and a sanitary book: series and number in the
        // shapes of the others.
        const QString fitness = QStringLiteral(
            R"((?:(?:мед(?:ицинск\w{0,3}+|\.)\h{0,3}+|мед)заключени\w{0,3}+)"
            R"((?:\h{1,3}+(?:ф(?:орм[аы]?)?\.?\h{0,3}+)?(?:№\h?)?\d{3}(?:-(?-i:[А-ЯЁ]{1,2}))?/у(?:-\d{2})?(?![\wА-Яа-яЁё])|)"
            // Or its long title, what it certifies, up to its form's code
            // («… к владению оружием ф. 002-О/у 50 ОЗ № 0038127», «… у
            // водителя … форма 003-В/у, серия 45 № 002317»).
            R"([^\d\n№.!?;]{1,200}?(?<=[\h(])(?:по\h{1,3}+)?ф(?:орм[аеыу]?|\.)\h{0,3}+(?:№\h?)?\d{3}-(?-i:[А-ЯЁ]{1,2})/у)"
            R"((?:-\d{2})?(?![\wА-Яа-яЁё])\)?,?)?|)"
            R"((?-i:УЛМ)(?![\wА-Яа-яЁё])|удостоверени\w{0,3}+\h{1,3}+личности\h{1,3}+моряк\w{0,3}+|)"
            // A driver's one by its bare word where the series' shape
            // follows at once («заключение серии 50 ОМ № 118205»).
            R"(заключени\w{0,3}+(?=\h{1,3}+(?:сери[ия]\h{1,3}+)?\d{2}\h?(?-i:[А-ЯЁ]{2})\h?№?\h?\d{6}(?!\d))))");
        // Its number alone after «№» where its form's code stands before
        // it («медицинское заключение ф. 003-В/у № 418207»).
        const QString fitness_coded = QStringLiteral(
            R"((?:мед(?:ицинск\w{0,3}+|\.)\h{0,3}+|мед)заключени\w{0,3}+[^\d\n№.!?;]{1,200}?(?<=[\h(]))"
            R"((?:по\h{1,3}+)?ф(?:орм[аеыу]?|\.)\h{0,3}+(?:№\h?)?\d{3}-(?-i:[А-ЯЁ]{1,2})/у(?:-\d{2})?(?![\wА-Яа-яЁё])\)?)"
            R"(,?\h{0,3}+(?:№|N(?![\wА-Яа-яЁё]))\h{0,3}+(?P<v>\d{5,10})(?![\d/\-]|[.,]\d))");
        // A welder's or a welding specialist's attestation certificate, the
        // attesting body's «НАКС» after it or none: its number after «№» or
        // bare, digits or in its parts, the centre's letters, the level
        // and the kind, the Roman group and the digits («аттестационное
        // удостоверение сварщика НАКС ЦР-2АЦ-II-07731», «удостоверение
        // сварщика № 04418»).
        const QString welder = QStringLiteral(
            R"((?:аттестационн\w{0,3}+(?&br)удостоверени\w{0,3}+(?:(?&br)(?=свар|спец))?|удостоверени\w{0,3}+(?&br)(?=свар|спец)))"
            R"((?:сварщик\w{0,3}+|специалист\w{0,3}+(?&br)сварочн\w{0,3}+(?&br)производств\w{0,3}+)?(?:(?&br)(?-i:НАКС))?)"
            R"(\h{0,3}+:?(?&br0)(?:(?:№|N(?![\wА-Яа-яЁё]))\h{0,3}+)?)"
            R"((?P<v>(?-i:[А-ЯЁ]{2,4}-\d[А-ЯЁ]{1,4}-[IVXІ]{1,4}-\d{3,6})|\d{4,8})(?![\wА-Яа-яЁё]|[\d/\-]|[.,]\d))");
        // A worker's certificate of his trade, its older name in brackets,
        // what he works on after it or none, its date of issue perhaps
        // («удостоверение машиниста крана Б-71245», «удостоверение
        // стропальщика от 12.03.2016 № С-0412»): its number with a capital
        // and a hyphen before it, or any after «№».
        // Or its number between its word and the trade («удостоверение №
        // 4512 тракториста-машиниста»). A tractor driver's and an engine
        // driver's under their titles («удостоверение на право управления
        // самоходными машинами № 1145», «свидетельство на право управления
        // локомотивом № 4471»).
        const QString trades = QStringLiteral(
            R"((?:тракторист|машинист|крановщик|стропальщик|такелажник|электромонт[её]р|монтажник|лифт[её]р|газорезчик|)"
            R"(бурильщик|взрывник|пиротехник|кочегар|водител\w{0,3}+(?&br)(?:авто|электро)?погрузчик|)"
            R"(на(?&br)право(?&br)управлени\w{0,3}+(?&br)(?:самоходн\w{0,3}+(?&br)машин|локомотив))\w{0,3}+)");
        const QString trade = QStringLiteral(R"((?:удостоверени|свидетельств)\w{0,3}+(?&br))") + trades
            + QStringLiteral(R"((?:-машинист\w{0,3}+)?(?:\h{1,3}+\([а-яё\-]{2,30}+\))?)"
                             R"((?:(?&br)[а-яё]{2,20}+){0,2}?(?:,?\h{1,3}+от\h{1,3}+\d{1,2}\.\d{1,2}\.\d{2,4}(?:\h{0,3}+г\.)?,?)?)"
                             R"(\h{0,3}+:?(?&br0)(?|(?:(?:№|N(?![\wА-Яа-яЁё]))\h{0,3}+)?)"
                             R"((?P<v>(?-i:[А-ЯЁ]{1,3})-\d{3,8})|(?:№|N(?![\wА-Яа-яЁё]))\h{0,3}+(?P<v>\d{3,10})))"
                             R"((?![\wА-Яа-яЁё]|[\d/\-]|[.,]\d))")
            + QStringLiteral(R"(|(?:удостоверени|свидетельств)\w{0,3}+\h{1,3}+(?:№|N(?![\wА-Яа-яЁё]))\h{0,3}+)"
                             R"((?P<v>(?-i:(?:[А-ЯЁ]{1,3}-)?)\d{3,10})(?![\wА-Яа-яЁё]|[\d/\-]|[.,]\d)(?=(?&br))")
            + trades + u')';
        // A hunter's or an angler's voucher with its number before what it
        // is for («путёвка № 004512 на добычу кабана», «путёвку № 17-0418
        // от 01.11.2024 на любительское рыболовство»).
        const QString voucher = QStringLiteral(
            R"(пут[её]вк\w{0,3}+\h{1,3}+(?:№|N(?![\wА-Яа-яЁё]))\h{0,3}+(?P<v>(?-i:(?:[А-ЯЁ]{1,3}-)?(?:\d{3,10}(?:[/\-]\d{1,8})?|\d{1,2}[/\-]\d{3,8})))(?![\wА-Яа-яЁё\-/]|[.,]\d))"
            R"((?=(?:\h{1,3}+от\h{1,3}+\d{1,2}\.\d{1,2}\.\d{2,4}(?:\h{0,3}+г\.)?)?,?(?&br)на(?&br)(?:добыч|охот|любительск|рыболов|вылов)))");
        const QString book = QStringLiteral(
            R"((?:(?:санитарн|медицинск|личн)\w{0,3}+\h{1,3}+(?:медицинск\w{0,3}+\h{1,3}+)?книжк|сан\.?\h?книжк|медкнижк)\w{0,3}+)"
            R"(\h{0,3}+:?\h{0,3}+(?:№\h?)?(?P<v>\d{2}-\d{6,10}|\d{6,12})(?![\d/\-]|[.,]\d))");
        // A permit to keep a gun by its series, a capital «Р» and one or two
        // more with a small letter or none, the series in clear, «№» or
        // none («разрешение РСЛа № 0412736», «разрешению⏎РХИ № 04127365»,
        // «разрешение: РОХа 0412736»); a licence to buy one by its series
        // «Л…», kept with its number («разрешение ЛОа № 0214587»).
        const QString gun_permit = QStringLiteral(
            R"(разрешени\w{0,3}+:?\s{1,3}+(?|(?-i:Р[А-ЯЁ]{1,2}[а-яё]?)\h{0,3}+(?:№\h{0,3}+)?(?P<v>\d{6,10})|)"
            R"((?P<v>(?-i:Л[А-ЯЁ][а-яё])\h{0,3}+(?:№\h{0,3}+)?\d{6,10}))(?![\d/\-]|[.,]\d)|)"
            // A licence to buy a gun by its series alone, a table's cell
            // with no label («| ЛОа № 0214587 |», «| ЛОа 0214587 |»), or its number in the
            // cell after its series' («| Лицензия ЛОа | 0214587 |»).
            R"((?<![\wА-Яа-яЁё])(?|(?P<v>(?-i:Л[ОГ]а)\h{0,3}+(?:№\h{0,3}+)?\d{7})|(?-i:Л[ОГ]а)\h{0,3}+\|\h{0,3}+(?P<v>\d{7})))"
            R"((?![\d/\-]|[.,]\d))");
        // A visa by its series of a state's three Latin letters or of two
        // digits before its number, its kind between or none («виза USA
        // 41827356», «визы 25 № 1234567», «виза 25 1234567», «виза транзитная, однократная
        // RUS 40418826», «по визе № 712345678», «номер визы 712345678», «Виза:
        // учебная, № 25 1234567»), and a foreigner's number in Spain (NIE «X-1234567-L»).
        const QString visa = QStringLiteral(
            R"((?<=номер[ \x{a0}]|номера[ \x{a0}])виз[аыуе]\h{0,3}+:?\h{0,3}+(?P<v>\d{9})(?![\d/\-]|[.,]\d)|)"
            R"(виз(?:[аыуе]|о[йю])(?![\wА-Яа-яЁё]):?(?:(?&br)(?:транзитн|делов|туристическ|рабоч|учебн|частн|гуманитарн|)"
            R"(обыкновенн|(?:одно|дву|много)кратн)\w{0,3}+,?){0,2}+(?&br0))"
            R"((?|№\h{0,3}+(?:\r?\n\h{0,8}+)?(?P<v>\d{7,10}|\d{2}\h\d{7})|(?:№\h?)?(?P<v>(?-i:[A-Z]{3})(?:\h?|\h*+\r?\n\h*+)\d{7,9}|\d{2}\h?№\h?\d{7}|\d{2}\h\d{7}))(?![\d/\-]|[.,]\d)|)"
            R"((?-i:NIE)(?![\wА-Яа-яЁё])\h{0,3}+:?\h{0,3}+(?P<v>(?-i:[XYZ]-?\d{7}-?[A-Z]))(?![\wА-Яа-яЁё\-]))");
        // A pension certificate's bare number after its short label
        // («пенс. удост. 536682», «пенсионное удост. 536682»), a table's
        // blanks or bar between («Пенс. удост.        536682»).
        const QString pension = QStringLiteral(
            R"(пенс(?:\.|ионн\w{0,3}+)(?&br0)удост(?:\.|оверени\w{0,3}+)\h{0,40}+[:|]?\h{0,8}+(?P<v>\d{5,8})(?![\d/\-]|[.,]\d|\h{0,3}+(?:руб|р\.|₽)))");
        // A diploma's series of three capitals and its seven digits, a
        // line between them too («диплом РОО⏎8740702»).
        const QString diploma = QStringLiteral(
            R"(диплом\w{0,3}+\h{1,3}+(?P<v>(?-i:[А-ЯЁ]{3})(?:\h?|\h*+\r?\n\h*+)\d{7})(?![\d/\-]|[.,]\d))");
        const QString medical = QStringLiteral(
            R"((?:(?:медкарт|(?:мед|амб)\.(?&br0)карт)\w{0,3}+|карт\w{0,3}+(?&br)пациент\w{0,3}+|(?-i:РВП)|)"
            // A seafarer's medical certificate.
            R"(мед(?:ицинск\w{0,3}+|\.)(?&br0)свидетельств\w{0,3}+(?&br)моряк\w{0,3}+|)"
            R"(пенс\.(?&br0)удост(?:\.|оверени\w{0,3}+)|студ\.(?&br0)билет\w{0,3}+|)"
            R"(разрешени\w{0,3}+(?&br)на(?&br)временное(?&br)проживание|разр\.(?&br0)на(?&br)врем\.(?&br0)прож\.|)"
            // A birth's history and a pregnant woman's card, a student's
            // record book, card and pass and a pupil's card («N» or «номер»
            // before the number too), a hunting ticket by its short name, a hunter's permit
            // to take game or an angler's to catch fish and their
            // vouchers, a status's certificate of a serviceman's family or
            // a veteran's in quotes («удостоверение «Ветеран труда» №»),
            // a mariner's certificate of qualification, a pass to a border
            // zone, a party's or a trade union's card («билет члена профсоюза»),
            // a stateless person's, a people's guard's and a donor's
            // certificates, a football fan's card, a released convict's
            // certificate (none that frees from a duty: «об освобождении от
            // уплаты»).
            R"(истори\w{0,3}+(?&br)родов|индивидуальн\w{0,3}+(?&br)карт\w{0,3}+|(?:зач\.(?&br0)|зач[её]тн\w{0,3}+(?&br))книжк\w{0,3}+|)"
            R"((?:студенческ|ученическ)\w{0,3}+(?&br)билет\w{0,3}+|охотбилет\w{0,3}+|(?:партийн|профсоюзн)\w{0,3}+(?&br)билет\w{0,3}+|билет\w{0,3}+(?&br)член\w{0,3}+|)"
            R"(удостоверени\w{0,3}+(?&br)(?:лица(?&br)без(?&br)гражданства|народн\w{0,3}+(?&br)дружинник\w{0,3}+|)"
            R"(«?(?:почётн|почетн)\w{0,3}+(?&br)донор\w{0,3}+|донор\w{0,3}+)|карт\w{0,3}+(?&br)болельщик\w{0,3}+|)"
            R"(справк\w{0,3}+(?&br)об(?&br)освобождении(?:(?&br)из(?&br)мест(?&br)лишения(?&br)свободы)?(?!(?&br)от(?![\wА-Яа-яЁё]))|)"
            R"(пропуск\w{0,3}+(?&br)студент\w{0,3}+|)"
            // A person's pass to a border zone, no checkpoint's («пункт пропуска»).
            R"((?<!пункт\h|пункта\h|пункте\h|пунктом\h|пунктов\h)пропуск\w{0,3}+(?&br)(?:в|на)(?&br)(?:пограничн\w{0,3}+(?&br)зон|погранзон)\w{0,3}+|)"
            R"(разрешени\w{0,3}+(?&br)на(?&br)добыч\w{0,3}+(?=(?&br)(?:\(вылов\)(?&br))?(?:охотничь|водн))|)"
            R"(пут[её]вк\w{0,3}+(?&br)на(?&br)(?:любительск\w{0,3}+(?&br))?(?:рыболовств|охот)\w{0,3}+|)"
            R"(удостоверени\w{0,3}+(?&br)(?:член\w{0,3}+(?&br)семьи(?&br)(?:погибш|умерш)\w{0,3}+|«ветеран)|)"
            R"(квалификационн\w{0,3}+(?&br)свидетельств\w{0,3}+|свидетельств\w{0,3}+(?&br)о(?&br)квалификации|)"
            R"((?<=рабочий\h|рабочего\h|рабочим\h|рабочему\h|рабочем\h)диплом\w{0,3}+|)"
            R"(диплом\w{0,3}+(?&br)(?:капитан|вахтенн|штурман|механик|помощник)\w{0,3}+|)"
            // Other persons' papers where a form's underscores follow their
            // «№» («Военного билета № _____АК 1234567_____»): a pensioner's,
            // a liquidator's and a seafarer's certificates, a worker's patent
            // (one for an invention is no person's) and a gun permit too.
            R"((?:охотнич\w{0,4}+(?&br)билет|военн\w{0,3}+(?&br)билет|паспорт\w{0,3}+(?&br)моряка|)"
            R"(удостоверени\w{0,3}+(?&br)(?:ветеран\w{0,3}+|инвалид\w{0,3}+|личности(?&br)моряка|офицер\w{0,3}+|пенсионер|)"
            R"(участник\w{0,3}+(?&br)ликвидации(?&br)последствий)|пенсионн\w{0,3}+(?&br)удостоверени|(?-i:УЛМ)(?![\wА-Яа-яЁё])|)"
            R"(патент(?![а-яё]{0,3}+(?&br)на(?&br)(?:изобретени|полезн|промышленн))|)"
            R"(разрешени\w{0,3}+(?&br)на(?&br)(?:хранение(?:(?&br)и(?&br)(?:ношение|использование))?|ношение))"
            R"((?&br)(?:[а-яё]{1,20}+(?&br)){0,2}?оружи|)"
            R"((?:послужн|мореходн)\w{0,3}+(?&br)книжк|миграционн\w{0,3}+(?&br)карт|(?-i:ЕНП|ДМС|ВНЖ)|)"
            R"(медицинск\w{0,3}+(?&br)карт|удостоверени\w{0,3}+(?&br)тракторист|)"
            R"(добровольн\w{0,3}+(?&br)медицинск\w{0,3}+(?&br)страховани|вид\w{0,2}+(?&br)на(?&br)жительство|)"
            R"(свидетельств\w{0,3}+(?&br)(?:о(?&br)(?:рождении|смерти|заключении(?&br)брака|расторжении(?&br)брака|)"
            R"(перемене(?&br)имени)|об(?&br)(?:установлении(?&br)отцовства|усыновлении)))\w{0,3}+)"
            R"((?=[^\d\n№]{0,40}?№\h{0,3}+__)|)"
            // A donor's card and medical card, a certificate of an honour
            // named in quotes, of labour safety, a notary's, and a
            // migrant's language certificate: their numbers in parts,
            // which detector 23 reads short («№ 52-НО/08814», «№
            // 0224-16-008817», «№ 1184-ОТ/25»).
            R"(донорск\w{0,3}+(?&br)карт\w{0,5}+|(?:медицинск\w{0,3}+(?&br))?карт\w{0,5}+(?&br)донор\w{0,3}+|)"
            R"(удостоверени\w{0,3}+(?&br)(?:«[^«»\n\d№]{1,40}+»|по(?&br)охране(?&br)труда|нотариус\w{0,3}+)|)"
            R"(сертификат\w{0,3}+(?&br)о(?&br)владении(?&br)русским(?&br)языком))");
        // The words of a label apart by blanks or a line's break (a
        // scanned page's text layer wraps «Мигр.⏎карта»).
        return Compiled(QStringLiteral(R"((?(DEFINE)(?<br>\h{1,3}+|\h{0,3}+\r?\n\h{0,8}+)(?<br0>\h{0,3}+(?:\r?\n\h{0,8}+)?))(?|(?:в/б(?![\wА-Яа-яЁё])|(?:св-в[оаеу]|свид-в[оаеу]|свид\.)(?&br))")
                + certified
                // A vehicle's registration certificate of another state by
                // its short name, the state between («рег. свид. Литвы DA
                // 0418773»).
                + QStringLiteral(R"(|рег\.(?&br0)свид(?:\.|етельств\w{0,3}+))")
                + QStringLiteral(
                    R"(|мигр\.(?&br0)карт\w{0,3}+|вид\w{0,2}+(?&br)на(?&br)ж-во|(?-i:ЕНП|ЛН)(?![\wА-Яа-яЁё])|)"
                    R"(больничн\w{0,3}+|б/л(?![\wА-Яа-яЁё])|(?:воен|охот)\.(?&br0)билет\w{0,3}+|охотбилет\w{0,3}+|)"
                    R"(удост\.(?&br)ветеран\w{0,3}+|удостоверени\w{0,3}+(?&br)тракториста(?:-машиниста)?|)"
                    // A work patent's, a school's and a college's, a
                    // military ID's, a seaman's and a machine's papers by
                    // their short names or their titles no other reader
                    // has («пат. 77 № 2301234567», «атт. 04 БА 0012345»,
                    // «дипл. 107724 0123456», «ВБ АК 1234567», «УЛМ МК
                    // 0123456», «ПСМ RU СВ 427713», «паспорт моряка»), a
                    // qualification's certificate cut short («уд. о ПК»), a
                    // vehicle's registration certificate's «СРТС», a
                    // migration card's «МК» before its series «46..» (a
                    // seaman's passport's series «МК» has none).
                    R"((?:пат|атт|дипл)\.|(?-i:ВБ|УЛМ|ПСМ|СРТС)(?![\wА-Яа-яЁё])|(?-i:МК)(?=\s{0,8}+[:\-–—]?\s{0,8}+46\d\d(?!\d))|)"
                    R"((?:паспорт\w{0,3}+|пасп\.)(?&br)(?:моряка|самоходн\w{0,3}+(?&br)машин\w{0,3}+)|пасп\.(?&br0)(?-i:ТС)(?![\wА-Яа-яЁё])|)"
                    R"(удостоверени\w{0,3}+(?&br)личности(?&br)моряка|(?:уд|удост)\.(?&br)о(?&br)(?:(?-i:ПК)|пов\.(?&br0)квал\.)|)"
                    // A work-record book's «тр. книжка».
                    R"(тр\.(?&br0)книжк\w{0,3}+|)"
                    // A seaman's service book and an officer's or a warrant
                    // officer's identity card («удостоверение офицера ГЖ
                    // 0412735»).
                    R"(послужн\w{0,3}+(?&br)книжк\w{0,3}+|удостоверени\w{0,3}+(?&br)(?:офицер|прапорщик|мичман)\w{0,3}+))")
                + gap + number + u'|' + dated + gap + number + u'|' + attorney + u'|' + guard + u'|' + guard_card + u'|'
                + fitness + gap + number + u'|' + fitness_coded + u'|' + welder + u'|' + trade + u'|' + voucher + u'|' + book + u'|' + visa + u'|' + gun_permit + u'|' + pension + u'|' + diploma + u'|' + medical + gap
                // Two capitals of a permit's series before «№» are its
                // number's; a mariner's certificate's capitals of its port
                // after a hyphen or a slash too, «№» before them or none
                // («КС-НВР 004127», «№ 00418/НВР»).
                + QStringLiteral(R"((?|(?P<v>(?-i:[А-ЯЁ]{2}\h?№\h?\d{6,10}|[А-ЯЁ]{2,3}-[А-ЯЁ]{2,3}\h\d{4,8}|\d{4,6}/[А-ЯЁ]{3,4}(?![\wА-Яа-яЁё]))(?![\d/]))|)")
                // A form's underscores around the number («№ _____А-41772_____»),
                // a series and its number in them; a capital glued after
                // a number is its own («удостоверение нотариуса № 0731Б»).
                + QStringLiteral(R"((?:№|N(?![\wА-Яа-яЁё])|номер\w{0,2}+:?)\h{0,3}+(?:\r?\n\h{0,8}+)?_{0,8}+)")
                + QStringLiteral(R"((?P<v>(?-i:(?<=_)(?:(?:\d{2,4}|[А-ЯЁA-Z]{2}|[IVXLC]{1,4}-?[А-ЯЁ]{2})\h(?:№\h)?\d{6,10}|\d{11,16})(?![\d/])|)")
                + QStringLiteral(R"([А-ЯЁ]{2,3}-[А-ЯЁ]{2,3}\h\d{4,8}|\d{4,6}/[А-ЯЁ]{3,4}(?![^\W_]|[А-Яа-яЁё])|)")
                + QStringLiteral(R"((?:[А-ЯЁA-Z]{1,3}-?)?\d{1,10}(?:(?-i:[А-ЯЁ])(?![\wА-Яа-яЁё]))?)")
                + QStringLiteral(R"((?:[/\-](?:\d{1,8}|(?-i:[А-ЯЁ]{1,2})(?![\wА-Яа-яЁё]))){0,2})))(?![\d/]|[.,]\d)))"),
            true, Regex::StartLimit);
    }();
    Windows windows;
    Windows policies;
    for (const qsizetype at : f.starts_of(paper_words(), kShortLabels))
        if (at == 0 || !f.folded.at(at - 1).isLetter()) {
            windows.emplace_back(at, at);
            if (f.folded.at(at) == u'д')
                policies.emplace_back(at, at);
        }
    add_paper_values(text, re.on(ascii), windows, out);
    // A voluntary medical policy by its short name or its title, a
    // colon or «№» after it or none, its number with five digits in a
    // run, capitals or a region's digits before them («ДМС-1706292»,
    // «ДМС 83-97-189462», «№ 546794/57»), never a sum.
    static const Compiled voluntary(QStringLiteral(
        R"((?(DEFINE)(?<br>\h{1,3}+|\h{0,3}+\r?\n\h{0,8}+))(?:(?-i:ДМС)(?![\wА-Яа-яЁё])|)"
        R"(добровольн\w{0,3}+(?&br)медицинск\w{0,3}+(?&br)страховани\w{0,3}+))"
        R"(\h{0,3}+[:\-–—]?\h{0,3}+(?:\r?\n\h{0,8}+)?(?:(?:№|N(?![\wА-Яа-яЁё]))\h{0,3}+)?)"
        R"((?P<v>(?-i:(?:[А-ЯЁA-Z]{2,4}-)?(?=[\d\-/]{0,20}\d{5})\d{1,12}(?:[\-/]\d{1,12}){0,3})))"
        R"((?![\wА-Яа-яЁё\-/]|[.,]\d|\h*+(?:руб|р\.|₽|коп|тыс|млн|долл|евро)))"),
        true, Regex::StartLimit);
    add_paper_values(text, voluntary.on(ascii), policies, out);
}

// A professional's number in the register of members of his association
// («регистрационный № 009716 от 14.07.2015 в реестре членов РОО», «рег. №
// 1234 в реестре членов»), where a word of his profession stands before it
// in the same paragraph, within kReach characters: a firm's membership of a
// self-regulating body is no person's.
void add_member_numbers(const QString& text, const Folded& f, bool ascii, std::vector<Span>& out)
{
    constexpr qsizetype kReach = 300;
    static const Compiled re(
        QStringLiteral(
            R"(\G(?:регистрационн\w{0,3}+[ \t\x{a0}]{1,8}+|рег\.[ \t\x{a0}]{0,8}+)(?:номер\w{0,3}+[ \t\x{a0}]{0,8}+)?:?)"
            R"([ \t\x{a0}]{0,8}+(?:№[ \t\x{a0}]{0,8}+)?(?P<v>\d{1,8})(?![\d/.\-])(?=[ \t\x{a0}]{1,8}+(?:от[ \t\x{a0}]{1,8}+)")
            + date_fragment()
            + QStringLiteral(R"([ \t\x{a0}]{1,8}+)?(?:в|во)\s{1,8}+реестр\w{0,3}+\s{1,8}+членов(?![\wА-Яа-яЁё])))"),
        true);
    static const WordSet professions(words_of(u"оценщик оценочн эксперт арбитражн кадастров аудитор медиатор патентн"));
    const QString& fo = f.folded;
    for (qsizetype at = util::find_text(fo, u"рег"); at >= 0; at = util::find_text(fo, u"рег", at + 3)) {
        if (at > 0 && fo.at(at - 1).isLetter())
            continue;
        const auto m = re.on(ascii).search(text, at);
        if (!m)
            continue;
        // Back to the paragraph's start or kReach characters.
        const qsizetype from = paragraph_start(fo, at, kReach);
        if (!professions.any_in(QStringView(fo).mid(from, at - from)))
            continue;
        const qsizetype s = m->start(QStringLiteral("v"));
        const qsizetype e = m->end(QStringLiteral("v"));
        out.push_back(Span { s, e, MANUAL, text.mid(s, e - s), QStringLiteral("regex:23") });
    }
}

// A paper's series and its number, the groups «s» and «n» of a match that
// took them, as two values: the word between them stays in clear. A
// passport's are passport values of its own detector.
void add_series_and_number(const QString& text, const util::RegexMatch& m, std::vector<Span>& out, bool passport = false)
{
    for (const QString& g : { QStringLiteral("s"), QStringLiteral("n") })
        if (m.matched(g)) {
            const qsizetype s = m.start(g);
            const qsizetype e = m.end(g);
            out.push_back(passport ? Span { s, e, PASSPORT, text.mid(s, e - s), QStringLiteral("regex:12") }
                                   : Span { s, e, MANUAL, text.mid(s, e - s), QStringLiteral("regex:23") });
        }
}

// Whose passport names the series or number whose word is at `at`
// («паспорт гражданина РФ серии …», «паспорту Рогова А.Б. серии …»; a
// thing's: «паспорт изделия серии …», «паспорт объекта серии …»): «паспорт»
// opens a word within kReach characters before it, no digit, «№»,
// semicolon or blank line between; a foreign passport's too, «загранпаспорт»
// or its long title between («паспорт, удостоверяющий личность гражданина РФ
// за пределами территории РФ: серия 75 номер …»).
enum class PassportOf { None, Person, Thing };
PassportOf passport_before(const QString& folded, qsizetype at)
{
    constexpr qsizetype kReach = 72;
    constexpr qsizetype kTitleReach = 150;
    const qsizetype from = std::max<qsizetype>(0, at - kTitleReach);
    const qsizetype p = QStringView(folded).mid(from, at - from).lastIndexOf(u"паспорт");
    if (p < 0)
        return PassportOf::None;
    const qsizetype w = from + p;
    const QStringView between = QStringView(folded).mid(w, at - w);
    if (at - w > kReach && !between.contains(u"пределами"))
        return PassportOf::None;
    const bool abroad = w >= 6 && QStringView(folded).mid(w - 6, 6) == u"загран" && !(w > 6 && folded.at(w - 7).isLetter());
    if (w > 0 && folded.at(w - 1).isLetter() && !abroad)
        return PassportOf::None;
    if (between.contains(u"\n\n") || std::any_of(between.begin(), between.end(), [](QChar c) {
            return c.isDigit() || util::one_of(c, u"№;");
        }))
        return PassportOf::None;
    if (abroad)
        return PassportOf::Person;
    // A vehicle's, a machine's and a seaman's passport are papers of their
    // own, neither.
    static const Compiled person(QStringLiteral(R"(\Gпаспорт\w{0,3}+)") + after_passport_of_a_thing()
            + QStringLiteral(R"((?![ \t\x{a0}]++(?:самоходн|моряка)))"),
        true);
    static const Compiled own_paper(QStringLiteral(R"(\Gпаспорт\w{0,3}+[ \t\x{a0}]++(?:транспортн|самоходн|моряка))"), true);
    if (person.unicode.match_at(folded, w))
        return PassportOf::Person;
    return own_paper.unicode.match_at(folded, w) ? PassportOf::None : PassportOf::Thing;
}

// A migrant's paper whose series and number stand apart, «номер» between
// («миграционная карта серии 6521 номер 0871236», «вид на жительство серия
// 82 номер 0714385», «ВНЖ», «РВП», a work patent «патент на работу серия 77
// номер 1909876543»), a colon or a line after the paper's words or between
// the parts: two values, the word between in clear. Begins at the paper's
// words only.
void add_series_then_number(const QString& text, const Folded& f, bool ascii, std::vector<Span>& out)
{
    static const Compiled re(
        QStringLiteral(
            R"(\G(?:миграционн\w{0,20}+\s{1,8}+карт\w{0,20}+|вид\w{0,3}+\s{1,8}+на\s{1,8}+жительство|)"
            R"(разрешени\w{0,3}+\s{1,8}+на\s{1,8}+временное\s{1,8}+проживание|(?-i:ВНЖ|РВП)|)"
            R"(патент\w{0,3}+(?:\s{1,8}+на\s{1,8}+(?:работу|осуществление\s{1,8}+трудовой\s{1,8}+деятельности))?))"
            R"((?![\wА-Яа-яЁё])[ \t\x{a0}]{0,8}+:?[ \t\x{a0}]{0,8}+(?:\r?\n[ \t\x{a0}]{0,8}+)?)"
            R"((?:\([^()\n]{0,20}+\)[ \t\x{a0}]{1,8}+)?(?<![\wА-Яа-яЁё])сери[яи][ \t\x{a0}]{0,8}+:?[ \t\x{a0}]{0,8}+(?:\r?\n[ \t\x{a0}]{0,8}+)?)"
            R"((?P<s>\d{2,4})(?!\d)(?:[ \t\x{a0},]{1,8}+|[ \t\x{a0},]{0,8}+\r?\n[ \t\x{a0}]{0,8}+)(?:(?:за[ \t\x{a0}]{1,8}+)?номер\w{0,2}+|№)[ \t\x{a0}]{0,8}+:?[ \t\x{a0}]{0,8}+)"
            R"((?P<n>\d{6,10})(?![\d\-/]))"),
        true);
    for (const qsizetype at : f.starts_of(paper_words(), kSeriesWords)) {
        if (at > 0 && f.folded.at(at - 1).isLetter())
            continue;
        const auto m = re.on(ascii).search(text, at);
        if (!m)
            continue;
        add_series_and_number(text, *m, out);
    }
    // A paper's series and its number apart, «номер» or «за №» between (with
    // «№» alone the paper's own pattern takes them whole) or the number first and its
    // series after («свидетельство о рождении на имя … серии
    // II-АН номер 604219», «военный билет серии АБ номер 1234567», «ПТС
    // серия 77 ОХ номер 123456», «загранпаспорт серия 75 номер 1234567»;
    // «военный билет № 1234567 серии АБ», «свидетельство о рождении №
    // 512345 серии III-ЖД»), a line breaking them, the paper named within
    // kPaperReach characters before in the same paragraph; a writ's
    // («исполнительный лист серии ФС номер …») is no one's, nor the number
    // of an ordinary paper after its label («договор № …»).
    constexpr qsizetype kPaperReach = 100;
    static const WordSet papers(
        words_of(u"свидетельств билет удостоверени паспорт загранпаспорт птс стс внж рвп жительств карт патент "
                 u"разрешени полис бланк книжк в/у в/б св-в свид пат. атт. дипл. аттестат диплом улм псм заключени"));
    const QString series = QStringLiteral(
        R"((?P<s>(?-i:[IVXLCІХ]{1,4}-[А-ЯЁ]{2}|\d{2}[ \t\x{a0}]?(?:[А-ЯЁA-Z]{2,3}|\d{2})|\d{2,4}|(?!И[ \t\x{a0}])[А-ЯЁA-Z]{1,3}))(?![\wА-Яа-яЁё\-]))");
    const QString apart = QStringLiteral(R"((?:[ \t\x{a0},]{1,8}+|[ \t\x{a0},]{0,8}+\r?\n[ \t\x{a0}]{0,8}+))");
    // The number, six to ten digits (digits_ok), a line breaking them but
    // before a number that runs on on the next line («12 000 рублей») or
    // a list's item or a table's row that opens it («…471764⏎3) копия»).
    const QString broken_number = QStringLiteral(
        R"(\d{1,10}+(?:[ \t\x{a0}]{0,8}+\r?\n[ \t\x{a0}]{0,8}+\d{1,9}+)"
        R"((?![ \t\x{a0}]?\d|[.)][ \t\x{a0}]|[ \t\x{a0}]*+\|))?(?![\d\-/]))");
    const auto digits_ok = [&text](const util::RegexMatch& m) {
        const qsizetype s = m.start(QStringLiteral("n"));
        const qsizetype e = m.end(QStringLiteral("n"));
        const auto d = std::count_if(text.begin() + s, text.begin() + e, [](QChar c) { return c.isDigit(); });
        return d >= 6 && d <= 10;
    };
    static const Compiled lettered(
        QStringLiteral(R"(\Gсери[яи](?:[ \t\x{a0}]{1,8}+|[ \t\x{a0}]{0,8}+[:\-–—][ \t\x{a0}]{0,8}+))") + series
            + QStringLiteral(R"((?:[ \t\x{a0},;]{1,8}+|[ \t\x{a0},;]{0,8}+\r?\n[ \t\x{a0}]{0,8}+))")
            + QStringLiteral(R"((?:(?:(?:за|и)[ \t\x{a0}]{1,8}+)?номер(?:ом|а)?|за[ \t\x{a0}]{1,8}+№))")
            + QStringLiteral(R"([ \t\x{a0}]{0,8}+[:\-–—]?[ \t\x{a0}]{0,8}+(?P<n>)") + broken_number + u')',
        true);
    // A person's passport's series with its office and date of issue
    // after it (in brackets, after «дата выдачи» or with the division code
    // too), the number only then («паспорт серии 45 09, выданный ОВД
    // района Гольяново г. Москвы 12.03.2010, за № 123456», «…, номер
    // 123456», «… 12.03.2010 г. за № 123456», «(выдан …) № 123456»): at most
    // 200 characters of the sentence between.
    static const Compiled issued_between(
        QStringLiteral(R"(\Gсери[яи]\h{1,8}+(?P<s>\d{2}\h?\d{2})(?!\d)\h{0,3}+[,(]?\h{0,3}+(?:\r?\n\h{0,8}+)?)"
                       R"((?=выда|дата\h{1,3}+выдачи|кем\h{1,3}+выдан|код\h{1,3}+подр))"
                       R"((?:[^\n;!?]|\n(?!\h*+\r?\n)){8,200}?)"
                       R"((?:[,)]\h{0,3}+(?:\r?\n\h{0,8}+)?(?:за\h{1,8}+)?|\h{1,3}+за\h{1,8}+)(?:№|номер\w{0,2}+))"
                       R"(\h{0,3}+(?:\r?\n\h{0,8}+)?(?P<n>\d{6})(?![\d\-/]|[.,]\d))"),
        true);
    static const Regex passport_parts(QStringLiteral(R"(^\d{2}\h?\d{2}$)"));
    static const Compiled number_first(
        QStringLiteral(R"(\G(?:№|номер)[ \t\x{a0}]{0,3}+:?[ \t\x{a0}]{0,3}+(?P<n>(?-i:[A-Z]{0,2}))") + broken_number
            + u')'
            + apart + QStringLiteral(R"(сери[яи][ \t\x{a0}]{0,8}+:?[ \t\x{a0}]{0,8}+)") + series,
        true);
    // Or both after «серия/номер», a slash between them too («серия/номер
    // 4619/0123456»).
    static const Compiled slashed(QStringLiteral(R"(\Gсери[яи]\h{0,3}+/\h{0,3}+номер\h{0,8}+:?\h{0,8}+)") + series
            + QStringLiteral(R"(\h{0,3}+/\h{0,3}+(?P<n>\d{6,10})(?![\d\-/]))"),
        true);
    const auto blank = [&text](qsizetype i) {
        return text.at(i) == u' ' || text.at(i) == u'\t' || text.at(i) == QChar(0xa0);
    };
    // Whether a paper's word stands before `at` within reach in its paragraph.
    const auto paper_before = [&](qsizetype at) {
        const qsizetype from = std::max<qsizetype>(0, at - kPaperReach);
        const QStringView before = QStringView(f.folded).mid(from, at - from);
        const qsizetype paragraph = before.lastIndexOf(u"\n\n");
        const QStringView own = paragraph < 0 ? before : before.mid(paragraph);
        if (papers.any_in(own))
            return true;
        // A driving licence's «ВУ», a word of its own.
        return holds_word_alone(own, u"ву");
    };
    for (const qsizetype at : f.places_of(place(u"сери"))) {
        if (at > 0 && f.folded.at(at - 1).isLetter())
            continue;
        // The number before the word: «№» or «номер», blanks, up to ten
        // digits (two Latin capitals before them), blanks, a comma or a
        // line's end.
        qsizetype i = at;
        while (i > 0 && at - i < 16 && (blank(i - 1) || text.at(i - 1) == u',' || text.at(i - 1) == u'\n' || text.at(i - 1) == u'\r'))
            --i;
        const auto digits_back = [&](qsizetype from) {
            qsizetype d = from;
            while (d > 0 && from - d < 12 && (text.at(d - 1).isDigit() || (text.at(d - 1) >= u'A' && text.at(d - 1) <= u'Z')))
                --d;
            return d;
        };
        qsizetype d = digits_back(i);
        qsizetype count = i - d;
        // Its first digits on the line above.
        qsizetype b = d;
        while (b > 0 && d - b < 8 && blank(b - 1))
            --b;
        if (b > 0 && text.at(b - 1) == u'\n' && count > 0) {
            qsizetype c = b - 1;
            if (c > 0 && text.at(c - 1) == u'\r')
                --c;
            while (c > 0 && b - c < 10 && blank(c - 1))
                --c;
            const qsizetype first = digits_back(c);
            if (first < c && text.at(first).isDigit()) {
                count += c - first;
                d = first;
            }
        }
        qsizetype n = d;
        while (n > 0 && d - n < 3 && (blank(n - 1) || text.at(n - 1) == u':'))
            --n;
        const qsizetype label = n > 0 && text.at(n - 1) == u'№' ? n - 1
            : n >= 5 && QStringView(f.folded).mid(n - 5, 5) == u"номер" && !(n > 5 && f.folded.at(n - 6).isLetter())
            ? n - 5
            : -1;
        if (count >= 6 && label >= 0 && !after_number_label(text, d) && paper_before(label)) {
            if (const auto m = number_first.on(ascii).search(text, label); m && digits_ok(*m)) {
                add_series_and_number(text, *m, out);
                continue;
            }
        }
        qsizetype slash = at + 5;
        while (slash < text.size() && slash - at < 8 && blank(slash))
            ++slash;
        if (slash < text.size() && text.at(slash) == u'/' && paper_before(at))
            if (const auto m = slashed.on(ascii).search(text, at)) {
                add_series_and_number(text, *m, out);
                continue;
            }
        // A series after the word: a capital or a digit after its blanks.
        qsizetype v = at + 5;
        while (v < text.size() && v - at < 14 && (blank(v) || util::one_of(text.at(v), u":\u2014\u2013-")))
            ++v;
        if (v >= text.size() || !(text.at(v).isUpper() || text.at(v).isDigit()))
            continue;
        // A person's passport is a paper however long its title.
        const PassportOf of = passport_before(f.folded, at);
        if (of == PassportOf::Thing || (of == PassportOf::None && !paper_before(at)))
            continue;
        const bool passport = text.at(v).isDigit() && of == PassportOf::Person;
        const auto m = lettered.on(ascii).search(text, at);
        if (!m || !digits_ok(*m)) {
            if (const auto p = passport ? issued_between.on(ascii).match_at(text, at) : std::nullopt)
                add_series_and_number(text, *p, out, true);
            continue;
        }
        // A Russian passport's four digits and six, or a foreign one's two
        // and seven.
        const qsizetype digits = m->end(QStringLiteral("n")) - m->start(QStringLiteral("n"));
        const QString s = m->group(QStringLiteral("s"));
        if (passport
            && ((digits == 6 && passport_parts.contains(s))
                || (digits == 7 && s.size() == 2 && s.at(0).isDigit() && s.at(1).isDigit())))
            add_series_and_number(text, *m, out, true);
        else
            add_series_and_number(text, *m, out);
    }
}

// One step from a paper's words to its number: no digit, «№», end of a
// sentence or clause, blank line or another paper's or numbered thing's
// word at a word's start («факт» names no act).
QString step_to_a_papers_number()
{
    return QStringLiteral(
        R"((?:(?!(?<![\wА-Яа-яЁё])(?:паспорт|свидетельств|удостоверени|билет|полис|карт|книжк|патент|справк|лист|)"
        R"(договор|контракт|сч[её]т|заказ|приказ|акт(?![\wА-Яа-яЁё])|дел[оау](?![\wА-Яа-яЁё])|протокол|постановлени|)"
        R"(решени|определени|заявлени|квитанци|накладн|поручени|запис)))"
        R"((?:[^\d\n№.!?;]|(?<![\wА-Яа-яЁё]{4})\.|\n(?![ \t\r]*+\n))))");
}

// An insurance policy's number of several parts joined by hyphens or
// slashes, the parts its insurer adds to the number at the end of it
// («полис КАСКО 6882-012998-69», «полис КАСКО ТК-4354097/23», «полис ДМС
// серии 474-846645/24», a foreign insurer's «№ MED-DE 00418273» with its
// letters apart): the policy's first number after its word, «серии»
// or «№» before it, a run of five digits in it, no sum; the words of a
// long title between («полисы медицинского страхования выезжающих за рубеж
// VZR-001-0418827»). Detector 23 takes
// the head of such a number only and its pattern is too large to take more.
// Begins at «полис» only.
void add_policy_numbers_in_parts(const QString& text, const Folded& f, bool ascii, std::vector<Span>& out)
{
    static const Compiled re(QStringLiteral(R"(полис\w{0,20}+)") + step_to_a_papers_number()
            + QStringLiteral(
                R"({0,64}?(?:(?<![\wА-Яа-яЁё])сери[яи][ \t\x{a0}]{1,8}+)?(?:№[ \t\x{a0}]{0,3}+)?(?<![\wА-Яа-яЁё\-/]))"
                R"((?P<v>(?-i:(?=[A-ZА-ЯЁ\d\-/]{0,30}\d{5})[A-ZА-ЯЁ\d]{1,24}+(?:[\-/][A-ZА-ЯЁ\d]{1,12}+){1,3}+)"
                R"(|[A-Z]{2,4}+-[A-Z]{2,4}+[ \x{a0}]\d{6,12}+)))"
                R"((?![\wА-Яа-яЁё\-/])(?![ \t\x{a0}]{0,3}+(?:руб|р\.|₽|долл|евро)))"),
        true, Regex::StartLimit);
    Windows windows;
    for (const qsizetype at : f.starts_of(paper_words(), kPolicyWords))
        if (QStringView(f.folded).mid(at, 5) == u"полис")
            windows.emplace_back(at, at);
    if (windows.empty())
        return;
    add_paper_values(text, re.on(ascii), windows, out);
}

// Takes out the passports and the INNs found by their shape alone
// (detector 10's check digits hold by chance on one number in ten) on the
// paper numbers found from `found` on: a paper's number has their shapes.
void drop_shapes_on_papers(const std::vector<std::pair<qsizetype, qsizetype>>& found, std::vector<Span>& out)
{
    if (found.empty())
        return;
    std::erase_if(out, [&found](const Span& sp) {
        return (sp.category == PASSPORT || (sp.category == INN && sp.source == u"regex:10"))
            && std::any_of(
                found.begin(), found.end(), [&sp](const auto& r) { return sp.start < r.second && r.first < sp.end; });
    });
}

// A paper's series and its number after the paper's words, «номер»,
// «ном.» or «N» between, a comma or a line's end before it («военный билет
// АК номер 1234567», «свидетельство о рождении сер. IX - ПЮ, номер
// 630241», «охотничий билет сер 35 номер 1413138», a seaman's book's «серия
// РТ ном. 2367924», a member's card's «серии МО № 041872», a form's blanks
// around them («серия __ХО__ № __8328899__»), «справка
// МСЭ-2011 номер 0745218», «трудовая книжка ТК-IV номер 1234567»): two
// values, the word between in clear; with «№» alone between («военного
// билета серии НУ, № 0044717», «ТК XII № 3882060») or a blank between a
// policy's three capitals and ten digits after its long title («полис
// обязательного страхования гражданской ответственности владельцев
// транспортных средств: ТТТ 5739318521», also glued and after «№») one
// value. A series of capitals alone needs «серия» before it or two or three
// capitals that are no paper's or body's short name («полис ОМС номер …»)
// nor a short word of a text in capitals («ЗА», «ПО»). No other paper named
// between. A driving licence's are its detector's; a passport's shape on
// them («серия 6189 номер 755237») is no passport. Begins at the paper's
// words only.
void add_series_apart_from_numbers(const QString& text, const Folded& f, bool ascii, std::vector<Span>& out)
{
    static const Compiled re = [] {
        const QString driver = QStringLiteral(
            R"((?<d>водительск\w{0,20}+\s{1,8}+(?:удостоверени\w{0,3}+|удост\.|прав\w{0,3}+)|)"
            R"(вод(?:ит)?\.\s{0,3}+удост(?:оверени\w{0,3}+|\.)?|(?-i:ВУ)(?![\wА-Яа-яЁё])|в/у(?![\wА-Яа-яЁё])|)"
            R"(удостоверени\w{0,3}+\s{1,8}+на\s{1,8}+право\s{1,8}+управлени\w{0,3}+\s{1,8}+(?:транспортн|ТС|т/с)))");
        const QString papers = QStringLiteral(
            R"((?:удостоверени\w{0,20}+|(?:свидетельств\w{0,20}+|св-в[оаеу]|свид-в[оаеу]|свид\.)(?:\s{1,8}+о\s{1,8}+рожд\.)?)")
            + no_firms_or_rights_certificate() + QStringLiteral(R"(|)"
            R"(военн\w{0,3}+\s{1,8}+билет\w{0,3}+|)"
            R"(в/б|приписн\w{0,3}+\s{1,8}+свидетельств\w{0,3}+|трудов\w{0,3}+\s{1,8}+книжк\w{0,3}+|вкладыш\w{0,3}+|)"
            R"(полис\w{0,3}+\s{1,8}+обязательного\s{1,8}+страхования\s{1,8}+гражданской\s{1,8}+ответственности)"
            R"((?:\s{1,8}+владельцев\s{1,8}+транспортных\s{1,8}+средств)?|)"
            R"(полис\w{0,3}+|(?-i:ПТС|СТС|ЭПТС|ВНЖ|РВП)|паспорт\w{0,3}+\s{1,8}+(?:транспортн\w{0,3}+\s{1,8}+средств\w{0,3}+|)"
            R"((?-i:ТС)|т/с)|справк\w{0,3}+|вид\w{0,2}+\s{1,8}+на\s{1,8}+жительство|)"
            R"(разрешени\w{0,3}+\s{1,8}+на\s{1,8}+временное\s{1,8}+проживание|)"
            R"(патент\w{0,3}+(?![^\d\n]{0,40}?(?:изобретени|полезн|промышленн))|(?:миграционн\w{0,3}+|мигр\.)\s{0,3}+карт\w{0,3}+|)"
            R"(паспорт\w{0,3}+\s{1,8}+(?:самоходн\w{0,3}+\s{1,8}+машин\w{0,3}+|моряка)|(?:пат|атт|дипл)\.|аттестат\w{0,3}+|диплом\w{0,3}+|)"
            R"((?:охотнич\w{0,4}+\s{1,8}+билет|(?:послужн|мореходн)\w{0,3}+\s{1,8}+книжк|членск\w{0,3}+\s{1,8}+(?:билет|книжк))\w{0,3}+))");
        const QString step = step_to_a_papers_number();
        // The series: a Roman one and two capitals (also blanks or a dash
        // for its hyphen, Latin look-alikes, Arabic digits for its numerals:
        // «1-МЮ»), a work-record book's capitals and Roman numerals, a
        // disability certificate's year, digits and two or three capitals,
        // a diploma's six digits, digits; capitals alone after «серия» or
        // no short name.
        const QString series = QStringLiteral(
            R"((?-i:(?<![^\W_]|-)(?:[IVXLCІХ]{1,4}(?:[ \t\x{a0}]?[\-–—][ \t\x{a0}]?|[ \t\x{a0}])[А-ЯЁABCEHKMOPTXY]{2}|)"
            R"([А-ЯЁ]{2}(?:[ \t\x{a0}]?[\-–—][ \t\x{a0}]?|[ \t\x{a0}])[IVXLCІХ]{1,4}|[А-ЯЁ][\-–—][IVXLCІХ]{1,4}|МСЭ-\d{4}|\d[\-–—][А-ЯЁ]{2}|)"
            // Kazakhstan's diploma: two capitals and one after a hyphen («ЖБ-Б»).
            R"([А-ЯЁ]{2}-[А-ЯЁ]|)"
            R"(\d{2}[ \t\x{a0}]?(?:[А-ЯЁA-Z]{2,3}|\d{2})|\d{6}|\d{4}|\d{2}|)"
            R"((?<=сери[яи][ \t\x{a0}]|сери[яи]:[ \t\x{a0}]|сер\.[ \t\x{a0}]|сер[ \t\x{a0}])(?!И(?![А-ЯЁA-Z]))[А-ЯЁA-Z]{1,3}|)"
            R"((?!(?:ОМС|ДМС|РФ|ТС|ВУ|ЕНП|ВНЖ|РВП|МСЭ|СТС|ПТС|ИНН|МВД|ФМС|ГАИ|ОВД|ИП|АО|ООО|ПАО|ЗАО|ОАО|СНГ|ГУ|УМВД|)"
            R"(ЗА|НА|ПО|ОТ|ДО|ИЗ|ОБ|ПРИ|ДЛЯ|ИЛИ|ЕГО|ЕЁ|ЕЕ|ИХ|НЕ|ВСЕ)(?![А-ЯЁA-Z]))[А-ЯЁA-Z]{2,3}))"
            R"((?![^\W_]|-)|(?<![\wА-Яа-яЁё])[А-ЯЁA-Z]{3}(?=\d{10}(?!\d))))");
        // The step called, not copied at each of its repeats.
        return Compiled(QStringLiteral(R"((?(DEFINE)(?<step>)") + step + QStringLiteral(R"())\G(?:)") + driver + u'|'
                + papers
                + QStringLiteral(
                    R"()(?&step){0,60}?(?:(?<![\wА-Яа-яЁё])(?:сери[яи]|сер\.|сер(?=[ \t\x{a0}]))[ \t\x{a0}]{0,8}+:?[ \t\x{a0}]{0,8}+)"
                    R"((?:\r?\n[ \t\x{a0}]{0,8}+)?)?(?:№{1,2}[ \t\x{a0}]{0,3}+)?_{0,8}+(?P<s>)")
                + series
                + QStringLiteral(
                    R"()_{0,8}+[ \t\x{a0}]{0,8}+,?[ \t\x{a0}]{0,8}+(?:\r?\n[ \t\x{a0}]{0,8}+)?)"
                    R"((?:(?:за[ \t\x{a0}]{1,8}+)?(?P<w>номер\w{0,2}+|ном\.|(?-i:N)(?![\wА-Яа-яЁё]))|№|(?-i:(?<=[А-ЯЁA-Z]{3}|[А-ЯЁA-Z]{3}[ \t\x{a0}]))(?=\d{10}(?!\d))))"
                    R"([ \t\x{a0}]{0,3}+:?[ \t\x{a0}]{0,8}+(?:\r?\n[ \t\x{a0}]{0,8}+)?_{0,8}+)"
                    // A policy's sixteen digits too, in groups of four or
                    // not («серия ЕП № 7751 2345 6789 0123»).
                    R"((?P<n>\d{6,10}|\d{16}|\d{4}(?:[ \t\x{a0}]\d{4}){3})(?![\d\-/]|[.,]\d))"),
            true);
    }();
    std::vector<std::pair<qsizetype, qsizetype>> found;
    for (const qsizetype at : f.starts_of(paper_words(), kSeriesApartWords)) {
        if (at > 0 && f.folded.at(at - 1).isLetter())
            continue;
        const auto m = re.on(ascii).search(text, at);
        if (!m)
            continue;
        const bool driver = m->matched(QStringLiteral("d"));
        const QString source = driver ? QStringLiteral("regex:11") : QStringLiteral("regex:23");
        const QString& category = driver ? DRIVER : MANUAL;
        const qsizetype s = m->start(QStringLiteral("s"));
        const qsizetype e = m->end(QStringLiteral("n"));
        if (m->matched(QStringLiteral("w"))) {
            const qsizetype se = m->end(QStringLiteral("s"));
            const qsizetype ns = m->start(QStringLiteral("n"));
            out.push_back(Span { s, se, category, text.mid(s, se - s), source });
            out.push_back(Span { ns, e, category, text.mid(ns, e - ns), source });
        } else {
            out.push_back(Span { s, e, category, text.mid(s, e - s), source });
        }
        found.emplace_back(s, e);
    }
    drop_shapes_on_papers(found, out);
}

// The bare number of a pension certificate, of a large family's
// certificate, of a temporary residence permit, of a birth certificate with
// no series (a foreign state's), of a student's or a pupil's card or record book (their
// short names too), of a veteran's certificate named in quotes, of a gun
// permit, of a
// hunting licence and of a work-record book right after its label, in the next cell of a table's row (its
// label padded to the column's width) or on the form's next line, a colon or a dash after it, «Номер:» or «№» before it or none
// («пенсионного удостоверения 933344», «удостоверение пенсионера № 402117»,
// «| Зачётная книжка | 861442 |», «удостоверение многодетной
// семьи⏎Номер: 783503», «Номер документа: 783503»), a line after «№» too;
// a pension's or a large family's number with a letter after it too («№
// 418Б», «№ 52-А»); never a year or a sum. And
// a birth certificate's number after «№» or «номер», or its series of
// capitals and «№» (a marriage's too, an Armenian one's in its own
// capitals: «II-ՏՄ № 012345»), with the words of its state between («свидетельство о
// рождении, выданное в Республике Таджикистан, № 8484653», «…,⏎I-TN №
// 8716685») and a policy's after «номер» («полис добровольного
// медицинского страхования номер 145-306420/16»), no other paper named
// between. Begins at the labels' words only.
void add_bare_numbers_after_labels(const QString& text, const Folded& f, bool ascii, std::vector<Span>& out)
{
    static const Compiled re(
        QStringLiteral(
            R"(\G(?:(?<c>пенсионн\w{0,3}+\s{1,8}+удостоверени\w{0,3}+|удостоверени\w{0,3}+\s{1,8}+пенсионер\w{0,2}+|)"
            R"(удостоверени\w{0,3}+\s{1,8}+многодетн\w{0,3}+)"
            R"((?:\s{1,8}+(?:семьи|матери|отца|родителя|родителей))?|удостоверени\w{0,3}+\s{1,8}+(?:опекуна|попечителя)|)"
            R"(разрешени\w{0,3}+\s{1,8}+на\s{1,8}+временное\s{1,8}+проживание(?:\s{1,8}+в\s{1,8}+целях\s{1,8}+получения)"
            R"(\s{1,8}+образования)?|(?-i:РВП)|свидетельств\w{0,3}+\s{1,8}+о\s{1,8}+рождении|)"
            // A permit to keep or carry a gun: a form's «Серия и номер:»
            // under it is no passport's.
            R"(разрешени\w{0,3}+\s{1,8}+на\s{1,8}+(?:хранение(?:\s{1,8}+и\s{1,8}+ношение)?|ношение))"
            R"(\s{1,8}+(?:[а-яё]{1,20}+\s{1,8}+){0,2}?оружи\w{0,3}+|удостоверени\w{0,3}+\s{1,8}+«ветеран[^«»\n\d]{0,30}+»)|)"
            R"((?:(?:студенческ|ученическ)\w{0,3}+\s{1,8}+|студ\.\s{0,3}+)билет\w{0,3}+|(?:зач[её]тн\w{0,3}+\s{1,8}+|зач\.\s{0,3}+)книжк\w{0,3}+|)"
            R"(охотнич\w{0,4}+\s{1,8}+билет\w{0,3}+|трудов\w{0,3}+\s{1,8}+книжк\w{0,3}+|)"
            // A patient's card and history, a hunter's and an angler's
            // permits and vouchers, a mariner's certificate and diploma.
            // A year alone after them is no number of theirs («| Медицинская
            // карта | 2024 |»).
            R"((?<m>(?:медицинск|амбулаторн)\w{0,3}+\s{1,8}+карт\w{0,3}+(?:\s{1,8}+(?:стационарн|амбулаторн)\w{0,3}+\s{1,8}+больн\w{0,3}+)?|)"
            R"(медкарт\w{0,3}+|мед\.\s{0,3}+карт\w{0,3}+|истори\w{0,3}+\s{1,8}+(?:болезни|родов)|)"
            R"(разрешени\w{0,3}+\s{1,8}+на\s{1,8}+добычу\s{1,8}+(?:\(вылов\)\s{1,8}+)?(?:охотничьих\s{1,8}+ресурсов|водных\s{1,8}+биоресурсов)|)"
            R"(пут[её]вк\w{0,3}+\s{1,8}+на\s{1,8}+(?:любительск\w{0,3}+\s{1,8}+)?(?:рыболовств|охот)\w{0,3}+|)"
            R"(квалификационн\w{0,3}+\s{1,8}+свидетельств\w{0,3}+|(?<=рабочий\s|рабочего\s)диплом\w{0,3}+)))"
            R"([ \t\x{a0}]{0,40}+(?:[:|—–\-][ \t\x{a0}]{0,8}+)?(?:\r?\n[ \t\x{a0}]{0,8}+)?)"
            R"((?:(?:(?:серия\s{1,8}+и\s{1,8}+)?номер\w{0,2}+(?:[ \t\x{a0}]{1,3}+документа)?|№№?)[ \t\x{a0}]{0,3}+:?[ \t\x{a0}]{0,8}+(?:\r?\n[ \t\x{a0}]{0,8}+)?)?)"
            R"((?P<v>(?(<c>)(?!(?:19|20)\d\d(?!\d))(?:\d{1,8}-?(?-i:[А-ЯЁ])(?![\wА-Яа-яЁё])|\d{4,10})|(?(<m>)(?!(?:19|20)\d\d(?![\d\-/])))(?-i:(?:[А-ЯЁA-Z]{1,4}-?)?)(?=(?:\d[ \-/]?){4}|\d{2}(?-i:[А-ЯЁ])\d{3})\d{2,8}(?:(?-i:[А-ЯЁ])\d{3,6}+|(?:[ \-/]\d{1,8}){0,2}))))"
            R"((?![\d\-/]|[.,]\d|[ \t\x{a0}]{0,3}+(?:г(?:од|\.|(?![\wА-Яа-яЁё]))|руб|р\.)))"),
        true);
    // The step called, not copied at each of its repeats.
    static const Compiled far(QStringLiteral(R"((?(DEFINE)(?<step>)") + step_to_a_papers_number()
            + QStringLiteral(
                R"())\G(?|свидетельств\w{0,3}+\s{1,8}+о\s{1,8}+(?:рождении|браке|(?:заключении|расторжении)\s{1,8}+брака))"
                R"((?&step){0,80}?(?|(?P<v>(?-i:(?:[IVXLCІХ]{1,4}[\-–—])?[А-ЯЁA-Z]{2})[ \t\x{a0}]?№[ \t\x{a0}]?\d{6,10}|)"
                R"((?-i:[IVXLCІХ]{1,4}[\-–—][\x{531}-\x{556}]{2})[ \t\x{a0}]?(?:№|номер\w{0,2}+:?)[ \t\x{a0}]?\d{6,10})|)"
                R"((?:№|номер\w{0,2}+:?)[ \t\x{a0}]{0,3}+(?:\r?\n[ \t\x{a0}]{0,8}+)?(?P<v>\d{6,10})))"
                R"((?![\d\-/]|[.,]\d)|)"
                // An Armenian series after any certificate's word: its
                // capitals are no other paper's.
                R"(свидетельств\w{0,3}+(?&step){0,80}?)"
                R"((?P<v>(?-i:[IVXLCІХ]{1,4}[\-–—][\x{531}-\x{556}]{2})[ \t\x{a0}]?(?:№|номер\w{0,2}+:?)[ \t\x{a0}]?\d{6,10}))"
                R"((?![\d\-/]|[.,]\d)|)"
                R"(полис\w{0,3}+(?&step){0,60}?номер\w{0,2}+:?[ \t\x{a0}]{0,3}+(?:\r?\n[ \t\x{a0}]{0,8}+)?)"
                R"((?P<v>(?-i:(?=[A-ZА-ЯЁ\d\-/]{0,30}\d{5})[A-ZА-ЯЁ\d]{1,24}(?:[\-/][A-ZА-ЯЁ\d]{1,12}){0,3})))"
                R"((?![\wА-Яа-яЁё\-/])))"),
        true);
    for (const qsizetype at : f.starts_of(paper_words(), kBareNumberWords)) {
        if (at > 0 && f.folded.at(at - 1).isLetter())
            continue;
        auto m = re.on(ascii).search(text, at);
        if (!m && (f.folded.at(at) == u'с' || f.folded.at(at) == u'п'))
            m = far.on(ascii).search(text, at);
        if (!m)
            continue;
        const qsizetype s = m->start(QStringLiteral("v"));
        const qsizetype e = m->end(QStringLiteral("v"));
        out.push_back(Span { s, e, MANUAL, text.mid(s, e - s), QStringLiteral("regex:23") });
    }
}

// A paper's number by a series of its own that no other paper has,
// wherever it stands (its paper named after it or not at all: «МСЭ-2011
// 0745218 — справка об инвалидности»): a disability certificate's «МСЭ» and
// year, seven digits; a work-record book's «ТК», «АТ» or «ВТ» and
// Roman numerals, seven digits; a liability policy's three capitals of its
// series («ХХХ», «ААВ»), ten digits; «№» or a blank between or none; an
// older certificate's series of one capital, «№» always and six or seven
// digits («(Е № 0418376)»), never a one-letter word («С № 000123 по …»).
// Read back from each run of digits over at most kSeriesReach characters.
void add_numbers_by_their_series(const QString& text, const Folded& f, bool ascii, std::vector<Span>& out)
{
    constexpr qsizetype kSeriesReach = 16;
    static const Compiled re(
        QStringLiteral(
            R"(\G(?-i:(?:(?:МСЭ-\d{4}|(?:ТК|АТ|ВТ)(?:[ \t\x{a0}]?-[ \t\x{a0}]?|[ \t\x{a0}])[IVXLCІХ]{1,4})(?&no)\d{7}|)"
            R"((?<!\.[ \t\x{a0}])(?![АВИКОСУЯ])[А-ЯЁ][ \t\x{a0}]?№[ \t\x{a0}]?\d{6,7}|)"
            R"((?:([А-ЯЁA-Z])\g{-1}\g{-1}|АА[ВСКМНОР])(?&no)\d{10}))(?![\d\-/]|[.,]\d))"
            R"((?(DEFINE)(?<no>[ \t\x{a0}]?(?:№[ \t\x{a0}]?)?)))"),
        false);
    const auto letter = [&text](qsizetype i) { return text.at(i).isLetter(); };
    qsizetype last = -1; // the end of the last value taken
    std::vector<std::pair<qsizetype, qsizetype>> found;
    for (const auto& [at, length] : f.runs_of_digits(ascii)) {
        if ((ascii && length != 6 && length != 7 && length != 10) || at < 3)
            continue;
        // Where a series may begin: a capital after no letter, digit or
        // hyphen, within reach before the digits.
        for (qsizetype s = std::max({ qsizetype { 0 }, last, at - kSeriesReach }); s < at - 2; ++s) {
            if (!text.at(s).isUpper()
                || (s > 0 && (letter(s - 1) || text.at(s - 1).isDigit() || text.at(s - 1) == u'-')))
                continue;
            const auto m = re.on(ascii).search(text, s);
            if (!m || m->end() != at + length)
                continue;
            // Nor where a passport was found.
            const qsizetype e = m->end();
            if (std::any_of(out.begin(), out.end(),
                    [&](const Span& p) { return p.category == PASSPORT && p.start < e && s < p.end; }))
                break;
            out.push_back(Span { s, m->end(), MANUAL, text.mid(s, m->end() - s), QStringLiteral("regex:23") });
            found.emplace_back(s, e);
            last = m->end();
            break;
        }
    }
    drop_shapes_on_papers(found, out);
}

// A person's paper named right after its number, a comma, a dash, a
// colon, a bracket or a table's bar between or none («IX-ЛО 581421 — свидетельство о
// заключении брака», «82 № 1234567, вид на жительство», «№ 8206 —
// удостоверение адвоката», «РОХа № 40517263 (разрешение на хранение и
// ношение оружия)», «104527 0039126 (диплом бакалавра)», a SNILS or a
// person's INN: «112-233-445 95 (СНИЛС)»), a repeat's or a copy's word before the paper's
// («дубликат трудовой книжки»): the number is the paper's. Only a paper of
// a person, not one of a thing, a firm or a right («свидетельство о
// регистрации права»), and only a number that opens its line, cell or
// clause or follows a word that names no paper of its own («договор №
// 123456, полис …» is the contract's). Read back from the paper's words
// over at most kNumberReach characters.
void add_numbers_before_their_papers(const QString& text, const Folded& f, bool ascii, std::vector<Span>& out)
{
    constexpr qsizetype kNumberReach = 40;
    static const Compiled re = [] {
        const QString number = QStringLiteral(
            R"((?-i:(?:[IVXLCІХ]{1,4}(?:[ \t\x{a0}]?[\-–—][ \t\x{a0}]?|[ \t\x{a0}])[А-ЯЁA-Z]{2}|[А-ЯЁ]{2}(?:[ \t\x{a0}]?[\-–—][ \t\x{a0}]?|[ \t\x{a0}]))"
            R"([IVXLCІХ]{1,4}|МСЭ-\d{4}|\d{2}[ \t\x{a0}]?[А-ЯЁA-Z]{2,3}|\d{2}[ \t\x{a0}]\d{2}|RU[ \t\x{a0}]?[А-ЯЁ]{2}|)"
            R"(\d{6}(?=[ \t\x{a0}]?№?[ \t\x{a0}]?\d{7}(?!\d))|)"
            R"(\d{4}|\d{2}|[А-ЯЁ]{2,3}[а-яё](?![а-яё])|[А-ЯЁ]{2}-\d{1,2}(?=[ \t\x{a0}]?№)|[А-ЯЁA-Z]{1,3})?)"
            R"((?:[ \t\x{a0}]?(?:№|N(?![\wА-Яа-яЁё]))[ \t\x{a0}]{0,8}+(?:\r?\n[ \t\x{a0}]{0,8}+)?|[ \t\x{a0}]|)"
            R"([ \t\x{a0}]{0,8}+\r?\n[ \t\x{a0}]{0,8}+(?:№[ \t\x{a0}]?)?)?)"
            R"((?:\d{4,16}|\d{2}[\-/]\d{4}|(?:[А-ЯЁA-Z]{1,4}-)?\d{2}-\d{4}|\d{4}(?:[ \t\x{a0}]\d{4}){3}|\d{3}(?:[ \t\x{a0}]\d{3}){4}|)"
            R"(\d{2}[ \t\x{a0}]\d{2}[ \t\x{a0}]\d{2}|[А-ЯЁA-Z]{2}\d{2}-\d{7}|\d{3}-\d{6}/\d{2}|[А-ЯЁA-Z]{2,4}-\d{2,4}-\d{6,10}|)"
            R"([А-ЯЁA-Z]{1,4}-\d{6,10}|\d{4}-\d{6}-\d{2}|[А-ЯЁ]{2,3}-[А-ЯЁ]{2,3}[ \t\x{a0}]\d{4,8}|\d{4,6}/[А-ЯЁ]{3,4}(?![\wА-Яа-яЁё])|)"
            R"(\d{3}-\d{3}-\d{3}[ \t\x{a0}\-]\d{2}|\d{3}(?:[ \t\x{a0}]\d{3}){2}[ \t\x{a0}]\d{2}))"
            R"((?:/(?:\d{2,4}|[А-ЯЁ]{1,2}(?![\wА-Яа-яЁё])))?)(?![\d\-/]))");
        const QString paper = QStringLiteral(
            R"((?:(?:дубликат\w{0,3}+|повторн\w{0,3}+|иностранн\w{0,3}+|национальн\w{0,3}+|выписк\w{0,3}+\s{1,8}+из|)"
            R"(электронн\w{0,3}+|эл\.|временн\w{0,3}+|единый\s{1,8}+номер|страхов\w{0,3}+\s{1,8}+медицинск\w{0,3}+|)"
            R"((?:серия\s{1,8}+и\s{1,8}+)?номер)\s{1,8}+)?)"
            R"((?:(?<sn>(?-i:СНИЛС))(?![\wА-Яа-яЁё])|(?<inn>(?-i:ИНН))(?![\wА-Яа-яЁё])|)"
            R"((?<d>водительск\w{0,3}+\s{1,8}+(?:удостоверени|прав)|(?-i:ВУ)(?![\wА-Яа-яЁё])|в/у|вод(?:ит)?\.\s{0,3}+уд(?:ост|\.)|)"
            R"(удостоверени\w{0,3}+\s{1,8}+на\s{1,8}+право\s{1,8}+управлени\w{0,3}+\s{1,8}+(?:транспортн|ТС|т/с))|)"
            R"((?-i:ВНЖ|РВП|ПТС|СТС|ЭПТС|ЕНП)(?![\wА-Яа-яЁё])|в/б|адвокатск\w{0,3}+\s{1,8}+удостоверени|)"
            R"(удостоверени\w{0,3}+\s{1,8}+(?:адвоката|многодетн|личности\s{1,8}+военнослужащ|взамен\s{1,8}+военн|)"
            R"(участник\w{0,3}+\s{1,8}+ликвидаци|ветеран|инвалид|беженц|о\s{1,8}+повышени|)"
            R"(гражданин\w{0,3}+,?\s{1,8}+подлежащ)|)"
            R"((?:свидетельств\w{0,3}+|св-в[оаеу]|свид-в[оаеу]|свид\.)\s{1,8}+(?:о\s{1,8}+(?:рожд|браке|заключении\s{1,8}+брака|)"
            R"(смерти|расторж|перемене|регистрации\s{1,8}+(?:ТС|т/с|транспортн))|об\s{1,8}+(?:установлении\s{1,8}+отцовства|усыновлении))|)"
            R"(приписн\w{0,3}+\s{1,8}+свидетельств|военн\w{0,3}+\s{1,8}+билет|трудов\w{0,3}+\s{1,8}+книжк|вкладыш|полис|)"
            R"(паспорт\w{0,3}+\s{1,8}+(?:транспортн|ТС|т/с)|электронн\w{0,3}+\s{1,8}+паспорт\w{0,3}+\s{1,8}+транспортн|)"
            R"(справк\w{0,3}+\s{1,8}+(?:МСЭ|об\s{1,8}+(?:инвалидности|установлении\s{1,8}+инвалидности))|вид\w{0,2}+\s{1,8}+на\s{1,8}+жительство|)"
            R"(разрешени\w{0,3}+\s{1,8}+на\s{1,8}+временное\s{1,8}+проживание|патент\w{0,3}+(?:\s{1,8}+на\s{1,8}+(?:работу|осуществлени))?(?![^\d\n]{0,40}?(?:изобретени|полезн|промышленн))|)"
            R"(миграционн\w{0,3}+\s{1,8}+карт|пенсионн\w{0,3}+\s{1,8}+удостоверени|удостоверени\w{0,3}+\s{1,8}+пенсионер|студенческ\w{0,3}+\s{1,8}+билет|зач[её]тн\w{0,3}+\s{1,8}+книжк|)"
            R"(охотнич\w{0,3}+\s{1,8}+билет|разрешени\w{0,3}+\s{1,8}+на\s{1,8}+(?:хранени|ношени|добыч)|)"
            R"(свидетельств\w{0,3}+\s{1,8}+о\s{1,8}+(?:предоставлении\s{1,8}+временного\s{1,8}+убежищ|)"
            R"(постановке\s{1,8}+на\s{1,8}+уч[её]т\w{0,3}+\s{1,8}+(?:физическ|в\s{1,8}+налогов)|)"
            R"(праве\s{1,8}+на\s{1,8}+наследств)|)"
            R"(аттестат\w{0,3}+\s{1,8}+об?\s{1,8}+(?:среднем|основном)|сертификат\w{0,3}+\s{1,8}+специалист|)"
            R"(сертификат\w{0,3}+\s{1,8}+на\s{1,8}+материнск|)"
            R"(диплом\w{0,3}+\s{1,8}+(?:об?\s{1,8}+(?:высшем|среднем|начальном)|бакалавр|специалист|магистр)|)"
            // A diploma, a passport to go abroad and a foreign citizen's
            // national passport by their words alone.
            R"(диплом(?:а|у|ом|е)?(?![\wА-Яа-яЁё])|загранпаспорт\w{0,3}+|(?:заграничн|национальн)\w{0,3}+\s{1,8}+паспорт|)"
            // Their short names and a seaman's, a pilot's, a machine's, a
            // patient's and a sick note's papers («47 2301234567 — пат.»,
            // «RU СВ 427713 (ПСМ)», «91 0263 5481 73, больничный лист»).
            R"((?:пат|атт|дипл)\.|(?-i:ВБ|УЛМ|ПСМ|ЭЛН)(?![\wА-Яа-яЁё])|(?:паспорт\w{0,3}+|пасп\.)\s{1,8}+(?:моряка|самоходн)|)"
            R"(мигр\.\s{0,3}+карт|)"
            R"(удостоверени\w{0,3}+\s{1,8}+личности\s{1,8}+моряка|свидетельств\w{0,3}+\s{1,8}+(?:\w{1,20}+\s{1,8}+)?пилота|)"
            R"((?:больничн\w{0,3}+|листок)\s{1,8}+(?:лист|нетрудоспособност)|(?:медицинск\w{0,3}+|(?:мед|амб)\.)\s{0,8}+карт|)"
            // A patient's and a student's papers by their whole titles, a
            // mariner's certificates.
            R"(амбулаторн\w{0,3}+\s{1,8}+карт|истори\w{0,3}+\s{1,8}+(?:болезни|родов)|пропуск\w{0,3}+\s{1,8}+студент|)"
            R"(квалификационн\w{0,3}+\s{1,8}+свидетельств|свидетельств\w{0,3}+\s{1,8}+о\s{1,8}+квалификации|)"
            R"(диплом\w{0,3}+\s{1,8}+(?:капитан|вахтенн|штурман|механик)|)"
            R"((?:уд|удост)\.\s{1,8}+(?:о\s{1,8}+(?:(?-i:ПК)|пов\.)|беженц)|свид\.\s{1,8}+(?:об\s{1,8}+уст\.|пилота)|)"
            R"(разр\.\s{1,8}+на\s{1,8}+врем\.))");
        return Compiled(QStringLiteral(R"(\G(?:№[ \t\x{a0}]?)?(?P<v>(?=[\wА-Яа-яЁё]))") + number
                + QStringLiteral(R"()[ \t\x{a0}]*+(?:[,—–:(|\-][ \t\x{a0}]*+)?)") + paper,
            true);
    }();
    // Whether the number at `at` opens its line, a cell, a bracket, a
    // clause after a colon, a semicolon or a dash, or follows a word that
    // names no paper of its own («Документ», «Представлено»): a number
    // after another paper's words is that paper's («патент на изобретение №
    // 2712345, полис …»).
    static const QStringList leads = [] {
        QStringList w;
        // And the verbs of handing a paper over or losing it, a reference to
        // it («предъявил 82 1234567 (вид на жительство)», «на основании …»).
        for (const char* st : { "документ", "предъявлен", "представлен", "приложени", "приложен", "копи", "имеется",
                 "оригинал", "также", "и", "предъявил", "представил", "приложил", "утратил", "получил", "сдал",
                 "имеющ", "согласно", "основании" })
            w << QString::fromUtf8(st);
        return w;
    }();
    const auto opens = [&](qsizetype at) {
        qsizetype i = at;
        while (
            i > 0 && at - i < 8 && (text.at(i - 1) == u' ' || text.at(i - 1) == u'\t' || text.at(i - 1) == QChar(0xa0)))
            --i;
        // A series of two to four digits ending the line above, the number
        // wrapped down from it, is another paper's («СТС 27⏎10 629565,
        // удостоверение …», «бланк 44⏎ОЯ 4089776, …»).
        if (i > 0 && text.at(i - 1) == u'\n') {
            qsizetype e = i - 1;
            if (e > 0 && text.at(e - 1) == u'\r')
                --e;
            while (e > 0 && i - e < 10 && (text.at(e - 1) == u' ' || text.at(e - 1) == u'\t'))
                --e;
            qsizetype d = e;
            while (d > 0 && e - d < 5 && text.at(d - 1).isDigit())
                --d;
            return !(e - d >= 2 && e - d <= 4 && d > 0 && (text.at(d - 1) == u' ' || text.at(d - 1) == QChar(0xa0)));
        }
        if (i == 0 || util::one_of(text.at(i - 1), u":|(;—–"))
            return true;
        // The next item of a list after a paper named in brackets («…
        // (загранпаспорт), № 317631 — пенсионное удостоверение»).
        if (text.at(i - 1) == u',' && i >= 2 && text.at(i - 2) == u')')
            return true;
        // A sentence's start after a blank, not a short word's dot («ст.
        // 12345 …», «г. 2024 …»).
        if (i < at && text.at(i - 1) == u'.') {
            qsizetype letters = 0;
            while (letters < 4 && i - 2 - letters >= 0 && text.at(i - 2 - letters).isLetter())
                ++letters;
            if (letters == 0 || letters == 4)
                return true;
        }
        // A list's item opens after its dash or bullet at its line's start
        // too («- 74 № 764521 (охотничий билет)»), not after a dash in the
        // line («по договору - 204517 …»).
        if (i < at && (text.at(i - 1) == u'-' || text.at(i - 1) == u'•')) {
            qsizetype b = i - 1;
            while (b > 0 && at - b < 12 && (text.at(b - 1) == u' ' || text.at(b - 1) == u'\t'))
                --b;
            if (b == 0 || text.at(b - 1) == u'\n')
                return true;
        }
        qsizetype w = i;
        while (w > 0 && i - w < 20 && text.at(w - 1).isLetter())
            --w;
        if (w == i || (w > 0 && text.at(w - 1).isLetterOrNumber()))
            return false;
        const QStringView word = QStringView(f.folded).mid(w, i - w);
        return std::any_of(leads.begin(), leads.end(),
            [&word](const QString& st) { return st.size() == 1 ? word == st : word.startsWith(st); });
    };
    std::vector<qsizetype> starts = f.starts_of(paper_words(), kSeriesApartWords);
    const auto& more = f.starts_of(paper_words(), kBareNumberWords);
    starts.insert(starts.end(), more.begin(), more.end());
    const auto& schooling = f.starts_of(paper_words(), kSchoolingWords);
    starts.insert(starts.end(), schooling.begin(), schooling.end());
    const auto& short_labels = f.starts_of(paper_words(), kShortLabels);
    starts.insert(starts.end(), short_labels.begin(), short_labels.end());
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    qsizetype last = -1;
    std::vector<std::pair<qsizetype, qsizetype>> found;
    for (const qsizetype at : starts) {
        if (at > 0 && f.folded.at(at - 1).isLetter())
            continue;
        // The paper's word, or a repeat's word before it, after a digit and
        // at most a separator.
        qsizetype p = at;
        for (const QStringView q :
            { QStringView(u"дубликат"), QStringView(u"повторн"), QStringView(u"иностранн"), QStringView(u"национальн"),
                QStringView(u"выписка из"), QStringView(u"выписки из"), QStringView(u"электронн"), QStringView(u"эл."),
                QStringView(u"временн"), QStringView(u"единый номер"), QStringView(u"страхов"),
                QStringView(u"серия и номер"), QStringView(u"номер") }) {
            qsizetype b = at;
            while (b > 0 && at - b < 3 && text.at(b - 1).isSpace())
                --b;
            qsizetype w = b;
            while (w > 0 && b - w < 24 && (text.at(w - 1).isLetter() || text.at(w - 1) == u' ' || text.at(w - 1) == u'.'))
                --w;
            const qsizetype k = QStringView(f.folded).mid(w, b - w).lastIndexOf(q);
            if (k >= 0 && (w + k == 0 || !text.at(w + k - 1).isLetter())) {
                p = w + k;
                break;
            }
        }
        qsizetype i = p;
        while (i > 0 && p - i < 6 && (util::one_of(text.at(i - 1), u" \t,—–:(|-") || text.at(i - 1) == QChar(0xa0)))
            --i;
        // The number ends in a digit, or in a ward's letter after its slash
        // («№ 7714/С (амб. карта)»).
        const bool ward = i >= 3 && text.at(i - 1).isUpper() && text.at(i - 2) == u'/' && text.at(i - 3).isDigit();
        if (i == 0 || (!text.at(i - 1).isDigit() && !ward) || i - 1 < last)
            continue;
        // Where the number may begin: after no letter, digit or hyphen.
        for (qsizetype s = std::max<qsizetype>({ 0, last, i - kNumberReach }); s < i; ++s) {
            if (s > 0
                && (text.at(s - 1).isLetterOrNumber() || text.at(s - 1) == u'-' || text.at(s - 1) == u'/'
                    || text.at(s - 1) == u'.'))
                continue;
            if (!(text.at(s).isLetterOrNumber() || text.at(s) == u'№'))
                continue;
            const auto m = re.on(ascii).search(text, s);
            if (!m || m->end() <= at)
                continue;
            if (!opens(s))
                break;
            const qsizetype vs = m->start(QStringLiteral("v"));
            const qsizetype ve = m->end(QStringLiteral("v"));
            // A year («| 2019 | Полис ОСАГО |») is no number.
            const QStringView v = QStringView(text).mid(vs, ve - vs);
            if (v.size() == 4 && (v.startsWith(u"19") || v.startsWith(u"20")))
                break;
            const bool driver = m->matched(QStringLiteral("d"));
            // A SNILS of eleven digits, a person's INN of twelve, named after them.
            const qsizetype digits = std::count_if(v.begin(), v.end(), [](QChar c) { return c.isDigit(); });
            const bool snils = m->matched(QStringLiteral("sn"));
            const bool inn = m->matched(QStringLiteral("inn"));
            if ((snils && digits != 11) || (inn && (digits != 12 || v.size() != 12)))
                break;
            out.push_back(Span { vs, ve, snils ? SNILS : inn ? INN : driver ? DRIVER : MANUAL, text.mid(vs, ve - vs),
                snils ? QStringLiteral("regex:4")
                      : inn ? QStringLiteral("regex:9")
                            : driver ? QStringLiteral("regex:11") : QStringLiteral("regex:23") });
            found.emplace_back(vs, ve);
            last = ve;
            break;
        }
    }
    drop_shapes_on_papers(found, out);
}

// A paper's number wrapped down its table cell: its series in a row's
// cell, the rest in the same cell of the row below, whose other cells hold
// no digit (the words of the row above carried on, or nothing): «| Паспорт
// | 45 10 |⏎|  | 123456 |», «| Свидетельство о | II-МЮ |⏎| рождении | №
// 123456 |»; in a table set by blanks the cell below in the same column. The paper is named in the rows' other cells or in its
// column's cells above; both parts are values, the word «серия» before the
// series none. So a series closing a cell of words after «серии» and the
// number opening the cell below.
void add_numbers_wrapped_down_their_cells(const QString& text, const Folded& f, std::vector<Span>& out)
{
    if (!text.contains(u'|') && !text.contains(QStringLiteral("  ")))
        return;
    static const WordSet papers(words_of(u"паспорт свидетельств св-в свид удостоверени уд. полис билет книжк стс птс "
                                         u"эптс внж рвп патент карт диплом аттестат ву в/у в/б"));
    static const Regex series(QStringLiteral(
        R"(^(?:\d{2} ?\d{2}|[IVXLCІХ]{1,4}-[А-ЯЁ]{2}|\d{2} ?[А-ЯЁ]{2}|[А-ЯЁA-Z]{2}|\d{4}(?: \d{4}){1,2})(?: ?№)?$)"));
    static const Regex number(QStringLiteral(R"(^(?:№ ?)?(?:\d{6,10}|\d{4}(?: \d{4}){1,2})$)"));
    static const Regex wrapped_number(
        QStringLiteral(R"(^№ ?((?:[А-ЯЁA-Z]{1,4}-?)?\d{3,12}(?:[/\-](?:\d{1,8}|[А-ЯЁ]{1,2})){0,3})$)"));
    static const Regex series_at_end(QStringLiteral(
        R"((?:^|[ (])[Сс]ери[яи] ((?:\d{2} ?\d{2}|\d{6}|[IVXLCІХ]{1,4}-[А-ЯЁ]{2}|\d{2} ?[А-ЯЁ]{2}|)"
        R"([А-ЯЁA-Z]{1,3}(?:-[А-ЯЁA-Z]{1,3})?))$)"));
    static const Regex number_opening(QStringLiteral(R"(^№ ?(\d{6,10})(?![\d\-/])(?:,|$| ))"));
    constexpr std::size_t kRowsAbove = 30;
    const std::vector<TableRow>& rows = f.table_rows();
    const auto names = [&](std::pair<qsizetype, qsizetype> c) {
        return papers.any_in(QStringView(f.folded).mid(c.first, c.second - c.first));
    };
    for (std::size_t r = 0; r + 1 < rows.size(); ++r) {
        const TableRow& up = rows[r];
        const TableRow& down = rows[r + 1];
        const bool bars = up.kind == TableRow::Bars && down.kind == TableRow::Bars;
        // A table set by blanks: the cell below is the one in the same
        // column, the cells before it blank or the carried on words.
        const bool blanks = up.kind == TableRow::Blanks
            && (down.kind == TableRow::Blanks || (down.kind == TableRow::None && down.next > rows[r].next));
        if ((!bars && !blanks) || up.cells.size() < 2 || (bars && up.cells.size() != down.cells.size()))
            continue;
        const qsizetype up_line = r == 0 ? 0 : rows[r - 1].next;
        const qsizetype down_line = up.next;
        std::vector<std::pair<qsizetype, qsizetype>> below = down.cells;
        if (down.kind == TableRow::None) {
            // One cell alone on the line below, its blanks before it.
            qsizetype a = down_line, b = std::min<qsizetype>(down.next - 1, text.size());
            while (a < b && (text.at(a) == u' ' || text.at(a) == u'\t'))
                ++a;
            while (b > a && text.at(b - 1).isSpace())
                --b;
            below = { { a, b } };
        }
        for (std::size_t k = 0; k < up.cells.size(); ++k) {
            const auto [cell_start, ub] = up.cells[k];
            // The word «серия» before the series stays in clear («| серия БК |»).
            qsizetype ua = cell_start;
            if (const QStringView cell = QStringView(f.folded).mid(ua, std::min<qsizetype>(ub - ua, 6));
                ub - ua > 6 && (cell == u"серия " || cell == u"серии "))
                for (ua += 6; ua < ub && text.at(ua) == u' ';)
                    ++ua;
            std::size_t under = k;
            if (blanks) {
                under = below.size();
                for (std::size_t j = 0; j < below.size(); ++j)
                    if (std::abs((below[j].first - down_line) - (cell_start - up_line)) <= 1)
                        under = j;
                if (under == below.size())
                    continue;
            }
            const auto [la, lb] = below[under];
            // Or the paper's own cell with «№» and the number in the cell
            // below, the rest of its row empty («| Членский билет | 12.05.2019
            // |⏎| № 104725/Б |  |»): the number is the value.
            if (cell_start == ua && la < lb && text.at(la) == u'№' && names(up.cells[k])) {
                const auto m = wrapped_number.search(text.mid(la, lb - la));
                const bool alone = std::all_of(below.begin(), below.end(),
                    [&](const auto& c) { return c.first == la || c.first == c.second; });
                if (m && alone) {
                    const qsizetype a = la + m->start(1), b = la + m->end(1);
                    out.push_back(Span { a, b, MANUAL, text.mid(a, b - a), QStringLiteral("regex:23") });
                    continue;
                }
            }
            // Or the series closing its cell after «серии», words before it,
            // «№» and the number opening the cell below, more after a comma
            // («| бланк серии 107718 |⏎|  | № 0041276, рег. № 17 |»).
            if (constexpr qsizetype kTail = 40; cell_start == ua && ub - ua > 8 && la < lb && text.at(la) == u'№'
                && text.at(ub - 1).isLetterOrNumber()) {
                const qsizetype from = std::max(ua, ub - kTail);
                const auto sm = series_at_end.search(text.mid(from, ub - from));
                const auto nm = sm ? number_opening.search(text.mid(la, std::min(lb - la, kTail))) : std::nullopt;
                const bool apart = nm && std::all_of(below.begin(), below.end(), [&](const auto& c) {
                    return c.first == la || std::none_of(text.begin() + c.first, text.begin() + c.second,
                                                [](QChar ch) { return ch.isDigit(); });
                });
                bool named = apart && QStringView(f.folded).mid(ua, ub - ua).contains(u"бланк");
                for (std::size_t j = 0; apart && j < up.cells.size() && !named; ++j)
                    named = names(up.cells[j]);
                if (named) {
                    for (const auto& [a, b] : { std::pair { from + sm->start(1), from + sm->end(1) },
                             std::pair { la + nm->start(1), la + nm->end(1) } })
                        out.push_back(Span { a, b, MANUAL, text.mid(a, b - a), QStringLiteral("regex:23") });
                    continue;
                }
            }
            // Both shapes are at most sixteen characters long and open with a
            // digit, a capital or «№»: most cells are turned away unread.
            constexpr qsizetype kLongest = 16;
            if (ua == ub || la == lb || ub - ua > kLongest || lb - la > kLongest
                || !(text.at(ua).isDigit() || text.at(ua).isUpper()) || !(text.at(la).isDigit() || text.at(la) == u'№')
                || !series.contains(text.mid(ua, ub - ua)) || !number.contains(text.mid(la, lb - la)))
                continue;
            bool apart = true;
            bool named = false;
            for (std::size_t j = 0; j < below.size() && apart; ++j)
                if (j != under) {
                    const auto [a, b] = below[j];
                    apart = std::none_of(text.begin() + a, text.begin() + b, [](QChar c) { return c.isDigit(); });
                    named = named || names(below[j]);
                }
            for (std::size_t j = 0; j < up.cells.size() && !named; ++j)
                named = j != k && names(up.cells[j]);
            if (!apart)
                continue;
            // Or its column's heading names it.
            for (std::size_t above = r; bars && !named && above > 0 && r - above < kRowsAbove;) {
                const TableRow& h = rows[--above];
                if (h.kind != TableRow::Bars && h.kind != TableRow::Rule)
                    break;
                if (h.kind == TableRow::Bars && h.cells.size() == up.cells.size())
                    named = names(h.cells[k]);
            }
            if (!named)
                continue;
            for (const auto& [a, b] : { std::pair { ua, ub }, below[under] })
                out.push_back(Span { a, b, MANUAL, text.mid(a, b - a), QStringLiteral("regex:23") });
        }
    }
}

// A passport's office with no «выдан» that opens at `o` in a column of a
// table set by blanks and wraps onto the next line in its cell's column, its
// date there closing it and the division code perhaps after («46 11
// 220871, УФМС России по      РОХа …⏎                УФМС…» is read as
// «УФМС России по» and «Тверской обл.», «12.06.2014», «690-004»): each line's
// part ends at a run of two blanks or the line's end.
void add_office_wrapped_in_column(const QString& text, bool ascii, qsizetype o, std::vector<Span>& out)
{
    static const Compiled opens(QStringLiteral(R"(\G)") + unlabelled_office_opener(), true);
    const auto blank = [&text](qsizetype i) { return text.at(i) == u' ' || text.at(i) == QChar(0xa0); };
    // The end of a cell's part of the line from `a`: a run of two blanks, a
    // tab or the line's end, within the longest office.
    const auto part_end = [&](qsizetype a) {
        qsizetype e = a;
        while (e < text.size() && e - a < 120 && text.at(e) != u'\n' && text.at(e) != u'\r' && text.at(e) != u'\t'
            && text.at(e) != u'|' && !(blank(e) && e + 1 < text.size() && blank(e + 1)))
            ++e;
        return e;
    };
    if (o >= text.size() || !opens.on(ascii).search(text, o))
        return;
    const qsizetype first_end = part_end(o);
    if (first_end - o >= 120 || std::any_of(text.begin() + o, text.begin() + first_end, [](QChar c) { return c.isDigit(); }))
        return;
    // The next line, its part beginning in the column of the cell that
    // holds the number and the office.
    const qsizetype line = text.lastIndexOf(u'\n', o) + 1;
    qsizetype cell = o;
    while (cell > line && o - cell < 200 && !(blank(cell - 1) && cell - 1 > line && blank(cell - 2))
        && text.at(cell - 1) != u'\t')
        --cell;
    const qsizetype next = text.indexOf(u'\n', first_end);
    if (next < 0 || o - cell >= 200)
        return;
    const qsizetype a = next + 1 + (cell - line);
    if (a >= text.size() || blank(a) || !blank(a - 1))
        return;
    for (qsizetype i = next + 1; i < a; ++i)
        if (!blank(i))
            return;
    const qsizetype b = part_end(a);
    // The date that closes the office on that line, a comma, a blank or the
    // cell's end after it; or the date alone there, the office whole above.
    auto [ds, de] = first_date_in(text, a, b, ascii);
    if (ds < 0)
        return;
    while (de > ds && (util::is_space(text.at(de - 1).unicode()) || text.at(de - 1) == u','))
        --de;
    qsizetype oe = ds;
    while (oe > a && (util::is_space(text.at(oe - 1).unicode()) || text.at(oe - 1) == u','))
        --oe;
    qsizetype fe = first_end;
    while (fe > o && util::is_space(text.at(fe - 1).unicode()))
        --fe;
    out.push_back(Span { o, fe, MANUAL, text.mid(o, fe - o), QStringLiteral("regex:12") });
    if (oe > a)
        out.push_back(Span { a, oe, MANUAL, text.mid(a, oe - a), QStringLiteral("regex:12") });
    out.push_back(Span { ds, de, MANUAL, text.mid(ds, de - ds), QStringLiteral("regex:12") });
    if (const auto code = bare_division_code_re().on(ascii).search(text, de); code && code->end(QStringLiteral("v")) <= b) {
        push_division_code(text, *code, out);
    }
}

// A passport's office and date right after its number with no «выдан»
// between, as a hostel's list or a register writes them in one cell under
// a heading of passports («80 22 417386 МВД по Республике Башкортостан
// 19.09.2022», «…, ОУФМС России по Белгородской обл. 07.07.2010»): an
// office's name or short name opens it and its date, on the same line,
// closes it; or the date first and the office after it, up to the cell's
// bar. Two values. Or the office alone up to the bar, its date in the row
// below (add_table_values). In a table also each in a cell of its own after
// the number's («| 4510 123456 | ОВД … | 12.03.2010 |»). Begins at the end of
// a found passport's number only.
void add_unlabelled_issues(const QString& text, bool ascii, std::vector<Span>& out)
{
    static const Compiled re = [] {
        // Also a consulate or an embassy abroad; in a cell of its own
        // also in lower case («| отделом УФМС … |»).
        const QString opener = QStringLiteral("(?:") + unlabelled_office_opener()
            + QStringLiteral(R"(|(?-i:(?:Генеральн[а-яё]{0,4}+[ \t\x{a0}]{1,3}+[Кк]|К)онсульств|Посольств)[а-яё]{0,4}+[ \t\x{a0}])"
                             R"(|(?(<bar>)(?-i:(?:отдел|управлени|территориальн|межрайонн)[а-яё]{0,6}+[ \t\x{a0}])|(*FAIL))))");
        // Its date in digits or with the month's name.
        const QString date = QStringLiteral(R"((?:\d{1,2}\.\d{1,2}\.(?:19|20)\d\d|\d{1,2}[ \t\x{a0}]{1,3}+(?-i:января|февраля|)"
                                            R"(марта|апреля|мая|июня|июля|августа|сентября|октября|ноября|декабря)[ \t\x{a0}]{1,3}+)"
                                            R"((?:19|20)\d\d(?:[ \t\x{a0}]{1,3}+года)?)(?:[ \t\x{a0}]{0,3}+г\.)?(?![\d.]))");
        // In a table the number's cell may end before the office's, and
        // the office's cell before the date's: then the date closes its
        // own cell.
        // Out of a table a line may break before either («4510 123456,⏎УМВД
        // России по Курской обл.,⏎16.10.2003»).
        const QString apart = QStringLiteral(
            R"([ \t\x{a0}]{0,8}+(?:,|(?(<bar>)\|))?[ \t\x{a0}]{0,8}+(?(<bar>)|(?:\r?\n[ \t\x{a0}]{0,8}+)?))");
        const QString closed = QStringLiteral(R"((?(<bar>)(?=[ \t\x{a0}]{0,8}+\|)))");
        // A cell's office names a police, migration or consular body
        // («| Отдел кадров | 12.10.1996 |» is a staff list's), as does one
        // opening the next line.
        const QString police = QStringLiteral(R"((?=[^|\r\n]{0,200}?(?:МВД|ФМС|ОВД|УВД|ОВМ|УВМ|ПВС|ОВИР|милици|)"
                                              R"(полици|миграци|внутренних[ \t\x{a0}]{1,3}+дел|консульств|посольств|паспортн)))");
        const QString body = QStringLiteral("(?(<bar>)") + police + QStringLiteral("|(?(<nl>)") + police + QStringLiteral("))");
        // The office may wrap once onto the next line of its cell, its date
        // there closing it («4510 123456, УФМС России по⏎Тверской обл.,
        // 12.03.2010, 690-004 |»): after a word that needs the next line, or
        // before a line going on as an office's name does; never past a run
        // of blanks that parts a table's columns, nor into the next sentence.
        const QString wrapped = QStringLiteral(
            R"((?:[^|\r\n;]{0,200}?|(?:[^|\r\n;\t \x{a0}]|[ \x{a0}](?![ \t\x{a0}])){0,120}?)"
            R"((?:(?<![\wА-Яа-яЁё])(?:в|во|по|и|на|при|г\.|гор\.|республике|республики)[ \x{a0}]?+\r?\n[ \t\x{a0}]{0,64}+|)"
            R"([ \x{a0}]?+\r?\n[ \t\x{a0}]{0,64}+(?=)") + office_goes_on() + QStringLiteral(R"()))"
            R"([^|\r\n;]{0,120}?))");
        // Or a bracket opens them both («4510 123456 (Кировским РОВД г.
        // Самары, 14.03.2005, 632-011)», the date first too: «(14.03.2005,
        // Кировским РОВД г. Самары, 632-011)»). An office alone in its cell may
        // end in a foreign passport's office code («…, МВД 39007, |»).
        return Compiled(QStringLiteral(R"(\G[ \t\x{a0}]{0,8}+(?:,|(?<par>\()|(?<bar>\|))?[ \t\x{a0}]{0,8}+)"
                                       R"((?(<bar>)|(?<nl>\r?\n[ \t\x{a0}]{0,8}+)?)(?:)") + body + QStringLiteral("(?P<v>") + opener
                + wrapped + u')' + apart + QStringLiteral("(?P<d>") + date + u')' + closed
                + QStringLiteral(R"(|(?P<e>)") + date + u')' + apart + body + QStringLiteral("(?P<w>")
                + opener + QStringLiteral(R"([^|\r\n;]{0,200}?)[ \t\x{a0}]*+(?:\||(?(<par>)(?=\)|,[ \t\x{a0}]{0,8}+)"
                                          R"((?:код[ \t\x{a0}]{1,8}+|к/п[ \t\x{a0}]{0,8}+)?\d{3}-\d{3}(?!\d)\)?)|(*FAIL)))|(?(<bar>)(*FAIL))(?P<u>)") + opener
                + QStringLiteral(R"([^|\r\n;\d]{0,200}?(?:(?<=(?-i:МВД|ФМС|УВМ|ОВМ))[ \x{a0}]\d{5}(?!\d))?)(?<![ \t\x{a0},])[ \t\x{a0}]{0,8}+,?[ \t\x{a0}]{0,64}+\|))"),
            true);
    }();
    for (const qsizetype end : passport_ends(out)) {
        // Only an office's capital or a date's digit opens either order.
        qsizetype i = end;
        bool broken = false; // the office or date opens the next line
        while (i < text.size() && i - end < 18
            && (text.at(i) == u' ' || text.at(i) == u'\t' || text.at(i) == u',' || text.at(i) == u'|'
                || text.at(i) == u'(' || text.at(i) == QChar(0xa0) || text.at(i) == u'\r' || (text.at(i) == u'\n' && !broken))) {
            broken = broken || text.at(i) == u'\n';
            ++i;
        }
        // In a cell of its own also a lower-case office word.
        if (i == text.size()
            || !(text.at(i).isUpper() || text.at(i).isDigit()
                || (text.at(i).isLower() && QStringView(text).mid(end, i - end).contains(u'|'))))
            continue;
        const auto m = re.on(ascii).search(text, end);
        if (!m) {
            if (!broken)
                add_office_wrapped_in_column(text, ascii, i, out);
            continue;
        }
        // An office in brackets ends inside them.
        if (m->matched(QStringLiteral("par")) && m->matched(QStringLiteral("v"))) {
            const qsizetype vs = m->start(QStringLiteral("v"));
            if (QStringView(text).mid(vs, m->end(QStringLiteral("v")) - vs).contains(u')'))
                continue;
        }
        for (const QString& g : { QStringLiteral("v"), QStringLiteral("d"), QStringLiteral("e"), QStringLiteral("w"),
                 QStringLiteral("u") }) {
            if (!m->matched(g))
                continue;
            const qsizetype s = m->start(g);
            qsizetype e = m->end(g);
            // An office wrapped onto the next line ends at the next
            // requisite's label there («Гдовским РОВД⏎Псковской области,
            // дата выдачи 11.10.2006»), which is no part of it.
            for (const char16_t* next_label : { u"дата выдачи", u"кем выдан", u"код подразделения" })
                if (const qsizetype at = QStringView(text).mid(s, e - s).indexOf(next_label, 0, Qt::CaseInsensitive); at > 0)
                    e = s + at;
            while (e > s && (util::is_space(text.at(e - 1).unicode()) || text.at(e - 1) == u','))
                --e;
            // Nor is «от» before the date that closes it («… по г. Москве от
            // 04.05.2019»).
            if (g == u"v" && e - s > 3 && QStringView(text).mid(e - 3, 3).compare(u" от", Qt::CaseInsensitive) == 0)
                for (e -= 3; e > s && util::is_space(text.at(e - 1).unicode());)
                    --e;
            if (e - s >= 2)
                out.push_back(Span { s, e, MANUAL, text.mid(s, e - s), QStringLiteral("regex:12") });
        }
        // The division code after the date that closes them («…,
        // 12.03.2010, 690-004», «… 12.03.2010 (690-004)»), or after the
        // office that closes them in brackets («(12.03.2010, ОВД …,
        // 690-004)»).
        if (m->matched(QStringLiteral("d")))
            if (const auto code = bare_division_code_re().on(ascii).search(text, m->end(QStringLiteral("d")))) {
                push_division_code(text, *code, out);
            }
        if (m->matched(QStringLiteral("w")) && m->matched(QStringLiteral("par")))
            if (const auto code = bare_division_code_re().on(ascii).search(text, m->end(QStringLiteral("w")))) {
                push_division_code(text, *code, out);
            }
    }
}

// A passport's office, date of issue or division code alone on its line
// before its caption in brackets («ОУФМС России по Тульской обл.      (кем
// выдан)», «15.04.2009   (дата выдачи)»), a form's blank's underscores
// perhaps around it, a line or two under the passport's number: the value.
// Sought within a few lines after each number found only.
void add_issues_before_their_captions(const QString& text, const Folded& f, bool ascii, std::vector<Span>& out)
{
    constexpr qsizetype kLongestValue = 200;
    constexpr qsizetype kNumberReach = 400;
    constexpr int kLines = 3;
    static const std::array<QStringView, 3> captions { u"(кем выдан", u"(дата выдачи", u"(код подразделения" };
    std::vector<qsizetype> numbers;
    for (const Span& s : out)
        if (s.category == PASSPORT)
            numbers.push_back(s.end);
    std::sort(numbers.begin(), numbers.end());
    const auto fill = [&text](qsizetype i) { return util::is_space(text.at(i).unicode()) || text.at(i) == u'_'; };
    qsizetype read_to = 0; // no caption is read twice
    for (const qsizetype n : numbers) {
        const qsizetype from = std::max(n, read_to);
        const qsizetype window = std::min(text.size(), n + kNumberReach);
        read_to = std::max(read_to, window);
        // Each bracket in the window found by the library's search.
        for (qsizetype p = from; p < window;) {
            const qsizetype found = QStringView(text).mid(p, window - p).indexOf(u'(');
            if (found < 0)
                break;
            const qsizetype at = p + found;
            p = at + 1;
            const auto caption = std::find_if(captions.begin(), captions.end(),
                [&](QStringView c) { return QStringView(f.folded).mid(at, c.size()) == c; });
            if (caption == captions.end() || QStringView(text).mid(n, at - n).count(u'\n') > kLines)
                continue;
            const qsizetype ls = text.lastIndexOf(u'\n', at) + 1;
            if (ls <= n || at - ls > kLongestValue + 64)
                continue;
            qsizetype a = ls, b = at;
            while (a < b && fill(a))
                ++a;
            while (b > a && fill(b - 1))
                --b;
            // The value alone before the caption, parted from it by blanks;
            // the caption closed right after its words.
            const QStringView v = QStringView(text).mid(a, b - a);
            qsizetype close = at + caption->size();
            while (close < text.size() && close - at < 80 && text.at(close) == u' ')
                ++close;
            if (b <= a || b + 2 > at || v.contains(u'(') || v.contains(u"  ") || close >= text.size()
                || text.at(close) != u')')
                continue;
            // An office names a police or migration body.
            static const std::array<QStringView, 12> bodies { u"мвд", u"фмс", u"овд", u"увд", u"овм", u"увм", u"пвс",
                u"овир", u"милиц", u"полиц", u"миграц", u"паспортн" };
            const QStringView folded_value = QStringView(f.folded).mid(a, b - a);
            const Field field = field_of(QStringView(f.folded).mid(at + 1, caption->size() - 1));
            if (field == Field::Office && text.at(a).isLetter()
                && std::any_of(bodies.begin(), bodies.end(), [&](QStringView w) { return folded_value.contains(w); }))
                out.push_back(Span { a, b, MANUAL, v.toString(), QStringLiteral("regex:12") });
            else if (field == Field::IssueDate && date_cell(text, a, b, ascii, false))
                out.push_back(Span { a, b, MANUAL, v.toString(), QStringLiteral("regex:12") });
            else if (field == Field::Code && division_code_cell(v))
                out.push_back(Span { a, b, DIVISION, v.toString(), QStringLiteral("regex:14") });
        }
    }
}

// A civil registry's certificate whose Roman series and number stand apart,
// «номер» between («серия: IV-ОД      номер: 771903      дата выдачи: …»,
// «серии I-ЛЕ номер 630182»): two values, the word between in clear.
// Begins at «номер» only, read back over the blanks to the series.
void add_roman_series_then_number(const QString& text, const Folded& f, bool ascii, std::vector<Span>& out)
{
    constexpr qsizetype kBlanks = 24;
    static const Compiled re(
        QStringLiteral(R"(\G(?P<s>(?-i:[IVXLCІХ]{1,4}+-[А-ЯЁ]{2}))[ \t\x{a0}]{1,24}+номер[ \t\x{a0}]{0,4}+:?)"
                       R"([ \t\x{a0}]{0,8}+(?P<n>\d{6})(?![\d\-/]))"),
        true);
    const auto roman = [](QChar c) { return util::one_of(c, u"IVXLCІХ"); };
    for (const qsizetype at : f.places_of(place(u"номер"))) {
        qsizetype i = at;
        while (i > 0 && at - i < kBlanks
            && (text.at(i - 1) == u' ' || text.at(i - 1) == u'\t' || text.at(i - 1) == QChar(0xa0)))
            --i;
        if (i == at || i < 5 || !text.at(i - 1).isUpper() || !text.at(i - 2).isUpper() || text.at(i - 3) != u'-')
            continue;
        qsizetype b = i - 3;
        while (b > 0 && i - 3 - b < 4 && roman(text.at(b - 1)))
            --b;
        if (b == i - 3 || (b > 0 && (text.at(b - 1).isLetterOrNumber() || text.at(b - 1) == u'-')))
            continue;
        const auto m = re.on(ascii).search(text, b);
        if (!m)
            continue;
        add_series_and_number(text, *m, out);
    }
}

// An electronic vehicle passport's fifteen digits in groups of any size
// after its words, a line breaking them («ЭПТС № 1643 0100 1234 567»,
// «электронный паспорт транспортного средства 16430⏎1001234567»); its run
// whole is detector 23's. Begins at the words only.
void add_grouped_vehicle_passports(const QString& text, const Folded& f, bool ascii, std::vector<Span>& out)
{
    constexpr int kDigits = 15;
    static const Compiled re(QStringLiteral(
                                 R"(\G(?:ЭПТС|электронн\w{0,20}+\s{1,8}+паспорт\w{0,20}+\s{1,8}+)"
                                 R"((?:транспортн\w{0,20}+\s{1,8}+средств\w{0,20}+|ТС(?![\wА-Яа-яЁё])|т/с)))")
            + no_other_label_before_digits()
            + QStringLiteral(R"((?:[^\d\n]|\n(?![ \t\r]*+\n)){0,40}?(?P<v>(?<!\d)\d{1,12}+)"
                             R"((?:(?:[ \t\x{a0}]|[ \t\x{a0}]{0,8}+\r?\n[ \t\x{a0}]{0,8}+)\d{1,12}+){1,5}+)(?![ \t\x{a0}]?\d))"),
        true);
    // The two words' places, read once per text and shared, not a reading
    // of every word of the text for two rare ones.
    std::vector<qsizetype> starts = f.places_of(place(u"эптс"));
    const auto& spelt = f.places_of(place(u"электронн"));
    starts.insert(starts.end(), spelt.begin(), spelt.end());
    std::sort(starts.begin(), starts.end());
    for (const qsizetype at : starts) {
        if (at > 0 && f.folded.at(at - 1).isLetter())
            continue;
        // «электронн…» opens the pattern only with «паспорт» in its reach:
        // most are of «электронной почты».
        if (f.folded.at(at) == u'э' && f.folded.at(at + 1) == u'л'
            && !QStringView(f.folded).mid(at, 48).contains(u"паспорт"))
            continue;
        const auto m = re.on(ascii).search(text, at);
        if (!m)
            continue;
        const qsizetype s = m->start(QStringLiteral("v"));
        const qsizetype e = m->end(QStringLiteral("v"));
        if (std::count_if(text.begin() + s, text.begin() + e, [](QChar c) { return c.isDigit(); }) == kDigits)
            out.push_back(Span { s, e, MANUAL, text.mid(s, e - s), QStringLiteral("regex:23") });
    }
}

// A licence to buy a weapon by its series in capitals, «серии» or «№»
// before the number or none («лицензия ЛОА № 1234567», «лицензия серии
// ЛГА 0123456», «лицензии ЛОа 1234567»): the series and the number, the
// licence's kind between in clear where it is written («лицензия на
// приобретение оружия ЛОА № …» is the paper's own pattern's). Begins at
// «лицензи» only.
void add_weapon_licences(const QString& text, const Folded& f, bool ascii, std::vector<Span>& out)
{
    static const Compiled re(QStringLiteral(R"(\Gлицензи\w{0,3}+[ \t\x{a0}]{1,8}+(?:сери[яи][ \t\x{a0}]{1,8}+)?)"
                                            R"((?P<s>(?-i:Л[А-ЯЁ](?:[АаПп])?))(?![\wА-Яа-яЁё])[ \t\x{a0}]{0,8}+(?:№[ \t\x{a0}]{0,8}+)?)"
                                            R"((?P<n>\d{6,8})(?![\d\-/]))"),
        true);
    // Its bare number after its kind, no series written («лицензия на
    // приобретение охотничьего оружия 4120397»), never a year or a date.
    static const Compiled bare(
        QStringLiteral(R"(\Gлицензи\w{0,3}+\s{1,8}+на\s{1,8}+приобретени\w{0,3}+\s{1,8}+(?:[а-яё]{1,20}+\s{1,8}+){0,2}?)"
                       R"(оружи\w{0,3}+[ \t\x{a0}]{0,8}+(?:[:—–\-][ \t\x{a0}]{0,8}+)?(?:(?:№|номер)[ \t\x{a0}]{0,3}+:?[ \t\x{a0}]{0,8}+)?)"
                       R"((?P<n>\d{6,10})(?![\d\-/]|[.,]\d))"),
        true);
    // A private detective's licence, a person's only, by its kind of work
    // («лицензия на осуществление частной детективной (сыскной)
    // деятельности № ЛЧД 66-004318»): its number with its letters.
    static const Compiled detective(
        QStringLiteral(R"(\Gлицензи\w{0,3}+(?=[^\d№]{0,60}?(?:детектив|сыскн))(?:[^\d\n№.,;]|\n(?![ \t]{0,64}+\n)){0,100}?)"
                       R"(№[ \t\x{a0}]{0,3}+(?P<n>(?-i:[А-ЯЁ]{2,4}[ \t\x{a0}\-]?)?\d{2,3}-\d{3,7}|\d{3,8})(?![\d\-/]|[.,]\d))"),
        true);
    for (const qsizetype at : f.starts_of(paper_words(), kFirstWords)) {
        if (QStringView(f.folded).mid(at, 7) != u"лицензи" || (at > 0 && f.folded.at(at - 1).isLetter()))
            continue;
        const auto number = [&](const util::RegexMatch& m) {
            const qsizetype s = m.start(QStringLiteral("n"));
            const qsizetype e = m.end(QStringLiteral("n"));
            out.push_back(Span { s, e, MANUAL, text.mid(s, e - s), QStringLiteral("regex:23") });
        };
        if (const auto m = re.on(ascii).search(text, at))
            add_series_and_number(text, *m, out);
        else if (const auto b = bare.on(ascii).search(text, at))
            number(*b);
        else if (const auto d = detective.on(ascii).search(text, at))
            number(*d);
    }
}

// A paper's number a match gives in its group `group`, filed with
// detector 23's.
void push_paper_number(const QString& text, const util::RegexMatch& m, const QString& group, std::vector<Span>& out)
{
    const qsizetype s = m.start(group);
    const qsizetype e = m.end(group);
    out.push_back(Span { s, e, MANUAL, text.mid(s, e - s), QStringLiteral("regex:23") });
}

// A vehicle's passport with a pointing word before the vehicle, which
// detector 23's title has no room for («копия паспорта этого транспортного
// средства 77 УН 318224»): its series of a region's two digits and two
// capitals and its six digits. Begins at «паспорт» with «транспортн» near.
void add_vehicle_passports_pointed_at(const QString& text, const Folded& f, bool ascii, std::vector<Span>& out)
{
    static const Compiled re(
        QStringLiteral(R"(\Gпаспорт\w{0,3}+\s{1,8}+(?:этого|того|данного|указанного|названного|своего|его|её|ее)\s{1,8}+)"
                       R"(транспортн\w{0,3}+\s{1,8}+средств\w{0,3}+[ \t\x{a0}]{0,8}+:?(?:№|серии)?[ \t\x{a0}]{0,3}+)"
                       R"((?P<v>(?<!\d)\d{2}[ \t\x{a0}]?(?-i:[А-ЯЁ]{2})[ \t\x{a0}]?(?:№[ \t\x{a0}]?)?\d{6})(?![\d/\-]|[.,]\d))"),
        true);
    constexpr qsizetype kReach = 48; // «паспорт» with its longest ending, gaps and pointing word before «транспортн»
    for (const qsizetype at : f.starts_of(paper_words(), kFirstWords)) {
        if (QStringView(f.folded).mid(at, 7) != u"паспорт" || (at > 0 && f.folded.at(at - 1).isLetter())
            || !QStringView(f.folded).mid(at, kReach).contains(u"транспортн"))
            continue;
        if (const auto m = re.on(ascii).search(text, at))
            push_paper_number(text, *m, QStringLiteral("v"), out);
    }
}

// A disabled person's individual programme of rehabilitation (or
// habilitation) by its title or its short name, whose holder it names
// («индивидуальная программа реабилитации инвалида № 1432.11.77/2021»,
// «ИПРА ребёнка-инвалида | № 604.3.52/2020 от 12.05.2020»): its number
// after «№», its bureau's dotted parts and year after a slash or bare
// digits. Begins at «индивидуальн» and «ИПРА» only.
void add_rehabilitation_programmes(const QString& text, const Folded& f, bool ascii, std::vector<Span>& out)
{
    static const Compiled re(
        QStringLiteral(R"((?(DEFINE)(?<br>\h{1,3}+|\h{0,3}+\r?\n\h{0,8}+)(?<br0>\h{0,3}+(?:\r?\n\h{0,8}+)?))\G)"
                       R"((?:индивидуальн\w{0,3}+(?&br)программ\w{0,3}+(?&br)(?:реабилитации(?:(?&br)(?:и|или)(?&br)абилитации)?|)"
                       R"(абилитации)|(?-i:ИПРА)(?![\wА-Яа-яЁё]))(?:(?&br)(?:реб[её]нка-инвалида|инвалида))?)"
                       R"((?:(?&br0)\((?-i:ИПРА?)\))?)"
                       // A table's cell may end the title, the number in the next.
                       R"((?:\h{0,40}+\|\h{0,8}+|(?&br0))(?:от\h{1,3}+\d{1,2}\.\d{1,2}\.\d{4}(?:\h{0,3}+г\.)?,?\h{1,3}+)?)"
                       R"((?:№|N(?![\wА-Яа-яЁё]))\h{0,3}+(?:\r?\n\h{0,8}+)?)"
                       R"((?P<v>\d{1,6}(?:\.\d{1,4}){0,3}+/\d{2,4}|\d{3,10})(?![\wА-Яа-яЁё]|[\d/\-]|[.,]\d))"),
        true);
    const auto read = [&](qsizetype at, QStringView opener) {
        if (QStringView(f.folded).mid(at, opener.size()) != opener || (at > 0 && f.folded.at(at - 1).isLetter()))
            return;
        if (const auto m = re.on(ascii).search(text, at))
            push_paper_number(text, *m, QStringLiteral("v"), out);
    };
    for (const qsizetype at : f.starts_of(paper_words(), kShortLabels))
        read(at, u"индивидуальн");
    for (const qsizetype at : f.starts_of(paper_words(), kFirstWords))
        read(at, u"ипра");
}

// A certificate of no criminal record under its form's title or a shorter
// one, which detector 23's pattern has no room for («справка о наличии
// (отсутствии) судимости и (или) факта уголовного преследования №
// 52/1-074381», «справка о судимости № 77/21-0045821»), and a
// would-be guardian's or adopter's certificate of training («свидетельство о
// подготовке опекунов № 5120», «о прохождении подготовки …»): any number
// after «№» in the same sentence, its date between (with «от» or after its
// issuer, «выданную … 30.06.2025 №») or none, capitals or parts after a
// slash or a hyphen, the blank's digits after its capitals and a blank
// («№ 63-ПДР 007215»).
void add_record_and_training_certificates(const QString& text, const Folded& f, bool ascii, std::vector<Span>& out)
{
    static const Compiled re(
        QStringLiteral(R"(\G(?:справк\w{0,3}+\s{1,3}+о(?:б\s{1,3}+отсутствии|\s{1,3}+наличии\s{0,3}+(?:\(\s{0,3}+(?:об\s{1,3}+)?)"
                       R"(отсутствии\s{0,3}+\)|или\s{1,3}+отсутствии))?\s{1,3}+(?:не)?судимост\w{0,3}+|свидетельств\w{0,3}+\s{1,3}+о\s{1,3}+)"
                       R"((?:подготовке|прохождении\s{1,3}+подготовки)(?![\wА-Яа-яЁё])))")
            // Nor the number of a sentence named after it («… судимости: приговор № 1-12»).
            + no_other_label_before_digits() + QStringLiteral(R"((?![^\d]{0,80}?приговор))")
            + QStringLiteral(R"((?:[^\d\n№.!?]|\n(?![ \t\r]*+\n)){0,200}?)"
                             R"((?:(?:от[ \t\x{a0}]{1,3}+)?\d{1,2}\.\d{1,2}\.\d{2,4}(?:[ \t\x{a0}]{0,3}+г\.)?,?[ \t\x{a0}]{0,3}+)?)"
                             R"(№[ \t\x{a0}]{0,3}+(?:\r?\n[ \t\x{a0}]{0,8}+)?)"
                             R"((?P<n>(?-i:(?:[А-ЯЁA-Z]{1,4}-)?\d{1,16}(?:\.\d{1,4}){0,3}(?:[\-/](?:\d{1,12}|[А-ЯЁ]{1,4}(?![\wА-Яа-яЁё]))){0,4})"
                             R"((?:(?<=[А-ЯЁ])[ \x{a0}](?!(?:19|20)\d\d(?!\d))\d{4,8})?)))"
                             R"((?![\wА-Яа-яЁё\-/]|[.,]\d))"),
        true);
    for (const qsizetype at : f.starts_of(paper_words(), kFirstWords)) {
        const QStringView word = QStringView(f.folded).mid(at, 12);
        if (!(word.startsWith(u"справк") || word == u"свидетельств") || (at > 0 && f.folded.at(at - 1).isLetter()))
            continue;
        if (const auto m = re.on(ascii).search(text, at))
            push_paper_number(text, *m, QStringLiteral("n"), out);
    }
}

// A passport's office and date down its column in a form of two persons
// set side by side by blanks: «выдан» on the line under the number, at the
// column its cell begins in, the office going on in that column below
// (another column's words before it there or none) up to its date
// («серия 45 09⏎№ 551203⏎выдан ТП УФМС России по⏎Курской обл. в⏎Льговском
// р-не⏎26.12.2009», each line set deep under «паспорт»). Each line's part
// ends at a run of two blanks or the line's end; a line with nothing in the
// column is passed over, a blank line ends the form.
void add_issues_down_their_form_column(const QString& text, const Folded& f, bool ascii, std::vector<Span>& out)
{
    constexpr int kLines = 6;
    constexpr qsizetype kLine = 240, kCell = 60, kPart = 120, kLongestOffice = 200;
    const auto blank = [&text](qsizetype i) { return text.at(i) == u' ' || text.at(i) == QChar(0xa0); };
    // The line after the one `at` stands in: its start and end, or -1.
    const auto next_line = [&](qsizetype at) -> std::pair<qsizetype, qsizetype> {
        const qsizetype eol = find_within(text, u'\n', at, kLine);
        if (eol < 0)
            return { -1, -1 };
        qsizetype end = eol + 1;
        while (end < text.size() && text.at(end) != u'\n' && text.at(end) != u'\r' && end - eol < kLine)
            ++end;
        return { eol + 1, end };
    };
    // The part of a line [line, end) that begins right at `column`, two
    // blanks or the margin before it: [a, b), or a == -1.
    const auto part_at = [&](qsizetype line, qsizetype end, qsizetype column) -> std::pair<qsizetype, qsizetype> {
        const qsizetype a = line + column;
        if (a >= end || blank(a) || !blank(a - 1) || (column > 1 && !blank(a - 2)))
            return { -1, -1 };
        qsizetype b = a;
        while (b < end && b - a < kPart && text.at(b) != u'\t' && text.at(b) != u'|'
            && !(blank(b) && b + 1 < end && blank(b + 1)))
            ++b;
        while (b > a && blank(b - 1))
            --b;
        return { a, b };
    };
    for (const qsizetype end : passport_ends(out)) {
        // A line longer than a form's is no form's, and is not read back to
        // its start from each passport.
        const qsizetype nl = find_back_within(text, u'\n', end - 1, kLine);
        if (nl < 0 && end > kLine)
            continue;
        const qsizetype line = nl + 1;
        qsizetype cell = end;
        while (cell > line && end - cell < kCell && !(cell - line >= 2 && blank(cell - 1) && blank(cell - 2)))
            --cell;
        if (cell == line || end - cell >= kCell)
            continue;
        const qsizetype column = cell - line;
        auto [la, le] = next_line(end);
        if (la < 0)
            continue;
        auto [a, b] = part_at(la, le, column);
        if (a < 0)
            continue;
        const QStringView label = QStringView(f.folded).mid(a, 5);
        if (!(label == u"выдан" || label.startsWith(u"выд.")))
            continue;
        a += label == u"выдан" ? 5 : 4;
        while (a < b && blank(a))
            ++a;
        if (a == b || !(text.at(a).isUpper() || text.at(a).isDigit()))
            continue;
        std::vector<std::pair<qsizetype, qsizetype>> office;
        qsizetype length = 0;
        for (int lines = 0; lines <= kLines && a >= 0;) {
            // A semicolon closes the office, what follows it being the
            // list's next words («…г. Самары; в паспорте отметка»).
            const qsizetype semicolon = a < b ? QStringView(text).mid(a, b - a).indexOf(u';') : -1;
            if (semicolon >= 0)
                b = a + semicolon;
            if (a < b) {
                if (division_label_at(f.folded, a))
                    break;
                // Its date closes the office, alone or after its last words.
                const auto [ds, de] = first_date_in(text, a, b, ascii);
                qsizetype oe = ds < 0 ? b : ds;
                while (oe > a && (blank(oe - 1) || text.at(oe - 1) == u','))
                    --oe;
                if (oe > a) {
                    const QStringView words = QStringView(text).mid(a, oe - a);
                    // Or a republic's noun after its adjective («по Удмуртской⏎Республике»).
                    const auto republic = [&] {
                        const QStringView above = QStringView(f.folded).first(office.back().second);
                        return (above.endsWith(u"ской") || above.endsWith(u"цкой"))
                            && QStringView(f.folded).mid(a, 9) == u"республик";
                    };
                    const bool goes_on = office.empty() || ends_in_word_needing_next(f.folded, office.back().second)
                        || line_goes_on_re().on(ascii).search(text, a) || republic();
                    if (!goes_on || length + (oe - a) > kLongestOffice || words.contains(u':')
                        || std::any_of(words.begin(), words.end(), [](QChar c) { return c.isDigit(); }))
                        break;
                    office.emplace_back(a, oe);
                    length += oe - a;
                }
                if (ds >= 0) {
                    out.push_back(Span { ds, de, MANUAL, text.mid(ds, de - ds), QStringLiteral("regex:12") });
                    break;
                }
            }
            if (semicolon >= 0)
                break;
            std::tie(la, le) = next_line(la);
            if (la < 0 || QStringView(text).mid(la, le - la).trimmed().isEmpty())
                break;
            std::tie(a, b) = part_at(la, le, column);
            if (a < 0)
                a = b = la;
            ++lines;
        }
        for (const auto& [s, e] : office)
            out.push_back(Span { s, e, MANUAL, text.mid(s, e - s), QStringLiteral("regex:12") });
    }
}

// A paper's series under its own word and its number in a table's cell
// after the cell that names a person's paper in the same row, as an
// inventory lists them («| Удостоверение ветерана труда | 1 | серия Т-III №
// 118306 |»): the series and number. A cell naming no paper («Часы
// наручные», «купюры серии AB») gives none.
void add_series_cells_after_their_paper(const QString& text, const Folded& f, bool ascii, std::vector<Span>& out)
{
    static const Compiled re(
        QStringLiteral(R"(\G(?:серия|серии|сер\.)[ \t\x{a0}]{1,3}+(?P<v>(?-i:[А-ЯЁA-Z\d]{1,4}+)(?:[ \t\x{a0}]?[\-–—][ \t\x{a0}]?)"
                       R"((?-i:[А-ЯЁA-Z\d]{1,4}+))?(?:[ \t\x{a0}](?-i:[А-ЯЁA-Z\d]{2}))?[ \t\x{a0}]{1,3}+(?:№[ \t\x{a0}]{0,3}+)?\d{5,10}+))"
                       R"((?![\wА-Яа-яЁё\-/.,]))"),
        true);
    for (const TableRow& row : f.table_rows()) {
        if (row.kind != TableRow::Bars && row.kind != TableRow::Tabs)
            continue;
        bool paper = false;
        for (const auto& [a, b] : row.cells) {
            const QStringView cell = QStringView(f.folded).mid(a, b - a).trimmed();
            if (paper && cell.startsWith(u"сер")) {
                qsizetype v = a;
                while (v < b && util::is_space(text.at(v).unicode()))
                    ++v;
                qsizetype e = b;
                while (e > v && util::is_space(text.at(e - 1).unicode()))
                    --e;
                if (const auto m = re.on(ascii).search(text, v); m && m->start() == v && m->end() == e) {
                    const qsizetype vs = m->start(QStringLiteral("v"));
                    out.push_back(Span { vs, e, MANUAL, text.mid(vs, e - vs), QStringLiteral("regex:23") });
                }
            }
            paper = paper || (!cell.isEmpty() && !cell.front().isDigit() && paper_kind_of(cell) != 0);
        }
    }
}

} // namespace

// A passport's series alone at its line's end in a table set by blanks
// («…  паспорт серии 45 10»), its number on the next line under the
// series' cell after «номер» or «№», another column's words before it there
// («свидетеля        номер 123456, выдан»): the passport's number.
void add_passport_numbers_below_series(const QString& text, std::vector<Span>& out)
{
    constexpr qsizetype kLine = 240, kCell = 30;
    const auto blank = [&text](qsizetype i) {
        return i < text.size() && (text.at(i) == u' ' || text.at(i) == u'\t' || text.at(i) == QChar(0xa0));
    };
    const auto digits = [&text](qsizetype a, qsizetype b) {
        return std::count_if(text.begin() + a, text.begin() + b, [](QChar c) { return c.isDigit(); });
    };
    // A series ending its line in a form's right column, read on into the
    // left column's number on the next line («серия 45 09⏎№ 214488» of two
    // persons side by side), is the series alone: its number is under it.
    for (Span& sp : out) {
        const qsizetype nl = sp.category == PASSPORT ? sp.value.indexOf(u'\n') : -1;
        if (nl < 0)
            continue;
        qsizetype se = sp.start + nl;
        while (se > sp.start && util::is_space(text.at(se - 1).unicode()))
            --se;
        // Where the left one's number ends, the right one's sign follows
        // under the series.
        const qsizetype line = sp.start + nl + 1;
        const qsizetype above = find_back_within(text, u'\n', sp.start - 1, kLine);
        if (above < 0 && sp.start > kLine)
            continue;
        const qsizetype column = sp.start - (above + 1);
        const qsizetype eol = find_within(text, u'\n', line, kLine);
        const QStringView below = QStringView(text).mid(line, (eol < 0 ? std::min(text.size(), line + kLine) : eol) - line);
        const qsizetype sign = below.indexOf(u'№', std::max<qsizetype>(0, column - kCell));
        if (se - sp.start <= 5 && digits(sp.start, se) == 4 && sign >= 2 && sign <= column && line + sign >= sp.end
            && below.mid(sign - 2, 2).trimmed().isEmpty()) {
            sp.end = se;
            sp.value = text.mid(sp.start, se - sp.start);
        }
    }
    const std::size_t found = out.size();
    for (std::size_t k = 0; k < found; ++k) {
        const qsizetype s = out[k].start, e = out[k].end;
        if (out[k].category != PASSPORT || e - s > 5
            || digits(s, e) != 4)
            continue;
        qsizetype i = e;
        while (blank(i))
            ++i;
        if (i < text.size() && text.at(i) == u'\r')
            ++i;
        // Or its cell ends in the row (three blanks and the next column's
        // words): the number is on the next line all the same.
        if (i - e >= 3 && i < text.size() && text.at(i) != u'\n') {
            const qsizetype eol = find_within(text, u'\n', i, kLine);
            if (eol < 0)
                continue;
            i = eol;
        }
        if (i >= text.size() || text.at(i) != u'\n')
            continue;
        qsizetype from = s;
        while (from > 0 && text.at(from - 1) != u'\n' && s - from < kLine)
            --from;
        const qsizetype column = s - from, line = i + 1;
        qsizetype end = line;
        while (end < text.size() && text.at(end) != u'\n' && end - line < kLine)
            ++end;
        const QStringView below = QStringView(text).mid(line, end - line);
        // Sought from the series' cell on: a form of two persons side by
        // side has the left one's sign before it.
        const qsizetype cell = std::max<qsizetype>(0, column - kCell);
        qsizetype n = below.indexOf(u"номер", cell, Qt::CaseInsensitive), sign = 5;
        if (n < 0) {
            n = below.indexOf(u'№', cell);
            sign = 1;
        }
        if (n < 0 || n > column || n < column - kCell || (n > 0 && !below.at(n - 1).isSpace())
            || (n > 0 && !below.first(n).trimmed().isEmpty() && !below.mid(n - 3, 3).trimmed().isEmpty()))
            continue;
        qsizetype v = line + n + sign;
        while (blank(v) || (v < text.size() && text.at(v) == u':'))
            ++v;
        qsizetype d = v;
        while (d < text.size() && d - v < 7 && text.at(d).isDigit())
            ++d;
        if (d - v != 6 || (d < text.size() && text.at(d).isLetterOrNumber()))
            continue;
        if (std::none_of(out.begin(), out.end(), [v](const Span& sp) { return sp.start <= v && v < sp.end; }))
            out.push_back(Span { v, d, PASSPORT, text.mid(v, d - v), out[k].source });
    }
}

// A veterinary certificate goes with a consignment or an animal's journey,
// no person's paper: its number right after its words, no digit between,
// stays in clear («ветеринарное свидетельство № 41827736510», «| Ветеринарная
// справка | ФГИС «ВетИС», № …»). An animal's passport is its owner's.
void drop_veterinary_certificates(const QString& folded, std::vector<Span>& out)
{
    constexpr qsizetype kReach = 60;
    std::erase_if(out, [&](const Span& s) {
        if (s.category != MANUAL || s.source != u"regex:23")
            return false;
        const qsizetype from = std::max<qsizetype>(0, s.start - kReach);
        const QStringView before = QStringView(folded).mid(from, s.start - from);
        const qsizetype at = before.lastIndexOf(u"ветеринарн");
        if (at < 0)
            return false;
        qsizetype w = at;
        while (w < before.size() && before.at(w).isLetter())
            ++w;
        const QStringView rest = before.mid(w).trimmed();
        if (!rest.startsWith(u"свидетельств") && !rest.startsWith(u"справк") && !rest.startsWith(u"сертификат"))
            return false;
        // The number is the certificate's only when no other paper, nor «и»
        // joining one, stands between («ветеринарное свидетельство,
        // удостоверение охотника № …» is the hunter's).
        static const std::array<QStringView, 12> papers { u"удостоверени", u"паспорт", u"билет", u"лицензи",
            u"полис", u"свидетельств", u"справк", u"сертификат", u"разрешени", u"карт", u"диплом", u"договор" };
        qsizetype i = 0;
        while (i < rest.size() && rest.at(i).isLetter())
            ++i;
        while (i < rest.size()) {
            if (rest.at(i).isDigit())
                return false;
            if (!rest.at(i).isLetter()) {
                ++i;
                continue;
            }
            qsizetype e = i;
            while (e < rest.size() && rest.at(e).isLetter())
                ++e;
            const QStringView word = rest.mid(i, e - i);
            if (word == u"и"
                || std::any_of(papers.begin(), papers.end(), [word](QStringView p) { return word.startsWith(p); }))
                return false;
            i = e;
        }
        return true;
    });
}

// A paper's number after «№» that detector 23 reads short of its parts
// (its pattern has no room for more shapes): a hyphen or a slash right
// after it and more capitals or digits joined, the token up to its end
// («медицинская карта № 52-НО/08814», «сертификат № 0224-16-008817»), at
// most kLongestTail characters of it; a small letter in it (a notary's
// register number «77/12-н/77») leaves it as read. So a capital glued
// after its digits, the word ending there («свидетельство о членстве №
// 104725Б»). And a series cut at its hyphen gets its capitals before it.
void extend_numbers_cut_at_their_parts(const QString& text, std::vector<Span>& out)
{
    constexpr qsizetype kLongestTail = 24;
    const qsizetype n = text.size();
    const auto part = [](QChar c) {
        return c.isDigit() || (c.isUpper() && c.isLetter()) || c == u'-' || c == u'/';
    };
    const auto after_sign = [&text](const Span& s) {
        qsizetype b = s.start;
        while (b > 0 && b > s.start - 4 && (text.at(b - 1) == u' ' || text.at(b - 1) == QChar(0xa0)))
            --b;
        return b > 0 && text.at(b - 1) == u'№';
    };
    const auto capital = [](QChar c) { return (c >= u'А' && c <= u'Я') || c == u'Ё'; };
    const auto any_capital = [&capital](QChar c) { return capital(c) || (c >= u'A' && c <= u'Z'); };
    for (Span& s : out) {
        // A series read from its part after a hyphen: the capitals before
        // the hyphen are its own («серии RU-Д № 0871143»).
        if (s.source == u"regex:23" && s.category == MANUAL && s.start > 1 && s.end > s.start
            && any_capital(text.at(s.start)) && text.at(s.start - 1) == u'-' && any_capital(text.at(s.start - 2))) {
            qsizetype b = s.start - 2;
            while (b > 0 && s.start - 1 - b < 3 && any_capital(text.at(b - 1)))
                --b;
            if (b == 0 || !(text.at(b - 1).isLetterOrNumber() || text.at(b - 1) == u'-')) {
                s.start = b;
                s.value = text.mid(b, s.end - b);
            }
        }
        if (s.source == u"regex:23" && s.category == MANUAL && s.end < n && s.end > s.start
            && text.at(s.end - 1).isDigit() && capital(text.at(s.end))) {
            const qsizetype e = s.end + 1;
            if ((e == n || !(text.at(e).isLetterOrNumber() || part(text.at(e)))) && after_sign(s)) {
                s.end = e;
                s.value = text.mid(s.start, e - s.start);
            }
            continue;
        }
        if (s.source != u"regex:23" || s.category != MANUAL || s.end + 1 >= n
            || (text.at(s.end) != u'-' && text.at(s.end) != u'/') || !part(text.at(s.end + 1))
            || text.at(s.end + 1) == u'-' || text.at(s.end + 1) == u'/' || !after_sign(s))
            continue;
        qsizetype e = s.end;
        while (e < n && e - s.end < kLongestTail && part(text.at(e)))
            ++e;
        if (e < n && (text.at(e).isLetterOrNumber() || part(text.at(e))))
            continue;
        while (text.at(e - 1) == u'-' || text.at(e - 1) == u'/')
            --e;
        s.end = e;
        s.value = text.mid(s.start, e - s.start);
    }
}

// A passport's series and number each after its own label that names the
// passport after it («серия паспорта 45 09, номер паспорта 123456»,
// «Серия паспорта: 4509⏎Номер паспорта: 123456», «| Серия паспорта | 4509 |»,
// «номер паспорта 123456, серия 45 09», another state's «номер паспорта
// 12345678»), the other one's bare label («номер»,
// «№», «серия») after the first value: each part a passport value, the
// labels in clear. Begins at «серия» and «номер» only.
void add_passport_parts_after_their_labels(const QString& text, const Folded& f, bool ascii, std::vector<Span>& out)
{
    const QString label_end = QStringLiteral(
        R"(\h{1,3}+паспорта(?:\h{1,3}+(?:гражданина\h{1,3}+)?(?:РФ|Российской\h{1,3}+Федерации)(?![\wА-Яа-яЁё]))?)"
        R"(\h{0,3}+[:\-–—]?\h{0,3}+(?:\|\h{0,8}+)?)");
    const QString between = QStringLiteral(R"(\h{0,3}+[,;]?\h{0,3}+(?:\|\h{0,8}+)?(?:\r?\n\h{0,8}+)?)");
    const QString after_label = QStringLiteral(R"(\h{0,3}+[:\-–—]?\h{0,3}+(?:\|\h{0,8}+)?)");
    const QString series = QStringLiteral(R"((?P<s>\d{2}\h?\d{2})(?![\d\-/]|[.,]\d))");
    // Another state's passport has seven to nine digits («номер паспорта 12345678»).
    const QString number = QStringLiteral(R"((?P<n>(?:\d{2}\h?\d{2}\h?(?:№\h?)?)?\d{6}|\d{7,9}+)(?![\d\-/]|[.,]\d))");
    static const Compiled series_first(QStringLiteral(R"(\Gсери[яиюей])") + label_end + series + QStringLiteral("(?:")
            + between + QStringLiteral(R"((?:номер\w{0,2}+(?:\h{1,3}+паспорта)?|№))") + after_label + number + QStringLiteral(")?"),
        true);
    static const Compiled number_first(QStringLiteral(R"(\G(?:номер\w{0,2}+|№))") + label_end + number + QStringLiteral("(?:")
            + between + QStringLiteral(R"(сери[яиюей](?:\h{1,3}+паспорта)?)") + after_label + series + QStringLiteral(")?"),
        true);
    // «паспорта» right after the label's word: read no further elsewhere.
    const auto names_passport = [&f](qsizetype at, qsizetype word) {
        qsizetype i = at + word;
        while (i < f.folded.size() && i - at < word + 3 && f.folded.at(i).isLetter())
            ++i;
        return i + 9 <= f.folded.size() && QStringView(f.folded).mid(i + 1, 8) == u"паспорта" && (at == 0 || !f.folded.at(at - 1).isLetter());
    };
    for (const qsizetype at : f.places_of(place(u"сери")))
        if (names_passport(at, 4))
            if (const auto m = series_first.on(ascii).match_at(text, at))
                add_series_and_number(text, *m, out, true);
    for (const qsizetype at : f.places_of(place(u"номер")))
        if (names_passport(at, 5))
            if (const auto m = number_first.on(ascii).match_at(text, at))
                add_series_and_number(text, *m, out, true);
}

// A paper of another state may bear its series in that state's letters,
// Armenian capitals or Georgian letters («ԱԲ 0012345», «ბა 004512»), which no
// detector reads: the series goes with the number after it, whichever
// reader found the number.
void add_foreign_letter_series(const QString& text, std::vector<Span>& out)
{
    const auto foreign_capital = [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= 0x0531 && u <= 0x0556) || (u >= 0x10A0 && u <= 0x10C5) || (u >= 0x10D0 && u <= 0x10FA)
            || (u >= 0x1C90 && u <= 0x1CBA);
    };
    for (Span& s : out) {
        if ((s.category != MANUAL && s.category != PASSPORT) || s.start < 2 || !text.at(s.start).isDigit())
            continue;
        // Parted from it by a blank or by «№» («ԱԲ № 0012345»).
        const auto blank_before = [&text](qsizetype at) {
            return at > 0 && (text.at(at - 1) == u' ' || text.at(at - 1) == QChar(0xa0)) ? at - 1 : at;
        };
        qsizetype b = blank_before(s.start);
        if (b > 0 && text.at(b - 1) == u'№')
            b = blank_before(b - 1);
        qsizetype a = b;
        while (a > 0 && b - a < 4 && foreign_capital(text.at(a - 1)))
            --a;
        if (a < b && (a == 0 || !text.at(a - 1).isLetterOrNumber())) {
            s.start = a;
            s.value = text.mid(a, s.end - a);
        }
    }
}

// A foreign passport's bare number (two digits and seven) right after a
// birth date that follows a person's name («PAK DENIS, 12.05.1985, 75
// 4381902», «Пак Алина, 25.08.2021, 76 0217458»): a list's passport, no
// label before it.
void add_passports_after_tourists_births(const QString& text, std::vector<Span>& out)
{
    const qsizetype n = text.size();
    const auto blank = [&text](qsizetype i) { return text.at(i) == u' ' || text.at(i) == QChar(0xa0); };
    const std::size_t found = out.size();
    for (std::size_t k = 0; k < found; ++k) {
        const Span& s = out[k];
        if (s.category != BIRTHDATE || s.source != u"regex:30" || s.start == 0)
            continue;
        // The name's last letter before the date, past its separator.
        qsizetype b = s.start;
        while (b > 0 && s.start - b < 12 && (blank(b - 1) || util::one_of(text.at(b - 1), u",;|\t\u2014\u2013")))
            --b;
        if (b == 0 || b == s.start || !text.at(b - 1).isLetter())
            continue;
        qsizetype i = s.end;
        while (i < n && i - s.end < 12 && (blank(i) || util::one_of(text.at(i), u",;|\t\u2014\u2013")))
            ++i;
        if (i == s.end)
            continue;
        const qsizetype v = i;
        const auto digits = [&](int count) {
            const qsizetype from = i;
            while (i < n && i - from < count && text.at(i).isDigit())
                ++i;
            return i - from == count;
        };
        if (!digits(2))
            continue;
        if (i < n && blank(i))
            ++i;
        if (i < n && text.at(i) == u'№') {
            ++i;
            if (i < n && blank(i))
                ++i;
        }
        if (!digits(7) || (i < n && (text.at(i).isLetterOrNumber() || text.at(i) == u'-' || text.at(i) == u'/')))
            continue;
        out.push_back(Span { v, i, PASSPORT, text.mid(v, i - v), QStringLiteral("regex:13") });
    }
}

void add_document_values(const QString& text, const Folded& folded, bool ascii, std::vector<Span>& out)
{
    extend_numbers_cut_at_their_parts(text, out);
    add_passports_after_tourists_births(text, out);
    // A Latin «NN» before a number is the list's sign «№№», no series
    // («военный билет NN 2428831»): the number alone.
    for (Span& s : out) {
        if (s.source != u"regex:23" || s.category != MANUAL || s.end - s.start < 5 || text.at(s.start) != u'N'
            || text.at(s.start + 1) != u'N')
            continue;
        qsizetype b = s.start + 2;
        while (b < s.end && (text.at(b) == u' ' || text.at(b) == QChar(0xa0)))
            ++b;
        if (b > s.start + 2 && b < s.end && text.at(b).isDigit()) {
            s.start = b;
            s.value = text.mid(b, s.end - b);
        }
    }
    drop_veterinary_certificates(folded.folded, out);
    add_weapon_licences(text, folded, ascii, out);
    add_rehabilitation_programmes(text, folded, ascii, out);
    add_vehicle_passports_pointed_at(text, folded, ascii, out);
    add_record_and_training_certificates(text, folded, ascii, out);
    add_series_policies(text, folded, ascii, out);
    add_policy_numbers_in_parts(text, folded, ascii, out);
    add_entrepreneur_certificates(text, folded, ascii, out);
    add_stay_certificates_after_registration(text, folded, ascii, out);
    add_short_labelled_papers(text, folded, ascii, out);
    add_grouped_vehicle_passports(text, folded, ascii, out);
    add_series_then_number(text, folded, ascii, out);
    add_series_apart_from_numbers(text, folded, ascii, out);
    add_bare_numbers_after_labels(text, folded, ascii, out);
    add_numbers_by_their_series(text, folded, ascii, out);
    add_numbers_before_their_papers(text, folded, ascii, out);
    add_roman_series_then_number(text, folded, ascii, out);
    add_member_numbers(text, folded, ascii, out);
    add_listed_numbers(text, out);
    add_remarked_list_numbers(text, out);
    add_passport_numbers_below_series(text, out);
    add_passport_parts_after_their_labels(text, folded, ascii, out);
    // A passport's shape after a thing's passport and its series' word is
    // that thing's number («паспорт объекта серии 4509 номер 123456»).
    std::erase_if(out, [&folded](const Span& s) {
        return s.category == PASSPORT && (s.source == u"regex:12" || s.source == u"regex:13")
            && passport_before(folded.folded, s.start) == PassportOf::Thing;
    });
    add_passport_issues(text, folded, ascii, out);
    add_table_values(text, folded, ascii, out);
    add_series_cells_after_their_paper(text, folded, ascii, out);
    add_numbers_wrapped_down_their_cells(text, folded, out);
    add_unlabelled_issues(text, ascii, out);
    add_issues_down_their_form_column(text, folded, ascii, out);
    add_issues_before_their_captions(text, folded, ascii, out);
    // A sum written in thousands («150 000 000», «1 250 000 000 000») after
    // a paper's word is no paper's number; twelve digits in four threes are a
    // sick note's, fifteen in five an electronic vehicle passport's.
    static const Regex sum_in_thousands(QStringLiteral(
        R"(^(?:\d{1,2}(?:\h\d{3}){2,}+|\d{3}\h\d{3}\h\d{3})$)"));
    std::erase_if(out, [](const Span& s) {
        return s.source == u"regex:23" && s.value.size() >= 11 && sum_in_thousands.contains(s.value);
    });
    // Nor is a notary's register number a paper's, cut at its «-н/»
    // («свидетельство о праве на наследство № 77/123-н/77-2020-1-456»).
    std::erase_if(out, [&text](const Span& s) {
        return s.source == u"regex:23" && s.end + 3 <= text.size()
            && QStringView(text).mid(s.end, 3).compare(u"-н/", Qt::CaseInsensitive) == 0;
    });
    // Nor is the number of a civil registry's record of the act after a
    // certificate's words («свидетельство о рождении, запись акта № 123456»,
    // «актовая запись № …»): a register's entry.
    static const Regex record(QStringLiteral(R"((?:запис\w{0,3}\s{1,8}акт\w{0,3}|актов\w{0,3}\s{1,8}запис\w{0,3}))"
                                             R"([^\d№\n]{0,20}№\s{0,3}$)"),
        Regex::CaseInsensitive);
    constexpr qsizetype kRecordReach = 48;
    // Nor that of a firm's certificate of its record, of a right to
    // property or of a vessel's right to sail right after its title, its series between or none and no
    // other paper named («свидетельство о внесении записи в ЕГРЮЛ серии 50
    // № …», «о праве собственности серия 77 АБ номер …»), which the series'
    // reader leaves (no_firms_or_rights_certificate) and the others' gaps
    // are too small to tell.
    static const Regex firms(
        QStringLiteral(R"(свидетельств\w{0,3}\s{1,8}о\s{1,8}(?:внесении\s{1,8}записи\s{1,8}в\s{1,8}ЕГРЮЛ|)"
                       R"(праве\s{1,8}(?:собственности|плавания)|годности\s{1,8}к\s{1,8}плаванию|)"
                       R"(государственной\s{1,8}регистрации\s{1,8}(?:права|юридическ)))"
                       R"((?:(?!свидетельств|удостоверени|паспорт|полис|билет)[^№\n]){0,40}(?:№\s{0,3})?$)"),
        Regex::CaseInsensitive);
    // Nor that of a certificate or a patent of an industrial right, which
    // names what it protects before or after its word («право на товарный
    // знак подтверждается свидетельством №», «патентом № RU 2717802 на
    // изобретение» is left by the pattern, «свидетельство о регистрации
    // программы для ЭВМ №»): a public register's number.
    static const QString protected_thing = QStringLiteral(
        R"((?:товарн\w{0,3}\s{1,8}знак|знак\w{0,3}\s{1,8}обслуживани|изобретени|полезн\w{0,3}\s{1,8}модел|)"
        R"(промышленн\w{0,3}\s{1,8}образ|программ\w{0,3}\s{1,8}для\s{1,8}(?:ЭВМ|электронн)|баз\w{0,3}\s{1,8}данных))");
    static const Regex industrial(QStringLiteral("(?:") + protected_thing
            + QStringLiteral(R"([^№]{0,60}?(?:свидетельств|патент)\w{0,3}|)")
            + QStringLiteral(R"((?:свидетельств|патент(?!ообладател))\w{0,3}[^№\d]{0,40}?)") + protected_thing
            // A person's own paper after it is none: «свидетельство о рождении», «патент на работу».
            + QStringLiteral(R"(\w{0,3})(?:(?!о\s{1,8}(?:рожд|брак|заключ|расторж|смерт|перемен|установлен|усыновл)|)"
                             R"(на\s{1,8}(?:работ|осуществлени|трудов))[^№\d]){0,40}(?:№\s{0,3})?(?:(?-i:RU|EA)\s?)?$)"),
        Regex::CaseInsensitive);
    constexpr qsizetype kTitleReach = 120;
    std::erase_if(out, [&text](const Span& s) {
        if (s.source != u"regex:23" || s.start < 8)
            return false;
        const qsizetype from = std::max<qsizetype>(0, s.start - kRecordReach);
        const qsizetype title = std::max<qsizetype>(0, s.start - kTitleReach);
        if (record.contains(text.mid(from, s.start - from)))
            return true;
        if (firms.contains(text.mid(title, s.start - title)))
            return true;
        // A series the pattern read on the thing's own letters («для ЭВМ №
        // …») is asked with them.
        qsizetype digit = s.start;
        while (digit < s.end && !text.at(digit).isDigit())
            ++digit;
        const QString before = text.mid(title, digit - title);
        return (before.contains(u"свидетельств", Qt::CaseInsensitive) || before.contains(u"атент"))
            && industrial.contains(before);
    });
    // Nor is the tail of a register's code that holds a paper's short name
    // glued by a hyphen, after a slash or before a year: an application's
    // number («52/ВНЖ-2025-001347», «РВП-2024-000512»).
    static const Regex coded(QStringLiteral(
        R"((?-i:(?:(?<=[\dА-ЯЁA-Z]/)|(?<![\wА-Яа-яЁё/]))(?:ВНЖ|РВП|ПТС|СТС|ЭПТС|ЕНП|ВУ))-$)"));
    std::erase_if(out, [&text](const Span& s) {
        if (s.start < 4 || text.at(s.start - 1) != u'-')
            return false;
        const qsizetype from = std::max<qsizetype>(0, s.start - 8);
        const QString before = text.mid(from, s.start - from);
        if (!coded.contains(before))
            return false;
        static const Regex year_led(QStringLiteral(R"(^(?:19|20)\d\d[\-/])"));
        return before.contains(u'/') || year_led.contains(s.value);
    });
}

void add_document_detectors(DetectorTable& t)
{
    short_label_gate();
    number_register_words();
    passport_short_words = { number_of(folded_words(), QStringLiteral("п-т")),
        number_of(folded_words(), QStringLiteral("дул")), number_of(folded_words(), QStringLiteral("удостоверяющ")) };
    // 11: a driving licence after its words, their short forms («водит.
    // удост.», «вод. уд.», «водительских прав»), «ВУ» or «в/у», its official title
    // («удостоверение на право управления транспортными средствами»), a
    // line between them at most (a form's label above its number).
    t.add(11, DRIVER,
        QStringLiteral(R"((?=[ву])(?:(?:водительск\w*\s+(?:удостоверени\w*|удост\.|прав\w*)|)"
                       R"(вод(?:ит)?\.\s{0,3}(?:удост(?:оверени\w*|\.)?|уд\.)|\bВУ\b|в/у(?![\wА-Яа-яЁё])|)"
                       // The words the other way round: «удост. водителя».
                       R"(удост(?:оверени\w*|\.)\s{1,3}водител(?:я|ю|ем|е)(?![\wА-Яа-яЁё])|)"
                       R"(удостоверени\w*\s+на\s+право\s+управлени\w*\s+(?:транспортн\w*\s+средств\w*|ТС\b|т/с)))")
            + no_other_label_before_digits() + QStringLiteral(R"((?:[^\d\n]|\n(?![ \t\r]*+\n)){0,40}(?P<v>)") + ND()
            + QStringLiteral(R"((?:\d{2}\s?(?:\d{2}|[А-ЯA-Z]{2}))")
            // A line between the series and the number, its indents with
            // it, or a hyphen («16 73-945905»).
            + QStringLiteral(R"((?:\s?№?\s?|-|[ \t\x{a0}]{0,8}+\r?\n[ \t\x{a0}]{0,8}+(?:№[ \t\x{a0}]?)?)\d{6})")
            // A licence of another state: a series of Latin capitals and
            // digits, or capitals and digits mixed («AA 0917352», «KG1234567»),
            // not the head of a case's identifier («77RS0001-01-2024-…»);
            // an older or an international one's two Cyrillic capitals
            // («№ РР 264596»), never the end of another paper's series
            // («ТК-I № 5684210»).
            + QStringLiteral(
                R"(|(?<![\wА-Яа-яЁё\-])(?-i:(?:[A-Z]{1,3}|[А-ЯЁ]{2})\s?№?\s?\d{6,9}|(?=[0-9]*+[A-Z])(?=[A-Z]*+[0-9])[A-Z0-9]{6,12}(?![\-/]\d)))))")
            // Never the head of another paper's number in parts after it
            // («0758-647412-06 (полис КАСКО)»).
            + NDA() + QStringLiteral(R"((?![\-/]\d)|водительск\w*+(*SKIP)(*F)))"),
        true);
    t.last().may_match = [driver = number_of(folded_words(), QStringLiteral("водительск")),
                             short_form = number_of(folded_words(), QStringLiteral("вод.")),
                             shorter = number_of(folded_words(), QStringLiteral("водит.")),
                             title = number_of(folded_words(), QStringLiteral("управлени")),
                             person = number_of(folded_words(), QStringLiteral("водител"))](const Folded& f) {
        if (f.has(driver) || f.has(short_form) || f.has(shorter) || f.has(title) || f.has(person)
            || util::holds_text(f.folded, u"в/у"))
            return true;
        for (qsizetype i = util::find_text(f.folded, u"ву"); i >= 0; i = util::find_text(f.folded, u"ву", i + 1))
            if (maybe_boundary(f.text, i - 1) && maybe_boundary(f.text, i + 2))
                return true;
        return false;
    };
    // 12
    {
        // Also in dashes («45-04-187452», «45 04 — 187452»), with a slash between («45 04 /
        // 187452»), in a form's blanks («серия __75__ № __4218735__») and
        // with a colon, «н.» or «ном.» before the number («серия: 4510
        // номер: 123456», «серия 4510 н. 123456», «сер. 4510 ном. 123456»). «Серии»
        // leads the number alone where an owner's name stands between it
        // and «паспорт» («на паспорт гражданина Гусейнова Э.Т. серии 65 21
        // номер 318590»): its digits right after it, never a writ's letters
        // («серии ФС № 041873622»).
        const QString digits = QStringLiteral(
            // The number also in two threes after the label («45 10 123 456»),
            // a text layer's wider blanks between the series' halves
            // («45  10  123456») and a slash before the number.
            R"(\d{2}(?:[ \t\x{a0}]{2,3}+|[\s\-])?\d{2}[\s,;\-–—_/]*+(?:(?:№№?|номер|ном\.|N|н\.)[ \t\x{a0}]*+:?)?[\s_]*+(?:\d{6}|\d{3}[ \t\x{a0}]\d{3}(?!\d))|)"
            // A foreign passport's two digits and seven, a hyphen between
            // or the seven grouped («72-5124873», «72 512 4873»).
            R"(\d{2}[\s_\-]*+(?:№|N)?[\s_]*+(?:\d{7}|\d{3}[ \t\x{a0}]\d{4})|)"
            // A scan's text layer may read a zero as a capital O («4О10
            // 123456»), a digit first or second still.
            R"((?-i:(?=[ОO]?\d)(?=[\d \-№]{0,14}+[ОO])[\dОO]{2}[ \-]?[\dОO]{2}[ \t\x{a0}]*+(?:№[ \t\x{a0}]*+)?[\dОO]{6})"
            R"((?![\wА-Яа-яЁё])))");
        // A series of Latin or Cyrillic capitals: passports of other states,
        // after «паспорт» only («Серия ВК № 0418273» is a summons's). Not
        // the letters of «77 УН 123456» (a vehicle document), nor those of a
        // Roman series «III-ЖД № 512345», its hyphen a dash too («I–ЭД»).
        const QString letters = QStringLiteral(
            R"((?<![\wА-Яа-яЁё\-–—])(?<![\-–—][ \t\x{a0}])(?<!\d\s)(?-i:[A-ZА-ЯЁ]{1,2})\s?№?\s?\d{6,9})");
        // The series alone after «паспорт серия» (or «сер.», or none) where
        // its cell or line ends (in a row set by blanks, three blanks and a
        // next column's word), a «№» after it or none, its number in the
        // row or on the line below («| паспорт серия 9204 |⏎|  | номер
        // 521847 |», «│ паспорт 22 14 │⏎│ │ № 228517 │»).
        const QString series_alone = QStringLiteral(
            R"((?:(?<=сери[яи][ \t\x{a0}])|(?<=сер\.[ \t\x{a0}])|(?<=паспорт[ \t\x{a0}]))\d{2}[ \t\x{a0}]?\d{2})"
            R"((?=[ \t\x{a0}]{0,40}+(?:№[ \t\x{a0}]{0,40}+)?(?:[|│┃║]|\r?\n)|[ \t\x{a0}]{3,40}+(?![\s№]|г(?:од|\.))))");
        // After «серия» alone, the series in its halves («45 09») where a
        // form's line ends or its column does, three blanks and the next
        // column's word after it; never a table's cell («| Серия 2015 |»).
        const QString series_in_column = QStringLiteral(
            R"((?<=сери[яи][ \t\x{a0}])\d{2}[ \t\x{a0}]\d{2})"
            R"((?=[ \t\x{a0}]{0,40}+\r?\n|[ \t\x{a0}]{3,40}+(?![\s№|│┃║]|г(?:од|\.))))");
        // A passport of the USSR: a Roman series and two capitals, its
        // hyphen a dash too, blanks around it («паспорт СССР XVI-ЛБ 123456»,
        // «II–АК», «I - ЭД»).
        const QString soviet = QStringLiteral(
            R"((?<![\wА-Яа-яЁё])(?-i:[IVXLCІХ]{1,4}[ \t\x{a0}]?[\-–—][ \t\x{a0}]?[А-ЯЁ]{2}),?[ \t\x{a0}]?№?[ \t\x{a0}]?\d{6})");
        const QString gap
            = no_other_label_before_digits() + passport_gap_char() + QStringLiteral("{0,30}(?P<v>") + ND();
        // The citizen's words after «паспорт», longer than some of the
        // gap, passed over whole («паспорт гражданина Российской Федерации
        // 4510-123456»).
        const QString citizen_of_russia = QStringLiteral(
            R"((?:(?:[ \t\x{a0}]{1,8}+|[ \t\x{a0}]{0,8}+\r?\n[ \t\x{a0}]{0,8}+)гр(?:ажданин\w{0,3}+|\.)\s{1,8}+)"
            R"((?:Российской\s{1,8}+Федерации|РФ)(?![\wА-Яа-яЁё]))?+)"
            // The USSR's, its form's year after («гражданина СССР образца 1974 года»).
            R"((?:\s{1,8}+(?:гражданина\s{1,8}+)?СССР(?:\s{1,8}+образца\s{1,8}+\d{4}\s{1,8}+(?:года|г\.))?+)?+)");
        // Its owner's full name in the genitive, longer than the gap, passed
        // over whole («Паспорт Шарафутдиновой Гульнары Айратовны 9204-556781»,
        // «Паспортные данные Сомова Ильдуса Фаритовича: …»).
        const QString owner = QStringLiteral(
            R"((?:(?:[ \t\x{a0}]{1,8}+данны\w{1,2}+)?(?:[ \t\x{a0}]{1,8}+(?-i:[А-ЯЁ][а-яё]{1,24}+(?:-[А-ЯЁ][а-яё]{1,24}+)?+)){3})?+)");
        t.add(12, PASSPORT,
            QStringLiteral(R"((?|(?:паспорт[^\W\d]*+|passport(?![\wА-Яа-яЁё])|)")
                + QStringLiteral(R"(пасп\.?(?![\wА-Яа-яЁё])|п-т(?![\wА-Яа-яЁё])|(?-i:ДУЛ)(?![\wА-Яа-яЁё])|)")
                // The paper that proves who one is, its number right after
                // («документа, удостоверяющего личность: 4510-123456»).
                + QStringLiteral(R"(удостоверяющ\w{0,4}+[ \t\x{a0}]{1,8}+личность(?=[ \t\x{a0}:,\-–—]{1,8}+\d)|)")
                // Or «документ» with the number right after it.
                + QStringLiteral(R"(документ(?=[ \t\x{a0}]{0,3}+:?[ \t\x{a0}]{0,3}+\d)))") + citizen_of_russia
                + foreign_passport_title() + after_passport_of_a_thing() + owner + gap
                + QStringLiteral("(?:") + digits + u'|' + letters + u'|' + series_alone + u'|' + soviet + QStringLiteral("))") + NDA()
                // Not past another paper's series of capitals («исполнительный
                // лист серия ВС № 012345678»).
                + QStringLiteral(R"(|серия(?![ \t\x{a0}]{1,8}+(?!И[ \t\x{a0}])(?-i:[А-ЯЁA-Z]{1,3})(?![\wА-Яа-яЁё])))") + gap
                + QStringLiteral("(?:") + digits + u'|' + series_in_column + QStringLiteral("))") + NDA()
                + QStringLiteral(R"(|серии(?![\wА-Яа-яЁё])[ \t\x{a0}_]{1,8}+(?P<v>)") + ND() + QStringLiteral("(?:")
                + digits + QStringLiteral("))") + NDA() + u')',
            true, nullptr, passport_or_series_windows);
    }
    t.last().may_match
        = any_word({ u"пасп", u"п-т", u"дул", u"удостоверяющ", u"passport", u"серия", u"серии", u"документ" });
    // 13
    // Not the number of a case, proceeding or check: «материалы проверки № 4510 123456».
    t.add(13, PASSPORT,
        led(QStringLiteral(R"(\d|(?i:де|пр|ма|ку|об))"),
            // At most kSkipReach characters: 20 of the word, 17 around «№», 27 of the number.
            QStringLiteral(R"((?i:дел[оау]|производств[оау]|материал\w{0,12}+|проверк\w{0,12}+|кусп|обращени\w{0,12}+))"
                           R"(\s{0,8}№\s{0,8}(?:\d{2}\s\d{2}|\d{4})\s{1,16}\d{6}(*SKIP)(*F)|)")
                // A date's year is no series: «от 12.08.2021⏎443080, г. Самара» holds a postcode;
                // nor is a register number's part after its slash («рег. № 77/1234⏎101000, г. …»),
                // nor a phone's last groups before the next cell's postcode («952 86 25   154709»).
                // The number may go on under the list's hanging indent («16 00 №⏎   264755»,
                // «14⏎   01 № 866207» with its sign).
                + ND()
                + QStringLiteral(R"((?<!\d[./])(?<!\d\d[ \-])(?:(?:\d{2}\s\d{2}|\d{4})\s{1,16}(?:№№?\s{0,16}+)?\d{6})"
                                 R"(|\d{2}\r?\n[ \t]{1,16}+\d{2}[ \t]{1,4}+№[ \t]{0,4}+\d{6}))")
                + NDA()),
        false, nullptr, passport_number_windows);
    // Its words only ever skip; what it finds ends in six digits.
    t.last().may_match = digit_run(6);
    // 14: also between a form's blanks («Код подразделения __ 642-002 __»),
    // after «№», with no hyphen («код подразделения 770001»), blanks around
    // the hyphen or a line broken after it.
    t.add(14, DIVISION,
        QStringLiteral(R"((?:код\s+подр(?:азделения|азд\.|\.)|к/п|(?<![\wА-Яа-яЁё])к\.[ \t\x{a0}]?п\.))"
                       R"((?>[\s_]*+:?[\s_]*+(?:№[ \t\x{a0}]{0,3}+)?)(?P<v>)")
            + ND() + division_code_value() + QStringLiteral(")") + NDA(),
        true);
    t.last().may_match = any_word({ u"код", u"к/п", u"к." });
    // 23: numbers of the other identity and registration documents, after
    // their document words: notarial blanks, civil-registry certificates,
    // vehicle documents, work-record books, military IDs, residence permits,
    // insurance policies. They have no category of their own and are filed
    // as ДАННЫЕ, whose comparison form keeps their letters.
    t.add(23, MANUAL, led(QStringLiteral("[бспэтвруимладкохзч]"), other_documents()), true, nullptr,
        other_document_windows);
    t.last().may_match = any_word({ u"бланк", u"свидетельств", u"стс", u"птс", u"трудов", u"военн", u"жительство",
        u"внж", u"рвп", u"разрешени", u"полис", u"удостоверени", u"транспортн", u"патент", u"омс", u"миграционн",
        u"нетрудоспособност", u"элн", u"медицинск", u"амбулаторн", u"стационарн", u"болезни", u"диплом", u"вкладыш",
        u"паспорт", u"приписн", u"аттестат", u"сертификат", u"св-в", u"реестр", u"охотнич", u"рох", u"рх", u"хти",
        u"лицензи", u"мсэ", u"инвалидности", u"ипра", u"пенсионн", u"судов", u"мореходн", u"личн", u"студенческ",
        u"зачетн", u"зачётн", u"членск", u"справк", u"справок", u"заключени", u"карт", u"осаго", u"влэк", u"орнз",
        u"допуск", u"член", u"родословн", u"ветеринарн", u"ветпаспорт", u"персональн", u"пин", u"больничн" });
    t.last().start_check = no_quoted_names_word;
    // 25: a civil-registry certificate by the shape of its number alone, a
    // Roman series with two Cyrillic capitals («III-АН № 604219»), Latin
    // ones that look the same among them («I-MЮ»), also with
    // other words or a date between it and the certificate's name, a dash or
    // a blank for its hyphen («I – МЮ», «I МЮ»), and blanks,
    // a comma or a line's end between the series and «№».
    t.add(25, MANUAL,
        led(QStringLiteral("[IVXLCІХ]"),
            QStringLiteral(R"((?<![\wА-Яа-яЁё])[IVXLCІХ]{1,4}(?:[ \t\x{a0}]?[\-–—][ \t\x{a0}]?|[ \t\x{a0}])[А-ЯЁABCEHKMOPTXY]{2}[ \t\x{a0}]{0,8}+,?[ \t\x{a0}]{0,8}+(?:\r?\n[ \t\x{a0}]{0,8}+)?)"
                           R"(№[ \t\x{a0}]{0,3}+\d{6}|)"
                           // With no «№», only a hyphen's series of Cyrillic
                           // capitals and one blank after a civil status's
                           // words («в браке с …, IV-БА 302915»).
                           R"((?<![\wА-Яа-яЁё])[IVXLCІХ]{1,4}[ \t\x{a0}]?[\-–—][ \t\x{a0}]?[А-ЯЁ]{2}[ \t\x{a0}]\d{6}|)"
                           // Or alone right after its certificate's words
                           // where its cell ends, its number wrapped into
                           // the row below («| св-во о рожд. II-КЖ |»).
                           R"((?i:(?<=рожд\.[ \t\x{a0}])|(?<=рождении[ \t\x{a0}])|(?<=браке[ \t\x{a0}])|(?<=смерти[ \t\x{a0}])))"
                           R"([IVXLCІХ]{1,4}[ \t\x{a0}]?[\-–—][ \t\x{a0}]?[А-ЯЁ]{2}(?=[ \t\x{a0}]{0,40}+[|│┃║]))")
                + NDA()),
        false, nullptr, roman_series_windows);
    t.last().may_match = [](const Folded& f) {
        return f.text.contains(u'№') || f.text.contains(u'-') || f.text.contains(u'–') || f.text.contains(u'—');
    };
    // 28: a passport of another state after its label, however many words of
    // the citizenship stand between («паспорт гражданина Киргизской
    // Республики AC 1234567»): a series of one to three capitals and six to
    // nine digits, a number of Latin capitals and digits mixed («K8R2TQ7M1»),
    // or seven to nine digits after «№», also after «passport» in English.
    // The letters of «16 ОК 123456» (a vehicle passport) are no series.
    // In a passports' column of a table, the number alone: two digits and
    // seven («75 1234567», «751234567»), a Russian one in dashes or with
    // its «№», blanks around them too («4510-123456», «45-10-123456», «45
    // 10-123456», «4510 - 123456», «45 10 — 123456», «45 10 №  123456»), or
    // a series of Latin capitals. Nine
    // digits alone right after the state's name, in capitals too, a
    // citizen of either sex, a colon or a cell's bar between («паспорт
    // гражданина Республики Таджикистан 401552907», «Паспорт гражданки
    // Республики Таджикистан: 401552907»). So are an identity card's nine
    // digits right after its words («ID-карта 012345678»).
    t.add(28, PASSPORT,
        QStringLiteral(R"((?|паспорт\w{0,20}+\s{1,8}+граждан(?:ин|к)\w{0,3}+(?:\s{1,8}+(?-i:[А-ЯЁ][А-ЯЁа-яё\-]{1,30}+)){1,3}+)"
                       R"((?:\s{1,8}+|[ \t\x{a0}]{0,8}+[:|][ \t\x{a0}]{0,8}+(?:\r?\n[ \t\x{a0}]{0,8}+)?)(?P<v>\d{9})(?![\wА-Яа-яЁё]|[.,\-/]\d)|)"
                       R"((?:(?:ID|айди)[\-\s]?карт\w{0,3}+|идентификационн\w{0,3}+\s{1,8}+карт\w{0,3}+))"
                       R"((?:[ \t\x{a0}]{1,8}+|[ \t\x{a0}]{0,8}+[:|][ \t\x{a0}]{0,8}+)(?P<v>\d{9})(?![\wА-Яа-яЁё]|[.,\-/]\d)|)"
                       R"((?:паспорт\w{0,20}+|passport(?![\wА-Яа-яЁё])|)"
                       R"((?:ID|айди)[\-\s]?карт\w{0,3}+|идентификационн\w{0,3}+\s{1,8}+карт\w{0,3}+|)"
                       R"(удостоверени\w{0,3}+\s{1,8}+личности(?=\s{1,8}+граждан)))") + foreign_passport_title() + after_passport_of_a_thing()
            + no_other_label_before_digits() + passport_gap_char()
            + QStringLiteral(R"({0,80}?(?P<v>(?<![\wА-Яа-яЁё])(?:(?<!\d\s)(?-i:[A-ZА-ЯЁ]{1,3})(?:[ \t\x{a0}]{2,6}+|[\s\-])?№?\s?\d{6,9})"
                             R"(|(?-i:(?=[0-9]*+[A-Z])(?=[A-Z]*+[0-9])[A-Z0-9]{6,12})(?![\wА-Яа-яЁё])|)"
                             R"((?:№|N|номер)\s?\d{7,9}))|)"
                             R"((?:№[ \t\x{a0}]?)?(?P<v>\d{2}[ \t\x{a0}]?№?[ \t\x{a0}]?\d{7}|\d{9}|)"
                             R"((?<![\d\-])\d{2}(?:[ \t\x{a0}]?\d{2}|-\d{2}-?)(?:[ \t\x{a0}]{0,2}+[№–—\-][ \t\x{a0}]{0,2}+|[ \t\x{a0}]{1,2}+)?\d{6}(?![\-/.]\d)|)"
                             R"((?-i:[A-Z]{1,2})[ \t\x{a0}]?№?[ \t\x{a0}]?\d{6,9})))")
            + NDA(),
        true, nullptr, passport_windows);
    t.last().may_match
        = any_word({ u"паспорт", u"passport", u"документ", u"док-т", u"карт", u"идентификационн", u"удостоверени",
            u"удостоверяющ", u"з/п" });
    // 29: a notarial blank by its shape alone, wherever it stands (under a
    // signature, after «доверенность от … №»): two digits, two Cyrillic
    // capitals, «№» or none, seven digits; not the number of a contract, an invoice or an
    // order after «№» (blank_windows).
    t.add(29, MANUAL,
        led(QStringLiteral(R"(\d)"),
            ND() + QStringLiteral(R"(\d{2}[ \t\x{a0}]?[А-ЯЁ]{2}[ \t\x{a0}]?(?:№[ \t\x{a0}]?)?\d{7})") + NDA()),
        false, nullptr, blank_windows);
    t.last().may_match = digit_run(7);
    // 32: an advocate's own identifiers, a person's like a passport's: the
    // number of the certificate («удостоверение адвоката № 3091», under a
    // signature «уд. № 3091», «удост. № 3091») and the
    // number in a region's register of advocates, the words of its phrase in
    // any order and a line breaking it («регистрационный номер 63/2107 в
    // реестре адвокатов Самарской области», «регистрационный номер в⏎реестре
    // адвокатов Белгородской области 31/1077», «в реестре адвокатов … за №
    // 31/1077», «реестровый номер …», «31/1077 в реестре …», «66/9896 (рег.
    // номер в реестре адвокатов)»). Between the
    // certificate's words and its number only «адвоката», «№», «номер»,
    // «серия и номер», the date of issue and a table's bar, a line breaking
    // them: «удостоверение и ордер № 15» is the warrant's. A capital glued
    // or after a hyphen is the certificate's number's («№ 3091А»). A register of the bars («адвокатских образований»)
    // is a firm's.
    {
        const QString bars = QStringLiteral(R"((?![^\d\n]{0,40}?адвокатск[\wА-Яа-яЁё]*+\s++образовани))");
        // No end of a sentence in it (a full stop before a capital but
        // after a short word or «Респ»: «г. Москвы» goes on), so that an
        // outgoing letter's number in the next sentence is not taken.
        const QString gap = QStringLiteral(
            R"((?:(?!образовани)(?:[^\d\n.!?]|\.(?![ \t\x{a0}]*+\r?\n?[ \t\x{a0}]*+(?-i:[А-ЯЁA-Z]))|)"
            R"((?<=[\wА-Яа-яЁё])(?<![\wА-Яа-яЁё]{4})\.|(?<=Респ)\.)|\n(?![ \t\r]*+\n)){0,90}?)");
        const QString number = QStringLiteral(R"((?P<v>(?<![\d\-/])\d{2,3}/\d{1,6})(?![\d/\-]))") + bars;
        t.add(32, MANUAL,
            QStringLiteral(
                R"((?|(?:удостоверени[\wА-Яа-яЁё]*+|адвокатск[\wА-Яа-яЁё]*+\s++удостоверени[\wА-Яа-яЁё]*+|уд\.|удост\.))"
                R"((?:[ \t\x{a0}:,№N|]++|\r?\n(?![ \t\r]*+\n)|адвокат[\wА-Яа-яЁё]*+|номер[\wА-Яа-яЁё]*+|от|выдан[\wА-Яа-яЁё]*+|)"
                R"(серия\s++и\s++номер|)"
                R"(\d{1,2}\.\d{1,2}\.\d{2,4}(?!\d)){0,12}?(?P<v>\d{1,7}(?:-?(?-i:[А-ЯЁ])(?![\wА-Яа-яЁё]))?)(?![\d/]|\.\d)|)"
                R"((?:регистрационн|реестр|рег\.)[\wА-Яа-яЁё]*+)")
                + gap + number + u'|' + number
                + QStringLiteral(R"((?=[ \t\x{a0}]{0,8}+(?:[—–\-,(][ \t\x{a0}]{0,8}+)?)"
                                 R"((?:регистрационн|реестров|рег\.|в[ \t\x{a0}]++реестр))|)")
                // A diploma's registration number right after its label:
                // digits, capitals, hyphens and slashes («1234», «12-345/Б»).
                + QStringLiteral(
                    R"((?:регистрационн[\wА-Яа-яЁё]*+|рег\.)[ \t\x{a0}]*+(?:номер[\wА-Яа-яЁё]*+|№))"
                    R"([ \t\x{a0}]*+:?[ \t\x{a0}]*+(?:№[ \t\x{a0}]*+)?)"
                    R"((?P<v>(?-i:(?=[\dА-ЯЁA-Z\-/]{0,20}\d)[\dА-ЯЁA-Z][\dА-ЯЁA-Z\-/]{0,19}+))(?![\wА-Яа-яЁё]))")
                + bars + u')',
            true, nullptr, registration_windows);
    }
    t.last().may_match = any_word({ u"адвокат", u"диплом", u"ордер", u"нотариус" });
}

std::vector<std::vector<QString>> paper_word_groups()
{
    // In the order of PaperWords.
    return {
        words_of(u"дел производств материал проверк кусп обращени"),
        words_of(u"удостоверени адвокатск регистрационн реестр рег. уд. удост."),
        words_of(u"бланк свидетельств стс птс эптс трудов военн вид внж рвп разрешени "
                 u"полис электронн паспорт патент удостоверени приписн миграционн "
                 u"лист элн медицинск амбулаторн стационарн истори диплом вкладыш "
                 u"квалификационн аттестат сертификат парковочн св-в реестр регистрационн "
                 u"карт охотнич рох рх хти лицензи справк справок установлени ипра пенсионн "
                 u"судов мореходн личн персональн пин студенческ зачетн зачётн член диагностическ осаго "
                 u"мед влэк орнз допуск сери родословн ветеринарн ветпаспорт поликлиник диспансер больниц медчаст "
                 u"больничн"),
        words_of(u"полис страховани"),
        words_of(u"в/б св-в свид-в свид. мигр. медкарт мед. карт вид енп больничн рвп разрешени лн б/л лист военн тр. пенсионн диплом "
                 u"миграционн воен. охот. пенс. удост. удостоверени студ. патент пат. внж атт. дипл. вб улм псм паспорт "
                 u"уд. амб. медицинск элн пасп. мк разр. дмс добровольн медзаключ личн санитарн санкнижк сан. медкнижк "
                 u"виз nie послужн истори индивидуальн зач. зачетн зачётн студенческ ученическ пропуск путёвк путевк квалификационн свидетельств амбулаторн "
                 u"охотнич мореходн сертификат заключени донорск рег. аттестационн сртс лоа лга охотбилет партийн профсоюзн билет справк"),
        words_of(u"миграционн вид вида виду видом разрешени внж рвп патент"),
        words_of(u"водительск вод. водит. ву в/у удостоверени свидетельств св-в свид-в свид. военн в/б приписн "
                 u"трудов вкладыш полис птс стс эптс паспорт справк вид внж рвп разрешени патент миграционн мигр. "
                 u"пат. атт. дипл. аттестат диплом охотнич послужн мореходн членск"),
        words_of(u"пенсионн удостоверени разрешени рвп свидетельств полис студенческ ученическ студ. зач. зачетн зачётн адвокатск енп "
                 u"охотнич снилс инн трудов медицинск амбулаторн медкарт мед. истори путёвк путевк квалификационн диплом"),
        // A school's, a college's and a specialist's papers and a passport
        // to go abroad named after their numbers.
        words_of(u"аттестат диплом сертификат загранпаспорт заграничн"),
    };
}

} // namespace verdolina::anon::detect
