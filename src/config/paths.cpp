#include "config/paths.h"

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "config/version.h"

namespace verdolina::config {

namespace {
// A variable's value as a path; none when it is unset or empty. Windows
// gives the environment as UTF-16: getenv() would give the bytes of the ANSI
// code page, in which a Cyrillic user folder does not survive.
std::optional<std::filesystem::path> env_path(const char* name)
{
#ifdef _WIN32
    const std::wstring wide(name, name + std::strlen(name));
    const wchar_t* v = _wgetenv(wide.c_str());
#else
    const char* v = std::getenv(name);
#endif
    if (v && *v)
        return std::filesystem::path(v);
    return std::nullopt;
}
}  // namespace

std::filesystem::path default_data_dir()
{
    if (auto dir = env_path("VERDOLINA_DATA_DIR"))
        return *dir;
    if (auto local = env_path("LOCALAPPDATA"))
        return *local / kAppDirName;
    auto home = env_path("HOME");
#ifdef _WIN32
    if (!home)
        home = env_path("USERPROFILE");
#endif
    return home.value_or(".") / "AppData" / "Local" / kAppDirName;
}

const AppPaths& AppPaths::ensure() const
{
    for (const auto& dir : {root, keys_dir(), logs_dir(), page_cache_dir(), tmp_dir(), updates_dir()})
        std::filesystem::create_directories(dir);
    return *this;
}

}  // namespace verdolina::config
