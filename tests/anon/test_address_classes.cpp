// Addresses as the whole anonymizer masks them, by class: a federal city's
// own units and the street types that are common nouns, a house near which
// a place lies, the kinds of settlement, cities written without their kind,
// land plots, microdistricts, letterheads, a line broken after any unit or
// inside a place's or a date street's name, a range of premises, a
// generated table of every written form of each part with every blank after
// a unit's dot, units without their dots after a label or a postcode, and
// «МО»; a village's houses by their bare numbers, the flat before the house,
// units without dots in a labelled cell, roads, industrial zones and
// numbered cooperatives, and a line broken before the last parts with no
// comma; a residential complex's houses and an owner's holding. Each
// address is one replacement from its first character to its last, and the words after it stay in clear; each table has rows of
// look-alikes that stay in clear (areas, articles, case numbers, a highway's
// kilometre, a court's or public body's own address).
#include "anon/anonymizer.h"
#include "anon/detectors.h"
#include "anon_analyse.h"
#include "anon_fixture.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <array>
#include <gtest/gtest.h>
#include <random>

using namespace verdolina;
using namespace verdolina::anon;
using verdolina::testing::analyse;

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

// No address falls on the words, whatever else may mask them.
void expect_no_address(const std::vector<Clear>& rows)
{
    for (const Clear& row : rows) {
        const QString text = QString::fromUtf8(row.text);
        const AnonResult r = analyse(text);
        for (const char* w : row.clear) {
            const qsizetype at = text.indexOf(QString::fromUtf8(w));
            ASSERT_GE(at, 0) << w;
            for (const Replacement& x : r.replacements)
                EXPECT_FALSE(x.category == ADDRESS && x.start < at + QString::fromUtf8(w).size() && at < x.end)
                    << "«" << w << "» as an address\n  out: " << r.text.toStdString();
        }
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
        // A name ending on a number, a numbered quarter, before the street
        // or the house, or after the house.
        "Московская обл., Одинцовский г.о., п. Горки-10, ул. Лесная, д. 5",
        "Нижегородская обл., г. Арзамас-16, пр-т Мира, д. 3, кв. 1",
        "Свердловская обл., с. Сосновка-3, д. 12, кв. 4",
        "Тверская обл., г. Ржев, квартал 3, ул. Ленина, д. 5",
        "Республика Башкортостан, г. Уфа,\nкв-л 12, пл. Революции, д. 7, оф. 3",
        "ул. Лесная, д. 5, кв. 3, п. Горки-10, Московская обл., 143030",
        "Ставропольский край, с.\nГорки-10, ул. Садовая, д. 8",
        "ХМАО-Югра,\nСургутский р-н, п. Сосновка-3, ул. Мира, д. 2",
        "143030, Московская обл., п. Горки-10, зд. 109, пом. IV",
        "Свердловская обл., с. Сосновка-3, д. 96 лит. А, пом. 1Н",
        "г. Санкт-Петербург, наб. Обводного канала, 80, оф. 188",
        "г. Санкт-Петербург, наб. Обводного канала, влад. 15, корп. 4",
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
    // Such a lead opens a line, a cell or a label's value; after other words
    // it is theirs.
    expect_found({
        { "Петров И.И.          Московская обл., п. Горки-10, ул. Лесная, д. 5\nИтого двое",
            "Московская обл., п. Горки-10, ул. Лесная, д. 5", { "Итого двое" } },
        { "От кого:\nг.Арзамас-16, ул. Маршала Жукова, д. 15, кв. 20\nПодпись",
            "г.Арзамас-16, ул. Маршала Жукова, д. 15, кв. 20", { "Подпись" } },
        { "Уроженец г. Арзамас-16, проживает по адресу: ул. Мира, д. 3, кв. 1", "ул. Мира, д. 3, кв. 1",
            { "Арзамас-16" } },
        { "проживала в с. Сосновка-3, д. 5, пока дом не снесли", "с. Сосновка-3, д. 5", { "пока дом не снесли" } },
    });
    expect_clear({ { "Он переехал в с. Сосновка-3, 2019 год был трудным", { "Сосновка-3, 2019 год" } } });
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
        { repeated("Республика Татарстан (Татарстан), ", n), false },
        { repeated("РЕСПУБЛИКА ТАТАРСТАН (ТАТАРСТАН), Г.О. ГОРОД КАЗАНЬ, ", n), false },
        { repeated("г. Казань, р-н Советский, ", n) + QString::fromUtf8("ул. Ленина, д. 5"), true },
        { repeated("г. Казань; ", n) + QString::fromUtf8("ул. Ленина; д. 5"), true },
        { repeated("Кстовский муниципальный\nокруг, ", n), false },
        { repeated("ул. им. А. А. ", n), false },
        { repeated("г. Н. Н. ", n), false },
        { repeated("г. Нижний\n  Новгород, ", n) + QString::fromUtf8("ул. Ленина, д. 5"), true },
        { repeated("Ростов-на-\nДону-", n), false },
        { repeated("ул. 40 лет\n", n), false },
        { repeated("ул. Юлиуса Фучика\nЮлиуса ", n), false },
        { repeated("пом. 12–18 – ", n), false },
        { repeated("РТ, РБ, ", n), false },
        { repeated("УЛ. 50-ЛЕТИЯ\nОКТЯБРЯ ", n), false },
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

// A region's lead the address keeps from its first word: an autonomous
// oblast by «АО» after its adjective, a republic by its letters with its
// second name, a municipal unit named by its city after «МО», a rural post
// office's and a rural settlement's cut kinds; the words after stay in clear.
TEST(AddressClasses, RegionsAndMunicipalUnitsByTheirCutForms)
{
    for (const char* value : {
             "Еврейская АО, г. Биробиджан, ул. Ленина, д. 7, кв. 3",
             "РСО-Алания, г. Владикавказ, ул. Мира, д. 15",
             "Тульская обл., МО г. Новомосковск, с. Спасское, ул. Мира, д. 5",
             "Тульская обл., МО город Донской, ул. Ленина, д. 2",
             "Белгородская обл., п/о Разумное, с. Разумное, ул. Центральная, д. 12, кв. 3",
             "Челябинская обл., Сосновский р-н, с/пос. Краснопольское, п. Терема, ул. Мира, д. 5",
         }) {
        const std::string text = std::string("проживающий по адресу: ") + value + ", паспорт не предъявлен";
        expect_found({ { text.c_str(), value, { "паспорт не предъявлен" } } });
    }
    // A cut kind's look-alikes far from any address.
    expect_clear({
        { "Глава МО г. Новомосковск подписал постановление.", { "Глава МО г. Новомосковск подписал" } },
        // A firm after the adjective is a firm's name, no region.
        { "Еврейская АО «Рассвет» поставила товар.", { "Еврейская", "поставила товар" } },
    });
}

// An ordinal before a street's type is the street's own: «3-я ул.
// Строителей» after the city, in any case of the type's word.
TEST(AddressClasses, AnOrdinalBeforeTheStreetsType)
{
    for (const char* value : {
             "г. Москва, 3-я ул. Строителей, д. 14, кв. 7",
             "г. Воронеж, 2-й пер. Школьный, д. 3",
             "г. Тула, 1-я улица Металлургов, д. 5",
             "г. Курск, 5-й проезд Кулакова, д. 10",
         }) {
        const std::string text = std::string("зарегистрирован по адресу: ") + value + " с 2015 года";
        expect_found({ { text.c_str(), value, { "с 2015 года" } } });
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

// An address in a right-aligned heading block, its line wrapped inside the
// city's name and the next line indented; a street named after a date broken
// by a line; a range of premises after a firm's «Адрес:».
TEST(AddressClasses, WrappedHeadingsDateStreetsAndRangesOfPremises)
{
    const char* const indent = "\n                                          ";
    const std::string heading = std::string("от Смирновой Натальи Игоревны,") + indent
        + "проживающей по адресу: 603140, г. Нижний" + indent + "Новгород, ул. Мотальная, д. 12, кв. 31, ком. 2"
        + indent + "тел. нет";
    const std::string wrapped
        = std::string("603140, г. Нижний") + indent + "Новгород, ул. Мотальная, д. 12, кв. 31, ком. 2";
    const std::string heading2 = std::string("проживающий по адресу: 344000, г. Ростов-на-") + indent
        + "Дону, ул. Садовая, д. 5, кв. 1" + indent + "тел. нет";
    const std::string wrapped2 = std::string("344000, г. Ростов-на-") + indent + "Дону, ул. Садовая, д. 5, кв. 1";
    expect_found({
        { heading.c_str(), wrapped.c_str(), { "тел. нет" } },
        { heading2.c_str(), wrapped2.c_str(), { "тел. нет" } },
        { "свидетеля Ли В.К. (проживает: 450005, РБ, г. Уфа, ул. 50-летия\nОктября, д. 19, кв. 7), видеозаписью.",
            "450005, РБ, г. Уфа, ул. 50-летия\nОктября, д. 19, кв. 7", { "видеозаписью" } },
        { "проживает: г. Омск, ул. 40 лет\nПобеды, д. 3, кв. 7, с семьёй", "г. Омск, ул. 40 лет\nПобеды, д. 3, кв. 7",
            { "с семьёй" } },
        { "проживает: г. Тольятти, пр-т 60-летия\nСССР, д. 3, кв. 7, с семьёй",
            "г. Тольятти, пр-т 60-летия\nСССР, д. 3, кв. 7", { "с семьёй" } },
        { "ИНН 2310190813   КПП 231001001\nАдрес: 350015, г. Краснодар, ул. Северная, д. 405, пом. 12–18\nЛицензия № "
          "Л041",
            "350015, г. Краснодар, ул. Северная, д. 405, пом. 12–18", { "Лицензия" } },
        { "Адрес: 420107, г. Казань, ул. Баумана, д. 7, оф. 3-5\nЛицензия № Л041",
            "420107, г. Казань, ул. Баумана, д. 7, оф. 3-5", { "Лицензия" } },
        { "Адрес: г. Пермь, ул. Ленина, д. 5, пом. 12 - 18; иных нет", "г. Пермь, ул. Ленина, д. 5, пом. 12 - 18",
            { "иных нет" } },
    });
}

// The scene of an event (a time of day, then «на» or «по адресу» and an
// address, then a person who drove, did or was there) stays in clear; a
// residence beside it and an address of a check's place stay masked.
TEST(AddressClasses, TheSceneOfAnEventAfterATimeOfDay)
{
    expect_clear({
        { "24.03.2024 в 21 час 40 мин. на ул. Российской, д. 43 г. Уфы несовершеннолетний\nНуриев Т.А. управлял "
          "автомобилем «Хендэ Солярис»",
            { "ул. Российской, д. 43" } },
        { "12.05.2024 в 14 ч. 30 мин. по адресу: г. Тула, пр-т Ленина, д. 5 гражданин Петров П.П. находился в "
          "состоянии опьянения",
            { "г. Тула, пр-т Ленина, д. 5" } },
        { "01.02.2024 около 23 часов 10 минут на ул. Ленина, д. 5 г. Омска Сидоров С.С. совершил мелкое хищение",
            { "ул. Ленина, д. 5" } },
        { "10.01.2024 в 23 часа 10 минут по адресу: г. Омск, ул. Мира, д. 7 Сидорова Анна Петровна совершила "
          "хищение",
            { "г. Омск, ул. Мира, д. 7" } },
        // An official's office where an act is done.
        { "Следователь Орлова О.В.\nв помещении служебного кабинета № 12 по адресу: г. Тула, ул. Мира,\nд. 3, по "
          "уголовному делу № 5",
            { "г. Тула, ул. Мира,\nд. 3" } },
        // A deed done there right after the place, near a house too.
        { "составил протокол о том, что в 21 час. 40 мин. по адресу:\nг. Тула, ул. Мира, д. 9, задержан и "
          "доставлен в отдел",
            { "г. Тула, ул. Мира, д. 9" } },
        { "я опознаю того, кто вечером 5 мая около 22 часов\nвозле дома 8 по ул. Садовой отобрал у меня сумку",
            { "дома 8 по ул. Садовой" } },
    });
    expect_found({
        { "4 июня 2025 года в 11 часов 20 минут по адресу: г. Екатеринбург, пер. Автомобильный, зд. 3 в ходе проверки",
            "г. Екатеринбург, пер. Автомобильный, зд. 3", { "в ходе проверки" } },
        { "24.03.2024 в 21 час 40 мин. на ул. Российской, д. 43 г. Уфы Нуриев Т.А. управлял автомобилем; Нуриев Т.А. "
          "проживает по адресу: г. Уфа, ул. Менделеева, д. 130, кв. 88, с семьёй",
            "г. Уфа, ул. Менделеева, д. 130, кв. 88", { "ул. Российской, д. 43", "с семьёй" } },
        { "Место ДТП: г. Уфа, ул. Ленина, д. 5. Водитель Петров П.П. управлял автомобилем", "г. Уфа, ул. Ленина, д. 5",
            { "управлял" } },
        { "в 10 часов на ул. Ленина, д. 5, кв. 3 проживает Петров П.П. с семьёй", "ул. Ленина, д. 5, кв. 3",
            { "с семьёй" } },
        { "в 10 часов по адресу: г. Тула, ул. Лесная, д. 4, кв. 2, проживал Петров П.П. с семьёй",
            "г. Тула, ул. Лесная, д. 4, кв. 2", { "с семьёй" } },
        { "в 9 ч. 00 мин. прибыл по адресу: г. Тула, ул. Лесная, д. 4, кв. 2, где проживает Петров П.П.",
            "г. Тула, ул. Лесная, д. 4, кв. 2", { "где проживает" } },
        { "Свидетель Петров П.П., проживающий по адресу: г. Тула, ул. Мира, д. 3, кв. 5, в служебном кабинете "
          "следователя пояснил",
            "г. Тула, ул. Мира, д. 3, кв. 5", { "пояснил" } },
        { "в 21 час. 40 мин. по адресу: г. Тула, ул. Мира, д. 9, кв. 4, задержан и доставлен в отдел",
            "г. Тула, ул. Мира, д. 9, кв. 4", { "задержан и доставлен" } },
        // A doer's verb after «по адресу» leaves it a home's place.
        { "5 мая около 23 часов Петров П.П., находясь во дворе дома по адресу: г. Тула, ул. Мира, д. 5, увидел "
          "автомобиль",
            "г. Тула, ул. Мира, д. 5", { "увидел автомобиль" } },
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
    // A city's name of two words broken by a line between them.
    "г.·Нижний_Новгород",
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
    // A street named after a date, broken by a line inside its name.
    "ул.·50-летия_Октября",
    "ул.·40 лет_Победы",
    "пр-т_60-летия_СССР",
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
    "комн.·5", "помещ.·14", "пом.·12–18", "оф.·3-5" };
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

// «МО» for the Moscow region at an address's start, a municipal unit before
// its name inside an address; elsewhere it is a municipality or a ministry.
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
        // Inside an address «МО» before a name is a municipal unit.
        { "адрес: 301030, Тульская обл., Ясногорский р-н, МО Иваньковское, с. Иваньково, ул. Мира, д. 2, кв. 1,\nтел.",
            "301030, Тульская обл., Ясногорский р-н, МО Иваньковское, с. Иваньково, ул. Мира, д. 2, кв. 1", { "тел." } },
        { "адрес: Тульская обл., Ясногорский р-н, МО «Ревякинское», д. Горки, д. 7; иных нет",
            "Тульская обл., Ясногорский р-н, МО «Ревякинское», д. Горки, д. 7", { "иных нет" } },
        { "адрес: Вологодская обл., Шекснинский р-н, МО Никольское,\nд. Ершово, ул. Садовая, д. 3, иное",
            "Вологодская обл., Шекснинский р-н, МО Никольское,\nд. Ершово, ул. Садовая, д. 3", { "иное" } },
    });
    expect_clear({
        { "Совет депутатов МО «Город Тверь» решил", { "МО «Город Тверь» решил" } },
        { "Глава МО Лазурное, Орлов П.П., подписал, а МО Северное, ул. нет", { "Глава МО Лазурное", "МО Северное" } },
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

// An address written as a phrase in oblique cases is one value from its
// first element to its last: the flat and the house before the street with
// their buildings and letters, the street's type before its name or after an
// adjective's name in the same case, the settlement last after «в», or a
// settlement with its district in the genitive and the street and house
// after their prepositions. What follows the settlement stays in clear.
TEST(AddressClasses, PhrasesInObliqueCases)
{
    expect_found({
        { "Истцу принадлежит квартира № 47 в доме № 12А по улице Маршала Жукова в г. Самаре, где он живёт.",
            "квартира № 47 в доме № 12А по улице Маршала Жукова в г. Самаре", { "Истцу", "где он живёт" } },
        { "ответчик проживает в квартире 8 дома 3 корпус 2 по Ленинскому проспекту в Москве, что подтверждено",
            "квартире 8 дома 3 корпус 2 по Ленинскому проспекту в Москве", { "ответчик проживает", "что" } },
        { "обслуживает дом № 14 строение 2 по ул. Лесной в г. Великом Новгороде по договору управления",
            "дом № 14 строение 2 по ул. Лесной в г. Великом Новгороде", { "по договору управления" } },
        { "вселился в квартиру 31 дома 9 корпус 4 литера Б по пр. Энгельса в Санкт-Петербурге 12.05.2023",
            "квартиру 31 дома 9 корпус 4 литера Б по пр. Энгельса в Санкт-Петербурге", { "12.05.2023" } },
        { "переехала в д. Кузькино Истринского района Московской области, на ул. Садовую, в дом 4. Вещи вывезла.",
            "д. Кузькино Истринского района Московской области, на ул. Садовую, в дом 4", { "Вещи вывезла" } },
        { "живёт у брата в с. Верхний Услон Верхнеуслонского района РТ, на ул. Чехова, в дом 27, с июня",
            "с. Верхний Услон Верхнеуслонского района РТ, на ул. Чехова, в дом 27", { "с июня" } },
        { "ответчик живёт в доме 5 по улице Ленина в г. Казани с матерью", "доме 5 по улице Ленина в г. Казани",
            { "живёт в", "с матерью" } },
        { "в квартире № 3 дома № 7 по ул. Мира г. Тулы проживают", "квартире № 3 дома № 7 по ул. Мира г. Тулы",
            { "проживают" } },
        { "переехал в дом 18 по ул. Кооперативной с. Высокая Гора к родителям",
            "дом 18 по ул. Кооперативной с. Высокая Гора", { "переехал в", "к родителям" } },
        { "находится в доме 7 по переулку Тихому в г. Рязани, собственник", "доме 7 по переулку Тихому в г. Рязани",
            { "собственник" } },
        { "квартира 9 в доме 2 по аллее Героев в городе Волгограде принадлежит",
            "квартира 9 в доме 2 по аллее Героев в городе Волгограде", { "принадлежит" } },
        { "жилой дом № 3 по ул. Полевой в с. Майское Пестречинского района РТ, кадастровый",
            "дом № 3 по ул. Полевой в с. Майское Пестречинского района РТ", { "жилой", "кадастровый" } },
        { "проживает на ул. Лесной, в доме 18 с семьёй", "ул. Лесной, в доме 18", { "с семьёй" } },
        { "Квартира № 15 в доме № 3 по проспекту Победы в городе Казани принадлежит истцу",
            "Квартира № 15 в доме № 3 по проспекту Победы в городе Казани", { "принадлежит истцу" } },
        { "Дом № 9 по ул. Садовой с. Майское принадлежит истцу", "Дом № 9 по ул. Садовой с. Майское",
            { "принадлежит истцу" } },
        { "Ответчик проживает на ул. Ленина, д. 5, кв. 3, автомобиль стоял на парковке у дома.",
            "ул. Ленина, д. 5, кв. 3", { "автомобиль стоял на парковке" } },
    });
    expect_clear({
        { "Движение по Кутузовскому проспекту было перекрыто. В г. Казани суд постановил.",
            { "Кутузовскому проспекту", "В г. Казани" } },
        { "автомобиль стоял на Ленинградском шоссе у поликлиники № 5, штраф", { "Ленинградском шоссе" } },
        { "за размещение ТС на парковочном месте у поликлиники № 107 на шоссе Энтузиастов. Прошу",
            { "шоссе Энтузиастов" } },
        { "автомобиль двигался по ул. Ленина в сторону центра, водитель", { "ул. Ленина" } },
        { "Иванов направил в дом 5 писем. В 2020 году дом один из первых снесли.", { "дом 5", "дом один" } },
        { "Квартира находится в доме 18 на четвёртом этаже.", { "доме 18" } },
    });
}

// A postal line's compact shapes: the street's type after its name, a
// house's letter apart, the house, building and flat as one number
// («141-1-88», «9/1 - 84»), units joined to their values after the house
// («40 к1 литА, кв 512»), a premises' number opening with its letter, the
// premises' kind in brackets, a hostel with its room, spelt-out numbers, and
// a region's name cut with a dot.
TEST(AddressClasses, PostalCompactShapesAndSpeltNumbers)
{
    expect_found({
        { "адрес: 450001, Уфа, Ленина ул., 12 В, кв. 7. Далее", "450001, Уфа, Ленина ул., 12 В, кв. 7", { "Далее" } },
        { "адрес: 450077, г. Уфа, ул. Пушкина, д. 41 А, кв. 9. Далее", "450077, г. Уфа, ул. Пушкина, д. 41 А, кв. 9",
            { "Далее" } },
        { "проживает: Н.Тагил, ул. Фрунзе, д. 5, кв. 7, с женой", "Н.Тагил, ул. Фрунзе, д. 5, кв. 7", { "с женой" } },
        { "Адрес доставки: Россия, 450077, Башкортостан Респ., Уфа г., Пушкина ул., д. 41, кв. 9; курьер",
            "Россия, 450077, Башкортостан Респ., Уфа г., Пушкина ул., д. 41, кв. 9", { "курьер" } },
        { "получатель: 141070, Московская обл., Королёв г., Гагарина ул., 12-3-45, тел.",
            "141070, Московская обл., Королёв г., Гагарина ул., 12-3-45", { "тел." } },
        { "Куда: 344002, Ростов-на-Дону, пр-кт Буденновский, 15 к2 литБ, кв 14\nКому: Петрову",
            "344002, Ростов-на-Дону, пр-кт Буденновский, 15 к2 литБ, кв 14", { "Кому" } },
        { "адрес: 630099, Новосибирск, ул. Советская, 12-3-45, тел. нет", "630099, Новосибирск, ул. Советская, 12-3-45",
            { "тел. нет" } },
        { "адрес: 630099, г. Новосибирск, ул. Советская, 15/2 - 7, далее",
            "630099, г. Новосибирск, ул. Советская, 15/2 - 7", { "далее" } },
        { "Адрес: 620014, г. Екатеринбург, ул. Малышева, д. 5, пом. Н3, далее",
            "620014, г. Екатеринбург, ул. Малышева, д. 5, пом. Н3", { "далее" } },
        { "по адресу: Самарская область, городской округ Сызрань, город Сызрань, улица Гоголя, здание 7, строение "
          "2, помещение (кладовая) 18, кадастровый",
            "Самарская область, городской округ Сызрань, город Сызрань, улица Гоголя, здание 7, строение 2, "
            "помещение (кладовая) 18",
            { "кадастровый" } },
        { "проживающей: 410012, г. Саратов, ул. Астраханская, д. 83, общежитие № 2, комн. 305\nтел.",
            "410012, г. Саратов, ул. Астраханская, д. 83, общежитие № 2, комн. 305", { "тел." } },
        { "по адресу: Самарская обл., г. Тольятти, ул. Ленина, дом сорок два, квартира сто семнадцать, где",
            "Самарская обл., г. Тольятти, ул. Ленина, дом сорок два, квартира сто семнадцать", { "где" } },
        { "по адресу: г. Тольятти, улица Ленина, дом № 42 (сорок два), квартира № 117 (сто семнадцать), где",
            "г. Тольятти, улица Ленина, дом № 42 (сорок два), квартира № 117 (сто семнадцать)", { "где" } },
        { "Адрес: 143000, Моск. обл., Одинцовский г.о., г. Одинцово, ул. Неделина, д. 6\nПредседатель",
            "143000, Моск. обл., Одинцовский г.о., г. Одинцово, ул. Неделина, д. 6", { "Председатель" } },
        { "адрес: Ленингр. обл., Всеволожский р-н, г. Сертолово, ул. Ветеранов, д. 10; иных нет",
            "Ленингр. обл., Всеволожский р-н, г. Сертолово, ул. Ветеранов, д. 10", { "иных нет" } },
    });
    expect_clear({
        { "ул. Ленина, 5 В 2020 году дом снесли", { "В 2020 году" } },
        { "таблица 12-3-45 и пом. ПАО не найдено", { "12-3-45", "ПАО" } },
        { "Срок поставки 5 - 7 дней, пункт 57 Б, раздел 3. В Моск. обл. прошли выборы.",
            { "5 - 7", "57 Б", "Моск. обл." } },
        { "Итог | 141-1-88 | Москва\nВсего | 9/1 - 84 | Казань", { "141-1-88", "9/1 - 84" } },
    });
}

// An address in capitals: a street named with its initials, a city cut to
// its first letter without its kind, a municipal district «М.О.» after its
// name.
TEST(AddressClasses, CapitalsWithInitialsShortCitiesAndMunicipalDistricts)
{
    expect_found({
        { "АДРЕС: Г. САМАРА, А.МАТРОСОВА УЛ., Д. 12, КВ. 4\nПОТРЕБИТЕЛЬ", "Г. САМАРА, А.МАТРОСОВА УЛ., Д. 12, КВ. 4",
            { "ПОТРЕБИТЕЛЬ" } },
        { "АДРЕС: 450077, Г. УФА, УЛ. ПУШКИНА, 41 А, КВ. 9\nДАЛЕЕ", "450077, Г. УФА, УЛ. ПУШКИНА, 41 А, КВ. 9",
            { "ДАЛЕЕ" } },
        { "АДРЕС: САМАРСКАЯ ОБЛАСТЬ, Г. СЫЗРАНЬ, УЛ. ГОГОЛЯ, ЗДАНИЕ 7, ПОМЕЩЕНИЕ (КЛАДОВАЯ) 18\nДАЛЕЕ",
            "САМАРСКАЯ ОБЛАСТЬ, Г. СЫЗРАНЬ, УЛ. ГОГОЛЯ, ЗДАНИЕ 7, ПОМЕЩЕНИЕ (КЛАДОВАЯ) 18", { "ДАЛЕЕ" } },
        { "ПРОЖИВАЕТ: Г. САРАТОВ, УЛ. АСТРАХАНСКАЯ, Д. 83, ОБЩЕЖИТИЕ № 2, КОМН. 305\nДАЛЕЕ",
            "Г. САРАТОВ, УЛ. АСТРАХАНСКАЯ, Д. 83, ОБЩЕЖИТИЕ № 2, КОМН. 305", { "ДАЛЕЕ" } },
        { "АДРЕС: 630099, НОВОСИБИРСК, УЛ. СОВЕТСКАЯ, 12-3-45\nДАЛЕЕ", "630099, НОВОСИБИРСК, УЛ. СОВЕТСКАЯ, 12-3-45",
            { "ДАЛЕЕ" } },
        { "ПО АДРЕСУ: Г. САМАРА, УЛ. А. МАТРОСОВА, Д. 12, КВ. 4 НЕ ПРОЖИВАЕТ",
            "Г. САМАРА, УЛ. А. МАТРОСОВА, Д. 12, КВ. 4", { "НЕ ПРОЖИВАЕТ" } },
        { "АДРЕС: В.НОВГОРОД, УЛ.ЛОМОНОСОВА, Д.9 КОРП.2 КВ.15\nПОТРЕБИТЕЛЬ",
            "В.НОВГОРОД, УЛ.ЛОМОНОСОВА, Д.9 КОРП.2 КВ.15", { "ПОТРЕБИТЕЛЬ" } },
        { "АДРЕС: 620014, Г. ЕКАТЕРИНБУРГ, ВЕРХ-ИСЕТСКИЙ БУЛ., Д. 7, ПОМ. Н4\nИНН",
            "620014, Г. ЕКАТЕРИНБУРГ, ВЕРХ-ИСЕТСКИЙ БУЛ., Д. 7, ПОМ. Н4", { "ИНН" } },
        { "ПО АДРЕСУ: КРАСНОДАРСКИЙ КРАЙ, ТЕМРЮКСКИЙ М.О., СТ. ГОЛУБИЦКАЯ, УЛ. МОРСКАЯ, З/У 3\nАрендатор",
            "КРАСНОДАРСКИЙ КРАЙ, ТЕМРЮКСКИЙ М.О., СТ. ГОЛУБИЦКАЯ, УЛ. МОРСКАЯ, З/У 3", { "Арендатор" } },
    });
}

// A table drawn without its outer bars: an address going on in its cell on
// the row below (the row's first cell empty) is masked in both rows; the
// row below's other cells and a table of figures stay in clear.
TEST(AddressClasses, AnAddressGoingOnInATableWithoutOuterBars)
{
    const char* text = "№ | Ф.И.О. | Адрес | Телефон\n"
                       "7 | Симонова Алла Петровна | 115516, г. Москва, Кавказский б-р, д. 44, | нет\n"
                       "   |  | корп. 3, кв. 118 |\n"
                       "8 | Ершов Пётр Ильич | г. Видное, ул. Школьная, д. 2, кв. 9 | нет\n";
    // Its row below may leave out its last empty cells.
    const char* short_row = "№ | Ф.И.О. | Адрес | Телефон\n"
                            "7 | Симонова Алла Петровна | 115516, г. Москва, Кавказский б-р, д. 44, | нет\n"
                            "   |  | корп. 3, кв. 118\n"
                            "8 | Ершов Пётр Ильич | г. Видное, ул. Школьная, д. 2, кв. 9 | нет\n";
    expect_found({
        { text, "115516, г. Москва, Кавказский б-р, д. 44,", { "№ | Ф.И.О. | Адрес | Телефон" } },
        { text, "корп. 3, кв. 118", {} },
        { short_row, "115516, г. Москва, Кавказский б-р, д. 44,", {} },
        { short_row, "корп. 3, кв. 118", {} },
    });
    expect_clear({
        { "Итого | 12 | 7\n   |  | 3 |\nВсего | 15 | 7\n", { "12 | 7", "3 |", "15 | 7" } },
    });
}

// A street's type is a whole word: a common noun that begins with one
// («проездом»), a sentence ended after a lower-case word, the
// streets of a crossing, a body's address after a municipal unit's cut kind,
// a station's and a route's names stay in clear; the streets of those types
// are still found.
TEST(AddressClasses, CommonWordsStationsRoutesAndCrossings)
{
    expect_clear({
        { "состав остановился с проездом 23 м за светофор", { "проездом 23 м" } },
        { "поезд встал с проездом до 15 м", { "проездом до 15 м" } },
        { "при проезде 40 км пути машинист, на пр. 3 м от опоры", { "проезде 40 км", "пр. 3 м" } },
        { "Взыскание наложено за проезд семафора. Прошу отменить.", { "проезд семафора. Прошу" } },
        { "за проезд перекрёстка на красный. Водитель согласен", { "перекрёстка на красный. Водитель" } },
        { "На перекрёстке ул. Чапаева и ул. Гоголя автобус резко затормозил", { "ул. Чапаева", "ул. Гоголя" } },
        // A street alone in a story of a route or a scene.
        { "Свидетель видел, как он убежал в сторону ул. Садовой.", { "ул. Садовой" } },
        { "Жители домов по ул. Лесной и ул. Полевой написали жалобу", { "ул. Лесной", "ул. Полевой" } },
        { "Подсудимый шёл по ул. Ленина к остановке", { "ул. Ленина" } },
        { "Движение по улице Гагарина перекрыли, митинг прошёл на площади Революции",
            { "улице Гагарина", "площади Революции" } },
        { "Ремонт дороги на ул. Мира длиной 300 м завершён", { "ул. Мира длиной 300" } },
        { "сдать экзамен в МРЭО ГИБДД ГУ МВД России по Одинцовскому г.о. (г. Одинцово, ул. Луговая, д. 3).",
            { "г. Одинцово, ул. Луговая, д. 3" } },
        { "На ст. Грязи поезд стоял 5 минут; дежурная по станции\nЛиски приняла его", { "Грязи", "Лиски" } },
        { "по маршруту № 45 «Пышма — Тюмень», по маршруту\n№ 7А «Тюмень — Ялуторовск»", { "Пышма", "Ялуторовск" } },
    });
    expect_found({
        { "проживает: г. Тверь, 2-й Вагонный проезд, д. 4, кв. 9, с семьёй",
            "г. Тверь, 2-й Вагонный проезд, д. 4, кв. 9", { "с семьёй" } },
        { "проживает: г. Тверь, проезд Стахановский, д. 4, кв. 9, с семьёй",
            "г. Тверь, проезд Стахановский, д. 4, кв. 9", { "с семьёй" } },
        { "проживает: г. Тверь, ул. им. Героя Сидорова В. В., д. 4, кв. 9, с семьёй",
            "г. Тверь, ул. им. Героя Сидорова В. В., д. 4, кв. 9", { "с семьёй" } },
        { "проживает: г. Тверь, ул. акад. Павлова, д. 4, кв. 9, с семьёй", "г. Тверь, ул. акад. Павлова, д. 4, кв. 9",
            { "с семьёй" } },
        // A residence's word, or a line's start, keeps a street alone.
        { "Он проживает на ул. Садовой с 2010 года", "ул. Садовой", { "с 2010 года" } },
        { "Зоя Петровна,\nпер. Школьный, — оба пенсионеры", "пер. Школьный", { "пенсионеры" } },
    });
}

// A house's letter in quotes, a postal line's building joined to the house, a
// named territory before its streets (an airport's), and a European address
// in its own shape with no label; Latin words with numbers that are no
// address stay in clear.
TEST(AddressClasses, QuotedLettersJoinedBuildingsTerritoriesAndEuropeanAddresses)
{
    expect_found({
        { "проживает: Курская область, город Курчатов, улица Садовая, дом 12 «Б»,\nквартира 7\nТелефон: нет",
            "Курская область, город Курчатов, улица Садовая, дом 12 «Б»,\nквартира 7", { "Телефон: нет" } },
        { "адрес: г. Тула, ул. Мира, д. 4 \"В\", кв. 2, с семьёй", "г. Тула, ул. Мира, д. 4 \"В\", кв. 2",
            { "с семьёй" } },
        { "факт. адрес: 143402, МО, г. Красногорск, ул. Лесная, 7к3-112\nтел. нет",
            "143402, МО, г. Красногорск, ул. Лесная, 7к3-112", { "тел. нет" } },
        { "Ответчик: 142015, Московская область, г.о. Домодедово, тер. Аэропорт Домодедово, ул. Центральная, вл. 9, "
          "стр. "
          "3\n\nИСК",
            "142015, Московская область, г.о. Домодедово, тер. Аэропорт Домодедово, ул. Центральная, вл. 9, стр. 3",
            { "ИСК" } },
        { "сын (Hauptstraße 17, 80331 München, тел. нет) приезжал", "Hauptstraße 17, 80331 München", { "приезжал" } },
        { "живёт в Вене (Mariahilfer Str. 5a, 1060 Wien), работает", "Mariahilfer Str. 5a, 1060 Wien", { "работает" } },
    });
    expect_clear({
        { "Рейс SU 1234, 12 мая; модель Canon EOS 250D, 24 мегапикселя; версия Windows 10, 2022 года.",
            { "SU 1234", "Canon EOS 250D", "Windows 10, 2022" } },
        { "ст. 15, 1064 ГК РФ; Article 12, 1996 Convention", { "ст. 15, 1064", "Article 12, 1996 Convention" } },
    });
}

// Homes as citizens write them in a letter: a neighbour's house and flat
// without the street named just before, a street named after a person with
// the initials' line broken before the surname, a partnership's region and
// street in brackets after it, and the district after the last plot. A case
// sheet's number and a year after a flat's look-alike stay in clear.
TEST(AddressClasses, HomesAsCitizensWriteThem)
{
    expect_found({
        { "Соседи: Громов П.П., ул. Садовая, д. 14, кв. 7, и Белова А.С., д. 14, кв. 22. Оба видели", "д. 14, кв. 22",
            { "Оба видели" } },
        { "это подтвердит дочь соседей из д. 9, корп. 2, кв. 31, она всё видела", "д. 9, корп. 2, кв. 31",
            { "она всё видела" } },
        { "это подтвердит сын соседей из дом 5, корпус 2, квартира 17, он всё видел", "дом 5, корпус 2, квартира 17",
            { "он всё видел" } },
        { "Свидетель Орлов К.Н., ул. им. А.С.\nПушкина, д. 17, кв. 4, показал", "ул. им. А.С.\nПушкина, д. 17, кв. 4",
            { "показал" } },
        { "Собственник: Ларина О.В., проживает: г. Пенза, ул. им. Н.А.\nДобролюбова, 12-5\nтел. нет",
            "г. Пенза, ул. им. Н.А.\nДобролюбова, 12-5", { "тел. нет" } },
        { "жила в СНТ «Рассвет», ул. Вишнёвая, уч. 12, Пензенский р-н, затем переехала",
            "СНТ «Рассвет», ул. Вишнёвая, уч. 12, Пензенский р-н", { "затем переехала" } },
        { "снимал дачу в КП «Сосновый бор» (Пензенский район, ул. Озёрная, д. 7) у брата",
            "КП «Сосновый бор» (Пензенский район, ул. Озёрная, д. 7)", { "у брата" } },
        { "летом жили в ДНТ «Ягодка» (Бессоновский р-н, ул. Малиновая, уч. 3), осенью в городе",
            "ДНТ «Ягодка» (Бессоновский р-н, ул. Малиновая, уч. 3)", { "осенью в городе" } },
        // A partnership alone named as where one lives.
        { "Подтвердить, что мать проживала в СНТ Зелёные холмы, может сосед", "СНТ Зелёные холмы", { "может сосед" } },
        { "с 2020 года зарегистрирована в КП Сосновый Бор\nтел. нет", "КП Сосновый Бор", { "тел. нет" } },
    });
    expect_clear({
        { "Протечка в д. 15 по всей кровле, т. 2 л. д. 45, кв. 3 этажа", { "д. 15", "д. 45, кв. 3" } },
        { "в томе 3, д. 4, кв. 2023 года не указан", { "д. 4, кв. 2023" } },
        { "Дело № 2-55/2024, д. 5, кв. м 40", { "д. 5, кв. м 40" } },
        // A partnership's name closed by no mark, or one named as no home.
        { "Он проживает в ДНП Рассвет летом, зимой в городе", { "Рассвет летом" } },
        { "Председатель ДНП Рассвет, собрание 12 мая", { "Рассвет" } },
    });
}

// A citizen's own address with the street written without its type, in his
// own block: on a signature's line or the line under it, after «адрес»; the
// street alone when the text names it as a street before. The sender's
// postcode on a line of its own under his address is his too, a post
// office's after its name is not. The same words in a story, and a month
// with its year, stay in clear.
TEST(AddressClasses, AStreetWithoutItsTypeInAPersonsBlock)
{
    expect_found({
        { "Истец: Сомов П.Р., Курск, Радищева 17 ___________", "Курск, Радищева 17", { "Истец" } },
        { "в графе «Адрес» записано «Орёл, Комсомольская 52-7», без индекса", "Орёл, Комсомольская 52-7",
            { "без индекса" } },
        { "12.03.2025        __________ Сомов П.Р.\n                  Тула, Оружейная 14/2-31",
            "Тула, Оружейная 14/2-31", { "12.03.2025" } },
        { "Кому: Лапину В.К.\nКурск, Радищева 17-3\nО возврате долга", "Курск, Радищева 17-3", { "О возврате долга" } },
        { "Отправитель: Лапин В.К., Ростов-на-Дону, Садовая 17\nтел. нет", "Ростов-на-Дону, Садовая 17",
            { "тел. нет" } },
        { "Жители дома по ул. Профсоюзная, д. 8.\nСтарший по дому ________ Лапин В.К., Профсоюзная 8 – 12   "
          "01.04.2025",
            "Профсоюзная 8 – 12", { "Старший по дому" } },
        { "От: Сомова Петра Романовича, прож. г. Курск, ул. Радищева, д. 17, кв. 3\nИндекс 305000\nтел. нет\n"
          "Принял: почтальон Лапина О.Е., ОПС Курск 305000",
            "305000", { "тел. нет", "ОПС Курск 305000" } },
    });
    // No address there; the words a name's look-alike may hide are the
    // persons' detectors' concern.
    const std::vector<Clear> no_address {
        { "В книге Горького 48 страниц, а в Курске, Радищева 17 — музей.", { "Горького 48", "Радищева 17" } },
        { "Сдал ________ Лапин В.К., Москва, Март 2025", { "Москва, Март 2025" } },
        { "Подпись ________ Лапин В.К., Садовникова 8", { "Садовникова 8" } },
    };
    expect_no_address(no_address);
}

// The parts after a house: a flat after a dash of any kind behind a house
// with its letter or fraction, a highway's kilometre, a hostel's room, a
// partnership's box after the house, a street whose type is a common noun,
// the city closing an address that opened with its street, and a flat after
// the city of a phrase. A surname after the flat is no city.
TEST(AddressClasses, TheTailsAfterAHouse)
{
    expect_found({
        { "проживает: 603146, Н. Новгород, Бекетова ул., 38а–12\n6 | кв. 115",
            "603146, Н. Новгород, Бекетова ул., 38а–12", { "кв. 115" } },
        { "по адресу: г. Пермь, ул. Куйбышева, 95б—12. Однако", "г. Пермь, ул. Куйбышева, 95б—12", { "Однако" } },
        { "по адресу: 617762, г. Чайковский, ул. Вокзальная, 37/2–81, а также",
            "617762, г. Чайковский, ул. Вокзальная, "
            "37/2–81",
            { "а также" } },
        { "адрес: 163060, г. Архангельск, пр. Обводный канал, 57-3-142, тел. нет",
            "163060, г. Архангельск, пр. Обводный канал, 57-3-142", { "тел. нет" } },
        { "(443080, г. Самара, Московское ш., 16 км, д. 1В, стр. 2); по результатам",
            "443080, г. Самара, Московское ш., 16 км, д. 1В, стр. 2", { "по результатам" } },
        { "проживает: г. Москва, Ярославское ш., д. 124, стр. 1, общежитие, ком. 514 (т. 2)",
            "г. Москва, Ярославское ш., д. 124, стр. 1, общежитие, ком. 514", { "т. 2" } },
        { "Гаражный бокс: г. Новосибирск, ул. Станционная, д. 60/1, ГСК «Мотор-12», бокс 148. Со слов",
            "г. Новосибирск, ул. Станционная, д. 60/1, ГСК «Мотор-12», бокс 148", { "Гаражный бокс", "Со слов" } },
        { "Шестакову, Морской пр., 74–212, Северодвинск, тел. нет", "Морской пр., 74–212, Северодвинск",
            { "тел. нет" } },
        { "проживающая в доме № 5 по улице Лётчика Бабушкина в г. Москве, в квартире 77, тел. нет",
            "доме № 5 по улице Лётчика Бабушкина в г. Москве, в квартире 77", { "тел. нет" } },
        { "проживает: ул. Ленина, д. 5, кв. 3, Иванов, Петров", "ул. Ленина, д. 5, кв. 3", {} },
    });
    expect_clear({
        { "ДТП на 23 км Можайского шоссе, водитель скрылся", { "23 км Можайского шоссе" } },
        { "общежитие, ком. 5 и кухня", { "общежитие" } },
    });
}

// An oblique phrase names its house and flat before the street, perhaps
// without the street's type, and ends at its sentence's end; a village
// with its district in the genitive is a home of its own.
TEST(AddressClasses, ObliquePhrasesEndAtTheirSentence)
{
    expect_found({
        { "ключи от квартиры № 4 в доме № 31, корпус 1, литера А по улице Кедрова. Помещение освобождено",
            "квартиры № 4 в доме № 31, корпус 1, литера А по улице Кедрова", { "Помещение освобождено" } },
        { "квартиры № 48 дома № 12 по ул. Тверской. 14 марта 2024 года", "квартиры № 48 дома № 12 по ул. Тверской",
            { "14 марта 2024 года" } },
        { "проживает: г. Тула, ул. Маршала Г.К. Жукова, д. 5, кв. 3. Далее",
            "г. Тула, ул. Маршала Г.К. Жукова, д. 5, кв. 3", { "Далее" } },
        { "ключи от квартиры 142 дома 57 корпуса 3 по Обводному каналу. Показания",
            "квартиры 142 дома 57 корпуса 3 по Обводному каналу", { "Показания" } },
        { "соседи из квартиры 64 дома 213 по Ново-Вокзальной, а также супруги",
            "квартиры 64 дома 213 по Ново-Вокзальной", { "а также супруги" } },
        { "сосед из дома 9, корп. 2, кв. 31, пояснил", "дома 9, корп. 2, кв. 31", { "пояснил" } },
        { "ЖИЛЕЦ ДОМА 9, КОРП. 2, КВ. 31 ПОЯСНИЛ, ЧТО", "ДОМА 9, КОРП. 2, КВ. 31", { "ПОЯСНИЛ, ЧТО" } },
        { "СОСЕД ИЗ Д. 14, КВ. 5 НЕ ЯВИЛСЯ", "Д. 14, КВ. 5", { "НЕ ЯВИЛСЯ" } },
        { "матери, проживающей в д. Большая Лукна Ефремовского района. Отягчающих",
            "д. Большая Лукна Ефремовского района", { "Отягчающих" } },
        { "проживает: г. Москва, на площади Революции, д. 2, кв. 5, с семьёй",
            "г. Москва, на площади Революции, д. 2, кв. 5", { "с семьёй" } },
    });
    expect_clear({
        { "Встреча прошла: г. Москва, на площади Революции, был митинг.", { "г. Москва, на" } },
        { "в квартире 3 дома было холодно по вечерам", { "квартире 3" } },
        { "Л. Д. 45, КВ. 3 ГОДА; СРОК ДОМА 9, КВАРТАЛ 2", { "Д. 45, КВ. 3", "ДОМА 9, КВАРТАЛ 2" } },
    });
}

// The lead of an address: a municipal unit with its quoted name, a
// highway's kilometre after the district, and a Belarusian agrotown; a
// part of the house in brackets after it goes on with it.
TEST(AddressClasses, LeadsOfQuotedUnitsKilometresAndAgrotowns)
{
    expect_found({
        { "Адрес: Архангельская область, городской округ «Город Архангельск», город Архангельск, улица Кедрова, "
          "дом 31, квартира 4\nСторона 2",
            "Архангельская область, городской округ «Город Архангельск», город Архангельск, улица Кедрова, дом 31, "
            "квартира 4",
            { "Сторона 2" } },
        { "(ИП, ОГРНИП нет): Новосибирская обл., Новосибирский р-н, 18 км Бердского шоссе, стр. 4, офис 12. Работы "
          "ведутся",
            "Новосибирская обл., Новосибирский р-н, 18 км Бердского шоссе, стр. 4, офис 12", { "Работы ведутся" } },
        { "зарегистрирована: Гомельская обл., Речицкий р-н, аг. Бабичи, ул. Мира, д. 17.",
            "Гомельская обл., Речицкий р-н, аг. Бабичи, ул. Мира, д. 17", {} },
        { "проживает: г. Тверь, ул. Ленина, д. 61 (лит. А), с семьёй", "г. Тверь, ул. Ленина, д. 61 (лит. А)",
            { "с семьёй" } },
    });
    expect_clear({
        { "Городской округ «Город Архангельск», от имени которого действует Администрация",
            { "Городской округ «Город Архангельск»" } },
        { "ДТП произошло на 18 км Бердского шоссе, водитель скрылся", { "18 км Бердского шоссе" } },
        { "проживает: г. Тверь, ул. Ленина, д. 61 (по данным БТИ), с семьёй", { "по данным БТИ" } },
    });
}

// A postcode after its label in a form's cell, an address of Kazakhstan in
// its own language or in Latin letters with no label, and a home abroad in
// Latin letters closed by its house's or flat's word.
TEST(AddressClasses, LabelledPostcodesInCellsAndAddressesOfKazakhstan)
{
    expect_found({
        { "Адрес: г. Казань, ул. Павлюхина, д. 108Б | Адрес: нет\nИндекс: 620075      | Индекс: 420107\nТел.: нет",
            "620075", { "Тел.: нет" } },
        { "Адрес: г. Казань, ул. Павлюхина, д. 108Б | Адрес: нет\nИндекс: 620075      | Индекс: 420107\nТел.: нет",
            "420107", { "Тел.: нет" } },
        { "Адрес для вручения:\nПавлодар облысы, Екібастұз қаласы, Мәшһүр Жүсіп көшесі, 92 үй, 38 пәтер\nПросьба",
            "Павлодар облысы, Екібастұз қаласы, Мәшһүр Жүсіп көшесі, 92 үй, 38 пәтер", { "Просьба" } },
        { "латиницей:\nKazakhstan, Pavlodar Region, Ekibastuz, Mashkhur Zhusup St., 92, apt. 38, 141208\nПросьба",
            "Kazakhstan, Pavlodar Region, Ekibastuz, Mashkhur Zhusup St., 92, apt. 38, 141208", { "Просьба" } },
        { "латиницей: Pavlodar obl., Ekibastuz, 6 mkr., 12-44; иных нет", "Pavlodar obl., Ekibastuz, 6 mkr., 12-44",
            { "иных нет" } },
        { "проживающий за пределами Российской Федерации (Republic of Cyprus, Limassol, Agiou Andreou 214,\n"
          "flat 12), паспорт нет",
            "Republic of Cyprus, Limassol, Agiou Andreou 214,\nflat 12", { "паспорт нет" } },
        { "дом семьи в Mazar-i-Sharif, District 6,\nKart-e Bukhdi, house 31 занят посторонними",
            "Mazar-i-Sharif, District 6,\nKart-e Bukhdi, house 31", { "занят посторонними" } },
    });
    expect_clear({
        { "Индекс потребительских цен 102345 пунктов, ул. Ленина, д. 5", { "102345" } },
        { "Kazakhstan, Pavlodar Region, Ekibastuz: a city of 150 000", { "Kazakhstan, Pavlodar Region" } },
        { "He said: Yes, house 5 was empty.", { "Yes, house 5" } },
    });
}

// An address given in full, written again in short as a city, a street
// without its type and a house, wherever it stands and in whatever case; a street and a city
// the text names nowhere as an address's, or a count after the comma, are
// no address.
TEST(AddressClasses, AnAddressRepeatedInShort)
{
    expect_found({
        { "Посылку сдали по адресу: г. Екатеринбург, ул. Малышева, д. 51, пом. 4.\nСогласно сведениям:\n"
          "11.02.2025 — принято в пункте приёма (Екатеринбург, Малышева, 51);\n12.02.2025 — отправлено",
            "Екатеринбург, Малышева, 51", { "принято в пункте приёма", "12.02.2025" } },
        // In another case, after a phrase's preposition.
        { "Собственник проживает: пос. Смышляевка Волжского района, на ул. Олимпийской, в доме 5. Я ездил к нему "
          "домой в Смышляевку, на Олимпийскую, 5, но он сказал",
            "Смышляевку, на Олимпийскую, 5", { "но он сказал", "ездил к нему" } },
    });
    const std::vector<Clear> no_address {
        { "Сдано: г. Пермь, ул. Ленина, д. 5.\nСогласно сведениям: Пермь, Ленина, 5 человек пришли.",
            { "Пермь, Ленина, 5 человек" } },
        { "Сдано: г. Пермь, ул. Ленина, д. 5.\nСогласно сведениям: Тула, Ленина, 5; иных нет.", { "Тула" } },
    };
    expect_no_address(no_address);
}

// A house's letter in quotes after a bare number, as after its word: «ул.
// им. Е.И. Пугачёва, 48 «в», кв. 12», in capitals too; a quoted name after
// a house is no letter.
TEST(AddressClasses, QuotedLettersAfterABareNumber)
{
    expect_found({
        { "Адрес фактического проживания: г. Саратов, ул. им. Е.И. Пугачёва, 48 «в», кв. 12\nТелефон",
            "г. Саратов, ул. им. Е.И. Пугачёва, 48 «в», кв. 12", { "Телефон" } },
        { "проживает: г. Тверь, пр-т им. Ю.А. Гагарина, 12 \"А\", кв. 3, с семьёй",
            "г. Тверь, пр-т им. Ю.А. Гагарина, 12 \"А\", кв. 3", { "с семьёй" } },
        { "проживает: г. Тверь, ул. Советская, 7«Б», оф. 4; иных нет", "г. Тверь, ул. Советская, 7«Б», оф. 4",
            { "иных нет" } },
        { "ПРОЖИВАЕТ: Г. САРАТОВ, УЛ. ВОЛЬСКАЯ, 48 «В», КВ. 12\nТЕЛЕФОН", "Г. САРАТОВ, УЛ. ВОЛЬСКАЯ, 48 «В», КВ. 12",
            { "ТЕЛЕФОН" } },
    });
    expect_clear({ { "г. Тверь, ул. Ленина, 5 «Вектор» выпустил газету", { "«Вектор» выпустил" } } });
}

// A phrase in oblique cases leads each part with its preposition: a region
// or a district in the prepositional (the district with its region after
// it), a federal city without its kind, «в» before the settlement, «по» or
// «на» before the street with a house after it, «в» before each house part.
TEST(AddressClasses, PrepositionsBeforeEachPartOfAPhrase)
{
    expect_found({
        { "проживающего в г. Березовском по ул. Строителей, в доме 4, квартире 71, и Ахмедова",
            "г. Березовском по ул. Строителей, в доме 4, квартире 71", {} },
        { "проживающий в Новосибирском районе, в с. Криводановка, по ул. Садовой, д. 19, действуя по доверенности",
            "Новосибирском районе, в с. Криводановка, по ул. Садовой, д. 19", { "действуя по доверенности" } },
        { "проживающий в Московской области, в г. Химки, на ул. Мира, в доме 5, в кв. 7, пояснил",
            "Московской области, в г. Химки, на ул. Мира, в доме 5, в кв. 7", { "пояснил" } },
        { "проживает в Краснодарском крае, в станице Ленинградской, по ул. Красной, д. 12, с семьёй",
            "Краснодарском крае, в станице Ленинградской, по ул. Красной, д. 12", { "с семьёй" } },
        { "проживает в городе Бердске, по Советской улице, в доме 14, в квартире 3, с семьёй",
            "городе Бердске, по Советской улице, в доме 14, в квартире 3", { "с семьёй" } },
        { "проживает в г. Новосибирске, в Ленинском районе, по ул. Станиславского, д. 2, кв. 8. Иных",
            "г. Новосибирске, в Ленинском районе, по ул. Станиславского, д. 2, кв. 8", { "Иных" } },
        { "проживающей в г. Первоуральске, на пр. Ильича, д. 22/3, в кв. 40.\n\n6. Соглашение",
            "г. Первоуральске, на пр. Ильича, д. 22/3, в кв. 40", { "Соглашение" } },
        { "проживает в пос. Рощино по пер. Садовому, в д. 3, в корп. 2, в кв. 5; иных нет",
            "пос. Рощино по пер. Садовому, в д. 3, в корп. 2, в кв. 5", { "иных нет" } },
        // A district with its region after it, a stanitsa cut to «ст-це», a
        // federal city without its kind.
        { "проживающая в Кимрском районе Тверской области, в деревне Горки, на улице Лесной, в доме 4, тел. нет",
            "Кимрском районе Тверской области, в деревне Горки, на улице Лесной, в доме 4", { "тел. нет" } },
        { "проживает в Абанском районе\nКрасноярского края, в с. Устьянск, по ул. Мира, д. 2. Иных",
            "Абанском районе\nКрасноярского края, в с. Устьянск, по ул. Мира, д. 2", { "Иных" } },
        { "проживающий в ст-це Ленинградской Кущёвского района, на ул. Красной, в доме 3 «В», тел. нет",
            "ст-це Ленинградской Кущёвского района, на ул. Красной, в доме 3 «В»", { "тел. нет" } },
        { "проживающий в Москве, в квартире 5 дома 3 по Ленинскому проспекту, с женой",
            "Москве, в квартире 5 дома 3 по Ленинскому проспекту", { "с женой" } },
        { "жил в Севастополе, на ул. Очаковцев, в доме 12, кв. 4. Потом",
            "Севастополе, на ул. Очаковцев, в доме 12, кв. 4", { "Потом" } },
    });
    expect_no_address({
        { "прописан в Кимрском районе Тверской области. Работает", { "Кимрском районе Тверской области" } },
        { "он был в Москве, в квартире друга, и в Санкт-Петербурге", { "Москве", "Санкт-Петербурге" } },
        { "прописан в Московской области, в г. Химки. Работает", { "Московской области, в г. Химки" } },
        { "дело рассмотрено в Ленинском районе, в городе Бердске было тепло", { "Ленинском районе" } },
        { "он шёл в г. Березовском по ул. Строителей и пел", { "г. Березовском по" } },
    });
}

// An address in capitals with its units printed without their dots, as a
// bank's or an operator's system gives it, after its label in any letter
// case or after its postcode; elsewhere such capitals stay in clear.
TEST(AddressClasses, CapitalsWithoutDotsAfterALabelOrAPostcode)
{
    expect_found({
        { "Адрес регистрации: 630099, НОВОСИБИРСКАЯ ОБЛ, Г НОВОСИБИРСК, УЛ КРАСНЫЙ ПРОСПЕКТ, Д 77Б, КВ 31\n"
          "Адрес для доставки счетов: нет",
            "630099, НОВОСИБИРСКАЯ ОБЛ, Г НОВОСИБИРСК, УЛ КРАСНЫЙ ПРОСПЕКТ, Д 77Б, КВ 31",
            { "Адрес для доставки счетов: нет" } },
        { "АДРЕС РЕГИСТРАЦИИ: МОСКОВСКАЯ ОБЛ, Г ХИМКИ, ПР-КТ ЮБИЛЕЙНЫЙ, Д 5, КОРП 2, КВ 7\nТЕЛЕФОН: нет",
            "МОСКОВСКАЯ ОБЛ, Г ХИМКИ, ПР-КТ ЮБИЛЕЙНЫЙ, Д 5, КОРП 2, КВ 7", { "ТЕЛЕФОН: нет" } },
        { "Место жительства: РЕСП ТАТАРСТАН, Г КАЗАНЬ, ПЕР ДУБРАВНЫЙ, Д 3, КВ 12; иных нет",
            "РЕСП ТАТАРСТАН, Г КАЗАНЬ, ПЕР ДУБРАВНЫЙ, Д 3, КВ 12", { "иных нет" } },
        { "Получатель: 420107, Г КАЗАНЬ, УЛ ПАВЛЮХИНА, Д 108Б, ОФ 4\nИНН нет",
            "420107, Г КАЗАНЬ, УЛ ПАВЛЮХИНА, Д 108Б, ОФ 4", { "ИНН нет" } },
        // Opening with a unit of one letter.
        { "Адрес: Г САМАРА, УЛ МОСКОВСКАЯ, Д 41 К 2, КВ 5\nПодпись: нет", "Г САМАРА, УЛ МОСКОВСКАЯ, Д 41 К 2, КВ 5",
            { "Подпись: нет" } },
        { "Место жительства: Ш ВОЛОКОЛАМСКОЕ, Д 7, КВ 12; иных нет", "Ш ВОЛОКОЛАМСКОЕ, Д 7, КВ 12", { "иных нет" } },
        // A highway's type is a single letter: the text holds no other type.
        { "Адрес: ТВЕРСКАЯ ОБЛ, Г ТВЕРЬ, Ш ПЕТЕРБУРГСКОЕ, Д 12 К 3, КВ 45\nПодпись: нет",
            "ТВЕРСКАЯ ОБЛ, Г ТВЕРЬ, Ш ПЕТЕРБУРГСКОЕ, Д 12 К 3, КВ 45", { "Подпись: нет" } },
    });
    expect_no_address({
        { "ПРИ ЭТОМ Г КАЗАНЬ, УЛ ПАВЛЮХИНА, Д 108Б БЫЛ ЗАКРЫТ", { "Г КАЗАНЬ, УЛ ПАВЛЮХИНА" } },
    });
}

// A Russian address in Latin letters with its units before their values,
// its parts in either order: the flat and the house before the street and
// the city, or the city first; a page's or a section's number and a city
// alone are none.
TEST(AddressClasses, RussianAddressesInLatinLettersByTheirUnits)
{
    expect_found({
        { "Chief Accountant, residing at kv. 63, d. 14, ul. Basseynaya, Saint Petersburg, 196191, Russia, has been "
          "employed by",
            "kv. 63, d. 14, ul. Basseynaya, Saint Petersburg, 196191, Russia", { "has been employed by" } },
        { "He lives at apt. 12, bld. 5, pr. Mira, Moscow, 129090, Russia. He works",
            "apt. 12, bld. 5, pr. Mira, Moscow, 129090, Russia", { "He works" } },
        { "Address: 191186, Russia, St. Petersburg, Nevsky pr., 28, apt. 4; phone none",
            "191186, Russia, St. Petersburg, Nevsky pr., 28, apt. 4", { "phone none" } },
        { "residing at Russia, Kazan, str. Pushkina, d. 10, kv. 3, since 2010",
            "Russia, Kazan, str. Pushkina, d. 10, kv. 3", { "since 2010" } },
        { "Registered at Moscow Region, g. Khimki, per. Sadovy, d. 7, korp. 2, kv. 15. The",
            "Moscow Region, g. Khimki, per. Sadovy, d. 7, korp. 2, kv. 15", {} },
    });
    expect_no_address({
        { "see p. 5, d. 14 of the report, Smith, Jones on ul. Lenina", { "p. 5, d. 14" } },
        { "in Saint Petersburg, Russia, the weather was fine", { "Saint Petersburg, Russia" } },
    });
}

// A garage's box, a parking place or a garage with its row after a bare
// house, a partnership's name before the address or not.
TEST(AddressClasses, BoxesAndGaragesAfterABareHouse)
{
    expect_found({
        { "в гаражно-строительном кооперативе «Северный-3» по адресу: г. Воронеж, ул. Хользунова, 40в, бокс 17.\n"
          "1.2. Бокс принадлежит",
            "г. Воронеж, ул. Хользунова, 40в, бокс 17", { "Бокс принадлежит" } },
        { "расположенный в ГСК «Мотор-12» по адресу: г. Курск, ул. Ленина, 12, бокс № 5. Бокс принадлежит",
            "г. Курск, ул. Ленина, 12, бокс № 5", { "Бокс принадлежит" } },
        { "расположенный по адресу: г. Курск, ул. Ленина, 12а, гараж 44, ряд 3. Гараж принадлежит",
            "г. Курск, ул. Ленина, 12а, гараж 44, ряд 3", { "Гараж принадлежит" } },
        { "машино-место по адресу: г. Курск, пр-т Победы, 7/2, машино-место 18. Стоимость",
            "г. Курск, пр-т Победы, 7/2, машино-место 18", { "Стоимость" } },
        { "гаражный бокс: г. Курск, Московский пр-т, 40в, бокс 17, площадью 18 кв. м",
            "г. Курск, Московский пр-т, 40в, бокс 17", { "площадью 18 кв. м" } },
    });
    expect_no_address({ { "в ряде случаев гараж стоял рядом с домом", { "ряде случаев", "рядом с домом" } } });
}

// A house after its street without a comma, its number with a fraction or
// a flat («ул. Советская 14/3-27»); a house's letter apart and its flat
// after a spaced dash with words after them; a quoted letter on the line
// below its number; a premises' number with its letter before a hyphen; a
// fraction's letter («27/118-в»); a building's letter alone in quotes.
TEST(AddressClasses, HouseNumbersAfterTheStreetAndTheirParts)
{
    expect_found({
        { "Должник: Орлов П.П.,\nадрес: Тульская обл., г. Новомосковск, ул. Комсомольская 14/3-27\n\nЗАЯВЛЕНИЕ",
            "Тульская обл., г. Новомосковск, ул. Комсомольская 14/3-27", { "ЗАЯВЛЕНИЕ" } },
        { "проживает: г. Орёл, ул. Московская 112/1, тел. нет", "г. Орёл, ул. Московская 112/1", { "тел. нет" } },
        { "проживает: г. Тверь, пр-т Чайковского 9/2 с матерью", "г. Тверь, пр-т Чайковского 9/2", { "с матерью" } },
        { "зарегистрирован по адресу: г. Вологда, ул. Мира, 15 Б – 42 с 03.02.2011 по настоящее время.",
            "г. Вологда, ул. Мира, 15 Б – 42", { "по настоящее время" } },
        { "проживает по адресу: г. Кострома, ул. Лесная, 7 В - 3 и работает", "г. Кострома, ул. Лесная, 7 В - 3",
            { "и работает" } },
        { "по адресу: 162600, г. Череповец, ул. Мира, д. 14\n«Б», кв. 6, которая",
            "162600, г. Череповец, ул. Мира, д. 14\n«Б», кв. 6", { "которая" } },
        { "проживает: г. Саратов, ул. Чапаева, 48\n\"в\", кв. 2; иных нет", "г. Саратов, ул. Чапаева, 48\n\"в\", кв. 2",
            { "иных нет" } },
        { "(630001, г. Новосибирск, ул. Дачная, д. 7, стр. 2, пом. Н-12, ИНН нет)",
            "630001, г. Новосибирск, ул. Дачная, д. 7, стр. 2, пом. Н-12", { "ИНН нет" } },
        { "адрес: г. Омск, ул. Лермонтова, д. 3, оф. А-7; иных нет", "г. Омск, ул. Лермонтова, д. 3, оф. А-7",
            { "иных нет" } },
        // A fraction's letter after a hyphen, and a building's letter alone in quotes.
        { "проживает: 410012, г. Саратов, ул. Рабочая, 27/118-в, кв. 14,\nтел.: нет",
            "410012, г. Саратов, ул. Рабочая, 27/118-в, кв. 14", { "тел.: нет" } },
        { "адрес: г. Курск, пр-т Победы, 5/2-Г, кв. 9; иных нет", "г. Курск, пр-т Победы, 5/2-Г, кв. 9",
            { "иных нет" } },
        { "адрес: г. Курск, ул. Мира, 40/3б, кв. 1; иных нет", "г. Курск, ул. Мира, 40/3б, кв. 1", { "иных нет" } },
        { "адрес: 305000, Курская обл., Льговский р-н, с. Ивановское, ул. Школьная, д. 12, корп. «В»,\nтел.: нет",
            "305000, Курская обл., Льговский р-н, с. Ивановское, ул. Школьная, д. 12, корп. «В»", { "тел.: нет" } },
        { "проживает: г. Орёл, ул. Лесная, дом 8, корпус \"а\", квартира 2, с матерью",
            "г. Орёл, ул. Лесная, дом 8, корпус \"а\", квартира 2", { "с матерью" } },
    });
    expect_clear({
        { "г. Тула, ул. Мира, 5 - 7 человек пришли", { "- 7 человек" } },
        { "проживает: г. Тула, ул. Мира, д. 5\n«Вектор» выпустил газету", { "«Вектор» выпустил" } },
        { "ул. Мира, 12, поз. Н-4 таблицы", { "поз. Н-4" } },
        { "проживает: г. Тула, ул. Мира, д. 5, корп. «Вектор» выпустил", { "«Вектор» выпустил" } },
    });
}

// A garage cooperative's short name between the city and the street, its
// boxes after it; «ГК» opening a phrase or naming the code is none.
TEST(AddressClasses, GarageCooperativesBetweenTheCityAndTheStreet)
{
    expect_found({
        { "а также в боксе по адресу: г. Тула, ГК «Восток-3», ул. Пушкина, бокс № 15\nпроизвела арест",
            "г. Тула, ГК «Восток-3», ул. Пушкина, бокс № 15", { "произвела арест" } },
        { "гараж: г. Курск, ПГК «Мотор», бокс 7. Со слов", "г. Курск, ПГК «Мотор», бокс 7", { "Со слов" } },
        { "гараж: г. Пенза, ГСПК «Заря-5», ул. Окружная, гараж 41; иных нет",
            "г. Пенза, ГСПК «Заря-5», ул. Окружная, гараж 41", { "иных нет" } },
        { "ГАРАЖ: Г. ТУЛА, ГК «ВОСТОК-3», УЛ. ПУШКИНА, БОКС № 15\nАРЕСТ",
            "Г. ТУЛА, ГК «ВОСТОК-3», УЛ. ПУШКИНА, БОКС № 15", { "АРЕСТ" } },
    });
    expect_no_address({
        { "Согласно ст. 15 ГК РФ, ул. Мира, д. 5 принадлежит истцу", { "ст. 15 ГК" } },
        { "ГК «Альфа», ул. Мира, д. 5, поставила товар на склад", { "ГК «Альфа»" } },
    });
}

// The parts of a phrase around its houses: a street's hyphenated type in an
// oblique case, a region in the genitive wrapped onto the next line, a house
// before its street after the settlement, and the city in the prepositional
// after the flat; a route along a street and words that are no places stay
// in clear.
TEST(AddressClasses, PhrasesAroundTheHouses)
{
    expect_found({
        { "Заявитель: Орлов П.П., проживающий в г. Омске по пр-ту Мира в д. 15, кв. 3.\nСвидетельство",
            "г. Омске по пр-ту Мира в д. 15, кв. 3", { "Свидетельство" } },
        { "проживает в г. Бийске по б-ру Победы, д. 7, с семьёй", "г. Бийске по б-ру Победы, д. 7", { "с семьёй" } },
        { "проживает на пр-те Ленина, д. 12, кв. 4, с семьёй", "пр-те Ленина, д. 12, кв. 4", { "с семьёй" } },
        { "намерен проживать в д. Кузькино Истринского района Московской\nобласти, на ул. Лесной, в доме 5, где",
            "д. Кузькино Истринского района Московской\nобласти, на ул. Лесной, в доме 5", { "где" } },
        { "жила с матерью в с. Ивановка, в доме 5 по ул. Лесной, кв. 2, а затем у бабушки",
            "с. Ивановка, в доме 5 по ул. Лесной, кв. 2", { "а затем у бабушки" } },
        { "жил в пос. Рощино, дом 7 по пер. Садовому, затем уехал", "пос. Рощино, дом 7 по пер. Садовому",
            { "затем уехал" } },
        { "фактически проживает по ул. Мира, 22, корп. 1, кв. 5 в Томске вместе с сестрой",
            "ул. Мира, 22, корп. 1, кв. 5 в Томске", { "вместе с сестрой" } },
        { "проживает на ул. Садовой, д. 12 в Новосибирске с 2019 года", "ул. Садовой, д. 12 в Новосибирске",
            { "с 2019 года" } },
        { "проживает по ул. Мира, д. 5, кв. 2 в Великом Новгороде с матерью",
            "ул. Мира, д. 5, кв. 2 в Великом Новгороде", { "с матерью" } },
        { "проживает по ул. Мира, д. 5, кв. 2 в Мытищах с матерью", "ул. Мира, д. 5, кв. 2 в Мытищах",
            { "с матерью" } },
        // A preposition ending its line.
        { "хранил у себя дома в пос. Рощино, на\nул. Лесной, в доме 9, я видела",
            "пос. Рощино, на\nул. Лесной, в доме 9", { "я видела" } },
        { "проживает в г. Клину, по\nул. Мира, в\nдоме 4, с семьёй", "г. Клину, по\nул. Мира, в\nдоме 4",
            { "с семьёй" } },
        { "переехала в\nМосковской области, в г. Химки, на ул. Мира, в доме 5. Вещи",
            "Московской области, в г. Химки, на ул. Мира, в доме 5", { "Вещи" } },
    });
    expect_clear({
        { "проживает на ул. Мира, д. 5, кв. 2 в Росреестре не зарегистрирована", { "в Росреестре" } },
        { "проживает на ул. Мира, д. 5, кв. 2 в Новом Банке не работает", { "в Новом Банке" } },
        { "дом 5 по пр-ту проехал автобус", { "дом 5 по пр-ту" } },
        { "Он свернул в сторону пр-та Мира, а затем по б-ру Победы к реке", { "пр-та Мира", "б-ру Победы" } },
    });
}

// A person's address under the office that issued his passport is his own,
// not the office's; a body's address under its own name stays in clear, a
// customs post's and a cemetery's too, and one named a body's building in
// brackets after it.
TEST(AddressClasses, AnAddressUnderAPassportsIssuingOffice)
{
    expect_found({
        { "Студент: Орлов Пётр Ильич, 01.02.2003 г.р.\nПаспорт 36 18 123456, выдан 05.03.2018 ГУ МВД России по "
          "Тверской обл.\nАдрес: ТВЕРСКАЯ ОБЛ, Г ТВЕРЬ, УЛ МИРА, Д 5, КВ 7\nПодпись: нет",
            "ТВЕРСКАЯ ОБЛ, Г ТВЕРЬ, УЛ МИРА, Д 5, КВ 7", { "Подпись: нет" } },
        { "Паспорт 45 12 654321 выдан 11.04.2016 ОУФМС России по гор. Москве\nАдрес: г. Москва, ул. Лесная, д. 3, кв. "
          "8\nТелефон: нет",
            "г. Москва, ул. Лесная, д. 3, кв. 8", { "Телефон: нет" } },
    });
    expect_clear({
        { "ГУ МВД России по Тверской области\nАдрес: 170100, г. Тверь, ул. Советская, д. 48\nИсх. № 5",
            { "170100, г. Тверь, ул. Советская, д. 48" } },
        // A letter to the body's official, named by his rank and service.
        { "Начальнику ОГИБДД УМВД России по г. Твери\nполковнику полиции Орлову П.П.\n170100, г. Тверь, ул. "
          "Советская, д. 48\n\nот Сомова Ильи Петровича",
            { "170100, г. Тверь, ул. Советская, д. 48" } },
        { "Прокурору Заволжского района г. Твери\nстаршему советнику юстиции Орлову П.П.\n170100, г. Тверь, ул. "
          "Советская, д. 48\n\nот Сомова Ильи Петровича",
            { "170100, г. Тверь, ул. Советская, д. 48" } },
    });
    // A customs post's and a cemetery's own addresses in their headings, the
    // post's kind in brackets after its name.
    expect_clear({
        { "ФЕДЕРАЛЬНАЯ ТАМОЖЕННАЯ СЛУЖБА\nБалтийская таможня, таможенный пост Морской порт (грузовой)\n198035, г. "
          "Санкт-Петербург, Межевой канал, д. 5\n\nПРОТОКОЛ",
            { "198035, г. Санкт-Петербург, Межевой канал, д. 5" } },
        { "Тульская таможня\n300041, г. Тула, ул. Луговая, 3\n\nот Орлова П.П., проживающего: г. Тула, ул. Мира, д. "
          "3, кв. 5",
            { "300041, г. Тула, ул. Луговая, 3" } },
        { "МКУ «Служба благоустройства» г. Тулы\nКладбище «Смоленское», 300041, г. Тула, ул. Луговая, 3\n\nВЫПИСКА",
            { "300041, г. Тула, ул. Луговая, 3" } },
        // A body's building named in brackets after the address.
        { "Мною, инспектором Орловым П.П., в помещении по адресу: г. Тверь, ул. Мира, д. 12А (здание инспекции), "
          "опрошен",
            { "г. Тверь, ул. Мира, д. 12А" } },
        { "опрос проведён по адресу: г. Тверь, ул. Мира, д. 12 (здание администрации района), присутствовали",
            { "г. Тверь, ул. Мира, д. 12" } },
    });
    expect_found({
        { "Тульская таможня\n\nОрлов П.П., проживающий: г. Тула, ул. Мира, д. 3, кв. 5, работает на таможне",
            "г. Тула, ул. Мира, д. 3, кв. 5", { "работает на таможне" } },
        { "Орлов П.П. (свидетель)\nг. Тула, ул. Мира, д. 3, кв. 5\nПодпись", "г. Тула, ул. Мира, д. 3, кв. 5",
            { "Подпись" } },
        { "похоронен на кладбище «Смоленское» рядом с отцом; сын Орлов П.П., проживающий: г. Тула, ул. Мира, д. 3, "
          "кв. 5",
            "г. Тула, ул. Мира, д. 3, кв. 5", {} },
        { "Орлов П.П., проживающий: г. Тверь, ул. Мира, д. 12 (помещение бывшей школы), пояснил",
            "г. Тверь, ул. Мира, д. 12", { "пояснил" } },
        { "Орлов П.П., проживающий: г. Тверь, ул. Мира, д. 12, кв. 4 (здание общежития), пояснил",
            "г. Тверь, ул. Мира, д. 12, кв. 4", { "пояснил" } },
    });
    // A person named by his rank in a story keeps his address.
    expect_found({
        { "Свидетель: капитан полиции Орлов Пётр Петрович, проживает: г. Тверь, ул. Лесная, д. 3, кв. 8\nПодпись",
            "г. Тверь, ул. Лесная, д. 3, кв. 8", { "Подпись" } },
    });
}

// The rarer units of a house (a homestead, a structure, a block, a section),
// of a settlement (a khutor and an aul cut short, a workers' settlement in
// the prepositional) and of a region (a krai cut to «кр.», Yugra after its
// okrug, a republic in the prepositional), and a street's Roman numeral:
// each holds the address together to its last part. A body's room stays out
// of an address.
TEST(AddressClasses, RarerUnitsOfHousesSettlementsAndRegions)
{
    expect_found({
        { "Адрес: Московская обл., Раменский р-н, д. Ивановка, ул. Садовая, влд. 3, стр. 2. Иных сведений нет.",
            "Московская обл., Раменский р-н, д. Ивановка, ул. Садовая, влд. 3, стр. 2", { "Иных сведений нет" } },
        { "проживающего по адресу: с. Криводановка, ул. Лесная, домовладение 5, о чём составлен акт.",
            "с. Криводановка, ул. Лесная, домовладение 5", { "о чём составлен акт" } },
        { "Место нахождения: 420107, г. Казань, ул. Ленина, д. 5, соор. 1, пом. 3; иных нет",
            "420107, г. Казань, ул. Ленина, д. 5, соор. 1, пом. 3", { "иных нет" } },
        { "Адрес: г. Тверь, ул. Мира, д. 12, сооружение 2, блок 3, секция 4 (далее — Истец)",
            "г. Тверь, ул. Мира, д. 12, сооружение 2, блок 3, секция 4", { "далее — Истец" } },
        { "зарегистрирован по адресу: Ростовская обл., хут. Весёлый, ул. Донская, д. 7, с 2015 года",
            "Ростовская обл., хут. Весёлый, ул. Донская, д. 7", { "с 2015 года" } },
        { "Адрес: Республика Адыгея, а. Хакуринохабль, ул. Шовгенова, д. 9, именуемый в дальнейшем «Арендатор»",
            "Республика Адыгея, а. Хакуринохабль, ул. Шовгенова, д. 9", { "именуемый в дальнейшем" } },
        { "Адрес: Ставропольский кр., г. Пятигорск, ул. Мира, д. 3, кв. 1. Иных сведений нет.",
            "Ставропольский кр., г. Пятигорск, ул. Мира, д. 3, кв. 1", { "Иных сведений нет" } },
        { "Адрес: Ханты-Мансийский автономный округ - Югра, г. Сургут, ул. Мира, д. 5. Иных сведений нет.",
            "Ханты-Мансийский автономный округ - Югра, г. Сургут, ул. Мира, д. 5", { "Иных сведений нет" } },
        { "Адрес: ул. Мира, д. 5, кв. 3, г. Сургут, ХМАО-Югра; иных нет", "ул. Мира, д. 5, кв. 3, г. Сургут, ХМАО-Югра",
            { "иных нет" } },
        { "Адрес: г. Самара, ул. XXII Партсъезда, д. 10, кв. 4. Иных сведений нет.",
            "г. Самара, ул. XXII Партсъезда, д. 10, кв. 4", { "Иных сведений нет" } },
        { "ЗАРЕГИСТРИРОВАН ПО АДРЕСУ: Г. ТВЕРЬ, УЛ. МИРА, ВЛД. 3, СТРОЕНИЕ 2, БЛОК 1. Иных сведений нет.",
            "Г. ТВЕРЬ, УЛ. МИРА, ВЛД. 3, СТРОЕНИЕ 2, БЛОК 1", { "Иных сведений нет" } },
        { "ЗАРЕГИСТРИРОВАН ПО АДРЕСУ: Г. САМАРА, УЛ. XXII ПАРТСЪЕЗДА, Д. 10, КВ. 4. Иных сведений нет.",
            "Г. САМАРА, УЛ. XXII ПАРТСЪЕЗДА, Д. 10, КВ. 4", { "Иных сведений нет" } },
    });
    // In a phrase in oblique cases.
    expect_found({
        { "Ответчик проживает в рабочем посёлке Кольцово, по ул. Садовой, д. 5, с 2015 года",
            "рабочем посёлке Кольцово, по ул. Садовой, д. 5", { "с 2015 года" } },
        { "Ответчик проживает в Чувашской Республике, в г. Чебоксары, по ул. Мира, в доме 5, корпусе 2, офисе 14, "
          "с 2015 года",
            "Чувашской Республике, в г. Чебоксары, по ул. Мира, в доме 5, корпусе 2, офисе 14", { "с 2015 года" } },
    });
}

// A phrase in oblique cases that names its settlement last, after the house,
// by any kind of settlement in the prepositional or a partnership's quoted
// name: «… д. 5 в рабочем посёлке Кольцово», «… уч. 15 в СНТ «Ромашка»».
TEST(AddressClasses, TheSettlementLastInAPhraseOfEveryKind)
{
    expect_found({
        { "Ответчик проживает по ул. Садовой, д. 5 в рабочем посёлке Кольцово (далее — Ответчик)",
            "ул. Садовой, д. 5 в рабочем посёлке Кольцово", { "далее — Ответчик" } },
        { "Ответчик проживает по ул. Садовой, д. 5 в пгт Яблоновский, о чём составлен акт.",
            "ул. Садовой, д. 5 в пгт Яблоновский", { "о чём составлен акт" } },
        { "Ответчик проживает по ул. Донской, д. 7 в хуторе Весёлый, о чём составлен акт.",
            "ул. Донской, д. 7 в хуторе Весёлый", { "о чём составлен акт" } },
        { "Ответчик проживает по ул. Донской, д. 7 в хут. Весёлый, о чём составлен акт.",
            "ул. Донской, д. 7 в хут. Весёлый", { "о чём составлен акт" } },
        { "Квартира находится в доме № 5 по ул. Шовгенова в ауле Хакуринохабль, о чём составлен акт.",
            "доме № 5 по ул. Шовгенова в ауле Хакуринохабль", { "о чём составлен акт" } },
        { "Дом находится по ул. Лесной, уч. 15 в СНТ «Ромашка», о чём составлен акт.",
            "ул. Лесной, уч. 15 в СНТ «Ромашка»", { "о чём составлен акт" } },
        { "Ответчик проживает по ул. Мира, д. 3 в р.п. Кольцово. Иных сведений нет.", "ул. Мира, д. 3 в р.п. Кольцово",
            { "Иных сведений нет" } },
    });
    // A name after the house that no settlement's kind leads stays apart.
    expect_clear({
        { "Ответчик проживает по ул. Мира, д. 3 в рабочем порядке исполняет обязанности",
            { "рабочем порядке исполняет обязанности" } },
    });
}

// An address wholly in capitals with its street first and the settlement,
// the district, the regions and the postcode after the house, and the kinds
// written in capitals as in mixed case (a khutor cut short, a republic's
// «РЕСП.» after its name, a line or a quarter as the street). A preposition
// after the flat is no settlement.
TEST(AddressClasses, CapitalsWithTheSettlementAfterTheHouse)
{
    expect_found({
        { "ЗАРЕГИСТРИРОВАН ПО АДРЕСУ: УЛ. МИРА, Д. 5, КВ. 3, С. ИВАНОВКА, РАМЕНСКИЙ Р-Н, МОСКОВСКАЯ ОБЛ., 140100. "
          "Иных сведений нет.",
            "УЛ. МИРА, Д. 5, КВ. 3, С. ИВАНОВКА, РАМЕНСКИЙ Р-Н, МОСКОВСКАЯ ОБЛ., 140100", { "Иных сведений нет" } },
        { "Адрес: УЛ. МИРА, Д. 5, ГОРОД МОСКВА; иных нет", "УЛ. МИРА, Д. 5, ГОРОД МОСКВА", { "иных нет" } },
        { "Адрес: ТАТАРСТАН РЕСП., Г. КАЗАНЬ, УЛ. ЛЕНИНА, Д. 5. Иных сведений нет.",
            "ТАТАРСТАН РЕСП., Г. КАЗАНЬ, УЛ. ЛЕНИНА, Д. 5", { "Иных сведений нет" } },
        { "Адрес: ХУТ. ВЕСЁЛЫЙ, УЛ. ДОНСКАЯ, ДОМ № 5 (далее — Истец)", "ХУТ. ВЕСЁЛЫЙ, УЛ. ДОНСКАЯ, ДОМ № 5",
            { "далее — Истец" } },
        { "Адрес: Г. САНКТ-ПЕТЕРБУРГ, 10-Я ЛИНИЯ В.О., Д. 5, КВ. 2. Иных сведений нет.",
            "Г. САНКТ-ПЕТЕРБУРГ, 10-Я ЛИНИЯ В.О., Д. 5, КВ. 2", { "Иных сведений нет" } },
        { "Адрес: Г. АНГАРСК, КВАРТАЛ 5, Д. 12, КВ. 3. Иных сведений нет.", "Г. АНГАРСК, КВАРТАЛ 5, Д. 12, КВ. 3",
            { "Иных сведений нет" } },
    });
    expect_clear({
        { "АДРЕС: Г. ТВЕРЬ, УЛ. МИРА, Д. 5, КВ 3, С ИВАНОВЫМ НЕ ЗНАКОМ", { "ИВАНОВЫМ НЕ ЗНАКОМ" } },
    });
}

// A tab parts a cell from its label: neither a street written name-first nor
// a city's kind after a name takes the label in («Адрес⇥г. Севастополь»),
// while a postal line's «Казань г.» still holds its city.
TEST(AddressClasses, AnAddressInATabCellAfterItsLabel)
{
    expect_found({
        { "Адрес\tЛиповая аллея, д. 3\tсобственник", "Липовая аллея, д. 3", { "Адрес", "собственник" } },
        { "Адрес\tг. Севастополь, ул. Ленина, д. 5\tсобственник", "г. Севастополь, ул. Ленина, д. 5",
            { "Адрес", "собственник" } },
        { "Адрес\tг. Санкт-Петербург, Невский пр-т, д. 1\tарендатор", "г. Санкт-Петербург, Невский пр-т, д. 1",
            { "Адрес", "арендатор" } },
        { "Адрес\tмкр. 3, д. 5а, город Москва\tсобственник", "мкр. 3, д. 5а, город Москва", { "Адрес", "собственник" } },
        { "Адрес\tул. 50 лет Октября, д. 3\tсобственник", "ул. 50 лет Октября, д. 3", { "Адрес", "собственник" } },
        { "Получатель: Казань г., ул. Ленина, д. 5. Иных сведений нет.", "Казань г., ул. Ленина, д. 5",
            { "Иных сведений нет" } },
    });
    // A person's initials are no street's name before its type on the next line.
    expect_found({
        { "Кому: Петрову П.П.\nул. 3-го Интернационала, д. 4\nОтветчик: ООО «Вектор»", "ул. 3-го Интернационала, д. 4",
            { "Ответчик" } },
    });
}

// A house's letter standing apart closes its part before a full stop, a
// cell's end or a phrase's preposition, or opens a wrapped line; a capital
// opening the next words stays apart.
TEST(AddressClasses, AHouseLetterApartWhereThePartEnds)
{
    expect_found({
        { "Квартира находится в доме 5 А по ул. Лесной в г. Казани, о чём составлен акт.",
            "доме 5 А по ул. Лесной в г. Казани", { "о чём составлен акт" } },
        { "Квартира находится в доме № 7 В по бульвару Победы в нп Лесной, с 2015 года",
            "доме № 7 В по бульвару Победы в нп Лесной", { "с 2015 года" } },
        { "проживает по адресу: г. Тверь, ул. Мира, д. 5 А. Иных сведений нет.", "г. Тверь, ул. Мира, д. 5 А",
            { "Иных сведений нет" } },
        { "| 3 | Адрес регистрации | г. Тверь, ул. Мира, д. 5 А | собственник |", "г. Тверь, ул. Мира, д. 5 А",
            { "собственник" } },
        { "Адрес: г. Тверь, ул. Академика Королёва, д. 5\nА, кв. 12\nОтветчик: ООО «Вектор»",
            "г. Тверь, ул. Академика Королёва, д. 5\nА, кв. 12", { "Ответчик" } },
        { "проживает по ул. Ленина, д. 5 А в аг. Лесное, с 2015 года", "ул. Ленина, д. 5 А в аг. Лесное",
            { "с 2015 года" } },
    });
    expect_clear({
        { "Осмотрен дом по адресу: г. Тверь, ул. Мира, д. 5 В ходе осмотра ничего не найдено.",
            { "В ходе осмотра" } },
    });
}

// A phrase leading the house before its street: a building, a holding or a
// plot as the house, the street named after a year, a numbered line or a
// quarter, a cut type in the dative, and the settlement after it of any kind.
TEST(AddressClasses, PhrasesWithTheHouseBeforeItsStreet)
{
    expect_found({
        { "Квартира находится в здании 3 по ул. 1905 года в ДНТ «Берёзка». Иных сведений нет.",
            "здании 3 по ул. 1905 года в ДНТ «Берёзка»", { "Иных сведений нет" } },
        { "Квартира находится в доме № 5 по 10-й линии В.О. в г. Санкт-Петербурге, действующего на основании",
            "доме № 5 по 10-й линии В.О. в г. Санкт-Петербурге", { "действующего на основании" } },
        { "Квартира находится в доме 5 по Тверскому б-ру в г. Москве (далее — Истец)",
            "доме 5 по Тверскому б-ру в г. Москве", { "далее — Истец" } },
        { "Квартира находится в д. 5А по проспекту Мира в ст-це Старощербиновской, о чём составлен акт.",
            "д. 5А по проспекту Мира в ст-це Старощербиновской", { "о чём составлен акт" } },
        { "Квартира находится в доме 5 А по кварталу 5 в городе Казани; иных нет", "доме 5 А по кварталу 5 в городе Казани",
            { "иных нет" } },
        { "Квартира находится в д. 5 по ш. Энтузиастов в кп «Лесная поляна» (далее — Истец)",
            "д. 5 по ш. Энтузиастов в кп «Лесная поляна»", { "далее — Истец" } },
        { "Место жительства: ул. 1905 года, уч. 15, г. Казань, именуемый в дальнейшем «Арендатор»",
            "ул. 1905 года, уч. 15, г. Казань", { "именуемый в дальнейшем" } },
    });
    // Without a house a street after «по» is a route.
    expect_clear({
        { "Колонна прошла по Тверскому б-ру и по 10-й линии В.О. без остановок.", { "Тверскому", "линии", "остановок" } },
        { "Здание 3 по плану БТИ имеет два этажа.", { "Здание 3 по плану БТИ" } },
    });
}

// A phrase naming the settlement first and each part after its preposition:
// the street of any type after «по» or «на», a numbered or cut one in the
// dative, and a settlement cut without its dot after «в».
TEST(AddressClasses, PhrasesWithTheSettlementFirst)
{
    expect_found({
        { "проживает в гор. Казани, по 1-му Красногвардейскому пер., д. 5. Иных сведений нет.",
            "гор. Казани, по 1-му Красногвардейскому пер., д. 5", { "Иных сведений нет" } },
        { "проживает в деревне Ивановка, по Ленинскому пр-ту, д. 5А, ком. 5-6. Иных сведений нет.",
            "деревне Ивановка, по Ленинскому пр-ту, д. 5А, ком. 5-6", { "Иных сведений нет" } },
        { "проживает в Московской области, в нп Лесной, по ул. Садовой, д. 5, комната 5. Иных сведений нет.",
            "Московской области, в нп Лесной, по ул. Садовой, д. 5, комната 5", { "Иных сведений нет" } },
        { "проживает в пос. Рощино, по туп. Ленина, д. 5, действующего на основании доверенности",
            "пос. Рощино, по туп. Ленина, д. 5", { "действующего на основании доверенности" } },
        { "проживает в с. Большое Мурашкино, по тракту Сибирскому, з/у 15 (далее — Истец)",
            "с. Большое Мурашкино, по тракту Сибирскому, з/у 15", { "далее — Истец" } },
        { "проживает в ст. Старощербиновской, по аллее Героев, д. 5а, кв. 12А. Иных сведений нет.",
            "ст. Старощербиновской, по аллее Героев, д. 5а, кв. 12А", { "Иных сведений нет" } },
        { "проживает в аг. Лесное, по кв-л Северный, уч. 15, с 2015 года", "аг. Лесное, по кв-л Северный, уч. 15",
            { "с 2015 года" } },
    });
}

// A line broken inside a unit's words or a name: after a street's lower-case
// lead, inside a name of four words, after the number sign, inside an
// autonomous region's or a working settlement's kind, before Yugra and
// before an island's «В.О.».
TEST(AddressClasses, ALineBrokenInsideAUnitOrAName)
{
    expect_found({
        { "Адрес: г. Казань, ул. имени\nПушкина, д. 5А, офис 301\nЦена иска: 100 000 руб.",
            "г. Казань, ул. имени\nПушкина, д. 5А, офис 301", { "Цена иска" } },
        { "Адрес: г. Казань, ул. Героя\nСоветского Союза Петрова, з/у 15, строение 2, с 2015 года",
            "г. Казань, ул. Героя\nСоветского Союза Петрова, з/у 15, строение 2", { "с 2015 года" } },
        { "Адрес: 420107, Москва, ул. 8\nМарта, владение 3. Иных сведений нет.", "420107, Москва, ул. 8\nМарта, владение 3",
            { "Иных сведений нет" } },
        { "Адрес: Москва, ул. Большая Садовая, д. 1, кв. №\n12. Иных сведений нет.",
            "Москва, ул. Большая Садовая, д. 1, кв. №\n12", { "Иных сведений нет" } },
        { "Место регистрации: Еврейская автономная\nобласть, г. Биробиджан, ул. Ленина, д. 3, о чём составлен акт.",
            "Еврейская автономная\nобласть, г. Биробиджан, ул. Ленина, д. 3", { "о чём составлен акт" } },
        { "Адрес: Ханты-Мансийский автономный округ -\nЮгра, г. Сургут, ул. Мира, д. 5. Иных сведений нет.",
            "Ханты-Мансийский автономный округ -\nЮгра, г. Сургут, ул. Мира, д. 5", { "Иных сведений нет" } },
        { "Адрес: рабочий\nпосёлок Кольцово, ул. Лесная, д. 5, с 2015 года", "рабочий\nпосёлок Кольцово, ул. Лесная, д. 5",
            { "с 2015 года" } },
        { "Адрес: г. Санкт-Петербург, 10-я линия\nВ.О., д. 3. Иных сведений нет.",
            "г. Санкт-Петербург, 10-я линия\nВ.О., д. 3", { "Иных сведений нет" } },
    });
}

// Capitals: a settlement holding its houses with no street, a street holding
// another, a rank cut short before a street's name, a name of four words,
// and a municipal unit's kind that is no district's name.
TEST(AddressClasses, CapitalsWithoutAStreetOrWithTwo)
{
    expect_found({
        { "Место жительства: 420107, ХАНТЫ-МАНСИЙСКИЙ АВТОНОМНЫЙ ОКРУГ - ЮГРА, ПОСЕЛОК РОЩИНО, Д. 12Б, К.1, "
          "ПОМЕЩЕНИЕ 3, действующего на основании доверенности",
            "420107, ХАНТЫ-МАНСИЙСКИЙ АВТОНОМНЫЙ ОКРУГ - ЮГРА, ПОСЕЛОК РОЩИНО, Д. 12Б, К.1, ПОМЕЩЕНИЕ 3",
            { "действующего на основании доверенности" } },
        { "адрес регистрации: 420107, КАБАРДИНО-БАЛКАРСКАЯ РЕСПУБЛИКА, СНТ «ЛУЧ», УЧ. 5. Иных сведений нет.",
            "420107, КАБАРДИНО-БАЛКАРСКАЯ РЕСПУБЛИКА, СНТ «ЛУЧ», УЧ. 5", { "Иных сведений нет" } },
        { "Ответчик: Петров П.П. (МОСКОВСКАЯ ОБЛ., Х. ВЕСЁЛЫЙ, Д. 1-3; иных нет", "МОСКОВСКАЯ ОБЛ., Х. ВЕСЁЛЫЙ, Д. 1-3",
            { "иных нет" } },
        { "УДМУРТСКАЯ РЕСП., ХУТОР ВЕСЁЛЫЙ, 5А, К.1, 420107 (далее — Истец)",
            "УДМУРТСКАЯ РЕСП., ХУТОР ВЕСЁЛЫЙ, 5А, К.1, 420107", { "далее — Истец" } },
        { "адрес: МКР. ЮБИЛЕЙНЫЙ, 10-Я ЛИНИЯ В.О., ЗДАНИЕ 3, КВАРТИРА № 12; иных нет",
            "МКР. ЮБИЛЕЙНЫЙ, 10-Я ЛИНИЯ В.О., ЗДАНИЕ 3, КВАРТИРА № 12", { "иных нет" } },
        { "Юридический адрес: БЕЛЕБЕЕВСКИЙ М.Р-Н, Х. ВЕСЁЛЫЙ, УЛ. ГЕН. БЕЛОВА, Д. 5А, ОФ. 5\nЦена иска: 100 000 руб.",
            "БЕЛЕБЕЕВСКИЙ М.Р-Н, Х. ВЕСЁЛЫЙ, УЛ. ГЕН. БЕЛОВА, Д. 5А, ОФ. 5", { "Цена иска" } },
        { "Кому: Петрову П.П.\nС. БОЛЬШОЕ МУРАШКИНО, УЛ. ГЕРОЯ СОВЕТСКОГО СОЮЗА ПЕТРОВА, Д. 1-3. Иных сведений нет.",
            "С. БОЛЬШОЕ МУРАШКИНО, УЛ. ГЕРОЯ СОВЕТСКОГО СОЮЗА ПЕТРОВА, Д. 1-3", { "Иных сведений нет" } },
        { "по адресу: БУЛЬВАР ПОБЕДЫ, УЧАСТОК 15, СНТ «РОМАШКА», МУНИЦИПАЛЬНЫЙ РАЙОН РАМЕНСКИЙ, о чём составлен акт.",
            "БУЛЬВАР ПОБЕДЫ, УЧАСТОК 15, СНТ «РОМАШКА», МУНИЦИПАЛЬНЫЙ РАЙОН РАМЕНСКИЙ", { "о чём составлен акт" } },
    });
    // A settlement in capitals with no house stays apart from the next words.
    expect_clear({
        { "ПОСЕЛОК РОЩИНО, ДОМ КУЛЬТУРЫ ОТКРЫТ С 9 ЧАСОВ", { "ДОМ КУЛЬТУРЫ ОТКРЫТ" } },
    });
}

// A village's houses by their bare numbers after a comma, with no street,
// in every place an address stands; a phrase's preposition before its
// house. A count, a year or a date after a village's comma is no house.
TEST(AddressClasses, AVillagesHousesByTheirBareNumbers)
{
    expect_found({
        { "Петров П.П., проживающий по адресу: нп Лесной, 5, к. 1, обратился с заявлением.", "нп Лесной, 5, к. 1",
            { "обратился с заявлением" } },
        { "Сидорова М.И., 01.02.1990 года рождения, Курская обл., д. Петровка, 7, не работает.",
            "Курская обл., д. Петровка, 7", { "не работает" } },
        { "зарегистрирован по месту пребывания: х. Обуховка, 3/1 на срок до 01.09.2025.", "х. Обуховка, 3/1",
            { "на срок" } },
        { "Петров П.П. (Курский р-н, с. Ивановка, 12-2) обратился в суд.", "Курский р-н, с. Ивановка, 12-2",
            { "обратился в суд" } },
        { "| Адрес | п. Рощино, 14А, кв. 2 |\n| Телефон | нет |", "п. Рощино, 14А, кв. 2", { "Телефон" } },
        { "Петров П.П. проживает в с. Ивановка в доме 12 вместе с семьёй.", "с. Ивановка в доме 12",
            { "вместе с семьёй" } },
    });
    expect_no_address({
        { "В с. Ивановка, 12 человек получили помощь.", { "Ивановка, 12 человек" } },
        { "Жители д. Петровка, 2019 год, обратились в администрацию.", { "Петровка, 2019" } },
        { "Собрание в с. Ивановка, 12 марта 2020 г. не состоялось.", { "Ивановка, 12 марта" } },
        { "на ст. Каневская, 3 вагона отцеплены", { "Каневская, 3 вагона" } },
        { "Адрес: д. Петровка, 5 и 6 классы закрыты.", { "Петровка, 5 и 6" } },
        { "В с. Ивановка, 3 школы и 2 клуба; в п. Рощино, 7 и 8 домов снесены.", { "Ивановка, 3 школы", "Рощино, 7 и 8" } },
    });
}

// The flat before the house, the street and the settlement after them, as
// one address; and a house with its flat before its street.
TEST(AddressClasses, TheFlatOrTheHouseBeforeTheStreet)
{
    expect_found({
        { "Адрес регистрации: кв. 3, д. 5, ул. Ленина, г. Курск, Курская обл., 305000\nТелефон: не указан",
            "кв. 3, д. 5, ул. Ленина, г. Курск, Курская обл., 305000", { "Телефон" } },
        { "проживающий по адресу: д. 5, кв. 3, ул. Ленина, г. Курск, обратился с заявлением.",
            "д. 5, кв. 3, ул. Ленина, г. Курск", { "обратился с заявлением" } },
        { "Петров П.П. (квартира 12, дом 4, корп. 2, ул. Мира) обратился в суд.",
            "квартира 12, дом 4, корп. 2, ул. Мира", { "обратился в суд" } },
    });
}

// Units without their dots where the address is certain: after «по месту
// жительства», «по месту пребывания», or in a table's cell after the
// address's label, split by a bar or a tab. A table's heading and a court
// named by the party's residence hold none.
TEST(AddressClasses, UnitsWithoutDotsAfterAResidenceOrInALabelledCell)
{
    expect_found({
        { "Ответчик зарегистрирован по месту жительства: г Курск, ул Ленина, д 5, кв 3. Иных сведений нет.",
            "г Курск, ул Ленина, д 5, кв 3", { "Иных сведений нет" } },
        { "Петров П.П. зарегистрирован по месту пребывания г Курск ул Ленина д 5 кв 3 с 2015 года.",
            "г Курск ул Ленина д 5 кв 3", { "2015 года" } },
        { "| 2 | Адрес регистрации | г Курск, ул Ленина, д 5, кв 3 |\n| 3 | Телефон | нет |",
            "г Курск, ул Ленина, д 5, кв 3", { "Телефон" } },
        { "Адрес\tКурская обл, Курский р-н, с Ивановка, ул Садовая, д 12\nТелефон\tнет",
            "Курская обл, Курский р-н, с Ивановка, ул Садовая, д 12", { "Телефон" } },
    });
    expect_clear({
        { "| Адрес | Телефон |\n| --- | --- |", { "Адрес", "Телефон" } },
        { "Адрес\tТелефон\tПримечание", { "Адрес", "Телефон" } },
        { "Иск подан по месту жительства истца в соответствии со ст. 29 ГПК РФ.", { "жительства истца" } },
    });
}

// A ring road or a highway where a street stands, its kilometre before it
// or after, after a region's comma; an industrial zone and a cooperative
// by its number where a settlement stands; a rural settlement's name with
// its council's word. A kilometre of an event, a member of a cooperative
// and the grounds of a zone stay in clear.
TEST(AddressClasses, RoadsIndustrialZonesAndNumberedCooperatives)
{
    expect_found({
        { "место нахождения: Московская обл., Ленинский г.о., 24 км МКАД, стр. 1, ИНН нет",
            "Московская обл., Ленинский г.о., 24 км МКАД, стр. 1", { "ИНН нет" } },
        { "проживающий по адресу: Воронежская обл., Рамонский р-н, автодорога М-4 «Дон», 480 км, стр. 2, обратился",
            "Воронежская обл., Рамонский р-н, автодорога М-4 «Дон», 480 км, стр. 2", { "обратился" } },
        { "Адрес: г. Курск, промзона Южная, стр. 4\nТелефон: нет", "г. Курск, промзона Южная, стр. 4", { "Телефон" } },
        { "ООО «Вектор» (г. Тольятти, Северная промзона, ул. Новозаводская, д. 6) поставило товар.",
            "г. Тольятти, Северная промзона, ул. Новозаводская, д. 6", { "поставило товар" } },
        { "Петров П.П., 12.03.1985 г.р., г. Курск, ул. Энгельса, ГСК № 5, гараж 12, паспорт не предъявлен.",
            "г. Курск, ул. Энгельса, ГСК № 5, гараж 12", { "паспорт не предъявлен" } },
        { "Адрес: Курская обл., Курский р-н, сельское поселение Клюквинский сельсовет, д. Долгое, д. 12. Иных нет.",
            "Курская обл., Курский р-н, сельское поселение Клюквинский сельсовет, д. Долгое, д. 12", { "Иных нет" } },
    });
    expect_no_address({
        { "ДТП произошло на 24 км МКАД в 14:00.", { "24 км МКАД" } },
        { "Авария на 480 км автодороги М-4 «Дон» произошла ночью.", { "480 км автодороги М-4" } },
        { "Он является членом ГСК № 5 с 2010 года.", { "ГСК № 5" } },
        { "На территории промзоны Южная обнаружен склад.", { "промзоны Южная" } },
    });
}

// A line broken between the last parts with no comma: the settlement and
// its regions on the next line, a named territory's or a kilometre's house
// on it. A place and a date on the line under an address stay in clear.
TEST(AddressClasses, ALineBrokenBetweenTheLastPartsWithoutAComma)
{
    expect_found({
        { "Адрес регистрации: ул. Ленина, д. 5, кв. 3\nг. Курск, Курская обл.\nТелефон: не указан",
            "ул. Ленина, д. 5, кв. 3\nг. Курск, Курская обл.", { "Телефон" } },
        { "проживающий по адресу: ул. Садовая, д. 12, с. Ивановка\nКурский р-н, Курская область, обратился",
            "ул. Садовая, д. 12, с. Ивановка\nКурский р-н, Курская область", { "обратился" } },
        { "Адрес: Московская обл., г.о. Домодедово, тер. Аэропорт Домодедово\nстр. 1\nТелефон: нет",
            "Московская обл., г.о. Домодедово, тер. Аэропорт Домодедово\nстр. 1", { "Телефон" } },
        { "Адрес: Московская обл., Одинцовский г.о., Можайское ш., 42 км\nд. 3\nТелефон: нет",
            "Московская обл., Одинцовский г.о., Можайское ш., 42 км\nд. 3", { "Телефон" } },
        { "Истец: Петров П.П., ул. Ленина, д. 5\nг. Курск, 12.03.2024", "ул. Ленина, д. 5", { "г. Курск, 12.03.2024" } },
    });
}

// A region's second name after a dash, an autonomous okrug as «АО» after
// its adjective, a municipal district cut to «м.р.», and the short names of
// the republics that write addresses as Russian ones; outside an address
// such a region's name stays in clear.
TEST(AddressClasses, RegionsSecondNamesAndShortKinds)
{
    expect_found({
        { "Адрес: Чувашская Республика – Чувашия, г. Чебоксары, ул. Ленина, д. 5. Иных сведений нет.",
            "Чувашская Республика – Чувашия, г. Чебоксары, ул. Ленина, д. 5", { "Иных сведений нет" } },
        { "Петров П.П., Кемеровская область - Кузбасс, г. Новокузнецк, ул. Ленина, д. 5, действующий",
            "Кемеровская область - Кузбасс, г. Новокузнецк, ул. Ленина, д. 5", { "действующий" } },
        { "проживающий по адресу: Республика Северная Осетия – Алания, г. Владикавказ, ул. Ленина, д. 5 (далее — Истец)",
            "Республика Северная Осетия – Алания, г. Владикавказ, ул. Ленина, д. 5", { "далее — Истец" } },
        { "Адрес: Ямало-Ненецкий АО, г. Салехард, ул. Мира, д. 5; иных нет",
            "Ямало-Ненецкий АО, г. Салехард, ул. Мира, д. 5", { "иных нет" } },
        { "Адрес: Самарская обл., м.р. Волжский, с.п. Смышляевка, пгт Смышляевка, ул. Ленина, д. 5; иных нет",
            "Самарская обл., м.р. Волжский, с.п. Смышляевка, пгт Смышляевка, ул. Ленина, д. 5", { "иных нет" } },
        { "зарегистрирован по адресу: ДНР, г. Донецк, ул. Артёма, д. 10, с 2015 года",
            "ДНР, г. Донецк, ул. Артёма, д. 10", { "с 2015 года" } },
    });
    expect_no_address({
        { "Кемеровская область – Кузбасс – угольный регион.", { "Кемеровская область – Кузбасс" } },
        { "Акционер: Ненецкий АО «Нефть», доля 5 %.", { "Ненецкий АО" } },
    });
}

// The parts after a house that earlier went unread: a floor by its number
// before its word or by its kind, a room in brackets after its flat, an
// entrance cut to «под.», a flat's letter apart in small letters; a number
// ending a sentence ends the street's name with it.
TEST(AddressClasses, FloorsRoomsAndLettersAfterAHouse)
{
    expect_found({
        { "Адрес: г. Казань, ул. Ленина, д. 5, 3 этаж, офис 305. Иных сведений нет.",
            "г. Казань, ул. Ленина, д. 5, 3 этаж, офис 305", { "Иных сведений нет" } },
        { "Место нахождения: ул. Ленина, д. 5, эт. цокольный, пом. 1, г. Казань, 420107; иных нет",
            "ул. Ленина, д. 5, эт. цокольный, пом. 1, г. Казань, 420107", { "иных нет" } },
        { "Адрес: г. Казань, ул. Ленина, д. 5, подвал, пом. 2. Иных сведений нет.",
            "г. Казань, ул. Ленина, д. 5, подвал, пом. 2", { "Иных сведений нет" } },
        { "Ответчик: Петров П.П. (г. Казань, ул. Ленина, д. 5, кв. 15 (комн. 2)), иск не признал",
            "г. Казань, ул. Ленина, д. 5, кв. 15 (комн. 2)", { "иск не признал" } },
        { "Адрес: г. Казань, ул. Ленина, д. 5, под. 2, кв. 15. Иных сведений нет.",
            "г. Казань, ул. Ленина, д. 5, под. 2, кв. 15", { "Иных сведений нет" } },
        { "проживающий по адресу г. Казань, ул. Ленина, д. 5, кв. 15 а (далее — Истец)",
            "г. Казань, ул. Ленина, д. 5, кв. 15 а", { "далее — Истец" } },
    });
    expect_clear({
        { "Адрес: ул. Ленина 7-3. Иных сведений нет.", { "Иных сведений нет" } },
    });
    expect_found({
        { "Проживал: ул. Ленина, д. 5 в (бывшем) общежитии", "ул. Ленина, д. 5", { "в (бывшем)" } },
        { "Проживал: ул. Ленина, д. 5 в общежитии, ул. Мира, д. 7 а, кв. 2. Иных нет", "ул. Ленина, д. 5",
            { "в общежитии" } },
        { "Адрес: ул. Мира, д. 7 б кв. 2; иных нет", "ул. Мира, д. 7 б кв. 2", { "иных нет" } },
    });
    expect_no_address({
        { "Адрес: г. Казань, ул. Ленина, д. 5, кв. 15 а также гараж.", { "также гараж" } },
    });
}

// Units all without their dots where nothing but the shape makes the
// address certain: a street's type, its name and the house's unit with its
// number, or a house with its flat, in brackets, in a list's item, after a
// date of birth. A street named with no house stays in clear.
TEST(AddressClasses, UnitsWithoutDotsKnownByTheirShape)
{
    expect_found({
        { "Ответчик: Петров П.П. (г Курск ул Ленина д 5 кв 3), иск не признал", "г Курск ул Ленина д 5 кв 3",
            { "иск не признал" } },
        { "1. Петров П.П., г Курск, ул Ленина, д 5, кв 3;\n2. Сведения об ответчике отсутствуют.",
            "г Курск, ул Ленина, д 5, кв 3", { "Сведения об ответчике" } },
        { "Петров Пётр Петрович, 01.02.1980 г.р., Курская обл г Курск ул Ленина д 5, паспорт не предъявил",
            "Курская обл г Курск ул Ленина д 5", { "паспорт не предъявил" } },
        { "Петров П.П., ул Ленина 5-3 — собственник", "ул Ленина 5-3", { "собственник" } },
    });
    expect_no_address({
        { "Пикет на ул Ленина у д 5 прошёл мирно.", { "Ленина у д 5 прошёл" } },
        { "Движение по ул Ленина перекрыто до 5 мая.", { "Ленина перекрыто" } },
    });
}

// A street written without its type after a settlement, as a postal line
// gives it: its house bare after a comma, with its flat or fraction right
// after the name, or with its unit; the city may follow a street so
// written in a person's block; a federal city without its kind, and the
// same in capitals. A number after the name that closes no part (a date, a
// count) makes no house.
TEST(AddressClasses, StreetsWithoutTheirTypeAfterASettlement)
{
    expect_found({
        { "Истец: Сомов П.Р., г. Курск, Ленина, 7-3, тел. нет", "г. Курск, Ленина, 7-3", { "тел. нет" } },
        { "проживающий по адресу: г. Орёл, Комсомольская, д. 12, кв. 5, обратился в суд",
            "г. Орёл, Комсомольская, д. 12, кв. 5", { "обратился в суд" } },
        { "Адрес\tг. Самара, Молодогвардейская, 33-12\tпримечание", "г. Самара, Молодогвардейская, 33-12",
            { "примечание" } },
        { "Петров П.П., Курская обл., с. Ивановка, Садовая, 12, иск не признал",
            "Курская обл., с. Ивановка, Садовая, 12", { "иск не признал" } },
        { "Ответчик: Петров П.П., г. Курск, Карла Маркса 7/2-15; иных нет", "г. Курск, Карла Маркса 7/2-15",
            { "иных нет" } },
        { "Адрес: Ленина 7-3, г. Курск, иных нет", "Ленина 7-3, г. Курск", { "иных нет" } },
        { "Петров П.П., Москва, Тверская, 7-3, обратился в суд.", "Москва, Тверская, 7-3", { "обратился в суд" } },
        { "АДРЕС МЕСТА ЖИТЕЛЬСТВА: Г. КУРСК, ЛЕНИНА, 7-3\nТЕЛЕФОН", "Г. КУРСК, ЛЕНИНА, 7-3", { "ТЕЛЕФОН" } },
        { "ИСТЕЦ: Сомов П.Р., Г. КУРСК, ЛЕНИНА, Д. 7, КВ. 3, ИНЫХ НЕТ", "Г. КУРСК, ЛЕНИНА, Д. 7, КВ. 3",
            { "ИНЫХ НЕТ" } },
    });
    expect_no_address({
        { "Судья Петров, г. Курск, Иванов, 12 марта 2024 года рассмотрел дело.", { "12 марта 2024" } },
        { "Он переехал в г. Курск, Иванова, 5 лет назад.", { "5 лет назад" } },
        { "Дело рассмотрено в г. Курске, Петрова 3-я инстанция.", { "3-я инстанция" } },
        { "г. Москва, Россия, 2024", { "г. Москва, Россия, 2024" } },
        { "Петров П.П., Москва, Тверская, 12 марта обратился в суд.", { "Тверская, 12 марта" } },
        { "СУДЬЯ ПЕТРОВ, Г. КУРСК, ИВАНОВ, 12 МАРТА; Г. МОСКВА, РОССИЯ, 2024", { "12 МАРТА", "2024" } },
        { "г. Курск, Дело 2-15/2024; Г. КУРСК, ДЕЛО 2-15/2024", { "2-15/2024", "ДЕЛО 2-15/2024" } },
        { "г. Курск, Иванов 2-3 раза в неделю; Г. КУРСК, СИДОРОВ 2-3 РАЗА", { "2-3 раза", "2-3 РАЗА" } },
    });
}

// Moscow's administrative okrugs by their letters between the city and its
// district or settlement, a list of flats or premises under one unit, a
// second house after «и», a flat cut with a hyphen («кв-ра») or after a
// spaced dash before a cell's end, and a
// postcode that keeps its word after the last comma; a floor or a date after
// the flat, a list's next item and an insurer named with the okrug's letters
// stay out.
TEST(AddressClasses, MoscowsOkrugsListsOfFlatsAndAPostcodesWord)
{
    expect_found({
        { "Адрес: г. Москва, ЮЗАО, район Ясенево, ул. Паустовского, д. 5; иных нет",
            "г. Москва, ЮЗАО, район Ясенево, ул. Паустовского, д. 5", { "иных нет" } },
        { "проживает по адресу: г. Москва, НАО, поселение Московский, ул. Радужная, д. 14, о чём",
            "г. Москва, НАО, поселение Московский, ул. Радужная, д. 14", { "о чём" } },
        { "Адрес: Г. МОСКВА, ЮЗАО, УЛ. ПАУСТОВСКОГО, Д. 5; иных нет", "Г. МОСКВА, ЮЗАО, УЛ. ПАУСТОВСКОГО, Д. 5",
            { "иных нет" } },
        { "Ответчик зарегистрирован по адресу: г. Курск, ул. Мира, д. 4, кв. 15, 16. Иск подан в срок.",
            "г. Курск, ул. Мира, д. 4, кв. 15, 16", { "Иск подан" } },
        { "| Адрес | г. Курск, ул. Мира, д. 4, пом. 1, 2 и 3 | Примечание |", "г. Курск, ул. Мира, д. 4, пом. 1, 2 и 3",
            { "Примечание" } },
        { "ИСТЕЦ: Сомов П.Р., Г. КУРСК, УЛ. МИРА, Д. 4, КВ. 15, 16\nОТВЕТЧИК", "Г. КУРСК, УЛ. МИРА, Д. 4, КВ. 15, 16",
            { "ОТВЕТЧИК" } },
        { "проживает по адресу: г. Курск, ул. Мира, д. 4, кв. 15, индекс 305000, о чём",
            "г. Курск, ул. Мира, д. 4, кв. 15, индекс 305000", { "о чём" } },
        { "Петров П.П. проживает: г. Курск, ул. Ленина, д. 5 и д. 7, о чём сообщил.",
            "г. Курск, ул. Ленина, д. 5 и д. 7", { "о чём сообщил" } },
        { "Адрес: г. Курск, ул. Ленина, д. 5, кв-ра 3, иных нет", "г. Курск, ул. Ленина, д. 5, кв-ра 3", { "иных нет" } },
        { "Адрес: г. Курск, ГСК-12, гараж 34; иных нет", "г. Курск, ГСК-12, гараж 34", { "иных нет" } },
        { "| Место регистрации | Курская область, г. Курск, ул. Ленина, 5 - 3 | Примечание |",
            "Курская область, г. Курск, ул. Ленина, 5 - 3", { "Примечание" } },
        { "Адрес: г. Курск, ГСК «Мотор», гаражный бокс № 12; иных нет", "г. Курск, ГСК «Мотор», гаражный бокс № 12",
            { "иных нет" } },
    });
    expect_no_address({
        { "Адрес: г. Курск, ул. Мира, д. 4, кв. 15, 2 человека в доме.", { "2 человека в доме" } },
        { "Адрес: г. Курск, ул. Мира, д. 4, кв. 15, 2) взыскать.", { "2) взыскать" } },
        { "Адрес: г. Курск, ул. Мира, д. 4, кв. 15, 1990 г.р.", { "1990 г.р." } },
        { "Осмотрена квартира по адресу: г. Курск, ул. Мира, д. 5, кв. 7, 10 и 12 марта.", { "10 и 12 марта" } },
        { "Адрес: г. Курск, ул. Мира, д. 5, пом. 1, 2 и 3 марта 2024 г. проведён осмотр.", { "2 и 3 марта" } },
        { "Страховщик: САО «ВСК», г. Москва, ул. Островная, д. 4. Истец Петров.", { "САО «ВСК»" } },
    });
}

// The shapes of the mixed case in capitals: a street's cut type after its
// name, Moscow's okrug before the district, a village's district and region
// before its street, a numbered cooperative and its garage box, a house's
// letter after a hyphen, a postcode after its word, a numbered quarter with
// its house, and a street without its type in a tab's cell. A quarter of a
// year and a cooperative named in a story stay out.
TEST(AddressClasses, MixedCaseShapesInCapitals)
{
    expect_found({
        { "Адрес: САНКТ-ПЕТЕРБУРГ, НЕВСКИЙ ПР., Д. 28, КВ. 5; иных нет", "САНКТ-ПЕТЕРБУРГ, НЕВСКИЙ ПР., Д. 28, КВ. 5",
            { "иных нет" } },
        { "Адрес: Г. МОСКВА, ЮЗАО, РАЙОН ЯСЕНЕВО, УЛ. ПАУСТОВСКОГО, Д. 5; иных нет",
            "Г. МОСКВА, ЮЗАО, РАЙОН ЯСЕНЕВО, УЛ. ПАУСТОВСКОГО, Д. 5", { "иных нет" } },
        { "Адрес: С. ИВАНОВКА, КУРСКИЙ Р-Н, КУРСКАЯ ОБЛ., УЛ. МИРА, Д. 4; иных нет",
            "С. ИВАНОВКА, КУРСКИЙ Р-Н, КУРСКАЯ ОБЛ., УЛ. МИРА, Д. 4", { "иных нет" } },
        { "Адрес: Г. КУРСК, ГСК № 5, ГАРАЖНЫЙ БОКС № 12; иных нет", "Г. КУРСК, ГСК № 5, ГАРАЖНЫЙ БОКС № 12",
            { "иных нет" } },
        { "Адрес: Г. КУРСК, ГСК-12, ГАРАЖ 34; иных нет", "Г. КУРСК, ГСК-12, ГАРАЖ 34", { "иных нет" } },
        { "Адрес: Г. КУРСК, ПЕР. САДОВЫЙ, 5-А; иных нет", "Г. КУРСК, ПЕР. САДОВЫЙ, 5-А", { "иных нет" } },
        { "Адрес: Г. КУРСК, УЛ. МИРА, Д. 4, КВ. 15, ИНДЕКС 305000; иных нет",
            "Г. КУРСК, УЛ. МИРА, Д. 4, КВ. 15, ИНДЕКС 305000", { "иных нет" } },
        { "Адрес: Г. АНГАРСК, 7-Й КВАРТАЛ, Д. 5; иных нет", "Г. АНГАРСК, 7-Й КВАРТАЛ, Д. 5", { "иных нет" } },
        { "Адрес\tГ. САМАРА, МОЛОДОГВАРДЕЙСКАЯ, 33-12\tпримечание", "Г. САМАРА, МОЛОДОГВАРДЕЙСКАЯ, 33-12",
            { "примечание" } },
    });
    expect_no_address({
        { "ОТЧЁТ ЗА 3 КВАРТАЛ, 2023 ГОД", { "3 КВАРТАЛ, 2023" } },
        { "В ГСК-12 ПРОИЗОШЁЛ ПОЖАР", { "ГСК-12" } },
    });
}

// A line broken after a comma before the region after its city, after a
// country abroad, inside a list of flats, or before a postcode's word. A
// country closing a place of birth's line stays out of the address under it,
// and a number opening the next line as a list's item is no flat.
TEST(AddressClasses, ALineBrokenBeforeARegionACountryOrAListsNextFlat)
{
    expect_found({
        { "Истец проживает по адресу: г. Курск,\nКурская обл., ул. Мира, д. 4, о чём сообщил суду.",
            "г. Курск,\nКурская обл., ул. Мира, д. 4", { "о чём сообщил" } },
        { "Истец проживает по адресу: Украина,\nг. Харьков, ул. Сумская, д. 10, кв. 5, о чём сообщил суду.",
            "Украина,\nг. Харьков, ул. Сумская, д. 10, кв. 5", { "о чём сообщил" } },
        { "Истец проживает по адресу: г. Курск, ул. Мира, д. 4, пом. 1,\n2, 3, о чём сообщил суду.",
            "г. Курск, ул. Мира, д. 4, пом. 1,\n2, 3", { "о чём сообщил" } },
        { "Истец проживает по адресу: г. Курск, ул. Мира, д. 4, кв. 15,\nиндекс 305000, о чём сообщил суду.",
            "г. Курск, ул. Мира, д. 4, кв. 15,\nиндекс 305000", { "о чём сообщил" } },
    });
    expect_no_address({
        { "3. Место рождения          г. Ереван Республики Армения\n4. Место жительства        445037, Самарская "
          "обл., г. Тольятти, ул. Победы,\n   (регистрации)           д. 26, кв. 97\n5. Гражданство",
            { "Армения" } },
        { "Адрес: г. Курск, ул. Мира, д. 4, кв. 15,\n2. Взыскать с ответчика", { "2. Взыскать" } },
    });
}

// A house before its street with a participle between («дома № 12,
// расположенного по ул. …»), premises named with their adjective and a
// storeroom as a unit; a body's own address with its street written without
// its type stays whole in clear, no part of it taken for a citizen's block.
TEST(AddressClasses, ParticiplesBeforeTheStreetPremisesAndABodysUntypedStreet)
{
    expect_found({
        { "Истец проживает в квартире № 5 дома № 12, расположенного по ул. Ленина в г. Курске. Иск подан.",
            "квартире № 5 дома № 12, расположенного по ул. Ленина в г. Курске", { "Иск подан" } },
        { "Адрес объекта: г. Курск, ул. Ленина, д. 5, нежилое помещение № 3, иных нет",
            "г. Курск, ул. Ленина, д. 5, нежилое помещение № 3", { "иных нет" } },
        { "Адрес объекта: г. Курск, ул. Ленина, д. 5, кладовая № 3, иных нет", "г. Курск, ул. Ленина, д. 5, кладовая № 3",
            { "иных нет" } },
    });
    expect_clear({
        { "Отдел МВД России по Курскому району, Курская обл., с. Ивановка, Садовая, 12\n\nДело № 2-15/2024",
            { "с. Ивановка, Садовая, 12" } },
        { "Собственник дома 12, находящегося на территории, обратился", { "дома 12, находящегося" } },
    });
}

// A phrase leads a microdistrict or a quarter with «в» after its city, and
// a partnership named as a home after «на территории» keeps its plot; «в
// квартале от дома» names no place.
TEST(AddressClasses, MicrodistrictsAfterInAndPartnershipsWithTheirPlots)
{
    expect_found({
        { "Петров П.П. проживает в г. Курске, в мкр. Северный, в доме 5. Иск подан.",
            "г. Курске, в мкр. Северный, в доме 5", { "Иск подан" } },
        { "Петров П.П. проживал на территории СНТ «Ромашка» на участке № 12. Иск подан.",
            "СНТ «Ромашка» на участке № 12", { "Иск подан" } },
        { "Петров П.П. жил в СНТ «Ромашка», участок 5, летом.", "СНТ «Ромашка», участок 5", { "летом" } },
    });
    expect_no_address({
        { "Он работал в г. Курске, в квартале от дома.", { "квартале от дома" } },
        { "Петров П.П. жил в СНТ «Ромашка» в 2019 году.", { "2019 году" } },
    });
}

// A village with its district or region in the genitive and no street, after
// the words of a residence, in every kind's form and case; its street and
// house after it join it. A village alone, or one naming a court's seat or
// a scene, stays in clear.
TEST(AddressClasses, VillagesOfTheirDistrictsWithoutAStreet)
{
    expect_found({
        { "Истица зарегистрирована в дер. Берёзовка Заокского района Тульской области, иных сведений нет",
            "дер. Берёзовка Заокского района Тульской области", { "Истица зарегистрирована", "иных сведений нет" } },
        { "проживающего в селе Красный Яр Богородского городского округа Нижегородской области, что подтверждается",
            "селе Красный Яр Богородского городского округа Нижегородской области", { "что подтверждается" } },
        { "проживающей в станице Каневской Каневского района Краснодарского края. Иск подан 15.05.2023",
            "станице Каневской Каневского района Краснодарского края", { "Иск подан 15.05.2023" } },
        { "ответчик проживает в хуторе Обуховка Азовского района, по делу № 2-1234/2023",
            "хуторе Обуховка Азовского района", { "по делу № 2-1234/2023" } },
        { "зарегистрирован в п. Лесной городского округа Истра, с 2019 года", "п. Лесной городского округа Истра",
            { "с 2019 года" } },
        { "живёт в д. Ивановка Раменского р-на Московской обл. С 2019 года",
            "д. Ивановка Раменского р-на Московской обл.", { "С 2019 года" } },
        { "проживает в с. Майское Республики Татарстан согласно ст. 15 ГК РФ", "с. Майское Республики Татарстан",
            { "согласно ст. 15 ГК РФ" } },
        { "Место жительства: посёлок Старая Купавна Кстовского муниципального района\nТелефон: нет",
            "посёлок Старая Купавна Кстовского муниципального района", { "Телефон: нет" } },
        { "адрес: с. Красный Яр Кстовского муниципального района Нижегородской области, ул. Садовая, д. 5, иных нет",
            "с. Красный Яр Кстовского муниципального района Нижегородской области, ул. Садовая, д. 5",
            { "иных нет" } },
        { "проживающий в с. Верхние\nЛуки Пестречинского района РТ, суд установил",
            "с. Верхние\nЛуки Пестречинского района РТ", { "суд установил" } },
        { "адрес: рабочий посёлок Старая Купавна Кстовского муниципального района; о чём составлен акт",
            "рабочий посёлок Старая Купавна Кстовского муниципального района", { "о чём составлен акт" } },
        { "проживающего в посёлке городского типа Сосновка Заокского района иных сведений нет",
            "посёлке городского типа Сосновка Заокского района", { "иных сведений нет" } },
        { "| Адрес | село Малые Горки Богородского городского округа Краснодарского края | 12.03.2021 |",
            "село Малые Горки Богородского городского округа Краснодарского края", { "| Адрес |", "| 12.03.2021 |" } },
        // The next address of a move, and the district after an address
        // that took in the village's name alone.
        { "Истец переехал с адреса: г. Тула, ул. Мира, д. 4 на деревню Новосёлки Аксайского района. Суд установил",
            "деревню Новосёлки Аксайского района", { "Суд установил" } },
        { "Ответчик сменил адрес с г. Тула, ул. Мира, д. 4 на станицу Каневскую Каневского района, с 2019 года",
            "станицу Каневскую Каневского района", { "с 2019 года" } },
        { "Истец переехал с ул. Мира, д. 4 в с. Красный Яр Самарской области. Суд установил",
            "ул. Мира, д. 4 в с. Красный Яр Самарской области", { "Истец переехал с", "Суд установил" } },
        // With its street after it, in a party's block with no label.
        { "Ответчик: Петров П.П.,\nпосёлок городского типа Лесное Кстовского муниципального района, ул. Новая Заря, "
          "д.№53 А\nтел.: нет",
            "посёлок городского типа Лесное Кстовского муниципального района, ул. Новая Заря, д.№53 А",
            { "тел.: нет" } },
    });
    expect_no_address({
        { "Мировой судья судебного участка № 1 с. Красный Яр Самарской области рассмотрел",
            { "с. Красный Яр Самарской области" } },
        { "В с. Ивановка Раменского района произошло ДТП", { "с. Ивановка Раменского района" } },
        { "проживает в с. Ивановка с 2019 года", { "с. Ивановка" } },
        { "Истец выехал с ул. Мира, д. 4 на автомобиле в с. Красный Яр Самарской области",
            { "с. Красный Яр Самарской области" } },
        { "Мировой судья судебного участка № 1 с. Красный Яр Самарской области, ул. Ленина, д. 5, рассмотрел",
            { "с. Красный Яр Самарской области" } },
        { "проживает в 2023 г. в Раменском районе, п. 3 ч. 1 ст. 158 УК РФ", { "2023 г.", "п. 3 ч. 1" } },
    });
}

// A garden partnership by its old short form («СТ») or with its number
// before its quoted name, in an address and alone with its plot: with the
// plot it is a property's address whatever the verb before it. Without the
// plot and a residence, or as a code's article, it stays no address.
TEST(AddressClasses, GardenPartnershipsByOldFormsNumbersAndPlots)
{
    expect_found({
        { "адрес: Московская область, Пестречинский район, СНТ № 3 «Энергетик», участок № 200, иных нет",
            "Московская область, Пестречинский район, СНТ № 3 «Энергетик», участок № 200", { "иных нет" } },
        { "по месту жительства: Тульская обл., тер. СТ «Строитель», уч. 5/2; с 2019 года",
            "Тульская обл., тер. СТ «Строитель», уч. 5/2", { "с 2019 года" } },
        { "имеет дачу в СТ «Строитель» на участке 92, Иск подан 15.05.2023", "СТ «Строитель» на участке 92",
            { "имеет дачу в", "Иск подан 15.05.2023" } },
        { "пользуется участком в СНТ № 3 «Энергетик» на участке 206, в размере 150 000 руб.",
            "СНТ № 3 «Энергетик» на участке 206", { "пользуется участком", "в размере 150 000 руб." } },
        { "имеет дачу в СНТ \"Дружба\", уч. 35, по п. 3 ч. 1 ст. 158 УК РФ", "СНТ \"Дружба\", уч. 35",
            { "по п. 3 ч. 1 ст. 158 УК РФ" } },
        { "проживает в снт «Химик» на участке 97, (л.д. 45)", "снт «Химик» на участке 97", { "(л.д. 45)" } },
        { "имеет дачу в садоводческом некоммерческом товариществе «Заря» на участке № 19, что подтверждается",
            "садоводческом некоммерческом товариществе «Заря» на участке № 19", { "что подтверждается" } },
    });
    expect_no_address({
        { "Правление СНТ «Дружба» собралось 5 мая.", { "СНТ «Дружба»", "5 мая" } },
        { "Правление садоводческого некоммерческого товарищества «Заря» собралось 5 мая",
            { "товарищества «Заря»", "5 мая" } },
        { "Петров П.П. жил в СНТ «Ромашка» в 2019 году.", { "2019 году" } },
        { "ИСТЕЦ ССЫЛАЕТСЯ НА СТ. 15 ГК РФ И СТ «ЛУЧ» 5 ЛЕТ", { "СТ. 15 ГК РФ", "5 ЛЕТ" } },
    });
}

// Parts of rural and suburban addresses by their rarer written forms: a
// homestead as «д/в», «посёлок городского типа» in full, an Uzbek district
// («туман») and mahalla, a microdistrict or a street named in quotes or by its number, a quarter by
// its number sign, and the country's full name broken by a line.
TEST(AddressClasses, HomesteadsMahallasAndQuotedOrNumberedMicrodistricts)
{
    expect_found({
        { "адрес: Воронежская обл., поселок Малые Горки, пр-т Мира, д/в 143а, корпус 1, помещение 93. По п. 3",
            "Воронежская обл., поселок Малые Горки, пр-т Мира, д/в 143а, корпус 1, помещение 93", { "По п. 3" } },
        { "| Адрес | Ростовская область, пос. Верхние Луки, ул. Красных Партизан, д/в 65\"Б\" | нет |",
            "Ростовская область, пос. Верхние Луки, ул. Красных Партизан, д/в 65\"Б\"", { "| нет |" } },
        { "зарегистрирован по адресу: Владимирская обл., Раменский р-н, посёлок городского типа Журавлёвка, ул. "
          "Красных Партизан, д.63, дата рождения не указана",
            "Владимирская обл., Раменский р-н, посёлок городского типа Журавлёвка, ул. Красных Партизан, д.63",
            { "дата рождения не указана" } },
        { "Адрес: Пестречинский район, посёлок городского типа Каменка, вл. 30\"Б\", (л.д. 45)",
            "Пестречинский район, посёлок городского типа Каменка, вл. 30\"Б\"", { "(л.д. 45)" } },
        { "адрес: Узбекистан, Самаркандская обл., г. Самарканд, махалля Регистан, ул. Ташкентская, д. 64\nПодпись",
            "Узбекистан, Самаркандская обл., г. Самарканд, махалля Регистан, ул. Ташкентская, д. 64", { "Подпись" } },
        { "адрес: Республика Узбекистан, Ташкентская обл., Зангиатинский туман, махалля Навбахор, ул. Мустакиллик, "
          "д. 12; иных нет",
            "Республика Узбекистан, Ташкентская обл., Зангиатинский туман, махалля Навбахор, ул. Мустакиллик, д. 12",
            { "иных нет" } },
        { "Ответчик сменил адрес с г. Казань, квартал № 12, д. 43А на г. Тула, ул. Мира, д. 4. Иск подан",
            "г. Казань, квартал № 12, д. 43А", { "Ответчик сменил адрес с", "Иск подан" } },
        { "адрес: 191224, г. Ставрополь, микрорайон «Олимпийский», д. 147 «А», пом. 237А, иных нет",
            "191224, г. Ставрополь, микрорайон «Олимпийский», д. 147 «А», пом. 237А", { "иных нет" } },
        { "адрес: г. Зеленоград, мкр. № 12, д. 4, кв. 5; с 2019 года", "г. Зеленоград, мкр. № 12, д. 4, кв. 5",
            { "с 2019 года" } },
        { "Почтовый адрес: село Красный Яр, тупик Овражный, д. 46/9, Богородский г.о., Нижегородская обл.\nТелефон",
            "село Красный Яр, тупик Овражный, д. 46/9, Богородский г.о., Нижегородская обл.", { "Телефон" } },
        { "адрес: Российская\nФедерация, 568626, Владимирская обл., г. Тула, улица Полевая, д. № 63, литера В. Иных",
            "Российская\nФедерация, 568626, Владимирская обл., г. Тула, улица Полевая, д. № 63, литера В",
            { "Иных" } },
    });
    expect_no_address({
        { "Согласно п. № 12 договора, д/в оплачено 5 000 руб.", { "п. № 12", "5 000 руб." } },
        { "Над городом стоял густой туман, видимость 50 м.", { "густой туман" } },
        { "Проект «Ромашка» одобрен 12.03.2023 г., см. л.д. 5", { "Проект «Ромашка»", "12.03.2023 г.", "л.д. 5" } },
    });
}

// A microdistrict in the prepositional after «в», by its ordinal or number
// before its word or its name after, after the city or before it, with the
// house and flat in the prepositional too; with no house after it, it is a
// place in a story and stays in clear.
TEST(AddressClasses, MicrodistrictsInThePrepositional)
{
    expect_found({
        { "живёт в 3-м микрорайоне, в доме 16, в кв. 12, г. Рязань, в размере 150 000 руб.",
            "3-м микрорайоне, в доме 16, в кв. 12, г. Рязань", { "в размере 150 000 руб." } },
        { "проживает в г. Москве, в 3-м микрорайоне, в доме 27, в кв. 12, в течение 10 дней",
            "г. Москве, в 3-м микрорайоне, в доме 27, в кв. 12", { "в течение 10 дней" } },
        { "зарегистрирован в г. Казани, в 5 микрорайоне, дом 25, суд установил",
            "г. Казани, в 5 микрорайоне, дом 25", { "суд установил" } },
        { "проживает в г. Набережных Челнах, в микрорайоне Южном, д. 20, квартира 3, суд установил",
            "г. Набережных Челнах, в микрорайоне Южном, д. 20, квартира 3", { "суд установил" } },
        { "живёт в г. Краснодаре, 5 микрорайоне, дом 7, квартира 3, что подтверждается",
            "г. Краснодаре, 5 микрорайоне, дом 7, квартира 3", { "что подтверждается" } },
    });
    expect_no_address({
        { "в 3-м микрорайоне открыли школу № 5", { "3-м микрорайоне", "школу № 5" } },
        { "в г. Казани в 5 микрорайоне открыли школу", { "5 микрорайоне" } },
        { "автомобиль ехал по 5 линии, водитель", { "5 линии" } },
    });
}

// A date, a time or a count after the street's name is none of its words
// nor its house, in a scene's phrase or an address.
TEST(AddressClasses, ADateTimeOrCountAfterTheStreetsName)
{
    expect_found({
        { "ДТП произошло в районе дома № 36 по ул. Зелёной 12.03.2023 в 14 часов",
            "в районе дома № 36 по ул. Зелёной", { "12.03.2023 в 14 часов" } },
        { "автомобиль был припаркован вблизи дома 78 по ш. Энтузиастов 5 мая 2023 г. водителем",
            "вблизи дома 78 по ш. Энтузиастов", { "5 мая 2023 г. водителем" } },
        { "проживает по адресу: г. Тула, ул. Ленина 5, иных нет", "г. Тула, ул. Ленина 5", { "иных нет" } },
        { "проживает по адресу: г. Тула, ул. 8 Марта, д. 5, иных нет", "г. Тула, ул. 8 Марта, д. 5", { "иных нет" } },
    });
    // Nor is a time or a count after it, by its word or after «около».
    expect_found({
        { "ДТП произошло у дома 5 по ул. Садовой 14 часов назад", "у дома 5 по ул. Садовой", { "14 часов назад" } },
        { "ДТП произошло в районе дома № 5 по ул. Садовой около 14 часов",
            "в районе дома № 5 по ул. Садовой", { "около 14 часов" } },
        { "в квартире 5 дома 7 по ул. Мира живут 3 человека", "квартире 5 дома 7 по ул. Мира",
            { "живут 3 человека" } },
        { "проживает по адресу: г. Тула, ул. 40 лет Победы, д. 5, иных нет", "г. Тула, ул. 40 лет Победы, д. 5",
            { "иных нет" } },
    });
    expect_clear({
        { "ДТП произошло на ул. Зелёной 12 марта в 14 часов", { "12 марта в 14 часов" } },
        { "проживает по адресу: г. Тула, ул. Зелёная, 12, 12.03.2023 выехал", { "12.03.2023 выехал" } },
    });
}

// An address in capitals without its dots after a residence's verb or
// «по месту жительства» with its colon, or alone in a table's cell; a unit
// joined to its number («Д87 КВ22»), a line broken after a unit or the
// city, and the city without its kind or a comma after the country and its
// postcode. Cells of other short capitals stay no address.
TEST(AddressClasses, CapitalsWithoutDotsAfterAResidencesVerbOrInACell)
{
    expect_found({
        { "Должник зарегистрирован: Г ВОРОНЕЖ Ш ЭНТУЗИАСТОВ Д62 КВ94, фактически проживает у сестры",
            "Г ВОРОНЕЖ Ш ЭНТУЗИАСТОВ Д62 КВ94", { "фактически проживает у сестры" } },
        { "фактически проживает: Г КАЗАНЬ УЛ МАРШАЛА ЖУКОВА Д53 КВ93. По п. 3 ч. 1 ст. 158 УК РФ",
            "Г КАЗАНЬ УЛ МАРШАЛА ЖУКОВА Д53 КВ93", { "По п. 3 ч. 1 ст. 158 УК РФ" } },
        { "повестка направлена истцу по месту жительства: Г НАБЕРЕЖНЫЕ ЧЕЛНЫ БУЛЬВАР РОКОССОВСКОГО Д 53 КВ 2, что "
          "подтверждается",
            "Г НАБЕРЕЖНЫЕ ЧЕЛНЫ БУЛЬВАР РОКОССОВСКОГО Д 53 КВ 2", { "что подтверждается" } },
        { "по месту жительства: ВОРОНЕЖСКАЯ ОБЛАСТЬ, АКСАЙСКИЙ Р-Н, С НОВОСЁЛКИ, УЛ КРАСНЫХ ПАРТИЗАН, Д 21, дата",
            "ВОРОНЕЖСКАЯ ОБЛАСТЬ, АКСАЙСКИЙ Р-Н, С НОВОСЁЛКИ, УЛ КРАСНЫХ ПАРТИЗАН, Д 21", { "дата" } },
        { "адрес: РОССИЯ 663618 ТУЛА УЛ ЛЕНИНА Д 10 КВ 4. Иных нет", "РОССИЯ 663618 ТУЛА УЛ ЛЕНИНА Д 10 КВ 4",
            { "Иных нет" } },
        { "адрес: 663618 НИЖНИЙ НОВГОРОД ПРОСПЕКТ ЛЕНИНГРАДСКИЙ Д 10 КВ 4. Иных нет",
            "663618 НИЖНИЙ НОВГОРОД ПРОСПЕКТ ЛЕНИНГРАДСКИЙ Д 10 КВ 4", { "Иных нет" } },
        // A label with its words in brackets, a numbered quarter or
        // microdistrict, a settlement of urban type in full, a settlement's
        // kind without its dot before its houses.
        { "Адрес (место нахождения): Г КРАСНОДАР, МИКРОРАЙОН 7, Д № 128А\nТелефон: нет",
            "Г КРАСНОДАР, МИКРОРАЙОН 7, Д № 128А", { "Телефон: нет" } },
        { "Адрес: Г КРАСНОДАР, КВАРТАЛ № 12, ДОМ № 63,\nКОРП 5, КВ 46А\nПодпись",
            "Г КРАСНОДАР, КВАРТАЛ № 12, ДОМ № 63,\nКОРП 5, КВ 46А", { "Подпись" } },
        { "Адрес: РОСТОВСКАЯ ОБЛАСТЬ, РАМЕНСКИЙ Р-Н, РАБОЧИЙ ПОСЁЛОК МАЛЫЕ ГОРКИ, Д 12/2, СТРОЕНИЕ 4\nтел.",
            "РОСТОВСКАЯ ОБЛАСТЬ, РАМЕНСКИЙ Р-Н, РАБОЧИЙ ПОСЁЛОК МАЛЫЕ ГОРКИ, Д 12/2, СТРОЕНИЕ 4", { "тел." } },
        { "Адрес: КАЛУЖСКАЯ ОБЛ, БОГОРОДСКИЙ ГОРОДСКОЙ ОКРУГ, ПОСЁЛОК ГОРОДСКОГО ТИПА НИЖНИЙ УСЛОН, Д 134 «А»\nтел.",
            "КАЛУЖСКАЯ ОБЛ, БОГОРОДСКИЙ ГОРОДСКОЙ ОКРУГ, ПОСЁЛОК ГОРОДСКОГО ТИПА НИЖНИЙ УСЛОН, Д 134 «А»", { "тел." } },
        { "Адрес: РАМЕНСКИЙ Р-Н, ПОС КАМЕНКА, Д 132. О чём составлен акт", "РАМЕНСКИЙ Р-Н, ПОС КАМЕНКА, Д 132",
            { "О чём составлен акт" } },
        // In a table's cell, with no label.
        { "| 1 | Г ТУЛА БУЛЬВАР РОКОССОВСКОГО Д79 КВ14 | 150 000,00 |", "Г ТУЛА БУЛЬВАР РОКОССОВСКОГО Д79 КВ14",
            { "| 150 000,00 |" } },
        { "| Должник | НИЖЕГОРОДСКАЯ ОБЛАСТЬ, ЛЕНИНСКИЙ Р-Н, С ПОДГОРНОЕ, УЛ САДОВАЯ, Д 64 | 12.03.2021 |",
            "НИЖЕГОРОДСКАЯ ОБЛАСТЬ, ЛЕНИНСКИЙ Р-Н, С ПОДГОРНОЕ, УЛ САДОВАЯ, Д 64", { "| Должник |", "| 12.03.2021 |" } },
        { "|Адрес регистрации|Г НИЖНИЙ НОВГОРОД, УЛИЦА ЛЕСНАЯ, ВЛАДЕНИЕ 15 | 12.03.2021 |",
            "Г НИЖНИЙ НОВГОРОД, УЛИЦА ЛЕСНАЯ, ВЛАДЕНИЕ 15", { "|Адрес регистрации|", "| 12.03.2021 |" } },
        // A line broken after a unit without its dot or after the city.
        { "адрес регистрации: РОССИЯ 265930 СТАРЫЙ ОСКОЛ\nУЛ 8 МАРТА Д 54 КВ 21\nИНН: нет",
            "РОССИЯ 265930 СТАРЫЙ ОСКОЛ\nУЛ 8 МАРТА Д 54 КВ 21", { "ИНН: нет" } },
        { "Адрес места жительства:\nРОССИЯ 488856 НИЖНИЙ НОВГОРОД УЛ\n8 МАРТА Д 95 КВ 86\nДата: 01.02.2024",
            "РОССИЯ 488856 НИЖНИЙ НОВГОРОД УЛ\n8 МАРТА Д 95 КВ 86", { "Дата: 01.02.2024" } },
        { "по адресу: Г\nКАЛУГА УЛ НОВАЯ ЗАРЯ Д41 КВ24, находится в залоге", "Г\nКАЛУГА УЛ НОВАЯ ЗАРЯ Д41 КВ24",
            { "находится в залоге" } },
        { "по адресу: 573626, Г КАЛУГА, УЛИЦА ЛЕСНАЯ, Д 86, КВ\n30; фактически", "573626, Г КАЛУГА, УЛИЦА ЛЕСНАЯ, Д 86, КВ\n30",
            { "фактически" } },
    });
    expect_no_address({
        { "проживает: С 2019 ГОДА В Г КАЗАНИ", { "С 2019 ГОДА", "Г КАЗАНИ" } },
        { "ПОС ИВАНОВА С ДРУЗЬЯМИ ПРИБЫЛИ В 2023 Г, КВАРТАЛ № 3 ОТЧЁТА", { "ПОС ИВАНОВА", "КВАРТАЛ № 3" } },
        { "зарегистрирован: ПО МЕСТУ ЖИТЕЛЬСТВА С 2019 Г.", { "ПО МЕСТУ ЖИТЕЛЬСТВА", "2019 Г." } },
        { "| ИТОГО | С 1 ПО 5 | Д 5 |\n| Статья | СТ 15 ГК РФ | П 3 |\n| ООО | Г МОСКВА | 2023 Г |",
            { "С 1 ПО 5", "Д 5", "СТ 15 ГК РФ", "П 3", "2023 Г" } },
        { "|ИТОГО|С 1 ПО 5|Д 5|\n|Г МОСКВА|2023 Г|", { "С 1 ПО 5", "Д 5", "2023 Г" } },
    });
    expect_clear({
        { "адрес: Г КАЗАНЬ УЛ ЛЕНИНА Д 5. ДЕЛО № 2-15/2024, СТ 15 ГК РФ", { "ДЕЛО № 2-15/2024", "СТ 15 ГК РФ" } },
    });
}

// A building's letter or number after the house and a comma closes the
// address before a phone or the line's end: «д. 14, литера Б, тел. …».
TEST(AddressClasses, ABuildingsLetterAfterTheHouse)
{
    expect_found({
        { "443011, г. Тольятти, ул. Заводская, д. 14, литера Б, тел. 8 (8482) 55-10-20",
            "443011, г. Тольятти, ул. Заводская, д. 14, литера Б", { "тел." } },
        { "Арендодатель: ООО «Север»\n305000, г. Курск, ул. Радищева, д. 7, лит. В, тел. (4712) 50-60-70",
            "305000, г. Курск, ул. Радищева, д. 7, лит. В", { "тел." } },
        { "Директору ООО «Север»\n420111, г. Казань, ул. Баумана, д. 12, литер Д\nот Сомовой Ирины Петровны",
            "420111, г. Казань, ул. Баумана, д. 12, литер Д", { "от" } },
        { "г. Омск, пр-т Мира, д. 3, строение 2, тел. 8 (3812) 40-11-22", "г. Омск, пр-т Мира, д. 3, строение 2",
            { "тел." } },
        { "Склад: г. Тверь, ул. Складская, д. 41, литера А", "г. Тверь, ул. Складская, д. 41, литера А", {} },
        // A letterhead's line of a licence dated above the postal line: the
        // date's year and the postcode are no passport's series and number.
        { "ООО «Север»\nЛицензия № ЛО-63-01-004512 от 03.11.2020\n443099, г. Самара, ул. Чапаевская, д. 48, литера Б, "
          "тел. 8 (846) 333-12-40",
            "443099, г. Самара, ул. Чапаевская, д. 48, литера Б", { "тел.", "от 03.11.2020" } },
        { "Склад: г. Тверь, ул. Складская, д. 41, литера А1, пом. 3-Н, где хранится товар",
            "г. Тверь, ул. Складская, д. 41, литера А1, пом. 3-Н", { "где хранится товар" } },
    });
    // A letter of a plan or a clause with no house before it is no address.
    expect_no_address({
        { "На поэтажном плане помещение обозначено литера А, тел. не указан.", { "литера А", "тел." } },
        { "В соответствии с подпунктом литера Б пункта 3 договора, строение 2 не возведено.",
            { "литера Б", "строение 2 не возведено" } },
    });
}

// «площадь» is a square only when its name follows it («площадь Ленина»,
// «пл. Революции», «Красная площадь»); with a number, a word in small
// letters or an area's adjective it is an area.
TEST(AddressClasses, AnAreaIsNoSquare)
{
    expect_no_address({
        { "Квартира имеет общую площадь 52,7 (пятьдесят две целых семь десятых)\nкв. м, расположена на 2 этаже.",
            { "общую площадь 52,7", "расположена на 2 этаже" } },
        { "Жилая площадь 31,2 (тридцать одна целая две десятых) кв. м.", { "Жилая площадь 31,2" } },
        { "Помещение площадью 18 (восемнадцать) кв. м передано.", { "площадью 18" } },
        { "Площадь 64 (шестьдесят четыре) кв. м указана в выписке.", { "Площадь 64" } },
        { "Площадь участка 1200 (одна тысяча двести) кв. м, площадь помещения 40 кв. м.",
            { "Площадь участка 1200", "площадь помещения 40" } },
        { "Стороны уточнили, что общей площади 44 (сорок четыре) кв. м достаточно.", { "общей площади 44" } },
    });
    expect_found({
        { "Встреча назначена по адресу: г. Пенза, площадь Ленина, д. 1, с 10 часов.", "г. Пенза, площадь Ленина, д. 1",
            { "с 10 часов" } },
        { "Адрес: г. Тула, пл. Революции, д. 4, кв. 9. Иных нет.", "г. Тула, пл. Революции, д. 4, кв. 9",
            { "Иных нет" } },
        { "по адресу: г. Москва, Красная площадь, д. 3, где", "г. Москва, Красная площадь, д. 3", { "где" } },
        { "Адрес: г. Екатеринбург, площадь 1905 года, д. 3, кв. 7. Иных нет.",
            "г. Екатеринбург, площадь 1905 года, д. 3, кв. 7", { "Иных нет" } },
    });
}

// A municipal unit's short kinds inside an address («г.о.», «г.о.г.»,
// «м.р-н», «с.п.», «г.п.», the resort city after «г.о.» on the next line, a
// settlement's kind closing its line), a region cut to its letters opening
// an address («НСО», «РБ», «ХМАО – Югра», «ЛО», «КК»), a railway station's
// settlement and a garden partnership after a municipal unit. The same
// letters and units in a sentence or a body's name are no address.
TEST(AddressClasses, MunicipalUnitsShortRegionsAndStations)
{
    expect_found({
        { "Проживает по адресу: 142116, Московская обл., г.о. Подольск, г. Подольск, ул. Кирова, д. 5, кв. 12.",
            "142116, Московская обл., г.о. Подольск, г. Подольск, ул. Кирова, д. 5, кв. 12", {} },
        { "зарегистрирован по адресу: Нижегородская обл., г.о.г. Бор, ул. Ленина, д. 5, кв. 7, тел. нет",
            "Нижегородская обл., г.о.г. Бор, ул. Ленина, д. 5, кв. 7", { "тел. нет" } },
        { "адрес: 353440, Краснодарский край, г.о. город-курорт Анапа, г. Анапа, ул. Крымская, д. 3. Иных нет",
            "353440, Краснодарский край, г.о. город-курорт Анапа, г. Анапа, ул. Крымская, д. 3", { "Иных нет" } },
        { "место жительства: Ставропольский край, г.о.\nгород-курорт Кисловодск, ул. Жуковского, д. 14, кв. 2",
            "Ставропольский край, г.о.\nгород-курорт Кисловодск, ул. Жуковского, д. 14, кв. 2", {} },
        { "проживающий по адресу: Тульская обл., м.р-н Ленинский, с.п. Иншинское, д. Иншино, ул. Садовая, д. 2",
            "Тульская обл., м.р-н Ленинский, с.п. Иншинское, д. Иншино, ул. Садовая, д. 2", {} },
        { "проживает: Саратовская обл., г.п. Петровск, ул. Гоголя, д. 4", "Саратовская обл., г.п. Петровск, ул. Гоголя, д. 4",
            {} },
        { "Новосибирская обл., р.п.\nКольцово, ул. Молодёжная, д. 5, кв. 3", "Новосибирская обл., р.п.\nКольцово, ул. Молодёжная, д. 5, кв. 3",
            {} },
        { "Зарегистрирован по адресу:\n                 Нижегородская\n                 обл., г.о.г. Дзержинск, пос. Пыра,\n"
          "                 ул. Чкалова, д. 15",
            "Нижегородская\n                 обл., г.о.г. Дзержинск, пос. Пыра,\n                 ул. Чкалова, д. 15", {} },
        { "Адрес: 633010, НСО, г. Бердск, ул. Ленина, д. 8, корп. 1, кв. 19.",
            "633010, НСО, г. Бердск, ул. Ленина, д. 8, корп. 1, кв. 19", {} },
        { "проживает: РБ, г. Уфа, ул. Менделеева, д. 130, кв. 55", "РБ, г. Уфа, ул. Менделеева, д. 130, кв. 55", {} },
        { "адрес регистрации: 628400, ХМАО – Югра, г. Сургут, ул. Энергетиков, д. 9, кв. 31",
            "628400, ХМАО – Югра, г. Сургут, ул. Энергетиков, д. 9, кв. 31", {} },
        { "Истец: ЛО, Всеволожский р-н, г. Сертолово, ул. Молодцова, д. 7, кв. 80",
            "ЛО, Всеволожский р-н, г. Сертолово, ул. Молодцова, д. 7, кв. 80", {} },
        { "почтовый адрес: КК, г. Сочи, ул. Навагинская, д. 12", "КК, г. Сочи, ул. Навагинская, д. 12", {} },
        { "адрес: РС(Я), г. Якутск, ул. Ленина, д. 1", "РС(Я), г. Якутск, ул. Ленина, д. 1", {} },
        // The same in capitals.
        { "АДРЕС: НИЖЕГОРОДСКАЯ ОБЛ., Г.О.Г. ДЗЕРЖИНСК, УЛ. ЧКАЛОВА, Д. 15",
            "НИЖЕГОРОДСКАЯ ОБЛ., Г.О.Г. ДЗЕРЖИНСК, УЛ. ЧКАЛОВА, Д. 15", {} },
        { "АДРЕС: КРАСНОДАРСКИЙ КРАЙ, Г.О. ГОРОД-КУРОРТ СОЧИ, УЛ. ЛЕНИНА, Д. 5",
            "КРАСНОДАРСКИЙ КРАЙ, Г.О. ГОРОД-КУРОРТ СОЧИ, УЛ. ЛЕНИНА, Д. 5", {} },
        { "проживающая по адресу: РТ, Высокогорский р-н, пос. ж/д ст. Высокая Гора, ул. Луговая, д. 7",
            "РТ, Высокогорский р-н, пос. ж/д ст. Высокая Гора, ул. Луговая, д. 7", {} },
        { "адрес: Московская обл., Дмитровский р-н, ж/д ст. Лужки, ул. Вокзальная, д. 2",
            "Московская обл., Дмитровский р-н, ж/д ст. Лужки, ул. Вокзальная, д. 2", {} },
        { "участок расположен: МО, г.о. Истра, СНТ «Рассвет», уч. 47", "МО, г.о. Истра, СНТ «Рассвет», уч. 47", {} },
    });
    expect_no_address({
        { "Третье лицо: Администрация г.о. Самара. Сын учится в МБОУ «Школа № 6» г.о. Самара.",
            { "г.о. Самара", "«Школа № 6» г.о. Самара" } },
        { "Глава МО, Иванов И.И., пояснил, что НСО, как и РТ, в программе не участвуют. КК, и РБ тоже.",
            { "Глава МО", "НСО", "РТ", "КК, и РБ" } },
    });
}

// An address written out in words, its street after a comma and a line
// break («… корпус 1,⏎по улице им. Н.Г. Чернышевского в городе Саратове»);
// a house before another phrase stays clear. An address wrapped in a form's
// two columns goes on over the label's wrapped words as one; a table's
// cell that ends on a comma holds the lead of the address in the cell
// below, whatever the row holds before it, but only a lead of a postcode or
// a region, a partnership's name in it included.
TEST(AddressClasses, WrittenOutAndWrappedInColumns)
{
    expect_found({
        { "является собственником квартиры № 8 в доме № 153, корпус 1,\nпо улице им. Н.Г. Чернышевского в городе "
          "Саратове общей площадью 44,1 кв. м.",
            "квартиры № 8 в доме № 153, корпус 1,\nпо улице им. Н.Г. Чернышевского в городе Саратове",
            { "общей площадью" } },
        { "в квартире № 5 дома № 12,\nпо ул. Ленина в г. Курске проживают трое.",
            "квартире № 5 дома № 12,\nпо ул. Ленина в г. Курске", { "проживают трое" } },
        { "собственник квартиры № 8, расположенной в доме № 153 по улице Мира в городе Курске.",
            "квартиры № 8, расположенной в доме № 153 по улице Мира в городе Курске", { "собственник" } },
        { "собственник квартиры № 8 в доме № 153 корпуса 1 по улице Мира\nв городе Курске, общей площадью 44 кв. м.",
            "квартиры № 8 в доме № 153 корпуса 1 по улице Мира\nв городе Курске", { "общей площадью" } },
        { "нежилое помещение в здании № 3, строение 1,\nпо ул. Заводской в г. Туле сдаётся.",
            "здании № 3, строение 1,\nпо ул. Заводской в г. Туле", { "сдаётся" } },
        { "Адрес места жительства (пребывания)     422701, РТ, Высокогорский р-н,\n"
          "и регистрации                           пос. ж/д ст. Высокая Гора, ул. Луговая, д. 7\n"
          "Телефон                                 нет",
            "422701, РТ, Высокогорский р-н,\nи регистрации                           пос. ж/д ст. Высокая Гора, ул. "
            "Луговая, д. 7",
            { "Телефон" } },
        { "Место жительства и (или)      614068, г. Пермь, ул. Данщина,\nрегистрации                   д. 5, кв. 47\n"
          "Гражданство                   Российская Федерация",
            "614068, г. Пермь, ул. Данщина,\nрегистрации                   д. 5, кв. 47",
            { "Место жительства", "Гражданство                   Российская Федерация" } },
        { "| Продавец                      | Покупатель                               |\n"
          "| адрес: 420127, РТ, г. Казань, | адрес: 422701, РТ, Высокогорский р-н,    |\n"
          "| пр-кт Ямашева, д. 93, кв. 318 | пос. ж/д ст. Высокая Гора, ул. Луговая, 7 |",
            "422701, РТ, Высокогорский р-н", { "Покупатель" } },
        // The partnership's name in the cell above is the address's, no firm's.
        { "| Кадастровый номер | Площадь | Категория земель        | Местоположение                 |\n"
          "|-------------------|---------|-------------------------|--------------------------------|\n"
          "| 50:08:0050321:47  | 600     | земли с/х назначения,   | МО, г.о. Истра, СНТ «Рассвет», |\n"
          "|                   |         | для ведения садоводства | уч. 47                         |",
            "МО, г.о. Истра, СНТ «Рассвет»", { "для ведения садоводства" } },
    });
    // Another label under the first parts two values, and a wrapped
    // address goes on over a label only with its street or house.
    expect_found({
        { "Место работы              ООО «Север», г. Курск,\nдолжность                 ул. Мира, д. 1",
            "ул. Мира, д. 1", { "должность" } },
        { "Адрес регистрации         г. Курск, ул. Мира, д. 1, кв. 5\nфактический               г. Курск, ул. Ленина, "
          "д. 2, кв. 7\nТелефон                   нет",
            "г. Курск, ул. Ленина, д. 2, кв. 7", { "фактический", "Телефон" } },
    });
    expect_no_address({
        { "в доме 5,\nпо мнению суда, проживали трое.", { "по мнению суда" } },
        { "| Иванов Иван Петрович,         | Петров Пётр Иванович,                    |\n"
          "| пр-кт Ямашева, д. 93, кв. 318 | пос. Пыра, ул. Луговая, 7                |",
            { "Иванов Иван Петрович", "Петров Пётр Иванович" } },
    });
}

// A residential complex named in quotes holds its houses as a street does,
// the city before it opening the address; an owner's holding («влад.»)
// is a house part after a street; a street whose cut type stands in an
// oblique case is one with a house after it. The complex alone names no home.
TEST(AddressClasses, ResidentialComplexesAndHoldings)
{
    expect_found({
        { "зарегистрированный по адресу: г. Уфа, жилой комплекс «Солнечный», корп. 2, кв. 15, ответчик обязан.",
            "г. Уфа, жилой комплекс «Солнечный», корп. 2, кв. 15", { "ответчик" } },
        { "| Петрова Анна Сергеевна | 450077, г. Казань, ЖК «Времена года», д. 1, кв. 9 | 1 200 000 руб. |",
            "450077, г. Казань, ЖК «Времена года», д. 1, кв. 9", { "1 200 000 руб." } },
        { "Адрес:\tРоссия, 170100, г. Тверь, ЖК «Заря»,\nд. 4/1, кв. 12\nТелефон:\tнет",
            "Россия, 170100, г. Тверь, ЖК «Заря»,\nд. 4/1, кв. 12", { "Телефон" } },
        { "квартира в жилом комплексе «Южный», корпус 3, квартира 41, передана истцу.",
            "жилом комплексе «Южный», корпус 3, квартира 41", { "передана" } },
        { "к ответчику Иванову И.И. (г. Пермь, ул. Советская, влад. 4, стр. 2) о взыскании.",
            "г. Пермь, ул. Советская, влад. 4, стр. 2", { "о взыскании" } },
        // A street's cut type in an oblique case with its house after it.
        { "в жилом доме на пр-те Мира г. Казани в доме 10, что подтверждается выпиской.",
            "пр-те Мира г. Казани в доме 10", { "что подтверждается" } },
        { "проживает по б-ру Победы в доме 7 с семьёй.", "б-ру Победы в доме 7", { "с семьёй" } },
    });
    expect_no_address({
        { "Застройщик ЖК «Заря» нарушил срок передачи, неустойка 12 дней.", { "ЖК «Заря»", "12 дней" } },
        { "в жилом комплексе «Южный» проживают 300 семей.", { "жилом комплексе «Южный»", "300" } },
        { "автомобиль двигался по пр-ту Строителей г. Пензы в сторону центра.", { "пр-ту Строителей г. Пензы" } },
    });
}
