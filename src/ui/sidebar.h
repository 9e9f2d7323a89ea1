#pragma once
// The background-task box at the bottom of the left panel: the task that
// reported progress or settled last, with its title, stage text and bar, and
// "Продолжить" while it waits for the user, «Войти…» when it stopped for
// want of a sign-in. Between tasks it shows the
// unfinished task with the highest id, or "Нет активных задач". It only
// reads tasks; it never starts, runs or changes one.
#include "tasks/queue.h"
#include "tasks/runner.h"
#include "ui/timer.h"
#include "util/json.h"

#include <QFrame>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;

namespace verdolina::ui {

// The box's view of the application context.
struct TaskBoxSource {
    // Shutdown has begun (AppContext.closed).
    std::function<bool()> closed;
    // The unfinished tasks, ascending ids (AppContext.active_tasks).
    std::function<std::vector<tasks::Task>()> active_tasks;
    // The shared queue's get: TaskNotFound when no row has the id.
    std::function<tasks::Task(std::int64_t task_id)> get_task;
    // The case title of a folder analysis (task_title of the register).
    std::function<QString(const util::Json& payload)> analysis_title;
    // The user text of an event's status (emit_progress_text of the
    // context): the wait texts, "Ошибка", "Отменено", else the label.
    std::function<QString(const tasks::ProgressEvent& ev)> progress_text;
};

class TaskWidget : public QFrame {
    Q_OBJECT
public:
    explicit TaskWidget(TaskBoxSource source, QWidget* parent = nullptr, TimerFactory timers = qt_timer);

    void on_progress(const tasks::ProgressEvent& ev);
    void on_task(const tasks::Task& task);
    void show_task(const tasks::Task& t);
    void refresh_idle();
    QString task_title(qint64 task_id) const;

    std::optional<qint64> task_id;
    QLabel* title;
    QLabel* stage;
    QProgressBar* bar;
    QPushButton* btn;
    Timer* hide_timer; // its expiry returns to the idle view; it never hides the box

signals:
    // «Войти…» of a task that stopped for want of a sign-in.
    void sign_in_requested();
    void continue_requested(qint64 task_id);

private:
    // progress_text, except that a wait after the service's own refusal
    // names that refusal instead of the network.
    QString status_text(const tasks::ProgressEvent& ev) const;
    void set_btn(const QString& status, std::optional<qint64> id);
    void on_btn();

    TaskBoxSource src_;
    // The task failed for want of a sign-in; the button then offers it.
    bool wants_sign_in(qint64 id) const;
    void set_sign_in_btn();
    bool btn_signs_in_ = false;
};

} // namespace verdolina::ui
