// Addresses as the whole anonymizer masks them, by class: a federal city's
// own units and the street types that are common nouns, a house near which
// a place lies, the kinds of settlement, cities written without their kind,
// land plots, microdistricts, letterheads, a line broken after any unit, a
// generated table of every written form of each part with every blank after
// a unit's dot, units without their dots after a label or a postcode, and
// «МО». Each address is one replacement from its first character to its
// last, and the words after it stay in clear; each table has rows of
// look-alikes that stay in clear (areas, articles, case numbers, a highway's
// kilometre, a court's or public body's own address).
#include "anon/anonymizer.h"
#include "anon/detectors.h"
#include "anon_fixture.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <array>
#include <gtest/gtest.h>
#include <random>

using namespace verdolina;
using namespace verdolina::anon;

namespace {

struct Found {
    const char* text;
    const char* address; // occurs once in text, masked as one address exactly
    std::vector<const char*> clear; // no character masked
};

struct Clear {
    const char* text;
    std::vector<const char*> clear;
};

AnonResult analyse(const QString& text)
{
    AnonStore store(1);
    Anonymizer anon(store);
    AnonResult r = anon.analyze(text, { .save = false });
    EXPECT_EQ(anon.restore(r.text), text) << r.text.toStdString();
    return r;
}

bool covered(const AnonResult& r, qsizetype i)
{
    return std::any_of(
        r.replacements.begin(), r.replacements.end(), [i](const Replacement& x) { return x.start <= i && i < x.end; });
}

void expect_clear(const QString& text, const AnonResult& r, const std::vector<const char*>& words)
{
    for (const char* w : words) {
        const QString word = QString::fromUtf8(w);
        const qsizetype at = text.indexOf(word);
        ASSERT_GE(at, 0) << w;
        for (qsizetype i = at; i < at + word.size(); ++i)
            if (covered(r, i)) {
                ADD_FAILURE() << "masked: «" << w << "»\n  in:  " << text.toStdString()
                              << "\n  out: " << r.text.toStdString();
                break;
            }
    }
}

void expect_found(const std::vector<Found>& rows)
{
    for (const Found& row : rows) {
        const QString text = QString::fromUtf8(row.text);
        const QString address = QString::fromUtf8(row.address);
        const qsizetype at = text.indexOf(address);
        ASSERT_GE(at, 0) << row.address;
        const AnonResult r = analyse(text);
        const bool one = std::any_of(r.replacements.begin(), r.replacements.end(), [&](const Replacement& x) {
            return x.start == at && x.end == at + address.size() && x.category == ADDRESS;
        });
        EXPECT_TRUE(one) << "expected one address «" << row.address << "»\n  in:  " << row.text
                         << "\n  out: " << r.text.toStdString();
        expect_clear(text, r, row.clear);
    }
}

void expect_clear(const std::vector<Clear>& rows)
{
    for (const Clear& row : rows) {
        const QString text = QString::fromUtf8(row.text);
        expect_clear(text, analyse(text), row.clear);
    }
}

} // namespace

// A federal city's units after the city, in their short and written-out
// forms and broken by a line, then a street whose type is also a common noun
// (a canal, a line), which is a street only with a house after it.
TEST(AddressClasses, FederalCityUnitsAndCommonNounStreets)
{
    expect_found({
        { "Адрес: 190121, г. Санкт-Петербург, вн. тер. г. муниципальный округ Коломна, Крюков канал, д. 12, литера "
          "Б, помещение 3-Н\nКод по ОКПО 12345678",
            "190121, г. Санкт-Петербург, вн. тер. г. муниципальный округ Коломна, Крюков канал, д. 12, литера Б, "
            "помещение 3-Н",
            { "Код по ОКПО" } },
        { "Адрес: г. Санкт-Петербург, вн.тер.г. муниципальный округ Морской, Кадетская линия, д. 5, кв. 2; иных нет",
            "г. Санкт-Петербург, вн.тер.г. муниципальный округ Морской, Кадетская линия, д. 5, кв. 2", { "иных нет" } },
        { "проживает: г. Санкт-Петербург, муниципальный округ № 7, 5-я линия В.О., д. 10, кв. 3, с семьёй",
            "г. Санкт-Петербург, муниципальный округ № 7, 5-я линия В.О., д. 10, кв. 3", { "с семьёй" } },
        { "проживает: г. Санкт-Петербург, внутригородская территория города федерального значения "
          "Санкт-Петербурга муниципальный округ Литейный округ, ул. Жуковского, д. 3, кв. 5, с семьёй",
            "г. Санкт-Петербург, внутригородская территория города федерального значения Санкт-Петербурга "
            "муниципальный округ Литейный округ, ул. Жуковского, д. 3, кв. 5",
            { "с семьёй" } },
        { "проживает: г. Москва, внутригородское муниципальное образование Тверской, ул. Тверская, д. 3, с семьёй",
            "г. Москва, внутригородское муниципальное образование Тверской, ул. Тверская, д. 3", { "с семьёй" } },
        { "проживает: г. Москва, вн. тер. г.\nмуниципальный округ Хамовники, ул. Плющиха, д. 37, кв. 4. Истец "
          "просит",
            "г. Москва, вн. тер. г.\nмуниципальный округ Хамовники, ул. Плющиха, д. 37, кв. 4", { "Истец просит" } },
        { "проживает: г. Москва, вн.\nтер. г. муниципальный\nокруг Тверской, ул. Тверская, д. 37, с семьёй",
            "г. Москва, вн.\nтер. г. муниципальный\nокруг Тверской, ул. Тверская, д. 37", { "с семьёй" } },
        { "проживает: г. Москва, поселение Сосенское, пос. Коммунарка, ул. Бачуринская, д. 5, с семьёй",
            "г. Москва, поселение Сосенское, пос. Коммунарка, ул. Бачуринская, д. 5", { "с семьёй" } },
        { "проживает: Санкт-Петербург, наб. Обводного канала, д. 118, с семьёй",
            "Санкт-Петербург, наб. Обводного канала, д. 118", { "с семьёй" } },
        { "офис: г. Тольятти, 5 квартал, д. 12, кв. 3, часы работы", "г. Тольятти, 5 квартал, д. 12, кв. 3",
            { "часы работы" } },
    });
    expect_clear({
        { "Горячая линия работает круглосуточно, канал связи — почта.", { "Горячая линия", "канал связи" } },
        { "Отчёт за 3 квартал 2023 года сдан.", { "3 квартал 2023 года" } },
        { "Совет муниципального округа Тверской принял решение", { "Тверской принял решение" } },
        { "Беломорско-Балтийский канал построен в 1933 году.", { "Беломорско-Балтийский канал" } },
    });
}

// The house near which a place lies ends the address as a house does; a
// settlement near which one lies opens it.
TEST(AddressClasses, NearAHouse)
{
    expect_found({
        { "по адресу: Московская область, г. Клин, ул. Гагарина,\nу д. 12, водитель Петров",
            "Московская область, "
            "г. Клин, ул. "
            "Гагарина,\nу д. 12",
            { "водитель" } },
        { "на ул. Ленина, возле д. 5, произошло ДТП", "ул. Ленина, возле д. 5", { "произошло ДТП" } },
        { "г. Тула, ул. Мира, напротив дома 12, пешеход", "г. Тула, ул. Мира, напротив дома 12", { "пешеход" } },
        { "возле дома № 5 по ул. Садовой стоял автомобиль", "возле дома № 5 по ул. Садовой", { "стоял автомобиль" } },
        { "расположенного: Тверская область, Калининский район, вблизи д. Горютино, СНТ «Волга», уч. 31, и дома",
            "Тверская область, Калининский район, вблизи д. Горютино, СНТ «Волга», уч. 31", { "и дома" } },
    });
    expect_clear({
        { "у дома 5 стоял автомобиль", { "у дома 5 стоял" } },
        { "вблизи д. Горки произошло ДТП", { "вблизи д. Горки произошло" } },
    });
}

// Settlements of every kind after a region and a district, with or without
// the kind's dot; «ст.» before a number is an article.
TEST(AddressClasses, KindsOfSettlement)
{
    const std::vector<const char*> whole {
        "Краснодарский край, Каневской р-н, ст. Каневская, ул. Горького, д. 5",
        "Краснодарский край, Каневской р-н, ст-ца Каневская, ул. Горького, д. 5",
        "Краснодарский край, станица Каневская, ул. Горького, 7",
        "Московская обл., пгт Ильинский, ул. Ленина, д. 5",
        "Московская обл., рп Ильинский, ул. Ленина, д. 5",
        "Курская обл., р.п. Хомутовка, ул. Калинина, д. 15",
        "Республика Адыгея, Шовгеновский р-н, аул Хакуринохабль, ул. Шовгенова, д. 5",
        "Ростовская обл., Азовский р-н, х. Обуховка, ул. Мира, д. 3",
        "Ростовская обл., хутор Ленина, ул. Мира, 5",
        "Московская обл., Одинцовский г.о., кп «Лесные дали», д. 12",
        "Московская обл., Истринский р-н, снт Ромашка, уч. 15",
        "Московская обл., г.о. Истра, тер. СНТ «Ромашка», уч. 15",
        "Московская обл., Раменский р-н, днт Лесное, уч. 7",
        "Московская обл., Раменский р-н, с/п Ганусовское, д. Ганусово, д. 15",
        "Чувашская Республика, г. Чебоксары, ул. Ленина, д. 1",
        "Ханты-Мансийский автономный округ, г. Сургут, ул. Мира, д. 2",
    };
    for (const char* w : whole) {
        const std::string text = std::string("проживает по адресу: ") + w + "; иных сведений нет";
        expect_found({ { text.c_str(), w, { "иных сведений нет" } } });
    }
    // In capitals, as scans of court papers give it.
    expect_found({
        { "ПРОЖИВАЮЩЕГО ПО АДРЕСУ: КРАСНОДАРСКИЙ КРАЙ, КАНЕВСКОЙ Р-Н, СТ. КАНЕВСКАЯ, УЛ. ГОРЬКОГО, Д. 5, УСТАНОВИЛ:",
            "КРАСНОДАРСКИЙ КРАЙ, КАНЕВСКОЙ Р-Н, СТ. КАНЕВСКАЯ, УЛ. ГОРЬКОГО, Д. 5", { "УСТАНОВИЛ" } },
        { "ПРОЖИВАЮЩЕГО ПО АДРЕСУ: НОВОСИБИРСКАЯ\nОБЛ., Г. БЕРДСК, УЛ. ЛЕНИНА, Д. 5, КВ. 3, УСТАНОВИЛ:",
            "НОВОСИБИРСКАЯ\nОБЛ., Г. БЕРДСК, УЛ. ЛЕНИНА, Д. 5, КВ. 3", { "УСТАНОВИЛ" } },
    });
    expect_clear({
        { "ИСТЕЦ ССЫЛАЕТСЯ НА СТ. 15 ГК РФ, УЛ. НЕ УКАЗАНА", { "СТ. 15 ГК РФ" } },
        { "Согласно ст. 15 ГК РФ убытки возмещаются, ст. 1064 ГК РФ — вред.", { "ст. 15 ГК РФ", "ст. 1064 ГК РФ" } },
        { "Правление снт Ромашка собралось 5 мая.", { "собралось 5 мая" } },
    });
}

// A city without «г.» after a postcode, a country or a region; the federal
// cities without it at an address's start. A city that names a date's place
// stays in clear.
TEST(AddressClasses, CitiesWithoutTheirKind)
{
    expect_found({
        { "по адресу: 194044, Санкт-Петербург,\nпр. Тореза, д. 11, кв. 5 (далее — Квартира)",
            "194044, Санкт-Петербург,\nпр. Тореза, д. 11, кв. 5", { "далее", "Квартира" } },
        { "адрес: 443001, Самара, ул. Ленина, д. 5; далее", "443001, Самара, ул. Ленина, д. 5", { "далее" } },
        { "адрес: 603000, Нижний Новгород, ул. Мира, д. 1; далее", "603000, Нижний Новгород, ул. Мира, д. 1",
            { "далее" } },
        { "адрес: Республика Татарстан, Казань, ул. Баумана, д. 5; далее",
            "Республика Татарстан, Казань, ул. Баумана, д. 5", { "далее" } },
        { "адрес: Россия, Тверь, ул. Мира, д. 1; далее", "Россия, Тверь, ул. Мира, д. 1", { "далее" } },
        { "адрес: Севастополь, ул. Ленина, д. 5; далее", "Севастополь, ул. Ленина, д. 5", { "далее" } },
        { "адрес: Москва, ул. Тверская, д. 7, кв. 5 — для писем", "Москва, ул. Тверская, д. 7, кв. 5",
            { "для писем" } },
        { "адрес: Санкт-Петербург, Невский пр-т, д. 1; далее", "Санкт-Петербург, Невский пр-т, д. 1", { "далее" } },
        { "адрес: СПб, ул. Рубинштейна, д. 3; г. СПб, ул. Марата, д. 5; далее", "СПб, ул. Рубинштейна, д. 3",
            { "далее" } },
        { "адрес: г. СПб, ул. Марата, д. 5; далее", "г. СПб, ул. Марата, д. 5", { "далее" } },
        { "адрес: г. Москва, 123154, ул. Народного Ополчения, д. 9, кв. 4; далее",
            "г. Москва, 123154, ул. Народного Ополчения, д. 9, кв. 4", { "далее" } },
        { "почтовый адрес: ул. Садовая, д. 10, кв. 3, 190000, г. Санкт-Петербург; далее",
            "ул. Садовая, д. 10, кв. 3, 190000, г. Санкт-Петербург", { "далее" } },
    });
    // Abroad, in Latin letters after a label of several words.
    expect_found({
        { "Адрес в стране гражданства: Samarqand sh., Registon ko'chasi, 12-uy, 5-xonadon.\nМесто пребывания в "
          "России: нет",
            "Samarqand sh., Registon ko'chasi, 12-uy, 5-xonadon", { "Место пребывания в России" } },
    });
    expect_clear({
        { "Москва — столица. Москва, 12 марта 2024 г. Санкт-Петербург, 2024", { "Москва", "Санкт-Петербург" } },
        { "г. Москва, ул. Ленина, д. 5\n\nг. Москва, 01.02.2024", { "01.02.2024" } },
    });
    // A court's own address after its name stays in clear, the city in the
    // name's case before the postcode too.
    expect_clear({
        { "Ленинский районный суд г. Перми, 614990, г. Пермь, ул. Сибирская, д. 10, зал № 3\n\nДело № 2-1184/2024\n"
          "Истец: Петров П.П.",
            { "г. Перми", "614990, г. Пермь, ул. Сибирская, д. 10", "2-1184/2024" } },
    });
}

// A land plot as the address's last part, in each of its written forms.
TEST(AddressClasses, LandPlots)
{
    const std::vector<const char*> whole {
        "Московская обл., Раменский р-н, д. Ивановка, участок 15",
        "Московская обл., Раменский р-н, с. Ивановское, ул. Лесная, уч. 15",
        "Московская обл., Раменский р-н, с. Ивановское, з/у 15",
        "Московская обл., Раменский р-н, с. Ивановское, земельный участок № 15",
        "Московская обл., Раменский р-н, СНТ «Ромашка», участок № 15/2",
        "Тверская обл., Калининский р-н, д. Петрово, зем. уч. 7",
        "Тверская обл., Калининский р-н, д. Петрово, уч-к 7А",
    };
    for (const char* w : whole) {
        const std::string text = std::string("земельный участок по адресу: ") + w + ", принадлежит истцу";
        expect_found({ { text.c_str(), w, { "принадлежит истцу" } } });
    }
    expect_clear({
        { "земельный участок площадью 600 кв. м передан в мае", { "участок площадью 600", "мае" } },
        { "Мировой судья судебного участка № 5 рассмотрел дело № 2-1234/2023", { "участка № 5", "2-1234/2023" } },
    });
}

// A microdistrict written before or after its name or number.
TEST(AddressClasses, Microdistricts)
{
    expect_found({
        { "адрес: г. Химки, мкр. Солнечный, д. 5, кв. 3, тел. нет", "г. Химки, мкр. Солнечный, д. 5, кв. 3",
            { "тел. нет" } },
        { "адрес: г. Химки, 5-й микрорайон, д. 12, кв. 3, тел. нет", "г. Химки, 5-й микрорайон, д. 12, кв. 3",
            { "тел. нет" } },
        { "адрес: г. Химки, микрорайон Северный, 7, кв. 3, тел. нет", "г. Химки, микрорайон Северный, 7, кв. 3",
            { "тел. нет" } },
        { "адрес: г. Химки, мкрн. Южный, д. 4, тел. нет", "г. Химки, мкрн. Южный, д. 4", { "тел. нет" } },
        { "адрес: г. Химки, 3 мкр., д. 15, кв. 8, тел. нет", "г. Химки, 3 мкр., д. 15, кв. 8", { "тел. нет" } },
        { "адрес: г. Химки, мкр-н Западный, д. 3, тел. нет", "г. Химки, мкр-н Западный, д. 3", { "тел. нет" } },
        { "адрес: г. Зеленоград, мкр 3, д. 12, тел. нет", "г. Зеленоград, мкр 3, д. 12", { "тел. нет" } },
    });
}

// An address alone on its lines under a name: the name's last word is no
// street before a type on the next line, the city may follow the street on
// a line of its own with its postcode, and a postal line may leave out the
// street's type.
TEST(AddressClasses, Letterheads)
{
    expect_found({
        { "Петрова Анна Сергеевна\nул. Ленина, д. 5, кв. 3\nг. Тверь, 170100\nтел. нет",
            "ул. Ленина, д. 5, кв. 3\nг. Тверь, 170100", { "тел. нет" } },
        { "Кузнецову О.И.\nул. Молодогвардейская, д. 33, кв. 5,\nг. Самара, 443001\n\nУважаемый Олег Игоревич!",
            "ул. Молодогвардейская, д. 33, кв. 5,\nг. Самара, 443001", { "Уважаемый" } },
        { "Генеральному директору\nООО «Вектор»\nИванову И.И.\n125009, Москва,\nТверская, 7\n\nПРЕТЕНЗИЯ",
            "125009, Москва,\nТверская, 7", { "Генеральному директору", "ПРЕТЕНЗИЯ" } },
        { "ООО «Вектор»\nПочтовый адрес: 420111, г. Казань, а/я 15\nтел. нет", "420111, г. Казань, а/я 15",
            { "Почтовый адрес", "тел. нет" } },
        { "Петрову П.П.\n443001, г. Самара, Молодогвардейская, 33\nО возврате долга",
            "443001, г. Самара, Молодогвардейская, 33", { "О возврате долга" } },
        { "Иванов Иван Иванович\nРоссия, 125009, г. Москва, Тверская ул., 7, кв. 3\nИНН нет",
            "Россия, 125009, г. Москва, Тверская ул., 7, кв. 3", { "ИНН нет" } },
        { "Индивидуальный предприниматель\nКузнецов Олег Игоревич\n614000, г. Пермь,\nКомсомольский пр-т, 15-27\n"
          "тел. нет",
            "614000, г. Пермь,\nКомсомольский пр-т, 15-27", { "Индивидуальный предприниматель", "тел. нет" } },
    });
    expect_clear({
        { "Иванову И.И.\n123456\nЗаявление о выдаче копии", { "Заявление о выдаче копии" } },
    });
}

// A line break inside an address is a blank after every unit; the next
// line's own words after it stay in clear.
TEST(AddressClasses, ALineBrokenAfterEachUnit)
{
    // The address with «|» where its line breaks.
    const std::vector<const char*> broken {
        "г. Химки, ул.|Ленина, д. 7, кв. 3",
        "г. Тверь, пр-т|Чайковского, д. 19, кв. 44",
        "г. Москва, пр-кт|Мира, д. 19",
        "г. Москва, просп.|Мира, д. 19",
        "г. Москва, пр.|Мира, д. 19",
        "г. Москва, пер.|Сивцев Вражек, д. 3, кв. 8",
        "г. Балашиха, ш.|Энтузиастов, д. 11, кв. 70",
        "г. Химки, ул. Ленина, д.|7, кв. 3",
        "г. Казань, ул. Профсоюзная, д. 17, корп.|2, кв. 42",
        "г. Пермь, ул. Ленина, д. 5, стр.|3, офис 12",
        "г. Самара, ул. Мичурина, д. 15, кв.|117",
        "Тульская обл.|г. Алексин, ул. Мира, д. 4",
        "Тульская|обл., г. Алексин, ул. Мира, д. 4",
        "Ленинградская обл., Всеволожский р-н|пос. Токсово, ул. Дачная, д. 2",
        "Ярославская обл., г.|Рыбинск, ул. Мира, д. 4, кв. 1",
        "Ленинградская обл., пос.|Токсово, ул. Дачная, д. 2",
        "г. Химки, мкр.|Сходня, ул. Мичурина, д. 19",
        "г. Химки, мкр.|Солнечный, д. 5",
        "г. Санкт-Петербург, наб.|реки Мойки, д. 12",
        "г. Москва, б-р|Никитский, д. 5",
        "г. Москва, бул.|Никитский, д. 5",
        "г. Москва, пр-д|Шокальского, д. 5",
        "г. Москва, пл.|Гагарина, д. 5",
        "г. Москва, туп.|Ленина, д. 5",
        "г. Москва, Ленинский|пр-т, д. 5",
        "г. Санкт-Петербург, ул. Садовая, д. 10, лит.|А, пом. 3",
        "г. Санкт-Петербург, ул. Садовая, д. 10, лит. А, пом.|3",
        "г. Пермь, ул. Ленина, д. 5, оф.|12",
        "г. Москва, пос. Сосенское, вл.|15, стр. 2",
        "г. Казань, ул. Баумана, зд.|14",
        "Московская обл., Раменский р-н, д. Ивановка, уч.|15",
        "Московская обл., Раменский р-н, с.|Ивановское, ул. Лесная, д. 5",
        "Московская обл., Раменский р-н, дер.|Ивановка, д. 5",
        "Ростовская обл., Азовский р-н, х.|Обуховка, ул. Мира, д. 3",
        "Краснодарский край, Каневской р-н, ст-ца|Каневская, ул. Горького, д. 5",
        "Краснодарский край, Каневской р-н, ст.|Каневская, ул. Горького, д. 5",
        "Московская обл., пгт|Ильинский, ул. Ленина, д. 5",
        "Московская обл., г.о.|Подольск, д. Борисовка, ул. Лесная, д. 7",
        "Республика|Татарстан, г. Казань, ул. Баумана, д. 5",
        "г. Москва, вн. тер. г.|муниципальный округ Тверской, ул. Тверская, д. 3",
        "г. Санкт-Петербург, вн. тер. г. муниципальный округ Адмиралтейский|округ, Крюков канал, д. 7",
        "123456,|г. Москва, ул. Тверская, д. 3",
        "г. Москва, ул. Ленина,|у д. 43",
        "г. Санкт-Петербург, Крюков канал,|д. 5",
    };
    for (const char* b : broken) {
        const std::string value = QString::fromUtf8(b).replace(u'|', u'\n').toStdString();
        const std::string text = "проживает: " + value + ", о чём составлен акт";
        expect_found({ { text.c_str(), value.c_str(), { "о чём составлен акт" } } });
    }
    // The next line begins something else: a label, a list item, a heading.
    expect_found({
        { "г. Химки, ул. Ленина, д. 7\nИстец: Петров", "г. Химки, ул. Ленина, д. 7", { "Истец" } },
        { "г. Химки, ул. Ленина, д. 7\n1. Предмет договора", "г. Химки, ул. Ленина, д. 7", { "Предмет договора" } },
        { "г. Химки, мкр. Солнечный, д. 7\nРЕШЕНИЕ", "г. Химки, мкр. Солнечный, д. 7", { "РЕШЕНИЕ" } },
    });
}

// Areas, articles and case numbers stay in clear beside addresses.
TEST(AddressClasses, AreasArticlesAndNumbersStayInClear)
{
    expect_clear({
        { "квартира площадью 48,6 кв. м, Общая площадь квартиры 54 кв. м, Жилая площадь — 32 кв. м.",
            { "площадью 48,6", "Общая площадь квартиры 54", "Жилая площадь — 32" } },
        { "Общая площадь жилых и нежилых помещений в доме — 7 864,3 кв. м", { "Общая площадь жилых" } },
        { "по делу № 2-1234/2023 по ст. 15 ГК РФ", { "2-1234/2023", "ст. 15 ГК РФ" } },
    });
    expect_found({
        { "по адресу: г. Москва, Красная площадь, д. 1, стр. 2, где", "г. Москва, Красная площадь, д. 1, стр. 2",
            { "где" } },
    });
}

// Long runs of the new parts of an address finish and find what they hold.
TEST(AddressClasses, LongRunsOfAddressPartsFinish)
{
    // Whole units, so that the last one meets what follows.
    const auto repeated = [](const char* unit, qsizetype size) {
        QString s;
        const QString u = QString::fromUtf8(unit);
        while (s.size() < size)
            s += u;
        return s;
    };
    const qsizetype n = 100'000;
    const std::pair<QString, bool> inputs[] = {
        { repeated("вн. тер. г. ", n), false },
        { repeated("муниципальный округ ", n), false },
        { repeated("у д. ", n), false },
        { repeated("Москва, ", n), false },
        { repeated("123456, ", n), false },
        { repeated("123456, Самара, ", n), false },
        { repeated("снт Ромашка, ", n) + QString::fromUtf8("уч. 5"), true },
        { repeated("Крюков канал, ", n) + QString::fromUtf8("д. 5"), true },
        { repeated("г. Москва, 123456, ", n) + QString::fromUtf8("ул. Ленина, д. 5"), true },
        { repeated("з/у 1, ", n), false },
    };
    for (const auto& [text, address] : inputs) {
        const auto spans = find_regex_spans(text, true);
        const bool any = std::any_of(spans.begin(), spans.end(), [](const Span& s) { return s.category == ADDRESS; });
        if (address) {
            EXPECT_TRUE(any) << text.left(40).toStdString();
        }
        for (const auto& s : spans)
            ASSERT_TRUE(0 <= s.start && s.start < s.end && s.end <= text.size());
    }
}

// A register's extract in capitals, each value in its table's cell: a
// republic's name repeated in brackets, a municipal unit before the city
// («Г.О. ГОРОД КАЗАНЬ», «МУНИЦИПАЛЬНЫЙ РАЙОН …», «Г.П. …», «С.П. …»), and
// the same in mixed case. The whole address is one value; the bars, the
// cell's label and the next row stay in clear.
TEST(AddressClasses, RegisterExtractsInTableCells)
{
    const std::vector<const char*> cells {
        "420087, РЕСПУБЛИКА ТАТАРСТАН (ТАТАРСТАН), Г.О. ГОРОД КАЗАНЬ, Г. КАЗАНЬ, УЛ. РОДИНЫ, Д. 26А, ПОМЕЩ. 14",
        "450077, РЕСПУБЛИКА БАШКОРТОСТАН, Г.О. ГОРОД УФА, Г. УФА, УЛ. ЛЕНИНА, Д. 5, ОФИС 3",
        "143005, МОСКОВСКАЯ ОБЛАСТЬ, МУНИЦИПАЛЬНЫЙ РАЙОН ОДИНЦОВСКИЙ, Г.П. ОДИНЦОВО, Г. ОДИНЦОВО, УЛ. МОЖАЙСКОЕ "
        "ШОССЕ, Д. 5",
        "143005, МОСКОВСКАЯ ОБЛАСТЬ, ОДИНЦОВСКИЙ МУНИЦИПАЛЬНЫЙ РАЙОН, С.П. ЖАВОРОНКОВСКОЕ, С. ЖАВОРОНКИ, УЛ. "
        "ЛЕСНАЯ, Д. 5, КОМН. 2",
        "РЕСПУБЛИКА ТАТАРСТАН (ТАТАРСТАН), Г. КАЗАНЬ, УЛ. ИМ. ГЕРОЯ АВЕРКИЕВА А. А., Д. 26А, ПОМЕЩ. 14",
        "Г. Н. НОВГОРОД, Р-Н СОВЕТСКИЙ, УЛ. БЕЛИНСКОГО, Д. 87, КВ. 34",
        "420087, Республика Татарстан (Татарстан), г.о. город Казань, г. Казань, ул. Родины, д. 26А, помещ. 14",
        "420087, Республика Татарстан (Татарстан), городской округ город Казань, г. Казань, ул. Родины, д. 26А",
    };
    for (const char* cell : cells) {
        const std::string text = std::string("| 5 | Адрес юридического лица | ") + cell
            + " |\n| 6 | ГРН и дата внесения записи | 2231600797481 19.09.2023 |";
        expect_found({ { text.c_str(), cell, { "| 5 | Адрес юридического лица |", "| 6 | ГРН и дата" } } });
    }
}

// A city's district after the city, a line broken anywhere inside the
// address, a city cut to its first letter or in an oblique case, a street
// named after a person with the initials, the units «оф.», «пом.»,
// «помещ.», «комн.», a house «10/16», and parts parted by semicolons or by
// blanks alone.
TEST(AddressClasses, CityDistrictsShortCitiesAndSeparators)
{
    expect_found({
        { "КВАРТИРЫ, находящейся по адресу: Нижегородская область, г. Нижний Новгород,\nр-н Советский, ул. "
          "Белинского, д. 87, кв. 34. Кадастровый номер: нет",
            "Нижегородская область, г. Нижний Новгород,\nр-н Советский, ул. Белинского, д. 87, кв. 34",
            { "Кадастровый номер" } },
        { "проживает: г. Нижний Новгород, Советский район, ул. Белинского, д. 87, кв. 34, с семьёй",
            "г. Нижний Новгород, Советский район, ул. Белинского, д. 87, кв. 34", { "с семьёй" } },
        { "зарегистрированный по адресу: Краснодарский край, г.\nКраснодар, Прикубанский внутригородской округ, ул. "
          "им. Героя Аверкиева А. А., д.\n8/1, кв. 176, именуемый в дальнейшем «Покупатель»",
            "Краснодарский край, г.\nКраснодар, Прикубанский внутригородской округ, ул. им. Героя Аверкиева А. А., "
            "д.\n8/1, кв. 176",
            { "именуемый" } },
        { "адрес юридического лица: 350049, Краснодарский край, г.\nКраснодар, ул. Красных Партизан, д. 117, помещ. 14 "
          "(далее — «Общество»)",
            "350049, Краснодарский край, г.\nКраснодар, ул. Красных Партизан, д. 117, помещ. 14", { "далее" } },
        { "Почтовый адрес для связи: 603005, Нижегородская обл., г.\nН. Новгород, ул. Алексеевская, 10/16, оф. 312, "
          "тел. нет",
            "603005, Нижегородская обл., г.\nН. Новгород, ул. Алексеевская, 10/16, оф. 312", { "тел. нет" } },
        { "адрес: 603005, Н. Новгород, ул. Алексеевская, 10/16, пом. 3; далее",
            "603005, Н. Новгород, ул. Алексеевская, 10/16, пом. 3", { "далее" } },
        { "проживает в г. Нижнем Новгороде, ул. Алексеевская, д. 10/16, комн. 5, с семьёй",
            "г. Нижнем Новгороде, ул. Алексеевская, д. 10/16, комн. 5", { "с семьёй" } },
        { "адрес: г. Казань; ул. Родины; д. 26А; кв. 14. Иных нет.", "г. Казань; ул. Родины; д. 26А; кв. 14",
            { "Иных нет" } },
        { "адрес: Республика Татарстан (Татарстан) г. Казань ул. Родины д. 26А кв. 14. Иных нет.",
            "Республика Татарстан (Татарстан) г. Казань ул. Родины д. 26А кв. 14", { "Иных нет" } },
        { "адрес: Московская обл. район Раменский г. Химки ул. Ленина д. 5 оф. 3. Иных нет.",
            "Московская обл. район Раменский г. Химки ул. Ленина д. 5 оф. 3", { "Иных нет" } },
        // A grouped number before a semicolon is no postcode.
        { "Кузьмичёв П.А., паспорт 22 14 305871; д. Малое Окулово, ул. Садовая, д. 14; собственник",
            "д. Малое Окулово, ул. Садовая, д. 14", { "собственник" } },
    });
    // A city cut to its first letter is no person outside an address either.
    expect_clear({
        { "Он переехал в г. Н. Новгород и в Н. Новгороде жил.", { "Н. Новгород", "Н. Новгороде" } },
    });
}

// A municipal district, okrug or settlement in full or short form, broken
// by a line between any of its words, with a village after it.
TEST(AddressClasses, MunicipalUnitsBrokenByALine)
{
    // The address with «|» where its line breaks.
    const std::vector<const char*> broken {
        "Российская Федерация, Нижегородская область, Кстовский муниципальный|округ, деревня Малое Окулово, улица "
        "Садовая, земельный участок 12",
        "Нижегородская область, Кстовский|муниципальный округ, деревня Малое Окулово, улица Садовая, д. 14",
        "Московская обл., муниципальный|район Раменский, с. Ивановское, ул. Лесная, д. 5",
        "Московская обл., Раменский муниципальный|район, с. Ивановское, ул. Лесная, д. 5",
        "Московская обл., Раменский городской|округ, д. Кузяево, ул. Лесная, д. 5",
        "Московская обл., городской|округ Подольск, д. Борисовка, ул. Лесная, д. 7",
        "Московская обл., Раменский р-н, сельское|поселение Ганусовское, д. Ганусово, д. 15",
        "Московская обл., городское|поселение Ильинское, пгт Ильинский, ул. Ленина, д. 5",
        "Московская обл., г.п.|Ильинское, пгт Ильинский, ул. Ленина, д. 5",
        "Московская обл., с.п. Ганусовское,|д. Ганусово, ул. Садовая, д. 15",
        "МОСКОВСКАЯ ОБЛ., РАМЕНСКИЙ МУНИЦИПАЛЬНЫЙ|РАЙОН, С. ИВАНОВСКОЕ, УЛ. ЛЕСНАЯ, Д. 5",
        "МОСКОВСКАЯ ОБЛ., СЕЛЬСКОЕ|ПОСЕЛЕНИЕ ГАНУСОВСКОЕ, Д. ГАНУСОВО, УЛ. САДОВАЯ, Д. 15",
    };
    for (const char* b : broken) {
        const std::string value = QString::fromUtf8(b).replace(u'|', u'\n').toStdString();
        const std::string text = "Местоположение: " + value + "\n\nМною, кадастровым инженером";
        expect_found({ { text.c_str(), value.c_str(), { "Мною, кадастровым инженером" } } });
    }
}

// A street named after a person is part of an address, never a person; a
// blank's series and number («63 АО 094517») is no firm; the place of an
// event (a paid parking, an offence so named, a driver's offence at a time
// of day) is no one's address and stays in clear, while a person's address
// beside it is masked and a public body's address stays in clear.
TEST(AddressClasses, LookAlikesOfPersonsFirmsAndResidences)
{
    const auto none_as = [](const char* text, const std::vector<const char*>& words, const QString& category) {
        const QString t = QString::fromUtf8(text);
        const AnonResult r = analyse(t);
        for (const char* w : words) {
            const qsizetype at = t.indexOf(QString::fromUtf8(w));
            ASSERT_GE(at, 0) << w;
            for (const Replacement& x : r.replacements)
                EXPECT_FALSE(x.category == category && x.start < at + QString::fromUtf8(w).size() && at < x.end)
                    << "«" << w << "» as " << category.toStdString() << "\n  out: " << r.text.toStdString();
        }
    };
    // A school's address stays in clear, the person its street is named after too.
    expect_clear({
        { "МБОУ «Школа № 47», 420139, г. Казань, ул. Братьев Касимовых, д. 14, тел. (843) 272-45-10",
            { "Братьев Касимовых" } },
        { "МБОУ «Школа № 47», 420139, г. Казань, ул. Героя Аверкиева А. А., д. 14, тел. (843) 272-45-10",
            { "Героя Аверкиева А. А." } },
        { "Улица Братьев Касимовых длинная.", { "Касимовых" } },
    });
    expect_found({
        { "проживает: г. Казань, ул. Братьев Касимовых, д. 14, кв. 5, с семьёй",
            "г. Казань, ул. Братьев Касимовых, д. 14, кв. 5", { "с семьёй" } },
        { "проживает: г. Москва, ул. Маршала Жукова, д. 14, кв. 5, с семьёй",
            "г. Москва, ул. Маршала Жукова, д. 14, кв. 5", { "с семьёй" } },
    });
    // A blank's series: a region's code, two capitals and six or seven digits.
    none_as("- актом освидетельствования на состояние алкогольного опьянения 63 АО 094517\nот 03.03.2024",
        { "АО 094517" }, ORG);
    none_as("протоколом об отстранении 63 АО 7801245 от 03.03.2024", { "АО 7801245" }, ORG);
    none_as("бланк 78 АО 123456, протокол 50 АО 654321", { "АО 123456", "АО 654321" }, ORG);
    none_as("договор с АО «Ромашка» заключён", {}, ORG);
    {
        const QString t = QStringLiteral("договор с АО «Ромашка» заключён");
        const AnonResult r = analyse(t);
        EXPECT_TRUE(std::any_of(r.replacements.begin(), r.replacements.end(), [](const Replacement& x) {
            return x.category == ORG;
        })) << r.text.toStdString();
    }
    // An event's place.
    expect_clear({
        { "14.06.2024 в период с 11:32:47 по 11:58:05 на территории\nплатной парковки по адресу: Санкт-Петербург, ул. "
          "Кирочная, у д. 24 (зона платной\nпарковки № 7812), было размещено",
            { "Санкт-Петербург, ул. Кирочная, у д. 24" } },
        { "транспортное средство находилось по адресу: г. Москва, ул. Тверская, д. 7 (зона платной парковки № 4012)",
            { "г. Москва, ул. Тверская, д. 7" } },
        { "03.03.2024 в 01 час 40 минут по адресу: г. Самара, ул. Ташкентская, д. 115,\nводитель Мельников А.В. в "
          "нарушение пункта 2.7",
            { "г. Самара, ул. Ташкентская, д. 115" } },
        { "12.05.2024 в 14 ч. 30 мин. по адресу: г. Тула, пр-т Ленина, д. 5, водитель Петров П.П. управлял",
            { "г. Тула, пр-т Ленина, д. 5" } },
        { "Место совершения административного правонарушения: г. Тула, ул. Мира, д. 3.",
            { "г. Тула, ул. Мира, д. 3" } },
    });
    // A residence stays masked beside an event's words.
    expect_found({
        { "в 14 часов 30 минут по адресу: г. Самара, ул. Ленина, д. 5, водитель Иванов И.И., проживающий по адресу: "
          "г. Самара, ул. Победы, д. 5, кв. 3, управлял",
            "г. Самара, ул. Победы, д. 5, кв. 3", { "г. Самара, ул. Ленина, д. 5", "управлял" } },
        { "в 10 часов, проживающий по адресу: г. Самара, ул. Победы, д. 5, кв. 3, водитель Иванов И.И.",
            "г. Самара, ул. Победы, д. 5, кв. 3", {} },
        { "4 июня 2025 года в 11 часов 20 минут по адресу: г. Екатеринбург, пер. Автомобильный, зд. 3 в ходе проверки",
            "г. Екатеринбург, пер. Автомобильный, зд. 3", { "в ходе проверки" } },
        { "протокол: кадастровый номер 77:08:0009012:4471\nАдрес: г. Москва, ул. Генерала Глаголева, д. 14, кв. 87, "
          "водитель нет",
            "г. Москва, ул. Генерала Глаголева, д. 14, кв. 87", {} },
    });
}

namespace {

// The written forms of each part of an address, for the generated table
// below: «·» stands where a unit's dot meets its name or number, «_» where a
// unit written without a dot meets it, or a name meets its unit's type, «|»
// between two parts of one form.
const std::vector<const char*> kCountries { "Россия", "Российская Федерация", "РФ" };
const std::vector<const char*> kRegions {
    "Московская_обл.",
    "Московская_область",
    "обл.·Московская",
    "область_Московская",
    "Республика_Татарстан",
    "Чувашская_Республика",
    "респ.·Татарстан",
    "Краснодарский_край",
    "Ханты-Мансийский_автономный округ",
    // A register's extract repeats a republic's name in brackets.
    "Республика_Татарстан (Татарстан)",
};
const std::vector<const char*> kDistricts { "Раменский_р-н", "р-н_Раменский", "Раменский_район", "район_Раменский" };
const std::vector<const char*> kMunicipal {
    "г.о.·Подольск",
    "Раменский_г.о.",
    "городской округ_Подольск",
    "Раменский_муниципальный район",
    "м.р-н_Раменский",
    "с/п_Ганусовское",
    "сельское поселение_Ганусовское",
    // Broken by a line anywhere, and a municipal unit's city with its kind.
    "Кстовский_муниципальный_округ",
    "муниципальный_район_Раменский",
    "Раменский_городской_округ",
    "городское_поселение_Ильинское",
    "сельское_поселение_Ганусовское",
    "г.п.·Ильинское",
    "с.п.·Ганусовское",
    "г.о.·город_Казань",
};
const std::vector<const char*> kSettlements {
    "г.·Казань",
    "город_Казань",
    "гор.·Казань",
    "г.·Нижний Новгород",
    "г.·Ростов-на-Дону",
    "пос.·Токсово",
    "п.·Токсово",
    "посёлок_Токсово",
    "с.·Ивановское",
    "село_Ивановское",
    "д.·Ивановка",
    "дер.·Ивановка",
    "деревня_Ивановка",
    "пгт_Ильинский",
    "пгт.·Ильинский",
    "рп_Ильинский",
    "р.п.·Ильинский",
    "ст-ца_Каневская",
    "ст.·Каневская",
    "станица_Каневская",
    "х.·Обуховка",
    "хутор_Обуховка",
    "сл.·Покровская",
    "аул_Хакуринохабль",
    "Москва",
    "Санкт-Петербург",
    "Севастополь",
    "г.·Москва|вн.·тер.·г.·муниципальный округ_Хамовники",
    "Санкт-Петербург|муниципальный округ_№ 7",
    "тер.·СНТ_«Ромашка»",
    "д.·Ивановка|СНТ_«Ветеран-3»",
    // A city cut to its first letter, and a city's district after it.
    "г.·Н. Новгород",
    "г.·Нижний Новгород|р-н_Советский",
    "г.·Нижний Новгород|Советский_район",
    "г.·Краснодар|Прикубанский_внутригородской_округ",
};
const std::vector<const char*> kStreets {
    // The type before the name.
    "ул.·Спартаковская",
    "улица_Спартаковская",
    "ул.·Маршала Жукова",
    "ул.·40 лет Октября",
    "ул.·8 Марта",
    "ул.·1-я Парковая",
    "ул.·им. Героя Аверкиева А. А.",
    "ул.·Братьев Касимовых",
    "пр-т_Мира",
    "пр-кт_Мира",
    "просп.·Мира",
    "проспект_Мира",
    "пр.·Мира",
    "пер.·Садовый",
    "переулок_Садовый",
    "б-р_Победы",
    "бульвар_Победы",
    "бул.·Победы",
    "ш.·Энтузиастов",
    "шоссе_Энтузиастов",
    "наб.·реки Фонтанки",
    "набережная_Фонтанки",
    "пл.·Победы",
    "площадь_Победы",
    "мкр.·Солнечный",
    "мкрн.·Солнечный",
    "микрорайон_Солнечный",
    "мкр-н_Солнечный",
    "проезд_Шокальского",
    "пр-д_Шокальского",
    "туп.·Ленина",
    "тупик_Ленина",
    "аллея_Героев",
    "ал.·Героев",
    "тракт_Сибирский",
    // The type after the name.
    "Спартаковская_ул.",
    "Спартаковская_улица",
    "Ленинский_пр-т",
    "Ленинский_пр-кт",
    "Ленинский_просп.",
    "Ленинский_проспект",
    "Садовый_пер.",
    "Садовый_переулок",
    "Каширское_ш.",
    "Каширское_шоссе",
    "Тверской_б-р",
    "Тверской_бульвар",
    "Красная_пл.",
    "Красная_площадь",
    "Дмитровский_пр-д",
    "Дмитровский_проезд",
    "Солнечный_мкр.",
    "5-й_микрорайон",
    "Никитский_туп.",
    "Сибирский_тракт",
};
const std::vector<const char*> kHouses { "д.·88", "дом_88", "д.·88А", "д.·88/2", "д.·88-а", "зд.·88", "вл.·88",
    "уч.·15", "з/у_15", "у_д.·88" };
const std::vector<const char*> kBuildings { "к.·2", "корп.·2", "корпус_2", "стр.·2", "строение_2", "лит.·А" };
const std::vector<const char*> kFlats { "кв.·3", "квартира_3", "оф.·12", "офис_12", "пом.·3", "помещение_3", "пом.·IV",
    "комн.·5", "помещ.·14" };
const char* const kPostcode = "420107";

// The parts in the order an address writes them, with their forms; the
// postcode stands first, after the country or the settlement, or last.
enum Part { Country, Region, District, Municipal, Settlement, Street, House, Building, Flat, kParts };
const std::vector<const char*>* const kForms[kParts]
    = { &kCountries, &kRegions, &kDistricts, &kMunicipal, &kSettlements, &kStreets, &kHouses, &kBuildings, &kFlats };
// Whether an address may go without the part.
constexpr bool kMayLack[kParts] = { true, true, true, true, true, false, false, true, true };
enum class Postcode { None, First, AfterCountry, AfterSettlement, Last, kPlaces };
constexpr int kPostcodePlaces = static_cast<int>(Postcode::kPlaces);

// What follows a unit (after its dot, or its word without one): one blank,
// none, two, a line break; and what stands between the parts.
const char* const kBlanks[] = { " ", "", "  ", "\n" };
const char* const kSeps[] = { ", ", ",", ",\n", "; " };
struct Layout {
    std::array<const char*, kParts> blank; // each part's
    const char* sep;
};

// One address of the table: each part's form by its index, -1 for none.
struct Choice {
    Postcode postcode = Postcode::None;
    std::array<int, kParts> form { -1, -1, -1, -1, -1, 0, 0, -1, -1 };
};

// How the table writes its addresses.
enum class Writing { AsWritten, InCapitals, WithoutDots };

QString written(const char* form, const char* after_unit, const char* sep, Writing writing)
{
    QString s = QString::fromUtf8(form);
    // A unit's dot before its name or number, or ending the form.
    static const QRegularExpression unit_dot(QStringLiteral("(?<=[а-яё])\\.(?=·|$)"));
    const QString blank = QString::fromUtf8(after_unit);
    const QString word_blank = blank.isEmpty() ? QStringLiteral(" ") : blank;
    // Without its dot a unit is a word, with a blank after it.
    if (writing == Writing::WithoutDots)
        s.remove(unit_dot).replace(u'·', u'_');
    s.replace(u'·', blank);
    s.replace(u'_', word_blank);
    s.replace(u'|', QString::fromUtf8(sep));
    return s;
}

QString compose(const Choice& c, const Layout& layout, Writing writing)
{
    QStringList parts;
    const QString postcode = QString::fromUtf8(kPostcode);
    if (c.postcode == Postcode::First)
        parts << postcode;
    for (int p = 0; p < kParts; ++p) {
        if (const int i = c.form[p]; i >= 0)
            parts << written((*kForms[p])[static_cast<std::size_t>(i)], layout.blank[p], layout.sep, writing);
        if ((p == Country && c.postcode == Postcode::AfterCountry)
            || (p == Settlement && c.postcode == Postcode::AfterSettlement))
            parts << postcode;
    }
    if (c.postcode == Postcode::Last)
        parts << postcode;
    const QString address = parts.join(QString::fromUtf8(layout.sep));
    return writing == Writing::InCapitals ? address.toUpper() : address;
}

// What may stand before an address and after it: its labels first.
const char* const kLabels[] = { "Адрес: ", "проживающий по адресу: ", "зарегистрирована по адресу ",
    "Место нахождения: ", "адрес:\n", "", "Ответчик Петров П.П., " };
constexpr std::size_t kAddressLabels = 5;
const char* const kAfter[] = { ". Иных сведений нет.", ", о чём составлен акт.", "; иных нет", "\nТелефон: нет" };

struct Generated {
    QString text;
    qsizetype at; // where the address begins
    QString address;
    QString after;
};

// Without their dots the units follow an address's label.
Generated generated(const Choice& c, const Layout& layout, std::size_t k, Writing writing = Writing::AsWritten)
{
    const std::size_t labels = writing == Writing::WithoutDots ? kAddressLabels : std::size(kLabels);
    const QString label = QString::fromUtf8(kLabels[k % labels]);
    const QString after = QString::fromUtf8(kAfter[(k / 3) % std::size(kAfter)]);
    const QString address = compose(c, layout, writing);
    return { label + address + after, label.size(), address, after };
}

// A part's form by a number: none (where the part may be lacking) or one of
// its forms.
int form_of(int part, std::size_t number)
{
    const std::size_t count = kForms[part]->size() + (kMayLack[part] ? 1 : 0);
    const int i = static_cast<int>(number % count);
    return kMayLack[part] ? i - 1 : i;
}

// The parts of an address for row `k`, each cycling at a pace of its own.
Choice cycled_choice(std::size_t k)
{
    static constexpr std::size_t kPace[kParts] = { 7, 5, 3, 11, 13, 17, 19, 23, 29 };
    Choice c;
    c.postcode = static_cast<Postcode>((k * 3 + 1) % kPostcodePlaces);
    for (int p = 0; p < kParts; ++p)
        c.form[p] = form_of(p, k * kPace[p] + kPace[p] / 2);
    return c;
}

// A choice whose parts stand together as addresses write them: a region or
// a municipal unit with a settlement after it, no postcode after a missing
// part.
Choice sound(Choice c)
{
    if (c.form[Settlement] < 0 && (c.form[Region] >= 0 || c.form[District] >= 0 || c.form[Municipal] >= 0))
        c.form[Settlement]
            = (c.form[Region] + c.form[District] + c.form[Municipal] + 3) % static_cast<int>(kSettlements.size());
    if (c.postcode == Postcode::AfterCountry && c.form[Country] < 0)
        c.postcode = Postcode::First;
    if (c.postcode == Postcode::AfterSettlement && c.form[Settlement] < 0)
        c.postcode = Postcode::Last;
    return c;
}

// An address of the table and how it is laid out.
struct Row {
    Choice choice;
    Layout layout;
};

// Every form of every part with every blank after the units and every
// separator, the other parts cycling; then as many again with every part,
// each part's blank and the separator drawn at random (a fixed seed), so
// that each form stands beside many others.
std::vector<Row> table_rows()
{
    std::vector<Choice> forms;
    std::size_t k = 0;
    for (int place = 0; place < kPostcodePlaces; ++place) {
        Choice c = cycled_choice(k++);
        c.postcode = static_cast<Postcode>(place);
        forms.push_back(c);
    }
    for (int p = 0; p < kParts; ++p)
        for (int i = kMayLack[p] ? -1 : 0; i < static_cast<int>(kForms[p]->size()); ++i) {
            Choice c = cycled_choice(k++);
            c.form[p] = i;
            forms.push_back(c);
        }
    std::vector<Row> rows;
    for (const Choice& c : forms)
        for (const char* blank : kBlanks)
            for (const char* sep : kSeps) {
                Layout layout { {}, sep };
                layout.blank.fill(blank);
                rows.push_back({ sound(c), layout });
            }
    std::mt19937 rng(74);
    for (std::size_t n = rows.size(); n > 0; --n) {
        Row row;
        row.choice.postcode = static_cast<Postcode>(rng() % kPostcodePlaces);
        for (int p = 0; p < kParts; ++p) {
            row.choice.form[p] = form_of(p, rng());
            row.layout.blank[p] = kBlanks[rng() % std::size(kBlanks)];
        }
        row.choice = sound(row.choice);
        row.layout.sep = kSeps[rng() % std::size(kSeps)];
        rows.push_back(row);
    }
    return rows;
}

// Whether the address of `g` is one replacement from its first character to
// its last, with nothing after it masked.
bool masked_whole(const Generated& g, QString* out)
{
    const AnonResult r = [&] {
        AnonStore store(1);
        Anonymizer anon(store);
        return anon.analyze(g.text, { .save = false });
    }();
    *out = r.text;
    const qsizetype end = g.at + g.address.size();
    const bool whole = std::any_of(r.replacements.begin(), r.replacements.end(),
        [&](const Replacement& x) { return x.start == g.at && x.end == end && x.category == ADDRESS; });
    const bool after_clear
        = std::none_of(r.replacements.begin(), r.replacements.end(), [&](const Replacement& x) { return x.end > end; });
    return whole && after_clear;
}

// Every address of the table, as written or wholly in capitals, masked whole.
void expect_table_masked(Writing writing)
{
    std::size_t k = 0, failed = 0;
    for (const Row& row : table_rows()) {
        const Generated g = generated(row.choice, row.layout, k++, writing);
        QString out;
        if (!masked_whole(g, &out) && ++failed <= 20) {
            // One line each, a line break shown as «⏎».
            const auto line = [](QString s) { return s.replace(u'\n', u'⏎').toStdString(); };
            ADD_FAILURE() << "not masked whole: «" << line(g.address) << "»\n  in:  " << line(g.text)
                          << "\n  out: " << line(out);
        }
    }
    EXPECT_EQ(failed, 0u) << "of " << k;
}

} // namespace

// Addresses built from every written form of each part (the postcode first,
// after the country or the settlement, or last; the country; regions with
// their type before or after the name; districts; municipal units;
// settlements of every kind; streets with their type before or after the
// name; houses, buildings, flats and offices), with every blank after a
// unit's dot (one, none, two, a line break) and every separator between the
// parts: each is masked from its first character to its last and what
// follows it stays in clear.
TEST(AddressClasses, EveryWrittenFormOfEachPart)
{
    expect_table_masked(Writing::AsWritten);
}

// The same addresses wholly in capitals, as scans of court papers give them.
TEST(AddressClasses, EveryWrittenFormOfEachPartInCapitals)
{
    expect_table_masked(Writing::InCapitals);
}

// The same addresses after their label with each unit's dot left out, as
// registers write them («г Казань, ул Спартаковская, д 88, к 2»).
TEST(AddressClasses, EveryWrittenFormOfEachPartWithoutItsDots)
{
    expect_table_masked(Writing::WithoutDots);
}

// Units written without their dots where the address is certain: after its
// label («адрес:», «по адресу», «место жительства:») or a postcode. A
// preposition after such an address is no settlement.
TEST(AddressClasses, UnitsWithoutTheirDotsAfterALabelOrAPostcode)
{
    expect_found({
        { "проживающий по адресу: ул Ленина, д 5, кв 3. Иных сведений нет.", "ул Ленина, д 5, кв 3",
            { "Иных сведений нет" } },
        { "зарегистрирован по адресу г Химки, ул Ленина, д 7, корп 2, кв 3, о чём составлен акт.",
            "г Химки, ул Ленина, д 7, корп 2, кв 3", { "о чём составлен акт" } },
        { "Адрес регистрации: Московская обл, Раменский р-н, д Ивановка, ул Лесная, д 5, с 2010 года",
            "Московская обл, Раменский р-н, д Ивановка, ул Лесная, д 5", { "с 2010 года" } },
        { "адрес:\nг Казань, пр-кт Победы, д 12, стр 3, оф 4\nТелефон: нет",
            "г Казань, пр-кт Победы, д 12, стр 3, оф 4", { "Телефон: нет" } },
        { "Место жительства: Тверская обл, пгт Редкино, пер Садовый, д 3. Иных нет.",
            "Тверская обл, пгт Редкино, пер Садовый, д 3", { "Иных нет" } },
        { "420107, г Казань, ул Спартаковская, д 88, к 2. Далее текст.",
            "420107, г Казань, ул Спартаковская, д 88, к 2", { "Далее текст" } },
        { "проживающий по адресу: ул Ленина, д 5, кв 3, с Ивановым И.И. заключил договор", "ул Ленина, д 5, кв 3",
            { "заключил договор" } },
    });
    expect_clear({
        { "Адрес электронной почты: нет, ул Ленина упомянута в письме.", { "ул Ленина упомянута" } },
        { "по адресу: с 2010 года не проживает", { "с 2010 года не проживает" } },
    });
}

// «МО» for the Moscow region at an address's start; elsewhere it is a
// municipality or a ministry.
TEST(AddressClasses, MoscowRegionWrittenAsMO)
{
    expect_found({
        { "МО, г. Красногорск, ул. Ленина, д. 5. Далее текст.", "МО, г. Красногорск, ул. Ленина, д. 5",
            { "Далее текст" } },
        { "Адрес: МО, Красногорский р-н, д. Гольево, ул. Лесная, д. 5; иных нет",
            "МО, Красногорский р-н, д. Гольево, ул. Лесная, д. 5", { "иных нет" } },
        { "проживающий по адресу МО, г.Химки, ул.Ленина, д.7, кв.3, о чём составлен акт",
            "МО, г.Химки, ул.Ленина, д.7, кв.3", { "о чём составлен акт" } },
        { "Глава МО, г. Красногорск, ул. Ленина, д. 5", "г. Красногорск, ул. Ленина, д. 5", { "Глава МО" } },
    });
    expect_clear({
        { "Совет депутатов МО «Город Тверь» решил", { "МО «Город Тверь» решил" } },
    });
}

// Written compactly, the look-alikes stay in clear as they do with blanks:
// articles, case numbers, a highway's kilometre as a place of events, and a
// court's own address in a header.
TEST(AddressClasses, CompactLookAlikesStayInClear)
{
    expect_clear({
        { "Согласно п.3 ч.1 ст.15 ГК РФ и ст.1064 ГК РФ, по делу №2-1234/2023",
            { "ст.15 ГК РФ", "ст.1064", "2-1234/2023" } },
        { "ДТП произошло на 23 км Можайского шоссе водитель Долгих В.С. не справился",
            { "23 км Можайского шоссе водитель" } },
        { "на 23-м километре Можайского шоссе, у поворота", { "23-м километре Можайского шоссе" } },
        { "Площадь 54 кв.м, стр.15 приложения, л.д.152 дела.", { "54 кв.м", "стр.15", "л.д.152" } },
        { "Ленинский районный суд г.Перми, 614990, г.Пермь, ул.Сибирская, д.10, зал №3\n\nДело №2-1184/2024\n"
          "Истец: Петров П.П.",
            { "614990, г.Пермь, ул.Сибирская, д.10", "2-1184/2024" } },
    });
    expect_found({
        { "В Управление Росреестра по Московской области\nАдрес: 143400,г.Красногорск,ул.Ленина,д.5\nот Петрова "
          "П.П., проживающего по адресу: г.Химки,ул.Мира,д.1,кв.2",
            "г.Химки,ул.Мира,д.1,кв.2", { "143400,г.Красногорск,ул.Ленина,д.5" } },
    });
}
