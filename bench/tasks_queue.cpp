// TaskQueue.list over a table of 10 000 task rows: the whole list, and one
// status of one kind (the retry timer's kind of question).
#include "storage/database.h"
#include "tasks/queue.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <random>

using namespace verdolina;

namespace {

// Temporary encrypted database filled with the rows that the benchmarks here read; it owns both
// the folder and the open connection.
struct Table {
    std::filesystem::path dir;
    std::unique_ptr<storage::Database> db;

    Table()
    {
        std::random_device rd;
        // The random suffix gives each process its own folder, so runs side by side do not share a
        // database file.
        dir = std::filesystem::temp_directory_path() / ("verdolina-bench-" + std::to_string(rd()));
        db = storage::open_database(dir / "data.db", QByteArray(32, 'b'));
        const char* statuses[] = { "done", "done", "done", "failed", "cancelled", "queued", "waiting_network" };
        const char* kinds[] = { "folder_analysis", "procedural", "transcription", "contract_review" };
        // One transaction commits all 10 000 inserts together. Kinds repeat every 4 rows and
        // statuses every 7, so each pair occurs once in 28 rows: "procedural" with
        // "waiting_network" falls on i = 13, 41, 69 and so on, 357 rows in all.
        db->transaction([&](storage::DbConnection& conn) {
            for (int i = 0; i < 10000; ++i)
                conn.execute("INSERT INTO task_queue(kind, payload_json, step, status) VALUES(?,?,?,?)",
                    { kinds[i % 4], R"({"case_id": 12, "folder": "C:/Дела/Иванов", "files": ["a.pdf", "b.docx"]})",
                        "summarize", statuses[i % 7] });
        });
    }
    ~Table()
    {
        // Close the database before its folder goes; the error_code overload keeps a failed
        // removal from throwing out of the destructor.
        db->close();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

Table& table()
{
    // Built on the first call and destroyed at exit, so the fill is paid once per process.
    static Table t;
    return t;
}

void BM_TaskQueueList_All10000(benchmark::State& state)
{
    tasks::TaskQueue q(*table().db);
    for (auto _ : state) {
        auto all = q.list();
        // A short or overlong list would make the timing meaningless, so it is reported as an
        // error.
        if (all.size() != 10000)
            state.SkipWithError("wrong count");
        benchmark::DoNotOptimize(all);
    }
}
BENCHMARK(BM_TaskQueueList_All10000)->Unit(benchmark::kMillisecond);

void BM_TaskQueueList_OneStatusOneKind10000(benchmark::State& state)
{
    tasks::TaskQueue q(*table().db);
    for (auto _ : state)
        benchmark::DoNotOptimize(q.list({ tasks::TaskStatus::WAITING_NETWORK }, "procedural"));
}
BENCHMARK(BM_TaskQueueList_OneStatusOneKind10000)->Unit(benchmark::kMillisecond);

// Baseline: every row of the table in one statement.
void BM_TaskTableSelectAll10000_Baseline(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(table().db->query("SELECT * FROM task_queue ORDER BY id"));
}
BENCHMARK(BM_TaskTableSelectAll10000_Baseline)->Unit(benchmark::kMillisecond);

} // namespace
