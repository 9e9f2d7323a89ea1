// One applied update of the growing answer in the chat tab of a shown case
// card, offscreen: the answer so far (10 000 and 50 000 characters, with the
// case dictionary's placeholders of three parties every few lines) restored
// with the case dictionary, set on the bubble's label, laid out and painted
// by the event loop, below three earlier exchanges of the dialog (budget
// 16 ms at 50 000 characters, one frame).
// Baselines: the restore alone, and the label's text set and laid out
// without the restore.
#include "ui/pages/chat_tab.h"

#include "qt_app.h"
#include "support/temp_dir.h"
#include "ui/app_context.h"
#include "ui/pages/case_card.h"
#include "ui/repo.h"
#include "ui/widgets.h"

#include <QCoreApplication>
#include <QLabel>
#include <benchmark/benchmark.h>

using namespace verdolina;

namespace {

struct Streaming {
    Streaming()
    {
        bench::gui_app();
        ctx = ui::AppContext::open(config::AppPaths { dir / "data" });
        auto party = [&](const char* name, const char* kind) {
            storage::DbRow d;
            d.set("kind", QString::fromUtf8(kind));
            d.set("name", QString::fromUtf8(name));
            return ui::repo::save_party(ctx->db(), d);
        };
        const auto plaintiff = party("Иванов Иван Иванович", "ФЛ");
        const auto defendant = party("Петров Пётр Петрович", "ФЛ");
        const auto third = party("ООО «Ромашка»", "ЮЛ");
        ui::repo::CaseForm form;
        form.title = QStringLiteral("Иванов против Петрова");
        form.procedure = QStringLiteral("ГПК");
        form.represent_party_id = plaintiff;
        case_id = ui::repo::save_case(ctx->db(), form,
            { { plaintiff, QStringLiteral("Истец") }, { defendant, QStringLiteral("Ответчик") },
                { third, QStringLiteral("Третье лицо") } });

        // An answer as the service sends it: placeholders, not names.
        const QString line = chat::anonymize(chat::env_of(*ctx->core), case_id,
            QStringLiteral("Иванов Иван Иванович передал Петрову Петру Петровичу 100 000 рублей по расписке; "
                           "ООО «Ромашка» поручилось за возврат долга в срок до 01.09.2024.\n"));
        while (answer.size() < 60000)
            answer += line + QStringLiteral("Суд вправе взыскать долг и проценты за пользование займом.\n");

        // A dialog with three earlier exchanges of about 3 000 characters each.
        const auto dialog = chat::create_dialog(ctx->db(), case_id);
        for (int i = 0; i < 3; ++i) {
            chat::add_message(ctx->db(), dialog.id, QStringLiteral("user"),
                QStringLiteral("Какие доказательства есть?"), QStringLiteral("Какие доказательства есть?"));
            const QString earlier = answer.left(3000);
            chat::add_message(ctx->db(), dialog.id, QStringLiteral("assistant"), earlier, earlier);
        }

        card = std::make_unique<ui::CaseCard>(*ctx, ui::FolderAnalysisStart {});
        card->resize(1100, 800);
        card->show();
        card->open_case(case_id);
        card->tabs->setCurrentWidget(card->chat);
        tab().future.emplace(); // a request running in the dialog on screen
        tab().busy_case = case_id;
        tab().busy_dialog = tab().dialog_id;
        tab().render();
        settle();
    }
    ~Streaming()
    {
        tab().future.reset();
        card.reset();
        ctx->shutdown();
    }
    ui::ChatTab& tab() { return *static_cast<ui::ChatTab*>(card->chat); }
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    // The answer at `n` characters; `odd` changes its last one, so that
    // every update carries a new text, as a stream does.
    QString text(int n, bool odd) const { return answer.left(n - 1) + (odd ? u'.' : u','); }

    testing::TempDir dir;
    std::unique_ptr<ui::AppContext> ctx;
    std::unique_ptr<ui::CaseCard> card;
    std::int64_t case_id = 0;
    QString answer;
};

void BM_StreamUpdate(benchmark::State& state)
{
    Streaming s;
    const int n = static_cast<int>(state.range(0));
    const QString texts[2] = { s.text(n, false), s.text(n, true) };
    int i = 0;
    for (auto _ : state) {
        s.tab().partial = texts[i++ % 2];
        s.tab()._show_partial();
        // The layout, the deferred scroll and the paint of the visible part.
        Streaming::settle();
    }
    state.counters["chars"] = n;
    state.counters["placeholders_restored"]
        = s.tab().stream_label && !s.tab().stream_label->text().contains(QStringLiteral("[")) ? 1 : 0;
}
BENCHMARK(BM_StreamUpdate)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_StreamRestoreOnly(benchmark::State& state)
{
    Streaming s;
    const int n = static_cast<int>(state.range(0));
    const QString texts[2] = { s.text(n, false), s.text(n, true) };
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(s.tab().restore(texts[i++ % 2]));
    state.counters["chars"] = n;
}
BENCHMARK(BM_StreamRestoreOnly)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_StreamLabelOnly(benchmark::State& state)
{
    Streaming s;
    const int n = static_cast<int>(state.range(0));
    const QString texts[2] = { s.tab().restore(s.text(n, false)), s.tab().restore(s.text(n, true)) };
    int i = 0;
    for (auto _ : state) {
        s.tab().stream_label->setText(texts[i++ % 2]);
        Streaming::settle();
    }
    state.counters["chars"] = n;
}
BENCHMARK(BM_StreamLabelOnly)->Arg(50000)->Unit(benchmark::kMillisecond);

} // namespace
