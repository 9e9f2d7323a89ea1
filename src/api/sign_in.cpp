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
    if (static_cast<std::size_t>(key.toUtf8().size()) > kMaxAccessKeyBytes)
        throw AccessKeyRefused(QStringLiteral("Ключ доступа слишком длинный: это не ключ из личного кабинета. "
                                              "Скопируйте ключ целиком и вставьте его снова."));
    for (QChar c : key)
        if (c.category() == QChar::Other_Control)
            throw AccessKeyRefused(QStringLiteral("Ключ доступа содержит недопустимые символы (например, перенос "
                                                  "строки). Скопируйте ключ целиком и вставьте его снова."));
    return key;
}

AuthInfo sign_in(WorkerClient& client, const QString& key, std::stop_token stop)
{
    const QString at_url = client.base_url();
    auto staging = std::make_shared<TokenStore>();
    staging->update(AuthInfo { std::nullopt, key });
    const AuthInfo info = client.with_tokens(staging)->refresh(stop);
    if (!info.refresh_token || info.refresh_token->isEmpty())
        throw ApiError(QStringLiteral("upstream_error"), QString::fromUtf8(kBadResponseMessage));
    if (stop.stop_requested())
        throw Cancelled();
    if (!client.store_sign_in(info, at_url))
        throw ApiError(QStringLiteral("address_changed"),
            QStringLiteral("Адрес сервиса изменился во время входа. Войдите снова."));
    return info;
}

} // namespace verdolina::api
