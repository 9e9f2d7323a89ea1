#include "app/window.h"

#include "ui/app_context.h"
#include "ui/main_window.h"
#include "ui/reminders.h"
#include "ui/tray.h"
#include "ui/update_notice.h"
#include "ui/watch.h"
#include "ui/window_services_from_context.h"

namespace verdolina::app {

namespace {

// The kit's main window as the entry drives it. The window's close stops
// the watcher and the deadline notifier once; the exit steps stop them again,
// for an exit that did not come through that close.
class MainProgramWindow final : public ProgramWindow {
public:
    MainProgramWindow(ui::AppContext& ctx, std::function<QIcon()> tray_icon)
        : window_(ui::make_main_window(ctx, std::move(tray_icon)))
    {
    }

    QWidget* widget() override { return window_.get(); }
    void set_quit_on_close(bool on) override { window_->quit_on_close = on; }
    bool tray_available() const override { return window_->tray->available(); }
    void set_tray_hint_shown(bool shown) override { window_->tray_hint_shown = shown; }
    void show() override { window_->show(); }
    void start() override { window_->start(); }
    void stop_watcher() override
    {
        if (window_->watcher)
            window_->watcher->stop();
    }
    void stop_notifier() override
    {
        // The window's services make the notifier one of its children.
        if (auto* notifier = window_->findChild<ui::DeadlineNotifier*>())
            notifier->stop();
    }
    bool launch_pending_update() override { return window_->updates && window_->updates->launch_pending(); }

private:
    std::unique_ptr<ui::MainWindow> window_;
};

} // namespace

std::unique_ptr<ProgramWindow> make_program_window(ui::AppContext& ctx, std::function<QIcon()> tray_icon)
{
    return std::make_unique<MainProgramWindow>(ctx, std::move(tray_icon));
}

} // namespace verdolina::app
