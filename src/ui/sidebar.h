#pragma once
// The background-task box at the bottom of the left panel: the task that
// reported progress or settled last, with its title, stage text and bar, and
// "Продолжить" while it waits for the user. Between tasks it shows the
// unfinished task with the highest id, or "Нет активных задач". It only
// reads tasks; it never starts, runs or changes one.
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

// What the box reads of one task row.
struct TaskInfo {
    qint64 id = 0;
    QString kind;
    QString status;
    util::Json payload = util::Json::object();
};

// What the box reads of one progress event.
struct TaskProgress {
    qint64 task_id = 0; // 0 or less: work outside the task queue
    QString label;
    double percent = 0;
    QString status;
    QString message;
};

// The box's view of the application context.
struct TaskBoxSource {
    std::function<bool()> closed; // shutdown has begun
    std::function<std::vector<TaskInfo>()> active_tasks; // unfinished tasks, ascending ids
    std::function<std::optional<TaskInfo>(qint64)> get_task; // none when no row has the id
    std::function<QString(const util::Json& payload)> analysis_title; // the case title of a folder analysis
    // The user text of a status (the context's emit_progress_text): the wait
    // texts, "Ошибка", "Отменено", else `label`.
    std::function<QString(const QString& status, const QString& label)> progress_text;
};

class TaskWidget : public QFrame {
    Q_OBJECT
public:
    explicit TaskWidget(TaskBoxSource source, QWidget* parent = nullptr, TimerFactory timers = qt_timer);

    void on_progress(const TaskProgress& ev);
    void on_task(const TaskInfo& task);
    void show_task(const TaskInfo& t);
    void refresh_idle();
    QString task_title(qint64 task_id) const;

    std::optional<qint64> task_id;
    QLabel* title;
    QLabel* stage;
    QProgressBar* bar;
    QPushButton* btn;
    Timer* hide_timer; // its expiry returns to the idle view; it never hides the box

signals:
    void continue_requested(qint64 task_id);

private:
    void set_btn(const QString& status, std::optional<qint64> id);
    void on_btn();

    TaskBoxSource src_;
};

} // namespace verdolina::ui
