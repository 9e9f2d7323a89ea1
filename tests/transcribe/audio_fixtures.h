#pragma once
// Recordings for the audio tests: WAV files of any width written byte by
// byte, tones, and the decoder of the tests (the stub plugin in the test
// worker) switched on for one scope.
#include "support/qt_app.h"
#include "tasks/runner.h"
#include "transcribe/audio.h"
#include "transcribe/runtime.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace verdolina::transcribe::test {

// A progress hook that asks a transcription to stop as soon as the text of
// its first fragment is recognised, as a shutdown in the middle would.
inline std::function<void(const tasks::ProgressEvent&)> stop_after_first_fragment(std::atomic<bool>& stopping)
{
    return [&stopping](const tasks::ProgressEvent& e) {
        if (e.stage == "transcribe" && e.stage_percent > 90 && e.message && e.message->startsWith("Распознано"))
            stopping = true;
    };
}

inline void put_le(std::string& s, std::uint32_t v, int n)
{
    for (int i = 0; i < n; ++i)
        s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// A RIFF/WAVE file around `data` with the given header values.
inline std::filesystem::path make_wav(const std::filesystem::path& p, int channels, int width, int rate,
    const std::string& data, int format = 1)
{
    std::string fmt;
    put_le(fmt, static_cast<std::uint32_t>(format), 2);
    put_le(fmt, static_cast<std::uint32_t>(channels), 2);
    put_le(fmt, static_cast<std::uint32_t>(rate), 4);
    put_le(fmt, static_cast<std::uint32_t>(rate * channels * width), 4);
    put_le(fmt, static_cast<std::uint32_t>(channels * width), 2);
    put_le(fmt, static_cast<std::uint32_t>(width * 8), 2);
    std::string out = "RIFF";
    put_le(out, static_cast<std::uint32_t>(4 + 8 + fmt.size() + 8 + data.size()), 4);
    out += "WAVEfmt ";
    put_le(out, static_cast<std::uint32_t>(fmt.size()), 4);
    out += fmt + "data";
    put_le(out, static_cast<std::uint32_t>(data.size()), 4);
    out += data;
    std::ofstream(p, std::ios::binary | std::ios::trunc).write(out.data(), static_cast<std::streamsize>(out.size()));
    return p;
}

inline std::string pcm16(const std::vector<float>& x)
{
    std::string s;
    for (float v : x)
        put_le(s, static_cast<std::uint32_t>(static_cast<std::int16_t>(std::lround(v * 32767.0f))), 2);
    return s;
}

inline std::vector<float> tone(double hz, std::size_t n, double amp = 0.5, int rate = SR, double phase = 0.0)
{
    std::vector<float> x(n);
    for (std::size_t i = 0; i < n; ++i)
        x[i] = static_cast<float>(amp * std::sin(2 * std::numbers::pi * hz * i / rate + phase));
    return x;
}

// Everything a sequence gives, joined; and the block sizes.
inline std::vector<float> drain(Blocks b, std::vector<std::size_t>* sizes = nullptr)
{
    std::vector<float> out;
    while (auto x = b->next()) {
        if (sizes)
            sizes->push_back(x->size());
        out.insert(out.end(), x->begin(), x->end());
    }
    return out;
}

// The stub plugin active, decoding in the test worker, for one scope.
struct WithDecoder {
    explicit WithDecoder(std::chrono::milliseconds limit = std::chrono::seconds(60))
    {
        verdolina::testing::core_app();
        set_active_plugin(std::filesystem::path(STUB_PLUGIN));
        set_audio_worker(QStringLiteral(AUDIO_WORKER), {}, limit);
    }
    ~WithDecoder()
    {
        set_active_plugin(std::nullopt);
        set_audio_worker({}, {});
    }
};

inline int run(const std::string& cmd) { return std::system(cmd.c_str()); }

} // namespace verdolina::transcribe::test
