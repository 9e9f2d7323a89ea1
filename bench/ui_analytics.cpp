// load of a stored outcome estimate of 300 KB: the tolerant parse, the
// restoration of the case's placeholders and the sanitising, as the result
// window does on the GUI thread (budget 30 ms). Encrypted database, a case
// dictionary of a few dozen entries.
#include "api/worker_client.h"
#include "storage/database.h"
#include "storage/field_cipher.h"
#include "support/temp_dir.h"
#include "tasks/folder_analysis.h"
#include "ui/analytics/analytics.h"
#include "util/json.h"

#include <benchmark/benchmark.h>

using namespace verdolina;

namespace {

// Members are declared in dependency order, and destruction runs in reverse: the runner and the
// analysis go first, then the client, cipher and database they were built from, and last the
// temporary directory holding the database file. Keep that order when adding a member.
struct Stored {
    testing::TempDir dir;
    std::unique_ptr<storage::Database> db = storage::open_database(dir / "data.db", QByteArray(32, 'k'));
    storage::FieldCipher cipher { QByteArray(32, 'f') };
    api::WorkerClient client { QStringLiteral("https://127.0.0.1:9"), std::make_shared<api::TokenStore>() };
    std::unique_ptr<tasks::FolderAnalysis> analysis;
    std::unique_ptr<analytics::AnalyticsTasks> runner;
    std::int64_t gid = 0;
    std::size_t bytes = 0;

    Stored()
    {
        tasks::FolderAnalysis::Options o;
        o.page_cache_dir = dir / "cache";
        o.tmp_dir = dir / "tmp";
        o.settings = tasks::SettingsAccess::own();
        analysis = std::make_unique<tasks::FolderAnalysis>(*db, client, cipher, o);
        runner = std::make_unique<analytics::AnalyticsTasks>(procedural::GenerationEnv { *db, *analysis, dir / "data" });
        const std::int64_t case_id = db->insert("INSERT INTO cases(title) VALUES('Дело')");
        // The letter repeats after 30 people (i = 30 gives the same one as i = 0), so the text has
        // 30 distinct surnames but 40 distinct phone endings, 10 to 49.
        QString people;
        for (int i = 0; i < 40; ++i)
            people += QStringLiteral("Свидетель Петров%1 Пётр Петрович, тел. +7 916 123-45-%2. ").arg(QChar(u'а' + i % 30)).arg(10 + i);
        // The dictionary is filled for the same case that the generation row below refers to,
        // since placeholders are numbered per case.
        analysis->_anonymizer(case_id)->anon().analyze(people);
        util::Json factors = util::Json::array();
        // The limit is in bytes of serialised JSON, where a Cyrillic letter takes two. The whole
        // array is dumped again on each pass, which is slow but stays in the untimed setup.
        // Placeholder numbers cycle from 1 to 40.
        for (int i = 0; factors.dump().size() < 300 * 1000; ++i)
            factors.push_back({ { "factor",
                                    QStringLiteral("Показания [ФИО_%1] подтверждают передачу денег; неустойка 0,1 % в день. "
                                                   "Шансы на успех около 70 %.")
                                        .arg(1 + i % 40)
                                        .toStdString() },
                { "weight", "сильный" }, { "source", "Документ «Расписка», стр. 2" } });
        const util::Json answer = { { "assessment", "скорее высокая (75 %)" }, { "probability", 0.75 },
            { "summary", "[ФИО_1] вернёт долг. Вероятность выигрыша 75 %." }, { "factors_for", factors },
            { "conditions", util::Json::array({ "Новые доказательства" }) } };
        // The Markdown fence makes the load strip a wrapper before it can parse. It adds 12 bytes,
        // which the size counter includes.
        const std::string text = "```json\n" + answer.dump() + "\n```";
        bytes = text.size();
        gid = db->insert("INSERT INTO generation(case_id, task_type, output_json, status) VALUES(?, "
                         "'outcome_estimate', ?, 'done')",
            { case_id, QString::fromStdString(text) });
    }
};

void BM_LoadStoredAnswer(benchmark::State& state)
{
    Stored s;
    for (auto _ : state) {
        const analytics::AnalyticsResult r = s.runner->load(s.gid);
        benchmark::DoNotOptimize(r.data);
    }
    state.counters["answer_kb"] = static_cast<double>(s.bytes) / 1000.0;
}
BENCHMARK(BM_LoadStoredAnswer)->Unit(benchmark::kMillisecond);

} // namespace
