/*
 * Shows the tasks of one case or client in a table and runs the actions on the selected row.
 * reload is the centre: it queries into tasks, rebuilds the table from it and colours the cells,
 * and the other methods lead back to it. The case id is asked from case_id_fn at each use, so a
 * case that gets its id after the panel was built is picked up. Adding and editing go through
 * TaskDialog, while changing the status and deleting call the data layer directly and announce
 * "tasks".
 */
#include "ui/crm/tasks_panel.h"

#include "crm/tasks.h"
#include "ui/app_context.h"
#include "ui/crm/task_dialog.h"
#include "ui/msg.h"
#include "ui/widgets.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace verdolina::ui {

using namespace crm_ui;

const QStringList& TasksPanel::COLUMNS()
{
    static const QStringList cols = { QStringLiteral("Срок"), QStringLiteral("Задача"), QStringLiteral("Приоритет"),
        QStringLiteral("Статус"), QStringLiteral("Исполнитель"), QStringLiteral("Дело") };
    return cols;
}

// An empty fn is replaced by one that returns no case, because calling an empty std::function
// throws. A client id of 0 counts as none.
TasksPanel::TasksPanel(AppContext& context, CaseIdFn fn, std::optional<qint64> party, QWidget* parent, CrmClocks clocks)
    : CrmPanel(context, parent)
    , case_id_fn(fn ? std::move(fn) : CaseIdFn([] { return std::optional<qint64>(); }))
    , party_id(party == 0 ? std::nullopt : party)
    , today_fn(std::move(clocks.today_fn))
{
    show_closed = new QCheckBox(QStringLiteral("Показать вы&полненные"));
    connect(show_closed, &QCheckBox::toggled, this, [this] { reload(); });
    btn_add = button(QStringLiteral("&Добавить задачу"), Primary, [this] { add(); });
    btn_done = button(QStringLiteral("&Выполнена"), [this] { mark_done(); });
    body_lay->addLayout(hrow({ btn_add, button(QStringLiteral("&Изменить"), [this] { edit(); }), btn_done,
        button(QStringLiteral("Удалить"), Danger, [this] { remove(); }), nullptr, show_closed }));

    table = make_table(COLUMNS(), 1);
    // Column widths follow the first rows: measuring every cell of a long
    // list costs more than the rest of a reload, and dates, priorities and
    // statuses differ little in width.
    table->horizontalHeader()->setResizeContentsPrecision(SIZE_ROWS);
    // Column 5 is the case title. It is the same for every row of a single case, so it is shown
    // just for a client, whose tasks may belong to different cases.
    table->setColumnHidden(5, !party_id);
    if (party_id)
        table->horizontalHeader()->setSectionResizeMode(5, QHeaderView::Stretch);
    connect(table, &QTableWidget::cellDoubleClicked, this, [this] { edit(); });
    body_lay->addWidget(table, 1);
    connect(&ctx, &AppContext::data_changed, this, [this](const QString& kind) { _data_changed(kind); });
}

void TasksPanel::reload()
{
    const std::optional<qint64> cid = case_id_fn();
    // With neither a case nor a client there is nothing to filter by, so the list is emptied
    // instead of being queried.
    if (!cid && !party_id)
        tasks.clear();
    else
        tasks = crm::list_tasks(
            ctx.db(), { .case_id = cid, .party_id = party_id, .open_only = !show_closed->isChecked() });
    // Read once, so that all rows of one refill are judged against the same day.
    const QDate today = today_fn();
    QList<QVariantList> rows;
    QVariantList ids;
    // Filled in the same order as rows, so that index r means the same task in both when the cells
    // are painted below.
    std::vector<std::pair<QString, QString>> colors; // due, priority
    rows.reserve(static_cast<qsizetype>(tasks.size()));
    ids.reserve(static_cast<qsizetype>(tasks.size()));
    colors.reserve(tasks.size());
    for (const storage::DbRow& t : tasks) {
        const auto [due_text, due_color] = _due_cell(t, today);
        const storage::DbValue* p = t.find("priority");
        const std::int64_t prio = p && p->is_int() ? p->to_int() : 1;
        const QString who = text_of(t, "assignee");
        rows.append({ due_text, text_of(t, "title"), crm::PRIORITY_LABELS().value(prio),
            crm::TASK_STATUS_LABELS().value(text_of(t, "status")), who.isEmpty() ? crm::ME : who,
            text_of(t, "case_title") });
        ids.append(id_variant(t["id"]));
        // A priority without an entry in the colour table gets an empty colour name.
        const auto pc = PRIORITY_COLORS().find(prio);
        colors.emplace_back(due_color, pc == PRIORITY_COLORS().end() ? QString() : pc->second);
    }
    // One repaint for the whole refill, not one a cell.
    table->setUpdatesEnabled(false);
    fill_table(table, rows, ids);
    // Colours come after fill_table because they are set on the table items of the refilled rows.
    for (int r = 0; r < table->rowCount(); ++r) {
        paint(table->item(r, 0), colors[static_cast<std::size_t>(r)].first);
        paint(table->item(r, 2), colors[static_cast<std::size_t>(r)].second);
    }
    table->setUpdatesEnabled(true);
}

void TasksPanel::_data_changed(const QString& kind)
{
    if ((kind == QLatin1String("tasks") || kind == QLatin1String("cases")) && isVisible())
        reload();
}

// Without a task id this opens a new task, which needs a case or a client to belong to; an
// existing task opens regardless.
void TasksPanel::_open(std::optional<qint64> task_id)
{
    const std::optional<qint64> cid = case_id_fn();
    if (!task_id && !cid && !party_id) {
        msg::info(this, SAVE_CASE_FIRST);
        return;
    }
    auto* dlg = new TaskDialog(ctx, task_id, cid, party_id, this);
    // open returns at once, so the result arrives through accepted. The dialog deletes itself when
    // closed, and the QPointer in dialog then becomes null instead of dangling.
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    connect(dlg, &QDialog::accepted, this, [this] { reload(); });
    dialog = dlg;
    dlg->open();
}

void TasksPanel::add()
{
    _open(std::nullopt);
}

void TasksPanel::edit()
{
    const QVariant id = selected_id(table);
    if (!id.isNull())
        _open(id.toLongLong());
}

void TasksPanel::mark_done()
{
    const QVariant id = selected_id(table);
    if (id.isNull())
        return;
    const qint64 tid = id.toLongLong();
    // The new status is chosen from the row as last loaded, that is, from what the user sees:
    // "done" goes back to "open", and anything else, including a row not found, becomes "done".
    const storage::DbRow* t = row_with_id(tasks, id);
    const QString status
        = t && text_of(*t, "status") == QLatin1String("done") ? QStringLiteral("open") : QStringLiteral("done");
    try {
        crm::set_task_status(ctx.db(), tid, status);
    } catch (const crm::CrmError& e) {
        // Deleted elsewhere meanwhile: say so and show what is left.
        msg::warn(this, e.message());
        reload();
        return;
    }
    // The announcement makes this panel reload just when it is visible; the direct call below
    // refreshes it in either case.
    emit ctx.data_changed(QStringLiteral("tasks"));
    reload();
}

void TasksPanel::remove()
{
    const QVariant id = selected_id(table);
    if (id.isNull())
        return;
    if (!msg::ask(this, QStringLiteral("Удалить задачу?")))
        return;
    crm::delete_task(ctx.db(), id.toLongLong());
    emit ctx.data_changed(QStringLiteral("tasks"));
    reload();
}

} // namespace verdolina::ui
