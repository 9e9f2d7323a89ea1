#include "platform/detached_process.h"

#include "platform/file_info.h"
#include "platform/spawn.h"

#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace verdolina::platform {

namespace fs = std::filesystem;

#ifdef _WIN32

namespace {

// UTF-8 to the system's wide text.
std::wstring wide(const std::string& utf8)
{
    return fs::path(std::u8string(utf8.begin(), utf8.end())).wstring();
}

// One argument as CommandLineToArgvW reads it back: in double quotes, a
// quote preceded by its backslashes doubled, trailing backslashes doubled.
void append_argument(std::wstring& line, const std::wstring& arg)
{
    if (!line.empty())
        line += L' ';
    line += L'"';
    std::size_t slashes = 0;
    for (const wchar_t c : arg) {
        if (c == L'\\') {
            ++slashes;
            continue;
        }
        line.append(c == L'"' ? slashes * 2 + 1 : slashes, L'\\');
        slashes = 0;
        line += c;
    }
    line.append(slashes * 2, L'\\');
    line += L'"';
}

} // namespace

ProgramFile::ProgramFile(const fs::path& p)
    : path_(p)
{
    // Readers only, the process loader among them: no writer, no rename, no
    // delete while it is held.
    handle_
        = CreateFileW(p.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle_ == INVALID_HANDLE_VALUE)
        throw_last_error("open", p);
}

ProgramFile::~ProgramFile()
{
    CloseHandle(handle_);
}

std::size_t ProgramFile::read(void* buf, std::size_t n)
{
    DWORD got = 0;
    const DWORD want = n > 0x40000000 ? 0x40000000 : static_cast<DWORD>(n);
    if (!ReadFile(handle_, buf, want, &got, nullptr))
        throw_last_error("read", path_);
    return got;
}

void ProgramFile::start_detached(const std::vector<std::string>& args)
{
    const std::wstring program = path_.wstring();
    std::wstring line;
    append_argument(line, program);
    for (const std::string& a : args)
        append_argument(line, wide(a));
    STARTUPINFOW si {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi {};
    if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE,
            DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP | CREATE_UNICODE_ENVIRONMENT, nullptr, nullptr, &si, &pi))
        throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), "CreateProcessW");
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
}

#else

namespace {

// The descriptor the child executes; everything above it is closed.
constexpr int kChildFd = 3;

} // namespace

ProgramFile::ProgramFile(const fs::path& p)
    : path_(p)
{
    // Above the standard streams and the child's own descriptor, so that the
    // duplication below always makes a fresh descriptor without close-on-exec.
    const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw_last_error("open", p);
    fd_ = ::fcntl(fd, F_DUPFD_CLOEXEC, kChildFd + 1);
    const int err = errno;
    ::close(fd);
    if (fd_ < 0) {
        errno = err;
        throw_last_error("open", p);
    }
}

ProgramFile::~ProgramFile()
{
    ::close(fd_);
}

std::size_t ProgramFile::read(void* buf, std::size_t n)
{
    return read_descriptor(fd_, buf, n, path_);
}

void ProgramFile::start_detached(const std::vector<std::string>& args)
{
    SpawnActions actions;
    null_standard_streams(actions);
    spawn_check(posix_spawn_file_actions_adddup2(&actions.a, fd_, kChildFd), "posix_spawn");
    spawn_check(posix_spawn_file_actions_addclosefrom_np(&actions.a, kChildFd + 1), "posix_spawn");

    SpawnAttr attr;
    own_session(attr);

    // The held descriptor is what runs (the fexecve of the child's fd 3); a
    // script's interpreter reads it through the same name.
    std::vector<std::string> argv_text;
    argv_text.push_back(path_.native());
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argv_text)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // A download is written without the execute bit; the checked file gets it.
    if (::fchmod(fd_, 0700) != 0 && errno != EPERM)
        throw std::system_error(errno, std::generic_category(), "fchmod");
    pid_t pid = 0;
    static char exec_path[] = "/proc/self/fd/3";
    spawn_check(posix_spawn(&pid, exec_path, &actions.a, &attr.a, argv.data(), environ), "posix_spawn");
}

#endif

} // namespace verdolina::platform
