#pragma once
// The tasks of one case (the case card's tab) or of one client (the client
// card): add, edit, mark done or open again, delete. Loads only when its
// owner calls reload; afterwards it follows "tasks" and "cases" while it is
// on screen.
#include "storage/db_value.h"
#include "ui/crm/forms.h"

#include <QPointer>
#include <QStringList>
#include <vector>

class QCheckBox;
class QPushButton;
class QTableWidget;

namespace verdolina::ui {

class TaskDialog;

class TasksPanel : public CrmPanel {
    Q_OBJECT
public:
    static const QStringList& COLUMNS();
    // Rows measured for the column widths.
    static constexpr int SIZE_ROWS = 100;

    TasksPanel(AppContext& ctx, CaseIdFn case_id_fn = {}, std::optional<qint64> party_id = std::nullopt,
        QWidget* parent = nullptr, CrmClocks clocks = {});

    void reload();
    void add();
    void edit();
    void mark_done();
    void remove();
    void _open(std::optional<qint64> task_id);
    void _data_changed(const QString& kind);

    CaseIdFn case_id_fn;
    std::optional<qint64> party_id;
    std::function<QDate()> today_fn;
    QPointer<TaskDialog> dialog;
    QCheckBox* show_closed;
    QPushButton* btn_add;
    QPushButton* btn_done;
    QTableWidget* table;
    std::vector<storage::DbRow> tasks;
};

} // namespace verdolina::ui
