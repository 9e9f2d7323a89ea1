#pragma once
// Fragments of about ten minutes cut at the quietest tenth of a second in
// the last twenty seconds before the mark, pulled one at a time; and 16-bit
// mono WAV writing.
#include "transcribe/audio.h"

#include <filesystem>
#include <optional>
#include <utility>

namespace verdolina::transcribe {

inline constexpr double CHUNK_S = 600.0;
inline constexpr double SEARCH_S = 20.0;
inline constexpr double WINDOW_S = 0.1;

struct Fragment {
    double offset = 0.0; // seconds from the recording's first sample
    Block samples;
};

class Fragments {
public:
    Fragments(Blocks blocks, double offset = 0.0, double chunk_s = CHUNK_S, double search_s = SEARCH_S);
    // The next fragment, or none at the end; errors of the blocks pass on.
    std::optional<Fragment> next();

private:
    Blocks blocks_;
    double offset_;
    std::size_t target_;
    std::size_t search_;
    std::vector<Block> parts_;
    std::size_t have_ = 0;
    bool ended_ = false;
};

Fragments chunks(Blocks blocks, double offset = 0.0, double chunk_s = CHUNK_S, double search_s = SEARCH_S);
std::size_t quiet_point(const Block& buf, std::size_t target, std::size_t search);

// Writes 16-bit mono PCM at `path`, replacing a file there; the parent
// folder must exist. Returns the path.
std::filesystem::path write_wav(const std::filesystem::path& path, const std::vector<float>& samples, int rate = SR);

} // namespace verdolina::transcribe
