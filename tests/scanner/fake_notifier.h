/*
 * Stands in for the platform's file watcher so that a test decides when events come. Code under
 * test gets factory() and makes notifiers from it; each records its folders, handlers and start or
 * stop in an Instance that the hub also holds. The test then calls created() or deliver(), which
 * finds the newest instance started and not stopped and calls its handlers for that folder on the
 * caller's thread. With no such instance the event is dropped.
 */
#pragma once
// A notifier driven by the test: it records each instance's registrations,
// refuses the folders it is told to, and delivers the events the test emits.
#include "platform/fs_notifier.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

namespace verdolina::testing {

struct FakeNotifierHub {
    struct Instance {
        std::vector<std::pair<std::filesystem::path, platform::FsEventHandler>> regs;
        bool started = false;
        bool stopped = false;
    };

    std::mutex mu;
    std::vector<std::shared_ptr<Instance>> made;
    std::set<std::filesystem::path> refuse;

    class Notifier : public platform::FsNotifier {
    public:
        Notifier(FakeNotifierHub& hub, std::shared_ptr<Instance> inst)
            : hub_(hub)
            , inst_(std::move(inst))
        {
        }
        void schedule(const std::filesystem::path& folder, platform::FsEventHandler handler) override
        {
            std::lock_guard l(hub_.mu);
            // ENOSPC is what Linux reports when inotify has no watches left; the refused folder is
            // not recorded.
            if (hub_.refuse.count(folder))
                throw std::filesystem::filesystem_error(
                    "watch", folder, std::error_code(ENOSPC, std::generic_category()));
            inst_->regs.emplace_back(folder, std::move(handler));
        }
        void set_error_handler(platform::FsErrorHandler) override { }
        void start() override { inst_->started = true; }
        void stop() override { inst_->stopped = true; }
        bool join(std::chrono::milliseconds) override { return true; }

    private:
        FakeNotifierHub& hub_;
        std::shared_ptr<Instance> inst_;
    };

    // The function holds a bare pointer to the hub, and each notifier it makes a reference, so the
    // hub must outlive them.
    std::function<std::unique_ptr<platform::FsNotifier>()> factory()
    {
        return [this] {
            std::lock_guard l(mu);
            made.push_back(std::make_shared<Instance>());
            return std::make_unique<Notifier>(*this, made.back());
        };
    }

    std::size_t count()
    {
        std::lock_guard l(mu);
        return made.size();
    }

    // The running instance, if any.
    std::shared_ptr<Instance> live()
    {
        std::lock_guard l(mu);
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            if ((*it)->started && !(*it)->stopped)
                return *it;
        return nullptr;
    }

    // Delivers one event to every registration of `folder` on the running instance.
    void deliver(const std::filesystem::path& folder, const platform::FsEvent& ev)
    {
        // live() has released the lock on return, so a handler may call count() or make another
        // notifier without a deadlock; the shared pointer keeps the instance alive meanwhile.
        auto inst = live();
        if (!inst)
            return;
        for (auto& [f, handler] : inst->regs)
            if (f == folder)
                handler(ev);
    }

    void created(const std::filesystem::path& folder, const std::filesystem::path& file, bool dir = false)
    {
        platform::FsEvent ev;
        ev.kind = platform::FsEvent::Kind::Created;
        ev.is_directory = dir;
        ev.src_path = file;
        deliver(folder, ev);
    }
};

} // namespace verdolina::testing
