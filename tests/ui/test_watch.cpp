// The folder-watch controller over a real application context and a watch
// manager driven by hand (its own clock, a fake notifier): the known-file
// filter, the pending lists, the notice texts and the tray; then once live,
// with the real notifier, a file dropped into a watched folder.
#include "scanner/fake_notifier.h"
#include "scanner/fs.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"
#include "ui/app_context.h"
#include "ui/tray.h"
#include "ui/watch.h"
#include "ui_test_util.h"
#include "util/path.h"

#include <QDate>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace verdolina;
namespace vt = verdolina::testing;
namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes exact, so digests agree on every platform. The temporary stream
// closes at the end of the statement, and the file is complete before anyone hashes or watches it.
void write_bytes(const fs::path& p, const std::string& bytes)
{
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// Declaration order matters here: dir comes before ctx and folder, which use it, and tray, hub and
// now come before the controller that refers to them.
struct WatchController : ::testing::Test {
    QApplication* app = vt::gui_app();
    vt::TempDir dir;
    std::unique_ptr<ui::AppContext> ctx = ui::AppContext::open(config::AppPaths { dir / "data" });
    vt::FakeNotifierHub hub;
    // The manager's clock, in seconds. It moves only in report(), so quiet times pass without real
    // waiting.
    double now = 0;
    ui::Tray tray;
    std::unique_ptr<ui::FolderWatchController> w;
    fs::path folder = dir / util::path_from_utf8("Дело");

    void SetUp() override
    {
        fs::create_directories(folder);
        scanner::WatchOptions o;
        // A polling interval far beyond anything this clock reaches, which leaves touch() as the
        // source of reports.
        o.poll = 1e6;
        o.clock = [this] { return now; };
        o.make_notifier = hub.factory();
        w = std::make_unique<ui::FolderWatchController>(*ctx, &tray, nullptr, o);
    }
    ~WatchController() override
    {
        // The controller goes first: it holds a reference to the context, and its clock reads now.
        w.reset();
        ctx->shutdown();
    }

    // Inserts the row without telling anyone: the controller learns of it at the next refresh() or
    // "cases" signal. Without f the case uses the fixture's folder, and a folder given through f
    // is not created.
    std::int64_t add_case(const QString& title, bool watch = true, std::optional<fs::path> f = std::nullopt)
    {
        return ctx->db().insert("INSERT INTO cases(title, folder_path, watch_folder) VALUES(?,?,?)",
            { title, scanner::from_fs(f.value_or(folder)), watch ? 1 : 0 });
    }
    // Returns the path in the scanner's own spelling, the form in which the manager and the
    // controller handle it.
    QString put(const fs::path& p, const std::string& content = "data")
    {
        write_bytes(p, content);
        return scanner::from_fs(p);
    }
    // The manager hears of the file and reports it after its quiet time; the
    // queued report then reaches the controller.
    void report(std::int64_t case_id, const QString& path)
    {
        w->manager->touch(case_id, path);
        // The two checks fall 6.5 and 7.5 seconds after the touch.
        now += 6.5;
        w->manager->check();
        now += 1.0;
        w->manager->check();
        QCoreApplication::processEvents();
    }
    // File names pending for one case, in the order they were reported; empty when the case has no
    // entry.
    std::vector<QString> names(std::int64_t case_id)
    {
        std::vector<QString> out;
        for (const auto& [id, files] : w->pending)
            if (id == case_id)
                for (const auto& f : files)
                    out.push_back(f.name());
        return out;
    }
};

TEST_F(WatchController, ReportsReachThePendingListTrayAndBarOnce)
{
    const auto id = add_case(QStringLiteral("Взыскание долга"));
    // refresh() returns what is now watched, case id to absolute folder. Later reports depend on
    // this call having registered the folder.
    EXPECT_EQ(w->refresh(), (std::map<std::int64_t, QString> { { id, scanner::from_fs(fs::absolute(folder)) } }));
    QSignalSpy changed(w.get(), &ui::FolderWatchController::pending_changed);
    const QString a = put(folder / util::path_from_utf8("иск.pdf"));
    report(id, a);
    ASSERT_EQ(tray.history.size(), 1u);
    EXPECT_EQ(tray.history[0].title, QStringLiteral("Новый документ в папке дела"));
    EXPECT_EQ(tray.history[0].text,
        QStringLiteral(
            "В папке дела «Взыскание долга» появился документ: иск.pdf. Добавить как событие и обновить позицию?"));
    // The payload carries the case id, which lets a click on the tray message find its case.
    EXPECT_EQ(tray.history[0].payload.value<ui::TrayPayload>(), (ui::TrayPayload { "watch", id }));
    EXPECT_EQ(changed.count(), 1);

    // The same file again while pending: nothing new.
    emit w->file_detected(id, a);
    QCoreApplication::processEvents();
    EXPECT_EQ(tray.history.size(), 1u);
    EXPECT_EQ(changed.count(), 1);
    // The bar and the tray show the same sentence for the case.
    EXPECT_EQ(w->summary(), std::make_pair(std::optional<std::int64_t>(id), tray.history[0].text));
}

// A file counts as known when a document of the same case has the same digest and a status that
// means its text was processed. Path and name do not settle it.
TEST_F(WatchController, ProcessedContentOfTheSameCaseIsKnown)
{
    const auto id = add_case(QStringLiteral("А"));
    const auto other = add_case(QStringLiteral("Б"), true, dir / util::path_from_utf8("другое"));
    const QString f = put(folder / "a.pdf", "same content");
    const QString sha = scanner::sha256_file(f);
    // The first three statuses mean finished work. The others leave something to do, so the file
    // must still be announced, and a finished document of another case does not count.
    struct Case {
        std::int64_t case_id;
        const char* status;
        bool known;
    } cases[] = {
        { id, "recognized", true },
        { id, "anonymized", true },
        { id, "summarized", true },
        { id, "new", false },
        { id, "error", false },
        { id, "pending_ocr", false },
        { other, "summarized", false },
    };
    for (const Case& c : cases) {
        // One row at a time, so each result comes from its own status and case.
        ctx->db().run("DELETE FROM document");
        ctx->db().insert("INSERT INTO document(case_id, path, sha256, status) VALUES(?,?,?,?)",
            { c.case_id, QStringLiteral("a.pdf"), sha, c.status });
        EXPECT_EQ(ui::is_known(ctx->db(), id, f), c.known) << c.status;
    }
    // A file that cannot be hashed is not processed.
    EXPECT_FALSE(ui::is_known(ctx->db(), id, scanner::from_fs(folder / util::path_from_utf8("нет.pdf"))));

    // Through the watcher: a known file never reaches the list.
    ctx->db().run("UPDATE document SET case_id=?, status='summarized'", { id });
    w->refresh();
    report(id, f);
    EXPECT_TRUE(w->pending.empty());
    // Same file and same digest: the status alone decides that this second report gets through.
    ctx->db().run("UPDATE document SET status='new'");
    report(id, f);
    EXPECT_EQ(names(id), (std::vector<QString> { "a.pdf" }));
}

TEST_F(WatchController, NoticeTextsSummaryAndTake)
{
    const auto first = add_case(QStringLiteral("Взыскание долга"));
    const auto untitled = add_case(QString(), true, dir / util::path_from_utf8("второе"));
    // Skips the manager and its quiet time. The signal is queued, so events must be processed
    // before pending changes. The paths do not exist, which makes every file unknown.
    auto pend = [&](std::int64_t id, const QString& path) {
        emit w->file_detected(id, path);
        QCoreApplication::processEvents();
    };
    EXPECT_EQ(w->summary(), std::make_pair(std::optional<std::int64_t> {}, QString()));
    EXPECT_EQ(w->notice_text(first), QString());

    const QString tail = QStringLiteral(". Добавить как событие и обновить позицию?");
    const QString head = QStringLiteral("В папке дела «Взыскание долга» ");
    const QString d = dir.path().string().c_str();
    pend(first, d + "/a.pdf");
    // A backslash also separates the name, so Windows paths give "b.pdf" on any platform.
    pend(first, d + "\\b.pdf");
    pend(first, d + "/c.pdf");
    EXPECT_EQ(w->notice_text(first), head + QStringLiteral("появились документы (3): a.pdf, b.pdf, c.pdf") + tail);
    pend(first, d + "/d.pdf");
    // At most three names are listed: with four files the count says 4 and an ellipsis stands for
    // the last one.
    EXPECT_EQ(w->notice_text(first), head + QStringLiteral("появились документы (4): a.pdf, b.pdf, c.pdf…") + tail);
    pend(untitled, d + "/e.pdf");
    EXPECT_EQ(w->notice_text(untitled), QStringLiteral("В папке дела «» появился документ: e.pdf") + tail);
    // A report for a case that is gone is dropped.
    pend(9999, d + "/x.pdf");
    // The two entries are the titled and the untitled case; 9999 has no row and adds none.
    EXPECT_EQ(w->pending.size(), 2u);

    // With several cases waiting, the summary speaks for the one reported first and moves on when
    // that one is taken.
    EXPECT_EQ(w->summary().first, first);
    QSignalSpy changed(w.get(), &ui::FolderWatchController::pending_changed);
    const auto taken = w->take(first);
    ASSERT_EQ(taken.size(), 4u);
    EXPECT_EQ(taken[1].name(), QStringLiteral("b.pdf"));
    EXPECT_EQ(taken[0].case_id, first);
    EXPECT_EQ(w->summary().first, untitled);
    EXPECT_TRUE(w->take(first).empty());
    w->dismiss(untitled);
    // Three calls since the spy was made: the first take(), the second one that found nothing, and
    // dismiss(). The empty take() signals too.
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(w->summary(), std::make_pair(std::optional<std::int64_t> {}, QString()));
    // A file that is gone dates from today.
    EXPECT_EQ(taken[0].file_date(), QDate::currentDate().toString(Qt::ISODate));
}

TEST_F(WatchController, FollowsCaseChangesUntilShutdown)
{
    const auto id = add_case(QStringLiteral("А"), false);
    EXPECT_TRUE(w->refresh().empty());
    ctx->db().run("UPDATE cases SET watch_folder=1 WHERE id=?", { id });
    // Only a change of cases can alter the folders, so "events" must not trigger a new look at the
    // table.
    emit ctx->data_changed(QStringLiteral("events"));
    EXPECT_TRUE(w->manager->folders().empty());
    emit ctx->data_changed(QStringLiteral("cases"));
    EXPECT_EQ(w->manager->folders().size(), 1u);
    // Archived, hidden or folderless cases are not watched.
    add_case(QStringLiteral("Б"), true, dir / util::path_from_utf8("второе"));
    ctx->db().run("UPDATE cases SET archived=1 WHERE title='Б'");
    // The folder is made to exist, so that being archived is the one reason left for not watching
    // it.
    fs::create_directories(dir / util::path_from_utf8("второе"));
    EXPECT_EQ(w->refresh().size(), 1u);

    // From here refresh() returns nothing and does not touch the manager, although the table now
    // says no case is watched. Late reports still in the queue are dropped as well.
    ctx->closed = true;
    ctx->db().run("UPDATE cases SET watch_folder=0");
    EXPECT_TRUE(w->refresh().empty());
    EXPECT_EQ(w->manager->folders().size(), 1u); // left as it was
    emit w->file_detected(id, QStringLiteral("/x/a.pdf"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(w->pending.empty());
    // Put back before the destructor calls shutdown() on the context.
    ctx->closed = false;
    w->stop();
    // A second stop() must do nothing, as the controller's own end may follow an explicit one.
    w->stop();
}

TEST(WatchLive, ADroppedFileReachesTheTray)
{
    vt::gui_app();
    vt::TempDir dir;
    auto ctx = ui::AppContext::open(config::AppPaths { dir / "data" });
    const fs::path folder = dir / "case";
    fs::create_directories(folder);
    const auto id = ctx->db().insert("INSERT INTO cases(title, folder_path, watch_folder) VALUES(?,?,1)",
        { QStringLiteral("Живое дело"), scanner::from_fs(folder) });
    // Declared outside the block so that it outlives the controller, which keeps a pointer to it.
    ui::Tray tray;
    {
        scanner::WatchOptions o;
        // Short times keep the test quick. With no clock or notifier given, the real ones are
        // used.
        o.debounce = 0.05;
        o.poll = 0.02;
        ui::FolderWatchController w(*ctx, &tray, nullptr, o);
        // The folder is watched before the file is written, so the file arrives as a change and
        // not as something already there.
        ASSERT_EQ(w.refresh().size(), 1u);
        write_bytes(folder / util::path_from_utf8("жалоба.pdf"), "%PDF-1.4 test");
        QElapsedTimer t;
        t.start();
        // qWait() runs the event loop, which the queued report needs; a plain sleep would hold it
        // back. The loop ends at the first message or after 5 seconds.
        while (tray.history.empty() && t.elapsed() < 5000)
            QTest::qWait(20);
        ASSERT_EQ(tray.history.size(), 1u);
        EXPECT_TRUE(tray.history[0].text.contains(QStringLiteral("появился документ: жалоба.pdf")));
        EXPECT_EQ(w.summary().first, id);
        w.stop();
    }
    ctx->shutdown();
}

} // namespace
