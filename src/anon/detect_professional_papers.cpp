// A person's papers of his profession, travel and animals: a professional's
// number in the register of his association, his qualification
// certificate, the policy insuring his liability, his diplomas and
// certificates of training, a passenger's ticket, an animal's veterinary
// passport and microchip. Each read after its label's words only, which one
// reading of the text finds.
#include "anon/detect_common.h"
#include "anon/names.h"
#include "anon/spans.h"
#include "util/text.h"

#include <algorithm>
#include <array>
#include <limits>

namespace verdolina::anon::detect {

namespace {

enum Paper : std::size_t {
    kRegister,
    kAttestation,
    kPolicy,
    kTraining,
    kTicket,
    kVetPassport,
    kChip,
    kMember,
    kStatus,
    kPapers
};

// The words each paper's label begins with, read at the start of a word.
std::vector<QString> label_words()
{
    return words_of(u"реестр квалификационн аттестат полис удостоверени свидетельств сертификат диплом билет "
                    u"авиабилет посадочн ветеринарн ветпаспорт паспорт микрочип чип транспондер регистрационн рег. "
                    u"удостоверени удост. уд. разрешени разр. свидетельств нотариальн аттестат диплом справк "
                    u"сертификат медицинск");
}

Paper paper_of(std::size_t word)
{
    static constexpr Paper papers[] = { kRegister, kAttestation, kAttestation, kPolicy, kTraining, kTraining, kTraining,
        kTraining, kTicket, kTicket, kTicket, kVetPassport, kVetPassport, kVetPassport, kChip, kChip, kChip, kMember,
        kMember, kStatus, kStatus, kStatus, kStatus, kStatus, kStatus, kStatus, kStatus, kStatus, kStatus, kStatus,
        kStatus };
    return papers[word];
}

// What stands between a label and its number: no digit but a date's, no
// other numbered paper's word, no end of a sentence or blank line, no
// table's bar; a line's end once in a while.
// Called, not repeated in place: each bounded repeat of it would be copied
// as many times into the compiled pattern.
QString gap_step()
{
    return QStringLiteral(
        R"((?:(?!(?<![\wА-Яа-яЁё])(?:договор|отч[её]т|дел[оау](?![\wА-Яа-яЁё])|решени|приказ|лицензи|)"
        R"(протокол|постановлени|определени|сч[её]т|заказ|рейс|мест[оа](?![\wА-Яа-яЁё])|брон|кличк|поезд|)"
        R"(вагон|паспорт|полис|диплом|удостоверени|свидетельств|сертификат|аттестат|реестр|инн|снилс|огрн|)"
        R"(стоимост|сумм|программ[а-яё]{0,3}+[ \t\x{a0}]{1,3}+№))(?:[^\d\n№.!?;|]|(?<![\wА-Яа-яЁё]{4})\.|\n(?![ \t\r]{0,64}+\n)|)"
        R"((?<![\d.])\d{1,2}\.\d{1,2}\.(?:\d{4}|\d{2})(?![\d.]))))");
}

// A label, its gap, a series named in it («серия АБ», «серии ВСГ»; with
// `capitals` also its capitals alone before «№»: «АВС № 1234567») as the
// group «s», then the number as «v»: of the `numbered` shape after «№»,
// of the `bare` one after the label alone, a colon or a table's bar («№»
// may open the number's cell too).
QString paper_pattern(const QString& label, int most, const QString& numbered, const QString& bare, bool capitals)
{
    const QString blanks = QStringLiteral(R"([ \t\x{a0}]{0,8}+)");
    const QString line = QStringLiteral(R"((?:\r?\n[ \t\x{a0}]{0,8}+)?)");
    const QString series = QStringLiteral(R"((?:(?|сери[яиюей][ \t\x{a0}]{1,8}+)"
                                          R"((?P<s>(?-i:[A-ZА-ЯЁ]{1,4}(?:-[IVXІ]{1,3})?|\d{2,6}))[ \t\x{a0}]{1,8}+)")
        + (capitals ? QStringLiteral(R"(|(?<![\wА-Яа-яЁё])(?P<s>(?-i:[A-ZА-ЯЁ]{2,4}(?:-[IVXІ]{1,3})?))\s{1,8}+(?=№))")
                    : QString())
        + QStringLiteral("))?");
    return QStringLiteral("(?(DEFINE)(?<step>") + gap_step() + QStringLiteral("))") + label
        + QStringLiteral("(?&step){0,") + QString::number(most) + QStringLiteral("}?") + series + QStringLiteral("(?|")
        + blanks
        + QStringLiteral(
            R"((?:\|[ \t\x{a0}]{0,8}+)?(?:(?:за|под)[ \t\x{a0}]{1,8}+)?(?:№|N(?![\wА-Яа-яЁё]))[ \t\x{a0}]{0,8}+:?)")
        + blanks + line + QStringLiteral("(?P<v>") + numbered + QStringLiteral(")|") + blanks + QStringLiteral("[:|]?")
        + blanks + line + QStringLiteral(R"((?:\|[ \t\x{a0}]{0,8}+)?(?<!(?<![\wА-Яа-яЁё])[свк][ \t\x{a0}]))")
        + QStringLiteral(R"((?<!(?<![\wА-Яа-яЁё])(?:до|по|на|от)[ \t\x{a0}]))") + QStringLiteral("(?P<v>") + bare
        + QStringLiteral("))")
        // Nor the head of a longer one, a notarial act's entry in its
        // register («№ 17-н/73-2024-2-943»).
        + QStringLiteral(
            R"((?![\wА-Яа-яЁё]|[.,/\-]\d|-[А-Яа-яЁё]{1,3}/|[ \t\x{a0}]*+(?:руб|₽|р\.|коп|год|гг?\.|лет|час|дн|)"
            R"(январ|феврал|март|апрел|ма[яй]|июн|июл|август|сентябр|октябр|ноябр|декабр)))");
}

// A person's paper of his status, his right or his schooling whose long
// title stands before its series and number («удостоверение участника
// ликвидации последствий катастрофы на ЧАЭС серии АЮ 415965», «разрешение
// на хранение и ношение оружия серии РОХа № 0123456», «справка об
// инвалидности МСЭ-2019 № 1234567», «аттестат о среднем общем образовании
// № 12345678901234»), in a sentence or in a table's row with the series and
// the number in cells of their own. A firm's paper of the same words («о
// постановке на учёт российской организации», «… ООО «Ладога»»), and a
// security firm's permit to keep and use its guns, is none.
QString status_pattern()
{
    const QString title = QStringLiteral(
        R"((?:(?:удостоверени\w{0,3}+|уд(?:ост)?\.)\s{1,8}+(?:участник|ветеран|инвалид|многодетн|беженц|пострадавш|)"
        R"(о\s{1,8}+повышени)\w{0,6}+|)"
        R"((?:разрешени\w{0,3}+|разр\.)\s{1,8}+на\s{1,8}+(?:хранени|ношени|добыч)\w{0,3}+)"
        R"((?!\s{1,8}+и\s{1,8}+использовани)|)"
        R"(свидетельств\w{0,3}+\s{1,8}+о\s{1,8}+(?:праве\s{1,8}+на\s{1,8}+наследств|)"
        R"(предоставлении\s{1,8}+временного\s{1,8}+убежищ|постановке\s{1,8}+на\s{1,8}+уч[её]т)\w{0,3}+|)"
        R"(нотариальн\w{0,3}+\s{1,8}+бланк\w{0,3}+|)"
        R"(аттестат\w{0,3}+\s{1,8}+об?\s{1,8}+(?:среднем|основном)|)"
        R"(диплом\w{0,3}+\s{1,8}+(?:об?\s{1,8}+(?:высшем|среднем|начальном)|бакалавр|специалист|магистр)\w{0,3}+|)"
        R"(справк\w{0,3}+(?=[^\d\n№]{0,60}?инвалидност|\s{1,8}+(?-i:МСЭ)(?![\wА-Яа-яЁё]))|)"
        R"(сертификат\w{0,3}+\s{1,8}+специалист\w{0,3}+|)"
        // A medical certificate of fitness, however long its title, and a
        // birth's medical certificate.
        R"(медицинск\w{0,3}+\s{1,8}+(?:заключени|справк|свидетельств)\w{0,3}+))"
        R"((?![^\d\n№|]{0,80}?(?:организаци|юридическ|предприяти|)"
        R"((?-i:ООО|АО|ПАО|ЗАО|АНО|ЧОО|ЧОП)(?![\wА-Яа-яЁё]))))");
    // Between the title's tail and its series or number: blanks, a colon,
    // a dash, a table's bar, an empty series' cell, a line's end.
    const QString sep = QStringLiteral(
        R"([ \t\x{a0}]{0,8}+(?:[:|—\-][ \t\x{a0}]{0,8}+)?(?:—[ \t\x{a0}]{0,8}+\|[ \t\x{a0}]{0,8}+)?)"
        R"((?:\r?\n[ \t\x{a0}]{0,8}+)?)");
    // A series, named or bare: capitals with a small letter («РОХа»), the
    // board's letters with a year («МСЭ-2019»), a region's digits with
    // capitals («77 АБ», «45 В»), two, four or six digits; no body's letters unless
    // named a series («серии РФ 177834»).
    const QString series = QStringLiteral(
        R"((?:(?:сери[яиюей]|сер\.)[ \t\x{a0}]{0,8}+)?(?<![\wА-Яа-яЁё\-])(?P<s>(?-i:МСЭ-\d{4}|)"
        R"((?:(?<=сери[яиюей][ \t\x{a0}]|сер\.[ \t\x{a0}]|сер\.)|(?!(?:УФМС|ФМС|МВД|ОВД|УМВД|ГУ|РФ|ЧАЭС|АЭС|МСЭ|ОСЗН|)"
        R"(МФЦ|ЗАГС|ИФНС|УФНС|ФНС|ОЛРР|ВОВ|ИНН|НЕТ|БЕЗ)(?![А-ЯЁа-яё])))[А-ЯЁA-Z]{1,4}[а-яё]?|)"
        R"(\d{2}[ \t\x{a0}]?[А-ЯЁ]{1,2}|\d{6}|\d{4}|\d{2}))(?![\wА-Яа-яЁё]))");
    // Between the series and the number: «№», a glued «N», «номер» (a
    // comma before it), a hyphen, blanks, a line's end or a table's cells.
    const QString join = QStringLiteral(
        R"((?:,?[ \t\x{a0}]{0,8}+(?:(?:за[ \t\x{a0}]{1,8}+)?номер\w{0,3}+|№|N(?![A-Za-zА-Яа-яЁё]))?[ \t\x{a0}]{0,8}+)"
        R"((?:\r?\n[ \t\x{a0}]{0,8}+(?:№[ \t\x{a0}]{0,8}+)?)?|-|[ \t\x{a0}]{0,8}+\|[ \t\x{a0}]{0,8}+))");
    const QString no = QStringLiteral(
        R"((?:(?:за[ \t\x{a0}]{1,8}+)?(?:№|N(?![A-Za-zА-Яа-яЁё])|номер\w{0,3}+)[ \t\x{a0}]{0,8}+:?[ \t\x{a0}]{0,8}+)"
        R"((?:\r?\n[ \t\x{a0}]{0,8}+)?)?)");
    // The number; after «серия и номер:» its series too («165125 N0776057»);
    // shorter after its series' capitals and a hyphen («А-04187»).
    const QString number = QStringLiteral(
        R"((?P<v>(?:\d{2}-)?\d{6,14}(?:(?<=\d{6})[ \t\x{a0}]?(?:№|N)?[ \t\x{a0}]?\d{7}(?!\d))?|(?<=(?-i:[А-ЯЁ])-)\d{4,5}))");
    return QStringLiteral("(?(DEFINE)(?<step>") + gap_step() + QStringLiteral("))") + title
        + QStringLiteral(R"((?&step){0,100}?)") + sep + QStringLiteral("(?:") + series + join + QStringLiteral(")?")
        + no + number
        // Nor a sum, a year, an area or a count.
        + QStringLiteral(R"((?![\wА-Яа-яЁё]|[.,/\-]\d|[ \t\x{a0}]*+(?:руб|₽|р\.|коп|год|гг?\.|лет|час|дн|)"
                         R"(га(?![\wА-Яа-яЁё])|кв\.|м2|м²|км|кг|шт|экз|особ|голов|%)))");
}

const Compiled& paper_re(Paper paper)
{
    static const std::array<Compiled, kPapers> res = [] {
        // A qualification certificate's number: digits in hyphens or slashes
        // («012345-1», «77-11-123»), bare only so or of five digits and more.
        const QString attestation = QStringLiteral(R"((?-i:[А-ЯЁA-Z]{1,3}-?)?\d{1,8}(?:[\-/]\d{1,8}){0,3})");
        const QString attestation_bare = QStringLiteral(R"(\d{1,8}(?:[\-/]\d{1,8}){1,3}|\d{5,8})");
        // A policy's number: capitals, digits, hyphens and slashes with a
        // digit first or after a prefix; bare with six digits at least.
        const QString policy
            = QStringLiteral(R"((?-i:[А-ЯЁA-Z]{0,4})-?\d(?-i:[\dA-ZА-ЯЁ]){0,19}(?:[\-/](?-i:[\dA-ZА-ЯЁ]){1,12}){0,4})");
        const QString policy_bare = QStringLiteral(R"((?=(?:[\-/A-ZА-ЯЁa-z]{0,4}+\d){6}))") + policy;
        // A diploma's or certificate's number, its series of capitals before
        // it or in it («ВСГ 1234567», «ПП-I 123456»), a letter glued after
        // it («№ 417А»).
        const QString training = QStringLiteral(
            R"((?-i:[А-ЯЁA-Z]{1,4}(?:-[IVXІ]{1,3})?[ \t\x{a0}]?-?)?\d{2,16}(?-i:[А-ЯЁ](?![\wА-Яа-яЁё]))?)"
            R"((?:[\-/](?-i:[\dА-ЯЁA-Z]){1,8}){0,2})");
        const QString training_bare
            = QStringLiteral(R"((?-i:[А-ЯЁA-Z]{2,4}(?:-[IVXІ]{1,3})?)[ \t\x{a0}]{1,3}+\d{6,8}|\d{6,16})");
        const QString ticket = QStringLiteral(R"((?<!\d)(?:\d{3}[ \-]\d{10}|\d{9,16})(?!\d))");
        // An apiary's passport is numbered by region, district and apiary
        // («56-14-0217»); a horse's by its country and breed before its
        // digits («RUS-ОР-0471193»).
        const QString vet
            = QStringLiteral(R"((?-i:[A-Z]{3}-[A-ZА-ЯЁ]{1,3}-)\d{5,9}|(?-i:[A-ZА-ЯЁ]{2})[ \t\x{a0}]?\d{5,9}|)"
                             R"(\d{2,3}-\d{2,3}-\d{3,6}|\d{3,9})");
        const QString vet_bare
            = QStringLiteral(R"((?-i:[A-Z]{3}-[A-ZА-ЯЁ]{1,3}-)\d{5,9}|)"
                             R"((?-i:[A-ZА-ЯЁ]{2})[ \t\x{a0}]?\d{5,9}|\d{2,3}-\d{2,3}-\d{3,6}|\d{5,9})");
        // Fifteen digits, together or grouped by three or by three and six,
        // or the nine or ten of an older chip.
        const QString chip = QStringLiteral(
            R"((?<!\d)(?:\d{15}|\d{3}(?:[ \x{a0}]\d{3}){4}|\d{3}(?:[ \x{a0}]\d{3}){2}[ \x{a0}]\d{6}|\d{9,10})(?!\d))");
        const QString register_number = QStringLiteral(R"(\d{1,8})");
        const QString word = QStringLiteral(R"(\w{0,3}+)");
        const QString s = QStringLiteral(R"(\s{1,8}+)");
        const auto make
            = [](const QString& label, int most, const QString& numbered, const QString& bare, bool capitals = false) {
                  return Compiled(paper_pattern(label, most, numbered, bare, capitals), true, Regex::StartLimit);
              };
        return std::array<Compiled, kPapers> {
            make(QStringLiteral("реестр") + word, 100, register_number, register_number),
            make(QStringLiteral(R"((?:квалификационн\w{0,3}+\s{1,8}+аттестат\w{0,3}+|аттестат\w{0,3}+\s{1,8}+)")
                    + QStringLiteral(
                        R"((?:кадастров|аудитор|оценщик|эксперт|арбитражн|специалист|квалификационн)\w{0,6}+))"),
                140, attestation, attestation_bare),
            make(QStringLiteral(R"(полис\w{0,3}+)"), 140, policy, policy_bare),
            make(QStringLiteral(R"((?:(?:удостоверени|свидетельств)\w{0,3}+)") + s
                    + QStringLiteral(R"((?:о(?:б)?\s{1,8}+(?:повышени|профессиональн|переподготовк|прохождени|)"
                                     R"(квалификаци)\w{0,3}+|)"
                                     // An expert's own right to examine, no
                                     // firm's: «свидетельство на право
                                     // самостоятельного производства
                                     // экспертиз», «свидетельство эксперта».
                                     R"(на\s{1,8}+право\s{1,8}+(?:самостоятельного\s{1,8}+)?производства\s{1,8}+)"
                                     R"((?:судебн\w{0,4}+\s{1,8}+)?экспертиз\w{0,3}+|)"
                                     R"((?:судебн\w{0,4}+\s{1,8}+)?эксперт(?:а|у|ом)?(?![\wА-Яа-яЁё]))|)"
                                     R"(сертификат\w{0,3}+\s{1,8}+(?:соответстви\w{0,3}+\s{1,8}+)?(?:эксперт|специалист|)"
                                     R"(аудитор|оценщик|судебн|переводчик|кадастров)\w{0,6}+|диплом\w{0,3}+))"),
                100, training, training_bare, true),
            make(QStringLiteral(R"((?:(?:авиа)?билет\w{0,4}+|посадочн\w{0,3}+\s{1,8}+талон\w{0,3}+))"), 60, ticket,
                ticket),
            // Or the animal's passport by the animal's word («паспорт
            // животного», «паспорт собаки», «паспорт племенной лошади»).
            make(
                QStringLiteral(
                    R"((?:ветеринарн\w{0,3}+(?:-санитарн\w{0,3}+)?\s{1,8}+паспорт\w{0,3}+|ветпаспорт\w{0,3}+|)"
                    R"(паспорт\w{0,3}+\s{1,8}+(?:племенн\w{0,3}+\s{1,8}+)?(?:)")
                    + animal_stems_alternation() + QStringLiteral(R"()\w{0,4}+))"),
                60, vet, vet_bare, true),
            make(QStringLiteral(R"((?:(?:микро)?чип(?:а|у|ом|е|ы|ов)?(?![\wА-Яа-яЁё])|транспондер\w{0,3}+))"), 60, chip,
                chip),
            // The number first, the register of persons after it: «рег. №
            // 937 от 06.07.2021 в реестре членов …», «регистрационный
            // номер⏎0196 в сводном государственном реестре арбитражных
            // управляющих».
            Compiled(QStringLiteral(R"((?:регистрационн\w{0,3}+|рег\.)\s{0,8}+(?:номер\w{0,3}+)?\s{0,8}+:?\s{0,8}+)")
                    + QStringLiteral(R"((?:№\s{0,8}+)?(?P<v>\d{1,8})(?![\d/.\-])(?:(?=(?P<r>\s{1,8}+(?:от\s{1,8}+)")
                    + date_fragment()
                    + QStringLiteral(
                        R"(\s{1,8}+)?(?:в|во)\s{1,8}+(?:[\wА-Яа-яЁё\-]{1,30}+\s{1,8}+){0,3}?реестр\w{0,3}+)")
                    + QStringLiteral(R"((?:\s{1,8}+[\wА-Яа-яЁё\-]{1,30}+){0,3}?\s{1,8}+(?:членов|оценщиков|инженеров|)")
                    + QStringLiteral(
                        R"(управляющих|экспертов|аудиторов|медиаторов|поверенных|переводчиков)(?![\wА-Яа-яЁё])))|)"
                        // Or none named after it where the person is a member
                        // of his body just before (member_of_body).
                        R"((?![\wА-Яа-яЁё]|[.,/\-]\d|\s{0,3}+(?:руб|₽|р\.|коп))))"),
                true, Regex::StartLimit),
            Compiled(status_pattern(), true, Regex::StartLimit),
        };
    }();
    return res[paper];
}

// A register's number is a person's where the register is named of his
// fellows («реестр членов», «реестр оценщиков») or named alone, and his
// profession (a financial manager's too) stands in its paragraph before it or in its sentence after; a register of firms, claims,
// property or papers is none («реестр экспертных заключений»).
bool person_register(const QString& fo, qsizetype at, qsizetype value, qsizetype end)
{
    static const WordSet professions(words_of(u"оценщик оценочн эксперт арбитражн кадастров аудитор медиатор "
                                              u"патентн переводчик"));
    static const WordSet holders(words_of(u"членов оценщиков инженеров управляющих экспертов аудиторов медиаторов "
                                          u"поверенных переводчиков"));
    qsizetype named = at;
    while (named < value && fo.at(named).isLetter())
        ++named;
    const QStringView between = QStringView(fo).mid(named, value - named);
    if (!holders.any_in(between)) {
        // A notarial act's record («зарегистрировано в реестре за № 1234»).
        const qsizetype back = std::max<qsizetype>(0, at - 24);
        if (QStringView(fo).mid(back, at - back).contains(u"зарегистрирован"))
            return false;
        // Named alone: no word between but «за», «под», «номер» or the
        // managers' «АУ» («в реестре за № 12», «реестровый номер 812», «в
        // реестре АУ 812»).
        for (qsizetype i = 0; i < between.size();) {
            qsizetype j = i;
            while (j < between.size() && between.at(j).isLetter())
                ++j;
            const QStringView w = between.mid(i, j - i);
            if (j > i && w != u"за" && w != u"под" && w != u"ау" && !w.startsWith(u"номер"))
                return false;
            i = j + 1;
        }
    }
    static const WordSet others(words_of(u"саморегулируемых требовани кредитор недвижим юридическ лицензи "
                                         u"егрюл егрип егрн залог уведомлени"));
    // After it, to the end of its sentence or bracket at most.
    qsizetype to = std::max(end, value);
    const auto ends = [&fo](qsizetype i) {
        return util::one_of(fo.at(i), u");\n") || (fo.at(i) == u'.' && (i + 1 == fo.size() || !fo.at(i + 1).isDigit()));
    };
    for (const qsizetype last = std::min(fo.size(), to + 100); to < last && !ends(to);)
        ++to;
    if (others.any_in(QStringView(fo).mid(at, to - at)))
        return false;
    const qsizetype from = paragraph_start(fo, at, 300);
    const QStringView around = QStringView(fo).mid(from, to - from);
    if (professions.any_in(around))
        return true;
    // A financial manager is an arbitration manager: «финансовый
    // управляющий», «финансовому управляющему».
    for (qsizetype i = around.indexOf(u"финансов"); i >= 0; i = around.indexOf(u"финансов", i + 1)) {
        qsizetype j = i + 8;
        while (j < around.size() && around.at(j).isLetter())
            ++j;
        if (j < around.size() && around.at(j) == u' ' && around.mid(j + 1).startsWith(u"управляющ"))
            return true;
    }
    return false;
}

// A registration number with no register named after it is a member's
// where, earlier in its sentence and near, the person is named a member of
// his body («оценщик …, член СРО «…», регистрационный № 04812 от …»).
bool member_of_body(const QString& fo, qsizetype at)
{
    const qsizetype from = std::max<qsizetype>(0, at - 160);
    QStringView before = QStringView(fo).mid(from, at - from);
    for (const QStringView end : { u";", u"\n", u". " })
        if (const qsizetype k = before.lastIndexOf(end); k >= 0)
            before = before.mid(k + end.size());
    const qsizetype member = before.lastIndexOf(u"член");
    if (member < 0 || (member > 0 && before.at(member - 1).isLetter()))
        return false;
    static const WordSet bodies(words_of(u"саморегулируем ассоциаци партнерств партнёрств союз палат общест"));
    const QStringView rest = before.mid(member);
    if (bodies.any_in(rest))
        return true;
    // «СРО» as a word of its own, not the head of «срок».
    return holds_word_alone(rest, u"сро");
}

// A policy insures a professional's liability where «ответственност» is
// named near it.
bool liability_policy(const QString& fo, qsizetype at, qsizetype end)
{
    const qsizetype from = std::max<qsizetype>(0, at - 200);
    return util::holds_text(QStringView(fo).mid(from, end - from), u"ответственност");
}

// A certificate's registration number after its own: «удостоверение …
// 180001234567, регистрационный номер 1234».
const Compiled& registration_after_re()
{
    static const Compiled re(
        QStringLiteral(R"([ \t\x{a0},;(]{0,6}+(?:\r?\n[ \t\x{a0}]{0,8}+)?)"
                       R"((?:регистрационн\w{0,3}+|рег\.)[ \t\x{a0}]{0,8}+(?:номер\w{0,3}+)?)"
                       R"([ \t\x{a0}]{0,8}+:?[ \t\x{a0}]{0,8}+(?:№[ \t\x{a0}]{0,8}+)?)"
                       R"((?P<v>(?-i:[А-ЯЁA-Z]{0,3}-?)\d{1,10}(?:[\-/](?-i:[\dА-ЯЁA-Z]){1,8}){0,2}))"
                       R"((?![\wА-Яа-яЁё]|[.,/\-]\d))"),
        true, Regex::StartLimit);
    return re;
}

// The words of the registers in folded_words, numbered while the detectors
// are built (number_register_words).
std::array<int, 2> register_words { -1, -1 };

// The register of self-regulating bodies names a body's own number
// («в едином государственном реестре саморегулируемых организаций
// оценщиков за № 0003»): no person's.
bool after_bodies_register(const QString& fo, qsizetype at)
{
    const qsizetype from = std::max<qsizetype>(0, at - 120);
    const QStringView before = QStringView(fo).mid(from, at - from);
    const qsizetype bodies = before.lastIndexOf(u"саморегулируемых организаци");
    if (bodies < 0)
        return false;
    const QStringView after = before.mid(bodies);
    return !after.contains(u'.') && !after.contains(u'\n') && before.left(bodies).contains(u"реестр");
}

// A number whose label names the self-regulating body's own («регистрационный
// номер СРО в государственном реестре 007»), no member's («номер в реестре
// членов СРО 2305»): «номер» and the body's name right after it, no digit
// between.
bool after_bodies_number_label(const QString& fo, qsizetype at)
{
    constexpr qsizetype kReach = 80;
    const qsizetype from = std::max<qsizetype>(0, at - kReach);
    const QStringView before = QStringView(fo).mid(from, at - from);
    const qsizetype label = before.lastIndexOf(u"номер ");
    if (label < 0)
        return false;
    const QStringView rest = before.mid(label + 6);
    const bool sro = rest.startsWith(u"сро") && (rest.size() == 3 || !rest.at(3).isLetter());
    return (sro || rest.startsWith(u"саморегулируемой организации")) && !rest.contains(u"член")
        && std::none_of(rest.begin(), rest.end(), [](QChar c) { return c.isDigit() || c == u';' || c == u'.'; });
}

// The number of an act right after its word and «№»: «протоколом № 12».
bool after_act(const QString& fo, qsizetype at)
{
    qsizetype i = at;
    while (i > 0 && at - i < 6 && (fo.at(i - 1) == u' ' || fo.at(i - 1) == u'\u00a0' || fo.at(i - 1) == u'№'))
        --i;
    if (i == at || !QStringView(fo).mid(i, at - i).contains(u'№'))
        return false;
    qsizetype j = i;
    while (j > 0 && i - j < 16 && fo.at(j - 1).isLetter())
        --j;
    const QStringView word = QStringView(fo).mid(j, i - j);
    return std::ranges::any_of(std::initializer_list<QStringView> { u"протокол", u"приказ", u"решени", u"постановлени",
                                   u"распоряжени", u"договор" },
        [&](QStringView act) { return word.startsWith(act); });
}

void push(const QString& text, const util::RegexMatch& m, const QString& group, std::vector<Span>& out,
    std::vector<std::pair<qsizetype, qsizetype>>& ours)
{
    const qsizetype s = m.start(group);
    if (s < 0)
        return;
    const qsizetype e = m.end(group);
    out.push_back(Span { s, e, MANUAL, text.mid(s, e - s), QStringLiteral("regex:23") });
    ours.emplace_back(s, e);
}

// A series joined to its number by «№», a Latin «N» or blanks is one value
// with it, the «N» masked too; one split by a word («номер») or a table's
// cells is two.
bool joined_series(const QString& text, const util::RegexMatch& m)
{
    const qsizetype from = m.end(QStringLiteral("s"));
    if (from < 0)
        return false;
    for (const QChar c : QStringView(text).mid(from, m.start(QStringLiteral("v")) - from))
        if (c == u'|' || (c.isLetter() && c != u'N' && c != u'n'))
            return false;
    return true;
}

} // namespace

// Another kind's shorter value read inside one of these numbers is a part
// of it: ten digits of a ticket's thirteen pass for an INN.
void drop_values_inside(std::vector<std::pair<qsizetype, qsizetype>>& ours, std::vector<Span>& out)
{
    if (ours.empty())
        return;
    std::sort(ours.begin(), ours.end());
    std::erase_if(out, [&](const Span& s) {
        if (s.category == MANUAL)
            return false;
        auto it = std::upper_bound(
            ours.begin(), ours.end(), std::make_pair(s.start, std::numeric_limits<qsizetype>::max()));
        if (it == ours.begin())
            return false;
        --it;
        return it->first <= s.start && s.end <= it->second && s.end - s.start < it->second - it->first;
    });
}

void number_register_words()
{
    register_words = { number_of(folded_words(), QStringLiteral("саморегулируемых организаци")),
        number_of(folded_words(), QStringLiteral("реестр")) };
}

void add_professional_papers(const QString& text, const Folded& folded, bool ascii, std::vector<Span>& out)
{
    const QString& fo = folded.folded;
    // A body's own number in the register of bodies, and an act's number
    // («включён в реестр экспертов-техников протоколом № 12»), are read by
    // others' words too.
    const bool bodies = holds_word(folded, &register_words[0]);
    if (bodies || holds_word(folded, &register_words[1]))
        std::erase_if(out, [&](const Span& s) {
            return s.category == MANUAL && s.source == u"regex:23"
                && ((bodies && after_bodies_register(fo, s.start)) || after_act(fo, s.start)
                    || after_bodies_number_label(fo, s.start));
        });
    // The labels' words at a word's start, found with the other readers'
    // starting words in one reading of the text.
    std::array<std::vector<qsizetype>, kPapers> starts;
    bool any = false;
    for (std::size_t p = 0; p < kPapers; ++p)
        for (const qsizetype at : folded.starts_of(start_words(), professional_groups_base() + p))
            if (at == 0 || !fo.at(at - 1).isLetter()) {
                starts[p].push_back(at);
                any = true;
            }
    if (!any)
        return;
    std::vector<std::pair<qsizetype, qsizetype>> ours;
    for (std::size_t p = 0; p < kPapers; ++p) {
        if (starts[p].empty())
            continue;
        const Paper paper = static_cast<Paper>(p);
        for (const util::RegexMatch& m : matches_at(text, paper_re(paper).on(ascii), starts[p])) {
            if (!no_quoted_names_word(text, m.start()))
                continue;
            if (paper == kRegister && !person_register(fo, m.start(), m.start(QStringLiteral("v")), m.end()))
                continue;
            if (paper == kMember
                && ((m.start(QStringLiteral("r")) < 0 && !member_of_body(fo, m.start()))
                    || !person_register(fo, m.start(QStringLiteral("v")), m.start(QStringLiteral("v")), m.end())))
                continue;
            if (paper == kPolicy && !liability_policy(fo, m.start(), m.end()))
                continue;
            if (after_bodies_register(fo, m.start(QStringLiteral("v")))
                || after_bodies_number_label(fo, m.start(QStringLiteral("v"))))
                continue;
            if (paper == kStatus && joined_series(text, m)) {
                const qsizetype from = m.start(QStringLiteral("s"));
                const qsizetype to = m.end(QStringLiteral("v"));
                out.push_back(Span { from, to, MANUAL, text.mid(from, to - from), QStringLiteral("regex:23") });
                ours.emplace_back(from, to);
                continue;
            }
            if (paper != kMember)
                push(text, m, QStringLiteral("s"), out, ours);
            push(text, m, QStringLiteral("v"), out, ours);
            if (paper == kTraining)
                if (const auto r = registration_after_re().on(ascii).search_starting_by(text, m.end(), m.end()))
                    push(text, *r, QStringLiteral("v"), out, ours);
        }
    }
    drop_values_inside(ours, out);
}

std::vector<std::vector<QString>> professional_word_groups()
{
    // By paper, in the order of Paper.
    const std::vector<QString> words = label_words();
    std::vector<std::vector<QString>> groups(kPapers);
    for (std::size_t k = 0; k < words.size(); ++k)
        groups[paper_of(k)].push_back(words[k]);
    return groups;
}

} // namespace verdolina::anon::detect
