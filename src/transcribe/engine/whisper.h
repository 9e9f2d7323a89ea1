#pragma once
// A Whisper model in CTranslate2 format, run window by window: log-mel
// features of 30 seconds, the encoder, then decoding with the temperature
// fallback; timestamp tokens cut each window's text into segments, which go
// to the caller as soon as their window is decoded.
#include "transcribe/engine/mel.h"
#include "transcribe/engine/vad.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace verdolina::speech {

struct DecodeOptions {
    std::string language = "ru";
    std::string task = "transcribe";
    int beam_size = 5;
    bool vad_filter = false;
    VadParameters vad;
    std::vector<float> temperatures { 0.0f };
};
// The options JSON of the engine wrapper; ModelFileError "ValueError" when
// it is not one.
DecodeOptions parse_options(const std::string& json);

// Seconds spent per stage, summed over the calls of one model.
struct StageTimes {
    double features = 0.0;
    double encoder = 0.0;
    double decoder = 0.0;
};

class WhisperEngine {
public:
    // Throws ModelFileError with the failure's type: FileNotFoundError,
    // InvalidModelError, ValueError (device or compute type), MemoryError.
    static std::unique_ptr<WhisperEngine> open(
        const std::string& folder, const std::string& device, const std::string& compute_type, int threads);
    ~WhisperEngine();

    // false from on_segment or true from should_cancel stops: then false.
    using SegmentFn = std::function<bool(double start, double end, const std::string& text)>;
    bool transcribe(const float* samples, std::size_t n, const DecodeOptions& options, const SegmentFn& on_segment,
        const std::function<bool()>& should_cancel);

    const StageTimes& times() const noexcept { return times_; }
    const MelConfig& mel_config() const;

private:
    struct State;
    explicit WhisperEngine(std::unique_ptr<State> state);
    std::unique_ptr<State> s_;
    StageTimes times_;
};

// Bytes of memory the machine can give now; VERDOLINA_SPEECH_AVAILABLE_MEMORY
// (bytes) stands in for it where set.
unsigned long long available_memory();

} // namespace verdolina::speech
