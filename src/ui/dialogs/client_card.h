#pragma once
// The card of one client (principal): contacts, the contract for legal
// services, the debt and notes on the first tab; the client's cases with
// their nearest procedural deadline, the interaction journal, tasks and
// billable time on the others. A case chosen on «Дела» goes to the opener
// through open_case and closes the card. The dialog deletes itself when
// closed; openers hold it by QPointer and show it with open().
#include "deadlines/rules.h"
#include "ui/crm/forms.h"

#include <QDialog>
#include <QMap>
#include <map>
#include <vector>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace verdolina::ui {

class AppContext;
class Banner;
class JournalPanel;
class TasksPanel;
class TimePanel;

struct NearestDeadlines {
    // Case id -> its earliest deadline not marked done.
    std::map<qint64, deadlines::Deadline> by_case;
    // The calculation failed: no cell may read as "no deadline".
    bool failed = false;
};

// Every deadline of every case in the database is computed once; each
// listed case keeps its first not-done one. A failure is logged by type
// and reported through `failed`, never raised.
NearestDeadlines nearest_deadlines(AppContext& ctx, const std::vector<qint64>& case_ids);

class ClientCardDialog : public QDialog {
    Q_OBJECT
public:
    ClientCardDialog(AppContext& ctx, qint64 party_id, QWidget* parent = nullptr, CrmClocks clocks = {});

    // Stores the client information and writes the contacts back to the
    // party, both or neither; false when refused (the red banner says why).
    bool save();
    void reload_cases();
    void _open_case();
    void _tab_changed(int i);

    AppContext& ctx;
    qint64 party_id;
    QTabWidget* tabs;
    QWidget* cases_tab;
    QTableWidget* cases_table;
    QLabel* cases_hint;
    JournalPanel* journal;
    TasksPanel* tasks;
    TimePanel* time;
    // Keys: phone, email, address, contact_person, contacts, contract_no,
    // debt, debt_note.
    QMap<QString, QLineEdit*> f;
    QStringList f_keys;
    QCheckBox* has_contract_date;
    QDateEdit* contract_date;
    QPlainTextEdit* terms;
    QPlainTextEdit* notes;
    Banner* err;
    Banner* saved;
    QPushButton* btn_save;

signals:
    void open_case(qint64 case_id);

private:
    QWidget* _card_tab(const storage::DbRow& c);
    QWidget* _cases_tab();
};

} // namespace verdolina::ui
