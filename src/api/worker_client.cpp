/*
 * Runs a call as a loop: build the request, send it, judge the answer, then return, repeat or
 * throw. An expired access token leads to a refresh, which goes through the same loop with auth
 * switched off so that it cannot start another refresh. Two guards divide the shared state:
 * url_mutex_ ties the address to the tokens while a request is built or the sign-in changes, and
 * the refresh turn admits one refresh at a time. The turn is taken before url_mutex_, and
 * url_mutex_ is released before a transfer or a wait begins.
 */
#include "api/worker_client.h"

#include "api/curl_transport.h"
#include "config/settings.h"
#include "config/version.h"
#include "logs/log.h"

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <random>

namespace verdolina::api {

namespace {

logs::Logger& log()
{
    static logs::Logger logger = logs::get_logger("api");
    return logger;
}

void real_sleep(double seconds, std::stop_token stop)
{
    std::mutex m;
    std::condition_variable_any cv;
    std::unique_lock lock(m);
    const auto span = std::chrono::duration<double>(std::clamp(seconds, 0.0, kMaxRetryAfter));
    // Nothing notifies this local variable and the predicate stays false, so the wait ends only
    // when the time is up or the stop token fires.
    cv.wait_for(
        lock, stop, std::chrono::duration_cast<std::chrono::steady_clock::duration>(span), [] { return false; });
}

double real_jitter()
{
    // One generator per thread: calls running at once need no lock around it.
    thread_local std::mt19937_64 rng { std::random_device {}() };
    return std::uniform_real_distribution<double>(0.0, 1.0)(rng);
}

// Non-finite numbers have no JSON form; they are refused before sending
// rather than sent as null.
void check_finite(const util::Json& value)
{
    if (value.is_number_float() && !std::isfinite(value.get<double>()))
        throw InvalidValue(QStringLiteral("Out of range float values are not JSON compliant"));
    if (value.is_structured())
        for (const auto& item : value)
            check_finite(item);
}

} // namespace

std::optional<util::Json> json_or_none(std::string_view body)
{
    // Valid JSON of another kind, such as [1] or a bare number, also gives none, so callers can
    // rely on holding an object.
    auto value = util::parse_or_none(body);
    if (!value || !value->is_object())
        return std::nullopt;
    return value;
}

// The address is validated last in the initialiser list; a rejected one throws before a token
// store or transport is created here.
WorkerClient::WorkerClient(const QString& base_url, std::shared_ptr<TokenStore> tokens, ClientOptions options)
    : tokens_(std::move(tokens))
    , transport_(std::move(options.transport))
    , max_retries_(options.max_retries)
    , base_delay_(options.base_delay)
    , max_delay_(options.max_delay)
    , stream_deadline_(options.stream_deadline)
    , request_deadline_(options.request_deadline)
    , max_json_bytes_(options.max_json_bytes)
    , max_stream_text_bytes_(options.max_stream_text_bytes)
    , max_event_bytes_(options.max_event_bytes)
    , sleep_(options.sleep ? std::move(options.sleep) : Sleep(real_sleep))
    , jitter_(options.jitter ? std::move(options.jitter) : Jitter(real_jitter))
    , base_url_(config::validate_api_url(base_url).toStdString())
{
    if (!tokens_)
        tokens_ = std::make_shared<TokenStore>();
    if (!transport_)
        transport_ = std::make_shared<CurlTransport>(CurlOptions { 15.0, options.timeout, options.ca_file });
}

WorkerClient::~WorkerClient() = default;

QString WorkerClient::base_url() const
{
    std::lock_guard lock(url_mutex_);
    return QString::fromStdString(base_url_);
}

void WorkerClient::set_base_url(const QString& url)
{
    // Validated before the lock and before any change, so a rejected address leaves the sign-in as
    // it was. The comparison below uses the normalised form: another spelling of the same address
    // does not sign out.
    std::string normalised = config::validate_api_url(url).toStdString();
    std::lock_guard lock(url_mutex_);
    if (normalised == base_url_)
        return;
    // Under the lock that requests read the address and the bearer with:
    // none goes out with the old tokens to the new address.
    last_refresh_.reset();
    // Must come before the assignment: if the deletion throws, the old address is still in place.
    tokens_->clear();
    base_url_ = std::move(normalised);
}

// The copy shares the transport object but has its own locks, refresh turn and closed flag. The
// time-out and CA file are not passed on because they only matter when a transport is built, and
// transport_ is already set.
std::unique_ptr<WorkerClient> WorkerClient::with_tokens(std::shared_ptr<TokenStore> tokens) const
{
    ClientOptions o;
    o.transport = transport_;
    o.max_retries = max_retries_;
    o.base_delay = base_delay_;
    o.max_delay = max_delay_;
    o.stream_deadline = stream_deadline_;
    o.request_deadline = request_deadline_;
    o.max_json_bytes = max_json_bytes_;
    o.max_stream_text_bytes = max_stream_text_bytes_;
    o.max_event_bytes = max_event_bytes_;
    o.sleep = sleep_;
    o.jitter = jitter_;
    return std::make_unique<WorkerClient>(base_url(), std::move(tokens), std::move(o));
}

bool WorkerClient::store_sign_in(const AuthInfo& info, const QString& at_url)
{
    std::lock_guard lock(url_mutex_);
    // An exact text comparison: at_url has to be in the normalised form that base_url() returns.
    if (QString::fromStdString(base_url_) != at_url)
        return false;
    tokens_->update(info);
    last_refresh_ = std::chrono::system_clock::now();
    return true;
}

void WorkerClient::sign_out()
{
    std::lock_guard lock(url_mutex_);
    last_refresh_.reset();
    tokens_->clear();
}

std::optional<std::chrono::system_clock::time_point> WorkerClient::last_refresh() const
{
    std::lock_guard lock(url_mutex_);
    return last_refresh_;
}

void WorkerClient::close()
{
    // Only raises a flag. A transfer under way is not interrupted; send_request sees the flag at
    // the start of its next pass.
    closed_ = true;
}

void WorkerClient::check_open() const
{
    if (closed_)
        throw HttpError(QStringLiteral("the service client is closed"));
}

// With base_delay 1 and max_delay 60, attempt 3 waits 8 s plus up to 0.1 s, and attempt 6 is cut
// from 64 to 60 s. The jitter is added after the cap, so the result can slightly exceed max_delay.
// A retry_after of 20 at attempt 3 gives 20 s.
double WorkerClient::delay(int attempt, std::optional<double> retry_after) const
{
    double expo = std::min(max_delay_, base_delay_ * std::pow(2.0, attempt));
    expo += jitter_() * base_delay_ * 0.1;
    return std::max(expo, retry_after.value_or(0.0));
}

bool WorkerClient::waits_in_call(std::optional<double> retry_after) const noexcept
{
    // With max_delay 60, a requested 60 s is still slept here, while 61 s goes to the caller.
    return !retry_after || *retry_after <= max_delay_;
}

ApiError WorkerClient::error_of(const HttpResponse& response, std::string_view body)
{
    return ApiError::from_body(
        response.status, json_or_none(body), parse_retry_after(response.headers.get("Retry-After")));
}

void WorkerClient::wait(double seconds, std::stop_token stop) const
{
    sleep_(seconds, stop);
    // The sleep function returns the same way whether the time ran out or the stop fired, so the
    // token is asked again here.
    if (stop.stop_requested())
        throw Cancelled();
}

Headers WorkerClient::auth_headers() const
{
    Headers h;
    auto token = tokens_->access_token();
    if (token && !token->isEmpty())
        h.add("Authorization", "Bearer " + token->toStdString());
    return h;
}

HttpRequest WorkerClient::prepare(const std::string& method, const std::string& path, const Headers& extra,
    const std::string* payload, std::stop_token stop, bool bearer, std::optional<QString>* sent, const Issued* issued)
{
    HttpRequest req;
    req.method = method;
    req.headers.add("User-Agent", std::string("Verdolina/") + kVersion);
    req.headers.add("Accept", "*/*");
    req.headers.add("Connection", "keep-alive");
    // Extra headers replace the defaults above; Authorization and Content-Type are set later and
    // so win over the extras.
    for (const auto& [name, value] : extra.items())
        req.headers.set(name, value);
    {
        // Address, credential check and bearer are read under one lock, the one set_base_url,
        // store_sign_in and sign_out hold while they change them. Reading them separately could
        // pair a token with the wrong address.
        std::lock_guard lock(url_mutex_);
        if (issued && (base_url_ != issued->url || tokens_->refresh_token() != issued->refresh_token))
            throw ApiError(QStringLiteral("unauthorized"), QString::fromUtf8(kSignInMessage), std::nullopt, 401);
        req.url = base_url_ + path;
        if (bearer) {
            auto token = tokens_->access_token();
            if (token && !token->isEmpty())
                req.headers.set("Authorization", "Bearer " + token->toStdString());
            // Reports the token exactly as it was read, none or empty included, so the caller can
            // check it and later name it as the stale one.
            if (sent)
                *sent = std::move(token);
        }
    }
    if (payload) {
        req.has_body = true;
        req.body = *payload;
        req.headers.set("Content-Type", "application/json");
    }
    req.stop = std::move(stop);
    req.max_body = max_json_bytes_;
    req.deadline = request_deadline_;
    req.held = &held_;
    return req;
}

void WorkerClient::log_api_error(const std::string& path, int status, const ApiError& error) const
{
    log()->info("api error: path={} status={} code={}", path, status, error.code().toStdString());
}

util::Json WorkerClient::request(const std::string& method, const std::string& path,
    const std::optional<util::Json>& body, const RequestOptions& options)
{
    return send_request(method, path, body, options, nullptr);
}

util::Json WorkerClient::send_request(const std::string& method, const std::string& path,
    const std::optional<util::Json>& body, const RequestOptions& options, const Issued* issued)
{
    const int retries = options.max_retries.value_or(max_retries_);
    std::string payload;
    if (body) {
        // Checked and serialised once, before the loop: a refused value throws with nothing sent,
        // and repeats send identical bytes.
        check_finite(*body);
        payload = util::dumps(*body, util::JsonStyle::Tight);
    }
    // Counts only repeats that followed a wait; the pass after a token refresh is free. With 4
    // retries a call sends at most 5 times, or 6 with a refresh.
    int attempt = 0;
    bool refreshed = false;
    for (;;) {
        check_open();
        if (options.stop.stop_requested())
            throw Cancelled();
        std::optional<QString> token;
        // Has to run before prepare, because a refresh takes url_mutex_ itself and that mutex is
        // not recursive.
        if (options.auth)
            ensure_token(options.stop);
        const HttpRequest req = prepare(
            method, path, options.headers, body ? &payload : nullptr, options.stop, options.auth, &token, issued);
        if (options.auth)
            check_signed_in(token);
        HttpResponse resp;
        try {
            resp = transport_->send(req);
        } catch (const TransportError&) {
            if (attempt >= retries) {
                log()->warn("network unavailable: path={}", path);
                throw NetworkUnavailable({}, std::current_exception());
            }
            wait(delay(attempt, std::nullopt), options.stop);
            ++attempt;
            continue;
        } catch (const CertificateRejected&) {
            log()->warn("certificate rejected: path={}", path);
            throw;
        }
        // A replacement transport may not keep to the cap itself.
        if (max_json_bytes_ && resp.body.size() > max_json_bytes_)
            throw ApiError::too_large(resp.status);
        std::optional<ApiError> error;
        if (resp.status >= 200 && resp.status < 300) {
            if (resp.body.empty())
                return util::Json::object();
            if (auto obj = json_or_none(resp.body))
                return std::move(*obj);
            // Carries the 2xx status but counts as an upstream failure, so it goes through the
            // repeat rules below.
            error.emplace(
                QStringLiteral("upstream_error"), QString::fromUtf8(kBadResponseMessage), std::nullopt, resp.status);
        } else {
            // A redirect is not followed and is no success either.
            error.emplace(error_of(resp, resp.body));
        }
        log_api_error(path, resp.status, *error);
        // The flag allows one refresh per call. A second token_expired falls through to the checks
        // below instead of refreshing in a circle.
        if (options.auth && error->code() == u"token_expired" && !refreshed) {
            refreshed = true;
            refresh_once(token, options.stop);
            continue;
        }
        // A wait longer than max_delay goes to the caller, which defers.
        if (error->retryable() && attempt < retries && waits_in_call(error->retry_after())) {
            wait(delay(attempt, error->retry_after()), options.stop);
            ++attempt;
            continue;
        }
        throw *error;
    }
}

void WorkerClient::check_signed_in(const std::optional<QString>& sent)
{
    // Signed out since the token was made sure of: nothing goes out.
    if (!sent || sent->isEmpty())
        throw ApiError(QStringLiteral("unauthorized"), QString::fromUtf8(kSignInMessage), std::nullopt, 401);
}

void WorkerClient::ensure_token(std::stop_token stop)
{
    auto access = tokens_->access_token();
    if (access && !access->isEmpty())
        return;
    auto refresh_token = tokens_->refresh_token();
    if (!refresh_token || refresh_token->isEmpty())
        throw ApiError(QStringLiteral("unauthorized"), QString::fromUtf8(kSignInMessage), std::nullopt, 401);
    // No stale token is named, so whichever non-empty access token another caller has stored by
    // the time the turn comes is accepted.
    refresh_once(std::nullopt, stop);
}

namespace {

// Holds the client's one refresh turn for its scope.
class RefreshTurn {
public:
    RefreshTurn(std::mutex& m, std::condition_variable_any& cv, bool& busy, std::stop_token stop)
        : m_(m)
        , cv_(cv)
        , busy_(busy)
    {
        std::unique_lock lock(m_);
        // The mutex is held only to flip the flag, since waiting on a mutex itself could not be
        // interrupted by a stop. False means stopped while the turn was still taken; throwing here
        // skips the destructor, so the flag stays with its owner.
        if (!cv_.wait(lock, stop, [&] { return !busy_; }))
            throw Cancelled();
        busy_ = true;
    }
    ~RefreshTurn()
    {
        {
            std::lock_guard lock(m_);
            busy_ = false;
        }
        cv_.notify_all();
    }
    RefreshTurn(const RefreshTurn&) = delete;
    RefreshTurn& operator=(const RefreshTurn&) = delete;

private:
    std::mutex& m_;
    std::condition_variable_any& cv_;
    bool& busy_;
};

} // namespace

// Two calls sent with token A both get token_expired. The first takes the turn and stores B; the
// second then finds B, which differs from its stale A, and returns without a request.
void WorkerClient::refresh_once(const std::optional<QString>& stale, std::stop_token stop)
{
    RefreshTurn turn(refresh_mutex_, refresh_cv_, refreshing_, stop);
    auto current = tokens_->access_token();
    if (current && !current->isEmpty() && current != stale)
        return; // another caller refreshed meanwhile
    refresh_locked(stop);
}

// Unlike refresh_once, asks for a new pair even when a usable access token is held.
AuthInfo WorkerClient::refresh(std::stop_token stop)
{
    RefreshTurn turn(refresh_mutex_, refresh_cv_, refreshing_, stop);
    return refresh_locked(stop);
}

// The caller must hold the refresh turn and must not hold url_mutex_, which is taken here and
// again in prepare.
AuthInfo WorkerClient::refresh_locked(std::stop_token stop)
{
    // The body is sent again on every attempt: each one checks that the
    // token is still held and the address still the one it was issued for.
    Issued issued;
    {
        std::lock_guard lock(url_mutex_);
        issued.url = base_url_;
        issued.refresh_token = tokens_->refresh_token();
    }
    // Refers to the token that was read for sending, not to what the store holds later; clear_if
    // and update_if below depend on that.
    const auto& refresh_token = issued.refresh_token;
    if (!refresh_token || refresh_token->isEmpty())
        throw ApiError(QStringLiteral("unauthorized"), QString::fromUtf8(kSignInMessage), std::nullopt, 401);
    util::Json reply;
    try {
        RequestOptions options;
        // With auth on, ensure_token or an expired answer could wait for the refresh turn this
        // very thread holds, and never get it.
        options.auth = false;
        options.stop = stop;
        reply = send_request("POST", "/auth/refresh", util::Json { { "refresh_token", refresh_token->toStdString() } },
            options, &issued);
    } catch (const NetworkUnavailable&) {
        // Caught ahead of its base class: an unreachable service says nothing about the token, so
        // the sign-in is kept.
        throw;
    } catch (const ApiError& e) {
        // The service refused the refresh token itself: it is of no further
        // use, so the store signs out instead of offering it again.
        if (e.code() == u"unauthorized" || e.code() == u"token_expired") {
            try {
                // The unauthorized thrown by prepare arrives here too. If the store already holds
                // a newer token, clear_if changes nothing.
                tokens_->clear_if(refresh_token);
            } catch (const std::filesystem::filesystem_error&) {
                // Only logged, so that the caller receives the service's refusal and not a file
                // error.
                log()->warn("auth file could not be removed");
            }
        }
        throw;
    }
    AuthInfo info = AuthInfo::from_response(reply);
    // A sign-out or a new sign-in while the answer was on its way wins: the
    // pair of the old token is not stored over it.
    if (tokens_->update_if(refresh_token, info)) {
        std::lock_guard lock(url_mutex_);
        last_refresh_ = std::chrono::system_clock::now();
    }
    // Returned even when update_if refused it, so the result may differ from what the store holds.
    return info;
}

} // namespace verdolina::api
