/*
 * Runs an HTTP or HTTPS server on a loopback port inside the test process and answers as the
 * remote service would. Each request is recorded, delayed if the test asked for latency, and then
 * answered from a queue of scripted replies, a handler or built-in behaviour, in that order. A
 * Reply only describes the answer; the serving function turns it into a plain body, a stream,
 * generated data or a broken connection. One mutex guards the recorded and configured state, and a
 * second one with a condition variable lets shutdown interrupt any pause.
 */
#include "support/fake_service.h"
#include "support/env.h"

#include "support/temp_dir.h"
#include "util/c_ptr.h"
#include "util/path.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <httplib.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <random>
#include <stdexcept>
#include <zlib.h>

namespace verdolina::testing {

namespace {

// The sizes are compared first because std::equal reads as many characters from b as a has. The
// casts are needed because std::tolower is undefined for negative values.
bool iequals(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

using Pkey = util::CPtr<EVP_PKEY, EVP_PKEY_free>;
using Cert = util::CPtr<X509, X509_free>;
using Ext = util::CPtr<X509_EXTENSION, X509_EXTENSION_free>;

// The certificate is passed as both issuer and subject because it signs itself. X509_add_ext
// stores a copy, so the extension made here is still freed by its owner on return.
void add_extension(X509* cert, int nid, const char* value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    Ext ext(X509V3_EXT_conf_nid(nullptr, &ctx, nid, value));
    if (!ext || !X509_add_ext(cert, ext.get(), -1))
        throw std::runtime_error("certificate extension refused");
}

// The callback reports success with a nonzero value, as the PEM functions do. The file is closed
// before that result is examined, so a failed write does not leave the handle open.
void write_pem(const std::filesystem::path& path, const std::function<int(FILE*)>& write)
{
#ifdef _WIN32
    FILE* f = _wfopen(path.c_str(), L"wb");
#else
    FILE* f = std::fopen(path.c_str(), "wb");
#endif
    if (!f)
        throw std::runtime_error("cannot write " + path.string());
    const int ok = write(f);
    std::fclose(f);
    if (!ok)
        throw std::runtime_error("cannot write " + path.string());
}

// A self-signed certificate for `names` (subjectAltName form), made once
// per test process with a fresh key, in a folder removed at exit.
struct TestCertificate {
    // Must stay the first member: the two paths below are built from it during initialisation.
    TempDir dir;
    std::filesystem::path cert = dir / "service.crt";
    std::filesystem::path key = dir / "service.key";

    TestCertificate(const char* common_name, const char* names)
    {
        Pkey pkey(EVP_EC_gen("P-256"));
        Cert x509(X509_new());
        if (!pkey || !x509)
            throw std::runtime_error("cannot make the test certificate");
        // The field counts from zero, so 2 means X.509 version 3, the version that allows
        // extensions.
        X509_set_version(x509.get(), 2);
        unsigned char serial[8];
        RAND_bytes(serial, sizeof serial);
        // Clearing the top bit keeps the serial number within 63 bits, so its encoding needs no
        // extra leading byte.
        serial[0] &= 0x7f;
        util::CPtr<BIGNUM, BN_free> bn(BN_bin2bn(serial, sizeof serial, nullptr));
        BN_to_ASN1_INTEGER(bn.get(), X509_get_serialNumber(x509.get()));
        // Validity starts an hour in the past, so a small clock difference does not make the
        // certificate look not yet valid, and ends 30 days ahead.
        X509_gmtime_adj(X509_getm_notBefore(x509.get()), -3600);
        X509_gmtime_adj(X509_getm_notAfter(x509.get()), 30L * 86400);
        X509_set_pubkey(x509.get(), pkey.get());
        X509_NAME* name = X509_get_subject_name(x509.get());
        X509_NAME_add_entry_by_txt(
            name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(common_name), -1, -1, 0);
        // Issuer and subject are the same name, and the constraints below mark the certificate as
        // an authority. This lets the same file serve as the server's certificate and as the
        // client's trusted root.
        X509_set_issuer_name(x509.get(), name);
        add_extension(x509.get(), NID_basic_constraints, "critical,CA:TRUE");
        add_extension(x509.get(), NID_key_usage, "critical,digitalSignature,keyCertSign");
        // The identifier is a hash of the public key, so the key has to be set on the certificate
        // before this point.
        add_extension(x509.get(), NID_subject_key_identifier, "hash");
        add_extension(x509.get(), NID_subject_alt_name, names);
        // Signing comes last because the signature covers every field and extension set above.
        if (!X509_sign(x509.get(), pkey.get(), EVP_sha256()))
            throw std::runtime_error("cannot sign the test certificate");
        write_pem(cert, [&](FILE* f) { return PEM_write_X509(f, x509.get()); });
        // No cipher or passphrase is given, so the key is written unencrypted and the server can
        // load it without a prompt.
        write_pem(
            key, [&](FILE* f) { return PEM_write_PrivateKey(f, pkey.get(), nullptr, nullptr, 0, nullptr, nullptr); });
    }
};

// Both certificates are made on the first call, whichever one is asked for. Initialisation of
// local statics is thread-safe, and the returned reference stays valid until the process exits.
const TestCertificate& test_certificate(FakeService::Identity identity)
{
    // Clients connect by address, so the IP entry is what makes the host check pass. The second
    // certificate lacks it, so a client that trusts it but compares names must still refuse the
    // connection.
    static const TestCertificate loopback("127.0.0.1", "IP:127.0.0.1,DNS:localhost");
    static const TestCertificate other("service.example", "DNS:service.example");
    return identity == FakeService::Identity::Loopback ? loopback : other;
}

// Raw deflate in a gzip wrapper of `size` zero bytes, fed in pieces so the
// zeros are never held whole.
std::string gzip_zeros(std::size_t size)
{
    z_stream z {};
    // The value 31 is the largest window, 15, plus 16, which tells zlib to write a gzip header and
    // trailer.
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 31, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("zlib refused");
    const std::string zeros(1 << 20, '\0');
    std::string out;
    std::string buf(1 << 16, '\0');
    std::size_t left = size;
    int flush = Z_NO_FLUSH;
    // Feeds at most 1 MiB at a time: 2.5 MiB goes in as 1, 1 and 0.5, and only the last piece
    // carries Z_FINISH. The body runs at least once, so a size of zero still gives a complete gzip
    // stream.
    do {
        const std::size_t n = std::min(left, zeros.size());
        left -= n;
        flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
        z.avail_in = static_cast<uInt>(n);
        // A full output buffer means that more output may be waiting, so deflate is called again
        // on the same input until it leaves room.
        do {
            z.next_out = reinterpret_cast<Bytef*>(buf.data());
            z.avail_out = static_cast<uInt>(buf.size());
            deflate(&z, flush);
            out.append(buf.data(), buf.size() - z.avail_out);
        } while (z.avail_out == 0);
    } while (flush != Z_FINISH);
    deflateEnd(&z);
    return out;
}

// Consulted by builtin() only. A scripted reply or a handler answers these paths without any token
// check.
const std::vector<std::string>& authorised_paths()
{
    static const std::vector<std::string> paths
        = { "/llm/messages", "/llm/count_tokens", "/ocr/page", "/practice/search", "/practice/submit" };
    return paths;
}

} // namespace

// --- ReceivedRequest ------------------------------------------------------

std::string ReceivedRequest::header(std::string_view name) const
{
    // The first matching header wins. An absent header and an empty one both give an empty string;
    // has_header() tells them apart.
    for (const auto& [k, v] : headers)
        if (iequals(k, name))
            return v;
    return {};
}

bool ReceivedRequest::has_header(std::string_view name) const
{
    return std::any_of(headers.begin(), headers.end(), [&](const auto& kv) { return iequals(kv.first, name); });
}

// "Bearer abc" gives "abc". The prefix is matched exactly, including case and the single space,
// and anything else gives an empty string, the same as no header.
std::string ReceivedRequest::bearer() const
{
    const std::string auth = header("Authorization");
    return auth.rfind("Bearer ", 0) == 0 ? auth.substr(7) : std::string();
}

// Throws if the body is not valid JSON, unlike builtin(), which treats such a body as an empty
// object.
util::Json ReceivedRequest::json() const
{
    return util::Json::parse(body);
}

// --- Chunk and Reply ------------------------------------------------------

Chunk Chunk::event(const std::string& name, const util::Json& data)
{
    // One frame of a server-sent event stream. The blank line at the end is what tells the reader
    // that the event is complete.
    return Chunk { "event: " + name + "\ndata: " + util::dumps(data, util::JsonStyle::Tight) + "\n\n" };
}

Chunk Chunk::ping()
{
    return Chunk { "event: ping\ndata: {}\n\n" };
}
Chunk Chunk::raw(std::string text)
{
    return Chunk { std::move(text) };
}
Chunk Chunk::pause(int ms)
{
    return Chunk { {}, ms };
}
// Ends the stream at this point without the closing chunk, so the client sees a body that broke
// off and not one that finished.
Chunk Chunk::cut_here()
{
    return Chunk { {}, 0, true };
}

Reply Reply::json(const util::Json& body, int status)
{
    Reply r;
    r.status = status;
    r.body = util::dumps(body, util::JsonStyle::Tight);
    return r;
}

// Optional members are left out when they have no value; they are not written as null.
Reply Reply::error(int status, const std::string& code, const std::string& message, std::optional<double> retry_after)
{
    util::Json body = { { "code", code } };
    if (!message.empty())
        body["message"] = message;
    if (retry_after)
        body["retry_after"] = *retry_after;
    return json(body, status);
}

Reply Reply::text(int status, std::string body, std::string content_type)
{
    Reply r;
    r.status = status;
    r.body = std::move(body);
    r.content_type = std::move(content_type);
    return r;
}

Reply Reply::empty(int status)
{
    // With the content type empty as well, the serving function sets no content at all, which is
    // what a 304 answer needs.
    return text(status, {}, {});
}

Reply Reply::events(std::vector<Chunk> chunks)
{
    return chunked(200, "text/event-stream", std::move(chunks));
}

Reply Reply::chunked(int status, std::string content_type, std::vector<Chunk> chunks)
{
    Reply r;
    r.status = status;
    r.content_type = std::move(content_type);
    r.chunks = std::move(chunks);
    return r;
}

Reply Reply::dropped_connection()
{
    Reply r;
    r.dropped = true;
    return r;
}

// A total of 0 marks the body as unlimited. It is sent until the client disconnects or the service
// shuts down.
Reply Reply::endless(int status, std::string content_type, std::string prefix, std::string piece, int pause_ms)
{
    Reply r;
    r.status = status;
    r.content_type = std::move(content_type);
    r.generated = Generated { std::move(prefix), std::move(piece), 0, pause_ms };
    return r;
}

// Declares the full length and repeats the piece, cutting the last one: a total of 10 with a piece
// of 4 bytes goes out as 4, 4 and 2. The piece must not be empty, or the sending loop makes no
// progress.
Reply Reply::sized(int status, std::string content_type, std::size_t total, std::string piece)
{
    Reply r;
    r.status = status;
    r.content_type = std::move(content_type);
    r.generated = Generated { {}, std::move(piece), total, 0 };
    return r;
}

// Compressed bodies are cached by size for the whole process, so each size is compressed once. The
// lock is held during compression, and a second caller with the same size waits and then reuses
// the result.
Reply Reply::gzip_bomb(std::size_t inflated)
{
    static std::mutex m;
    static std::map<std::size_t, std::string> made;
    std::lock_guard lock(m);
    auto it = made.find(inflated);
    if (it == made.end())
        it = made.emplace(inflated, gzip_zeros(inflated)).first;
    return text(200, it->second, "application/json").with_header("Content-Encoding", "gzip");
}

// The root and usage objects count as two levels. A depth of 5 therefore adds three nested arrays
// around the number, and a depth of 2 or less adds none.
std::string deep_json(int depth)
{
    const auto n = static_cast<std::size_t>(std::max(depth - 2, 0));
    return R"({"text":"x","usage":{"a":)" + std::string(n, '[') + "1" + std::string(n, ']') + "}}";
}

// Appends without looking for an existing header of that name. The returned reference allows
// chaining; a function that returns the chain's result by value copies it out of the temporary.
Reply& Reply::with_header(std::string name, std::string value)
{
    headers.emplace_back(std::move(name), std::move(value));
    return *this;
}

// --- FakeService ----------------------------------------------------------

FakeService::FakeService(Scheme scheme, Identity identity)
    : scheme_(scheme)
    , identity_(identity)
{
    // A proxy from the environment must not carry the loopback traffic.
    if (!std::getenv("no_proxy") && !std::getenv("NO_PROXY"))
        set_env("no_proxy", "127.0.0.1,localhost");
    if (scheme == Scheme::Https) {
        const auto& cert = test_certificate(identity);
        server_ = std::make_unique<httplib::SSLServer>(
            util::path_to_utf8(cert.cert).c_str(), util::path_to_utf8(cert.key).c_str());
    } else {
        server_ = std::make_unique<httplib::Server>();
    }
    if (!server_->is_valid())
        throw std::runtime_error("the fake service cannot start");
    // A reply that pauses or streams holds its thread until it ends, so no more than 32
    // connections are served at once. The server takes ownership of the pool returned here.
    server_->new_task_queue = [] { return new httplib::ThreadPool(32); };
    server_->set_keep_alive_max_count(100000);
    server_->set_keep_alive_timeout(2);
    // Headers and body go out in separate writes; without this each kept-alive
    // answer would wait for the client's delayed acknowledgement.
    server_->set_tcp_nodelay(true);

    // Called on pool threads, several at a time, so shared state is touched only under the mutex.
    // The lock is released before any waiting or sending, otherwise one slow reply would hold up
    // all the others.
    auto serve = [this](const httplib::Request& req, httplib::Response& res) {
        ReceivedRequest rec;
        rec.method = req.method;
        // Tests name paths without the version prefix: "/v1/ocr/page" is recorded and looked up as
        // "/ocr/page".
        rec.path = req.path.rfind("/v1", 0) == 0 ? req.path.substr(3) : req.path;
        for (const auto& [k, v] : req.headers)
            rec.headers.emplace_back(k, v);
        rec.body = req.body;
        rec.remote_port = req.remote_port;
        {
            // Recording comes before the delay and the answer, so a test can see a request whose
            // reply is still waiting or will be dropped.
            std::lock_guard lock(mutex_);
            received_.push_back(rec);
        }
        int latency = 0;
        {
            std::lock_guard lock(mutex_);
            // The count covers the delay and the choice of the answer. It does not cover the
            // sending of streamed bodies, which starts only after this function has returned.
            const int now = ++in_flight_[rec.path];
            peak_in_flight_[rec.path] = std::max(peak_in_flight_[rec.path], now);
            if (auto l = latency_ms_.find(rec.path); l != latency_ms_.end())
                latency = l->second;
        }
        if (latency > 0)
            pause(latency);
        Reply reply = answer(rec);
        {
            std::lock_guard lock(mutex_);
            --in_flight_[rec.path];
        }
        res.status = reply.status;
        for (const auto& [k, v] : reply.headers)
            res.set_header(k.c_str(), v);
        if (reply.dropped) {
            // Promises 1000 bytes and then fails before writing any, so the client sees the
            // connection end in the middle of the response.
            res.set_content_provider(
                1000, "application/json", [](size_t, size_t, httplib::DataSink&) { return false; });
        } else if (reply.generated) {
            // The provider runs after this function returns, so the data it reads must be owned by
            // the callback. The shared pointer also keeps the callback copyable, as std::function
            // requires.
            auto gen = std::make_shared<Generated>(std::move(*reply.generated));
            // Sends `gen` from the start; false when the client or the
            // service gave up first.
            auto send = [this, gen](httplib::DataSink& sink) {
                if (!gen->prefix.empty() && !sink.write(gen->prefix.data(), gen->prefix.size()))
                    return false;
                // The prefix counts towards the total, so the declared length covers both. With a
                // total of 0 the first half of the condition is always true and only a return ends
                // the loop.
                for (std::size_t sent = gen->prefix.size(); !gen->total || sent < gen->total;) {
                    if (gen->pause_ms)
                        pause(gen->pause_ms);
                    {
                        // Taken after the pause, not around it, because pause() locks the same
                        // mutex. Without this check a generated body that has no pause would keep
                        // shutdown waiting for as long as the client reads.
                        std::lock_guard lock(stop_mutex_);
                        if (stopping_)
                            return false;
                    }
                    const std::size_t n
                        = gen->total ? std::min(gen->piece.size(), gen->total - sent) : gen->piece.size();
                    if (!sink.write(gen->piece.data(), n))
                        return false;
                    sent += n;
                }
                return true;
            };
            if (gen->total) {
                // The whole body is written during the call at offset 0. A call at any other
                // offset is refused, as the sender always starts from the beginning.
                res.set_content_provider(gen->total, reply.content_type,
                    [send](size_t offset, size_t, httplib::DataSink& sink) { return offset == 0 && send(sink); });
            } else {
                res.set_chunked_content_provider(reply.content_type, [send](size_t, httplib::DataSink& sink) {
                    if (!send(sink))
                        return false;
                    // Writes the closing chunk that marks a chunked body as complete. The failing
                    // returns skip it, which the client can detect.
                    sink.done();
                    return true;
                });
            }
        } else if (reply.chunks) {
            auto chunks = std::make_shared<std::vector<Chunk>>(std::move(*reply.chunks));
            res.set_chunked_content_provider(reply.content_type, [this, chunks](size_t, httplib::DataSink& sink) {
                for (const Chunk& c : *chunks) {
                    if (c.pause_ms)
                        pause(c.pause_ms);
                    // Checked after the pause and before the text, so a chunk can wait and then
                    // cut, but its own text is not sent.
                    if (c.cut)
                        return false;
                    if (!c.text.empty() && !sink.write(c.text.data(), c.text.size()))
                        return false;
                }
                sink.done();
                return true;
            });
        } else if (!reply.body.empty() || !reply.content_type.empty()) {
            res.set_content(reply.body, reply.content_type.c_str());
        }
    };
    // One function serves every path; the choice by path happens later, in answer().
    server_->Get(".*", serve);
    server_->Post(".*", serve);

    // Binding happens here and not on the new thread, so the port is known before the constructor
    // returns and base_url() is valid at once.
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0)
        throw std::runtime_error("the fake service cannot bind a port");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // Waits until the accept loop runs. A stop() issued before that point could be missed, and the
    // join in the destructor would then never return.
    while (!server_->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The order matters: the flag is set and the waiters are woken first, so handlers in a pause
// return early and the server's threads can finish. The join comes before the members are
// destroyed, because those threads use them.
FakeService::~FakeService()
{
    {
        std::lock_guard lock(stop_mutex_);
        stopping_ = true;
    }
    stop_cv_.notify_all();
    server_->stop();
    if (thread_.joinable())
        thread_.join();
}

std::string FakeService::base_url() const
{
    return std::string(scheme_ == Scheme::Https ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + "/v1";
}

std::filesystem::path FakeService::ca_file() const
{
    return scheme_ == Scheme::Https ? ca_file_of(identity_) : std::filesystem::path();
}

std::filesystem::path FakeService::ca_file_of(Identity identity)
{
    return test_certificate(identity).cert;
}

std::filesystem::path FakeService::key_file_of(Identity identity)
{
    return test_certificate(identity).key;
}

// Adds to what is already queued for the path. Each request takes one reply, and once the queue is
// empty the path falls back to its handler or to the built-in answer.
void FakeService::script(const std::string& path, std::vector<Reply> replies)
{
    std::lock_guard lock(mutex_);
    auto& queue = scripts_[path];
    for (auto& r : replies)
        queue.push_back(std::move(r));
}

void FakeService::set_latency(const std::string& path, int ms)
{
    std::lock_guard lock(mutex_);
    latency_ms_[path] = ms;
}

// The highest number of overlapping requests since construction; clear_requests() does not reset
// it. A path never requested gives 0.
int FakeService::peak_in_flight(const std::string& path) const
{
    std::lock_guard lock(mutex_);
    auto it = peak_in_flight_.find(path);
    return it == peak_in_flight_.end() ? 0 : it->second;
}

void FakeService::on(const std::string& path, Handler handler)
{
    std::lock_guard lock(mutex_);
    handlers_[path] = std::move(handler);
}

void FakeService::set_tokens(std::string access, std::string refresh)
{
    std::lock_guard lock(mutex_);
    access_ = std::move(access);
    refresh_ = std::move(refresh);
}

// Returns a copy taken under the lock, since a refresh on another thread may replace the token at
// any moment.
std::string FakeService::access_token() const
{
    std::lock_guard lock(mutex_);
    return access_;
}

std::string FakeService::refresh_token() const
{
    std::lock_guard lock(mutex_);
    return refresh_;
}

// No document makes the catalogue path answer 404. The tag is passed without quotes, which are
// added when the answer is built.
void FakeService::set_catalog(std::optional<util::Json> document, std::string etag)
{
    std::lock_guard lock(mutex_);
    catalog_ = std::move(document);
    catalog_etag_ = std::move(etag);
}

std::vector<ReceivedRequest> FakeService::requests() const
{
    std::lock_guard lock(mutex_);
    return received_;
}

std::vector<ReceivedRequest> FakeService::requests(const std::string& path) const
{
    std::lock_guard lock(mutex_);
    std::vector<ReceivedRequest> out;
    for (const auto& r : received_)
        if (r.path == path)
            out.push_back(r);
    return out;
}

std::size_t FakeService::count(const std::string& path) const
{
    return requests(path).size();
}

void FakeService::clear_requests()
{
    std::lock_guard lock(mutex_);
    received_.clear();
}

void FakeService::pause(int ms)
{
    std::unique_lock lock(stop_mutex_);
    // The predicate makes the wait return at once if shutdown has already begun, and keeps a
    // spurious wake-up from shortening the pause.
    stop_cv_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping_; });
}

Reply FakeService::answer(const ReceivedRequest& request)
{
    // The handler is copied under the lock and called after its release. It may therefore use
    // access_token(), script() and the like, which lock the same non-recursive mutex.
    Handler handler;
    {
        std::lock_guard lock(mutex_);
        auto it = scripts_.find(request.path);
        if (it != scripts_.end() && !it->second.empty()) {
            Reply r = std::move(it->second.front());
            it->second.erase(it->second.begin());
            return r;
        }
        if (auto h = handlers_.find(request.path); h != handlers_.end())
            handler = h->second;
    }
    return handler ? handler(request) : builtin(request);
}

Reply FakeService::builtin(const ReceivedRequest& request)
{
    const std::string& path = request.path;
    // Parsing without exceptions gives a discarded value for an empty or invalid body. Replacing
    // anything but an object keeps the value() lookups below from throwing.
    util::Json body = util::Json::parse(request.body, nullptr, false);
    if (!body.is_object())
        body = util::Json::object();

    if (path == "/auth/refresh" && request.method == "POST") {
        std::lock_guard lock(mutex_);
        auto it = body.find("refresh_token");
        if (it == body.end() || !it->is_string() || it->get<std::string>() != refresh_)
            return Reply::error(401, "unauthorized");
        // Each refresh replaces both tokens: the first one issued by a new service gives access-1
        // and refresh-1. The refresh token just used stops working, so repeating the same request
        // is answered with 401.
        ++issued_;
        access_ = "access-" + std::to_string(issued_);
        refresh_ = "refresh-" + std::to_string(issued_);
        return Reply::json({ { "access_token", access_ }, { "refresh_token", refresh_ } });
    }
    const auto& auth = authorised_paths();
    if (std::find(auth.begin(), auth.end(), path) != auth.end()) {
        // A missing token and an outdated one get different codes, so a client can tell whether a
        // refresh is worth trying. The mutex must not be held here because access_token() takes
        // it.
        const std::string bearer = request.bearer();
        if (bearer.empty())
            return Reply::error(401, "unauthorized");
        if (bearer != access_token())
            return Reply::error(401, "token_expired");
    }
    if (path == "/llm/messages") {
        const util::Json usage = { { "input_tokens", 3 }, { "output_tokens", 1 } };
        // The same answer in two forms: a stream that ends with usage in its last event, or one
        // object holding everything.
        if (body.value("stream", false))
            return Reply::events({ Chunk::event("start", { { "engine", "fake-engine" }, { "prompt_version", "p1" } }),
                Chunk::ping(), Chunk::event("delta", { { "text", "Готово" } }),
                Chunk::event("done", { { "stop_reason", "end_turn" }, { "usage", usage } }) });
        return Reply::json({ { "text", "Готово" }, { "engine", "fake-engine" }, { "prompt_version", "p1" },
            { "stop_reason", "end_turn" }, { "usage", usage } });
    }
    if (path == "/llm/count_tokens")
        return Reply::json({ { "input_tokens", 42 } });
    if (path == "/ocr/page")
        return Reply::json({ { "page_id", body.value("page_id", "") }, { "text", "Распознанный текст" },
            { "markdown", "Распознанный текст" }, { "unclear", util::Json::array() }, { "engine", "fake-ocr" },
            { "prompt_version", "ocr-1" }, { "unclear_count", 0 } });
    if (path == "/practice/search")
        return Reply::json({ { "source", "fake" }, { "items", util::Json::array() } });
    if (path == "/practice/submit") {
        const auto acts = body.value("acts", util::Json::array());
        util::Json results = util::Json::array();
        // One result for each submitted act, carrying its position in the request, so the client
        // can match results to what it sent.
        for (std::size_t i = 0; i < acts.size(); ++i)
            results.push_back({ { "index", i }, { "status", "accepted" } });
        return Reply::json({ { "accepted", acts.size() }, { "daily_limit", 100 }, { "results", results } });
    }
    if (path == "/catalog" && request.method == "GET") {
        std::lock_guard lock(mutex_);
        if (!catalog_)
            return Reply::error(404, "not_found");
        const std::string tag = "\"" + catalog_etag_ + "\"";
        // Accepts the tag in its strong or weak form, as a single value. With the tag v1, both
        // "v1" in quotes and the same with W/ in front give 304 without a body, and anything else
        // gets the full document.
        const std::string wanted = request.header("If-None-Match");
        if (wanted == tag || wanted == "W/" + tag)
            return Reply::empty(304).with_header("ETag", tag);
        return Reply::json(*catalog_).with_header("ETag", tag);
    }
    if (path == "/app/version" && request.method == "GET")
        return Reply::json({ { "version", "0.6.1" }, { "url", "https://example.invalid/setup-0.6.1.exe" } });
    return Reply::error(404, "not_found");
}

} // namespace verdolina::testing
