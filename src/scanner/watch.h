#pragma once
// Watching case folders: the filter that decides which reported paths are
// documents worth hearing about, the handler between the file-system
// notifier and a per-path callback, a single-folder watcher without any
// waiting, and the manager that follows the folders of several cases and
// reports each new or changed document once its writing has ended.
//
// The core is free of widgets: the manager hands every reported file to the
// caller's `on_file` on its own "folder-watch" thread, and the caller passes
// it on to the GUI thread (a queued invocation).
#include "platform/fs_notifier.h"
#include "scanner/glob.h"

#include <QString>
#include <QStringList>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace verdolina::scanner {

// True when `path`, reported under the watched `root`, is not to be passed
// on: outside the root, below a dot folder or the results folder, a service
// or dot file, a type other than the supported documents and ZIP archives,
// or excluded by the case folder's patterns.
bool watch_ignored(const QString& root, const QString& path, const IgnoreRules* patterns = nullptr);
bool watch_ignored(const QString& root, const QString& path, const QStringList& patterns);

using NotifierFactory = std::function<std::unique_ptr<platform::FsNotifier>()>;

// One call of `callback` per file created, modified or moved (with the path
// after the move); folders and deletions are dropped.
class WatchHandler {
public:
    explicit WatchHandler(std::function<void(const QString&)> callback)
        : callback_(std::move(callback))
    {
    }

    void on_created(const platform::FsEvent& ev);
    void on_modified(const platform::FsEvent& ev);
    void on_moved(const platform::FsEvent& ev);
    // By the event's kind; the form the notifier calls.
    void operator()(const platform::FsEvent& ev);

private:
    std::function<void(const QString&)> callback_;
};

// Watches one folder and passes every interesting path at once, possibly
// several times for one file and while it is still being written. Built idle;
// not restarted after stop().
class FolderWatcher {
public:
    // Reads the folder's ignore patterns once; throws when the folder cannot
    // be registered.
    FolderWatcher(QString folder, std::function<void(const QString&)> on_file,
        NotifierFactory make_notifier = platform::make_fs_notifier);
    ~FolderWatcher();

    const QString& folder() const { return folder_; }
    void start();
    // Stops the notifier and waits for it at most 5 seconds.
    void stop();

private:
    QString folder_;
    std::unique_ptr<platform::FsNotifier> observer_;
};

// Size and modification time, as a stat reports them.
using FileState = std::pair<std::int64_t, double>;

struct WatchOptions {
    double debounce = 6.0; // quiet seconds after the last event of a file
    double poll = 1.0; // seconds between two passes of the thread
    // Drops files the case holds already.
    std::function<bool(std::int64_t case_id, const QString& path)> is_known;
    std::function<double()> clock; // monotonic seconds; steady_clock when empty
    NotifierFactory make_notifier; // platform::make_fs_notifier when empty
    // How long stop() and set_folders() wait for a notifier or the thread.
    std::chrono::milliseconds stop_wait { 5000 };
};

class FolderWatchManager {
public:
    using OnFile = std::function<void(std::int64_t case_id, const QString& path)>;
    using IsKnown = std::function<bool(std::int64_t case_id, const QString& path)>;
    using Clock = std::function<double()>;

    using Options = WatchOptions;

    explicit FolderWatchManager(OnFile on_file, Options options = {});
    ~FolderWatchManager();
    FolderWatchManager(const FolderWatchManager&) = delete;
    FolderWatchManager& operator=(const FolderWatchManager&) = delete;

    // A copy of the watched folder of each case, normalised.
    std::map<std::int64_t, QString> folders() const;
    // Watches exactly these cases (missing folders left out). The same
    // mapping again changes nothing; a different one restarts the notifier.
    // An ignore file that cannot be read costs only that case its patterns.
    void set_folders(const std::map<std::int64_t, QString>& folders);
    // One file-system event for `path` under the folder of `case_id`.
    void touch(std::int64_t case_id, const QString& path);
    // One pass: the files reported, in the order `on_file` received them.
    std::vector<std::pair<std::int64_t, QString>> check();
    void stop();

    static std::optional<FileState> stat_file(const QString& path);
    static bool readable(const QString& path);

private:
    class Impl;
    std::shared_ptr<Impl> impl_;
};

} // namespace verdolina::scanner
