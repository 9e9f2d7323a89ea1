/*
 * Lists the tasks due in the chosen period, with a counter, a button to mark one done and a way
 * into its case. reload is the single place that queries the tasks and redraws everything; it runs
 * on construction, on a change of period and when data_changed names "tasks" or "cases". Marking a
 * task done only writes and announces the change, and the redraw comes back through that signal.
 * Opening a case is left to whoever listens to open_case.
 */
#include "ui/crm/my_tasks.h"

#include "crm/tasks.h"
#include "ui/app_context.h"
#include "ui/crm/task_dialog.h"
#include "ui/msg.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace verdolina::ui {

using namespace crm_ui;

MyTasksWidget::MyTasksWidget(AppContext& context, QWidget* parent, CrmClocks clocks)
    : Card(parent, 12)
    , ctx(context)
    , today_fn(std::move(clocks.today_fn))
{
    period = new QComboBox;
    period->setAccessibleName(QStringLiteral("Период задач"));
    period->addItem(QStringLiteral("на сегодня"), QStringLiteral("today"));
    period->addItem(QStringLiteral("на неделю"), QStringLiteral("week"));
    // Connected after the entries are added: the first addItem selects index 0 and emits this
    // signal, and reload would then run before the table and labels exist.
    connect(period, &QComboBox::currentIndexChanged, this, [this] { reload(); });
    count = new QLabel;
    count->setObjectName(QStringLiteral("PageHint"));
    btn_done = button(QStringLiteral("Выполнена"), [this] { mark_done(); });
    lay->addLayout(hrow({ section(QStringLiteral("Мои задачи")), period, count, nullptr,
        button(QStringLiteral("Добавить задачу…"), [this] { add(); }), btn_done }));

    table = make_table(
        { QStringLiteral("Срок"), QStringLiteral("Задача"), QStringLiteral("Дело"), QStringLiteral("Приоритет") }, 1);
    connect(table, &QTableWidget::doubleClicked, this, [this] { _open_case(); });
    connect(table, &QTableWidget::activated, this, [this] { _open_case(); });
    lay->addWidget(table);
    empty = new QLabel(
        QStringLiteral("Задач нет. Задачи добавляются в карточке дела (вкладка «Задачи и время») или здесь."));
    empty->setObjectName(QStringLiteral("PageHint"));
    empty->setWordWrap(true);
    lay->addWidget(empty);

    connect(&ctx, &AppContext::data_changed, this, [this](const QString& kind) {
        if (kind == QLatin1String("tasks") || kind == QLatin1String("cases"))
            reload();
    });
    // Must stay last, since reload touches every widget created above.
    reload();
}

void MyTasksWidget::reload()
{
    if (ctx.closed)
        return;
    // Taken once, so the query, the cell colours and the overdue count agree even if midnight
    // passes during the reload.
    const QDate today = today_fn();
    tasks = crm::my_tasks(ctx.db(), today, period->currentData().toString());
    QList<QVariantList> rows;
    QVariantList ids;
    QStringList colors;
    int overdue = 0;
    for (const storage::DbRow& t : tasks) {
        const auto [due_text, due_color] = _due_cell(t, today);
        QString where = text_of(t, "case_title");
        // A task without a case title shows its client's name instead.
        if (where.isEmpty())
            where = text_of(t, "client_name");
        const storage::DbValue* p = t.find("priority");
        rows.append(
            { due_text, text_of(t, "title"), where, crm::PRIORITY_LABELS().value(p && p->is_int() ? p->to_int() : 1) });
        ids.append(id_variant(t["id"]));
        // One entry per task, even an empty one, because the painting loop below uses the table
        // row as index into this list.
        colors << due_color;
        // Strictly before today: a task due today is not counted as overdue.
        if (const auto d = crm::task_due(t); d && *d < today)
            ++overdue;
    }
    fill_table(table, rows, ids);
    for (int r = 0; r < table->rowCount(); ++r)
        paint(table->item(r, 0), colors[r]);
    QString n = QString::number(tasks.size());
    if (overdue > 0)
        n += QStringLiteral(", просрочено: ") + QString::number(overdue);
    count->setText(n);
    // The table grows with its content up to MAX_ROWS lines. Two tasks, if within that limit, give
    // the header height plus 2 * ROW_HEIGHT plus 4 pixels.
    const int shown = static_cast<int>(std::min<std::size_t>(tasks.size(), MAX_ROWS));
    table->setFixedHeight(table->horizontalHeader()->sizeHint().height() + shown * ROW_HEIGHT + 4);
    table->setVisible(!tasks.empty());
    empty->setVisible(tasks.empty());
    btn_done->setEnabled(!tasks.empty());
}

void MyTasksWidget::_open_case()
{
    const storage::DbRow* t = row_with_id(tasks, selected_id(table));
    if (!t)
        return;
    // A task without a case has nothing to open, so the double click does nothing.
    if (const storage::DbValue* c = t->find("case_id"); c && c->is_int() && c->to_int() != 0)
        emit open_case(c->to_int());
}

void MyTasksWidget::add()
{
    auto* dlg = new TaskDialog(ctx, std::nullopt, std::nullopt, std::nullopt, this);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dialog = dlg;
    // Returns at once, and no handler is attached to the dialog's result here; the list is
    // refreshed when data_changed arrives.
    dlg->open();
}

void MyTasksWidget::mark_done()
{
    const QVariant id = selected_id(table);
    if (id.isNull())
        return;
    try {
        crm::set_task_status(ctx.db(), id.toLongLong(), QStringLiteral("done"));
    } catch (const crm::CrmError& e) {
        // Deleted elsewhere meanwhile: say so and show what is left.
        msg::warn(this, e.message());
        // No signal is sent on this path, so the list is reloaded directly.
        reload();
        return;
    }
    // Reaches this widget's own handler too, which reloads the list, as well as other listeners of
    // the context.
    emit ctx.data_changed(QStringLiteral("tasks"));
}

} // namespace verdolina::ui
