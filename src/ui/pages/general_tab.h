#pragma once
// The first tab of the case card, «Общие сведения»: the case form (title,
// description, goal, branch of law, procedure, stage and, for criminal
// cases, article, case number and order), the participants with the
// represented party, the client, and the case folder with its watching.
// One tab serves every case the card opens; load() resets it for the next.
// Edits stay in memory until save(); a snapshot taken at load and after
// each save tells whether anything is unsaved.
#include "storage/db_value.h"
#include "ui/pages/case_card.h"
#include "ui/repo.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QMessageBox;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace verdolina::ui {

class AppContext;
class Banner;
class ClientCardDialog;

// What the unsaved-changes test compares: the case data as the form gives
// it, and the participants as (party, role) in their order (names aside).
struct GeneralSnapshot {
    repo::CaseForm data;
    std::vector<std::pair<qint64, QString>> participants;
    bool operator==(const GeneralSnapshot&) const = default;
};

class GeneralTab : public QWidget {
    Q_OBJECT
public:
    explicit GeneralTab(CaseCard& card);

    // A null `row` is a new case; a non-empty `description` replaces the
    // stored one in the form (and then counts as an unsaved edit).
    void load(const std::optional<storage::DbRow>& row, const std::optional<QString>& description = std::nullopt);
    GeneralSnapshot snapshot() const;
    bool is_dirty() const;
    repo::CaseForm data() const;
    // The case id, or none when nothing was saved (the banner says why).
    std::optional<qint64> save();
    bool is_criminal() const;

    void _procedure_changed();
    void _fill_stages(const std::optional<QString>& procedure);

    // Participants, client and folder.
    std::optional<qint64> effective_client() const;
    void _update_client_hint();
    void open_client_card();
    void _fill_party_pick();
    // Keeps the represented party chosen now, when it is still offered.
    void _render_participants();
    // Chooses `represent_id` (none: nothing, bar a single defended person).
    void _render_participants(std::optional<qint64> represent_id);
    void add_participant(std::optional<qint64> party_id = std::nullopt, const QString& role = {});
    void remove_participant();
    void create_party();
    void _parties_changed();
    void _fill_clients(std::optional<qint64> current);
    void pick_folder();
    void refresh_from_folder();

    CaseCard& card;
    AppContext& ctx;
    std::vector<repo::Participant> participants;
    GeneralSnapshot loaded;
    QFormLayout* form;

    QLineEdit* title;
    QPlainTextEdit* description;
    QPlainTextEdit* goal;
    QComboBox* branch;
    QComboBox* procedure;
    QComboBox* stage;
    QLineEdit* article;
    QLineEdit* criminal_case_no;
    QLineEdit* order_no;

    QTableWidget* parts_table;
    QComboBox* party_pick;
    QComboBox* role_pick;
    QLabel* represent_label;
    QComboBox* represent;
    QComboBox* client;
    QPushButton* btn_client_card;
    QLabel* client_hint;
    QLabel* crim_hint;
    QLineEdit* folder;
    QPushButton* btn_refresh;
    QCheckBox* watch;
    Banner* err;
    // Whether the cause of the error shown in `err` still holds; the error
    // goes as soon as an edit removes it.
    std::function<bool()> err_holds;
    void show_error(const QString& text, std::function<bool()> holds);
    void _recheck_error();
    QPushButton* btn_save;
    QPointer<ClientCardDialog> client_dialog;
    // The box of the last folder analysis started here, while it is open.
    QPointer<QMessageBox> started_box;
    qint64 started_task = 0;
    void _started_moved_on(qint64 task_id);

signals:
    void saved(qint64 case_id);
};

// A file that the system could not open with its program; the text names
// the file and the cause.
class OpenFileError : public Error {
public:
    using Error::Error;
    const char* type_name() const noexcept override { return "OSError"; }
};

// Opens a file in the program the system associates with its type (the
// platform's file opener); does not wait for the program. What the system
// reports at once (file gone, no program for the type) is raised as
// OpenFileError; shows nothing.
void open_file(const QString& path);

} // namespace verdolina::ui
