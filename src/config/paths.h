#pragma once
// Where the system keeps its data: one root with fixed sub-paths, computed on
// every access from the root.
#include <filesystem>

namespace verdolina::config {

// $VERDOLINA_DATA_DIR when set and not empty; else the local application-data
// folder ($LOCALAPPDATA, or ~/AppData/Local) joined with "Verdolina".
std::filesystem::path default_data_dir();

struct AppPaths {
    std::filesystem::path root;

    static AppPaths default_paths() { return AppPaths{default_data_dir()}; }

    std::filesystem::path db_file() const { return root / "data.db"; }
    std::filesystem::path keys_dir() const { return root / "keys"; }
    std::filesystem::path logs_dir() const { return root / "logs"; }
    std::filesystem::path page_cache_dir() const { return root / "cache" / "pages"; }
    std::filesystem::path tmp_dir() const { return root / "tmp"; }
    std::filesystem::path updates_dir() const { return root / "updates"; }
    std::filesystem::path models_dir() const { return root / "models"; }
    std::filesystem::path auth_file() const { return root / "auth.bin"; }

    // Creates root, keys, logs, cache/pages, tmp and updates, private to the
    // user, and takes the others' rights off an existing root; throws
    // std::filesystem::filesystem_error when one cannot be made.
    const AppPaths& ensure() const;
};

}  // namespace verdolina::config
