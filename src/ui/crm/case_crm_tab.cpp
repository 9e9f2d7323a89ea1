/*
 * Stacks a task panel over a time panel in a vertical splitter and passes each reload on to both.
 * The panels get a callback instead of a case id, so one pair of panels serves whatever case the
 * card shows.
 */
#include "ui/crm/case_crm_tab.h"

#include "ui/crm/tasks_panel.h"
#include "ui/crm/time_panel.h"
#include "ui/widgets.h"

#include <QSplitter>
#include <QVBoxLayout>

namespace verdolina::ui {

CaseCrmTab::CaseCrmTab(CaseCard& owner, CrmClocks clocks)
    : card(owner)
    , ctx(owner.ctx)
{
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(16, 14, 16, 14);
    lay->setSpacing(8);
    auto* split = new QSplitter(Qt::Vertical);
    // Reads card.case_id at the moment of the call, so a panel that asks again after the card has
    // changed case gets the new id.
    const CaseIdFn current = [this] { return card.case_id; };

    auto* upper = new QWidget;
    auto* up = new QVBoxLayout(upper);
    up->setContentsMargins(0, 0, 0, 6);
    up->addWidget(section(QStringLiteral("Задачи по делу")));
    // Takes a copy of clocks; the time panel below moves from it, so the tasks panel must be built
    // first.
    tasks = new TasksPanel(ctx, current, std::nullopt, nullptr, clocks);
    up->addWidget(tasks, 1);

    auto* lower = new QWidget;
    auto* down = new QVBoxLayout(lower);
    down->setContentsMargins(0, 6, 0, 0);
    down->addWidget(section(QStringLiteral("Учёт времени")));
    time = new TimePanel(ctx, current, std::nullopt, nullptr, std::move(clocks));
    down->addWidget(time, 1);

    split->addWidget(upper);
    split->addWidget(lower);
    lay->addWidget(split, 1);
}

void CaseCrmTab::reload()
{
    tasks->reload();
    time->reload();
}

} // namespace verdolina::ui
