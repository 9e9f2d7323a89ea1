/*
 * Runs Qt's event dispatch inside a catch-all: an escaping exception goes to unhandled_exception,
 * and the event is reported as not handled.
 */
#include "ui/application.h"

#include "ui/errors.h"
#include "ui/widgets.h"

namespace verdolina::ui {

Application::Application(int& argc, char** argv)
    : QApplication(argc, argv)
{
    guard_wheel(*this);
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        unhandled_exception(std::current_exception());
        return false;
    }
}

} // namespace verdolina::ui
