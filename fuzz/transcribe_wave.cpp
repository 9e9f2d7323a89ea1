// Any bytes as a WAV recording: samples in [-1, 1] at 16 kHz, or an
// AudioError, never a crash; and no more samples than the data can hold.
#include "transcribe/audio.h"
#include "util/path.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace verdolina::transcribe;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::filesystem::path file
        = std::filesystem::temp_directory_path() / ("verdolina-fuzz-" + std::to_string(getpid()) + ".wav");
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    std::size_t total = 0;
    try {
        auto blocks = iter_pcm(file);
        while (auto b = blocks->next()) {
            if (b->empty())
                std::abort();
            for (float v : *b)
                if (!(v >= -1.0f && v <= 1.0f))
                    std::abort();
            total += b->size();
            // 1 kHz is the lowest rate read: at most 16 samples per byte.
            if (total > 16 * size + 16)
                std::abort();
        }
        (void)probe_duration(file);
    } catch (const AudioError&) {
    }
    return 0;
}
