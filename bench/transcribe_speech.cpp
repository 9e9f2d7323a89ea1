// Figures of the speech plugin's own road, with the tiny model the tests
// write (no real model can be had here):
// - one minute of speech (espeak-ng) recognised: the real-time factor and
//   the shares of features, encoder and decoder in it;
// - the log-mel features of one hour of audio (budget 20 s).
#include "bench_support.h"
#include "support/temp_dir.h"
#include "transcribe/engine/whisper.h"
#include "transcribe/tiny_whisper.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace verdolina;
using verdolina::bench::run;

namespace {

struct Media {
    verdolina::testing::TempDir dir;
    fs::path base = dir.path();
    std::vector<float> minute;
    Media()
    {
        const std::string b = base.string();
        run("espeak-ng -v ru -s 150 -w " + b
            + "/one.wav 'Слушается дело по иску общества к индивидуальному "
              "предпринимателю о взыскании задолженности по договору поставки. Стороны явились, ходатайств нет. "
              "Суд переходит к исследованию доказательств и заслушивает представителя истца.'");
        run("sox " + b + "/one.wav -r 16000 -c 1 -e float -b 32 -t raw " + b + "/one.f32 repeat 6 trim 0 60");
        std::ifstream in(base / "one.f32", std::ios::binary);
        minute.resize(static_cast<std::size_t>(fs::file_size(base / "one.f32") / sizeof(float)));
        in.read(reinterpret_cast<char*>(minute.data()), static_cast<std::streamsize>(minute.size() * sizeof(float)));
        tiny_whisper::write(base / "tiny");
    }
};

Media& media()
{
    static Media m;
    return m;
}

void BM_TinyModelMinuteOfSpeech(benchmark::State& state)
{
    Media& m = media();
    // Four threads: the machine that measures is shared, and a model this
    // small gains nothing from more.
    const int threads = 4;
    auto engine = speech::WhisperEngine::open((m.base / "tiny").string(), "cpu", "int8", threads);
    speech::DecodeOptions o;
    o.temperatures = { 0.0f, 0.2f, 0.4f, 0.6f };
    double wall = 0.0;
    std::size_t segments = 0;
    for (auto _ : state) {
        wall += bench::seconds_of([&] {
            engine->transcribe(
                m.minute.data(), m.minute.size(), o,
                [&](double, double, const std::string&) { return ++segments, true; }, [] { return false; });
        });
    }
    const double audio = static_cast<double>(m.minute.size()) / 16000.0 * static_cast<double>(state.iterations());
    const auto& t = engine->times();
    const double staged = t.features + t.encoder + t.decoder;
    state.counters["real_time_factor"] = wall / audio;
    state.counters["features_share"] = t.features / staged;
    state.counters["encoder_share"] = t.encoder / staged;
    state.counters["decoder_share"] = t.decoder / staged;
    state.counters["segments"] = static_cast<double>(segments) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_TinyModelMinuteOfSpeech)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FeaturesOfOneHour(benchmark::State& state)
{
    Media& m = media();
    speech::MelExtractor mel(speech::MelConfig {});
    const std::size_t window = 30 * 16000;
    std::vector<float> samples(window);
    for (std::size_t i = 0; i < window; ++i)
        samples[i] = m.minute[i % m.minute.size()];
    double seconds = 0.0;
    for (auto _ : state) {
        seconds += bench::seconds_of([&] {
            for (int w = 0; w < 120; ++w)
                benchmark::DoNotOptimize(mel.features(samples.data(), samples.size()));
        });
    }
    state.counters["seconds_per_hour"] = seconds / static_cast<double>(state.iterations());
    state.counters["budget_seconds"] = 20.0;
}
BENCHMARK(BM_FeaturesOfOneHour)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
