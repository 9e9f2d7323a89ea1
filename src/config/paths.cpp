#include "config/paths.h"

#include <cstdlib>

#include "config/version.h"
#include "platform/private_files.h"

namespace verdolina::config {

namespace {
const char* env(const char* name)
{
    const char* v = std::getenv(name);
    return v && *v ? v : nullptr;
}
}  // namespace

std::filesystem::path default_data_dir()
{
    if (const char* dir = env("VERDOLINA_DATA_DIR"))
        return std::filesystem::path(dir);
    std::filesystem::path local;
    if (const char* appdata = env("LOCALAPPDATA")) {
        local = appdata;
    } else {
        const char* home = env("HOME");
#ifdef _WIN32
        if (!home)
            home = env("USERPROFILE");
#endif
        local = std::filesystem::path(home ? home : ".") / "AppData" / "Local";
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
