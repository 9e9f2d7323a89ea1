#pragma once
// posix_spawn's file actions and attributes for a program that runs on its
// own: owned, and set up the same way by every starter of the layer.
#ifndef _WIN32
#include <spawn.h>

namespace verdolina::platform {

struct SpawnActions {
    posix_spawn_file_actions_t a;
    SpawnActions() { posix_spawn_file_actions_init(&a); }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&a); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
};

struct SpawnAttr {
    posix_spawnattr_t a;
    SpawnAttr() { posix_spawnattr_init(&a); }
    ~SpawnAttr() { posix_spawnattr_destroy(&a); }
    SpawnAttr(const SpawnAttr&) = delete;
    SpawnAttr& operator=(const SpawnAttr&) = delete;
};

// std::system_error for a non-zero result of a spawn call.
void spawn_check(int rc, const char* what);
// Standard input and output on /dev/null, errors a copy of output.
void null_standard_streams(SpawnActions& actions);
// A session of its own, no blocked signal, every signal at its default.
void own_session(SpawnAttr& attr);

} // namespace verdolina::platform
#endif
