// Quality of the recogniser on hand-marked sentences of case files:
// precision and recall per class, printed, with floors. ner_eval.jsonl is
// the set the rules were tuned on; ner_eval_holdout.jsonl was written after
// the tuning and never tuned on, so its figures are the honest ones. A found entity is one that a
// recognised entity of its class overlaps. Public bodies (class PUB) are not
// to be hidden: an ORG that falls on one counts neither way.
#include <gtest/gtest.h>

#include <QString>
#include <cstdio>
#include <map>

#include "anon/names.h"
#include "anon/ner.h"
#include "eval_sets.h"

using namespace verdolina;
using namespace verdolina::anon;

namespace {

using verdolina::testing::Gold;
using verdolina::testing::load_set;
using verdolina::testing::Sentence;

bool overlaps(qsizetype a0, qsizetype a1, qsizetype b0, qsizetype b1) { return a0 < b1 && b0 < a1; }

struct Counts {
    int gold = 0, found = 0, exact_found = 0, predicted = 0, correct = 0;
    double precision() const { return predicted ? double(correct) / predicted : 1.0; }
    double recall() const { return gold ? double(found) / gold : 1.0; }
    double exact_recall() const { return gold ? double(exact_found) / gold : 1.0; }
};

struct Measured {
    std::map<QString, Counts> by;
    Counts person_with_rules;
};

Measured measure(const std::vector<Sentence>& set)
{
    std::map<QString, Counts> by;
    Counts person_with_rules;
    QStringList misses;
    for (const Sentence& s : set) {
        const std::vector<NerSpan> got = extract(s.text);
        const auto rules = find_person_spans(s.text);
        for (const Gold& g : s.gold) {
            if (g.type == u"PUB")
                continue;
            Counts& c = by[g.type];
            ++c.gold;
            bool hit = false, exact = false;
            for (const NerSpan& p : got)
                if (p.type == g.type && overlaps(p.start, p.end, g.start, g.end)) {
                    hit = true;
                    exact = exact || (p.start == g.start && p.end == g.end);
                }
            c.found += hit;
            c.exact_found += exact;
            if (!hit)
                misses << g.type + QStringLiteral(": ") + s.text.mid(g.start, g.end - g.start);
            if (g.type == u"PER") {
                ++person_with_rules.gold;
                bool any = hit;
                for (const auto& [a, b] : rules)
                    any = any || overlaps(a, b, g.start, g.end);
                person_with_rules.found += any;
            }
        }
        for (const NerSpan& p : got) {
            bool good = false, public_body = false;
            for (const Gold& g : s.gold) {
                if (!overlaps(p.start, p.end, g.start, g.end))
                    continue;
                good = good || g.type == p.type;
                public_body = public_body || (g.type == u"PUB" && p.type == u"ORG");
            }
            if (public_body && !good)
                continue;
            Counts& c = by[p.type];
            ++c.predicted;
            c.correct += good;
            if (!good)
                misses << QStringLiteral("extra ") + p.type + QStringLiteral(": ") + p.text;
        }
    }
    std::printf("\n%zu sentences\n%-4s %6s %6s %9s %7s %13s\n", set.size(), "type", "gold", "found", "precision",
                "recall", "exact recall");
    for (const auto& [type, c] : by)
        std::printf("%-4s %6d %6d %9.3f %7.3f %13.3f\n", type.toUtf8().constData(), c.gold, c.predicted,
                    c.precision(), c.recall(), c.exact_recall());
    std::printf("PER recall with the rule-based finder beside it: %.3f\n", person_with_rules.recall());
    for (const QString& m : misses)
        std::printf("  %s\n", m.toUtf8().constData());
    return {by, person_with_rules};
}

}  // namespace

TEST(NerQuality, TuningSet)
{
    const std::vector<Sentence> set = load_set("ner_eval.jsonl");
    ASSERT_GE(set.size(), 150u);
    auto [by, person_with_rules] = measure(set);

    // Floors a little below the first measurement (before tuning: PER
    // 0.979/0.959, ORG 0.970/0.914, LOC 0.721/1.000 precision/recall). A
    // missed person is a leak, so its recall has the highest floor.
    EXPECT_GE(by[u"PER"_qs].recall(), 0.95);
    EXPECT_GE(by[u"PER"_qs].precision(), 0.95);
    EXPECT_GE(by[u"ORG"_qs].recall(), 0.90);
    EXPECT_GE(by[u"ORG"_qs].precision(), 0.90);
    EXPECT_GE(by[u"LOC"_qs].recall(), 0.95);
    EXPECT_GE(by[u"LOC"_qs].precision(), 0.70);
    EXPECT_GE(person_with_rules.recall(), 0.95);
}

TEST(NerQuality, HeldOutSet)
{
    const std::vector<Sentence> set = load_set("ner_eval_holdout.jsonl");
    ASSERT_GE(set.size(), 50u);
    auto [by, person_with_rules] = measure(set);
    // Floors a little below its first (and only honest) measurement: PER
    // 0.979/0.959, ORG 0.917/1.000, LOC 1.000/1.000, PER with the rule-based
    // finder 0.980.
    EXPECT_GE(by[u"PER"_qs].recall(), 0.93);
    EXPECT_GE(by[u"PER"_qs].precision(), 0.93);
    EXPECT_GE(by[u"ORG"_qs].recall(), 0.85);
    EXPECT_GE(by[u"ORG"_qs].precision(), 0.85);
    EXPECT_GE(by[u"LOC"_qs].recall(), 0.90);
    EXPECT_GE(by[u"LOC"_qs].precision(), 0.90);
    EXPECT_GE(person_with_rules.recall(), 0.95);
}
