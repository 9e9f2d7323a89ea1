// check_deadline for a cassation complaint over one case of 500 documents,
// each with its summary and half of them attached to dated events, in an
// encrypted database (budget 30 ms on the GUI thread). Baseline: the same
// query with its rows only fetched.
#include "case_documents.h"
#include "ui/procedural/proc_checks.h"

#include <QDate>
#include <benchmark/benchmark.h>

using namespace verdolina;

namespace {

constexpr int kDocuments = 500;

struct Register : bench::CaseDocuments {
    Register()
        : CaseDocuments(kDocuments, QStringLiteral("ГПК"),
            { QStringLiteral("решение суда"), QStringLiteral("договор займа"),
                QStringLiteral("апелляционное определение"), QStringLiteral("претензия") },
            QStringLiteral("Дело/Папка %1/документ %2.pdf"))
    {
    }
};

void BM_CheckDeadline(benchmark::State& state)
{
    Register r;
    const auto& cass = procedural::proc_type(QStringLiteral("Кассационная жалоба"));
    bool found = false;
    for (auto _ : state) {
        const auto info = procedural::check_deadline(*r.db, r.case_id, cass, QStringLiteral("ГПК"));
        found = info.has_value();
        benchmark::DoNotOptimize(info);
    }
    state.counters["found"] = found ? 1 : 0;
}
BENCHMARK(BM_CheckDeadline)->Unit(benchmark::kMillisecond);

void BM_CaseDocumentsQuery(benchmark::State& state)
{
    Register r;
    for (auto _ : state)
        benchmark::DoNotOptimize(r.db->query("SELECT d.path, d.event_id, s.json, e.date AS event_date FROM document d "
                                             "LEFT JOIN document_summary s ON s.document_id=d.id "
                                             "LEFT JOIN event e ON e.id=d.event_id WHERE d.case_id=?",
            { r.case_id }));
}
BENCHMARK(BM_CaseDocumentsQuery)->Unit(benchmark::kMillisecond);

} // namespace
