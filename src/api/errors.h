#pragma once
// The failures of service calls. Every failure of a call to the remote
// service reaches the rest of the program as an ApiError carrying the
// service's code, a Russian text for the user, the wait the service suggests
// before a repeat and the HTTP status. NetworkUnavailable is its kind for a
// service that stayed unreachable through all repeats.
//
// The error body on the wire is a JSON object {"code", "message",
// "retry_after"}; ApiError::from_body decodes it.
#include "util/error.h"
#include "util/json.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <chrono>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

namespace verdolina::api {

// Codes worth repeating with back-off: internal, upstream_error,
// upstream_overloaded, rate_limited.
const QSet<QString>& retryable_codes();
// The codes the service may send; informative only, an unknown code is
// carried unchanged.
const QSet<QString>& error_codes();
// The default user text of a code, or an empty text when it has none.
QString user_message(const QString& code);

// The sentence a screen shows for a failure code of the service protocol or
// of this client (network, certificate, bad_response, HttpError), by code.
const QMap<QString, QString>& code_texts();
// The cause that code names, to go on a sentence of the caller's: the first
// sentence of its text, begun in lower case and without its full stop
// ("internal" gives "внутренняя ошибка сервера"). A code without a text is
// named as it is: "ошибка нейромодуля, код <code>".
QString error_cause(const QString& code);

inline constexpr const char* kDefaultUserMessage = "Ошибка нейромодуля";
// A service-given wait above this many seconds (30 days) is taken as this
// many, so that adding it to a clock can never overflow.
inline constexpr double kMaxRetryAfter = 30.0 * 86400.0;

// The code of an answer the client refused to take whole: larger than its
// cap, or not finished within the request's deadline. Not repeated.
inline constexpr const char* kBadResponseCode = "bad_response";
inline constexpr const char* kTooLargeMessage
    = "Сервер прислал слишком большой ответ, приём прерван. Повторите попытку позже.";
inline constexpr const char* kTooSlowMessage
    = "Сервер не завершил ответ за отведённое время, приём прерван. Повторите попытку позже.";

// The wait of a Retry-After header: whole seconds, or an HTTP date counted
// from `now`; none when the value is neither. A date in the past gives 0.
std::optional<double> parse_retry_after(
    std::string_view value, std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

class ApiError : public Error {
public:
    // `message` empty gives the code's default text. `retry_after` is clamped
    // to 0..kMaxRetryAfter (a negative wait counts as none at all to wait).
    explicit ApiError(QString code, const QString& message = {}, std::optional<double> retry_after = std::nullopt,
        std::optional<int> status = std::nullopt);

    // The error of an error answer: its code, message and retry_after from the
    // body when they are of the right kind, the code otherwise derived from
    // the status (500 and above internal, 429 rate_limited, 401 unauthorized,
    // else bad_request). `header_retry_after` (the Retry-After header) is the
    // wait when the body gives none.
    static ApiError from_body(
        int status, const std::optional<util::Json>& body, std::optional<double> header_retry_after = std::nullopt);
    // bad_response: the answer passed its size cap or its deadline.
    static ApiError too_large(std::optional<int> status);
    static ApiError too_slow(std::optional<int> status);

    const QString& code() const noexcept { return code_; }
    std::optional<double> retry_after() const noexcept { return retry_after_; }
    std::optional<int> status() const noexcept { return status_; }
    virtual bool retryable() const noexcept;

    // "code: message".
    const char* what() const noexcept override { return what_.c_str(); }
    const char* type_name() const noexcept override { return "ApiError"; }

private:
    QString code_;
    std::optional<double> retry_after_;
    std::optional<int> status_;
    std::string what_;
};

// The service could not be reached through all repeats. Code "network",
// always retryable; `cause` is the transport failure of the last attempt.
class NetworkUnavailable : public ApiError {
public:
    explicit NetworkUnavailable(const QString& message = {}, std::exception_ptr cause = nullptr);
    bool retryable() const noexcept override { return true; }
    std::exception_ptr cause() const noexcept { return cause_; }
    const char* type_name() const noexcept override { return "NetworkUnavailable"; }

private:
    std::exception_ptr cause_;
};

// The server's certificate failed verification: untrusted, for another
// host, expired or revoked. Code "certificate", never retryable: waiting for
// the network would not help, and the message names the cause and the host.
class CertificateRejected : public ApiError {
public:
    enum class Reason { Untrusted, WrongHost, Expired, NotYetValid, Revoked, Other };

    CertificateRejected(Reason reason, const QString& host);
    Reason reason() const noexcept { return reason_; }
    const QString& host() const noexcept { return host_; }
    const char* type_name() const noexcept override { return "CertificateRejected"; }

private:
    Reason reason_;
    QString host_;
};

// A failure of the network beneath a request: no connection, name lookup,
// TLS handshake, a time-out, a reply cut off or malformed. The request core
// repeats these and finally wraps the last one in NetworkUnavailable.
class TransportError : public Error {
public:
    using Error::Error;
    const char* type_name() const noexcept override { return "TransportError"; }
};

// Any other failure of the HTTP layer (a compressed body that cannot be
// decoded, a request after close): never repeated, never converted.
class HttpError : public Error {
public:
    using Error::Error;
    const char* type_name() const noexcept override { return "HttpError"; }
};

// The caller's stop token was triggered: the transfer or the wait was
// abandoned at once.
class Cancelled : public Error {
public:
    Cancelled();
    const char* type_name() const noexcept override { return "CancelledError"; }
};

// An argument the service would refuse, caught before anything is sent.
class InvalidValue : public Error {
public:
    using Error::Error;
    const char* type_name() const noexcept override { return "ValueError"; }
};

} // namespace verdolina::api
