// A saved court page of any bytes: the reader never fails, and no markup,
// reference or line break makes the text longer than the page it came from.
#include "practice/html.h"

#include <cstdint>
#include <cstdlib>

using namespace verdolina::practice;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString decoded = detail::decode_utf8_dropping(bytes);
    if (html_to_text(decoded).size() > decoded.size())
        std::abort();
    // Each byte decodes to at most one UTF-16 unit in every candidate encoding.
    if (html_bytes_to_text(bytes).size() > bytes.size())
        std::abort();
    return 0;
}
