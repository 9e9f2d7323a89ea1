/*
 * Turns SIGTERM and SIGINT into bytes on a pipe: the handler writes, the event loop watches the
 * read end and drains it. The pair g_pipe is the shared state, with -1 meaning that nothing is
 * watched. On Windows the functions do nothing and watching reports -1.
 */
#include "platform/signals.h"

#ifndef _WIN32
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace verdolina::platform {

#ifdef _WIN32

int watch_termination_signals()
{
    return -1;
}

void drain_termination_signals(int) noexcept { }

void stop_watching_termination_signals() noexcept { }

#else

namespace {

int g_pipe[2] = { -1, -1 };

extern "C" void on_termination(int)
{
    // write() may change errno, which the interrupted code may be about to read.
    const int saved = errno;
    const char byte = 1;
    // Nothing else is safe in a handler; a full pipe already holds a request.
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

void set_handlers(void (*handler)(int)) noexcept
{
    struct sigaction sa { };
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);
}

} // namespace

int watch_termination_signals()
{
    if (g_pipe[0] >= 0)
        return g_pipe[0];
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_pipe[0] = g_pipe[1] = -1;
        return -1;
    }
    set_handlers(on_termination);
    return g_pipe[0];
}

void drain_termination_signals(int fd) noexcept
{
    char buf[64];
    // The pipe is non-blocking, so read() returns -1 once it is empty and the loop ends.
    while (::read(fd, buf, sizeof buf) > 0) { }
}

void stop_watching_termination_signals() noexcept
{
    if (g_pipe[0] < 0)
        return;
    // Handlers go before the pipe, so a later signal finds none that would write to a closed
    // descriptor.
    set_handlers(SIG_DFL);
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

#endif

} // namespace verdolina::platform
