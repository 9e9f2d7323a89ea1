#pragma once
// The main window as the program entry sees it, made in one place: the
// kit's MainWindow over the application context.
#include <QIcon>

#include <functional>
#include <memory>

class QWidget;

namespace verdolina::ui {
class AppContext;
}

namespace verdolina::app {

class ProgramWindow {
public:
    virtual ~ProgramWindow() = default;

    virtual QWidget* widget() = 0;
    // When true, an accepted close of the window quits the application.
    virtual void set_quit_on_close(bool on) = 0;
    // A tray icon exists (the system has a tray).
    virtual bool tray_available() const = 0;
    // The one-time "runs in the tray" notification counts as given.
    virtual void set_tray_hint_shown(bool shown) = 0;
    virtual void show() = 0;
    // After showing (or leaving hidden): resumes unfinished tasks and starts
    // the window's background services.
    virtual void start() = 0;
    // Exit steps; each tolerates a second call.
    virtual void stop_watcher() = 0;
    virtual void stop_notifier() = 0;
    // Starts a downloaded and verified update installer; false when none.
    virtual bool launch_pending_update() = 0;
};

// `tray_icon`: the program icon, asked for when the window makes its tray
// icon (none: the application's window icon then).
std::unique_ptr<ProgramWindow> make_program_window(ui::AppContext& ctx, std::function<QIcon()> tray_icon = {});

} // namespace verdolina::app
