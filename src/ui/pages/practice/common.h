#pragma once
// Small pieces that the practice panel and the add-act dialog share.
#include <QLabel>
#include <QString>
#include <exception>

namespace verdolina::ui::practice_ui {

// A word-wrapped, mouse-selectable label that never reads its text as
// markup (titles and grades come from the index and the database).
QLabel* _wrap(const QString& text = {}, const QString& obj = {});

// The user text of a failed practice request: the unavailable service gets
// its own sentence, everything else the common error text.
QString error_message(const std::exception_ptr& error);

} // namespace verdolina::ui::practice_ui
