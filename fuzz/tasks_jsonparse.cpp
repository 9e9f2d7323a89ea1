// Model replies are outside data: any bytes must give a value, nothing or
// JsonTooDeep (also when judged as JSON or prose), and the shared bracket
// scan must answer as the plain one does.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "tasks/jsonparse.h"

using namespace verdolina;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    tasks::ParseLimits limits;
    limits.max_depth = 64;
    try {
        if (auto v = tasks::parse_model_json(text, limits)) {
            if (v->is_null())
                std::abort();
            // What was found writes and reads back as the same value.
            if (util::Json::parse(util::dumps(*v)) != *v)
                std::abort();
        }
    } catch (const tasks::JsonTooDeep&) {
    }
    try {
        // A reply judged JSON is an object or a list, never a fragment of prose.
        if (auto v = tasks::structured_reply(text, limits); v && !v->is_object() && !v->is_array())
            std::abort();
    } catch (const tasks::JsonTooDeep&) {
    }
    if (text.size() <= 4096) {
        tasks::detail::BalancedScanner scanner(text);
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text.at(i) != u'{' && text.at(i) != u'[')
                continue;
            const auto plain = tasks::detail::balanced(text, i);
            const qsizetype close = scanner.close_of(i);
            if (plain.has_value() != (close >= 0) || (plain && *plain != text.mid(i, close - i + 1)))
                std::abort();
        }
    }
    return 0;
}
