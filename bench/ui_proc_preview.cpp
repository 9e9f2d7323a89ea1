// GUI-thread time of one keystroke in the generation preview: the text
// written back into the item and the whole editor text highlighted again
// (placeholders, unclear marks, unmasked data), at 20 000 and 200 000
// characters of an anonymised case document. The budget is one frame
// (16 ms) at 20 000 characters.
#include "qt_app.h"
#include "ui/dialogs/preview.h"
#include "ui/dialogs/proc_preview.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>
#include <benchmark/benchmark.h>

using namespace verdolina;

namespace {

QApplication& app()
{
    return verdolina::bench::gui_app();
}

// Text as anonymised documents read: paragraphs of sentences with
// placeholders, now and then an unclear mark and an unmasked taxpayer number.
QString document_text(int chars, bool paragraphs = true)
{
    const QString sentences[] = {
        QStringLiteral("Истец [ФИО_1] обратился в суд с иском к [ОРГ_1] о взыскании задолженности по договору. "),
        QStringLiteral("Ответчик [ОРГ_1] обязательства по оплате не исполнил, претензию оставил без ответа. "),
        QStringLiteral("Согласно акту сверки долг составляет [СУММА_1], срок оплаты истёк [ДАТА_1]. "),
        QStringLiteral("Подпись [НЕРАЗБОРЧИВО] представителя по доверенности от [ДАТА_2]. "),
        QStringLiteral("Реквизиты плательщика: ИНН 500100732259, адрес [АДРЕС_1]. "),
    };
    QString out;
    // Paragraphs of five sentences, as a document's text layer reads.
    for (int i = 0; out.size() < chars; ++i)
        out += sentences[i % 5] + (paragraphs && i % 5 == 4 ? QStringLiteral("\n") : QString());
    out.truncate(chars);
    return out;
}

struct Fixture {
    std::shared_ptr<procedural::PreviewDoc> doc;
    std::unique_ptr<ui::ProcPreviewDialog> dlg;
    explicit Fixture(int chars, bool paragraphs = true)
    {
        app();
        doc = std::make_shared<procedural::PreviewDoc>(
            1, QStringLiteral("иск.pdf"), std::nullopt, document_text(chars, paragraphs));
        auto event = std::make_shared<procedural::PreviewEvent>(
            1, QStringLiteral("2024-03-05"), std::nullopt, false, std::vector<procedural::PreviewDocPtr> { doc });
        dlg = std::make_unique<ui::ProcPreviewDialog>(procedural::PreviewItems { event }, QStringLiteral("Иск"));
        dlg->editor->moveCursor(QTextCursor::End);
        QApplication::processEvents();
    }
};

// The keystroke alone: the text written back into the item; the highlight
// waits for the next turn of the event loop.
void keystroke(benchmark::State& state)
{
    Fixture f(int(state.range(0)));
    for (auto _ : state) {
        QTest::keyClick(f.dlg->editor, Qt::Key_A);
        benchmark::DoNotOptimize(f.doc->text.size());
        state.PauseTiming();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}

// A keystroke and the turn of the loop that highlights the text again;
// second argument 0: the whole text one line (a text layer without breaks).
void keystroke_and_highlight(benchmark::State& state)
{
    Fixture f(int(state.range(0)), state.range(1) != 0);
    for (auto _ : state) {
        QTest::keyClick(f.dlg->editor, Qt::Key_A);
        QApplication::processEvents();
    }
    state.SetLabel(QStringLiteral("%1 highlight spans").arg(f.dlg->editor->extraSelections().size()).toStdString());
}

// Ten keystrokes typed ahead of one turn of the loop: one highlight pass.
void burst_of_ten(benchmark::State& state)
{
    Fixture f(int(state.range(0)));
    for (auto _ : state) {
        for (int i = 0; i < 10; ++i)
            QTest::keyClick(f.dlg->editor, Qt::Key_A);
        QApplication::processEvents();
    }
}

// The spans alone, without the editor: how much of a highlight pass is the
// search for placeholders, unclear marks and unmasked data.
void spans(benchmark::State& state)
{
    const QString text = document_text(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(ui::compute_spans(text, {}, {}).size());
}

} // namespace

BENCHMARK(spans)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(keystroke)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(keystroke_and_highlight)
    ->Args({ 20000, 1 })
    ->Args({ 200000, 1 })
    ->Args({ 20000, 0 })
    ->Args({ 200000, 0 })
    ->Unit(benchmark::kMillisecond);
BENCHMARK(burst_of_ten)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);
