#pragma once
// The «Процессуальные документы» tab of the case card: the document types
// open to the represented side, the goal and the model mode, the generated
// documents of the case; and the generation flow behind «Создать документ»:
// the case checks, the anonymised preview built on a worker thread and shown
// in the generation preview, the queued generation task (with a motion to
// restore a missed term when the lawyer asks for one) and the reactions to
// its progress and settlement.
//
// The tab is a base: the motions and criminal-defence tabs pass their own
// texts to the protected constructor, add their widgets to `extra` from
// their own constructor and override the hooks.
//
// Case-switch guard: the case id is taken when a creation starts; whenever
// control comes back to the GUI thread (the preview built, the dialog
// closed) the flow goes on only while the card still shows that case.
#include "storage/db_value.h"
#include "ui/pages/case_card.h"
#include "ui/procedural/preview_items.h"
#include "ui/procedural/proc_checks.h"
#include "ui/procedural/procedural.h"
#include "ui/widgets.h"

#include <QMap>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <any>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QVBoxLayout;

namespace verdolina::tasks {
struct ProgressEvent;
struct Task;
} // namespace verdolina::tasks

namespace verdolina::ui {

class ProcPreviewDialog;

class ProceduralTab : public QWidget, public CaseTab {
    Q_OBJECT
public:
    // The texts a tab of this kind is made with.
    struct Kind {
        QString task_type; // rows of the table, settled tasks, the consent journal
        QString type_label; // label of the type row
        QString role_note; // last sentence of the role banner
    };
    static const Kind PROCEDURAL;

    explicit ProceduralTab(CaseCard& card);

    void reload() override;
    // The table of the case's generations alone.
    void reload_table();
    void reset_form() override;
    Banner* notice() override { return notice_; }
    // The type `name`, or the chosen one when none or empty.
    virtual void create(const std::optional<QString>& name = std::nullopt);
    virtual void create_restore_motion();
    void open_selected();

    // Hooks.
    // The term a restore motion is prepared for, in the type of the tab that
    // found it missed (DeadlineInfo here); empty: no restore motion.
    using RestoreTerm = std::any;
    using Pairs = std::vector<std::pair<QString, QString>>;
    // (type name, label in the list) for the role and the case record.
    virtual Pairs _type_items(const std::optional<QString>& role, const std::optional<storage::DbRow>& case_row);
    virtual void _type_changed(int index = 0);
    // False stops the creation, after the hook has said why.
    virtual bool _check_before(std::int64_t cid, const QString& name);
    // The term record when a restore motion goes with the document.
    virtual RestoreTerm _deadline_motion(std::int64_t cid, const QString& name);
    // Runs on the GUI thread; what it returns runs on a worker thread and
    // touches no widget: every form value it needs is captured here.
    virtual std::function<procedural::PreviewItems()> _preview_builder(std::int64_t cid, const QString& name);
    virtual std::int64_t _start(std::int64_t cid, const QString& name, const std::optional<QString>& goal,
        const procedural::PreviewItems& events, const QString& mode,
        const std::optional<QString>& goal_anon = std::nullopt);
    // Queues the document of the accepted preview `items`, and the restore
    // motion with it, into `tasks`; a refusal of the queue propagates.
    virtual void _start_tasks(std::int64_t cid, const QString& name, const procedural::PreviewItems& items,
        const RestoreTerm& with_motion);
    // The document title of the preview dialog.
    virtual QString _title(const QString& name) { return name; }
    // Whether a settled task is one of this tab's documents of its case.
    virtual bool _own_task(const tasks::Task& task);
    // Shows the result of a done task of this tab.
    virtual void _settled_done(std::int64_t task_id);

    // The flow.
    void _show_preview(std::int64_t cid, const QString& name, const procedural::PreviewItems& events,
        const RestoreTerm& with_motion = {});
    void _generate(std::int64_t cid, const QString& name, const procedural::PreviewItems& events,
        const RestoreTerm& with_motion = {});
    bool _case_switched(std::int64_t cid);
    void _progress(const tasks::ProgressEvent& ev);
    void _task_settled(const tasks::Task& task);
    void _done(const procedural::GenResult& result);
    void _failed(const std::exception_ptr& error);

    CaseCard& card;
    AppContext& ctx;
    const QString TASK_TYPE;
    const QString TYPE_LABEL;
    const QString ROLE_NOTE;
    QPointer<ProcPreviewDialog> dialog;
    std::optional<procedural::GenResult> last_result;
    std::optional<std::int64_t> expert_consent;

    Banner* role_info;
    QFormLayout* form;
    QComboBox* doc_type;
    QLineEdit* goal;
    QComboBox* mode;
    QLabel* mode_hint;
    // Where a derived tab's own widgets go: under the mode hint, above the
    // create button.
    QVBoxLayout* extra;
    QPushButton* btn_create;
    Banner* notice_;
    QPushButton* btn_motion;
    QTableWidget* table;
    std::vector<storage::DbRow> rows;
    // Tasks started here that have not settled as done or failed; not per case.
    QMap<std::int64_t, QString> tasks;
    TaskStatusSeen status_seen;

protected:
    ProceduralTab(CaseCard& card, const Kind& kind);
    // Whether the task's payload names the case the card shows.
    bool _of_shown_case(const tasks::Task& task) const;
};

} // namespace verdolina::ui
