/*
 * Turns one window of samples into log-mel features. The constructor computes the Hann window, the
 * mel triangles and the FFT plan once, and features applies them to each frame using buffers of
 * its own. Although features is const, kiss_fftr keeps scratch space inside the shared plan, so
 * one extractor must not be used by two threads at once.
 */
#include "transcribe/engine/mel.h"

#include <algorithm>
#include <cmath>
#include <kiss_fftr.h>
#include <numbers>
#include <stdexcept>

namespace verdolina::speech {

namespace {

// The Slaney mel scale: linear below 1 kHz, logarithmic above.
double hz_to_mel(double f)
{
    // 1000 Hz lies at mel 15, and from there 27 mels cover a factor of 6.4: 500 Hz gives 7.5 and
    // 6400 Hz gives 42.
    constexpr double f_sp = 200.0 / 3.0, min_log_hz = 1000.0, min_log_mel = min_log_hz / f_sp;
    const double logstep = std::log(6.4) / 27.0;
    return f < min_log_hz ? f / f_sp : min_log_mel + std::log(f / min_log_hz) / logstep;
}

// The inverse of hz_to_mel, so the constants must stay the same in both: 42 gives 6400 Hz again.
double mel_to_hz(double m)
{
    constexpr double f_sp = 200.0 / 3.0, min_log_hz = 1000.0, min_log_mel = min_log_hz / f_sp;
    const double logstep = std::log(6.4) / 27.0;
    return m < min_log_mel ? f_sp * m : min_log_hz * std::exp(logstep * (m - min_log_mel));
}

} // namespace

MelExtractor::MelExtractor(const MelConfig& c)
    : config_(c)
{
    // kiss_fftr needs an even length, and the padding and bin count halve n_fft.
    if (c.n_fft < 16 || c.n_fft % 2 || c.hop < 1 || c.n_mels < 1 || c.sample_rate < 1 || c.chunk_length < 1)
        throw std::invalid_argument("bad feature parameters");
    const int n = c.n_fft, bins = c.n_bins();
    window_.resize(static_cast<std::size_t>(n));
    // Divides by n, not n - 1, which makes the window periodic: for 400 points it is 0 at index 0
    // and 1 at index 200.
    for (int i = 0; i < n; ++i)
        window_[static_cast<std::size_t>(i)] = static_cast<float>(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / n));

    // Triangle m runs from edge m over its peak at m + 1 to m + 2, so 80 mels need 82 edges.
    std::vector<double> mel_f(static_cast<std::size_t>(c.n_mels + 2));
    const double lo = hz_to_mel(0.0), hi = hz_to_mel(c.sample_rate / 2.0);
    for (int i = 0; i < c.n_mels + 2; ++i)
        mel_f[static_cast<std::size_t>(i)] = mel_to_hz(lo + (hi - lo) * i / (c.n_mels + 1));
    filters_.assign(static_cast<std::size_t>(c.n_mels * bins), 0.0f);
    // An empty span to start with. A triangle too narrow to hold a bin keeps it, and its sum in
    // features stays 0.
    spans_.assign(static_cast<std::size_t>(c.n_mels), { bins, 0 });
    for (int m = 0; m < c.n_mels; ++m) {
        const double f0 = mel_f[static_cast<std::size_t>(m)], f1 = mel_f[static_cast<std::size_t>(m + 1)],
                     f2 = mel_f[static_cast<std::size_t>(m + 2)];
        // Scales each triangle to the same area, so wide high bands do not outweigh narrow low
        // ones.
        const double enorm = 2.0 / (f2 - f0);
        auto& span = spans_[static_cast<std::size_t>(m)];
        for (int k = 0; k < bins; ++k) {
            // The bins spread evenly from 0 to half the sample rate: 40 Hz apart for 16 kHz and
            // 201 bins, so bin 25 is 1000 Hz.
            const double f = static_cast<double>(c.sample_rate) / 2.0 * k / (bins - 1);
            const double w = std::max(0.0, std::min((f - f0) / (f1 - f0), (f2 - f) / (f2 - f1)));
            if (w <= 0.0)
                continue;
            filters_[static_cast<std::size_t>(m * bins + k)] = static_cast<float>(w * enorm);
            span.first = std::min(span.first, k);
            span.second = std::max(span.second, k + 1);
        }
    }
    fft_ = kiss_fftr_alloc(n, 0, nullptr, nullptr);
    if (!fft_)
        throw std::bad_alloc();
}

MelExtractor::~MelExtractor()
{
    kiss_fftr_free(fft_);
}

std::vector<float> MelExtractor::features(const float* samples, std::size_t n) const
{
    const MelConfig& c = config_;
    const auto total = static_cast<std::size_t>(c.n_samples());
    // Samples beyond the window are ignored.
    n = std::min(n, total);
    const int pad = c.n_fft / 2, frames = c.n_frames(), bins = c.n_bins();
    // The window padded with silence, then reflected by n_fft/2 at both
    // edges as a centred STFT does.
    std::vector<float> x(total + 2 * static_cast<std::size_t>(pad), 0.0f);
    std::copy(samples, samples + n, x.begin() + pad);
    // The edge sample itself is not repeated: with a pad of 200, x[199] takes x[201].
    for (int i = 1; i <= pad; ++i) {
        x[static_cast<std::size_t>(pad - i)] = x[static_cast<std::size_t>(pad + i)];
        x[static_cast<std::size_t>(pad) + total - 1 + static_cast<std::size_t>(i)]
            = x[static_cast<std::size_t>(pad) + total - 1 - static_cast<std::size_t>(i)];
    }
    std::vector<float> out(static_cast<std::size_t>(c.n_mels) * static_cast<std::size_t>(frames));
    std::vector<float> frame(static_cast<std::size_t>(c.n_fft));
    std::vector<kiss_fft_cpx> spectrum(static_cast<std::size_t>(bins));
    std::vector<float> power(static_cast<std::size_t>(bins));
    float top = -INFINITY;
    for (int t = 0; t < frames; ++t) {
        // In the padded buffer this start puts the frame's centre on sample t * hop: frame 1
        // covers 160 to 559, centred on 360, which is input sample 160.
        const float* src = x.data() + static_cast<std::size_t>(t) * static_cast<std::size_t>(c.hop);
        for (int i = 0; i < c.n_fft; ++i)
            frame[static_cast<std::size_t>(i)] = src[i] * window_[static_cast<std::size_t>(i)];
        kiss_fftr(static_cast<kiss_fftr_cfg>(fft_), frame.data(), spectrum.data());
        for (int k = 0; k < bins; ++k)
            power[static_cast<std::size_t>(k)]
                = spectrum[static_cast<std::size_t>(k)].r * spectrum[static_cast<std::size_t>(k)].r
                + spectrum[static_cast<std::size_t>(k)].i * spectrum[static_cast<std::size_t>(k)].i;
        for (int m = 0; m < c.n_mels; ++m) {
            const auto [first, last] = spans_[static_cast<std::size_t>(m)];
            const float* w = filters_.data() + static_cast<std::size_t>(m * bins);
            float s = 0.0f;
            for (int k = first; k < last; ++k)
                s += w[k] * power[static_cast<std::size_t>(k)];
            // The floor keeps the logarithm finite: silence gives -10.
            const float v = std::log10(std::max(s, 1e-10f));
            out[static_cast<std::size_t>(m) * static_cast<std::size_t>(frames) + static_cast<std::size_t>(t)] = v;
            top = std::max(top, v);
        }
    }
    // Needs a second pass, as the maximum is known only after the last frame. With a maximum of 1,
    // values below -7 are raised to -7, and the result runs from -0.75 to 1.25.
    for (float& v : out)
        v = (std::max(v, top - 8.0f) + 4.0f) / 4.0f;
    return out;
}

} // namespace verdolina::speech
