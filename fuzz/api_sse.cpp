// The event stream of a reply body, fed in chunks whose sizes the input picks.
// The events must not depend on where the chunks break, every data is an
// object whose text is valid UTF-8, and the parser holds no more than the
// input it was given.
#include "api/sse.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

using verdolina::api::EventStream;
using verdolina::api::StreamEvent;

namespace {

std::vector<StreamEvent> run(std::string_view body, std::size_t step_seed, std::size_t* peak)
{
    EventStream stream;
    std::vector<StreamEvent> out;
    auto sink = [&](const StreamEvent& e) { out.push_back(e); };
    std::size_t i = 0, k = step_seed;
    while (i < body.size()) {
        const std::size_t n = 1 + k % 13;
        k = k * 1103515245 + 12345;
        stream.feed(body.substr(i, n), sink);
        i += n;
        if (peak && stream.pending_bytes() > *peak)
            *peak = stream.pending_bytes();
    }
    stream.finish(sink);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Deep nesting would only test the recursion of the JSON writer below.
    if (size < 1 || size > 16384)
        return 0;
    const std::string_view body(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::size_t peak = 0;
    const auto chunked = run(body, data[0], &peak);
    const auto whole = run(body, 1u << 20, nullptr);
    if (chunked != whole)
        std::abort();
    // Held: the current line and the current event, never more than the body
    // (each byte that is not UTF-8 grows into the 3 bytes of U+FFFD).
    if (peak > 3 * body.size() + 16)
        std::abort();
    for (const auto& e : chunked) {
        if (!e.data.is_object() || e.event.empty())
            std::abort();
        // Throws type_error on invalid UTF-8.
        (void)e.data.dump();
    }
    return 0;
}
