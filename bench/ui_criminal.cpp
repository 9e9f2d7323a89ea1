// The appeal-term hint of the criminal tab (is the verdict there, and its
// term) over one case of 2 000 documents, each with a summary of about 400
// characters and half of them attached to dated events, in an encrypted
// database, on a calendar loaded beforehand (budget 30 ms on the GUI thread).
#include "storage/database.h"
#include "support/temp_dir.h"
#include "ui/criminal/criminal.h"

#include <QDate>
#include <benchmark/benchmark.h>

using namespace verdolina;

namespace {

constexpr int kDocuments = 2000;

struct Register {
    testing::TempDir dir;
    std::unique_ptr<storage::Database> db = storage::open_database(dir / "data.db", QByteArray(32, 'k'));
    std::int64_t case_id = 0;

    Register()
    {
        case_id = db->insert("INSERT INTO cases(title, procedure) VALUES('Дело', 'УПК')");
        db->transaction([&](storage::DbConnection&) {
            std::int64_t event = 0;
            for (int i = 0; i < kDocuments; ++i) {
                if (i % 2 == 0)
                    event = db->insert("INSERT INTO event(case_id, date) VALUES(?, ?)",
                        { case_id, QDate(2023, 1, 1).addDays(i).toString(Qt::ISODate) });
                const char* kinds[] = { "протокол допроса", "постановление о назначении экспертизы",
                    "обвинительное заключение", "приговор" };
                const std::int64_t doc
                    = db->insert("INSERT INTO document(case_id, event_id, path, sha256) VALUES(?,?,?, 'x')",
                        { case_id, i % 2 == 0 ? std::optional(event) : std::nullopt,
                            QStringLiteral("Обжалование приговора/Том %1/документ %2.pdf").arg(i / 200).arg(i) });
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
