// Figures of the folder scan and the archive unpacker, each against the
// system's own tools over the same files in the same run:
// - a tree of 5 000 files, 2 GB in all: the scan (walk + SHA-256 of every
//   file) against `find | xargs openssl dgst -sha256`, and the digests alone,
//   each with a warm page cache (argument 0: the files were just read) and a
//   cold one (argument 1: every file's cached pages are dropped before each
//   run, with posix_fadvise, so both sides read from the disk);
// - an archive of 100 MB of text-like data: extract_zip against `unzip -q`.
// Ours and the tool take turns going first; the figures are the medians of
// the runs. The data are generated under /tmp on first use and removed at exit.
#include "bench_support.h"
#include "config/settings.h"
#include "scanner/archive.h"
#include "scanner/fs.h"
#include "scanner/scanner.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>
#include <zip.h>

namespace fs = std::filesystem;
using namespace verdolina::scanner;

namespace {

using verdolina::bench::seconds_of;
using verdolina::bench::run;

constexpr int kFiles = 5000;
constexpr std::uint64_t kTreeBytes = 2'000'000'000;
constexpr int kZipMembers = 50;
constexpr std::size_t kZipMemberBytes = 2'000'000;

struct Data {
    fs::path base = fs::temp_directory_path() / ("verdolina-bench-scan-" + std::to_string(getpid()));
    fs::path tree = base / "case";
    fs::path zip = base / "archive.zip";
    std::uint64_t tree_bytes = 0;
    std::uint64_t zip_bytes = 0;

    Data()
    {
        fs::create_directories(tree);
        // One random megabyte, and every file a different slice of it behind
        // a header of its own, so no two contents are equal.
        std::mt19937_64 rng(42);
        std::string pool(1 << 20, '\0');
        for (auto& c : pool)
            c = static_cast<char>(rng());
        // Sizes vary in pairs that add up to twice the mean, so the tree is
        // exactly kTreeBytes (and no size is ever worked out by subtraction).
        const std::uint64_t mean = kTreeBytes / kFiles;
        std::uint64_t size = 0;
        for (int i = 0; i < kFiles; ++i) {
            const fs::path dir = tree / ("Папка " + std::to_string(i / 100));
            fs::create_directories(dir);
            size = (i % 2 == 0) ? mean / 2 + rng() % mean : 2 * mean - size;
            std::ofstream out(dir / ("Документ " + std::to_string(i) + ".pdf"), std::ios::binary);
            out << "file " << i << '\n';
            std::uint64_t left = size - std::min<std::uint64_t>(size, 16);
            std::size_t off = rng() % pool.size();
            while (left > 0) {
                const std::size_t n = std::min<std::uint64_t>(left, pool.size() - off);
                out.write(pool.data() + off, static_cast<std::streamsize>(n));
                left -= n;
                off = 0;
            }
            out.close();
            tree_bytes += fs::file_size(dir / ("Документ " + std::to_string(i) + ".pdf"));
        }
        make_zip(rng);
        // Written back, so that their cached pages can be dropped.
        ::sync();
    }

    void make_zip(std::mt19937_64& rng)
    {
        static const char* words[] = { "договор", "поставки", "истец", "ответчик", "суд", "решение", "пункт", "статья",
            "2024", "рублей", "акт", "сверки" };
        std::vector<std::string> bodies;
        for (int i = 0; i < kZipMembers; ++i) {
            std::string s;
            while (s.size() < kZipMemberBytes) {
                s += words[rng() % 12];
                s += (rng() % 9 == 0) ? '\n' : ' ';
            }
            bodies.push_back(std::move(s));
        }
        int err = 0;
        zip_t* za = zip_open(zip.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
        for (int i = 0; i < kZipMembers; ++i) {
            zip_source_t* src = zip_source_buffer(za, bodies[i].data(), bodies[i].size(), 0);
            zip_file_add(za, ("Письма/письмо " + std::to_string(i) + ".txt").c_str(), src, ZIP_FL_ENC_UTF_8);
            zip_bytes += bodies[i].size();
        }
        zip_close(za);
    }

    ~Data()
    {
        std::error_code ec;
        fs::remove_all(base, ec);
    }
};

Data& data()
{
    static Data d;
    return d;
}

void report(benchmark::State& state, double ours, double theirs, std::uint64_t files, std::uint64_t bytes)
{
    state.counters["files_per_s"] = files / ours;
    state.counters["MB_per_s"] = bytes / ours / 1e6;
    state.counters["tool_files_per_s"] = files / theirs;
    state.counters["tool_MB_per_s"] = bytes / theirs / 1e6;
    state.counters["speed_vs_tool"] = theirs / ours;
}

// Drops the cached pages of every file of the tree.
void evict(const fs::path& tree)
{
    for (const auto& e : fs::recursive_directory_iterator(tree)) {
        if (!e.is_regular_file())
            continue;
        const int fd = ::open(e.path().c_str(), O_RDONLY);
        if (fd < 0)
            throw std::runtime_error("cannot open " + e.path().string());
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Runs ours and the tool once each per iteration, in turns first, with
// `before` run ahead of each (untimed); reports the medians.
void against_tool(benchmark::State& state, const std::function<void()>& ours, const std::function<void()>& tool,
    std::uint64_t files, std::uint64_t bytes, const std::function<void()>& before)
{
    std::vector<double> t_ours, t_tool;
    const auto timed = [&](bool mine) {
        before();
        (mine ? t_ours : t_tool).push_back(seconds_of(mine ? ours : tool));
    };
    for (auto _ : state) {
        const bool mine_first = t_ours.size() % 2 == 0;
        timed(mine_first);
        timed(!mine_first);
        state.SetIterationTime(t_ours.back());
    }
    report(state, median(t_ours), median(t_tool), files, bytes);
}

// Over the tree with a cold cache (its pages dropped before every run) or a
// warm one (both sides read it once before).
void against_tool_on_tree(benchmark::State& state, const std::function<void()>& ours, const std::function<void()>& tool,
    std::uint64_t files, std::uint64_t bytes)
{
    const bool cold = state.range(0) != 0;
    const fs::path tree = data().tree;
    if (!cold) {
        ours();
        tool();
    }
    against_tool(state, ours, tool, files, bytes, [&] {
        if (cold)
            evict(tree);
    });
    state.SetLabel(cold ? "cold cache" : "warm cache");
}

std::function<void()> digest_tool(const fs::path& tree)
{
    const std::string cmd = "find '" + tree.string() + "' -type f -print0 | xargs -0 openssl dgst -sha256 > /dev/null";
    return [cmd] { run(cmd); };
}

// The whole scan of the tree against find + openssl over the same tree.
void BM_ScanAgainstFindOpenssl(benchmark::State& state)
{
    Data& d = data();
    verdolina::config::Settings settings;
    settings.max_files = kFiles;
    ScanOptions opt;
    opt.tmp_dir = d.base / "tmp";
    const FolderScanner scanner(settings, opt);
    const QString root = from_fs(d.tree);
    std::size_t entries = 0;
    against_tool_on_tree(
        state, [&] { entries = scanner.scan(root).entries.size(); }, digest_tool(d.tree), kFiles, d.tree_bytes);
    if (entries != static_cast<std::size_t>(kFiles))
        state.SkipWithError("the scan missed files");
}
BENCHMARK(BM_ScanAgainstFindOpenssl)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The digests alone, file by file, against openssl over the same files.
void BM_Sha256AgainstOpenssl(benchmark::State& state)
{
    Data& d = data();
    std::vector<QString> files;
    for (const auto& e : fs::recursive_directory_iterator(d.tree))
        if (e.is_regular_file())
            files.push_back(from_fs(e.path()));
    const auto digest_all = [&] {
        for (const auto& f : files)
            benchmark::DoNotOptimize(sha256_file(f));
    };
    against_tool_on_tree(state, digest_all, digest_tool(d.tree), files.size(), d.tree_bytes);
}
BENCHMARK(BM_Sha256AgainstOpenssl)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Unpacking the archive (warm) against unzip -q into a fresh folder each time.
void BM_ExtractZipAgainstUnzip(benchmark::State& state)
{
    Data& d = data();
    const fs::path ours_dest = d.base / "unzip-ours";
    const fs::path tool_dest = d.base / "unzip-tool";
    const ZipLimits limits { std::int64_t(1) << 30, 5000 };
    const std::string cmd = "unzip -q -o '" + d.zip.string() + "' -d '" + tool_dest.string() + "'";
    // Both folders are removed before each run, outside the timed part.
    against_tool(
        state, [&] { extract_zip(from_fs(d.zip), ours_dest, limits); }, [&] { run(cmd); }, kZipMembers, d.zip_bytes,
        [&] {
            fs::remove_all(ours_dest);
            fs::remove_all(tool_dest);
        });
    state.SetLabel("warm cache");
}
BENCHMARK(BM_ExtractZipAgainstUnzip)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
