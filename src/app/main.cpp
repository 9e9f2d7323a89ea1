// The program entry: data folders, the log, the encrypted storage, the
// settings record, and the main window.
#include "config/paths.h"
#include "config/settings.h"
#include "logs/log.h"
#include "storage/app_storage.h"

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>

using namespace verdolina;

namespace {

// The stored "app" value as JSON text, or nothing when it is empty.
std::optional<QString> json_or_none(const util::Json& value)
{
    if (value.is_null() || value.empty() || value == false || value == 0 || value == "")
        return std::nullopt;
    return util::dumps_q(value);
}

int run(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Вердолина"));
    QApplication::setOrganizationName(QStringLiteral("Verdolina"));

    const auto paths = config::AppPaths::default_paths();
    paths.ensure();
    logs::setup_logging(paths.logs_dir());
    storage::AppStorage storage;
    try {
        storage = storage::open_app_storage(paths);
    } catch (const storage::DatabaseLockedError& e) {
        logs::get_logger("app")->error("database cannot be opened: {}", e.type_name());
        QMessageBox::critical(nullptr, QStringLiteral("Ошибка"),
            QStringLiteral("Не удалось открыть базу данных программы: нет ключа доступа или файл "
                           "повреждён."));
        return 2;
    }
    const auto settings = config::Settings::from_json(json_or_none(storage.db->get_setting("app")));
    (void)settings;

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Вердолина"));
    window.show();
    const int status = app.exec();
    storage.db->close();
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        // By type name only: a message may carry personal data.
        logs::get_logger("app")->critical("unhandled failure: {}", exception_type_name(e));
        return 1;
    }
}
