#pragma once
// The release guard. Objects of the GUI toolkit (widgets, dialogs, timers and
// the callbacks that hold them) may be destroyed only on the GUI thread. Work
// on other threads therefore never drops the last reference to such an
// object itself: it hands what it must let go of to release_on_gui_thread,
// and the active guard destroys it on its 1000 ms GUI-thread timer. `stop`,
// the last step of the exit, releases what is left and hands releases back
// to the thread where they fall due.
#include <QObject>
#include <memory>
#include <optional>
#include <utility>

class QTimer;

namespace verdolina::ui {

// Anything whose destruction must happen on the GUI thread.
struct Releasable {
    virtual ~Releasable() = default;
};

namespace detail {

template<class T> struct Held final : Releasable {
    explicit Held(T v)
        : value(std::move(v))
    {
    }
    T value;
};

void defer_release(std::unique_ptr<Releasable> item);

} // namespace detail

// Destroys `value` on the GUI thread: at once when called there, or when no
// guard is active; otherwise in the next tick of the active guard.
template<class T> void release_on_gui_thread(T value)
{
    detail::defer_release(std::make_unique<detail::Held<T>>(std::move(value)));
}

// True on the thread of the Qt application object (false without one).
bool on_gui_thread();

class GcGuard : public QObject {
    Q_OBJECT
public:
    static constexpr int INTERVAL_MS = 1000;

    // Starts the guard: from now on releases that fall due on other threads
    // wait for its tick. An interval of none or 0 means INTERVAL_MS.
    explicit GcGuard(QObject* parent = nullptr, std::optional<int> interval_ms = std::nullopt);
    ~GcGuard() override;

    // One tick: destroys every object handed over since the last one and
    // returns how many there were.
    int check();
    // Stops the timer, releases what is left and switches the guard off. A
    // second call changes nothing.
    void stop();

    bool active() const { return active_; }
    int interval_ms() const;

private:
    QTimer* timer_;
    bool active_ = true;
};

} // namespace verdolina::ui
