/*
 * Fetches files over HTTP with libcurl, resuming partial ones, and puts a file in place only after
 * its size and digest, where known, have matched. download_all walks the list and hands each file
 * to download, or to download_parts when it is split; both gather bytes in a ".part" file beside
 * the target. Network work runs through Curl::perform, which follows redirects itself and reports
 * to the caller through the callbacks of a Fetch. The digest is computed on a second thread by
 * HashBehind, which must be flushed before the digest is read. done_ and total_ carry the progress
 * across files, so each method remembers the value it started from and can go back to it on a
 * restart.
 */
#include "transcribe/downloader.h"

#include "api/curl_setup.h"
#include "api/errors.h"
#include "platform/atomic_file.h"
#include "platform/file_io.h"
#include "platform/private_files.h"
#include "platform/proxy.h"
#include "util/c_ptr.h"
#include "util/path.h"

#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <curl/curl.h>
#include <deque>
#include <exception>
#include <fstream>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace verdolina::transcribe {

namespace fs = std::filesystem;

namespace {

using Easy = util::CPtr<CURL, curl_easy_cleanup>;

// A manifest or a file listing; anything larger is not one.
constexpr std::size_t kMaxJsonBody = 16u * 1024 * 1024;
constexpr int kMaxRedirects = 10;
constexpr double kEmitInterval = 0.2;

// The lower bound keeps the result at 1 ms or more, because libcurl reads a zero connect time-out
// as its own default. The upper bound gives 1,000,000,000 ms, which still fits a 32-bit long.
long timeout_ms(double seconds)
{
    return static_cast<long>(std::clamp(seconds, 0.001, 1e6) * 1000.0);
}

bool is_redirect(long status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Lets perform report a refused certificate as CertificateRejected with the host's name instead of
// as a network that is down.
bool certificate_failure(CURLcode result)
{
    return result == CURLE_PEER_FAILED_VERIFICATION || result == CURLE_SSL_ISSUER_ERROR
        || result == CURLE_SSL_PINNEDPUBKEYNOTMATCH || result == CURLE_SSL_INVALIDCERTSTATUS
        || result == CURLE_SSL_CACERT_BADFILE;
}

// Raises the same exception type as the std::filesystem calls, so callers handle stream and
// file-system failures alike.
[[noreturn]] void file_error(const char* what, const fs::path& p, int err)
{
    throw fs::filesystem_error(what, p, std::error_code(err, std::generic_category()));
}

// Zero stands for a missing file as well as an empty one, which suits resuming: both mean starting
// at the first byte. A regular file whose size cannot be read throws.
std::int64_t file_size_or_zero(const fs::path& p)
{
    std::error_code ec;
    if (!fs::is_regular_file(p, ec))
        return 0;
    const auto n = fs::file_size(p, ec);
    if (ec)
        throw fs::filesystem_error("cannot read the file size", p, ec);
    return static_cast<std::int64_t>(n);
}

// Quiet only about a file that is already gone; any other failure is raised.
void remove_quietly(const fs::path& p)
{
    std::error_code ec;
    fs::remove(p, ec);
    if (ec && ec != std::errc::no_such_file_or_directory)
        throw fs::filesystem_error("cannot delete the file", p, ec);
}

// resize_file would pad a shorter file with zeros, so callers pass a size no greater than the
// present length.
void cut_to(const fs::path& p, std::int64_t size)
{
    fs::resize_file(p, static_cast<std::uintmax_t>(size));
}

// Appends to the whole name, so "model.bin" gives "model.bin.part" and stays in the same folder,
// where the final move needs no copy between volumes.
fs::path sibling(const fs::path& target, const char* suffix)
{
    fs::path p = target;
    p += suffix;
    return p;
}

// An output stream of bytes, appended or written from the start.
class ByteSink {
public:
    ByteSink(const fs::path& p, bool append)
        : path_(p)
    {
        out_.open(p, std::ios::binary | (append ? std::ios::app : std::ios::trunc));
        if (!out_)
            file_error("cannot open the file for writing", p, errno);
    }
    void write(const char* data, std::size_t n)
    {
        out_.write(data, static_cast<std::streamsize>(n));
        if (!out_)
            file_error("cannot write the file", path_, errno);
    }
    // Buffered bytes may reach the disk only here, so a full disk can first show on closing.
    // Callers close explicitly because the stream's destructor would swallow that error.
    void close()
    {
        out_.close();
        if (!out_)
            file_error("cannot close the file", path_, errno);
    }

private:
    fs::path path_;
    std::ofstream out_;
};

// SHA-256 fed on a thread of its own: the receiving thread only copies each
// piece into a block, so hashing overlaps receiving and writing instead of
// adding to them (hashing alone is about as slow as loopback receiving).
class HashBehind {
public:
    HashBehind(Sha256& h, std::size_t block)
        : h_(h)
        , block_(std::max<std::size_t>(block, 64 * 1024))
    {
        // The fixed stock of blocks bounds the memory: with 1 MiB blocks at most 4 MiB wait for
        // hashing, after which the receiving thread pauses. The thread starts only once the blocks
        // exist.
        for (int i = 0; i < kBlocks; ++i)
            free_.emplace_back().reserve(block_);
        worker_ = std::thread([this] { run(); });
    }
    // Pending blocks are dropped: only a failed transfer leaves any.
    ~HashBehind()
    {
        {
            // Set under the mutex, so the worker cannot test the flag, miss the change and then
            // sleep through the notification.
            std::lock_guard lock(mutex_);
            quit_ = true;
        }
        changed_.notify_all();
        worker_.join();
    }
    HashBehind(const HashBehind&) = delete;
    HashBehind& operator=(const HashBehind&) = delete;

    // Cuts the input at block borders: with 64 KiB blocks, 100 KiB of data hands over one full
    // block and leaves 36 KiB in current_ until more data or a flush.
    void update(const char* data, std::size_t n)
    {
        while (n > 0) {
            if (!filling_)
                take_block();
            const std::size_t k = std::min(n, block_ - current_.size());
            current_.append(data, k);
            data += k;
            n -= k;
            if (current_.size() == block_)
                hand_over();
        }
    }
    // Returns once every byte given is in the digest; raises what hashing raised.
    void flush()
    {
        if (filling_)
            hand_over();
        // An empty queue is not enough: the last block leaves full_ before it is hashed, and busy_
        // covers that gap.
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return full_.empty() && !busy_; });
        rethrow_failure();
    }
    void reset()
    {
        // The worker uses h_ without holding the lock, so the digest may be cleared only after
        // flush has left it idle.
        flush();
        h_.reset();
    }

private:
    static constexpr int kBlocks = 4;

    // Called with the mutex held, as the worker writes failure_. The failure is not cleared, so
    // every later take_block or flush raises it again.
    void rethrow_failure()
    {
        if (failure_)
            std::rethrow_exception(failure_);
    }
    void take_block()
    {
        std::unique_lock lock(mutex_);
        // A failure also ends the wait, so a hashing error reaches the receiving thread at its
        // next block instead of at the end of the file.
        changed_.wait(lock, [&] { return !free_.empty() || failure_; });
        rethrow_failure();
        current_ = std::move(free_.back());
        free_.pop_back();
        current_.clear();
        filling_ = true;
    }
    void hand_over()
    {
        {
            std::lock_guard lock(mutex_);
            // Blocks join at the back and the worker takes them from the front; a digest depends
            // on byte order, so this queue has to stay first in, first out.
            full_.push_back(std::move(current_));
        }
        filling_ = false;
        changed_.notify_all();
    }
    void run()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [&] { return quit_ || !full_.empty(); });
            // Tested before the queue is looked at, which is what makes the destructor leave
            // pending blocks unhashed.
            if (quit_)
                return;
            std::string block = std::move(full_.front());
            full_.pop_front();
            busy_ = true;
            // Hashing runs unlocked, so the receiving thread can fill and queue further blocks
            // meanwhile.
            lock.unlock();
            std::exception_ptr failed;
            try {
                h_.update(block.data(), block.size());
            } catch (...) {
                // An exception leaving a thread's function would end the program, so it is stored
                // here and raised on the receiving thread.
                failed = std::current_exception();
            }
            lock.lock();
            busy_ = false;
            if (failed && !failure_)
                failure_ = failed;
            // The block goes back even after a failure, and the loop goes on draining the queue;
            // otherwise flush would wait forever.
            free_.push_back(std::move(block));
            changed_.notify_all();
        }
    }

    Sha256& h_;
    const std::size_t block_;
    std::string current_; // filled by the receiving thread alone
    bool filling_ = false;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> free_;
    std::deque<std::string> full_;
    bool busy_ = false;
    bool quit_ = false;
    std::exception_ptr failure_;
    std::thread worker_;
};

// The start offset of "bytes START-END/TOTAL", or none.
std::optional<std::int64_t> range_start(const std::string& value)
{
    const std::string prefix = "bytes ";
    if (value.rfind(prefix, 0) != 0)
        return std::nullopt;
    std::int64_t start = 0;
    std::size_t i = prefix.size();
    const std::size_t first = i;
    while (i < value.size() && value[i] >= '0' && value[i] <= '9') {
        // Stops before the next digit could overflow: at or below this limit, ten times the value
        // plus nine still fits.
        if (start > (INT64_MAX - 9) / 10)
            return std::nullopt;
        start = start * 10 + (value[i] - '0');
        ++i;
    }
    if (i == first || i >= value.size() || value[i] != '-')
        return std::nullopt;
    return start;
}

} // namespace

// https is allowed to any host, plain http only to this machine. The host is compared whole, so a
// longer name that merely begins with "localhost" does not pass.
bool is_allowed_address(const QString& url)
{
    const QUrl u(url, QUrl::StrictMode);
    if (!u.isValid() || u.host().isEmpty())
        return false;
    const QString scheme = u.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    const QString host = u.host().toLower();
    return host == QLatin1String("127.0.0.1") || host == QLatin1String("localhost") || host == QLatin1String("::1");
}

// One exchange as the callbacks see it.
struct Downloader::Fetch {
    // Called once with the final answer's status and Content-Range, before
    // its first body byte or at its end; false aborts the transfer quietly.
    std::function<bool(long status, const std::string& content_range)> on_head;
    // Each piece of the final body; false stops reading quietly.
    std::function<bool(const char* data, std::size_t n)> on_body;
    bool gzip = false;
    std::string range; // "bytes=N-" or empty
};

struct Downloader::Curl {
    Easy easy;
    bool closed = false;
    // Read once, when the downloader is made; a later change of the system's proxy takes a new
    // Downloader to be seen.
    std::optional<platform::ProxySetting> proxy = platform::user_proxy();

    // The handle, made at the first request: a library that cannot be
    // loaded is a failed connection like any other.
    CURL* handle()
    {
        if (closed)
            throw std::logic_error("the downloader is closed");
        if (!easy) {
            try {
                api::init_curl_once();
            } catch (const api::TransportError&) {
                throw api::NetworkUnavailable({}, std::current_exception());
            }
            easy.reset(curl_easy_init());
            if (!easy)
                throw std::bad_alloc();
        }
        return easy.get();
    }

    // The state of one hop, reached by the static callbacks through their user pointer. stopped,
    // cancelled and error record why a callback ended the transfer, since libcurl's result code
    // alone does not tell.
    struct Transfer {
        Downloader* owner = nullptr;
        const Fetch* fetch = nullptr;
        CURL* easy = nullptr;
        std::string content_range;
        bool head_seen = false;
        bool redirecting = false;
        bool stopped = false; // quiet end, asked for by a callback
        bool cancelled = false;
        std::exception_ptr error;
    };

    void perform(Downloader* owner, const DownloaderOptions& options, const QString& first_url, const Fetch& fetch);

    static size_t on_header(char* data, size_t size, size_t n, void* user)
    {
        auto* t = static_cast<Transfer*>(user);
        const std::string_view line(data, size * n);
        // A status line opens a new block of headers, for instance after an interim answer, so a
        // Content-Range from the block before must not survive it.
        if (line.rfind("HTTP/", 0) == 0) {
            t->content_range.clear();
        } else if (const auto v = api::header_value(line, "content-range")) {
            t->content_range = std::string(*v);
        }
        return size * n;
    }

    // Nothing may unwind through libcurl: a failure is kept and raised once
    // the transfer has stopped.
    static bool head(Transfer* t)
    {
        // Runs before each piece of body but asks on_head only the first time; after that it
        // repeats whether the transfer goes on.
        if (t->head_seen)
            return !t->stopped;
        t->head_seen = true;
        long status = 0;
        curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
        if (is_redirect(status)) {
            // on_head is not told about a redirect. on_write then swallows the body, and perform
            // moves on to the next address.
            t->redirecting = true;
            return true;
        }
        try {
            if (!t->fetch->on_head(status, t->content_range))
                t->stopped = true;
        } catch (...) {
            t->error = std::current_exception();
        }
        return !t->stopped && !t->error;
    }

    static size_t on_write(char* data, size_t size, size_t n, void* user)
    {
        auto* t = static_cast<Transfer*>(user);
        const size_t len = size * n;
        // Returning an error makes libcurl end the transfer with a failure code; perform looks at
        // the flags first and so knows it was asked for.
        if (!head(t))
            return CURL_WRITEFUNC_ERROR;
        if (t->redirecting)
            return len;
        try {
            if (!t->fetch->on_body(data, len)) {
                t->stopped = true;
                return CURL_WRITEFUNC_ERROR;
            }
        } catch (...) {
            t->error = std::current_exception();
            return CURL_WRITEFUNC_ERROR;
        }
        return len;
    }

    // libcurl calls this while no data arrives too, so a cancel takes effect during a stalled
    // connection and not just between pieces. A non-zero result aborts the transfer.
    static int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
    {
        auto* t = static_cast<Transfer*>(user);
        if (t->owner->cancelled()) {
            t->cancelled = true;
            return 1;
        }
        return 0;
    }
};

// chunk_ reads options_ because the parameter has been moved from. It is at least 1: with zero,
// the loop over received pieces in fetch would never advance.
Downloader::Downloader(DownloaderOptions options)
    : options_(std::move(options))
    , chunk_(std::max<std::size_t>(options_.chunk, 1))
    , curl_(std::make_unique<Curl>())
{
}

// Defined here, where Curl is a complete type, as unique_ptr needs for deleting it.
Downloader::~Downloader() = default;

// Final: a later request gets std::logic_error from handle(), not a fresh connection.
void Downloader::close()
{
    curl_->easy.reset();
    curl_->closed = true;
}

// Opens a connection without sending a request, so it tells whether the host answers, not whether
// the file exists. Failures to connect give false; a cancel still throws.
bool Downloader::can_connect(const QString& url)
{
    if (!is_allowed_address(url))
        return false;
    try {
        // Called only for its side effects: the library is initialised before a handle is made
        // below, and a closed downloader is refused.
        curl_->handle();
    } catch (const api::NetworkUnavailable&) {
        return false;
    }
    // A handle of its own, so that the connection closes with it.
    Easy probe(curl_easy_init());
    if (!probe)
        throw std::bad_alloc();
    CURL* easy = probe.get();
    Curl::Transfer t;
    t.owner = this;
    const std::string address = url.toStdString();
    curl_easy_setopt(easy, CURLOPT_URL, address.c_str());
    api::set_connection_rules(easy, options_.ca_file, curl_->proxy);
    curl_easy_setopt(easy, CURLOPT_CONNECT_ONLY, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, timeout_ms(options_.timeout));
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Curl::on_progress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &t);
    const CURLcode result = curl_easy_perform(easy);
    if (t.cancelled)
        throw DownloadCancelled();
    return result == CURLE_OK;
}

bool Downloader::cancelled() const
{
    return options_.should_cancel && options_.should_cancel();
}

double Downloader::now() const
{
    if (options_.clock)
        return options_.clock();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void Downloader::emit_progress(bool force)
{
    if (!options_.on_progress)
        return;
    const double t = now();
    // Unforced reports come at most every 0.2 s: after one at 10.0, a call at 10.1 is dropped and
    // one at 10.25 goes out. emitted_ lets the first one through whatever the clock shows.
    if (!force && emitted_ && t - last_emit_ < kEmitInterval)
        return;
    last_emit_ = t;
    emitted_ = true;
    try {
        options_.on_progress(done_, total_);
    } catch (...) {
        // A broken progress display must not stop the download.
    }
}

// GET of `url` following redirects to allowed addresses; the callbacks of
// `fetch` see only the final answer. Raises NetworkUnavailable for the
// network, SourceUnavailable for an address that is not allowed,
// DownloadCancelled, or what a callback raised.
void Downloader::Curl::perform(
    Downloader* owner, const DownloaderOptions& options, const QString& first_url, const Fetch& fetch)
{
    CURL* easy = handle();
    std::string url = first_url.toStdString();
    for (int hop = 0;; ++hop) {
        // Checked on every hop, so a redirect cannot lead from an allowed address to one that is
        // not.
        if (!is_allowed_address(QString::fromStdString(url)))
            throw SourceUnavailable(QStringLiteral("недопустимый адрес загрузки: ") + QString::fromStdString(url));
        // Clears the options of the previous hop but keeps open connections, so a further request
        // to the same host can reuse one.
        curl_easy_reset(easy);
        Transfer t;
        t.owner = owner;
        t.fetch = &fetch;
        t.easy = easy;
        api::CurlHeaders headers;
        auto add_header = [&](const std::string& line) { api::append_header(headers, line); };
        if (!fetch.range.empty())
            add_header("Range: " + fetch.range);
        char errbuf[CURL_ERROR_SIZE] = {};
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        api::set_connection_rules(easy, options.ca_file, proxy);
        // Files come as they are stored, so offsets and sizes are the file's.
        if (fetch.gzip)
            curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "gzip");
        curl_easy_setopt(easy, CURLOPT_USERAGENT, "Verdolina");
        const long connect_ms = timeout_ms(options.timeout);
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, connect_ms);
        // Silence: less than a byte a second for the whole time-out.
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
        // Whole seconds and at least one: a time-out of 500 ms would round down to zero, which
        // switches the check off.
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, std::max(1L, connect_ms / 1000));
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers.get());
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errbuf);
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Curl::on_header);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, &t);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Curl::on_write);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t);
        curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Curl::on_progress);
        curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &t);
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        // Larger pieces: fewer writes and digest calls per gigabyte.
        curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, 512L * 1024);

        const CURLcode result = curl_easy_perform(easy);
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        char* location = nullptr;
        std::string next;
        if (curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location)
            next = location;
        const QString message = QString::fromUtf8(*errbuf ? errbuf : curl_easy_strerror(result));
        // errbuf lives only for this turn of the loop while the handle lives on, so libcurl must
        // not keep the pointer.
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, nullptr);

        // The flags come before the result code: an end asked for by a callback also arrives as a
        // libcurl failure and would otherwise be reported as a lost network.
        if (t.error)
            std::rethrow_exception(t.error);
        if (t.cancelled)
            throw DownloadCancelled();
        if (t.stopped)
            return;
        if (result != CURLE_OK) {
            if (certificate_failure(result))
                throw api::CertificateRejected(
                    api::CertificateRejected::Reason::Other, QUrl(QString::fromStdString(url)).host());
            // A host that is not there is told apart: the mirror's callers
            // ask whether the network itself is down.
            if (result == CURLE_COULDNT_RESOLVE_HOST || result == CURLE_COULDNT_CONNECT)
                throw api::NetworkUnavailable({}, std::make_exception_ptr(HostUnreachable(message)));
            throw api::NetworkUnavailable({}, std::make_exception_ptr(api::TransportError(message)));
        }
        if (is_redirect(status) && !next.empty()) {
            // hop counts from 0, so a redirect in answer to the tenth request ends the chain.
            if (hop + 1 >= kMaxRedirects)
                throw SourceUnavailable(QStringLiteral("слишком много перенаправлений: ") + first_url);
            url = next;
            continue;
        }
        // An answer without a body reaches its head here.
        if (!t.head_seen) {
            head(&t);
            if (t.error)
                std::rethrow_exception(t.error);
        }
        return;
    }
}

// True only when the failure was HostUnreachable and `other` can be reached, meaning the network
// works and just that host is down. Any other cause, or none, gives false without a probe.
bool host_down_alone(Downloader& dl, const api::NetworkUnavailable& failure, const QString& other)
{
    if (!failure.cause() || other.isEmpty())
        return false;
    try {
        std::rethrow_exception(failure.cause());
    } catch (const HostUnreachable&) {
        return dl.can_connect(other);
    } catch (...) {
        return false;
    }
}

std::string Downloader::get_bytes(const QString& url)
{
    std::string body;
    long answered = 0;
    Fetch f;
    f.gzip = true;
    f.on_head = [&](long status, const std::string&) {
        answered = status;
        // Any other status stops the transfer before its body is read; the check after perform
        // turns it into an error with the number.
        return status == 200;
    };
    f.on_body = [&](const char* data, std::size_t n) {
        // The limit counts unpacked bytes, as libcurl decodes gzip before the callback. body never
        // exceeds the limit, so the subtraction cannot wrap.
        if (n > kMaxJsonBody - body.size())
            throw SourceUnavailable(QStringLiteral("слишком большой ответ: ") + url);
        body.append(data, n);
        return true;
    };
    curl_->perform(this, options_, url, f);
    if (answered != 200)
        throw SourceUnavailable(QStringLiteral("HTTP %1: %2").arg(answered).arg(url));
    return body;
}

util::Json Downloader::get_json(const QString& url)
{
    auto value = util::parse_or_none(get_bytes(url));
    if (!value)
        throw SourceUnavailable(QStringLiteral("не JSON: ") + url);
    return std::move(*value);
}

// Resumes from the ".part" file. For a size of 10, a partial file of 4 is hashed and the rest
// requested from byte 4, one of 10 needs no request, and one of 12 is deleted and begun again. A
// network failure or a cancel leaves the partial file for the next call; a wrong size or digest
// deletes it, so that a retry does not continue from bad bytes.
fs::path Downloader::download(const FileSpec& spec, const fs::path& target)
{
    if (target.has_parent_path())
        platform::create_private_directories(target.parent_path());
    const fs::path part = sibling(target, ".part");
    Sha256 h;
    std::int64_t offset = file_size_or_zero(part);
    if (spec.size && offset > *spec.size) {
        remove_quietly(part);
        offset = 0;
    }
    // The digest covers the whole file, so bytes kept from an earlier run have to go through it
    // before new ones are added.
    if (offset > 0) {
        platform::InputFile in(part);
        std::string buf(chunk_, '\0');
        while (std::size_t n = in.read(buf.data(), buf.size()))
            h.update(buf.data(), n);
    }
    const std::int64_t base_done = done_;
    done_ = base_done + offset;
    // With an unknown size the server is always asked, even if the partial file is whole; fetch
    // then takes status 416 as the sign of completion.
    if (!spec.size || offset < *spec.size)
        offset = fetch(spec, part, offset, h, base_done);

    // Measured on disk, after fetch has closed the file, and not taken from the running offset.
    const std::int64_t found = file_size_or_zero(part);
    if (spec.size && found != *spec.size) {
        remove_quietly(part);
        throw IntegrityError(QStringLiteral("размер %1: %2 вместо %3").arg(spec.path).arg(found).arg(*spec.size));
    }
    if (spec.sha256 && !spec.sha256->isEmpty() && QString::fromStdString(h.hex()) != *spec.sha256) {
        remove_quietly(part);
        throw IntegrityError(QStringLiteral("контрольная сумма ") + spec.path + QStringLiteral(" не совпала"));
    }
    // An empty file may have had no body to create its partial file.
    if (!fs::exists(part))
        ByteSink(part, false).close();
    // Moved only after both checks, so the target name never holds a half-received file from this
    // method.
    platform::move_file_into_place(part, target);
    done_ = base_done + found;
    return target;
}

// Appends to `part` from `offset` and returns the offset reached. Until it returns, h belongs to
// the HashBehind and must not be touched directly. The loop runs at most twice: the second request
// has no range, and with offset 0 a misplaced 206 throws instead of asking for another turn.
std::int64_t Downloader::fetch(
    const FileSpec& spec, const fs::path& part, std::int64_t offset, Sha256& h, std::int64_t base_done)
{
    HashBehind hash(h, chunk_);
    for (;;) {
        std::optional<ByteSink> out;
        bool misplaced = false; // a 206 that does not continue the file
        Fetch f;
        if (offset > 0)
            f.range = "bytes=" + std::to_string(offset) + "-";
        const auto reject
            = [&](long status) { return SourceUnavailable(QStringLiteral("HTTP %1: %2").arg(status).arg(spec.path)); };
        f.on_head = [&](long status, const std::string& content_range) {
            if (status == 416) {
                if (offset == 0)
                    throw reject(status);
                return false; // the partial file is complete
            }
            if (status == 200) {
                // The server ignored the range and sends the file from its start, so the digest,
                // the offset and the progress all go back before the first byte is written.
                if (offset > 0) {
                    offset = 0;
                    hash.reset();
                    done_ = base_done;
                }
            } else if (status == 206) {
                // Appending a range from elsewhere would corrupt the file
                // undetected when it has no digest.
                const auto start = range_start(content_range);
                if (start != std::optional<std::int64_t>(offset)) {
                    if (offset == 0)
                        throw reject(status);
                    misplaced = true;
                    return false;
                }
            } else {
                throw reject(status);
            }
            // Opened only once the answer is accepted, so a refused request leaves the partial
            // file as it was. Offset 0 truncates it, anything else appends.
            out.emplace(part, offset > 0);
            return true;
        };
        f.on_body = [&](const char* data, std::size_t n) {
            // Pieces larger than chunk_ are split, so that cancelling and progress are looked at
            // between them.
            for (std::size_t at = 0; at < n; at += chunk_) {
                const std::size_t len = std::min(chunk_, n - at);
                if (cancelled())
                    throw DownloadCancelled();
                out->write(data + at, len);
                hash.update(data + at, len);
                offset += static_cast<std::int64_t>(len);
                done_ += static_cast<std::int64_t>(len);
                emit_progress();
            }
            // More bytes than the known size end the transfer early; the size check in download
            // then deletes the file and throws.
            return !(spec.size && offset > *spec.size);
        };
        curl_->perform(this, options_, spec.url, f);
        // `out` is empty when on_head refused the answer, as with 416. Closing comes first so that
        // a write error is raised before the offset is returned as done.
        if (out)
            out->close();
        hash.flush();
        if (!misplaced)
            return offset;
        // Start over from the first byte, with a request without a range.
        offset = 0;
        hash.reset();
        done_ = base_done;
    }
}

// Returns the local paths in the order of `files`. The first failure ends the run; files finished
// before it stay and are skipped by the next call.
std::vector<fs::path> Downloader::download_all(const std::vector<FileSpec>& files, const fs::path& dest)
{
    platform::create_private_directories(dest);
    total_ = 0;
    // Files of unknown size add nothing to the total, so done_ can pass total_ when there are
    // some.
    for (const auto& f : files)
        total_ += f.size.value_or(0);
    done_ = 0;
    std::vector<fs::path> out;
    out.reserve(files.size());
    for (const auto& f : files) {
        const fs::path target = dest / util::path_from_qstring(f.path);
        std::error_code ec;
        if (fs::is_regular_file(target, ec)) {
            const std::int64_t have = file_size_or_zero(target);
            // A file already in place is recognised by its size alone, or by its mere presence
            // when the size is unknown; its digest is not computed again.
            if (!f.size || have == *f.size) {
                done_ += have;
                emit_progress(true);
                out.push_back(target);
                continue;
            }
        }
        out.push_back(f.parts.empty() ? download(f, target) : download_parts(f, target));
    }
    emit_progress(true);
    return out;
}

namespace {

// The local name of part `i`: its position, at least three digits.
std::string part_name(std::size_t i)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%03zu", i);
    return buf;
}

} // namespace

// Fetches the parts one by one into ".parts" and appends each to the ".part" assembly, deleting it
// once merged, so at most one part is stored twice at a time. Between runs the assembly's length
// alone tells how far the work got.
fs::path Downloader::download_parts(const FileSpec& spec, const fs::path& target)
{
    if (target.has_parent_path())
        platform::create_private_directories(target.parent_path());
    const fs::path assembly = sibling(target, ".part");
    const fs::path parts_dir = sibling(target, ".parts");

    // bounds[i] is where part i starts and the last entry is the full length: parts of 3, 3 and 1
    // give 0, 3, 6, 7.
    std::vector<std::int64_t> bounds { 0 };
    for (const auto& p : spec.parts)
        bounds.push_back(bounds.back() + p.size.value_or(0));

    std::error_code ec;
    const bool exists = fs::is_regular_file(assembly, ec);
    const std::int64_t have = exists ? file_size_or_zero(assembly) : 0;
    // Finds the last border the assembly has reached. With borders 0, 3, 6, 7 and 5 bytes present,
    // k is 1 and the file is cut back to 3, so part 1 is merged again from its start. With 7
    // present, k is 3 and only the final checks remain.
    std::size_t k = 0;
    for (std::size_t j = 0; j < bounds.size(); ++j)
        if (bounds[j] <= have)
            k = j;
    if (exists && have != bounds[k])
        cut_to(assembly, bounds[k]);

    Sha256 h;
    std::string buf(chunk_, '\0');
    if (bounds[k] > 0) {
        platform::InputFile in(assembly);
        while (std::size_t n = in.read(buf.data(), buf.size()))
            h.update(buf.data(), n);
    }
    // Parts merged by an earlier run count as done at once; the forced report shows this before
    // the first request.
    const std::int64_t base = done_;
    done_ = base + bounds[k];
    emit_progress(true);

    for (std::size_t i = k; i < spec.parts.size(); ++i) {
        const FileSpec& p = spec.parts[i];
        const fs::path file = parts_dir / part_name(i);
        // A part can be complete but unmerged if the last run stopped while appending it. Its size
        // and digest are checked again before it replaces a download.
        const bool reusable = fs::is_regular_file(file, ec) && (!p.size || file_size_or_zero(file) == *p.size)
            && (!p.sha256 || QString::fromStdString(sha256_file(file, chunk_)) == *p.sha256);
        // download moves done_ forward itself, so only the reused part has to be added here.
        if (reusable)
            done_ += p.size.value_or(0);
        else
            download(p, file);
        {
            platform::InputFile in(file);
            ByteSink out(assembly, true);
            while (std::size_t n = in.read(buf.data(), buf.size())) {
                if (cancelled()) {
                    // Closed before cutting, since bytes still buffered would lengthen the file
                    // again. The part file is kept, so the next run can merge it without fetching.
                    out.close();
                    cut_to(assembly, bounds[i]);
                    throw DownloadCancelled();
                }
                out.write(buf.data(), n);
                h.update(buf.data(), n);
            }
            out.close();
        }
        // Deleted only after the assembly has closed without error; until then this is the one
        // complete copy of the part.
        remove_quietly(file);
    }

    const std::int64_t final_size = file_size_or_zero(assembly);
    const bool bad_size = spec.size && final_size != *spec.size;
    // h has taken the kept bytes and then each part in order, so it stands for the whole file
    // without another read.
    const bool bad_digest = spec.sha256 && !spec.sha256->isEmpty() && QString::fromStdString(h.hex()) != *spec.sha256;
    if (bad_size || bad_digest) {
        // Both the assembly and the loose parts go, as a mismatch does not tell which part was
        // wrong; the next call starts from nothing.
        remove_quietly(assembly);
        fs::remove_all(parts_dir, ec);
        throw IntegrityError(
            QStringLiteral("файл ") + spec.path + QStringLiteral(" после сборки из частей не совпал с манифестом"));
    }
    // Parts that are all empty have all their borders at 0, so k lies past the last part, the loop
    // never runs and nothing has created the assembly.
    if (!fs::exists(assembly))
        ByteSink(assembly, false).close();
    platform::move_file_into_place(assembly, target);
    fs::remove_all(parts_dir, ec);
    // Sets the progress from the real length, whatever the separate parts have added on the way.
    done_ = base + final_size;
    return target;
}

} // namespace verdolina::transcribe
