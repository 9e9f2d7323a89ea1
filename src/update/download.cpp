#include "update/download.h"

#include "api/curl_setup.h"
#include "api/errors.h"
#include "config/version.h"
#include "logs/log.h"
#include "platform/atomic_file.h"
#include "platform/crypto.h"
#include "platform/file_io.h"
#include "platform/private_files.h"
#include "platform/proxy.h"
#include "update/files.h"
#include "util/c_ptr.h"
#include "util/path.h"

#include <algorithm>
#include <cctype>
#include <curl/curl.h>
#include <exception>
#include <stdexcept>
#include <string>

namespace verdolina::update {

namespace fs = std::filesystem;

namespace {

using Easy = util::CPtr<CURL, curl_easy_cleanup>;

// More hops than any mirror needs; a loop ends here.
constexpr long kMaxRedirects = 10;

// A failure of the HTTP layer itself, as curl reported it.
class TransferFailed : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The state of the transfer as the callbacks see it. Nothing unwinds
// through libcurl: a failure is kept and raised once the transfer stops.
struct Transfer {
    CURL* easy = nullptr;
    const DownloadOptions* options = nullptr;
    fs::path part;
    std::optional<platform::OutputFile> out;
    platform::Sha256 hash;
    std::string chunk; // bytes not yet counted in full chunks
    std::int64_t received = 0; // body bytes so far
    std::int64_t written = 0;
    std::optional<std::int64_t> total;
    std::string content_length;
    bool cancelled = false;
    std::exception_ptr error;

    long status() const
    {
        long s = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &s);
        return s;
    }

    // The final answer is 200, its total read, the partial file emptied.
    void begin()
    {
        if (out)
            return;
        const long s = status();
        if (s != 200)
            throw UpdateError(QStringLiteral("загрузка обновления: HTTP ") + QString::number(s));
        total = parse_total(content_length);
        out.emplace(part);
    }

    // One chunk hashed, written and reported.
    void flush()
    {
        if (chunk.empty())
            return;
        hash.update(chunk.data(), chunk.size());
        out->write(chunk.data(), chunk.size());
        written += static_cast<std::int64_t>(chunk.size());
        chunk.clear();
        if (options->on_progress)
            options->on_progress(written, total);
    }

    void take(const char* data, std::size_t n)
    {
        begin();
        while (n) {
            if (options->stop.stop_requested())
                throw api::Cancelled();
            const std::size_t room = DOWNLOAD_CHUNK - chunk.size();
            const std::size_t piece = std::min(room, n);
            received += static_cast<std::int64_t>(piece);
            // The chunk that crosses the cap is neither hashed nor written.
            if (received > options->max_bytes)
                throw UpdateError(DOWNLOAD_TOO_LARGE);
            chunk.append(data, piece);
            data += piece;
            n -= piece;
            if (chunk.size() == DOWNLOAD_CHUNK)
                flush();
        }
    }

    // "content-length" of the final answer: none when missing, empty or 0.
    static std::optional<std::int64_t> parse_total(const std::string& text)
    {
        if (text.empty())
            return std::nullopt;
        std::int64_t n = 0;
        for (const char c : text) {
            if (c < '0' || c > '9' || n > (INT64_MAX - 9) / 10)
                throw std::invalid_argument("content-length is not a whole number");
            n = n * 10 + (c - '0');
        }
        return n == 0 ? std::nullopt : std::optional<std::int64_t>(n);
    }

    static size_t on_header(char* data, size_t size, size_t n, void* user)
    {
        auto* t = static_cast<Transfer*>(user);
        const std::string_view line(data, size * n);
        if (line.rfind("HTTP/", 0) == 0) {
            t->content_length.clear(); // a new answer after a redirect
            return size * n;
        }
        if (const auto v = api::header_value(line, "content-length"))
            t->content_length = std::string(*v);
        return size * n;
    }

    static size_t on_write(char* data, size_t size, size_t n, void* user)
    {
        auto* t = static_cast<Transfer*>(user);
        try {
            t->take(data, size * n);
        } catch (...) {
            t->error = std::current_exception();
            return CURL_WRITEFUNC_ERROR;
        }
        return size * n;
    }

    static int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
    {
        auto* t = static_cast<Transfer*>(user);
        if (t->options->stop.stop_requested()) {
            t->cancelled = true;
            return 1;
        }
        return 0;
    }
};

// The transfer into the partial file; the digest of what was written.
std::string fetch(const UpdateInfo& info, const fs::path& part, const DownloadOptions& options, std::int64_t& bytes)
{
    try {
        api::init_curl_once();
    } catch (const api::TransportError&) {
        throw UpdateError(DOWNLOAD_NO_CONNECTION, std::current_exception());
    }
    Easy easy(curl_easy_init());
    if (!easy)
        throw std::bad_alloc();
    Transfer t;
    t.easy = easy.get();
    t.options = &options;
    t.part = part;
    t.chunk.reserve(DOWNLOAD_CHUNK);

    CURL* e = easy.get();
    api::set_connection_rules(e, options.ca_file, platform::user_proxy());
    // Redirects go anywhere: only the signed digest decides what is kept.
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    const std::string url = info.url.toStdString();
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    const std::string agent = std::string("Verdolina/") + kVersion;
    curl_easy_setopt(e, CURLOPT_USERAGENT, agent.c_str());
    const long timeout_ms = static_cast<long>(options.timeout * 1000);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, std::max(timeout_ms, 1L));
    // Silence for the time-out ends the transfer; a slow steady body does not.
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, std::max(static_cast<long>(options.timeout), 1L));
    curl_easy_setopt(e, CURLOPT_BUFFERSIZE, static_cast<long>(CURL_MAX_READ_SIZE));
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Transfer::on_header);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::on_write);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &Transfer::on_progress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, &t);

    const CURLcode rc = curl_easy_perform(e);
    if (t.error)
        std::rethrow_exception(t.error);
    if (t.cancelled)
        throw api::Cancelled();
    if (rc != CURLE_OK)
        throw UpdateError(DOWNLOAD_NO_CONNECTION, std::make_exception_ptr(TransferFailed(curl_easy_strerror(rc))));
    t.begin(); // an empty body still needs its status checked
    t.flush();
    t.out->close();
    bytes = t.received;
    return t.hash.hex();
}

fs::path update_file(const fs::path& dest_dir, const QString& version, const char* ending)
{
    return dest_dir / util::path_from_qstring(QStringLiteral("Setup-") + version + QLatin1String(ending));
}

} // namespace

fs::path installer_path(const fs::path& dest_dir, const QString& version)
{
    return update_file(dest_dir, version, ".exe");
}

fs::path partial_path(const fs::path& dest_dir, const QString& version)
{
    return update_file(dest_dir, version, ".part");
}

fs::path download_update(const UpdateInfo& info, const fs::path& dest_dir, const DownloadOptions& options)
{
    platform::create_private_directories(dest_dir);
    parse_version(info.version); // keeps the file names to digits and points
    const fs::path target = installer_path(dest_dir, info.version);
    const fs::path part = partial_path(dest_dir, info.version);

    std::int64_t bytes = 0;
    std::string digest;
    try {
        digest = fetch(info, part, options, bytes);
    } catch (...) {
        discard(part);
        throw;
    }
    if (QString::fromStdString(digest) != info.sha256) {
        discard(part);
        throw UpdateError(DOWNLOAD_DIGEST_MISMATCH);
    }
    platform::move_file_into_place(part, target);
    logs::get_logger("update")->info("update downloaded: version={} bytes={}", info.version.toStdString(), bytes);
    return target;
}

} // namespace verdolina::update
