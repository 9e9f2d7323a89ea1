/*
 * Checks a pasted access key and exchanges it for a token pair without touching the live sign-in
 * until the exchange has succeeded. The network part runs without the cancel's lock; the lock is
 * then held across the cancelled check, the store and the stored mark, so a cancel falls wholly
 * before or wholly after them.
 */
#include "api/sign_in.h"

#include "api/errors.h"
#include "util/text.h"

#include <memory>

namespace verdolina::api {

QString check_access_key(const QString& typed)
{
    const QString key = util::strip(typed);
    if (key.isEmpty())
        throw AccessKeyRefused(QStringLiteral("Вставьте ключ доступа из личного кабинета сервиса."));
    // The limit counts UTF-8 bytes, not characters: 2049 Cyrillic letters make 4098 bytes and are
    // refused.
    if (static_cast<std::size_t>(key.toUtf8().size()) > kMaxAccessKeyBytes)
        throw AccessKeyRefused(QStringLiteral("Ключ доступа слишком длинный: это не ключ из личного кабинета. "
                                              "Скопируйте ключ целиком и вставьте его снова."));
    for (QChar c : key)
        if (c.category() == QChar::Other_Control)
            throw AccessKeyRefused(QStringLiteral("Ключ доступа содержит недопустимые символы (например, перенос "
                                                  "строки). Скопируйте ключ целиком и вставьте его снова."));
    return key;
}

bool SignInCancel::cancel()
{
    std::lock_guard lock(mutex_);
    if (stored_)
        return false;
    cancelled_ = true;
    // Stop callbacks run inside this call with mutex_ held, so one that called cancel() on the
    // same object would deadlock.
    stop_.request_stop();
    return true;
}

AuthInfo sign_in(WorkerClient& client, const QString& key, SignInCancel& cancel)
{
    // Read before the refresh, so that store_sign_in can tell whether the address changed while
    // the request was under way.
    const QString at_url = client.base_url();
    auto staging = std::make_shared<TokenStore>();
    staging->update(AuthInfo { std::nullopt, key });
    const AuthInfo info = client.with_tokens(staging)->refresh(cancel.token());
    if (!info.refresh_token || info.refresh_token->isEmpty())
        throw ApiError(QStringLiteral("upstream_error"), QString::fromUtf8(kBadResponseMessage));
    std::lock_guard lock(cancel.mutex_);
    if (cancel.cancelled_)
        throw Cancelled();
    if (!client.store_sign_in(info, at_url))
        throw ApiError(QStringLiteral("address_changed"),
            QStringLiteral("Адрес сервиса изменился во время входа. Войдите снова."));
    cancel.stored_ = true;
    return info;
}

AuthInfo sign_in(WorkerClient& client, const QString& key, std::stop_token stop)
{
    SignInCancel cancel;
    // If stop was already requested, the callback runs right here and the sign-in starts out
    // cancelled. Declared after cancel, it is destroyed first and never refers to a dead object.
    std::stop_callback forward(stop, [&cancel] { cancel.cancel(); });
    return sign_in(client, key, cancel);
}

} // namespace verdolina::api
