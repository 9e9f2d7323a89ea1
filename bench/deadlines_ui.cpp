// The calendar page's reload over 5 000 cases × 10 events (budget 200 ms):
// case filter, collection, table and month grid, offscreen.
#include "deadlines_register.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"
#include "ui/app_context.h"
#include "ui/pages/calendar_page.h"

#include <benchmark/benchmark.h>
#include <cstdlib>

using namespace verdolina;

namespace {

void BM_CalendarReload(benchmark::State& state)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    testing::gui_app();
    testing::TempDir dir;
    auto ctx = ui::AppContext::open(config::AppPaths { dir / "data" });
    bench::fill_deadline_register(ctx->db());
    {
        ui::CalendarPage page(*ctx, nullptr, [] { return QDate(2025, 3, 10); });
        for (auto _ : state)
            page.reload();
        state.counters["rows"] = static_cast<double>(page.items().size());
    }
    ctx->shutdown();
}
BENCHMARK(BM_CalendarReload)->Unit(benchmark::kMillisecond);

} // namespace
