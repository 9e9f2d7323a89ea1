#pragma once
// The hidden build self-test ("--self-test"): runs without a window and
// without touching the user's data, writes a JSON report ("--self-test-out"
// and a file name, else standard output) and returns 0 only when every check
// passed. This build has no checks yet, so its report says so and it fails.
#include <string>
#include <vector>

namespace verdolina::app {

int run_self_test(const std::vector<std::string>& args);

} // namespace verdolina::app
