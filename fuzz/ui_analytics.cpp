// Any model answer, as the readers of a stored analysis take it: parsed
// tolerantly, normalised and rendered as plain text under every analysis
// key. A sanitised estimate keeps its shape (assessment, then statistics
// null, last), and the copy always ends with exactly one line feed.
#include "tasks/jsonparse.h"
#include "ui/analytics/analytics.h"
#include "util/error.h"

#include <cstdint>
#include <cstdlib>

using namespace verdolina;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    std::optional<util::Json> parsed;
    try {
        parsed = tasks::parse_model_json(text);
    } catch (const Error&) {
        return 0; // nested beyond the parser's limits: refused
    }
    (void)analytics::strip_percents(text);
    if (!parsed || !parsed->is_object())
        return 0;
    for (const analytics::Analysis& a : analytics::ANALYSES()) {
        analytics::AnalyticsResult r;
        r.key = a.key;
        r.title = a.title;
        r.data = analytics::normalize(a.key, *parsed);
        const QString copy = analytics::as_text(r);
        if (!copy.endsWith(u'\n') || copy.endsWith(QStringLiteral("\n\n")))
            std::abort();
    }
    const util::Json once = analytics::sanitize_outcome(*parsed);
    auto last = once.end();
    --last;
    if (last.key() != "statistics" || !last->is_null() || !once.at("assessment").is_string())
        std::abort();
    return 0;
}
