// Figures of updating, each in one run:
// - a 500 MiB installer from the test mirror on 127.0.0.1: download_update
//   (counted, hashed, written and checked against its digest) against
//   `curl -o` followed by `sha256sum` over the same bytes;
// - cleanup_updates over a folder of 1 000 files (half of them artefacts),
//   against its budget of 100 ms.
#include "bench_support.h"
#include "platform/atomic_file.h"
#include "platform/crypto.h"
#include "support/temp_dir.h"
#include "support/test_mirror.h"
#include "update/download.h"
#include "update/files.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using namespace verdolina;
using namespace verdolina::update;

namespace {

using verdolina::bench::run;
using verdolina::bench::seconds_of;

// 500 MiB is 524,288,000 bytes, while the rates below divide by 1e6 and so count decimal
// megabytes.
constexpr std::uint64_t kBytes = 500ull << 20;
constexpr std::uint64_t kSeed = 11;

// Regenerates the mirror's bytes block by block, so the 500 MiB never sit in memory at once.
// Blocks are hashed whole, so kBytes must stay a multiple of DOWNLOAD_CHUNK, and the seed must be
// the one given to put_generated, or the digest will not match the download.
std::string digest_of_generated()
{
    platform::Sha256 h;
    for (std::uint64_t at = 0; at < kBytes; at += DOWNLOAD_CHUNK) {
        const std::string block = verdolina::testing::TestMirror::generated_bytes(kSeed, at, DOWNLOAD_CHUNK);
        h.update(block.data(), block.size());
    }
    return h.hex();
}

void BM_DownloadAgainstCurlAndSha256sum(benchmark::State& state)
{
    const verdolina::testing::TempDir dir;
    verdolina::testing::TestMirror mirror;
    mirror.put_generated("/Setup.exe", kBytes, kSeed);
    // The expected digest is computed here, before the loop, so its cost stays out of both
    // timings.
    const UpdateInfo info { QStringLiteral("9.0"), QString::fromStdString(mirror.url("/Setup.exe")),
        QString::fromStdString(digest_of_generated()), QString(), QString() };
    const fs::path tool_file = dir / "tool.exe";
    const std::string tool = "curl -s -o '" + tool_file.string() + "' '" + mirror.url("/Setup.exe") + "' && sha256sum '"
        + tool_file.string() + "' > /dev/null";
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        const double t = seconds_of([&] { download_update(info, dir / "updates", {}); });
        fs::remove_all(dir / "updates");
        state.SetIterationTime(t);
        ours += t;
        // Timed apart and kept out of SetIterationTime: the benchmark's own time is that of
        // download_update alone.
        theirs += seconds_of([&] { run(tool); });
        fs::remove(tool_file);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["MB_per_s"] = kBytes / (ours / n) / 1e6;
    state.counters["tool_MB_per_s"] = kBytes / (theirs / n) / 1e6;
    // Totals over the same iterations, so their count cancels out. With 3 s for the tools and 2 s
    // for ours the ratio is 1.5; above 1 means download_update was faster.
    state.counters["speed_vs_tool"] = theirs / ours;
}
BENCHMARK(BM_DownloadAgainstCurlAndSha256sum)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_CleanupThousandFiles(benchmark::State& state)
{
    const verdolina::testing::TempDir dir;
    const fs::path updates = dir / "updates";
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::create_directories(updates);
        // Odd numbers become .part files and even ones notes, 500 of each, which is the count that
        // cleanup_updates must return below.
        for (int i = 0; i < 1000; ++i)
            platform::replace_file(
                updates / (i % 2 ? "Setup-" + std::to_string(i) + ".part" : "notes-" + std::to_string(i)), "x");
        state.ResumeTiming();
        const double t = seconds_of([&] {
            if (cleanup_updates(updates) != 500)
                state.SkipWithError("not every artefact was removed");
        });
        state.SetIterationTime(t);
        total += t;
        fs::remove_all(updates);
    }
    state.counters["ms"] = total / static_cast<double>(state.iterations()) * 1000;
    // Reported beside the mean for comparison only; going over the budget does not fail the run.
    state.counters["budget_ms"] = 100;
}
BENCHMARK(BM_CleanupThousandFiles)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
