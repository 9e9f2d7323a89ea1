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

Checked analyse(const QString& text)
{
    AnonStore store(1);
    Anonymizer anon(store);
    Checked c { anon.analyze(text, { .save = false }) };
    EXPECT_EQ(anon.restore(c.result.text), text) << c.result.text.toStdString();
    return c;
}

void expect_rows(const std::vector<Row>& rows)
{
    for (const Row& row : rows) {
        const QString text = QString::fromUtf8(row.text);
        const Checked c = analyse(text);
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

namespace {

// Each value of `values` covered whole by one replacement of `category`.
void expect_filed(const char* utf8, const QString& category, std::vector<const char*> values)
{
    const QString text = QString::fromUtf8(utf8);
    const Checked c = analyse(text);
    for (const char* v : values) {
        const Replacement* r = one_replacement(c, text, QString::fromUtf8(v));
        EXPECT_TRUE(r != nullptr && r->category == category)
            << v << " as " << category.toStdString() << "\n  out: " << c.result.text.toStdString();
    }
}

} // namespace

// A number after «паспорт» is a passport's only in the same sentence and
// only for a person's passport: the passport of a thing (a technical,
// cadastral or veterinary one, of a product, a building, a project) and the
// number of another paper named between them stay in clear.
TEST(DocumentClasses, PassportNumbersOnlyInIdentityContexts)
{
    expect_rows({
        { "паспорт гр. РФ 4512 345678 предъявлен", { "4512 345678" }, { "предъявлен" } },
        { "по паспорту иностр. гражданина AB 1234567 въехал", { "AB 1234567" }, { "въехал" } },
        { "Паспорт гражданина Киргизской Республики AC 1234567 предъявлен.", { "AC 1234567" }, { "предъявлен" } },
        { "паспорт серия 45 12, номер 345678, предъявлен", { "45 12, номер 345678" }, { "предъявлен" } },
        // Look-alikes: another sentence or another paper between, things' passports.
        { "Паспорт не предъявлен. Договор № 1234567 от 01.02.2023 подписан.", {},
            { "Паспорт не предъявлен. Договор № 1234567 от 01.02.2023 подписан." } },
        { "Паспорт не предъявлен, договор № 7654321 подписан.", {}, { "договор № 7654321 подписан." } },
        { "Технический паспорт БТИ, инвентарный номер 45123456, выдан", {}, { "инвентарный номер 45123456, выдан" } },
        { "Согласно паспорту изделия, заводской номер 12345678, прибор исправен", {},
            { "заводской номер 12345678, прибор исправен" } },
        { "Кадастровый паспорт помещения № 77123456 приложен", {}, { "№ 77123456 приложен" } },
        { "ветеринарный паспорт № 1234567 выдан на собаку", {}, { "№ 1234567 выдан на собаку" } },
        { "Паспорт безопасности объекта № 12345678 утверждён", {}, { "№ 12345678 утверждён" } },
    });
}

// A patent for an invention, a utility model or a design is the subject of
// a dispute and stays in clear however its words stand around the number; a
// migrant's work patent stays masked.
TEST(DocumentClasses, PatentsForInventionsStayInClear)
{
    expect_rows({
        { "нарушены права патента Российской Федерации на изобретение № 2701234 истца", {}, { "№ 2701234 истца" } },
        { "Изобретение защищено патентом РФ № 2701234 с 2019 года.", {}, { "№ 2701234 с 2019 года" } },
        { "евразийский патент № 012345 выдан ЕАПВ", {}, { "№ 012345 выдан" } },
        { "по патенту № 2701234 на изобретение «Способ очистки»", {}, { "№ 2701234 на изобретение" } },
        { "патент на полезную модель № 201234 действует", {}, { "№ 201234 действует" } },
        { "патент Российской Федерации на промышленный образец № 123456", {}, { "№ 123456" } },
        { "трудовой патент серии 77 № 1909876543 выдан УВМ", { "77 № 1909876543" }, { "выдан УВМ" } },
        { "имеет патент на работу 77 1909876543 от 01.02.2024", { "77 1909876543" }, { "01.02.2024" } },
        { "патент серии 50 № 2512345678 продлён", { "50 № 2512345678" }, { "продлён" } },
    });
}

// A notarial blank by its shape alone, but not the number of a contract, an
// invoice or an order written in the same shape after «№».
TEST(DocumentClasses, NotarialBlanksAndOrdinaryNumbers)
{
    expect_rows({
        { "Доверенность от 12.03.2024 № 50 АБ 1234567 удостоверена нотариусом.", { "50 АБ 1234567" },
            { "удостоверена нотариусом" } },
        { "Нотариус подпись\n77 АГ 4567890\nзарегистрировано", { "77 АГ 4567890" }, { "зарегистрировано" } },
        { "Договор № 21 ПК 1234567 подписан сторонами", {}, { "Договор № 21 ПК 1234567 подписан сторонами" } },
        { "по договору от 01.02.2023 № 21 ПК 1234567 оплачено", {}, { "№ 21 ПК 1234567 оплачено" } },
        { "Счёт № 12 АБ 1234567 оплачен.", {}, { "№ 12 АБ 1234567 оплачен" } },
        { "приказом № 05 ЛС 1234567 уволен", {}, { "№ 05 ЛС 1234567 уволен" } },
        { "заказ № 33 ТД 7654321 доставлен", {}, { "№ 33 ТД 7654321 доставлен" } },
    });
}

// A civil-registry series of Roman numerals after «серия» goes with its
// number as one value.
TEST(DocumentClasses, CivilRegistrySeriesWhole)
{
    const std::pair<const char*, const char*> cases[] = {
        { "свидетельство о рождении серия III-ЖД № 512345 выдано", "III-ЖД № 512345" },
        { "свидетельство о браке серии I-МЮ № 123456 выдано", "I-МЮ № 123456" },
        { "свидетельство о смерти серия IV-АК №654321 выдано", "IV-АК №654321" },
        { "повторное свидетельство, серия II-ВГ № 765432, выдано", "II-ВГ № 765432" },
    };
    for (const auto& [text, value] : cases) {
        expect_filed(text, MANUAL, { value });
        expect_rows({ { text, {}, { "выдано" } } });
    }
}

// An advocate's certificate and the number in a region's register of
// advocates are a person's identifiers; a warrant's number and a register
// number with no advocate beside it are not.
TEST(DocumentClasses, AdvocatesIdentifiers)
{
    expect_filed("адвокат Шпак И.Д. (регистрационный номер 63/2107 в реестре адвокатов Самарской области)", MANUAL,
        { "63/2107" });
    expect_filed("удостоверение адвоката № 3091 выдано Управлением Минюста", MANUAL, { "3091" });
    expect_filed("адвокатское удостоверение № 12345 от 01.02.2010", MANUAL, { "12345" });
    expect_filed("удостоверение адвоката, выданное 01.02.2010, № 4455", MANUAL, { "4455" });
    expect_filed("Адвокат Петров П.П., рег. № 77/12345 в реестре адвокатов г. Москвы, удостоверение № 1234", MANUAL,
        { "77/12345", "1234" });
    expect_filed("регистрационный номер в реестре адвокатов Московской области 50/4321", MANUAL, { "50/4321" });
    expect_rows({
        { "Адвокат действует на основании ордера № 312 от 20.02.2024", {}, { "№ 312 от 20.02.2024" } },
        { "Адвокат предъявил удостоверение и ордер № 15 от 20.02.2024", {}, { "№ 15 от 20.02.2024" } },
        { "Договору присвоен регистрационный номер 77/45 от 01.02.2023", {}, { "77/45 от 01.02.2023" } },
        { "адвокат Шпак И.Д. (регистрационный номер 63/2107 в реестре адвокатов Самарской области)", { "63/2107" },
            { "в реестре адвокатов Самарской области" } },
    });
}

// Eleven bare digits are a SNILS only where the text says so: a SNILS label,
// a person's other requisites before them, the column of a table under
// «СНИЛС»; an amount, a code of a territory, an order's number and a phone
// whose check number holds by chance are none (the phone is a phone).
TEST(DocumentClasses, SnilsElevenDigitsNeedTheirContext)
{
    expect_filed("страховой номер индивидуального лицевого счёта 12345678964 выдан", SNILS, { "12345678964" });
    expect_filed("ИНН 771234567890, 89996859558, паспорт 4510 123456", SNILS, { "89996859558" });
    expect_filed("СНИЛС:\n90556904927\nИНН 771234567890", SNILS, { "90556904927" });
    expect_filed("| ФИО | Дата рождения | СНИЛС |\n|---|---|---|\n| Иванов И.И. | 01.02.1980 | 96622085025 |\n"
                 "| Петров П.П. | 03.04.1985 | 76193505419 |",
        SNILS, { "96622085025", "76193505419" });
    expect_filed("ФИО\tСНИЛС\nИванов И.И.\t31461517343", SNILS, { "31461517343" });
    expect_filed("Телефон 89161234621, звонить вечером", PHONE, { "89161234621" });
    expect_filed("звоните 89412682341 или 89577218384", PHONE, { "89412682341", "89577218384" });
    expect_rows({
        { "Цена договора составляет 45000029000 руб.", {}, { "45000029000 руб." } },
        { "ОКТМО 90556904927, ОКАТО 45286555000", {}, { "90556904927" } },
        { "заказ № 96622085025 оплачен 01.02.2023", {}, { "96622085025 оплачен" } },
        { "| Сумма | Дата |\n| 76193505419 | 01.02.2023 |", {}, { "76193505419" } },
        // A SNILS heading above a table that has ended is none for a later one.
        { "| ФИО | СНИЛС |\n| Иванов И.И. | 12345678964 |\n\nИтоги\n| Сумма | Заказ |\n| 10 | 31461517343 |", {},
            { "31461517343" } },
    });
}

// Ten bare digits beginning with 9 are a mobile number after a phone word
// or in a list of phones, whatever their check digit as a taxpayer number;
// after another label or alone they are not.
TEST(DocumentClasses, BareMobilesInListsOfPhones)
{
    expect_filed("Телефоны: 9161234567, 9031234567, 9261234567, 9651234567", PHONE,
        { "9161234567", "9031234567", "9261234567", "9651234567" });
    expect_filed("моб. 9677645514 (звонить днём)", PHONE, { "9677645514" });
    expect_filed("9292690524, 9223017205 — номера ответчика", PHONE, { "9292690524", "9223017205" });
    expect_filed("контакты: 89161234567; 9161234567", PHONE, { "89161234567", "9161234567" });
    expect_filed("ИНН 9161234567, КПП 910201001", INN, { "9161234567" });
    expect_rows({
        { "Номер заказа 9031234567 оплачен", {}, { "9031234567 оплачен" } },
        { "Сумма 9261234567 руб. и 9651234567 руб. перечислена", {}, { "9261234567 руб. и 9651234567 руб." } },
    });
}

// A BIK and a correspondent account in a bank's own requisites are the
// bank's and stay in clear; beside a client's account they are part of that
// person's payment details.
TEST(DocumentClasses, RequisitesOfTheBankItself)
{
    expect_rows({
        { "Реквизиты банка: ПАО Сбербанк, ИНН 7707083893, БИК 044525225, к/с 30101810400000000225.", {},
            { "БИК 044525225, к/с 30101810400000000225." } },
        { "Банк получателя: Банк ВТБ (ПАО), г. Москва, БИК 044525187, корр. счёт 30101810700000000187", {},
            { "БИК 044525187, корр. счёт 30101810700000000187" } },
        { "на счёт Займодавца № 40817810138120456712 в ПАО Сбербанк, БИК 044525225, корр. счёт "
          "30101810400000000225.",
            { "40817810138120456712", "044525225", "30101810400000000225" }, { "корр. счёт" } },
        { "р/с 40702810438000060473\nв ПАО Сбербанк\nБИК 044525225\nк/с 30101810400000000225",
            { "40702810438000060473", "044525225", "30101810400000000225" }, {} },
        // A paragraph apart, the bank's requisites are its own again.
        { "р/с 40702810438000060473 в ПАО Сбербанк.\n\nБанк: ПАО Сбербанк, БИК 044525225", { "40702810438000060473" },
            { "БИК 044525225" } },
    });
}

// A date with no label beside a person's full name that opens a row of a
// register or an item of a list is that person's birth date; a date of an
// event after a name inside a sentence stays.
TEST(DocumentClasses, BirthDatesInRowsOfALists)
{
    expect_filed("Кузнецова Ольга Игоревна | 14.07.1981 | паспорт 4510 123456", BIRTHDATE, { "14.07.1981" });
    expect_filed("Дети: Семенов Олег Ильич, 02.03.2015, Семенова Анна Ильинична, 14.05.2012", BIRTHDATE,
        { "02.03.2015", "14.05.2012" });
    // A register's row in capitals, as scans give it.
    const QString caps = QString::fromUtf8("СЕМЁНОВА ОЛЬГА ИГОРЕВНА | 14.07.1981 | паспорт 4510 123456");
    const auto spans = find_regex_spans(caps);
    EXPECT_TRUE(std::any_of(spans.begin(), spans.end(),
        [&](const Span& s) { return s.category == BIRTHDATE && s.value == QString::fromUtf8("14.07.1981"); }));
    expect_filed("1. Кузьмин Олег Фомич, 1 марта 1975 г.\n2. Кузьмина Вера Никитична, 12.12.1977\n", BIRTHDATE,
        { "1 марта 1975", "12.12.1977" });
    expect_filed("Иванова Мария Кузьминична (12.12.1950)", BIRTHDATE, { "12.12.1950" });
    expect_filed("ФИО\tДата\nПетров Пётр Петрович\t01.01.1990", BIRTHDATE, { "01.01.1990" });
    expect_rows({
        { "Истец Иванов Иван Иванович, 02.03.2015, подал иск.", {}, { "02.03.2015, подал иск" } },
        { "Иванов Иван Иванович, 02.03.2015 обратился в суд.", {}, { "02.03.2015 обратился в суд" } },
        { "Решением от 02.03.2015, Иванов Иван Иванович уволен.", {}, { "Решением от 02.03.2015" } },
        { "Взыскать с Иванова Ивана Ивановича, 02.03.2015, долг", {}, { "02.03.2015, долг" } },
    });
}

// The address of the court or the public body a document is addressed to,
// in its header, stays in clear; the parties' addresses after it, and a
// firm's or a person's as the addressee, stay masked.
TEST(DocumentClasses, AddressOfTheBodyInAHeader)
{
    expect_rows({
        { "В Тверской районный суд г. Москвы\n127051, г. Москва, ул. Цветной бульвар, д. 25А\n\nИстец: Иванов Иван "
          "Иванович\nАдрес: 125009, г. Москва, ул. Тверская, д. 7, кв. 12",
            { "125009, г. Москва, ул. Тверская, д. 7, кв. 12" }, { "127051, г. Москва, ул. Цветной бульвар, д. 25А" } },
        { "Мировому судье судебного участка № 5 Тверского района г. Москвы\nАдрес: 127006, г. Москва, ул. "
          "Долгоруковская, д. 6\nот Петрова Петра Петровича, проживающего по адресу: г. Москва, ул. Ленина, д. 1, кв. "
          "2",
            { "г. Москва, ул. Ленина, д. 1, кв. 2" }, { "127006, г. Москва, ул. Долгоруковская, д. 6" } },
        { "В Арбитражный суд города Москвы (115225, г. Москва, ул. Большая Тульская, д. 17)\nИстец: ООО «Ромашка», "
          "123456, г. Москва, ул. Садовая, д. 3",
            { "123456, г. Москва, ул. Садовая, д. 3" }, { "115225, г. Москва, ул. Большая Тульская, д. 17" } },
        { "Начальнику ОМВД России по району Хамовники г. Москвы\n119021, г. Москва, ул. Россолимо, д. 2\nот Сидорова "
          "С.С., г. Москва, ул. Мира, д. 5, кв. 3",
            { "г. Москва, ул. Мира, д. 5, кв. 3" }, { "119021, г. Москва, ул. Россолимо, д. 2" } },
        { "В ООО «Ромашка»\n123456, г. Москва, ул. Садовая, д. 3", { "123456, г. Москва, ул. Садовая, д. 3" }, {} },
        { "Иванову Ивану Ивановичу\n125009, г. Москва, ул. Тверская, д. 7, кв. 12",
            { "125009, г. Москва, ул. Тверская, д. 7, кв. 12" }, {} },
        { "Ответчик: Администрация г. Тулы\nАдрес: 300041, г. Тула, пр. Ленина, д. 2",
            { "300041, г. Тула, пр. Ленина, д. 2" }, {} },
        { "проживающая по адресу: Республика Татарстан, Лаишевский район, с. Сокуры, ул. Луговая, вл. 9",
            { "Республика Татарстан, Лаишевский район, с. Сокуры, ул. Луговая, вл. 9" }, {} },
    });
}
