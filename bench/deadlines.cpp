// collect() over 5 000 cases × 10 events in an encrypted database, on the
// production calendar: the calendar page, the case tab and the notifier run
// it on the GUI thread at every change and every 30 minutes (budget 100 ms).
// The baseline is the bare query of the same event rows.
#include "deadlines/manual.h"
#include "deadlines_register.h"
#include "support/temp_dir.h"

#include <benchmark/benchmark.h>
#include <memory>

using namespace verdolina;

namespace {

struct Register {
    testing::TempDir dir;
    std::unique_ptr<storage::Database> db = storage::open_database(dir / "data.db", QByteArray(32, 'k'));
    deadlines::ProdCalendar cal = deadlines::ProdCalendar::load();
    Register() { bench::fill_deadline_register(*db); }
};

Register& reg()
{
    static Register r;
    return r;
}

void BM_Collect(benchmark::State& state)
{
    Register& r = reg();
    std::size_t n = 0;
    for (auto _ : state)
        n = deadlines::collect(*r.db, r.cal).size();
    state.counters["deadlines"] = static_cast<double>(n);
}
BENCHMARK(BM_Collect)->Unit(benchmark::kMillisecond);

void BM_EventQueryBaseline(benchmark::State& state)
{
    Register& r = reg();
    for (auto _ : state)
        benchmark::DoNotOptimize(r.db->query("SELECT e.id, e.case_id, e.date, e.doc_kind, e.final_date, e.claim_days "
                                             "FROM event e JOIN cases c ON c.id=e.case_id WHERE e.doc_kind IS NOT NULL "
                                             "AND c.in_list=1 AND c.archived=0"));
}
BENCHMARK(BM_EventQueryBaseline)->Unit(benchmark::kMillisecond);

} // namespace
