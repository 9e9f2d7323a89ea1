/*
 * Starts a contract review as a task and presents its ending. start_files queues the files and
 * hands the new id to the context to run; _finished reads the result back by the same id. A
 * failure becomes an error box, a success the done signal and, if wanted, the result window.
 */
#include "ui/contract_flow.h"

#include "ui/app_context.h"
#include "ui/dialogs/contract_result.h"
#include "ui/errors.h"
#include "ui/msg.h"

namespace verdolina::ui {

ContractFlow::ContractFlow(AppContext& context, QWidget* parent_widget)
    : AnalysisFlow(
        context, parent_widget, QStringLiteral("contract_review"), QStringLiteral("Проверка договора прервана. "))
    , review(dynamic_cast<tasks::ContractReview*>(fa))
{
    // The cast gives null for a runner of another type; throwing here lets the other methods use
    // review unchecked.
    if (!review)
        throw std::logic_error("the contract_review runner is not a contract review");
}

std::int64_t ContractFlow::start_files(const QStringList& files, const QString& side,
    const std::optional<QString>& side_name, const QString& mode, const std::optional<QString>& title)
{
    tasks::ReviewStart how;
    how.side = side;
    how.side_name = side_name;
    how.mode = mode;
    how.title = title;
    const std::int64_t id = review->start_files(files, how);
    ctx.run_task(id);
    emit state_changed();
    return id;
}

void ContractFlow::_finished(const tasks::Task& task)
{
    // Sent before the result is read, so a failed review refreshes the history too.
    emit ctx.data_changed(QStringLiteral("history"));
    docx::ReviewResult result;
    try {
        result = review->result(task.id);
    } catch (const tasks::TaskFailure& e) {
        // The text is built now, because e is gone once this handler ends and the callback may run
        // later.
        msg::after_dialogs(
            this, task.id, [this, text = FAILED_TEXT + error_text(e)] { msg::error(parent_widget(), text); });
        return;
    }
    // The result window waits for a dialog the user is in.
    msg::after_dialogs(this, task.id, [this, id = task.id, result] {
        emit done(id, QVariant::fromValue(result));
        if (show_results)
            show_result(result);
    });
}

QDialog* ContractFlow::show_result(const docx::ReviewResult& result, bool)
{
    auto* window = new ContractResultDialog(ctx, result, parent_widget(), review);
    release_on_finish(window);
    _set_dialog(window, result.task_id);
    window->open();
    return window;
}

} // namespace verdolina::ui
