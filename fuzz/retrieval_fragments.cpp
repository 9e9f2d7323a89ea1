// Any document text cut into fragments: no crash, no fragment longer than the
// size or empty (a hard cut inside a run of spaces may be blank), orders counted from 0, page numbers positive, and the
// fragments block one line per fragment plus the two ends (texts escaped, so
// a line feed in a text is the only way to add lines).
#include "retrieval/index.h"
#include "util/text.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace verdolina;
using namespace verdolina::retrieval;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const int chunk = 1 + data[0] % 64;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size - 1));
    const auto frags = chunk_document(1, QStringLiteral("Док"), text, 1 + data[0] % 3, chunk);
    int lines = 2;
    for (std::size_t i = 0; i < frags.size(); ++i) {
        const auto& f = frags[i];
        if (f.order != static_cast<int>(i) || util::code_points(f.text) > chunk || f.text.isEmpty())
            std::abort();
        if (f.page && *f.page < 1)
            std::abort();
        lines += 1 + static_cast<int>(f.text.count(u'\n'));
    }
    if (fragments_xml(frags).count(u'\n') + 1 != lines)
        std::abort();
    // Terms without the dictionary: words as written, never empty.
    for (const QString& t : detail::terms_with(text, [](const QString& w) { return w; }))
        if (t.isEmpty())
            std::abort();
    return 0;
}
