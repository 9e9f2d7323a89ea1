#pragma once
// Where an exception was raised. By the time a handler's exception reaches
// the catch at the event dispatch the stack has unwound, so the return
// addresses are taken when the exception is thrown: every throw records them
// beside the thrown object in a small per-thread ring, and the catch looks
// its object up there.
#include <QString>
#include <exception>
#include <string>
#include <vector>

namespace verdolina::ui {

struct Frame {
    QString file; // the source file's name without folders; empty when unknown
    int line = 0; // 0 when unknown
    QString function;
};

// The frames recorded when `e` was thrown on this thread, outermost first,
// ending with the function that threw; empty when nothing is known (an
// exception from another thread, or one pushed out of the ring by later
// throws).
std::vector<Frame> throw_frames(const std::exception_ptr& e);

// A frame's function as the log names it: the demangled symbol without
// return type, template arguments, parameters and clone suffixes.
QString short_function_name(const std::string& symbol);

} // namespace verdolina::ui
