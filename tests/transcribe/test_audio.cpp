// Decoding: the WAV path (our reader, channel mixing, the streaming
// resampler, the skip of the first seconds) and the worker that runs the
// plugin's decoder, its crashes and hangs included.
#include "support/temp_dir.h"
#include "transcribe/audio.h"
#include "transcribe/audio_fixtures.h"
#include "transcribe/chunks.h"
#include "transcribe/mp3_fixture.h"
#include "transcribe/video_fixture.h"

#include <gtest/gtest.h>

using namespace verdolina;
using namespace verdolina::transcribe;
using namespace verdolina::transcribe::test;
using verdolina::testing::TempDir;
namespace fs = std::filesystem;

namespace {

// Blocks of the given sizes, counting up from 0.
class Counting : public BlockSource {
public:
    explicit Counting(std::vector<std::size_t> sizes)
        : sizes_(std::move(sizes))
    {
    }
    std::optional<Block> next() override
    {
        if (i_ == sizes_.size())
            return std::nullopt;
        Block b(sizes_[i_++]);
        for (float& v : b)
            v = static_cast<float>(n_++);
        // The numbering runs on across blocks, so a block's first value tells how many samples
        // came before it. A size of 0 gives an empty block, which is not the end of the sequence.
        return b;
    }

private:
    std::vector<std::size_t> sizes_;
    std::size_t i_ = 0;
    int n_ = 0;
};

// Joins code and message so that one comparison checks both. Exceptions of other types pass
// through and fail the test.
std::string code_of(const std::function<void()>& f)
{
    try {
        f();
    } catch (const AudioError& e) {
        return e.code().toStdString() + ": " + e.message().toStdString();
    }
    return "ok";
}

} // namespace

TEST(PcmTest, WidthsScaleAsTheFormatSays)
{
    // 8-bit samples are unsigned around 128: 0 gives -128/128 = -1, and 255 gives 127/128 =
    // 0.9921875.
    const char u8[] = {0, char(128), char(255)};
    EXPECT_EQ(_pcm_to_float(u8, 3, 1), (std::vector<float> {-1.0f, 0.0f, 0.9921875f}));
    // Low byte first, with the sign in the third byte: 00 00 80 is -8388608 and ff ff 7f is
    // 8388607, both divided by 8388608.
    const char s24[] = {0, 0, char(0x80), char(0xff), char(0xff), 0x7f};
    EXPECT_EQ(_pcm_to_float(s24, 6, 3), (std::vector<float> {-1.0f, 8388607.0f / 8388608.0f}));
    const char s16[] = {0, char(0x80)};
    EXPECT_EQ(_pcm_to_float(s16, 2, 2), (std::vector<float> {-1.0f}));
    // The largest 32-bit value, 2147483647 / 2147483648, has no float of its own and rounds to 1.
    const char s32[] = {char(0xff), char(0xff), char(0xff), 0x7f};
    EXPECT_EQ(_pcm_to_float(s32, 4, 4), (std::vector<float> {1.0f}));
    EXPECT_EQ(code_of([&] { _pcm_to_float(s32, 4, 5); }), "audio_unreadable: разрядность 40 бит");
}

TEST(ResamplerTest, BlockInvariantAndPositionedOnTheSource)
{
    EXPECT_EQ(_Resampler(16000).push({1, 2, 3}), (std::vector<float> {1, 2, 3}));
    const std::vector<float> src = tone(440, 48000, 0.5, 48000);
    // Three source samples to one output: 48000 / 3 = 16000.
    EXPECT_EQ(_Resampler(48000).push(src).size(), 16000u);
    // Outputs fall on every half source sample from 0 to 7999, which makes 15999. One more at
    // 7999.5 would need a sample past the end.
    EXPECT_EQ(_Resampler(8000).push(std::vector<float>(8000, 0.1f)).size(), 15999u);
    _Resampler one(44100);
    // A lone sample has no neighbour to interpolate towards, so nothing comes out yet and it stays
    // in tail for the next push.
    EXPECT_TRUE(one.push({0.5f}).empty());
    EXPECT_EQ(one.tail.size(), 1u);
    for (int rate : {8000, 22050, 44100, 48000}) {
        const std::vector<float> x = tone(300, static_cast<std::size_t>(rate) / 3, 0.5, rate);
        const std::vector<float> whole = _Resampler(rate).push(x);
        // Pieces of 1 begin with the lone-sample case, while 7 and 1000 put the block edges at
        // changing positions between outputs.
        for (std::size_t step : {1u, 7u, 1000u}) {
            _Resampler r(rate);
            std::vector<float> pieces;
            for (std::size_t i = 0; i < x.size(); i += step) {
                // The last piece may be shorter: 14700 samples in steps of 1000 end with 700.
                auto out = r.push(std::vector<float>(x.begin() + i, x.begin() + std::min(x.size(), i + step)));
                pieces.insert(pieces.end(), out.begin(), out.end());
            }
            // The sizes must agree before the loop below indexes both vectors.
            ASSERT_EQ(pieces.size(), whole.size()) << rate << "/" << step;
            for (std::size_t i = 0; i < whole.size(); ++i)
                ASSERT_NEAR(pieces[i], whole[i], 1e-6) << rate << "/" << step << " at " << i;
        }
    }
}

TEST(SkipTest, DropsWholeBlocksThenCutsAndRoundsHalfToEven)
{
    const auto first_of = [](double start, std::vector<std::size_t> sizes) {
        // Counting starts at 0 and only goes up, so -1 can stand for a sequence that gave no
        // block.
        auto b = _skip(std::make_unique<Counting>(sizes), start)->next();
        return b ? std::make_pair(b->front(), b->size()) : std::make_pair(-1.0f, std::size_t(0));
    };
    // 0.125 s is 2000 samples: two blocks go whole and the third arrives uncut.
    EXPECT_EQ(first_of(0.125, {1000, 1000, 1000, 1000}), std::make_pair(2000.0f, std::size_t(1000)));
    // 1600 samples: the first block goes whole, then 600 are cut from the second and 400 remain.
    EXPECT_EQ(first_of(0.1, {1000, 1000, 1000}), std::make_pair(1600.0f, std::size_t(400)));
    // 62.5 samples round down to the even 62, and 187.5 in the next line round up to the even 188.
    // Both times are exact in binary, so these are true halves.
    EXPECT_EQ(first_of(0.00390625, {100}).first, 62.0f);
    EXPECT_EQ(first_of(0.01171875, {1000}).first, 188.0f);
    // A negative start skips nothing.
    EXPECT_EQ(first_of(-3, {10}).first, 0.0f);
    EXPECT_EQ(first_of(5, {10}).first, -1.0f);
    std::vector<std::size_t> sizes;
    // Empty blocks are filtered out even when there is nothing to skip.
    drain(_skip(std::make_unique<Counting>(std::vector<std::size_t> {0, 5, 0, 3}), 0), &sizes);
    EXPECT_EQ(sizes, (std::vector<std::size_t> {5, 3}));
}

TEST(WaveTest, ReadsBlocksMixesChannelsAndReportsItsErrors)
{
    TempDir dir;
    std::vector<std::size_t> sizes;
    // 1200000 bytes are 600000 samples: two full blocks of 262144 and a rest of 75712.
    const auto all = drain(iter_pcm(make_wav(dir / "a.wav", 1, 2, 16000, std::string(1200000, '\0'))), &sizes);
    EXPECT_EQ(sizes, (std::vector<std::size_t> {262144, 262144, 75712}));
    EXPECT_EQ(all, std::vector<float>(600000, 0.0f));
    // Stereo 0.5 / -0.5 gives 0; the trailing half frame is dropped.
    const std::string st = pcm16({0.5f, -0.5f, 0.5f, -0.5f, 0.5f});
    // The upper-case extension must still reach the WAV reader, as no decoder is switched on in
    // this test.
    EXPECT_EQ(drain(iter_pcm(make_wav(dir / "s.WAV", 2, 2, 16000, st))), (std::vector<float> {0, 0}));
    // 48000 bytes at 32000 bytes per second give 1.5 s.
    EXPECT_EQ(probe_duration(make_wav(dir / "d.wav", 1, 2, 16000, std::string(48000, '\0'))), 1.5);

    struct Bad {
        const char* name;
        std::function<fs::path()> make;
        const char* expected;
    };
    const std::vector<Bad> bad = {
        {"missing", [&] { return dir / "none.wav"; }, "file_missing"},
        {"mp3 without decoder", [&] { return make_wav(dir / "talk.MP3", 1, 2, 16000, "xx"); }, "decoder_missing: .MP3"},
        {"5 bytes", [&] { return make_wav(dir / "w5.wav", 1, 5, 16000, std::string(10, 'a')); },
            "audio_unreadable: разрядность 40 бит"},
        {"float format", [&] { return make_wav(dir / "f.wav", 1, 4, 16000, std::string(8, 'a'), 3); }, "audio_unreadable"},
        {"not riff", [&] {
             // The temporary stream closes at the end of this statement, so the text is on disk
             // before the path is returned.
             std::ofstream(dir / "n.wav") << "hello world, not a wave";
             return dir / "n.wav";
         }, "audio_unreadable: файл не RIFF/WAVE"},
        {"rate 0", [&] { return make_wav(dir / "z.wav", 1, 2, 0, std::string(10, 'a')); },
            "audio_unreadable: частота дискретизации 0"},
        {"rate 500", [&] { return make_wav(dir / "r.wav", 1, 2, 500, std::string(10, 'a')); },
            "audio_unreadable: частота дискретизации 500"},
        {"cut in a sample", [&] { return make_wav(dir / "c.wav", 1, 2, 16000, std::string(5, 'a')); }, "audio_unreadable"},
    };
    for (const Bad& b : bad) {
        const fs::path p = b.make();
        // Made outside code_of, so an error raised this early would escape and fail the test.
        Blocks blocks = iter_pcm(p); // lazy: nothing is checked yet
        const std::string got = code_of([&] { drain(std::move(blocks)); });
        // Only the beginning is compared, so an entry that gives just a code accepts any message
        // after it.
        EXPECT_EQ(got.substr(0, std::string(b.expected).size()), b.expected) << b.name << ": " << got;
    }
    // The probe answers with no value where reading raises an error. The last two files were made
    // by the loop above.
    EXPECT_EQ(probe_duration(dir / "none.wav"), std::nullopt);
    EXPECT_EQ(probe_duration(dir / "n.wav"), std::nullopt);
    EXPECT_EQ(probe_duration(dir / "talk.MP3"), std::nullopt);
}

TEST(WaveTest, WrittenWavReadsBack)
{
    TempDir dir;
    // 0.5 * 32767 = 16383.5 is expected as 16383, so the writer cuts towards zero where pcm16 of
    // the fixtures would round to 16384. The 2.0 is limited to full scale.
    write_wav(dir / "w.wav", {1.0f, -1.0f, 0.5f, -0.5f, 2.0f});
    const std::string raw = [&] {
        std::ifstream f(dir / "w.wav", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }();
    // A 44-byte header and five samples of two bytes; it must hold before the bytes are indexed
    // below.
    ASSERT_EQ(raw.size(), 54u);
    // The low byte is masked because a signed char would spread its sign over the high byte.
    const auto sample = [&](int i) { return static_cast<std::int16_t>((raw[44 + 2 * i] & 0xff) | (raw[45 + 2 * i] << 8)); };
    EXPECT_EQ((std::vector<int> {sample(0), sample(1), sample(2), sample(3), sample(4)}),
        (std::vector<int> {32767, -32767, 16383, -16383, 32767}));
    write_wav(dir / "e.wav", {});
    // No samples still give a complete header.
    EXPECT_EQ(fs::file_size(dir / "e.wav"), 44u);
    write_wav(dir / "s.wav", std::vector<float>(16000, 0.0f));
    EXPECT_EQ(drain(iter_pcm(dir / "s.wav")).size(), 16000u);
}

TEST(DecoderTest, WorkerDecodesAnyContainerThroughThePlugin)
{
    TempDir dir;
    // Declared after the folder, so the plugin and worker settings are reset before the folder is
    // removed.
    WithDecoder decoder;
    ASSERT_TRUE(_av().has_value());
    // One second of sound, so about 16000 samples are expected at the output rate whatever the
    // container.
    const fs::path wav = make_wav(dir / "t.wav", 1, 2, 44100, pcm16(tone(440, 44100)));
    // Needs the sox program on the machine.
    ASSERT_EQ(run("sox -q " + wav.string() + " " + (dir / "t.flac").string()), 0);
    ASSERT_EQ(run("sox -q " + wav.string() + " " + (dir / "t.ogg").string()), 0);
    for (const char* name : {"t.wav", "t.flac", "t.ogg"}) {
        const auto x = drain(iter_pcm(dir / name));
        // 400 samples are 25 ms of slack, for what the codecs and the resampling add or drop at
        // the ends.
        EXPECT_NEAR(static_cast<double>(x.size()), 16000.0, 400.0) << name;
        const auto d = probe_duration(dir / name);
        ASSERT_TRUE(d) << name;
        EXPECT_NEAR(*d, 1.0, 0.05) << name;
    }
    // The same decoding in this process gives the same samples.
    EXPECT_EQ(drain(iter_pcm(dir / "t.flac", 0.5)).size(), drain(_skip(plugin_blocks(STUB_PLUGIN, dir / "t.flac"), 0.5)).size());
}

// Recordings joined from parts: each part is decoded at its own rate from
// its own channels, so its tone sits where its part begins and keeps its
// pitch, and the whole has the length of its parts.
TEST(DecoderTest, ChangesOfLayoutAndRateMidStreamKeepLengthAndTimes)
{
    // FFmpeg holds no MP3 encoder of its own (the Windows tests' build has none).
    if (!avcodec_find_encoder(AV_CODEC_ID_MP3))
        GTEST_SKIP() << "no MP3 encoder in this FFmpeg";
    TempDir dir;
    WithDecoder decoder;
    const struct Case {
        const char* name;
        std::vector<Mp3Part> parts;
    } cases[] = {
        { "stereo then mono", { { 44100, 2, 1.0, 440 }, { 44100, 1, 1.0, 1000 } } },
        { "44.1 kHz then 32 kHz", { { 44100, 1, 1.0, 440 }, { 32000, 1, 1.0, 1000 } } },
        { "mono 32 kHz then stereo 48 kHz then mono 22.05 kHz",
            { { 32000, 1, 0.8, 300 }, { 48000, 2, 0.8, 1000 }, { 22050, 1, 0.8, 600 } } },
    };
    for (const Case& c : cases) {
        const fs::path mp3 = dir / (std::string(c.name) + ".mp3");
        const auto lengths = write_mp3(mp3, c.parts);
        ASSERT_TRUE(lengths) << c.name;
        const auto x = drain(iter_pcm(mp3));
        double total = 0;
        for (double l : *lengths)
            total += l;
        // The expected length comes from the frames really written, since encoder delay and
        // padding make a part longer than its nominal seconds. The slack of 16 samples is 1 ms.
        EXPECT_NEAR(static_cast<double>(x.size()), total * SR, 16.0) << c.name;
        double start = 0;
        for (std::size_t k = 0; k < c.parts.size(); ++k) {
            // Zero crossings over the middle half second of the part's tone.
            const auto from = static_cast<std::size_t>((start + 0.15) * SR);
            // The window runs from 0.15 s to 0.65 s into the part, which stays inside even the 0.8
            // s parts.
            const std::size_t to = std::min(x.size(), from + SR / 2);
            int crossings = 0;
            // A tone crosses zero twice per cycle, so half a second holds as many crossings as its
            // frequency in Hz: 440 Hz gives about 440.
            for (std::size_t i = from + 1; i < to; ++i)
                crossings += (x[i - 1] < 0) != (x[i] < 0);
            // A part read at the wrong rate falls far outside 3 %: 1000 Hz recorded at 32 kHz but
            // taken as 44.1 kHz would sound at about 1378 Hz.
            EXPECT_NEAR(crossings, c.parts[k].hz, c.parts[k].hz * 0.03) << c.name << ", part " << k;
            // Advances by the decoded length, not the nominal one, or the windows of later parts
            // would drift.
            start += (*lengths)[k];
        }
    }
}

TEST(DecoderTest, VideoWithoutSoundAndJunkAreRefusedByTheWorker)
{
    TempDir dir;
    WithDecoder decoder;
    // A video without a sound track.
    ASSERT_TRUE(write_silent_video(dir / "silent.mp4"));
    // The message repeats the code here, hence the doubled text.
    EXPECT_EQ(code_of([&] { drain(iter_pcm(dir / "silent.mp4")); }), "no_audio: no_audio");
    std::ofstream(dir / "junk.mp3") << "no audio here at all";
    EXPECT_EQ(code_of([&] { drain(iter_pcm(dir / "junk.mp3")); }), "audio_unreadable: InvalidDataError");
    EXPECT_EQ(probe_duration(dir / "junk.mp3"), std::nullopt);
}

TEST(DecoderTest, CrashOrSilenceOfTheDecoderMakesTheRecordingUnreadable)
{
    TempDir dir;
    {
        // A crash is seen at once, so a loaded machine's slow start must not turn it into silence.
        WithDecoder decoder;
        // The sound itself is valid; only the name triggers the crash. With a decoder on, WAV
        // files go through the plugin too, otherwise the name would have no effect.
        const fs::path crash = make_wav(dir / "crash-decoder.wav", 1, 2, 16000, pcm16(tone(200, 1600)));
        EXPECT_EQ(code_of([&] { drain(iter_pcm(crash)); }), "audio_unreadable: декодер аварийно завершился");
    }
    // The block above has ended by now, so its reset cannot switch this decoder off. The short
    // limit keeps the test from waiting the default 60 s.
    WithDecoder decoder(std::chrono::milliseconds(300));
    const fs::path hang = make_wav(dir / "hang-decoder.wav", 1, 2, 16000, pcm16(tone(200, 1600)));
    // The stub's read never returns, so this error can only come from the time limit.
    EXPECT_EQ(code_of([&] { drain(iter_pcm(hang)); }), "audio_unreadable: декодер не отвечает");
}
