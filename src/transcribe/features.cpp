/*
 * Turns a stretch of audio into a vector of 50 numbers by which voices can be compared. features()
 * cuts the stretch into overlapping frames, takes each one through a windowed FFT and the mel
 * filters to log band levels, and keeps the louder frames. Their band statistics fill the first 48
 * places; their raw samples then go to _pitch, which supplies the last two. FFT plans, the window
 * and the filter banks are built on first use and kept for the life of the program.
 */
#include "transcribe/features.h"

#include "util/text.h"

#include <kiss_fftr.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <numbers>
#include <stdexcept>
#include <tuple>

namespace verdolina::transcribe {

namespace {

struct FftrDeleter {
    void operator()(kiss_fftr_cfg c) const { kiss_fftr_free(c); }
};
using Fftr = std::unique_ptr<std::remove_pointer_t<kiss_fftr_cfg>, FftrDeleter>;

// One real FFT plan per size and direction; plans are read-only once made.
kiss_fftr_cfg plan(int n, bool inverse)
{
    static std::mutex m;
    static std::map<std::pair<int, bool>, Fftr> plans;
    std::lock_guard lock(m);
    auto& p = plans[{n, inverse}];
    if (!p)
        p.reset(kiss_fftr_alloc(n, inverse ? 1 : 0, nullptr, nullptr));
    return p.get();
}

const std::vector<float>& hamming()
{
    static const std::vector<float> w = [] {
        std::vector<float> out(WIN);
        for (int i = 0; i < WIN; ++i)
            out[static_cast<std::size_t>(i)]
                = static_cast<float>(0.54 - 0.46 * std::cos(2.0 * std::numbers::pi * i / (WIN - 1)));
        return out;
    }();
    return w;
}

// Places n_mels + 2 edges at equal mel steps and turns each into an FFT bin. Row m rises from edge
// m to edge m + 1 and falls to edge m + 2, so neighbouring triangles overlap. With sr 16000 and
// n_fft 512, 80 Hz falls in bin floor(513 * 80 / 16000) = 2.
MelFilters build_filters(int sr, int n_fft, int n_mels, double fmin, double fmax)
{
    MelFilters f;
    f.rows = n_mels;
    f.cols = n_fft / 2 + 1;
    f.w.assign(static_cast<std::size_t>(f.rows) * f.cols, 0.0f);
    const double lo = hz2mel(fmin);
    const double hi = hz2mel(fmax);
    const double step = (hi - lo) / (n_mels + 1);
    for (int i = 0; i < n_mels + 2; ++i) {
        // The last edge takes hi itself, so rounding in the step cannot shift the upper limit.
        const double m = i == n_mels + 1 ? hi : lo + i * step;
        f.edges.push_back(static_cast<int>(std::floor((n_fft + 1) * mel2hz(m) / sr)));
    }
    // Must come before the weights are written: it keeps the indexes below inside the row.
    if (f.edges.back() > f.cols || f.edges.front() < 0)
        throw std::invalid_argument("mel filter bank does not fit the spectrum");
    for (int m = 0; m < n_mels; ++m) {
        const int a = f.edges[static_cast<std::size_t>(m)];
        const int b = f.edges[static_cast<std::size_t>(m) + 1];
        const int c = f.edges[static_cast<std::size_t>(m) + 2];
        // Edges 10, 12, 15 give the weights 0, 0.5, 1, 2/3, 1/3 for bins 10 to 14. Where two edges
        // share a bin the loop does not run, so nothing is divided by zero.
        for (int k = a; k < b; ++k)
            f.w[static_cast<std::size_t>(m) * f.cols + k] = static_cast<float>(double(k - a) / (b - a));
        for (int k = b; k < c && k < f.cols; ++k)
            f.w[static_cast<std::size_t>(m) * f.cols + k] = static_cast<float>(double(c - k) / (c - b));
    }
    return f;
}

// Takes a copy because it sorts, and needs at least one value; _pitch calls it with three or more.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

} // namespace

// Inverse of mel2hz; 1000 Hz comes out at about 1000 mel.
double hz2mel(double f) { return 2595.0 * std::log10(1.0 + f / 700.0); }
double mel2hz(double m) { return 700.0 * (std::pow(10.0, m / 2595.0) - 1.0); }

const MelFilters& _mel_filters(int sr, int n_fft, int n_mels, double fmin, double fmax)
{
    // The one configuration the program uses is built once, immutable.
    if (sr == SR && n_fft == N_FFT && n_mels == N_MELS && fmin == 80.0 && fmax == 7600.0) {
        static const MelFilters def = build_filters(SR, N_FFT, N_MELS, 80.0, 7600.0);
        return def;
    }
    static std::mutex m;
    static std::map<std::tuple<int, int, int, double, double>, std::unique_ptr<MelFilters>> cache;
    std::lock_guard lock(m);
    // The filters sit behind a pointer and are not dropped once built, so a returned reference
    // stays valid while other configurations are added.
    auto& slot = cache[{sr, n_fft, n_mels, fmin, fmax}];
    if (!slot) {
        try {
            slot = std::make_unique<MelFilters>(build_filters(sr, n_fft, n_mels, fmin, fmax));
        } catch (...) {
            // The lookup has already made an empty slot; a refused configuration takes it out
            // again.
            cache.erase({sr, n_fft, n_mels, fmin, fmax});
            throw;
        }
    }
    return *slot;
}

// Finds each frame's pitch from its autocorrelation, computed as the inverse FFT of the power
// spectrum. All frames must be as long as the first.
std::pair<double, double> _pitch(const std::vector<std::vector<float>>& frames, int sr)
{
    if (frames.empty())
        return {0.0, 0.0};
    const int L = static_cast<int>(frames.front().size());
    // Lags for 400 Hz down to 70 Hz: at 16000 samples a second, 40 up to but not including 228.
    // Frames too short to hold such a range give zeros.
    const int lo = sr / 400;
    const int hi = std::min(sr / 70, L - 1);
    if (hi <= lo)
        return {0.0, 0.0};
    // Padding to twice the length keeps the frame's end from wrapping round onto its start in the
    // circular correlation.
    const int n2 = 2 * L;
    kiss_fftr_cfg fwd = plan(n2, false);
    kiss_fftr_cfg inv = plan(n2, true);
    std::vector<float> x(static_cast<std::size_t>(n2));
    std::vector<kiss_fft_cpx> spec(static_cast<std::size_t>(L) + 1);
    std::vector<float> r(static_cast<std::size_t>(n2));
    std::vector<double> voiced_f0;
    int voiced = 0;
    for (const auto& fr : frames) {
        float mean = 0.0f;
        for (float v : fr)
            mean += v;
        mean /= static_cast<float>(L);
        std::fill(x.begin(), x.end(), 0.0f);
        for (int i = 0; i < L; ++i)
            x[static_cast<std::size_t>(i)] = fr[static_cast<std::size_t>(i)] - mean;
        kiss_fftr(fwd, x.data(), spec.data());
        for (auto& c : spec) {
            c.r = c.r * c.r + c.i * c.i;
            c.i = 0.0f;
        }
        kiss_fftri(inv, spec.data(), r.data());
        // kiss_fftri does not scale its result, hence the division by n2. The floor under r0 keeps
        // a silent frame from dividing by zero; its strength is then 0, so it counts as unvoiced.
        const float scale = 1.0f / static_cast<float>(n2);
        const float r0 = std::max(r[0] * scale, 1e-9f);
        int best = lo;
        float strength = -1e30f;
        for (int tau = lo; tau < hi; ++tau) {
            const float rho = r[static_cast<std::size_t>(tau)] * scale / r0;
            if (rho > strength) {
                strength = rho;
                best = tau;
            }
        }
        // The peak must reach more than 0.45 of the energy at lag 0. A best lag of 100 at 16000
        // means 160 Hz, stored as log2, about 7.32.
        if (strength > 0.45f) {
            ++voiced;
            voiced_f0.push_back(std::log2(static_cast<double>(sr) / best));
        }
    }
    const double share = static_cast<double>(voiced) / static_cast<double>(frames.size());
    if (voiced < 3)
        return {0.0, share};
    return {median(std::move(voiced_f0)), share};
}

std::optional<std::vector<double>> features(const Block& audio, double start, double end, int sr)
{
    if (!std::isfinite(start) || !std::isfinite(end) || audio.empty())
        return std::nullopt;
    const double last = static_cast<double>(audio.size());
    // Clamped while still double, because converting an out-of-range value to an integer is
    // undefined. A negative start becomes 0 and an end past the audio becomes its length.
    const auto i0 = static_cast<long long>(std::clamp(std::trunc(start * sr), 0.0, last));
    const auto i1 = static_cast<long long>(std::clamp(std::trunc(end * sr), 0.0, last));
    const long long len = i1 > i0 ? i1 - i0 : 0;
    if (len < static_cast<long long>(0.3 * sr))
        return std::nullopt;
    // Counts only frames that fit whole: 4800 samples give 1 + 4400 / 160 = 28.
    const long long n = len >= WIN ? 1 + (len - WIN) / HOP : 0;
    if (n < 5)
        return std::nullopt;
    std::vector<long long> chosen;
    if (n <= MAX_FRAMES) {
        for (long long j = 0; j < n; ++j)
            chosen.push_back(j);
    } else {
        // Longer stretches are sampled evenly, which bounds the work. For n = 3000 the step is
        // 2999 / 1499, about 2.0007; the last index is set by hand because truncation could miss
        // it.
        const double s = static_cast<double>(n - 1) / (MAX_FRAMES - 1);
        for (int i = 0; i < MAX_FRAMES; ++i)
            chosen.push_back(static_cast<long long>(std::trunc(i * s)));
        chosen.back() = n - 1;
    }
    const MelFilters& mel = _mel_filters(sr);
    const auto& win = hamming();
    kiss_fftr_cfg fft = plan(N_FFT, false);
    std::vector<float> buf(N_FFT, 0.0f);
    std::vector<kiss_fft_cpx> spec(N_FFT / 2 + 1);
    std::vector<float> power(N_FFT / 2 + 1);
    const std::size_t N = chosen.size();
    std::vector<std::vector<float>> logmel(N, std::vector<float>(N_MELS));
    std::vector<float> energy(N);
    const float* x = audio.data() + i0;
    for (std::size_t j = 0; j < N; ++j) {
        const float* fr = x + chosen[j] * HOP;
        std::fill(buf.begin(), buf.end(), 0.0f);
        for (int i = 0; i < WIN; ++i)
            buf[static_cast<std::size_t>(i)] = fr[i] * win[static_cast<std::size_t>(i)];
        kiss_fftr(fft, buf.data(), spec.data());
        for (std::size_t k = 0; k < spec.size(); ++k)
            power[k] = spec[k].r * spec[k].r + spec[k].i * spec[k].i;
        float e = 0.0f;
        for (int m = 0; m < N_MELS; ++m) {
            float band = 0.0f;
            for (int k = mel.edges[static_cast<std::size_t>(m)]; k < mel.edges[static_cast<std::size_t>(m) + 2] && k < mel.cols; ++k)
                band += power[static_cast<std::size_t>(k)] * mel.at(m, k);
            // The small term keeps an empty band from giving log(0). The mean of a frame's band
            // logs serves as its level.
            const float l = std::log(band + 1e-8f);
            logmel[j][static_cast<std::size_t>(m)] = l;
            e += l;
        }
        energy[j] = e / static_cast<float>(N_MELS);
    }
    std::vector<float> sorted = energy;
    std::sort(sorted.begin(), sorted.end());
    // The 30th percentile of the levels, interpolated between neighbours. With 28 frames p is 8.1,
    // so theta lies a tenth of the way from sorted[8] to sorted[9], and up to 19 frames are
    // louder.
    const double p = 0.3 * static_cast<double>(N - 1);
    const auto pf = static_cast<std::size_t>(std::floor(p));
    const double theta = sorted[pf] + (p - static_cast<double>(pf)) * (pf + 1 < N ? sorted[pf + 1] - sorted[pf] : 0.0f);
    std::vector<std::size_t> loud;
    for (std::size_t j = 0; j < N; ++j)
        if (static_cast<double>(energy[j]) > theta)
            loud.push_back(j);
    // Equal levels leave no frame strictly above theta; all frames are used then.
    if (loud.size() < 3) {
        loud.clear();
        for (std::size_t j = 0; j < N; ++j)
            loud.push_back(j);
    }
    std::vector<double> out(2 * N_MELS + 2);
    const auto count = static_cast<float>(loud.size());
    // A change of gain adds nearly the same amount to each band's log and to the frame's level, so
    // the difference cancels it. Means go to places 0 to 23, deviations to 24 to 47.
    for (int m = 0; m < N_MELS; ++m) {
        float sum = 0.0f;
        for (std::size_t j : loud)
            sum += logmel[j][static_cast<std::size_t>(m)] - energy[j];
        const float mean = sum / count;
        float var = 0.0f;
        for (std::size_t j : loud) {
            const float d = logmel[j][static_cast<std::size_t>(m)] - energy[j] - mean;
            var += d * d;
        }
        out[static_cast<std::size_t>(m)] = mean;
        out[static_cast<std::size_t>(N_MELS + m)] = std::sqrt(var / count);
    }
    std::vector<std::vector<float>> frames;
    frames.reserve(loud.size());
    for (std::size_t j : loud) {
        // Pitch is taken from the original samples, without the Hamming window.
        const float* fr = x + chosen[j] * HOP;
        frames.emplace_back(fr, fr + WIN);
    }
    const auto [f0, share] = _pitch(frames, sr);
    out[2 * N_MELS] = f0;
    out[2 * N_MELS + 1] = share;
    for (double& v : out)
        v = util::round_half_even(v, 4);
    return out;
}

} // namespace verdolina::transcribe
