#pragma once
// The catalogue in use: the built-in one, or a newer one received from the
// service and kept in the data folder with its ETag. A received catalogue
// is adopted only when it passes the format check and its version is above
// the one in use; anything else leaves the catalogue in use unchanged.
#include "api/worker_client.h"
#include "catalog/catalog.h"

#include <filesystem>
#include <mutex>
#include <optional>
#include <stop_token>

namespace verdolina::catalog {

// The largest catalogue file read from the data folder.
inline constexpr std::uintmax_t kMaxCatalogBytes = 32u * 1024 * 1024;

// The built-in catalogue; throws when the resource is missing, is not JSON
// (nlohmann::json::parse_error) or breaks the format (CatalogError).
CatalogPtr load_builtin();

class CatalogManager {
public:
    // Throws whatever load_builtin() throws; a bad cache file is ignored.
    explicit CatalogManager(std::filesystem::path cache_file);

    const std::filesystem::path& cache_file() const { return cache_file_; }
    const CatalogPtr& builtin() const { return builtin_; }
    // The catalogue in use, safe to call from any thread.
    CatalogPtr current() const;
    std::optional<QString> etag() const;

    // Adopts `data` when valid and newer; true when the catalogue in use was
    // replaced (and the cache file written, if it could be).
    bool apply(const util::Json& data, const std::optional<QString>& etag = std::nullopt);
    // GET /catalog with the known tag, or the current version; none on any
    // error (logged by its type name). Changes nothing. Runs off the GUI
    // thread.
    std::optional<api::CatalogFetch> fetch(api::WorkerClient& client, std::stop_token stop = {}) const;
    bool apply_fetch(const std::optional<api::CatalogFetch>& res);
    bool refresh(api::WorkerClient& client, std::stop_token stop = {});

private:
    void _load_cache();

    std::filesystem::path cache_file_;
    CatalogPtr builtin_;
    mutable std::mutex mutex_; // guards etag_ and current_
    std::optional<QString> etag_;
    CatalogPtr current_;
};

} // namespace verdolina::catalog
