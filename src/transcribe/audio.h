#pragma once
// Recordings as 16 kHz mono float sample blocks, pulled one at a time so
// that hours of audio are never held whole. With the speech component the
// plugin's decoder reads any container, in a worker process of this program
// ("--audio-worker"): a recording that crashes or hangs the decoder ends as
// "audio_unreadable" instead of taking the program down at every start.
// Without it only integer-PCM WAV files are read, by our own reader and a
// streaming linear resampler.
#include "util/error.h"

#include <QString>
#include <QStringList>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace verdolina::transcribe {

inline constexpr int SR = 16000;
const QStringList& audio_extensions();

using Block = std::vector<float>;

class AudioError : public Error {
public:
    explicit AudioError(const QString& code, const QString& message = {})
        : Error(message.isEmpty() ? code : message)
        , code_(code)
    {
    }
    const QString& code() const noexcept { return code_; }
    const char* type_name() const noexcept override { return "AudioError"; }

private:
    QString code_;
};

// A lazy sequence of blocks: creating one opens nothing, errors surface at
// next(), and destroying it closes its file or worker.
class BlockSource {
public:
    virtual ~BlockSource() = default;
    // The next non-empty block, or none at the end.
    virtual std::optional<Block> next() = 0;
};
using Blocks = std::unique_ptr<BlockSource>;

// The decoder: the active plugin and the worker that runs it.
struct Decoder {
    std::filesystem::path plugin;
    QString program; // the worker executable
    QStringList arguments;
    // A worker silent this long is ended: the recording is unreadable.
    std::chrono::milliseconds block_limit = std::chrono::seconds(60);
};

inline constexpr const char* AUDIO_WORKER_SWITCH = "--audio-worker";
// The worker executable and its arguments; by default this program with
// AUDIO_WORKER_SWITCH. Tests and benchmarks point it at their own host.
void set_audio_worker(const QString& program, const QStringList& arguments,
    std::chrono::milliseconds block_limit = std::chrono::seconds(60));

Blocks iter_pcm(const std::filesystem::path& path, double start_s = 0.0);
std::optional<double> probe_duration(const std::filesystem::path& path);

// The decoder when a plugin is active, asked afresh on every call.
std::optional<Decoder> _av();
Blocks _skip(Blocks blocks, double start_s);
Blocks _iter_av(const Decoder& av, const std::filesystem::path& p);
Blocks _iter_wave(const std::filesystem::path& p, std::size_t block_frames = 262144);
std::vector<float> _pcm_to_float(const char* raw, std::size_t n, int width);

class _Resampler {
public:
    explicit _Resampler(int rate);
    std::vector<float> push(const std::vector<float>& x);

    double ratio;
    double pos = 0.0;
    std::vector<float> tail;
};

// The plugin's decoder in this process (the worker's own loop; the
// benchmark's baseline).
Blocks plugin_blocks(const std::filesystem::path& plugin, const std::filesystem::path& p);

// The worker's side: one request from `in`, frames to `out`; the exit status.
bool is_audio_worker(const std::vector<std::string>& args);
int run_audio_worker(std::FILE* in = stdin, std::FILE* out = stdout);

} // namespace verdolina::transcribe
