/*
 * Checks how competing spans are reduced to a set without overlaps, which places beat known
 * values, and which texts the two word filters accept. Fixed tables pin single precedence rules,
 * then random input compares resolve_overlaps with reference, a slow greedy pass that spells the
 * ranking out. A change of ranking therefore has to be made in reference as well, or the random
 * tests fail. The generators have constant seeds, so the round number in a failure message is
 * enough to find the same input again.
 */
#include "anon/detectors.h"
#include "anon/spans.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <iterator>
#include <random>

using namespace verdolina::anon;

namespace {

Span sp(qsizetype start, qsizetype end, const char* source, const QString& category = INN)
{
    // The text is filler of the span's length. A reversed span has a negative count here, for
    // which QString gives an empty string, so such spans can be built too.
    return Span { start, end, category, QString(end - start, u'x'), QString::fromUtf8(source) };
}

// The plain form of the choice: priority order, each span against every
// chosen one, then ordered by start.
std::vector<Span> reference(std::vector<Span> spans)
{
    // A lower rank wins. The named regex sources must be tested before the general "regex:"
    // prefix, since their names are no numbers and would otherwise fall to 90.
    auto base = [](const QString& src) {
        if (src.startsWith("manual"))
            return -10;
        if (src == "regex:org")
            return 50;
        if (src == "regex:addr")
            return 60;
        if (src == "regex:case")
            return 70;
        if (src.startsWith("regex:")) {
            bool ok = false;
            // Only the field after the first colon counts: "regex:7:part" ranks 7 and "regex:012"
            // ranks 12, while "regex:x" and the overflowing "regex:99999999999" fail to parse and
            // rank 90, level with "ner".
            const int n = src.section(':', 1, 1).toInt(&ok);
            return ok ? n : 90;
        }
        if (src == "known")
            return 80;
        if (src == "rule")
            return 85;
        return 90;
    };
    std::stable_sort(spans.begin(), spans.end(), [&](const Span& a, const Span& b) {
        // start - end is the negated length, so at equal rank the longer span sorts first: 3..12
        // gives -9 and goes before 0..5 with -5. Full ties keep their input order, which is why
        // the sort has to be stable.
        return std::pair(base(a.source), a.start - a.end) < std::pair(base(b.source), b.start - b.end);
    });
    std::vector<Span> chosen;
    // Only chosen spans block later ones; a rejected span blocks nothing. With regex:22 at 25..40
    // taken, regex:org at 8..30 drops out, and regex:addr at 5..15 is then free to be kept
    // although it overlaps the rejected one.
    for (const auto& s : spans)
        if (std::none_of(chosen.begin(), chosen.end(), [&](const Span& c) { return c.overlaps(s); }))
            chosen.push_back(s);
    std::stable_sort(chosen.begin(), chosen.end(), [](const Span& a, const Span& b) { return a.start < b.start; });
    return chosen;
}

} // namespace

TEST(ResolveOverlaps, Precedence)
{
    // Input order matters in these rows, as it settles ties of rank and length. Ranks compare as
    // numbers, so regex:9 beats regex:10 although it sorts after it as a string.
    struct Case {
        const char* name;
        std::vector<Span> in;
        std::vector<Span> out;
    } cases[] = {
        { "empty", {}, {} },
        { "same bounds: lower detector index", { sp(4, 14, "regex:10"), sp(4, 14, "regex:9") },
            { sp(4, 14, "regex:9") } },
        { "manual beats anything longer", { sp(0, 50, "regex:0"), sp(10, 12, "manual:user") },
            { sp(10, 12, "manual:user") } },
        { "e-mail over the site inside it", { sp(12, 20, "regex:1"), sp(0, 20, "regex:0") }, { sp(0, 20, "regex:0") } },
        { "regex over a much longer ner span", { sp(0, 100, "ner"), sp(40, 50, "regex:22") },
            { sp(40, 50, "regex:22") } },
        { "named regex sources by their own rank",
            { sp(0, 10, "regex:case"), sp(5, 15, "regex:addr"), sp(8, 30, "regex:org"), sp(25, 40, "regex:22") },
            { sp(5, 15, "regex:addr"), sp(25, 40, "regex:22") } },
        { "known, rule, then the rest",
            { sp(0, 10, "ner"), sp(5, 12, "rule"), sp(11, 20, "known"), sp(20, 30, "regex") },
            { sp(0, 10, "ner"), sp(11, 20, "known"), sp(20, 30, "regex") } },
        { "ner: longer wins", { sp(0, 5, "ner"), sp(3, 12, "ner") }, { sp(3, 12, "ner") } },
        { "ner: equal length, earlier in input wins", { sp(3, 8, "ner"), sp(0, 5, "ner") }, { sp(3, 8, "ner") } },
        { "touching spans both kept", { sp(5, 9, "ner"), sp(0, 5, "ner") }, { sp(0, 5, "ner"), sp(5, 9, "ner") } },
        { "output ordered by start", { sp(30, 35, "regex:0"), sp(0, 4, "regex:5"), sp(10, 20, "ner") },
            { sp(0, 4, "regex:5"), sp(10, 20, "ner"), sp(30, 35, "regex:0") } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(resolve_overlaps(c.in), c.out) << c.name;
}

// The logarithmic choice gives exactly what the plain pairwise pass gives,
// empty and reversed spans included.
TEST(ResolveOverlaps, SameAsPairwiseChoice)
{
    const char* sources[] = { "manual", "regex:0", "regex:9", "regex:10", "regex:org", "regex:addr", "known", "rule",
        "ner", "regex", "regex:22", "regex:7:part", "regex:x", "regex:012", "regex:99999999999" };
    std::mt19937 rng(7);
    for (int round = 0; round < 3000; ++round) {
        std::vector<Span> in;
        const int n = static_cast<int>(rng() % 14);
        for (int i = 0; i < n; ++i) {
            const qsizetype start = rng() % 30;
            // Lengths run from -3 to 8: about one span in ten is shortened by 3, which makes some
            // of them empty or reversed.
            const qsizetype len = static_cast<qsizetype>(rng() % 9) - (rng() % 10 == 0 ? 3 : 0);
            in.push_back(sp(start, start + len, sources[rng() % std::size(sources)]));
        }
        ASSERT_EQ(resolve_overlaps(in), reference(in)) << "round " << round;
        std::vector<Span> moved = in;
        // The moved-from vector is a copy, so the expected value still comes from an intact input.
        ASSERT_EQ(resolve_overlaps(std::move(moved)), reference(in)) << "round " << round;
    }
}

// Long texts' many spans, counted into their order rather than sorted, give
// the same choice; spans longer than the counted ones are sorted.
TEST(ResolveOverlaps, ManySpansSameAsPairwiseChoice)
{
    const char* sources[] = { "manual", "regex:0", "regex:9", "regex:org", "regex:addr", "known", "rule", "ner" };
    std::mt19937 rng(5);
    for (int round = 0; round < 6; ++round) {
        std::vector<Span> in;
        // Round 0 draws lengths of 1 to 400, the other rounds 1 to 12. The pairwise reference
        // tests each of 12000 spans against up to thousands of chosen ones, so extra rounds are
        // costly.
        const qsizetype longest = round == 0 ? 400 : 12;
        for (int i = 0; i < 12000; ++i) {
            const qsizetype start = rng() % 60000;
            in.push_back(
                sp(start, start + 1 + static_cast<qsizetype>(rng() % longest), sources[rng() % std::size(sources)]));
        }
        const std::vector<Span> out = resolve_overlaps(in);
        ASSERT_EQ(out, reference(in)) << "round " << round;
        // Long spans crowd each other out, so round 0 only has to keep something; the short ones
        // must leave more than 4096.
        EXPECT_GT(out.size(), round == 0 ? 0u : 4096u); // more than are sorted
    }
}

// A known value that meets a place outranking_known names loses the choice:
// leaving it out gives the same spans. The places are none when the spans
// that outrank known values overlap.
TEST(ResolveOverlaps, KnownValuesOutranked)
{
    // regex:85, rule, ner and regex:90 rank after known's 80, so they must not yield places; the
    // sources ranked below 80 must.
    const char* sources[]
        = { "manual", "regex:0", "regex:9", "regex:addr", "regex:org", "regex:85", "rule", "ner", "regex:90", "known" };
    std::mt19937 rng(11);
    const auto random_spans = [&rng](int n, const std::vector<const char*>& from) {
        std::vector<Span> out;
        for (int i = 0; i < n; ++i) {
            const qsizetype start = rng() % 40;
            out.push_back(sp(start, start + 1 + static_cast<qsizetype>(rng() % 8), from[rng() % from.size()]));
        }
        return out;
    };
    for (int round = 0; round < 3000; ++round) {
        const std::vector<Span> chosen = resolve_overlaps(random_spans(
            static_cast<int>(rng() % 10), std::vector<const char*>(std::begin(sources), std::end(sources))));
        const std::vector<Span> known = random_spans(static_cast<int>(rng() % 10), { "known" });
        const auto places = outranking_known(chosen);
        std::vector<Span> all = chosen, kept = chosen;
        for (const Span& k : known) {
            all.push_back(k);
            // Places are half-open, so a known value that merely touches one is kept. Both lists
            // take known values in the same order, which leaves ties between them unchanged.
            if (std::none_of(
                    places.begin(), places.end(), [&](const auto& p) { return p.first < k.end && k.start < p.second; }))
                kept.push_back(k);
        }
        ASSERT_EQ(resolve_overlaps(kept), resolve_overlaps(all)) << "round " << round;
    }
    // The two spans share 5..10 and both outrank known values, so the answer is empty rather than
    // merged.
    EXPECT_EQ(outranking_known({ sp(0, 10, "regex:3"), sp(5, 12, "regex:4") }),
        (std::vector<std::pair<qsizetype, qsizetype>> {}));
    // The rule span overlaps the first one too, but ranks after known values, so it neither voids
    // the list nor adds a place.
    EXPECT_EQ(outranking_known({ sp(0, 10, "regex:3"), sp(5, 12, "rule"), sp(20, 22, "regex:addr") }),
        (std::vector<std::pair<qsizetype, qsizetype>> { { 0, 10 }, { 20, 22 } }));
}

TEST(Filters, GenericWords)
{
    // Adding or removing a generic word means updating this count.
    EXPECT_EQ(GENERIC_WORDS().size(), 40);
    struct Case {
        QString text;
        bool generic;
    } cases[] = {
        { " Истец, ", true },
        { "Суд.", true },
        { "ОТВЕТЧИКУ", true },
        { "заемщик", true },
        { "Заёмщик", true },
        { "Истец Иванов", false },
        { "истец .", false },
        { "Заемщика", false },
        { ".истец", false },
        { "", false },
        { "третье лицо", false },
    };
    // Outer blanks and a closing comma or full stop are ignored, but a blank before the stop or a
    // leading stop is not. Case endings are not matched freely: "ОТВЕТЧИКУ" passes, "Заемщика"
    // does not.
    for (const auto& c : cases)
        EXPECT_EQ(is_generic(c.text), c.generic) << c.text.toStdString();
}

TEST(Filters, PublicBodies)
{
    struct Case {
        QString text;
        bool body;
    } cases[] = {
        { "КоАП РФ", true },
        { "ГК РФ", true },
        { "ГКРФ", true },
        { " ЕГРЮЛ ", true },
        { "ФЗ", true },
        { "ООО", true },
        { "АО", true },
        { "Арбитражный суд города Москвы", true },
        { "Управление Росреестра по Тульской области", true },
        { "Банк России", true },
        { "МИНИСТЕРСТВО ЮСТИЦИИ", true },
        { "ООО «Судоремонт»", true }, // a stem inside a word is enough
        { "Межрайонная ИФНС № 5", true },
        { "Конституция РФ", true },
        // State committees and services by their short names.
        { "Госкомстата России", true },
        { "Ростехнадзор", true },
        { "Госжилинспекции", true },
        { "Росстата", true },
        { "ПАО «Ростелеком»", false },
        { "ПАО «Росгосстрах»", false },
        { "ООО «Гостиный двор»", false },
        { "«А»", false },
        { "гк", false },
        { "12", false },
        { "", false },
        { "ООО «Ромашка»", false },
        { "Иванов И.И.", false },
        { "Ивановъ", false },
    };
    // A bare "ООО" counts as a body, while the same form before an ordinary firm's name does not.
    // Case matters for short codes: "ГК РФ" passes, "гк" fails.
    for (const auto& c : cases)
        EXPECT_EQ(is_public_body(c.text), c.body) << c.text.toStdString();
    // A lone high surrogate is malformed UTF-16; the word before it must still be recognised.
    EXPECT_TRUE(is_public_body(QStringLiteral("Суд") + QChar(0xD800)));
}
