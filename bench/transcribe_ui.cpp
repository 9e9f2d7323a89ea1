// GUI-thread time of the transcription page where the lawyer feels it: one
// keystroke in the file field (the control update with its local read of
// what is still to download), the table filled with 3 000 utterances and
// filtered per keystroke on a shown page, and the addition of a three-hour
// transcript to a case (DOCX, anonymisation, rows and event) over a real
// encrypted database.
#include "qt_app.h"
#include "support/temp_dir.h"
#include "ui/app_context.h"
#include "ui/pages/transcribe.h"
#include "ui/repo.h"
#include "ui/theme.h"
#include "ui/transcription.h"

#include <QApplication>
#include <QLineEdit>
#include <QTableWidget>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>

using namespace verdolina;
using namespace verdolina::ui;

namespace {

QApplication& app()
{
    return verdolina::bench::gui_app();
}

struct World {
    testing::TempDir dir;
    std::unique_ptr<AppContext> ctx;
    World()
    {
        app();
        ctx = AppContext::open(config::AppPaths { dir / "data" });
    }
    ~World() { ctx->shutdown(); }
};

const QStringList kPhrases = {
    QStringLiteral("Суд переходит к исследованию письменных доказательств по делу."),
    QStringLiteral("Истец Иванов Иван Иванович поддерживает исковые требования в полном объёме."),
    QStringLiteral("Представитель ответчика просит приобщить к материалам дела копию договора поставки."),
    QStringLiteral("Возражений нет, ваша честь."),
    QStringLiteral("Свидетель Петров Пётр Петрович предупреждён об уголовной ответственности."),
};

// `n` utterances, one every `step` seconds, two speakers, every fifth with a role.
transcribe::Transcript long_transcript(int n, double step)
{
    transcribe::Transcript t;
    t.source = QStringLiteral("заседание.m4a");
    for (int i = 0; i < n; ++i) {
        transcribe::Segment s;
        s.start = i * step;
        s.end = i * step + step * 0.8;
        s.text = kPhrases[i % kPhrases.size()];
        s.speaker = i % 3 == 0 ? QStringLiteral("Спикер 2") : QStringLiteral("Спикер 1");
        if (i % 5 == 0)
            s.role = QStringLiteral("Судья");
        t.segments.push_back(s);
    }
    t.duration = n * step;
    return t;
}

void BM_UpdateControlsPerKeystroke(benchmark::State& state)
{
    World w;
    TranscribePage page(*w.ctx);
    page.resize(1100, 800);
    page.show();
    QApplication::processEvents();
    int i = 0;
    for (auto _ : state)
        page.path->setText(QStringLiteral("/home/lawyer/Записи/заседание-%1.m4a").arg(i++ % 100));
    state.SetLabel("budget 2 ms");
}
BENCHMARK(BM_UpdateControlsPerKeystroke)->Unit(benchmark::kMicrosecond);

// A shown page holding a transcript of `n` utterances, not yet in the table.
std::unique_ptr<TranscribePage> shown_page(World& w, int n)
{
    auto page = std::make_unique<TranscribePage>(*w.ctx);
    page->resize(1100, 800);
    page->show();
    page->transcript = long_transcript(n, 3.6);
    page->_update_controls();
    QApplication::processEvents();
    return page;
}

void BM_FillTable3000(benchmark::State& state)
{
    World w;
    auto page = shown_page(w, 3000);
    for (auto _ : state) {
        page->_fill_table();
        QApplication::processEvents();
    }
    state.SetLabel("budget 200 ms");
}
BENCHMARK(BM_FillTable3000)->Unit(benchmark::kMillisecond);

void BM_FilterPerKeystroke(benchmark::State& state)
{
    World w;
    auto page = shown_page(w, 3000);
    page->_fill_table();
    QApplication::processEvents();
    const QStringList typed = { QStringLiteral("д"), QStringLiteral("до"), QStringLiteral("дог"),
        QStringLiteral("догов"), QStringLiteral("догово"), QStringLiteral("договор"), QStringLiteral("") };
    int i = 0;
    for (auto _ : state) {
        page->search->setText(typed[i++ % typed.size()]);
        QApplication::processEvents();
    }
    state.SetLabel("budget 30 ms");
}
BENCHMARK(BM_FilterPerKeystroke)->Unit(benchmark::kMillisecond);

void BM_AddThreeHourTranscriptToCase(benchmark::State& state)
{
    World w;
    storage::Database& db = w.ctx->db();
    auto party = [&](const QString& name) {
        storage::DbRow d;
        d.set("kind", QStringLiteral("ФЛ"));
        d.set("name", name);
        return repo::save_party(db, d);
    };
    repo::CaseForm form;
    form.title = QStringLiteral("Иванов против Петрова");
    const auto case_id = repo::save_case(db, form,
        { { party(QStringLiteral("Иванов Иван Иванович")), QStringLiteral("Истец") },
            { party(QStringLiteral("Петров Пётр Петрович")), QStringLiteral("Ответчик") } });
    // Three hours, an utterance every 6 s.
    const transcribe::Transcript tr = long_transcript(1800, 6.0);
    for (auto _ : state)
        benchmark::DoNotOptimize(add_to_case(*w.ctx->core, case_id, tr, QStringLiteral("2025-03-05")));
    state.SetLabel("budget 2 s");
}
BENCHMARK(BM_AddThreeHourTranscriptToCase)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
