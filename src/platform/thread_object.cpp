/*
 * Keeps a list of objects and their destroy functions for each thread, in a fiber-local slot on
 * Windows and under a pthread key elsewhere. at_thread_exit appends to the list, made on the
 * thread's first registration; the system's exit callback walks it and frees it.
 */
#include "platform/thread_object.h"

#include <utility>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#endif

namespace verdolina::platform {

namespace {

using Exits = std::vector<std::pair<void*, void (*)(void*)>>;

void run_exits(void* list)
{
    auto* exits = static_cast<Exits*>(list);
    // Backwards, so an object can still use those registered before it.
    for (auto it = exits->rbegin(); it != exits->rend(); ++it)
        it->second(it->first);
    delete exits;
}

#ifdef _WIN32
void WINAPI on_fiber_end(void* list)
{
    if (list)
        run_exits(list);
}

DWORD exit_slot()
{
    static const DWORD slot = FlsAlloc(&on_fiber_end);
    return slot;
}

void* kept_exits() { return FlsGetValue(exit_slot()); }
void keep_exits(void* list) { FlsSetValue(exit_slot(), list); }
#else
pthread_key_t exit_key()
{
    // One key serves the whole process; the static is initialised once even when threads race
    // here.
    static const pthread_key_t key = [] {
        pthread_key_t k {};
        pthread_key_create(&k, &run_exits);
        return k;
    }();
    return key;
}

void* kept_exits() { return pthread_getspecific(exit_key()); }
void keep_exits(void* list) { pthread_setspecific(exit_key(), list); }
#endif

Exits& this_thread_exits()
{
    auto* exits = static_cast<Exits*>(kept_exits());
    if (!exits) {
        exits = new Exits;
        keep_exits(exits);
    }
    return *exits;
}

} // namespace

void at_thread_exit(void* object, void (*destroy)(void*))
{
    this_thread_exits().emplace_back(object, destroy);
}

} // namespace verdolina::platform
