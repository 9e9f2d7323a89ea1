// The program entry, run in this process over a data folder of its own: the
// switches, the database error, the tray start and a normal close.
#include "app/program.h"
#include "platform/crypto.h"
#include "platform/protect.h"
#include "storage/database.h"
#include "storage/keys.h"
#include "support/qt_app.h"
#include "support/small_mount.h"
#include "support/temp_dir.h"
#include "ui/app_context.h"
#include "ui/main_window.h"
#include "ui/msg.h"
#include "ui/tray.h"
#include "util/json.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QTimer>
#include <QWidget>
#include <csignal>
#include <filesystem>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

using namespace verdolina;
namespace vt = verdolina::testing;
namespace fs = std::filesystem;

namespace {

// A file that is missing or can't be opened yields an empty string, the same as an empty file, so
// callers that care about the difference must check for existence themselves.
std::string read_file_bytes(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Looks through all top-level widgets, hidden ones included, so a window that sits in the tray is
// found too. Null means no parentless widget with the program's title exists at this moment.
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
        // This has to wait for the constructor body: `data` is built from `dir` in the member
        // initializers, before the body runs. The folder itself isn't created here, so a test
        // starts with no data folder at all.
        qputenv("VERDOLINA_DATA_DIR", QByteArray::fromStdString(data.string()));
    }
    ~Program() override { qunsetenv("VERDOLINA_DATA_DIR"); }

    // Runs the program; once its event loop runs, `act` sees the window
    // (or none) and ends the run.
    int run(std::vector<std::string> args, std::function<void(QWidget*)> act)
    {
        // The call is queued before the program starts and waits for an event loop. If
        // program_main returns early with an error, it stays queued, and whatever `act` captured
        // by reference must still be alive when it fires. Tests that expect an early return
        // therefore call processEvents() before their locals go out of scope.
        QTimer::singleShot(0, [act] { act(program_window()); });
        // Fills the slot of the program name, so `{ "--tray" }` becomes `{ "verdolina", "--tray"
        // }`. `args` is a copy, and the caller's table row keeps its own list.
        args.insert(args.begin(), "verdolina");
        return app::program_main(args);
    }

    QApplication* app;
    vt::TempDir dir;
    // Built from `dir`, which must stay declared above it because members are initialized in
    // declaration order.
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
    // The rows share one data folder: the first run creates it and the next two open what the
    // earlier run left behind.
    for (const auto& r : rows) {
        bool shown = false;
        QStringList menu;
        const int status = run(r.args, [&](QWidget* w) {
            ASSERT_NE(w, nullptr);
            shown = w->isVisible();
            // If the window found by title is of another type, the cast gives null, `menu` stays
            // empty and the comparison below fails. The texts are copied here because the window
            // no longer exists after the run.
            if (auto* main = qobject_cast<ui::MainWindow*>(w))
                for (int i = 0; i < main->nav->count(); ++i)
                    menu << main->nav->item(i)->text();
            // Closing the window is what ends the run with status 0; without it the event loop
            // would go on.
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
    // A reference is needed: assigning through it replaces the check that the program itself
    // consults, while a copy would leave the program with the real one.
    auto& available = ui::Tray::system_tray_available();
    const auto real = available;
    available = [] { return true; };
    bool hidden = false;
    const int status = run({ "--tray" }, [&](QWidget* w) {
        // A missing window counts as a failure here: the program must have built its window and
        // left it invisible.
        hidden = w && !w->isVisible();
        // There is no visible window whose closing could end the run, so the loop is told to quit
        // directly.
        QApplication::quit();
    });
    // Put back straight after the run, since the replaced check is shared by the later tests of
    // this process.
    available = real;
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(hidden);
}

TEST_F(Program, CloseToTrayKeepsTheProgramRunningUntilTheTrayExit)
{
    ASSERT_EQ(run({}, [](QWidget* w) { w->close(); }), 0);
    {
        auto ctx = ui::AppContext::open(config::AppPaths { data });
        // Stored between two runs, so the next start reads it from the database. The first run
        // above made that database, and this context is shut down and destroyed before the program
        // opens the file again.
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
        // Read directly after close(): with the setting on, the window must be hidden and the hint
        // marked as shown, yet the object still exists.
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
    // A second key store in its own folder supplies the foreign key. db_key() is called for its
    // side effect: it makes the key file that the next line copies over the program's own.
    storage::KeyManager other(dir / "other-keys");
    other.db_key();
    fs::copy_file(other.key_file(storage::kDbKey), data / "keys" / "db.bin", fs::copy_options::overwrite_existing);
    const auto before = read_file_bytes(data / "data.db");
    std::vector<std::pair<QString, QString>> boxes;
    ui::msg::prompts().error
        = [&](QWidget*, const QString& text, const QString& title) { boxes.emplace_back(text, title); };
    // Stays false both when `act` never ran and when it ran without a window; the processEvents()
    // call below makes sure that it did run before the check.
    bool window_seen = false;
    const int status = run({}, [&](QWidget* w) { window_seen = w != nullptr; });
    EXPECT_EQ(status, 2);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].first, "Не удалось открыть базу данных программы: нет ключа доступа или файл повреждён.");
    EXPECT_EQ(boxes[0].second, "Ошибка");
    // The failed start never reached the event loop, so the queued `act` runs here, while
    // `window_seen` still exists.
    QCoreApplication::processEvents();
    EXPECT_FALSE(window_seen);
    EXPECT_EQ(read_file_bytes(data / "data.db"), before) << "the file stays as it was";
}

TEST_F(Program, ADamagedDatabaseWithoutItsKeyEndsWithTwo)
{
    fs::create_directories(data);
    // The stream is a temporary, closed and flushed at the end of this statement, so the run sees
    // all 8192 bytes. No run came before it in this test, hence there is no `keys` folder beside
    // the file.
    std::ofstream(data / "data.db", std::ios::binary) << std::string(8192, '\x5a');
    int boxes = 0;
    ui::msg::prompts().error = [&](QWidget*, const QString&, const QString&) { ++boxes; };
    EXPECT_EQ(run({}, [](QWidget*) {}), 2);
    EXPECT_EQ(boxes, 1);
    QCoreApplication::processEvents();
}

TEST_F(Program, AnyOtherFailureIsReportedOnceAndEndsWithOne)
{
    // Stored settings that are no JSON object.
    ASSERT_EQ(run({}, [](QWidget* w) { w->close(); }), 0);
    {
        auto ctx = ui::AppContext::open(config::AppPaths { data });
        // A bare number where the start expects an object. The database and its keys are intact,
        // so the failure has to come out as status 1 and not as the database error's 2.
        ctx->db().set_setting(QStringLiteral("app"), 5);
        ctx->shutdown();
    }
    std::vector<QString> boxes;
    ui::msg::prompts().error = [&](QWidget*, const QString& text, const QString&) { boxes.push_back(text); };
    EXPECT_EQ(run({}, [](QWidget*) {}), 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].startsWith("Произошла внутренняя ошибка программы.")) << boxes[0].toStdString();
    QCoreApplication::processEvents();
}

// Every file below the data folder and the master key, with its bytes; the
// log is left out, it is meant to grow.
std::map<fs::path, std::string> snapshot(const fs::path& data)
{
    // Keyed by path, so comparing two snapshots finds changed bytes, removed files and added files
    // at once. Folders are not recorded themselves.
    std::map<fs::path, std::string> out;
    std::error_code ec;
    // The error_code form turns a folder that doesn't exist yet into "no entries" instead of an
    // exception; rows that run before any first start need this.
    if (fs::is_directory(data, ec))
        for (const auto& e : fs::recursive_directory_iterator(data))
            if (e.is_regular_file() && e.path().parent_path().filename() != "logs")
                out[e.path()] = read_file_bytes(e.path());
    // Added separately, so that it is covered wherever it lies. When the file is missing it has no
    // entry, and a start that quietly made a new one would show up as a difference.
    if (fs::exists(platform::master_key_file()))
        out[platform::master_key_file()] = read_file_bytes(platform::master_key_file());
    return out;
}

void flip_bytes(const fs::path& file, std::uintmax_t offset, int count)
{
    // Opening for both reading and writing keeps the existing content; output mode alone would
    // empty the file.
    std::fstream f(file, std::ios::binary | std::ios::in | std::ios::out);
    f.seekg(static_cast<std::streamoff>(offset));
    std::string bytes(static_cast<std::size_t>(count), '\0');
    f.read(bytes.data(), count);
    // Inverting all bits guarantees that each byte really changes, whatever it held; writing a
    // fixed value could happen to match.
    for (char& c : bytes)
        c = static_cast<char>(~c);
    // A file stream has one position for reading and writing, and the read has moved it past the
    // block, so it must go back before the write.
    f.seekp(static_cast<std::streamoff>(offset));
    f.write(bytes.data(), count);
}

// The pages of the settings table and its index: the start reads them.
std::vector<std::int64_t> settings_pages(const fs::path& data)
{
    const QByteArray key = storage::KeyManager(data / "keys").db_key();
    auto db = storage::open_database(data / "data.db", key);
    std::vector<std::int64_t> pages;
    // `tbl_name` holds the owning table for indexes as well, so one condition finds both kinds.
    // These are the root pages, numbered from 1.
    for (const auto& row : db->query("SELECT rootpage FROM sqlite_master WHERE tbl_name = 'settings'"))
        pages.push_back(row.to_int("rootpage"));
    // Closed before the pages are returned, because the caller goes on to overwrite bytes of this
    // very file.
    db->close();
    return pages;
}

std::string log_text(const fs::path& data)
{
    return read_file_bytes(data / "logs" / "app.log");
}

// Each row gets its own folder, is damaged by `prepare`, and is then started once. A refused start
// must show one box and leave the files byte for byte as `prepare` left them. The master key is
// shared by all rows, so it is restored after each one.
TEST_F(Program, EveryStartUpFaultOfTheDataFolderHasItsBoxAndChangesNothing)
{
    const QString db_box = QString::fromUtf8(app::DATABASE_ERROR_TEXT);
    // Permission bits don't hold back root, so the read-only row needs a real mount in that case.
    const bool root = ::geteuid() == 0;
    struct Row {
        const char* name;
        // Prepares the data folder `d` after a normal first run (`first`
        // false) or before any (`first` true); false: skip the row here.
        bool first;
        // Mounts go into the caller's vector because they have to outlive this call and stay in
        // place during the run.
        std::function<bool(const fs::path& d, std::vector<std::unique_ptr<vt::SmallMount>>& mounts)> prepare;
        int status;
        QString box; // the box text, or its beginning
        const char* log; // a line the log must hold, or null
    };
    const Row rows[] = {
        { "changed db.bin", false,
            [](const fs::path& d, auto&) {
                // Changes bytes 10 to 13 and keeps the file's length, unlike the rows below that
                // empty it.
                flip_bytes(d / "keys" / "db.bin", 10, 4);
                return true;
            },
            2, db_box, "key db does not open: ProtectError" },
        { "empty db.bin", false,
            [](const fs::path& d, auto&) {
                std::ofstream(d / "keys" / "db.bin", std::ios::trunc);
                return true;
            },
            2, db_box, "key db does not open: ProtectError" },
        { "empty field.bin", false,
            [](const fs::path& d, auto&) {
                std::ofstream(d / "keys" / "field.bin", std::ios::trunc);
                return true;
            },
            2, db_box, "key field does not open: ProtectError" },
        { "missing master key", false,
            [](const fs::path&, auto&) {
                fs::remove(platform::master_key_file());
                return true;
            },
            2, db_box, "key field does not open: ProtectError" },
        { "shortened master key", false,
            [](const fs::path&, auto&) {
                fs::resize_file(platform::master_key_file(), 16);
                return true;
            },
            2, db_box, "database cannot be opened: " },
        { "foreign master key", false,
            [](const fs::path&, auto&) {
                std::ofstream(platform::master_key_file(), std::ios::binary | std::ios::trunc)
                    << platform::random_bytes(32);
                return true;
            },
            2, db_box, nullptr },
        { "damaged data.db pages", false,
            [](const fs::path& d, auto&) {
                // Page numbers start at 1, so page 3 begins at 2 * 4096 = 8192, and the bytes
                // 10192 to 10207 are inverted. The damage lies inside the page, and the file keeps
                // its size.
                for (const std::int64_t page : settings_pages(d))
                    flip_bytes(d / "data.db", static_cast<std::uintmax_t>(page - 1) * 4096 + 2000, 16);
                return true;
            },
            2, db_box, "database file damaged" },
        { "zero-byte data.db", false,
            [](const fs::path& d, auto&) {
                // The one row that must start normally: an empty file holds nothing to lose, so it
                // is accepted as a new database, with a line in the log.
                std::ofstream(d / "data.db", std::ios::trunc);
                return true;
            },
            0, QString(), "data.db is empty: opened as a new database" },
        { "read-only folder", true,
            [root](const fs::path& d, auto& mounts) {
                if (root) {
                    mounts.push_back(std::make_unique<vt::SmallMount>(d.parent_path(), 65536, true));
                    return mounts.back()->mounted();
                }
                fs::create_directories(d.parent_path());
                // Without the write bit on the parent, the data folder below it can't be created.
                fs::permissions(d.parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
                return true;
            },
            2, QStringLiteral("Нет доступа к папке данных программы: "), nullptr },
        { "full disk", true,
            [](const fs::path& d, auto& mounts) {
                mounts.push_back(std::make_unique<vt::SmallMount>(d.parent_path(), 65536));
                if (!mounts.back()->mounted())
                    return false;
                mounts.back()->fill();
                return true;
            },
            2, QStringLiteral("На диске нет места для папки данных программы: "), nullptr },
    };
    // A master key exists from the first run of this process on.
    ASSERT_EQ(run({}, [](QWidget* w) { w->close(); }), 0);
    // Kept to undo the rows that delete, shorten or replace the key; otherwise one row's damage
    // would decide the result of the next.
    const std::string master = read_file_bytes(platform::master_key_file());
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The extra level named after the row gives `prepare` a parent folder of its own to mount
        // over or lock, without touching the other rows.
        const fs::path d = dir / "rows" / r.name / "Verdolina";
        qputenv("VERDOLINA_DATA_DIR", QByteArray::fromStdString(d.string()));
        if (!r.first) {
            ASSERT_EQ(run({}, [](QWidget* w) { w->close(); }), 0);
        }
        std::vector<std::unique_ptr<vt::SmallMount>> mounts;
        if (!r.prepare(d, mounts)) {
            std::cout << "[ SKIPPED  ] " << r.name << ": no right to mount a small file system here\n";
            continue;
        }
        // Taken after `prepare`, so the damage belongs to the baseline and any difference comes
        // from the start itself.
        const auto before = snapshot(d);
        std::vector<QString> boxes;
        ui::msg::prompts().error = [&](QWidget*, const QString& text, const QString& title) {
            boxes.push_back(text);
            EXPECT_EQ(title, "Ошибка");
        };
        bool window_seen = false;
        const int status = run({}, [&](QWidget* w) {
            window_seen = w != nullptr;
            if (w)
                w->close();
        });
        // Runs `act` if the start failed before its event loop; both `window_seen` and `boxes`
        // must still be in scope.
        QCoreApplication::processEvents();
        EXPECT_EQ(status, r.status);
        if (r.status == 0) {
            EXPECT_TRUE(boxes.empty());
            EXPECT_TRUE(window_seen);
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            // A prefix is compared because the two folder messages go on with the path, which is
            // checked separately below.
            EXPECT_TRUE(boxes[0].startsWith(r.box)) << boxes[0].toStdString();
            EXPECT_FALSE(window_seen);
            EXPECT_EQ(snapshot(d), before) << "no file was changed, none was added";
        }
        if (r.first && !boxes.empty()) {
            EXPECT_TRUE(boxes[0].contains(QDir::toNativeSeparators(QString::fromStdString(d.string()))));
        }
        if (r.log) {
            EXPECT_NE(log_text(d).find(r.log), std::string::npos) << log_text(d);
        }
        // Existence is tested first, so a deleted key is caught as well as a changed one. A row
        // that starts normally must never get here.
        if (!fs::exists(platform::master_key_file()) || read_file_bytes(platform::master_key_file()) != master) {
            EXPECT_TRUE(r.status != 0);
            std::ofstream(platform::master_key_file(), std::ios::binary | std::ios::trunc) << master;
            // A key that had been deleted is created anew by the stream with default permissions,
            // so the owner-only mode is set explicitly.
            fs::permissions(platform::master_key_file(), fs::perms::owner_read | fs::perms::owner_write);
        }
        mounts.clear();
        std::error_code ec;
        // Gives the write bit back after the read-only row; the error_code form keeps a failure
        // here from throwing.
        fs::permissions(d.parent_path(), fs::perms::owner_all, ec);
    }
}

TEST_F(Program, EverythingTheProgramWritesIsTheUsersAlone)
{
    // A data folder that an older version left open to others.
    fs::create_directories(data);
    // The bits add up to 0755: everyone may list and enter the folder until the program's start
    // narrows it to 0700.
    fs::permissions(data,
        fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read | fs::perms::group_exec
            | fs::perms::others_exec);
    ASSERT_EQ(run({}, [](QWidget* w) { w->close(); }), 0);
    // The files of a running program too: the write-ahead log and its index.
    auto ctx = ui::AppContext::open(config::AppPaths { data });
    // A write through the open context, so that the write-ahead log is there to be checked.
    ctx->db().set_setting(QStringLiteral("probe"), 1);
    std::vector<std::string> seen;
    auto check = [&](const fs::path& p) {
        struct stat st { };
        // lstat doesn't follow links, so a symbolic link would be judged by its own mode and not
        // by that of its target.
        ASSERT_EQ(::lstat(p.c_str(), &st), 0);
        // The mask keeps the setuid, setgid and sticky bits too, so those must be clear as well.
        const unsigned mode = st.st_mode & 07777;
        EXPECT_EQ(mode, S_ISDIR(st.st_mode) ? 0700u : 0600u) << p;
        seen.push_back(p.filename().string());
    };
    // The iterator below yields what is inside the folder but not the folder itself.
    check(data);
    for (const auto& e : fs::recursive_directory_iterator(data))
        check(e.path());
    // Must come after the checks: an orderly close removes the write-ahead log.
    ctx->shutdown();
    // Guards against an empty pass: the mode checks say nothing about a file that wasn't there to
    // be visited.
    for (const char* name : { "keys", "logs", "tmp", "data.db", "data.db-wal", "db.bin", "app.log" })
        EXPECT_NE(std::find(seen.begin(), seen.end(), name), seen.end()) << name;
}

TEST_F(Program, TerminationSignalsEndTheProgramThroughItsShutdown)
{
    for (const int sig : { SIGTERM, SIGINT }) {
        bool shown = false;
        const int status = run({}, [&](QWidget* w) {
            // Raised inside the running loop. With the default action the signal would kill the
            // whole test process, so getting to the checks below already shows that the program
            // handles it.
            shown = w && w->isVisible();
            ::raise(sig);
        });
        EXPECT_EQ(status, 0) << sig;
        EXPECT_TRUE(shown);
        EXPECT_EQ(program_window(), nullptr);
        // The database was closed in order: its write-ahead log is gone.
        EXPECT_FALSE(fs::exists(data / "data.db-wal"));
        EXPECT_NE(log_text(data).find("termination requested"), std::string::npos);
    }
}

TEST_F(Program, SelfTestAndWorkerRunWithoutTheProgram)
{
    // Placed beside the data folder, not in it, so that the last checks can require that folder to
    // be absent.
    const fs::path report = dir / "report.json";
    // `--tray` is passed along to show that the self-test takes precedence. program_main is called
    // directly, since run() would queue a callback for a window that never comes.
    EXPECT_EQ(app::program_main({ "verdolina", "--tray", "--self-test", "--self-test-out", report.string() }), 0);
    std::ifstream in(report);
    const auto json = util::Json::parse(in);
    EXPECT_EQ(json["ok"], true) << json.dump(2);
    EXPECT_TRUE(json["checks"].contains("ui"));
    // A worker whose input is already closed has no work and ends at once.
    ASSERT_NE(std::freopen("/dev/null", "r", stdin), nullptr);
    EXPECT_EQ(app::program_main({ "verdolina", "--page-worker" }), 0);
    EXPECT_FALSE(fs::exists(data)) << "neither touches the data folder";
    EXPECT_EQ(program_window(), nullptr);
}

} // namespace
