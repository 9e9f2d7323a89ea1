// build_procedural_docx with 300 body paragraphs and 8 party lines against
// an encrypted directory of 5 000 parties (one full read of the directory
// per party), and build_answer_docx of 50 000 characters. The baseline in
// the same run is saving a blank document under a free name, the part of
// every build that is file work rather than building.
#include "docx/answer.h"
#include "docx/procedural.h"
#include "support/temp_dir.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <memory>

using namespace verdolina;
using namespace verdolina::docx;
namespace fs = std::filesystem;

namespace {

// As members are destroyed in reverse order, the database closes before its folder object goes.
struct Directory {
    testing::TempDir dir;
    std::unique_ptr<storage::Database> db;
};

// Filled once, on the first call, in a single transaction, and kept until the program ends. The
// names differ only by their number, which is what a lookup by full name relies on.
storage::Database& directory()
{
    static const std::unique_ptr<Directory> d = [] {
        auto r = std::make_unique<Directory>();
        r->db = storage::open_database(r->dir / "data.db", QByteArray(32, 'k'));
        r->db->transaction([&](storage::DbConnection& c) {
            for (int p = 1; p <= 5000; ++p)
                c.execute("INSERT INTO party(kind, name, inn, address) VALUES('ФЛ', ?, ?, 'г. Москва')",
                    { QStringLiteral("Иванов %1 Иван Иванович").arg(p), QString::number(7700000000LL + p) });
        });
        return r;
    }();
    return *d->db;
}

// Empties the folder but keeps it, as the next build writes there again. With the error code, a
// folder that cannot be opened gives an empty range instead of an exception.
void clear(const fs::path& dir)
{
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
        fs::remove_all(e.path(), ec);
}

// Makes 30 sections of 10 paragraphs each, the 300 body paragraphs.
util::Json procedural_reply()
{
    util::Json body = util::Json::array();
    for (int i = 0; i < 30; ++i) {
        util::Json paras = util::Json::array();
        for (int k = 0; k < 10; ++k)
            paras.push_back(util::u8(QStringLiteral("Абзац %1 раздела %2: ответчик [ФИО_1] не исполнил обязательство "
                                                    "по договору займа в установленный срок.")
                                         .arg(k)
                                         .arg(i)));
        body.push_back({ { "heading", util::u8(QStringLiteral("Раздел %1").arg(i)) }, { "paragraphs", paras } });
    }
    util::Json plaintiffs = util::Json::array();
    // Picks numbers 1, 601, 1201 and so on up to 4201, all within the 5 000 stored parties and
    // spread across them. The name pattern must stay identical to the one used to fill the
    // directory, or the lookups would find no match.
    for (int p = 0; p < 8; ++p)
        plaintiffs.push_back(util::u8(QStringLiteral("Иванов %1 Иван Иванович").arg(p * 600 + 1)));
    return { { "header", { { "court", "Тверской районный суд" }, { "plaintiff", plaintiffs } } },
        { "title", "Исковое заявление" }, { "body", body }, { "demands", { "Взыскать" } } };
}

QString long_answer()
{
    QString text = QStringLiteral("ПРЕТЕНЗИЯ\nо возврате предоплаты\n");
    // Stops at the first line that reaches 50 000 characters, so the text runs over by less than a
    // line. The modulo keeps the item number to three digits at most.
    for (int i = 0; text.size() < 50000; ++i)
        text += QStringLiteral("%1) Пункт с **выделенным** текстом и обычным продолжением строки ответа.\n")
                    .arg(i % 900);
    return text;
}

void BM_ProceduralAgainstDirectory(benchmark::State& state)
{
    storage::Database& db = directory();
    const util::Json reply = procedural_reply();
    testing::TempDir out;
    const auto lookup = party_lookup_from_db(db);
    // Returns the text unchanged, so the time contains no work on placeholders and the body keeps
    // them as they are.
    const Restore same = [](const QString& s) { return s; };
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            build_procedural_docx(reply, { .restore = same, .out_dir = out.path(), .party_details = lookup }));
        // Clearing is not timed. Without it the files would pile up, and each build would have to
        // find a free name among more of them.
        state.PauseTiming();
        clear(out.path());
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ProceduralAgainstDirectory)->Unit(benchmark::kMillisecond);

// The text is made once before the loop, so the time covers building and saving the document, not
// composing the answer.
void BM_Answer50k(benchmark::State& state)
{
    const QString text = long_answer();
    testing::TempDir out;
    for (auto _ : state) {
        benchmark::DoNotOptimize(build_answer_docx(text, out.path()));
        state.PauseTiming();
        clear(out.path());
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Answer50k)->Unit(benchmark::kMillisecond);

void BM_BaselineBlankSave(benchmark::State& state)
{
    testing::TempDir out;
    for (auto _ : state) {
        // Created inside the loop, so making the blank document counts towards the baseline along
        // with saving it.
        Document doc = Document::blank();
        // The title is the same each time; because the folder is emptied after every pass, the
        // name is free again.
        benchmark::DoNotOptimize(save_new_docx(doc, out.path(), QStringLiteral("Документ")));
        state.PauseTiming();
        clear(out.path());
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BaselineBlankSave)->Unit(benchmark::kMillisecond);

} // namespace
