// Backup figures, each against a baseline measured in the same run:
// - BM_StreamWriter: the chunk stream writer over 64 MiB against one-shot
//   AES-256-GCM of the same bytes; "ratio" is one-shot time over stream
//   time (1.0: chunking costs nothing);
// - BM_KeyDerivation: the archive's scrypt with the parameters of new
//   archives, in milliseconds;
// - BM_CreateRestore: an archive of a database of VERDOLINA_BENCH_DB_MB
//   (default 200) and result files of VERDOLINA_BENCH_FILES_MB (default 500)
//   created and restored, against copying the database file and the result
//   folder (best of three); "create_ratio" and "restore_ratio" are the
//   backup's time over the copy's.
#include "backup/create.h"
#include "backup/keys.h"
#include "backup/restore.h"
#include "backup/stream.h"
#include "bench_support.h"
#include "config/paths.h"
#include "platform/crypto.h"
#include "storage/database.h"
#include "storage/field_cipher.h"
#include "support/temp_dir.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <fstream>

using namespace verdolina;
namespace fs = std::filesystem;

namespace {

void BM_StreamWriter(benchmark::State& state)
{
    const std::string data = platform::random_bytes(64u << 20);
    const std::string key(32, 'k'), prefix(8, 'p'), aad(32, 'a'), nonce(12, 'n');
    double stream = 0, one_shot = 0;
    for (auto _ : state) {
        backup::detail::StringSink sink;
        sink.data.reserve(data.size() + (data.size() >> 10));
        stream += bench::seconds_of([&] {
            backup::detail::EncWriter w(sink, key, prefix, aad);
            for (std::size_t at = 0; at < data.size(); at += 4u << 20)
                w.write(std::string_view(data).substr(at, 4u << 20));
            w.close();
        });
        one_shot += bench::seconds_of(
            [&] { benchmark::DoNotOptimize(platform::aes_gcm_seal_nonce(key, nonce, data, aad)); });
    }
    state.counters["stream_MiB_per_s"] = 64.0 * static_cast<double>(state.iterations()) / stream;
    state.counters["ratio"] = one_shot / stream;
}
BENCHMARK(BM_StreamWriter)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_KeyDerivation(benchmark::State& state)
{
    util::Json kdf = backup::kdf_params();
    kdf["salt"] = backup::detail::b64(platform::random_bytes(16));
    double total = 0;
    for (auto _ : state)
        total += bench::seconds_of([&] { benchmark::DoNotOptimize(backup::detail::derive("пароль копии", kdf)); });
    state.counters["ms"] = 1000.0 * total / static_cast<double>(state.iterations());
}
BENCHMARK(BM_KeyDerivation)->Unit(benchmark::kMillisecond)->Iterations(3);

std::size_t mb_from_env(const char* name, std::size_t fallback)
{
    const char* v = std::getenv(name);
    return v && *v ? static_cast<std::size_t>(std::strtoull(v, nullptr, 10)) : fallback;
}

void BM_CreateRestore(benchmark::State& state)
{
    const std::size_t db_mb = mb_from_env("VERDOLINA_BENCH_DB_MB", 200);
    const std::size_t files_mb = mb_from_env("VERDOLINA_BENCH_FILES_MB", 500);
    testing::TempDir dir;
    config::AppPaths a { dir / "a" }, b { dir / "b" };
    a.ensure();
    b.ensure();
    auto db = storage::open_database(a.db_file(), QByteArray(32, 'A'));
    auto db_b = storage::open_database(b.db_file(), QByteArray(32, 'B'));
    storage::FieldCipher cipher(QByteArray(32, 'a')), cipher_b(QByteArray(32, 'b'));
    // Rows of 2 KB of text each, as case summaries and page texts are; with
    // the page overhead of the encrypted file a row takes about 4 KB.
    const QString text = QString::fromStdString(backup::detail::b64(platform::random_bytes(1500)));
    db->transaction([&](storage::DbConnection& c) {
        for (std::size_t i = 0; i < db_mb * 245; ++i)
            c.execute("INSERT INTO cases(title, summary) VALUES(?, ?)", { QStringLiteral("Дело %1").arg(i), text });
    });
    db->checkpoint();
    fs::create_directories(a.root / "results");
    for (std::size_t i = 0; i < files_mb / 10; ++i) {
        std::ofstream out(a.root / "results" / ("file" + std::to_string(i) + ".docx"), std::ios::binary);
        out << platform::random_bytes(10u << 20);
    }
    double create = 0, restore = 0, copy = 0;
    for (auto _ : state) {
        const fs::path archive = dir / "copy.dsbak";
        create += bench::seconds_of([&] { backup::create_backup(archive, "пароль копии", *db, cipher, a, {}); });
        restore += bench::seconds_of([&] { backup::restore_backup(archive, "пароль копии", *db_b, cipher_b, b); });
        fs::remove(archive);
        fs::remove_all(b.root / "backups");
        // The copy is quick and so the noisiest side: its best of three.
        double best = 1e30;
        for (int k = 0; k < 3; ++k) {
            best = std::min(best, bench::seconds_of([&] {
                fs::copy_file(a.db_file(), dir / "plain.db", fs::copy_options::overwrite_existing);
                fs::copy(a.root / "results", dir / "plain-results",
                    fs::copy_options::recursive | fs::copy_options::overwrite_existing);
            }));
            fs::remove_all(dir / "plain-results");
        }
        copy += best;
    }
    state.counters["create_s"] = create;
    state.counters["restore_s"] = restore;
    state.counters["copy_s"] = copy;
    state.counters["db_MB"] = static_cast<double>(fs::file_size(a.db_file())) / 1e6;
    state.counters["create_ratio"] = create / copy;
    state.counters["restore_ratio"] = restore / copy;
}
BENCHMARK(BM_CreateRestore)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
