/*
 * Turns service codes, HTTP statuses and error bodies into exceptions that carry a user text, a
 * bounded wait and the status. The factories from_body, too_large and too_slow all end in the
 * ApiError constructor, which fills in an empty message and clamps the wait, so both rules hold
 * however an error is made. The code tables are function-local statics, built on first use and
 * only read afterwards. Exception messages draw on user_message, while error_cause cuts its
 * phrases from the longer texts of code_texts.
 */
#include "api/errors.h"

#include "api/worker_client.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <curl/curl.h>
#include <string>

namespace verdolina::api {

namespace {

// A given message wins, then the code's own text, then the generic one: "internal" without a
// message gives kDefaultUserMessage, because user_message has no text for it.
QString default_message(const QString& code, const QString& message)
{
    if (!message.isEmpty())
        return message;
    const QString text = user_message(code);
    return text.isEmpty() ? QString::fromUtf8(kDefaultUserMessage) : text;
}

std::optional<double> clamp_retry_after(std::optional<double> value)
{
    // Absent stays absent instead of becoming 0, so callers can tell no advice from no need to
    // wait.
    if (!value)
        return value;
    // NaN and negative waits mean nothing to wait; +inf and huge waits are
    // bounded so that clock arithmetic stays finite.
    if (!(*value > 0.0))
        return 0.0;
    // 1e9 seconds comes out as 2592000, as does +inf.
    return std::min(*value, kMaxRetryAfter);
}

} // namespace

// Decides ApiError::retryable, so a code added here is also repeated by the loop in stream_events.
const QSet<QString>& retryable_codes()
{
    static const QSet<QString> codes = { QStringLiteral("internal"), QStringLiteral("upstream_error"),
        QStringLiteral("upstream_overloaded"), QStringLiteral("rate_limited") };
    return codes;
}

// from_body does not consult this set, and codes made on the client, such as network or
// certificate, are not in it.
const QSet<QString>& error_codes()
{
    static const QSet<QString> codes = { QStringLiteral("bad_request"), QStringLiteral("unauthorized"),
        QStringLiteral("token_expired"), QStringLiteral("not_found"), QStringLiteral("payload_too_large"),
        QStringLiteral("unsupported_media"), QStringLiteral("rate_limited"), QStringLiteral("quota_exceeded"),
        QStringLiteral("upstream_overloaded"), QStringLiteral("upstream_error"), QStringLiteral("internal"),
        QStringLiteral("practice_unavailable"), QStringLiteral("pd_unavailable") };
    return codes;
}

QString user_message(const QString& code)
{
    if (code == u"quota_exceeded")
        return QStringLiteral("Исчерпан лимит использования нейромодуля.");
    if (code == u"practice_unavailable")
        return QStringLiteral("Сервис практики временно недоступен.");
    if (code == u"network")
        return QStringLiteral("Нет соединения с нейромодулем. Задача продолжится после восстановления сети.");
    return {};
}

// error_cause cuts a text at its first full stop and space, so the first sentence has to name the
// cause by itself.
const QMap<QString, QString>& code_texts()
{
    static const QMap<QString, QString> texts = {
        { "network", "Нет соединения с сервером. Проверьте подключение к интернету и повторите попытку." },
        { "bad_request", "Некорректный запрос. Проверьте введённые данные." },
        { "unauthorized", kSignInMessage },
        { "not_found",
            "Сервер не поддерживает этот запрос. Проверьте адрес сервиса на странице «Мой профиль» (раздел "
            "«Подключение "
            "к сервису нейромодуля»)." },
        { "token_expired", "Сеанс истёк. Повторите действие." },
        { "practice_unavailable", "Сервис практики временно недоступен. Повторите попытку позже." },
        { "rate_limited", "Слишком много запросов. Повторите через минуту." },
        { "payload_too_large", "Слишком большой объём данных для одного запроса." },
        { "unsupported_media", "Неподдерживаемый формат изображения." },
        { "upstream_overloaded", "Нейромодуль перегружен. Повторите попытку позже." },
        { "upstream_error", "Нейромодуль временно недоступен. Повторите попытку позже." },
        { "internal", "Внутренняя ошибка сервера. Повторите попытку позже." },
        { "quota_exceeded", "Исчерпан лимит использования нейромодуля. Повторите попытку позже." },
        { "pd_unavailable", "Сервис нейромодуля временно недоступен. Повторите попытку позже." },
        { "certificate",
            "Сертификат сервера не прошёл проверку, соединение не установлено. Проверьте адрес сервиса на странице "
            "«Мой "
            "профиль» (раздел «Подключение к сервису нейромодуля») и настройки сети." },
        { "HttpError", "Не удалось обменяться данными с нейромодулем. Повторите попытку позже." },
        { "bad_response", "Нейромодуль вернул ответ в неожиданном формате. Повторите запрос." },
    };
    return texts;
}

QString error_cause(const QString& code)
{
    // value() returns a copy, empty for an unknown code, so the cuts below leave the shared table
    // as it is.
    QString text = code_texts().value(code);
    if (text.isEmpty())
        return QStringLiteral("ошибка нейромодуля, код ") + code;
    // What follows the first sentence tells the user what to do; the
    // caller's own sentence says that.
    if (const qsizetype stop = text.indexOf(QLatin1String(". ")); stop >= 0)
        text.truncate(stop);
    else if (text.endsWith(u'.'))
        text.chop(1);
    // Indexing needs a non-empty text, so a table entry must not begin with a full stop. For
    // rate_limited the result is "слишком много запросов".
    text[0] = text[0].toLower();
    return text;
}

// Bases are built before members, so default_message reads code before it is moved into code_. By
// the time what_ is built the parameter is moved from, hence code_ and this->message(); what_ must
// stay declared after code_. It is stored so that what() can return a pointer that lives as long
// as the object.
ApiError::ApiError(QString code, const QString& message, std::optional<double> retry_after, std::optional<int> status)
    : Error(default_message(code, message))
    , code_(std::move(code))
    , retry_after_(clamp_retry_after(retry_after))
    , status_(status)
    , what_(code_.toStdString() + ": " + this->message().toStdString())
{
}

bool ApiError::retryable() const noexcept
{
    return retryable_codes().contains(code_);
}

std::optional<double> parse_retry_after(std::string_view value, std::chrono::system_clock::time_point now)
{
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
        value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
        value.remove_suffix(1);
    // The empty test has to precede all_of, which is true for an empty range and would hand
    // std::stod an empty string, on which it throws.
    if (value.empty() || value.size() > 64)
        return std::nullopt;
    // Up to 12 digits are parsed as they stand, so "999999999999" comes back above the cap and is
    // clamped only once an ApiError is built from it.
    if (std::all_of(value.begin(), value.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
        return value.size() > 12 ? kMaxRetryAfter : std::stod(std::string(value));
    // A string_view need not end in a NUL, which curl_getdate relies on.
    const std::string text(value);
    const time_t when = curl_getdate(text.c_str(), nullptr);
    if (when == -1)
        return std::nullopt;
    const double seconds = std::chrono::duration<double>(std::chrono::system_clock::from_time_t(when) - now).count();
    // A date 90 seconds after now gives 90; one 10 seconds before it gives -10, raised to 0.
    return std::max(0.0, seconds);
}

// The status is kept even when it is a success: stream_events passes 200 for a stream with too
// much text.
ApiError ApiError::too_large(std::optional<int> status)
{
    return ApiError(QString::fromLatin1(kBadResponseCode), QString::fromUtf8(kTooLargeMessage), std::nullopt, status);
}

ApiError ApiError::too_slow(std::optional<int> status)
{
    return ApiError(QString::fromLatin1(kBadResponseCode), QString::fromUtf8(kTooSlowMessage), std::nullopt, status);
}

// A 503 with an HTML page for a body and a header wait of 20 becomes "internal", retryable, with a
// wait of 20.
ApiError ApiError::from_body(
    int status, const std::optional<util::Json>& body, std::optional<double> header_retry_after)
{
    // Gives obj something to refer to that outlives the expression, so the lookups below need no
    // separate case for a missing or non-object body.
    static const util::Json empty = util::Json::object();
    const util::Json& obj = body && body->is_object() ? *body : empty;
    QString code = util::get_string(obj, "code");
    // A proxy's 429 carries no error body, only perhaps Retry-After; it is a
    // rate limit, not a fault of the user's input.
    if (code.isEmpty())
        code = status >= 500 ? QStringLiteral("internal")
            : status == 429  ? QStringLiteral("rate_limited")
            : status == 401  ? QStringLiteral("unauthorized")
                             : QStringLiteral("bad_request");
    // The body outranks the header: header 30 and body 5 give 5, but a body value that is not a
    // number leaves 30.
    std::optional<double> retry_after = header_retry_after;
    if (auto it = obj.find("retry_after"); it != obj.end() && it->is_number())
        retry_after = it->get<double>();
    return ApiError(code, util::get_string(obj, "message"), retry_after, status);
}

// Carries neither status nor wait; an empty message is replaced by the "network" text of
// user_message.
NetworkUnavailable::NetworkUnavailable(const QString& message, std::exception_ptr cause)
    : ApiError(QStringLiteral("network"), message)
    , cause_(std::move(cause))
{
}

namespace {

QString certificate_cause(CertificateRejected::Reason reason)
{
    using R = CertificateRejected::Reason;
    switch (reason) {
    case R::Untrusted:
        return QStringLiteral("сертификат выдан не доверенным центром сертификации");
    case R::WrongHost:
        return QStringLiteral("сертификат выдан для другого адреса");
    case R::Expired:
        return QStringLiteral("срок действия сертификата истёк");
    case R::NotYetValid:
        return QStringLiteral("срок действия сертификата ещё не начался");
    case R::Revoked:
        return QStringLiteral("сертификат отозван");
    case R::Other:
        break;
    }
    return QStringLiteral("сертификат не принят");
}

} // namespace

// Both markers are filled by one arg call, so a percent sign in the host is not taken for a
// marker.
CertificateRejected::CertificateRejected(Reason reason, const QString& host)
    : ApiError(QStringLiteral("certificate"),
        QStringLiteral("Сертификат сервера не прошёл проверку (%1): %2. Соединение не установлено; проверьте адрес "
                       "сервиса и настройки сети или обратитесь к администратору.")
            .arg(host, certificate_cause(reason)))
    , reason_(reason)
    , host_(host)
{
}

// Derives from Error and not from ApiError, so the repeat clauses in stream_events let it through.
Cancelled::Cancelled()
    : Error(QStringLiteral("Операция отменена."))
{
}

} // namespace verdolina::api
