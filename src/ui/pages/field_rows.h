#pragma once
// The per-kind field rows of a document form: one input per field under
// the form's fixed rows, rebuilt when the kind changes; a value typed into
// a field survives in the next set's field of the same id.
#include "ui/motions.h"

#include <QString>
#include <utility>
#include <vector>

class QFormLayout;
class QWidget;

namespace verdolina::ui {

// Field id -> its input (a line editor or a plain-text editor), in field order.
using FieldInputs = std::vector<std::pair<QString, QWidget*>>;

// Removes every row of `form` from `base_rows` on and appends one row per
// field: "label *:" for a required field, "label:" otherwise. A multi-line
// field is a plain-text editor 64 pixels high in which Tab moves the focus.
// The trimmed values of the previous `inputs` are carried over by id.
void build_field_rows(
    QFormLayout* form, int base_rows, const std::vector<motions::MotionField>& fields, FieldInputs& inputs);
// The input's text with white space trimmed at both ends.
QString field_value(QWidget* input);
motions::FieldValues field_values(const FieldInputs& inputs);
// Puts `value` into the input as it is.
void set_field_text(QWidget* input, const QString& value);
void clear_fields(const FieldInputs& inputs);

} // namespace verdolina::ui
