#pragma once
// The «Ходатайства» tab of the case card: the civil motions of the motion
// catalogue, each with its own form fields, prepared through the flow of the
// procedural documents tab. The field values reach the model only through
// the request's instruction, anonymised and as accepted in the preview.
#include "ui/motions.h"
#include "ui/pages/field_rows.h"
#include "ui/pages/procedural_tab.h"

#include <QString>
#include <utility>
#include <vector>

class QWidget;

namespace verdolina::ui {

class MotionsTab : public ProceduralTab {
    Q_OBJECT
public:
    static const Kind MOTIONS;

    explicit MotionsTab(CaseCard& card);

    Pairs _type_items(const std::optional<QString>& role, const std::optional<storage::DbRow>& case_row) override;
    void _type_changed(int index = 0) override;
    void reset_form() override;
    bool _check_before(std::int64_t cid, const QString& name) override;
    RestoreTerm _deadline_motion(std::int64_t cid, const QString& name) override;
    std::function<procedural::PreviewItems()> _preview_builder(std::int64_t cid, const QString& name) override;
    std::int64_t _start(std::int64_t cid, const QString& name, const std::optional<QString>& goal,
        const procedural::PreviewItems& events, const QString& mode,
        const std::optional<QString>& goal_anon = std::nullopt) override;

    // Rebuilds the field rows for the chosen motion; a value survives in a
    // field of the same id.
    void _build_fields();
    static QString _field_value(QWidget* w);
    motions::FieldValues field_values() const;

    // Rows of `form` from this index on are the motion's fields.
    int _base_rows = 0;
    FieldInputs field_inputs;
};

} // namespace verdolina::ui
