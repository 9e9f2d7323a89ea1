// Years of birth of several persons listed before one plural phrase, each a
// birth date, the words around them in clear; a list of years of anything
// else, and one year before a plural phrase, stay in clear.
#include "anon/anonymizer.h"
#include "anon/detectors.h"
#include "anon_fixture.h"
#include "anon_rows.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

using namespace verdolina;
using namespace verdolina::anon;

namespace {

struct Years {
    const char* text;
    std::vector<const char*> years; // each masked as a birth date, in order
    std::vector<const char*> clear; // not masked as one
};

void expect_years(const std::vector<Years>& rows)
{
    for (const Years& row : rows) {
        const QString text = QString::fromUtf8(row.text);
        const AnonResult r = verdolina::testing::analyse(text, true).result;
        const auto birth_at = [&](qsizetype at, qsizetype size) {
            return std::any_of(r.replacements.begin(), r.replacements.end(), [&](const Replacement& x) {
                return x.category == BIRTHDATE && x.start < at + size && at < x.end;
            });
        };
        qsizetype from = 0;
        for (const char* y : row.years) {
            const QString year = QString::fromUtf8(y);
            const qsizetype at = text.indexOf(year, from);
            ASSERT_GE(at, 0) << y;
            from = at + year.size();
            EXPECT_TRUE(birth_at(at, year.size())) << "expected a birth year «" << y << "»\n  out: "
                                                   << r.text.toStdString();
        }
        for (const char* w : row.clear) {
            const QString word = QString::fromUtf8(w);
            const qsizetype at = text.indexOf(word);
            ASSERT_GE(at, 0) << w;
            EXPECT_FALSE(birth_at(at, word.size())) << "masked: «" << w << "»\n  out: " << r.text.toStdString();
        }
    }
}

} // namespace

TEST(BirthYearClasses, ListsBeforeAPluralPhrase)
{
    expect_years({
        { "Обвиняемый имеет двоих малолетних детей 2016 и 2019 годов рождения, положительно характеризуется.",
            { "2016", "2019" }, { "двоих малолетних детей", "годов рождения, положительно" } },
        { "на иждивении трое детей 2010, 2014 и 2019 гг. рождения", { "2010", "2014", "2019" },
            { "на иждивении трое детей", "гг. рождения" } },
        { "сыновья 2012 и 2015 г.р. проживают с матерью", { "2012", "2015" }, { "проживают с матерью" } },
        { "дочери 2008, 2011 гг. р., обучаются в школе", { "2008", "2011" }, { "обучаются в школе" } },
    });
    expect_years({
        // Years of other things, and one year alone.
        { "в 2016 и 2019 годах договор продлевался; отчёты 2020, 2021 гг. приложены", {},
            { "2016", "2019", "2020", "2021" } },
        { "списки 1990-х годов рождения не содержат", {}, { "1990" } },
        { "автомобили 2016 и 2019 годов выпуска", {}, { "2016", "2019" } },
    });
}

// A year alone in a table's cell under a heading of birth dates is the
// year of birth, its «г.» with it, beside full dates of the same column; a
// year in another column, a year with more after it and a sum stay.
TEST(BirthYearClasses, YearsAloneUnderABirthHeading)
{
    expect_years({
        { "| № | Ф.И.О. | Дата (год) рожд. | Родство |\n|---|---|---|---|\n| 1 | Шелестова Анна Ильинична | 03.04.1961 | "
          "мать |\n| 2 | Шелестов Корней Ильич | 1959 | отец |\n| 3 | Шелестова Вера Корнеевна | 2011 г. | дочь |",
            { "03.04.1961", "1959", "2011" }, { "мать", "отец", "дочь" } },
        { "ФИО\tГод рождения\tСтаж\nКрутояров Е.В.\t1984\t2005\nДомова Б.Б.\t1990\t2012",
            { "1984", "1990" }, { "2005", "2012" } },
    });
    expect_years({
        { "| Год рождения | Примечание |\n| 1984–1990 | данные уточняются |\n| 2001, 2003 | сведения архива |", {},
            { "1984", "2001" } },
        { "| Свидетельство о рождении | Сумма |\n| I-ИК № 123456 | 2024 |", {}, { "2024" } },
    });
}

// A year or a date before the words of birth cut shorter, after a name and
// a colon, and a date in words with its «года»: each hidden, the words
// after it in clear; a date of a paper or an event stays.
TEST(BirthYearClasses, WordsOfBirthCutShortAndAfterAColon)
{
    verdolina::testing::expect_rows({
        { "Собственник Поляков Г.О.: 1975 г.р., ИНН не присвоен", { "1975" }, { "г.р., ИНН не присвоен" } },
        { "свидетель Лебедев Андрей Викторович, 1979 г.р, ранее не судим", { "1979" }, { "ранее не судим" } },
        { "| Гасанов Эмиль Эльдарович | 1988 г.р | брат |", { "1988" }, { "брат" } },
        { "Кузнецовой Марины Олеговны, 08.10.1966 г/р, проживающей там же", { "08.10.1966" },
            { "проживающей там же" } },
        { "Иванов Сергей Петрович, 1979 года рожд., в браке не состоит", { "1979" }, { "в браке не состоит" } },
        { "Заявитель: Сотникова Маргарита Леонидовна,\n21 мая 1969 года рождения, уроженка г. Новочеркасска",
            { "21 мая 1969 года" }, { "рождения, уроженка" } },
        { "допросила свидетеля Мельникову Дарью Олеговну, 14 сентября 1991 года\nрождения, место рождения",
            { "14 сентября 1991 года" }, { "место рождения" } },
    });
    verdolina::testing::expect_rows({
        { "Договор заключён 21 мая 2019 года. Решение от 08.10.2016 г. вступило в силу.", {},
            { "21 мая 2019 года", "08.10.2016" } },
        { "Директор: Поляков Г.О.: 2019 г. отчёт сдан", {}, { "2019" } },
        { "нотариусом Шайхутдиновой Г.Р. 19.02.2026, реестр. № 16/47", {}, { "19.02.2026" } },
    });
}

// «Д.Р.» and «Г.Р.» in capitals label a birth date after a patronymic, a
// comma, initials or a cell's bar, and are a person's initials after a
// surname; «родился в 1979 году» after a name with its patronymic or
// initials gives the year, and a year things are born in stays.
TEST(BirthYearClasses, CapitalLabelsAndTheVerbOfBirth)
{
    verdolina::testing::expect_rows({
        { "ИВАНОВ ИВАН ИВАНОВИЧ, Д.Р. 12.03.1980, ПРОЖИВАЮЩИЙ", { "12.03.1980" }, { "ПРОЖИВАЮЩИЙ" } },
        { "ФИО: ПЕТРОВА АННА СЕРГЕЕВНА Д.Р.: 05.06.1990 ТЕЛ.", { "05.06.1990" }, { "ТЕЛ" } },
        { "| ИВАНОВ ИВАН ИВАНОВИЧ | Д.Р. 12.03.1980 | ПАСПОРТ |", { "12.03.1980" }, { "ПАСПОРТ" } },
        { "ИВАНОВ ИВАН ИВАНОВИЧ, Г.Р. 1980, ПРОЖИВАЮЩИЙ", { "1980" }, { "ПРОЖИВАЮЩИЙ" } },
        { "Петров Олег Иванович родился в 1979 году в г. Туле.", { "1979" }, { "году в г." } },
        { "Петрова А.С., родилась в 1985 году, замужем.", { "1985" }, { "году, замужем" } },
        { "ПЕТРОВ О.И. РОДИЛСЯ В 1979 ГОДУ В Г. ТУЛЕ.", { "1979" }, { "ГОДУ" } },
    }, false);
    verdolina::testing::expect_rows({
        { "судья Исаева Д.Р. 12.03.2024 вынесла решение", {}, { "12.03.2024 вынесла" } },
        { "СУДЬЯ ИСАЕВА Д.Р. 12.03.2024 ВЫНЕСЛА РЕШЕНИЕ", {}, { "12.03.2024 ВЫНЕСЛА" } },
        { "ДОВЕРЕННОСТЬ ОТ ХАБИБУЛЛИНА Д.Р. 01.02.2025 № 5", {}, { "01.02.2025" } },
        { "НОТАРИУСОМ ШАЙХУТДИНОВОЙ Г.Р. 19.02.2026, РЕЕСТР", {}, { "19.02.2026" } },
        { "Проект родился в 2019 году; идея родилась в 2018 году.", {}, { "2019", "2018" } },
    }, false);
}

// «г.р» before a dash, «г.рожд.», «г/р» before a year, a date with slashes,
// a register's row at the text's very start and «родился в 1965 году» after
// a surname with its initials before it: each value hidden, the words after
// it in clear. A date before «г.» and a verb, or before a comma and a verb
// in the past, is an event's, a date under a heading of another date a
// register's, and a thing is born in a year too.
TEST(BirthYearClasses, ShortMarksRowsAtTheStartAndInitialsFirst)
{
    verdolina::testing::expect_rows({
        { "| СОКОЛОВ АНДРЕЙ ПАВЛОВИЧ | 21.07.1959 | собственник |", { "21.07.1959" }, { "собственник" } },
        { "Лебедев Никита Игоревич, 10.12.1963 г.р — истец по делу.", { "10.12.1963" }, { "г.р — истец по делу" } },
        { "3. Соколова Анна Павловна, 21.07.1959 г.р — дочь", { "21.07.1959" }, { "г.р — дочь" } },
        { "— Иванов Иван Иванович, 12.03.1985, пол мужской", { "12.03.1985" }, { "пол мужской" } },
        { "— Иванова Ирина Ивановна, 12.03.1985; была судима", { "12.03.1985" }, { "была судима" } },
        { "Петров П.Л., 16.07.1996 г.рожд. — истец по делу.", { "16.07.1996" }, { "г.рожд. — истец по делу" } },
        { "Новикова Мария Александровна (10.01.2000 г.рожд.), именуемая в дальнейшем «Заёмщик»", { "10.01.2000" },
            { "г.рожд.), именуемая в дальнейшем" } },
        { "Лебедев Никита Игоревич, г/р 1956, место рождения неизвестно", { "1956" },
            { "г/р", "место рождения неизвестно" } },
        { "Лебедева Никиты Игоревича, 12/03/1985 г.р., проживающего там же", { "12/03/1985" },
            { "г.р., проживающего там же" } },
        { "Т.Л. Петров, родился в 1965 году в г. Омске.", { "1965" }, { "году в г." } },
        { "И. А. Волкова родилась в 2008 г. в г. Омске.", { "2008" }, { "г. в г." } },
    }, false);
    verdolina::testing::expect_rows({
        { "КУЗНЕЦОВ ДМИТРИЙ ОЛЕГОВИЧ, Г/Р 1975, ПРОЖИВАЕТ", { "1975" }, { "Г/Р", "ПРОЖИВАЕТ" } },
        { "Т. Л. ПЕТРОВА РОДИЛАСЬ В 1965 ГОДУ В Г. ОМСКЕ.", { "1965" }, { "ГОДУ В Г." } },
    }, false);
    verdolina::testing::expect_rows({
        { "Новикова Мария Александровна, 20 января 2015 г. получила уведомление", {},
            { "20 января 2015 г. получила уведомление" } },
        { "Кузнецов Дмитрий Олегович, 16.02.2015 г. обратился в суд", {}, { "16.02.2015 г. обратился в суд" } },
        { "Иванов Иван Иванович, 12.03.2024, подал иск о взыскании", {}, { "12.03.2024, подал иск" } },
        { "ИВАНОВ ИВАН ИВАНОВИЧ, 12.03.2024, ОБРАТИЛСЯ В СУД", {}, { "12.03.2024, ОБРАТИЛСЯ" } },
        { "| ФИО | Дата регистрации | Основание |\n| Иванов Иван Иванович | 12.03.2015 | договор найма |", {},
            { "12.03.2015", "договор найма" } },
        { "| ФИО | Дата рождения | Дата регистрации | Дата снятия с учёта |\n| Смирнов Алексей Викторович | 27.07.1955 | "
          "12.04.2018 | 9 ноября 2025 г. |",
            { "27.07.1955" }, { "12.04.2018", "9 ноября 2025 г." } },
        { "ФИО\tДата выдачи\tПримечание\nИванов Иван Иванович\t12.03.2015\tнет", {}, { "12.03.2015" } },
        { "Компания «Т.Л. Проект» родилась в 2019 году как стартап", {},
            { "2019 году как стартап" } },
        { "в 2019 г.р — не указан; отчёт за 2023 г. — сдан", {}, { "2019", "2023" } },
        { "встреча назначена на 07.01.2024 г. Рождество отмечали вместе", {}, { "07.01.2024" } },
    }, false);
}

// A day with its ending, a month cut short and a form's underscores around
// the date: each date hidden, the words after it in clear; an event's date
// written so stays.
TEST(BirthYearClasses, DaysWithEndingsMonthsCutShortAndUnderscores)
{
    verdolina::testing::expect_rows({
        { "Иванов Иван Иванович, 12 мар. 1985 г.р., проживает с матерью", { "12 мар. 1985" },
            { "г.р., проживает с матерью" } },
        { "— Петрова Ольга Игоревна, 12 окт. 1985 г.; проживает с матерью", { "12 окт. 1985" },
            { "проживает с матерью" } },
        { "Иванов Иван Иванович, д.р. 12 сент. 1985, проживает с матерью", { "12 сент. 1985" },
            { "проживает с матерью" } },
        { "Иванов Иван Иванович, 12-го марта 1985 года рождения, проживает с матерью", { "12-го марта 1985" },
            { "рождения, проживает с матерью" } },
        { "Дата рождения: ___12.03.1985___ Место рождения: ____", { "12.03.1985" }, { "___ Место рождения" } },
    }, false);
    verdolina::testing::expect_rows({
        { "Договор от 12 мар. 2020 г. подписан; Иванов Иван Иванович, 12-го марта 2024 года подал иск", {},
            { "12 мар. 2020 г. подписан", "12-го марта 2024 года подал иск" } },
        { "Дата рождения: ___________ Место рождения: г. Тула, 2019 г.", {}, { "2019" } },
    }, false);
}
