#pragma once
// The card «Мои задачи» of the case list: the user's own open tasks due
// today (overdue ones included) or within the week, with the count of
// overdue ones; add a task, mark one done, open a task's case. It follows
// "tasks" and "cases" whether on screen or not.
#include "storage/db_value.h"
#include "ui/crm/forms.h"
#include "ui/widgets.h"

#include <QPointer>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace verdolina::ui {

class TaskDialog;

class MyTasksWidget : public Card {
    Q_OBJECT
public:
    static constexpr int ROW_HEIGHT = 34;
    static constexpr int MAX_ROWS = 5;

    explicit MyTasksWidget(AppContext& ctx, QWidget* parent = nullptr, CrmClocks clocks = {});

    void reload();
    void _open_case();
    void add();
    void mark_done();

    AppContext& ctx;
    std::function<QDate()> today_fn;
    QPointer<TaskDialog> dialog;
    QComboBox* period;
    QLabel* count;
    QPushButton* btn_done;
    QTableWidget* table;
    QLabel* empty;
    std::vector<storage::DbRow> tasks;

signals:
    void open_case(qint64 case_id);
};

} // namespace verdolina::ui
