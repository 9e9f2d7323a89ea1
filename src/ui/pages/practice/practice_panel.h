#pragma once
// The court-practice panel: the search (query, filters, the anonymisation
// check before anything is sent), the result cards, the applicability
// ranking through the pre-send preview or expert mode, and the case's saved
// practice. One panel stands on the menu page (with a case picker) and one
// on each case card's tab; they share nothing but the database.
//
// Every background answer is bound to the panel (dropped once it is gone)
// and carries the case id captured when the work started: a panel bound to
// another case by then does not apply it. Failures are always shown.
#include "practice/act.h"
#include "ui/procedural/preview_items.h"
#include "util/json.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDialog;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QTableWidget;
class QVBoxLayout;

namespace verdolina::tasks {
struct ProgressEvent;
struct Task;
} // namespace verdolina::tasks

namespace verdolina::ui {

class ActCard;
class ActUploadFlow;
class AppContext;
class Banner;
class ProcPreviewDialog;

inline const QString RANK_PREVIEW_HINT = QStringLiteral(
    "Так данные уйдут в нейромодуль для анализа применимости: общие сведения дела, запрос и отмеченные акты. "
    "Персональные данные заменены ключами. Если что-то пропущено, выделите и нажмите «Скрыть выделенное».");
inline const QString START_TEXT = QStringLiteral("Введите запрос и нажмите «Найти практику».");

// The search filters, as the service's search takes them.
struct PracticeFilters {
    std::optional<QString> procedure;
    std::optional<QString> court_level;
    std::optional<QString> date_from; // yyyy-MM-dd
    bool include_unverified = true;
    bool operator==(const PracticeFilters&) const = default;
};

class PracticePanel : public QWidget {
    Q_OBJECT
public:
    explicit PracticePanel(AppContext& ctx, bool with_case_picker = false, QWidget* parent = nullptr);

    // --- binding and search ---
    void set_case(std::optional<std::int64_t> case_id, bool fill_query = true);
    void reload_cases();
    void _case_picked(int index);
    void fill_default_query();
    PracticeFilters filters() const;
    void search();
    void _query_ready(
        std::optional<std::int64_t> cid, const QString& text, const QString& q, const PracticeFilters& flt);
    void _found(const std::pair<QString, std::optional<util::Json>>& value, std::optional<std::int64_t> cid);
    void _search_failed(const std::exception_ptr& exc);
    // The user text of a search or send failure.
    static QString error_message(const std::exception_ptr& exc);

    // --- result list ---
    void show_acts(
        const std::vector<practice::Act>& acts, const std::optional<std::set<QString>>& checked = std::nullopt);
    std::vector<practice::Act> checked_acts() const;
    void check_all();

    // --- ranking ---
    std::optional<std::int64_t> analyze(std::optional<std::int64_t> expert_consent = std::nullopt);
    std::optional<std::int64_t> analyze_expert();
    void _rank_preview_failed(const std::exception_ptr& exc);
    void _show_rank_preview(
        std::optional<std::int64_t> cid, const std::vector<practice::Act>& acts, const procedural::PreviewItems& items);
    std::int64_t _start_rank(std::optional<std::int64_t> cid, const std::vector<practice::Act>& acts,
        const QString& query, const std::optional<QString>& goal, std::optional<std::int64_t> expert_consent);
    QString _with_note(const QString& text) const;
    void _progress(const tasks::ProgressEvent& ev);
    void _task_settled(const tasks::Task& task);

    // --- the case's saved practice ---
    void save_checked();
    void reload_saved();
    std::optional<practice::Act> _selected_saved() const;
    void open_saved();
    std::optional<QString> copy_saved();
    void delete_saved();

    // --- the add-act dialog ---
    QDialog* add_act();

    // --- shared ---
    bool bound() const { return case_id && *case_id != 0; }
    void _update_buttons();
    void clear_results();

    AppContext& ctx;
    std::optional<std::int64_t> case_id;
    std::vector<practice::Act> acts;
    std::vector<ActCard*> cards;
    std::optional<QString> sent_query;
    QString source;
    std::set<std::int64_t> tasks;
    std::map<std::int64_t, std::optional<std::int64_t>> task_case;
    bool busy = false;
    QPointer<QDialog> add_dialog;
    QPointer<ProcPreviewDialog> dialog;
    std::optional<std::int64_t> last_task;
    QString rank_note;
    std::vector<practice::Act> saved;

    QComboBox* case_pick = nullptr;
    QPushButton* btn_from_case;
    QPlainTextEdit* query;
    QLabel* query_hint;
    QComboBox* procedure;
    QComboBox* level;
    QCheckBox* use_date;
    QDateEdit* date_from;
    QCheckBox* only_verified;
    QPushButton* btn_search;
    QPushButton* btn_add;
    Banner* status;
    QScrollArea* scroll;
    QWidget* results;
    QVBoxLayout* results_lay;
    QPushButton* btn_check_all;
    QPushButton* btn_rank;
    QPushButton* btn_rank_expert;
    QPushButton* btn_save;
    QWidget* saved_box;
    QLabel* saved_hint;
    QTableWidget* table;
    QPushButton* btn_saved_open;
    QPushButton* btn_saved_copy;
    QPushButton* btn_saved_del;
    // The extraction of added act files; every add-act dialog of the panel
    // shares it.
    ActUploadFlow* upload_flow = nullptr;

private:
    void make_upload_flow();
    // The case's placeholders back to real values, for display only.
    std::function<QString(const QString&)> restorer() const;
    // Takes the cards out of the list; they are deleted once control is
    // back in the event loop.
    void drop_cards();
};

} // namespace verdolina::ui
