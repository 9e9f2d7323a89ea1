// The main window over recorded services: construction, navigation by key,
// row and Ctrl+n, tray routing, notice bars, start, and closing to the tray
// or ending with the running-task question.
#include "support/qt_app.h"
#include "ui/main_window.h"
#include "ui/msg.h"
#include "ui/notice_bar.h"
#include "ui/pages/stub.h"
#include "ui/theme.h"
#include "ui/tray.h"
#include "ui/ui_test_util.h"
#include "ui/test_bridge_support.h"
#include "ui/widgets.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace verdolina::ui;

namespace {

// Makes a task with just the fields the window is tested on; the rest keep their defaults.
verdolina::tasks::Task task(qint64 id, const QString& kind, const QString& status)
{
    verdolina::tasks::Task t;
    t.id = id;
    t.kind = kind;
    t.status = status;
    return t;
}

// The context and the neighbours as the window sees them, recording calls.
struct World {
    // The services read these fields at the moment of the call, so a test can change them while a
    // window is open. They hold a pointer to this World, which therefore has to outlive the
    // windows made from it.
    std::map<qint64, verdolina::tasks::Task> tasks;
    QSet<qint64> running;
    bool closed = false;
    bool close_to_tray = false;
    bool profile = true;
    bool card_may_leave = true;
    bool card_opens = true;
    bool backup_due = false;
    bool has_backup = false;
    // One log shared by the services, so a single comparison checks what was called, with which
    // arguments and in what order.
    QStringList calls;

    WindowServices services()
    {
        WindowServices s;
        s.tasks.closed = [this] { return closed; };
        // Finished, failed and cancelled tasks are left out. Any other status, waiting ones
        // included, counts as active.
        s.tasks.active_tasks = [this] {
            std::vector<verdolina::tasks::Task> out;
            for (const auto& [id, t] : tasks)
                if (t.status != "done" && t.status != "failed" && t.status != "cancelled")
                    out.push_back(t);
            return out;
        };
        // An unknown id throws instead of returning an empty task, so the window has to cope with
        // a task that is gone.
        s.tasks.get_task = [this](std::int64_t id) {
            auto it = tasks.find(id);
            if (it == tasks.end())
                throw verdolina::tasks::TaskNotFound(id);
            return it->second;
        };
        s.tasks.analysis_title = [](const verdolina::util::Json&) { return QStringLiteral("Анализ папки дела"); };
        s.tasks.progress_text = [](const verdolina::tasks::ProgressEvent& ev) { return ev.label; };
        s.running = [this] { return running; };
        s.run_task = [this](qint64 id) { calls << QString("run_task %1").arg(id); };
        s.resume_all = [this] { calls << "resume_all"; };
        s.close_to_tray = [this] { return close_to_tray; };
        s.has_profile = [this] { return profile; };
        // The call is logged even when card_opens makes it fail. An absent document name is
        // written as "none", which keeps it apart from an empty one.
        s.open_case_in_card = [this](qint64 id, const std::optional<QString>& d) {
            calls << QString("card %1 %2").arg(id).arg(d ? *d : "none");
            return card_opens;
        };
        s.select_card_tab = [this](const QString& tab) { calls << "tab " + tab; };
        s.show_case_list = [this] { calls << "list"; };
        s.confirm_leave = [this] {
            calls << "confirm_leave";
            return card_may_leave;
        };
        s.continue_in_flow
            = [this](const QString& kind, qint64 id) { calls << QString("flow %1 %2").arg(kind).arg(id); };
        s.show_watch = [this](qint64 id) { calls << QString("watch %1").arg(id); };
        s.backup_due = [this] { return backup_due; };
        s.has_backup = [this] { return has_backup; };
        s.create_backup = [this] { calls << "create_backup"; };
        s.check_updates = [this] { calls << "check_updates"; };
        // The position in these lists is the order in which the window is expected to start and
        // stop the services.
        s.start_services = { [this] { calls << "updates.start"; }, [this] { calls << "notifier.start"; },
            [this] { calls << "watcher.refresh"; } };
        s.stop_services = { [this] { calls << "notifier.stop"; }, [this] { calls << "watcher.stop"; } };
        return s;
    }
};

// Each test gets its own World and builds its windows from it. The questions go into asked as
// "title|text" and are answered with answer, which is "no" until a test changes it.
struct WindowTest : ::testing::Test {
    void SetUp() override
    {
        verdolina::testing::gui_app();
        msg::prompts().ask = [this](QWidget*, const QString& text, const QString& title) {
            asked << title + "|" + text;
            return answer;
        };
    }
    std::unique_ptr<MainWindow> make() { return std::make_unique<MainWindow>(world.services(), "0.6.1"); }

    msg::ScopedPrompts scoped;
    World world;
    QStringList asked;
    bool answer = false;
};

// Uses isHidden() and not isVisible(), so a bar that was switched on counts even while the window
// itself is hidden.
QStringList visible_bars(MainWindow& w)
{
    QStringList out;
    for (auto* bar : { w.update_bar, w.deadline_bar, w.watch_bar, w.backup_bar })
        if (!bar->isHidden())
            out << bar->label->text();
    return out;
}

} // namespace

TEST_F(WindowTest, BuiltHiddenWithNineStubPagesAndTheCasesPageCurrent)
{
    auto w = make();
    // Only the first page is built with the window.
    EXPECT_TRUE(w->pages.built("cases"));
    EXPECT_FALSE(w->pages.built("calendar"));
    // The stack has its nine entries before the other pages are built, so a row in the navigation
    // and an index in the stack mean the same page from the beginning.
    EXPECT_EQ(w->stack->count(), 9);
    // Builds the remaining pages at once, without start() and the event loop.
    w->build_pages();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "Вердолина");
    EXPECT_EQ(w->size(), QSize(1320, 840));
    EXPECT_EQ(w->minimumSize(), QSize(980, 620));
    ASSERT_EQ(w->nav->count(), 9);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(w->nav->item(i)->text(), QString::fromUtf8(NAV[i].label));
        EXPECT_EQ(w->stack->widget(i), w->pages.at(NAV[i].key));
    }
    EXPECT_EQ(w->nav->item(0)->toolTip(), "Мои дела (Ctrl+1)");
    EXPECT_EQ(w->nav->item(8)->toolTip(), "Мой профиль (Ctrl+9)");
    EXPECT_EQ(w->current_key(), "cases");
    EXPECT_EQ(w->stack->currentWidget(), w->pages.at("cases"));
    EXPECT_NE(qobject_cast<StubPage*>(w->pages.at("practice")), nullptr);
    EXPECT_TRUE(visible_bars(*w).isEmpty());
    EXPECT_EQ(w->btn_version->text(), "Версия 0.6.1 · проверить обновления");
    w->btn_version->click();
    EXPECT_EQ(world.calls, QStringList({ "check_updates" }));
    EXPECT_TRUE(w->page_scroll->widgetResizable());
    // No FakeTrayArea is set up in this test, so the window has to get by without a tray.
    EXPECT_FALSE(w->tray->available());
    EXPECT_TRUE(world.calls.filter("start").isEmpty()); // nothing started by the constructor
}

TEST_F(WindowTest, SuppliedPagesReplaceStubs)
{
    auto services = world.services();
    QWidget* supplied = nullptr;
    std::vector<QWidget*> parents;
    services.make_page = [&](const QString& key, QWidget* parent) -> QWidget* {
        parents.push_back(parent);
        // Returning null for a key asks for the stub page, so pages can be supplied one at a time.
        return key == "parties" ? (supplied = new QLabel("Стороны", parent)) : nullptr;
    };
    MainWindow w(std::move(services), "0.6.1");
    // Asking for a page builds it on the spot, which is when the callback above sets supplied.
    EXPECT_EQ(w.pages.at("parties"), supplied);
    EXPECT_NE(qobject_cast<StubPage*>(w.pages.at("profile")), nullptr);
    // Every page, supplied or a stub, is made inside the page stack.
    w.build_pages();
    // Nine equal entries prove two things: the factory ran once for each page, and it was given
    // the stack as parent each time.
    EXPECT_EQ(parents, std::vector<QWidget*>(9, w.stack));
    for (int i = 0; i < NAV_SIZE; ++i)
        EXPECT_EQ(w.stack->widget(i)->parentWidget(), w.stack) << i;
}

TEST_F(WindowTest, KeysRowsAndShortcutsSwitchPages)
{
    auto w = make();
    w->go("profile");
    EXPECT_EQ(w->nav->currentRow(), 8);
    EXPECT_EQ(w->current_key(), "profile");
    EXPECT_EQ(w->stack->currentIndex(), 8);
    // An unknown key throws before anything is switched, so the current page stays.
    EXPECT_THROW(w->go("settings"), std::invalid_argument);
    EXPECT_EQ(w->current_key(), "profile");

    // Selecting a row directly must change the page just as go() does, since the user does not go
    // through go().
    w->nav->setCurrentRow(2); // the mouse or the arrow keys
    EXPECT_EQ(w->stack->currentWidget(), w->pages.at("summarize"));

    // Ctrl+n from an input field of a page.
    auto* field = new QLineEdit(w->pages.at("create"));
    w->show();
    // Keyboard focus needs an active window; without the wait, the focus checks below could run
    // too early.
    QApplication::setActiveWindow(w.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    for (int n = 1; n <= 9; ++n) {
        // Each round returns to the same page and input field, so the key press starts inside a
        // field and not in the navigation. For n = 4 the page stays the same, but the focus must
        // still move to the navigation.
        w->go("create");
        field->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(Qt::Key_0 + n), Qt::ControlModifier);
        EXPECT_EQ(w->nav->currentRow(), n - 1) << n;
        EXPECT_TRUE(w->nav->hasFocus()) << n;
    }
    // There is no tenth page: Ctrl+0 leaves the row where the last round put it, at 8.
    QTest::keyClick(w->nav, Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(w->nav->currentRow(), 8);
}

TEST_F(WindowTest, OpenCaseAndContinueTask)
{
    auto w = make();
    w->go("calendar");
    // The window starts on another page to make the switch visible. The empty document name
    // reaches the card as no name at all, and the tab is chosen after the card has opened.
    EXPECT_TRUE(w->open_case(7, "", QStringLiteral("deadlines")));
    EXPECT_EQ(w->current_key(), "cases");
    EXPECT_EQ(world.calls, QStringList({ "card 7 none", "tab deadlines" }));

    world.calls.clear();
    world.card_opens = false; // "Отмена" in the card's question
    EXPECT_FALSE(w->open_case(8, "Обзор дела", QStringLiteral("crm")));
    // When the card refuses, no tab may be selected, because the card still shows the earlier
    // case.
    EXPECT_EQ(world.calls, QStringList({ "card 8 Обзор дела" }));

    world.calls.clear();
    world.tasks[3] = task(3, "folder_analysis", "waiting_input");
    world.tasks[4] = task(4, "contract_review", "waiting_input");
    world.tasks[5] = task(5, "procedural", "waiting_network");
    // Tasks 3 and 4 wait for input and go back to their own screens, while task 5 is simply run
    // again. Id 404 does not exist: get_task throws, and continue_task must swallow that without a
    // call.
    for (qint64 id : { 3, 4, 5, 404 })
        w->continue_task(id);
    EXPECT_EQ(world.calls, QStringList({ "flow folder_analysis 3", "flow contract_review 4", "run_task 5" }));

    world.calls.clear();
    // With the status changed to waiting for input, this kind is still run directly, so it is the
    // kind and not the status alone that leads to a screen.
    world.tasks[5].status = "waiting_input";
    w->task_widget->on_task(world.tasks[5]);
    w->task_widget->btn->click();
    EXPECT_EQ(world.calls, QStringList({ "run_task 5" }));
}

TEST_F(WindowTest, TrayClicksRouteToTheirScreens)
{
    auto w = make();
    // A payload with the page it should lead to and the calls it should cause. A task message
    // without a case, or with case id 0, falls back to the list; a case message without an id
    // leads nowhere.
    struct Case {
        QVariant payload;
        const char* page;
        QStringList calls;
    } cases[] = {
        { tray_payload(PAYLOAD_CASE, 7), "cases", { "card 7 none", "tab deadlines" } },
        { tray_payload(PAYLOAD_TASK, 7), "cases", { "card 7 none", "tab crm" } },
        { tray_payload(PAYLOAD_TASK), "cases", { "list" } },
        { tray_payload(PAYLOAD_TASK, 0), "cases", { "list" } },
        { tray_payload(PAYLOAD_CALENDAR), "calendar", {} },
        { tray_payload(PAYLOAD_WATCH, 3), "parties", { "watch 3" } },
        { tray_payload(PAYLOAD_CASE), "parties", {} },
        { tray_payload("other", 5), "parties", {} },
        { QVariant(), "parties", {} },
        { QVariant(42), "parties", {} },
    };
    for (const auto& c : cases) {
        // Each round begins hidden and on the parties page. A payload that cannot be routed must
        // still bring up the window, and the unchanged page shows that nothing else happened.
        w->hide();
        w->go("parties");
        world.calls.clear();
        emit w->tray->message_clicked(c.payload);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->current_key(), c.page) << c.payload.value<TrayPayload>().kind.toStdString();
        EXPECT_EQ(world.calls, c.calls);
    }
    w->hide();
    emit w->tray->calendar_requested();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->current_key(), "calendar");
}

TEST_F(WindowTest, UpdateAndBackupBars)
{
    auto w = make();
    w->show();
    w->update_ready(
        "Загружена новая версия 0.7.0. Обновление установится автоматически при выходе из программы.", "0.7.0");
    EXPECT_EQ(visible_bars(*w).size(), 1);
    EXPECT_EQ(w->update_bar->property("kind").toString(), "info");
    // A visible window shows the news in its bar, so no tray message is sent as well.
    EXPECT_TRUE(w->tray->history.empty());
    w->hide();
    w->update_ready("Загружена новая версия 0.7.1.", "0.7.1");
    // With the window hidden the bar would go unseen, so the tray reports the update too.
    ASSERT_EQ(w->tray->history.size(), 1u);
    EXPECT_EQ(w->tray->history[0].title, "Загружено обновление");
    EXPECT_EQ(w->tray->history[0].text, "Версия 0.7.1 установится при выходе из программы.");
    // The message carries no destination; clicking it brings the window up on the page it was on.
    EXPECT_FALSE(w->tray->history[0].payload.isValid());

    // Changing the answer of the service has no effect by itself. The bar asks again when a change
    // of kind "backup" is announced.
    world.backup_due = true;
    w->on_data_changed("cases"); // other kinds leave the bars alone
    EXPECT_TRUE(w->backup_bar->isHidden());
    w->on_data_changed("backup");
    EXPECT_EQ(w->backup_bar->label->text(),
        "Резервная копия данных ещё не создавалась. Создайте копию и храните её отдельно от компьютера.");
    // Still due, but now an earlier copy exists, so the wording changes from "never created" to
    // "not created for a long time".
    world.has_backup = true;
    w->update_backup_bar();
    EXPECT_EQ(w->backup_bar->label->text(),
        "Резервная копия данных давно не создавалась. Создайте копию и храните её отдельно от компьютера.");
    // The button both opens the profile page and starts the copy.
    w->backup_bar->btn->click();
    EXPECT_EQ(w->current_key(), "profile");
    EXPECT_EQ(world.calls.last(), "create_backup");
    world.backup_due = false;
    // Once the copy is no longer due, the same notice takes the bar away again.
    w->on_data_changed("backup");
    EXPECT_TRUE(w->backup_bar->isHidden());

    w->deadline_bar->show_text("Сегодня истекает 1 срок.", "danger");
    w->deadline_bar->btn->click();
    EXPECT_EQ(w->current_key(), "calendar");
}

TEST_F(WindowTest, StartOpensTheProfileOnAFirstRunAndStartsServicesInOrder)
{
    // The first round has no profile and stands for a first run; the second has one. The log is
    // cleared in between because both share one World.
    for (bool profile : { false, true }) {
        world.profile = profile;
        world.calls.clear();
        auto w = make();
        // A first run builds the profile before the show, not the list it
        // would cover.
        EXPECT_TRUE(w->pages.built(profile ? "cases" : "profile"));
        EXPECT_FALSE(w->pages.built(profile ? "profile" : "cases"));
        w->start();
        EXPECT_EQ(w->current_key(), profile ? "cases" : "profile");
        // The tasks resume and the services start once every page stands,
        // so each page's flow hears the tasks it follows.
        EXPECT_TRUE(world.calls.isEmpty());
        // start() has returned without a call, so the event loop must turn before the services
        // start. The comparison below expects the four calls in this order, with the tasks resumed
        // first.
        ASSERT_TRUE(verdolina::testing::spin_until([&] { return !world.calls.isEmpty(); }));
        EXPECT_TRUE(w->pages.all_built());
        EXPECT_EQ(world.calls, QStringList({ "resume_all", "updates.start", "notifier.start", "watcher.refresh" }));
    }
}

TEST_F(WindowTest, PagesAreBuiltOnePerTurnAfterStartOrAtOnceWhenAskedFor)
{
    // Collects the keys in the order in which the pages are finished.
    std::vector<QString> built;
    auto services = world.services();
    services.page_built = [&](const QString& key, QWidget*) { built.push_back(key); };
    MainWindow w(std::move(services), "0.6.1");
    EXPECT_EQ(built, std::vector<QString>({ "cases" }));

    // A page asked for before its turn is built at once, in its own place.
    w.go("practice");
    EXPECT_EQ(w.stack->currentWidget(), w.pages.at("practice"));
    EXPECT_EQ(w.stack->currentIndex(), 5);
    // An unknown key gives out_of_range here, while go() reports invalid_argument.
    EXPECT_THROW(w.pages.at("settings"), std::out_of_range);

    w.start();
    // A single pass of the event loop must not build all the remaining pages, or the window would
    // be frozen meanwhile.
    QCoreApplication::processEvents();
    EXPECT_LT(built.size(), 9u) << "one page per turn of the event loop";
    ASSERT_TRUE(verdolina::testing::spin_until([&] { return w.pages.all_built(); }));
    // "practice" comes second because it was asked for early. The others follow in the order of
    // the navigation, and none is built twice.
    EXPECT_EQ(built,
        std::vector<QString>({ "cases", "practice", "calendar", "summarize", "create", "contract", "transcribe",
            "parties", "profile" }));
    for (int i = 0; i < NAV_SIZE; ++i)
        EXPECT_EQ(w.stack->widget(i), w.pages.at(NAV[i].key)) << i;
    EXPECT_EQ(w.stack->count(), 9);
    // Filling in the other pages must not pull the user away from the page already open.
    EXPECT_EQ(w.current_key(), "practice");
    EXPECT_EQ(w.stack->currentWidget(), w.pages.at("practice"));

    // A second start finds every page standing and starts at once.
    world.calls.clear();
    // No event loop runs between this call and the check, so the services must have started inside
    // start() itself.
    w.start();
    EXPECT_EQ(world.calls.first(), "resume_all");
}

TEST_F(WindowTest, AShownWindowBuildsTheOtherPagesOnlyAfterItsFirstFrame)
{
    auto services = world.services();
    std::vector<bool> exposed;
    // Stays null while the constructor runs, because the first page is reported before w can be
    // used. That page is therefore not recorded.
    MainWindow* window = nullptr;
    services.page_built = [&](const QString&, QWidget*) {
        if (window)
            exposed.push_back(window->windowHandle()->isExposed());
    };
    MainWindow w(std::move(services), "0.6.1");
    window = &w;
    w.show();
    w.start();
    ASSERT_FALSE(w.windowHandle()->isExposed()) << "the expose comes through the event loop";
    ASSERT_TRUE(verdolina::testing::spin_until([&] { return !world.calls.isEmpty(); }));
    EXPECT_TRUE(w.pages.all_built());
    // Eight entries and not nine, as the first page is built with the window. Each of the eight
    // must find the window already on screen.
    EXPECT_EQ(exposed, std::vector<bool>(8, true));
    EXPECT_EQ(world.calls.first(), "resume_all");
}

// The program icon is drawn beside the window's building and reaches the
// tray icon through the services, asked for once, when the tray is made.
TEST_F(WindowTest, TheTrayTakesTheIconItIsGivenOnceWhenItIsMade)
{
    // The tray area has to exist before the window, since the constructor makes the tray icon.
    verdolina::testing::FakeTrayArea area(true);
    QPixmap picture(16, 16);
    picture.fill(Qt::red);
    const QIcon given(picture);
    int asked_for = 0;
    auto services = world.services();
    services.tray_icon = [&] {
        ++asked_for;
        return given;
    };
    MainWindow w(std::move(services), "0.6.1");
    // The counter is read right after construction: the icon has been fetched by then, and once
    // only.
    EXPECT_EQ(asked_for, 1);
    ASSERT_TRUE(w.tray->icon);
    // Copies of a QIcon share their cache key, so equal keys mean this very icon and not just a
    // similar picture.
    EXPECT_EQ(w.tray->icon->icon().cacheKey(), given.cacheKey());
}

TEST_F(WindowTest, CloseToTrayHidesAndHintsOnce)
{
    verdolina::testing::FakeTrayArea area(true);
    world.close_to_tray = true;
    world.running = { 12 }; // the question is never reached when hiding
    auto w = make();
    w->show();
    // close() returns false when the close event is refused: the window hides itself and lives on
    // in the tray.
    EXPECT_FALSE(w->close());
    EXPECT_FALSE(w->isVisible());
    ASSERT_EQ(w->tray->history.size(), 1u);
    EXPECT_EQ(w->tray->history[0].title, "Программа работает в трее");
    // The second hiding in the same window must not repeat the hint.
    w->show();
    EXPECT_FALSE(w->close());
    EXPECT_EQ(w->tray->history.size(), 1u);
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_TRUE(w->tray->icon->isVisible());
    // Hiding neither asks the card for leave nor stops a service, as the program goes on working.
    EXPECT_TRUE(world.calls.isEmpty());

    // Started hidden in the tray: no hint at all.
    auto started_hidden = make();
    // Marking the hint as already shown is all it takes to suppress it; the close below still
    // hides the window.
    started_hidden->tray_hint_shown = true;
    started_hidden->show();
    started_hidden->close();
    EXPECT_TRUE(started_hidden->tray->history.empty());

    // Once the context is shut down, closing never hides.
    world.closed = true;
    // The running task is removed so that no question interferes and the result depends on the
    // closed context alone.
    world.running.clear();
    auto after = make();
    after->show();
    EXPECT_TRUE(after->close());
}

TEST_F(WindowTest, ClosingWithARunningTaskAsksFirst)
{
    verdolina::testing::FakeTrayArea area(true);
    // A tray is available, but close_to_tray is off, so closing means ending the program and a
    // running task has to be confirmed.
    world.tasks[9] = task(9, "folder_analysis", "running");
    auto w = make();
    w->show();
    answer = false;
    EXPECT_FALSE(w->close());
    EXPECT_EQ(asked, QStringList({ "Подтверждение|" + RUNNING_TASK_QUESTION }));
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->tray->icon->isVisible());
    // After "no" the services keep running: the log shows the card being asked and no stop.
    EXPECT_EQ(world.calls, QStringList({ "confirm_leave" }));

    answer = true;
    world.calls.clear();
    EXPECT_TRUE(w->close());
    EXPECT_FALSE(w->isVisible());
    // The card is asked again on the second attempt, and the services stop only after both
    // consents, the notifier before the watcher.
    EXPECT_EQ(world.calls, QStringList({ "confirm_leave", "notifier.stop", "watcher.stop" }));
    EXPECT_FALSE(w->tray->icon->isVisible());
}

TEST_F(WindowTest, WhatCountsAsRunningWork)
{
    // Two sources count as running work, and either is enough: an id in the running set, even with
    // no task row behind it, or a row with status "running". Queued and waiting tasks raise no
    // question.
    struct Case {
        const char* name;
        std::map<qint64, verdolina::tasks::Task> tasks;
        QSet<qint64> running;
        bool asks;
    } cases[] = {
        { "nothing", {}, {}, false },
        { "waiting for the user", { { 4, task(4, "folder_analysis", "waiting_input") } }, {}, false },
        { "queued", { { 4, task(4, "procedural", "queued") } }, {}, false },
        { "an id being run", {}, { 7 }, true },
        { "a running row", { { 4, task(4, "analytics", "running") } }, {}, true },
    };
    for (const auto& c : cases) {
        world.tasks = c.tasks;
        world.running = c.running;
        asked.clear();
        // Answering "yes" lets the window close in each case, so the cases differ only in the
        // number of questions.
        answer = true;
        auto w = make();
        w->show();
        EXPECT_TRUE(w->close()) << c.name;
        EXPECT_EQ(asked.size(), c.asks ? 1 : 0) << c.name;
    }
}

TEST_F(WindowTest, QuitFromTheTrayShowsTheWindowAndRunsTheChecks)
{
    verdolina::testing::FakeTrayArea area(true);
    world.close_to_tray = true;
    auto w = make();
    w->hide();
    // Quitting from the tray ignores close_to_tray, but the card can still object. The window is
    // shown first, so that the user sees what the question is about.
    world.card_may_leave = false; // "Отмена" in the card's question
    emit w->tray->quit_requested();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(world.calls, QStringList({ "confirm_leave" }));
    // The refusal must take back the wish to quit; otherwise the title-bar close below would not
    // hide the window.
    EXPECT_FALSE(w->quitting);
    // A later title-bar close goes to the tray again.
    EXPECT_FALSE(w->close());
    EXPECT_FALSE(w->isVisible());
    // The log has not grown, so hiding to the tray went past the card's question.
    EXPECT_EQ(world.calls, QStringList({ "confirm_leave" }));

    world.card_may_leave = true;
    emit w->tray->quit_requested();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(world.calls.last(), "watcher.stop");
}

TEST_F(WindowTest, AcceptedCloseQuitsOnlyWithQuitOnClose)
{
    // As at start-up: the window may live hidden in the tray, so the last
    // window closing does not end the application by itself.
    QApplication::setQuitOnLastWindowClosed(false);
    auto w = make();
    w->quit_on_close = true;
    w->show();
    // The close is put off until exec() runs, because a request to quit made before the loop
    // starts would have no effect.
    QTimer::singleShot(0, w.get(), [&] { w->close(); });
    // Ends the loop with code 1 after two seconds, so a window that fails to quit makes the test
    // fail instead of hanging it. Code 0 can only come from the proper way out.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    guard.start(2000);
    EXPECT_EQ(QApplication::exec(), 0);

    // Without it the services stop and the window closes, the loop goes on.
    auto plain = make();
    plain->show();
    bool still_running = false;
    QTimer::singleShot(0, plain.get(), [&] { plain->close(); });
    // Fires 30 ms later and ends the loop itself. If closing had ended the application, this timer
    // would not have run and still_running would be false.
    QTimer::singleShot(30, [&] {
        still_running = true;
        QCoreApplication::exit(0);
    });
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_TRUE(still_running);
    EXPECT_FALSE(plain->isVisible());
}

TEST_F(WindowTest, TheLeftPanelShowsEachTextLevelInItsOwnColour)
{
    QApplication* app = verdolina::testing::gui_app();
    // The style applies to the whole application, which the tests share, so it is cleared again on
    // the last line.
    theme::apply_theme(*app);
    auto w = make();
    // No task was given to the box, so its button is shown by hand to have its colour checked.
    w->task_widget->btn->show();
    w->show();
    QApplication::processEvents();
    // Finds a label by its object name, the same name a style rule can select it by. A missing
    // label is reported under that name.
    auto label = [&](const char* name) {
        auto* l = w->findChild<QLabel*>(QString::fromLatin1(name));
        EXPECT_NE(l, nullptr) << name;
        return l;
    };
    using verdolina::testing::ink;
    const QColor white("#ffffff");
    EXPECT_EQ(ink(label("AppTitle")), white);
    EXPECT_EQ(ink(label("AppSubtitle")), QColor("#8b94a8"));
    EXPECT_EQ(ink(w->task_widget->title), white);
    EXPECT_EQ(ink(label("TaskStage")), QColor(theme::SIDEBAR_TEXT)) << "the box's other labels";
    EXPECT_EQ(ink(w->task_widget->btn), white);
    // The first entry must be the selected one, because the two checks below compare a selected
    // entry with an ordinary one.
    ASSERT_EQ(w->nav->currentRow(), 0);
    EXPECT_EQ(ink(w->nav, 0), white) << "the selected entry";
    EXPECT_EQ(ink(w->nav, 1), QColor(theme::SIDEBAR_TEXT));

    // A notice bar of kind "danger" writes its text in the banner's red.
    w->update_bar->show_text(QStringLiteral("Обновление не проверено: подпись пакета неверна."), "danger");
    QApplication::processEvents();
    EXPECT_EQ(ink(w->update_bar->label), QColor("#7a1620"));
    // The same bar is used again with another kind, which checks that its style is evaluated anew
    // and the red does not stick.
    w->update_bar->show_text(QStringLiteral("Доступна новая версия."), "warn");
    QApplication::processEvents();
    EXPECT_EQ(ink(w->update_bar->label), QColor(theme::TEXT)) << "back to the ordinary text with the kind";
    app->setStyleSheet({});
}
