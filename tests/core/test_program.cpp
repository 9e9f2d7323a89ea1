// The program entry, run in this process over a data folder of its own: the
// switches, the database error, the tray start and a normal close.
#include "app/program.h"
#include "storage/keys.h"
#include "ui/app_context.h"
#include "ui/main_window.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"
#include "ui/msg.h"
#include "ui/tray.h"
#include "util/json.h"

#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>

using namespace verdolina;
namespace vt = verdolina::testing;
namespace fs = std::filesystem;

namespace {

std::string read_file_bytes(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

QWidget* program_window()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowTitle() == QStringLiteral("Вердолина") && !w->parent())
            return w;
    return nullptr;
}

class Program : public ::testing::Test {
protected:
    Program()
        : app(vt::gui_app())
    {
        qputenv("VERDOLINA_DATA_DIR", QByteArray::fromStdString(data.string()));
    }
    ~Program() override { qunsetenv("VERDOLINA_DATA_DIR"); }

    // Runs the program; once its event loop runs, `act` sees the window
    // (or none) and ends the run.
    int run(std::vector<std::string> args, std::function<void(QWidget*)> act)
    {
        QTimer::singleShot(0, [act] { act(program_window()); });
        args.insert(args.begin(), "verdolina");
        return app::program_main(args);
    }

    QApplication* app;
    vt::TempDir dir;
    fs::path data = dir / "Verdolina";
    ui::msg::ScopedPrompts prompts;
};

TEST_F(Program, NormalCloseShowsTheWindowAndEndsWithZero)
{
    struct Row {
        std::vector<std::string> args;
    };
    // "--tray" without a tray, and a self-test option without the self-test,
    // change nothing.
    const Row rows[] = { { {} }, { { "--tray" } }, { { "--self-test-out", "report.json" } } };
    for (const auto& r : rows) {
        bool shown = false;
        QStringList menu;
        const int status = run(r.args, [&](QWidget* w) {
            ASSERT_NE(w, nullptr);
            shown = w->isVisible();
            if (auto* main = qobject_cast<ui::MainWindow*>(w))
                for (int i = 0; i < main->nav->count(); ++i)
                    menu << main->nav->item(i)->text();
            w->close();
        });
        EXPECT_EQ(menu,
            QStringList({ "Мои дела", "Календарь сроков", "Анализ папки дела", "Создать документ", "Проверить договор",
                "Судебная практика", "Транскрибация", "Стороны и участники", "Мой профиль" }))
            << "the real main window";
        EXPECT_EQ(status, 0);
        EXPECT_TRUE(shown);
        EXPECT_EQ(program_window(), nullptr) << "the window is gone after the run";
    }
    EXPECT_TRUE(fs::exists(data / "data.db"));
    EXPECT_TRUE(fs::exists(data / "logs" / "app.log"));
    EXPECT_EQ(QCoreApplication::applicationName(), "Вердолина");
    EXPECT_EQ(QLocale().language(), QLocale::Russian);
}

TEST_F(Program, TrayStartKeepsTheWindowHidden)
{
    auto& available = ui::Tray::system_tray_available();
    const auto real = available;
    available = [] { return true; };
    bool hidden = false;
    const int status = run({ "--tray" }, [&](QWidget* w) {
        hidden = w && !w->isVisible();
        QApplication::quit();
    });
    available = real;
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(hidden);
}

TEST_F(Program, CloseToTrayKeepsTheProgramRunningUntilTheTrayExit)
{
    ASSERT_EQ(run({}, [](QWidget* w) { w->close(); }), 0);
    {
        auto ctx = ui::AppContext::open(config::AppPaths { data });
        ctx->db().set_setting(QStringLiteral("deadlines"), { { "close_to_tray", true } });
        ctx->shutdown();
    }
    auto& available = ui::Tray::system_tray_available();
    const auto real = available;
    available = [] { return true; };
    bool hidden = false;
    const int status = run({}, [&](QWidget* w) {
        auto* main = qobject_cast<ui::MainWindow*>(w);
        ASSERT_NE(main, nullptr);
        main->close();
        hidden = !main->isVisible() && main->tray_hint_shown;
        // The loop still runs: the tray's "Выход" ends it.
        QTimer::singleShot(0, main, [main] { emit main->tray->quit_requested(); });
    });
    available = real;
    EXPECT_TRUE(hidden);
    EXPECT_EQ(status, 0);
}

TEST_F(Program, AWrongDatabaseKeyShowsOneBoxAndEndsWithTwo)
{
    // A database made under one key, then opened with another.
    ASSERT_EQ(run({}, [](QWidget* w) { w->close(); }), 0);
    storage::KeyManager other(dir / "other-keys");
    other.db_key();
    fs::copy_file(other.key_file(storage::kDbKey), data / "keys" / "db.bin", fs::copy_options::overwrite_existing);
    const auto before = read_file_bytes(data / "data.db");
    std::vector<std::pair<QString, QString>> boxes;
    ui::msg::prompts().error
        = [&](QWidget*, const QString& text, const QString& title) { boxes.emplace_back(text, title); };
    bool window_seen = false;
    const int status = run({}, [&](QWidget* w) { window_seen = w != nullptr; });
    EXPECT_EQ(status, 2);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].first, "Не удалось открыть базу данных программы: нет ключа доступа или файл повреждён.");
    EXPECT_EQ(boxes[0].second, "Ошибка");
    QCoreApplication::processEvents();
    EXPECT_FALSE(window_seen);
    EXPECT_EQ(read_file_bytes(data / "data.db"), before) << "the file stays as it was";
}

TEST_F(Program, ADamagedDatabaseWithoutItsKeyEndsWithTwo)
{
    fs::create_directories(data);
    std::ofstream(data / "data.db", std::ios::binary) << std::string(8192, '\x5a');
    int boxes = 0;
    ui::msg::prompts().error = [&](QWidget*, const QString&, const QString&) { ++boxes; };
    EXPECT_EQ(run({}, [](QWidget*) {}), 2);
    EXPECT_EQ(boxes, 1);
    QCoreApplication::processEvents();
}

TEST_F(Program, AnyOtherFailureIsReportedOnceAndEndsWithOne)
{
    // The data folder cannot be made: a file stands in its way.
    std::ofstream(dir / "blocker") << "x";
    qputenv("VERDOLINA_DATA_DIR", QByteArray::fromStdString((dir / "blocker" / "Verdolina").string()));
    std::vector<QString> boxes;
    ui::msg::prompts().error = [&](QWidget*, const QString& text, const QString&) { boxes.push_back(text); };
    EXPECT_EQ(run({}, [](QWidget*) {}), 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].startsWith("Произошла внутренняя ошибка программы.")) << boxes[0].toStdString();
    QCoreApplication::processEvents();
}

TEST_F(Program, SelfTestAndWorkerRunWithoutTheProgram)
{
    const fs::path report = dir / "report.json";
    EXPECT_EQ(app::program_main({ "verdolina", "--tray", "--self-test", "--self-test-out", report.string() }), 1);
    std::ifstream in(report);
    const auto json = util::Json::parse(in);
    EXPECT_EQ(json["ok"], false);
    // A worker whose input is already closed has no work and ends at once.
    ASSERT_NE(std::freopen("/dev/null", "r", stdin), nullptr);
    EXPECT_EQ(app::program_main({ "verdolina", "--page-worker" }), 0);
    EXPECT_FALSE(fs::exists(data)) << "neither touches the data folder";
    EXPECT_EQ(program_window(), nullptr);
}

} // namespace
