#pragma once
// Voice fingerprints without any trained model: 50 numbers per utterance,
// the mean and spread of its level-normalised log-mel spectrum in 24 bands
// and its median pitch with the share of voiced frames, all rounded to 4
// decimals. Speaker separation groups utterances by them.
#include "transcribe/audio.h"

#include <optional>
#include <vector>

namespace verdolina::transcribe {

inline constexpr int N_MELS = 24;
inline constexpr int N_FFT = 512;
inline constexpr int WIN = 400;
inline constexpr int HOP = 160;
inline constexpr int MAX_FRAMES = 1500;

// The fingerprint of [start, end) seconds of `audio`, or none when the
// utterance is shorter than 0.3 s or has fewer than 5 frames.
std::optional<std::vector<double>> features(const Block& audio, double start, double end, int sr = SR);

// The triangular mel filter bank, n_mels rows of n_fft/2 + 1 weights,
// built once per configuration and shared read-only. std::invalid_argument
// for a configuration whose bands do not fit the spectrum.
struct MelFilters {
    int rows = 0;
    int cols = 0;
    std::vector<float> w; // row-major
    std::vector<int> edges; // the n_mels + 2 edge bins
    float at(int m, int k) const { return w[static_cast<std::size_t>(m) * cols + k]; }
};
const MelFilters& _mel_filters(int sr = SR, int n_fft = N_FFT, int n_mels = N_MELS, double fmin = 80.0,
    double fmax = 7600.0);

// [median log2 F0 of the voiced frames (0 with fewer than 3), voiced share]
// of frames of equal length, one per row.
std::pair<double, double> _pitch(const std::vector<std::vector<float>>& frames, int sr);

double hz2mel(double f);
double mel2hz(double m);

} // namespace verdolina::transcribe
