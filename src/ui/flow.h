#pragma once
// The stop controller of long document tasks, on the GUI thread: it starts
// a folder analysis, follows every settled task of its kind and opens what
// each stop needs (recognition consent, the pre-send preview, the result
// window, an error box), records the user's answer through the runner and
// runs the task again. It keeps nothing that must survive a restart: a task
// left waiting is taken up again by continue_task.
//
// Windows are opened with open() and never run their own loop; the flow
// keeps one slot with the window it opened last. What a settled task calls
// for waits until the user is in no dialog (msg::after_dialogs). Every late
// callback (a background preview build, a window's answer) is bound to the
// flow and, through the slot, to the window: a closed window drops its
// results.
#include "tasks/folder_analysis.h"
#include "tasks/queue.h"

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <exception>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

Q_DECLARE_METATYPE(verdolina::tasks::AnalysisResult)

namespace verdolina::ui {

class AppContext;

inline const QString ORIGIN_SUMMARIZE = QStringLiteral("summarize");
inline const QString ORIGIN_CASE = QStringLiteral("case");
inline const QString EVENTS_QUESTION_HEAD = QStringLiteral("В папке дела найдено новых документов: ");
inline const QString EVENTS_QUESTION_TAIL
    = QStringLiteral(". Оформить их как события дела (дата берётся из документа или из даты файла)?");
// A refresh of a case whose folder gave no new text: nothing was sent.
inline const QString NOTHING_NEW_TEXT = QStringLiteral("Новых файлов нет: в нейромодуль ничего не отправлено.");

class AnalysisFlow : public QObject {
    Q_OBJECT
public:
    // The runner of "folder_analysis" must be registered on the core.
    AnalysisFlow(AppContext& ctx, QWidget* parent_widget);

    const QString KIND;
    const QString FAILED_TEXT;

    // A new analysis of `folder`; none for `case_id` makes a new case, kept
    // out of the case list until the user saves it. Returns the task id.
    std::int64_t start(const QString& folder, const std::optional<QStringList>& include = std::nullopt,
        std::optional<std::int64_t> case_id = std::nullopt, const std::optional<QString>& title = std::nullopt);
    // "Продолжить": reopens the window of a task waiting for the user, runs
    // a task waiting for the network or the usage limit again.
    void continue_task(std::int64_t task_id);
    virtual void cancel(std::int64_t task_id);
    virtual void on_settled(const tasks::Task& task);
    virtual void on_error(qint64 task_id, const std::exception_ptr& error);
    QDialog* show_result(const tasks::AnalysisResult& result, bool case_listed);
    // The error of a failed task: its reason, when it failed, and
    // «Повторить», which runs it again through retry.
    QDialog* show_failure(const tasks::Task& task);
    // Queues a failed task again at the step where it stopped and runs it.
    void retry(std::int64_t task_id);
    // FAILED_TEXT and the user text of the task's error code ("internal"
    // when it has none).
    QString failure_text(const tasks::Task& task) const;

    // The window that waits for the user, and for which parent.
    QWidget* parent_widget() const { return parent_; }
    void set_parent_widget(QWidget* parent);

    AppContext& ctx;
    tasks::FolderAnalysis* fa;
    // Tasks started here: origin kind and case id.
    std::map<std::int64_t, std::pair<QString, std::optional<std::int64_t>>> origin;
    QPointer<QDialog> dialog;
    std::optional<std::int64_t> dialog_task;
    bool show_results = true;
    std::set<std::int64_t> auto_events;
    std::set<std::int64_t> preparing;

    std::pair<QString, std::optional<std::int64_t>> _origin(const tasks::Task& task);
    void _set_dialog(QDialog* window, std::optional<std::int64_t> task_id);
    void _ask_consent(std::int64_t task_id);
    void _preview_ready(std::int64_t task_id, const std::vector<tasks::PreviewDocument>& docs);
    void _preview_failed(std::int64_t task_id, const std::exception_ptr& error);
    void _show_preview(std::int64_t task_id, const std::vector<tasks::PreviewDocument>& docs);
    virtual void _finished(const tasks::Task& task);
    // What a finished analysis shows once the user is in no dialog: the
    // question about the suggested events of a listed case, done and the
    // result window.
    void _conclude(std::int64_t task_id, const tasks::AnalysisResult& result, bool case_listed,
        std::optional<std::int64_t> case_id);
    // The task still waits for the user (a window deferred meanwhile may
    // have lost its reason).
    bool still_waiting(std::int64_t task_id) const;

signals:
    void done(qint64 task_id, const QVariant& result);
    void open_case(qint64 case_id, const QString& overview);
    void state_changed();

protected:
    AnalysisFlow(AppContext& ctx, QWidget* parent_widget, QString kind, QString failed_text);
    // Empties the slot when `window` finishes, even if a later one took it.
    void release_on_finish(QDialog* window);
    // The context's task_error; every flow gets every error.
    virtual void on_context_error(qint64 task_id, const std::exception_ptr& error) { on_error(task_id, error); }

private:
    QPointer<QWidget> parent_;
};

} // namespace verdolina::ui
