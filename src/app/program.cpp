#include "app/program.h"

#include "app/selftest.h"
#include "app/window.h"
#include "app/worker.h"
#include "core/core.h"
#include "logs/log.h"
#include "platform/font_config.h"
#include "platform/private_files.h"
#include "platform/signals.h"
#include "platform/wine.h"
#include "storage/errors.h"
#include "transcribe/audio.h"
#include "ui/app_context.h"
#include "ui/application.h"
#include "ui/errors.h"
#include "ui/gc_guard.h"
#include "ui/msg.h"
#include "ui/startup_log.h"
#include "ui/theme.h"
#include "ui/tray.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFontDatabase>
#include <QImageReader>
#include <QLibraryInfo>
#include <QLocale>
#include <QSocketNotifier>
#include <QTranslator>
#include <algorithm>
#include <future>
#include <memory>
#include <thread>

namespace verdolina::app {

namespace {

bool has_switch(const std::vector<std::string>& args, const char* name)
{
    return std::find(args.begin(), args.end(), name) != args.end();
}

// The argument list in the form the Qt application object takes; it must
// outlive the application, so it lives as long as the process.
struct QtArgs {
    std::vector<std::string> storage;
    std::vector<char*> argv;
    int argc = 0;
    explicit QtArgs(const std::vector<std::string>& args)
        : storage(args)
    {
        for (auto& s : storage)
            argv.push_back(s.data());
        argv.push_back(nullptr);
        argc = static_cast<int>(storage.size());
    }
};

// Under Wine, text is drawn with FreeType's font engine, not GDI's. A Wine
// prefix without Wine's own fonts (as Debian's Wine makes them) has neither
// Segoe UI nor the system's font, Tahoma, and Qt takes the first face of the
// host that writes the script (DejaVu Math TeX Gyre, say), whose Windows
// ascent and descent span four lines. GDI's engine gives a text's box that
// span, and a line edit centres its line by the box: its text, cursor and
// selection are drawn above its frame and clipped away. FreeType's engine
// measures the glyphs themselves. A platform the user chose (an argument or
// QT_QPA_PLATFORM) is kept.
std::vector<std::string> qt_arguments(std::vector<std::string> args)
{
    if (platform::running_under_wine() && !has_switch(args, "-platform") && !has_switch(args, "--platform")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        args.emplace_back("-platform");
        args.emplace_back("windows:fontengine=freetype");
    }
    return args;
}

// An application object that already exists is reused; a new one is made
// with the program's own argument list and the fractional scale factors of
// the screen used unrounded.
std::unique_ptr<QApplication> make_application(const std::vector<std::string>& args)
{
    if (QCoreApplication::instance())
        return nullptr;
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    static QtArgs qt_args(qt_arguments(args));
    return std::make_unique<ui::Application>(qt_args.argc, qt_args.argv.data());
}

// Qt's own Russian texts: Qt's translations folder, then the one beside the
// program's Qt libraries; a missing catalogue is no error.
void install_qt_translations(QApplication& app)
{
    auto* translator = new QTranslator(&app);
    const QString dirs[] = { QLibraryInfo::path(QLibraryInfo::TranslationsPath),
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations")) };
    for (const QString& dir : dirs)
        if (translator->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"), dir)) {
            QCoreApplication::installTranslator(translator);
            return;
        }
    delete translator;
}

// What the window's first text and first icon would otherwise wait for on
// the GUI thread, done by a thread beside the window's building once
// `font_configuration` (started at the program's entry) is done: the font
// database; the window icon's pictures (their text), which come back
// through `icon`; and the image-format plugins, all of which Qt loads to ask
// whether one reads a format of its own (PNG, the clear button of the case
// search) before it takes its built-in reader.
std::jthread warm_fonts_icon_and_image_plugins(std::jthread& font_configuration, std::promise<std::vector<QImage>> icon)
{
    return std::jthread([&font_configuration, icon = std::move(icon)]() mutable {
        // Two readings of the configuration at once would both do the work.
        font_configuration.join();
        QFontDatabase::families();
        try {
            icon.set_value(ui::app_icon_images());
        } catch (...) {
            icon.set_exception(std::current_exception());
        }
        QByteArray nothing;
        QBuffer buffer(&nothing);
        QImageReader reader(&buffer, "png");
        reader.canRead();
    });
}

// A termination request of the session (logout, kill, Ctrl+C) ends the event
// loop as a quit would, so the ordered shutdown below still runs. It ends the
// loop directly: a close that the window may refuse or turn into hiding to
// the tray is no answer to a session that is going away.
class TerminationWatch {
public:
    TerminationWatch()
    {
        const int fd = platform::watch_termination_signals();
        if (fd < 0)
            return;
        notifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [fd] {
            platform::drain_termination_signals(fd);
            logs::get_logger("app")->info("termination requested");
            QCoreApplication::exit(0);
        });
    }
    ~TerminationWatch()
    {
        notifier_.reset();
        platform::stop_watching_termination_signals();
    }
    TerminationWatch(const TerminationWatch&) = delete;
    TerminationWatch& operator=(const TerminationWatch&) = delete;

private:
    std::unique_ptr<QSocketNotifier> notifier_;
};

// The type of the error behind a database that does not open, for the log.
std::string cause_name(const storage::DatabaseLockedError& e)
{
    return e.cause() ? ui::exception_class_name(e.cause()).toStdString() : std::string(e.type_name());
}

// From the release guard on: the context, the window, the event loop
// and the ordered shutdown.
int run_program(QApplication& app, const std::vector<std::string>& args, ui::AppContextOpening& opening,
    std::future<std::vector<QImage>> icon)
{
    auto* guard = new ui::GcGuard(&app);
    // The guard outlives everything below and is stopped last on every path.
    const std::unique_ptr<ui::GcGuard, void (*)(ui::GcGuard*)> stop_last(guard, [](ui::GcGuard* g) { g->stop(); });
    const TerminationWatch termination;

    std::unique_ptr<ui::AppContext> ctx;
    try {
        ctx = opening.finish();
    } catch (const storage::DatabaseLockedError& e) {
        logs::get_logger("app")->error("database cannot be opened: {}", cause_name(e));
        ui::msg::error(nullptr, QString::fromUtf8(DATABASE_ERROR_TEXT), QStringLiteral("Ошибка"));
        return 2;
    } catch (const core::DataFolderError& e) {
        // The log may be what could not be written: the box says it all.
        ui::msg::error(nullptr, e.message(), QStringLiteral("Ошибка"));
        return 2;
    }
    ui::startup_mark("context open");

    // The icon's pictures are still being drawn beside the window's
    // building: the window takes them only for its tray icon, at the end of
    // its building, and the window gets them before it shows.
    QIcon program_icon;
    const auto take_icon = [&] {
        if (program_icon.isNull())
            program_icon = ui::app_icon(icon.get());
        return program_icon;
    };
    auto window = make_program_window(*ctx, take_icon);
    ui::startup_mark("window built");
    QApplication::setWindowIcon(take_icon());
    ui::startup_mark("icon");
    window->set_quit_on_close(true);
    QApplication::setQuitOnLastWindowClosed(false);
    if (has_switch(args, TRAY_SWITCH) && window->tray_available())
        window->set_tray_hint_shown(true);
    else
        window->show();
    ui::startup_mark("window shown");
    window->start();
    ui::startup_mark("start called");
    const int status = QApplication::exec();

    window->stop_watcher();
    window->stop_notifier();
    ctx->shutdown();
    window->launch_pending_update();
    return status;
}

} // namespace

int program_main(const std::vector<std::string>& argv)
{
    // A page-preparation worker runs only its work, never the program.
    if (is_page_worker(argv))
        return run_page_worker(argv);
    // So does an audio-decoding worker: it loads the speech plugin and
    // streams one recording's samples to the program over its output.
    if (transcribe::is_audio_worker(argv))
        return transcribe::run_audio_worker();
    const std::vector<std::string> args = argv;
    if (has_switch(args, SELF_TEST_SWITCH))
        return run_self_test(args);

    ui::startup_mark("entry");
    // Everything the program writes is the user's alone.
    platform::restrict_new_file_modes();
    // Beside the application object's making, which needs neither: the
    // system's font configuration, and the keys and the database.
    std::jthread font_configuration(platform::load_font_configuration);
    ui::AppContextOpening opening;
    const auto owned_app = make_application(args);
    ui::startup_mark("application made");
    std::promise<std::vector<QImage>> icon;
    std::future<std::vector<QImage>> icon_images = icon.get_future();
    const std::jthread warm_up = warm_fonts_icon_and_image_plugins(font_configuration, std::move(icon));
    auto* gui = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!gui)
        throw std::logic_error("the program needs a widget application");
    QApplication& app = *gui;
    QCoreApplication::setApplicationName(ui::APP_TITLE);
    QCoreApplication::setOrganizationName(QStringLiteral("Verdolina"));
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    install_qt_translations(app);
    ui::startup_mark("translations");
    ui::theme::apply_theme(app);
    ui::startup_mark("theme");
    ui::install_excepthook();
    try {
        return run_program(app, args, opening, std::move(icon_images));
    } catch (...) {
        // Reported while the application still exists, so its box can show.
        ui::unhandled_exception(std::current_exception());
        return 1;
    }
}

int process_main(int argc, char** argv)
{
    std::vector<std::string> args(argv, argv + argc);
    try {
        return program_main(args);
    } catch (...) {
        if (ui::excepthook_installed()) {
            ui::unhandled_exception(std::current_exception());
        } else {
            // By type name only: a message may carry personal data.
            logs::get_logger("app")->critical(
                "unhandled failure: {}", ui::exception_class_name(std::current_exception()).toStdString());
        }
        return 1;
    }
}

} // namespace verdolina::app
