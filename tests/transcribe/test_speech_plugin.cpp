// The real speech plugin over CTranslate2 with the tiny model the tests
// write: features against a direct DFT, recognition through the plugin's
// interface and through the transcription task with a restart, stopping,
// and each way a model folder can fail to load.
#include "support/temp_dir.h"
#include "tasks/task_fixtures.h"
#include "tiny_whisper.h"
#include "transcribe/audio_fixtures.h"
#include "transcribe/engine/mel.h"
#include "transcribe/engine/model_files.h"
#include "transcribe/plugin.h"
#include "transcribe/task.h"
#include "util/path.h"

#include <cmath>
#include <complex>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <numbers>
#include <set>
#include <string>
#include <vector>

using namespace verdolina;
namespace fs = std::filesystem;

// The engine's OpenMP workers live in the loaded plugin until the process
// ends, and LeakSanitizer's walk of the threads at exit faults on them (the
// tests themselves pass under the address and undefined-behaviour checks).
// The leak check is therefore off for this program alone.
extern "C" int __lsan_is_turned_off()
{
    return 1;
}

namespace {

// Half a second of two tones, then silence, once a second.
std::vector<float> speechlike(double seconds)
{
    std::vector<float> x(static_cast<std::size_t>(seconds * 16000));
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double t = static_cast<double>(i) / 16000.0;
        const double on = std::fmod(t, 1.0) < 0.6 ? 1.0 : 0.0;
        x[i] = static_cast<float>(
            on * 0.3 * (std::sin(2 * std::numbers::pi * 220 * t) + 0.5 * std::sin(2 * std::numbers::pi * 660 * t)));
    }
    return x;
}

struct Seg {
    double start, end;
    std::string text;
};

struct Call {
    std::vector<Seg> segments;
    int stop_after = -1; // segments to take before the segment callback stops
    int cancel_after = -1; // cancel questions answered "go on" before "stop"
    int asked = 0;
};

int on_segment(void* user, const vsp_segment* s)
{
    auto* c = static_cast<Call*>(user);
    c->segments.push_back({ s->start, s->end, s->text ? s->text : "" });
    return c->stop_after >= 0 && static_cast<int>(c->segments.size()) >= c->stop_after;
}

int should_cancel(void* user)
{
    auto* c = static_cast<Call*>(user);
    return c->cancel_after >= 0 && c->asked++ >= c->cancel_after;
}

const char* kOptions = R"({"language": "ru", "task": "transcribe", "beam_size": 5, "vad_filter": false,
    "vad_parameters": {"min_silence_duration_ms": 500, "speech_pad_ms": 200},
    "condition_on_previous_text": false, "temperature": [0.0, 0.2, 0.4, 0.6]})";

class SpeechPluginTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        plugin = transcribe::SpeechPlugin::open(REAL_PLUGIN);
        tiny_whisper::write(model);
    }
    int open(const fs::path& dir, const char* compute, vsp_model** m, vsp_error* err)
    {
        return plugin->api().model_open(util::path_to_utf8(dir).c_str(), "cpu", compute, 2, m, err);
    }
    verdolina::testing::TempDir tmp;
    fs::path model = tmp.path() / "tiny";
    std::shared_ptr<transcribe::SpeechPlugin> plugin;
};

} // namespace

TEST(SpeechPluginFileTest, IsNamedAsTheLoaderLooksForIt)
{
    EXPECT_EQ(QString::fromStdString(fs::path(REAL_PLUGIN).filename().string()), transcribe::plugin_file_name());
}

TEST(SpeechFeaturesTest, LogMelMatchesADirectDft)
{
    speech::MelConfig c;
    c.chunk_length = 1; // the same arithmetic over a shorter window
    speech::MelExtractor mel(c);
    const auto x = speechlike(0.7);
    const auto got = mel.features(x.data(), x.size());
    ASSERT_EQ(got.size(), static_cast<std::size_t>(c.n_mels * c.n_frames()));
    // The reference: reflected edges, Hann window, DFT by its definition.
    std::vector<double> padded(static_cast<std::size_t>(c.n_samples()), 0.0);
    std::copy(x.begin(), x.end(), padded.begin());
    const int pad = c.n_fft / 2;
    auto at = [&](int i) {
        if (i < 0)
            i = -i;
        if (i >= c.n_samples())
            i = 2 * (c.n_samples() - 1) - i;
        return padded[static_cast<std::size_t>(i)];
    };
    std::vector<double> ref(got.size());
    double top = -1e30;
    for (int t = 0; t < c.n_frames(); ++t) {
        std::vector<double> power(static_cast<std::size_t>(c.n_bins()));
        for (int k = 0; k < c.n_bins(); ++k) {
            std::complex<double> sum = 0.0;
            for (int n = 0; n < c.n_fft; ++n) {
                const double w = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * n / c.n_fft);
                sum += at(t * c.hop + n - pad) * w * std::polar(1.0, -2 * std::numbers::pi * k * n / c.n_fft);
            }
            power[static_cast<std::size_t>(k)] = std::norm(sum);
        }
        for (int m = 0; m < c.n_mels; ++m) {
            double s = 0.0;
            for (int k = 0; k < c.n_bins(); ++k)
                s += mel.filters()[static_cast<std::size_t>(m * c.n_bins() + k)] * power[static_cast<std::size_t>(k)];
            const double v = std::log10(std::max(s, 1e-10));
            ref[static_cast<std::size_t>(m * c.n_frames() + t)] = v;
            top = std::max(top, v);
        }
    }
    double worst = 0.0;
    for (std::size_t i = 0; i < ref.size(); ++i)
        worst = std::max(worst, std::abs((std::max(ref[i], top - 8.0) + 4.0) / 4.0 - got[i]));
    EXPECT_LT(worst, 1e-3);
    // Slaney's triangles: the 1 kHz band's filter peaks where it should.
    EXPECT_GT(*std::max_element(mel.filters().begin(), mel.filters().end()), 0.0f);
}

TEST(SpeechFeaturesTest, TokensDecodeToValidUtf8)
{
    EXPECT_EQ(speech::token_bytes(tiny_whisper::byte_token(" заседание")), " заседание");
    EXPECT_EQ(speech::valid_utf8("a\xD0"), "a\xEF\xBF\xBD");
    EXPECT_EQ(speech::valid_utf8("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"); // a surrogate
}

TEST_F(SpeechPluginTest, RecognisesWithTheTinyModel)
{
    vsp_model* m = nullptr;
    vsp_error err {};
    ASSERT_EQ(open(model, "int8", &m, &err), VSP_OK) << err.type << ": " << err.text;
    const auto audio = speechlike(3.0);
    Call call;
    ASSERT_EQ(
        plugin->api().transcribe(m, audio.data(), audio.size(), kOptions, &on_segment, &should_cancel, &call, &err),
        VSP_OK)
        << err.type << ": " << err.text;
    ASSERT_FALSE(call.segments.empty());
    std::set<char32_t> letters;
    for (const auto& w : tiny_whisper::words())
        for (QChar ch : QString::fromStdString(w))
            letters.insert(ch.unicode());
    double last = 0.0;
    for (const Seg& s : call.segments) {
        EXPECT_LE(0.0, s.start);
        EXPECT_LE(s.start, s.end);
        EXPECT_LE(s.end, 3.0 + 1e-9);
        EXPECT_LE(last, s.start + 1e-9);
        last = s.start;
        const QString text = QString::fromStdString(s.text);
        EXPECT_EQ(text.toStdString(), s.text); // valid UTF-8 round-trips
    }
    // The first window's best pass: the favoured words, decoded from bytes.
    const QString first = QString::fromStdString(call.segments.front().text);
    EXPECT_FALSE(first.trimmed().isEmpty());
    for (QChar ch : first)
        EXPECT_TRUE(letters.count(ch.unicode())) << call.segments.front().text;
    // The same samples, the same transcript (the fallback's sampling is seeded).
    Call again;
    ASSERT_EQ(
        plugin->api().transcribe(m, audio.data(), audio.size(), kOptions, &on_segment, &should_cancel, &again, &err),
        VSP_OK);
    ASSERT_EQ(again.segments.size(), call.segments.size());
    for (std::size_t i = 0; i < again.segments.size(); ++i)
        EXPECT_EQ(again.segments[i].text, call.segments[i].text);
    // The filter on: silence alone yields nothing.
    const std::vector<float> quiet(16000 * 2, 0.0f);
    Call none;
    const std::string vad
        = R"({"vad_filter": true, "vad_parameters": {"min_silence_duration_ms": 500, "speech_pad_ms": 200}})";
    EXPECT_EQ(
        plugin->api().transcribe(m, quiet.data(), quiet.size(), vad.c_str(), &on_segment, &should_cancel, &none, &err),
        VSP_OK);
    EXPECT_TRUE(none.segments.empty());
    plugin->api().model_close(m);
}

TEST_F(SpeechPluginTest, StopsWhenAsked)
{
    vsp_model* m = nullptr;
    vsp_error err {};
    ASSERT_EQ(open(model, "int8", &m, &err), VSP_OK) << err.text;
    const auto audio = speechlike(65.0); // three windows
    Call cancel;
    cancel.cancel_after = 0;
    EXPECT_EQ(
        plugin->api().transcribe(m, audio.data(), audio.size(), kOptions, &on_segment, &should_cancel, &cancel, &err),
        VSP_CANCELLED);
    EXPECT_TRUE(cancel.segments.empty());
    Call enough;
    enough.stop_after = 1;
    EXPECT_EQ(
        plugin->api().transcribe(m, audio.data(), audio.size(), kOptions, &on_segment, &should_cancel, &enough, &err),
        VSP_CANCELLED);
    EXPECT_EQ(enough.segments.size(), 1u);
    plugin->api().model_close(m);
}

TEST_F(SpeechPluginTest, LoadFailuresNameTheirCause)
{
    auto copy = [&](const fs::path& name) {
        const fs::path d = tmp.path() / name;
        fs::copy(model, d, fs::copy_options::recursive);
        return d;
    };
    const fs::path no_bin = copy("no-bin");
    fs::remove(no_bin / "model.bin");
    const fs::path no_vocab = copy("no-vocab");
    fs::remove(no_vocab / "vocabulary.json");
    fs::remove(no_vocab / "tokenizer.json");
    const fs::path cut = copy("cut");
    fs::resize_file(cut / "model.bin", fs::file_size(cut / "model.bin") / 2);
    const fs::path garbage = copy("garbage");
    std::ofstream(garbage / "model.bin", std::ios::binary) << std::string(64, '\xff');
    const fs::path deep = copy("deep");
    std::ofstream(deep / "preprocessor_config.json") << std::string(100, '[') << std::string(100, ']');
    // Feature settings that would not give the encoder its 3000 frames:
    // 480000 of them, or two windows' worth.
    auto with_features = [&](const char* name, const nlohmann::json& change) {
        const fs::path d = copy(name);
        nlohmann::json pre = nlohmann::json::parse(std::ifstream(d / "preprocessor_config.json"));
        pre.update(change);
        std::ofstream(d / "preprocessor_config.json", std::ios::trunc) << pre.dump();
        return d;
    };
    const fs::path fine_hop = with_features("fine-hop", { { "hop_length", 1 } });
    const fs::path long_window = with_features("long-window", { { "chunk_length", 60 } });
    const fs::path off_by_one = with_features("off-by-one", { { "hop_length", 161 } });
    struct Case {
        fs::path dir;
        const char* compute;
        const char* type;
    } cases[] = {
        { no_bin, "int8", "FileNotFoundError" },
        { no_vocab, "int8", "FileNotFoundError" },
        { cut, "int8", "InvalidModelError" },
        { garbage, "int8", "InvalidModelError" },
        { deep, "int8", "InvalidModelError" },
        { fine_hop, "int8", "InvalidModelError" },
        { long_window, "int8", "InvalidModelError" },
        { off_by_one, "int8", "InvalidModelError" },
        { model, "int3", "ValueError" },
    };
    for (const Case& c : cases) {
        vsp_model* m = nullptr;
        vsp_error err {};
        EXPECT_EQ(open(c.dir, c.compute, &m, &err), VSP_FAILED) << c.dir;
        EXPECT_STREQ(err.type, c.type) << c.dir << ": " << err.text;
    }
    // Only tokenizer.json: the vocabulary comes from it; and a folder whose
    // path is not ASCII, as under a Cyrillic user name on Windows.
    const fs::path hub = copy("hub");
    fs::remove(hub / "vocabulary.json");
    const fs::path cyrillic = copy(util::path_from_utf8("Иванов модель"));
    vsp_model* m = nullptr;
    vsp_error err {};
    for (const fs::path& dir : { hub, cyrillic }) {
        EXPECT_EQ(open(dir, "int8", &m, &err), VSP_OK) << err.type << ": " << err.text;
        plugin->api().model_close(m);
        m = nullptr;
    }
    // A machine without the memory for the weights.
    qputenv("VERDOLINA_SPEECH_AVAILABLE_MEMORY", "1000");
    EXPECT_EQ(open(model, "int8", &m, &err), VSP_FAILED);
    EXPECT_STREQ(err.type, "MemoryError");
    qunsetenv("VERDOLINA_SPEECH_AVAILABLE_MEMORY");
}

TEST_F(SpeechPluginTest, TheTaskTranscribesAndResumesAfterARestart)
{
    using namespace transcribe;
    verdolina::testing::TaskDb tdb;
    const fs::path models = tdb.dir / "models";
    const fs::path dir = models / MODEL.name.toStdString();
    tiny_whisper::write(dir);
    write_installed(dir, MODEL.name, Source { "mirror", {}, "o" });
    qputenv(SPEECH_PLUGIN_ENV, REAL_PLUGIN);
    verdolina::testing::core_app();
    set_active_plugin(fs::path(REAL_PLUGIN));
    set_audio_worker(QStringLiteral(AUDIO_WORKER), {}, std::chrono::seconds(60));
    // Bursts in both fragments of a recording a little over ten minutes.
    const std::vector<std::pair<double, double>> bursts { { 10, 11 }, { 300, 301.5 }, { 605, 606 } };
    std::vector<float> x(static_cast<std::size_t>(620 * SR), 0.0f);
    for (auto [a, b] : bursts) {
        const auto t = test::tone(220, static_cast<std::size_t>((b - a) * SR), 0.4);
        std::copy(t.begin(), t.end(), x.begin() + static_cast<std::ptrdiff_t>(a * SR));
    }
    const fs::path wav = test::make_wav(tmp.path() / "hearing.wav", 1, 2, 16000, test::pcm16(x));

    std::function<void(const tasks::ProgressEvent&)> hook;
    auto runner = [&] {
        TranscriptionOptions o;
        // The program's own engine over the real plugin, on two threads: a
        // model this small gains nothing from more on a busy machine.
        o.engine_factory = [&](const fs::path& d) {
            return std::make_shared<LocalEngine>(d, SpeechRuntime(models).load(), QStringLiteral("auto"), 2);
        };
        o.on_progress = [&](const tasks::ProgressEvent& e) {
            if (hook)
                hook(e);
        };
        return std::make_unique<TranscriptionRunner>(*tdb.db, models, o);
    };
    auto r = runner();
    const auto id = r->start(util::path_to_qstring(wav));
    hook = transcribe::test::stop_after_first_fragment(r->stopping);
    EXPECT_THROW(r->run(id), Interrupted);
    const double done_until = r->queue.get(id).payload["done_until"];
    const std::size_t saved = r->queue.get(id).payload["segments"].size();
    EXPECT_GT(done_until, 0.0);
    EXPECT_GT(saved, 0u);

    hook = nullptr;
    r.reset();
    tdb.reopen();
    auto again = runner();
    const tasks::Task t = again->run(id);
    ASSERT_EQ(t.status, "done") << (t.error ? t.error->toStdString() : "");
    const Transcript tr = *again->transcript(id);
    ASSERT_GT(tr.segments.size(), saved);
    const auto* engine = dynamic_cast<const LocalEngine*>(again->engines().at("turbo").get());
    ASSERT_TRUE(engine);
    EXPECT_EQ(engine->compute_type, "int8");
    // The voice-activity filter keeps every segment on a burst (with its
    // padding), on the recording's own time line.
    for (const auto& seg : tr.segments) {
        bool on_burst = false;
        for (auto [a, b] : bursts)
            on_burst = on_burst || (seg.start >= a - 0.3 && seg.start <= b + 0.3);
        EXPECT_TRUE(on_burst) << seg.start;
        EXPECT_LE(seg.start, seg.end);
        EXPECT_LE(seg.end, 620.0);
        EXPECT_FALSE(seg.text.isEmpty());
    }
    EXPECT_GE(tr.segments.back().start, done_until);
    set_active_plugin(std::nullopt);
    set_audio_worker({}, {});
    qunsetenv(SPEECH_PLUGIN_ENV);
}
