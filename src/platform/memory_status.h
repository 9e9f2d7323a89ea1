#pragma once
// The computer's physical memory, for the warning before local speech
// recognition: GlobalMemoryStatusEx on Windows, the page count elsewhere.
#include <cstdint>
#include <optional>

namespace verdolina::platform {

// Total physical memory in bytes; none when the system does not say.
std::optional<std::uint64_t> total_physical_memory() noexcept;

} // namespace verdolina::platform
