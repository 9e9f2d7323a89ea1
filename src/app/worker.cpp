#include "app/worker.h"

#include "app/program.h"
#include "pages/prepare.h"

#include <algorithm>
#include <cstdio>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace verdolina::app {

bool is_page_worker(const std::vector<std::string>& args)
{
    return std::find(args.begin(), args.end(), PAGE_WORKER_SWITCH) != args.end();
}

int run_page_worker(const std::vector<std::string>&)
{
#ifdef _WIN32
    // Frames are bytes; text mode would rewrite line feeds.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    return pages::run_worker(stdin, stdout);
}

} // namespace verdolina::app
