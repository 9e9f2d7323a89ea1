#pragma once
// Whether the Windows program runs under Wine, which answers the Windows
// interface on another system and differs from Windows where Windows'
// own fonts and font engine are concerned.

namespace verdolina::platform {

// True under Wine; false on Windows and on Linux.
bool running_under_wine() noexcept;

} // namespace verdolina::platform
