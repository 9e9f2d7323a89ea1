// The decoding of a reply body: JSON object or none, and the error built
// from it for any status. The error's fields must always be usable.
#include "api/errors.h"
#include "api/worker_client.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > 65536)
        return 0;
    const int status = 100 + (data[0] << 8 | data[1]) % 500;
    const std::string_view body(reinterpret_cast<const char*>(data) + 2, size - 2);
    const auto parsed = verdolina::api::json_or_none(body);
    if (parsed && !parsed->is_object())
        std::abort();
    const auto error = verdolina::api::ApiError::from_body(status, parsed);
    if (error.code().isEmpty() || error.message().isEmpty() || error.status() != status)
        std::abort();
    if (auto wait = error.retry_after(); wait && !(*wait >= 0.0 && *wait <= verdolina::api::kMaxRetryAfter))
        std::abort();
    (void)error.retryable();
    (void)error.what();
    return 0;
}
