// Figures of speech provisioning, each against a system tool over the same
// bytes in the same run:
// - a 1 GiB file from the test mirror on 127.0.0.1: Downloader::download
//   (written, hashed and checked against its digest) against `curl -o`. The
//   mirror runs in a process of its own, as curl does: in ours its sending
//   threads would take CPU from the receiving one only;
// - sha256_file of that file against `sha256sum`.
// - extract_package of a 200 MB archive of 2 000 files against `unzip`.
// The file is generated under /tmp on first use and removed at exit.
#include "bench_support.h"
#include "platform/crypto.h"
#include "support/test_mirror.h"
#include "transcribe/downloader.h"
#include "transcribe/runtime.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

namespace fs = std::filesystem;
using namespace verdolina;
using namespace verdolina::transcribe;

namespace {

using verdolina::bench::seconds_of;
using verdolina::bench::run;

constexpr std::uint64_t kBytes = 1ull << 30;
constexpr std::uint64_t kSeed = 7;

// The file is made by the mirror as it is sent; only the copies of the
// download and of curl touch the disk, one at a time.
struct Data {
    fs::path base = fs::temp_directory_path() / ("verdolina-bench-dl-" + std::to_string(getpid()));
    std::string digest;

    Data()
    {
        fs::create_directories(base);
        Sha256 h;
        for (std::uint64_t at = 0; at < kBytes; at += 1 << 20) {
            const std::string block = verdolina::testing::TestMirror::generated_bytes(kSeed, at, 1 << 20);
            h.update(block.data(), block.size());
        }
        digest = h.hex();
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

// The generated file at `path`, served by the mirror program in a child
// process; it exits when its stdin is closed.
class MirrorProcess {
public:
    MirrorProcess(const std::string& path, std::uint64_t size, std::uint64_t seed)
    {
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe failed");
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, in[0], 0);
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        const std::string size_arg = std::to_string(size), seed_arg = std::to_string(seed);
        char* argv[] = { const_cast<char*>(MIRROR_PROGRAM), const_cast<char*>(path.c_str()),
            const_cast<char*>(size_arg.c_str()), const_cast<char*>(seed_arg.c_str()), nullptr };
        const int rc = posix_spawn(&pid_, MIRROR_PROGRAM, &fa, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&fa);
        close(in[0]);
        close(out[1]);
        stdin_ = in[1];
        if (rc != 0) {
            close(out[0]);
            close(stdin_);
            throw std::runtime_error("the mirror program cannot start");
        }
        char c;
        while (read(out[0], &c, 1) == 1 && c != '\n')
            base_ += c;
        close(out[0]);
        if (base_.rfind("http://", 0) != 0) {
            stop();
            throw std::runtime_error("the mirror program did not start");
        }
    }
    ~MirrorProcess() { stop(); }
    std::string url(const std::string& path) const { return base_ + path; }

private:
    void stop()
    {
        if (stdin_ >= 0)
            close(stdin_);
        stdin_ = -1;
        if (pid_ > 0)
            waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    pid_t pid_ = -1;
    int stdin_ = -1;
    std::string base_;
};

void report(benchmark::State& state, double ours, double theirs)
{
    state.counters["MB_per_s"] = kBytes / ours / 1e6;
    state.counters["tool_MB_per_s"] = kBytes / theirs / 1e6;
    state.counters["speed_vs_tool"] = theirs / ours;
}

void BM_DownloadAgainstCurl(benchmark::State& state)
{
    Data& d = data();
    MirrorProcess mirror("/model.bin", kBytes, kSeed);
    FileSpec spec { QStringLiteral("model.bin"), QString::fromStdString(mirror.url("/model.bin")),
        static_cast<std::int64_t>(kBytes), QString::fromStdString(d.digest), {} };
    const fs::path ours_file = d.base / "ours.bin";
    const fs::path tool_file = d.base / "tool.bin";
    const std::string tool = "curl -s -o '" + tool_file.string() + "' '" + mirror.url("/model.bin") + "'";
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        const double t = seconds_of([&] {
            Downloader dl;
            dl.download(spec, ours_file);
        });
        fs::remove(ours_file);
        state.SetIterationTime(t);
        ours += t;
        theirs += seconds_of([&] { run(tool); });
        fs::remove(tool_file);
    }
    const double n = static_cast<double>(state.iterations());
    report(state, ours / n, theirs / n);
}
BENCHMARK(BM_DownloadAgainstCurl)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_Sha256FileAgainstSha256sum(benchmark::State& state)
{
    Data& d = data();
    const fs::path file = d.base / "model.bin";
    {
        std::ofstream out(file, std::ios::binary);
        for (std::uint64_t at = 0; at < kBytes; at += 1 << 20) {
            const std::string block = verdolina::testing::TestMirror::generated_bytes(kSeed, at, 1 << 20);
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
        }
    }
    const std::string tool = "sha256sum '" + file.string() + "' > /dev/null";
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        const double t = seconds_of([&] {
            if (sha256_file(file) != d.digest)
                throw std::runtime_error("digest differs");
        });
        state.SetIterationTime(t);
        ours += t;
        theirs += seconds_of([&] { run(tool); });
    }
    fs::remove(file);
    const double n = static_cast<double>(state.iterations());
    report(state, ours / n, theirs / n);
}
BENCHMARK(BM_Sha256FileAgainstSha256sum)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ExtractPackageAgainstUnzip(benchmark::State& state)
{
    Data& d = data();
    const fs::path archive = d.base / "package.zip";
    {
        // Text-like bytes that deflate about as well as libraries do.
        int err = 0;
        zip_t* za = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
        std::vector<std::string> bodies;
        bodies.reserve(2000);
        for (int i = 0; i < 2000; ++i) {
            std::string body = verdolina::testing::TestMirror::generated_bytes(kSeed + i, 0, 50 << 10);
            body += std::string(50 << 10, static_cast<char>('a' + i % 26));
            bodies.push_back(std::move(body));
            const std::string name = "lib/part" + std::to_string(i % 20) + "/file" + std::to_string(i) + ".bin";
            zip_source_t* src = zip_source_buffer(za, bodies.back().data(), bodies.back().size(), 0);
            zip_file_add(za, name.c_str(), src, ZIP_FL_ENC_UTF_8);
        }
        zip_close(za);
    }
    const fs::path ours_dir = d.base / "ours";
    const fs::path tool_dir = d.base / "tool";
    const std::string tool = "unzip -q -o '" + archive.string() + "' -d '" + tool_dir.string() + "'";
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        fs::create_directories(ours_dir);
        const double t = seconds_of([&] { extract_package(archive, ours_dir); });
        fs::remove_all(ours_dir);
        state.SetIterationTime(t);
        ours += t;
        theirs += seconds_of([&] { run(tool); });
        fs::remove_all(tool_dir);
    }
    fs::remove(archive);
    const double n = static_cast<double>(state.iterations());
    state.counters["ours_s"] = ours / n;
    state.counters["tool_s"] = theirs / n;
    state.counters["speed_vs_tool"] = theirs / ours;
}
BENCHMARK(BM_ExtractPackageAgainstUnzip)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
