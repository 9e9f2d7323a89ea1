// check_deadline for a cassation complaint over one case of 500 documents,
// each with its summary and half of them attached to dated events, in an
// encrypted database (budget 30 ms on the GUI thread). Baseline: the same
// query with its rows only fetched.
#include "storage/database.h"
#include "support/temp_dir.h"
#include "ui/procedural/proc_checks.h"

#include <QDate>
#include <benchmark/benchmark.h>

using namespace verdolina;

namespace {

constexpr int kDocuments = 500;

struct Register {
    testing::TempDir dir;
    std::unique_ptr<storage::Database> db = storage::open_database(dir / "data.db", QByteArray(32, 'k'));
    std::int64_t case_id = 0;

    Register()
    {
        case_id = db->insert("INSERT INTO cases(title, procedure) VALUES('Дело', 'ГПК')");
        db->transaction([&](storage::DbConnection&) {
            std::int64_t event = 0;
            for (int i = 0; i < kDocuments; ++i) {
                if (i % 2 == 0)
                    event = db->insert("INSERT INTO event(case_id, date) VALUES(?, ?)",
                        { case_id, QDate(2023, 1, 1).addDays(i).toString(Qt::ISODate) });
                const char* kinds[] = { "решение суда", "договор займа", "апелляционное определение", "претензия" };
                const std::int64_t doc
                    = db->insert("INSERT INTO document(case_id, event_id, path, sha256) VALUES(?,?,?, 'x')",
                        { case_id, i % 2 == 0 ? std::optional(event) : std::nullopt,
                            QStringLiteral("Дело/Папка %1/документ %2.pdf").arg(i / 50).arg(i) });
                db->insert("INSERT INTO document_summary(document_id, json) VALUES(?, ?)",
                    { doc,
                        QStringLiteral(R"({"doc_type": "%1", "date": "%2", "summary": "%3"})")
                            .arg(QString::fromUtf8(kinds[i % 4]),
                                i % 3 ? QDate(2023, 6, 1).addDays(i).toString(Qt::ISODate)
                                      : QStringLiteral("неизвестно"),
                                QString(400, u'т')) });
            }
        });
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
