#pragma once
// Helpers of the tests of background work: waiting on the GUI thread for
// queued deliveries, and a gate that holds a job until the test opens it.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <condition_variable>
#include <mutex>

namespace verdolina::testing {

// Processes GUI events until `done` holds or `ms` milliseconds pass; the
// default is long enough for a loaded machine running many sanitizer tests.
template<class Pred> bool spin_until(Pred done, int ms = 15000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// Lets queued deliveries arrive: a few passes of the GUI event loop.
inline void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

class Gate {
public:
    void open()
    {
        std::lock_guard lock(m_);
        open_ = true;
        cv_.notify_all();
    }
    void close()
    {
        std::lock_guard lock(m_);
        open_ = false;
    }
    void wait()
    {
        std::unique_lock lock(m_);
        cv_.wait(lock, [&] { return open_; });
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool open_ = false;
};

} // namespace verdolina::testing
