// Inserts and point queries on the encrypted database against the same build
// opened without a key. Each pair runs in one process over fresh files in a
// temporary folder; the Ratio benchmarks time both sides in the same
// iterations and report the encrypted side's time over the plain side's as
// "cost" (1.0: encryption costs nothing). Point queries run over a table of
// about 9 MB, larger than SQLite's default page cache of 2 MB, once with that
// default and once with the connection's own page cache.
#include "storage/database.h"
#include "support/temp_dir.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <random>

using namespace verdolina::storage;

namespace {

constexpr int kRows = 20000;

// SQLite's own default page cache, 2 MB.
constexpr int kSqliteDefaultCache = -2000;

std::unique_ptr<Database> open(
    const verdolina::testing::TempDir& dir, bool encrypted, int cache_size = DEFAULT_CACHE_SIZE)
{
    const auto file = dir / (encrypted ? "enc.db" : "plain.db");
    if (encrypted)
        return open_database(file, QByteArray(32, 'k'), { .cache_size = cache_size });
    return open_database(file, std::nullopt, { .allow_plain = true, .cache_size = cache_size });
}

const QString kSummary = QString(200, u'ж');

void insert_one(Database& db, std::int64_t i)
{
    db.insert("INSERT INTO cases(title, summary, folder_path) VALUES(?, ?, ?)",
        { QStringLiteral("Дело № %1").arg(i), kSummary, QStringLiteral("C:/Дела/%1").arg(i) });
}

void fill(Database& db)
{
    db.transaction([&](DbConnection& c) {
        for (int i = 0; i < kRows; ++i)
            c.execute(
                "INSERT INTO cases(title, summary) VALUES(?, ?)", { QStringLiteral("Дело № %1").arg(i), kSummary });
    });
}

void point_query(Database& db, std::mt19937& rng)
{
    std::uniform_int_distribution<int> id(1, kRows);
    benchmark::DoNotOptimize(db.query_one("SELECT * FROM cases WHERE id = ?", { id(rng) }));
}

// One committed statement per insert, as insert() does.
void BM_Insert(benchmark::State& state)
{
    verdolina::testing::TempDir dir;
    auto db = open(dir, state.range(0) != 0);
    std::int64_t i = 0;
    for (auto _ : state)
        insert_one(*db, i++);
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(state.range(0) ? "encrypted" : "plain");
}
BENCHMARK(BM_Insert)->Arg(1)->Arg(0);

// A thousand inserts in one transaction, committed once at its end: insert()
// inside a block joins it and commits nothing.
void BM_InsertBatch(benchmark::State& state)
{
    verdolina::testing::TempDir dir;
    auto db = open(dir, state.range(0) != 0);
    std::int64_t i = 0;
    for (auto _ : state) {
        db->transaction([&](DbConnection&) {
            for (int k = 0; k < 1000; ++k)
                insert_one(*db, i++);
        });
    }
    state.SetItemsProcessed(state.iterations() * 1000);
    state.SetLabel(state.range(0) ? "encrypted" : "plain");
}
BENCHMARK(BM_InsertBatch)->Arg(1)->Arg(0);

void BM_PointQuery(benchmark::State& state)
{
    verdolina::testing::TempDir dir;
    auto db = open(dir, state.range(0) != 0);
    fill(*db);
    std::mt19937 rng(7);
    for (auto _ : state)
        point_query(*db, rng);
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(state.range(0) ? "encrypted" : "plain");
}
BENCHMARK(BM_PointQuery)->Arg(1)->Arg(0);

// Both databases in the same iterations: cost = encrypted time over plain.
template<class Op> void ratio(benchmark::State& state, Op op, int per_iteration, int cache_size = DEFAULT_CACHE_SIZE)
{
    verdolina::testing::TempDir dir;
    auto enc = open(dir, true, cache_size);
    auto plain = open(dir, false, cache_size);
    op(*enc, -1);
    op(*plain, -1);
    using clock = std::chrono::steady_clock;
    clock::duration t_enc {}, t_plain {};
    std::int64_t i = 0;
    for (auto _ : state) {
        auto t0 = clock::now();
        for (int k = 0; k < per_iteration; ++k)
            op(*enc, i + k);
        auto t1 = clock::now();
        for (int k = 0; k < per_iteration; ++k)
            op(*plain, i + k);
        auto t2 = clock::now();
        t_enc += t1 - t0;
        t_plain += t2 - t1;
        i += per_iteration;
    }
    const double n = static_cast<double>(i);
    const double enc_rate = n / std::chrono::duration<double>(t_enc).count();
    const double plain_rate = n / std::chrono::duration<double>(t_plain).count();
    state.counters["encrypted_per_s"] = enc_rate;
    state.counters["plain_per_s"] = plain_rate;
    state.counters["cost"] = plain_rate / enc_rate;
}

void BM_RatioInsert(benchmark::State& state)
{
    ratio(
        state,
        [](Database& db, std::int64_t i) {
            if (i >= 0)
                insert_one(db, i);
        },
        20);
}
BENCHMARK(BM_RatioInsert);

void BM_RatioPointQuery(benchmark::State& state)
{
    std::mt19937 rng(7);
    ratio(
        state,
        [&](Database& db, std::int64_t i) {
            if (i < 0)
                fill(db);
            else
                point_query(db, rng);
        },
        200, static_cast<int>(state.range(0)));
    state.SetLabel(state.range(0) == kSqliteDefaultCache ? "2 MB cache" : "64 MiB cache");
}
BENCHMARK(BM_RatioPointQuery)->Arg(kSqliteDefaultCache)->Arg(DEFAULT_CACHE_SIZE);

} // namespace
