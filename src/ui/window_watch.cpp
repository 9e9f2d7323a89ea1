/*
 * Turns the pending files of a case into a notice and then into work on that case. show_watch
 * takes them from the controller, opens the case and shows the dialog. Unless that is rejected,
 * its files and check boxes go to apply_watch, which starts a refresh or saves events.
 */
#include "ui/window_watch.h"

#include "deadlines/doc_kinds.h"
#include "storage/database.h"
#include "ui/app_context.h"
#include "ui/dialogs/watch_notice.h"
#include "ui/main_window.h"
#include "ui/repo.h"

#include <QCheckBox>

namespace verdolina::ui {

WindowWatch::WindowWatch(AppContext& ctx_, MainWindow& window_, scanner::WatchOptions options)
    : QObject(&window_)
    , ctx(ctx_)
    , window(window_)
    , watcher(new FolderWatchController(ctx_, window_.tray, &window_, std::move(options)))
{
    window.watcher = watcher;
    connect(watcher, &FolderWatchController::pending_changed, &window, &MainWindow::update_watch_bar);
}

WatchNoticeDialog* WindowWatch::show_watch(std::int64_t case_id)
{
    // Taken before the case is looked up, so the files are consumed even when no case is found and
    // null is returned.
    std::vector<WatchedFile> files = watcher->take(case_id);
    const auto row = repo::get_case(ctx.db(), case_id);
    if (!row)
        return nullptr;
    // Shown even when the lawyer stays in another card with unsaved edits.
    window.open_case(case_id);
    if (files.empty())
        return nullptr;
    const QString title = row->opt_text("title").value_or(QString());
    auto* dialog = new WatchNoticeDialog(title, std::move(files), &window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Qt defers the deletion on close, so the dialog's files and check boxes can still be read
    // here.
    connect(dialog, &QDialog::finished, this, [this, dialog, case_id](int code) {
        watch_dialog = nullptr;
        if (code != QDialog::Rejected)
            apply_watch(case_id, dialog->files, dialog->events->isChecked(), dialog->refresh->isChecked());
    });
    watch_dialog = dialog;
    dialog->open();
    return dialog;
}

std::optional<std::int64_t> WindowWatch::apply_watch(
    std::int64_t case_id, const std::vector<WatchedFile>& files, bool events, bool refresh)
{
    const auto row = repo::get_case(ctx.db(), case_id);
    const QString folder = row ? row->opt_text("folder_path").value_or(QString()) : QString();
    // A refresh wins: with both flags set and a folder known, `events` only travels along as
    // auto_events and nothing is saved here.
    if (refresh && !folder.isEmpty() && start_refresh)
        return start_refresh(case_id, folder, events);
    if (events) {
        for (const WatchedFile& f : files) {
            repo::EventData event;
            event.date = f.file_date();
            event.comment = WATCH_EVENT_COMMENT + f.name();
            event.doc_kind = deadlines::kind_from_doc_type(std::nullopt, f.name());
            repo::save_event(ctx.db(), case_id, event, {});
        }
        // Sent once after the loop, when every file's event is already saved.
        emit ctx.data_changed(QStringLiteral("events"));
        emit ctx.data_changed(QStringLiteral("cases"));
    }
    return std::nullopt;
}

} // namespace verdolina::ui
