// Record tables (ids kept in the first cell, refills select row 0) and the
// display formatters.
#include "support/qt_app.h"
#include "ui/ui_test_util.h"
#include "ui/widgets.h"

#include <QHeaderView>
#include <QTableWidget>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>

using namespace verdolina::ui;

// The optional second argument of make_table is the index of the column that takes the spare
// width: with 1, columns 0 and 2 still fit their contents.
TEST(Table, ColumnsFitOrStretch)
{
    verdolina::testing::gui_app();
    std::unique_ptr<QTableWidget> fit(make_table({ "Дело", "Стадия", "Изменено" }));
    std::unique_ptr<QTableWidget> wide(make_table({ "Дело", "Стадия", "Изменено" }, 1));
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(fit->horizontalHeader()->sectionResizeMode(c), QHeaderView::ResizeToContents);
        EXPECT_EQ(wide->horizontalHeader()->sectionResizeMode(c),
            c == 1 ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
    }
    EXPECT_EQ(fit->rowCount(), 0);
    EXPECT_FALSE(fit->verticalHeader()->isVisible());
    EXPECT_EQ(fit->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(fit->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(fit->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_FALSE(fit->tabKeyNavigation());
    EXPECT_EQ(fit->verticalHeader()->defaultSectionSize(), 34);
}

TEST(Table, FillSelectsFirstRowAndKeepsIds)
{
    verdolina::testing::gui_app();
    std::unique_ptr<QTableWidget> t(make_table({ "Имя", "Дел", "Клиент" }));
    int selections = 0;
    QObject::connect(t->selectionModel(), &QItemSelectionModel::selectionChanged, [&] { ++selections; });

    // Ids run parallel to the rows, so row 0 gets 7 and row 1 gets 9. An invalid QVariant gives an
    // empty cell that still has an item, and true reads "True".
    fill_table(t.get(), { { "Иванов", 3, QVariant() }, { "Петров", 1.5, true } }, QVariantList { 7, 9 });
    EXPECT_EQ(t->rowCount(), 2);
    EXPECT_EQ(t->item(0, 1)->text(), "3");
    EXPECT_EQ(t->item(0, 2)->text(), "");
    EXPECT_EQ(t->item(1, 1)->text(), "1.5");
    EXPECT_EQ(t->item(1, 2)->text(), "True");
    EXPECT_EQ(t->currentRow(), 0);
    // A lower bound, because a fill may change the selection more than once; listeners must hear
    // of it at least once.
    EXPECT_GE(selections, 1);
    EXPECT_EQ(selected_id(t.get()), QVariant(7));
    t->selectRow(1);
    EXPECT_EQ(selected_id(t.get()), QVariant(9));

    // A refill starts over at row 0; without ids there is nothing to return.
    fill_table(t.get(), { { "Сидоров" }, { "Козлов" } });
    EXPECT_EQ(t->currentRow(), 0);
    EXPECT_FALSE(selected_id(t.get()).isValid());
    EXPECT_EQ(t->item(0, 1), nullptr); // a short row leaves cells without items

    fill_table(t.get(), {});
    EXPECT_EQ(t->rowCount(), 0);
    EXPECT_FALSE(selected_id(t.get()).isValid());
}

#ifndef _WIN32
// The zone is set through TZ, which Windows' local time does not follow.
TEST(Format, DateTimesInLocalTime)
{
    // UTC+3 without daylight saving, whatever the machine's own zone is.
    const char* old = std::getenv("TZ");
    // Copied, since the pointer from getenv may no longer hold the old value after setenv.
    const std::string saved = old ? old : "";
    // POSIX zone names invert the sign: Etc/GMT-3 is three hours ahead of UTC, so 22:30Z on 31
    // December becomes 01:30 on 1 January.
    setenv("TZ", "Etc/GMT-3", 1);
    tzset();
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        { "", "" },
        { "2024-03-05T07:08:09Z", "05.03.2024 10:08" },
        { "2024-03-05T07:08:09.123456+00:00", "05.03.2024 10:08" },
        { "2024-12-31T22:30:00Z", "01.01.2025 01:30" },
        { "2024-03-05 07:08:09", "2024-03-05 07:08:09" },
        { "2024-03-05", "2024-03-05" },
        { "2024-02-30T10:00:00", "2024-02-30T10:00:00" },
        { "вчера", "вчера" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(fmt_dt(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
    // An unset TZ differs from an empty one, so it is removed rather than set to "". The second
    // tzset makes the restored zone take effect for later tests in the process.
    if (old)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
    EXPECT_EQ(fmt_dt(QString()), "");
}
#endif

TEST(Format, Dates)
{
    // No zone shift here, unlike fmt_dt: at UTC+3 this moment is already 6 March, yet the date as
    // written is kept.
    EXPECT_EQ(fmt_date("2024-03-05T23:30:00Z"), "05.03.2024");
    EXPECT_EQ(fmt_date("2024-03-05"), "05.03.2024");
    EXPECT_EQ(fmt_date("05.03.2024"), "05.03.2024");
    EXPECT_EQ(fmt_date("2024-13-01"), "2024-13-01");
    EXPECT_EQ(fmt_date(""), "");
}

TEST(Format, Sizes)
{
    // The unit is picked before rounding, so 1048575 stays in КБ and prints 1024.0 instead of 1.0
    // МБ. ГБ is the largest unit, hence 3072.0 ГБ at the end. A missing size reads like zero.
    struct Case {
        std::optional<qint64> n;
        const char* out;
    } cases[] = {
        { std::nullopt, "0 Б" },
        { 0, "0 Б" },
        { 1023, "1023 Б" },
        { 1024, "1.0 КБ" },
        { 1280, "1.2 КБ" }, // 1.25: the exact half goes to the even digit
        { 1536, "1.5 КБ" },
        { 1048575, "1024.0 КБ" },
        { 1048576, "1.0 МБ" },
        { 1000000000, "953.7 МБ" },
        { 1099511627776, "1024.0 ГБ" },
        { 3 * 1099511627776, "3072.0 ГБ" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(fmt_size(c.n), QString::fromUtf8(c.out)) << c.n.value_or(-1);
}
