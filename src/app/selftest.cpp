#include "app/selftest.h"

#include "config/paths.h"
#include "crm/crm.h"
#include "platform/run_key.h"
#include "selftest/backup_check.h"
#include "selftest/checks.h"
#include "selftest/report.h"
#include "selftest/speech.h"
#include "ui/app_context.h"
#include "ui/backup_ui.h"
#include "ui/dialogs/client_card.h"
#include "ui/expert_ui.h"
#include "ui/main_window.h"
#include "ui/pages/case_card.h"
#include "ui/pages/cases.h"
#include "ui/pages/create_page.h"
#include "ui/pages/practice/add_act_dialog.h"
#include "ui/pages/practice/practice_page.h"
#include "ui/pages/practice/practice_panel.h"
#include "ui/pages/profile.h"
#include "ui/repo.h"
#include "ui/theme.h"
#include "ui/throw_trace.h"
#include "ui/widgets.h"
#include "ui/window_services_from_context.h"
#include "update/update.h"
#include "util/json.h"
#include "util/path.h"
#include "util/russian.h"
#include "util/text.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QSvgRenderer>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <chrono>

namespace verdolina::app {

namespace {

namespace fs = std::filesystem;

// The process's one application object, made by the first check that needs
// it with only the program's path as arguments, so no self-test option
// reaches Qt. It lives until the process ends.
std::string g_program_path = "verdolina";

QApplication& application()
{
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        return *app;
    static int argc = 1;
    static std::string program = g_program_path;
    static char* argv[] = { program.data(), nullptr };
    static auto* app = new QApplication(argc, argv);
    return *app;
}

void process_events_once() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

} // namespace

QString failure_trace(const std::exception_ptr& error, const QString& from, int max_frames)
{
    const auto frames = ui::throw_frames(error);
    auto start = std::find_if(frames.begin(), frames.end(), [&](const ui::Frame& f) { return f.function == from; });
    // Without the runner's frame (an inlined build), the frames nearest the
    // throw are the useful ones.
    if (start == frames.end())
        start = frames.size() > std::size_t(max_frames) ? frames.end() - max_frames : frames.begin();
    QStringList lines;
    for (auto it = start; it != frames.end() && lines.size() < max_frames; ++it)
        lines << QStringLiteral("  %1:%2 в %3")
                     .arg(it->file.isEmpty() ? QStringLiteral("?") : it->file)
                     .arg(it->line)
                     .arg(it->function);
    lines << selftest::failure_detail(error);
    return lines.join(QLatin1Char('\n'));
}

QString _check_qt(const fs::path&)
{
    QApplication& app = application();
    QFile file(ui::theme::arrow_path());
    if (!file.open(QIODevice::ReadOnly))
        throw fs::filesystem_error("cannot read " + file.fileName().toStdString(),
            std::make_error_code(std::errc::no_such_file_or_directory));
    QSvgRenderer svg(file.readAll());
    if (!svg.isValid())
        throw std::runtime_error("SVG не загружен");
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(0);
    QPainter painter(&image);
    svg.render(&painter);
    painter.end();
    // This build carries no post-load hooks of a Qt integration, so there is
    // no probe flag to report.
    return QStringLiteral("Qt платформа ") + QGuiApplication::platformName() + QStringLiteral(", SVG отрисован (")
        + QString::fromUtf8(app.metaObject()->className()) + QStringLiteral(")");
}

QString _check_case_tabs(ui::AppContext& ctx, ui::MainWindow& win, const QString& shots)
{
    storage::Database& db = ctx.db();
    const auto party = [&](const QString& kind, const QString& name) {
        storage::DbRow row;
        row.set("kind", kind);
        row.set("name", name);
        return ui::repo::save_party(db, row);
    };
    const auto person = party(QStringLiteral("ФЛ"), QStringLiteral("Иванов Иван Иванович"));
    const auto company = party(QStringLiteral("ЮЛ"), QStringLiteral("ООО «Ромашка»"));
    ui::repo::CaseForm civil;
    civil.title = QStringLiteral("Самопроверка: гражданское");
    civil.procedure = QStringLiteral("ГПК");
    civil.represent_party_id = person;
    const auto civil_id = ui::repo::save_case(
        db, civil, { { person, QStringLiteral("Истец") }, { company, QStringLiteral("Ответчик") } });
    ui::repo::CaseForm criminal;
    criminal.title = QStringLiteral("Самопроверка: уголовное");
    criminal.procedure = QStringLiteral("УПК");
    criminal.represent_party_id = person;
    criminal.article = QStringLiteral("ч. 1 ст. 158 УК РФ");
    const auto criminal_id = ui::repo::save_case(db, criminal, { { person, QStringLiteral("Подсудимый") } });

    QStringList lines;
    for (const auto& [case_id, label] : { std::pair { civil_id, QStringLiteral("ГПК") },
             std::pair { criminal_id, QStringLiteral("УПК") } }) {
        win.open_case(case_id);
        process_events_once();
        auto* cases = qobject_cast<ui::CasesPage*>(win.pages.at(QStringLiteral("cases")));
        if (!cases)
            throw std::runtime_error("нет страницы дел");
        QTabWidget* tabs = cases->card()->tabs;
        QStringList shown;
        for (int i = 0; i < tabs->count(); ++i) {
            if (!tabs->isTabVisible(i))
                continue;
            tabs->setCurrentIndex(i);
            process_events_once();
            if (tabs->currentWidget() != tabs->widget(i) || !tabs->widget(i)->isVisible())
                throw std::runtime_error((QStringLiteral("вкладка «") + tabs->tabText(i) + QStringLiteral("» (") + label
                    + QStringLiteral(") не открылась"))
                        .toStdString());
            shown << tabs->tabText(i);
            if (!shots.isEmpty())
                win.grab().save(QDir(shots).filePath(QStringLiteral("case-%1-%2.png").arg(label).arg(i)), "PNG");
        }
        QStringList expected = { QStringLiteral("Общие сведения"), QStringLiteral("События") };
        if (label == QStringLiteral("УПК"))
            expected << QStringLiteral("Уголовный модуль");
        else
            expected << QStringLiteral("Процессуальные документы") << QStringLiteral("Ходатайства");
        expected << QStringLiteral("Аналитика") << QStringLiteral("Вопрос по делу") << QStringLiteral("Судебная практика")
                 << QStringLiteral("Задачи и время") << QStringLiteral("Сроки");
        if (shown != expected) {
            QStringList quoted;
            for (const QString& t : shown)
                quoted << QStringLiteral("'") + t + QStringLiteral("'");
            throw std::runtime_error((QStringLiteral("вкладки дела (") + label + QStringLiteral("): [")
                + quoted.join(QStringLiteral(", ")) + QStringLiteral("]"))
                    .toStdString());
        }
        lines << label + QStringLiteral(": ") + shown.join(QStringLiteral(", "));
    }
    return lines.join(QStringLiteral("; "));
}

QStringList _check_new_windows(ui::AppContext& ctx, ui::MainWindow& win, const QString& shots)
{
    storage::Database& db = ctx.db();
    const auto party = db.query_one(QStringLiteral("SELECT id FROM party ORDER BY id LIMIT 1"));
    const auto first_case = db.query_one(QStringLiteral("SELECT id FROM cases ORDER BY id LIMIT 1"));
    if (!party || !first_case)
        throw std::runtime_error("нет стороны или дела для проверки окон");
    const auto party_id = (*party)["id"].to_int();
    crm::set_client(db, party_id, true);
    auto* profile = qobject_cast<ui::ProfilePage*>(win.pages.at(QStringLiteral("profile")));
    if (!profile)
        throw std::runtime_error("нет страницы профиля");

    using Make = std::function<QDialog*()>;
    const std::vector<std::pair<QString, Make>> windows = {
        { QStringLiteral("backup-create"), [&] { return new ui::PasswordDialog(true, true, &win); } },
        { QStringLiteral("backup-restore"), [&] { return new ui::PasswordDialog(false, true, &win); } },
        { QStringLiteral("expert-journal"),
            [&]() -> QDialog* {
                profile->open_journal();
                return profile->journal_dialog.data();
            } },
        { QStringLiteral("expert-confirm"),
            [&] {
                return new ui::expert_ui::ExpertConfirmDialog(
                    QStringLiteral("Судебная практика"), 1, QStringLiteral("Самопроверка"), true, &win);
            } },
        { QStringLiteral("client-card"), [&] { return new ui::ClientCardDialog(ctx, party_id, &win); } },
        { QStringLiteral("practice-add-act"),
            [&]() -> QDialog* {
                auto* page = qobject_cast<ui::PracticePage*>(win.pages.at(QStringLiteral("practice")));
                if (!page)
                    throw std::runtime_error("нет страницы судебной практики");
                return new ui::AddActDialog(ctx, (*first_case)["id"].to_int(), page->panel->upload_flow, &win);
            } },
    };
    QStringList titles;
    for (const auto& [name, make] : windows) {
        QPointer<QDialog> dialog = make();
        if (!dialog)
            throw std::runtime_error((QStringLiteral("окно ") + name + QStringLiteral(" не открылось")).toStdString());
        dialog->show();
        process_events_once();
        if (!dialog->isVisible())
            throw std::runtime_error((QStringLiteral("окно ") + name + QStringLiteral(" не открылось")).toStdString());
        titles << QStringLiteral("«") + dialog->windowTitle() + QStringLiteral("»");
        if (!shots.isEmpty())
            dialog->grab().save(QDir(shots).filePath(name + QStringLiteral(".png")), "PNG");
        dialog->close();
        process_events_once();
        // A dialog that does not delete itself on close goes with the check.
        if (dialog && !dialog->testAttribute(Qt::WA_DeleteOnClose))
            delete dialog.data();
    }
    return titles;
}

QString _check_ui(const fs::path& tmp)
{
    QApplication& app = application();
    ui::theme::apply_theme(app);
    config::AppPaths paths { tmp / "appdata" };
    auto ctx = ui::AppContext::open(paths);
    // Every path closes what it opened, so a failure leaves no thread or
    // connection behind the report.
    struct Close {
        std::unique_ptr<ui::AppContext>& ctx;
        std::unique_ptr<ui::MainWindow> window;
        ~Close()
        {
            if (window) {
                window->quitting = true;
                window->close();
                window.reset();
            }
            if (ctx)
                ctx->shutdown();
        }
    } close { ctx, nullptr };

    std::vector<int> results;
    ctx->bridge->submit([] { return 42; }, [&results](int v) { results.push_back(v); });
    const auto began = std::chrono::steady_clock::now();
    while (results.empty() && std::chrono::steady_clock::now() - began < std::chrono::seconds(5)) {
        process_events_once();
        QThread::msleep(10);
    }
    if (results.size() != 1 || results.front() != 42)
        throw std::runtime_error("async-мост не вернул результат");

    close.window = ui::make_main_window(*ctx);
    ui::MainWindow& win = *close.window;
    win.resize(1200, 800);
    win.show();
    process_events_once();
    const QString shots = qEnvironmentVariable("VERDOLINA_SELFTEST_SHOTS");
    QStringList keys;
    for (const auto& entry : ui::NAV) {
        const QString key = QString::fromUtf8(entry.key);
        win.go(key);
        process_events_once();
        QWidget* page = win.pages.built(key) ? win.pages.at(key) : nullptr;
        if (!page || win.stack->currentWidget() != page || !page->isVisible())
            throw std::runtime_error((QStringLiteral("страница «") + key + QStringLiteral("» не открылась")).toStdString());
        keys << key;
        if (!shots.isEmpty()) {
            fs::create_directories(util::path_from_qstring(shots));
            win.grab().save(QDir(shots).filePath(key + QStringLiteral(".png")), "PNG");
        }
    }
    // The catalogue behind «Создать документ» reached the page.
    auto* create = qobject_cast<ui::CreateDocPage*>(win.pages.at(QStringLiteral("create")));
    const int kinds = create ? create->kind->count() : 0;
    const int types = create ? create->doc_type->count() : 0;
    if (kinds < 5 || types == 0)
        throw std::runtime_error((QStringLiteral("«Создать документ»: видов ") + QString::number(kinds)
            + QStringLiteral(", типов ") + QString::number(types))
                .toStdString());
    const QString case_tabs = _check_case_tabs(*ctx, win, shots);
    const QStringList windows = _check_new_windows(*ctx, win, shots);
    return QStringLiteral("главное окно построено, мост работает; страницы ") + keys.join(QStringLiteral(", "))
        + QStringLiteral("; «Создать документ»: ")
        + util::counted(kinds, QStringLiteral("вид"), QStringLiteral("вида"), QStringLiteral("видов"))
        + QStringLiteral(" в списке; карточка дела: ") + case_tabs + QStringLiteral("; окна ")
        + windows.join(QStringLiteral(", "));
}

const std::vector<Check>& CHECKS()
{
    static const std::vector<Check> checks = {
        { QStringLiteral("resources"), selftest::_check_resources },
        { QStringLiteral("sqlcipher"), selftest::_check_sqlcipher },
        { QStringLiteral("anonymization"), selftest::_check_anon },
        { QStringLiteral("pdf"), selftest::_check_pdf },
        { QStringLiteral("heic"), selftest::_check_heic },
        { QStringLiteral("docx"), selftest::_check_docx },
        { QStringLiteral("speech"), selftest::_check_speech },
        { QStringLiteral("backup"), selftest::_check_backup },
        { QStringLiteral("qt"), _check_qt },
        { QStringLiteral("ui"), _check_ui },
    };
    return checks;
}

int run(const std::optional<QString>& out, const std::vector<Check>& checks)
{
    util::Json results = util::Json::object();
    {
        QTemporaryDir tmp(QDir(QDir::tempPath()).filePath(QStringLiteral("vd-selftest-XXXXXX")));
        if (!tmp.isValid())
            throw std::runtime_error("временная папка не создана");
        const fs::path dir = util::path_from_qstring(tmp.path());
        for (const Check& check : checks) {
            util::Json entry = util::Json::object();
            const auto t0 = std::chrono::steady_clock::now();
            try {
                const QString detail = check.fn(dir);
                entry["ok"] = true;
                entry["detail"] = detail.toStdString();
            } catch (...) {
                const auto error = std::current_exception();
                entry["ok"] = false;
                entry["detail"] = selftest::failure_detail(error).toStdString();
                entry["trace"] = failure_trace(error, QStringLiteral("verdolina::app::run"), 6).toStdString();
            }
            const auto t1 = std::chrono::steady_clock::now();
            entry["seconds"] = util::round_half_even(std::chrono::duration<double>(t1 - t0).count(), 2);
            results[check.name.toStdString()] = std::move(entry);
        }
        // A file a check still holds stays behind; the removal's errors are
        // of no interest.
        tmp.remove();
    }
    bool ok = true;
    for (const auto& [name, entry] : results.items())
        ok = ok && entry.value("ok", false);
    util::Json report = util::Json::object();
    report["ok"] = ok;
    report["frozen"] = update::is_release_build();
    report["executable"] = platform::executable_path();
    report["checks"] = std::move(results);
    const std::string text = selftest::report_text(report);
    selftest::write_report_file(out && !out->isEmpty() ? *out : selftest::default_report_file(), text);
    selftest::print_report(text);
    return ok ? 0 : 1;
}

SelfTestArgs parse_self_test_args(const std::vector<std::string>& argv)
{
    SelfTestArgs args;
    // Arguments come in the local code page (ANSI on Windows), not UTF-8.
    const auto after = [&](const char* option) -> std::optional<QString> {
        const auto it = std::find(argv.begin(), argv.end(), option);
        if (it == argv.end() || std::next(it) == argv.end())
            return std::nullopt;
        return QString::fromLocal8Bit(*std::next(it));
    };
    args.out = after("--self-test-out");
    args.transcribe = after("--self-test-transcribe");
    return args;
}

int run_self_test(const std::vector<std::string>& argv)
{
    if (!argv.empty())
        g_program_path = argv.front();
    const SelfTestArgs args = parse_self_test_args(argv);
    if (args.transcribe)
        return selftest::transcribe_check(*args.transcribe, args.out, failure_trace);
    return run(args.out);
}

} // namespace verdolina::app
