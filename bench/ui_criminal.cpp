// The appeal-term hint of the criminal tab (is the verdict there, and its
// term) over one case of 2 000 documents, each with a summary of about 400
// characters and half of them attached to dated events, in an encrypted
// database, on a calendar loaded beforehand (budget 30 ms on the GUI thread);
// and the same hint as the tab shows it, offscreen.
#include "case_documents.h"
#include "support/qt_app.h"
#include "ui/app_context.h"
#include "ui/criminal/criminal.h"
#include "ui/pages/case_card.h"
#include "ui/pages/criminal_tab.h"

#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <benchmark/benchmark.h>
#include <cstdlib>

using namespace verdolina;

namespace {

constexpr int kDocuments = 2000;

const QStringList kKinds = { QStringLiteral("протокол допроса"), QStringLiteral("постановление о назначении экспертизы"),
    QStringLiteral("обвинительное заключение"), QStringLiteral("приговор") };
const QString kPath = QStringLiteral("Обжалование приговора/Том %1/документ %2.pdf");

struct Register : bench::CaseDocuments {
    Register()
        : CaseDocuments(kDocuments, QStringLiteral("УПК"), kKinds, kPath)
    {
    }
};

void BM_AppealHint(benchmark::State& state)
{
    Register r;
    const auto cal = deadlines::ProdCalendar::load();
    const QString verdict = QStringLiteral("приговор");
    bool found = false;
    for (auto _ : state) {
        // The documents are read once for both questions.
        const auto docs = procedural::_case_docs(*r.db, r.case_id);
        const auto lack = criminal::appeal_starting_point(docs, verdict);
        std::optional<criminal::AppealDeadline> dl;
        if (!lack)
            dl = criminal::appeal_deadline(docs, verdict, { .cal = &cal });
        found = dl.has_value();
        benchmark::DoNotOptimize(dl);
    }
    state.counters["found"] = found ? 1 : 0;
}
BENCHMARK(BM_AppealHint)->Unit(benchmark::kMillisecond);

// The same through the two database calls, each reading the documents.
void BM_AppealHintTwoReads(benchmark::State& state)
{
    Register r;
    const auto cal = deadlines::ProdCalendar::load();
    const QString verdict = QStringLiteral("приговор");
    for (auto _ : state) {
        std::optional<criminal::AppealDeadline> dl;
        if (!criminal::appeal_starting_point(*r.db, r.case_id, verdict))
            dl = criminal::appeal_deadline(*r.db, r.case_id, verdict, { .cal = &cal });
        benchmark::DoNotOptimize(dl);
    }
}
BENCHMARK(BM_AppealHintTwoReads)->Unit(benchmark::kMillisecond);

// The tab's own hint: the user's calendar looked up, the documents read
// once, the label set; the appeal chosen on a case of the same register.
void BM_CriminalTabHint(benchmark::State& state)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    testing::gui_app();
    testing::TempDir dir;
    auto ctx = ui::AppContext::open(config::AppPaths { dir / "data" });
    {
        ui::CaseCard card(*ctx, {});
        card.case_id = bench::add_case_documents(ctx->db(), kDocuments, QStringLiteral("УПК"), kKinds, kPath);
        auto& tab = *static_cast<ui::CriminalTab*>(card.criminal);
        tab.reload();
        tab.doc_type->setCurrentIndex(tab.doc_type->findData(criminal::APPEAL));
        for (auto _ : state) {
            tab._deadline_hint();
            benchmark::DoNotOptimize(tab.mode_hint->text());
        }
        state.counters["term"] = tab.mode_hint->text().startsWith(QStringLiteral("Срок")) ? 1 : 0;
    }
    ctx->shutdown();
}
BENCHMARK(BM_CriminalTabHint)->Unit(benchmark::kMillisecond);

} // namespace
