// RTF source of any shape: the reader never fails except by refusing what is
// not RTF, its text never outgrows the input, and the text of a TXT file
// decodes whatever the bytes, with clean_text idempotent on it.
#include "pages/textdocs.h"

#include <cstdint>
#include <cstdlib>

using namespace verdolina::pages;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const QByteArray& rtf : {QByteArray("{\\rtf1 ") + bytes, bytes}) {
        try {
            if (rtf_to_text(rtf).size() > rtf.size())
                std::abort();
        } catch (const RtfError&) {
        }
    }
    const QString cleaned = clean_text(decode_txt(bytes));
    if (clean_text(cleaned) != cleaned)
        std::abort();
    return 0;
}
