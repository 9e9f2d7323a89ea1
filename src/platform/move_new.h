#pragma once
// A file moved onto a name that must still be free: the move fails rather
// than replace what another writer put there in the meantime, so taking a
// free name and filling it is one step.
#include <filesystem>

namespace verdolina::platform {

// Moves `from` to `to` within one file system. False, with `from` left in
// place, when `to` exists; std::filesystem::filesystem_error on any other
// failure.
bool move_no_replace(const std::filesystem::path& from, const std::filesystem::path& to);

} // namespace verdolina::platform
