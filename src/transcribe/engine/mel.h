#pragma once
// Whisper's log-mel features: a periodic Hann window, a centred STFT with
// reflected edges, the power spectrum through Slaney-normalised mel
// triangles, log10 clipped 8 below the window's maximum and scaled as the
// models were trained. One window at a time: the model sees 30 seconds.
#include <cstddef>
#include <vector>

namespace verdolina::speech {

struct MelConfig {
    int n_mels = 80;
    int n_fft = 400;
    int hop = 160;
    int sample_rate = 16000;
    int chunk_length = 30; // seconds per window
    int n_samples() const { return chunk_length * sample_rate; }
    int n_frames() const { return n_samples() / hop; }
    int n_bins() const { return n_fft / 2 + 1; }
};

class MelExtractor {
public:
    explicit MelExtractor(const MelConfig& config);
    ~MelExtractor();
    MelExtractor(const MelExtractor&) = delete;
    MelExtractor& operator=(const MelExtractor&) = delete;

    const MelConfig& config() const noexcept { return config_; }
    // n_mels x n_bins, row-major.
    const std::vector<float>& filters() const noexcept { return filters_; }
    const std::vector<float>& window() const noexcept { return window_; }

    // Features of up to n_samples() samples, padded with silence to the
    // window: n_mels x n_frames(), row-major.
    std::vector<float> features(const float* samples, std::size_t n) const;

private:
    MelConfig config_;
    std::vector<float> window_;
    std::vector<float> filters_;
    // Each mel row's non-zero span of bins, [first, last).
    std::vector<std::pair<int, int>> spans_;
    void* fft_ = nullptr;
};

} // namespace verdolina::speech
