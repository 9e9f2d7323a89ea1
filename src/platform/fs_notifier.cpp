/*
 * Turns the kernel's raw change records into FsEvent calls on the handlers of the folders they
 * concern. schedule() stores a root and its handler in the shared Common state, a background
 * thread reads records and builds full paths, and deliver() picks the handlers whose root covers
 * the path. Linux uses one thread and a map from watch descriptor to folder; Windows uses one
 * thread and one directory handle per registered folder. The threads hold the shared state by
 * shared_ptr, so it stays valid when the notifier object goes first. After stop() the same
 * notifier cannot be started again.
 */
#include "platform/fs_notifier.h"

#include "platform/background_thread.h"
#include "platform/file_info.h"
#include "platform/long_path.h"

#include <atomic>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace verdolina::platform {

namespace fs = std::filesystem;

namespace {

// Seconds since the epoch as a double, so that the rescans can compare it directly with file
// times.
double wall_now()
{
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

#ifdef _WIN32
// libstdc++ knows neither "\\server\share" nor "\\?\" as a root: its
// lexically_normal() makes "\server\share\..." of a network folder. The
// file API's own full-path conversion keeps both forms.
fs::path normal_root(const fs::path& folder)
{
    std::wstring p = short_path(long_path(folder)).native();
    // Stops at three characters so that a drive root keeps its backslash: "C:\data\" becomes
    // "C:\data", but "C:\" stays.
    while (p.size() > 3 && p.back() == L'\\')
        p.pop_back();
    return p;
}
#else
fs::path normal_root(const fs::path& folder)
{
    fs::path p = folder.lexically_normal();
    // A trailing slash leaves an empty file name: "/a/b/" becomes "/a/b". The root "/" has no
    // relative part and stays as it is.
    if (!p.has_filename() && p.has_relative_path())
        p = p.parent_path();
    return p;
}
#endif

// `p` is `root` or lies below it, comparing whole components.
bool is_under(const fs::path& p, const fs::path& root)
{
    const auto& ps = p.native();
    const auto& rs = root.native();
    // A path shorter than the root already fails here, so the index ps[rs.size()] further down
    // stays in range.
    if (ps.compare(0, rs.size(), rs) != 0)
        return false;
    if (ps.size() == rs.size())
        return true;
    if (!rs.empty() && fs::path::preferred_separator == rs.back())
        return true;
    // The character after the prefix decides: with root "/data/a", "/data/a/x" has a separator
    // there and matches, while "/data/ab" has "b" and does not.
    return ps[rs.size()] == fs::path::preferred_separator || ps[rs.size()] == '/';
}

struct Registration {
    fs::path root;
    FsEventHandler handler;
};

// State shared between a notifier and its threads, which may outlive it.
struct Common {
    // Guards regs and on_error, and on Linux dirs as well. It is not recursive, so deliver(),
    // report() and add_tree() must be called without holding it.
    std::mutex mu;
    std::vector<Registration> regs;
    FsErrorHandler on_error;
    std::atomic<bool> stopping { false };

    void deliver(const FsEvent& ev)
    {
        // Handlers are copied under the lock and called after it is released, so a handler may
        // itself call schedule() without deadlock. A move reaches a registration when either end
        // lies below its root, and overlapping registrations each get the event.
        std::vector<FsEventHandler> targets;
        {
            std::lock_guard lock(mu);
            for (const auto& r : regs)
                if (is_under(ev.src_path, r.root) || (!ev.dest_path.empty() && is_under(ev.dest_path, r.root)))
                    targets.push_back(r.handler);
        }
        for (auto& h : targets) {
            try {
                h(ev);
            } catch (...) {
                // The handler's failure is its own; the notifier goes on.
            }
        }
    }

    void report(const std::error_code& ec)
    {
        FsErrorHandler h;
        {
            std::lock_guard lock(mu);
            h = on_error;
        }
        if (h) {
            try {
                h(ec);
            } catch (...) {
            }
        }
    }
};

FsEvent event(FsEvent::Kind kind, const fs::path& src, bool is_dir, const fs::path& dest = {})
{
    FsEvent ev;
    ev.kind = kind;
    ev.is_directory = is_dir;
    ev.src_path = src;
    ev.dest_path = dest;
    return ev;
}

#ifndef _WIN32

// IN_DELETE is absent because deletions are not delivered. IN_ONLYDIR makes the call fail if a
// listed folder has meanwhile been replaced by something else, and IN_EXCL_UNLINK ends events for
// files that are unlinked but still open.
constexpr std::uint32_t kMask = IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_MOVED_FROM | IN_MOVED_TO
    | IN_DELETE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW | IN_EXCL_UNLINK;

struct Inotify : Common {
    int fd = -1;
    // An eventfd that run_inotify polls beside fd; stop() writes to it to end a poll that has no
    // timeout.
    int wake = -1;
    // Watch descriptor to folder path. An inotify record carries only the descriptor and a bare
    // name, so every reported path is built from this map, and it must follow renames.
    std::unordered_map<int, fs::path> dirs; // under mu

    ~Inotify()
    {
        if (fd >= 0)
            ::close(fd);
        if (wake >= 0)
            ::close(wake);
    }

    // Adds a watch for `top` and every folder below it. Returns the error of
    // `top` itself, or of any folder when the watch limit is reached; other
    // folders that cannot be watched (vanished, unreadable) are passed over.
    // New watch descriptors go to `added`, the tree's content to the lists.
    std::error_code add_tree(const fs::path& top, std::vector<int>* added, std::vector<fs::path>* found_dirs,
        std::vector<std::pair<fs::path, FileInfo>>* found_files)
    {
        std::vector<fs::path> stack { top };
        bool first = true;
        while (!stack.empty()) {
            const fs::path dir = std::move(stack.back());
            stack.pop_back();
            // The registered folder itself may be a link to a folder; below
            // it links are never followed.
            const int wd = inotify_add_watch(fd, dir.c_str(), first ? kMask & ~IN_DONT_FOLLOW : kMask);
            if (wd < 0) {
                const int err = errno;
                // ENOSPC is how inotify reports the watch limit. Watches added up to then stay in
                // place, and undoing them is left to the caller, as schedule() does.
                if (first || err == ENOSPC)
                    return std::error_code(err, std::generic_category());
                continue;
            }
            first = false;
            {
                std::lock_guard lock(mu);
                // inotify returns the existing descriptor for a folder that is already watched.
                // The path is then refreshed but the descriptor is not put in `added`, so a
                // rollback in schedule() leaves the watches of other registrations alone.
                auto [it, fresh] = dirs.insert_or_assign(wd, dir);
                (void)it;
                if (fresh && added)
                    added->push_back(wd);
            }
            std::vector<DirEntry> entries;
            try {
                // Listed only after the watch is in place: a file created in between shows up in
                // the listing, as an event, or both. The other order could miss it.
                entries = list_directory(dir);
            } catch (const fs::filesystem_error&) {
                continue;
            }
            for (auto& e : entries) {
                if (e.info.type == FileType::Directory) {
                    if (found_dirs)
                        found_dirs->push_back(e.path);
                    stack.push_back(e.path);
                } else if (e.info.type == FileType::Regular && found_files) {
                    found_files->emplace_back(e.path, e.info);
                }
            }
        }
        return {};
    }

    void remove_tree(const fs::path& top)
    {
        std::lock_guard lock(mu);
        for (auto it = dirs.begin(); it != dirs.end();) {
            if (is_under(it->second, top)) {
                // The kernel answers with an IN_IGNORED record for the descriptor; the map entry
                // is gone by then, and the event loop drops records of unknown descriptors.
                inotify_rm_watch(fd, it->first);
                it = dirs.erase(it);
            } else {
                ++it;
            }
        }
    }

    void rename_tree(const fs::path& from, const fs::path& to)
    {
        // Watches belong to the folder itself, not to its name, so the descriptors stay valid and
        // only the stored paths change. Moving /w/a to /w/b turns /w/a/x into /w/b plus "/x".
        std::lock_guard lock(mu);
        const auto& fs_ = from.native();
        for (auto& [wd, path] : dirs)
            if (is_under(path, from))
                path = fs::path(to.native() + path.native().substr(fs_.size()));
    }

    // A folder that appeared at once: watch it, then report it and its content.
    void new_tree(const fs::path& top)
    {
        std::vector<fs::path> found_dirs;
        std::vector<std::pair<fs::path, FileInfo>> found_files;
        const std::error_code ec = add_tree(top, nullptr, &found_dirs, &found_files);
        // Other errors, such as the folder having vanished again, are not reported. Whatever was
        // found before the limit was hit is still delivered below.
        if (ec.value() == ENOSPC)
            report(ec);
        deliver(event(FsEvent::Kind::Created, top, true));
        for (const auto& d : found_dirs)
            deliver(event(FsEvent::Kind::Created, d, true));
        for (const auto& [f, info] : found_files)
            deliver(event(FsEvent::Kind::Created, f, false));
    }

    // Events were lost: watch every folder again and report every file whose
    // status changed since `since` (ctime moves with writes and renames).
    void rescan(double since)
    {
        std::vector<fs::path> roots;
        {
            // The roots are copied because add_tree() and deliver() take the same mutex.
            std::lock_guard lock(mu);
            for (const auto& r : regs)
                roots.push_back(r.root);
        }
        for (const auto& root : roots) {
            std::vector<std::pair<fs::path, FileInfo>> files;
            const std::error_code ec = add_tree(root, nullptr, nullptr, &files);
            if (ec.value() == ENOSPC)
                report(ec);
            for (const auto& [f, info] : files) {
                struct stat st;
                if (::lstat(f.c_str(), &st) != 0)
                    continue;
                const double ctime = static_cast<double>(st.st_ctim.tv_sec) + st.st_ctim.tv_nsec / 1e9;
                // A file moved in keeps its old mtime but gets a new ctime, so testing mtime alone
                // would miss it.
                if (ctime >= since || info.mtime >= since)
                    deliver(event(FsEvent::Kind::Modified, f, false));
            }
        }
    }
};

// The first half of a rename, kept until the IN_MOVED_TO record with the same cookie arrives.
struct MoveFrom {
    std::uint32_t cookie;
    fs::path path;
    bool is_dir;
};

void run_inotify(const std::shared_ptr<Inotify>& s)
{
    // Aligned because the records are read in place through inotify_event pointers.
    alignas(inotify_event) char buf[64 * 1024];
    std::optional<MoveFrom> from;
    // The last moment the kernel's queue was seen empty: events lost to an
    // overflow happened after it.
    double last_quiet = wall_now();

    // A move out of the watched trees has no partner: its folder's watches go.
    auto flush_from = [&] {
        if (from && from->is_dir)
            s->remove_tree(from->path);
        from.reset();
    };

    auto handle = [&](const inotify_event* ev, double since) {
        if (ev->mask & IN_Q_OVERFLOW) {
            // The partner of a waiting move may be among the lost records, so it is given up
            // first; if the folder is still inside a root, the rescan watches it again. The
            // overflow record belongs to no folder, so it has to be handled before the descriptor
            // lookup.
            flush_from();
            s->rescan(since);
            return;
        }
        fs::path dir;
        {
            std::lock_guard lock(s->mu);
            // Records queued before a watch was removed can still arrive and are dropped here.
            auto it = s->dirs.find(ev->wd);
            if (it == s->dirs.end())
                return;
            // The kernel has dropped the watch, for instance because the folder was deleted.
            if (ev->mask & IN_IGNORED) {
                s->dirs.erase(it);
                return;
            }
            // Copied so that the lock is released before deliver() and the tree functions take it
            // again.
            dir = it->second;
        }
        // Records about the watched folder itself, such as IN_DELETE_SELF, carry no name.
        if (ev->len == 0 || ev->name[0] == '\0')
            return;
        const fs::path full = dir / ev->name;
        const bool is_dir = (ev->mask & IN_ISDIR) != 0;
        if (ev->mask & IN_MOVED_FROM) {
            flush_from();
            from = MoveFrom { ev->cookie, full, is_dir };
            return;
        }
        if (ev->mask & IN_MOVED_TO) {
            if (from && from->cookie == ev->cookie) {
                const fs::path src = from->path;
                from.reset();
                // The stored paths change before the handlers run, so later records from inside
                // the folder already give the new path.
                if (is_dir)
                    s->rename_tree(src, full);
                s->deliver(event(FsEvent::Kind::Moved, src, is_dir, full));
                return;
            }
            // No matching first half: the item came from outside the watched folders, or its first
            // half was already flushed. It counts as created, and for a folder new_tree() sets up
            // the watches.
            flush_from();
            if (is_dir)
                s->new_tree(full);
            else
                s->deliver(event(FsEvent::Kind::Created, full, false));
            return;
        }
        flush_from();
        if (ev->mask & IN_CREATE) {
            if (is_dir)
                s->new_tree(full);
            else
                s->deliver(event(FsEvent::Kind::Created, full, false));
        } else if ((ev->mask & (IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB)) && !is_dir) {
            // One save can give several Modified events, since the write and the close each send a
            // record. Changes to a folder's own attributes are not reported.
            s->deliver(event(FsEvent::Kind::Modified, full, false));
        }
    };

    while (!s->stopping.load()) {
        pollfd p[2] = { { s->fd, POLLIN, 0 }, { s->wake, POLLIN, 0 } };
        // The second half of a move normally follows at once; wait briefly for it.
        const int r = ::poll(p, 2, from ? 20 : -1);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        // Tested before the queue is read, so a stop request wins over records still waiting.
        if (p[1].revents)
            break;
        // Only the 20 ms wait can time out, so a move is pending here and its second half did not
        // come.
        if (r == 0) {
            flush_from();
            continue;
        }
        const ssize_t n = ::read(s->fd, buf, sizeof buf);
        if (n <= 0) {
            if (n < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            break;
        }
        for (ssize_t off = 0; off < n;) {
            const auto* ev = reinterpret_cast<const inotify_event*>(buf + off);
            // The extra second allows for coarse file times. With last_quiet at 100.4, a change at
            // 100.5 on a file system that stores whole seconds is stamped 100; the limit 99.4
            // finds it, 100.4 would not.
            handle(ev, last_quiet - 1.0);
            // Records vary in length: ev->len counts the name together with its padding zeros.
            off += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
        }
        // The clock is read before the queue is checked, so last_quiet is never later than the
        // moment the queue was seen empty.
        const double now = wall_now();
        int pending = 0;
        if (::ioctl(s->fd, FIONREAD, &pending) == 0 && pending == 0)
            last_quiet = now;
    }
}

class InotifyNotifier final : public FsNotifier {
public:
    InotifyNotifier()
        : s_(std::make_shared<Inotify>())
    {
        s_->fd = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        if (s_->fd < 0)
            throw_last_error("inotify_init1", {});
        s_->wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        // If this throws, the member s_ is already built, and its destructor closes the inotify
        // descriptor.
        if (s_->wake < 0)
            throw_last_error("eventfd", {});
    }

    ~InotifyNotifier() override { stop(); }

    void schedule(const fs::path& folder, FsEventHandler handler) override
    {
        const fs::path root = normal_root(folder);
        std::vector<int> added;
        // The descriptor exists since the constructor, so changes made between schedule() and
        // start() wait in the kernel's queue until the thread runs.
        const std::error_code ec = s_->add_tree(root, &added, nullptr, nullptr);
        if (ec) {
            std::lock_guard lock(s_->mu);
            // Only watches new to this call are undone; the failed folder leaves no registration
            // behind.
            for (int wd : added) {
                inotify_rm_watch(s_->fd, wd);
                s_->dirs.erase(wd);
            }
            throw fs::filesystem_error("inotify_add_watch", folder, ec);
        }
        std::lock_guard lock(s_->mu);
        s_->regs.push_back({ root, std::move(handler) });
    }

    void set_error_handler(FsErrorHandler handler) override
    {
        std::lock_guard lock(s_->mu);
        s_->on_error = std::move(handler);
    }

    void start() override
    {
        if (thread_.running())
            return;
        // The lambda holds its own reference to the state, which keeps both descriptors open until
        // the thread ends.
        thread_ = BackgroundThread("fs-notify", [s = s_] { run_inotify(s); });
    }

    void stop() override
    {
        s_->stopping = true;
        // An eventfd takes exactly eight bytes per write.
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t r = ::write(s_->wake, &one, sizeof one);
    }

    // Does not ask the thread to end; without an earlier stop() it waits out the timeout.
    bool join(std::chrono::milliseconds timeout) override { return thread_.join_for(timeout); }

private:
    std::shared_ptr<Inotify> s_;
    BackgroundThread thread_;
};

#else // _WIN32

// Files and folders below `top` (not following links), for reporting the
// content of a folder that appeared at once.
void walk_tree(const fs::path& top, std::vector<fs::path>& dirs, std::vector<std::pair<fs::path, FileInfo>>& files)
{
    // A folder just moved in can refuse to be listed for a moment (sharing
    // violation while the move or a scanner still holds it); skipping it
    // would lose its files for good. The waits are few, shared by the walk.
    int waits_left = 20;
    std::vector<fs::path> stack { top };
    while (!stack.empty()) {
        const fs::path dir = std::move(stack.back());
        stack.pop_back();
        std::vector<DirEntry> entries;
        for (;;) {
            try {
                entries = list_directory(long_path(dir));
                break;
            } catch (const fs::filesystem_error& e) {
                // Only sharing failures use up a wait: 20 of 50 ms give about a second for the
                // whole walk. After that a locked folder is passed over with nothing listed.
                if (!error_means_locked(e.code()) || waits_left-- <= 0)
                    break;
                Sleep(50);
            }
        }
        // Reported in the form the folder was registered in, not the long one.
        for (auto& e : entries) {
            if (e.info.type == FileType::Directory) {
                dirs.push_back(dir / e.name);
                stack.push_back(dir / e.name);
            } else if (e.info.type == FileType::Regular) {
                files.emplace_back(dir / e.name, e.info);
            }
        }
    }
}

// One registered folder and the thread that reads it. run_win closes the directory handle after
// its loop; a watch that was not launched is closed by ~WinNotifier.
struct WinWatch {
    fs::path root;
    HANDLE dir = INVALID_HANDLE_VALUE;
    // Set once the first read is issued: the system records changes of the
    // folder only from then on.
    std::promise<void> armed;
};

struct WinShared : Common {
    HANDLE stop_event = nullptr;
    ~WinShared()
    {
        if (stop_event)
            CloseHandle(stop_event);
    }

    void rescan(const fs::path& root, double since)
    {
        // No watch has to be set up again, as the one directory handle covers the whole tree.
        std::vector<fs::path> dirs;
        std::vector<std::pair<fs::path, FileInfo>> files;
        walk_tree(root, dirs, files);
        for (const auto& [f, info] : files)
            if (info.mtime >= since)
                deliver(event(FsEvent::Kind::Modified, f, false));
    }

    void new_tree(const fs::path& top)
    {
        std::vector<fs::path> dirs;
        std::vector<std::pair<fs::path, FileInfo>> files;
        // A folder moved in gives one record for itself and none for its content, so the content
        // is collected here. The folder is reported before what it holds.
        walk_tree(top, dirs, files);
        deliver(event(FsEvent::Kind::Created, top, true));
        for (const auto& d : dirs)
            deliver(event(FsEvent::Kind::Created, d, true));
        for (const auto& [f, info] : files)
            deliver(event(FsEvent::Kind::Created, f, false));
    }
};

// The change records do not say whether a name is a folder, so the disk is asked. A path that has
// vanished again counts as a file.
bool is_dir_now(const fs::path& p)
{
    const DWORD a = GetFileAttributesW(long_path(p).c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

void run_win(const std::shared_ptr<WinShared>& s, std::shared_ptr<WinWatch> w)
{
    OVERLAPPED ov {};
    ov.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!ov.hEvent) {
        s->report(std::error_code(static_cast<int>(GetLastError()), std::system_category()));
        // Set on failure too, so that launch() does not sit out its whole wait.
        w->armed.set_value();
        return;
    }
    bool first = true;
    // The call needs a DWORD-aligned buffer, hence the element type; 16 * 1024 elements make 64
    // KB, the most it accepts for a network folder.
    std::vector<DWORD> buf(16 * 1024);
    double last_read = wall_now();
    // Declared outside the loop because the two halves of a rename may arrive in different reads.
    std::optional<fs::path> old_name;
    const DWORD filter = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME | FILE_NOTIFY_CHANGE_SIZE
        | FILE_NOTIFY_CHANGE_LAST_WRITE;
    while (!s->stopping.load()) {
        ResetEvent(ov.hEvent);
        const BOOL issued = ReadDirectoryChangesW(
            w->dir, buf.data(), static_cast<DWORD>(buf.size() * sizeof(DWORD)), TRUE, filter, nullptr, &ov, nullptr);
        // Saved at once, before set_value() or another call can change the thread's last error.
        const DWORD issue_error = GetLastError();
        // A promise can be set only once; a second set_value() would throw.
        if (first) {
            first = false;
            w->armed.set_value();
        }
        if (!issued) {
            s->report(std::error_code(static_cast<int>(issue_error), std::system_category()));
            break;
        }
        HANDLE hs[2] = { ov.hEvent, s->stop_event };
        const DWORD wr = WaitForMultipleObjects(2, hs, FALSE, INFINITE);
        DWORD n = 0;
        if (wr != WAIT_OBJECT_0) {
            // The system may write to buf and ov until the read has really ended, so the cancelled
            // read is waited for before these locals go away.
            CancelIoEx(w->dir, &ov);
            GetOverlappedResult(w->dir, &ov, &n, TRUE);
            break;
        }
        // Taken before the handlers run, so changes made while they work count as later and a
        // following rescan includes them.
        const double now = wall_now();
        if (!GetOverlappedResult(w->dir, &ov, &n, FALSE)) {
            if (GetLastError() != ERROR_NOTIFY_ENUM_DIR) {
                s->report(std::error_code(static_cast<int>(GetLastError()), std::system_category()));
                break;
            }
            n = 0;
        }
        if (n == 0) {
            // The system's buffer overflowed and the changes are lost.
            s->rescan(w->root, last_read - 1.0);
            last_read = now;
            continue;
        }
        const char* base = reinterpret_cast<const char*>(buf.data());
        for (DWORD off = 0;;) {
            const auto* fni = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(base + off);
            // FileName has no terminating zero and its length is in bytes: 10 bytes are 5
            // characters. The name is relative to the root.
            const fs::path full = w->root / std::wstring(fni->FileName, fni->FileNameLength / sizeof(WCHAR));
            switch (fni->Action) {
            case FILE_ACTION_ADDED:
                if (is_dir_now(full))
                    s->new_tree(full);
                else
                    s->deliver(event(FsEvent::Kind::Created, full, false));
                break;
            case FILE_ACTION_MODIFIED:
                s->deliver(event(FsEvent::Kind::Modified, full, is_dir_now(full)));
                break;
            case FILE_ACTION_RENAMED_OLD_NAME:
                old_name = full;
                break;
            case FILE_ACTION_RENAMED_NEW_NAME:
                if (old_name)
                    s->deliver(event(FsEvent::Kind::Moved, *old_name, is_dir_now(full), full));
                else if (is_dir_now(full))
                    s->new_tree(full); // moved in from outside the tree, with its content
                else
                    s->deliver(event(FsEvent::Kind::Created, full, false));
                old_name.reset();
                break;
            default:
                break;
            }
            // An offset of zero marks the last record of the buffer.
            if (fni->NextEntryOffset == 0)
                break;
            off += fni->NextEntryOffset;
        }
        last_read = now;
    }
    CloseHandle(ov.hEvent);
    CloseHandle(w->dir);
}

class WinNotifier final : public FsNotifier {
public:
    WinNotifier()
        : s_(std::make_shared<WinShared>())
    {
        // Manual reset: one SetEvent() wakes every folder's thread and the event stays set.
        s_->stop_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        if (!s_->stop_event)
            throw_last_error("CreateEvent", {});
    }

    ~WinNotifier() override
    {
        stop();
        for (auto& w : pending_)
            CloseHandle(w->dir);
    }

    void schedule(const fs::path& folder, FsEventHandler handler) override
    {
        auto w = std::make_shared<WinWatch>();
        w->root = normal_root(folder);
        // Opening a folder needs FILE_FLAG_BACKUP_SEMANTICS, and FILE_FLAG_OVERLAPPED lets run_win
        // wait for a change and the stop event together. Sharing delete access lets other programs
        // rename or delete the folder's entries.
        w->dir = CreateFileW(long_path(folder).c_str(), FILE_LIST_DIRECTORY,
            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
            FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
        if (w->dir == INVALID_HANDLE_VALUE)
            throw_last_error("ReadDirectoryChangesW", folder);
        {
            // Registered before the thread is launched, so its first event already finds the
            // handler.
            std::lock_guard lock(s_->mu);
            s_->regs.push_back({ w->root, std::move(handler) });
        }
        if (started_)
            launch(w);
        else
            pending_.push_back(std::move(w));
    }

    void set_error_handler(FsErrorHandler handler) override
    {
        std::lock_guard lock(s_->mu);
        s_->on_error = std::move(handler);
    }

    void start() override
    {
        if (started_)
            return;
        started_ = true;
        for (auto& w : pending_)
            launch(w);
        // The threads now own these handles; leaving them in the list would make the destructor
        // close them a second time.
        pending_.clear();
    }

    void stop() override
    {
        s_->stopping = true;
        SetEvent(s_->stop_event);
    }

    bool join(std::chrono::milliseconds timeout) override
    {
        // One deadline for all threads: with 100 ms and a first thread that takes 70, the second
        // gets 30. join_for() stands before `&& all` so that it is called for each thread even
        // after one has timed out.
        const auto until = std::chrono::steady_clock::now() + timeout;
        bool all = true;
        for (auto& t : threads_) {
            const auto left
                = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            all = t.join_for(left.count() > 0 ? left : std::chrono::milliseconds(0)) && all;
        }
        return all;
    }

private:
    // A change made after start() or a later schedule() has returned is
    // never lost: each returns once its folder's first read is issued.
    void launch(const std::shared_ptr<WinWatch>& w)
    {
        std::future<void> armed = w->armed.get_future();
        threads_.emplace_back("fs-notify", [s = s_, w] { run_win(s, w); });
        // Goes on after five seconds even if the thread has not yet issued its read.
        armed.wait_for(std::chrono::seconds(5));
    }

    std::shared_ptr<WinShared> s_;
    std::vector<std::shared_ptr<WinWatch>> pending_;
    std::vector<BackgroundThread> threads_;
    bool started_ = false;
};

#endif

} // namespace

std::unique_ptr<FsNotifier> make_fs_notifier()
{
#ifdef _WIN32
    return std::make_unique<WinNotifier>();
#else
    return std::make_unique<InotifyNotifier>();
#endif
}

} // namespace verdolina::platform
