#pragma once
// Page preparation starts worker processes from this same executable with
// the switch "--page-worker"; such a process runs only the worker.
#include <string>
#include <vector>

namespace verdolina::app {

bool is_page_worker(const std::vector<std::string>& args);
// The worker's exit status. Page preparation is not part of this build yet:
// the worker reports that and ends with status 1.
int run_page_worker(const std::vector<std::string>& args);

} // namespace verdolina::app
