// Index build speed over 1, 10 and 50 MB of anonymised case text, and the
// work of one question on a cached 10 MB case in an encrypted database
// (read, hash, score), with `sha256sum` over the same bytes as the baseline
// of the hash.
#include "bench_support.h"
#include "eval_sentences.h"
#include "retrieval/index.h"
#include "storage/database.h"
#include "support/temp_dir.h"
#include "util/json.h"

#include <QFile>
#include <QStringList>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>

using namespace verdolina;
using namespace verdolina::retrieval;

namespace {

// Generates legal text as page-marked documents and times index building directly on them, outside
// any database. The question benchmarks share one database-backed case, made on first use. One of
// them times the whole path of a question, and the others time reading the rows, hashing them and
// searching a ready index separately. The last benchmark writes the same texts to a file and times
// an external hashing command over it, for comparison with the hash figure.
const QStringList& sentences()
{
    return bench::eval_sentences();
}

// Documents of about 200 KB of UTF-8 each, a page mark every ~3000 characters.
std::vector<DocRow> corpus(std::size_t megabytes)
{
    std::vector<DocRow> docs;
    const std::size_t target = megabytes * 1024 * 1024;
    std::size_t total = 0, n = 0;
    while (total < target) {
        QString text;
        int page = 1;
        qsizetype on_page = 0;
        text += QStringLiteral("[стр. 1]\n");
        // size() counts UTF-16 units and a Cyrillic letter takes two UTF-8 bytes, so the loop
        // stops at 102,400 units. Spaces, digits and line ends take one byte, which is why the
        // true size is measured below for the total.
        while (text.size() * 2 < 200 * 1024) {
            // n runs on across documents, so each one starts at a different point of the sentence
            // cycle unless the counts happen to line up.
            const QString s = sentences()[static_cast<qsizetype>(n++ % static_cast<std::size_t>(sentences().size()))];
            text += s + QStringLiteral(" Пункт ") + QString::number(n % 997) + u'\n';
            // Only the sentence counts towards the page, not its numbered suffix, so a page runs
            // somewhat over 3000 characters.
            on_page += s.size();
            if (on_page > 3000) {
                text += QStringLiteral("[стр. %1]\n").arg(++page);
                on_page = 0;
            }
        }
        const auto bytes = static_cast<std::size_t>(text.toUtf8().size());
        docs.push_back({ static_cast<std::int64_t>(docs.size() + 1), page,
            QStringLiteral("Документ %1.pdf").arg(docs.size() + 1), text });
        total += bytes;
    }
    return docs;
}

// Every row must hold a text, since it is dereferenced unchecked. Each call encodes everything
// again, so the benchmarks call it after their timed loops.
std::size_t bytes_of(const std::vector<DocRow>& docs)
{
    std::size_t b = 0;
    for (const auto& d : docs)
        b += static_cast<std::size_t>(d.text->toUtf8().size());
    return b;
}

void BM_IndexBuild(benchmark::State& state)
{
    const auto docs = corpus(static_cast<std::size_t>(state.range(0)));
    terms(*docs.front().text); // the analyser opened outside the timing
    for (auto _ : state)
        benchmark::DoNotOptimize(build_index(docs));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes_of(docs)));
}
BENCHMARK(BM_IndexBuild)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// A 10 MB case in an encrypted database, its index cached.
struct Case10 {
    testing::TempDir dir;
    // Declared after dir because it opens a file there; destruction runs in reverse, so the
    // database goes before its folder.
    std::unique_ptr<storage::Database> db = storage::open_database(dir / "data.db", QByteArray(32, 'k'));
    std::int64_t case_id = 0;
    std::vector<DocRow> docs = corpus(10);

    Case10()
    {
        case_id = db->insert("INSERT INTO cases(title) VALUES('Дело')");
        db->transaction([&](storage::DbConnection&) {
            for (const auto& d : docs) {
                // The id is padded to five digits, so document 7 becomes d00007.pdf and paths sort
                // in document order.
                const auto id = db->insert("INSERT INTO document(case_id, path, sha256, pages) VALUES(?,?,?,?)",
                    { case_id, QStringLiteral("d%1.pdf").arg(d.id, 5, 10, QChar(u'0')), "00", d.pages });
                db->insert("INSERT INTO document_anon(document_id, name, text) VALUES(?,?,?)", { id, d.name, d.text });
            }
        });
        case_index(*db, case_id, {}, "7");
    }
};

// Built once, before the caller's timed loop, and kept for repeated runs of the benchmarks.
Case10& case10()
{
    static Case10 c;
    return c;
}

const QString kQuestion = QStringLiteral("Когда ответчик получил претензию о взыскании задолженности по договору?");

void BM_QuestionCached10MB(benchmark::State& state)
{
    auto& c = case10();
    for (auto _ : state) {
        // Looked up inside the loop, so its cost counts on every question; the arguments match
        // those used when the case was built.
        const auto idx = case_index(*c.db, c.case_id, {}, "7");
        benchmark::DoNotOptimize(search(*idx, kQuestion));
    }
}
BENCHMARK(BM_QuestionCached10MB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_QuestionRead(benchmark::State& state)
{
    auto& c = case10();
    for (auto _ : state)
        benchmark::DoNotOptimize(_case_documents(*c.db, c.case_id));
}
BENCHMARK(BM_QuestionRead)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_QuestionHash(benchmark::State& state)
{
    auto& c = case10();
    const auto rows = _case_documents(*c.db, c.case_id);
    for (auto _ : state)
        benchmark::DoNotOptimize(signature(rows, "7"));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes_of(rows)));
}
BENCHMARK(BM_QuestionHash)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_QuestionScore(benchmark::State& state)
{
    auto& c = case10();
    // Fetched before the loop, which leaves only the search in the figure.
    const auto idx = case_index(*c.db, c.case_id, {}, "7");
    for (auto _ : state)
        benchmark::DoNotOptimize(search(*idx, kQuestion));
}
BENCHMARK(BM_QuestionScore)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same bytes through `sha256sum`, from a file in the page cache.
void BM_Sha256sumBaseline(benchmark::State& state)
{
    auto& c = case10();
    const auto path = c.dir / "texts.bin";
    {
        std::ofstream out(path, std::ios::binary);
        for (const auto& d : _case_documents(*c.db, c.case_id)) {
            const QByteArray b = d.text->toUtf8();
            out.write(b.constData(), b.size());
            out.put('\0');
        }
    }
    // An untimed first run, so that the timed ones find the file already read.
    bench::run("sha256sum '" + path.string() + "' > /dev/null");
    for (auto _ : state)
        bench::run("sha256sum '" + path.string() + "' > /dev/null");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * std::filesystem::file_size(path)));
}
// The hashing happens in a child process, so wall time is needed; this process's CPU time would
// miss it.
BENCHMARK(BM_Sha256sumBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
