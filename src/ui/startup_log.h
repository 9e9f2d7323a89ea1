#pragma once
// The start's phase log: off unless the environment sets
// VERDOLINA_STARTUP_LOG, then one line per phase of the start on standard
// error, with the milliseconds since the first mark (the program's entry).
// It tells where a slow start spends its time; it writes nothing personal.
namespace verdolina::ui {

void startup_mark(const char* phase);

} // namespace verdolina::ui
