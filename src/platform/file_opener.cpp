#include "platform/file_opener.h"

#include <system_error>

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#else
#include "platform/spawn.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>
#endif

namespace verdolina::platform {

namespace fs = std::filesystem;

namespace {

#ifdef _WIN32

class ShellOpener : public FileOpener {
public:
    void open(const fs::path& p) override
    {
        const fs::path full = fs::absolute(p);
        SHELLEXECUTEINFOW info {};
        info.cbSize = sizeof info;
        // No error box of the shell's own: the caller shows the failure.
        info.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
        info.lpVerb = L"open";
        info.lpFile = full.c_str();
        info.nShow = SW_SHOWNORMAL;
        if (!ShellExecuteExW(&info)) {
            const DWORD error = GetLastError();
            // No program for the type reads the same as on other systems.
            if (error == ERROR_NO_ASSOCIATION)
                throw std::system_error(std::make_error_code(std::errc::not_supported), "ShellExecuteExW");
            throw std::system_error(static_cast<int>(error), std::system_category(), "ShellExecuteExW");
        }
    }
};

#else

[[noreturn]] void fail(std::errc code, const char* what)
{
    throw std::system_error(std::make_error_code(code), what);
}

// How long xdg-open may take to say that it cannot open the file. It stays
// running when the program it started is a plain one it waits for; the
// file is open then, and the opener is reaped in the background.
constexpr auto kVerdictWait = std::chrono::milliseconds(1500);
constexpr auto kPollStep = std::chrono::milliseconds(10);

// The exit statuses xdg-open documents.
void check_exit(int status)
{
    if (!WIFEXITED(status))
        fail(std::errc::interrupted, "xdg-open");
    switch (WEXITSTATUS(status)) {
    case 0:
        return;
    case 2:
        fail(std::errc::no_such_file_or_directory, "xdg-open");
    case 1:
        fail(std::errc::invalid_argument, "xdg-open");
    default: // 3: no tool for the type, 4: the action failed
        fail(std::errc::not_supported, "xdg-open");
    }
}

class XdgOpener : public FileOpener {
public:
    void open(const fs::path& p) override
    {
        // An absolute path never starts with "-", so it is never an option.
        const fs::path full = fs::absolute(p);
        std::error_code ec;
        if (!fs::is_regular_file(full, ec) && !fs::is_directory(full, ec))
            fail(std::errc::no_such_file_or_directory, "open");

        SpawnActions actions;
        null_standard_streams(actions);
        spawn_check(posix_spawn_file_actions_addclosefrom_np(&actions.a, 3), "posix_spawn");
        // A session of its own: the opened program outlives this one.
        SpawnAttr attr;
        own_session(attr);

        std::string program = "xdg-open";
        std::string arg = full.native();
        char* argv[] = { program.data(), arg.data(), nullptr };
        pid_t pid = 0;
        // No shell: the path reaches xdg-open as one argument, whatever it holds.
        spawn_check(posix_spawnp(&pid, program.c_str(), &actions.a, &attr.a, argv, environ), "xdg-open");

        for (auto waited = std::chrono::milliseconds(0); waited < kVerdictWait; waited += kPollStep) {
            int status = 0;
            const pid_t r = ::waitpid(pid, &status, WNOHANG);
            if (r == pid) {
                check_exit(status);
                return;
            }
            if (r < 0 && errno != EINTR)
                return; // reaped elsewhere; nothing more to learn
            std::this_thread::sleep_for(kPollStep);
        }
        std::thread([pid] {
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
        }).detach();
    }
};

#endif

std::unique_ptr<FileOpener>& current()
{
    static std::unique_ptr<FileOpener> opener;
    return opener;
}

} // namespace

std::unique_ptr<FileOpener> system_file_opener()
{
#ifdef _WIN32
    return std::make_unique<ShellOpener>();
#else
    return std::make_unique<XdgOpener>();
#endif
}

FileOpener& file_opener()
{
    if (!current())
        current() = system_file_opener();
    return *current();
}

std::unique_ptr<FileOpener> set_file_opener(std::unique_ptr<FileOpener> replacement)
{
    std::unique_ptr<FileOpener> previous = std::move(current());
    current() = std::move(replacement);
    return previous;
}

} // namespace verdolina::platform
