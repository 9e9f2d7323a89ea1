/*
 * Replaces files whole and reads them back. New bytes go to a temporary file that is written,
 * flushed, closed and then renamed over the target, after which the folder is flushed too. The
 * order matters: a rename that reached the disk before the data could leave a broken file under
 * the real name. Thin wrappers give the Windows and POSIX descriptor calls one shape, so the write
 * and read loops exist once. Failures surface as std::filesystem::filesystem_error.
 */
#include "platform/atomic_file.h"

#include <cerrno>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace verdolina::platform {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(const char* what, const fs::path& p, int err)
{
    throw fs::filesystem_error(what, p, std::error_code(err, std::generic_category()));
}

#ifdef _WIN32
int open_for_write(const fs::path& p)
{
    // Binary mode keeps the C runtime from turning LF into CR LF on the way out.
    return ::_wopen(p.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, _S_IREAD | _S_IWRITE);
}
int open_for_read(const fs::path& p)
{
    return ::_wopen(p.c_str(), _O_RDONLY | _O_BINARY);
}
long long write_some(int fd, const char* p, std::size_t n)
{
    return ::_write(fd, p, static_cast<unsigned>(n));
}
long long read_some(int fd, char* p, std::size_t n)
{
    return ::_read(fd, p, static_cast<unsigned>(n));
}
int sync_file(int fd)
{
    return ::_commit(fd);
}
int close_file(int fd)
{
    return ::_close(fd);
}
#else
int open_for_write(const fs::path& p)
{
    // O_TRUNC empties a temporary left by an interrupted run, and O_CLOEXEC keeps the descriptor
    // out of programs this process executes.
    return ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
}
int open_for_read(const fs::path& p)
{
    return ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
}
long long write_some(int fd, const char* p, std::size_t n)
{
    return ::write(fd, p, n);
}
long long read_some(int fd, char* p, std::size_t n)
{
    return ::read(fd, p, n);
}
int sync_file(int fd)
{
    return ::fsync(fd);
}
int close_file(int fd)
{
    return ::close(fd);
}
#endif

// The rename itself must survive a power cut: a database written under a
// new key whose key file vanished again could never be opened.
void sync_folder(const fs::path& dir)
{
#ifndef _WIN32
    // A bare name such as db.bin has an empty parent path, so the current folder is opened
    // instead. Failures are ignored, as the rename has already happened.
    const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    (void)dir;
#endif
}

// The temporary takes the target's place in one step.
std::error_code move_into_place(const fs::path& tmp, const fs::path& target)
{
#ifdef _WIN32
    // Not std::filesystem::rename: under MinGW it reports every failure but
    // access denied as EIO (a sharing violation would not read as a locked
    // file), and it returns before the move has reached the disk.
    if (MoveFileExW(tmp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return {};
    return std::error_code(static_cast<int>(GetLastError()), std::system_category());
#else
    std::error_code ec;
    fs::rename(tmp, target, ec);
    return ec;
#endif
}

} // namespace

// This flushes the folder but not the contents of `from`, which the caller must have flushed. Both
// paths must be on one volume, because a rename does not copy.
void move_file_into_place(const fs::path& from, const fs::path& target)
{
    if (const std::error_code ec = move_into_place(from, target))
        throw fs::filesystem_error("cannot move the file into place", from, target, ec);
    sync_folder(target.parent_path());
}

fs::path temporary_sibling(const fs::path& target)
{
    // Targets that differ only in suffix, such as a.bin and a.dat, share a.tmp and must not be
    // written at the same time.
    fs::path tmp = target;
    tmp.replace_extension(".tmp");
    return tmp;
}

void replace_file(const fs::path& target, std::string_view bytes)
{
    const fs::path tmp = temporary_sibling(target);
    const int fd = open_for_write(tmp);
    if (fd < 0)
        fail("cannot create the temporary file", tmp, errno);
    int err = 0;
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0 && !err) {
        const long long n = write_some(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        // A write may take fewer bytes than offered, so the loop advances by n. A count of zero
        // becomes EIO, or the loop could spin forever.
        if (n <= 0)
            err = n < 0 ? errno : EIO;
        else
            p += n, left -= static_cast<std::size_t>(n);
    }
    if (!err && sync_file(fd) != 0)
        err = errno;
    // The descriptor is closed even after an error, and the first error is the one reported.
    if (close_file(fd) != 0 && !err)
        err = errno;
    if (err) {
        std::error_code ignored;
        fs::remove(tmp, ignored);
        fail("cannot replace the file", target, err);
    }
    if (const std::error_code ec = move_into_place(tmp, target)) {
        std::error_code ignored;
        fs::remove(tmp, ignored);
        throw fs::filesystem_error("cannot replace the file", target, ec);
    }
    sync_folder(target.parent_path());
}

std::string read_whole_file(const fs::path& path)
{
    const int fd = open_for_read(path);
    if (fd < 0)
        fail("cannot open the file", path, errno);
    std::string out;
    char buf[65536];
    for (;;) {
        const long long n = read_some(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // errno is saved first because closing may overwrite it.
            const int err = errno;
            close_file(fd);
            fail("cannot read the file", path, err);
        }
        if (n == 0)
            break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    close_file(fd);
    return out;
}

} // namespace verdolina::platform
