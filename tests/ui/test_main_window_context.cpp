// The main window over a real application context (a real encrypted data
// folder): the context's signals reach the task box and the backup bar, and
// start and close read the profile, the running work and the tray setting
// from the context.
#include "support/qt_app.h"
#include "support/temp_dir.h"
#include "ui/app_context.h"
#include "ui/msg.h"
#include "ui/notice_bar.h"
#include "ui/pages/calendar_page.h"
#include "ui/pages/case_card.h"
#include "ui/pages/cases.h"
#include "ui/widgets.h"
#include "ui/window_services_from_context.h"
#include "ui_test_util.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <gtest/gtest.h>

using namespace verdolina;
namespace vt = verdolina::testing;

namespace {

// The data folder, the context and the window live in this fixture, and member order carries the
// setup. Members are built as declared, whatever the initialiser list says, so the application
// exists before any widget and `dir` before the context that opens `data` inside it.
struct WindowOverContext : ::testing::Test {
    WindowOverContext()
        : app(vt::gui_app())
        , ctx(ui::AppContext::open(config::AppPaths { dir / "data" }))
        , window(ui::make_main_window(*ctx))
    {
        // The stub records the question text and returns `answer`, so a test can check both that a
        // question was asked and what refusing it does. It captures the fixture, so it is valid
        // only while the fixture lives.
        ui::msg::prompts().ask = [this](QWidget*, const QString& text, const QString&) {
            questions << text;
            return answer;
        };
    }
    ~WindowOverContext() override
    {
        // The window was built over `*ctx`, so it goes first. Left to the member destructors, it
        // would still exist while the context shuts down, because they run after this body.
        window.reset();
        ctx->shutdown();
    }
    storage::Database& db() { return ctx->db(); }

    QApplication* app;
    vt::TempDir dir;
    std::unique_ptr<ui::AppContext> ctx;
    std::unique_ptr<ui::MainWindow> window;
    ui::msg::ScopedPrompts prompts;
    QStringList questions;
    bool answer = false;
};

TEST_F(WindowOverContext, ProgressAndSettledTasksOfTheContextReachTheTaskBox)
{
    const auto case_id = db().insert("INSERT INTO cases (title) VALUES (?)", { QStringLiteral("Иванов против Петрова") });
    const auto titled = ctx->core->queue->enqueue("folder_analysis", { { "case_id", case_id } });
    // The id after the only inserted case has no row, which forces the fallback title checked
    // below.
    const auto untitled = ctx->core->queue->enqueue("folder_analysis", { { "case_id", case_id + 1 } });

    tasks::ProgressEvent ev;
    ev.task_id = titled;
    ev.status = tasks::TaskStatus::RUNNING;
    ev.label = QStringLiteral("Распознавание страниц");
    ev.percent = 40;
    // The signal is emitted by hand, so no worker has to run. The checks follow without an event
    // loop turn, so the box must be updated by the time `emit` returns.
    emit ctx->progress(ev);
    EXPECT_EQ(window->task_widget->task_id, titled);
    EXPECT_EQ(window->task_widget->title->text(), "Анализ папки: Иванов против Петрова");
    EXPECT_EQ(window->task_widget->stage->text(), "Распознавание страниц");

    ev.task_id = untitled;
    // The event still carries the old label and 40 percent. The expected stage text therefore
    // shows that a waiting status takes precedence over the label.
    ev.status = tasks::TaskStatus::WAITING_NETWORK;
    emit ctx->progress(ev);
    EXPECT_EQ(window->task_widget->title->text(), "Анализ папки: Анализ папки дела") << "no such case";
    EXPECT_EQ(window->task_widget->stage->text(), "Нет соединения, повторим автоматически");

    // The box last showed the untitled task, so a settled signal for the other one has to switch
    // it back.
    emit ctx->task_settled(ctx->core->queue->get(titled));
    EXPECT_EQ(window->task_widget->task_id, titled);

    // A restore replaced the rows: the box lets go of the id it showed.
    db().run("UPDATE task_queue SET status='cancelled'");
    emit ctx->data_changed(QStringLiteral("restored"));
    EXPECT_FALSE(window->task_widget->task_id.has_value());
    EXPECT_EQ(window->task_widget->title->text(), "Нет активных задач");
}

TEST_F(WindowOverContext, TheCalendarOpensACaseOnItsDeadlinesTab)
{
    const auto case_id = db().insert("INSERT INTO cases (title) VALUES (?)", { QStringLiteral("Поставка") });
    auto* calendar = qobject_cast<ui::CalendarPage*>(window->pages.at(QStringLiteral("calendar")));
    auto* cases = qobject_cast<ui::CasesPage*>(window->pages.at(QStringLiteral("cases")));
    ASSERT_TRUE(calendar && cases);
    // Starting on the calendar makes the later `cases` key proof of a page change.
    window->go("calendar");
    emit calendar->open_case(case_id);
    EXPECT_EQ(window->current_key(), "cases");
    EXPECT_EQ(cases->card()->case_id, case_id);
    EXPECT_EQ(cases->card()->tabs->currentWidget(), cases->card()->tab_named(QStringLiteral("deadlines")));
}

TEST_F(WindowOverContext, OnlyABackupChangeOfTheContextReevaluatesTheBackupBar)
{
    // A child widget counts as visible only when its window is shown. Without this the first check
    // would fail and the last would pass for the wrong reason.
    window->show();
    window->backup_bar->show_text(QStringLiteral("Резервная копия данных ещё не создавалась."), "info");
    emit ctx->data_changed(QStringLiteral("cases"));
    EXPECT_TRUE(window->backup_bar->isVisible());
    // No backup subsystem: a copy is never due, so the bar goes.
    emit ctx->data_changed(QStringLiteral("backup"));
    EXPECT_FALSE(window->backup_bar->isVisible());
}

TEST_F(WindowOverContext, StartOpensTheProfileUntilOneIsStored)
{
    window->start();
    EXPECT_EQ(window->current_key(), "profile");
    db().insert("INSERT INTO profile (last_name) VALUES (?)", { QStringLiteral("Соколова") });
    // The first start left the window on the profile page. Moving away lets the second start show
    // that it no longer redirects once a row exists.
    window->go("cases");
    window->start();
    EXPECT_EQ(window->current_key(), "cases");
}

TEST_F(WindowOverContext, ClosingWhileTheContextRunsATaskAsksTheQuestion)
{
    window->show();
    // No task with this id was queued here; a non-empty running set is enough to trigger the
    // question.
    ctx->running.insert(7);
    window->close();
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions[0],
        "Идёт фоновая задача (обработка документов, проверка договора, генерация или распознавание записи). "
        "Закрыть программу? Задача продолжится при следующем запуске с того же шага.");
    EXPECT_TRUE(window->isVisible()) << "\"Нет\" keeps the window";

    ctx->running.clear();
    window->close();
    EXPECT_EQ(questions.size(), 1) << "nothing runs: no question";
    EXPECT_FALSE(window->isVisible());
}

TEST_F(WindowOverContext, TheDeadlineSettingDecidesBetweenTrayAndExit)
{
    vt::FakeTrayArea tray_area(true);
    // A tray that exists only from now on needs a window built under it.
    window = ui::make_main_window(*ctx);
    struct Case {
        const char* stored; // the "deadlines" row as JSON; none: no row
        bool hides;
    };
    // The case without a row must come first, since a stored setting stays in the database for the
    // later passes.
    const Case cases[] = {
        { nullptr, false },
        { R"({"close_to_tray": false})", false },
        { R"({"reminders": true, "close_to_tray": true})", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "no row");
        if (c.stored)
            db().set_setting(QStringLiteral("deadlines"), util::Json::parse(c.stored));
        window->show();
        window->close();
        EXPECT_FALSE(window->isVisible());
        // The window is invisible after both outcomes, so only the hint flag tells a hide from an
        // exit.
        EXPECT_EQ(window->tray_hint_shown, c.hides) << "a hide gives the hint, an exit does not";
        // Resetting the flag keeps the passes independent, so a case that hides could be followed
        // by one that exits.
        window->tray_hint_shown = false;
    }
}

} // namespace
