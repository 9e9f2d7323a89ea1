#include "config/paths.h"

#include <cstdlib>
#include <cstring>
#include <optional>

#include "config/version.h"
#include "platform/private_files.h"

namespace verdolina::config {

namespace {
// The variable as a path, or nothing when unset or empty. Windows keeps the
// environment in UTF-16; its ANSI copy loses letters of an account name
// outside the code page.
std::optional<std::filesystem::path> env(const char* name)
{
#ifdef _WIN32
    const std::wstring wide(name, name + std::strlen(name));
    const wchar_t* v = _wgetenv(wide.c_str());
#else
    const char* v = std::getenv(name);
#endif
    if (!v || !*v)
        return std::nullopt;
    return std::filesystem::path(v);
}
}  // namespace

std::filesystem::path default_data_dir()
{
    if (auto dir = env("VERDOLINA_DATA_DIR"))
        return *dir;
    std::filesystem::path local;
    if (auto appdata = env("LOCALAPPDATA")) {
        local = *appdata;
    } else {
        auto home = env("HOME");
#ifdef _WIN32
        if (!home)
            home = env("USERPROFILE");
#endif
        local = home.value_or(".") / "AppData" / "Local";
    }
    return local / kAppDirName;
}

const AppPaths& AppPaths::ensure() const
{
    // Case data live here: the root and every folder in it are the user's
    // alone, also a root that an older version left open to others.
    platform::create_private_directories(root);
    platform::make_private(root);
    for (const auto& dir : {keys_dir(), logs_dir(), page_cache_dir(), tmp_dir(), updates_dir()})
        platform::create_private_directories(dir);
    return *this;
}

}  // namespace verdolina::config
