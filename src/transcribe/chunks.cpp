/*
 * Cuts a pulled stream of sample blocks into long fragments that end at quiet spots, and writes
 * samples out as WAV. Fragments::next() gathers blocks until the target length is reached, asks
 * quiet_point() where to cut, hands out the front and keeps the rest for the following call. The
 * offset moves on by exactly the samples handed out, so fragments join without gap or overlap.
 */
#include "transcribe/chunks.h"

#include "util/path.h"

#include <algorithm>
#include <fstream>
#include <system_error>

namespace verdolina::transcribe {

namespace fs = std::filesystem;

// The target is at least one sample, so each cut takes something off the buffer and next() can't
// loop on empty fragments.
Fragments::Fragments(Blocks blocks, double offset, double chunk_s, double search_s)
    : blocks_(std::move(blocks))
    , offset_(offset)
    , target_(static_cast<std::size_t>(std::max(1.0, chunk_s * SR)))
    , search_(static_cast<std::size_t>(std::max(0.0, search_s * SR)))
{
}

namespace {

// Moves a lone part out instead of copying it, so the caller must clear or refill `parts`
// afterwards.
Block join(std::vector<Block>& parts)
{
    if (parts.size() == 1)
        return std::move(parts.front());
    std::size_t n = 0;
    for (const auto& p : parts)
        n += p.size();
    Block out;
    out.reserve(n);
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

} // namespace

std::optional<Fragment> Fragments::next()
{
    for (;;) {
        // Tested before pulling: what is left of a large block may already hold another full
        // fragment.
        if (have_ >= target_) {
            Block buf = join(parts_);
            const std::size_t cut = quiet_point(buf, target_, search_);
            Fragment f {offset_, Block(buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(cut))};
            offset_ += static_cast<double>(cut) / SR;
            parts_.clear();
            parts_.emplace_back(buf.begin() + static_cast<std::ptrdiff_t>(cut), buf.end());
            have_ = parts_.back().size();
            return f;
        }
        if (ended_)
            return std::nullopt;
        auto b = blocks_->next();
        if (!b) {
            // Remembered so that later calls return none without asking the source again past its
            // end.
            ended_ = true;
            // A tail of 0.2 s or less holds no speech worth a call.
            if (have_ > static_cast<std::size_t>(0.2 * SR)) {
                Fragment f {offset_, join(parts_)};
                parts_.clear();
                have_ = 0;
                return f;
            }
            return std::nullopt;
        }
        have_ += b->size();
        parts_.push_back(std::move(*b));
    }
}

Fragments chunks(Blocks blocks, double offset, double chunk_s, double search_s)
{
    return Fragments(std::move(blocks), offset, chunk_s, search_s);
}

// Returns the middle of the quietest window in the last `search` samples before `target`. With
// 9600000 and 320000 it compares 200 windows of 1600 samples from 9280000 on; if window 50 wins,
// the cut is 9280000 + 80000 + 800 = 9360800, or 585.05 s.
std::size_t quiet_point(const Block& buf, std::size_t target, std::size_t search)
{
    const std::size_t win = std::max<std::size_t>(1, static_cast<std::size_t>(WINDOW_S * SR));
    const std::size_t lo = std::max(win, target > search ? target - search : 0);
    const std::size_t hi = std::min(buf.size(), target);
    // Too little room for one window: cut at the mark itself. Testing hi < lo first keeps the
    // unsigned difference from wrapping.
    if (hi < lo || hi - lo < win)
        return hi;
    const std::size_t n = (hi - lo) / win;
    if (n == 0)
        return hi;
    std::size_t best = 0;
    double best_e = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        double sum = 0.0;
        for (std::size_t k = lo + i * win, e = k + win; k < e; ++k)
            sum += static_cast<double>(buf[k]) * buf[k];
        const double energy = sum / static_cast<double>(win);
        // The strict comparison keeps the earliest of equally quiet windows.
        if (i == 0 || energy < best_e) {
            best = i;
            best_e = energy;
        }
    }
    return lo + best * win + win / 2;
}

fs::path write_wav(const fs::path& path, const std::vector<float>& samples, int rate)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f)
        throw std::system_error(errno, std::generic_category(), "open " + util::path_to_utf8(path));
    const auto put32 = [&](std::uint32_t v) {
        const char b[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
        f.write(b, 4);
    };
    const auto put16 = [&](std::uint16_t v) {
        const char b[2] = {char(v), char(v >> 8)};
        f.write(b, 2);
    };
    const auto data = static_cast<std::uint32_t>(samples.size() * 2);
    f.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 36 bytes of remaining header plus the data,
    // so 32036 for 16000 samples.
    put32(36 + data);
    f.write("WAVEfmt ", 8);
    put32(16);
    put16(1);
    put16(1);
    put32(static_cast<std::uint32_t>(rate));
    put32(static_cast<std::uint32_t>(rate) * 2);
    put16(2);
    put16(16);
    f.write("data", 4);
    put32(data);
    std::vector<char> out(samples.size() * 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // Clamped first, since converting a float beyond the int16 range is undefined. The cast
        // drops the fraction: 0.5 becomes 16383.
        const float v = std::clamp(samples[i], -1.0f, 1.0f);
        const auto s = static_cast<std::int16_t>(v * 32767.0f);
        out[2 * i] = static_cast<char>(s & 0xff);
        out[2 * i + 1] = static_cast<char>((s >> 8) & 0xff);
    }
    f.write(out.data(), static_cast<std::streamsize>(out.size()));
    // Pushes buffered bytes out so that a late write failure shows in the check below, which also
    // catches any earlier one.
    f.flush();
    if (!f)
        throw std::system_error(errno, std::generic_category(), "write " + util::path_to_utf8(path));
    return path;
}

} // namespace verdolina::transcribe
