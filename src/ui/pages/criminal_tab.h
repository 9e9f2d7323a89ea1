#pragma once
// The «Уголовный модуль» tab of the case card of a criminal case: the
// defender's documents (a motion of the catalogue, the closing speech, the
// appeal) with their own form rows, built on the procedural documents tab.
// The flow adds the defended-party banner, the addressee proposed by the
// case's stage, the required fields and positions, the appeal term under
// the form and its missed-term question (with a restore-term motion queued
// beside the appeal), the speech length and the appeal term in the result
// notice, and the large-print reading copy of a speech.
#include "ui/criminal/criminal.h"
#include "ui/criminal/criminal_tasks.h"
#include "ui/date_entry.h"
#include "ui/pages/field_rows.h"
#include "ui/pages/procedural_tab.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>
#include <variant>

class QCheckBox;
class QComboBox;
class QPushButton;
class QWidget;

namespace verdolina::ui {

class CriminalTab : public ProceduralTab {
    Q_OBJECT
public:
    static const Kind CRIMINAL;
    // The field set of a document kind: a motion of the catalogue, or the
    // speech's or the appeal's inputs.
    using Spec = std::variant<criminal::CrimMotion, criminal::FormSpec>;
    static const std::vector<criminal::MotionField>& fields_of(const Spec& spec);

    explicit CriminalTab(CaseCard& card);

    // The form.
    Pairs _type_items(const std::optional<QString>& role, const std::optional<storage::DbRow>& case_row) override;
    void _type_changed(int index = 0) override;
    Spec spec() const;
    void _build_fields();
    static QString _field_value(QWidget* input);
    criminal::FieldValues field_values() const;
    // std::out_of_range for an id outside the current field set.
    void set_field(const QString& id, const QString& value);
    QStringList selected_positions() const;
    QString _title(const QString& kind) override;
    void reset_form() override;

    // The flow.
    void reload() override;
    void create(const std::optional<QString>& kind = std::nullopt) override;
    bool _check_before(std::int64_t cid, const QString& kind) override;
    RestoreTerm _deadline_motion(std::int64_t cid, const QString& kind) override;
    std::function<procedural::PreviewItems()> _preview_builder(std::int64_t cid, const QString& kind) override;
    void _start_tasks(std::int64_t cid, const QString& kind, const procedural::PreviewItems& items,
        const RestoreTerm& with_motion) override;
    bool _own_task(const tasks::Task& task) override;
    void _settled_done(std::int64_t task_id) override;
    void _done(const criminal::CrimResult& result);
    void create_restore_motion() override;
    void open_reading();
    void _deadline_hint();
    // The appeal's typed dates: none that cannot be, a far one confirmed.
    bool _dates_accepted();

    std::optional<criminal::AppealDeadline> last_deadline;
    QPushButton* btn_reading = nullptr;
    QComboBox* motion_type = nullptr;
    QComboBox* addressee = nullptr;
    bool _addressee_auto = true;
    QComboBox* speech_style = nullptr;
    // Position (lower case) -> its box, in the catalogue's order.
    QMap<QString, QCheckBox*> positions;
    QWidget* positions_box = nullptr;
    QComboBox* appeal_obj = nullptr;
    int _base_rows = 0;
    FieldInputs field_inputs;
    DateEntryCheck dates;

private:
    QString _kind() const;
};

} // namespace verdolina::ui
