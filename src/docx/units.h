#pragma once
// Lengths of WordprocessingML: twips (a twentieth of a point) for distances,
// half-points for font sizes. Centimetres and points pass through English
// Metric Units first (cm x 360000, pt x 12700, fractions dropped), as the
// documents' own tables of values expect: 3 cm is 1701 twips, 1.25 cm 709,
// 10.5 pt a size of 21.
#include <cmath>
#include <cstdint>

namespace verdolina::docx {

struct Twips {
    int value = 0;
    friend bool operator==(Twips, Twips) = default;
};

inline Twips twips_from_emu(std::int64_t emu)
{
    return Twips { static_cast<int>(std::llround(static_cast<double>(emu) / 635.0)) };
}

inline Twips cm(double v)
{
    return twips_from_emu(static_cast<std::int64_t>(v * 360000.0));
}
inline Twips pt(double v)
{
    return twips_from_emu(static_cast<std::int64_t>(v * 12700.0));
}

// A font size in half-points.
inline int half_points(double points)
{
    const auto emu = static_cast<std::int64_t>(points * 12700.0);
    return static_cast<int>(2 * emu / 12700);
}

} // namespace verdolina::docx
