/*
 * Implements the timer interface twice: over a QTimer, and over a manual clock that lists its
 * timers and fires the due ones as it is advanced. A manual timer enters the list when made and
 * leaves it when destroyed.
 */
#include "ui/timer.h"

#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <limits>

namespace verdolina::ui {

namespace {

class QtTimer final : public Timer {
public:
    explicit QtTimer(QObject* parent)
        : Timer(parent)
    {
        timer_.setSingleShot(true);
        connect(&timer_, &QTimer::timeout, this, &Timer::timeout);
    }
    void start(int ms) override { timer_.start(ms); }
    void stop() override { timer_.stop(); }
    bool is_active() const override { return timer_.isActive(); }
    int interval() const override { return timer_.interval(); }

private:
    QTimer timer_;
};

} // namespace

Timer* qt_timer(QObject* parent)
{
    return new QtTimer(parent);
}

class ManualTimer final : public Timer {
public:
    ManualTimer(ManualClock* clock, QObject* parent)
        : Timer(parent)
        , clock_(clock)
    {
        clock_->timers_.push_back(this);
    }
    ~ManualTimer() override
    {
        if (clock_)
            std::erase(clock_->timers_, this);
    }
    void start(int ms) override
    {
        interval_ = ms;
        deadline_ = clock_ ? clock_->now_ + ms : 0;
        active_ = true;
    }
    void stop() override { active_ = false; }
    bool is_active() const override { return active_; }
    int interval() const override { return interval_; }

    qint64 deadline_ = 0;
    bool active_ = false;

private:
    QPointer<ManualClock> clock_;
    int interval_ = 0;
};

TimerFactory ManualClock::factory()
{
    return [this](QObject* parent) -> Timer* { return new ManualTimer(this, parent); };
}

void ManualClock::advance(qint64 ms)
{
    const qint64 end = now_ + ms;
    for (;;) {
        // The next due timer; a timeout may start, stop or delete timers.
        ManualTimer* next = nullptr;
        // The strict comparison lets timers with equal deadlines fire in the order they were made.
        for (ManualTimer* t : timers_)
            if (t->active_ && t->deadline_ <= end && (!next || t->deadline_ < next->deadline_))
                next = t;
        if (!next)
            break;
        // The clock stands at the deadline while the handler runs: with a 30 ms timer that its
        // handler restarts, advance(100) from 0 fires at 30, 60 and 90.
        now_ = std::max(now_, next->deadline_);
        // Cleared before the signal, or a restart by the handler would be undone. The handler may
        // delete the timer, so it is not touched afterwards.
        next->active_ = false;
        emit next->timeout();
    }
    now_ = end;
}

} // namespace verdolina::ui
