#pragma once
// The user's settings: one record with a default for every field, stored as
// one JSON object under the settings key "app". Fields keep their declaration
// order in the JSON.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

#include "util/error.h"
#include "util/json.h"

namespace verdolina::config {

// The default service address, and former defaults that stored settings may
// still hold and that load as the current default.
inline constexpr const char* kDefaultApiUrl = "https://api.verdolina.ru/v1";
inline const QStringList kLegacyDefaultApiUrls = {QStringLiteral("https://api.verdolina.app/v1")};

// An address that may not be used; message() is the user text.
class InvalidApiUrl : public Error {
public:
    using Error::Error;
    const char* type_name() const noexcept override { return "ValueError"; }
};

// The normalised address, or InvalidApiUrl with "Некорректный адрес сервера."
// or "Адрес сервера должен начинаться с https://.".
QString validate_api_url(const QString& url);
// A usable address for any stored value; logs a warning when text was refused.
QString safe_api_url(const util::Json& value);

// max(1, logical processors - 1), worked out once per process.
int default_page_workers();

struct Settings {
    QString api_base_url = default_api_url();
    int max_files = 500;
    std::int64_t max_total_bytes = 2147483648LL;
    std::optional<int> max_depth;
    double locked_retry_delay = 5.0;
    std::int64_t zip_max_bytes = 524288000;
    int zip_max_files = 5000;
    int page_workers = default_page_workers();
    int ocr_parallel = 8;
    int map_parallel = 5;
    bool ocr_escalate = true;
    QString mode = QStringLiteral("standard");
    int map_chunk_tokens = 15000;
    int full_text_reduce_tokens = 140000;
    bool hide_case_numbers = false;
    QStringList stoplist;
    QStringList allowlist;
    // Domain suffixes of the official court websites that a hand-added
    // court act's source link may point to (a host equal to one or under it).
    QStringList allowed_hosts = {QStringLiteral("sudrf.ru"), QStringLiteral("msudrf.ru"), QStringLiteral("arbitr.ru"),
        QStringLiteral("vsrf.ru"), QStringLiteral("ksrf.ru"), QStringLiteral("mos-sud.ru"),
        QStringLiteral("mos-gorsud.ru"), QStringLiteral("mirsud.spb.ru")};
    int max_retries = 4;
    double retry_base_delay = 1.0;
    // The longest one exchange with the service may take, in seconds: a
    // streamed answer, any other call (0 or less: no limit).
    double api_stream_deadline = 1800.0;
    double api_request_deadline = 300.0;

    // The default address: $VERDOLINA_API_URL when set (even empty), made safe.
    static QString default_api_url();

    util::Json to_json_value() const;
    QString to_json() const;
    // Defaults overlaid with the members of the stored object. Throws
    // nlohmann::json::parse_error on bad JSON, std::invalid_argument when the
    // top level is not an object. A member of the wrong kind keeps its default.
    static Settings from_json(const std::optional<QString>& raw);
    static Settings from_json_value(const util::Json& value);

    bool operator==(const Settings&) const = default;
};

}  // namespace verdolina::config
