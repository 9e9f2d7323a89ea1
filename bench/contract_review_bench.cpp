// Contract review: the repair of a 300 KB reply cut inside its last clause
// (budget 100 ms), reading that stored reply back with real names (the
// result window does it on the GUI thread; budget 150 ms), and the export of
// 60 edits into a 150 000-character DOCX (budget 2 s).
#include "anon/party_names.h"
#include "docx/document.h"
#include "storage/database.h"
#include "storage/field_cipher.h"
#include "storage/storage_fixtures.h"
#include "support/temp_dir.h"
#include "tasks/contract_review.h"
#include "tasks/review.h"
#include "util/path.h"

#include <benchmark/benchmark.h>

namespace verdolina {
namespace {

using util::Json;
namespace fs = std::filesystem;

// One clause of the reply, about 600 bytes, naming the party by `who`.
Json clause(int i, const QString& who, const QString& current)
{
    // The index drives everything that varies. The number runs in tens from "1.1", so i = 9 gives
    // "1.10" and i = 10 gives "2.1", and the risk level cycles with i % 3. The proposed text is
    // `current` with a tail added, so the two wordings differ only at the end.
    return Json { { "clause", QStringLiteral("%1.%2").arg(i / 10 + 1).arg(i % 10 + 1).toStdString() },
        { "current_text", current.toStdString() },
        { "risk",
            (QStringLiteral("Условие смещает риски на ") + who
                + QStringLiteral(": неустойка без предела, одностороннее изменение цены и сроков, отказ от "
                                 "ответственности за качество работ."))
                .toStdString() },
        { "risk_level",
            i % 3 == 0       ? "высокий"
                : i % 3 == 1 ? "средний"
                             : "низкий" },
        { "legal_basis", "ст. 310, 333, 421, 450.1 ГК РФ" },
        { "practice_note", "Суды снижают неустойку по ст. 333 ГК РФ при явной несоразмерности." },
        { "proposed_text", (current + QStringLiteral(" — в редакции, согласованной сторонами.")).toStdString() } };
}

// A reply of about `bytes` bytes in the review schema; its clauses quote
// `wordings` in turn.
std::string reply_of(std::size_t bytes, const QString& who, const QStringList& wordings)
{
    Json clauses = Json::array();
    Json reply = { { "summary", ("Договор подряда с " + who + ".").toStdString() }, { "contract_type", "подряд" },
        { "overall_risk", "высокий" }, { "clauses", Json::array() } };
    std::string text;
    // `text` is refreshed only after every 50th clause, because serialising the growing reply on
    // each step would cost quadratic time. The loop therefore stops at a multiple of 50 clauses
    // and may overshoot `bytes` by up to 50 of them. `wordings` must not be empty, since its size
    // is the divisor.
    for (int i = 0; text.size() < bytes; ++i) {
        clauses.push_back(clause(i, who, wordings[i % wordings.size()]));
        if (i % 50 == 49) {
            reply["clauses"] = clauses;
            text = util::dumps(reply);
        }
    }
    reply["clauses"] = clauses;
    // Added after the sizing loop, so it comes on top of the size asked for.
    reply["key_threats"] = { "Неустойка", "Цена" };
    return util::dumps(reply);
}

// The same reply cut inside the `risk` text of its last clause.
std::string cut_in_last_clause(const std::string& reply)
{
    // The opening quote in the pattern keeps it from matching `overall_risk`, and the closing one
    // from matching `risk_level`. The pattern depends on the serialiser putting a space after the
    // colon, and the reply needs at least one clause.
    const std::size_t last = reply.rfind("\"risk\": \"");
    // The pattern is 9 bytes long, so 21 bytes of the value remain. The string, its clause, the
    // array and the reply object are all left open, and whatever followed is gone.
    return reply.substr(0, last + 30);
}

// Builds `count` paragraphs that differ from each other by their number, which opens the text and
// recurs in the filler. A quoted paragraph can thus be told from its neighbours.
QStringList paragraph_wordings(int count, int chars)
{
    QStringList out;
    for (int i = 0; i < count; ++i) {
        QString p = QStringLiteral("%1. Подрядчик выполняет работы по договору в установленный срок, ").arg(i + 1);
        while (p.size() < chars)
            p += QStringLiteral("соблюдая требования к качеству, порядку приёмки и оплате этапа %1; ").arg(i + 1);
        // The cut may fall just after a space, which is trimmed before the full stop is added. The
        // result has at most `chars` + 1 characters.
        out << p.left(chars).trimmed() + QLatin1Char('.');
    }
    return out;
}

// The reply is built and cut before the loop, so only the repair is timed. It needs no database,
// because the placeholder stays a plain string here.
void BM_repair_truncated(benchmark::State& state)
{
    const QString who = QStringLiteral("[ФИО_1]");
    const QString cut = QString::fromStdString(cut_in_last_clause(reply_of(300'000, who, paragraph_wordings(20, 200))));
    std::size_t clauses = 0;
    for (auto _ : state) {
        const auto v = tasks::repair_truncated(cut);
        // A failed repair counts as 0 clauses, so it shows in the counter instead of passing for a
        // fast run.
        clauses = v ? (*v)["clauses"].size() : 0;
        benchmark::DoNotOptimize(clauses);
    }
    // Measured in UTF-8 bytes, since QString counts UTF-16 units and a Cyrillic letter takes one
    // of those but two bytes.
    state.counters["reply_kb"] = static_cast<double>(cut.toUtf8().size()) / 1024.0;
    state.counters["clauses"] = static_cast<double>(clauses);
}
BENCHMARK(BM_repair_truncated)->Unit(benchmark::kMillisecond);

// A finished review stored as the review step leaves it: a hidden case with
// its dictionary, a document, a task payload and the generation row.
struct StoredReview {
    // Member order matters: the folder must exist before the database is opened in it, and
    // destruction runs backwards, so the runner goes first, then the client, cipher and database,
    // and the folder last.
    testing::TempDir dir;
    std::unique_ptr<storage::Database> db = storage::open_database(dir / "data.db", testing::test_key('k'));
    storage::FieldCipher cipher { testing::test_key('f') };
    std::unique_ptr<api::WorkerClient> client = std::make_unique<api::WorkerClient>(
        QStringLiteral("https://127.0.0.1:9/v1"), std::make_shared<api::TokenStore>());
    std::unique_ptr<tasks::ContractReview> runner;
    std::int64_t task_id = 0;

    // Writes the rows directly instead of running a review. `paragraphs` is used only when
    // `with_docx` is set; otherwise the payload carries an empty `doc_ids` object.
    StoredReview(const std::string& reply_body, const QStringList& paragraphs, bool with_docx)
    {
        tasks::FolderAnalysis::Options o;
        o.page_cache_dir = dir / "cache" / "pages";
        o.tmp_dir = dir / "tmp";
        runner = std::make_unique<tasks::ContractReview>(*db, *client, cipher, o, dir / "results" / "contracts");
        const fs::path batch = dir / "tmp" / "contract_1";
        fs::create_directories(batch);
        const std::int64_t case_id = db->insert("INSERT INTO cases(title, folder_path, in_list) VALUES(?, ?, 0)",
            { QStringLiteral("Проверка договора: Подряд"), util::path_to_qstring(batch) });
        Json doc_ids = Json::object();
        if (with_docx) {
            auto doc = docx::Document::blank();
            for (const QString& p : paragraphs)
                doc.add_paragraph(p);
            doc.save(batch / "Договор.docx");
            // The document row and the `doc_ids` key both carry the file's name relative to the
            // batch folder, so all three must change together.
            doc_ids["Договор.docx"] = db->insert(
                "INSERT INTO document(case_id, path, sha256, status) VALUES(?, 'Договор.docx', '0', 'anonymized')",
                { case_id });
        }
        const Json payload = { { "case_id", case_id }, { "folder", util::path_to_qstring(batch).toStdString() },
            { "doc_ids", doc_ids }, { "sources", Json::object() }, { "side", "side1" }, { "mode", "standard" },
            { "title", "Подряд" } };
        task_id = runner->queue.enqueue(tasks::contract_review::KIND, payload, QStringLiteral("done"));
        const std::int64_t gen = db->insert("INSERT INTO generation(case_id, task_type, output_json, status) "
                                            "VALUES(?, 'contract_review', ?, 'done')",
            { case_id, QString::fromStdString(reply_body) });
        // The payload queued above has no generation id yet. It is written again with the id of
        // the row just inserted, which links the task to its reply.
        Json p = payload;
        p["generation_id"] = gen;
        runner->queue.update(task_id, tasks::TaskFields().payload(p).status(tasks::TaskStatus::DONE));
    }

    // The placeholder of a party registered in the case's dictionary.
    static QString party(tasks::ContractReview& r, std::int64_t case_id)
    {
        auto anon = r._anonymizer(case_id);
        const auto e
            = anon::register_party(anon->anon(), QStringLiteral("Иванов Иван Иванович"), QStringLiteral("Подрядчик"));
        // The entry has to be in the store before a reply quotes it: `result()` is given only a
        // task id, not this anonymizer.
        anon->store().save();
        return e->placeholder();
    }
};

// The review is first stored with an empty object as its reply, and the full one replaces it once
// the placeholder is known. All of this happens before the loop, so only `result()` is timed.
void BM_result(benchmark::State& state)
{
    // The dictionary entry is made first; the reply then quotes its placeholder.
    StoredReview setup(std::string("{}"), {}, false);
    const std::int64_t case_id = setup.runner->queue.get(setup.task_id).payload["case_id"];
    const QString who = StoredReview::party(*setup.runner, case_id);
    const std::string reply = cut_in_last_clause(reply_of(300'000, who, paragraph_wordings(20, 200)));
    // No WHERE is needed, because the fresh database holds just the one generation row made by the
    // constructor.
    setup.db->run("UPDATE generation SET output_json=?", { QString::fromStdString(reply) });
    std::size_t clauses = 0;
    for (auto _ : state) {
        // Each pass checks both halves of the work: the reply was recognised as cut, and the
        // placeholder in its summary became the real name again.
        const docx::ReviewResult res = setup.runner->result(setup.task_id);
        clauses = res.data["clauses"].size();
        if (!res.truncated || !QString::fromStdString(res.data["summary"]).contains(QStringLiteral("Иванов")))
            state.SkipWithError("the stored reply did not read back");
    }
    state.counters["clauses"] = static_cast<double>(clauses);
}
BENCHMARK(BM_result)->Unit(benchmark::kMillisecond);

void BM_export_60_edits(benchmark::State& state)
{
    const QStringList paragraphs = paragraph_wordings(300, 500); // 150 000 characters
    QStringList edited;
    // Takes paragraphs 0, 5, 10 and so on up to 295, which spreads the edits over the whole
    // document.
    for (int i = 0; i < 60; ++i)
        edited << paragraphs[i * 5];
    Json clauses = Json::array();
    // Each clause quotes its paragraph word for word as its current text, so the wording to be
    // replaced does occur in the DOCX built from the same list.
    for (int i = 0; i < 60; ++i)
        clauses.push_back(clause(i, QStringLiteral("подрядчика"), edited[i]));
    const Json reply = { { "summary", "Подряд" }, { "clauses", clauses } };
    StoredReview setup(util::dumps(reply), paragraphs, true);
    int run = 0;
    std::size_t placed = 0;
    for (auto _ : state) {
        // Every run gets its own output folder, "out1", "out2" and so on, so no run meets the
        // files of an earlier one.
        const auto ex = setup.runner->export_review(setup.task_id, setup.dir / ("out" + std::to_string(++run)));
        // The number of edits applied in the first redline, to be read against the 60 requested; 0
        // if no redline was made.
        placed = ex.redlines.empty() ? 0 : ex.redlines[0].applied.size();
    }
    state.counters["placed"] = static_cast<double>(placed);
}
// The count is fixed at three runs, instead of being left to the library to choose.
BENCHMARK(BM_export_60_edits)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
} // namespace verdolina
