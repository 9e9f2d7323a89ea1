/*
 * Builds plain-text labels and turns a captured exception into the sentence shown to the user.
 */
#include "ui/pages/practice/common.h"

#include "api/errors.h"
#include "practice/act.h"
#include "ui/errors.h"

namespace verdolina::ui::practice_ui {

QLabel* _wrap(const QString& text, const QString& obj)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (!obj.isEmpty())
        label->setObjectName(obj);
    return label;
}

QString error_message(const std::exception_ptr& error)
{
    // The type behind an exception_ptr can be seen only by rethrowing it, so the pointer must not
    // be null. Other codes and types leave the block for the common text.
    try {
        std::rethrow_exception(error);
    } catch (const api::ApiError& e) {
        if (e.code() == "practice_unavailable")
            return practice::UNAVAILABLE_TEXT + QStringLiteral(". Повторите попытку позже.");
    } catch (...) {
    }
    return error_text(error);
}

} // namespace verdolina::ui::practice_ui
