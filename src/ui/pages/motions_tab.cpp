/*
 * Turns the chosen motion type into form rows, a check for missing fields, a preview and a started
 * task. A change of type rebuilds the rows below the base form, and the preview gets one extra
 * group with the entered values as its last item. The start step relies on that position: it takes
 * the group off the end of the accepted events and builds the instruction from it, so both methods
 * must change together.
 */
#include "ui/pages/motions_tab.h"

#include "core/core.h"
#include "ui/app_context.h"
#include "ui/msg.h"
#include "ui/repo.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>

namespace verdolina::ui {

const ProceduralTab::Kind MotionsTab::MOTIONS = { QStringLiteral("generate_motion"), QStringLiteral("&Ходатайство:"),
    QStringLiteral("Ходатайство составляется от имени этой стороны.") };

MotionsTab::MotionsTab(CaseCard& c)
    : ProceduralTab(c, MOTIONS)
{
    // The base constructor has already added its rows, so this count marks where the motion's own
    // rows begin.
    _base_rows = form->rowCount();
}

ProceduralTab::Pairs MotionsTab::_type_items(const std::optional<QString>&, const std::optional<storage::DbRow>&)
{
    Pairs out;
    // The name is both label and item data, so currentData() gives the key that motion_type()
    // looks up.
    for (const motions::MotionType& t : motions::MOTION_TYPES())
        out.emplace_back(t.name, t.name);
    return out;
}

void MotionsTab::_type_changed(int)
{
    mode_hint->hide();
    _build_fields();
}

void MotionsTab::_build_fields()
{
    const QString name = doc_type->currentData().toString();
    // With no type chosen the field list is empty and motion_type() is not called.
    build_field_rows(form, _base_rows, name.isEmpty() ? std::vector<motions::MotionField> {}
                                                      : motions::motion_type(name).fields,
        field_inputs);
}

QString MotionsTab::_field_value(QWidget* w)
{
    return field_value(w);
}

motions::FieldValues MotionsTab::field_values() const
{
    return ui::field_values(field_inputs);
}

void MotionsTab::reset_form()
{
    ProceduralTab::reset_form();
    clear_fields(field_inputs);
}

bool MotionsTab::_check_before(std::int64_t, const QString& name)
{
    const QStringList missing = motions::missing_fields(motions::motion_type(name), field_values());
    if (missing.isEmpty())
        return true;
    msg::warn(this, QStringLiteral("Заполните поля: ") + missing.join(QStringLiteral(", ")) + QStringLiteral("."));
    return false;
}

ProceduralTab::RestoreTerm MotionsTab::_deadline_motion(std::int64_t, const QString&)
{
    return {};
}

std::function<procedural::PreviewItems()> MotionsTab::_preview_builder(std::int64_t cid, const QString& name)
{
    // The widgets are read now and the values captured by copy, so edits made after this call do
    // not reach the builder. Only the raw core pointer is shared, and the core must outlive the
    // returned function.
    const motions::FieldValues values = field_values();
    const motions::MotionType mt = motions::motion_type(name);
    core::Core* core = ctx.core.get();
    return [core, cid, values, mt] {
        const std::vector<procedural::PreviewEventPtr> events = procedural::build_preview(*core, cid);
        procedural::PreviewItems items(events.begin(), events.end());
        items.push_back(motions::fields_group(*core, cid, mt, values));
        return items;
    };
}

std::int64_t MotionsTab::_start(std::int64_t cid, const QString& name, const std::optional<QString>& goal_value,
    const procedural::PreviewItems& events, const QString& mode_value, const std::optional<QString>& goal_anon)
{
    // The motion's own group comes last; its texts travel in the instruction.
    const auto* group = events.empty() ? nullptr : dynamic_cast<const procedural::Group*>(events.back().get());
    const storage::DbRow case_row = repo::get_case(ctx.db(), cid).value_or(storage::DbRow {});
    const storage::DbValue* procedure = case_row.find(QLatin1String("procedure"));
    procedural::StartOptions o;
    o.goal = goal_value;
    // For events [a, b, group] the task gets [a, b]. If the last item is not a group, the events
    // pass whole and the instruction is built from an empty group.
    o.events = group ? procedural::PreviewItems(events.begin(), events.end() - 1) : events;
    o.mode = mode_value;
    o.task_type = TASK_TYPE;
    o.instruction = motions::instruction_for(motions::motion_type(name), procedure ? procedure->opt_text() : std::nullopt,
        group ? *group : procedural::Group(motions::FIELDS_GROUP));
    o.module = QStringLiteral("motion");
    o.expert_consent = expert_consent;
    o.goal_anon = goal_anon;
    return ctx.procedural->start(cid, name, o);
}

} // namespace verdolina::ui
