// Any bytes given to the JSON reader: no crash and no tree deeper than the
// limit; a value read under a small limit is the value read under the full
// one, and writes and reads back the same; parse and parse_or_none agree.
#include "util/json.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

using namespace verdolina::util;

namespace {

// Nesting of a value, without recursion.
int depth_of(const Json& root)
{
    int deepest = 0;
    std::vector<std::pair<const Json*, int>> todo { { &root, 0 } };
    while (!todo.empty()) {
        auto [v, d] = todo.back();
        todo.pop_back();
        if (!v->is_structured())
            continue;
        deepest = std::max(deepest, d + 1);
        for (const auto& child : *v)
            todo.emplace_back(&child, d + 1);
    }
    return deepest;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte picks a small limit, so that the limit is reached often.
    const int limit = 1 + data[0] % 32;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    Json small, full;
    const JsonRead r = read_json(text, small, limit);
    const JsonRead r_full = read_json(text, full);
    if (r == JsonRead::Ok) {
        if (r_full != JsonRead::Ok || full != small || depth_of(small) > limit)
            std::abort();
        if (parse(dumps(small)) != small)
            std::abort();
    }
    // A fault met before the limit is met under any larger limit too.
    if (r == JsonRead::Invalid && r_full != JsonRead::Invalid)
        std::abort();
    if (r_full == JsonRead::Ok && depth_of(full) > kMaxJsonDepth)
        std::abort();
    bool threw = false;
    try {
        (void)parse(text);
    } catch (const nlohmann::json::parse_error&) {
        threw = true;
    }
    if (threw != (r_full != JsonRead::Ok) || parse_or_none(text).has_value() == threw)
        std::abort();
    return 0;
}
