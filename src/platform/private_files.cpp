#include "platform/private_files.h"

#include <cerrno>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#include <bcrypt.h>
#else
#include "platform/crypto.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace verdolina::platform {

namespace fs = std::filesystem;

bool is_disk_full(const std::error_code& ec) noexcept
{
    if (ec == std::errc::no_space_on_device)
        return true;
#ifdef EDQUOT
    return ec == std::error_code(EDQUOT, std::generic_category());
#else
    return false;
#endif
}

#ifdef _WIN32

void create_private_directories(const fs::path& dir)
{
    fs::create_directories(dir);
}

void make_private(const fs::path&) noexcept { }

void create_private_file(const fs::path& file)
{
    std::error_code ec;
    if (fs::exists(file, ec))
        return;
    void* h = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        throw fs::filesystem_error(
            "create", file, std::error_code(static_cast<int>(GetLastError()), std::system_category()));
    CloseHandle(h);
}

void restrict_new_file_modes() noexcept { }

namespace {

// Sixteen hex digits from the system's generator; this build has no OpenSSL.
std::string random_name_part()
{
    unsigned char bytes[8];
    if (BCryptGenRandom(nullptr, bytes, sizeof bytes, BCRYPT_USE_SYSTEM_PREFERRED_RNG) != 0)
        throw fs::filesystem_error("BCryptGenRandom", std::make_error_code(std::errc::io_error));
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

} // namespace

fs::path create_private_temp_dir(const fs::path& parent, std::string_view prefix)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path p = parent / (std::string(prefix) + random_name_part());
        // false: the name exists already, so it is not ours.
        if (fs::create_directory(p))
            return p;
    }
    throw fs::filesystem_error("create_private_temp_dir", parent, std::make_error_code(std::errc::file_exists));
}

bool can_create_files_in(const fs::path& dir) noexcept
{
    try {
        for (int attempt = 0; attempt < 10; ++attempt) {
            const fs::path p = dir / (".verdolina-probe-" + random_name_part());
            // CREATE_NEW never opens what someone else made; the handle
            // takes the file with it when it closes.
            void* h = CreateFileW(p.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
            if (h != INVALID_HANDLE_VALUE) {
                CloseHandle(h);
                return true;
            }
            if (GetLastError() != ERROR_FILE_EXISTS)
                return false;
        }
    } catch (...) {
    }
    return false;
}

#else

namespace {

[[noreturn]] void throw_errno(const char* what, const fs::path& p, int err)
{
    throw fs::filesystem_error(what, p, std::error_code(err, std::generic_category()));
}

} // namespace

void create_private_directories(const fs::path& dir)
{
    if (dir.empty())
        return;
    fs::path cur;
    for (const auto& part : dir) {
        cur /= part;
        struct stat st { };
        if (::stat(cur.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode))
                throw_errno("create_directories", cur, ENOTDIR);
            continue;
        }
        if (::mkdir(cur.c_str(), 0700) != 0 && errno != EEXIST)
            throw_errno("create_directories", cur, errno);
    }
}

void make_private(const fs::path& p) noexcept
{
    struct stat st { };
    if (::lstat(p.c_str(), &st) != 0 || S_ISLNK(st.st_mode))
        return;
    const mode_t mode = S_ISDIR(st.st_mode) ? 0700 : 0600;
    if ((st.st_mode & 07777) != mode)
        ::chmod(p.c_str(), mode);
}

void create_private_file(const fs::path& file)
{
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        throw_errno("create", file, errno);
    ::close(fd);
}

void restrict_new_file_modes() noexcept
{
    ::umask(077);
}


fs::path create_private_temp_dir(const fs::path& parent, std::string_view prefix)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path p = parent / (std::string(prefix) + to_hex(random_bytes(8)));
        // EEXIST: the name is taken, by us or by someone else; never reused.
        if (::mkdir(p.c_str(), 0700) == 0)
            return p;
        if (errno != EEXIST)
            throw_errno("mkdir", p, errno);
    }
    throw_errno("mkdir", parent, EEXIST);
}

bool can_create_files_in(const fs::path& dir) noexcept
{
    try {
        for (int attempt = 0; attempt < 10; ++attempt) {
            const fs::path p = dir / (".verdolina-probe-" + to_hex(random_bytes(8)));
            const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
            if (fd >= 0) {
                ::close(fd);
                ::unlink(p.c_str());
                return true;
            }
            if (errno != EEXIST)
                return false;
        }
    } catch (...) {
    }
    return false;
}

#endif

} // namespace verdolina::platform
