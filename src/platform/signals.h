#pragma once
// The termination requests of the session (SIGTERM at logout or from kill,
// SIGINT from a terminal) turned into a readable byte on a pipe, so that the
// event loop can end the program through its ordered shutdown instead of the
// process dying with the database's write-ahead log still open.
namespace verdolina::platform {

// Installs the handlers and returns the descriptor to watch for reading;
// -1 where the platform has no such signals (Windows ends a windowed
// program through its window messages instead).
int watch_termination_signals();

// Reads the pending bytes, so the descriptor stops being readable.
void drain_termination_signals(int fd) noexcept;

// Puts the default handlers back and closes the pipe.
void stop_watching_termination_signals() noexcept;

} // namespace verdolina::platform
