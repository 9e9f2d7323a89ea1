// Per-document summaries are model replies, outside data: any reply must
// parse or fall back to "raw", merge with others into an object whose
// "parts" counts them, and any text must cut into chunks within the budget
// that together hold every character of it.
#include "tasks/folder_analysis.h"
#include "tasks/jsonparse.h"
#include "util/text.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace verdolina;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const qsizetype max_chars = 1 + data[0] % 64;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));

    QString joined;
    for (const QString& chunk : tasks::split_text(text, max_chars)) {
        if (util::code_points(chunk) > max_chars && util::code_points(text) > max_chars)
            std::abort();
        joined += chunk;
    }
    QString plain = text;
    plain.remove(u'\n');
    joined.remove(u'\n');
    if (joined != plain)
        std::abort();

    // The reply cut in two, each half one chunk's reply.
    std::vector<util::Json> parts;
    for (const QString& reply : { text.left(text.size() / 2), text.mid(text.size() / 2) }) {
        std::optional<util::Json> v;
        try {
            tasks::ParseLimits limits;
            limits.max_depth = 64;
            v = tasks::parse_model_json(reply, limits);
        } catch (const tasks::JsonTooDeep&) {
        }
        parts.push_back(v ? *v : util::Json { { "raw", reply.toStdString() } });
    }
    const util::Json merged = tasks::merge_chunk_summaries(parts);
    if (!merged.is_object() || merged["parts"] != 2)
        std::abort();
    (void)util::dumps(merged);
    return 0;
}
