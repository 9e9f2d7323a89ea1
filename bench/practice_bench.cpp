// Court practice: a saved 10 MiB court page to text (budget 300 ms); a
// 300 KB act anonymised for publication against the anonymiser on the same
// text in the same run (ratio of characters per second, at least 0.8); the
// <practice> block of a case's 10 saved acts from the encrypted database
// (budget 5 ms). The recogniser is left out, as in the anonymiser's own
// benchmark: its cost is its own.
#include "bench_support.h"
#include "practice/context_block.h"
#include "practice/html.h"
#include "practice/store.h"
#include "practice/submit.h"
#include "storage/database.h"
#include "storage/storage_fixtures.h"
#include "support/temp_dir.h"

#include <benchmark/benchmark.h>

using namespace verdolina;
using namespace verdolina::practice;

namespace {

const QStringList kPersons = { QStringLiteral("Иванов Иван Иванович"), QStringLiteral("Петров Пётр Петрович"),
    QStringLiteral("Сидорова Анна Сергеевна"), QStringLiteral("Козлов Кирилл Андреевич") };

// One paragraph of a court act's reasoning.
QString paragraph(int i)
{
    return QStringLiteral("Суд, исследовав материалы дела № А40-%1/2023, установил, что между %2 и ООО «Вектор-%3» "
                          "заключён договор поставки от 12.03.2022. Истец %2 (тел. +7 916 %4-12-34) направил "
                          "претензию, оставленную без ответа; задолженность составила %5 рублей. Согласно статье "
                          "309 ГК РФ обязательства должны исполняться надлежащим образом. Представитель ответчика %6 "
                          "возражал против иска, ссылаясь на просрочку кредитора.")
        .arg(1000 + i)
        .arg(kPersons[i % kPersons.size()])
        .arg(i % 50)
        .arg(100 + i % 900)
        .arg(10000 + i * 7)
        .arg(kPersons[(i + 1) % kPersons.size()]);
}

// About `bytes` of a court's page: head, scripts and styles, a menu, the
// act in paragraphs and tables, references and no-break spaces.
QString court_page(qsizetype bytes)
{
    QString page = QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Карточка дела</title>"
                                  "<style>p{margin:0}</style><script>var a = 1 < 2;</script></head><body>"
                                  "<div class=\"menu\"><ul><li><a href=\"/\">Главная</a></li></ul></div>");
    int i = 0;
    while (page.toUtf8().size() < bytes) {
        QString chunk;
        for (int k = 0; k < 100; ++k, ++i) {
            chunk += QStringLiteral("<p style=\"text-indent:1cm\">") + paragraph(i)
                + QStringLiteral("&nbsp;&laquo;Решение&raquo; &#8470;&nbsp;%1</p>\n").arg(i);
            if (i % 10 == 0)
                chunk += QStringLiteral("<table><tr><td>Сумма</td><td>%1&nbsp;руб.</td></tr></table><br/>").arg(i);
        }
        page += chunk;
    }
    return page + QStringLiteral("</body></html>");
}

// About 300 KB of an act's text in UTF-8.
QString act_text()
{
    QString t;
    for (int i = 0; t.toUtf8().size() < 300 * 1024; ++i)
        t += paragraph(i) + u'\n';
    return t;
}

std::vector<anon::NerSpan> no_entities(const QString&)
{
    return {};
}

void BM_HtmlToText(benchmark::State& state)
{
    const QString page = court_page(10 * 1024 * 1024);
    qsizetype out = 0;
    for (auto _ : state)
        out = html_to_text(page).size();
    state.counters["page MiB"] = static_cast<double>(page.toUtf8().size()) / (1024.0 * 1024.0);
    state.counters["text chars"] = static_cast<double>(out);
}
BENCHMARK(BM_HtmlToText)->Unit(benchmark::kMillisecond)->Iterations(5);

// Both roads over the same act, one after the other in each iteration: the
// anonymiser with a fresh dictionary (as anonymize_act has) and
// anonymize_act with its public placeholders and leak check.
void BM_AnonymizeActAgainstAnonymizer(benchmark::State& state)
{
    const QString text = act_text();
    double act_s = 0, anon_s = 0;
    for (auto _ : state) {
        anon_s += bench::seconds_of([&] {
            anon::AnonStore store;
            anon::Anonymizer a(
                store, { .hide_case_numbers = false, .stoplist = {}, .allowlist = {}, .ner = no_entities });
            benchmark::DoNotOptimize(a.analyze(text, { .hide = {}, .reveal = {}, .save = false }));
        });
        act_s += bench::seconds_of([&] { benchmark::DoNotOptimize(anonymize_act(text, {}, {}, no_entities)); });
    }
    const double chars = static_cast<double>(text.size()) * static_cast<double>(state.iterations());
    state.counters["act chars/s"] = chars / act_s;
    state.counters["anonymizer chars/s"] = chars / anon_s;
    state.counters["ratio"] = anon_s / act_s;
    state.counters["act KB"] = static_cast<double>(text.toUtf8().size()) / 1024.0;
}
BENCHMARK(BM_AnonymizeActAgainstAnonymizer)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PracticeXml(benchmark::State& state)
{
    testing::TempDir dir;
    auto db = storage::open_database(dir / "data.db", testing::test_key('k'));
    const std::int64_t case_id = db->insert("INSERT INTO cases(title) VALUES('Дело')");
    std::vector<Act> acts;
    for (int i = 0; i < 10; ++i) {
        Act a;
        a.id = QString::number(1000 + i);
        a.court = QStringLiteral("Арбитражный суд города Москвы");
        a.date = QStringLiteral("2023-02-01");
        a.case_no = QStringLiteral("А40-%1/2023").arg(i);
        a.act_type = QStringLiteral("решение");
        a.title = QStringLiteral("Решение по делу о взыскании \"задолженности\"");
        while (a.text_excerpt.size() < 1500)
            a.text_excerpt += paragraph(i) + u' ';
        a.text_excerpt.truncate(1500);
        a.relevance = QStringLiteral("высокая");
        a.court_conclusion = paragraph(i + 1);
        a.how_to_use = paragraph(i + 2);
        acts.push_back(a);
    }
    save_acts(*db, case_id, acts);
    for (auto _ : state)
        benchmark::DoNotOptimize(practice_xml(*db, case_id));
}
BENCHMARK(BM_PracticeXml)->Unit(benchmark::kMillisecond);

} // namespace
