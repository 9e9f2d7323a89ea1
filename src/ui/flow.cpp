/*
 * Moves an analysis task from one stop to the next. start queues the task and hands it to the
 * context; each time the task settles, on_settled chooses by status and step: a consent window, a
 * preview built through ctx.call, the closing steps of _finished and _conclude, or an error box.
 * The answer to a consent or preview window leads back to the context, which runs or cancels the
 * task. The slot (dialog and dialog_task) and the set preparing keep a repeated signal from
 * opening or building the same thing twice.
 */
#include "ui/flow.h"

#include "ui/app_context.h"
#include "ui/dialogs/consent.h"
#include "ui/dialogs/preview.h"
#include "ui/dialogs/result.h"
#include "ui/dialogs/task_failure.h"
#include "ui/errors.h"
#include "ui/msg.h"
#include "ui/repo.h"

#include <QWidget>

namespace verdolina::ui {

namespace {

// Gives null both when the kind is not registered and when its runner is of another type; the
// constructor turns either case into an exception.
tasks::FolderAnalysis* runner_of(AppContext& ctx, const QString& kind)
{
    for (const auto& [k, r] : ctx.core->runners())
        if (k == kind)
            return dynamic_cast<tasks::FolderAnalysis*>(r);
    return nullptr;
}

// A missing key or a value that is not a string gives a null QString, so a malformed setting does
// not throw.
QString setting_text(const util::Json& s, const char* key)
{
    auto it = s.find(key);
    return it != s.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

} // namespace

AnalysisFlow::AnalysisFlow(AppContext& context, QWidget* parent_widget)
    : AnalysisFlow(
        context, parent_widget, tasks::folder_analysis::KIND, QStringLiteral("Обработка документов прервана. "))
{
}

// runner_of reads the member KIND, because the parameter kind has already been moved from. This
// holds only while KIND is declared before fa in the class, as members are initialised in
// declaration order.
AnalysisFlow::AnalysisFlow(AppContext& context, QWidget* parent_widget, QString kind, QString failed_text)
    : QObject(parent_widget)
    , KIND(std::move(kind))
    , FAILED_TEXT(std::move(failed_text))
    , ctx(context)
    , fa(runner_of(context, KIND))
    , parent_(parent_widget)
{
    if (!fa)
        throw std::logic_error("no runner registered for " + KIND.toStdString());
    // The context reports tasks of other kinds as well; on_settled filters them by KIND. With this
    // as the context object, the connections end together with the flow.
    connect(&ctx, &AppContext::task_settled, this, [this](const tasks::Task& t) { on_settled(t); });
    connect(&ctx, &AppContext::task_error, this,
        [this](qint64 id, const std::exception_ptr& e) { on_context_error(id, e); });
}

void AnalysisFlow::set_parent_widget(QWidget* parent)
{
    // The widget is also the QObject owner, so the flow's lifetime moves to the new parent along
    // with the windows opened from now on.
    setParent(parent);
    parent_ = parent;
}

std::int64_t AnalysisFlow::start(const QString& folder, const std::optional<QStringList>& include,
    std::optional<std::int64_t> case_id, const std::optional<QString>& title)
{
    const std::int64_t id = fa->start(folder, case_id, title, include);
    const tasks::Task t = fa->queue.get(id);
    // With no case_id given, the id of the case made for this task is read back from the stored
    // payload.
    const auto stored = t.payload.value("case_id", util::Json());
    const std::optional<std::int64_t> made
        = stored.is_number_integer() ? std::optional(stored.get<std::int64_t>()) : std::nullopt;
    if (!case_id) {
        if (made)
            repo::hide_case(ctx.db(), *made);
        origin[id] = { ORIGIN_SUMMARIZE, made };
    } else {
        origin[id] = { ORIGIN_CASE, case_id };
    }
    // Runs only after origin is filled: _origin looks there first and would otherwise decide from
    // the case's in_list flag.
    ctx.run_task(id);
    emit state_changed();
    return id;
}

void AnalysisFlow::continue_task(std::int64_t task_id)
{
    const tasks::Task t = fa->queue.get(task_id);
    // A waiting task is treated as if it had just settled, so the guards in on_settled also keep a
    // second "continue" from doubling its window. A task in a status not named here is left alone.
    if (t.status == tasks::TaskStatus::WAITING_INPUT)
        on_settled(t);
    else if (tasks::TaskStatus::RESUMABLE.contains(t.status) || t.status == tasks::TaskStatus::WAITING_QUOTA)
        ctx.run_task(task_id);
}

void AnalysisFlow::cancel(std::int64_t task_id)
{
    fa->cancel(task_id);
    emit state_changed();
}

void AnalysisFlow::on_settled(const tasks::Task& task)
{
    if (task.kind != KIND)
        return;
    emit state_changed();
    if (task.status == tasks::TaskStatus::WAITING_INPUT) {
        // The window for this task is already open. A window of another task does not match, and
        // the new one then waits its turn in after_dialogs.
        if (dialog && dialog_task == task.id)
            return;
        const QString step = task.step.value_or(QString());
        if (step == QLatin1String("consent")) {
            // The question waits for a dialog the user is in.
            msg::after_dialogs(this, task.id, [this, id = task.id] {
                // Checked again because time may have passed in the deferral: the task may have
                // been cancelled, or its window opened by an earlier call.
                if (!(dialog && dialog_task == id) && still_waiting(id))
                    _ask_consent(id);
            });
        } else if (step == QLatin1String("preview")) {
            // A build for this task is already under way; a second signal must not start another.
            // _preview_ready and _preview_failed take the id out again.
            if (preparing.count(task.id))
                return;
            preparing.insert(task.id);
            // The work gets copies of the runner pointer and the id, so it does not touch the
            // flow, which may be destroyed meanwhile. The callbacks reach the flow through the
            // QPointer, which is null by then.
            tasks::FolderAnalysis* runner = fa;
            const std::int64_t id = task.id;
            QPointer<AnalysisFlow> self(this);
            ctx.call([runner, id] { return runner->preview(id); },
                [self, id](std::vector<tasks::PreviewDocument> docs) {
                    if (self)
                        self->_preview_ready(id, docs);
                },
                [self, id](std::exception_ptr e) {
                    if (self)
                        self->_preview_failed(id, e);
                });
        }
        return;
    }
    // Other statuses, such as a wait for quota, need no window: state_changed above is all they
    // cause.
    if (task.status == tasks::TaskStatus::DONE) {
        _finished(task);
    } else if (task.status == tasks::TaskStatus::FAILED) {
        // A box the user is reading (such as the notice of the start) is
        // answered first: the failure came after it.
        msg::after_dialogs(this, task.id, [this, text = failure_text(task)] { msg::error(parent_, text); });
    }
}

void AnalysisFlow::on_error(qint64 task_id, const std::exception_ptr& error)
{
    emit state_changed();
    msg::after_dialogs(this, task_id, [this, text = error_text(error)] { msg::error(parent_, text); });
}

QString AnalysisFlow::failure_text(const tasks::Task& task) const
{
    // An empty code counts as a missing one.
    const QString code = task.error && !task.error->isEmpty() ? *task.error : QStringLiteral("internal");
    return FAILED_TEXT + error_text(code);
}

QDialog* AnalysisFlow::show_failure(const tasks::Task& task)
{
    // The open window of this task is returned whatever its type, so the caller does not
    // necessarily get a failure window.
    if (dialog && dialog_task == task.id)
        return dialog;
    const auto row = ctx.db().query_one("SELECT updated_at FROM task_queue WHERE id=?", { task.id });
    auto* window = new TaskFailureDialog(
        failure_text(task), row ? row->opt_text("updated_at").value_or(QString()) : QString(), parent_);
    const std::int64_t id = task.id;
    connect(window, &QDialog::accepted, this, [this, id] { retry(id); });
    release_on_finish(window);
    _set_dialog(window, task.id);
    window->open();
    return window;
}

void AnalysisFlow::retry(std::int64_t task_id)
{
    // Only a task that is still failed: one taken up meanwhile runs already.
    if (!fa->requeue(task_id))
        return;
    ctx.run_task(task_id);
    emit state_changed();
}

// Tasks started in this session are answered from origin. For others, such as those left from an
// earlier run, the payload and the case row decide: case_id 7 with in_list 1 gives ORIGIN_CASE and
// 7; with in_list 0 or null, or with the row gone, it gives ORIGIN_SUMMARIZE and 7.
std::pair<QString, std::optional<std::int64_t>> AnalysisFlow::_origin(const tasks::Task& task)
{
    if (auto it = origin.find(task.id); it != origin.end())
        return it->second;
    const auto stored = task.payload.value("case_id", util::Json());
    if (!stored.is_number_integer())
        return { ORIGIN_SUMMARIZE, std::nullopt };
    const std::int64_t case_id = stored.get<std::int64_t>();
    const auto row = repo::get_case(ctx.db(), case_id);
    const bool listed = row && row->contains("in_list") && !(*row)["in_list"].is_null() && (*row)["in_list"].to_int();
    return { listed ? ORIGIN_CASE : ORIGIN_SUMMARIZE, case_id };
}

void AnalysisFlow::_set_dialog(QDialog* window, std::optional<std::int64_t> task_id)
{
    dialog = window;
    dialog_task = task_id;
}

void AnalysisFlow::release_on_finish(QDialog* window)
{
    connect(window, &QDialog::finished, this, [this, window] {
        dialog = nullptr;
        dialog_task.reset();
        // Deletion is left to the event loop because the window is still emitting finished at this
        // point.
        window->deleteLater();
    });
}

void AnalysisFlow::_ask_consent(std::int64_t task_id)
{
    const ocr::OcrPlan plan = fa->consent_request(task_id);
    // Nothing in the plan needs an answer, so consent is recorded as given and the task goes on
    // without a window.
    if (!plan.needs_consent()) {
        fa->give_consent(task_id, true);
        ctx.run_task(task_id);
        return;
    }
    const util::Json ui = ctx.ui_settings();
    auto* window = new ConsentDialog(plan, setting_text(ui, "transfer_country"), setting_text(ui, "policy_url"),
        repo::is_advocate(ctx.db()), parent_);
    // The slot is emptied before the answer is recorded.
    connect(window, &QDialog::finished, this, [this, window, task_id](int result) {
        // on_settled ignores a waiting task whose window still holds the slot, so a slot left
        // filled here could swallow the task's next stop, the preview.
        dialog = nullptr;
        dialog_task.reset();
        window->deleteLater();
        // Any result but Accepted, including closing the window, is recorded as a refusal. The
        // task is run in both cases, so the runner acts on the answer.
        fa->give_consent(task_id, result == QDialog::Accepted);
        ctx.run_task(task_id);
    });
    _set_dialog(window, task_id);
    window->open();
}

void AnalysisFlow::_preview_ready(std::int64_t task_id, const std::vector<tasks::PreviewDocument>& docs)
{
    preparing.erase(task_id);
    // docs is captured by copy, since the reference may be gone when the deferred call runs. The
    // id has already left preparing, so a second build may finish meanwhile; the check inside
    // keeps it from opening a second window.
    msg::after_dialogs(this, task_id, [this, task_id, docs] {
        if (!(dialog && dialog_task == task_id) && still_waiting(task_id))
            _show_preview(task_id, docs);
    });
}

void AnalysisFlow::_preview_failed(std::int64_t task_id, const std::exception_ptr& error)
{
    // If the id stayed in the set, on_settled would skip every later build and "continue" could
    // not reopen the preview.
    preparing.erase(task_id);
    on_error(task_id, error);
}

void AnalysisFlow::_show_preview(std::int64_t task_id, const std::vector<tasks::PreviewDocument>& docs)
{
    auto* window = new PreviewDialog(ctx, task_id, docs, parent_, fa);
    connect(window, &PreviewDialog::finished_ok, this, [this](qint64 id) { ctx.run_task(id); });
    connect(window, &PreviewDialog::cancelled, this, [this](qint64 id) { cancel(id); });
    release_on_finish(window);
    _set_dialog(window, task_id);
    window->open();
}

void AnalysisFlow::_finished(const tasks::Task& task)
{
    // The result and the origin are read now and copied into the deferred call; only the question
    // and the windows wait, while the history is refreshed at once.
    const tasks::AnalysisResult result = fa->result(task.id);
    const auto [kind, case_id] = _origin(task);
    emit ctx.data_changed(QStringLiteral("history"));
    // The question and the result window wait for a dialog the user is in.
    msg::after_dialogs(this, task.id,
        [this, id = task.id, result, kind, case_id] { _conclude(id, result, kind == ORIGIN_CASE, case_id); });
}

void AnalysisFlow::_conclude(
    std::int64_t task_id, const tasks::AnalysisResult& result, bool case_listed, std::optional<std::int64_t> case_id)
{
    // Events can be added only to a case in the list. For an unlisted case, or with no
    // suggestions, the question is skipped.
    if (case_listed && case_id && !result.suggested_events.empty()) {
        const auto n = result.suggested_events.size();
        // A task id in auto_events takes the events without asking, as || then never reaches
        // msg::ask. Otherwise 3 suggestions put "3" between the head and the tail of the question.
        const bool take = auto_events.count(task_id)
            || msg::ask(parent_, EVENTS_QUESTION_HEAD + QString::number(n) + EVENTS_QUESTION_TAIL);
        if (take) {
            std::vector<repo::SuggestedEvent> events;
            for (const util::Json& e : result.suggested_events) {
                repo::SuggestedEvent s;
                // A suggestion without document_id gets 0, and one whose date is absent or not a
                // string keeps the default date of SuggestedEvent.
                s.document_id = e.value("document_id", std::int64_t { 0 });
                if (auto d = e.find("date"); d != e.end() && d->is_string())
                    s.date = QString::fromStdString(d->get<std::string>());
                events.push_back(s);
            }
            repo::add_suggested_events(ctx.db(), *case_id, events);
            emit ctx.data_changed(QStringLiteral("cases"));
        }
    }
    // Emitted after any events are stored, so listeners find them in the case, and before
    // show_results is tested, so a flow that shows no windows still reports its end.
    emit done(task_id, QVariant::fromValue(result));
    if (!show_results)
        return;
    if (result.nothing_new) {
        // Files that are there but could not be read are still told.
        std::vector<tasks::UnreadDocument> unread = fa->unread_documents(task_id);
        // Files skipped by this run join the unread documents of the task, so one text names both.
        // If that text is empty, the plain notice is shown alone.
        for (const util::Json& f : result.skipped)
            unread.push_back({ QString::fromStdString(f.value("file", std::string())),
                QString::fromStdString(f.value("reason", std::string())) });
        const QString more = unread_text(unread);
        msg::info(parent_, more.isEmpty() ? NOTHING_NEW_TEXT : NOTHING_NEW_TEXT + u' ' + more);
        return;
    }
    show_result(result, case_listed);
}

bool AnalysisFlow::still_waiting(std::int64_t task_id) const
{
    try {
        return fa->queue.get(task_id).status == tasks::TaskStatus::WAITING_INPUT;
    } catch (const tasks::TaskNotFound&) {
        // A task that is no longer in the queue counts as not waiting, so its deferred window is
        // dropped without an error.
        return false;
    }
}

QDialog* AnalysisFlow::show_result(const tasks::AnalysisResult& result, bool case_listed)
{
    auto* window = new ResultDialog(result, case_listed, parent_);
    connect(window, &ResultDialog::create_case, this, &AnalysisFlow::open_case);
    release_on_finish(window);
    // The slot is taken without a task id. An empty dialog_task equals no id, so an open result
    // window does not make on_settled or show_failure treat a task as already shown.
    _set_dialog(window, std::nullopt);
    window->open();
    return window;
}

} // namespace verdolina::ui
