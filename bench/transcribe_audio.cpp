// Figures of transcription, each in one run:
// - one hour of speech (espeak-ng, repeated, as FLAC) decoded through the
//   audio worker against the same plugin decoding in this process: the cost
//   of the pipe (speed_vs_inprocess, asked >= 0.7);
// - a 10-minute 44.1 kHz stereo WAV to 16 kHz mono by our reader and
//   resampler against `sox` writing the same (speed_vs_tool);
// - fingerprints of one hour of speech in 4 s utterances (budget 30 s);
// - cluster() on 5 000 utterances (budget 200 ms).
#include "bench_support.h"
#include "transcribe/audio.h"
#include "transcribe/diarize.h"
#include "transcribe/features.h"
#include "transcribe/runtime.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace verdolina;
using namespace verdolina::transcribe;
using verdolina::bench::run;
using verdolina::bench::seconds_of;

namespace {

// Audio inputs made once with espeak-ng and sox in a folder named after the process id. base must
// stay declared first, since the initialisers of the two paths after it read it.
struct Media {
    fs::path base = fs::temp_directory_path() / ("verdolina-bench-audio-" + std::to_string(getpid()));
    fs::path hour_flac = base / "hour.flac";
    fs::path wav44 = base / "ten44.wav";
    Media()
    {
        fs::create_directories(base);
        const std::string b = base.string();
        run("espeak-ng -v ru -s 150 -w " + b + "/one.wav 'Слушается дело по иску общества к индивидуальному "
            "предпринимателю о взыскании задолженности по договору поставки. Стороны явились, ходатайств нет. "
            "Суд переходит к исследованию доказательств и заслушивает представителя истца.'");
        run("sox " + b + "/one.wav -r 16000 " + b + "/one16.wav");
        // About a minute of speech, then an hour of it.
        run("sox " + b + "/one16.wav " + b + "/min.wav repeat 5");
        // sox's repeat counts the extra plays: 59 repeats make 60 plays of the minute file, about
        // an hour.
        run("sox " + b + "/min.wav " + hour_flac.string() + " repeat 59");
        // Ten plays of the same minute, raised to 44.1 kHz and two channels so that the reader has
        // both resampling and downmixing to do.
        run("sox " + b + "/min.wav -r 44100 -c 2 " + wav44.string() + " repeat 9");
    }
    ~Media()
    {
        std::error_code ec;
        fs::remove_all(base, ec);
    }
};

Media& media()
{
    // Generating the files is slow, so every benchmark that needs them shares this one instance;
    // its destructor removes the folder at exit.
    static Media m;
    return m;
}

// Pulls blocks until the stream ends and returns the number of samples, so that a timing around it
// covers the whole decode.
std::size_t drain(Blocks b)
{
    std::size_t n = 0;
    while (auto x = b->next())
        n += x->size();
    return n;
}

void BM_DecodeHourWorkerAgainstInProcess(benchmark::State& state)
{
    // QCoreApplication keeps references to argc and argv, so they must live as long as it does;
    // static storage also lets a repeated call reuse the one application object.
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    Media& m = media();
    set_active_plugin(fs::path(STUB_PLUGIN));
    set_audio_worker(QStringLiteral(AUDIO_WORKER), {});
    double ours = 0, inproc = 0;
    std::size_t samples = 0;
    for (auto _ : state) {
        const double t = seconds_of([&] { samples = drain(iter_pcm(m.hour_flac)); });
        // Only the worker's time is reported as the benchmark's own (UseManualTime); the
        // in-process decode feeds the counters alone.
        state.SetIterationTime(t);
        ours += t;
        inproc += seconds_of([&] { drain(plugin_blocks(STUB_PLUGIN, m.hour_flac)); });
    }
    // The active plugin is process-wide state, so it is cleared before other benchmarks run.
    set_active_plugin(std::nullopt);
    const double n = static_cast<double>(state.iterations());
    state.counters["audio_s"] = static_cast<double>(samples) / SR;
    state.counters["worker_s"] = ours / n;
    state.counters["inprocess_s"] = inproc / n;
    // In-process time over worker time: 7 s against 10 s gives 0.7, and a higher figure means a
    // cheaper pipe.
    state.counters["speed_vs_inprocess"] = inproc / ours;
}
BENCHMARK(BM_DecodeHourWorkerAgainstInProcess)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WavResamplerAgainstSox(benchmark::State& state)
{
    Media& m = media();
    // sox does the full conversion but writes to /dev/null, so no disk output is timed. Its time
    // does include starting the process.
    const std::string tool = "sox " + m.wav44.string() + " -r 16000 -c 1 -t f32 /dev/null";
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        const double t = seconds_of([&] { benchmark::DoNotOptimize(drain(_iter_wave(m.wav44))); });
        state.SetIterationTime(t);
        ours += t;
        theirs += seconds_of([&] { run(tool); });
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["ours_s"] = ours / n;
    state.counters["tool_s"] = theirs / n;
    state.counters["speed_vs_tool"] = theirs / ours;
}
BENCHMARK(BM_WavResamplerAgainstSox)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FingerprintsOfAnHour(benchmark::State& state)
{
    Media& m = media();
    Block hour;
    {
        // The hour is decoded into memory before the timed loop, which leaves only the
        // fingerprints in the measurement.
        Blocks b = plugin_blocks(STUB_PLUGIN, m.hour_flac);
        while (auto x = b->next())
            hour.insert(hour.end(), x->begin(), x->end());
    }
    std::size_t n = 0;
    for (auto _ : state) {
        // Reset on each pass, so the counter gives the utterances of one pass and not their sum.
        n = 0;
        const double seconds = static_cast<double>(hour.size()) / SR;
        // Only whole 4 s windows count: 10 s of audio gives 0-4 and 4-8, and the last 2 s are
        // dropped.
        for (double s = 0; s + 4.0 <= seconds; s += 4.0) {
            benchmark::DoNotOptimize(features(hour, s, s + 4.0));
            ++n;
        }
    }
    state.counters["utterances"] = static_cast<double>(n);
    state.counters["audio_s"] = static_cast<double>(hour.size()) / SR;
}
BENCHMARK(BM_FingerprintsOfAnHour)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_Cluster5000(benchmark::State& state)
{
    // A fixed seed gives the same vectors on each run with the same standard library.
    std::mt19937 rng(5);
    std::normal_distribution<double> noise(0.0, 0.3);
    std::vector<Segment> segs;
    for (int i = 0; i < 5000; ++i) {
        std::vector<double> f(50);
        // The speaker changes every 7 utterances and cycles through four: 0-6 are speaker 0, 7-13
        // speaker 1, and 28 is speaker 0 again.
        const int who = (i / 7) % 4;
        // Every fourth component, starting at the speaker's number, centres on 1 and the others on
        // 0, so the noise of deviation 0.3 blurs four distinct groups.
        for (int k = 0; k < 50; ++k)
            f[static_cast<std::size_t>(k)] = (k % 4 == who ? 1.0 : 0.0) + noise(rng);
        // An utterance starts every 2 s and lasts 1.5 s, leaving a gap of 0.5 s and no overlap.
        segs.push_back(Segment {i * 2.0, i * 2.0 + 1.5, "x", {}, {}, f});
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(cluster(segs, 4));
}
BENCHMARK(BM_Cluster5000)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
