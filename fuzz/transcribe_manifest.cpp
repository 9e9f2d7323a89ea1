// Any bytes as a mirror manifest: either a clean list of records or a
// "bad_manifest" error, never a crash; every accepted path stays inside the
// destination (relative, no "..", no ":", no empty or "." component), and a
// file in parts has sizes that add up.
#include "transcribe/download.h"

#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace verdolina;
using namespace verdolina::transcribe;

namespace {

void check_path(const QString& p)
{
    if (p.isEmpty() || p.startsWith(u'/') || p.contains(u'\\') || p.contains(u':'))
        std::abort();
    for (const QString& c : p.split(u'/'))
        if (c.isEmpty() || c == QLatin1String(".") || c == QLatin1String(".."))
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto doc = util::parse_or_none(std::string_view(reinterpret_cast<const char*>(data), size), 64);
    if (!doc)
        return 0;
    try {
        for (const FileSpec& f : parse_manifest(*doc, QStringLiteral("https://m.example/item"))) {
            check_path(f.path);
            if (!f.size || *f.size < 0 || !f.sha256 || f.sha256->size() != 64)
                std::abort();
            std::int64_t sum = 0;
            for (const FileSpec& p : f.parts) {
                check_path(p.path);
                if (!p.parts.empty())
                    std::abort();
                sum += *p.size;
            }
            if (!f.parts.empty() && sum != *f.size)
                std::abort();
        }
    } catch (const DownloadError& e) {
        if (e.code() != QLatin1String("bad_manifest"))
            std::abort();
    }
    return 0;
}
