// The case list as the search box asks for it on every keystroke, over an
// encrypted register of N cases with three participants each, and the
// party search over 5 000 parties. Each figure comes with its baseline in
// the same run: the bare queries that the call issues when the database has
// changed, read into rows. Keystrokes over an unchanged database reuse what
// the previous call read; the first one after a change reads anew.
#include "support/temp_dir.h"
#include "ui/repo.h"

#include <benchmark/benchmark.h>
#include <map>
#include <memory>
#include <mutex>

using namespace verdolina;
using namespace verdolina::ui;

namespace {

const QStringList SURNAMES = { QStringLiteral("Иванов"), QStringLiteral("Петров"), QStringLiteral("Сидоров"),
    QStringLiteral("Кузнецов"), QStringLiteral("Смирнов"), QStringLiteral("Попов"), QStringLiteral("Васильев"),
    QStringLiteral("Соколов"), QStringLiteral("Михайлов"), QStringLiteral("Новиков") };

struct Register {
    testing::TempDir dir;
    std::unique_ptr<storage::Database> db;
};

// One register per size, built once and shared by the benchmarks of that size.
storage::Database& register_of(int cases, int parties)
{
    static std::map<std::pair<int, int>, std::unique_ptr<Register>> made;
    auto& r = made[{ cases, parties }];
    if (!r) {
        r = std::make_unique<Register>();
        r->db = storage::open_database(r->dir / "data.db", QByteArray(32, 'k'));
        r->db->transaction([&](storage::DbConnection& c) {
            for (int p = 1; p <= parties; ++p)
                c.execute("INSERT INTO party(id, kind, name, inn, is_client) VALUES(?, 'ФЛ', ?, ?, ?)",
                    { p, SURNAMES[p % SURNAMES.size()] + QStringLiteral(" %1 И. И.").arg(p),
                        QString::number(7700000000LL + p), p % 7 == 0 ? 1 : 0 });
            for (int i = 1; i <= cases; ++i) {
                c.execute("INSERT INTO cases(id, title, branch, stage, represent_party_id, archived) "
                          "VALUES(?, ?, 'Договорные споры', '1 инстанция', ?, ?)",
                    { i, QStringLiteral("Взыскание задолженности по договору № %1").arg(i), 1 + i % parties,
                        i % 10 == 0 ? 1 : 0 });
                const char* roles[] = { "Истец", "Ответчик", "Третье лицо" };
                for (int k = 0; k < 3; ++k)
                    c.execute("INSERT INTO case_party(case_id, party_id, role) VALUES(?,?,?)",
                        { i, 1 + (i * 3 + k) % parties, roles[k] });
            }
        });
    }
    return *r->db;
}

void BM_ListCasesPerKeystroke(benchmark::State& state)
{
    auto& db = register_of(static_cast<int>(state.range(0)), 2000);
    std::size_t found = 0;
    for (auto _ : state) {
        auto rows = repo::list_cases(db, QStringLiteral("иванов"), { .sort = QStringLiteral("client") });
        found = rows.size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["found"] = static_cast<double>(found);
}
BENCHMARK(BM_ListCasesPerKeystroke)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The first keystroke after a change of the database: one row written, so
// the list is read and joined anew. A register of its own (one party more),
// so that its writes leave the others' files as they were.
void BM_ListCasesAfterChange(benchmark::State& state)
{
    auto& db = register_of(static_cast<int>(state.range(0)), 2001);
    for (auto _ : state) {
        state.PauseTiming();
        db.run("UPDATE cases SET updated_at=updated_at WHERE id=1");
        state.ResumeTiming();
        benchmark::DoNotOptimize(repo::list_cases(db, QStringLiteral("иванов"), { .sort = QStringLiteral("client") }));
    }
}
BENCHMARK(BM_ListCasesAfterChange)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Baseline: the three reads of list_cases alone, fetched as list_cases
// fetches them.
void BM_ListCasesQueriesOnly(benchmark::State& state)
{
    auto& db = register_of(static_cast<int>(state.range(0)), 2000);
    for (auto _ : state) {
        std::lock_guard guard(db.lock());
        benchmark::DoNotOptimize(db.conn()
                                     .execute("SELECT c.id, c.title, c.branch, c.stage, c.created_at, c.updated_at, "
                                              "c.archived, COALESCE(c.client_party_id, (SELECT rp.id FROM party rp "
                                              "WHERE rp.id=c.represent_party_id AND rp.is_client=1)) AS client_id "
                                              "FROM cases c WHERE c.in_list=1")
                                     .fetchall());
        benchmark::DoNotOptimize(db.conn().execute("SELECT id, name FROM party").fetchall());
        benchmark::DoNotOptimize(
            db.conn().execute("SELECT case_id, role, party_id FROM case_party ORDER BY role").fetchall());
    }
}
BENCHMARK(BM_ListCasesQueriesOnly)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_PartySearch(benchmark::State& state)
{
    auto& db = register_of(0, static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(repo::list_parties(db, QStringLiteral("ИВАН")));
}
BENCHMARK(BM_PartySearch)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_PartySearchQueryOnly(benchmark::State& state)
{
    auto& db = register_of(0, static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(db.query("SELECT * FROM party ORDER BY name COLLATE NOCASE"));
}
BENCHMARK(BM_PartySearchQueryOnly)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace
