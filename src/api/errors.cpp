#include "api/errors.h"

#include <cmath>

namespace verdolina::api {

namespace {

QString default_message(const QString& code, const QString& message)
{
    if (!message.isEmpty())
        return message;
    const QString text = user_message(code);
    return text.isEmpty() ? QString::fromUtf8(kDefaultUserMessage) : text;
}

std::optional<double> clamp_retry_after(std::optional<double> value)
{
    if (!value)
        return value;
    // NaN and negative waits mean nothing to wait; +inf and huge waits are
    // bounded so that clock arithmetic stays finite.
    if (!(*value > 0.0))
        return 0.0;
    return std::min(*value, kMaxRetryAfter);
}

} // namespace

const QSet<QString>& retryable_codes()
{
    static const QSet<QString> codes = { QStringLiteral("internal"), QStringLiteral("upstream_error"),
        QStringLiteral("upstream_overloaded"), QStringLiteral("rate_limited") };
    return codes;
}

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

ApiError ApiError::from_body(int status, const std::optional<util::Json>& body)
{
    static const util::Json empty = util::Json::object();
    const util::Json& obj = body && body->is_object() ? *body : empty;
    QString code = util::get_string(obj, "code");
    if (code.isEmpty())
        code = status >= 500 ? QStringLiteral("internal")
            : status == 401  ? QStringLiteral("unauthorized")
                             : QStringLiteral("bad_request");
    std::optional<double> retry_after;
    if (auto it = obj.find("retry_after"); it != obj.end() && it->is_number())
        retry_after = it->get<double>();
    return ApiError(code, util::get_string(obj, "message"), retry_after, status);
}

NetworkUnavailable::NetworkUnavailable(const QString& message, std::exception_ptr cause)
    : ApiError(QStringLiteral("network"), message)
    , cause_(std::move(cause))
{
}

Cancelled::Cancelled()
    : Error(QStringLiteral("Операция отменена."))
{
}

} // namespace verdolina::api
