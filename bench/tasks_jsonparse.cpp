// parse_model_json on replies of about 200 KB: a fenced reply, an unfenced
// reply that needs the comma and control-character repairs, and a hostile
// reply full of brackets with no value, which the scan budget bounds.
#include "tasks/jsonparse.h"

#include <benchmark/benchmark.h>

using namespace verdolina;

namespace {

constexpr qsizetype kSize = 200 * 1024;

QString items(bool sloppy)
{
    QString body;
    for (int i = 0; body.size() < kSize; ++i) {
        body += QStringLiteral("{\"n\": %1, \"risk\": \"средний\", \"text\": \"Пункт %1 договора {см. приложение} "
                               "обязывает сторону [ОРГ_1] уплатить неустойку.")
                    .arg(i);
        body += sloppy ? QStringLiteral("\nСрок — 10 дней.\", },") : QStringLiteral(" Срок — 10 дней.\"},");
    }
    body.chop(1);
    return QStringLiteral("{\"items\": [") + body + (sloppy ? QStringLiteral(",]}") : QStringLiteral("]}"));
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
    QString reply;
    while (reply.size() < kSize)
        reply += QStringLiteral("{[\"x\": {\"y\", [1, }\\\"");
    run(state, reply, false);
}
BENCHMARK(BM_ParseModelJson_Hostile200K)->Unit(benchmark::kMillisecond);

} // namespace
