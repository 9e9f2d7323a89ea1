// The task, journal and time screens over a real database: the form
// helpers, the task and time dialogs, the tasks and time panels with the
// one work timer, «Мои задачи», the case tab «Задачи и время» and the
// client card.
#include "crm/tasks.h"
#include "crm/time.h"
#include "crm_ui_fixture.h"
#include "deadlines/manual.h"
#include "ui/crm/case_crm_tab.h"
#include "ui/crm/interaction_dialog.h"
#include "ui/crm/journal_panel.h"
#include "ui/crm/my_tasks.h"
#include "ui/crm/task_dialog.h"
#include "ui/crm/tasks_panel.h"
#include "ui/crm/time_entry_dialog.h"
#include "ui/crm/time_panel.h"
#include "ui/deadlines_ui.h"
#include "ui/dialogs/client_card.h"
#include "ui/pages/case_card.h"
#include "ui/widgets.h"
#include "util/path.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>

using namespace verdolina;
using namespace verdolina::testing;
using ui::crm_ui::_due_cell;
using ui::crm_ui::fmt_elapsed;

namespace {

// Builds a task row in memory instead of saving it, so a test can hand over values such as
// "2025-02-30" without any checks on the write path. An empty due becomes a null value, not an
// empty string: that is the "no due date" case.
storage::DbRow task_row(const char* status, const QString& due)
{
    storage::DbRow t;
    t.set("status", QString::fromLatin1(status));
    t.set("due_date", due.isEmpty() ? storage::DbValue() : storage::DbValue(due));
    return t;
}

// Today is fixed at 10.03.2025, so each expected colour follows from the distance in days. An open
// task due on the 13th, three days ahead, is still amber, while the 14th gets no colour.
TEST(CrmForms, DueCellAroundToday)
{
    // The row is passed together with the day to compare against, which keeps the table
    // independent of the system clock.
    const QDate today(2025, 3, 10);
    struct Case {
        const char* status;
        QString due;
        QString text;
        QString color;
    } cases[] = {
        { "open", "2025-03-09", "09.03.2025 (просрочена)", "#c62f3a" },
        { "open", "2025-03-10", "10.03.2025 (сегодня)", "#c25e00" },
        { "in_progress", "2025-03-11", "11.03.2025", "#9a6a00" },
        { "open", "2025-03-13", "13.03.2025", "#9a6a00" },
        { "open", "2025-03-14", "14.03.2025", "" },
        { "done", "2020-01-01", "01.01.2020", "#8a93a5" },
        { "cancelled", "2020-01-01", "01.01.2020", "#8a93a5" },
        { "open", "", "без срока", "" },
        { "done", "2025-02-30", "без срока", "" },
        { "open", "10.03.2025", "без срока", "" },
    };
    // Closed statuses are grey however old the date is, so a done task from 2020 is not called
    // overdue. The date has to parse first: "done" with 30 February reads «без срока» and has no
    // colour, and so does a date typed as 10.03.2025 instead of ISO.
    for (const Case& c : cases) {
        const auto [text, color] = _due_cell(task_row(c.status, c.due), today);
        EXPECT_EQ(text, c.text) << c.status << " " << c.due.toStdString();
        EXPECT_EQ(color, c.color) << c.status << " " << c.due.toStdString();
    }
}

// Hours are not folded into days and grow past two digits: 90061 s = 25 * 3600 + 61 s gives
// 25:01:01, and 360000 s gives 100:00:00. Minutes and seconds keep two digits.
TEST(CrmForms, ElapsedTime)
{
    const std::pair<std::int64_t, const char*> cases[]
        = { { 0, "0:00:00" }, { 59, "0:00:59" }, { 3661, "1:01:01" }, { 90061, "25:01:01" }, { 360000, "100:00:00" } };
    for (const auto& [secs, text] : cases)
        EXPECT_EQ(fmt_elapsed(secs), QString::fromLatin1(text)) << secs;
}

// The argument is in minutes, and the decimal part is minutes / 60 with a comma. It keeps at least
// one decimal and at most two: 90 gives 1,5, 100 gives 1.666… rounded to 1,67, and 120 gives 2,0
// rather than 2.
TEST(CrmForms, DecimalHoursOfTheTotal)
{
    EXPECT_EQ(ui::total_text(90), QStringLiteral("Итого за период: 1:30 (1,5 ч)"));
    EXPECT_EQ(ui::total_text(100), QStringLiteral("Итого за период: 1:40 (1,67 ч)"));
    EXPECT_EQ(ui::total_text(120), QStringLiteral("Итого за период: 2:00 (2,0 ч)"));
    EXPECT_EQ(ui::total_text(0), QStringLiteral("Итого за период: 0:00 (0,0 ч)"));
}

struct CrmScreens : CrmUi { };

TEST_F(CrmScreens, CaseChooserKeepsArchivedAndDeletedCases)
{
    const auto client = party(QStringLiteral("Петров"), true);
    const auto active = a_case(QStringLiteral("Активное"));
    const auto old = a_case(QStringLiteral("Архивное"), std::nullopt, true);
    const auto mine = a_case(QStringLiteral("Дело клиента"), client);
    const auto mine_old = a_case(QStringLiteral("Старое дело клиента"), client, true);
    // With no client given, archived cases are left out, so «Старое дело клиента» is missing.
    // «Архивное» is still there, at the end, because it is the current value: without it, opening
    // and saving an old record would lose its case. The order is not alphabetical: «Дело клиента»,
    // created after «Активное», stands before it.
    std::unique_ptr<QComboBox> box(ui::crm_ui::_case_combo(*ctx, old));
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    EXPECT_EQ(items, (QStringList { "Без дела", "Дело клиента", "Активное", "Архивное" }));
    EXPECT_EQ(box->currentText(), QStringLiteral("Архивное"));

    // An id that has no case behind it still gets an entry, under the plain label «Дело».
    // combo_case() returns 999 from it, so the stored link survives a save that doesn't touch the
    // field.
    box.reset(ui::crm_ui::_case_combo(*ctx, 999));
    EXPECT_EQ(box->currentText(), QStringLiteral("Дело"));
    EXPECT_EQ(ui::crm_ui::combo_case(box.get()), 999);

    // With a client the list narrows to that client's cases, and here the archived one is offered
    // without being the current value. The last argument replaces the text of the first entry,
    // which carries no id and reads back as nullopt.
    box.reset(ui::crm_ui::_case_combo(*ctx, std::nullopt, client, QStringLiteral("Без дела (консультация клиента)")));
    items.clear();
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    EXPECT_EQ(items, (QStringList { "Без дела (консультация клиента)", "Дело клиента", "Старое дело клиента" }));
    EXPECT_EQ(ui::crm_ui::combo_case(box.get()), std::nullopt);
    (void)active;
    (void)mine;
    (void)mine_old;
}

// --- task dialog ---

TEST_F(CrmScreens, NewTaskOfACaseSavesOnlyWithATitle)
{
    const auto c = a_case(QStringLiteral("Иск Петрова"));
    QSignalSpy changed(ctx.get(), &ui::AppContext::data_changed);
    // The arguments after the context are the task id, the case and the client. No task id means a
    // new task; a given case is preselected and its box locked, so the task cannot be moved to
    // another case here.
    ui::TaskDialog dlg(*ctx, std::nullopt, c);
    QSignalSpy accepted(&dlg, &QDialog::accepted);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Новая задача"));
    EXPECT_TRUE(dlg.has_due->isChecked());
    // The dialog receives no test clock, so its default is compared with the system date and not
    // with the fixture's today.
    EXPECT_EQ(dlg.due->date(), QDate::currentDate());
    EXPECT_EQ(dlg.assignee->currentText(), QStringLiteral("я"));
    EXPECT_EQ(dlg.priority->currentText(), QStringLiteral("Обычный"));
    EXPECT_EQ(dlg.status->currentText(), QStringLiteral("Новая"));
    EXPECT_EQ(dlg.case_box->currentText(), QStringLiteral("Иск Петрова"));
    EXPECT_FALSE(dlg.case_box->isEnabled());

    // Blanks count as an empty title, so the check has to look at the trimmed text.
    dlg.title->setText(QStringLiteral("   "));
    dlg._save();
    EXPECT_EQ(dlg.err->text(), QStringLiteral("Укажите, что нужно сделать."));
    EXPECT_FALSE(dlg.err->isHidden());
    EXPECT_EQ(accepted.count(), 0);
    EXPECT_EQ(changed.count(), 0);

    dlg.title->setText(QStringLiteral("Подготовить отзыв"));
    // A capital «Я» is taken for the default «я», and both are stored as a null assignee. Stored
    // as text, it would look like a task given to another person and drop out of lists that look
    // for one's own tasks.
    dlg.assignee->setCurrentText(QStringLiteral("Я"));
    dlg._save();
    EXPECT_EQ(accepted.count(), 1);
    EXPECT_EQ(kinds(changed), QStringList { "tasks" });
    // task_id is filled by a successful _save(), so it may be dereferenced only after one; the
    // accepted count above is checked first.
    const auto t = crm::get_task(db(), *dlg.task_id);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->opt_int("case_id"), c);
    EXPECT_TRUE(t->is_null("assignee"));
    EXPECT_EQ(t->to_text("due_date"), QDate::currentDate().toString(Qt::ISODate));
}

TEST_F(CrmScreens, SavingATaskDeletedMeanwhileKeepsTheDialogOpen)
{
    const auto c = a_case(QStringLiteral("Дело"));
    const auto id = task(QStringLiteral("Позвонить"), QDate(), c);
    // Editing by id passes no fixed case, so the case box stays enabled although the task has a
    // case. The null QDate was stored as no due date, which leaves the box unticked and the date
    // editor disabled.
    ui::TaskDialog dlg(*ctx, id);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Задача"));
    EXPECT_FALSE(dlg.has_due->isChecked());
    EXPECT_FALSE(dlg.due->isEnabled());
    EXPECT_TRUE(dlg.case_box->isEnabled());
    // The row goes straight from the database while the dialog still holds its id. The spies are
    // attached after this, so what they count can only come from the save that follows.
    crm::delete_task(db(), id);
    QSignalSpy changed(ctx.get(), &ui::AppContext::data_changed);
    QSignalSpy accepted(&dlg, &QDialog::accepted);
    dlg.title->setText(QStringLiteral("Позвонить клиенту"));
    dlg._save();
    // The save must notice that there is no row left to update. It doesn't insert the task again,
    // sends no signal and leaves the typed title in place, so the user can still copy the text.
    EXPECT_EQ(dlg.err->text(), QStringLiteral("Задача уже удалена."));
    EXPECT_EQ(accepted.count(), 0);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(dlg.title->text(), QStringLiteral("Позвонить клиенту"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM crm_task"), 0);
}

TEST_F(CrmScreens, ClientTaskTakesTheClientOrTheChosenCase)
{
    const auto client = party(QStringLiteral("Петров"), true);
    const auto c = a_case(QStringLiteral("Дело Петрова"), client);
    // Here the client is given and the case is not, so the case box stays open for a choice and
    // starts at «Без дела». Saved like that, the task hangs on the client alone, with a null case.
    ui::TaskDialog no_case(*ctx, std::nullopt, std::nullopt, client);
    EXPECT_TRUE(no_case.case_box->isEnabled());
    EXPECT_EQ(no_case.case_box->currentText(), QStringLiteral("Без дела"));
    no_case.title->setText(QStringLiteral("Встреча"));
    no_case._save();
    auto t = crm::get_task(db(), *no_case.task_id);
    EXPECT_EQ(t->opt_int("party_id"), client);
    EXPECT_TRUE(t->is_null("case_id"));

    ui::TaskDialog with_case(*ctx, std::nullopt, std::nullopt, client);
    // The items carry their ids as qint64 variants, so the value searched for is wrapped in the
    // same type.
    with_case.case_box->setCurrentIndex(with_case.case_box->findData(QVariant::fromValue<qint64>(c)));
    with_case.title->setText(QStringLiteral("Иск"));
    with_case._save();
    t = crm::get_task(db(), *with_case.task_id);
    EXPECT_EQ(t->opt_int("case_id"), c);
    EXPECT_EQ(t->opt_int("party_id"), client);
}

// --- tasks panel ---

TEST_F(CrmScreens, TasksPanelOfANewCaseAsksToSaveFirst)
{
    // The case comes as a function and not as a value: on a card for a new case there is no id
    // yet, and the panel asks again when it needs one. A client panel passes an empty function and
    // a party id instead.
    ui::TasksPanel panel(
        *ctx, [] { return std::optional<qint64>(); }, std::nullopt, nullptr, clocks());
    panel.reload();
    EXPECT_EQ(panel.table->rowCount(), 0);
    // Column 5 is hidden on a case panel and shown on a client panel, where tasks from different
    // cases can meet.
    EXPECT_TRUE(panel.table->isColumnHidden(5));
    panel.add();
    EXPECT_EQ(infos, QStringList { "Сначала сохраните дело на вкладке «Общие сведения»." });
    // A null dialog pointer shows that add() stopped at the message and never opened the form.
    EXPECT_TRUE(panel.dialog.isNull());
}

TEST_F(CrmScreens, TasksPanelMarksDoneAndOpenAgainAndDeletes)
{
    const auto c = a_case(QStringLiteral("Дело"));
    // The last argument is the priority: 2 paints the priority cell red, 0 paints it grey. This
    // task is also overdue, so its date cell is red for a separate reason, and the two colours are
    // checked apart.
    const auto high = task(QStringLiteral("Срочно"), today.addDays(-1), c, QStringLiteral("open"), std::nullopt, {}, 2);
    task(QStringLiteral("Потом"), today.addDays(5), c, QStringLiteral("in_progress"), std::nullopt,
        QStringLiteral("Ольга"), 0);
    task(QStringLiteral("Сделано"), today, c, QStringLiteral("done"));
    ui::TasksPanel panel(
        *ctx, [c] { return std::optional<qint64>(c); }, std::nullopt, nullptr, clocks());
    // Closed tasks are left out by default, so two of the three rows show. The panel is never made
    // visible in this test: the reloads further down come from the panel's own actions, not from
    // following the signal.
    panel.reload();
    EXPECT_EQ(column(panel.table, 1), (QStringList { "Срочно", "Потом" }));
    EXPECT_EQ(column(panel.table, 0), (QStringList { "09.03.2025 (просрочена)", "15.03.2025" }));
    EXPECT_EQ(column(panel.table, 4), (QStringList { "я", "Ольга" }));
    EXPECT_EQ(panel.table->item(0, 0)->foreground().color(), QColor("#c62f3a"));
    EXPECT_EQ(panel.table->item(0, 2)->foreground().color(), QColor("#c62f3a"));
    EXPECT_EQ(panel.table->item(1, 2)->foreground().color(), QColor("#8a93a5"));

    // Ticking the box reloads the table by itself. The closed task goes to the end although its
    // due date, 10.03, lies before the 15.03 of «Потом».
    panel.show_closed->setChecked(true);
    EXPECT_EQ(column(panel.table, 1), (QStringList { "Срочно", "Потом", "Сделано" }));
    EXPECT_EQ(column(panel.table, 3), (QStringList { "Новая", "В работе", "Выполнена" }));

    QSignalSpy changed(ctx.get(), &ui::AppContext::data_changed);
    panel.table->selectRow(0);
    panel.mark_done();
    EXPECT_EQ(crm::get_task(db(), high)->to_text("status"), QStringLiteral("done"));
    // Done tasks sort last; marking again reopens it.
    for (int r = 0; r < panel.table->rowCount(); ++r)
        if (ui::selected_id(panel.table).toLongLong() != high)
            panel.table->selectRow(r);
    // The loop before this stops moving the selection once the wanted row is selected. The assert
    // is needed because mark_done() acts on whatever is selected: on the wrong row the next call
    // would change another task.
    ASSERT_EQ(ui::selected_id(panel.table).toLongLong(), high);
    panel.mark_done();
    EXPECT_EQ(crm::get_task(db(), high)->to_text("status"), QStringLiteral("open"));
    // One signal for closing and one for reopening, both of the same kind.
    EXPECT_EQ(kinds(changed), (QStringList { "tasks", "tasks" }));

    panel.table->selectRow(0);
    // answer_yes scripts the reply to the confirmation. A "no" must leave all three rows in the
    // database; the same selection is then deleted with a "yes", and the table follows at once.
    answer_yes = false;
    panel.remove();
    EXPECT_EQ(questions, QStringList { "Удалить задачу?" });
    EXPECT_EQ(count("SELECT COUNT(*) FROM crm_task"), 3);
    answer_yes = true;
    panel.remove();
    EXPECT_EQ(count("SELECT COUNT(*) FROM crm_task"), 2);
    EXPECT_EQ(panel.table->rowCount(), 2);
}

// Signals are sent by hand here to separate the two conditions for a reload: the panel is visible,
// and the kind is one it follows. A hidden panel skips even "tasks", its own kind.
TEST_F(CrmScreens, TasksPanelFollowsItsKindsOnlyWhileVisible)
{
    const auto client = party(QStringLiteral("Петров"), true);
    ui::TasksPanel panel(*ctx, {}, client, nullptr, clocks());
    EXPECT_FALSE(panel.table->isColumnHidden(5));
    panel.reload();
    task(QStringLiteral("Новая"), today, std::nullopt, QStringLiteral("open"), client);
    emit ctx->data_changed(QStringLiteral("tasks"));
    EXPECT_EQ(panel.table->rowCount(), 0); // hidden
    // Showing the panel does not load it. The count is still 0 after show() and "time", so the row
    // that appears after "cases" comes from that signal alone.
    panel.show();
    emit ctx->data_changed(QStringLiteral("time"));
    EXPECT_EQ(panel.table->rowCount(), 0);
    emit ctx->data_changed(QStringLiteral("cases"));
    EXPECT_EQ(panel.table->rowCount(), 1);
}

// --- time entry dialog ---

TEST_F(CrmScreens, TypedDurationsAgainstTheBanner)
{
    const auto c = a_case(QStringLiteral("Дело"));
    const std::pair<const char*, const char*> cases[] = {
        { "1,5 ч", "90" },
        { "90 мин", "90" },
        { "1 ч 30 мин", "90" },
        { "24:00", "1440" },
        { "25 ч", "Длительность одной записи — не больше 24 часов." },
        { "1:75", "Длительность: минут должно быть меньше 60 (например, 1:30)." },
        { "0:00", "Длительность должна быть больше нуля." },
        { "", "Длительность: укажите, например, «1:30», «1,5 ч» или «90 мин»." },
    };
    for (const auto& [typed, expected] : cases) {
        // A fresh dialog for each text, so a message or a row id left by the previous one cannot
        // decide the branch below.
        ui::TimeEntryDialog dlg(*ctx, c);
        EXPECT_FALSE(dlg.case_box->isEnabled());
        QSignalSpy changed(ctx.get(), &ui::AppContext::data_changed);
        dlg.duration->setText(QString::fromUtf8(typed));
        dlg._save();
        // row_id is set only by a save that went through. Both branches compare with the same
        // expected text, so a valid duration that is refused fails too: the message would be
        // compared with "90".
        if (dlg.row_id) {
            EXPECT_EQ(
                QString::number(
                    db().query_one("SELECT minutes FROM time_entry WHERE id=?", { *dlg.row_id })->to_int("minutes")),
                QString::fromUtf8(expected))
                << typed;
            EXPECT_EQ(kinds(changed), QStringList { "time" });
        } else {
            EXPECT_EQ(dlg.err->text(), QString::fromUtf8(expected)) << typed;
            EXPECT_EQ(changed.count(), 0);
        }
    }
    // Four of the eight texts are valid, so the refused ones must not have left rows behind.
    EXPECT_EQ(count("SELECT COUNT(*) FROM time_entry"), 4);
}

TEST_F(CrmScreens, EditedEntryShowsItsDuration)
{
    const auto client = party(QStringLiteral("Петров"), true);
    const auto c = a_case(QStringLiteral("Дело"), client);
    // The entry is written past the dialog and read back with list_time(), because the dialog
    // takes a listed row for editing rather than an id.
    crm::save_time(db(), [&] {
        storage::DbRow r;
        r.set("date", QStringLiteral("2025-03-03"));
        r.set("minutes", 90);
        r.set("case_id", c);
        return r;
    }());
    const auto rows = crm::list_time(db());
    // No fixed case is passed, so the case box stays enabled, lists the client's cases and takes
    // its current value from the row. The 90 stored minutes come back as 1:30, a form the dialog
    // itself accepts when typed.
    ui::TimeEntryDialog dlg(*ctx, std::nullopt, client, rows.at(0));
    EXPECT_EQ(dlg.duration->text(), QStringLiteral("1:30"));
    EXPECT_EQ(dlg.date->date(), QDate(2025, 3, 3));
    EXPECT_TRUE(dlg.case_box->isEnabled());
    EXPECT_EQ(dlg.case_box->itemText(0), QStringLiteral("Без дела (консультация клиента)"));
    EXPECT_EQ(dlg.case_box->currentText(), QStringLiteral("Дело"));
}

// --- time panel and the work timer ---

struct TimerScreens : CrmUi {
    // SUM over an empty table yields one row holding NULL, so the null check matters as well as
    // the missing row; both count as 0 minutes.
    std::int64_t minutes_recorded()
    {
        const auto r = db().query_one("SELECT SUM(minutes) AS m FROM time_entry");
        return r && !r->is_null("m") ? r->to_int("m") : 0;
    }
};

// Two panels look at one timer whose state is in the database. The case panel owns the run, and
// the client panel may only report it. Neither panel is shown, so the client panel needs an
// explicit reload to notice the start.
TEST_F(TimerScreens, StartTickAndStopOnACasePanel)
{
    const auto client = party(QStringLiteral("Петров"), true);
    const auto c = a_case(QStringLiteral("Иск Петрова"), client);
    ui::TimePanel panel(
        *ctx, [c] { return std::optional<qint64>(c); }, std::nullopt, nullptr, clocks());
    ui::TimePanel client_panel(*ctx, {}, client, nullptr, clocks());
    panel.reload();
    client_panel.reload();
    // Column 1 is hidden on the case panel and shown on the client panel; on a client's entries it
    // is where the case would stand, and it stays empty for an entry without one.
    EXPECT_TRUE(panel.table->isColumnHidden(1));
    EXPECT_FALSE(client_panel.table->isColumnHidden(1));
    EXPECT_EQ(panel.timer_label->text(), QStringLiteral("Таймер запишет время работы автоматически."));
    EXPECT_EQ(panel.total->text(), QStringLiteral("Итого за период: 0:00 (0,0 ч)"));

    QSignalSpy changed(ctx.get(), &ui::AppContext::data_changed);
    panel.toggle_timer();
    EXPECT_EQ(kinds(changed), QStringList { "timer" });
    EXPECT_EQ(panel.btn_timer->text(), QStringLiteral("■ &Остановить"));
    EXPECT_EQ(panel.timer_label->text(), QStringLiteral("Идёт учёт времени: 0:00:00"));
    // The test clock takes milliseconds and fires the tick that redraws the label, so there is no
    // real waiting. The panel measures time with the same clock.
    clock.advance(3000);
    EXPECT_EQ(panel.timer_label->text(), QStringLiteral("Идёт учёт времени: 0:00:03"));

    client_panel.reload();
    EXPECT_EQ(client_panel.btn_timer->text(), QStringLiteral("▶ &Работаю над делом"));
    EXPECT_EQ(
        client_panel.timer_label->text(), QStringLiteral("Таймер запущен по делу «Иск Петрова» — остановите его там."));
    // A panel that doesn't own the running timer may not stop it: the click ends in a message, and
    // the run goes on. The reset button stays hidden because the case that owns the timer still
    // exists and the timer can be stopped there.
    client_panel.toggle_timer();
    EXPECT_EQ(infos, QStringList { "Таймер уже запущен по другому делу. Сначала остановите его." });
    EXPECT_TRUE(client_panel.btn_reset->isHidden());

    // 3 s + 58 s = 61 s, a second over one minute, and a started minute counts as whole: 2 minutes
    // are stored. The total then reads 2 / 60 = 0.033, shown as 0,03.
    clock.advance(58000); // 61 s in all
    panel.toggle_timer();
    EXPECT_FALSE(crm::timer_state(db()));
    EXPECT_EQ(minutes_recorded(), 2);
    EXPECT_EQ(panel.btn_timer->text(), QStringLiteral("▶ &Работаю над делом"));
    EXPECT_EQ(column(panel.table, 2), QStringList { "Работа над делом (таймер)" });
    EXPECT_EQ(panel.total->text(), QStringLiteral("Итого за период: 0:02 (0,03 ч)"));
}

// Under 30 seconds nothing is recorded; from 30 on, the time is rounded up to whole minutes. So 29
// s gives no entry, 30 s gives 1 minute and 61 s gives 2.
TEST_F(TimerScreens, StopsRecordWholeStartedMinutesFromThirtySeconds)
{
    const auto c = a_case(QStringLiteral("Дело"));
    ui::TimePanel panel(
        *ctx, [c] { return std::optional<qint64>(c); }, std::nullopt, nullptr, clocks());
    const std::pair<int, std::int64_t> cases[] = { { 29, 0 }, { 30, 1 }, { 61, 2 } };
    for (const auto& [secs, minutes] : cases) {
        // Clears the entry of the previous round, since minutes_recorded() sums the whole table.
        db().run("DELETE FROM time_entry");
        panel.toggle_timer();
        clock.advance(secs * 1000);
        panel.toggle_timer();
        EXPECT_EQ(minutes_recorded(), minutes) << secs;
        // The timer is cleared even when the run was too short to record. Left in place, it would
        // turn the next toggle into another stop instead of a start.
        EXPECT_FALSE(crm::timer_state(db())) << secs;
        EXPECT_TRUE(warnings.isEmpty());
    }
}

// A timer started on the client has a party and no case. On a panel of that same client's case it
// still counts as running elsewhere and gets the wording about another client, because ownership
// is decided by the case and not by the client behind it.
TEST_F(TimerScreens, ClientTimerIsAnotherClientsOnItsCases)
{
    const auto client = party(QStringLiteral("Петров"), true);
    const auto c = a_case(QStringLiteral("Дело Петрова"), client);
    ui::TimePanel client_panel(*ctx, {}, client, nullptr, clocks());
    ui::TimePanel case_panel(
        *ctx, [c] { return std::optional<qint64>(c); }, std::nullopt, nullptr, clocks());
    client_panel.toggle_timer();
    EXPECT_EQ(crm::timer_state(db())->party_id, client);
    EXPECT_FALSE(crm::timer_state(db())->case_id);
    case_panel.reload();
    EXPECT_EQ(
        case_panel.timer_label->text(), QStringLiteral("Таймер запущен по другому клиенту — остановите его там."));
    case_panel.toggle_timer();
    EXPECT_EQ(infos, QStringList { "Таймер уже запущен по другому делу. Сначала остановите его." });
    clock.advance(90000);
    client_panel.toggle_timer();
    // The entry is found through the client and has no case, so the time was not moved to the case
    // whose panel was opened in between.
    const auto entries = crm::list_time(db(), { .party_id = client });
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_TRUE(entries[0].is_null("case_id"));
}

TEST_F(TimerScreens, OrphanTimerCanBeResetAndRecordsNothing)
{
    const auto c = a_case(QStringLiteral("Удалённое дело"));
    const auto other = a_case(QStringLiteral("Другое дело"));
    // The timer is started on a case whose row is then deleted directly, so its owner no longer
    // exists and no panel is left on which it could be stopped in the usual way.
    crm::start_timer(db(), { .case_id = c, .now = now() });
    db().run("DELETE FROM cases WHERE id=?", { c });
    ui::TimePanel panel(
        *ctx, [other] { return std::optional<qint64>(other); }, std::nullopt, nullptr, clocks());
    panel.reload();
    // With no case title to name, the label falls back to the wording about another client, and
    // this is the state in which the reset button appears.
    EXPECT_EQ(panel.timer_label->text(), QStringLiteral("Таймер запущен по другому клиенту — остановите его там."));
    EXPECT_FALSE(panel.btn_reset->isHidden());

    QSignalSpy changed(ctx.get(), &ui::AppContext::data_changed);
    // Resetting drops the running time for good, so it asks first. A "no" keeps the timer and
    // sends nothing; the spy, attached before both calls, ends with the single "timer" of the
    // confirmed reset.
    answer_yes = false;
    panel.reset_timer();
    EXPECT_TRUE(crm::timer_state(db()));
    EXPECT_EQ(questions.size(), 1);
    answer_yes = true;
    panel.reset_timer();
    EXPECT_FALSE(crm::timer_state(db()));
    EXPECT_EQ(kinds(changed), QStringList { "timer" });
    // Unlike a stop, a reset writes no entry.
    EXPECT_EQ(count("SELECT COUNT(*) FROM time_entry"), 0);
    EXPECT_TRUE(panel.btn_reset->isHidden());
    // The way is clear for a new timer.
    panel.toggle_timer();
    EXPECT_EQ(crm::timer_state(db())->case_id, other);
}

TEST_F(TimerScreens, TimePanelFollowsTimeAndTimerOnlyWhileVisible)
{
    const auto c = a_case(QStringLiteral("Дело"));
    ui::TimePanel panel(
        *ctx, [c] { return std::optional<qint64>(c); }, std::nullopt, nullptr, clocks());
    panel.reload();
    storage::DbRow r;
    r.set("date", QStringLiteral("2025-03-05"));
    r.set("minutes", 30);
    r.set("case_id", c);
    // Saved past the panel, so the table can learn of the entry only through a reload.
    crm::save_time(db(), r);
    emit ctx->data_changed(QStringLiteral("time"));
    // "time" is a kind this panel follows, but it is hidden. Once shown, it ignores "tasks" and
    // reloads on "timer", because stopping the timer may add an entry.
    EXPECT_EQ(panel.table->rowCount(), 0); // hidden
    panel.show();
    emit ctx->data_changed(QStringLiteral("tasks"));
    EXPECT_EQ(panel.table->rowCount(), 0);
    emit ctx->data_changed(QStringLiteral("timer"));
    EXPECT_EQ(panel.table->rowCount(), 1);
    // The period reloads even while hidden.
    panel.hide();
    // Changing the period is the user's own action on this panel and doesn't depend on visibility.
    // Starting from 6 March cuts off the entry of 5 March, so the table empties.
    panel.date_from->setDate(QDate(2025, 3, 6));
    EXPECT_EQ(panel.table->rowCount(), 0);
}

TEST_F(TimerScreens, ShutdownShowsTheTimerStopped)
{
    const auto c = a_case(QStringLiteral("Дело"));
    ui::TimePanel panel(
        *ctx, [c] { return std::optional<qint64>(c); }, std::nullopt, nullptr, clocks());
    panel.toggle_timer();
    // The tick can still fire while the application is closing. With the flag set, the label goes
    // back to its idle text instead of counting on: one second passes and no 0:00:01 appears.
    ctx->closed = true;
    clock.advance(1000);
    EXPECT_EQ(panel.timer_label->text(), QStringLiteral("Таймер запишет время работы автоматически."));
    ctx->closed = false;
}

TEST_F(TimerScreens, ReportOfTheListedEntries)
{
    const auto c = a_case(QStringLiteral("Дело"));
    ui::TimePanel panel(
        *ctx, [c] { return std::optional<qint64>(c); }, std::nullopt, nullptr, clocks());
    panel.reload();
    // With nothing listed the export ends in a message before a file is asked for. The same
    // nullopt is returned for a cancelled choice and for a failed write, so the caller cannot tell
    // the three apart by the result.
    EXPECT_EQ(panel.export_report(), std::nullopt);
    EXPECT_EQ(infos, QStringList { "За выбранный период записей времени нет." });
    storage::DbRow r;
    r.set("date", QStringLiteral("2025-03-05"));
    r.set("minutes", 45);
    r.set("case_id", c);
    crm::save_time(db(), r);
    panel.reload();
    infos.clear();
    EXPECT_EQ(panel.export_report(), std::nullopt); // cancelled
    // The proposed name carries the period of the panel, which by default runs from the first of
    // the month to today.
    EXPECT_TRUE(proposed.endsWith(QStringLiteral("Учёт времени 2025-03-01 — 2025-03-10.xlsx")));
    EXPECT_TRUE(infos.isEmpty());

    // The format follows the extension of the chosen name, whatever its case: .CSV gives a text
    // file beginning with the UTF-8 byte order mark, by which Excel recognises the encoding.
    chosen_file = util::path_to_qstring(dir / "report.CSV");
    const auto out = panel.export_report();
    ASSERT_TRUE(out);
    EXPECT_EQ(infos, QStringList { "Отчёт сохранён: " + *out });
    QFile f(*out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("\xEF\xBB\xBF")); // CSV for Excel

    // The folder is not created on the way. The failure is reported in words and the result is
    // empty, so no path to a file that doesn't exist gets out.
    chosen_file = util::path_to_qstring(dir / "no-such-folder" / "report.xlsx");
    EXPECT_EQ(panel.export_report(), std::nullopt);
    EXPECT_EQ(errors, QStringList { "Не удалось сохранить отчёт: папка не найдена." });
}

// --- «Мои задачи» ---

TEST_F(CrmScreens, MyTasksForBothPeriods)
{
    const auto client = party(QStringLiteral("Петров"), true);
    const auto c = a_case(QStringLiteral("Дело"));
    const auto archived = a_case(QStringLiteral("Архив"), std::nullopt, true);
    task(QStringLiteral("вчера"), today.addDays(-1), c);
    task(QStringLiteral("сегодня"), today, std::nullopt, QStringLiteral("in_progress"), client);
    // The longer period covers seven days counting today: 10 + 6 = 16 March is in, 17 March is
    // out. Overdue tasks belong to both periods.
    task(QStringLiteral("через 6"), today.addDays(6), c);
    task(QStringLiteral("через 7"), today.addDays(7), c);
    task(QStringLiteral("без срока"), QDate(), c);
    task(QStringLiteral("чужая"), today, c, QStringLiteral("open"), std::nullopt, QStringLiteral("Ольга"));
    task(QStringLiteral("архивная"), today, archived);
    task(QStringLiteral("сделана"), today, c, QStringLiteral("done"));

    // The widget loads itself on construction, so the tasks have to be in the database before this
    // line.
    ui::MyTasksWidget w(*ctx, nullptr, clocks());
    EXPECT_EQ(column(w.table, 1), (QStringList { "вчера", "сегодня" }));
    // The column shows the case, or the client's name when the task has no case.
    EXPECT_EQ(column(w.table, 2), (QStringList { "Дело", "Петров" }));
    EXPECT_EQ(w.count->text(), QStringLiteral("2, просрочено: 1"));
    w.period->setCurrentIndex(1);
    EXPECT_EQ(column(w.table, 1), (QStringList { "вчера", "сегодня", "через 6" }));
    EXPECT_EQ(w.count->text(), QStringLiteral("3, просрочено: 1"));

    QSignalSpy opened(&w, &ui::MyTasksWidget::open_case);
    w.table->selectRow(1); // a client's task: no case to open
    w._open_case();
    EXPECT_EQ(opened.count(), 0);
    w.table->selectRow(0);
    w._open_case();
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened.at(0).at(0).toLongLong(), c);

    // Row 0, the overdue «вчера», is still selected. Once it is done, the count drops the overdue
    // part altogether instead of showing a zero.
    w.mark_done(); // reloads through "tasks", hidden or not
    EXPECT_EQ(column(w.table, 1), (QStringList { "сегодня", "через 6" }));
    EXPECT_EQ(w.count->text(), QStringLiteral("2"));

    ctx->closed = true;
    // While the context is closed, changing the period loads nothing. A reload would leave one
    // row, «сегодня»; the two old rows show that the database was not read.
    w.period->setCurrentIndex(0);
    EXPECT_EQ(w.table->rowCount(), 2);
    ctx->closed = false;
}

TEST_F(CrmScreens, MyTasksEmptyAndHeightCappedAtFiveRows)
{
    ui::MyTasksWidget w(*ctx, nullptr, clocks());
    EXPECT_EQ(w.count->text(), QStringLiteral("0"));
    EXPECT_TRUE(w.table->isHidden());
    EXPECT_FALSE(w.empty->isHidden());
    EXPECT_FALSE(w.btn_done->isEnabled());
    for (int i = 0; i < 7; ++i)
        task(QStringLiteral("Задача %1").arg(i), today);
    // This widget is not shown either, yet it reloads on the signal, unlike the task and time
    // panels, which wait until they are visible.
    emit ctx->data_changed(QStringLiteral("tasks"));
    EXPECT_EQ(w.table->rowCount(), 7);
    // Seven rows are listed, but the height stops at five rows of 34 pixels plus the header and 4
    // pixels; the rest is reached by scrolling.
    EXPECT_EQ(w.table->height(), w.table->horizontalHeader()->sizeHint().height() + 5 * 34 + 4);
    EXPECT_TRUE(w.btn_done->isEnabled());
    EXPECT_TRUE(w.empty->isHidden());
}

// --- the case tab and the journal ---

TEST_F(CrmScreens, CaseTabFollowsTheCardToAnotherCase)
{
    const auto first = a_case(QStringLiteral("Первое"));
    const auto second = a_case(QStringLiteral("Второе"));
    task(QStringLiteral("задача первого"), today, first);
    task(QStringLiteral("задача второго"), today, second);
    ui::CaseCard card(*ctx, {});
    // The card holds the tab under a more general type, so the cast is needed to reach its panels.
    // The assert stops the test before a null pointer is used.
    auto* tab = dynamic_cast<ui::CaseCrmTab*>(card.crm);
    ASSERT_NE(tab, nullptr);
    card.open_case(first);
    // Opening the case alone is not what the test relies on: the tab is made current each time
    // before its tables are read.
    card.tabs->setCurrentWidget(card.crm);
    EXPECT_EQ(column(tab->tasks->table, 1), QStringList { "задача первого" });
    EXPECT_TRUE(tab->tasks->table->isColumnHidden(5));
    card.open_case(second);
    card.tabs->setCurrentWidget(card.crm);
    EXPECT_EQ(column(tab->tasks->table, 1), QStringList { "задача второго" });

    // A card for a new case must not keep the rows of the case shown before. The panels ask for
    // the id afresh, get none, and the timer refuses to start with the same advice as adding a
    // task.
    card.open_case(std::nullopt);
    card.tabs->setCurrentWidget(card.crm);
    EXPECT_EQ(tab->tasks->table->rowCount(), 0);
    tab->time->toggle_timer();
    EXPECT_EQ(infos, QStringList { "Сначала сохраните дело на вкладке «Общие сведения»." });
}

TEST_F(CrmScreens, JournalShowsCommentsOnOneLineCut)
{
    const auto client = party(QStringLiteral("Петров"), true);
    storage::DbRow e;
    e.set("date", QStringLiteral("2025-03-01"));
    e.set("kind", QStringLiteral("payment"));
    // 14 characters of text and 200 of filler make 214, more than the cell shows. The cell gets
    // exactly 160, with the line break turned into a space so that the row stays one line high.
    e.set("comment", QStringLiteral("Оплата\nаванса ") + QString(200, QLatin1Char('x')));
    crm::save_interaction(db(), client, e);
    ui::JournalPanel panel(*ctx, client);
    panel.reload();
    EXPECT_EQ(column(panel.table, 1), QStringList { "Оплата" });
    const QString shown = panel.table->item(0, 3)->text();
    EXPECT_EQ(shown.size(), 160);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Оплата аванса x")));

    // No row is selected by the test, so the reload must leave the entry selected for edit() to
    // find it. The dialog gets the stored comment with its line break, not the shortened cell
    // text; otherwise saving would cut the comment in the database.
    panel.edit();
    ASSERT_FALSE(panel.dialog.isNull());
    EXPECT_EQ(panel.dialog->kind->currentText(), QStringLiteral("Оплата"));
    EXPECT_TRUE(panel.dialog->comment->toPlainText().startsWith(QStringLiteral("Оплата\nаванса")));
    panel.dialog->comment->setPlainText(QStringLiteral("Аванс получен"));
    // Saving refreshes the table although the panel is not visible.
    panel.dialog->_save();
    EXPECT_EQ(column(panel.table, 3), QStringList { "Аванс получен" });
}

// --- the client card ---

struct ClientCard : CrmUi {
    // Opening another card destroys the previous one, since held owns a single dialog; the
    // returned QPointer then turns null by itself. held is a member of the derived fixture, so the
    // dialog is destroyed before the context and database of the base.
    QPointer<ui::ClientCardDialog> open(std::int64_t party_id)
    {
        auto* dlg = new ui::ClientCardDialog(*ctx, party_id, nullptr, clocks());
        held.reset(dlg);
        return dlg;
    }
    // The last card opened; one that closes deletes itself, and the test
    // releases it first.
    std::unique_ptr<ui::ClientCardDialog> held;
};

TEST_F(ClientCard, StoresContactsAndClientInformationTogether)
{
    const auto client = party(QStringLiteral("ИП Петров"), true, QStringLiteral("ИП"));
    // Written by SQL before the card opens, because the fields are filled when the dialog is
    // built.
    db().run("UPDATE party SET phone='+7 900 111-22-33', inn='770123456789' WHERE id=?", { client });
    auto dlg = open(client);
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Клиент: ИП Петров"));
    EXPECT_EQ(dlg->f["phone"]->text(), QStringLiteral("+7 900 111-22-33"));
    EXPECT_FALSE(dlg->has_contract_date->isChecked());
    EXPECT_FALSE(dlg->contract_date->isEnabled());

    QSignalSpy changed(ctx.get(), &ui::AppContext::data_changed);
    // The blanks around the number are cut on saving. The contacts and the contract data are two
    // writes, yet one "parties" signal goes out for both.
    dlg->f["phone"]->setText(QStringLiteral("  +7 900 000-00-01 "));
    dlg->f["contract_no"]->setText(QStringLiteral("№ 12/2026"));
    dlg->has_contract_date->setChecked(true);
    dlg->contract_date->setDate(QDate(2025, 2, 1));
    EXPECT_TRUE(dlg->save());
    EXPECT_EQ(kinds(changed), QStringList { "parties" });
    auto c = crm::get_client(db(), client);
    EXPECT_EQ(c->to_text("phone"), QStringLiteral("+7 900 000-00-01"));
    EXPECT_EQ(c->to_text("contract_no"), QStringLiteral("№ 12/2026"));
    EXPECT_EQ(c->to_text("contract_date"), QStringLiteral("2025-02-01"));
    EXPECT_EQ(dlg->saved->text(), QStringLiteral("Карточка клиента сохранена."));

    // A party the register would refuse: neither write lands.
    db().run("UPDATE party SET inn='123' WHERE id=?", { client });
    dlg->f["phone"]->setText(QStringLiteral("+7 900 000-00-02"));
    dlg->f["contract_no"]->setText(QStringLiteral("№ 13/2026"));
    EXPECT_FALSE(dlg->save());
    EXPECT_EQ(dlg->err->text(), QStringLiteral("ИНН должен содержать 10 или 12 цифр."));
    EXPECT_FALSE(dlg->err->isHidden());
    c = crm::get_client(db(), client);
    EXPECT_EQ(c->to_text("phone"), QStringLiteral("+7 900 000-00-01"));
    EXPECT_EQ(c->to_text("contract_no"), QStringLiteral("№ 12/2026"));
    // Still the one signal of the first save: a refused save tells no other screen to reload.
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(ClientCard, SubLineAndAnUnknownParty)
{
    // The name contains markup on purpose. A label left to guess the format would render it as
    // bold text, so the titles have to be set to plain text.
    const auto client = party(QStringLiteral("<b>Петров</b>"), true, QStringLiteral("ИП"));
    db().run("UPDATE party SET inn='770123456789' WHERE id=?", { client });
    auto dlg = open(client);
    const auto labels = dlg->findChildren<QLabel*>();
    QStringList hints;
    for (QLabel* l : labels)
        if (l->objectName() == QLatin1String("PageHint") && l->parentWidget() == dlg.data())
            hints << l->text();
    EXPECT_EQ(hints, QStringList { "Клиент (доверитель), индивидуальный предприниматель, ИНН 770123456789" });
    for (QLabel* l : labels) {
        if (l->objectName() == QLatin1String("PageTitle")) {
            EXPECT_EQ(l->textFormat(), Qt::PlainText);
        }
    }

    // An id without a party opens an empty card instead of failing. This also deletes the first
    // card, so the label pointers gathered above must not be used after this line.
    auto none = open(9999);
    EXPECT_EQ(none->windowTitle(), QStringLiteral("Клиент: "));
    EXPECT_TRUE(none->f["phone"]->text().isEmpty());
}

TEST_F(ClientCard, CasesWithTheirNearestDeadline)
{
    const auto client = party(QStringLiteral("Петров"), true);
    const auto other = party(QStringLiteral("Сидоров"), true);
    const auto active = a_case(QStringLiteral("Иск"), client);
    const auto old = a_case(QStringLiteral("Старое"), client, true);
    // The last argument makes this case unlisted. It belongs to the client and is active, so its
    // absence below is due to that flag alone.
    a_case(QStringLiteral("Скрытое"), client, false, false);
    const auto foreign = a_case(QStringLiteral("Чужое"), other);
    // Two deadlines fall on the same day and are added in reverse order, so the tie has to be
    // settled by title: «А» is expected, not the one added first. The deadline of 3 March is past
    // but not done, so it still comes first.
    deadlines::add_manual(db(), active, QStringLiteral("custom"), { QStringLiteral("Б"), "2025-03-20" });
    deadlines::add_manual(db(), active, QStringLiteral("custom"), { QStringLiteral("А"), "2025-03-20" });
    deadlines::add_manual(db(), active, QStringLiteral("custom"), { QStringLiteral("Просрочен"), "2025-03-03" });
    deadlines::add_manual(db(), old, QStringLiteral("custom"), { QStringLiteral("Архивный срок"), "2025-04-01" });
    // The earliest date of all belongs to another client's case; it would take over the column if
    // deadlines were not matched by case.
    deadlines::add_manual(db(), foreign, QStringLiteral("custom"), { QStringLiteral("Чужой"), "2025-01-01" });

    auto dlg = open(client);
    EXPECT_EQ(column(dlg->cases_table, 1), (QStringList { "Иск", "Старое" }));
    EXPECT_EQ(column(dlg->cases_table, 3), (QStringList { "активно", "архив" }));
    EXPECT_EQ(column(dlg->cases_table, 4), (QStringList { "03.03.2025 — Просрочен", "01.04.2025 — Архивный срок" }));
    EXPECT_TRUE(dlg->cases_hint->isHidden());

    int marked = 0;
    // The mark is stored under a key that collect() works out, so the deadline is looked up by
    // case and title to get it. The count afterwards makes sure exactly one was marked.
    for (const auto& d : deadlines::collect(db(), *ui::deadlines_ui::calendar(*ctx), { .listed_only = false }))
        if (d.case_id == active && d.title == QStringLiteral("Просрочен")) {
            deadlines::set_done(db(), d.key, true);
            ++marked;
        }
    ASSERT_EQ(marked, 1);
    // Marking sends no signal here; switching to the tab is what recalculates the column.
    dlg->tabs->setCurrentWidget(dlg->cases_tab);
    EXPECT_EQ(column(dlg->cases_table, 4).at(0), QStringLiteral("20.03.2025 — А"));

    // A calculation that fails says so rather than showing no deadlines.
    db().run("DROP TABLE deadline_mark");
    dlg->reload_cases();
    EXPECT_EQ(column(dlg->cases_table, 4), (QStringList { "", "" }));
    EXPECT_EQ(dlg->cases_hint->text(), QStringLiteral("Сроки не рассчитаны"));
    EXPECT_FALSE(dlg->cases_hint->isHidden());

    auto lonely = open(party(QStringLiteral("Без дел"), true));
    EXPECT_TRUE(lonely->cases_hint->text().startsWith(QStringLiteral("Дел нет.")));
}

TEST_F(ClientCard, OpenCaseEmitsAndCloses)
{
    const auto client = party(QStringLiteral("Петров"), true);
    const auto c = a_case(QStringLiteral("Иск"), client);
    auto dlg = open(client);
    // This is QDialog::open(), which shows the dialog without blocking, so the test goes on to the
    // next line.
    dlg->open();
    QSignalSpy opened(dlg.data(), &ui::ClientCardDialog::open_case);
    QSignalSpy finished(dlg.data(), &QDialog::finished);
    dlg->_open_case();
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened.at(0).at(0).toLongLong(), c);
    EXPECT_EQ(finished.count(), 1);
    // The closing dialog has scheduled its own deletion. held gives up ownership first, or the
    // dialog would be deleted a second time.
    held.release(); // deleted on close
    // No event loop runs in the test, so the deferred deletion has to be delivered by hand before
    // the pointer can be seen to turn null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dlg.isNull());
}

TEST_F(ClientCard, TimerRowOnTheCard)
{
    const auto client = party(QStringLiteral("Петров"), true);
    const auto c = a_case(QStringLiteral("Иск Петрова"), client);
    auto dlg = open(client);
    dlg->tabs->setCurrentIndex(4); // «Учёт времени»
    EXPECT_EQ(dlg->time->timer_label->text(), QStringLiteral("Таймер запишет время работы автоматически."));
    dlg->time->toggle_timer();
    EXPECT_EQ(dlg->time->timer_label->text(), QStringLiteral("Идёт учёт времени: 0:00:00"));
    // 40 s is above the 30-second threshold, so the stop records one minute, on the client and
    // without a case.
    clock.advance(40000);
    dlg->time->toggle_timer();
    EXPECT_EQ(column(dlg->time->table, 1), QStringList { "" }); // the client's own entry, no case

    // Started directly in the database, so no signal tells the card about it.
    crm::start_timer(db(), { .case_id = c, .now = now() });
    // The panel reloads when its tab is entered. Setting the index that is already current would
    // emit nothing, hence the step to another tab and back.
    dlg->tabs->setCurrentIndex(0);
    dlg->tabs->setCurrentIndex(4);
    EXPECT_EQ(
        dlg->time->timer_label->text(), QStringLiteral("Таймер запущен по делу «Иск Петрова» — остановите его там."));
    dlg->time->toggle_timer();
    EXPECT_EQ(infos, QStringList { "Таймер уже запущен по другому делу. Сначала остановите его." });
    // The refused click left the timer on its case, even though that case belongs to the client
    // shown on this card.
    EXPECT_EQ(crm::timer_state(db())->case_id, c);
}

TEST_F(ClientCard, TabsReloadOnlyTheirOwnPanel)
{
    const auto client = party(QStringLiteral("Петров"), true);
    auto dlg = open(client);
    // The task and the journal entry are added after the card was opened, so a row can appear only
    // through a later reload.
    task(QStringLiteral("Позвонить"), today, std::nullopt, QStringLiteral("open"), client);
    storage::DbRow e;
    e.set("date", QStringLiteral("2025-03-01"));
    e.set("kind", QStringLiteral("call"));
    crm::save_interaction(db(), client, e);
    dlg->tabs->setCurrentIndex(3); // «Задачи»
    EXPECT_EQ(dlg->tasks->table->rowCount(), 1);
    // Entering the tasks tab leaves the journal as it was; its row appears when its own tab is
    // entered.
    EXPECT_EQ(dlg->journal->table->rowCount(), 0);
    // Typed but not saved. Switching tabs must not fill the form again from the database, or the
    // text would be lost on the way back.
    dlg->notes->setPlainText(QStringLiteral("не сохранено"));
    dlg->tabs->setCurrentIndex(2); // «Журнал»
    EXPECT_EQ(dlg->journal->table->rowCount(), 1);
    dlg->tabs->setCurrentIndex(0);
    EXPECT_EQ(dlg->notes->toPlainText(), QStringLiteral("не сохранено"));
}

} // namespace
