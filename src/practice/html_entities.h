#pragma once
// The table of HTML's named character references (html_entities.cpp).
#include <cstddef>

namespace verdolina::practice::detail {

struct NamedReference {
    const char* name; // without the "&"; ends with ";" except for the legacy forms
    char32_t first;
    char32_t second; // 0 when the reference stands for one code point
};

inline constexpr std::size_t kNamedReferenceCount = 2231;
inline constexpr std::size_t kLongestReferenceName = 32;
extern const NamedReference kNamedReferences[kNamedReferenceCount];

} // namespace verdolina::practice::detail
