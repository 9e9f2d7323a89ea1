#include "ui/async_bridge.h"

#include "logs/log.h"
#include "ui/errors.h"

#include <QDeadlineTimer>
#include <QThread>
#include <algorithm>
#include <deque>
#include <vector>

namespace verdolina::ui {

namespace detail {

// A fixed set of named threads over one queue. Shared with its threads, so a
// thread that outlives the bridge (a job still running at stop) stays valid.
class Executor : public std::enable_shared_from_this<Executor> {
public:
    Executor(QString name, int threads)
        : name_(std::move(name))
        , count_(threads)
    {
    }

    void start()
    {
        auto self = shared_from_this();
        for (int i = 0; i < count_; ++i) {
            QThread* t = QThread::create([self] { self->loop(); });
            t->setObjectName(name_);
            t->start();
            threads_.push_back(t);
        }
    }

    void post(std::unique_ptr<Work> work)
    {
        {
            std::lock_guard lock(mutex_);
            if (!stopped_) {
                queue_.push_back(std::move(work));
                cv_.notify_one();
                return;
            }
        }
        work.reset(); // after stop: never runs
    }

    // Drops what is queued (on the calling GUI thread) and waits for the
    // threads until `deadline`. Threads still busy then are left to end with
    // the process; their QThread objects are deliberately not destroyed.
    void stop(const QDeadlineTimer& deadline)
    {
        std::deque<std::unique_ptr<Work>> dropped;
        {
            std::lock_guard lock(mutex_);
            if (stopped_)
                return;
            stopped_ = true;
            dropped.swap(queue_);
            cv_.notify_all();
        }
        dropped.clear();
        for (QThread* t : threads_)
            if (t->wait(deadline))
                delete t;
        threads_.clear();
    }

    int size() const { return count_; }

private:
    void loop()
    {
        for (;;) {
            std::unique_ptr<Work> work;
            {
                std::unique_lock lock(mutex_);
                cv_.wait(lock, [&] { return stopped_ || !queue_.empty(); });
                if (stopped_)
                    return;
                work = std::move(queue_.front());
                queue_.pop_front();
            }
            work->run();
            // The job and its arguments may hold GUI objects.
            release_on_gui_thread(std::move(work));
        }
    }

    const QString name_;
    const int count_;
    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<std::unique_ptr<Work>> queue_;
    bool stopped_ = false;
    std::vector<QThread*> threads_;
};

namespace {

// A delivery queued on the bridge. Qt may destroy the posted functor on the
// posting thread after the GUI thread has run it, so the functor never
// destroys the outcome itself: the call destroys it on the GUI thread, and a
// functor dropped unrun hands it to the release guard.
struct Posted {
    std::unique_ptr<Releasable> holder;
    void (*call)(Releasable&);

    Posted(std::unique_ptr<Releasable> h, void (*c)(Releasable&))
        : holder(std::move(h))
        , call(c)
    {
    }
    Posted(Posted&&) = default;
    ~Posted()
    {
        if (holder)
            release_on_gui_thread(std::move(holder));
    }
    void operator()()
    {
        const auto h = std::move(holder);
        call(*h);
    }
};

} // namespace

void Deliverer::dispatch(std::unique_ptr<Releasable> holder, void (*call)(Releasable&))
{
    if (on_gui_thread()) {
        bool live;
        {
            std::lock_guard lock(mutex);
            live = bridge && !stopped;
        }
        if (live)
            call(*holder);
        return;
    }
    std::lock_guard lock(mutex);
    if (bridge && !stopped) {
        // Posted under the lock: the bridge cannot be destroyed meanwhile,
        // and an event still queued when it is gets deleted on its thread.
        QMetaObject::invokeMethod(bridge, Posted(std::move(holder), call), Qt::QueuedConnection);
        return;
    }
    release_on_gui_thread(std::move(holder));
}

void log_unhandled_failure(const std::exception_ptr& e)
{
    logs::get_logger("ui")->warn("background job failed: {}", exception_class_name(e).toStdString());
}

} // namespace detail

namespace {

int worker_count()
{
    return std::clamp(QThread::idealThreadCount(), 2, 8);
}

} // namespace

AsyncBridge::AsyncBridge(QObject* parent)
    : QObject(parent)
    , deliverer_(std::make_shared<detail::Deliverer>())
    , io_(std::make_shared<detail::Executor>(QStringLiteral("verdolina-async"), kIoThreads))
    , workers_(std::make_shared<detail::Executor>(QStringLiteral("verdolina-work"), worker_count()))
{
    deliverer_->bridge = this;
    io_->start();
    workers_->start();
}

AsyncBridge::~AsyncBridge()
{
    stop();
    std::lock_guard lock(deliverer_->mutex);
    deliverer_->bridge = nullptr;
}

void AsyncBridge::post(bool io, std::unique_ptr<detail::Work> work)
{
    (io ? io_ : workers_)->post(std::move(work));
}

void AsyncBridge::stop()
{
    if (stopped_)
        return;
    stopped_ = true;
    {
        std::lock_guard lock(deliverer_->mutex);
        deliverer_->stopped = true;
    }
    const QDeadlineTimer deadline(std::chrono::duration_cast<std::chrono::milliseconds>(kStopWait));
    io_->stop(deadline);
    workers_->stop(deadline);
}

int AsyncBridge::worker_threads() const
{
    return workers_->size();
}

} // namespace verdolina::ui
