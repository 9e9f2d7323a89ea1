// GUI-thread time of one keystroke in the generation preview: the text
// written back into the item and the whole editor text highlighted again
// (placeholders, unclear marks, unmasked data), at 20 000 and 200 000
// characters of an anonymised case document. The budget is one frame
// (16 ms) at 20 000 characters.
#include "gui_app.h"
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

// Text as anonymised documents read: sentences with placeholders, now and
// then an unclear mark and an unmasked taxpayer number.
QString document_text(int chars)
{
    const QString sentences[] = {
        QStringLiteral("Истец [ФИО_1] обратился в суд с иском к [ОРГ_1] о взыскании задолженности по договору. "),
        QStringLiteral("Ответчик [ОРГ_1] обязательства по оплате не исполнил, претензию оставил без ответа. "),
        QStringLiteral("Согласно акту сверки долг составляет [СУММА_1], срок оплаты истёк [ДАТА_1]. "),
        QStringLiteral("Подпись [НЕРАЗБОРЧИВО] представителя по доверенности от [ДАТА_2]. "),
        QStringLiteral("Реквизиты плательщика: ИНН 500100732259, адрес [АДРЕС_1]. "),
    };
    QString out;
    for (int i = 0; out.size() < chars; ++i)
        out += sentences[i % 5];
    out.truncate(chars);
    return out;
}

void keystroke(benchmark::State& state)
{
    app();
    auto doc = std::make_shared<procedural::PreviewDoc>(1, QStringLiteral("иск.pdf"), std::nullopt,
        document_text(int(state.range(0))));
    auto event = std::make_shared<procedural::PreviewEvent>(
        1, QStringLiteral("2024-03-05"), std::nullopt, false, std::vector<procedural::PreviewDocPtr> { doc });
    ui::ProcPreviewDialog dlg({ event }, QStringLiteral("Исковое заявление"));
    dlg.editor->moveCursor(QTextCursor::End);
    QApplication::processEvents();
    for (auto _ : state) {
        QTest::keyClick(dlg.editor, Qt::Key_A);
        benchmark::DoNotOptimize(doc->text.size());
    }
    state.SetLabel(QStringLiteral("%1 highlight spans").arg(dlg.editor->extraSelections().size()).toStdString());
}

} // namespace

BENCHMARK(keystroke)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);
