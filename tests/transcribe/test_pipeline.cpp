// The recognition pipeline over fragments, and LocalEngine over the stub
// plugin loaded as a real library.
#include "support/env.h"
#include "support/temp_dir.h"
#include "transcribe/audio_fixtures.h"
#include "transcribe/diarize.h"
#include "transcribe/outcome.h"
#include "transcribe/pipeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace verdolina;
using namespace verdolina::transcribe;
using namespace verdolina::transcribe::test;
using verdolina::testing::TempDir;
namespace fs = std::filesystem;

namespace {

// A recogniser that gives the same raw segments for every fragment.
struct Scripted : Engine {
    // A null text stands for a recogniser that gave no words for a stretch, so the pipeline has to
    // cope with it as well as with blank text.
    std::vector<RawSegment> raws;
    // Lets a test prove that the pipeline stopped before it reached the engine at all.
    int calls = 0;
    void transcribe(const Block&, const QString& language, bool vad, const SegmentSink& sink) override
    {
        // No test here sets a language or the filter in its options, so these two checks pin the
        // defaults that transcribe_file passes on.
        EXPECT_EQ(language, "ru");
        EXPECT_TRUE(vad);
        ++calls;
        // A false answer from the sink ends the fragment at once, which is the contract a real
        // engine follows too.
        for (const auto& r : raws)
            if (!sink(r))
                return;
    }
};

fs::path seconds_of_tone(const TempDir& dir, const char* name, double seconds)
{
    // The sample count uses SR while the header says 16000, so the file lasts the asked time only
    // while the two agree: 4.0 seconds is 64000 samples.
    return make_wav(dir / name, 1, 2, 16000, pcm16(tone(300, static_cast<std::size_t>(seconds * SR), 0.3)));
}

} // namespace

TEST(PipelineTest, NoiseIsDroppedRealSpeechKept)
{
    // Case, outer spaces, a leading dash and closing punctuation must not hide a noise phrase, and
    // the editor's credit still counts with a name after it.
    for (const char* noise : {"  Продолжение следует...  ", "Субтитры подготовлены", "Спасибо за просмотр!", "КОРРЕКТОР",
             "— редактор субтитров А. Иванова"})
        EXPECT_TRUE(is_noise(QString::fromUtf8(noise))) << noise;
    // A noise phrase with other words before or after it is speech. Empty text is not noise
    // either; the pipeline drops blank segments by a separate check, as the next test shows.
    for (const char* speech : {"Спасибо за просмотр видео", "Итак, продолжение следует", "", "Суд идёт"})
        EXPECT_FALSE(is_noise(QString::fromUtf8(speech))) << speech;
}

TEST(PipelineTest, SegmentsOnTheTimeLineWithProgressAndFragmentSaves)
{
    TempDir dir;
    const fs::path wav = seconds_of_tone(dir, "a.wav", 4.0);
    Scripted engine;
    // Five raw segments, of which two survive: the blank one, the one without text and the noise
    // phrase are dropped. Runs of spaces and the line break in the first collapse to single
    // spaces.
    engine.raws = {RawSegment {0.1, 0.9, QStringLiteral("  мы   начинаем\nзаседание ")}, RawSegment {1, 1.2, QStringLiteral("   ")},
        RawSegment {1.234, 1.4567, std::nullopt}, RawSegment {1.234, 1.4567, QStringLiteral("Корректор")},
        RawSegment {1.234, 3.4567, QStringLiteral("да")}};
    std::vector<std::pair<double, std::optional<double>>> progress;
    std::vector<std::pair<std::size_t, double>> saves;
    TranscribeOptions o;
    o.start_at = 0.05;
    // A segment from an earlier run: it must come out first and untouched, with the new ones
    // appended after it.
    o.segments = {Segment {0, 0.05, "раньше"}};
    o.on_progress = [&](double d, std::optional<double> t) { progress.emplace_back(d, t); };
    o.on_chunk = [&](const std::vector<Segment>& s, double done) { saves.emplace_back(s.size(), done); };
    const auto out = transcribe_file(wav, engine, o);
    ASSERT_EQ(engine.calls, 1);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].text, "раньше");
    EXPECT_EQ(out[1].text, "мы начинаем заседание");
    // Engine times count from the fragment's start, so start_at is added and the sum rounded to
    // hundredths: 0.1 + 0.05 gives 0.15, and 3.4567 + 0.05 = 3.5067 gives 3.51. The rounding is
    // what lets doubles be compared exactly.
    EXPECT_EQ(std::make_pair(out[1].start, out[1].end), std::make_pair(0.15, 0.95));
    EXPECT_EQ(std::make_pair(out[2].start, out[2].end), std::make_pair(1.28, 3.51));
    ASSERT_TRUE(out[1].feat.has_value());
    EXPECT_EQ(out[1].feat->size(), 50u);
    // One save for the one fragment: it carries the whole list, the earlier segment included, and
    // the time up to which the recording is done.
    EXPECT_EQ(saves, (std::vector<std::pair<std::size_t, double>> {{3, 4.0}}));
    using P = std::pair<double, std::optional<double>>;
    // Dropped segments report no progress. The total comes twice, once with the finished fragment
    // and once at the end of the file; the test below has no fragment and gets it once.
    EXPECT_EQ(progress, (std::vector<P> {{0.95, 4.0}, {3.51, 4.0}, {4.0, 4.0}, {4.0, 4.0}}));
}

TEST(PipelineTest, CancelAndNothingLeftToRecognise)
{
    TempDir dir;
    const fs::path wav = seconds_of_tone(dir, "a.wav", 1.0);
    Scripted engine;
    engine.raws = {RawSegment {0.1, 0.5, QStringLiteral("a")}};
    TranscribeOptions o;
    o.should_cancel = [] { return true; };
    EXPECT_THROW(transcribe_file(wav, engine, o), Cancelled);
    // Cancelling is asked about before the engine is called, not only between its segments.
    EXPECT_EQ(engine.calls, 0);

    std::vector<std::pair<double, std::optional<double>>> progress;
    TranscribeOptions tail;
    tail.start_at = 0.85; // 0.15 s left: no fragment
    tail.segments = {Segment {0, 0.5, "x"}};
    tail.on_progress = [&](double d, std::optional<double> t) { progress.emplace_back(d, t); };
    tail.on_chunk = [&](const std::vector<Segment>&, double) { ADD_FAILURE() << "no fragment"; };
    const auto out = transcribe_file(wav, engine, tail);
    EXPECT_EQ(out.size(), 1u);
    // The counter is shared with the cancelled run above, so zero here covers both.
    EXPECT_EQ(engine.calls, 0);
    EXPECT_EQ(progress, (std::vector<std::pair<double, std::optional<double>>> {{1.0, 1.0}}));
}

TEST(LocalEngineTest, AttemptsOptionsAndSegmentsThroughThePlugin)
{
    TempDir dir;
    auto plugin = SpeechPlugin::open(STUB_PLUGIN);
    const fs::path model = dir / "model";
    fs::create_directories(model);
    EXPECT_THROW(LocalEngine(model, plugin), PluginError); // no model.bin
    try {
        LocalEngine e(model, plugin);
    } catch (const PluginError& e) {
        // The constructor's throw is already proved above; this block reads the message, which
        // ends in the plugin's error type.
        EXPECT_EQ(e.message(), "модель не загружена: FileNotFoundError");
    }
    // The temporary stream closes at the end of the statement, so the file is on disk before an
    // engine looks for it.
    std::ofstream(model / "model.bin") << "m";
    {
        LocalEngine cpu(model, plugin, QStringLiteral("cpu"), 4);
        EXPECT_EQ(std::make_pair(cpu.device, cpu.compute_type), std::make_pair(QString("cpu"), QString("int8")));
    }
    verdolina::testing::set_env("STUB_CUDA_DEVICES", "1");
    // The stub reports one GPU and this marker makes its float16 attempt fail, so the engine has
    // to move on to int8_float16.
    std::ofstream(model / "fail_cuda_float16") << "";
    {
        LocalEngine gpu(model, plugin);
        EXPECT_EQ(gpu.compute_type, "int8_float16");
        LocalEngine cpu_only(model, plugin, QStringLiteral("cpu"));
        EXPECT_EQ(cpu_only.device, "cpu");
    }
    verdolina::testing::unset_env("STUB_CUDA_DEVICES");
    // One core is left free, but never fewer than one thread is used, also when the core count is
    // unknown.
    EXPECT_EQ(LocalEngine::default_threads(8), 7);
    EXPECT_EQ(LocalEngine::default_threads(1), 1);
    EXPECT_EQ(LocalEngine::default_threads(std::nullopt), 1);

    LocalEngine engine(model, plugin);
    // Three seconds with the tone only in the middle one, so the segment must lie near 1.0 to 2.0.
    Block audio(SR * 3, 0.0f);
    const Block voice = tone(200, SR, 0.3);
    std::copy(voice.begin(), voice.end(), audio.begin() + SR);
    std::vector<RawSegment> got;
    engine.transcribe(audio, QStringLiteral("ru"), true, [&](const RawSegment& r) {
        got.push_back(r);
        return true;
    });
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].text, "фраза 1");
    EXPECT_NEAR(got[0].start, 1.0, 0.03);
    EXPECT_NEAR(got[0].end, 2.0, 0.03);
    // The plugin's own JSON keeps no member order.
    const auto opts = nlohmann::json::parse(test::read_file(model / "options.json"));
    EXPECT_EQ(opts, nlohmann::json::parse(LocalEngine::options("ru", true).dump()));
    EXPECT_EQ(opts["beam_size"], 5);
    EXPECT_EQ(opts["vad_parameters"]["min_silence_duration_ms"], 500);
}

TEST(LocalEngineTest, TwoVoicesOfSpeechBecomeTwoSpeakers)
{
    // Real speech: espeak-ng in a low and a high voice, taking turns.
    TempDir dir;
    const std::string d = dir.path().string();
    ASSERT_EQ(run("espeak-ng -v ru -p 10 -s 140 -w " + d + "/low.wav 'Суд удаляется в совещательную комнату.'"), 0);
    ASSERT_EQ(run("espeak-ng -v ru -p 95 -s 170 -w " + d + "/high.wav 'Возражаю, ваша честь, доказательства получены незаконно.'"), 0);
    // sox joins only inputs of equal rate and channel count, so the silence is made at the speech
    // files' 22050 Hz mono.
    ASSERT_EQ(run("sox -n -r 22050 -c 1 " + d + "/sil.wav trim 0 1.0"), 0);
    ASSERT_EQ(run("sox " + d + "/low.wav " + d + "/sil.wav " + d + "/high.wav " + d + "/sil.wav " + d + "/low.wav " + d
                  + "/sil.wav " + d + "/high.wav " + d + "/turns.wav"),
        0);
    const double low = *probe_duration(dir / "low.wav");
    const double high = *probe_duration(dir / "high.wav");
    const fs::path model = dir / "model";
    fs::create_directories(model);
    std::ofstream(model / "model.bin") << "m";
    LocalEngine engine(model, SpeechPlugin::open(STUB_PLUGIN));
    auto segs = transcribe_file(dir / "turns.wav", engine); // 22.05 kHz: the WAV path's resampler
    ASSERT_GE(segs.size(), 4u);
    EXPECT_GT(label_speakers(segs, 2), 0);
    // Which turn each utterance lies in, by its middle.
    const double ends[4] = {low, low + 1 + high, 2 * low + 2 + high, 2 * low + 3 + 2 * high};
    std::map<int, QStringList> labels_by_voice;
    for (const auto& s : segs) {
        if (!s.feat)
            continue;
        const double mid = (s.start + s.end) / 2;
        const int turn = static_cast<int>(std::lower_bound(std::begin(ends), std::end(ends), mid) - std::begin(ends));
        labels_by_voice[turn % 2] << *s.speaker;
    }
    ASSERT_EQ(labels_by_voice.size(), 2u);
    labels_by_voice[0].removeDuplicates();
    labels_by_voice[1].removeDuplicates();
    // One label left per voice means no turn was mixed up; the low voice speaks first and is
    // number 1.
    EXPECT_EQ(labels_by_voice[0], QStringList {"Спикер 1"});
    EXPECT_EQ(labels_by_voice[1], QStringList {"Спикер 2"});
}
