#pragma once
// The update notifier: drives updating from the GUI thread. With automatic
// checks on it asks the service 5 s after start and then every 6 hours,
// downloads a newer installer silently, announces a ready one through
// `available`, offers to restart into it, and starts it when the program
// ends. A manual check (the version button) always ends with a visible
// answer unless another check is under way. The only place that talks to
// the user about updates.
#include "ui/timer.h"
#include "update/download.h"
#include "update/files.h"
#include "update/update.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>

class QMessageBox;
class QWidget;

Q_DECLARE_METATYPE(verdolina::update::UpdateInfo)

namespace verdolina::ui {

class AppContext;

class UpdateNotifier : public QObject {
    Q_OBJECT
public:
    static constexpr int START_DELAY_MS = 5000;
    static constexpr int CHECK_INTERVAL_MS = 21600000;

    // `parent`: the main window, parent of every box; its quit_app ends the
    // program for restart_now (when `quit` is empty).
    UpdateNotifier(
        AppContext& ctx, QWidget* parent = nullptr, std::function<void()> quit = {}, TimerFactory timers = qt_timer);

    // Schedules the automatic checks unless they are switched off.
    void start(std::optional<int> delay_ms = std::nullopt);
    // One check in the background, unless one runs or (automatic) an
    // installer is ready.
    void check(bool manual = false);
    void check_now();
    // The ready text of the update bar and box.
    static QString message(const update::UpdateInfo& info);
    // Ends the program so that the ready installer runs and restarts it.
    void restart_now();
    // At exit: starts the ready installer once its digest checks out again;
    // true when it was started.
    bool launch_pending();

    AppContext& ctx;
    QPointer<QWidget> parent_widget;
    std::optional<update::UpdateInfo> info;
    std::optional<std::filesystem::path> ready;
    bool busy = false;
    bool relaunch = false;
    QPointer<QMessageBox> box;
    std::function<void()> quit_app;
    Timer* timer; // the repeating check
    Timer* first_check;

    // What the engine is called with: the release key (empty: the build's),
    // the download's options, the process starter.
    QString public_key_b64;
    update::DownloadOptions download_options;
    update::ProcessStarter starter;

signals:
    void available(const verdolina::update::UpdateInfo& info);

private:
    void on_info(const std::optional<update::UpdateInfo>& found, bool manual);
    void on_downloaded(const update::UpdateInfo& found, const std::filesystem::path& path, bool manual);
    void on_error(const std::exception_ptr& e, bool manual);
    void show_ready_box(const update::UpdateInfo& found);
};

// The fallback exit: closes every top-level window and quits the loop.
void quit_application();

} // namespace verdolina::ui
