// Documents, requisites and addresses as the whole anonymizer masks them: a
// value is recognised by its slot after a label, its shape or its check
// digits, so every row is a value of its kind written another way (other
// labels' spellings, other states, other units), and every table has rows of
// look-alikes that must stay in clear (role words, courts, months, car
// models, cities, case numbers, dates of events).
#include "anon/anonymizer.h"
#include "anon/detectors.h"
#include "anon_fixture.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace verdolina;
using namespace verdolina::anon;

namespace {

struct Row {
    const char* text;
    std::vector<const char*> hidden; // every letter and digit masked
    std::vector<const char*> clear; // no character masked
};

struct Checked {
    AnonResult result;
    // Whether a replacement covers the character at `i`.
    bool covered(qsizetype i) const
    {
        return std::any_of(result.replacements.begin(), result.replacements.end(),
            [i](const Replacement& r) { return r.start <= i && i < r.end; });
    }
};

// Restoring gives the text back; a person comes back in the dictionary's
// form (its words in their order, a line break inside it as a blank), so
// rows of persons may leave it out.
Checked analyse(const QString& text, bool check_restore = true)
{
    AnonStore store(1);
    Anonymizer anon(store);
    Checked c { anon.analyze(text, { .save = false }) };
    if (check_restore)
        EXPECT_EQ(anon.restore(c.result.text), text) << c.result.text.toStdString();
    return c;
}

void expect_rows(const std::vector<Row>& rows, bool check_restore = true)
{
    for (const Row& row : rows) {
        const QString text = QString::fromUtf8(row.text);
        const Checked c = analyse(text, check_restore);
        const std::string shown = "\n  in:  " + text.toStdString() + "\n  out: " + c.result.text.toStdString();
        for (const char* v : row.hidden) {
            const QString value = QString::fromUtf8(v);
            const qsizetype at = text.indexOf(value);
            ASSERT_GE(at, 0) << v;
            for (qsizetype i = at; i < at + value.size(); ++i)
                if (text.at(i).isLetterOrNumber() && !c.covered(i)) {
                    ADD_FAILURE() << "in clear: «" << v << "»" << shown;
                    break;
                }
        }
        for (const char* v : row.clear) {
            const QString value = QString::fromUtf8(v);
            const qsizetype at = text.indexOf(value);
            ASSERT_GE(at, 0) << v;
            for (qsizetype i = at; i < at + value.size(); ++i)
                if (c.covered(i)) {
                    ADD_FAILURE() << "masked: «" << v << "»" << shown;
                    break;
                }
        }
    }
}

// The one replacement that covers `value` whole, or null.
const Replacement* one_replacement(const Checked& c, const QString& text, const QString& value)
{
    const qsizetype at = text.indexOf(value);
    for (const Replacement& r : c.result.replacements)
        if (r.start <= at && at + value.size() <= r.end)
            return &r;
    return nullptr;
}

} // namespace

// Passports of other states: a series of Latin or Cyrillic capitals, a
// number of letters and digits, or digits after «№», however long the words
// of the citizenship between the label and the number; and a postal address
// abroad written in Latin letters after the words that announce an address.
TEST(DocumentClasses, ForeignPassportsAndAddresses)
{
    expect_rows({
        { "Паспорт гражданина Киргизской Республики AC 1234567 предъявлен.", { "AC 1234567" },
            { "Киргизской Республики" } },
        { "по паспорту гражданки Республики Узбекистан серии FA № 2345671", { "FA № 2345671" }, {} },
        { "иностранный паспорт № K8R2TQ7M1, виза не требуется", { "K8R2TQ7M1" }, {} },
        { "национальный паспорт Республики Таджикистан номер 401234567", { "401234567" }, {} },
        { "Свидетель Ли, проживающий по адресу: Lindenweg 12, 04109 Leipzig, пояснил",
            { "Lindenweg 12, 04109 Leipzig" }, { "пояснил" } },
        { "зарегистрированная по адресу: 221B Baker Street, London NW1 6XE; гражданство Великобритании",
            { "221B Baker Street, London NW1 6XE" }, { "гражданство" } },
        { "Ответчик проживает по адресу: ul. Marszałkowska 84/92 m. 15, 00-514 Warszawa.",
            { "ul. Marszałkowska 84/92 m. 15, 00-514 Warszawa" }, { "Ответчик" } },
        // Look-alikes: the label without a number of a document, an address
        // not written out, a name of software, a passport of a project.
        { "Паспорт гражданина Российской Федерации предъявлен, договор № 12 подписан.", {}, { "договор № 12" } },
        { "Паспорт проекта утверждён приказом от 10 марта 2024 г. № 15-ПР.", {}, { "10 марта 2024", "15-ПР" } },
        { "Истец, проживающий по адресу, указанному в иске, в суд не явился.", {}, { "Истец", "указанному" } },
        { "Суд направил повестку по адресу: Skype не указан.", {}, { "Суд", "Skype" } },
    });
}

// Numbers of vehicle passports, work patents, medical insurance policies and
// notarial blanks after their labels (with or without «№» or a colon), the
// notarial blank and the SNILS also by their shape alone.
TEST(DocumentClasses, DocumentNumbersByLabelAndShape)
{
    expect_rows({
        { "паспорт транспортного средства: 16 ОК 123456, выдан таможней", { "16 ОК 123456" }, {} },
        { "ПТС 78 УО 654321 на автомобиль Toyota Camry", { "78 УО 654321" }, { "Toyota Camry" } },
        { "Паспорта транспортных средств серии 25 ТН № 765432 переданы", { "25 ТН № 765432" }, {} },
        { "патент серии 50 № 2512345678 выдан ГУ МВД", { "50 № 2512345678" }, {} },
        { "имеет патент на работу 77 1909876543 от 01.02.2024", { "77 1909876543" }, { "01.02.2024" } },
        { "полис ОМС 7750 2409 1234 5678 выдан страховой компанией", { "7750 2409 1234 5678" }, {} },
        { "Полис обязательного медицинского страхования № 5456789012345678", { "5456789012345678" }, {} },
        { "Доверенность от 12.03.2024 № 50 АБ 1234567 удостоверена нотариусом.", { "50 АБ 1234567" },
            { "12.03.2024" } },
        { "Нотариус подпись\n77 АГ 4567890\n", { "77 АГ 4567890" }, {} },
        { "страховой номер индивидуального лицевого счёта 12345678964", { "12345678964" }, {} },
        { "СНИЛС: 00100199965", { "00100199965" }, {} },
        // Look-alikes: a wrong check digit, a case and УИД number, a patent
        // for an invention, an amount, a month, a car, a city.
        { "Номер 12345678965 в реестре не значится.", {}, { "12345678965" } },
        { "Дело № 2-1234/2024, УИД 77RS0001-02-2024-001234-56, рассмотрено Судом в марте.", {},
            { "2-1234/2024", "77RS0001-02-2024-001234-56", "Судом", "марте" } },
        { "Патент на изобретение № 27123456 принадлежит Ответчику.", {}, { "27123456", "Ответчику" } },
        { "Истец уплатил 12 345 678 рублей за Lada Vesta в г. Казани 15 мая 2023 г.", {},
            { "Истец", "12 345 678", "Lada Vesta", "Казани", "15 мая 2023" } },
    });
}

// Units of villages, garden plots and buildings, a street type written
// first at a sentence's start, a settlement without streets, and a garden
// partnership that is part of the address of a plot.
TEST(DocumentClasses, AddressUnits)
{
    expect_rows({
        { "Московская обл., Раменский р-н, СНТ «Ромашка-2», уч. 112, принадлежит истцу.",
            { "Московская обл., Раменский р-н, СНТ «Ромашка-2», уч. 112" }, { "истцу" } },
        { "земельный участок по адресу: ДНТ «Лесная поляна», участок № 45", { "ДНТ «Лесная поляна», участок № 45" },
            {} },
        { "г. Москва, пос. Сосенское, вл. 15, стр. 2", { "г. Москва, пос. Сосенское, вл. 15, стр. 2" }, {} },
        { "дер. Горки, владение 7", { "дер. Горки, владение 7" }, {} },
        { "г. Казань, ул. Баумана, зд. 14, помещ. 3Н", { "г. Казань, ул. Баумана, зд. 14, помещ. 3Н" }, {} },
        { "Вход: г. Тула, ул. Советская, здание 8, пом. IV", { "г. Тула, ул. Советская, здание 8, пом. IV" }, {} },
        { "Шоссе Космонавтов, дом 4, квартира 9 — место жительства.", { "Шоссе Космонавтов, дом 4, квартира 9" }, {} },
        { "Проспект Победы, д. 12, кв. 3", { "Проспект Победы, д. 12, кв. 3" }, {} },
        { "Ответчик живёт: пос. Новый, д. 3, кв. 14.", { "пос. Новый, д. 3, кв. 14" }, { "Ответчик" } },
        // Look-alikes: an area, a street word opening a sentence, a plot
        // without a place, a bank acting as such (its city and a date of a
        // loan «выдан» after it, no passport before).
        { "Улица была пуста. Площадь квартиры 54 кв. м.", {}, { "Улица была пуста", "Площадь квартиры 54" } },
        { "земельный участок площадью 600 кв. м передан в мае", {}, { "участок площадью 600", "мае" } },
        { "Проспект эмиссии утверждён Судом 3 апреля.", {}, { "Проспект эмиссии", "Судом", "3 апреля" } },
        { "Банк получателя: Банк ВТБ (ПАО), г. Москва, БИК 044525187, выдан кредит 01.02.2023", {},
            { "Банк ВТБ (ПАО)", "г. Москва", "01.02.2023" } },
    });
    // The partnership is filed with its plot as one address, not as an organisation.
    const QString text = QString::fromUtf8("Участок: СНТ «Ромашка-2», уч. 112.");
    const Checked c = analyse(text);
    const Replacement* r = one_replacement(c, text, QString::fromUtf8("СНТ «Ромашка-2», уч. 112"));
    ASSERT_NE(r, nullptr) << c.result.text.toStdString();
    EXPECT_EQ(r->category, ADDRESS);
    // Acting as a party it stays an organisation.
    const QString party = QString::fromUtf8("СНТ «Ромашка-2» обратилось в суд.");
    const Checked p = analyse(party);
    const Replacement* o = one_replacement(p, party, QString::fromUtf8("СНТ «Ромашка-2»"));
    ASSERT_NE(o, nullptr) << p.result.text.toStdString();
    EXPECT_EQ(o->category, ORG);
}

// The issuing office, the date of issue and the division code after a
// passport's number are its requisites, in either order of office and date.
TEST(DocumentClasses, PassportIssuingRequisites)
{
    expect_rows({
        { "паспорт 45 12 345678, выдан ОВД района Марьино г. Москвы 14.03.2011, код подразделения 772-031",
            { "45 12 345678", "ОВД района Марьино г. Москвы 14.03.2011", "772-031" }, {} },
        { "паспорт серии 40 05 № 123456 выдан 02.09.2005 ТП № 12 отдела УФМС России по Санкт-Петербургу и "
          "Ленинградской обл. в Приморском р-не, код подразделения 780-012",
            { "40 05 № 123456",
                "02.09.2005 ТП № 12 отдела УФМС России по Санкт-Петербургу и Ленинградской обл. в "
                "Приморском р-не",
                "780-012" },
            {} },
        { "паспорт: 4510 987654, дата выдачи: 21.06.2010, выдан ГУ МВД России по г. Москве. Истец явился.",
            { "4510 987654", "21.06.2010", "ГУ МВД России по г. Москве" }, { "Истец явился" } },
        { "паспорт гражданина Республики Казахстан N 12345678 выдан МВД РК 15 мая 2019 г.; проживает в г. Омске",
            { "12345678", "МВД РК 15 мая 2019" }, { "проживает", "Омске" } },
        { "Паспорт серия 4509 № 123456, выданный 10 октября 2010 г. ОВД «Тверской» г. Москвы, предъявлен.",
            { "4509 № 123456", "10 октября 2010 г. ОВД «Тверской» г. Москвы" }, { "предъявлен" } },
        // The passport's number masked, the dates of events around it in clear.
        { "Паспорт 45 12 345678 предъявлен. 14.03.2011 Истец обратился в суд, решение выдано 20.04.2011.",
            { "45 12 345678" }, { "14.03.2011", "Истец", "20.04.2011" } },
    });
}

// The requisites go on across the line breaks of wrapped text, with the date
// first, alone on the next line or labelled, after other forms of the verb
// and after the offices of other states; they end at the division code, the
// registration or residence that follows, a semicolon, a blank line or the
// next sentence.
TEST(DocumentClasses, PassportRequisitesAcrossLines)
{
    expect_rows({
        { "паспорт 38 14 123456 выдан Отделом УФМС России по Курской области в\nЛенинском районе г. Курска "
          "11.03.2014, код подразделения 460-003",
            { "38 14 123456", "Отделом УФМС России по Курской области в\nЛенинском районе г. Курска 11.03.2014",
                "460-003" },
            {} },
        { "паспорт 57 20 654321, выдан ГУ МВД России\nпо Пермскому краю 02.02.2020\nИстец просит суд",
            { "57 20 654321", "ГУ МВД России\nпо Пермскому краю 02.02.2020" }, { "Истец просит суд" } },
        { "паспорт 38 12 765432 выдан 12.01.2012 Отделом УФМС России\nпо Курской области; проживает в г. Курске",
            { "38 12 765432", "12.01.2012 Отделом УФМС России\nпо Курской области" }, { "проживает", "Курске" } },
        { "паспорт 45 19 112233 выдан\n15.09.2019 зарегистрирован по месту жительства",
            { "45 19 112233", "15.09.2019" }, { "зарегистрирован" } },
        { "с паспортом 45 03 998877, выданным ОВД Тверского района г. Москвы 01.04.2003, проживающим в г. Твери",
            { "45 03 998877", "ОВД Тверского района г. Москвы 01.04.2003" }, { "проживающим", "Твери" } },
        { "паспорт: 4511 223344, дата выдачи: 10.10.2011, кем выдан: Отделением УФМС России по Тульской области "
          "в Заречном районе, место жительства: г. Тула",
            { "4511 223344", "10.10.2011", "Отделением УФМС России по Тульской области в Заречном районе" },
            { "место жительства" } },
        { "предъявил паспорт\n46 08 334455 выдан ТП УФМС России 03.03.2008",
            { "46 08 334455", "ТП УФМС России 03.03.2008" }, {} },
        { "паспорт гражданина Латвийской Республики LV 4471234, выдан PMLP 04.05.2021; виза",
            { "LV 4471234", "PMLP 04.05.2021" }, { "виза" } },
        { "паспорт гражданина Республики Сербии 012345678 выдан SRS 211011 17.08.2021. Свидетель пояснил",
            { "012345678", "SRS 211011 17.08.2021" }, { "Свидетель пояснил" } },
        { "паспорт 45 11 556677\nдата выдачи: 10.10.2011\nкем выдан: ОВД Заречного района г. Тулы\nАдрес: г. Тула",
            { "556677", "10.10.2011", "ОВД Заречного района г. Тулы" }, { "Адрес" } },
        { "паспорт 45 12 345678 выдан ОВД района Марьино г. Москвы\nИстец просит суд", { "ОВД района Марьино" },
            { "Истец просит суд" } },
        // A blank line ends the requisites.
        { "паспорт 45 12 345678 выдан ОВД района Марьино\n\nСуд установил", { "ОВД района Марьино" },
            { "Суд установил" } },
    });
}

// Numbers of the documents of migrants, drivers, patients and of civil
// status, each by its label and by its number's own shape, with or without
// «№», «серия» or a colon.
TEST(DocumentClasses, DocumentNumbersOfMigrantsDriversPatients)
{
    expect_rows({
        { "миграционная карта: серия 4620 № 1187345, дата въезда 01.02.2024", { "4620 № 1187345" }, { "01.02.2024" } },
        { "сведения миграционной карты № 4619 0012345 проверены", { "4619 0012345" }, { "проверены" } },
        { "водительское удостоверение AA 0917352 выдано в Республике Казахстан", { "AA 0917352" }, {} },
        { "ВУ 99 12 345678 категории B", { "99 12 345678" }, {} },
        { "национальное водительское удостоверение № KG1234567 предъявлено", { "KG1234567" }, {} },
        { "листок нетрудоспособности № 910263548173 закрыт 12.05.2024", { "910263548173" }, { "12.05.2024" } },
        { "ЭЛН №910263548174 выдан поликлиникой", { "910263548174" }, {} },
        { "из медицинской карты стационарного больного № 4817/25 следует", { "4817/25" }, { "следует" } },
        { "амбулаторная карта № 123456 заведена", { "123456" }, {} },
        { "вид на жительство 82 № 1234567 выдан ГУВМ", { "82 № 1234567" }, {} },
        { "разрешение на временное проживание (РВП) серии 7719 № 0012345", { "7719 № 0012345" }, {} },
        { "свидетельство о рождении III-МЮ № 512345 выдано отделом ЗАГС", { "III-МЮ № 512345" }, {} },
        // Look-alikes: a card of a bank's terms, a number of a case after a
        // record, a category of a licence, a date of leave.
        { "медицинская карта запрошена 15.03.2024 по делу № 2-1234/2024", {}, { "15.03.2024", "2-1234/2024" } },
        { "водительское удостоверение категории B изъято 01.06.2023", {}, { "категории B", "01.06.2023" } },
        { "листок нетрудоспособности открыт с 01.02.2024 по 14.02.2024", {}, { "01.02.2024", "14.02.2024" } },
    });
}

// The units of a municipal division between the region and the settlement,
// villages with partnerships, plots, possessions and buildings, addresses
// across a line break and written backwards: each one address from its
// region or postcode to its last unit.
TEST(DocumentClasses, AddressUnitsOfMunicipalDivisions)
{
    const std::vector<const char*> whole {
        "Московская обл., г.о. Подольск, д. Борисовка, ул. Лесная, д. 7",
        "Московская обл., Раменский г.о., д. Кузяево, СНТ «Ветеран-3», зд. 1",
        "Московская область, городской округ Химки, мкр. Сходня, ул. Мичурина, д. 19",
        "Ленинградская обл., Всеволожский м.р-н, г.п. Кузьмоловский, ул. Рядового Леонида Иванова, д. 5",
        "Пермский край, Пермский муниципальный округ, д. Кондратово, ул. Камская, д. 2",
        "г. Москва, вн. тер. г. муниципальный округ Хорошёво-Мнёвники, ул. Народного Ополчения, д. 39, кв. 12",
        "Тверская обл., Калининский р-н, с.п. Бурашевское, д. Бурашево, ул. Новая, вл. 9",
        "Курская обл., р.п. Хомутовка, ул. Калинина, вл. 15, стр. 2",
        "д. Кузяево, СНТ «Ветеран-3», уч. 47",
        "143005, Московская обл., г. Одинцово,\nул. Маршала Жукова, д. 28, кв. 4",
    };
    for (const char* w : whole) {
        const QString value = QString::fromUtf8(w);
        const QString text = QStringLiteral("проживает по адресу: ") + value + QStringLiteral("; иных сведений нет");
        const Checked c = analyse(text);
        const Replacement* r = one_replacement(c, text, value);
        EXPECT_TRUE(r != nullptr && r->category == ADDRESS) << w << "\n  out: " << c.result.text.toStdString();
    }
    expect_rows({
        { "проживал в доме № 12А по проспекту Мира, кв. 7, с матерью", { "доме № 12А по проспекту Мира, кв. 7" },
            { "матерью" } },
        { "находился в доме 5 на улице Ленина весь вечер", { "доме 5 на улице Ленина" }, { "весь вечер" } },
        // Look-alikes: areas are no addresses, nor a district's name alone.
        { "площадь наложения составляет 41 кв. м, что подтверждено", {}, { "площадь наложения составляет 41" } },
        { "квартира площадью 48,6 кв. м принадлежит истцу", {}, { "площадью 48,6" } },
        { "Раменский городской округ принял постановление", {}, { "принял постановление" } },
    });
}

// A bank acting as a bank (holding an account, issuing a card, carrying a
// transfer) and a state institution of health care, education or social
// care are no parties and stay in clear, as courts do; a bank or company
// that is a party stays masked.
TEST(DocumentClasses, BanksAndInstitutionsActingAsSuch)
{
    expect_rows({
        { "Денежные средства перечислены на счёт, открытый в ПАО «Сбербанк».", {}, { "ПАО «Сбербанк»" } },
        { "р/с 40817810099910004312 в АО «Альфа-Банк», БИК 044525593", { "40817810099910004312" },
            { "АО «Альфа-Банк»" } },
        { "Банк получателя: АО «Тинькофф Банк»", {}, { "АО «Тинькофф Банк»" } },
        { "карта, выпущенная АО «Газпромбанк», заблокирована", {}, { "АО «Газпромбанк»" } },
        { "перевод через ПАО «Совкомбанк» выполнен 01.02.2024", {}, { "ПАО «Совкомбанк»" } },
        { "Истец находился на лечении в ГБУЗ «Городская клиническая больница № 15 ДЗМ»", {},
            { "ГБУЗ «Городская клиническая больница № 15 ДЗМ»" } },
        { "Ребёнок посещает МАДОУ «Детский сад № 7» и МБОУ «СОШ № 12»", {},
            { "МАДОУ «Детский сад № 7»", "МБОУ «СОШ № 12»" } },
        { "справка выдана ГАУЗ «Брянская ЦРБ»", {}, { "ГАУЗ «Брянская ЦРБ»" } },
        { "Плательщик\nСИБИРСКИЙ БАНК ПАО «СБЕРБАНК» Г. НОВОСИБИРСК   БИК 045004641", {}, { "ПАО «СБЕРБАНК»" } },
        // Parties stay masked, whatever kind of body they are.
        { "Истец: ПАО «Сбербанк», ответчик: Иванов И.И.", { "ПАО «Сбербанк»" }, {} },
        { "Ответчик: АО «Альфа-Банк»", { "АО «Альфа-Банк»" }, {} },
        { "между ООО «Ромашка» и АО «Тинькофф Банк» заключён договор", { "ООО «Ромашка»", "АО «Тинькофф Банк»" }, {} },
        { "ПАО «Совкомбанк», именуемое в дальнейшем «Кредитор»", { "ПАО «Совкомбанк»" }, {} },
        // A party's bank stays masked where it acts as a bank too.
        { "Истец: ПАО «Сбербанк», адрес в иске. Сумма зачислена на счёт, открытый в ПАО «Сбербанк».",
            { "ПАО «Сбербанк»", "Сбербанк»." }, {} },
        // Not a bank nor an institution: a company after «в» stays masked.
        { "работал в ООО «Вектор» с 2019 года", { "ООО «Вектор»" }, {} },
    });
}

// A line break inside a value is a space: text layers wrap lines anywhere,
// after any unit of an address, between the parts of a name or a phone. The
// next line's own words stay in clear, and a line that plainly begins
// something else (a label, a list item, a heading) ends the value.
TEST(DocumentClasses, ValuesBrokenByALine)
{
    expect_rows({
        { "Кому: Соколову Д.А., Московская обл., г. Химки, ул.\nЛенина, д. 7, кв. 3",
            { "Соколову Д.А.", "Московская обл., г. Химки, ул.\nЛенина, д. 7, кв. 3" }, { "Кому" } },
        { "проживает: г. Химки, ул. Ленина, д.\n7, кв. 3. Истец просит суд", { "г. Химки, ул. Ленина, д.\n7, кв. 3" },
            { "Истец просит суд" } },
        { "по адресу: г. Тверь, пр-т\nЧайковского, д. 19, кв. 44, о чём",
            { "г. Тверь, пр-т\nЧайковского, д. 19, кв. 44" }, { "о чём" } },
        { "адрес: г. Казань, ул. Профсоюзная, д. 17, корп.\n2, кв. 42",
            { "г. Казань, ул. Профсоюзная, д. 17, корп.\n2, кв. 42" }, {} },
        { "адрес: г. Пермь, ул. Ленина, д. 5, стр.\n3, офис 12", { "г. Пермь, ул. Ленина, д. 5, стр.\n3, офис 12" },
            {} },
        { "проживающий: г. Москва, пер.\nСивцев Вражек, д. 3, кв. 8", { "г. Москва, пер.\nСивцев Вражек, д. 3, кв. 8" },
            {} },
        { "зарегистрирован: Московская обл., г. Балашиха, ш.\nЭнтузиастов, д. 11, кв. 70",
            { "Московская обл., г. Балашиха, ш.\nЭнтузиастов, д. 11, кв. 70" }, {} },
        { "адрес: г. Самара, ул. Мичурина, д. 15, кв.\n117, тел. нет", { "г. Самара, ул. Мичурина, д. 15, кв.\n117" },
            {} },
        { "проживает: Тульская обл.\nг. Алексин, ул. Мира, д. 4", { "Тульская обл.\nг. Алексин, ул. Мира, д. 4" }, {} },
        { "проживает: Ленинградская обл., Всеволожский р-н\nпос. Токсово, ул. Дачная, д. 2",
            { "Ленинградская обл., Всеволожский р-н\nпос. Токсово, ул. Дачная, д. 2" }, {} },
        { "проживает: Ярославская обл., г.\nРыбинск, ул. Мира, д. 4, кв. 1",
            { "Ярославская обл., г.\nРыбинск, ул. Мира, д. 4, кв. 1" }, {} },
        { "проживает: Ленинградская обл., пос.\nТоксово, ул. Дачная, д. 2",
            { "Ленинградская обл., пос.\nТоксово, ул. Дачная, д. 2" }, {} },
        { "проживает: Ленинградская обл., Всеволожский р-н,\nпос. Токсово, ул. Дачная, д. 2",
            { "Ленинградская обл., Всеволожский р-н,\nпос. Токсово, ул. Дачная, д. 2" }, {} },
        { "тел. 8 (916)\n555-12-34, эл. почта нет", { "8 (916)\n555-12-34" }, {} },
        { "р/с\n40817810099910004312 в банке", { "40817810099910004312" }, { "в банке" } },
        // The next line begins something else: its words stay.
        { "г. Химки, ул. Ленина, д. 7\nИстец: Петров", { "г. Химки, ул. Ленина, д. 7" }, { "Истец" } },
        { "г. Химки, ул. Ленина\n1. Предмет договора", { "г. Химки, ул. Ленина" }, { "Предмет договора" } },
        { "г. Химки, ул. Ленина\nРЕШЕНИЕ\nСуд установил", { "г. Химки, ул. Ленина" }, { "РЕШЕНИЕ", "Суд установил" } },
        { "г. Химки, ул. Ленина, д. 7\n\nОбстоятельства дела", { "г. Химки, ул. Ленина, д. 7" },
            { "Обстоятельства дела" } },
    });
    // Persons, restored in the dictionary's form.
    expect_rows(
        {
            { "Ответчик: Петрову Олегу\nИльичу направить копию", { "Петрову Олегу\nИльичу" }, { "направить копию" } },
            { "представитель Кузнецова\nМ.В. пояснила суду", { "Кузнецова\nМ.В." }, { "пояснила суду" } },
            { "взыскать с ответчика Гусева\nА.П. сумму долга", { "Гусева\nА.П." }, { "сумму долга" } },
            { "в присутствии понятых И.К.\nСтрельцовой и других", { "И.К.\nСтрельцовой" }, { "и других" } },
            { "Истец Смирнов Андрей\nВикторович обратился в суд", { "Смирнов Андрей\nВикторович" },
                { "обратился в суд" } },
            // A list of persons one a line is no person broken between lines.
            { "Присутствовали: Шелестов А.А.\nКрутояров Б.Б.\nи другие", { "Шелестов А.А.", "Крутояров Б.Б." },
                { "и другие" } },
        },
        false);
}

// A phone number broken by a wrapped line right after a hyphen between its
// groups, in a table cell, a contact clause or under a signature, in every
// form of number; a landline's area code in brackets with no trunk prefix,
// in requisites, a warrant or after a phone word. Amounts, dates, case and
// article numbers, pages and ranges broken after a hyphen stay in clear.
TEST(DocumentClasses, PhonesAcrossLinesAndLandlines)
{
    expect_rows({
        { "| Иванов И.И. | 8 (916) 555-\n12-34 | водитель |", { "8 (916) 555-\n12-34" }, { "водитель" } },
        { "Контактный телефон Заказчика: +7 912 345-67-\n89, e-mail нет.", { "+7 912 345-67-\n89" }, { "e-mail нет" } },
        { "Тел.: 8 912 345- \n  67-89\nПодпись ______", { "8 912 345- \n  67-89" }, { "Подпись" } },
        { "тел. 45-\n67-89, доб. 12", { "45-\n67-89" }, { "доб. 12" } },
        { "+44 20 7946-\n0958 — офис в Лондоне", { "+44 20 7946-\n0958" }, { "офис в Лондоне" } },
        { "ООО «Ромашка», ИНН 7701234567, тел. (3822) 41-17-05, e-mail нет", { "(3822) 41-17-05" }, { "e-mail нет" } },
        { "Адрес: г. Москва, ул. Тверская, д. 1\n(495) 123-45-67\nБИК 044525225", { "(495) 123-45-67" }, {} },
        { "Адвокатский кабинет Петрова П.П., (8442) 12-34-56, ордер № 15 от 01.02.2024", { "(8442) 12-34-56" },
            { "ордер № 15 от 01.02.2024" } },
        { "телефон (34922) 5-12-34 (приёмная)", { "(34922) 5-12-34" }, { "приёмная" } },
        { "моб. (916)555-12-34", { "(916)555-12-34" }, {} },
        // Look-alikes.
        { "Взыскать 123-45-67 (семь) руб. по делу № 2-123/2024", {}, { "123-45-67", "2-123/2024" } },
        { "в редакции (2019) 12-05-20 года, статьи 395, 809-811 ГК РФ (л.д. 45-67, 112-115)", {},
            { "(2019) 12-05-20", "809-811", "45-67, 112-115" } },
        { "штраф (495 000 руб.) оплачен, сумма долга 8 500 000 руб. 45 коп.", {}, { "495 000", "8 500 000 руб. 45" } },
        { "Период 2019-\n2020 гг., стр. 12-\n15 протокола", {}, { "2019-\n2020", "12-\n15" } },
    });
}

// An organisation is one value from its legal form, written in full in any
// case or abbreviated, to its closing quote: with an inner quoted name
// after a descriptor (the two closing quotes written as one or as two,
// guillemets or straight quotes), with a line wrapped inside the quotes or
// inside the form. A short Latin name in quotes is a firm as the sender of
// a message. The words after it and the look-alikes stay in clear.
TEST(DocumentClasses, OrganisationsWholeFromTheirForm)
{
    const std::vector<std::pair<const char*, const char*>> whole {
        { "Истец: ООО «Коллекторское агентство «Альфа»», адрес в иске.", "ООО «Коллекторское агентство «Альфа»»" },
        { "Взыскатель НАО «ПКО «Первое клиентское бюро»» обратился в суд.", "НАО «ПКО «Первое клиентское бюро»»" },
        { "денежные средства получило ООО «Юридическая фирма «Корнилов и партнёры»\nПолучатель",
            "ООО «Юридическая фирма «Корнилов и партнёры»" },
        { "Кредитор: ООО \"Коллекторское агентство \"Альфа\"\" заявил требование",
            "ООО \"Коллекторское агентство \"Альфа\"\"" },
        { "Непубличное акционерное общество «Профессиональная коллекторская организация «Первое клиентское бюро»» "
          "(далее — Цессионарий)",
            "Непубличное акционерное общество «Профессиональная коллекторская организация «Первое клиентское бюро»»" },
        { "договор с Обществом с ограниченной ответственностью «Вектор» расторгнут",
            "Обществом с ограниченной ответственностью «Вектор»" },
        { "представитель Акционерного общества «Гамма» пояснил", "Акционерного общества «Гамма»" },
        { "претензия Публичному акционерному обществу «Восток» направлена",
            "Публичному акционерному обществу «Восток»" },
        { "Автономной некоммерческой организацией «Центр» подано заявление",
            "Автономной некоммерческой организацией «Центр»" },
        { "с Обществом с ограниченной ответственностью «Управляющая компания «Жилсервис»» заключён договор",
            "Обществом с ограниченной ответственностью «Управляющая компания «Жилсервис»»" },
        { "Ответчик ООО «Строительная\nкомпания Вектор» не явился.", "ООО «Строительная\nкомпания Вектор»" },
        { "Ответчик: Общество с ограниченной ответственностью «Торговый\nдом «Весна»», ИНН 7701234567",
            "Общество с ограниченной ответственностью «Торговый\nдом «Весна»»" },
        { "Общество с ограниченной\nответственностью «Вектор» заявило",
            "Общество с ограниченной\nответственностью «Вектор»" },
        { "SMS с номера \"Dolg-Stop\" поступило 12.03.2024", "\"Dolg-Stop\"" },
        { "отправитель «FinCollect»: погасите долг", "«FinCollect»" },
        { "сообщение от имени \"Dolg-Stop\" о долге", "\"Dolg-Stop\"" },
    };
    for (const auto& [row, org] : whole) {
        const QString text = QString::fromUtf8(row);
        const QString value = QString::fromUtf8(org);
        const Checked c = analyse(text);
        const Replacement* r = one_replacement(c, text, value);
        EXPECT_TRUE(r != nullptr && r->category == ORG && r->start == text.indexOf(value))
            << row << "\n  out: " << c.result.text.toStdString();
        // What follows the organisation stays as written.
        const qsizetype after = text.indexOf(value) + value.size();
        if (r)
            EXPECT_EQ(c.result.text.mid(r->out_end, 6), text.mid(after, 6)) << row;
    }
    expect_rows({
        { "ООО \"Альфа\" и ООО \"Бета\" заключили договор", { "ООО \"Альфа\"", "ООО \"Бета\"" },
            { " и ", "заключили договор" } },
        { "ООО \"Агентство \"Альфа\" и ООО \"Бета\" заключили", { "ООО \"Агентство \"Альфа\"", "ООО \"Бета\"" },
            { " и " } },
        // A quote left open does not run over a label on the next line.
        { "ООО «Вектор\nИстец: не согласен»", {}, { "Истец: не согласен" } },
        { "от имени и по поручению доверителя; с номера 900 пришло SMS; отправитель «Почта России» доставил", {},
            { "от имени и по поручению", "900", "«Почта России»" } },
        { "Общество с ограниченной ответственностью обязано уплатить", {}, { "обязано уплатить" } },
    });
}

