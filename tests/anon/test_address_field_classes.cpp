// Addresses written field by field, as forms and register sheets give them:
// each part after its own label on a form's line, in a table's row or with
// blanks between, in capitals too; each part masked as an address of its
// own, the labels kept in clear. A lone city or region (a letterhead, a
// court's seat), a table's heading and a list of prices under the same
// words stay in clear.
#include "anon/anonymizer.h"
#include "anon/detectors.h"
#include "anon_analyse.h"
#include "anon_fixture.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

using namespace verdolina;
using namespace verdolina::anon;
using verdolina::testing::analyse;

namespace {

struct Fields {
    const char* text;
    std::vector<const char*> parts; // each masked as one address exactly, in order
    std::vector<const char*> clear; // no character masked
};

void expect_fields(const std::vector<Fields>& rows)
{
    for (const Fields& row : rows) {
        const QString text = QString::fromUtf8(row.text);
        const AnonResult r = analyse(text);
        qsizetype from = 0;
        for (const char* p : row.parts) {
            const QString part = QString::fromUtf8(p);
            const qsizetype at = text.indexOf(part, from);
            ASSERT_GE(at, 0) << p;
            from = at + part.size();
            EXPECT_TRUE(std::any_of(r.replacements.begin(), r.replacements.end(), [&](const Replacement& x) {
                return x.start == at && x.end == at + part.size() && x.category == ADDRESS;
            })) << "expected the address «" << p << "»\n  out: " << r.text.toStdString();
        }
        for (const char* w : row.clear) {
            const QString word = QString::fromUtf8(w);
            const qsizetype at = text.indexOf(word);
            ASSERT_GE(at, 0) << w;
            for (const Replacement& x : r.replacements)
                EXPECT_FALSE(x.start < at + word.size() && at < x.end)
                    << "masked: «" << w << "»\n  out: " << r.text.toStdString();
        }
    }
}

} // namespace

TEST(AddressFieldClasses, EachPartAfterItsLabel)
{
    expect_fields({
        // A medical form's lines, the country and an empty part in clear.
        { "10. Адрес места жительства (пребывания):\nгосударство: Российская Федерация\nпочтовый индекс: 420139\n"
          "субъект: Республика Татарстан\nрайон: —\nнаселённый пункт: г. Казань\nулица: ул. Рихарда Зорге\n"
          "дом / корпус / квартира: д. 66 / корп. — / кв. 241\n11. Лицо без определённого места жительства: нет",
            { "420139", "Республика Татарстан", "г. Казань", "ул. Рихарда Зорге", "д. 66 / корп. — / кв. 241" },
            { "государство: Российская Федерация", "почтовый индекс:", "район: —", "населённый пункт:",
                "дом / корпус / квартира:", "11. Лицо без" } },
        // A register sheet's rows in capitals, the settlement's name going
        // on in the row below.
        { "|  14   | Почтовый индекс                      | 141018                       |\n"
          "|  15   | Субъект Российской Федерации         | 50 – МОСКОВСКАЯ ОБЛАСТЬ        |\n"
          "|  16   | Городской округ                      | Г.О. МЫТИЩИ                   |\n"
          "|  17   | Населённый пункт (город)             | Д. ГРИБКИ, МКР.               |\n"
          "|       |                                      | ЛЕСНОЙ                        |\n"
          "|  18   | Элемент улично-дорожной сети         | УЛ. СТРОИТЕЛЕЙ                |\n"
          "|  19   | Здание/сооружение                    | Д. 17, К. 2                   |\n"
          "|  20   | Помещение в пределах здания          | КВ. 84                       |\n"
          "|  21   | Адрес электронной почты              | нет                          |",
            { "141018", "50 – МОСКОВСКАЯ ОБЛАСТЬ", "Г.О. МЫТИЩИ", "Д. ГРИБКИ, МКР.", "ЛЕСНОЙ", "УЛ. СТРОИТЕЛЕЙ",
                "Д. 17, К. 2", "КВ. 84" },
            { "Почтовый индекс", "Субъект Российской Федерации", "Населённый пункт (город)", "Здание/сооружение",
                "Помещение в пределах здания", "Адрес электронной почты" } },
        // Capitalised labels with their colons, one a line.
        { "Адрес регистрации:\nИндекс: 620075\nРегион: Свердловская область\nГород: Екатеринбург\nУлица: Малышева\n"
          "Дом: 12\nКорпус: 3\nКвартира: 45\nТелефон: нет",
            { "620075", "Свердловская область", "Екатеринбург", "Малышева", "12", "3", "45" },
            { "Индекс:", "Регион:", "Город:", "Улица:", "Дом:", "Корпус:", "Квартира:", "Телефон: нет" } },
        // Several fields on a line, blanks between.
        { "Город: Тула      Улица: Советская      Дом: 5      Кв.: 17\nДата заполнения: 01.02.2024",
            { "Тула", "Советская", "5", "17" }, { "Город:", "Улица:", "Дом:", "Кв.:", "Дата заполнения" } },
        // Labels in capitals, their values after a tab or after blanks.
        { "ИНДЕКС\t301000\nНАСЕЛЁННЫЙ ПУНКТ\tс. Ясная Поляна\nУЛИЦА\tЦентральная\nДОМ\t8\n",
            { "301000", "с. Ясная Поляна", "Центральная", "8" }, { "ИНДЕКС", "НАСЕЛЁННЫЙ ПУНКТ", "УЛИЦА", "ДОМ" } },
        { "Муниципальное образование      г.о. Мытищи\nЭлемент планировочной структуры     мкр. Изумрудный\n"
          "Строение      2\n",
            { "г.о. Мытищи", "мкр. Изумрудный", "2" },
            { "Муниципальное образование", "Элемент планировочной структуры", "Строение" } },
    });
}

// A table's heading of labels alone gives its columns' parts, their values
// in the row below, a rule between passed over; a form's line holds several
// labels with their colons after commas or a single blank, and a number's
// full stop ends its value.
TEST(AddressFieldClasses, ColumnsUnderAHeadingAndLabelsInALine)
{
    expect_fields({
        { "| Населённый пункт | Улица | Дом | Квартира |\n| г. Курск | ул. Ленина | 7 | 3 |\n| Итого | | | |",
            { "г. Курск", "ул. Ленина", "7", "3" }, { "Населённый пункт", "Улица", "Дом", "Квартира", "Итого" } },
        { "| Город | Улица | Дом | Корпус | Квартира |\n|---|---|---|---|---|\n| Тула | Садовая | 12а | 1 | 41 |\n"
          "Подпись заявителя",
            { "Тула", "Садовая", "12а", "1", "41" }, { "Город", "Корпус", "Подпись заявителя" } },
        { "Индекс\tГород\tУлица\tДом\tКв.\n305000\tКурск\tЛенина\t7\t3\nВсего: 1",
            { "305000", "Курск", "Ленина", "7", "3" }, { "Индекс", "Город", "Улица", "Всего: 1" } },
        { "Город: Курск, улица: Ленина, дом: 7, квартира: 3. Телефон не указан",
            { "Курск", "Ленина", "7", "3" }, { "Город:", "улица:", "дом:", "квартира:", "Телефон не указан" } },
        { "Город: Тула Улица: Садовая Дом: 12а Кв.: 41\nСведения о работе: не работает",
            { "Тула", "Садовая", "12а", "41" }, { "Город:", "Улица:", "Дом:", "Кв.:", "Сведения о работе" } },
        { "Населённый пункт: с. Ивановка; улица: Мира; дом: 2. Примечание: нет",
            { "с. Ивановка", "Мира", "2" }, { "Населённый пункт:", "улица:", "дом:", "Примечание: нет" } },
        // The settlement's label in its cut forms.
        { "Регион:        Тамбовская область\nНаселённый п.: село Горелово\nУлица:         Полевая\nДом:           4",
            { "Тамбовская область", "село Горелово", "Полевая", "4" }, { "Населённый п.:", "Улица:" } },
        { "Насел. пункт: пос. Сосновка, улица: Луговая, дом: 19", { "пос. Сосновка", "Луговая", "19" },
            { "Насел. пункт:", "улица:" } },
        { "нас. п.: д. Курганово\nул.: Речная\nд.: 3", { "д. Курганово", "Речная", "3" }, { "нас. п.:" } },
    });
    // A heading over no address, and a lone city among other labels.
    expect_fields({
        { "| Дом | Квартира |\n| 3 500 000 руб. | 1 200 000 руб. |", {}, { "3 500 000", "1 200 000" } },
        { "| Город | Дата |\n| Москва | 12.03.2024 |", {}, { "Москва", "12.03.2024" } },
        { "Город: Москва, дата: 12 марта 2024 г., время: 10:00", {}, { "Москва", "12 марта", "10:00" } },
    });
}

TEST(AddressFieldClasses, LoneCitiesHeadingsAndPricesStayInClear)
{
    expect_fields({
        // A letterhead's city and a court's seat.
        { "Город: Москва\nДата: 12 марта 2024 г.\nПредмет: поставка", {}, { "Москва" } },
        { "Регион: Тверская область\nГород: Тверь\nСудья: —", {}, { "Тверская область", "Тверь" } },
        // A table's heading of the same words, and prices of property.
        { "| Индекс | Город | Улица | Дом | Кв. |\n|--------|-------|-------|-----|-----|", {},
            { "Индекс", "Город", "Улица", "Дом", "Кв." } },
        { "| Квартира | 3 500 000 руб. |\n| Дом | 1 200 000 руб. |\n| Итого | 4 700 000 руб. |", {},
            { "3 500 000", "1 200 000" } },
        // Labels of other things.
        { "Индекс цен: 107,4\nРайон поиска: лесной массив\nУлица: не указана", {},
            { "107,4", "лесной массив" } },
        // A place of birth written field by field on a form's blanks.
        { "6. Место рождения: обл. __ТВЕРСКАЯ__ район __КИМРСКИЙ__ нас. пункт __ФЁДОРОВКА__\n7. Пол: __жен.__", {},
            { "ТВЕРСКАЯ", "КИМРСКИЙ", "ФЁДОРОВКА" } },
    });
}

// A form's labels each before its value on a blank of underscores, several
// to a line, after an address's label and its colon or on the next line.
TEST(AddressFieldClasses, ValuesOnAFormsBlanks)
{
    expect_fields({
        { "6. Место рождения: респ. __БАШКОРТОСТАН__ город __УФА__\n"
          "7. Новый адрес: респ. __РЕСП. БАШКОРТОСТАН__ город __СТЕРЛИТАМАК__\n"
          "   улица __КОММУНИСТИЧЕСКАЯ__ дом, корп., кв. __12 Б КВ. 40__\n8. Цель прибытия: __учёба__",
            { "РЕСП. БАШКОРТОСТАН", "СТЕРЛИТАМАК", "КОММУНИСТИЧЕСКАЯ", "12 Б КВ. 40" },
            { "БАШКОРТОСТАН__ город __УФА", "улица __", "дом, корп., кв. __", "учёба" } },
        { "Откуда прибыл: обл. __ТВЕРСКАЯ__ город __РЖЕВ__ улица __ПР-Т ЛЕНИНА__ дом __7/2__",
            { "ТВЕРСКАЯ", "РЖЕВ", "ПР-Т ЛЕНИНА", "7/2" }, { "Откуда прибыл: обл. __" } },
        // The city's bare name is no address where it is met again: a birthplace.
        { "6. Место рождения: __Стерлитамак__\n7. Новый адрес: город __СТЕРЛИТАМАК__ улица __КОММУНИСТИЧЕСКАЯ__ "
          "дом __12__",
            { "СТЕРЛИТАМАК", "КОММУНИСТИЧЕСКАЯ", "12" }, { "Стерлитамак" } },
    });
}

// A form's labels with dotted leaders before their values («Индекс ........
// 443110», «Город………г. Самара», «Город . . . г. Самара», after a colon too),
// and the same as a table of two columns; a
// leader before a sum or a page is no address's.
TEST(AddressFieldClasses, DottedLeadersAndTwoColumnTables)
{
    expect_fields({
        { "Адрес регистрации:\n  Почтовый индекс ........ 443110\n  Субъект РФ ............. Самарская область\n"
          "  Населенный пункт ....... г. Самара\n  Улица .................. ул. Ново-Садовая\n"
          "  Дом / корпус / строение  д. 106Б, корп. 2\n  Квартира ............... 88\nПодпись",
            { "443110", "Самарская область", "г. Самара", "ул. Ново-Садовая", "д. 106Б, корп. 2", "88" },
            { "Почтовый индекс", "Субъект РФ", "Населенный пункт", "Дом / корпус / строение", "Квартира", "Подпись" } },
        { "Индекс………………443110\nРегион……………Самарская область\nГород………………г. Самара\nДом…………………106Б\nКвартира…………88",
            { "443110", "Самарская область", "г. Самара", "106Б", "88" }, { "Индекс", "Регион", "Город", "Квартира" } },
        // A leader after the colon, one of spaced dots, and several fields on a line.
        { "Адрес регистрации:\nИндекс: ........ 443110\nГород . . . . . . г. Самара\n"
          "Улица ..... ул. Ново-Садовая   Дом ........ 106Б   Квартира ...... 88",
            { "443110", "г. Самара", "ул. Ново-Садовая", "106Б", "88" }, { "Индекс:", "Город", "Дом", "Квартира" } },
        { "| Индекс                  | 443110            |\n| Регион                  | Самарская область |\n"
          "| Город                   | г. Самара         |\n| Улица                   | ул. Ново-Садовая  |\n"
          "| Дом / корпус / строение | д. 106Б, корп. 2  |\n| Квартира                | 88                |",
            { "443110", "Самарская область", "г. Самара", "ул. Ново-Садовая", "д. 106Б, корп. 2", "88" },
            { "Индекс", "Регион", "Дом / корпус / строение", "Квартира" } },
    });
    expect_fields({
        { "Итого ........ 443110 руб.\nПункт 5 ........ стр. 12\nСодержание ........ 3", {},
            { "443110", "стр. 12", "3" } },
    });
}
