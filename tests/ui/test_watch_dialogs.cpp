// The recognition consent dialog and the new-documents notice, and the
// window's way from a watch notice to events: show_watch and apply_watch
// over a real application context.
#include "deadlines/doc_kinds.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"
#include "ui/app_context.h"
#include "ui/dialogs/consent.h"
#include "ui/dialogs/watch_notice.h"
#include "ui/main_window.h"
#include "ui/notice_bar.h"
#include "ui/tray.h"
#include "ui/watch.h"
#include "util/path.h"
#include "ui/widgets.h"
#include "ui/window_services_from_context.h"
#include "ui/window_watch.h"
#include "ui_test_util.h"

#include <QCheckBox>
#include <QDate>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace verdolina;
namespace vt = verdolina::testing;
namespace fs = std::filesystem;

namespace {

// Sets the three counts the dialog's texts depend on and leaves the other fields at their
// defaults.
ocr::OcrPlan plan_of(int pages, int files, int cached)
{
    ocr::OcrPlan p;
    p.pages_count = pages;
    p.files_count = files;
    p.cached_count = cached;
    return p;
}

TEST(ConsentDialog, ShowsThePlanCountryAndAnEscapedLink)
{
    vt::gui_app();
    // With nothing cached the text starts at the country; the line on already recognized pages is
    // left out, not shown with a zero.
    ui::ConsentDialog plain(plan_of(3, 2, 0), QStringLiteral("США"), QStringLiteral("https://example.org/p"), false);
    EXPECT_EQ(plain.windowTitle(), QStringLiteral("Распознавание нейросетью"));
    EXPECT_EQ(plain.message->text(), plan_of(3, 2, 0).message());
    EXPECT_TRUE(
        plain.info->text().startsWith(QStringLiteral("Страна передачи: США.<br><a href=\"https://example.org/p\">")));
    EXPECT_EQ(plain.advocate_box, nullptr);
    EXPECT_TRUE(plain.btn_send->isEnabled());
    // Refusal is the default button, so a careless Enter sends nothing.
    EXPECT_TRUE(plain.btn_cancel->isDefault());

    // The info label is rich text. Unescaped, the quote in the address would end the href
    // attribute and add an onclick, and the tags in the country name would take effect.
    ui::ConsentDialog odd(plan_of(1, 1, 4), QStringLiteral("A&B <i>x</i>"), QStringLiteral("x\" onclick='y'"), false);
    EXPECT_EQ(odd.info->text(),
        QStringLiteral("Уже распознано ранее (повторно не отправляется): 4 стр.<br>Страна передачи: A&amp;B "
                       "&lt;i&gt;x&lt;/i&gt;.<br><a href=\"x&quot; onclick=&#x27;y&#x27;\">Политика обработки "
                       "персональных данных</a>"));
    // The ampersand has to be replaced before the other characters; otherwise "<" would become
    // "&lt;" and then "&amp;lt;".
    EXPECT_EQ(ui::html_escaped(QStringLiteral("<&>\"'")), QStringLiteral("&lt;&amp;&gt;&quot;&#x27;"));
}

TEST(ConsentDialog, AnAdvocateMustConfirmAndEveryOtherWayRefuses)
{
    vt::gui_app();
    ui::ConsentDialog d(plan_of(2, 1, 0), QStringLiteral("США"), QString(), true);
    // The box exists just for advocates, and the send button follows it both ways: clearing the
    // tick disables sending again.
    ASSERT_NE(d.advocate_box, nullptr);
    EXPECT_FALSE(d.btn_send->isEnabled());
    d.advocate_box->setChecked(true);
    EXPECT_TRUE(d.btn_send->isEnabled());
    d.advocate_box->setChecked(false);
    EXPECT_FALSE(d.btn_send->isEnabled());
    EXPECT_TRUE(d.findChild<ui::Banner*>()->text().contains(QStringLiteral("№\u00A063-ФЗ")));

    // Enter on the check box, Esc, and the send button.
    d.advocate_box->setChecked(true);
    d.show();
    d.advocate_box->setFocus();
    // The box is ticked and sending is allowed, yet Enter still goes to the default button, which
    // is Cancel.
    QTest::keyClick(d.advocate_box, Qt::Key_Return);
    EXPECT_EQ(d.result(), QDialog::Rejected);
    // Rejected is 0, the same as the result of a dialog nobody has answered, so it is the closed
    // window that shows Enter had an effect.
    EXPECT_FALSE(d.isVisible());
    d.show();
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_EQ(d.result(), QDialog::Rejected);
    d.show();
    // The tick set earlier survived both refusals, so the button is enabled and this click is the
    // one way to Accepted.
    d.btn_send->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
}

TEST(WatchNoticeDialog, ListsFilesWithDatesAndBoundedHeight)
{
    vt::gui_app();
    vt::TempDir dir;
    std::vector<ui::WatchedFile> files;
    // Markup in a name is shown as it is; "<" cannot be in a Windows name.
    for (int i = 0; i < 7; ++i)
        files.push_back({ 1, util::path_to_qstring(dir / ("&lt;b&gt;" + std::to_string(i) + ".pdf")) });
    // Just this one of the seven files is created. The others do not exist and are listed with
    // today's date.
    const fs::path first = dir / "&lt;b&gt;0.pdf";
    std::ofstream(first) << "x";
    // 24 * 400 hours is 400 days back, far enough that the date cannot equal today's.
    fs::last_write_time(first, fs::last_write_time(first) - std::chrono::hours(24 * 400));
    ui::WatchNoticeDialog d(QStringLiteral("<i>Дело</i>"), files);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Новые документы в папке дела"));
    EXPECT_EQ(
        d.heading->text(), QStringLiteral("В папке дела «<i>Дело</i>» появились новые или изменённые документы:"));
    // The case title is typed by the user, so its tags must appear as text.
    EXPECT_EQ(d.heading->textFormat(), Qt::PlainText);
    ASSERT_EQ(d.list->count(), 7);
    EXPECT_EQ(d.list->maximumHeight(), 160);
    EXPECT_EQ(d.list->item(1)->text(),
        QStringLiteral("&lt;b&gt;1.pdf — дата файла ") + QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
    EXPECT_NE(d.list->item(0)->text(), d.list->item(1)->text()); // its own, older date
    // Both actions start ticked: accepting the dialog unchanged asks for events and for the
    // refresh.
    EXPECT_TRUE(d.events->isChecked() && d.refresh->isChecked());
    EXPECT_EQ(d.events->text(), QStringLiteral("Добавить как &события дела (дата — из документа или по дате файла)"));
    // The height is 30 for each row plus 12, with at least one row and at most 160. Two files give
    // 2 * 30 + 12 = 72 and four give 132; five would give 162 and are held at 160. An empty list
    // is as high as one row.
    for (auto [n, height] : { std::pair { 0, 42 }, { 1, 42 }, { 2, 72 }, { 4, 132 }, { 5, 160 } }) {
        ui::WatchNoticeDialog small(QString(), std::vector<ui::WatchedFile>(files.begin(), files.begin() + n));
        EXPECT_EQ(small.list->maximumHeight(), height) << n;
        EXPECT_TRUE(small.heading->text().startsWith(QStringLiteral("В папке дела «» появились")));
    }
    auto* run = d.findChild<QDialogButtonBox*>()->buttons().at(0);
    EXPECT_EQ(run->text(), QStringLiteral("Выполнить"));
    EXPECT_TRUE(run->property("primary").toBool());
}

// A whole main window over a real context. The tests feed the window's watcher by hand and look at
// the bar, the dialog and the event table.
struct WindowWatchTest : ::testing::Test {
    QApplication* app = vt::gui_app();
    vt::TempDir dir;
    std::unique_ptr<ui::AppContext> ctx = ui::AppContext::open(config::AppPaths { dir / "data" });
    std::unique_ptr<ui::MainWindow> window = ui::make_main_window(*ctx);
    // Null if the window has no such child; the first test asserts it before use.
    ui::WindowWatch* watch = window->findChild<ui::WindowWatch*>();

    ~WindowWatchTest() override
    {
        // The window and its pages work on the context, so they go before it is shut down.
        window.reset();
        ctx->shutdown();
    }
    // std::nullopt stores no folder at all, which decides later whether a refresh is possible.
    std::int64_t add_case(const QString& title, const std::optional<QString>& folder)
    {
        return ctx->db().insert("INSERT INTO cases(title, folder_path) VALUES(?,?)", { title, folder });
    }
    // The report is queued: without processing events here the bar and the pending list would not
    // have changed yet.
    void pend(std::int64_t id, const QString& path)
    {
        emit window->watcher->file_detected(id, path);
        QCoreApplication::processEvents();
    }
};

TEST_F(WindowWatchTest, TheBarAndTheTrayOpenTheNoticeAndExecuteAddsEvents)
{
    ASSERT_NE(watch, nullptr);
    // The bar, the tray and the notice must share one watcher, or files taken in one place would
    // stay pending in another.
    ASSERT_EQ(window->watcher, watch->watcher);
    const auto id = add_case(QStringLiteral("Взыскание долга"), std::nullopt);
    pend(id, QStringLiteral("/нет/иск.pdf"));
    pend(id, QStringLiteral("/нет/решение_суда.pdf"));
    EXPECT_EQ(window->watch_bar->property("case_id").toLongLong(), id);
    EXPECT_TRUE(window->watch_bar->label->text().contains(QStringLiteral("появились документы (2)")));

    // A click on the tray message brings the same payload the controller attached. The window then
    // goes to the cases page and opens the notice, and taking the files empties the list and hides
    // the bar.
    window->on_tray_message(ui::tray_payload(QLatin1String(ui::PAYLOAD_WATCH), id));
    ASSERT_TRUE(watch->watch_dialog);
    EXPECT_TRUE(window->watcher->pending.empty());
    EXPECT_TRUE(window->watch_bar->isHidden());
    EXPECT_EQ(window->current_key(), QStringLiteral("cases"));
    // Made after the notice has opened, so it counts the signals of the acceptance alone.
    QSignalSpy changes(ctx.get(), &ui::AppContext::data_changed);
    // Both boxes are ticked by default, but the case has no folder to refresh, so the files become
    // events directly, one for each.
    watch->watch_dialog->accept();
    EXPECT_FALSE(watch->watch_dialog);

    // No folder: the events, dated today as the files are gone.
    const auto rows = ctx->db().query("SELECT date, comment, doc_kind FROM event WHERE case_id=? ORDER BY id", { id });
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].to_text("comment"), QStringLiteral("Новый документ в папке дела: иск.pdf"));
    // The document kind comes from the file name.
    EXPECT_EQ(
        rows[1].opt_text("doc_kind"), deadlines::kind_from_doc_type(std::nullopt, QStringLiteral("решение_суда.pdf")));
    // The comparison above would also hold if both sides were empty; this makes sure a kind was
    // found.
    EXPECT_TRUE(rows[1].opt_text("doc_kind").has_value());
    EXPECT_EQ(rows[1].to_text("date"), QDate::currentDate().toString(Qt::ISODate));
    // One "events" and one "cases" for the whole batch, not a pair for each of the two files.
    ASSERT_EQ(changes.count(), 2);
    EXPECT_EQ(changes[0][0].toString(), QStringLiteral("events"));
    EXPECT_EQ(changes[1][0].toString(), QStringLiteral("cases"));
}

TEST_F(WindowWatchTest, RefusalsMissingCasesAndTheRefreshRun)
{
    const auto id = add_case(QStringLiteral("А"), QStringLiteral("/папка"));
    // Nothing pending: the case opens, no notice.
    EXPECT_EQ(watch->show_watch(id), nullptr);
    // A case that is gone consumes its files.
    pend(id, QStringLiteral("/папка/a.pdf"));
    // Deleted after the report, because a report for a case that is already gone would be dropped
    // before reaching the list.
    ctx->db().run("DELETE FROM cases WHERE id=?", { id });
    EXPECT_EQ(watch->show_watch(id), nullptr);
    // The files are taken even though no notice opens; left in the list, they would keep the bar
    // up for a case that cannot be shown.
    EXPECT_TRUE(window->watcher->pending.empty());

    const auto b = add_case(QStringLiteral("Б"), QStringLiteral("/папка"));
    pend(b, QStringLiteral("/папка/a.pdf"));
    ui::WatchNoticeDialog* d = watch->show_watch(b);
    ASSERT_NE(d, nullptr);
    d->reject();
    // Closing the notice without accepting adds nothing.
    EXPECT_TRUE(ctx->db().query("SELECT id FROM event").empty());

    // With a folder and a way to refresh, the analysis starts instead.
    std::vector<std::tuple<std::int64_t, QString, bool>> started;
    // Replaces the real analysis with a record of the call. The returned 77 is a marker that
    // apply_watch() must hand back unchanged.
    watch->start_refresh = [&](std::int64_t c, const QString& f, bool auto_events) {
        started.emplace_back(c, f, auto_events);
        return std::int64_t { 77 };
    };
    const std::vector<ui::WatchedFile> files { { b, QStringLiteral("/папка/a.pdf") } };
    // The last two arguments are the dialog's boxes, events and then refresh. With both set the
    // wish for events goes along as auto_events and no event is written here, so the same file is
    // not entered twice.
    EXPECT_EQ(watch->apply_watch(b, files, true, true), 77);
    EXPECT_EQ(started, (std::vector<std::tuple<std::int64_t, QString, bool>> { { b, "/папка", true } }));
    EXPECT_TRUE(ctx->db().query("SELECT id FROM event").empty());
    // Neither box ticked: no job and no events.
    EXPECT_EQ(watch->apply_watch(b, files, false, false), std::nullopt);
    EXPECT_TRUE(ctx->db().query("SELECT id FROM event").empty());
    // Without the refresh the event is written at once, although the case has a folder, and there
    // is no job id to return.
    EXPECT_EQ(watch->apply_watch(b, files, true, false), std::nullopt);
    EXPECT_EQ(ctx->db().query("SELECT id FROM event").size(), 1u);
}

} // namespace
