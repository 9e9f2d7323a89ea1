// The track-changes writer on a contract of 150 000 characters: one call
// with 60 edits found by every stage (budget 1 s), the worst fuzzy search of
// 200 candidate paragraphs of 1 000 characters (budget 300 ms per edit), and
// a wildcard of 8 placeholders over the whole contract (budget 50 ms). The
// baseline is a plain substring search of the same contract.
#include "docx/redline.h"
#include "docx/redline_fixtures.h"

#include <benchmark/benchmark.h>
#include <random>

using namespace verdolina::docx;
using namespace verdolina::docx::redline;
using namespace verdolina::testing;

namespace {

const QStringList kWords = { QStringLiteral("арендатор"), QStringLiteral("обязуется"), QStringLiteral("вносить"),
    QStringLiteral("плату"), QStringLiteral("ежемесячно"), QStringLiteral("договора"), QStringLiteral("сторона"),
    QStringLiteral("помещение"), QStringLiteral("в"), QStringLiteral("срок"), QStringLiteral("не"),
    QStringLiteral("позднее"), QStringLiteral("рабочих"), QStringLiteral("дней"), QStringLiteral("«акта»"),
    QStringLiteral("—"), QStringLiteral("неустойку"), QStringLiteral("размере"), QStringLiteral("процента") };

QString sentence(std::mt19937& rng, int chars)
{
    QString s;
    while (s.size() < chars)
        s += (s.isEmpty() ? QString() : QStringLiteral(" ")) + kWords[static_cast<int>(rng() % kWords.size())];
    return s.left(chars);
}

// Paragraphs of `chars` characters, each cut into runs of 40.
QByteArray contract(const QStringList& paras)
{
    QByteArray body;
    for (const QString& p : paras) {
        QStringList runs;
        for (qsizetype i = 0; i < p.size(); i += 40)
            runs << p.mid(i, 40);
        body += para_xml(runs);
    }
    return body;
}

struct Contract {
    QStringList paras;
    QByteArray bytes;
};

const Contract& long_contract()
{
    static const Contract c = [] {
        std::mt19937 rng(11);
        Contract out;
        for (int i = 0; i < 500; ++i)
            out.paras << QStringLiteral("%1.%2. ").arg(i / 10 + 1).arg(i % 10 + 1) + sentence(rng, 290);
        out.bytes = package_with_body(contract(out.paras));
        return out;
    }();
    return c;
}

std::vector<Change> sixty_edits(const QStringList& paras)
{
    std::vector<Change> out;
    for (int i = 0; i < 60; ++i) {
        const QString& p = paras[i * 8];
        const QString words = p.mid(10, 120);
        switch (i % 4) {
        case 0: // exact, spaced and quoted otherwise
            out.emplace_back(
                words.toUpper().replace(QStringLiteral(" "), QStringLiteral("  ")), QStringLiteral("новая редакция"));
            break;
        case 1: { // a placeholder for a word in the middle
            const qsizetype sp = words.indexOf(QLatin1Char(' '), 40);
            const qsizetype sp2 = words.indexOf(QLatin1Char(' '), sp + 1);
            out.emplace_back(words.left(sp) + QStringLiteral(" Иванов") + words.mid(sp2), QStringLiteral("иначе"),
                words.left(sp) + QStringLiteral(" [ФИО_1]") + words.mid(sp2));
            break;
        }
        case 2: // shortened with an ellipsis to the paragraph's end
            out.emplace_back(p.mid(6, 60) + QStringLiteral("…"), QStringLiteral("короче"));
            break;
        default: // rephrased a little: the fuzzy stage
            out.emplace_back(p.mid(6, 150) + QStringLiteral(" и так далее") + p.mid(156), QStringLiteral("переписано"));
        }
    }
    return out;
}

void BM_ApplySixtyEdits150K(benchmark::State& state)
{
    const Contract& c = long_contract();
    std::map<QString, int> how;
    for (auto _ : state) {
        state.PauseTiming();
        Document doc = Document::from_bytes(c.bytes);
        std::vector<Change> edits = sixty_edits(c.paras);
        state.ResumeTiming();
        const RedlineResult r = apply_changes(doc, edits);
        if (r.applied.size() != 60)
            state.SkipWithError("not every edit landed");
        for (const Change* e : r.applied)
            ++how[*e->how];
    }
    for (const auto& [k, n] : how)
        state.counters[k.toStdString()] = n / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ApplySixtyEdits150K)->Unit(benchmark::kMillisecond);

void BM_FuzzyWorst200x1000(benchmark::State& state)
{
    std::mt19937 rng(5);
    QStringList paras;
    for (int i = 0; i < 200; ++i)
        paras << sentence(rng, 1000);
    Document doc = Document::from_bytes(package_with_body(contract(paras)));
    std::vector<Para> model;
    for (xmlNode* p : paragraphs(doc.body()))
        model.emplace_back(p);
    const Hay hay = build_hay(model);
    // Of the same words, so every paragraph passes the length window and
    // the quick ratio, and the full ratio runs for each.
    const Change c(sentence(rng, 1000), QStringLiteral("x"));
    for (auto _ : state)
        benchmark::DoNotOptimize(find(hay, c));
    // The work of comparing every paragraph in full, against the budget.
    const std::u32string a = norm(c.current).toStdU32String();
    std::int64_t left = INT64_MAX;
    for (const Para& p : model)
        ratio(a, norm(p.text).toStdU32String(), left);
    state.counters["work_share"] = static_cast<double>(INT64_MAX - left) / static_cast<double>(kFuzzyWork);
}
BENCHMARK(BM_FuzzyWorst200x1000)->Unit(benchmark::kMillisecond);

void BM_WildcardEightPlaceholders150K(benchmark::State& state)
{
    const Contract& c = long_contract();
    Document doc = Document::from_bytes(c.bytes);
    std::vector<Para> model;
    for (xmlNode* p : paragraphs(doc.body()))
        model.emplace_back(p);
    const Hay hay = build_hay(model);
    // Common words between the placeholders: many starts, few matches; the
    // clause stands in the last paragraph.
    const QStringList w = c.paras.back().mid(7).split(QLatin1Char(' '));
    QString pattern;
    for (int i = 0; i < 8; ++i)
        pattern += w[i * 2] + QStringLiteral(" [ФИО_%1] ").arg(i + 1);
    pattern += w[16];
    const Change ch(pattern, QStringLiteral("x"), pattern);
    const std::optional<Found> f = find(hay, ch);
    if (!f || f->how != QStringLiteral("wildcard"))
        state.SkipWithError("the wildcard did not find the clause");
    for (auto _ : state)
        benchmark::DoNotOptimize(find(hay, ch));
}
BENCHMARK(BM_WildcardEightPlaceholders150K)->Unit(benchmark::kMillisecond);

void BM_BaselineSubstring150K(benchmark::State& state)
{
    const Contract& c = long_contract();
    const QString text = c.paras.join(QStringLiteral("¶"));
    const QString needle = QStringLiteral("не найдётся нигде в этом договоре");
    for (auto _ : state)
        benchmark::DoNotOptimize(text.indexOf(needle));
}
BENCHMARK(BM_BaselineSubstring150K)->Unit(benchmark::kMillisecond);

} // namespace
