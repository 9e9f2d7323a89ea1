#pragma once
// How the detection fuzz target reads its bytes, shared with the benchmark
// that replays the slowest inputs of its corpus.
#include <QString>
#include <cstddef>
#include <cstdint>

namespace verdolina::anon::fuzzing {

// Byte 0 chooses: bit 0 reads the rest as raw UTF-16 units (unpaired
// surrogates included), else as UTF-8; bit 1 asks for case numbers.
inline QString decode_input(const uint8_t* data, size_t size, bool& hide_case_numbers)
{
    hide_case_numbers = false;
    if (size == 0)
        return {};
    hide_case_numbers = data[0] & 2;
    const char* rest = reinterpret_cast<const char*>(data + 1);
    const auto n = static_cast<qsizetype>(size - 1);
    if (data[0] & 1)
        return QString(reinterpret_cast<const QChar*>(rest), n / 2);
    return QString::fromUtf8(rest, n);
}

} // namespace verdolina::anon::fuzzing
