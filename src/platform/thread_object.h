#pragma once
// One object of a type for each thread that uses it, destroyed when that
// thread ends.
//
// On Windows the tool chain keeps thread_local variables in storage of its
// own that is freed at thread exit before the destructors of the objects in
// it have run, so such a destructor reads freed memory and frees it again (a
// crash or a corrupted heap when a worker thread ends). There each thread's
// object lives on the heap and is destroyed by a thread-exit callback of the
// system's; the thread_local keeps only a plain pointer to it.
#include <memory>

namespace verdolina::platform {

// Runs `destroy(object)` once when the calling thread ends; callbacks of one
// thread run in the reverse order of their registration.
void at_thread_exit(void* object, void (*destroy)(void*));

// The calling thread's object of type T, made on first use. Each use gives
// its own type (a struct of its own), since one type means one object per
// thread.
template <class T>
T& thread_object()
{
#ifdef _WIN32
    thread_local T* mine = nullptr;
    if (!mine) {
        auto made = std::make_unique<T>();
        at_thread_exit(made.get(), [](void* p) { delete static_cast<T*>(p); });
        mine = made.release();
    }
    return *mine;
#else
    thread_local T mine;
    return mine;
#endif
}

} // namespace verdolina::platform
