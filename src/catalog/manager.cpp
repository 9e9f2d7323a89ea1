/*
 * Keeps one catalogue in use and replaces it as a whole when a valid one with a higher version
 * arrives. At start the built-in catalogue is loaded, then the cache file may take its place. A
 * refresh runs in two steps: fetch() asks the service and changes nothing, apply_fetch() hands a
 * good answer to apply(), which swaps the pointer and writes the cache. The mutex covers the
 * pointer and its tag, not parsing, network or disk work.
 */
#include "catalog/manager.h"

#include "api/errors.h"
#include "logs/log.h"
#include "platform/private_files.h"
#include "storage/atomic_file.h"
#include "util/path.h"

#include <QFile>
#include <fstream>

namespace verdolina::catalog {

namespace {

// Strictly above, so an equal version does not replace the one in use. The keys compare number by
// number: day number 10 ranks above 2, which a text comparison would reverse.
bool newer(const CatalogPtr& a, const CatalogPtr& b)
{
    return version_key(a->version) > version_key(b->version);
}

// The file's bytes, or none when it cannot be read or is too large.
std::optional<std::string> read_capped(const std::filesystem::path& p)
{
    std::error_code ec;
    // The size is checked before the buffer is allocated, so an oversized file costs no memory. If
    // the file shrinks before the read, gcount() falls short and the result is none.
    const auto size = std::filesystem::file_size(p, ec);
    if (ec || size > kMaxCatalogBytes)
        return std::nullopt;
    std::ifstream in(p, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(size));
    if (in.gcount() != static_cast<std::streamsize>(size))
        return std::nullopt;
    return bytes;
}

} // namespace

CatalogPtr load_builtin()
{
    QFile f(BUILTIN_PATH);
    if (!f.open(QIODevice::ReadOnly))
        throw std::filesystem::filesystem_error(
            "built-in catalogue missing", std::make_error_code(std::errc::no_such_file_or_directory));
    return parse(util::parse(f.readAll()));
}

CatalogManager::CatalogManager(std::filesystem::path cache_file)
    : cache_file_(std::move(cache_file))
    , builtin_(load_builtin())
    , current_(builtin_)
{
    // Needs builtin_ and current_ already set, since the cached catalogue is compared with the
    // built-in one.
    _load_cache();
}

CatalogPtr CatalogManager::current() const
{
    std::lock_guard lock(mutex_);
    return current_;
}

std::optional<QString> CatalogManager::etag() const
{
    std::lock_guard lock(mutex_);
    return etag_;
}

void CatalogManager::_load_cache()
{
    const auto bytes = read_capped(cache_file_);
    if (!bytes)
        return;
    util::Json doc;
    if (util::read_json(*bytes, doc) != util::JsonRead::Ok || !doc.is_object() || !doc.contains("catalog"))
        return;
    CatalogPtr cached;
    try {
        cached = parse(doc["catalog"]);
    } catch (const CatalogError&) {
        return;
    }
    std::lock_guard lock(mutex_);
    // Both arms give a temporary, a copy of the tag or a null, and the reference keeps it alive to
    // the end of the function.
    const util::Json& tag = doc.contains("etag") ? doc["etag"] : util::Json(nullptr);
    etag_ = tag.is_string() ? std::optional<QString>(QString::fromStdString(tag.get<std::string>())) : std::nullopt;
    if (newer(cached, builtin_))
        current_ = cached;
}

bool CatalogManager::apply(const util::Json& data, const std::optional<QString>& etag)
{
    CatalogPtr cat;
    try {
        cat = parse(data);
    } catch (const CatalogError& e) {
        logs::get_logger("catalog")->warn("catalog rejected: {}", e.type_name());
        return false;
    }
    const bool tagged = etag && !etag->isEmpty();
    util::Json doc = util::Json::object();
    {
        std::lock_guard lock(mutex_);
        // Comparison and swap happen under one lock, so no other thread can change current_
        // between them. A tag that comes with a catalogue that is not newer is still remembered
        // for the next fetch().
        if (!newer(cat, current_)) {
            if (tagged)
                etag_ = etag;
            return false;
        }
        current_ = cat;
        // Without a tag from the service the version stands in for it, as it does in fetch().
        etag_ = tagged ? *etag : cat->version;
        doc["etag"] = etag_->toStdString();
    }
    doc["catalog"] = data;
    // A cache that cannot be written only costs the next start a download.
    try {
        if (cache_file_.has_parent_path())
            platform::create_private_directories(cache_file_.parent_path());
        storage::replace_file(cache_file_, QByteArray::fromStdString(util::dumps(doc)));
    } catch (const std::exception&) {
    }
    return true;
}

std::optional<api::CatalogFetch> CatalogManager::fetch(api::WorkerClient& client, std::stop_token stop) const
{
    std::optional<QString> tag;
    {
        // The tag is copied under the lock and the request made after its release, so current()
        // does not wait for the network.
        std::lock_guard lock(mutex_);
        tag = (etag_ && !etag_->isEmpty()) ? *etag_ : current_->version;
    }
    try {
        return client.catalog(tag, std::move(stop));
    } catch (const api::Cancelled&) {
        throw;
    } catch (const std::exception& e) {
        logs::get_logger("catalog")->info("catalog refresh skipped: {}", exception_type_name(e));
        return std::nullopt;
    }
}

bool CatalogManager::apply_fetch(const std::optional<api::CatalogFetch>& res)
{
    // An answer such as 304 with no body ends here and leaves the catalogue and the tag as they
    // were.
    if (!res || res->status != 200 || !res->data || !res->data->is_object())
        return false;
    return apply(*res->data, res->etag);
}

bool CatalogManager::refresh(api::WorkerClient& client, std::stop_token stop)
{
    return apply_fetch(fetch(client, std::move(stop)));
}

} // namespace verdolina::catalog
