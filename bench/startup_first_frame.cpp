// A start that ends when its first window has painted its first frame, for
// figures of the start that do not depend on the machine's load (the
// instructions counted under callgrind, the CPU time under perf stat).
// Linked into a copy of the program and of the bare window: the routine
// below runs as the application object is made, so neither's own start-up
// code changes. With STARTUP_END=shown the start ends as the first window
// is shown (laid out, about to be mapped), before the event loop: under
// callgrind the program is so slow that timers of the loop (the program's
// later pages) would run before the first frame.
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

class FirstFrameExit final : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        static const bool at_show = [] {
            const char* end = std::getenv("STARTUP_END");
            return end && std::strcmp(end, "shown") == 0;
        }();
        if (at_show) {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (event->type() == QEvent::Show && widget && widget->isWindow()) {
                std::fflush(nullptr);
                std::_Exit(0);
            }
            return QObject::eventFilter(watched, event);
        }
        if (event->type() == QEvent::Expose && !done_) {
            auto* window = qobject_cast<QWindow*>(watched);
            if (window && window->isExposed()) {
                done_ = true;
                // The expose is painted when its handler returns: the next
                // turn of the loop follows the first frame.
                QTimer::singleShot(0, [] {
                    std::fflush(nullptr);
                    std::_Exit(0);
                });
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool done_ = false;
};

void install_first_frame_exit()
{
    QCoreApplication::instance()->installEventFilter(new FirstFrameExit(QCoreApplication::instance()));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(install_first_frame_exit)
