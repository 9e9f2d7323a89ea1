#pragma once
// The Qt application of the program. Its event dispatch is the one place
// where an exception escaping a handler (a button or menu action, a slot, a
// timer) is caught and handed to the unhandled-exception hook, so the event
// loop goes on with the next event.
#include <QApplication>

namespace verdolina::ui {

class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace verdolina::ui
