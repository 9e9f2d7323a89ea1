#pragma once
// WorkerClient: the one HTTPS client of the remote service (base address
// ending in "/v1"). One instance serves the whole process; every call is an
// ordinary blocking function meant for the I/O threads, and any number of
// calls may run at once from different threads.
//
//   auto tokens = std::make_shared<api::TokenStore>(paths.auth_file());
//   api::ClientOptions options;  // transport, time-out, repeats, sleep, jitter
//   options.max_retries = settings.max_retries;
//   options.base_delay = settings.retry_base_delay;
//   api::WorkerClient client(settings.api_base_url, tokens, options);
//   api::MessageResult r = client.messages("chat", messages);
//   client.messages_stream("chat", messages, [](const api::StreamEvent& e) { ... });
//
// Every operation either returns the service's answer or throws:
//   ApiError            the service answered with an error (code(), message()
//                       the Russian user text, retry_after(), status()), or a
//                       success answer was not a JSON object (upstream_error),
//                       or an answer passed its size cap or its deadline
//                       (bad_response: the transfer is cut off at once);
//   NetworkUnavailable  (an ApiError, code "network") the service stayed
//                       unreachable through all repeats;
//   CertificateRejected (an ApiError, code "certificate") the server's
//                       certificate failed verification; never repeated;
//   Cancelled           the call's stop token fired: the transfer or the wait
//                       was abandoned at once;
//   InvalidValue        an argument refused before anything was sent;
//   HttpError           any other failure of the HTTP layer (never repeated).
//
// Repeats: network failures and the codes internal, upstream_error,
// upstream_overloaded and rate_limited are repeated up to max_retries times
// with back-off (base_delay * 2^attempt capped at max_delay, plus up to 10 %
// of base_delay of jitter, never less than the service's retry_after). Other
// codes are raised at once, and so is a retryable error whose service-given
// wait is longer than max_delay: such a wait is not slept inside a call
// (it would hold an I/O thread), the caller defers instead (the task queue's
// next-run time). Every wait honours the call's stop token. An authorised
// call first makes sure an access
// token is held (refreshing it from the stored refresh token) and on
// token_expired refreshes once and sends again; concurrent calls that found
// the same stale token share one refresh. A refresh that the service rejects
// (unauthorized, token_expired) signs out: the token store is cleared. Each
// attempt of a refresh goes out only to the address its refresh token was
// issued for and only while the store still holds that token; a sign-out or
// a change of address in a wait ends it with unauthorized.
//
// A streamed call is repeated only until its first delta has been passed on.
// Answers with a 3xx status are errors: redirects are never followed.
//
// Limits on what the service can make the client do: JSON nested deeper than
// util::kMaxJsonDepth is not JSON; the decoded bytes of one answer are capped
// (ClientOptions); an exchange ends at its deadline however busy the line,
// besides the time-out on silence.
#include "api/errors.h"
#include "api/sse.h"
#include "api/tokens.h"
#include "api/transport.h"
#include "util/json.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace verdolina::api {

// The user text of a success answer whose body is not a JSON object.
inline constexpr const char* kBadResponseMessage = "Сервер вернул некорректный ответ. Повторите попытку позже.";
// The text of `unauthorized` when no refresh token is stored.
inline constexpr const char* kSignInMessage = "Нужно войти в сервис нейромодуля.";

// The wait between attempts: returns after `seconds` or as soon as `stop`
// fires, whichever comes first.
using Sleep = std::function<void(double seconds, std::stop_token stop)>;
// A uniformly distributed number in [0, 1).
using Jitter = std::function<double()>;

inline constexpr std::size_t kMiB = 1024 * 1024;

struct ClientOptions {
    // Null means the real network (a CurlTransport with the time-outs and CA
    // file below).
    std::shared_ptr<Transport> transport;
    double timeout = 120.0; // longest silence while sending or receiving
    // The longest one exchange may take, in seconds, pings and drips
    // included: a streamed answer, any other call.
    double stream_deadline = 1800.0;
    double request_deadline = 300.0;
    // Caps on the decoded bytes of one answer: a whole JSON answer (or error
    // body), the delta text of one stream, one line or event of a stream.
    std::size_t max_json_bytes = 64 * kMiB;
    std::size_t max_stream_text_bytes = 32 * kMiB;
    std::size_t max_event_bytes = 1 * kMiB;
    int max_retries = 4; // repeats after the first attempt
    double base_delay = 1.0;
    double max_delay = 60.0;
    Sleep sleep; // null: a real wait that a stop token interrupts
    Jitter jitter; // null: a per-thread pseudo-random source
    std::filesystem::path ca_file; // trust anchors for tests; empty: the system store
};

// Options of one call of the request core.
struct RequestOptions {
    bool auth = true; // bearer header, token check and refresh rules
    Headers headers; // extra headers; Authorization is replaced when auth
    std::optional<int> max_retries; // none: the client's
    std::stop_token stop;
};

// The 13 task names a language-model request may carry.
const QStringList& task_types();

struct MessageResult {
    QString text;
    std::optional<QString> engine;
    std::optional<QString> prompt_version;
    std::optional<QString> stop_reason;
    util::Json usage = util::Json::object();
};

struct LlmOptions {
    QString mode = QStringLiteral("standard");
    QString request_id; // empty: a new random UUID per call
    std::stop_token stop;
};

struct CatalogFetch {
    int status = 0; // 304 unchanged, 404 no catalogue, else a catalogue was sent
    std::optional<util::Json> data;
    std::optional<QString> etag;
};

struct PracticeQuery {
    QString query;
    std::optional<QString> procedure;
    std::optional<QString> court_level;
    std::optional<QString> date_from;
    long long limit = 20; // clamped to 1..50
    bool include_unverified = false;
    std::optional<QString> purpose; // sent only when non-empty
};

class WorkerClient {
public:
    // `base_url` goes through config::validate_api_url, whose rejection
    // (config::InvalidApiUrl) propagates.
    WorkerClient(const QString& base_url, std::shared_ptr<TokenStore> tokens, ClientOptions options = {});
    ~WorkerClient();
    WorkerClient(const WorkerClient&) = delete;
    WorkerClient& operator=(const WorkerClient&) = delete;

    QString base_url() const;
    // Validated like the constructor's; calls already sent finish against the
    // old address. The tokens were issued by the old address: a change of
    // address signs out (a file that cannot be removed is raised, and the
    // address stays), so that no token of one service reaches another.
    void set_base_url(const QString& url);
    TokenStore& tokens() const noexcept { return *tokens_; }
    // A client like this one (address, transport, time-outs, repeats, waits)
    // over other tokens: signing in tries a key on it without touching the
    // stored sign-in.
    std::unique_ptr<WorkerClient> with_tokens(std::shared_ptr<TokenStore> tokens) const;
    // Takes the pair a sign-in obtained at `at_url`; false, storing nothing,
    // when the address has changed since, so that a token of one service is
    // never sent to another.
    bool store_sign_in(const AuthInfo& info, const QString& at_url);
    // Forgets both tokens and removes the token file. A request prepared
    // afterwards carries no bearer, and a refresh still on its way stores
    // nothing. A file that cannot be removed is raised, the tokens forgotten
    // in memory all the same.
    void sign_out();
    // When a refresh of this run last stored a new pair (a sign-in counts).
    std::optional<std::chrono::system_clock::time_point> last_refresh() const;
    int max_retries() const noexcept { return max_retries_; }
    // The most bytes of one answer held at once by any call so far.
    std::size_t peak_held_bytes() const noexcept { return held_.peak(); }

    // No call may be made after close(); one that is raises HttpError.
    void close();

    // --- The request core -------------------------------------------------
    // `path` begins with "/" and is appended to the base address. Returns the
    // answer's JSON object (an empty object for an empty body).
    util::Json request(const std::string& method, const std::string& path,
        const std::optional<util::Json>& body = std::nullopt, const RequestOptions& options = {});
    // A new token pair from the stored refresh token, stored and returned;
    // serialised with the refreshes the requests make.
    AuthInfo refresh(std::stop_token stop = {});
    // The wait before attempt number attempt + 1 (attempt counted from 0).
    double delay(int attempt, std::optional<double> retry_after) const;
    // {"Authorization": "Bearer <access token>"} when one is held.
    Headers auth_headers() const;

    // --- Language model ---------------------------------------------------
    // The body of POST /llm/messages; InvalidValue "неизвестный task_type"
    // for a name outside task_types().
    static util::Json messages_body(const QString& task_type, const util::Json& messages, const QString& mode,
        bool stream, const QString& request_id);
    MessageResult messages(const QString& task_type, const util::Json& messages, const LlmOptions& options = {});
    // The streamed request: every event but ping is handed to `on_event` as
    // it arrives (on the calling thread, before the next one is read), and
    // the whole answer is returned at the end. A failure of `on_event` ends
    // the call with that failure.
    MessageResult messages_stream(const QString& task_type, const util::Json& messages, const EventSink& on_event = {},
        const LlmOptions& options = {});
    // The event stream beneath messages_stream: events other than ping go to
    // `on_event`; an error event becomes an ApiError with status 502.
    void stream_events(const QString& task_type, const util::Json& messages, const EventSink& on_event,
        const LlmOptions& options = {});
    std::int64_t count_tokens(const QString& task_type, const util::Json& messages,
        const QString& mode = QStringLiteral("standard"), std::stop_token stop = {});

    // --- Recognition, practice, catalogue, version --------------------------
    util::Json ocr_page(const QString& page_id, const QByteArray& image, const QString& media_type,
        const std::optional<QString>& text_layer_hint = std::nullopt,
        const QString& quality = QStringLiteral("standard"), std::stop_token stop = {});
    util::Json practice_search(const PracticeQuery& query, std::stop_token stop = {});
    // 1 to 10 acts, else InvalidValue; repeated at most once.
    util::Json practice_submit(const std::vector<util::Json>& acts, std::stop_token stop = {});
    // No repeats; a network failure gives NetworkUnavailable at once.
    CatalogFetch catalog(const std::optional<QString>& etag = std::nullopt, std::stop_token stop = {});
    // Never authorised.
    util::Json app_version(std::stop_token stop = {});

private:
    // A credential carried in a request body and the address it was issued
    // for, read together.
    struct Issued {
        std::string url;
        std::optional<QString> refresh_token;
    };

    // With `bearer` the access token held at this moment goes into the
    // Authorization header (into *sent as well), read together with the
    // address. With `issued` the request goes out only while the address is
    // still the one its credential was issued for and the store still holds
    // that credential; otherwise ApiError unauthorized.
    HttpRequest prepare(const std::string& method, const std::string& path, const Headers& extra,
        const std::string* payload, std::stop_token stop, bool bearer = false, std::optional<QString>* sent = nullptr,
        const Issued* issued = nullptr);
    util::Json send_request(const std::string& method, const std::string& path, const std::optional<util::Json>& body,
        const RequestOptions& options, const Issued* issued);
    // The error of an answer with status 400 or more.
    static ApiError error_of(const HttpResponse& response, std::string_view body);
    // False when the service asks for a wait too long to sleep in a call.
    bool waits_in_call(std::optional<double> retry_after) const noexcept;
    void ensure_token(std::stop_token stop);
    static void check_signed_in(const std::optional<QString>& sent);
    void refresh_once(const std::optional<QString>& stale, std::stop_token stop);
    AuthInfo refresh_locked(std::stop_token stop);
    void wait(double seconds, std::stop_token stop) const;
    void check_open() const;
    void log_api_error(const std::string& path, int status, const ApiError& error) const;

    std::shared_ptr<TokenStore> tokens_;
    std::shared_ptr<Transport> transport_;
    int max_retries_;
    double base_delay_;
    double max_delay_;
    double stream_deadline_;
    double request_deadline_;
    std::size_t max_json_bytes_;
    std::size_t max_stream_text_bytes_;
    std::size_t max_event_bytes_;
    Sleep sleep_;
    Jitter jitter_;
    // Guards the address and the time of the last refresh; a sign-out holds
    // it while the tokens go.
    mutable std::mutex url_mutex_;
    std::string base_url_;
    std::optional<std::chrono::system_clock::time_point> last_refresh_;
    // One refresh at a time; a caller waiting for its turn honours its stop
    // token.
    std::mutex refresh_mutex_;
    std::condition_variable_any refresh_cv_;
    bool refreshing_ = false;
    std::atomic<bool> closed_ { false };
    HeldBytes held_;
};

// The body parsed as JSON when it is a JSON object; none otherwise.
std::optional<util::Json> json_or_none(std::string_view body);

} // namespace verdolina::api
