/*
 * Narrows file-system events to supported documents and reports their paths. An event goes through
 * WatchHandler and the watch_ignored filter; FolderWatcher then calls back at once, while the
 * manager's Impl notes a pending entry in touch() and leaves the report to check(), which waits
 * for the file to settle. The loop thread runs check() at intervals, and a caller may also run it
 * directly. Notifier threads, the loop and the owner share the folder snapshot and the pending
 * entries under state_mu_, while lock_ serialises set_folders() and stop(). Where both are needed,
 * lock_ is taken before state_mu_.
 */
#include "scanner/watch.h"

#include "logs/log.h"
#include "platform/background_thread.h"
#include "platform/file_info.h"
#include "platform/file_io.h"
#include "scanner/fs.h"
#include "scanner/scanner.h"
#include "util/error.h"

#include <chrono>
#include <condition_variable>
#include <list>
#include <mutex>
#include <system_error>

namespace verdolina::scanner {

namespace fs = std::filesystem;

namespace {

logs::Logger logger()
{
    return logs::get_logger("watch");
}

// Runs on destructor paths, so nothing may escape. If stop() throws, the join is skipped as well.
void stop_notifier(platform::FsNotifier& n, std::chrono::milliseconds wait) noexcept
{
    try {
        n.stop();
        n.join(wait);
    } catch (...) {
    }
}

} // namespace

// Compares the paths by their text after making them absolute, so symbolic links are not resolved
// and the file need not exist any more. The root itself gives "." and is dropped by the dot-name
// test.
bool watch_ignored(const QString& root, const QString& path, const IgnoreRules* patterns)
{
    std::error_code ec;
    const fs::path r = fs::absolute(to_fs(root), ec).lexically_normal();
    const fs::path p = fs::absolute(to_fs(path), ec).lexically_normal();
    const fs::path relp = p.lexically_relative(r);
    if (relp.empty())
        return true; // no relation at all, such as another drive
    QString rel = from_fs(relp);
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (rel.startsWith(QLatin1String("..")))
        return true;
    const QStringList parts = rel.split(QLatin1Char('/'));
    const QString& name = parts.last();
    // Stops before the last part, so just the folders below the root are tested here:
    // "a/.git/x.pdf" is dropped because of ".git".
    for (qsizetype i = 0; i + 1 < parts.size(); ++i)
        if (parts[i].startsWith(QLatin1Char('.')) || parts[i] == kResultsDir)
            return true;
    if (FolderScanner::system_ignored(name) || name.startsWith(QLatin1Char('.')))
        return true;
    const QString suffix = file_suffix(name);
    if (!kSupportedExt.contains(suffix) && !kArchiveExt.contains(suffix))
        return true;
    if (!patterns || patterns->empty())
        return false;
    // Patterns see the path relative to the root with forward slashes, on Windows too.
    return patterns->matches(rel);
}

bool watch_ignored(const QString& root, const QString& path, const QStringList& patterns)
{
    // The rules are built anew on each call. Code that filters many events keeps one IgnoreRules
    // and calls the other overload, as FolderWatcher does.
    const IgnoreRules rules(patterns);
    return watch_ignored(root, path, &rules);
}

void WatchHandler::on_created(const platform::FsEvent& ev)
{
    if (!ev.is_directory)
        callback_(from_fs(ev.src_path));
}

void WatchHandler::on_modified(const platform::FsEvent& ev)
{
    if (!ev.is_directory)
        callback_(from_fs(ev.src_path));
}

// Reporting the destination catches a file written under a temporary name and then renamed:
// "a.tmp" moved to "a.pdf" arrives as "a.pdf". A destination outside the root is dropped later by
// watch_ignored.
void WatchHandler::on_moved(const platform::FsEvent& ev)
{
    if (!ev.is_directory)
        callback_(from_fs(ev.dest_path));
}

void WatchHandler::operator()(const platform::FsEvent& ev)
{
    switch (ev.kind) {
    case platform::FsEvent::Kind::Created:
        on_created(ev);
        break;
    case platform::FsEvent::Kind::Modified:
        on_modified(ev);
        break;
    case platform::FsEvent::Kind::Moved:
        on_moved(ev);
        break;
    }
}

FolderWatcher::FolderWatcher(QString folder, std::function<void(const QString&)> on_file, NotifierFactory make_notifier)
    : folder_(std::move(folder))
{
    // The handler captures the root, the rules and the callback by value, so it holds no reference
    // to this watcher. Later edits of the ignore file have no effect on it.
    auto rules = std::make_shared<const IgnoreRules>(FolderScanner().load_ignore(folder_));
    observer_ = make_notifier();
    observer_->schedule(to_fs(folder_), WatchHandler([root = folder_, rules, on_file](const QString& p) {
        if (!watch_ignored(root, p, rules.get()))
            on_file(p);
    }));
}

FolderWatcher::~FolderWatcher()
{
    stop();
}

void FolderWatcher::start()
{
    observer_->start();
}

void FolderWatcher::stop()
{
    // observer_ is kept after stopping, so the destructor stops it once more after an explicit
    // stop(); stop_notifier swallows whatever that throws.
    if (observer_)
        stop_notifier(*observer_, std::chrono::milliseconds(5000));
}

// Lives in a shared_ptr because the loop thread may outlast the bounded wait in stop(). The loop
// holds a strong reference, the notifier's handlers a weak one.
class FolderWatchManager::Impl : public std::enable_shared_from_this<Impl> {
public:
    // One per loop thread, so that a loop that outlived its stop's wait can
    // never be revived by the next start.
    struct StopFlag {
        std::mutex mu;
        std::condition_variable cv;
        bool set = false;

        void raise()
        {
            // Set under the mutex, so that a waiter cannot miss the change between testing the
            // flag and going to sleep.
            std::lock_guard l(mu);
            set = true;
            cv.notify_all();
        }
        bool is_set()
        {
            std::lock_guard l(mu);
            return set;
        }
        // True when raised before `seconds` have passed.
        bool wait_for(double seconds)
        {
            std::unique_lock l(mu);
            // The predicate absorbs spurious wake-ups and returns at once when the flag was raised
            // before the wait began.
            return cv.wait_for(l, std::chrono::duration<double>(seconds), [&] { return set; });
        }
    };

    using Key = std::pair<std::int64_t, QString>;
    struct Pending {
        // Clock reading at the latest event; the debounce counts from here.
        double last;
        // What the previous due pass of check() saw, empty until one has looked at the file.
        std::optional<FileState> prev;
        std::uint64_t id; // tells a refreshed entry from a new one under the same key
    };
    // Folders and patterns are replaced whole, never changed in place, so
    // that touch() may read them on the notifier's threads.
    struct Snapshot {
        std::map<std::int64_t, QString> folders;
        std::map<std::int64_t, std::shared_ptr<const IgnoreRules>> patterns;
    };

    Impl(OnFile on_file, Options opt)
        : on_file_(std::move(on_file))
        , opt_(std::move(opt))
    {
        if (!opt_.clock)
            opt_.clock = [] {
                using namespace std::chrono;
                return duration<double>(steady_clock::now().time_since_epoch()).count();
            };
        if (!opt_.make_notifier)
            opt_.make_notifier = platform::make_fs_notifier;
    }

    std::map<std::int64_t, QString> folders() const
    {
        std::lock_guard l(state_mu_);
        return snap_->folders;
    }

    void set_folders(const std::map<std::int64_t, QString>& folders)
    {
        std::map<std::int64_t, QString> norm;
        for (const auto& [id, folder] : folders) {
            if (folder.isEmpty())
                continue;
            fs::path p = to_fs(folder).lexically_normal();
            p.make_preferred();
            // Strips a trailing separator, so "/cases/7/" and "/cases/7" compare equal and do not
            // restart the notifier. A bare root such as "/" has no relative path and stays as it
            // is.
            if (!p.has_filename() && p.has_relative_path())
                p = p.parent_path();
            const QString s = from_fs(p);
            std::error_code ec;
            // With the error code, a folder that cannot be reached counts as missing instead of
            // throwing. It is picked up again by a later set_folders() call, not by itself.
            if (fs::is_directory(fs_long(s), ec))
                norm.emplace(id, s);
        }
        {
            std::lock_guard big(lock_);
            {
                std::lock_guard l(state_mu_);
                // An unchanged mapping still goes on when no observer is held, which retries after
                // an earlier call failed to create or start the notifier.
                if (norm == snap_->folders && (observer_ || norm.empty()))
                    return;
            }
            // Called without state_mu_: a handler inside touch() may be waiting for that mutex,
            // and the join would then sit out its full wait.
            stop_observer();
            auto next = std::make_shared<Snapshot>();
            next->folders = norm;
            // Ignore files are read before state_mu_ is taken, so disk access does not hold up
            // touch().
            for (const auto& [id, folder] : norm)
                next->patterns[id] = patterns_of(id, folder);
            {
                std::lock_guard l(state_mu_);
                // The new snapshot and the purge of dropped cases share one lock. Otherwise
                // touch() could add an entry for a dropped case after the purge. An id that stays
                // keeps its entries.
                snap_ = next;
                for (auto it = entries_.begin(); it != entries_.end();) {
                    if (norm.count(it->first.first)) {
                        ++it;
                    } else {
                        // The index goes first, because the key passed here lives in the list node
                        // erased next.
                        index_.erase(it->first);
                        it = entries_.erase(it);
                    }
                }
            }
            if (!norm.empty()) {
                auto n = opt_.make_notifier();
                // Impl owns the notifier, and the notifier holds the handlers; a strong pointer
                // here would close a cycle and keep Impl alive.
                std::weak_ptr<Impl> self = weak_from_this();
                for (const auto& [id, folder] : norm) {
                    // A folder that cannot be registered is logged and left out, and the remaining
                    // ones are still scheduled.
                    try {
                        n->schedule(to_fs(folder), WatchHandler([self, id = id](const QString& p) {
                            if (auto s = self.lock())
                                s->touch(id, p);
                        }));
                    } catch (const std::system_error& e) {
                        logger()->warn("watch failed: {}", exception_type_name(e));
                    }
                }
                n->set_error_handler([](const std::error_code&) { logger()->warn("watch failed: {}", "OSError"); });
                n->start();
                // Stored after start() has returned, so a throwing start leaves observer_ empty.
                observer_ = std::move(n);
            }
        }
        if (!norm.empty())
            ensure_thread();
    }

    void touch(std::int64_t case_id, const QString& path)
    {
        // The filter works on a snapshot taken under the lock but used outside it. The shared_ptr
        // keeps that snapshot alive if set_folders() replaces it meanwhile.
        std::shared_ptr<const Snapshot> s;
        {
            std::lock_guard l(state_mu_);
            s = snap_;
        }
        const auto f = s->folders.find(case_id);
        if (f == s->folders.end())
            return;
        const auto pit = s->patterns.find(case_id);
        if (watch_ignored(f->second, path, pit != s->patterns.end() ? pit->second.get() : nullptr))
            return;
        std::lock_guard l(state_mu_);
        if (!snap_->folders.count(case_id))
            return; // the case was dropped meanwhile
        const Key key { case_id, path };
        const double now = opt_.clock();
        const auto it = index_.find(key);
        if (it == index_.end()) {
            // A new entry has no earlier state, so it needs two due passes before it can be
            // reported.
            entries_.push_back({ key, Pending { now, std::nullopt, next_id_++ } });
            index_.emplace(key, std::prev(entries_.end()));
        } else {
            // A repeated event just moves the deadline; id, earlier state and place in the list
            // stay. With a debounce of 6, events at 0 and 4 make the file due at 10.
            it->second->second.last = now;
        }
    }

    // Works on a copy of the entries, so touch() is not blocked while files are examined and
    // callbacks run. With the defaults, a file last touched at 0 is first examined at 6, where its
    // state is stored, and reported at 7 if size and time are unchanged. A null flag means the
    // pass cannot be cut short.
    std::vector<std::pair<std::int64_t, QString>> check(StopFlag* flag)
    {
        // Read before the copy is made; an entry refreshed in between gives a negative age and is
        // skipped.
        const double now = opt_.clock();
        struct Seen {
            Key key;
            double last;
            std::optional<FileState> prev;
            std::uint64_t id;
        };
        std::vector<Seen> seen;
        {
            std::lock_guard l(state_mu_);
            for (const auto& [key, p] : entries_)
                seen.push_back({ key, p.last, p.prev, p.id });
        }
        std::vector<Key> ready;
        for (const auto& s : seen) {
            if (now - s.last < opt_.debounce)
                continue;
            const std::optional<FileState> st = stat_file(s.key.second);
            // A file that is gone or cannot be examined loses its entry; a later event starts a
            // new one.
            if (!st) {
                std::lock_guard l(state_mu_);
                erase(s.key);
                continue;
            }
            // Keeps the entry pending on the first look, after a change, while the file is empty
            // and while it cannot be read. The readability test comes last, so the file is opened
            // only once its state has held still.
            if (!s.prev || *st != *s.prev || st->first == 0 || !readable(s.key.second)) {
                std::lock_guard l(state_mu_);
                const auto it = index_.find(s.key);
                // The entry may have been removed and added again since the copy; the id keeps an
                // old observation out of the new entry.
                if (it != index_.end() && it->second->second.id == s.id)
                    it->second->second.prev = st;
                continue;
            }
            {
                std::lock_guard l(state_mu_);
                // Erased before the callback runs, so an event arriving during the callback opens
                // a fresh entry.
                erase(s.key);
            }
            ready.push_back(s.key);
        }
        std::vector<std::pair<std::int64_t, QString>> out;
        for (const auto& [case_id, path] : ready) {
            // The files still waiting in this pass are given up, like the pending entries that
            // stop() clears.
            if (flag && flag->is_set())
                break;
            if (opt_.is_known) {
                bool known = false;
                try {
                    // If the check throws, known stays false and the file is reported rather than
                    // lost.
                    known = opt_.is_known(case_id, path);
                } catch (...) {
                    logger()->warn("watch known-check failed");
                }
                if (known)
                    continue;
            }
            // Recorded before the callback, so the result also lists a file whose callback threw.
            out.emplace_back(case_id, path);
            try {
                on_file_(case_id, path);
            } catch (...) {
                logger()->warn("watch callback failed");
            }
        }
        return out;
    }

    // The flag is raised first, so the loop can wind down while the notifier is being stopped. The
    // thread is waited for last, after lock_ and state_mu_ are released.
    void stop()
    {
        std::shared_ptr<StopFlag> flag;
        {
            std::lock_guard l(thread_mu_);
            flag = thread_stop_;
        }
        if (flag)
            flag->raise();
        {
            std::lock_guard big(lock_);
            stop_observer();
            std::lock_guard l(state_mu_);
            auto next = std::make_shared<Snapshot>();
            // Emptying the folders makes touch() turn away late events, and makes the next
            // set_folders() with the old mapping count as a change. The patterns kept here have no
            // effect without a folder.
            next->patterns = snap_->patterns;
            snap_ = next;
            entries_.clear();
            index_.clear();
        }
        std::lock_guard l(thread_mu_);
        thread_.join_for(opt_.stop_wait);
        // Handle and flag are let go even if the wait ran out; the old loop keeps its own raised
        // flag and ends at its next test of it.
        thread_ = platform::BackgroundThread();
        thread_stop_.reset();
    }

private:
    std::shared_ptr<const IgnoreRules> patterns_of(std::int64_t id, const QString& folder)
    {
        try {
            return std::make_shared<const IgnoreRules>(FolderScanner().load_ignore(folder));
        } catch (const std::exception& e) {
            // Only this case loses its patterns; the others are watched.
            logger()->warn("watch patterns failed: case={} {}", id, exception_type_name(e));
            return std::make_shared<const IgnoreRules>();
        }
    }

    void stop_observer()
    {
        if (observer_)
            stop_notifier(*observer_, opt_.stop_wait);
        observer_.reset();
    }

    // The caller holds state_mu_. A missing key is normal, since stop() or set_folders() may have
    // removed it during a pass.
    void erase(const Key& key)
    {
        const auto it = index_.find(key);
        if (it == index_.end())
            return;
        entries_.erase(it->second);
        index_.erase(it);
    }

    void ensure_thread()
    {
        std::lock_guard l(thread_mu_);
        if (thread_.running())
            return;
        thread_ = platform::BackgroundThread();
        auto flag = std::make_shared<StopFlag>();
        thread_stop_ = flag;
        // The running loop keeps Impl alive, so the owner has to call stop(); releasing the
        // manager's pointer alone would not end the thread.
        thread_ = platform::BackgroundThread("folder-watch", [self = shared_from_this(), flag] { self->loop(*flag); });
    }

    void loop(StopFlag& flag)
    {
        for (;;) {
            // Waiting comes first, so the first pass runs one poll interval after the start.
            if (flag.wait_for(opt_.poll))
                return;
            // A loop that outlived its stop finishes its pass before a new one starts.
            std::lock_guard pass(pass_mu_);
            // Tested again because stop() may have been called while this loop waited for
            // pass_mu_.
            if (flag.is_set())
                return;
            try {
                check(&flag);
            } catch (...) {
                logger()->warn("watch loop error");
            }
        }
    }

    OnFile on_file_;
    Options opt_;

    std::recursive_mutex lock_; // set_folders and stop
    std::unique_ptr<platform::FsNotifier> observer_;

    mutable std::mutex state_mu_; // the snapshot pointer and the pending entries
    // Starts as an empty snapshot and is replaced only by new ones, so it can be read without a
    // null test.
    std::shared_ptr<const Snapshot> snap_ = std::make_shared<Snapshot>();
    std::list<std::pair<Key, Pending>> entries_; // insertion order
    // Points into entries_; list iterators stay valid while other nodes come and go. Both
    // containers change together under state_mu_.
    std::map<Key, std::list<std::pair<Key, Pending>>::iterator> index_;
    std::uint64_t next_id_ = 1;

    std::mutex thread_mu_;
    platform::BackgroundThread thread_;
    std::shared_ptr<StopFlag> thread_stop_;
    std::mutex pass_mu_;
};

FolderWatchManager::FolderWatchManager(OnFile on_file, Options options)
    : impl_(std::make_shared<Impl>(std::move(on_file), std::move(options)))
{
}

FolderWatchManager::~FolderWatchManager()
{
    impl_->stop();
}

std::map<std::int64_t, QString> FolderWatchManager::folders() const
{
    return impl_->folders();
}

void FolderWatchManager::set_folders(const std::map<std::int64_t, QString>& folders)
{
    impl_->set_folders(folders);
}

void FolderWatchManager::touch(std::int64_t case_id, const QString& path)
{
    impl_->touch(case_id, path);
}

std::vector<std::pair<std::int64_t, QString>> FolderWatchManager::check()
{
    return impl_->check(nullptr);
}

void FolderWatchManager::stop()
{
    impl_->stop();
}

// A system error becomes an empty result, which makes check() drop the entry.
std::optional<FileState> FolderWatchManager::stat_file(const QString& path)
{
    try {
        const platform::FileInfo info = platform::file_info(fs_long(path), true);
        return FileState { static_cast<std::int64_t>(info.size), info.mtime };
    } catch (const std::system_error&) {
        return std::nullopt;
    }
}

// Reads a byte as well as opening, since a file may open and still refuse to be read. The count
// read is not looked at; check() rules out empty files beforehand.
bool FolderWatchManager::readable(const QString& path)
{
    try {
        platform::InputFile in(fs_long(path));
        char b;
        in.read(&b, 1);
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

} // namespace verdolina::scanner
