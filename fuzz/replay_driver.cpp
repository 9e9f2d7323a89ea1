// Runs a fuzz target without libFuzzer: every file of its corpus folder, then
// a bounded number of random mutations of those files. Built into every
// target in ordinary builds so each one is exercised by the test run.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

// Hands inputs one at a time to the entry point linked in beside this main, first the seeds
// unchanged, then the mutated copies. The targets report a broken rule by aborting, which ends the
// process, so the closing summary and exit code 0 are reached only if no input did that.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv)
{
    std::vector<std::string> seeds;
    long random_runs = 0;
    for (int i = 1; i < argc; ++i) {
        // 14 is the length of the option's prefix: "--random-runs=500" leaves "500" to parse, and
        // text without a number gives 0 runs.
        if (std::strncmp(argv[i], "--random-runs=", 14) == 0) {
            random_runs = std::strtol(argv[i] + 14, nullptr, 10);
            continue;
        }
        std::filesystem::path p(argv[i]);
        std::error_code ec;
        // With the error_code overload a missing path gives false instead of throwing, so it adds
        // no seed.
        if (std::filesystem::is_directory(p, ec)) {
            for (auto& e : std::filesystem::directory_iterator(p))
                if (e.is_regular_file()) {
                    std::ifstream in(e.path(), std::ios::binary);
                    seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
                }
        } else if (std::filesystem::is_regular_file(p, ec)) {
            std::ifstream in(p, std::ios::binary);
            seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    // One empty input keeps the target exercised without a corpus and keeps the modulo by
    // seeds.size() below from dividing by zero.
    if (seeds.empty())
        seeds.emplace_back();
    for (auto& s : seeds)
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(s.data()), s.size());
    // The fixed seed repeats the number sequence, but picks also depend on seed order, which
    // directory_iterator leaves unspecified.
    std::mt19937 rng(12345);
    for (long r = 0; r < random_runs; ++r) {
        std::string s = seeds[rng() % seeds.size()];
        const int edits = 1 + static_cast<int>(rng() % 8);
        for (int k = 0; k < edits; ++k) {
            // An operation whose size guard fails changes nothing; only insertion works on an
            // empty string.
            const unsigned op = rng() % 4;
            if (op == 0 && !s.empty())
                s[rng() % s.size()] = static_cast<char>(rng());
            else if (op == 1)
                s.insert(s.begin() + static_cast<long>(s.empty() ? 0 : rng() % s.size()), static_cast<char>(rng()));
            else if (op == 2 && !s.empty())
                s.erase(s.begin() + static_cast<long>(rng() % s.size()));
            else if (op == 3 && s.size() > 1)
                s.resize(rng() % s.size());
        }
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(s.data()), s.size());
    }
    std::printf("replayed %zu seeds and %ld random inputs\n", seeds.size(), random_runs);
    return 0;
}
