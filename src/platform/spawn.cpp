/*
 * Prepares file actions and attributes for a posix_spawn child detached from the starter's
 * session, streams and signal state. Each setup call goes through spawn_check, since these
 * functions return the error number instead of setting errno.
 */
#include "platform/spawn.h"

#ifndef _WIN32
#include <csignal>
#include <fcntl.h>
#include <system_error>

namespace verdolina::platform {

void spawn_check(int rc, const char* what)
{
    if (rc != 0)
        throw std::system_error(rc, std::generic_category(), what);
}

void null_standard_streams(SpawnActions& actions)
{
    spawn_check(posix_spawn_file_actions_addopen(&actions.a, 0, "/dev/null", O_RDONLY, 0), "posix_spawn");
    spawn_check(posix_spawn_file_actions_addopen(&actions.a, 1, "/dev/null", O_WRONLY, 0), "posix_spawn");
    // Added last: file actions run in the order of adding, and descriptor 1 must already be
    // /dev/null.
    spawn_check(posix_spawn_file_actions_adddup2(&actions.a, 1, 2), "posix_spawn");
}

void own_session(SpawnAttr& attr)
{
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    spawn_check(posix_spawnattr_setsigmask(&attr.a, &none), "posix_spawn");
    spawn_check(posix_spawnattr_setsigdefault(&attr.a, &all), "posix_spawn");
    spawn_check(posix_spawnattr_setflags(
                    &attr.a, static_cast<short>(POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF)),
        "posix_spawn");
}

} // namespace verdolina::platform
#endif
