// parse_model_json on replies of about 200 KB: a fenced reply, an unfenced
// reply that needs the comma and control-character repairs, and a hostile
// reply full of brackets with no value, which the scan's work budget bounds
// (the same number of steps on every machine).
#include "support/model_replies.h"
#include "tasks/jsonparse.h"

#include <benchmark/benchmark.h>

using namespace verdolina;

namespace {

constexpr qsizetype kSize = 200 * 1024;

QString items(bool sloppy)
{
    return testing::review_items_json(kSize, sloppy);
}

void run(benchmark::State& state, const QString& reply, bool expect_value)
{
    for (auto _ : state) {
        auto v = tasks::parse_model_json(reply);
        if (v.has_value() != expect_value)
            state.SkipWithError("unexpected result");
        benchmark::DoNotOptimize(v);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * reply.size() * 2);
}

void BM_ParseModelJson_Fenced200K(benchmark::State& state)
{
    run(state, QStringLiteral("Ниже результат анализа.\n```json\n") + items(false) + QStringLiteral("\n```\nГотово."),
        true);
}
BENCHMARK(BM_ParseModelJson_Fenced200K)->Unit(benchmark::kMillisecond);

void BM_ParseModelJson_ProseTrailingCommasRawBreaks200K(benchmark::State& state)
{
    run(state, QStringLiteral("Итог {кратко}: ") + items(true) + QStringLiteral(" — конец ответа."), true);
}
BENCHMARK(BM_ParseModelJson_ProseTrailingCommasRawBreaks200K)->Unit(benchmark::kMillisecond);

// Baseline: the JSON library on the same 200 KB value alone.
void BM_JsonParse200K_Baseline(benchmark::State& state)
{
    const std::string text = items(false).toStdString();
    for (auto _ : state)
        benchmark::DoNotOptimize(util::Json::parse(text));
}
BENCHMARK(BM_JsonParse200K_Baseline)->Unit(benchmark::kMillisecond);

void BM_ParseModelJson_Hostile200K(benchmark::State& state)
{
    run(state, testing::hostile_brackets(kSize), false);
}
BENCHMARK(BM_ParseModelJson_Hostile200K)->Unit(benchmark::kMillisecond);

} // namespace
