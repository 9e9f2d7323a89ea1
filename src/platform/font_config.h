#pragma once
// The system's font configuration, read once per process. On Linux that is
// fontconfig parsing its configuration files and font caches, the largest
// part of the first text a window draws; started on a thread of its own at
// the program's entry, it is done by the time the window needs it. Windows
// reads its fonts on demand: nothing to do there.

namespace verdolina::platform {

// Reads the configuration if no one has yet; safe from any thread, and
// alongside the toolkit's own first reading of it.
void load_font_configuration() noexcept;

} // namespace verdolina::platform
