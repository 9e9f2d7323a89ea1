/*
 * Checks deadlines and open tasks periodically, shows tray notifications and keeps a one-line
 * summary for the screens. Both kinds go through the same stages: collect, one combined message at
 * startup, ask due_reminders what is not yet marked as sent, notify, mark. Tasks are converted to
 * Deadline values so they can use the same functions. Failed reads are logged and passed on as
 * nullopt, which differs from an empty list: it leaves the last summary standing. A data change
 * refreshes the summary without sending notifications.
 */
#include "ui/reminders.h"

#include "crm/tasks.h"
#include "deadlines/manual.h"
#include "logs/log.h"
#include "ui/app_context.h"
#include "ui/deadlines_ui.h"
#include "ui/tray.h"

namespace verdolina::ui {

namespace {

std::vector<int> steps_of(const util::Json& settings)
{
    std::vector<int> out;
    for (const util::Json& v : settings["remind_days"])
        out.push_back(static_cast<int>(v.get<long long>()));
    return out;
}

void log_failure(const char* what, const std::exception& e)
{
    // Logs the type of the exception and not its message, so text from the data cannot reach the
    // log this way.
    logs::get_logger("ui")->warn("deadline check: {} failed: {}", what, exception_type_name(e));
}

// The first four of today's items, then the overdue ones, one line each.
template<class Text>
QString first_lines(const std::vector<deadlines::Deadline>& today_items,
    const std::vector<deadlines::Deadline>& overdue, const QDate& today, Text text)
{
    // The limit of four covers both lists together: three items for today and five overdue ones
    // give three lines for today and one overdue.
    QStringList lines;
    for (const auto* list : { &today_items, &overdue })
        for (const deadlines::Deadline& d : *list)
            if (lines.size() < 4)
                lines << text(d, today);
    return lines.join(u'\n');
}

} // namespace

QString task_text(const deadlines::Deadline& d, const QDate& today)
{
    // Negative for a past date. The sign is turned before the number and its word form are made,
    // so -3 reads as overdue by 3 days.
    const qint64 left = d.days_left(today);
    QString when;
    if (left < 0)
        when = QStringLiteral("просрочена на ") + QString::number(-left) + u' ' + deadlines::days_word(-left);
    else if (left == 0)
        when = QStringLiteral("срок сегодня");
    else
        when = QStringLiteral("срок через ") + QString::number(left) + u' ' + deadlines::days_word(left);
    QString line = d.title + QStringLiteral(" (") + deadlines::ru_date(d.due) + QStringLiteral(") — ") + when + u'.';
    if (!d.case_title.isEmpty())
        line += u' ' + d.case_title + u'.';
    return line;
}

// The timer is created with this as its parent argument. Both connections use this as their
// context object, so Qt drops them when the notifier is destroyed.
DeadlineNotifier::DeadlineNotifier(
    AppContext& context, Tray& t, QObject* parent, TimerFactory timers, std::function<QDate()> today)
    : QObject(parent)
    , ctx(context)
    , tray(t)
    , today_fn(std::move(today))
    , timer_(timers(this))
{
    // The kit's timers fire once: each periodic check sets the next one.
    connect(timer_, &Timer::timeout, this, [this] {
        // Set again before the check, so that a check that throws does not end the series.
        timer_->start(CHECK_INTERVAL_MS);
        check();
    });
    connect(&ctx, &AppContext::data_changed, this, [this](const QString& what) { _data_changed(what); });
}

void DeadlineNotifier::start()
{
    // The timer runs even when the first check fails.
    timer_->start(CHECK_INTERVAL_MS);
    check(true);
}

void DeadlineNotifier::stop()
{
    timer_->stop();
}

bool DeadlineNotifier::running() const
{
    return timer_->is_active();
}

std::vector<deadlines::Reminder> DeadlineNotifier::check(bool startup)
{
    // A failed sweep is logged and the checks still run, as they do not depend on it.
    if (!ctx.closed) {
        try {
            deadlines::sweep_marks(ctx.db());
        } catch (const std::exception& e) {
            log_failure("sweep of marks", e);
        }
    }
    // Tasks are checked, and so notified, before deadlines, yet they come after them in the
    // returned list.
    std::vector<deadlines::Reminder> tasks = check_tasks(startup);
    std::vector<deadlines::Reminder> out = _check_deadlines(startup);
    out.insert(out.end(), tasks.begin(), tasks.end());
    return out;
}

std::optional<std::vector<deadlines::Deadline>> DeadlineNotifier::_items()
{
    // A closed context counts as having no items, not as a failure, so refresh_summary clears the
    // text instead of keeping the old one.
    if (ctx.closed)
        return std::vector<deadlines::Deadline> {};
    try {
        return deadlines_ui::collect(ctx);
    } catch (const std::exception& e) {
        log_failure("deadlines", e);
        return std::nullopt;
    }
}

std::optional<std::vector<deadlines::Deadline>> DeadlineNotifier::_task_items()
{
    if (ctx.closed)
        return std::vector<deadlines::Deadline> {};
    std::vector<storage::DbRow> rows;
    try {
        rows = crm::list_tasks(ctx.db(), { .open_only = true });
    } catch (const std::exception& e) {
        log_failure("tasks", e);
        return std::nullopt;
    }
    std::vector<deadlines::Deadline> out;
    for (const storage::DbRow& r : rows) {
        // Tasks without a due date cannot be measured in days, and tasks with an assignee are left
        // out of these reminders.
        const auto due = crm::task_due(r);
        if (!due || !r.opt_text("assignee").value_or(QString()).isEmpty())
            continue;
        deadlines::Deadline d;
        // The key under which mark_notified records a sent step and sent_map returns it; a changed
        // key format would make old reminders count as unsent.
        d.key = crm::task_key(r.to_int("id"));
        d.title = r.to_text("title");
        d.due = *due;
        d.basis = QStringLiteral("задача");
        // 0 stands for a task without a case; check_tasks turns it back into no value before it
        // builds the tray payload.
        d.case_id = r.opt_int("case_id").value_or(0);
        // Without a case title the client's name takes its place, and with neither the field stays
        // empty and task_text leaves it out.
        QString name = r.opt_text("case_title").value_or(QString());
        if (name.isEmpty())
            name = r.opt_text("client_name").value_or(QString());
        d.case_title = name;
        out.push_back(std::move(d));
    }
    return out;
}

std::vector<deadlines::Reminder> DeadlineNotifier::_check_deadlines(bool startup)
{
    const auto items = _items();
    if (!items)
        return {};
    // Done before the tests below, so the summary is renewed even when the list is empty or
    // reminders are switched off. Passing the items saves a second read.
    refresh_summary(items);
    if (items->empty())
        return {};
    const util::Json s = deadlines_ui::settings(ctx);
    const QDate today = today_fn();
    // This message does not depend on remind_enabled, which is tested only afterwards.
    if (startup) {
        const auto [overdue, due_today] = deadlines::startup_summary(*items, today);
        if (!overdue.empty() || !due_today.empty())
            tray.notify(deadlines::summary_text(overdue.size(), due_today.size()),
                first_lines(due_today, overdue, today, deadlines::reminder_text),
                tray_payload(QLatin1String(PAYLOAD_CALENDAR)), true);
    }
    // A setting that is not a boolean counts as switched off.
    if (!s["remind_enabled"].is_boolean() || !s["remind_enabled"].get<bool>())
        return {};
    const auto reminders = deadlines::due_reminders(*items, today, steps_of(s), deadlines::sent_map(ctx.db()));
    for (const deadlines::Reminder& r : reminders) {
        // At startup an item due today was already named in the combined message, so it gets no
        // notification of its own. It is still marked below, otherwise the next periodic check
        // would announce it again.
        if (!(startup && r.days_left == 0))
            tray.notify(r.days_left == 0 ? QStringLiteral("Срок истекает сегодня") : QStringLiteral("Напоминание о сроке"),
                deadlines::reminder_text(r.deadline, today), tray_payload(QLatin1String(PAYLOAD_CASE), r.deadline.case_id),
                r.days_left <= 1);
        deadlines::mark_notified(ctx.db(), r.deadline.key, { r.step });
    }
    return reminders;
}

std::vector<deadlines::Reminder> DeadlineNotifier::check_tasks(bool startup)
{
    const auto items = _task_items();
    // A failed read and an empty list are treated alike here, because tasks have no summary line
    // to keep.
    if (!items || items->empty())
        return {};
    const util::Json s = deadlines_ui::settings(ctx);
    const QDate today = today_fn();
    if (startup) {
        const auto [overdue, due_today] = deadlines::startup_summary(*items, today);
        if (!overdue.empty() || !due_today.empty()) {
            // Only the groups that have items are named: two for today and one overdue give
            // "Задачи — на сегодня: 2, просрочено: 1".
            QStringList parts;
            if (!due_today.empty())
                parts << QStringLiteral("на сегодня: ") + QString::number(due_today.size());
            if (!overdue.empty())
                parts << QStringLiteral("просрочено: ") + QString::number(overdue.size());
            tray.notify(QStringLiteral("Задачи — ") + parts.join(QStringLiteral(", ")),
                first_lines(due_today, overdue, today, task_text), tray_payload(QLatin1String(PAYLOAD_TASK)), false);
        }
    }
    if (!s["remind_enabled"].is_boolean() || !s["remind_enabled"].get<bool>())
        return {};
    const auto reminders = deadlines::due_reminders(*items, today, steps_of(s), deadlines::sent_map(ctx.db()));
    for (const deadlines::Reminder& r : reminders) {
        if (!(startup && r.days_left == 0)) {
            const qint64 cid = r.deadline.case_id;
            tray.notify(r.days_left == 0 ? QStringLiteral("Задача на сегодня") : QStringLiteral("Напоминание о задаче"),
                task_text(r.deadline, today),
                tray_payload(QLatin1String(PAYLOAD_TASK), cid != 0 ? std::optional(cid) : std::nullopt), false);
        }
        // Marked by step, not by days left, and also when the notification was skipped at startup.
        deadlines::mark_notified(ctx.db(), r.deadline.key, { r.step });
    }
    return reminders;
}

std::pair<QString, QString> DeadlineNotifier::refresh_summary(
    const std::optional<std::vector<deadlines::Deadline>>& given)
{
    // Without given items they are collected here. If that fails, the previous summary is returned
    // and no signal is sent.
    const auto items = given ? given : _items();
    if (!items)
        return last_summary;
    const QDate today = today_fn();
    const auto [overdue, due_today] = deadlines::startup_summary(*items, today);
    const int soon = deadlines_ui::soon_days(ctx);
    std::vector<const deadlines::Deadline*> near;
    for (const deadlines::Deadline& d : *items) {
        const qint64 left = d.days_left(today);
        // Items due today are excluded because due_today already counts them. With soon at 7, an
        // item 7 days away is included and one 8 days away is not. The stored pointers refer into
        // items, which must not change while near is in use.
        if (!d.done && left > 0 && left <= soon)
            near.push_back(&d);
    }
    QString text;
    QString kind = QStringLiteral("info");
    if (!overdue.empty() || !due_today.empty()) {
        text = deadlines::summary_text(overdue.size(), due_today.size());
        // Cuts the closing full stop of summary_text so that the sentence can go on; this needs
        // that text to end in exactly one such character.
        if (!near.empty())
            text = text.chopped(1) + QStringLiteral(", в ближайшие дни: ") + QString::number(near.size()) + u'.';
        kind = QStringLiteral("danger");
    } else if (!near.empty()) {
        // The first match in list order, so calling it the nearest relies on the items arriving
        // sorted by due date.
        const deadlines::Deadline& d = *near.front();
        text = QStringLiteral("Ближайший срок: ") + d.title + QStringLiteral(" — ") + deadlines::ru_date(d.due)
            + QStringLiteral(" (") + deadlines_ui::left_text(d, today) + QStringLiteral("), дело «") + d.case_title
            + QStringLiteral("».");
        if (near.size() > 1)
            text += QStringLiteral(" Всего в ближайшие дни: ") + QString::number(near.size()) + u'.';
        kind = QStringLiteral("warn");
    }
    // With nothing overdue, due or near, the text is empty and the kind "info", and that is sent
    // too, so a screen can clear its old line.
    last_summary = { text, kind };
    emit summary_changed(text, kind);
    return last_summary;
}

void DeadlineNotifier::_data_changed(const QString& what)
{
    if (what == QLatin1String("deadlines") || what == QLatin1String("events") || what == QLatin1String("cases")
        || what == QLatin1String("tasks"))
        refresh_summary();
}

} // namespace verdolina::ui
