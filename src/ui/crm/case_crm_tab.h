#pragma once
// The case card's tab «Задачи и время»: the tasks of the card's current
// case above, its time records below. The card makes one tab for its
// lifetime; both panels ask the card for its case at every reload, so the
// tab follows the card to another case.
#include "ui/crm/forms.h"
#include "ui/pages/case_card.h"

#include <QWidget>

namespace verdolina::ui {

class TasksPanel;
class TimePanel;

class CaseCrmTab : public QWidget, public CaseTab {
    Q_OBJECT
public:
    explicit CaseCrmTab(CaseCard& card, CrmClocks clocks = {});

    void reload() override;

    CaseCard& card;
    AppContext& ctx;
    TasksPanel* tasks;
    TimePanel* time;
};

} // namespace verdolina::ui
