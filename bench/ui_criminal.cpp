// The appeal-term hint of the criminal tab (is the verdict there, and its
// term) over one case of 2 000 documents, each with a summary of about 400
// characters and half of them attached to dated events, in an encrypted
// database, on a calendar loaded beforehand (budget 30 ms on the GUI thread).
#include "case_documents.h"
#include "ui/criminal/criminal.h"

#include <QDate>
#include <benchmark/benchmark.h>

using namespace verdolina;

namespace {

constexpr int kDocuments = 2000;

struct Register : bench::CaseDocuments {
    Register()
        : CaseDocuments(kDocuments, QStringLiteral("УПК"),
            { QStringLiteral("протокол допроса"), QStringLiteral("постановление о назначении экспертизы"),
                QStringLiteral("обвинительное заключение"), QStringLiteral("приговор") },
            QStringLiteral("Обжалование приговора/Том %1/документ %2.pdf"))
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

} // namespace
