/*
 * Runs a function on its own thread and reports its end through a small shared state of mutex,
 * condition variable and flag. The thread holds its own reference to that state, so it can still
 * set the flag after the owner has let go. Waiting, polling and letting go consult the flag under
 * the mutex before deciding whether to join.
 */
#include "platform/background_thread.h"

#ifdef _WIN32
#include <string>
#include <windows.h>
#else
#include <cstring>
#include <pthread.h>
#endif

namespace verdolina::platform {

void set_current_thread_name(const char* name) noexcept
{
#ifdef _WIN32
    // Windows 10 1607 and later only, and absent from MinGW's import
    // libraries: looked up at run time, a no-op where the system lacks it.
    using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
    static const auto set_description = reinterpret_cast<SetDescription>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetThreadDescription")));
    if (!set_description)
        return;
    std::wstring w;
    for (const char* p = name; *p; ++p)
        w.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*p)));
    set_description(GetCurrentThread(), w.c_str());
#else
    // Linux refuses a name longer than 15 characters plus the terminator, so it is cut here.
    // strncpy adds no terminator when it cuts, hence the explicit one.
    char buf[16];
    std::strncpy(buf, name, sizeof buf - 1);
    buf[sizeof buf - 1] = '\0';
    pthread_setname_np(pthread_self(), buf);
#endif
}

BackgroundThread::BackgroundThread(std::string name, std::function<void()> body)
    : done_(std::make_shared<Done>())
{
    thread_ = std::thread([done = done_, name = std::move(name), body = std::move(body)]() mutable {
        set_current_thread_name(name.c_str());
        try {
            body();
        } catch (...) {
            // A body that lets an exception out must not end the process.
        }
        // Destroys what the body captured before the end is announced, so those objects are gone
        // once join_for returns true.
        body = nullptr;
        std::lock_guard lock(done->mu);
        done->done = true;
        done->cv.notify_all();
    });
}

BackgroundThread::~BackgroundThread()
{
    release();
}

BackgroundThread& BackgroundThread::operator=(BackgroundThread&& other) noexcept
{
    // The old thread is let go first, since assigning over a joinable std::thread ends the
    // process.
    if (this != &other) {
        release();
        done_ = std::move(other.done_);
        thread_ = std::move(other.thread_);
    }
    return *this;
}

bool BackgroundThread::running() const
{
    // No state means default-constructed or moved from.
    if (!done_)
        return false;
    std::lock_guard lock(done_->mu);
    return !done_->done;
}

bool BackgroundThread::join_for(std::chrono::milliseconds timeout)
{
    if (!done_)
        return true;
    {
        std::unique_lock lock(done_->mu);
        // The flag is tested before waiting, so a zero timeout is a poll and an end that came
        // earlier is not missed.
        if (!done_->cv.wait_for(lock, timeout, [&] { return done_->done; }))
            return false;
    }
    if (thread_.joinable())
        thread_.join();
    return true;
}

void BackgroundThread::release() noexcept
{
    // done_ and thread_ are set and moved together, so a joinable thread implies a state to look
    // at.
    if (!thread_.joinable())
        return;
    bool ended;
    {
        std::lock_guard lock(done_->mu);
        ended = done_->done;
    }
    if (ended)
        thread_.join();
    else
        thread_.detach();
}

} // namespace verdolina::platform
