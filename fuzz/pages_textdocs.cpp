// Packages of any shape through the DOCX and ODT text readers: each either
// reads or refuses with the package layer's own error, never anything else.
#include "pages/textdocs.h"

#include <cstdint>

using namespace verdolina::pages;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        (void)docx_text(bytes);
    } catch (const verdolina::Error&) {
    }
    try {
        (void)odt_text(bytes);
    } catch (const verdolina::Error&) {
    }
    return 0;
}
