// Figures of the folder scan and the archive unpacker, each against the
// system's own tools over the same files in the same run:
// - a tree of 5 000 files, 2 GB in all: the scan (walk + SHA-256 of every
//   file) against `find | xargs sha256sum`, and the digests alone;
// - an archive of 100 MB of text-like data: extract_zip against `unzip -q`.
// The data are generated under /tmp on first use and removed at exit.
#include "config/settings.h"
#include "scanner/archive.h"
#include "scanner/fs.h"
#include "scanner/scanner.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdint>
#include <cstdlib>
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

constexpr int kFiles = 5000;
constexpr std::uint64_t kTreeBytes = 2'000'000'000;
constexpr int kZipMembers = 50;
constexpr std::size_t kZipMemberBytes = 2'000'000;

double seconds_of(const std::function<void()>& f)
{
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void run(const std::string& cmd)
{
    if (std::system(cmd.c_str()) != 0)
        throw std::runtime_error("command failed: " + cmd);
}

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

// The whole scan of the tree against find + sha256sum over the same tree.
void BM_ScanAgainstFindSha256sum(benchmark::State& state)
{
    Data& d = data();
    verdolina::config::Settings settings;
    settings.max_files = kFiles;
    ScanOptions opt;
    opt.tmp_dir = d.base / "tmp";
    const FolderScanner scanner(settings, opt);
    const QString root = from_fs(d.tree);
    const std::string tool = "find '" + d.tree.string() + "' -type f -print0 | xargs -0 sha256sum > /dev/null";
    double ours = 0, theirs = 0;
    std::size_t entries = 0;
    for (auto _ : state) {
        const double t = seconds_of([&] { entries = scanner.scan(root).entries.size(); });
        state.SetIterationTime(t);
        ours += t;
        theirs += seconds_of([&] { run(tool); });
    }
    if (entries != static_cast<std::size_t>(kFiles))
        state.SkipWithError("the scan missed files");
    const double n = static_cast<double>(state.iterations());
    report(state, ours / n, theirs / n, kFiles, d.tree_bytes);
}
BENCHMARK(BM_ScanAgainstFindSha256sum)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

// The digests alone, file by file, against sha256sum over the same list.
void BM_Sha256AgainstSha256sum(benchmark::State& state)
{
    Data& d = data();
    std::vector<QString> files;
    for (const auto& e : fs::recursive_directory_iterator(d.tree))
        if (e.is_regular_file())
            files.push_back(from_fs(e.path()));
    const std::string tool = "find '" + d.tree.string() + "' -type f -print0 | xargs -0 sha256sum > /dev/null";
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        const double t = seconds_of([&] {
            for (const auto& f : files)
                benchmark::DoNotOptimize(sha256_file(f));
        });
        state.SetIterationTime(t);
        ours += t;
        theirs += seconds_of([&] { run(tool); });
    }
    const double n = static_cast<double>(state.iterations());
    report(state, ours / n, theirs / n, files.size(), d.tree_bytes);
}
BENCHMARK(BM_Sha256AgainstSha256sum)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

// Unpacking the archive against unzip -q into a fresh folder each time.
void BM_ExtractZipAgainstUnzip(benchmark::State& state)
{
    Data& d = data();
    const fs::path ours_dest = d.base / "unzip-ours";
    const fs::path tool_dest = d.base / "unzip-tool";
    const ZipLimits limits { std::int64_t(1) << 30, 5000 };
    const std::string tool = "unzip -q -o '" + d.zip.string() + "' -d '" + tool_dest.string() + "'";
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        fs::remove_all(ours_dest);
        fs::remove_all(tool_dest);
        const double t = seconds_of([&] { extract_zip(from_fs(d.zip), ours_dest, limits); });
        state.SetIterationTime(t);
        ours += t;
        theirs += seconds_of([&] { run(tool); });
    }
    const double n = static_cast<double>(state.iterations());
    report(state, ours / n, theirs / n, kZipMembers, d.zip_bytes);
}
BENCHMARK(BM_ExtractZipAgainstUnzip)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
