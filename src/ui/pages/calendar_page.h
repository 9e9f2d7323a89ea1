#pragma once
// The deadline screens: the deadline table with its basis pane, the done
// and delete actions on its current deadline, the case card's «Сроки» tab
// and the page «Календарь сроков» (month grid, table, case filter, manual
// deadlines, production-calendar import). They read and write the database
// synchronously on the GUI thread and refresh on the data changes
// "deadlines", "events" and "cases".
#include "deadlines/rules.h"
#include "ui/pages/case_card.h"

#include <QDate>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QCalendarWidget;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTableView;

namespace verdolina::ui {

class AppContext;
class CaseCard;
class DeadlineDialog;

// Today's local date; the screens take it through a replaceable function.
QDate local_today();

class DeadlineModel;

// The rows are a model over `items`: a register-wide list holds tens of
// thousands of deadlines, whose cells are made only when shown.
class DeadlineTable : public QWidget {
    Q_OBJECT
public:
    static const QStringList& COLUMNS();
    static constexpr int STATUS_COL = 4;

    explicit DeadlineTable(bool show_case = true, QWidget* parent = nullptr);

    void fill(std::vector<deadlines::Deadline> items, const QDate& today, int soon = 7);
    static QString basis(const deadlines::Deadline& d);
    // The deadline of the current row, or none.
    const deadlines::Deadline* current() const;
    bool select_date(const QDate& d);
    void _show_detail();
    void _open();

    // The text of a cell as shown.
    QString cell(int row, int col) const;
    int row_count() const;

    QTableView* table;
    QLabel* detail;
    std::vector<deadlines::Deadline> items;

private:
    DeadlineModel* model_;

signals:
    void open_case(qint64 case_id);
};

// Marking done and deleting the current deadline of `view`; the owner is
// the widget that parents the message boxes.
class DeadlineActions {
public:
    void toggle_done();
    void delete_selected();

    AppContext& ctx;
    DeadlineTable* view = nullptr;

protected:
    DeadlineActions(AppContext& context, QWidget* owner)
        : ctx(context)
        , owner_(owner)
    {
    }
    ~DeadlineActions() = default;

private:
    QWidget* owner_;
};

class CaseDeadlinesTab : public QWidget, public DeadlineActions, public CaseTab {
    Q_OBJECT
public:
    explicit CaseDeadlinesTab(CaseCard& card, QWidget* parent = nullptr);
    void reload() override;
    void add();

    CaseCard& card;
    std::function<QDate()> today_fn = local_today;
    QPointer<DeadlineDialog> dialog; // the one last opened, while it is open
    QPushButton* btn_add;
    QPushButton* btn_done;
    QPushButton* btn_delete;
};

class CalendarPage : public QWidget, public DeadlineActions {
    Q_OBJECT
public:
    explicit CalendarPage(AppContext& ctx, QWidget* parent = nullptr,
        std::function<QDate()> today = local_today);

    void add();
    void load_calendar();
    bool import_calendar(const QString& path);
    void _data_changed(const QString& what);
    void _fill_cases();
    void reload();
    void _paint_grid();
    void _date_clicked(const QDate& qd);

    std::function<QDate()> today_fn;
    QPointer<DeadlineDialog> dialog; // the one last opened, while it is open
    QWidget* body;
    QComboBox* case_filter;
    QCheckBox* show_done;
    QPushButton* btn_add;
    QCalendarWidget* grid;
    bool _grid_ready = false;
    QLabel* legend;
    QLabel* day_info;
    QLabel* empty;
    QLabel* cal_info;
    // The deadlines listed, after the done filter: those of the table.
    const std::vector<deadlines::Deadline>& items() const { return view->items; }

signals:
    void open_case(qint64 case_id);
};

} // namespace verdolina::ui
