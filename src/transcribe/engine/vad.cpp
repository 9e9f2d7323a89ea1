/*
 * Finds the stretches of speech in a recording by level and zero crossings, in three passes:
 * measure each frame, join loud frames into runs, then filter and pad the runs. The spans come out
 * in rising order without overlap, as sample positions within the input.
 */
#include "transcribe/engine/vad.h"

#include <algorithm>
#include <cmath>

namespace verdolina::speech {

std::vector<SpeechSpan> detect_speech(const float* x, std::size_t n, const VadParameters& p, int rate)
{
    // At 16000 Hz a frame is 480 samples; 1000 samples give two frames, and the last 40 are not
    // measured.
    const auto frame = static_cast<std::size_t>(rate * 30 / 1000);
    const std::size_t frames = n / frame;
    std::vector<SpeechSpan> out;
    if (frames == 0)
        return out;
    std::vector<float> rms(frames), zcr(frames);
    for (std::size_t f = 0; f < frames; ++f) {
        const float* s = x + f * frame;
        double e = 0.0;
        std::size_t crossings = 0;
        for (std::size_t i = 0; i < frame; ++i) {
            e += static_cast<double>(s[i]) * s[i];
            // The first sample has no predecessor in its frame; zero counts as positive.
            if (i && (s[i] >= 0.0f) != (s[i - 1] >= 0.0f))
                ++crossings;
        }
        rms[f] = static_cast<float>(std::sqrt(e / static_cast<double>(frame)));
        zcr[f] = static_cast<float>(crossings) / static_cast<float>(frame);
    }
    // The noise floor: the tenth percentile of the frames' levels.
    std::vector<float> sorted = rms;
    // frames / 10 is below frames even for a single frame, so the index is valid.
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(frames / 10), sorted.end());
    const float floor = sorted[frames / 10];
    // A floor of 0.005 gives a threshold of 0.02; digital silence, with floor 0, falls back to
    // 0.01.
    const float threshold = std::max(0.01f, 4.0f * floor);
    std::vector<SpeechSpan> runs;
    for (std::size_t f = 0; f < frames; ++f) {
        const bool hiss = zcr[f] > 0.4f && rms[f] < 2.0f * threshold;
        if (rms[f] < threshold || hiss)
            continue;
        const std::size_t b = f * frame, e = b + frame;
        const auto gap = static_cast<std::size_t>(p.min_silence_ms) * static_cast<std::size_t>(rate) / 1000;
        if (!runs.empty() && b - runs.back().end < gap)
            runs.back().end = e;
        else
            runs.push_back({ b, e });
    }
    const auto min_len = static_cast<std::size_t>(p.min_speech_ms) * static_cast<std::size_t>(rate) / 1000;
    const auto pad = static_cast<std::size_t>(p.speech_pad_ms) * static_cast<std::size_t>(rate) / 1000;
    // Length is judged before padding, so padding cannot rescue a run that is too short.
    for (const SpeechSpan& r : runs) {
        if (r.end - r.begin < min_len)
            continue;
        // The comparison keeps the unsigned subtraction from wrapping near the start.
        SpeechSpan s { r.begin > pad ? r.begin - pad : 0, std::min(n, r.end + pad) };
        // Padding can make neighbours meet; merging them keeps samples from appearing twice when
        // the caller joins the spans.
        if (!out.empty() && s.begin <= out.back().end)
            out.back().end = std::max(out.back().end, s.end);
        else
            out.push_back(s);
    }
    return out;
}

} // namespace verdolina::speech
