#pragma once
// A background thread that can be waited for with a time limit. One that has
// not ended when its owner gives up is detached, so it never keeps the
// process alive or blocks a shutdown; its body must therefore own (through
// shared pointers) everything it touches.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace verdolina::platform {

// Names the calling thread for debuggers and process listings. Linux keeps
// at most 15 characters.
void set_current_thread_name(const char* name) noexcept;

class BackgroundThread {
public:
    BackgroundThread() = default;
    BackgroundThread(std::string name, std::function<void()> body);
    ~BackgroundThread();
    BackgroundThread(BackgroundThread&& other) noexcept = default;
    BackgroundThread& operator=(BackgroundThread&& other) noexcept;
    BackgroundThread(const BackgroundThread&) = delete;
    BackgroundThread& operator=(const BackgroundThread&) = delete;

    // Started and not yet ended.
    bool running() const;
    // True when the body has ended (the thread is then joined) within `timeout`.
    bool join_for(std::chrono::milliseconds timeout);

private:
    struct Done {
        std::mutex mu;
        std::condition_variable cv;
        bool done = false;
    };
    void release() noexcept;

    std::shared_ptr<Done> done_;
    std::thread thread_;
};

} // namespace verdolina::platform
