#pragma once
// The deadline notifier: at start a tray summary of overdue and today's
// deadlines and of the lawyer's own tasks, every 30 minutes a tray
// reminder per deadline or task that reached a step of "remind_days" not
// yet notified (each step once, remembered in deadline_mark), and the text
// and kind of the window's deadline banner.
//
// A check that cannot read the deadlines or the tasks logs it, keeps the
// last banner, marks nothing and is tried again at the next check.
#include "deadlines/reminders.h"
#include "ui/timer.h"

#include <QDate>
#include <QObject>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace verdolina::ui {

class AppContext;
class Tray;

// One line of a task reminder.
QString task_text(const deadlines::Deadline& d, const QDate& today);

class DeadlineNotifier : public QObject {
    Q_OBJECT
public:
    static constexpr int CHECK_INTERVAL_MS = 1800000;

    DeadlineNotifier(AppContext& ctx, Tray& tray, QObject* parent = nullptr, TimerFactory timers = qt_timer,
        std::function<QDate()> today = [] { return QDate::currentDate(); });

    void start();
    void stop();
    std::vector<deadlines::Reminder> check(bool startup = false);
    std::vector<deadlines::Reminder> _check_deadlines(bool startup = false);
    std::vector<deadlines::Reminder> check_tasks(bool startup = false);
    // With no list the deadlines are collected; when that fails the last
    // banner stays and is returned.
    std::pair<QString, QString> refresh_summary(const std::optional<std::vector<deadlines::Deadline>>& items
        = std::nullopt);
    // None when the list could not be read.
    std::optional<std::vector<deadlines::Deadline>> _items();
    std::optional<std::vector<deadlines::Deadline>> _task_items();
    void _data_changed(const QString& what);
    bool running() const;

    AppContext& ctx;
    Tray& tray;
    std::function<QDate()> today_fn;
    std::pair<QString, QString> last_summary { QString(), QStringLiteral("info") };

signals:
    void summary_changed(const QString& text, const QString& kind);

private:
    Timer* timer_;
};

} // namespace verdolina::ui
