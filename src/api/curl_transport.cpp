/*
 * Runs one HTTP exchange at a time per calling thread, over a pool of libcurl handle pairs. send
 * and stream both enter perform, which takes a pair, sets its options, drives it in a poll loop
 * and gives it back. The callbacks run inside that loop on the same thread and report through a
 * Transfer on its stack: they fill the response and set flags. After the loop those flags are
 * turned into exceptions, ahead of libcurl's own result code. Threads meet only in Shared, where
 * mutexes guard the idle list and the DNS and TLS session caches.
 */
#include "api/curl_transport.h"

#include "api/errors.h"
#include "api/curl_setup.h"
#include "platform/proxy.h"
#include "util/c_ptr.h"
#include "util/path.h"

#include <QUrl>
#include <algorithm>
#include <array>
#include <chrono>
#include <curl/curl.h>
#include <mutex>
#include <new>
#include <openssl/x509_vfy.h>
#include <optional>
#include <vector>

namespace verdolina::api {

namespace {

using Clock = std::chrono::steady_clock;
using Easy = util::CPtr<CURL, curl_easy_cleanup>;
using Multi = util::CPtr<CURLM, curl_multi_cleanup>;
using Share = util::CPtr<CURLSH, curl_share_cleanup>;

// Idle handle pairs kept for reuse; each holds its kept-alive connection.
constexpr std::size_t kMaxIdle = 16;
// Header bytes of one answer; the service sends a handful of short ones.
constexpr std::size_t kMaxHeaderBytes = 256 * 1024;

std::string_view trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

// The state of one exchange, seen by the callbacks.
struct Transfer {
    CURL* easy = nullptr;
    const HttpRequest* request = nullptr;
    const ChunkHandler* on_chunk = nullptr;
    HttpResponse response;
    // What the chunk handler threw, held until libcurl has returned and perform can raise it
    // again.
    std::exception_ptr handler_error;
    Clock::time_point last_activity = Clock::now();
    // The last byte totals seen by on_progress, which compares them to tell real traffic from a
    // mere tick.
    curl_off_t seen_down = 0, seen_up = 0;
    std::size_t header_bytes = 0;
    bool in_headers = false; // after a status line, before the blank line
    bool cancelled = false;
    bool too_large = false;
};

size_t on_header(char* data, size_t size, size_t n, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    t->last_activity = Clock::now();
    const std::string_view line(data, size * n);
    t->header_bytes += line.size();
    // The count covers every header block of the exchange, since a new status line does not reset
    // it. Returning 0 for a line that has bytes makes libcurl abort.
    if (t->header_bytes > kMaxHeaderBytes) {
        t->too_large = true;
        return 0;
    }
    if (line.rfind("HTTP/", 0) == 0) {
        // A new status line (after 100 Continue): the headers start over.
        t->response.headers = Headers();
        t->in_headers = true;
    } else if (trim(line).empty()) {
        t->in_headers = false;
    } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
        t->response.headers.add(std::string(trim(line.substr(0, colon))), std::string(trim(line.substr(colon + 1))));
    }
    return size * n;
}

size_t on_write(char* data, size_t size, size_t n, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    t->last_activity = Clock::now();
    const size_t len = size * n;
    if (t->request->stop.stop_requested()) {
        t->cancelled = true;
        return CURL_WRITEFUNC_ERROR;
    }
    if (!t->on_chunk) {
        // Past the cap the transfer ends here, before the bytes are kept.
        std::string& body = t->response.body;
        // Subtracting the clamped size from the cap avoids both overflow and wrap-around. With a
        // cap of 100 and 80 bytes held, 20 more fit and 30 are refused. A cap of 0 means no limit.
        if (t->request->max_body && len > t->request->max_body - std::min(body.size(), t->request->max_body)) {
            t->too_large = true;
            return CURL_WRITEFUNC_ERROR;
        }
        body.append(data, len);
        // The note carries the body's total size so far, not the size of this piece.
        if (t->request->held)
            t->request->held->note(body.size());
        return len;
    }
    long status = 0;
    // The handler gets the status with its first piece of the body; perform stores it only after
    // the transfer has ended.
    curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
    t->response.status = static_cast<int>(status);
    // Nothing may unwind through libcurl: a handler's failure ends the
    // transfer and is raised again once it has stopped.
    try {
        (*t->on_chunk)(t->response, std::string_view(data, len));
    } catch (...) {
        t->handler_error = std::current_exception();
        return CURL_WRITEFUNC_ERROR;
    }
    // A stop may have been requested while the handler ran, so it is tested again before more data
    // is taken.
    if (t->request->stop.stop_requested()) {
        t->cancelled = true;
        return CURL_WRITEFUNC_ERROR;
    }
    return len;
}

int on_progress(void* user, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up)
{
    auto* t = static_cast<Transfer*>(user);
    // libcurl also calls this when no bytes move. Counting such calls as activity would keep the
    // silence time-out from ever being reached.
    if (down != t->seen_down || up != t->seen_up) {
        t->seen_down = down;
        t->seen_up = up;
        t->last_activity = Clock::now();
    }
    if (t->request->stop.stop_requested()) {
        t->cancelled = true;
        // Any value but 0 aborts the transfer; the cancelled flag is what makes perform report it
        // as Cancelled.
        return 1;
    }
    return 0;
}

long to_ms(double seconds)
{
    // The lower bound gives 1 ms for zero or negative input, because libcurl reads a connect
    // time-out of 0 as its own default. 2.5 seconds become 2500.
    return static_cast<long>(std::clamp(seconds, 0.001, 1e7) * 1000.0);
}

// Why the server's certificate was refused, from the verification result
// of OpenSSL. The chain passed when libcurl's own host-name check refused
// it, which leaves "unspecified" there, or nothing but libcurl's message
// (TLS libraries other than OpenSSL report no result: -1).
CertificateRejected::Reason certificate_reason(long verify, const QString& curl_message)
{
    using R = CertificateRejected::Reason;
    switch (verify) {
    case X509_V_OK:
        return curl_message.contains(QLatin1String("host name")) ? R::WrongHost : R::Other;
    case X509_V_ERR_UNSPECIFIED:
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
        return R::WrongHost;
    case X509_V_ERR_CERT_HAS_EXPIRED:
        return R::Expired;
    case X509_V_ERR_CERT_NOT_YET_VALID:
        return R::NotYetValid;
    case X509_V_ERR_CERT_REVOKED:
        return R::Revoked;
    // In this group the chain could not be followed to an issuer that is trusted.
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
    case X509_V_ERR_CERT_UNTRUSTED:
        return R::Untrusted;
    default:
        return R::Other;
    }
}

// Other TLS errors, such as a failed handshake, are not counted here and end as a TransportError
// in perform.
bool certificate_failure(CURLcode result)
{
    return result == CURLE_PEER_FAILED_VERIFICATION || result == CURLE_SSL_ISSUER_ERROR
        || result == CURLE_SSL_PINNEDPUBKEYNOTMATCH || result == CURLE_SSL_INVALIDCERTSTATUS;
}

} // namespace

struct CurlTransport::Shared {
    // Members are destroyed in reverse order, so the easy handle goes before its multi handle, the
    // order libcurl asks for.
    struct Pair {
        Multi multi;
        Easy easy;
    };

    Share share;
    // One mutex for each kind of shared data, so a DNS lookup does not wait for the session cache.
    std::array<std::mutex, CURL_LOCK_DATA_LAST> locks;
    // The user's proxy beyond the environment, read once like the
    // environment itself.
    std::optional<platform::ProxySetting> proxy = platform::user_proxy();
    std::mutex idle_mutex;
    std::vector<Pair> idle; // most recently used last
    std::once_flag prepared;

    // The library is set up at the first request, not when the transport
    // is made at the program's start: it is loaded on first use.
    void prepare()
    {
        // If the set-up throws, call_once leaves the flag unset: that request fails and the next
        // one runs the set-up again.
        std::call_once(prepared, [this] {
            init_curl_once();
            // DNS answers and TLS sessions are shared by every handle;
            // connections stay with their handle pair, which libcurl
            // requires across threads.
            share.reset(curl_share_init());
            if (!share)
                throw std::bad_alloc();
            // The lock functions and their user pointer are in place before any data is shared,
            // and long before a second thread can use the share.
            curl_share_setopt(share.get(), CURLSHOPT_LOCKFUNC, &Shared::lock);
            curl_share_setopt(share.get(), CURLSHOPT_UNLOCKFUNC, &Shared::unlock);
            curl_share_setopt(share.get(), CURLSHOPT_USERDATA, this);
            curl_share_setopt(share.get(), CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
            curl_share_setopt(share.get(), CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
        });
    }

    // The access kind is ignored: readers take the mutex exclusively too.
    static void lock(CURL*, curl_lock_data data, curl_lock_access, void* user)
    {
        static_cast<Shared*>(user)->locks.at(static_cast<std::size_t>(data)).lock();
    }
    static void unlock(CURL*, curl_lock_data data, void* user)
    {
        static_cast<Shared*>(user)->locks.at(static_cast<std::size_t>(data)).unlock();
    }

    Pair take()
    {
        {
            std::lock_guard guard(idle_mutex);
            if (!idle.empty()) {
                // The pair used last is taken first, as its connection is the likeliest to be
                // still open.
                Pair p = std::move(idle.back());
                idle.pop_back();
                return p;
            }
        }
        Pair p { Multi(curl_multi_init()), Easy(curl_easy_init()) };
        if (!p.multi || !p.easy)
            throw std::bad_alloc();
        return p;
    }

    void give_back(Pair p)
    {
        std::lock_guard guard(idle_mutex);
        // When the list is full the pair is destroyed instead, and its connection closes with it.
        if (idle.size() < kMaxIdle)
            idle.push_back(std::move(p));
    }
};

CurlTransport::CurlTransport(CurlOptions options)
    : options_(std::move(options))
    , shared_(std::make_unique<Shared>())
{
}

// No send or stream may still be running, since perform uses options_ and shared_ until it has
// given its pair back.
CurlTransport::~CurlTransport()
{
    // Handles go before the share they use.
    shared_->idle.clear();
}

HttpResponse CurlTransport::send(const HttpRequest& request)
{
    return perform(request, nullptr);
}

// Blocks until the exchange ends. The handler runs on the calling thread, and on_write adds
// nothing to the response body in this mode.
HttpResponse CurlTransport::stream(const HttpRequest& request, const ChunkHandler& on_chunk)
{
    return perform(request, &on_chunk);
}

HttpResponse CurlTransport::perform(const HttpRequest& request, const ChunkHandler* on_chunk)
{
    if (request.stop.stop_requested())
        throw Cancelled();
    shared_->prepare();
    Shared::Pair pair = shared_->take();
    CURL* easy = pair.easy.get();
    CURLM* multi = pair.multi.get();
    // Clears every option of the earlier request but keeps live connections, which is the point of
    // reusing the pair.
    curl_easy_reset(easy);

    Transfer t;
    t.easy = easy;
    t.request = &request;
    t.on_chunk = on_chunk;

    CurlHeaders headers;
    auto add_header = [&](const std::string& line) { append_header(headers, line); };
    // "Name;" is libcurl's notation for a header with an empty value. "Name:" would remove the
    // header instead, which is how the "Expect:" line below works.
    for (const auto& [name, value] : request.headers.items())
        add_header(value.empty() ? name + ";" : name + ": " + value);
    // No "Expect: 100-continue" round trip before large bodies.
    add_header("Expect:");

    char errbuf[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(easy, CURLOPT_SHARE, shared_->share.get());
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    set_connection_rules(easy, options_.ca_file, shared_->proxy);
    // libcurl decodes the body before on_write sees it, so max_body limits the decoded size.
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "gzip, deflate, zstd");
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, to_ms(options_.connect_timeout));
    curl_easy_setopt(easy, CURLOPT_TCP_KEEPALIVE, 1L);
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errbuf);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &on_header);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &on_write);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t);
    // Progress calls are off by default, and without this on_progress would not run.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &on_progress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &t);
    if (request.method == "GET") {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else {
        // Only the method's name is replaced; the request is still sent as a POST, with its body.
        if (request.method != "POST")
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        // The explicit size lets the body contain zero bytes. libcurl does not copy the data, so
        // request.body must stay unchanged until the transfer ends.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data());
    }

    if (curl_multi_add_handle(multi, easy) != CURLM_OK)
        throw HttpError(QStringLiteral("libcurl refused the transfer"));
    bool timed_out = false;
    bool past_deadline = false;
    CURLcode result = CURLE_OK;
    bool done = false;
    {
        // A stop request wakes the wait below at once.
        std::stop_callback wake(request.stop, [multi] { curl_multi_wakeup(multi); });
        const auto silence = std::chrono::duration<double>(options_.timeout);
        // The silence rule counts any traffic as activity (pings too); the
        // deadline bounds the whole exchange however busy the line.
        const auto deadline = request.deadline > 0.0 ? Clock::now()
                + std::chrono::duration_cast<Clock::duration>(
                    std::chrono::duration<double>(std::min(request.deadline, 1e7)))
                                                     : Clock::time_point::max();
        for (;;) {
            int running = 0;
            if (curl_multi_perform(multi, &running) != CURLM_OK)
                break;
            int queued = 0;
            // The message belongs to libcurl and dies when the handle is removed, so the result is
            // copied out here.
            while (CURLMsg* msg = curl_multi_info_read(multi, &queued))
                if (msg->msg == CURLMSG_DONE) {
                    result = msg->data.result;
                    done = true;
                }
            if (done || !running)
                break;
            if (request.stop.stop_requested()) {
                t.cancelled = true;
                break;
            }
            const auto now = Clock::now();
            const auto idle = now - t.last_activity;
            // The limits are tested after the finished case, so an answer completed in this round
            // is returned even if it came late.
            if (idle >= silence) {
                timed_out = true;
                break;
            }
            if (now >= deadline) {
                past_deadline = true;
                break;
            }
            const auto wait = std::min<Clock::duration>(
                std::chrono::duration_cast<Clock::duration>(silence - idle), deadline - now);
            // The cast cuts fractions off, so one is added: 0.4 ms left would otherwise give a
            // wait of 0 and a busy loop. The wait is capped at one second, so 2500 ms left are
            // spent in several rounds.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(wait).count() + 1;
            curl_multi_poll(multi, nullptr, 0, static_cast<int>(std::clamp<long long>(left, 1, 1000)), nullptr);
        }
    }
    // The stop callback ended with the block above, and its destructor waits for a call in
    // progress. No late wake-up can therefore reach the multi handle once another request has the
    // pair.
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    t.response.status = static_cast<int>(status);
    long verify = 0;
    if (curl_easy_getinfo(easy, CURLINFO_SSL_VERIFYRESULT, &verify) != CURLE_OK)
        verify = -1;
    curl_multi_remove_handle(multi, easy);
    // The text is copied before the reset, and the status and verification result were read above,
    // because the reset clears what the handle knows of this transfer.
    const QString error_text = QString::fromUtf8(*errbuf ? errbuf : curl_easy_strerror(result));
    // A transfer broken off leaves its connection closed, so the pair may
    // still be reused; it keeps no pointer into this frame.
    curl_easy_reset(easy);
    shared_->give_back(std::move(pair));

    // The flags come before libcurl's code: a callback that aborts leaves only a general write or
    // abort error, which would otherwise be reported as a failed connection.
    if (t.handler_error)
        std::rethrow_exception(t.handler_error);
    if (t.cancelled)
        throw Cancelled();
    // A status of 0 means that no status line arrived, so the error carries no status.
    const std::optional<int> answered = status ? std::optional<int>(static_cast<int>(status)) : std::nullopt;
    if (t.too_large)
        throw ApiError::too_large(answered);
    if (past_deadline)
        throw ApiError::too_slow(answered);
    if (done && certificate_failure(result))
        throw CertificateRejected(
            certificate_reason(verify, error_text), QUrl(QString::fromStdString(request.url)).host());
    if (timed_out)
        throw TransportError(QStringLiteral("no data within the time-out"));
    if (!done)
        throw TransportError(QStringLiteral("transfer ended without a result"));
    switch (result) {
    case CURLE_OK:
        // Answers with an error status, such as 404 or 500, are returned here too; judging the
        // status is left to the caller.
        return std::move(t.response);
    case CURLE_OUT_OF_MEMORY:
        // libcurl gives this code to a header longer than it takes, too.
        if (t.in_headers)
            throw ApiError::too_large(answered);
        throw std::bad_alloc();
#if LIBCURL_VERSION_NUM >= 0x080600
    case CURLE_TOO_LARGE:
        throw ApiError::too_large(answered);
#endif
    // These codes concern the request, the answer's encoding or libcurl's build, not the
    // connection, so they are kept apart from TransportError.
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_BAD_FUNCTION_ARGUMENT:
    case CURLE_NOT_BUILT_IN:
        throw HttpError(error_text);
    default:
        throw TransportError(error_text);
    }
}

} // namespace verdolina::api
