#include "app/worker.h"

#include "app/program.h"

#include <algorithm>
#include <cstdio>

namespace verdolina::app {

bool is_page_worker(const std::vector<std::string>& args)
{
    return std::find(args.begin(), args.end(), PAGE_WORKER_SWITCH) != args.end();
}

int run_page_worker(const std::vector<std::string>&)
{
    std::fputs("page worker: page preparation is not available in this build\n", stderr);
    return 1;
}

} // namespace verdolina::app
