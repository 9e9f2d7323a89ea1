#pragma once
// The file-system change notifier: one instance carries any number of
// recursive folder registrations, each with its own handler, and delivers
// file creations, modifications and moves on threads of its own. Deletions
// are not delivered.
//
// Linux: inotify, one watch per folder, added for folders created or moved in
// later (and the files already inside them reported as created); a queue
// overflow is answered by a rescan that re-adds the watches and reports every
// file changed since the last complete read as modified. Windows:
// ReadDirectoryChangesW over each registered tree; a lost buffer is answered
// the same way.
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <system_error>

namespace verdolina::platform {

struct FsEvent {
    enum class Kind { Created, Modified, Moved };
    Kind kind = Kind::Created;
    bool is_directory = false;
    std::filesystem::path src_path;
    std::filesystem::path dest_path; // moves only
};

using FsEventHandler = std::function<void(const FsEvent&)>;
using FsErrorHandler = std::function<void(const std::error_code&)>;

class FsNotifier {
public:
    virtual ~FsNotifier() = default;

    // Watches `folder` and everything below it. Throws
    // std::filesystem::filesystem_error when the folder cannot be watched:
    // missing, no access, or the system's limit of watches reached. An
    // exception that the handler throws is dropped.
    virtual void schedule(const std::filesystem::path& folder, FsEventHandler handler) = 0;
    // Receives later failures, such as a new subfolder past the watch limit.
    virtual void set_error_handler(FsErrorHandler handler) = 0;
    virtual void start() = 0;
    // Asks the threads to end and returns at once.
    virtual void stop() = 0;
    // True when every thread has ended within `timeout`. Threads that have
    // not ended never keep the process alive and never touch freed memory.
    virtual bool join(std::chrono::milliseconds timeout) = 0;
};

// Throws std::filesystem::filesystem_error when the system refuses a new
// notifier (for instance the per-user limit of inotify instances).
std::unique_ptr<FsNotifier> make_fs_notifier();

} // namespace verdolina::platform
