#include "app/window.h"

#include "ui/app_context.h"
#include "ui/tray.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMainWindow>

namespace verdolina::app {

namespace {

// The stand-in main window: a titled frame and the tray icon.
class PlaceholderWindow final : public QMainWindow, public ProgramWindow {
public:
    explicit PlaceholderWindow(ui::AppContext& ctx)
        : ctx_(ctx)
        , tray_(new ui::Tray(this))
    {
        setWindowTitle(ui::APP_TITLE);
        resize(1100, 720);
        QObject::connect(tray_, &ui::Tray::open_requested, this, [this] {
            QMainWindow::show();
            raise();
            activateWindow();
        });
        QObject::connect(tray_, &ui::Tray::quit_requested, this, [this] { close(); });
    }

    QWidget* widget() override { return this; }
    void set_quit_on_close(bool on) override { quit_on_close_ = on; }
    bool tray_available() const override { return tray_->available(); }
    void set_tray_hint_shown(bool shown) override { tray_hint_shown_ = shown; }
    void show() override { QMainWindow::show(); }
    void start() override { ctx_.resume_all(); }
    void stop_watcher() override { }
    void stop_notifier() override { }
    bool launch_pending_update() override { return false; }

protected:
    void closeEvent(QCloseEvent* ev) override
    {
        tray_->hide();
        ev->accept();
        if (quit_on_close_)
            QApplication::quit();
    }

private:
    ui::AppContext& ctx_;
    ui::Tray* tray_;
    bool quit_on_close_ = false;
    bool tray_hint_shown_ = false;
};

} // namespace

std::unique_ptr<ProgramWindow> make_program_window(ui::AppContext& ctx)
{
    return std::make_unique<PlaceholderWindow>(ctx);
}

} // namespace verdolina::app
