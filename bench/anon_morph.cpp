// Analyser load time and memory, word analysis with a cold and a warm
// analyser, over the words of the evaluation sets and over one million
// distinct words of the dictionary, and the recogniser's speed on about 1 MB
// of legal text.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <fstream>
#include <unistd.h>

#include "anon/morph.h"
#include "eval_sentences.h"
#include "anon/names.h"
#include "anon/ner.h"
#include "support/dictionary_words.h"
#include "util/json.h"

using namespace verdolina;
using namespace verdolina::anon;

namespace {

const std::filesystem::path kDict = std::filesystem::path(VERDOLINA_DEPS_DIR) / "morph-dicts";

double resident_mb()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

const QStringList& sentences()
{
    return bench::eval_sentences();
}

// Distinct words of the sentences, in the order first met.
const QStringList& words()
{
    static const QStringList all = [] {
        QStringList out;
        QSet<QString> seen;
        static const QRegularExpression word(QStringLiteral("[А-ЯЁа-яёA-Za-z]+(?:-[А-ЯЁа-яёA-Za-z]+)*"));
        for (const QString& s : sentences())
            for (auto it = word.globalMatch(s); it.hasNext();) {
                const QString w = it.next().captured(0);
                if (!seen.contains(w.toLower())) {
                    seen.insert(w.toLower());
                    out << w;
                }
            }
        return out;
    }();
    return all;
}

void BM_AnalyserLoad(benchmark::State& state)
{
    double grown = 0;
    for (auto _ : state) {
        const double before = resident_mb();
        auto a = MorphAnalyzer::open(kDict);
        grown = std::max(grown, resident_mb() - before);
        benchmark::DoNotOptimize(a);
    }
    state.counters["resident_MB"] = grown;
}
BENCHMARK(BM_AnalyserLoad)->Unit(benchmark::kMillisecond)->Iterations(5);

// Every word once on an analyser opened just before: nothing of it is in the
// processor's caches yet.
void BM_ParseCold(benchmark::State& state)
{
    const QStringList& ws = words();
    for (auto _ : state) {
        state.PauseTiming();
        auto a = MorphAnalyzer::open(kDict);
        state.ResumeTiming();
        for (const QString& w : ws)
            benchmark::DoNotOptimize(a->parse(w));
        state.PauseTiming();
        a.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * ws.size());
}
BENCHMARK(BM_ParseCold)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ParseWarm(benchmark::State& state)
{
    const QStringList& ws = words();
    const MorphAnalyzer& a = morph();
    for (const QString& w : ws)
        a.parse(w);
    for (auto _ : state)
        for (const QString& w : ws)
            benchmark::DoNotOptimize(a.parse(w));
    state.SetItemsProcessed(state.iterations() * ws.size());
}
BENCHMARK(BM_ParseWarm)->Unit(benchmark::kMillisecond);

// One million distinct words spread over the whole dictionary, each once
// per iteration: no memo helps, every word is looked up and read.
void BM_ParseMillionDictionaryWords(benchmark::State& state)
{
    static const std::vector<QString> ws = [] {
        const std::size_t all = verdolina::testing::dictionary_words(kDict).size();
        auto some = verdolina::testing::dictionary_words(kDict, std::max<std::size_t>(1, all / 1'000'000));
        some.resize(std::min<std::size_t>(some.size(), 1'000'000));
        return some;
    }();
    const MorphAnalyzer& a = morph();
    for (auto _ : state)
        for (const QString& w : ws)
            benchmark::DoNotOptimize(a.parse(w));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(ws.size()));
    state.counters["words"] = static_cast<double>(ws.size());
}
BENCHMARK(BM_ParseMillionDictionaryWords)->Unit(benchmark::kMillisecond)->Iterations(3);

// The memoised word test that the finders ask for every capitalised word.
void BM_NameRolesMemoised(benchmark::State& state)
{
    const QStringList& ws = words();
    for (const QString& w : ws)
        name_roles(w);
    for (auto _ : state)
        for (const QString& w : ws)
            benchmark::DoNotOptimize(name_roles(w));
    state.SetItemsProcessed(state.iterations() * ws.size());
}
BENCHMARK(BM_NameRolesMemoised)->Unit(benchmark::kMillisecond);

QString legal_text_mb()
{
    QString text;
    const QStringList& ss = sentences();
    for (qsizetype i = 0; text.size() < 1024 * 1024; ++i)
        text += ss[i % ss.size()] + (i % 4 == 3 ? QStringLiteral("\n") : QStringLiteral(" "));
    return text;
}

void BM_RecogniserOneMegabyte(benchmark::State& state)
{
    const QString text = legal_text_mb();
    extract(u"прогрев"_qs);
    std::size_t found = 0;
    for (auto _ : state)
        found = extract(text).size();
    state.counters["entities"] = static_cast<double>(found);
    state.SetItemsProcessed(state.iterations() * text.size());  // characters
}
BENCHMARK(BM_RecogniserOneMegabyte)->Unit(benchmark::kMillisecond);

void BM_PersonFinderOneMegabyte(benchmark::State& state)
{
    const QString text = legal_text_mb();
    for (auto _ : state)
        benchmark::DoNotOptimize(find_person_spans(text));
    state.SetItemsProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_PersonFinderOneMegabyte)->Unit(benchmark::kMillisecond);

}  // namespace
