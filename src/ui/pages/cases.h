#pragma once
// The menu page «Мои дела»: the list of cases with search, filters by client,
// stage and branch, the archive status and the sort, archiving and
// restoring; and the case card in the same page. The page is a stack of the
// list and the card; only one of them shows at a time.
#include "ui/pages/case_card.h"
#include "ui/repo.h"

#include <QVariant>
#include <QWidget>
#include <optional>
#include <utility>
#include <vector>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace verdolina::ui {

class AppContext;
class CurrentPageStack;
class MyTasksWidget;

class CasesPage : public QWidget {
    Q_OBJECT
public:
    // (key, label) of the status filter.
    static const std::vector<std::pair<QString, QString>>& STATUSES();

    CasesPage(AppContext& ctx, FolderAnalysisStart flow = {}, QWidget* parent = nullptr);

    void reload();
    // Shows the case (none: a new case) in the card; false when the user
    // chose to stay in the open card.
    bool open_case(std::optional<qint64> case_id, const std::optional<QString>& description = std::nullopt);
    void show_list();
    void open_selected();
    void toggle_archive();
    void _update_archive_btn();
    void _fill_filters();
    QComboBox* _filter(const QString& name, const QList<std::pair<QVariant, QString>>& items = {});

    AppContext& ctx;
    CurrentPageStack* stack;
    QLineEdit* search;
    QPushButton* btn_new;
    QPushButton* btn_archive;
    QComboBox* f_client;
    QComboBox* f_stage;
    QComboBox* f_branch;
    QComboBox* f_status;
    QComboBox* f_sort;
    MyTasksWidget* my_tasks;
    QTableWidget* table;
    // The case card, built when first asked for: a card of ten tabs would
    // hold up the list that the page shows first.
    CaseCard* card();
    bool card_built() const { return card_ != nullptr; }
    std::vector<repo::CaseRow> rows;

private:
    const repo::CaseRow* current_row() const;
    FolderAnalysisStart flow_;
    CaseCard* card_ = nullptr;
};

} // namespace verdolina::ui
