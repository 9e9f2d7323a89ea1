#include "platform/file_info.h"

#include "platform/file_io.h"
#include "platform/long_path.h"

#include <cerrno>
#include <memory>

#ifdef _WIN32
#include <windows.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace verdolina::platform {

namespace fs = std::filesystem;

bool attributes_hidden_or_system(std::uint32_t attributes)
{
    return (attributes & (kFileAttributeHidden | kFileAttributeSystem)) != 0;
}

bool win_error_means_locked(std::uint32_t code)
{
    return code == 5 || code == 32 || code == 33;
}

bool posix_error_means_locked(int err)
{
    return err == EACCES || err == EPERM;
}

bool error_means_locked(const std::error_code& ec)
{
    if (!ec)
        return false;
    if (ec.category() == std::generic_category())
        return posix_error_means_locked(ec.value());
    if (ec.category() == std::system_category()) {
#ifdef _WIN32
        return win_error_means_locked(static_cast<std::uint32_t>(ec.value()));
#else
        return posix_error_means_locked(ec.value());
#endif
    }
    return false;
}

#ifdef _WIN32

void throw_last_error(const char* what, const fs::path& p)
{
    throw fs::filesystem_error(what, p, std::error_code(static_cast<int>(GetLastError()), std::system_category()));
}

namespace {

double filetime_seconds(FILETIME ft)
{
    ULARGE_INTEGER v;
    v.LowPart = ft.dwLowDateTime;
    v.HighPart = ft.dwHighDateTime;
    // 100-ns ticks since 1601-01-01; the epoch is 11644473600 s later.
    return static_cast<double>(v.QuadPart) / 1e7 - 11644473600.0;
}

FileType type_of(DWORD attrs)
{
    if (attrs & FILE_ATTRIBUTE_REPARSE_POINT)
        return FileType::Link;
    if (attrs & FILE_ATTRIBUTE_DIRECTORY)
        return FileType::Directory;
    if (attrs & FILE_ATTRIBUTE_DEVICE)
        return FileType::Other;
    return FileType::Regular;
}

} // namespace

FileInfo file_info(const fs::path& p, bool follow_links)
{
    FileInfo info;
    if (!follow_links) {
        WIN32_FILE_ATTRIBUTE_DATA d;
        if (!GetFileAttributesExW(p.c_str(), GetFileExInfoStandard, &d))
            throw_last_error("stat", p);
        info.type = type_of(d.dwFileAttributes);
        info.size = (static_cast<std::uint64_t>(d.nFileSizeHigh) << 32) | d.nFileSizeLow;
        info.mtime = filetime_seconds(d.ftLastWriteTime);
        info.attributes = d.dwFileAttributes;
        return info;
    }
    HANDLE h = CreateFileW(p.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        throw_last_error("stat", p);
    BY_HANDLE_FILE_INFORMATION d;
    const BOOL ok = GetFileInformationByHandle(h, &d);
    const DWORD err = GetLastError();
    CloseHandle(h);
    if (!ok)
        throw fs::filesystem_error("stat", p, std::error_code(static_cast<int>(err), std::system_category()));
    info.type = (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? FileType::Directory : FileType::Regular;
    info.size = (static_cast<std::uint64_t>(d.nFileSizeHigh) << 32) | d.nFileSizeLow;
    info.mtime = filetime_seconds(d.ftLastWriteTime);
    info.attributes = d.dwFileAttributes;
    return info;
}

std::vector<DirEntry> list_directory(const fs::path& dir)
{
    std::vector<DirEntry> out;
    WIN32_FIND_DATAW d;
    const fs::path pattern = dir / L"*";
    HANDLE h = FindFirstFileExW(
        pattern.c_str(), FindExInfoBasic, &d, FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (h == INVALID_HANDLE_VALUE)
        throw_last_error("list", dir);
    do {
        const std::wstring name = d.cFileName;
        if (name == L"." || name == L"..")
            continue;
        DirEntry e;
        e.name = name;
        e.path = dir / name;
        e.info.type = type_of(d.dwFileAttributes);
        e.info.size = (static_cast<std::uint64_t>(d.nFileSizeHigh) << 32) | d.nFileSizeLow;
        e.info.mtime = filetime_seconds(d.ftLastWriteTime);
        e.info.attributes = d.dwFileAttributes;
        out.push_back(std::move(e));
    } while (FindNextFileW(h, &d));
    const DWORD err = GetLastError();
    FindClose(h);
    if (err != ERROR_NO_MORE_FILES)
        throw fs::filesystem_error("list", dir, std::error_code(static_cast<int>(err), std::system_category()));
    return out;
}

std::uintmax_t remove_tree(const fs::path& p, std::error_code& ec)
{
    ec.clear();
    const DWORD attrs = GetFileAttributesW(p.c_str());
    if (attrs == INVALID_FILE_ATTRIBUTES) {
        const DWORD err = GetLastError();
        if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND)
            return 0;
        ec.assign(static_cast<int>(err), std::system_category());
        return static_cast<std::uintmax_t>(-1);
    }
    std::uintmax_t removed = 0;
    // A link to a folder is removed as the link; what it points to stays.
    if ((attrs & FILE_ATTRIBUTE_DIRECTORY) && !(attrs & FILE_ATTRIBUTE_REPARSE_POINT)) {
        try {
            for (const auto& e : list_directory(p)) {
                const std::uintmax_t n = remove_tree(p / e.name, ec);
                if (ec)
                    return n;
                removed += n;
            }
        } catch (const fs::filesystem_error& e) {
            ec = e.code();
            return static_cast<std::uintmax_t>(-1);
        }
    }
    if (attrs & FILE_ATTRIBUTE_READONLY)
        SetFileAttributesW(p.c_str(), attrs & ~FILE_ATTRIBUTE_READONLY);
    const BOOL ok = (attrs & FILE_ATTRIBUTE_DIRECTORY) ? RemoveDirectoryW(p.c_str()) : DeleteFileW(p.c_str());
    if (!ok) {
        ec.assign(static_cast<int>(GetLastError()), std::system_category());
        return static_cast<std::uintmax_t>(-1);
    }
    return removed + 1;
}

InputFile::InputFile(const fs::path& p)
    : path_(p)
{
    handle_ = CreateFileW(p.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle_ == INVALID_HANDLE_VALUE)
        throw_last_error("open", p);
}

InputFile::~InputFile()
{
    CloseHandle(handle_);
}

void InputFile::read_ahead(std::uint64_t, std::uint64_t) noexcept { }

std::size_t InputFile::read(void* buf, std::size_t n)
{
    DWORD got = 0;
    const DWORD want = n > 0x40000000 ? 0x40000000 : static_cast<DWORD>(n);
    if (!ReadFile(handle_, buf, want, &got, nullptr))
        throw_last_error("read", path_);
    return got;
}

OutputFile::OutputFile(const fs::path& p, Mode mode)
    : path_(p)
{
    if (is_device_name(p.filename().native()))
        throw fs::filesystem_error("open", p, std::error_code(ERROR_INVALID_NAME, std::system_category()));
    handle_ = CreateFileW(p.c_str(), GENERIC_WRITE, 0, nullptr, mode == Mode::New ? CREATE_NEW : CREATE_ALWAYS,
        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle_ == INVALID_HANDLE_VALUE)
        throw_last_error("open", p);
}

OutputFile::~OutputFile()
{
    if (handle_ != INVALID_HANDLE_VALUE)
        CloseHandle(handle_);
}

void OutputFile::write(const void* buf, std::size_t n)
{
    const char* p = static_cast<const char*>(buf);
    while (n > 0) {
        DWORD done = 0;
        const DWORD want = n > 0x40000000 ? 0x40000000 : static_cast<DWORD>(n);
        if (!WriteFile(handle_, p, want, &done, nullptr))
            throw_last_error("write", path_);
        p += done;
        n -= done;
    }
}

void OutputFile::sync()
{
    if (!FlushFileBuffers(handle_))
        throw_last_error("flush", path_);
}

void OutputFile::close()
{
    HANDLE h = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    if (h != INVALID_HANDLE_VALUE && !CloseHandle(h))
        throw_last_error("close", path_);
}

#else

void throw_last_error(const char* what, const fs::path& p)
{
    throw fs::filesystem_error(what, p, std::error_code(errno, std::generic_category()));
}

namespace {

FileInfo info_of(const struct stat& st)
{
    FileInfo info;
    if (S_ISREG(st.st_mode))
        info.type = FileType::Regular;
    else if (S_ISDIR(st.st_mode))
        info.type = FileType::Directory;
    else if (S_ISLNK(st.st_mode))
        info.type = FileType::Link;
    else
        info.type = FileType::Other;
    info.size = static_cast<std::uint64_t>(st.st_size);
    info.mtime = static_cast<double>(st.st_mtim.tv_sec) + static_cast<double>(st.st_mtim.tv_nsec) / 1e9;
    return info;
}

struct DirCloser {
    void operator()(DIR* d) const noexcept { closedir(d); }
};

} // namespace

FileInfo file_info(const fs::path& p, bool follow_links)
{
    struct stat st;
    const int r = follow_links ? ::stat(p.c_str(), &st) : ::lstat(p.c_str(), &st);
    if (r != 0)
        throw_last_error("stat", p);
    return info_of(st);
}

std::vector<DirEntry> list_directory(const fs::path& dir)
{
    std::unique_ptr<DIR, DirCloser> d(opendir(dir.c_str()));
    if (!d)
        throw_last_error("list", dir);
    const int dfd = dirfd(d.get());
    std::vector<DirEntry> out;
    for (;;) {
        errno = 0;
        const dirent* de = readdir(d.get());
        if (!de) {
            if (errno != 0)
                throw_last_error("list", dir);
            break;
        }
        const std::string name = de->d_name;
        if (name == "." || name == "..")
            continue;
        DirEntry e;
        e.name = name;
        e.path = dir / name;
        struct stat st;
        if (fstatat(dfd, de->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0)
            e.info = info_of(st);
        out.push_back(std::move(e));
    }
    return out;
}

std::uintmax_t remove_tree(const fs::path& p, std::error_code& ec)
{
    return fs::remove_all(p, ec);
}

InputFile::InputFile(const fs::path& p)
    : path_(p)
{
    fd_ = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0)
        throw_last_error("open", p);
}

InputFile::~InputFile()
{
    ::close(fd_);
}

void InputFile::read_ahead(std::uint64_t offset, std::uint64_t length) noexcept
{
    ::posix_fadvise(fd_, static_cast<off_t>(offset), static_cast<off_t>(length), POSIX_FADV_WILLNEED);
}

std::size_t read_descriptor(int fd, void* buf, std::size_t n, const fs::path& p)
{
    for (;;) {
        const ssize_t r = ::read(fd, buf, n);
        if (r >= 0)
            return static_cast<std::size_t>(r);
        if (errno != EINTR)
            throw_last_error("read", p);
    }
}

std::size_t InputFile::read(void* buf, std::size_t n)
{
    return read_descriptor(fd_, buf, n, path_);
}

OutputFile::OutputFile(const fs::path& p, Mode mode)
    : path_(p)
{
    const int how = mode == Mode::New ? O_EXCL : O_TRUNC;
    fd_ = ::open(p.c_str(), O_WRONLY | O_CREAT | how | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0)
        throw_last_error("open", p);
}

OutputFile::~OutputFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void OutputFile::write(const void* buf, std::size_t n)
{
    const char* p = static_cast<const char*>(buf);
    while (n > 0) {
        const ssize_t r = ::write(fd_, p, n);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            throw_last_error("write", path_);
        }
        p += r;
        n -= static_cast<std::size_t>(r);
    }
}

void OutputFile::sync()
{
    if (::fsync(fd_) != 0)
        throw_last_error("sync", path_);
}

void OutputFile::close()
{
    const int fd = fd_;
    fd_ = -1;
    if (fd >= 0 && ::close(fd) != 0)
        throw_last_error("close", path_);
}

#endif

} // namespace verdolina::platform
