#pragma once
// The one HTTP client of speech provisioning, apart from the service
// client: no authorization, redirects followed (to HTTPS only), "Range" when
// a partial file is resumed, bodies streamed in blocks of `chunk` bytes and
// hashed while written. A file lands in "<target>.part" and is renamed over
// the target only once its size and digest match its FileSpec. Files kept
// in parts on the mirror are assembled in the same partial file.
//
// Synchronous and blocking: run it on a worker thread. `should_cancel` is
// polled before every block and while curl waits; `on_progress` gets
// (done, total) bytes at most every 0.2 s unless forced.
#include "api/errors.h"
#include "transcribe/download.h"

#include <QString>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace verdolina::transcribe {

using ProgressCb = std::function<void(std::int64_t done, std::int64_t total)>;

struct DownloaderOptions {
    std::function<bool()> should_cancel; // empty: never
    ProgressCb on_progress; // empty: no reports
    std::size_t chunk = CHUNK;
    // Seconds allowed to connect and of silence while sending or receiving.
    double timeout = 60.0;
    // Trust anchors in PEM instead of the system store (tests).
    std::filesystem::path ca_file;
    // Monotonic seconds for the progress throttle; empty: the steady clock.
    std::function<double()> clock;
};

// True for an address the downloader may fetch: HTTPS, or plain HTTP to the
// loopback interface (a local mirror). Digests come over the same channel,
// so an unprotected one could change both a file and its digest.
bool is_allowed_address(const QString& url);

// The cause of a NetworkUnavailable whose host could not be resolved or
// refused the connection: nothing was exchanged with it.
class HostUnreachable : public api::TransportError {
public:
    using api::TransportError::TransportError;
    const char* type_name() const noexcept override { return "HostUnreachable"; }
};

class Downloader {
public:
    explicit Downloader(DownloaderOptions options = {});
    ~Downloader();
    Downloader(const Downloader&) = delete;
    Downloader& operator=(const Downloader&) = delete;

    // Releases the connection; no request may follow.
    void close();

    // True when the host of `url` (an allowed address) accepts a connection,
    // TLS included, within the time-out; nothing is requested from it.
    // DownloadCancelled when cancelled meanwhile.
    bool can_connect(const QString& url);

    // GET of a JSON document (gzip allowed). NetworkUnavailable when the
    // request cannot be made; SourceUnavailable for a status other than 200
    // or a body that is not JSON.
    util::Json get_json(const QString& url);
    // The same for any small document (at most 16 MiB), as bytes.
    std::string get_bytes(const QString& url);

    // One file to `target` through its partial file, resumed from it.
    std::filesystem::path download(const FileSpec& spec, const std::filesystem::path& target);
    // A set into `dest`; complete files (by size) are skipped. One path per
    // entry, in order.
    std::vector<std::filesystem::path> download_all(
        const std::vector<FileSpec>& files, const std::filesystem::path& dest);
    std::filesystem::path download_parts(const FileSpec& spec, const std::filesystem::path& target);

    std::int64_t done() const noexcept { return done_; }
    std::int64_t total() const noexcept { return total_; }
    std::size_t chunk() const noexcept { return chunk_; }
    void emit_progress(bool force = false);

private:
    struct Fetch;
    struct Curl;
    std::int64_t fetch(const FileSpec& spec, const std::filesystem::path& part, std::int64_t offset, Sha256& h,
        std::int64_t base_done);
    bool cancelled() const;
    double now() const;

    DownloaderOptions options_;
    std::size_t chunk_;
    std::unique_ptr<Curl> curl_;
    std::int64_t done_ = 0;
    std::int64_t total_ = 0;
    double last_emit_ = 0.0;
    bool emitted_ = false;
};

// Whether `failure`, raised by a request to one host, is that host's
// alone: it could not be resolved or connected to while the host of
// `other` accepts a connection. Then the network works and that host is
// down or does not exist.
bool host_down_alone(Downloader& dl, const api::NetworkUnavailable& failure, const QString& other);

} // namespace verdolina::transcribe
