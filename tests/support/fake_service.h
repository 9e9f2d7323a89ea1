#pragma once
// FakeService: a real HTTP(S) server on 127.0.0.1 that speaks the remote
// service's protocol, for the tests of every subsystem that calls the
// service. It answers like the service by default and can be scripted to
// answer anything, faults included; it records every request it received.
//
//   verdolina::testing::FakeService svc;              // HTTPS, own certificate
//   api::WorkerClient client(QString::fromStdString(svc.base_url()), tokens,
//                            {.ca_file = svc.ca_file()});
//   svc.set_tokens("access-0", "refresh-0");          // what it accepts
//   svc.script("/llm/messages", {Reply::error(503, "internal"), Reply::json({{"text", "ok"}})});
//   svc.script("/llm/messages", {Reply::events({Chunk::event("delta", {{"text", "A"}}), Chunk::cut()})});
//   ... call the client ...
//   EXPECT_EQ(svc.count("/auth/refresh"), 1);
//   EXPECT_EQ(svc.requests("/ocr/page")[0].json()["quality"], "standard");
//
// Paths are given and recorded below the "/v1" of the base address
// ("/llm/messages"). For each request the service answers with, in order:
//   1. the next scripted reply of its path (script(): each used once);
//   2. the path's handler (on(): answers every request while no script is
//      left);
//   3. the built-in service:
//      POST /auth/refresh     the current refresh token gives a new pair
//                             "access-N"/"refresh-N"; else 401 unauthorized
//      authorised paths       (/llm/*, /ocr/page, /practice/*) no bearer: 401
//                             unauthorized; a bearer other than the current
//                             access token: 401 token_expired
//      POST /llm/messages     JSON answer, or with "stream": true an event
//                             stream: start, ping, delta "Готово", done
//      POST /llm/count_tokens {"input_tokens": 42}
//      POST /ocr/page         {"page_id": <as sent>, "markdown": ..., "unclear": [],
//                             "engine": "fake-ocr", ...}
//      POST /practice/search  {"source": "fake", "items": []}
//      POST /practice/submit  {"accepted": <acts>, "daily_limit": 100, "results": [...]}
//      GET  /catalog          404 until set_catalog(); then 200 with ETag, or
//                             304 when If-None-Match names the tag
//      GET  /app/version      {"version": "0.6.1", ...}
//      anything else          404 not_found
//
// Faults: Reply::error (code, message, retry_after), Reply::text (a body that
// is not JSON), Reply::dropped() (the connection closes before the body:
// a network failure), Reply::events / Reply::chunks with Chunk::pause (a slow
// drip) and Chunk::cut() (the stream is cut there). Pauses end early when the
// service stops. Destroy clients before the service (declare the service
// first): the service waits for their kept-alive connections when it stops.
//
// Hostile answers: Reply::endless (a prefix, then one piece again and again,
// optionally with a pause before each, until the client gives up: endless
// deltas, a line that never ends, pings only, a slow drip), Reply::sized (a
// body of a given length made as it is sent), Reply::gzip_bomb (a small gzip
// body that inflates to a given size), deep_json (nesting to a given depth).
// The service's certificate is for 127.0.0.1 and localhost, or with
// Identity::OtherHost for another name only; ca_file_of gives either one, so
// a client can be made to trust the wrong one.
#include "util/json.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
}

namespace verdolina::testing {

struct ReceivedRequest {
    std::string method;
    std::string path; // below "/v1"
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    int remote_port = 0; // the client's end: equal ports mean one connection

    // The first header of that name (case ignored), or an empty text.
    std::string header(std::string_view name) const;
    bool has_header(std::string_view name) const;
    // The token of "Authorization: Bearer <token>", or an empty text.
    std::string bearer() const;
    // The body parsed as JSON; throws when it is not JSON.
    util::Json json() const;
};

// One piece of a body sent in chunks.
struct Chunk {
    std::string text;
    int pause_ms = 0; // wait before this piece
    bool cut = false; // close the connection here instead

    // "event: <name>\ndata: <json>\n\n"
    static Chunk event(const std::string& name, const util::Json& data);
    static Chunk ping();
    static Chunk raw(std::string text);
    static Chunk pause(int ms);
    static Chunk cut_here();
};

// A body made as it is sent: `prefix`, then `piece` again and again, until
// `total` bytes have gone (0: until the client or the service stops).
struct Generated {
    std::string prefix;
    std::string piece;
    std::size_t total = 0;
    int pause_ms = 0; // before each piece
};

struct Reply {
    int status = 200;
    std::string content_type = "application/json";
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::optional<std::vector<Chunk>> chunks; // sent piece by piece when set
    std::optional<Generated> generated;
    bool dropped = false;

    static Reply json(const util::Json& body, int status = 200);
    // {"code", "message"?, "retry_after"?}
    static Reply error(int status, const std::string& code, const std::string& message = {},
        std::optional<double> retry_after = std::nullopt);
    static Reply text(int status, std::string body, std::string content_type = "text/plain");
    static Reply empty(int status);
    // An event stream (status 200, text/event-stream).
    static Reply events(std::vector<Chunk> chunks);
    static Reply chunked(int status, std::string content_type, std::vector<Chunk> chunks);
    // Headers with a Content-Length, then the connection closes.
    static Reply dropped_connection();
    // Chunked, never ending by itself.
    static Reply endless(int status, std::string content_type, std::string prefix, std::string piece, int pause_ms = 0);
    // `total` bytes of `piece` repeated, with a Content-Length.
    static Reply sized(int status, std::string content_type, std::size_t total, std::string piece);
    // gzip-encoded zeros inflating to `inflated` bytes (made once per size).
    static Reply gzip_bomb(std::size_t inflated);

    Reply& with_header(std::string name, std::string value);
};

// {"text": "x", "usage": {"a": [[...1...]]}} nested `depth` levels in all.
std::string deep_json(int depth);

using Handler = std::function<Reply(const ReceivedRequest&)>;

class FakeService {
public:
    enum class Scheme { Http, Https };
    // Whom the service's certificate names.
    enum class Identity { Loopback, OtherHost };

    explicit FakeService(Scheme scheme = Scheme::Https, Identity identity = Identity::Loopback);
    ~FakeService();
    FakeService(const FakeService&) = delete;
    FakeService& operator=(const FakeService&) = delete;

    // "https://127.0.0.1:<port>/v1" (or http).
    std::string base_url() const;
    int port() const noexcept { return port_; }
    // The certificate the client must trust (HTTPS only).
    std::filesystem::path ca_file() const;
    static std::filesystem::path ca_file_of(Identity identity);
    // The private key of that certificate, for other test servers.
    static std::filesystem::path key_file_of(Identity identity);

    // Replies used once each, in order, after those already scripted.
    void script(const std::string& path, std::vector<Reply> replies);
    void on(const std::string& path, Handler handler);

    void set_tokens(std::string access, std::string refresh);
    std::string access_token() const;
    std::string refresh_token() const;
    // The catalogue of GET /catalog and its tag (without quotes); none: 404.
    void set_catalog(std::optional<util::Json> document, std::string etag = "v1");

    // Every request of `path` waits this long before it is answered (the
    // wait ends early when the service stops).
    void set_latency(const std::string& path, int ms);
    // The most requests of `path` that were being answered at one time.
    int peak_in_flight(const std::string& path) const;

    std::vector<ReceivedRequest> requests() const;
    std::vector<ReceivedRequest> requests(const std::string& path) const;
    std::size_t count(const std::string& path) const;
    void clear_requests();

    // What the built-in service answers; public so a handler can fall back
    // to it.
    Reply builtin(const ReceivedRequest& request);

private:
    Reply answer(const ReceivedRequest& request);
    void pause(int ms);

    Scheme scheme_;
    Identity identity_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;

    mutable std::mutex mutex_;
    std::map<std::string, std::vector<Reply>> scripts_;
    std::map<std::string, Handler> handlers_;
    std::map<std::string, int> latency_ms_;
    std::map<std::string, int> in_flight_;
    std::map<std::string, int> peak_in_flight_;
    std::vector<ReceivedRequest> received_;
    std::string access_ = "access-0";
    std::string refresh_ = "refresh-0";
    int issued_ = 0;
    std::optional<util::Json> catalog_;
    std::string catalog_etag_;

    std::mutex stop_mutex_;
    std::condition_variable stop_cv_;
    bool stopping_ = false;
};

} // namespace verdolina::testing
