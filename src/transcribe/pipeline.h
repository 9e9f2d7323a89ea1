#pragma once
// One recording into timed utterances: decoded from a resume position, cut
// into fragments, each recognised, cleaned of empty and phantom lines,
// placed on the recording's time line with a voice fingerprint, and handed
// to the caller after every fragment so that it can save its progress.
// LocalEngine is the recogniser over the speech plugin.
#include "transcribe/audio.h"
#include "transcribe/chunks.h"
#include "transcribe/plugin.h"
#include "transcribe/transcript.h"
#include "util/error.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace verdolina::transcribe {

struct RawSegment {
    double start = 0.0;
    double end = 0.0;
    std::optional<QString> text;
};

// Called for each raw segment as it is recognised; false stops recognition.
using SegmentSink = std::function<bool(const RawSegment&)>;

class Engine {
public:
    virtual ~Engine() = default;
    virtual void transcribe(const Block& audio, const QString& language, bool vad, const SegmentSink& sink) = 0;
};

class Cancelled : public Error {
public:
    Cancelled()
        : Error(QString())
    {
    }
    const char* type_name() const noexcept override { return "Cancelled"; }
};

bool is_noise(const QString& text);

struct TranscribeOptions {
    double start_at = 0.0;
    std::vector<Segment> segments;
    std::function<bool()> should_cancel;
    std::function<void(double done, std::optional<double> total)> on_progress;
    std::function<void(const std::vector<Segment>& segments, double done)> on_chunk;
    double chunk_s = CHUNK_S;
    bool with_features = true;
    bool vad = true;
    std::optional<double> duration;
};

std::vector<Segment> transcribe_file(const std::filesystem::path& path, Engine& engine, TranscribeOptions options = {});

// The recogniser of the speech plugin. The constructor loads the model
// (CUDA in float16, then int8_float16, then the processor in int8) or
// throws std::runtime_error "модель не загружена: <type of the last error>".
class LocalEngine : public Engine {
public:
    LocalEngine(const std::filesystem::path& model_dir, std::shared_ptr<SpeechPlugin> module,
        const QString& device = QStringLiteral("auto"), std::optional<int> threads = std::nullopt);
    ~LocalEngine() override;
    LocalEngine(const LocalEngine&) = delete;
    LocalEngine& operator=(const LocalEngine&) = delete;

    void transcribe(const Block& audio, const QString& language, bool vad, const SegmentSink& sink) override;

    QString device;
    QString compute_type;

    // The options handed to the plugin for every fragment.
    static util::Json options(const QString& language, bool vad);
    // max(1, logical processors - 1), 2 processors assumed when unknown.
    static int default_threads(std::optional<unsigned> processors);

private:
    std::shared_ptr<SpeechPlugin> module_;
    vsp_model* model_ = nullptr;
};

// The error of a failed model attempt, with the plugin's type name.
class PluginError : public Error {
public:
    PluginError(const QString& type, const QString& text)
        : Error(text)
        , type_(type.toStdString())
    {
    }
    const char* type_name() const noexcept override { return type_.c_str(); }

private:
    std::string type_;
};

} // namespace verdolina::transcribe
