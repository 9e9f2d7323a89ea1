// The analysis result window on the GUI thread: building the whole window
// for an opponent forecast with 60 objections and for an expert-opinion
// review with 200 formal requirements (budget 200 ms each), and one column
// resize of the review's requirements table, the largest table, which
// measures every wrapped row again (budget one frame, 16 ms). Offscreen,
// the program's theme applied.
#include "gui_context.h"
#include "ui/dialogs/analytics_result.h"

#include <QApplication>
#include <QTabWidget>
#include <QTableWidget>
#include <benchmark/benchmark.h>
#include <set>

using namespace verdolina;
using util::Json;

namespace {

using Screen = bench::GuiContext;

std::string sentence(int i, int words)
{
    static const char* w[] = { "эксперт", "не", "указал", "методику", "исследования", "образцов", "подписи", "Иванова",
        "И.И.", "в", "заключении", "от", "12.03.2024", "и", "не", "обосновал", "выводы" };
    std::string out;
    for (int k = 0; k < words; ++k)
        out += std::string(w[(i + k) % 17]) + (k + 1 < words ? " " : ".");
    return out;
}

analytics::AnalyticsResult result_of(const QString& key, Json data)
{
    analytics::AnalyticsResult r;
    r.generation_id = 1;
    r.key = key;
    r.title = analytics::title_of(key).value_or(key);
    r.label = r.title;
    r.goal = QStringLiteral("Взыскать долг по договору займа");
    r.created_at = QStringLiteral("2024-06-01T10:00:00Z");
    r.data = std::move(data);
    r.notice = QStringLiteral("Текст подготовлен автоматически и должен быть проверен юристом.");
    return r;
}

analytics::AnalyticsResult opponent(int objections)
{
    Json list = Json::array();
    const char* strength[] = { "высокая", "средняя", "низкая" };
    for (int i = 0; i < objections; ++i)
        list.push_back({ { "objection", sentence(i, 18) }, { "legal_basis", "ст. 196, 200 ГК РФ" },
            { "strength", strength[i % 3] }, { "counterargument", sentence(i + 3, 30) },
            { "evidence_to_collect", Json::array({ sentence(i, 6), sentence(i + 1, 8) }) } });
    Json weak = Json::array();
    for (int i = 0; i < 20; ++i)
        weak.push_back({ { "point", sentence(i, 8) }, { "why", sentence(i + 2, 20) }, { "source", "иск, стр. 2" } });
    return result_of(QStringLiteral("opponent_view"),
        { { "summary", sentence(0, 60) }, { "our_weak_points", weak }, { "objections", list },
            { "recommendations", Json::array({ sentence(1, 12), sentence(2, 12) }) } });
}

analytics::AnalyticsResult review(int requirements)
{
    Json formal = Json::array();
    const char* status[] = { "соблюдено", "нарушено", "не установлено" };
    for (int i = 0; i < requirements; ++i)
        formal.push_back({ { "requirement", sentence(i, 12) }, { "norm", "ст. 8 Федерального закона № 73-ФЗ" },
            { "status", status[i % 3] }, { "comment", sentence(i + 5, 35) } });
    Json completeness = Json::array();
    for (int i = 0; i < 10; ++i)
        completeness.push_back({ { "question", sentence(i, 10) }, { "answered", "частично" }, { "comment", sentence(i, 20) } });
    return result_of(QStringLiteral("expert_review"),
        { { "overall", "есть существенные недостатки" }, { "summary", sentence(0, 80) },
            { "formal_requirements", formal }, { "completeness", completeness },
            { "motion", { { "type", "повторная" }, { "grounds", Json::array({ sentence(3, 15) }) } } } });
}

void construct(benchmark::State& state, const analytics::AnalyticsResult& r)
{
    Screen s;
    for (auto _ : state) {
        ui::AnalyticsResultDialog w(*s.ctx, r);
        benchmark::DoNotOptimize(w.tabs->count());
    }
}

void BM_WindowOpponent(benchmark::State& state)
{
    construct(state, opponent(static_cast<int>(state.range(0))));
    state.counters["objections"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_WindowOpponent)->Arg(60)->Unit(benchmark::kMillisecond);

void BM_WindowReview(benchmark::State& state)
{
    construct(state, review(static_cast<int>(state.range(0))));
    state.counters["requirements"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_WindowReview)->Arg(200)->Unit(benchmark::kMillisecond);

// The user drags the edge of the "Норма" column of the shown table. The
// rows on screen are measured again on the next turn of the event loop, the
// others in chunks on the turns after. `turns` turns of the loop follow each
// step; `probe` is the row whose height shows that it was measured again.
void drag_column(benchmark::State& state, int turns, int probe)
{
    Screen s;
    ui::AnalyticsResultDialog w(*s.ctx, review(static_cast<int>(state.range(0))));
    w.tabs->setCurrentWidget(w.formal);
    w.show();
    QApplication::processEvents();
    int i = 0;
    std::set<int> heights;
    for (auto _ : state) {
        w.formal->setColumnWidth(1, ++i % 2 ? 120 : 320);
        for (int turn = 0; turn < turns; ++turn)
            QApplication::processEvents();
        heights.insert(w.formal->rowHeight(probe));
    }
    state.counters["rows"] = static_cast<double>(w.formal->rowCount());
    // 2: the probed row was measured again at each width.
    state.counters["probe_heights"] = static_cast<double>(heights.size());
}

// One step of the drag: the figure of the frame budget.
void BM_ColumnResize(benchmark::State& state)
{
    drag_column(state, 1, 0);
}
BENCHMARK(BM_ColumnResize)->Arg(200)->Unit(benchmark::kMillisecond);

// The whole work of one step, every row measured, spread over several turns.
void BM_ColumnResizeAllRows(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    drag_column(state, n / 12 + 4, n - 1);
}
BENCHMARK(BM_ColumnResizeAllRows)->Arg(200)->Unit(benchmark::kMillisecond);

} // namespace
