#pragma once
// The main window's share of folder watching: the controller it owns, the
// notice of a case's new documents (show_watch) and what the lawyer chose
// there (apply_watch). Built with the window; every call on the GUI thread.
#include "ui/watch.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>
#include <vector>

namespace verdolina::ui {

class AppContext;
class MainWindow;
class WatchNoticeDialog;

class WindowWatch : public QObject {
    Q_OBJECT
public:
    // Starts the «Обновить из папки» analysis of `folder` for the case; with
    // `auto_events` the events it suggests are added without a question.
    // Returns the task id.
    using StartRefresh = std::function<std::int64_t(std::int64_t case_id, const QString& folder, bool auto_events)>;

    // The controller becomes the window's `watcher`; its pending_changed
    // feeds the watch bar.
    WindowWatch(AppContext& ctx, MainWindow& window, scanner::WatchOptions options = {});

    // Takes the case's pending files, opens the case and, with files, the
    // notice window-modally without blocking; returns it, or none.
    WatchNoticeDialog* show_watch(std::int64_t case_id);
    // The refresh analysis when asked for and possible, else one event per
    // file when asked for; returns the started task's id.
    std::optional<std::int64_t> apply_watch(
        std::int64_t case_id, const std::vector<WatchedFile>& files, bool events, bool refresh);

    AppContext& ctx;
    MainWindow& window;
    FolderWatchController* watcher;
    QPointer<WatchNoticeDialog> watch_dialog;
    // Absent until the folder-analysis screens provide it; without it a
    // refresh falls back to the events.
    StartRefresh start_refresh;
};

inline const QString WATCH_EVENT_COMMENT = QStringLiteral("Новый документ в папке дела: ");

} // namespace verdolina::ui
