// Agreement of nouns with counts and of words with a name's gender.
#include "util/russian.h"

#include <gtest/gtest.h>
#include <limits>

using namespace verdolina::util;

// The count tests pass a number and three noun forms supplied by the caller, and check which form
// is chosen. The gender test derives a gender from a document's name and hands it to by_gender,
// which picks one of four words.
TEST(Russian, CountsTakeTheFormOfTheirLastDigitsExceptElevenToFourteen)
{
    // The last two digits are looked at before the last one: 111 and 112 take the third form,
    // while 101 and 21 take the first. A minus sign is written but does not affect the choice.
    const std::vector<std::pair<std::int64_t, const char*>> cases = {
        { 0, "0 актов" },
        { 1, "1 акт" },
        { 2, "2 акта" },
        { 4, "4 акта" },
        { 5, "5 актов" },
        { 11, "11 актов" },
        { 12, "12 актов" },
        { 14, "14 актов" },
        { 21, "21 акт" },
        { 22, "22 акта" },
        { 25, "25 актов" },
        { 101, "101 акт" },
        { 111, "111 актов" },
        { 112, "112 актов" },
        { 1'000'001, "1000001 акт" },
        { -1, "-1 акт" },
        { -12, "-12 актов" },
    };
    for (const auto& [n, expected] : cases)
        EXPECT_EQ(counted(n, "акт", "акта", "актов"), QString::fromUtf8(expected)) << n;
    // The forms are the caller's: after «из» one takes the genitive singular.
    EXPECT_EQ(agree(21, "файла", "файлов", "файлов"), "файла");
    EXPECT_EQ(agree(3, "файла", "файлов", "файлов"), "файлов");
    // The smallest value has no positive counterpart in 64 bits, so simply negating it would
    // overflow. It ends in 8, hence Many.
    EXPECT_EQ(count_form(std::numeric_limits<std::int64_t>::min()), CountForm::Many);
}

TEST(Russian, ANameAgreesByItsFirstWord)
{
    // An adjective in front already shows the gender by its ending. A soft sign does not settle
    // it: «Речь» is feminine and «Календарь» masculine. Opening quotes are passed over, and a name
    // without letters is masculine.
    const std::vector<std::pair<const char*, Gender>> cases = {
        { "Справка о вероятном исходе", Gender::Feminine },
        { "Рецензия на заключение эксперта", Gender::Feminine },
        { "Досудебная претензия", Gender::Feminine },
        { "Доверенность", Gender::Feminine },
        { "Речь защитника", Gender::Feminine },
        { "Прогноз позиции оппонента", Gender::Masculine },
        { "Проект решения суда", Gender::Masculine },
        { "Встречный иск", Gender::Masculine },
        { "Календарь сроков", Gender::Masculine },
        { "Заключение специалиста", Gender::Neuter },
        { "Исковое заявление", Gender::Neuter },
        { "Ходатайство о восстановлении срока", Gender::Neuter },
        { "Тезисы к заседанию", Gender::Plural },
        { "Письменные объяснения", Gender::Plural },
        { "Возражения на отзыв", Gender::Plural },
        { "«Справка» по делу", Gender::Feminine },
        { "", Gender::Masculine },
        { "12345", Gender::Masculine },
    };
    for (const auto& [name, g] : cases)
        EXPECT_EQ(gender_of(QString::fromUtf8(name)), g) << name;
    // The words stand in the order masculine, feminine, neuter, plural.
    EXPECT_EQ(by_gender(gender_of("Справка о вероятном исходе"), "выполнен", "выполнена", "выполнено", "выполнены"),
        "выполнена");
}
