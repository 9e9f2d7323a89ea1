// Years of birth of several persons listed before one plural phrase, each a
// birth date, the words around them in clear; a list of years of anything
// else, and one year before a plural phrase, stay in clear.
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

struct Years {
    const char* text;
    std::vector<const char*> years; // each masked as a birth date, in order
    std::vector<const char*> clear; // not masked as one
};

void expect_years(const std::vector<Years>& rows)
{
    for (const Years& row : rows) {
        const QString text = QString::fromUtf8(row.text);
        const AnonResult r = analyse(text);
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
