#include "ui/gc_guard.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <mutex>
#include <vector>

namespace verdolina::ui {

namespace {

// The hand-over from other threads to the GUI thread, shared by every guard
// of the process (there is one in the program; tests make several in turn).
struct ReleaseQueue {
    std::mutex mutex;
    int active_guards = 0;
    std::vector<std::unique_ptr<Releasable>> pending;
};

ReleaseQueue& release_queue()
{
    static ReleaseQueue q;
    return q;
}

std::vector<std::unique_ptr<Releasable>> take_pending()
{
    auto& q = release_queue();
    std::lock_guard lock(q.mutex);
    return std::exchange(q.pending, {});
}

} // namespace

bool on_gui_thread()
{
    auto* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void detail::defer_release(std::unique_ptr<Releasable> item)
{
    if (!on_gui_thread()) {
        auto& q = release_queue();
        std::lock_guard lock(q.mutex);
        if (q.active_guards > 0) {
            q.pending.push_back(std::move(item));
            return;
        }
    }
    item.reset();
}

GcGuard::GcGuard(QObject* parent, std::optional<int> interval_ms)
    : QObject(parent)
    , timer_(new QTimer(this))
{
    {
        auto& q = release_queue();
        std::lock_guard lock(q.mutex);
        ++q.active_guards;
    }
    connect(timer_, &QTimer::timeout, this, &GcGuard::check);
    timer_->start(interval_ms.value_or(0) != 0 ? *interval_ms : INTERVAL_MS);
}

GcGuard::~GcGuard()
{
    stop();
}

int GcGuard::interval_ms() const
{
    return timer_->interval();
}

int GcGuard::check()
{
    // Destroyed outside the lock: a destructor may hand over more.
    auto items = take_pending();
    const int n = static_cast<int>(items.size());
    items.clear();
    return n;
}

void GcGuard::stop()
{
    if (!active_)
        return;
    active_ = false;
    timer_->stop();
    {
        auto& q = release_queue();
        std::lock_guard lock(q.mutex);
        --q.active_guards;
    }
    check();
}

} // namespace verdolina::ui
