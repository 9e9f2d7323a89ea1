#pragma once
// The plugin's voice-activity filter, with no model of its own: 30 ms frames
// count as speech by their energy against the recording's own noise floor,
// broadband hiss (many zero crossings at low energy) excepted; speech runs
// closer than the minimum silence merge, runs shorter than 250 ms go, and
// each kept run is widened by the padding.
#include <cstddef>
#include <vector>

namespace verdolina::speech {

struct VadParameters {
    int min_silence_ms = 2000;
    int speech_pad_ms = 400;
    int min_speech_ms = 250;
};

struct SpeechSpan {
    std::size_t begin = 0; // samples
    std::size_t end = 0;
};

std::vector<SpeechSpan> detect_speech(const float* samples, std::size_t n, const VadParameters& p, int rate = 16000);

} // namespace verdolina::speech
