/*
 * Pins how an API error is built and what it reports: from a bare code, from an HTTP status with
 * an optional JSON body, or as a lost connection. The code is the key that the other answers hang
 * on: whether a repeat makes sense, the default user text and the short cause used inside a longer
 * sentence. A body can replace the text and add a wait, while a missing or unusable body leaves
 * the status to choose the code. The cases are tables walked by one loop, so a new code or body
 * shape is usually one more row.
 */
#include "api/errors.h"

#include <gtest/gtest.h>

using namespace verdolina::api;
using verdolina::util::Json;

TEST(ApiErrors, CodesRetryabilityAndUserTexts)
{
    // The last row, something_new, stands for a code the client does not know. It must still make
    // a usable error, with the default text and no repeat, so a service that adds codes does not
    // break older clients.
    struct Case {
        const char* code;
        bool retryable;
        const char* text;
    } cases[] = {
        { "bad_request", false, "Ошибка нейромодуля" },
        { "unauthorized", false, "Ошибка нейромодуля" },
        { "token_expired", false, "Ошибка нейромодуля" },
        { "not_found", false, "Ошибка нейромодуля" },
        { "payload_too_large", false, "Ошибка нейромодуля" },
        { "unsupported_media", false, "Ошибка нейромодуля" },
        { "rate_limited", true, "Ошибка нейромодуля" },
        { "quota_exceeded", false, "Исчерпан лимит использования нейромодуля." },
        { "upstream_overloaded", true, "Ошибка нейромодуля" },
        { "upstream_error", true, "Ошибка нейромодуля" },
        { "internal", true, "Ошибка нейромодуля" },
        { "practice_unavailable", false, "Сервис практики временно недоступен." },
        { "pd_unavailable", false, "Ошибка нейромодуля" },
        { "something_new", false, "Ошибка нейромодуля" },
    };
    for (const auto& c : cases) {
        const ApiError e(QString::fromUtf8(c.code));
        EXPECT_EQ(e.retryable(), c.retryable) << c.code;
        EXPECT_EQ(e.message(), QString::fromUtf8(c.text)) << c.code;
        // what() joins code and user text, so internal reads "internal: Ошибка нейромодуля".
        EXPECT_EQ(std::string(e.what()), std::string(c.code) + ": " + c.text);
        EXPECT_EQ(error_codes().contains(QString::fromUtf8(c.code)), std::string(c.code) != "something_new");
    }
    EXPECT_EQ(ApiError("internal", "Своё").message(), "Своё");
    // The network code comes from the client itself and stays out of the service's set. The cause
    // test below therefore has to add it to error_codes() by hand.
    EXPECT_FALSE(error_codes().contains("network"));
}

// The cause goes inside the caller's sentence: one clause, no advice, no
// final stop, and never the bare code when the client has words for it.
TEST(ApiErrors, EveryCodeHasACauseInWords)
{
    const std::pair<const char*, const char*> cases[] = {
        { "internal", "внутренняя ошибка сервера" },
        { "rate_limited", "слишком много запросов" },
        { "unsupported_media", "неподдерживаемый формат изображения" },
        { "not_found", "сервер не поддерживает этот запрос" },
        { "certificate", "сертификат сервера не прошёл проверку, соединение не установлено" },
        { "unauthorized", "нужно войти в сервис нейромодуля" },
        { "teapot", "ошибка нейромодуля, код teapot" },
    };
    for (const auto& [code, cause] : cases)
        EXPECT_EQ(error_cause(QString::fromUtf8(code)), QString::fromUtf8(cause)) << code;
    for (const QString& code :
        error_codes() + QSet<QString> { "network", "certificate", "bad_response", "HttpError" }) {
        // An assertion that stops the test, because an unlisted code would get the fallback cause,
        // which contains the code, as the teapot row shows.
        ASSERT_TRUE(code_texts().contains(code)) << code.toStdString();
        const QString cause = error_cause(code);
        EXPECT_FALSE(cause.contains(code) || cause.endsWith(u'.') || cause.contains(QLatin1String(". ")))
            << code.toStdString();
        EXPECT_TRUE(cause[0].isLower()) << code.toStdString();
    }
}

TEST(ApiErrors, NetworkUnavailableIsAlwaysRetryable)
{
    const NetworkUnavailable plain;
    EXPECT_EQ(plain.code(), "network");
    EXPECT_TRUE(plain.retryable());
    EXPECT_EQ(plain.message(), "Нет соединения с нейромодулем. Задача продолжится после восстановления сети.");
    // A custom text replaces the message only; the code and the retryability stay those of the
    // plain form. No answer arrived, so status and wait are both empty.
    const NetworkUnavailable own("Загрузка модели прервана.");
    EXPECT_EQ(own.code(), "network");
    EXPECT_TRUE(own.retryable());
    EXPECT_EQ(own.message(), "Загрузка модели прервана.");
    EXPECT_FALSE(own.status());
    EXPECT_FALSE(own.retry_after());
    EXPECT_STREQ(own.type_name(), "NetworkUnavailable");
}

TEST(ApiErrors, FromBody)
{
    // Without a non-empty string under "code" the status decides: 401 gives unauthorized, 429
    // rate_limited, 502 and 503 internal, 400 and 404 bad_request. A wait counts only as a JSON
    // number, so the string "60" is ignored, and an empty message falls back to the default text.
    struct Case {
        int status;
        std::optional<Json> body;
        const char* code;
        std::optional<double> retry_after;
        const char* message;
    } cases[] = {
        { 503, std::nullopt, "internal", std::nullopt, "Ошибка нейромодуля" },
        { 401, std::nullopt, "unauthorized", std::nullopt, "Ошибка нейромодуля" },
        { 404, std::nullopt, "bad_request", std::nullopt, "Ошибка нейромодуля" },
        { 404, Json::array({ 1 }), "bad_request", std::nullopt, "Ошибка нейромодуля" },
        // A 429 without the service's error object is a rate limit, never the
        // user's bad request.
        { 429, std::nullopt, "rate_limited", std::nullopt, "Ошибка нейромодуля" },
        { 429, Json { { "error", "slow down" } }, "rate_limited", std::nullopt, "Ошибка нейромодуля" },
        { 429, Json { { "code", "quota_exceeded" }, { "retry_after", 3600 } }, "quota_exceeded", 3600.0,
            "Исчерпан лимит использования нейромодуля." },
        { 400, Json { { "code", 7 } }, "bad_request", std::nullopt, "Ошибка нейромодуля" },
        { 502, Json { { "code", "" } }, "internal", std::nullopt, "Ошибка нейромодуля" },
        { 429, Json { { "code", "rate_limited" }, { "retry_after", "60" } }, "rate_limited", std::nullopt,
            "Ошибка нейромодуля" },
        { 429, Json { { "code", "rate_limited" }, { "retry_after", nullptr } }, "rate_limited", std::nullopt,
            "Ошибка нейромодуля" },
        { 503, Json { { "code", "practice_unavailable" } }, "practice_unavailable", std::nullopt,
            "Сервис практики временно недоступен." },
        { 503, Json { { "code", "practice_unavailable" }, { "message", "Своё сообщение" } }, "practice_unavailable",
            std::nullopt, "Своё сообщение" },
        { 418, Json { { "code", "brand_new" }, { "message", "" } }, "brand_new", std::nullopt, "Ошибка нейромодуля" },
        // The service's wait is bounded: negative is no wait, huge is capped.
        { 429, Json { { "code", "rate_limited" }, { "retry_after", -5 } }, "rate_limited", 0.0, "Ошибка нейромодуля" },
        { 429, Json { { "code", "rate_limited" }, { "retry_after", 1e300 } }, "rate_limited", kMaxRetryAfter,
            "Ошибка нейромодуля" },
        { 429, Json { { "code", "rate_limited" }, { "retry_after", 2.5 } }, "rate_limited", 2.5, "Ошибка нейромодуля" },
    };
    for (const auto& c : cases) {
        const ApiError e = ApiError::from_body(c.status, c.body);
        const std::string where = c.body ? c.body->dump() : "none";
        EXPECT_EQ(e.code(), QString::fromUtf8(c.code)) << where;
        // Compares optionals, so no wait and a wait of zero differ: -5 must give 0.0, while null
        // must give no value.
        EXPECT_EQ(e.retry_after(), c.retry_after) << where;
        EXPECT_EQ(e.message(), QString::fromUtf8(c.message)) << where;
        EXPECT_EQ(e.status(), c.status);
    }
    // Retryability follows the code and not the status: a bare 503 becomes internal and may be
    // repeated, while a 429 with quota_exceeded may not.
    EXPECT_TRUE(ApiError::from_body(503, std::nullopt).retryable());
    EXPECT_FALSE(ApiError::from_body(429, Json { { "code", "quota_exceeded" } }).retryable());
}
