// The deadline notifier on a manual clock over a real register: start-up
// summaries, step reminders marked once, tasks, the banner, and checks that
// cannot read the register.
#include "deadline_fixture.h"
#include "ui/deadlines_ui.h"
#include "ui/reminders.h"
#include "ui/timer.h"
#include "ui/tray.h"

using namespace verdolina;
using namespace verdolina::ui;
namespace vt = verdolina::testing;

namespace {

// Puts a DeadlineNotifier between a register and two recorders, the tray's history and the list of
// banners. Time moves by hand: periodic advances the clock by one check interval, and day gives
// the date a check works with. Calling start makes the first check and leaves the timer running;
// later checks come from periodic, and a data_changed signal refreshes the banner. The steps
// already reminded of are kept in deadline_mark under the deadline's key, so tests compare what
// was shown with what was marked there.
struct Notifier : vt::DeadlineUi {
    // The lambda reads day when it is called, so assigning day is enough to move the next check to
    // another date.
    Notifier()
        : tray(nullptr)
        , notifier(*ctx, tray, nullptr, clock.factory(), [this] { return day; })
    {
        connect_banner();
    }
    void connect_banner()
    {
        QObject::connect(&notifier, &DeadlineNotifier::summary_changed,
            [this](const QString& text, const QString& kind) { banners.push_back({ text, kind }); });
    }
    QStringList titles() const
    {
        QStringList out;
        for (const auto& e : tray.history)
            out << e.title;
        return out;
    }
    TrayPayload payload(std::size_t i) const { return tray.history.at(i).payload.value<TrayPayload>(); }
    // "(none)" means there is no mark row at all. An empty string means a row exists but no step
    // has been reminded of.
    QString notified(const QString& key)
    {
        const auto row = db().query_one("SELECT notified FROM deadline_mark WHERE key=?", { key });
        return row ? row->opt_text("notified").value_or(QString()) : QStringLiteral("(none)");
    }
    // Without an assignee the column is stored as NULL, which makes the task one's own. A named
    // assignee makes it someone else's, and it is not reminded of.
    std::int64_t task(const QString& title, const QDate& due, std::optional<std::int64_t> case_id,
        std::optional<std::int64_t> party_id = std::nullopt, const char* assignee = nullptr)
    {
        return db().insert("INSERT INTO crm_task(title, due_date, case_id, party_id, assignee) VALUES(?,?,?,?,?)",
            { title, due.toString(Qt::ISODate), case_id, party_id,
                assignee ? storage::DbValue(QString::fromUtf8(assignee)) : storage::DbValue() });
    }
    // This moves the clock by one interval but leaves day alone, so a repeated call is a second
    // check on the same date.
    void periodic() { clock.advance(DeadlineNotifier::CHECK_INTERVAL_MS); }

    // The clock, tray and day stand before notifier because members are initialised in declaration
    // order and its initialiser takes the first two.
    ManualClock clock;
    Tray tray;
    QDate day = today;
    DeadlineNotifier notifier;
    std::vector<std::pair<QString, QString>> banners;
};

} // namespace

TEST_F(Notifier, NothingToSayHidesTheBanner)
{
    notifier.start();
    EXPECT_TRUE(tray.history.empty());
    // A signal comes even with nothing due. Its empty text is what hides the banner.
    ASSERT_EQ(banners.size(), 1u);
    EXPECT_EQ(banners[0], std::make_pair(QString(), QStringLiteral("info")));
    EXPECT_TRUE(notifier.running());
    notifier.stop();
    EXPECT_FALSE(notifier.running());
}

TEST_F(Notifier, ADeadlineDueTodayIsSummedUpAtStartAndMarked)
{
    const auto c = plain_case(QStringLiteral("Поставка"));
    const auto id = custom(c, QStringLiteral("Отзыв"), today);
    notifier.start();
    EXPECT_EQ(titles(), QStringList { QStringLiteral("Процессуальные сроки — сегодня истекает: 1.") });
    // The summary may cover several cases, so it leads to the calendar and names no case.
    EXPECT_EQ(payload(0), (TrayPayload { QStringLiteral("calendar"), std::nullopt }));
    EXPECT_EQ(tray.history[0].text, QStringLiteral("Отзыв (10.03.2025) — истекает сегодня. Дело «Поставка»."));
    // Step 0 is marked at start although the deadline was shown in the summary, so the check that
    // follows on the same day stays silent.
    EXPECT_EQ(notified(QStringLiteral("m%1").arg(id)), QStringLiteral("[0]"));
    periodic();
    EXPECT_EQ(tray.history.size(), 1u);
    EXPECT_EQ(banners.back().second, QStringLiteral("danger"));
}

TEST_F(Notifier, StepsAreRemindedOnceAndPassedStepsNeverLater)
{
    const auto c = plain_case(QStringLiteral("Поставка"));
    const auto id = custom(c, QStringLiteral("Отзыв"), today.addDays(2));
    const QString key = QStringLiteral("m%1").arg(id);
    notifier.start();
    EXPECT_EQ(titles(), QStringList { QStringLiteral("Напоминание о сроке") });
    EXPECT_EQ(payload(0), (TrayPayload { QStringLiteral("case"), c }));
    // With two days left the 3-day step has been reached and the 1-day step has not, so 3 is
    // marked.
    EXPECT_EQ(notified(key), QStringLiteral("[3]"));
    periodic();
    EXPECT_EQ(tray.history.size(), 1u);
    day = today.addDays(1);
    periodic();
    EXPECT_EQ(tray.history.size(), 2u);
    // The steps are stored in ascending order: 1 was added after 3 but stands before it.
    EXPECT_EQ(notified(key), QStringLiteral("[1, 3]"));
    day = today.addDays(2);
    periodic();
    // On a timer check a deadline that ends today gets a message of its own; the summary belongs
    // to start.
    EXPECT_EQ(titles().last(), QStringLiteral("Срок истекает сегодня"));
    EXPECT_EQ(notified(key), QStringLiteral("[0, 1, 3]"));

    // The program was off through the 7- and 3-day steps: only step 1.
    const auto later = custom(c, QStringLiteral("Иск"), today.addDays(3));
    day = today.addDays(2);
    periodic();
    // The new deadline is due on today+3 and day is today+2, which leaves one day.
    EXPECT_EQ(notified(QStringLiteral("m%1").arg(later)), QStringLiteral("[1]"));
}

TEST_F(Notifier, RemindersOffStillSumUpAtStart)
{
    deadlines_ui::save_settings(db(), { { "remind_enabled", false } });
    const auto c = plain_case(QStringLiteral("Поставка"));
    for (int i = 1; i <= 5; ++i)
        custom(c, QStringLiteral("Просрочен %1").arg(i), today.addDays(-i));
    custom(c, QStringLiteral("Сегодня А"), today);
    custom(c, QStringLiteral("Сегодня Б"), today);
    custom(c, QStringLiteral("Скоро"), today.addDays(2));
    notifier.start();
    ASSERT_EQ(titles(), QStringList { QStringLiteral("Процессуальные сроки — сегодня истекает: 2, просрочено: 5.") });
    const QStringList lines = tray.history[0].text.split(u'\n');
    // Of the seven deadlines due or overdue the text lists four: both of today's first, then the
    // overdue ones from the oldest, five and four days late. «Скоро» is counted in the banner but
    // not in the tray.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Сегодня А")));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Сегодня Б")));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("Просрочен 5")));
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("Просрочен 4")));
    // With reminders off the summary leaves no marks.
    EXPECT_EQ(count("SELECT COUNT(*) FROM deadline_mark"), 0);
    EXPECT_EQ(banners.back(),
        std::make_pair(QStringLiteral("Процессуальные сроки — сегодня истекает: 2, просрочено: 5, в ближайшие дни: 1."),
            QStringLiteral("danger")));
}

TEST_F(Notifier, TheBannerNamesTheNearestAndFollowsChanges)
{
    const auto c = plain_case(QStringLiteral("Иванов"));
    const auto done = custom(c, QStringLiteral("Готово"), today.addDays(-3));
    // Were it not done, this deadline would be three days overdue and the banner would be danger
    // instead of warn.
    deadlines::set_done(db(), QStringLiteral("m%1").arg(done), true);
    custom(c, QStringLiteral("Апелляционная жалоба на решение"), today.addDays(3));
    EXPECT_EQ(notifier.refresh_summary(),
        std::make_pair(QStringLiteral("Ближайший срок: Апелляционная жалоба на решение — 13.03.2025 (3 дня), дело "
                                      "«Иванов»."),
            QStringLiteral("warn")));
    custom(c, QStringLiteral("Второй"), today.addDays(6));
    emit ctx->data_changed(QStringLiteral("parties"));
    // The one banner so far came from refresh_summary; a change to the parties does not refresh
    // it.
    EXPECT_EQ(banners.size(), 1u);
    emit ctx->data_changed(QStringLiteral("deadlines"));
    ASSERT_EQ(banners.size(), 2u);
    // With a second deadline near, the banner still names the nearest and adds the total.
    EXPECT_TRUE(banners.back().first.endsWith(QStringLiteral("». Всего в ближайшие дни: 2.")));
    // Once the context is closed, a change clears the banner, although two deadlines are still
    // near.
    ctx->closed = true;
    emit ctx->data_changed(QStringLiteral("events"));
    EXPECT_EQ(banners.back(), std::make_pair(QString(), QStringLiteral("info")));
    // The flag was set by hand, so it is put back by hand.
    ctx->closed = false;
}

TEST_F(Notifier, AtStartAPlaceholderDateIsPassedAndAPastRightToSueIsNoOverdue)
{
    const auto c = plain_case(QStringLiteral("Поставка"), "ГПК");
    // The «31.12.9999» of a form froze the start-up check.
    event(c, "decision", QDate(9999, 12, 31));
    // A claim of 2023: its last day to answer is overdue, the right to sue
    // that followed is not.
    event(c, "claim", QDate(2023, 6, 1));
    notifier.start();
    // The count of one is the claim's last day to answer. The decision dated 9999 adds nothing and
    // does not hold up the check.
    EXPECT_EQ(titles(), QStringList { QStringLiteral("Процессуальные сроки — просрочено: 1.") });
    EXPECT_TRUE(tray.history[0].text.startsWith(deadlines::CLAIM_TITLE)) << tray.history[0].text.toStdString();
    EXPECT_EQ(banners.back(),
        std::make_pair(QStringLiteral("Процессуальные сроки — просрочено: 1."), QStringLiteral("danger")));
}

TEST_F(Notifier, OwnDatedTasksAreRemindedAsDeadlines)
{
    const auto c = plain_case(QStringLiteral("Поставка"));
    const auto client = party(QStringLiteral("Иванов Иван"), true);
    const auto today_task = task(QStringLiteral("Позвонить"), today, c);
    // Neither this task nor the undated one below is reminded of, so the summary counts one task
    // for today.
    task(QStringLiteral("Чужая"), today, c, std::nullopt, "Петров");
    db().insert("INSERT INTO crm_task(title, case_id) VALUES('Без срока', ?)", { c });
    const auto free_task = task(QStringLiteral("Подготовить отзыв"), today.addDays(2), std::nullopt, client);
    notifier.start();
    ASSERT_EQ(titles(), (QStringList { QStringLiteral("Задачи — на сегодня: 1"), QStringLiteral("Напоминание о задаче") }));
    EXPECT_EQ(tray.history[0].text, QStringLiteral("Позвонить (10.03.2025) — срок сегодня. Поставка."));
    EXPECT_EQ(payload(0), (TrayPayload { QStringLiteral("task"), std::nullopt }));
    // A task without a case is described by its party's name, one with a case by the case title.
    EXPECT_EQ(tray.history[1].text, QStringLiteral("Подготовить отзыв (12.03.2025) — срок через 2 дня. Иванов Иван."));
    EXPECT_EQ(payload(1), (TrayPayload { QStringLiteral("task"), std::nullopt }));
    EXPECT_EQ(notified(QStringLiteral("task%1").arg(today_task)), QStringLiteral("[0]"));
    EXPECT_EQ(notified(QStringLiteral("task%1").arg(free_task)), QStringLiteral("[3]"));
    day = today.addDays(1);
    task(QStringLiteral("Завтра"), today.addDays(2), c);
    periodic();
    // One day later both dated tasks have a day left and reach step 1. The task that was due
    // yesterday brings no new reminder.
    EXPECT_EQ(titles().mid(2),
        (QStringList { QStringLiteral("Напоминание о задаче"), QStringLiteral("Напоминание о задаче") }));
    // A single task's reminder carries the task's case, while the summary above carried none
    // although its task has one.
    EXPECT_EQ(payload(3), (TrayPayload { QStringLiteral("task"), c }));
    deadlines::Deadline late;
    late.title = QStringLiteral("Т");
    late.due = today.addDays(-2);
    // Two days before 10.03.2025 is 08.03.2025. There is no case or party here, so the text ends
    // after the delay.
    EXPECT_EQ(task_text(late, today), QStringLiteral("Т (08.03.2025) — просрочена на 2 дня."));
}

TEST_F(Notifier, AFailedReadKeepsTheBannerMarksNothingAndIsTriedAgain)
{
    const auto c = plain_case(QStringLiteral("Поставка"));
    // Both dates lie within the 3-day step, hence the two reminders expected once the table is
    // back.
    const auto ev = event(c, "verdict", today.addDays(-13)); // the appeal ends in two days, the force in three
    // A mark that the sweep would take were it not for the failure.
    deadlines::set_done(db(), QStringLiteral("m404"), true);
    db().run("ALTER TABLE event RENAME TO event_gone");
    notifier.start();
    EXPECT_TRUE(notifier.running()) << "the timer runs although the first check failed";
    // A failed check must not send the empty banner, since that would read as nothing being due.
    EXPECT_TRUE(banners.empty());
    EXPECT_TRUE(tray.history.empty());
    EXPECT_EQ(notifier.last_summary, std::make_pair(QString(), QStringLiteral("info")));
    db().run("ALTER TABLE event_gone RENAME TO event");
    // Nothing was marked by the failed check, so this one still finds both reminders to give.
    periodic();
    EXPECT_EQ(titles(), (QStringList { QStringLiteral("Напоминание о сроке"), QStringLiteral("Напоминание о сроке") }));
    EXPECT_EQ(notified(QStringLiteral("ev%1:upk_appeal").arg(ev)), QStringLiteral("[3]"));
    // The sweep removes marks whose deadline is gone. Working from a failed read, it would take
    // the marks of live deadlines as well.
    EXPECT_EQ(notified(QStringLiteral("m404")), QStringLiteral("(none)")) << "swept once readable";
    const auto shown = banners.back();
    EXPECT_EQ(shown.second, QStringLiteral("warn"));
    db().run("ALTER TABLE event RENAME TO event_gone");
    emit ctx->data_changed(QStringLiteral("events"));
    // Both ways to a refresh, the change signal and the timer, meet the unreadable table here.
    periodic();
    EXPECT_EQ(banners.back(), shown) << "the last banner stays";
    EXPECT_EQ(notifier.last_summary, shown);
    db().run("ALTER TABLE event_gone RENAME TO event");
}
