#include "ui/throw_trace.h"

#include <cstring>
#include <string>

namespace verdolina::ui {

// A demangled name without template arguments and without its parameter
// list: "ns::Flow::on_settled" for
// "ns::Flow::on_settled(ns::Task const&) const", so a log line names six
// places, not six signatures.
QString short_function_name(const std::string& symbol)
{
    // The parts of a function that an optimised build splits off or
    // specialises ("f(int) [clone .constprop.0] [clone .cold]") are named
    // by the function itself.
    const std::string demangled = symbol.substr(0, symbol.find(" [clone "));
    std::string out;
    int depth = 0;
    for (std::size_t i = 0; i < demangled.size(); ++i) {
        const char c = demangled[i];
        // "operator<", "operator<<" and "operator->" are names, not brackets.
        if (c == '<' && !(i >= 8 && demangled.compare(i - 8, 8, "operator") == 0)
            && !(i >= 9 && demangled.compare(i - 9, 9, "operator<") == 0))
            ++depth;
        else if (c == '>' && depth > 0 && !(i >= 1 && demangled[i - 1] == '-'))
            --depth;
        else if (depth == 0)
            out += c;
    }
    for (const char* q : { " const", " volatile", " &&", " &" })
        if (out.size() > std::strlen(q) && out.compare(out.size() - std::strlen(q), std::strlen(q), q) == 0)
            out.resize(out.size() - std::strlen(q));
    // A leading return type, which the names of template functions carry.
    int parens = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (out[i] == '(' || out[i] == '{')
            ++parens;
        else if (out[i] == ')' || out[i] == '}')
            --parens;
        else if (out[i] == ' ' && parens == 0 && out.compare(0, 9, "operator ") != 0) {
            out.erase(0, i + 1);
            break;
        }
    }
    if (!out.empty() && out.back() == ')') {
        int level = 0;
        for (std::size_t i = out.size(); i-- > 0;) {
            if (out[i] == ')')
                ++level;
            else if (out[i] == '(' && --level == 0) {
                out.resize(i);
                break;
            }
        }
    }
    return QString::fromStdString(out);
}

} // namespace verdolina::ui

// Recording at the throw needs the Itanium C++ runtime of libstdc++ and the
// dynamic linker's next-symbol lookup; elsewhere no frames are known and the
// hook logs the place as "?".
#if defined(__GLIBCXX__) && defined(__linux__)

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <dlfcn.h>
#include <execinfo.h>

#define BOOST_STACKTRACE_LINK
#include <boost/stacktrace/frame.hpp>

namespace {

constexpr int kDepth = 48;
constexpr int kRing = 4;

struct Record {
    const void* object = nullptr;
    int count = 0;
    void* frames[kDepth];
};

// Fixed-size, so recording allocates nothing: a throw of std::bad_alloc
// must not need memory.
struct Ring {
    Record records[kRing];
    int next = 0;
};

thread_local Ring ring;

// The type argument is declared as void*, the form of the compiler's own
// implicit declaration; <cxxabi.h>'s std::type_info* form conflicts with it
// in a unit that also sees <variant>.
using ThrowFn = void (*)(void*, void*, void (*)(void*));

ThrowFn real_throw()
{
    static ThrowFn fn = reinterpret_cast<ThrowFn>(dlsym(RTLD_NEXT, "__cxa_throw"));
    return fn;
}

} // namespace

extern "C" [[noreturn]] void __cxa_throw(void* object, void* type, void (*destroy)(void*))
{
    Record& r = ring.records[ring.next];
    ring.next = (ring.next + 1) % kRing;
    r.object = object;
    void* raw[kDepth + 4];
    const int n = backtrace(raw, kDepth + 4);
    // Frames up to and including this function are the recorder's own; the
    // first to keep is the throw site, which this call returns to.
    void* site = __builtin_return_address(0);
    int first = 0;
    while (first < n && raw[first] != site)
        ++first;
    if (first == n)
        first = n < 1 ? 0 : 1;
    r.count = std::min(n - first, kDepth);
    std::memcpy(r.frames, raw + first, sizeof(void*) * static_cast<std::size_t>(r.count));
    real_throw()(object, type, destroy);
    __builtin_unreachable();
}

namespace verdolina::ui {

namespace {

// The address of the thrown object inside an exception_ptr: libstdc++ keeps
// exactly that pointer as its only member.
const void* object_of(const std::exception_ptr& e)
{
    static_assert(sizeof(std::exception_ptr) == sizeof(void*));
    const void* p = nullptr;
    std::memcpy(&p, &e, sizeof p);
    return p;
}

QString base_name(const std::string& path)
{
    const auto slash = path.find_last_of("/\\");
    return QString::fromStdString(slash == std::string::npos ? path : path.substr(slash + 1));
}

} // namespace

std::vector<Frame> throw_frames(const std::exception_ptr& e)
{
    std::vector<Frame> out;
    if (!e)
        return out;
    const void* object = object_of(e);
    // Newest first: an object freed after its catch leaves its record
    // behind, and the next exception may be given the same address.
    for (int k = 1; k <= kRing; ++k) {
        const Record& r = ring.records[(ring.next - k + kRing) % kRing];
        if (r.object != object || r.count == 0)
            continue;
        for (int i = r.count - 1; i >= 0; --i) {
            // A return address points past its call; one byte back lands in
            // the call itself, so the line is the caller's.
            auto pc = reinterpret_cast<boost::stacktrace::frame::native_frame_ptr_t>(
                reinterpret_cast<std::uintptr_t>(r.frames[i]) - 1);
            boost::stacktrace::frame f(pc);
            out.push_back(
                { base_name(f.source_file()), static_cast<int>(f.source_line()), short_function_name(f.name()) });
        }
        break;
    }
    return out;
}

} // namespace verdolina::ui

#else

namespace verdolina::ui {

std::vector<Frame> throw_frames(const std::exception_ptr&)
{
    return {};
}

} // namespace verdolina::ui

#endif
