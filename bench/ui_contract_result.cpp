// The contract-review result window over a review of 300 clauses, each with
// the wording, risk, practice note, basis and proposed wording a long lease
// review has: the window built and laid out on screen; one column of the
// clause table resized, with the rows on screen refitted in the next turn of
// the event loop (budget one frame, 16 ms) and the rest a chunk per turn; and
// one full refit of every row for comparison. Offscreen, the program's theme.
#include "gui_context.h"
#include "ui/dialogs/contract_result.h"

#include <QTableWidget>
#include <benchmark/benchmark.h>

using namespace verdolina;
using util::Json;

namespace {

const char* const kLevels[] = { "высокий", "средний", "низкий", "нет" };

std::string sentence(const char* text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

docx::ReviewResult review(int clauses)
{
    docx::ReviewResult r;
    r.task_id = 1;
    r.title = QStringLiteral("Договор аренды склада");
    r.side_label = QStringLiteral("Сторона 2 (Арендатор)");
    Json list = Json::array();
    for (int i = 0; i < clauses; ++i)
        list.push_back({ { "clause", "п. " + std::to_string(i + 1) + "." + std::to_string(i % 7 + 1) },
            { "risk_level", kLevels[i % 4] },
            { "risk", sentence("Условие позволяет арендодателю в одностороннем порядке изменить арендную плату. ", 2) },
            { "practice_note", "Суды признают такие условия допустимыми при наличии согласованного порядка." },
            { "current_text",
                sentence(
                    "Арендодатель вправе ежегодно пересматривать размер арендной платы, уведомив арендатора. ", 3) },
            { "legal_basis", "п. 3 ст. 614 ГК РФ" },
            { "proposed_text",
                sentence("Размер арендной платы может быть изменён по соглашению сторон не чаще одного раза в год. ",
                    3) } });
    r.data = { { "contract_type", "Аренда нежилого помещения" }, { "overall_risk", "средний" },
        { "summary", "Договор в целом приемлем.\nЕсть риски для арендатора." }, { "clauses", std::move(list) } };
    return r;
}

using Screen = bench::GuiContext;

// The window of `clauses` clauses on screen, every row fitted.
struct Shown : Screen {
    explicit Shown(int clauses)
        : w(*ctx, review(clauses))
    {
        w.show();
        settle();
    }
    void settle()
    {
        while (w.refitting())
            QApplication::processEvents();
    }
    ui::ContractResultDialog w;
};

// Construction alone, then construction with the window shown and laid out
// (its first refit included).
void BM_BuildResultWindow(benchmark::State& state)
{
    Screen s;
    const docx::ReviewResult r = review(static_cast<int>(state.range(0)));
    const bool shown = state.range(1) != 0;
    for (auto _ : state) {
        ui::ContractResultDialog w(*s.ctx, r);
        if (shown) {
            w.show();
            QApplication::processEvents();
        }
        benchmark::DoNotOptimize(w.clauses->rowCount());
        state.PauseTiming();
        w.hide();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildResultWindow)->Args({ 300, 0 })->Args({ 300, 1 })->Unit(benchmark::kMillisecond);

// One user resize of the "Пункт" column: the header's signals and the turn
// of the event loop that refits the clause rows on screen and the first
// chunk of the others (the budget is for this turn).
void BM_ResizeClauseColumn(benchmark::State& state)
{
    Shown s(static_cast<int>(state.range(0)));
    int width = 120;
    for (auto _ : state) {
        width = width == 120 ? 160 : 120;
        s.w.clauses->setColumnWidth(0, width);
        QApplication::processEvents();
        benchmark::DoNotOptimize(s.w.clauses->rowHeight(0));
        state.PauseTiming();
        s.settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ResizeClauseColumn)->Arg(300)->Unit(benchmark::kMillisecond);

// The same resize until every clause row is fitted again, over however many
// turns that takes (counter "turns"), for comparison with one full refit.
void BM_ResizeClauseColumnSettled(benchmark::State& state)
{
    Shown s(static_cast<int>(state.range(0)));
    int width = 120;
    int turns = 0;
    for (auto _ : state) {
        width = width == 120 ? 160 : 120;
        s.w.clauses->setColumnWidth(0, width);
        turns = 0;
        do {
            QApplication::processEvents();
            ++turns;
        } while (s.w.refitting());
    }
    state.counters["turns"] = turns;
}
BENCHMARK(BM_ResizeClauseColumnSettled)->Arg(300)->Unit(benchmark::kMillisecond);

// Qt's own refit of every row in one go, the former way.
void BM_FullRefit(benchmark::State& state)
{
    Shown s(static_cast<int>(state.range(0)));
    for (auto _ : state)
        s.w.clauses->resizeRowsToContents();
}
BENCHMARK(BM_FullRefit)->Arg(300)->Unit(benchmark::kMillisecond);

} // namespace
