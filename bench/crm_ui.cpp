// The client card's cases tab reads the nearest deadline of each of the
// client's cases from one collection over the whole register: measured at
// 1 000 and 5 000 cases of 10 events, the client holding every 50th case
// (budget 100 ms per reload). One tick of the time panel's running clock
// (budget 2 ms) and the tasks panel's reload over 2 000 tasks of one case
// (budget 50 ms), offscreen, in an encrypted database.
#include "crm/tasks.h"
#include "crm/timer.h"
#include "deadlines_register.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"
#include "ui/app_context.h"
#include "ui/crm/tasks_panel.h"
#include "ui/crm/time_panel.h"
#include "ui/dialogs/client_card.h"

#include <QTableWidget>
#include <benchmark/benchmark.h>
#include <cstdlib>

using namespace verdolina;

namespace {

struct Screen {
    Screen()
    {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        testing::gui_app();
        ctx = ui::AppContext::open(config::AppPaths { dir / "data" });
    }
    ~Screen() { ctx->shutdown(); }
    testing::TempDir dir;
    std::unique_ptr<ui::AppContext> ctx;
};

void BM_NearestDeadlines(benchmark::State& state)
{
    Screen s;
    auto& db = s.ctx->db();
    bench::fill_deadline_register(db, static_cast<int>(state.range(0)));
    const auto client = db.insert("INSERT INTO party(name, kind, is_client) VALUES('ООО «Ромашка»', 'ЮЛ', 1)");
    db.run("UPDATE cases SET client_party_id=? WHERE id % 50 = 0", { client });
    std::vector<qint64> ids;
    for (const auto& r : db.query("SELECT id FROM cases WHERE client_party_id=?", { client }))
        ids.push_back(r.to_int("id"));
    std::size_t found = 0;
    for (auto _ : state) {
        const ui::NearestDeadlines near = ui::nearest_deadlines(*s.ctx, ids);
        found = near.by_case.size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["client_cases"] = static_cast<double>(ids.size());
    state.counters["with_deadline"] = static_cast<double>(found);
}
BENCHMARK(BM_NearestDeadlines)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_TimerTick(benchmark::State& state)
{
    Screen s;
    auto& db = s.ctx->db();
    const auto c = db.insert("INSERT INTO cases(title) VALUES('Взыскание задолженности по договору поставки')");
    crm::start_timer(db, { .case_id = c });
    {
        ui::TimePanel panel(*s.ctx, [c] { return std::optional<qint64>(c); });
        panel.reload();
        for (auto _ : state)
            panel._update_timer();
    }
    crm::cancel_timer(db);
}
BENCHMARK(BM_TimerTick)->Unit(benchmark::kMicrosecond);

// 2 000 tasks of one case.
std::int64_t fill_tasks(storage::Database& db)
{
    const auto c = db.insert("INSERT INTO cases(title) VALUES('Дело о банкротстве')");
    db.transaction([&](storage::DbConnection& conn) {
        for (int i = 0; i < 2000; ++i)
            conn.execute("INSERT INTO crm_task(title, due_date, case_id, status, priority) VALUES(?,?,?,?,?)",
                { QStringLiteral("Подготовить ходатайство № %1").arg(i),
                    i % 7 ? storage::DbValue(QDate(2025, 1, 1).addDays(i % 120).toString(Qt::ISODate))
                          : storage::DbValue(),
                    c, i % 5 ? QStringLiteral("open") : QStringLiteral("in_progress"), i % 3 });
    });
    return c;
}

// The baseline of the panel's reload: the data layer's query alone.
void BM_ListTasks(benchmark::State& state)
{
    Screen s;
    const auto c = fill_tasks(s.ctx->db());
    for (auto _ : state)
        benchmark::DoNotOptimize(crm::list_tasks(s.ctx->db(), { .case_id = c, .open_only = true }));
}
BENCHMARK(BM_ListTasks)->Unit(benchmark::kMillisecond);

void BM_TasksPanelReload(benchmark::State& state)
{
    Screen s;
    const auto c = fill_tasks(s.ctx->db());
    ui::TasksPanel panel(*s.ctx, [c] { return std::optional<qint64>(c); });
    for (auto _ : state)
        panel.reload();
    state.counters["rows"] = static_cast<double>(panel.table->rowCount());
}
BENCHMARK(BM_TasksPanelReload)->Unit(benchmark::kMillisecond);

} // namespace
