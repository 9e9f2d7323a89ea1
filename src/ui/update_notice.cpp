/*
 * Runs an update as a chain of two background jobs, a check and then a download, whose results
 * come back to on_info(), on_downloaded() or on_error(). check() sets `busy`, and it stays set
 * across both jobs until one of these handlers ends the chain. The `manual` flag travels with
 * every callback and decides whether the user sees a box. A finished download is held in `info`
 * and `ready`. restart_now() only marks `relaunch` and asks the program to quit; launch_pending(),
 * called at exit, is what starts the installer.
 */
#include "ui/update_notice.h"

#include "config/version.h"
#include "logs/log.h"
#include "platform/detached_process.h"
#include "ui/app_context.h"
#include "ui/errors.h"
#include "ui/msg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>
#include <system_error>

namespace verdolina::ui {

namespace fs = std::filesystem;

namespace {

const QString TITLE = QStringLiteral("Обновление");

logs::Logger log()
{
    return logs::get_logger("ui");
}

// The failure's own text: an UpdateError's Russian message, else the user's
// sentence for it.
QString failure_text(const std::exception_ptr& e)
{
    // Rethrowing is how the type behind the pointer is found, so the pointer must not be null.
    try {
        std::rethrow_exception(e);
    } catch (const update::UpdateError& u) {
        return u.message();
    } catch (...) {
        return error_text(e);
    }
}

} // namespace

void quit_application()
{
    // Closing windows needs a QApplication; with a plain QCoreApplication, or with none, the
    // function does nothing.
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    QApplication::closeAllWindows();
    QCoreApplication::quit();
}

UpdateNotifier::UpdateNotifier(AppContext& context, QWidget* parent, std::function<void()> quit, TimerFactory timers)
    : QObject(parent)
    , ctx(context)
    , parent_widget(parent)
    , quit_app(quit ? std::move(quit) : std::function<void()>(quit_application))
    , timer(timers(this))
    , first_check(timers(this))
{
    connect(timer, &Timer::timeout, this, [this] {
        // Armed again before the check, so the rhythm goes on even when check() returns at once
        // because of `busy` or `ready`.
        timer->start(CHECK_INTERVAL_MS);
        check();
    });
    connect(first_check, &Timer::timeout, this, [this] { check(); });
}

void UpdateNotifier::start(std::optional<int> delay_ms)
{
    if (!update::auto_check_enabled())
        return;
    // Both timers count from this moment: with the defaults the first check comes after 5 s and
    // the next one 6 h after the start, not 6 h after the first. A delay of 0 is kept as given;
    // only an absent value selects the default.
    first_check->start(delay_ms.value_or(START_DELAY_MS));
    timer->start(CHECK_INTERVAL_MS);
}

void UpdateNotifier::check(bool manual)
{
    // This holds for manual checks too: a second chain would share `info`, `ready` and `busy` with
    // the first.
    if (busy)
        return;
    if (ready && !manual)
        return;
    busy = true;
    // The job gets a bare pointer to the client and its own copy of the key. The client belongs to
    // ctx.core and has to outlive the job.
    api::WorkerClient* client = ctx.core->client.get();
    const QString key = public_key_b64;
    ctx.bridge->submit_to(
        this, io_job([client, key](std::stop_token stop) { return update::check_for_update(*client, key, stop); }),
        [this, manual](std::optional<update::UpdateInfo> found) { on_info(found, manual); },
        [this, manual](std::exception_ptr e) { on_error(e, manual); });
}

void UpdateNotifier::check_now()
{
    // An installer already on disk is offered again without asking the service.
    if (ready && info)
        show_ready_box(*info);
    else
        check(true);
}

void UpdateNotifier::on_info(const std::optional<update::UpdateInfo>& found, bool manual)
{
    if (!found) {
        busy = false;
        if (manual)
            msg::info(parent_widget,
                QStringLiteral("У вас установлена последняя версия программы (") + QString::fromLatin1(kVersion)
                    + QStringLiteral(")."),
                TITLE);
        return;
    }
    // The version found is the one already downloaded, so it is offered as it is and not fetched
    // twice.
    if (ready && info && info->version == found->version) {
        busy = false;
        if (manual)
            show_ready_box(*found);
        return;
    }
    // From here `busy` stays true until the download reports back, so no other check can start in
    // between.
    log()->info("update {} found, downloading", found->version.toStdString());
    const fs::path dest = ctx.core->paths.updates_dir();
    // The job works on its own copy: it writes its stop token into the options, and the member
    // must stay as it was set.
    update::DownloadOptions options = download_options;
    const update::UpdateInfo what = *found;
    ctx.bridge->submit_to(
        this, io_job([what, dest, options](std::stop_token stop) mutable {
            options.stop = stop;
            return update::download_update(what, dest, options);
        }),
        [this, what, manual](fs::path path) { on_downloaded(what, path, manual); },
        [this, manual](std::exception_ptr e) { on_error(e, manual); });
}

void UpdateNotifier::on_downloaded(const update::UpdateInfo& found, const fs::path& path, bool manual)
{
    busy = false;
    // The previous installer is removed only after the new one has taken its place. If both
    // downloads have the same path, nothing is discarded, since that would delete the file just
    // fetched.
    const std::optional<fs::path> old = ready;
    info = found;
    ready = path;
    if (old && *old != path)
        update::discard(*old);
    // Emitted for automatic and manual checks alike, after `info` and `ready` are set, so a
    // listener can call restart_now() straight away.
    emit available(found);
    if (manual)
        show_ready_box(found);
}

void UpdateNotifier::on_error(const std::exception_ptr& e, bool manual)
{
    // Only the running chain ends here; an installer downloaded earlier stays in `ready` and can
    // still be launched.
    busy = false;
    log()->info("update check/download failed: {}", exception_class_name(e).toStdString());
    if (manual)
        msg::warn(parent_widget,
            QStringLiteral("Не удалось проверить или загрузить обновление: ") + failure_text(e)
                + QStringLiteral(". Попробуйте позже."),
            TITLE);
}

QString UpdateNotifier::message(const update::UpdateInfo& found)
{
    QString text = QStringLiteral("Загружена новая версия ") + found.version + u'.';
    if (!found.notes.isEmpty())
        text += u' ' + found.notes;
    return text + QStringLiteral(" Обновление установится автоматически при выходе из программы.");
}

void UpdateNotifier::show_ready_box(const update::UpdateInfo& found)
{
    auto* b = new QMessageBox(parent_widget);
    b->setAttribute(Qt::WA_DeleteOnClose);
    b->setIcon(QMessageBox::Information);
    b->setWindowTitle(QStringLiteral("Обновление готово"));
    // The notes are not signed: never read as markup.
    b->setTextFormat(Qt::PlainText);
    b->setText(message(found) + QStringLiteral("\n\nПерезапустить программу сейчас?"));
    QPushButton* restart = b->addButton(QStringLiteral("Перезапустить"), QMessageBox::AcceptRole);
    b->addButton(QStringLiteral("При выходе"), QMessageBox::RejectRole);
    // show() returns at once and the user can go on working. The box deletes itself when closed,
    // which also clears the QPointer `box`.
    b->setWindowModality(Qt::NonModal);
    // Any other way of closing the box changes nothing: the installer stays in `ready` for the
    // exit.
    connect(b, &QMessageBox::buttonClicked, this, [this, restart](QAbstractButton* clicked) {
        if (clicked == restart)
            restart_now();
    });
    box = b;
    b->show();
}

void UpdateNotifier::restart_now()
{
    if (!ready)
        return;
    // Set before quitting because launch_pending() reads it during the exit to tell
    // install_verified() whether to start the program again.
    relaunch = true;
    quit_app();
    if (parent_widget && parent_widget->isVisible())
        relaunch = false; // the exit was refused; the installer waits for the next one
}

bool UpdateNotifier::launch_pending()
{
    const std::optional<fs::path> path = ready;
    // Taken out before any test, so a second call returns false and one download is launched at
    // most once.
    ready.reset();
    if (!path)
        return false;
    std::error_code ec;
    // With the error code overload a file system error does not throw; it counts as a missing
    // installer.
    if (!fs::exists(*path, ec)) {
        log()->info("update installer is missing");
        return false;
    }
    try {
        // Hashed again and started from the same open file: what lies in
        // the folder at exit is not trusted for having been checked before.
        if (!info || !update::install_verified(*path, info->sha256, relaunch, starter)) {
            log()->warn("update installer does not match its digest");
            update::discard(*path);
            return false;
        }
    } catch (const std::system_error&) {
        // The system refused to open or start it.
        log()->warn("update failed: OSError");
        update::discard(*path);
        return false;
    }
    return true;
}

} // namespace verdolina::ui
