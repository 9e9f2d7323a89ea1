// The time report of 10 000 entries written as XLSX and as CSV (the XLSX
// figure is read against the CSV one of the same run; budget 1 s each),
// and the task list over 10 000 tasks in an encrypted database (budget
// 20 ms), with its bare query as the baseline.
#include "crm/report.h"
#include "crm/tasks.h"
#include "support/temp_dir.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <mutex>

using namespace verdolina;

namespace {

// Rows are derived from the index alone, so both export formats get identical data on every run.
// `n` must not be negative, as it is cast to an unsigned size.
std::vector<storage::DbRow> entries(int n)
{
    std::vector<storage::DbRow> out;
    out.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        storage::DbRow e;
        // Month and day cycle separately and are padded to two digits: i = 13 gives 2024-02-14.
        // Days stop at 28, so the date exists in every month.
        e.set("date",
            QStringLiteral("2024-%1-%2")
                .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                .arg(1 + i % 28, 2, 10, QLatin1Char('0')));
        e.set("client_name", QStringLiteral("ООО «Ромашка-%1»").arg(i % 50));
        e.set("case_title", QStringLiteral("Взыскание задолженности по договору № %1").arg(i % 300));
        // The ampersand is deliberate input: XML, which XLSX is made of, requires it to be
        // escaped, while CSV does not.
        e.set("description", QStringLiteral("Подготовка искового заявления; анализ документов & переписка %1").arg(i));
        e.set("minutes", 5 + i % 400);
        out.push_back(std::move(e));
    }
    return out;
}

// The two callers differ only in the file name, so its extension is what selects the format. Rows
// and folder are prepared outside the loop, and each pass writes to the same path.
void export_bench(benchmark::State& state, const char* name)
{
    const auto rows = entries(10000);
    testing::TempDir dir;
    const auto path = dir / name;
    for (auto _ : state)
        benchmark::DoNotOptimize(crm::export_report(path, rows));
    // Read after the loop, when the file of the last pass is there; a missing file would throw.
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
}

void BM_ExportReportCsv(benchmark::State& state)
{
    export_bench(state, "report.csv");
}
BENCHMARK(BM_ExportReportCsv)->Unit(benchmark::kMillisecond);

void BM_ExportReportXlsx(benchmark::State& state)
{
    export_bench(state, "report.xlsx");
}
BENCHMARK(BM_ExportReportXlsx)->Unit(benchmark::kMillisecond);

// The folder is declared first, so the database in it is closed before the folder object is
// destroyed.
struct Tasks {
    testing::TempDir dir;
    std::unique_ptr<storage::Database> db;
};

// Built on the first call and then shared by the benchmarks below, so they must only read from it.
// Each calls it before its loop, which keeps the filling out of the timing.
storage::Database& tasks_db()
{
    static const std::unique_ptr<Tasks> t = [] {
        auto made = std::make_unique<Tasks>();
        made->db = storage::open_database(made->dir / "data.db", QByteArray(32, 'k'));
        // One transaction covers all 11 200 inserts, avoiding a commit per row. Parties come
        // before cases and cases before tasks, so the ids referred to already exist.
        made->db->transaction([&](storage::DbConnection& c) {
            for (int p = 1; p <= 200; ++p)
                c.execute("INSERT INTO party(id, kind, name, is_client) VALUES(?, 'ФЛ', ?, 1)",
                    { p, QStringLiteral("Клиент %1").arg(p) });
            for (int i = 1; i <= 1000; ++i)
                c.execute("INSERT INTO cases(id, title, client_party_id, archived) VALUES(?, ?, ?, ?)",
                    { i, QStringLiteral("Дело %1").arg(i), 1 + i % 200, i % 10 == 0 ? 1 : 0 });
            const char* statuses[] = { "open", "in_progress", "done", "cancelled" };
            // Every fifth task has no due date, and only odd ones have a case. Odd i gives even
            // case ids, 2 to 1000, with ten tasks each. Cases divisible by ten are archived, so 1
            // 000 tasks belong to archived cases; i = 9, for example, goes to case 10.
            for (int i = 1; i <= 10000; ++i)
                c.execute(
                    "INSERT INTO crm_task(title, due_date, status, priority, case_id, party_id) VALUES(?,?,?,?,?,?)",
                    { QStringLiteral("Задача %1").arg(i),
                        i % 5 == 0 ? storage::DbValue()
                                   : storage::DbValue(QStringLiteral("2024-%1-%2")
                                                          .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                                                          .arg(1 + i % 28, 2, 10, QLatin1Char('0'))),
                        statuses[i % 4], i % 3, i % 2 ? storage::DbValue(1 + i % 1000) : storage::DbValue(),
                        1 + i % 200 });
        });
        return made;
    }();
    return *t->db;
}

void BM_ListTasks(benchmark::State& state)
{
    auto& db = tasks_db();
    std::size_t n = 0;
    for (auto _ : state) {
        auto rows = crm::list_tasks(db);
        n = rows.size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["tasks"] = static_cast<double>(n);
}
BENCHMARK(BM_ListTasks)->Unit(benchmark::kMillisecond);

// Runs on the same data as the unfiltered list, so the two times can be compared directly. Filters
// not named in the call keep their defaults.
void BM_ListTasksOpenOfAClient(benchmark::State& state)
{
    auto& db = tasks_db();
    for (auto _ : state)
        benchmark::DoNotOptimize(crm::list_tasks(db, { .party_id = 7, .open_only = true }));
}
BENCHMARK(BM_ListTasksOpenOfAClient)->Unit(benchmark::kMillisecond);

// Baseline: the bare table read into rows.
void BM_TasksTableOnly(benchmark::State& state)
{
    auto& db = tasks_db();
    for (auto _ : state)
        benchmark::DoNotOptimize(db.query("SELECT * FROM crm_task"));
}
BENCHMARK(BM_TasksTableOnly)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// The statement of list_tasks read by position, without rows by name.
void BM_ListTasksQueryOnly(benchmark::State& state)
{
    auto& db = tasks_db();
    // The condition must match the one `list_tasks` uses without filters, or the comparison loses
    // its meaning. The NULL test keeps the 5 000 tasks without a case: for them `c.archived` is
    // NULL, and a comparison with NULL is not true in SQL. Of the other 5 000, the 4 000 in
    // unarchived cases remain.
    const std::string sql
        = std::string(crm::_TASK_SELECT) + " WHERE (t.case_id IS NULL OR c.archived=0)" + crm::_TASK_ORDER;
    for (auto _ : state) {
        // The raw connection is used directly here, so the lock is taken by hand and held until
        // all rows are fetched.
        std::lock_guard guard(db.lock());
        benchmark::DoNotOptimize(db.conn().execute(sql).fetchall());
    }
}
BENCHMARK(BM_ListTasksQueryOnly)->Unit(benchmark::kMillisecond);

} // namespace
