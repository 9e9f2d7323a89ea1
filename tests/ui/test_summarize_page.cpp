// The folder-analysis page: the scan tree, the request folder of picked
// files, scanning and starting over a real application context, and the
// request history.
#include "support/qt_app.h"
#include "support/temp_dir.h"
#include "ui/app_context.h"
#include "ui/dialogs/task_failure.h"
#include "ui/errors.h"
#include "ui/flow.h"
#include "ui/msg.h"
#include "ui/pages/summarize.h"
#include "ui/widgets.h"
#include "ui_test_util.h"
#include "util/path.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QThread>
#include <fstream>
#include <gtest/gtest.h>

using namespace verdolina;
namespace vt = verdolina::testing;
namespace fs = std::filesystem;
using scanner::FileStatus;

namespace {

// An output stream does not create missing folders, so they are made first. The default text is
// one byte long, which keeps the file from counting as empty.
void write(const fs::path& p, const std::string& text = "x")
{
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// Runs the event loop until `done` holds (at most a few thousand turns).
template<class Pred> bool spin_until(Pred done)
{
    // The condition is tested before each turn, so one that already holds costs nothing. With 2 ms
    // of sleep a turn, giving up takes at least 8 seconds. The condition is evaluated once more at
    // the end, so it should have no side effects.
    for (int i = 0; i < 4000 && !done(); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    return done();
}

// An entry that exists in memory only. The kind is pdf whatever the name says, and 2048 bytes is
// the size that the tree shows as "2.0 КБ".
scanner::ScanEntry entry(const QString& rel, FileStatus status = FileStatus::New, bool included = true)
{
    scanner::ScanEntry e;
    e.rel_path = rel;
    e.path = rel;
    e.kind = QStringLiteral("pdf");
    e.size = 2048;
    e.mtime = 1709625600; // 2024-03-05 08:00 UTC
    e.status = status;
    e.included = included;
    return e;
}

QStringList tops(const QTreeWidget& t)
{
    QStringList out;
    for (int i = 0; i < t.topLevelItemCount(); ++i)
        out << t.topLevelItem(i)->text(0);
    return out;
}

struct Tree : ::testing::Test {
    // Must stay above tree: Qt does not allow a widget to be constructed before the application
    // object.
    QApplication* app = vt::gui_app();
    ui::ScanTree tree;
    scanner::ScanResult scan;
    void load(std::vector<scanner::ScanEntry> entries)
    {
        scan.entries = std::move(entries);
        tree.load(scan);
    }
};

// Lower-cased, the order is a.pdf, a/b.pdf, a/x.pdf, a/y.pdf, b.pdf, x/y/z.pdf. So a/b.pdf creates
// "a", A/x.pdf creates a separate "A", and a/y.pdf goes back to the "a" already there: sorting
// ignores case, but folder names keep it.
TEST_F(Tree, SortsByLowerCasedPathAndMakesFoldersOnTheirFirstFile)
{
    load({ entry("b.pdf"), entry("A/x.pdf"), entry("a/y.pdf"), entry("a/b.pdf"), entry("a.pdf"), entry("x/y/z.pdf") });
    // a.pdf before a/...: the full stop is below the slash.
    EXPECT_EQ(tops(tree), (QStringList { "a.pdf", "a", "A", "b.pdf", "x" }));
    QTreeWidgetItem* x = tree.topLevelItem(4);
    EXPECT_EQ(x->text(1), "Папка");
    ASSERT_EQ(x->childCount(), 1);
    EXPECT_EQ(x->child(0)->text(0), "y");
    EXPECT_EQ(x->child(0)->child(0)->text(0), "z.pdf");
    QTreeWidgetItem* lower = tree.topLevelItem(1);
    ASSERT_EQ(lower->childCount(), 2) << "a later file joins its folder's end";
    EXPECT_EQ(lower->child(0)->text(0), "b.pdf");
    EXPECT_EQ(lower->child(1)->text(0), "y.pdf");
    EXPECT_EQ(tree.topLevelItem(2)->child(0)->text(0), "x.pdf");
    EXPECT_TRUE(x->isExpanded());
    QTreeWidgetItem* b = tree.topLevelItem(3);
    EXPECT_EQ(b->text(1), "PDF");
    EXPECT_EQ(b->text(2), "2.0 КБ");
    EXPECT_EQ(b->text(4), "Новый");
    // A non-zero mtime fills the date column; the next test has an mtime of 0, which leaves it
    // empty.
    EXPECT_FALSE(b->text(3).isEmpty());

    load({ entry("only.pdf") });
    EXPECT_EQ(tops(tree), (QStringList { "only.pdf" })) << "a second load replaces everything";
}

// The first tick comes from included, but only for new and changed files: n.pdf starts clear and
// c.pdf ticked. The other four entries also have included set to true, and still get no check box.
TEST_F(Tree, OnlyNewAndChangedFilesCanBeTicked)
{
    auto note = entry("u.xyz", FileStatus::Unsupported);
    note.note = QStringLiteral("Формат не поддерживается");
    note.kind = QStringLiteral("weird");
    note.mtime = 0;
    load({ entry("n.pdf", FileStatus::New, false), entry("c.pdf", FileStatus::Changed),
        entry("p.pdf", FileStatus::Processed), note, entry("f.pdf", FileStatus::Filtered),
        entry("l.pdf", FileStatus::Locked) });
    // value(0) gives a null pointer when no row matches, so a name missing from the tree would
    // crash the test instead of failing it. The search is recursive and finds files inside folders
    // too.
    auto item = [&](const char* name) {
        return tree.findItems(QString::fromUtf8(name), Qt::MatchExactly | Qt::MatchRecursive).value(0);
    };
    EXPECT_EQ(item("n.pdf")->checkState(0), Qt::Unchecked);
    EXPECT_EQ(item("c.pdf")->checkState(0), Qt::Checked);
    EXPECT_EQ(tree.checked(), (QStringList { "c.pdf" }));
    item("n.pdf")->setCheckState(0, Qt::Checked);
    EXPECT_EQ(tree.checked(), (QStringList { "c.pdf", "n.pdf" }));

    for (const char* name : { "p.pdf", "u.xyz", "f.pdf", "l.pdf" }) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(item(name)->flags() & Qt::ItemIsUserCheckable);
        // An invalid check state makes Qt draw no box at all, while Qt::Unchecked would still draw
        // an empty one.
        EXPECT_FALSE(item(name)->data(0, Qt::CheckStateRole).isValid()) << "no check box";
    }
    EXPECT_FALSE(item("p.pdf")->isDisabled()) << "processed files stay readable";
    EXPECT_TRUE(item("u.xyz")->isDisabled());
    EXPECT_TRUE(item("l.pdf")->isDisabled());
    // The kind "pdf" is shown as "PDF", but a kind without a label of its own appears unchanged.
    EXPECT_EQ(item("u.xyz")->text(1), "weird");
    EXPECT_EQ(item("u.xyz")->text(3), "");
    EXPECT_EQ(item("u.xyz")->toolTip(0), "u.xyz\nФормат не поддерживается");

    // A check state forced onto a file that cannot be ticked never counts.
    item("p.pdf")->setCheckState(0, Qt::Checked);
    EXPECT_EQ(tree.checked(), (QStringList { "c.pdf", "n.pdf" }));
}

// Three ways to the text in column 4. Size 0 wins over the status New, even with included set; an
// unsupported file shows its own note if it has one, and the general phrase if the note is empty.
TEST_F(Tree, AFileThatWillNotBeAnalysedSaysWhy)
{
    auto empty = entry("пустой.txt");
    empty.size = 0;
    auto odd = entry("таблица.xyz", FileStatus::Unsupported, false);
    auto audio = entry("запись.mp3", FileStatus::Unsupported, false);
    audio.note = QStringLiteral("Транскрибация недоступна в этой версии");
    load({ empty, odd, audio, entry("иск.pdf") });
    auto status = [&](const char* name) {
        return tree.findItems(QString::fromUtf8(name), Qt::MatchExactly | Qt::MatchRecursive).value(0)->text(4);
    };
    EXPECT_EQ(status("пустой.txt"), "Пустой файл");
    EXPECT_EQ(status("таблица.xyz"), "Формат не поддерживается");
    EXPECT_EQ(status("запись.mp3"), "Транскрибация недоступна в этой версии");
    EXPECT_EQ(status("иск.pdf"), "Новый");
    EXPECT_EQ(tree.checked(), (QStringList { "иск.pdf" })) << "an empty file has nothing to analyse";
}

// The tick on "d" passes down through the subfolder "e" to b.pdf. It skips p.pdf, which is
// processed and cannot be ticked, and leaves z.pdf outside the folder clear.
TEST_F(Tree, TickingAFolderTicksItsFiles)
{
    load({ entry("d/a.pdf", FileStatus::New, false), entry("d/p.pdf", FileStatus::Processed),
        entry("d/e/b.pdf", FileStatus::Changed, false), entry("z.pdf", FileStatus::New, false) });
    EXPECT_TRUE(tree.checked().isEmpty());
    tree.topLevelItem(0)->setCheckState(0, Qt::Checked);
    EXPECT_EQ(tree.checked(), (QStringList { "d/a.pdf", "d/e/b.pdf" })) << "display order, no folders";
    // A tree that was never loaded must answer with an empty list.
    ui::ScanTree empty;
    EXPECT_TRUE(empty.checked().isEmpty());
}

TEST(RequestFolder, EachCallMakesAFreshFolderWithClashingNamesNumbered)
{
    vt::TempDir dir;
    // Nothing creates this folder beforehand, so the first copy has to make the missing parents
    // itself.
    const fs::path tmp = dir / "data" / "tmp";
    QStringList sources;
    for (const char* sub : { "a", "b", "c" }) {
        // Each file holds the name of its source folder, so the contents of a numbered copy tell
        // which source it came from.
        write(dir / sub / util::path_from_utf8("Договор.pdf"), sub);
        sources << util::path_to_qstring(dir / sub / util::path_from_utf8("Договор.pdf"));
    }
    write(dir / "s" / "scan");
    write(dir / "t" / "scan");
    write(dir / "s" / "a.tar.gz");
    write(dir / "t" / "a.tar.gz");
    write(dir / "s" / "x (2).pdf");
    write(dir / "t" / "x.pdf");
    write(dir / "u" / "x.pdf");
    // The order decides the names. t/x.pdf keeps its name and u/x.pdf becomes "x (2).pdf", so the
    // file really called "x (2).pdf" comes last, finds its name taken and becomes "x (2) (2).pdf".
    for (const char* f : { "s/scan", "t/scan", "s/a.tar.gz", "t/a.tar.gz", "t/x.pdf", "u/x.pdf", "s/x (2).pdf" })
        sources << util::path_to_qstring(dir / f);
    // Thirty days back, so a copy stamped with the present time cannot pass for one that kept its
    // source's date.
    const auto old = fs::last_write_time(dir / "a" / util::path_from_utf8("Договор.pdf")) - std::chrono::hours(24 * 30);
    fs::last_write_time(dir / "a" / util::path_from_utf8("Договор.pdf"), old);

    const QString first = ui::copy_files_to_batch(sources, tmp);
    EXPECT_TRUE(QFileInfo(first).fileName().startsWith(QStringLiteral("files_")));
    QStringList names;
    for (const auto& e : fs::directory_iterator(util::path_from_qstring(first)))
        names << util::path_to_qstring(e.path().filename());
    // A directory iterator promises no order, so the names are sorted before they are compared.
    names.sort();
    // The number goes before the last extension only, hence "a.tar (2).gz"; a name without an
    // extension, such as "scan", gets it at the end.
    EXPECT_EQ(names,
        (QStringList { "a.tar (2).gz", "a.tar.gz", "scan", "scan (2)", "x (2) (2).pdf", "x (2).pdf", "x.pdf",
            "Договор (2).pdf", "Договор (3).pdf", "Договор.pdf" }));
    EXPECT_EQ(fs::last_write_time(util::path_from_qstring(first) / util::path_from_utf8("Договор.pdf")), old)
        << "the date stays the source's";
    std::ifstream third(util::path_from_qstring(first) / util::path_from_utf8("Договор (3).pdf"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(third), {}), "c");
    EXPECT_TRUE(fs::exists(dir / "a" / util::path_from_utf8("Договор.pdf"))) << "sources stay";

    // Two requests of one moment never share a folder.
    const QString second = ui::copy_files_to_batch({}, tmp);
    const QString third_dir = ui::copy_files_to_batch({}, tmp);
    EXPECT_NE(second, first);
    EXPECT_NE(third_dir, second);
    EXPECT_TRUE(fs::is_empty(util::path_from_qstring(third_dir)));

    // A missing source throws and is not silently left out; the page turns such a failure into its
    // red banner.
    EXPECT_THROW(ui::copy_files_to_batch({ util::path_to_qstring(dir / "missing.pdf") }, tmp), fs::filesystem_error);
}

// A real page over a real context whose data lives in a temporary folder. Messages are recorded in
// infos and errors, so tests can read them without a window being shown.
struct Page : ::testing::Test {
    Page()
        : app(vt::gui_app())
        , ctx(ui::AppContext::open(config::AppPaths { dir / "data" }))
        , flow(new ui::AnalysisFlow(*ctx, nullptr))
        , page(new ui::SummarizePage(*ctx, *flow))
    {
        ui::msg::prompts().info = [this](QWidget*, const QString& text, const QString&) { infos << text; };
        ui::msg::prompts().error = [this](QWidget*, const QString& text, const QString&) { errors << text; };
        // Returning 0, the value of QDialog::Rejected, makes a modal dialog count as dismissed at
        // once; really running one would block the test.
        ui::msg::prompts().run_modal = [](QDialog*) { return 0; };
        // Pages are prepared in this process, not in workers of the test binary.
        ctx->core->folder_analysis->pool = pages::PoolOptions {};
        // Three files but two contents: the second act repeats the first. A scan therefore yields
        // two files and one duplicate, and the tree has two top-level rows, иск.txt and the folder
        // "sub".
        write(folder / util::path_from_utf8("иск.txt"), "Исковое заявление");
        write(folder / "sub" / util::path_from_utf8("акт.txt"), "Акт");
        write(folder / "sub" / util::path_from_utf8("акт-копия.txt"), "Акт");
    }
    ~Page() override
    {
        // The order matters: the page uses the flow, and both use the context, so they go in that
        // order before the context is shut down. Neither has a parent widget that would delete it.
        delete page;
        delete flow;
        ctx->shutdown();
    }
    void scan(const QString& typed)
    {
        page->path->setText(typed);
        page->btn_scan->click();
        // This waits for the first rows to appear, so it suits only a tree that is still empty;
        // after an earlier scan the wait would end at once on the old rows.
        ASSERT_TRUE(spin_until([&] { return page->tree->topLevelItemCount() > 0; }));
    }

    // Members are initialised in this order, whatever the constructor's list says: folder is built
    // from dir, ctx opens a path inside dir, and flow and page take ctx. Moving a declaration
    // could use a member before it is constructed.
    QApplication* app;
    vt::TempDir dir;
    fs::path folder = dir / util::path_from_utf8("Иванов");
    std::unique_ptr<ui::AppContext> ctx;
    ui::msg::ScopedPrompts prompts;
    ui::AnalysisFlow* flow;
    ui::SummarizePage* page;
    QStringList infos, errors;
};

TEST_F(Page, AQuotedPathIsScannedAndTheNameTakenFromTheFolder)
{
    EXPECT_FALSE(page->btn_start->isEnabled());
    EXPECT_TRUE(page->scan_banner->isHidden());
    // The typed text has outer spaces and a pair of quotes around the path. Both must be stripped
    // for the folder to be found, and the empty name field then takes the last part of the path.
    scan(QStringLiteral("  \"") + util::path_to_qstring(folder) + QStringLiteral("\" "));
    EXPECT_EQ(page->scan_folder, util::path_to_qstring(folder));
    EXPECT_EQ(page->name->text(), "Иванов");
    EXPECT_TRUE(page->btn_start->isEnabled());
    // The two equal acts are one duplicate.
    EXPECT_EQ(page->scan_banner->text(), "Дубликатов (анализируются один раз): 1.");
    EXPECT_EQ(page->scan_banner->property("kind").toString(), "warn");
    EXPECT_EQ(page->summary->text(), "Найдено файлов: 2 · к обработке: 2");

    // Unticking follows at once; with nothing ticked there is nothing to start.
    for (QTreeWidgetItem* it : page->tree->findItems("*", Qt::MatchWildcard | Qt::MatchRecursive))
        if (it->data(0, Qt::UserRole).isValid())
            it->setCheckState(0, Qt::Unchecked);
    EXPECT_FALSE(page->btn_start->isEnabled());
    EXPECT_EQ(page->summary->text(), "Найдено файлов: 2 · к обработке: 0");
    // Called directly, since the disabled button would ignore a click: start checks the ticks
    // itself and answers with a message instead of queueing an empty request.
    page->start();
    EXPECT_EQ(infos, (QStringList { "Отметьте хотя бы один файл." }));
}

TEST_F(Page, AWrongPathChangesOnlyTheBanner)
{
    page->name->setText(QStringLiteral("Моё название"));
    scan(util::path_to_qstring(folder));
    EXPECT_EQ(page->name->text(), "Моё название") << "a typed name stays";
    page->path->setText(util::path_to_qstring(dir / util::path_from_utf8("нет такой")));
    page->path->returnPressed(); // Enter scans as the button does
    // Read without turning the event loop, so a missing folder has to be noticed at once and not
    // by a scan that reports later.
    EXPECT_EQ(page->scan_banner->text(), "Папка не найдена. Укажите существующую папку.");
    EXPECT_EQ(page->scan_banner->property("kind").toString(), "danger");
    // The earlier scan stays whole: its folder, its rows and the enabled button still belong
    // together, although the path field now names something else.
    EXPECT_EQ(page->scan_folder, util::path_to_qstring(folder));
    EXPECT_TRUE(page->btn_start->isEnabled());
    EXPECT_EQ(page->tree->topLevelItemCount(), 2);
}

// This plays a scan that finishes after the user has typed another path. The folder handed to
// _scanned no longer matches the path field, so neither the rows nor scan_folder may be taken from
// it.
TEST_F(Page, AScanForAFolderNoLongerTypedIsDropped)
{
    scanner::ScanResult late;
    late.entries = { entry("a.txt") };
    page->path->setText(util::path_to_qstring(dir / util::path_from_utf8("Другое")));
    page->_scanned(util::path_to_qstring(folder), late);
    EXPECT_EQ(page->tree->topLevelItemCount(), 0);
    EXPECT_FALSE(page->scan_folder);
    EXPECT_FALSE(page->btn_start->isEnabled());
}

TEST_F(Page, PickedFilesAreCopiedIntoARequestFolderAndScanned)
{
    QStringList picked;
    for (const char* f : { "иск.txt", "sub/акт.txt" })
        picked << util::path_to_qstring(folder / util::path_from_utf8(f));
    // The lambda captures picked by reference, so assigning a new list further down changes what
    // the second click picks.
    ui::msg::prompts().open_files = [&](QWidget*, const QString& caption, const QString&, const QString& filter) {
        EXPECT_EQ(caption, "Документы");
        EXPECT_TRUE(filter.startsWith(QStringLiteral("Документы (*.pdf *.docx")));
        return picked;
    };
    page->btn_files->click();
    // The click returns before the files are copied and scanned, so the banner can be read while
    // the work is still under way.
    EXPECT_EQ(page->scan_banner->text(), "Копирование файлов…");
    ASSERT_TRUE(spin_until([&] { return page->tree->topLevelItemCount() == 2; }));
    // The name comes from the number of picked files, not from the generated "files_" folder,
    // which would mean nothing to the user.
    EXPECT_EQ(page->name->text(), "Документы (2)");
    EXPECT_TRUE(page->path->text().startsWith(util::path_to_qstring(dir / "data" / "tmp" / "files_")));

    picked = { util::path_to_qstring(folder / util::path_from_utf8("пропал.txt")) };
    page->btn_files->click();
    ASSERT_TRUE(spin_until([&] { return page->scan_banner->property("kind").toString() == "danger"; }));
    EXPECT_TRUE(page->scan_banner->text().startsWith(QStringLiteral("Не удалось скопировать файлы. ")));
    EXPECT_TRUE(page->btn_start->isEnabled()) << "the ticks of the last scan still count";
}

TEST_F(Page, StartMakesAHiddenCaseAndTheHistoryShowsTheLiveTask)
{
    scan(util::path_to_qstring(folder));
    page->name->setText(QStringLiteral("  "));
    page->start();
    EXPECT_FALSE(page->btn_start->isEnabled());
    EXPECT_EQ(page->summary->text(), "Обработка запущена. Ход выполнения — внизу левой панели.");
    // The event loop has not turned since start was called, so the hidden case and the queued task
    // must both be stored by the time it returns.
    const auto task = ctx->core->queue->list({}, tasks::folder_analysis::KIND).at(0);
    const auto case_id = task.payload["case_id"].get<std::int64_t>();
    const auto row = ctx->db().query_one("SELECT title, in_list FROM cases WHERE id=?", { case_id });
    EXPECT_EQ(row->to_text("title"), "Анализ папки дела") << "a blank name gives no title";
    EXPECT_EQ(row->to_int("in_list"), 0);
    const QStringList ticked = page->tree->checked();
    ASSERT_EQ(ticked.size(), 2);
    // The payload carries the ticked paths in display order, just as checked returns them.
    EXPECT_EQ(task.payload["include"], util::Json::array({ ticked[0].toStdString(), ticked[1].toStdString() }));
    ASSERT_EQ(page->history->rowCount(), 1);
    EXPECT_EQ(page->history->item(0, 1)->text(), "Анализ папки дела");
    // Any status with a label will do, because the task may already be moving on while the test
    // reads the row.
    EXPECT_TRUE(ui::TASK_STATUS.values().contains(page->history->item(0, 2)->text()));
    EXPECT_EQ(ui::selected_id(page->history).toLongLong(), task.id);
    // A tick change enables a second start of the same folder.
    QTreeWidgetItem* any = page->tree->findItems("иск.txt", Qt::MatchExactly | Qt::MatchRecursive).at(0);
    // Clearing the box and setting it again leaves the same two files ticked, so it is the change
    // itself, not a different choice, that gives the button back.
    any->setCheckState(0, Qt::Unchecked);
    any->setCheckState(0, Qt::Checked);
    EXPECT_TRUE(page->btn_start->isEnabled());
    // Marked as cancelled so that the task is not left live in the queue when the fixture shuts
    // the context down.
    ctx->core->queue->update(task.id, tasks::TaskFields().status(tasks::TaskStatus::CANCELLED));
}

// Rows come newest first, so the last summarize insert is row 0 and "task:999" is row 3. A title
// of the form "task:N" is looked up in the queue; if N is not a number or no such task exists, the
// title stays raw and the status empty. The row of module "other" is left out.
TEST_F(Page, HistoryRowsOfEveryKind)
{
    auto& db = ctx->db();
    const auto case_id = db.insert("INSERT INTO cases(title) VALUES(?)", { QStringLiteral("Иванов против Петрова") });
    const auto done = ctx->core->queue->enqueue("folder_analysis", { { "case_id", case_id } }, QStringLiteral("scan"));
    ctx->core->queue->update(done, tasks::TaskFields().status(QStringLiteral("strange")));
    const auto gen = db.insert("INSERT INTO generation(case_id, task_type, output_json) VALUES(?,?,?)",
        { case_id, QStringLiteral("summarize_case"), QStringLiteral("{}") });
    db.insert("INSERT INTO request_history(module, title) VALUES('summarize', 'task:999')");
    db.insert("INSERT INTO request_history(module, title) VALUES('summarize', 'task:abc')");
    db.insert(
        "INSERT INTO request_history(module, title) VALUES('summarize', ?)", { QStringLiteral("task:%1").arg(done) });
    db.insert("INSERT INTO request_history(module, title, generation_id) VALUES('summarize', ?, ?)",
        { QStringLiteral("Иванов против Петрова"), gen });
    db.insert("INSERT INTO request_history(module, title) VALUES('other', 'x')");
    // The rows were inserted behind the page's back; this signal is what makes it read the history
    // again.
    emit ctx->data_changed(QStringLiteral("history"));
    ASSERT_EQ(page->history->rowCount(), 4);
    auto cell = [&](int r, int c) { return page->history->item(r, c)->text(); };
    EXPECT_EQ(cell(0, 1), "Иванов против Петрова");
    // A row with a generation counts as done, whatever status the case's task has; that task is
    // "strange" at this point.
    EXPECT_EQ(cell(0, 2), "Готово");
    EXPECT_EQ(cell(1, 1), "Иванов против Петрова");
    EXPECT_EQ(cell(1, 2), "strange") << "a status without a label shows as it is";
    EXPECT_EQ(cell(2, 1), "task:abc");
    EXPECT_EQ(cell(2, 2), "");
    EXPECT_EQ(cell(3, 1), "task:999");
    EXPECT_EQ(page->history->item(0, 0)->data(Qt::UserRole).toLongLong(), done) << "the case's newest task";

    // Rows without a task open nothing; a failed task opens its error.
    page->history->selectRow(3);
    page->btn_open_hist->click();
    EXPECT_FALSE(flow->dialog);
    ctx->core->queue->update(done, tasks::TaskFields().status(tasks::TaskStatus::FAILED));
    page->history->selectRow(1);
    page->btn_open_hist->click();
    auto* failure = qobject_cast<ui::TaskFailureDialog*>(flow->dialog.data());
    ASSERT_TRUE(failure);
    // The task was marked failed without an error code, and the window then explains it with the
    // text for "internal".
    EXPECT_EQ(failure->reason->text(), "Обработка документов прервана. " + ui::error_text(QStringLiteral("internal")));
    EXPECT_TRUE(errors.isEmpty()) << "a window of its own, no error box";
    failure->reject();
    EXPECT_EQ(ctx->core->queue->get(done).status, tasks::TaskStatus::FAILED) << "closing repeats nothing";
}

TEST_F(Page, AFailedRequestGivesThePageBackAndRepeatsFromItsError)
{
    scan(util::path_to_qstring(folder));
    // The folder goes away before the task scans it: the request fails.
    const fs::path moved = dir / util::path_from_utf8("Иванов-перенесено");
    // The page keeps its finished scan, so start still accepts the ticks and the loss shows up
    // only when the task itself looks for the folder.
    fs::rename(folder, moved);
    page->start();
    ASSERT_TRUE(spin_until([&] { return !errors.isEmpty(); }));
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Обработка документов прервана. "))) << errors[0].toStdString();
    EXPECT_TRUE(page->btn_start->isEnabled()) << "ready for another start";
    EXPECT_EQ(page->summary->text(), "Найдено файлов: 2 · к обработке: 2");

    ASSERT_EQ(page->history->item(0, 2)->text(), "Ошибка");
    page->tabs->setCurrentIndex(1);
    page->btn_open_hist->click();
    auto* failure = qobject_cast<ui::TaskFailureDialog*>(flow->dialog.data());
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->reason->text(), errors[0]);
    EXPECT_TRUE(failure->when->text().startsWith(QStringLiteral("Когда: "))) << failure->when->text().toStdString();
    page->btn_open_hist->click();
    // A second click must find the open window and not stack another one for the same task.
    EXPECT_EQ(flow->dialog.data(), failure) << "one window per request";

    // With the folder back, «Повторить» takes the task up again.
    fs::rename(moved, folder);
    // The id is noted before the retry: the same task must come back to life, not a new one queued
    // in its place.
    const qint64 id = ui::selected_id(page->history).toLongLong();
    failure->btn_retry->click();
    ASSERT_TRUE(spin_until([&] { return ctx->core->queue->get(id).status == tasks::TaskStatus::WAITING_INPUT; }))
        << ctx->core->queue->get(id).status.toStdString();
    // Still only the error of the first run, so the retry has raised none of its own.
    EXPECT_EQ(errors.size(), 1);
    // It stops at the pre-send preview as a first run does; the window goes with the request.
    ASSERT_TRUE(spin_until([&] { return flow->dialog && flow->preparing.empty(); }));
    // Closing the preview comes first, then the cancel, so that no request is left waiting for
    // input when the fixture is torn down.
    flow->dialog->reject();
    flow->cancel(id);
    // Widgets released with deleteLater go only when their DeferredDelete event is delivered,
    // which processEvents outside a running loop may leave pending. Delivering it here destroys
    // them while the flow and the context still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
