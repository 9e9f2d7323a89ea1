// Reminder steps, reminder texts and the start-up summary.
#include "deadlines/reminders.h"

#include <gtest/gtest.h>

using namespace verdolina::deadlines;

namespace {

// A fixed day instead of the clock keeps every expected count and printed date below exact.
const QDate TODAY(2025, 3, 10);

// The due date is counted from TODAY, so a negative `days` gives a deadline already missed. The
// default key "k" is the one the maps of already sent steps use below.
Deadline due_in(int days, const char* key = "k", bool done = false)
{
    Deadline d;
    d.key = QString::fromLatin1(key);
    d.title = QStringLiteral("Ответ на претензию");
    d.due = TODAY.addDays(days);
    d.case_title = QStringLiteral("Поставка");
    d.done = done;
    return d;
}

// Keeps the order of the list, so comparing the result also checks the order in which reminders
// come out.
std::vector<int> steps_of(const std::vector<Reminder>& list)
{
    std::vector<int> out;
    for (const Reminder& r : list)
        out.push_back(r.step);
    return out;
}

} // namespace

TEST(DaysWord, AgreesWithTheNumber)
{
    // 11 to 14 take "дней" whatever their last digit, also after a hundred: 111 and 112 against
    // 101 and 104. Negative counts go by their magnitude, so -1 reads like 1.
    const std::pair<qint64, const char*> cases[] = { { 0, "дней" }, { 1, "день" }, { 2, "дня" }, { 5, "дней" },
        { 11, "дней" }, { 12, "дней" }, { 14, "дней" }, { 21, "день" }, { 22, "дня" }, { 25, "дней" }, { 101, "день" },
        { 111, "дней" }, { 112, "дней" }, { 104, "дня" }, { -1, "день" }, { -3, "дня" } };
    for (const auto& [n, word] : cases)
        EXPECT_EQ(days_word(n), QString::fromUtf8(word)) << n;
}

TEST(DueReminders, TheSmallestReachedStepOnce)
{
    const std::vector<int> steps = { 7, 3, 1, 0 };
    // A step is reached when the days left are no more than it. With 2 days left, 7 and 3 are both
    // reached and 3 wins; with 10 none is. A missed deadline (-1) gives no reminder.
    const std::pair<int, std::vector<int>> cases[] = { { 10, {} }, { 7, { 7 } }, { 5, { 7 } }, { 2, { 3 } },
        { 1, { 1 } }, { 0, { 0 } }, { -1, {} } };
    for (const auto& [left, want] : cases)
        EXPECT_EQ(steps_of(due_reminders({ due_in(left) }, TODAY, steps, {})), want) << left;
    EXPECT_TRUE(due_reminders({ due_in(0, "k", true) }, TODAY, steps, {}).empty());
    // The last argument maps a deadline's key to the steps already sent. Step 3 is on record, so
    // nothing comes out, and there is no falling back to the larger step 7.
    EXPECT_TRUE(due_reminders({ due_in(2) }, TODAY, steps, { { QStringLiteral("k"), { 3 } } }).empty());
    // An earlier step on record does not silence a smaller one reached since.
    EXPECT_EQ(steps_of(due_reminders({ due_in(2) }, TODAY, steps, { { QStringLiteral("k"), { 7 } } })),
        std::vector<int> { 3 });
    // Steps sent for another key have no effect on this deadline.
    EXPECT_EQ(steps_of(due_reminders({ due_in(2) }, TODAY, steps, { { QStringLiteral("other"), { 3 } } })),
        std::vector<int> { 3 });
    // Steps 7 and 3: on the due day step 3 is the smallest reached.
    EXPECT_EQ(steps_of(due_reminders({ due_in(0) }, TODAY, { 7, 3 }, {})), std::vector<int> { 3 });
    EXPECT_TRUE(due_reminders({ due_in(0) }, TODAY, { 7, 3 }, { { QStringLiteral("k"), { 3 } } }).empty());
    // Negative steps dropped, duplicates merged; no steps, no reminders.
    EXPECT_EQ(steps_of(due_reminders({ due_in(5), due_in(2) }, TODAY, { 7, 3, -1, 3 }, {})),
        (std::vector<int> { 7, 3 }));
    EXPECT_TRUE(due_reminders({ due_in(0) }, TODAY, {}, {}).empty());
}

TEST(ReminderText, Phrases)
{
    EXPECT_EQ(reminder_text(due_in(4), TODAY),
        QStringLiteral("Ответ на претензию (14.03.2025) — истекает через 4 дня. Дело «Поставка»."));
    // The number and its word must agree here as well: 21 takes "день", while 11 below takes
    // "дней".
    EXPECT_TRUE(reminder_text(due_in(-21), TODAY).contains(QStringLiteral("— просрочен на 21 день.")));
    EXPECT_TRUE(reminder_text(due_in(-1), TODAY).contains(QStringLiteral("— просрочен на 1 день.")));
    EXPECT_TRUE(reminder_text(due_in(0), TODAY).contains(QStringLiteral("— истекает сегодня.")));
    EXPECT_TRUE(reminder_text(due_in(11), TODAY).contains(QStringLiteral("через 11 дней")));
    // An empty case title leaves the quotes in place with nothing between them.
    Deadline untitled = due_in(3);
    untitled.case_title.clear();
    EXPECT_TRUE(reminder_text(untitled, TODAY).endsWith(QStringLiteral("Дело «».")));
}

TEST(RightToSue, RemindedBeforeItsDayAndNeverCountedAsOverdue)
{
    Deadline right = due_in(2, "r");
    right.title = QStringLiteral("Право обратиться в суд");
    right.opens_right = true;
    EXPECT_EQ(reminder_text(right, TODAY),
        QStringLiteral("Право обратиться в суд (12.03.2025) — наступает через 2 дня. Дело «Поставка»."));
    // Until its day comes, such an entry follows the same step rule as a deadline: 2 days left
    // give step 3.
    EXPECT_EQ(steps_of(due_reminders({ right }, TODAY, { 7, 3, 1, 0 }, {})), std::vector<int> { 3 });
    // Day 0 is the edge: an ordinary deadline would still give step 0 and stand in today's list,
    // while a right that has opened gives neither.
    for (int days : { 0, -1, -614 }) {
        right.due = TODAY.addDays(days);
        EXPECT_TRUE(due_reminders({ right }, TODAY, { 7, 3, 1, 0 }, {}).empty()) << days;
        const auto [overdue, today] = startup_summary({ right }, TODAY);
        EXPECT_TRUE(overdue.empty() && today.empty()) << days;
        EXPECT_TRUE(
            reminder_text(right, TODAY).contains(QStringLiteral("— можно с ") + right.due.toString("dd.MM.yyyy")));
    }
}

TEST(StartupSummary, OverdueAndTodayNotDone)
{
    // One deadline for each outcome: "a" is due today, "b" is overdue, "c" is due tomorrow and
    // belongs to neither list, "d" is overdue but done and so left out.
    const auto [overdue, today]
        = startup_summary({ due_in(0, "a"), due_in(-1, "b"), due_in(1, "c"), due_in(-5, "d", true) }, TODAY);
    ASSERT_EQ(overdue.size(), 1u);
    EXPECT_EQ(overdue[0].key, QStringLiteral("b"));
    ASSERT_EQ(today.size(), 1u);
    EXPECT_EQ(today[0].key, QStringLiteral("a"));
    // The overdue count is the first argument, yet the text names today's count first. A zero
    // count drops its part, and two zeros give an empty text.
    EXPECT_EQ(summary_text(1, 2), QStringLiteral("Процессуальные сроки — сегодня истекает: 2, просрочено: 1."));
    EXPECT_EQ(summary_text(3, 0), QStringLiteral("Процессуальные сроки — просрочено: 3."));
    EXPECT_EQ(summary_text(0, 1), QStringLiteral("Процессуальные сроки — сегодня истекает: 1."));
    EXPECT_EQ(summary_text(0, 0), QString());
}
