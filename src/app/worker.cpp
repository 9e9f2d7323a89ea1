/*
 * Finds the worker switch at any position among the arguments and runs the page worker over this
 * process's standard input and output.
 */
#include "app/worker.h"

#include "app/program.h"
#include "pages/prepare.h"

#include <algorithm>
#include <cstdio>

namespace verdolina::app {

bool is_page_worker(const std::vector<std::string>& args)
{
    return std::find(args.begin(), args.end(), PAGE_WORKER_SWITCH) != args.end();
}

int run_page_worker(const std::vector<std::string>&)
{
    return pages::run_worker(stdin, stdout);
}

} // namespace verdolina::app
