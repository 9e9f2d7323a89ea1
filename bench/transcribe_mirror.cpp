// The test mirror in a process of its own, for the download figure: both
// the downloader and `curl -o` then receive from a server that does not
// share their process.
//
//   transcribe_mirror PATH SIZE SEED
//
// serves the generated file of SEED, SIZE bytes long, at PATH, writes its
// address and a newline to stdout and runs until stdin reaches its end (the
// benchmark closes it, or dies).
#include "support/test_mirror.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s PATH SIZE SEED\n", argv[0]);
        return 2;
    }
    try {
        verdolina::testing::TestMirror mirror;
        mirror.put_generated(argv[1], std::stoull(argv[2]), std::stoull(argv[3]));
        std::printf("%s\n", mirror.base_url().c_str());
        std::fflush(stdout);
        char buf[64];
        for (;;) {
            const ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
            if (n == 0 || (n < 0 && errno != EINTR))
                break;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "transcribe_mirror: %s\n", e.what());
        return 1;
    }
    return 0;
}
