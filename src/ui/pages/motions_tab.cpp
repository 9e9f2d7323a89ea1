#include "ui/pages/motions_tab.h"

#include "core/core.h"
#include "ui/app_context.h"
#include "ui/msg.h"
#include "ui/repo.h"
#include "util/text.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace verdolina::ui {

const ProceduralTab::Kind MotionsTab::MOTIONS = { QStringLiteral("generate_motion"), QStringLiteral("&Ходатайство:"),
    QStringLiteral("Ходатайство составляется от имени этой стороны.") };

MotionsTab::MotionsTab(CaseCard& c)
    : ProceduralTab(c, MOTIONS)
{
    _base_rows = form->rowCount();
}

ProceduralTab::Pairs MotionsTab::_type_items(const std::optional<QString>&, const std::optional<storage::DbRow>&)
{
    Pairs out;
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
    motions::FieldValues kept;
    for (const auto& [id, w] : field_inputs)
        kept.insert(id, _field_value(w));
    while (form->rowCount() > _base_rows)
        form->removeRow(_base_rows);
    field_inputs.clear();
    if (name.isEmpty())
        return;
    for (const motions::MotionField& f : motions::motion_type(name).fields) {
        QWidget* input;
        const QString value = kept.value(f.id);
        if (f.multiline) {
            auto* edit = new QPlainTextEdit;
            edit->setTabChangesFocus(true);
            edit->setFixedHeight(64);
            edit->setPlaceholderText(f.hint);
            if (!value.isEmpty())
                edit->setPlainText(value);
            input = edit;
        } else {
            auto* edit = new QLineEdit;
            edit->setPlaceholderText(f.hint);
            if (!value.isEmpty())
                edit->setText(value);
            input = edit;
        }
        input->setAccessibleName(f.label);
        field_inputs.emplace_back(f.id, input);
        form->addRow(f.label + (f.required ? QStringLiteral(" *") : QString()) + QStringLiteral(":"), input);
    }
}

QString MotionsTab::_field_value(QWidget* w)
{
    if (auto* edit = qobject_cast<QPlainTextEdit*>(w))
        return util::strip(edit->toPlainText());
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        return util::strip(edit->text());
    return {};
}

motions::FieldValues MotionsTab::field_values() const
{
    motions::FieldValues values;
    for (const auto& [id, w] : field_inputs)
        values.insert(id, _field_value(w));
    return values;
}

void MotionsTab::reset_form()
{
    ProceduralTab::reset_form();
    for (const auto& [id, w] : field_inputs) {
        if (auto* edit = qobject_cast<QPlainTextEdit*>(w))
            edit->clear();
        else if (auto* line = qobject_cast<QLineEdit*>(w))
            line->clear();
    }
}

bool MotionsTab::_check_before(std::int64_t, const QString& name)
{
    const QStringList missing = motions::missing_fields(motions::motion_type(name), field_values());
    if (missing.isEmpty())
        return true;
    msg::warn(this, QStringLiteral("Заполните поля: ") + missing.join(QStringLiteral(", ")) + QStringLiteral("."));
    return false;
}

std::optional<procedural::DeadlineInfo> MotionsTab::_deadline_motion(std::int64_t, const QString&)
{
    return std::nullopt;
}

std::function<procedural::PreviewItems()> MotionsTab::_preview_builder(std::int64_t cid, const QString& name)
{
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
