// build_review_report of 300 clauses (each with a note, a basis and a
// proposed wording of several lines), built on a worker thread as the
// export builds it, and each case-analytics document with tables of 50
// rows. The baseline in the same run is saving a blank document at a path,
// the file work every build ends with. Each build replaces its own file.
#include "docx/analytics.h"
#include "docx/contract.h"
#include "support/temp_dir.h"

#include <benchmark/benchmark.h>
#include <functional>
#include <thread>

using namespace verdolina;
using namespace verdolina::docx;
namespace fs = std::filesystem;

namespace {

// The label and the number make the texts of a list differ while their length stays nearly the
// same: words("Риск", 3) gives "Риск 3: " and then the fixed sentence.
std::string words(const char* what, int i)
{
    return std::string(what) + " " + std::to_string(i)
        + ": поставщик вправе в одностороннем порядке изменить цену товара, уведомив покупателя за десять дней.";
}

// Only the clause list grows with `clauses`; the title, the parties, the threats and the warning
// are fixed. Nothing here is random, so two runs build the report from the same data.
docx::ReviewResult review_of(int clauses)
{
    docx::ReviewResult r;
    r.title = QStringLiteral("Договор поставки");
    r.side_label = QStringLiteral("Сторона 2 (ООО «Юг»)");
    r.warnings = QStringList { QStringLiteral("Файл «скан.pdf» не распознан") };
    util::Json list = util::Json::array();
    const char* levels[] = { "высокий", "средний", "низкий", "нет" };
    // The risk level goes round the four values, so 300 clauses hold 75 of each. The current text
    // has two lines; the proposed one has an empty line between its two paragraphs.
    for (int i = 0; i < clauses; ++i)
        list.push_back({ { "clause", "п. " + std::to_string(i + 1) }, { "risk_level", levels[i % 4] },
            { "current_text", words("Текущая", i) + "\n" + words("Далее", i) }, { "risk", words("Риск", i) },
            { "practice_note", words("Практика", i) }, { "legal_basis", "ст. 310, 450 ГК РФ" },
            { "proposed_text", words("Редакция", i) + "\n\n" + words("Абзац", i) } });
    // The first party has no assessment and the second has one, so both forms of the entry are in
    // the input.
    util::Json parties = util::Json::array({ { { "party", "Поставщик" }, { "risk_level", "низкий" } },
        { { "party", "Покупатель" }, { "risk_level", "высокий" }, { "assessment", "Несёт риск цены" } } });
    r.data = { { "summary", "Договор содержит существенные риски.\nТребуется доработка." },
        { "contract_type", "поставка" }, { "overall_risk", "высокий" }, { "key_threats", { "Цена", "Сроки" } },
        { "parties_risk", parties }, { "clauses", list }, { "missing_info", { "Сроки поставки" } } };
    return r;
}

void BM_ReviewReport300OnWorker(benchmark::State& state)
{
    const docx::ReviewResult r = review_of(300);
    testing::TempDir out;
    const fs::path path = out / "Договор — результат проверки.docx";
    const QStringList not_found { QStringLiteral("п. 7"), QStringLiteral("п. 12") };
    for (auto _ : state) {
        // The lambda takes the data, the path and the list by reference. The join in the same
        // round puts the whole build inside the timed loop and keeps two builds from writing the
        // path at once.
        std::thread worker([&] { build_review_report(r, path, { .not_found = not_found }); });
        worker.join();
    }
}
// The main thread only starts the worker and waits for it, so its processor time says almost
// nothing about the build; wall-clock time gives the figure instead.
BENCHMARK(BM_ReviewReport300OnWorker)->UseRealTime()->Unit(benchmark::kMillisecond);

util::Json rows_of(int n, const std::function<util::Json(int)>& row)
{
    // Starts as an array, so n = 0 gives an empty list and not a null value.
    util::Json list = util::Json::array();
    for (int i = 0; i < n; ++i)
        list.push_back(row(i));
    return list;
}

util::Json texts(int n, const char* what)
{
    return rows_of(n, [&](int i) { return util::Json(words(what, i)); });
}

void BM_Opponent50(benchmark::State& state)
{
    const util::Json d = { { "summary", words("Вывод", 0) },
        { "our_weak_points",
            rows_of(50,
                [](int i) {
                    // The type is spelled out because a lambda with no declared return type cannot
                    // return a bare braced list.
                    return util::Json { { "point", words("Слабость", i) }, { "source", "том 1" } };
                }) },
        { "objections",
            rows_of(50,
                [](int i) {
                    // The strength alternates, 25 rows of each value, and every row carries a
                    // nested list of two items beside its plain texts.
                    return util::Json { { "objection", words("Возражение", i) }, { "legal_basis", "ст. 408 ГК РФ" },
                        { "strength", i % 2 ? "высокая" : "низкая" }, { "counterargument", words("Ответ", i) },
                        { "evidence_to_collect", { "Выписка", "Акт сверки" } } };
                }) },
        { "procedural_risks", texts(50, "Риск") }, { "recommendations", texts(50, "Совет") } };
    testing::TempDir out;
    // The input is built before the loop and only read in it, so a round times the document and
    // its file alone.
    for (auto _ : state)
        benchmark::DoNotOptimize(build_opponent_docx(d, out / "opponent.docx"));
}
BENCHMARK(BM_Opponent50)->Unit(benchmark::kMillisecond);

void BM_Decision50(benchmark::State& state)
{
    // No rows with fields here: beside the header and one introductory text there are three lists
    // of 50 plain texts, 150 in all.
    const util::Json d = { { "header", { { "case_no", "2-1/2025" }, { "court", "Тверской районный суд" } } },
        { "intro", words("Вступление", 0) }, { "descriptive", texts(50, "Описание") },
        { "reasoning", texts(50, "Мотивы") }, { "operative", texts(50, "Решение") } };
    testing::TempDir out;
    for (auto _ : state)
        benchmark::DoNotOptimize(build_decision_docx(d, out / "decision.docx"));
}
BENCHMARK(BM_Decision50)->Unit(benchmark::kMillisecond);

void BM_Outcome50(benchmark::State& state)
{
    // One list of 50 rows serves both factors_for and factors_against, so the input has 100 factor
    // rows, half of them of each weight.
    const auto factors = rows_of(50, [](int i) {
        return util::Json { { "factor", words("Фактор", i) }, { "weight", i % 2 ? "сильный" : "слабый" },
            { "source", "том 2" } };
    });
    const util::Json d = { { "assessment", "средняя" }, { "summary", words("Обоснование", 0) },
        { "factors_for", factors }, { "factors_against", factors }, { "conditions", texts(50, "Условие") },
        { "recommendations", texts(50, "Совет") } };
    testing::TempDir out;
    for (auto _ : state)
        benchmark::DoNotOptimize(build_outcome_docx(d, out / "outcome.docx"));
}
BENCHMARK(BM_Outcome50)->Unit(benchmark::kMillisecond);

void BM_ExpertReview50(benchmark::State& state)
{
    // The largest of the case-analytics inputs here: three lists of 50 rows with fields, two of 50
    // plain texts, and 10 grounds nested in the motion, 260 entries in all.
    const util::Json d = { { "overall", "есть существенные недостатки" }, { "summary", words("Итог", 0) },
        { "formal_requirements",
            rows_of(50,
                [](int i) {
                    return util::Json { { "requirement", words("Требование", i) }, { "norm", "ст. 86 ГПК РФ" },
                        { "status", i % 2 ? "нарушено" : "соблюдено" }, { "comment", words("Комментарий", i) } };
                }) },
        { "methodology",
            rows_of(50,
                [](int i) {
                    return util::Json { { "issue", words("Вопрос", i) }, { "comment", "не обоснован" } };
                }) },
        { "completeness",
            rows_of(50,
                [](int i) {
                    return util::Json { { "question", words("Вопрос суда", i) }, { "answered", "частично" },
                        { "comment", words("Пояснение", i) } };
                }) },
        { "contradictions", texts(50, "Противоречие") }, { "questions_for_expert", texts(50, "Вопрос") },
        { "motion", { { "type", "повторная" }, { "grounds", texts(10, "Основание") } } } };
    testing::TempDir out;
    for (auto _ : state)
        benchmark::DoNotOptimize(build_expert_review_docx(d, out / "review.docx"));
}
BENCHMARK(BM_ExpertReview50)->Unit(benchmark::kMillisecond);

void BM_BaselineBlankSaveAtPath(benchmark::State& state)
{
    testing::TempDir out;
    for (auto _ : state) {
        // The document is made anew in each round, so the figure holds its creation as well as the
        // save.
        Document doc = Document::blank();
        benchmark::DoNotOptimize(analytics::save(doc, out / "blank.docx"));
    }
}
BENCHMARK(BM_BaselineBlankSaveAtPath)->Unit(benchmark::kMillisecond);

} // namespace
