// GUI-thread time per progress event of the background-task box (the slot
// alone, and with the relayout and repaint it causes on a shown box); and
// the main window built with its first page, shown and painted once.
#include "qt_app.h"
#include "ui/main_window.h"
#include "ui/sidebar.h"
#include "ui/ui_test_util.h"

#include <QApplication>
#include <benchmark/benchmark.h>

using namespace verdolina::ui;

namespace {

QApplication& app()
{
    return verdolina::bench::gui_app();
}

// The reads the box makes per event are answered from memory, as a warm
// database cache would; the figure is the box's own work.

void run(benchmark::State& state, bool shown)
{
    app();
    TaskWidget box(verdolina::testing::running_analysis_source("Иванов И. И. к ООО «Ромашка»"));
    box.resize(236, 140);
    if (shown)
        box.show();
    QApplication::processEvents();
    int i = 0;
    for (auto _ : state) {
        const int page = i++ % 32;
        box.on_progress(verdolina::tasks::ProgressEvent {
            12, "ocr", "Распознавание страниц", 0.0, page * 3.1, "running", QString("стр. %1 из 32").arg(page + 1) });
        if (shown)
            QApplication::processEvents();
    }
    state.SetLabel(shown ? "slot + layout + paint" : "slot");
}

void BM_TaskBoxProgress(benchmark::State& state)
{
    run(state, false);
}
void BM_TaskBoxProgressShown(benchmark::State& state)
{
    run(state, true);
}

// Placeholder pages stand for the pages that have not landed, so this is
// the frame's own share of the time to the shown window.
void BM_MainWindowShown(benchmark::State& state)
{
    app();
    for (auto _ : state) {
        WindowServices svc;
        svc.tasks = verdolina::testing::running_analysis_source("Иванов И. И. к ООО «Ромашка»");
        svc.running = [] { return QSet<qint64>(); };
        svc.run_task = [](qint64) {};
        svc.resume_all = [] {};
        svc.close_to_tray = [] { return false; };
        svc.has_profile = [] { return true; };
        MainWindow w(std::move(svc), "0.6.1");
        w.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(w.isVisible());
    }
}

} // namespace

BENCHMARK(BM_TaskBoxProgress)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TaskBoxProgressShown)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MainWindowShown)->Unit(benchmark::kMillisecond);
