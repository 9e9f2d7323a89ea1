/*
 * Turns deadlines and a given day into reminders, their Russian wording and the start-up summary.
 * The choices rest on the days left: negative is overdue, zero is today. due_reminders only reads
 * the notified steps, so a step that the caller does not record is returned again on the next
 * call.
 */
#include "deadlines/reminders.h"

#include "util/russian.h"

#include <algorithm>
#include <cstdlib>

namespace verdolina::deadlines {

QString days_word(qint64 n)
{
    return util::agree(n, QStringLiteral("день"), QStringLiteral("дня"), QStringLiteral("дней"));
}

QString calendar_days(qint64 n)
{
    return util::counted(
        n, QStringLiteral("календарный день"), QStringLiteral("календарных дня"), QStringLiteral("календарных дней"));
}

std::vector<Reminder> due_reminders(const std::vector<Deadline>& deadlines, const QDate& today,
    const std::vector<int>& offsets, const std::map<QString, QSet<int>>& sent)
{
    std::vector<int> steps;
    // Negative and repeated steps are dropped: 7, 3, 3, -1, 0 becomes 0, 3, 7 after sorting.
    for (int s : offsets)
        if (s >= 0 && std::find(steps.begin(), steps.end(), s) == steps.end())
            steps.push_back(s);
    std::sort(steps.begin(), steps.end());
    std::vector<Reminder> out;
    for (const Deadline& d : deadlines) {
        if (d.done)
            continue;
        const qint64 left = d.days_left(today);
        // A right is reminded of before its day only: from then on it waits
        // for the lawyer, it does not run out.
        if (left < 0 || (d.opens_right && left == 0))
            continue;
        // The steps ascend, so the first match is the smallest one that covers the days left. With
        // 0, 1, 3, 7, five days left reach step 7 and ten reach none. A day without a check
        // therefore loses no reminder while the step still applies.
        const auto reached = std::find_if(steps.begin(), steps.end(), [left](int s) { return s >= left; });
        if (reached == steps.end())
            continue;
        const auto it = sent.find(d.key);
        // Only the reached step counts: after step 7 was notified, two days left reach step 3 and
        // remind again.
        if (it != sent.end() && it->second.contains(*reached))
            continue;
        out.push_back(Reminder { d, *reached, left });
    }
    return out;
}

QString reminder_text(const Deadline& d, const QDate& today)
{
    const qint64 left = d.days_left(today);
    QString phrase;
    // From its day on, a right is worded as available since that date, never as overdue.
    if (d.opens_right)
        phrase = left > 0 ? QStringLiteral("наступает через ") + QString::number(left) + u' ' + days_word(left)
                          : QStringLiteral("можно с ") + ru_date(d.due);
    else if (left < 0)
        phrase = QStringLiteral("просрочен на ") + QString::number(-left) + u' ' + days_word(-left);
    else if (left == 0)
        phrase = QStringLiteral("истекает сегодня");
    else
        phrase = QStringLiteral("истекает через ") + QString::number(left) + u' ' + days_word(left);
    return d.title + QStringLiteral(" (") + ru_date(d.due) + QStringLiteral(") — ") + phrase
        + QStringLiteral(". Дело «") + d.case_title + QStringLiteral("».");
}

std::pair<std::vector<Deadline>, std::vector<Deadline>> startup_summary(
    const std::vector<Deadline>& deadlines, const QDate& today)
{
    // Deadlines still ahead go into neither list.
    std::pair<std::vector<Deadline>, std::vector<Deadline>> out;
    for (const Deadline& d : deadlines) {
        if (d.done || d.opens_right)
            continue;
        const qint64 left = d.days_left(today);
        if (left < 0)
            out.first.push_back(d);
        else if (left == 0)
            out.second.push_back(d);
    }
    return out;
}

QString summary_text(std::size_t overdue, std::size_t today_items)
{
    QStringList parts;
    // Today's count is put first, although the overdue count is the first argument.
    if (today_items)
        parts << QStringLiteral("сегодня истекает: ") + QString::number(today_items);
    if (overdue)
        parts << QStringLiteral("просрочено: ") + QString::number(overdue);
    if (parts.isEmpty())
        return {};
    return QStringLiteral("Процессуальные сроки — ") + parts.join(QStringLiteral(", ")) + u'.';
}

} // namespace verdolina::deadlines
