// A contract-review reply is outside data: any bytes give a review or
// nothing, never an error; a review always has the ten keys of the schema
// with levels from RISK_LEVELS; a repaired value writes and reads back.
#include "tasks/review.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace verdolina;

namespace {

void check_level(const util::Json& v)
{
    if (!v.is_string() || !tasks::RISK_LEVELS.contains(QString::fromStdString(v.get<std::string>())))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto [review, repaired] = tasks::parse_review(text);
    if (review) {
        if (!review->is_object() || review->size() != 10)
            std::abort();
        check_level((*review)["overall_risk"]);
        for (const auto& c : (*review)["clauses"])
            check_level(c["risk_level"]);
        for (const auto& p : (*review)["parties_risk"])
            check_level(p["risk_level"]);
        const util::Json counts = tasks::count_risks(*review);
        std::int64_t total = 0;
        for (const auto& [k, n] : counts.items())
            total += n.get<std::int64_t>();
        if (total != static_cast<std::int64_t>((*review)["clauses"].size()))
            std::abort();
    } else if (repaired) {
        std::abort();
    }
    if (const auto v = tasks::repair_truncated(text))
        if (util::Json::parse(util::dumps(*v)) != *v)
            std::abort();
    return 0;
}
