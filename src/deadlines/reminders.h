#pragma once
// Which reminders are due now, their texts, and the start-up summary of
// overdue deadlines and those expiring today. Pure functions: the caller
// passes today, the steps of the settings and the notified steps of
// sent_map, and records what it showed with mark_notified.
#include "deadlines/rules.h"

#include <QSet>
#include <map>

namespace verdolina::deadlines {

struct Reminder {
    Deadline deadline;
    int step;
    qint64 days_left;
};

inline const std::vector<int> DEFAULT_REMIND_DAYS = { 7, 3, 1, 0 };

// "день", "дня" or "дней" for n.
QString days_word(qint64 n);
// "n календарный день", "n календарных дня" or "n календарных дней".
QString calendar_days(qint64 n);

// Per deadline not done and not overdue (a right: before its day): the
// smallest step at or above its days left, unless that step was already
// notified for its key.
std::vector<Reminder> due_reminders(const std::vector<Deadline>& deadlines, const QDate& today,
    const std::vector<int>& offsets, const std::map<QString, QSet<int>>& sent);

QString reminder_text(const Deadline& d, const QDate& today);

// (overdue, expiring today), not-done deadlines in input order; a right
// neither runs out nor expires.
std::pair<std::vector<Deadline>, std::vector<Deadline>> startup_summary(
    const std::vector<Deadline>& deadlines, const QDate& today);

// "Процессуальные сроки — сегодня истекает: N, просрочено: M." or empty.
QString summary_text(std::size_t overdue, std::size_t today_items);

} // namespace verdolina::deadlines
