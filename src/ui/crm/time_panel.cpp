/*
 * Lists the time entries of a case or client for a chosen period, drives the work timer and
 * exports the listed entries as a report. reload queries into entries, fills the table and the
 * total from them, and ends in _update_timer, which reads the timer state from the database and
 * sets the button, label and tick to match. _owner, _mine and _orphan decide what this panel may
 * do with a running timer. Starting, stopping and resetting announce "timer", so that other
 * visible panels follow. The export writes entries as last loaded, so it matches the table.
 */
#include "ui/crm/time_panel.h"

#include "crm/report.h"
#include "crm/time.h"
#include "logs/log.h"
#include "ui/app_context.h"
#include "ui/crm/time_entry_dialog.h"
#include "ui/file_errors.h"
#include "ui/msg.h"
#include "ui/repo.h"
#include "ui/widgets.h"
#include "util/error.h"
#include "util/path.h"
#include "util/text.h"

#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <filesystem>

namespace verdolina::ui {

using namespace crm_ui;

namespace {

const QString START_TEXT = QStringLiteral("▶ &Работаю над делом");
const QString STOP_TEXT = QStringLiteral("■ &Остановить");

} // namespace

QString total_text(std::int64_t minutes)
{
    // The number comes with a decimal point and is shown with the Russian decimal comma: 90
    // minutes give "1.5", then "1,5".
    QString hours = util::number_text(crm::hours(minutes));
    hours.replace(QLatin1Char('.'), QLatin1Char(','));
    return QStringLiteral("Итого за период: ") + crm::fmt_minutes(minutes) + QStringLiteral(" (") + hours
        + QStringLiteral(" ч)");
}

// An empty fn becomes one that returns no case, so later calls need no check. now_fn alone is
// moved out of clocks; the body still uses its today_fn and timers.
TimePanel::TimePanel(AppContext& context, CaseIdFn fn, std::optional<qint64> party, QWidget* parent, CrmClocks clocks)
    : CrmPanel(context, parent)
    , case_id_fn(fn ? std::move(fn) : CaseIdFn([] { return std::optional<qint64>(); }))
    , party_id(party == 0 ? std::nullopt : party)
    , now_fn(std::move(clocks.now_fn))
{
    btn_timer = button(START_TEXT, Primary, [this] { toggle_timer(); });
    btn_timer->setAccessibleName(QStringLiteral("Таймер"));
    btn_reset = button(QStringLiteral("Сбросить таймер"), [this] { reset_timer(); });
    btn_reset->hide();
    timer_label = new QLabel;
    timer_label->setObjectName(QStringLiteral("PageHint"));
    // The place text carries a case title.
    timer_label->setTextFormat(Qt::PlainText);
    body_lay->addLayout(hrow({ btn_timer, timer_label, btn_reset }, false, true));

    const QDate today = clocks.today_fn();
    // The period starts as the current month to date: on 17 May it runs from 1 May to 17 May.
    date_from = _date_edit(QDate(today.year(), today.month(), 1));
    date_from->setAccessibleName(QStringLiteral("Период с"));
    date_to = _date_edit(today);
    date_to->setAccessibleName(QStringLiteral("Период по"));
    // Connected after the starting dates are set, so building the panel triggers no reload; the
    // table and total that reload writes to do not exist yet.
    connect(date_from, &QDateEdit::dateChanged, this, [this] { reload(); });
    connect(date_to, &QDateEdit::dateChanged, this, [this] { reload(); });
    total = new QLabel;
    total->setObjectName(QStringLiteral("SectionTitle"));
    auto* from_label = new QLabel(QStringLiteral("Период &с"));
    from_label->setBuddy(date_from);
    auto* to_label = new QLabel(QStringLiteral("п&о"));
    to_label->setBuddy(date_to);
    body_lay->addLayout(hrow({ from_label, date_from, to_label, date_to, nullptr, total }));

    table = make_table(
        { QStringLiteral("Дата"), QStringLiteral("Дело"), QStringLiteral("Описание работ"), QStringLiteral("Время") },
        2);
    // The case column tells entries apart on a client panel; for a single case it would repeat one
    // title.
    table->setColumnHidden(1, !party_id);
    connect(table, &QTableWidget::cellDoubleClicked, this, [this] { edit(); });
    body_lay->addWidget(table, 1);

    body_lay->addLayout(hrow({ button(QStringLiteral("Добавить вру&чную…"), [this] { add(); }),
        button(QStringLiteral("Изменить"), [this] { edit(); }),
        button(QStringLiteral("Удалить"), Danger, [this] { remove(); }), nullptr,
        button(QStringLiteral("Отчёт для счёта (&XLSX / CSV)…"), [this] { export_report(); }) }));

    // Created idle here; _update_timer starts and stops it.
    _tick = clocks.timers(this);
    connect(_tick, &Timer::timeout, this, [this] { _update_timer(); });
    connect(&ctx, &AppContext::data_changed, this, [this](const QString& what) { _data_changed(what); });
}

void TimePanel::_data_changed(const QString& what)
{
    if ((what == QLatin1String("time") || what == QLatin1String("timer")) && isVisible())
        reload();
}

// Works out for whom this panel would run a timer. A case takes precedence and drops the client:
// case 7 with client 3 gives case 7 alone, while case 0 with client 3 gives client 3 alone. Both
// are empty for a case not saved yet.
TimePanel::Owner TimePanel::_owner() const
{
    Owner o;
    o.case_id = case_id_fn();
    if (o.case_id == 0)
        o.case_id.reset();
    o.party_id = o.case_id ? std::nullopt : party_id;
    return o;
}

// A case panel matches by case id alone. A client panel matches just a timer without a case, so
// one running for case 7 of client 3 does not belong to the panel of client 3 and has to be
// stopped at the case.
bool TimePanel::_mine(const std::optional<crm::Timer>& t) const
{
    if (!t)
        return false;
    const Owner o = _owner();
    if (o.case_id)
        return t->case_id == o.case_id;
    return !t->case_id && o.party_id && t->party_id == o.party_id;
}

// The case decides if the timer has one, and the client is looked up just for a timer without a
// case. A timer with neither is not an orphan.
bool TimePanel::_orphan(const crm::Timer& t) const
{
    if (t.case_id)
        return !repo::get_case(ctx.db(), *t.case_id);
    return t.party_id && !repo::get_party(ctx.db(), *t.party_id);
}

std::pair<QString, QString> TimePanel::_period() const
{
    return { _iso(date_from), _iso(date_to) };
}

void TimePanel::reload()
{
    const std::optional<qint64> cid = case_id_fn();
    if (!cid && !party_id) {
        entries.clear();
    } else {
        const auto [from, to] = _period();
        // With a case set, the client filter is left out and the case alone selects the entries.
        entries = crm::list_time(
            ctx.db(), { .case_id = cid, .party_id = cid ? std::nullopt : party_id, .date_from = from, .date_to = to });
    }
    QList<QVariantList> rows;
    QVariantList ids;
    for (const storage::DbRow& e : entries) {
        rows.append({ fmt_date(text_of(e, "date")), text_of(e, "case_title"), text_of(e, "description"),
            crm::fmt_minutes(e.to_int("minutes")) });
        ids.append(id_variant(e["id"]));
    }
    fill_table(table, rows, ids);
    // Summed from the same rows the table shows, so the total follows the period.
    total->setText(total_text(crm::total_minutes(entries)));
    _update_timer();
}

// Brings the timer row in line with one of three states: this panel's timer runs, no timer runs,
// or one runs elsewhere. It is called by reload and by each tick, and reads the state anew each
// time, so a timer stopped elsewhere is noticed at the next tick.
void TimePanel::_update_timer()
{
    // A tick can still arrive once the context is closed; the database is then left alone and the
    // panel shows no timer.
    const std::optional<crm::Timer> t = ctx.closed ? std::nullopt : crm::timer_state(ctx.db());
    if (t && _mine(t)) {
        btn_timer->setText(STOP_TEXT);
        btn_reset->hide();
        timer_label->setText(QStringLiteral("Идёт учёт времени: ") + fmt_elapsed(t->elapsed_seconds(now_fn())));
        // Each tick passes through here, so the timer is started just when it is not already
        // active.
        if (!_tick->is_active())
            _tick->start(TICK_MS);
        return;
    }
    // The clock display is needed for the panel's own timer alone; in the other two states nothing
    // on screen changes by the second.
    _tick->stop();
    btn_timer->setText(START_TEXT);
    if (!t) {
        btn_reset->hide();
        timer_label->setText(QStringLiteral("Таймер запишет время работы автоматически."));
        return;
    }
    QString place = QStringLiteral("по другому клиенту");
    if (t->case_id)
        if (const auto c = repo::get_case(ctx.db(), *t->case_id))
            place = QStringLiteral("по делу «") + c->opt_text("title").value_or(QString()) + QStringLiteral("»");
    // Reset is offered for an orphan alone; a timer whose case or client still exists is to be
    // stopped at its owner.
    btn_reset->setVisible(_orphan(*t));
    timer_label->setText(QStringLiteral("Таймер запущен ") + place + QStringLiteral(" — остановите его там."));
}

// One button both starts and stops. Without an owner there is nothing to charge the time to, so
// the user is asked to save the case first.
void TimePanel::toggle_timer()
{
    const Owner o = _owner();
    if (!o.case_id && !o.party_id) {
        msg::info(this, SAVE_CASE_FIRST);
        return;
    }
    // Read anew instead of trusting the button's label, because another panel may have started or
    // stopped the timer since the last refresh.
    const std::optional<crm::Timer> t = crm::timer_state(ctx.db());
    try {
        if (t && _mine(t)) {
            crm::stop_timer(ctx.db(), QString(), now_fn());
        } else if (t) {
            msg::info(this, QStringLiteral("Таймер уже запущен по другому делу. Сначала остановите его."));
            // Leaves the other timer untouched and announces nothing, since nothing changed.
            return;
        } else {
            crm::start_timer(ctx.db(), { .case_id = o.case_id, .party_id = o.party_id, .now = now_fn() });
        }
    } catch (const crm::CrmError& e) {
        msg::warn(this, e.message());
        return;
    }
    // Reached after a successful start or stop alone. The reload then updates the entries as well
    // as the button.
    emit ctx.data_changed(QStringLiteral("timer"));
    reload();
}

void TimePanel::reset_timer()
{
    const std::optional<crm::Timer> t = crm::timer_state(ctx.db());
    // Checked again at the click: if the timer has gone or has an owner after all, the row is just
    // refreshed and nothing is cancelled.
    if (!t || !_orphan(*t)) {
        _update_timer();
        return;
    }
    if (!msg::ask(this,
            QStringLiteral("Таймер запущен по делу или клиенту, которого больше нет. Сбросить таймер? Время записано "
                           "не будет.")))
        return;
    crm::cancel_timer(ctx.db());
    emit ctx.data_changed(QStringLiteral("timer"));
    reload();
}

void TimePanel::add()
{
    if (!case_id_fn() && !party_id) {
        msg::info(this, SAVE_CASE_FIRST);
        return;
    }
    _open(std::nullopt);
}

void TimePanel::_open(const std::optional<storage::DbRow>& row)
{
    auto* dlg = new TimeEntryDialog(ctx, case_id_fn(), party_id, row, this);
    // The dialog frees itself on closing and dialog, a QPointer, turns null. open does not block,
    // so the refresh hangs on accepted.
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    connect(dlg, &QDialog::accepted, this, [this] { reload(); });
    dialog = dlg;
    dlg->open();
}

void TimePanel::edit()
{
    // The row found is copied on its way to the dialog, so a later reload that replaces entries
    // does not affect the open form. Without a matching row nothing opens.
    if (const storage::DbRow* e = row_with_id(entries, selected_id(table)))
        _open(*e);
}

void TimePanel::remove()
{
    const QVariant id = selected_id(table);
    if (id.isNull())
        return;
    if (!msg::ask(this, QStringLiteral("Удалить запись времени?")))
        return;
    crm::delete_time(ctx.db(), id.toLongLong());
    reload();
}

std::optional<QString> TimePanel::export_report(const std::optional<QString>& path)
{
    // An empty list is refused before a file name is asked for, so no empty report is written.
    if (entries.empty()) {
        msg::info(this, QStringLiteral("За выбранный период записей времени нет."));
        return std::nullopt;
    }
    QString target = path.value_or(QString());
    // A given path goes straight to writing; otherwise the dialog proposes a name in the home
    // folder that contains both period dates.
    if (!path) {
        const auto [from, to] = _period();
        const QString proposed = QDir::home().filePath(
            QStringLiteral("Учёт времени ") + from + QStringLiteral(" — ") + to + QStringLiteral(".xlsx"));
        target = msg::save_file(this, QStringLiteral("Отчёт для выставления счёта"), proposed,
            QStringLiteral("Книга Excel (*.xlsx);;CSV для Excel (*.csv)"));
        // An empty name means the user cancelled, which ends quietly without a message.
        if (target.isEmpty())
            return std::nullopt;
    }
    std::filesystem::path out;
    try {
        out = crm::export_report(util::path_from_qstring(target), entries);
    } catch (const std::filesystem::filesystem_error& e) {
        logs::get_logger("ui")->warn("time report: {} ({})", exception_type_name(e), e.code().value());
        msg::error(this, QStringLiteral("Не удалось сохранить отчёт: ") + write_failure_reason(e.code()));
        return std::nullopt;
    }
    // The path shown and returned is the one the writer reports, not the one requested.
    const QString written = util::path_to_qstring(out);
    msg::info(this, QStringLiteral("Отчёт сохранён: ") + written);
    return written;
}

} // namespace verdolina::ui
