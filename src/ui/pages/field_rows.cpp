/*
 * Rebuilds the variable rows of a form and moves text into and out of their inputs, whichever of
 * the two editor types they are. build_field_rows() reads the old inputs through field_values(),
 * removes their rows, then creates the new ones and refills them by field id. `inputs` holds plain
 * pointers to widgets the form owns, so a copy of it must not be used after the next rebuild.
 */
#include "ui/pages/field_rows.h"

#include "util/text.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace verdolina::ui {

void build_field_rows(
    QFormLayout* form, int base_rows, const std::vector<motions::MotionField>& fields, FieldInputs& inputs)
{
    // Must come before the removal: removeRow() deletes the widgets that `inputs` points to.
    const motions::FieldValues kept = field_values(inputs);
    // Later rows move up, so the index stays the same: with 3 base rows out of 5, row 3 is removed
    // twice.
    while (form->rowCount() > base_rows)
        form->removeRow(base_rows);
    inputs.clear();
    for (const motions::MotionField& f : fields) {
        QWidget* input;
        if (f.multiline) {
            auto* edit = new QPlainTextEdit;
            edit->setTabChangesFocus(true);
            edit->setFixedHeight(64);
            edit->setPlaceholderText(f.hint);
            input = edit;
        } else {
            auto* edit = new QLineEdit;
            edit->setPlaceholderText(f.hint);
            input = edit;
        }
        if (const QString value = kept.value(f.id); !value.isEmpty())
            set_field_text(input, value);
        input->setAccessibleName(f.label);
        inputs.emplace_back(f.id, input);
        form->addRow(f.label + (f.required ? QStringLiteral(" *") : QString()) + QStringLiteral(":"), input);
    }
}

QString field_value(QWidget* w)
{
    if (auto* edit = qobject_cast<QPlainTextEdit*>(w))
        return util::strip(edit->toPlainText());
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        return util::strip(edit->text());
    // A null pointer or another widget type reads as empty text.
    return {};
}

motions::FieldValues field_values(const FieldInputs& inputs)
{
    motions::FieldValues values;
    for (const auto& [id, w] : inputs)
        values.insert(id, field_value(w));
    return values;
}

void set_field_text(QWidget* w, const QString& value)
{
    if (auto* edit = qobject_cast<QPlainTextEdit*>(w))
        edit->setPlainText(value);
    else if (auto* line = qobject_cast<QLineEdit*>(w))
        line->setText(value);
}

void clear_fields(const FieldInputs& inputs)
{
    for (const auto& [id, w] : inputs)
        set_field_text(w, QString());
}

} // namespace verdolina::ui
