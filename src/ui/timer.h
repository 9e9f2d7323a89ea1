#pragma once
// Single-shot timers behind an interface, so that screens which schedule
// something (the task box's return to its idle view) can be driven by a
// manual clock in tests instead of waiting in real time.
#include <QObject>
#include <functional>
#include <vector>

namespace verdolina::ui {

class Timer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Starting a running timer restarts it with the new interval.
    virtual void start(int ms) = 0;
    virtual void stop() = 0;
    virtual bool is_active() const = 0;
    virtual int interval() const = 0;

signals:
    void timeout();
};

// Makes a single-shot timer owned by `parent`.
using TimerFactory = std::function<Timer*(QObject* parent)>;

// The real one: a QTimer.
Timer* qt_timer(QObject* parent);

class ManualTimer;

// A clock that moves only when told; its timers fire inside advance(), in
// the order of their deadlines.
class ManualClock : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    TimerFactory factory();
    qint64 now() const { return now_; }
    void advance(qint64 ms);

private:
    friend class ManualTimer;
    qint64 now_ = 0;
    std::vector<ManualTimer*> timers_;
};

} // namespace verdolina::ui
