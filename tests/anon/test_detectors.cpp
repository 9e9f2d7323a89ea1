/*
 * Feeds short Russian and English texts to find_regex_spans and checks which category, offsets and
 * detector come back. The tables go through two helpers: expect_found wants a span at exactly the
 * place of a value, expect_missed wants no span of a category anywhere in the text, and both print
 * the spans they got when a row fails. Offsets are half-open and count UTF-16 units of the text,
 * so they can be compared with QString positions directly. Further tests call the pattern
 * translator, the digit check and the joining of broken words by themselves. One constant is
 * computed during static initialisation, before the test runner starts, and is read later by its
 * own test.
 */
#include "anon/detectors.h"
#include "anon/regex_dialect.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace verdolina::anon;

// Readable QString values in failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

// Prints start, end, category, source and value, one span a line, in the order given.
// BothDigitFormsFindTheSame compares two results through this string, so a field dropped here is
// no longer compared there.
std::string dump(const std::vector<Span>& spans)
{
    std::string out;
    for (const auto& s : spans)
        out += "\n  [" + std::to_string(s.start) + "," + std::to_string(s.end) + ") " + s.category.toStdString() + " "
            + s.source.toStdString() + " «" + s.value.toStdString() + "»";
    return out;
}

// The range has to match exactly: a span that covers the value with one character more does not
// count. An empty source accepts any detector.
bool has_span(
    const std::vector<Span>& spans, const QString& category, qsizetype start, qsizetype end, const QString& source = {})
{
    // Several detectors may report the same place, as regex:9 and regex:10 do for a labelled INN,
    // so one match among the spans is enough.
    return std::any_of(spans.begin(), spans.end(), [&](const Span& s) {
        return s.category == category && s.start == start && s.end == end && (source.isEmpty() || s.source == source);
    });
}

// Looks at neither place nor source, so one span of the category anywhere in the text counts.
bool has_category(const std::vector<Span>& spans, const QString& category)
{
    return std::any_of(spans.begin(), spans.end(), [&](const Span& s) { return s.category == category; });
}

// A row whose value has to be reported. The plain literals turn into QString through its implicit
// constructor, which reads them as UTF-8.
struct Found {
    QString text;
    QString category;
    QString value; // found once in text; the span must cover exactly it
    // The default lets a row stop after the value.
    QString source = {}; // empty: any detector
};

// A row whose text must give no span of the category. The text may hold findings of other
// categories, but no genuine value of this one elsewhere.
struct Missed {
    QString text;
    QString category;
    // Printed first when the row fails; it names the rule that keeps the look-alike out.
    const char* why;
};

// The flag goes to find_regex_spans unchanged; without it case numbers are not reported. Rows
// share nothing, so their order is free.
void expect_found(const std::vector<Found>& cases, bool hide_case_numbers = false)
{
    for (const auto& c : cases) {
        const auto spans = find_regex_spans(c.text, hide_case_numbers);
        // Takes the first occurrence, so a value that also appears earlier in the text would be
        // expected at the wrong place. For "ИНН 7707083893" the start is 4 and the end 4 + 10 =
        // 14.
        const qsizetype start = c.text.indexOf(c.value);
        // A value misspelt in the table gives -1 and is reported as such, not as a detector's
        // miss. ASSERT returns from this helper, so the rows after it are not run.
        ASSERT_GE(start, 0) << c.value.toStdString();
        // EXPECT lets the loop go on, so one run shows all the failing rows.
        EXPECT_TRUE(has_span(spans, c.category, start, start + c.value.size(), c.source))
            << c.text.toStdString() << "\nexpected " << c.category.toStdString() << " «" << c.value.toStdString()
            << "» " << c.source.toStdString() << "\ngot:" << dump(spans);
        // Covers all the spans of the text, also those of categories the row does not name: the
        // stored value must be the very slice its offsets point to.
        for (const auto& s : spans)
            EXPECT_EQ(s.value, c.text.mid(s.start, s.end - s.start));
    }
}

// Counterpart of expect_found for look-alikes: here the place does not matter, the category must
// be absent from the result as a whole.
void expect_missed(const std::vector<Missed>& cases, bool hide_case_numbers = false)
{
    for (const auto& c : cases) {
        const auto spans = find_regex_spans(c.text, hide_case_numbers);
        // The whole result is printed, since the detector that took the look-alike shows in its
        // source.
        EXPECT_FALSE(has_category(spans, c.category))
            << c.why << ": " << c.text.toStdString() << "\ngot:" << dump(spans);
    }
}

// Found while this file's statics are initialised, before main: the patterns
// must not depend on the initialisation order of other files.
const std::vector<Span> found_before_main = find_regex_spans(QStringLiteral("ИНН 7707083893"));

} // namespace

TEST(Detectors, UsableDuringStaticInitialisation)
{
    // Three letters and a space put the number at 4, and ten digits end it at 14.
    EXPECT_TRUE(has_span(found_before_main, INN, 4, 14, "regex:9")) << dump(found_before_main);
}

TEST(Detectors, EmailAndSites)
{
    expect_found({
        { "Ответ направить на адрес ivanov.petr@mail.ru до 01.03.2024.", EMAIL, "ivanov.petr@mail.ru", "regex:0" },
        { "Эл. почта: info@roga-kopyta.ru", EMAIL, "info@roga-kopyta.ru", "regex:0" },
        // The part of a domain after a hyphen is a host of its own.
        { "Эл. почта: info@roga-kopyta.ru", SITE, "kopyta.ru", "regex:1" },
        { "Сведения размещены на сайте ответчика (https://romashka-shop.ru/contacts).", SITE,
            "https://romashka-shop.ru/contacts", "regex:1" },
        { "Прайс-лист опубликован на www.ivanov-advokat.ru, копия приложена.", SITE, "www.ivanov-advokat.ru" },
        { "Адвокатский кабинет: ivanov-law.pro; приём по записи.", SITE, "ivanov-law.pro" },
        { "Интернет-магазин по адресу shop.рф/оплата", SITE, "shop.рф/оплата" },
        // An official domain inside a personal address does not clear it.
        { "Страница истца: ivanov-sudrf.ru.", SITE, "ivanov-sudrf.ru" },
        { "Ссылка: https://example.com/?ref=consultant.ru", SITE, "https://example.com/?ref=consultant.ru" },
        { "Ссылка: http://gov.ru.evil-site.com/page", SITE, "http://gov.ru.evil-site.com/page" },
        { "Ссылка: https://sudrf.ru@evil.com/x", SITE, "https://sudrf.ru@evil.com/x" },
        // A state's domain inside a personal host does not clear the mailbox.
        { "Почта истца: petrov@ivanov-gov.ru", EMAIL, "petrov@ivanov-gov.ru", "regex:0" },
        { "Почта истца: gov.ru@mail.ru", EMAIL, "gov.ru@mail.ru", "regex:0" },
    });
    // An official domain clears itself and its subdomains, in any letter case: kad.arbitr.ru is
    // left out, while ivanov-sudrf.ru above is another host that merely ends in the same letters.
    // For mailboxes the domain after @ decides, even when a line break splits it.
    expect_missed({
        { "Карточка дела: https://kad.arbitr.ru/Card/0a1b2c.", SITE, "subdomain of an official site" },
        { "См. www.consultant.ru и sudrf.ru.", SITE, "official sites" },
        { "Источник: HTTP://PRAVO.GOV.RU/proxy", SITE, "official site in capitals" },
        { "Написать на @ivanov.ru нельзя", EMAIL, "no local part" },
        { "Комитет: kumi@ryazan.gov.ru; суд: oktyabrsky.blg@sudrf.ru", EMAIL, "a public body's mailbox" },
        { "Почта инспекции: git23@rostrud.gov.\nru", EMAIL, "a body's mailbox wrapped" },
        { "Файл договор.docx.ru.txt", SITE, "host glued to a preceding dot" },
    });
}

// Labelled and bare numbers go by different detectors: regex:9, regex:7 and regex:4 take what
// follows the label, regex:10, regex:8 and regex:3 want the check digits to hold. A correct number
// after its label is therefore reported twice.
TEST(Detectors, NumbersWithCheckDigits)
{
    // For 7707083893 the weights 2, 4, 10, 3, 5, 9, 4, 6, 8 give 267, and 267 mod 11 = 3 is the
    // last digit. For 123-456-789 the weights 9 down to 1 give 165, and 165 mod 101 = 64. So the
    // bare forms pass, while the numbers ending in 0 and 65 pass by their labels alone.
    expect_found({
        { "Истец: ООО «Вектор», ИНН 7707083893, КПП 770701001.", INN, "7707083893", "regex:9" },
        { "Истец: ООО «Вектор», ИНН 7707083893, КПП 770701001.", INN, "7707083893", "regex:10" },
        // After its label a number is taken without its check.
        { "ИНН: № 7707083890 указан в выписке", INN, "7707083890", "regex:9" },
        { "Предприниматель Петров П.П. (ИНН 500100732259)", INN, "500100732259", "regex:9" },
        { "реквизиты: 7707083893 / 770701001", INN, "7707083893", "regex:10" },
        { "ОГРН 1027700132195 от 16.08.2002", OGRN, "1027700132195", "regex:7" },
        { "ОГРН 1027700132195 от 16.08.2002", OGRN, "1027700132195", "regex:8" },
        { "ОГРНИП: 304500116000157", OGRN, "304500116000157", "regex:7" },
        { "ОГРН 1027700132196 (с опечаткой)", OGRN, "1027700132196", "regex:7" },
        { "зарегистрирован за номером 304500116000157", OGRN, "304500116000157", "regex:8" },
        { "страховой номер 123-456-789 64 выдан", SNILS, "123-456-789 64", "regex:3" },
        { "страховой номер 12345678964 выдан", SNILS, "12345678964", "regex:3" },
        { "СНИЛС: 12345678965", SNILS, "12345678965", "regex:4" },
        { "снилс № 123-456-789-65", SNILS, "123-456-789-65", "regex:4" },
        { "Оплата картой 4111 1111 1111 1111 подтверждена", CARD, "4111 1111 1111 1111", "regex:5" },
        { "карта 4276-3801-2345-6787", CARD, "4276-3801-2345-6787" },
        { "карта 4276380123456787", CARD, "4276380123456787" },
    });
    // A label does not excuse a wrong length: eleven digits are neither a ten-digit nor a
    // twelve-digit INN. For 001-001-998 the weighted sum is 7 + 4 + 27 + 18 + 8 = 64, so its check
    // number agrees and it is the low body that keeps it out. The card ending in 1112 has the Luhn
    // sum 31, against 30 for 1111.
    expect_missed({
        { "Договор № 7707083890 от 01.02.2023", INN, "bare ten digits, wrong check digit" },
        { "Заказ 500100732258 оплачен", INN, "bare twelve digits, wrong check digits" },
        { "ИНН 77070838931", INN, "eleven digits after the label" },
        { "записи 1027700132196 в реестре", OGRN, "bare thirteen digits, wrong check digit" },
        { "номер 12345678965 в заявлении", SNILS, "eleven bare digits, wrong check number" },
        { "номер 123-456-789 65", SNILS, "printed form, wrong check number" },
        { "номер 001-001-998 64", SNILS, "body at the threshold" },
        { "перевёл 4111 1111 1111 1112", CARD, "Luhn fails, no card's word before it" },
        { "счёт 14111 1111 1111 1111", CARD, "digit before the number" },
    });
}

// An account needs support from the text: an account word shortly before it, or a BIK with which
// its key digit agrees.
TEST(Detectors, BankAccounts)
{
    // Used in both tables: the client's account in it must be found, its BIK must not.
    const QString requisites = QStringLiteral(
        "Банковские реквизиты: р/с 40702810438000060473 в ПАО Сбербанк, БИК 044525225, к/с 30101810400000000225.");
    // With weights 7, 1, 3 repeated over the last three digits of the BIK and the twenty of the
    // account, 225 and 40702810438000060473 give 260, a multiple of ten, so the account stands
    // without an account word.
    expect_found({
        { requisites, ACCOUNT, "40702810438000060473", "regex:6" },
        // A BIK anywhere in the text accepts the accounts it validates.
        { "Платёж: 40702810438000060473. Банк получателя: БИК 044525225.", ACCOUNT, "40702810438000060473" },
        { "Перечислить на лицевой счёт 40817810099910004312", ACCOUNT, "40817810099910004312" },
        { "л/с 40817810099910004312", ACCOUNT, "40817810099910004312" },
    });
    // BIK 044525226 changes that sum to 263, so it supports nothing. The distance row has the
    // label р/с, but too far back to count. Twenty-one digits are refused whole, not cut to the
    // first twenty.
    expect_missed({
        { "Идентификатор платежа 40702810438000060473 сохранён.", ACCOUNT, "no BIK, no account word" },
        { "Номер 40702810438000060473, БИК 044525226.", ACCOUNT, "BIK of another bank, no account word" },
        { "р/с — см. приложение № 3 к договору поставки от 01.01.2023: 40702810438000060473", ACCOUNT,
            "account word more than 40 characters before" },
        { "р/с 407028104380000604731", ACCOUNT, "21 digits" },
        // A bank's BIK and correspondent account name the bank, beside a
        // client's account too.
        { requisites, BIK, "a BIK" },
        { "к/с 30101810400000000225 в ГУ Банка России", ACCOUNT, "a correspondent account" },
        { "Платёж на счёт 30101810400000000225, БИК 044525225", ACCOUNT, "a correspondent account after its BIK" },
    });
}

// Passports have two routes: regex:12 starts from the passport word, regex:13 from the shape of
// series and number. Where both apply, both report the same span.
TEST(Detectors, DocumentsAndPhones)
{
    // The label may touch the number, as in "Паспорт4506 123456", and stays outside the span. A
    // plus sign starts a phone even right after a digit, so "доб.1+79001234567" gives the number
    // from the plus on.
    expect_found({
        { "паспорт серия 45 06 № 123456, выдан ОВД «Тверской»", PASSPORT, "45 06 № 123456", "regex:12" },
        { "паспорт серия 45 06 № 123456, выдан ОВД «Тверской»", PASSPORT, "45 06 № 123456", "regex:13" },
        { "предъявил паспорт гражданина РФ 4506123456", PASSPORT, "4506123456", "regex:12" },
        { "документ 45 06 123456 предъявлен", PASSPORT, "45 06 123456", "regex:13" },
        { "Паспорт4506 123456", PASSPORT, "4506 123456", "regex:12" },
        { "код подразделения 770-001", DIVISION, "770-001", "regex:14" },
        { "к/п: 500-123", DIVISION, "500-123" },
        { "водительское удостоверение 77 УА 123456", DRIVER, "77 УА 123456", "regex:11" },
        { "ВУ: 99 01 123456 выдано ГИБДД", DRIVER, "99 01 123456", "regex:11" },
        { "Телефон: 8 (900) 123-45-67", PHONE, "8 (900) 123-45-67", "regex:15" },
        { "тел. +7 900 1234567, звонить днём", PHONE, "+7 900 1234567" },
        { "моб. 89001234567", PHONE, "89001234567" },
        { "доб.1+79001234567", PHONE, "+79001234567" },
        // Any other country code, in the groups its numbers are written in.
        { "Please call me on +44 20 7946 0958.", PHONE, "+44 20 7946 0958", "regex:26" },
        { "тел. +1 (212) 555-0100, офис в Нью-Йорке", PHONE, "+1 (212) 555-0100" },
        { "+49 30 12345678", PHONE, "+49 30 12345678" },
    });
    // Without a plus, eleven digits beginning with 7 are no phone, and a leading 8 must not
    // continue a longer number. Amounts can have the same grouping as foreign numbers: "+15 000
    // 000" has eight digits and is told apart by the kopecks after it.
    expect_missed({
        { "номер 79001234567 указан", PHONE, "eleven digits beginning with 7, no plus" },
        { "номер 189001234567 указан", PHONE, "an 8 right after another digit" },
        { "паспорт выдан 12.03.2010, серия не указана", PASSPORT, "no series and number" },
        { "водительское удостоверение 77 УА 12345", DRIVER, "five digits" },
        { "Перевод +15 000 000,00 руб.", PHONE, "an amount with its kopecks" },
        { "остаток +120 000", PHONE, "too few digits for a number" },
    });
}

TEST(Detectors, RequisitesAfterLabels)
{
    // Positions 5 and 6 of a KPP may be Latin capitals. An OKPO has eight or ten digits.
    expect_found({
        { "КПП 770701001", KPP, "770701001", "regex:17" },
        { "КПП: 7707AB001", KPP, "7707AB001" },
        { "ОКПО 00032537", OKPO, "00032537", "regex:18" },
        { "ОКПО № 0003253712", OKPO, "0003253712" },
    });
    // Cyrillic А and Б look like their neighbours in a scan but are other code points and do not
    // match. Nine digits must not be reported as an eight-digit OKPO with one left over.
    expect_missed({
        { "КПП 7707АБ001", KPP, "Cyrillic letters in positions 5 and 6" },
        { "ОКПО 000325371", OKPO, "nine digits" },
    });
}

// Numbers of the documents that have no category of their own are filed as
// ДАННЫЕ after their document words, letter case kept; without the words,
// or with a date or a lower-case word in the number's place, nothing.
TEST(Detectors, NumbersOfOtherDocuments)
{
    // Three routes lead to the same category: regex:23 after a document word, regex:25 for a Roman
    // series followed by №, and regex:29 for a notarial blank of two digits, two letters and seven
    // digits. The word "серия" before the number is not part of the value.
    expect_found({
        { "на бланке 77 АВ 1234567", MANUAL, "77 АВ 1234567", "regex:23" },
        // A notarial blank by its shape alone.
        { "77 АВ 1234567", MANUAL, "77 АВ 1234567", "regex:29" },
        { "Свидетельство о рождении I-СТ № 123456", MANUAL, "I-СТ № 123456" },
        { "ПТС 77 УН 123456", MANUAL, "77 УН 123456" },
        { "трудовая книжка ТК-IV № 1234567", MANUAL, "ТК-IV № 1234567" },
        { "вид на жительство иностранного гражданина 82 № 1234567", MANUAL, "82 № 1234567" },
        { "полис ОСАГО серии ХХХ № 0123456789", MANUAL, "ХХХ № 0123456789" },
        { "полис ОМС 7700123456789012", MANUAL, "7700123456789012" },
        { "ПТС серия 77 УН 123456", MANUAL, "77 УН 123456" },
        // A civil-registry series by its shape, whatever stands before it.
        { "свидетельство о смерти от 12.05.2023 III-АН № 604219", MANUAL, "III-АН № 604219", "regex:25" },
        { "повторное (актовая запись 170239) II-ЕТ №512447", MANUAL, "II-ЕТ №512447" },
    });
    // Six digits are one short of a notarial blank, so "77 АВ 123456" needs a document word. The
    // ПТС row asks about PASSPORT, not MANUAL: the same text is found as MANUAL above, and its
    // digits must not be taken for a passport as well.
    expect_missed({
        { "77 АВ 123456", MANUAL, "six digits without a document word" },
        { "свидетельство о праве собственности от 12.03.2015", MANUAL, "a date" },
        { "полис страхования ст 1234567", MANUAL, "a lower-case word" },
        { "ПТС серия 77 УН 123456", PASSPORT, "the letters of a vehicle document's series" },
        { "акт III-АН 604219", MANUAL, "a Roman series without the sign №" },
    });
}

TEST(Detectors, BirthDatesPlatesVins)
{
    // regex:19 reads a date after its label, regex:20 a date or a year before it. The span of
    // "1985 г.р." is the year alone, but a date written in words keeps its "г.". Plates may use
    // Cyrillic letters or the Latin ones of the same look.
    expect_found({
        { "Иванов Иван Иванович, родился 1 января 1990 г. в г. Туле", BIRTHDATE, "1 января 1990 г.", "regex:19" },
        { "дата рождения: 12.03.1985, место рождения: г. Тула", BIRTHDATE, "12.03.1985", "regex:19" },
        { "Петрова А.А., д.р. 05.11.1979", BIRTHDATE, "05.11.1979" },
        { "Сидоров С.С., 1985 г.р., проживающий", BIRTHDATE, "1985", "regex:20" },
        { "Сидоров С.С., 12.03.1985 года рождения", BIRTHDATE, "12.03.1985", "regex:20" },
        { "автомобиль с г/н А123ВС77 принадлежит", PLATE, "А123ВС77", "regex:21" },
        { "гос. номер A 123 BC 777", PLATE, "A 123 BC 777" },
        { "номер а123вс77", PLATE, "а123вс77" },
        { "г/н К777кХ50", PLATE, "К777кХ50" },
        { "VIN XTA21099041234567, 2004 года выпуска", VIN, "XTA21099041234567", "regex:22" },
    });
    // "в 100 км 20" has the pattern of a plate, letter, three digits, two letters, two digits;
    // that is why lower case is taken when written together, as in "а123вс77", but not with
    // spaces. A VIN needs seventeen characters with at least one digit: the first number here has
    // the length in lower case, the next has sixteen characters, the last has letters alone.
    expect_missed({
        { "договор от 1 января 1990 г.", BIRTHDATE, "a date with no birth words" },
        { "автомобиль 2015 г.р.з. А123ВС77", BIRTHDATE, "the label of a registration plate" },
        { "проехал 100 км за 2 часа, в 100 км 20 минут назад", PLATE, "lower case with spaces" },
        { "vin xta21099041234567", VIN, "lower case" },
        { "номер XTA2109904123456", VIN, "sixteen characters" },
        { "код ABCDEFGHJKLMNPRST", VIN, "no digit" },
    });
}

TEST(Detectors, OrganisationsAddressesCaseNumbers)
{
    // The flag is set for the sake of the case numbers at the end. An address is one unbroken
    // range of the text, so a line break and the "> " of a quoted reply between its parts belong
    // to the span, while a full stop after the last part does not.
    expect_found(
        {
            { "между ООО «Ромашка» и Ивановым", ORG, "ООО «Ромашка»", "regex:org" },
            { "Общество с ограниченной ответственностью \"Вектор-М\" (далее — Поставщик)", ORG,
                "Общество с ограниченной ответственностью \"Вектор-М\"" },
            { "г. Москва, ул. Ленина, д. 5, кв. 12", ADDRESS, "г. Москва, ул. Ленина, д. 5, кв. 12", "regex:addr" },
            { "зарегистрирован по адресу: 123456, Московская обл., г. Подольск, ул. Ленина, д. 5, кв. 12.", ADDRESS,
                "123456, Московская обл., г. Подольск, ул. Ленина, д. 5, кв. 12" },
            { "проживает: Россия, Республика Татарстан, г. Казань, пр-т Победы, д. 10, корп. 2", ADDRESS,
                "Россия, Республика Татарстан, г. Казань, пр-т Победы, д. 10, корп. 2" },
            { "офис по адресу Садовая улица, дом 3, оф. 4", ADDRESS, "Садовая улица, дом 3, оф. 4" },
            // The type after the name, several words after the type, no
            // street, a bare house number, a postcode last.
            { "г. Москва, Каширское ш., д. 24, кв. 5", ADDRESS, "г. Москва, Каширское ш., д. 24, кв. 5" },
            { "адрес: наб. канала Грибоедова, д. 27", ADDRESS, "наб. канала Грибоедова, д. 27" },
            { "адрес: ул. 40 лет Октября, д. 15", ADDRESS, "ул. 40 лет Октября, д. 15" },
            { "адрес: дер. Ивановка, д. 3.", ADDRESS, "дер. Ивановка, д. 3" },
            { "адрес: ул. Пушкинская, 112, кв. 4", ADDRESS, "ул. Пушкинская, 112, кв. 4" },
            { "ул. Садовая, д. 10, лит. А, пом. IV, 190000", ADDRESS, "ул. Садовая, д. 10, лит. А, пом. IV, 190000" },
            // Wholly in capitals, going on after a line break.
            { "ПО АДРЕСУ: Г. БЕРДСК, УЛ. ЛУНАЧАРСКОГО,\nД. 7, КОРП. 2, КВ. 110, УКАЗАЛ", ADDRESS,
                "Г. БЕРДСК, УЛ. ЛУНАЧАРСКОГО,\nД. 7, КОРП. 2, КВ. 110" },
            { "630099, НОВОСИБИРСКАЯ ОБЛ., Г. БЕРДСК, ПР. КАРЛА МАРКСА, Д. 18\nКВ. 54", ADDRESS,
                "630099, НОВОСИБИРСКАЯ ОБЛ., Г. БЕРДСК, ПР. КАРЛА МАРКСА, Д. 18\nКВ. 54" },
            // Unit parts past the building, in a quoted reply.
            { "> г. Томск, ул. Мира, д. 5, стр. 1, подъезд 2, этаж 4, кв. 12", ADDRESS,
                "г. Томск, ул. Мира, д. 5, стр. 1, подъезд 2, этаж 4, кв. 12" },
            { "> Мой офис: ул. Фрунзе, д. 5,\n> стр. 3, этаж 7, офис 714", ADDRESS,
                "ул. Фрунзе, д. 5,\n> стр. 3, этаж 7, офис 714" },
            { "> > Адрес: 344011, г. Самара, ул. Гая, д. 5,\n> > кв. 17. Тел. нет", ADDRESS,
                "344011, г. Самара, ул. Гая, д. 5,\n> > кв. 17" },
            { ">> > Адрес: г. Самара, ул. Гая,\n>> > д. 5, кв. 17.", ADDRESS, "г. Самара, ул. Гая,\n>> > д. 5, кв. 17" },
            { "по делу № А40-12345/2023 назначено", CASE_NO, "А40-12345/2023", "regex:case" },
            { "дело № 2-1234/2023", CASE_NO, "2-1234/2023" },
            { "дело № 33а-567/2024", CASE_NO, "33а-567/2024" },
        },
        true);
    // The flag is set here too, so that the row with a Latin A fails to match by its letter and
    // not because case numbers are switched off. Most of the address rows have one part of an
    // address, a street, a settlement or a house, without the rest that would confirm it.
    expect_missed(
        {
            { "ООО без названия", ORG, "no quoted name" },
            { "ул. А", ADDRESS, "five characters" },
            { "на иске настаивал. Сорока пояснил", ADDRESS, "a type word inside a word" },
            { "г. Москва, где живёт истец", ADDRESS, "a settlement without a house" },
            { "ИСТЕЦ ПРОСИЛ УЛ. ВОПРОС РЕШИТЬ ПО СТ. 15 ГК РФ", ADDRESS, "capitals without a house part" },
            { "ОТВЕТЧИК ИВАНОВ, Д. 5 ПРОТОКОЛА", ADDRESS, "a house part without a street" },
            { "по делу № A40-12345/2023", CASE_NO, "Latin A" },
        },
        true);
    // The same number is found above with the flag set; here the default of false has to leave it
    // out.
    expect_missed({ { "по делу № А40-12345/2023", CASE_NO, "not asked for" } });
}

// Names in Latin letters after a title or under the closing words of a
// letter; only the name is the span.
TEST(Detectors, LatinNamesOfLetters)
{
    // Neither the title nor the closing words enter the span, nor does the possessive 's. Between
    // the closing words and the name there may be a line break of either kind and the mark of a
    // quoted reply.
    expect_found({
        { "Dear Mr. Kornilov, thank you", PERSON, "Kornilov", "regex:27" },
        { "Mrs. Melnikova's husband holds an account", PERSON, "Melnikova" },
        { "as Dr Anna Berg-Olsen confirmed", PERSON, "Anna Berg-Olsen" },
        { "Kind regards,\n> John Smith\n> Partner", PERSON, "John Smith" },
        { "Yours sincerely\r\nMary O'Neill", PERSON, "Mary O'Neill" },
        { "Best regards,\nMark Leadbetter", PERSON, "Mark Leadbetter" },
    });
    // Under closing words one capitalised word is not enough, and two or more may still be a role
    // or a desk, which has the same shape as a name.
    expect_missed({
        { "Dear Sir or Madam,", PERSON, "no name after the title" },
        { "Thanks,\nPlease find the copies attached.", PERSON, "one word under the closing words" },
        { "открыть в MS Word", PERSON, "an abbreviation in capitals, no title" },
        { "Best regards,\nTeam Lead", PERSON, "a role's title under the closing words" },
        { "Regards,\n> Senior Project Manager", PERSON, "a role's title in a quoted reply" },
        { "Thanks,\nCustomer Support\tTeam", PERSON, "a desk's name" },
    });
}

TEST(Detectors, SpansAndOrder)
{
    // An empty text gives an empty result.
    EXPECT_TRUE(find_regex_spans(QString()).empty());
    // Holds one value for each stage of the search: numbers, a phone, an organisation and an
    // address.
    const QString text
        = QStringLiteral("ИНН 7707083893, тел. +7 900 123-45-67, ООО «Ромашка», г. Москва, ул. Ленина, д. 1");
    const auto spans = find_regex_spans(text);
    // Detectors in index order, then organisations, then addresses.
    std::vector<QString> sources;
    for (const auto& s : spans)
        sources.push_back(s.source);
    // The whole list is compared, so an extra finding fails as much as a missing one. The INN
    // stands twice because its labelled and its bare detector both accept it.
    EXPECT_EQ(sources, (std::vector<QString> { "regex:9", "regex:10", "regex:15", "regex:org", "regex:addr" }))
        << dump(spans);
    // No span is empty or reaches outside the text; code that cuts or replaces by these offsets
    // depends on it.
    for (const auto& s : spans) {
        EXPECT_LE(0, s.start);
        EXPECT_LT(s.start, s.end);
        EXPECT_LE(s.end, text.size());
    }
    EXPECT_TRUE(BLOCKING_CATEGORIES.contains(INN));
    EXPECT_FALSE(BLOCKING_CATEGORIES.contains(SNILS));
}

// White space of the shared text helpers counts as \s in every pattern, and
// \u escapes are code points.
TEST(Detectors, PatternDialect)
{
    // Outside brackets \s becomes a class of its own; inside a class just the extra ranges are
    // added, as nested brackets would change the meaning. An escaped backslash followed by s stays
    // as it is, and a ] right after [ is a member of the class and does not close it.
    EXPECT_EQ(translate_pattern(QStringLiteral(R"(a\sb[\s\-][^\s]\\s\u00a0[]\s])")),
        QStringLiteral(
            R"(a[\s\x{1c}-\x{1f}\x{85}]b[\s\x{1c}-\x{1f}\x{85}\-][^\s\x{1c}-\x{1f}\x{85}]\\s\x{00a0}[]\s\x{1c}-\x{1f}\x{85}])"));
    // U+0085 and the no-break space between label, groups and address parts have to match like a
    // plain space, and they stay in the reported value.
    expect_found({
        { QStringLiteral("ИНН\u0085 7707083893"), INN, "7707083893", "regex:9" },
        { QStringLiteral("тел.\u00a08\u00a0900\u00a0123\u00a045\u00a067"), PHONE,
            QStringLiteral("8\u00a0900\u00a0123\u00a045\u00a067") },
        { QStringLiteral("г.\u00a0Тула, ул.\u00a0Мира, д.\u00a01"), ADDRESS,
            QStringLiteral("г.\u00a0Тула, ул.\u00a0Мира, д.\u00a01") },
    });
}

// A text with only ASCII digits is matched by the [0-9] form of the patterns;
// one other digit anywhere sends it to the Unicode form. Both must find the
// same, and digits of other scripts must still count.
TEST(Detectors, BothDigitFormsFindTheSame)
{
    // The second argument asks for the ASCII form: \d becomes [0-9] outside a class and 0-9 inside
    // one, while an escaped backslash before d is left alone.
    EXPECT_EQ(translate_pattern(QStringLiteral(R"(\d[\d\-]\\d)"), true), QStringLiteral(R"([0-9][0-9\-]\\d)"));
    EXPECT_TRUE(only_ascii_digits(QStringLiteral("ИНН 7707083893")));
    EXPECT_FALSE(only_ascii_digits(QStringLiteral("٣")));
    // U+1D7CE is a digit beyond the first 65,536 code points, stored as a surrogate pair. A test
    // of single UTF-16 units would not see it as a digit.
    EXPECT_FALSE(only_ascii_digits(QString::fromUtf16(u"\U0001D7CE")));
    const QString texts[] = {
        QStringLiteral("паспорт 4510 123456, тел. 45-67-89, ИНН 7707083893, СНИЛС 112-233-445 95"),
        QStringLiteral("г. Тула, ул. Мира, д. 1, кв. 2; ООО «Вектор»; г/н а123вс77; 1990 г.р.; дело № А40-12/2023"),
        QStringLiteral("ВУ 77 АВ 123456, ПТС 77 УН 123456, сайт sud.ru, 8 (495) 765-43-21, материалы проверки № 4510 123456"),
        // Matches that begin far before the word they are found by, and skips
        // over numbers that a later start would take.
        QStringLiteral("Российская Федерация, 625000, Тюменская область, Тюменский район,\n"
                       "                                        п. Московский, Озёрная ул., д. 5; "
                       "дело № 12 34 567890 (паспорт 45 10 № 100977); Дата рождения: 03.04.1985, д. р. 1.2.1990; "
                       "гос. номер А 123 ВС 77, а123вс77; счёт 40702810900000000001, ИНН 500100732259, "
                       "ОГРН 1027700132195, карта 4276 3800 1234 5678"),
    };
    for (const QString& t : texts) {
        // Appended at the end, so the offsets of all the findings before it stay the same and the
        // two results can be compared as they are.
        const QString other = t + QStringLiteral(" ١");  // an Arabic-Indic one, far from every finding
        auto a = find_regex_spans(t, true);
        auto b = find_regex_spans(other, true);
        // Two empty results would be equal as well, and the comparison below would then prove
        // nothing.
        EXPECT_FALSE(a.empty());
        // The strings hold offsets, category, source and value in order, so a change in the order
        // of findings fails too.
        EXPECT_EQ(dump(a), dump(b)) << t.toStdString();
    }
    // The value keeps the digits of its own script; they are not turned into ASCII.
    expect_found({
        { QStringLiteral("паспорт ٤٥١٠ ١٢٣٤٥٦"), PASSPORT, QStringLiteral("٤٥١٠ ١٢٣٤٥٦") },
        { QStringLiteral("ИНН ７７０７０８３８９３"), INN, QStringLiteral("７７０７０８３８９３") },
    });
}

// Caseless detectors skip a text without their words; letters that only
// fold to those words (the rounded ve of old Cyrillic) still count.
TEST(Detectors, LabelWordsInAnyCase)
{
    // U+1C80 folds to the ordinary ve, so "ᲀУ" has to count as the label ВУ. A quick search for
    // the label in its usual letters alone would skip that text.
    expect_found({
        { QStringLiteral("водительское удостоверение 77 АВ 123456"), DRIVER, QStringLiteral("77 АВ 123456") },
        { QString::fromUtf16(u"\u1C80У 77 АВ 123456"), DRIVER, QStringLiteral("77 АВ 123456") },
        { QStringLiteral("ТЕЛЕФОН: 45-67-89"), PHONE, QStringLiteral("45-67-89") },
        { QStringLiteral("сНиЛс 112-233-445 95"), SNILS, QStringLiteral("112-233-445 95") },
        { QStringLiteral("ПАСПОРТ: 4510 123456"), PASSPORT, QStringLiteral("4510 123456") },
        { QStringLiteral("Д.Р. 01.02.1990"), BIRTHDATE, QStringLiteral("01.02.1990") },
        { QStringLiteral("СВИДЕТЕЛЬСТВО I-СТ № 123456"), MANUAL, QStringLiteral("I-СТ № 123456") },
    });
    // The label must stand as a word: a letter after it, as in "ВУЗ", or before it, as in "праву",
    // makes it part of another word.
    expect_missed({
        { QStringLiteral("ВУЗ 77 АВ 123456"), DRIVER, "ВУ only as a word" },
        { QStringLiteral("праву 77 АВ 123456"), DRIVER, "ВУ only as a word" },
    });
}

// Ill-formed UTF-16 (an unpaired surrogate) is scanned like any other text.
TEST(Detectors, UnpairedSurrogates)
{
    QString text = QStringLiteral("x ИНН 7707083893, почта ivanov@mail.ru");
    // Replaces the x and keeps the length, so the label still begins at 2 and the number covers 6
    // to 16. A high surrogate with no low one after it is ill-formed UTF-16.
    text[0] = QChar(0xD800);
    text.append(QChar(0xDC00));
    const auto spans = find_regex_spans(text);
    EXPECT_TRUE(has_span(spans, INN, 6, 16, "regex:9")) << dump(spans);
    EXPECT_TRUE(has_category(spans, EMAIL));
    // Offsets must still count units of the ill-formed text itself; a conversion that altered its
    // length would shift them.
    for (const auto& s : spans)
        EXPECT_EQ(s.value, text.mid(s.start, s.end - s.start));
    QString site = QStringLiteral("сайт ivanov.ru");
    // Position 5 is directly before the host, so the stray low surrogate touches its first letter.
    // It must neither block the match nor become part of the value.
    site.insert(5, QChar(0xDC01));
    const auto found = find_regex_spans(site);
    // ASSERT, since the next line reads the first element.
    ASSERT_EQ(found.size(), 1u) << dump(found);
    EXPECT_EQ(found[0].value, QStringLiteral("ivanov.ru"));
}

// Backtracking guards: a run that makes one start fail must not hide a
// finding that starts after it.
TEST(Detectors, FindingsAfterFailedRuns)
{
    // In "паспортпаспорт4506 123456" the first label is followed by a second one instead of a
    // number, and the search has to start again at the second. The last row is the opposite case:
    // the host must be reported from its first letter, so a skip may not go past a start that
    // succeeds.
    expect_found({
        { "паспортпаспорт4506 123456", PASSPORT, "4506 123456", "regex:12" },
        { "Паспорта-нет; серия 45 06 № 123456", PASSPORT, "45 06 № 123456", "regex:12" },
        { "паспортный_стол.дело серия 45 06 № 123456", PASSPORT, "45 06 № 123456", "regex:12" },
        { "водительскоеудостоверение ВУ 77 УА 123456", DRIVER, "77 УА 123456", "regex:11" },
        { "a.b-c.d-e_f%g+h ivanov@mail.ru", EMAIL, "ivanov@mail.ru" },
        { "x-http://ivanov.example.com", SITE, "http://ivanov.example.com" },
        { "1-2-www.ivanov-law.example", SITE, "www.ivanov-law.example" },
        { "a-a-a-a.b-b-b.ivanov-law.com", SITE, "a-a-a-a.b-b-b.ivanov-law.com" },
    });
}

namespace {

// Gives exactly `size` UTF-16 units and may cut the last copy: "канала 1 " has nine, so 100,000
// units are 11,111 whole copies and one more letter. The unit must not be empty, or the loop would
// never end.
QString repeated(const QString& unit, qsizetype size)
{
    QString s;
    while (s.size() < size)
        s += unit;
    return s.left(size);
}

} // namespace

// Inputs that drive backtracking patterns into rescanning long runs from every
// position; they must finish (the time is measured by the benchmark).
TEST(Detectors, LongAdversarialInputsFinish)
{
    // Large enough for quadratic work to show: rescanning the rest from each of 100,000 positions
    // comes to billions of steps.
    const qsizetype n = 100'000;
    // The second member is a category that must still be found; an empty one asks just that the
    // search ends with valid spans. Such rows put a real value beside the long run, so giving up
    // early on the run does not pass for success.
    const std::vector<std::pair<QString, QString>> inputs {
        { repeated("1", n), "" },
        { repeated(" ", n), "" },
        { repeated("-", n), "" },
        { repeated("_", n), "" },
        { repeated("А", n), "" },
        { repeated("аА", n), "" },
        { repeated("1-", n), "" },
        { repeated("a-a.", n), "" },
        { repeated("a@", n), "" },
        { "ИНН" + repeated(" ", n), "" },
        { repeated("паспорт1", n), "" },
        { repeated("водительск", n), "" },
        { repeated("ООО «", n), "" },
        { repeated("Московская обл., ", n) + "ул.", "" },
        { repeated("д. 1, ", n), "" },
        { repeated("аА", n) + " Ленина улица", ADDRESS },
        { repeated("1", n) + " улица", ADDRESS },
        { repeated("г. Москва, ул. Ленина, д. 1, ", n), ADDRESS },
        { repeated("полис", n), "" },
        { repeated("свидетельство о ", n), "" },
        { repeated("бланк 77 АВ ", n), "" },
        { "ул. " + repeated("лет ", n), "" },
        { "наб. " + repeated("канала 1 ", n), ADDRESS },
        { repeated("дер. Ивановка, ", n) + "д. 1", ADDRESS },
        { repeated("Ленинский ", n) + "пр-кт", ADDRESS },
        { repeated("8 (3822) ", n), "" },
        { "в квартире № 1 дома № 2 по ул. Лесной " + repeated("в квартире № 1 дома № 2 по ", n), ADDRESS },
        { repeated("д. 1,\n", n), "" },
        { repeated("Кузне-\nцова ", n), "" },
    };
    for (const auto& [text, category] : inputs) {
        // With the flag set the case-number detector goes through these inputs as well.
        const auto spans = find_regex_spans(text, true);
        for (const auto& s : spans)
            ASSERT_TRUE(0 <= s.start && s.start < s.end && s.end <= text.size());
        if (!category.isEmpty()) {
            // Shows the first forty characters, as the whole text would flood the output.
            EXPECT_TRUE(has_category(spans, category)) << text.left(40).toStdString();
        }
    }
}

// Words broken at a line's end are joined, and every joined place maps back
// onto the original.
TEST(Detectors, WordsBrokenAcrossLinesAreJoined)
{
    // A null second member means nothing is to be joined. A hyphen at the line's end is dropped
    // before a small letter and kept before a capital, as in "Иванова-Петрова"; soft hyphens go
    // even inside a line. Without a hyphen the indent decides: "Адрес ......... " is sixteen
    // characters wide and the next line has sixteen spaces, while an indent of two joins nothing.
    const std::pair<const char*, const char*> cases[] = {
        { "Кузне-\nцовой", "Кузнецовой" },
        { "Кузне- \r\n  цовой А.В.", "Кузнецовой А.В." },
        { "Иванова-\nПетрова", "Иванова-Петрова" },
        { "Кузне\u00adцова и Мар\u00ad\nков", "Кузнецова и Марков" },
        { "Садово-Кудрин-\nская, д. 3", "Садово-Кудринская, д. 3" },
        { "истец -\nне явился", nullptr },
        { "1-\n2", nullptr },
        { "конец-\n", nullptr },
        { "слово-\n\n", nullptr },
        // A form's value cut with no hyphen, its next line indented to
        // where the value begins; a word of its own on either side stays.
        { "Адрес ......... с. Лесное, ул. Ф\n                рунзе, д. 5", "Адрес ......... с. Лесное, ул. Фрунзе, д. 5" },
        { "Фамилия ....... П\n                етров", "Фамилия ....... Петров" },
        { "Адрес ......... г. Пск\n                ов, ул. Мира, д. 5", "Адрес ......... г. Псков, ул. Мира, д. 5" },
        { "Адрес ......... с. Лесное, ул. Ф\n  рунзе, д. 5", nullptr },
        { "Примечание:     Документы сданы. К\n                онверт вскрыт", nullptr },
        { "Примечание:     прошу выдать справку. В\n                связи с переездом", nullptr },
    };
    for (const auto& [in, out] : cases) {
        const QString text = QString::fromUtf8(in);
        const auto j = join_broken_words(text);
        // With nothing to join the result is empty, and it must not be dereferenced, so the row
        // ends here.
        if (!out) {
            EXPECT_FALSE(j) << in;
            continue;
        }
        ASSERT_TRUE(j) << in;
        EXPECT_EQ(j->text, QString::fromUtf8(out)) << in;
        // One entry more than the text has characters, so that the end of a range can be mapped
        // too. "Кузне-\nцовой" has 12 units and its joined form 10, which makes 11 entries. ASSERT
        // protects the indexing below.
        ASSERT_EQ(j->at.size(), static_cast<std::size_t>(j->text.size()) + 1);
        // Joining just leaves characters out, so each one kept equals the one at its mapped place.
        // In "Кузнецовой" place 4 maps to 4 and place 5 to 7, past the hyphen and the line break.
        for (qsizetype i = 0; i < j->text.size(); ++i)
            EXPECT_EQ(text.at(j->at[static_cast<std::size_t>(i)]), j->text.at(i)) << in << " " << i;
        // The whole joined text maps back to the whole input: for that example 0 to 10 becomes 0
        // to 12.
        EXPECT_EQ(j->original(0, j->text.size()), std::make_pair(qsizetype(0), text.size())) << in;
        // The way back has to accept the end position as well: 12 gives 10.
        EXPECT_EQ(j->joined(text.size()), j->text.size());
    }
}
