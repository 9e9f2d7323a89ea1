// Fragments at quiet points, voice fingerprints and the speaker grouping
// and roles built on them.
#include "transcribe/audio_fixtures.h"
#include "transcribe/chunks.h"
#include "transcribe/diarize.h"
#include "transcribe/features.h"

#include <gtest/gtest.h>

using namespace verdolina;
using namespace verdolina::transcribe;
using namespace verdolina::transcribe::test;

namespace {

// Feeds chunks() with prepared blocks in the given order and then reports the end on each further
// call.
class Given : public BlockSource {
public:
    explicit Given(std::vector<Block> blocks)
        : blocks_(std::move(blocks))
    {
    }
    std::optional<Block> next() override
    {
        if (i_ == blocks_.size())
            return std::nullopt;
        // The block is moved out, not copied, so the source can be read through only once.
        return blocks_[i_++];
    }

private:
    std::vector<Block> blocks_;
    std::size_t i_ = 0;
};

// Runs chunks() to its end and keeps the start time and sample count of each fragment. Tests can
// then compare where the cuts fall without comparing the audio itself.
std::vector<std::pair<double, std::size_t>> cut(
    std::vector<Block> blocks, double offset = 0.0, double chunk_s = CHUNK_S, double search_s = SEARCH_S)
{
    std::vector<std::pair<double, std::size_t>> out;
    Fragments f = chunks(std::make_unique<Given>(std::move(blocks)), offset, chunk_s, search_s);
    while (auto x = f.next())
        out.emplace_back(x->offset, x->samples.size());
    return out;
}

} // namespace

TEST(ChunksTest, CutsAtTheQuietestWindowAndKeepsTheRest)
{
    using V = std::vector<std::pair<double, std::size_t>>;
    // A rest of 3200 samples, 0.2 s at 16000 per second, is dropped; one sample more is kept as a
    // fragment. The offset passed in is added to the fragment's start.
    EXPECT_EQ(cut({}), V {});
    EXPECT_EQ(cut({Block(3200)}), V {});
    EXPECT_EQ(cut({Block(3201)}, 7.0), (V {{7.0, 3201}}));
    // Pure silence of exactly one fragment: the first window wins.
    EXPECT_EQ(cut({Block(9600000)}), (V {{0.0, 9280800}, {580.05, 319200}}));
    // A quiet window in the middle of the search span.
    Block loud(9600000, 0.5f);
    // The silent window covers samples 9440000 to 9441600 and the cut goes through its middle:
    // 9440800 samples, or 590.05 s. In the silent case above, the first window starts at 9280000,
    // which puts the cut at 9280800.
    std::fill(loud.begin() + 9440000, loud.begin() + 9441600, 0.0f);
    const V one = cut({loud}, 1200.0);
    ASSERT_EQ(one.size(), 2u);
    EXPECT_EQ(one[0], std::make_pair(1200.0, std::size_t(9440800)));
    EXPECT_DOUBLE_EQ(one[1].first, 1200.0 + 590.05);
    // Uneven blocks give the same fragments as one block; a long block cuts twice.
    std::vector<Block> pieces;
    // Block borders fall at places unrelated to the cuts, so a fragment has to be joined from
    // several blocks. The last piece is shorter, hence the min.
    for (std::size_t i = 0; i < loud.size(); i += 1234567)
        pieces.emplace_back(loud.begin() + i, loud.begin() + std::min(loud.size(), i + 1234567));
    EXPECT_EQ(cut(pieces, 1200.0), one);
    // With no search span the cuts fall exactly each second. Three fragments use 48000 of the
    // 50000 samples, and the remaining 2000 are too few to keep.
    EXPECT_EQ(cut({Block(50000, 0.1f)}, 0.0, 1.0, 0.0), (V {{0.0, 16000}, {1.0, 16000}, {2.0, 16000}}));

    EXPECT_EQ(quiet_point(Block(5000), 2000, 1000), 2000u); // search starts at 1600: too short
    // The wanted point 5000 lies past the end of the block, so the cut is held to its length,
    // 1000.
    EXPECT_EQ(quiet_point(Block(1000), 5000, 4000), 1000u);
    // The search may not start before sample 1600. In silence the first window wins, and its
    // middle is 1600 + 800 = 2400.
    EXPECT_EQ(quiet_point(Block(10000), 8000, 8000), 2400u);
}

TEST(FingerprintTest, FilterBankEdges)
{
    const MelFilters& f = _mel_filters();
    // The table is built once and shared: both calls must return the same object.
    EXPECT_EQ(&f, &_mel_filters());
    // Neighbouring filters overlap, each spanning three successive edges. Filter 0 rises from bin
    // 2 to its peak at 5 and falls to zero at 7, which gives the thirds and the half checked
    // below.
    EXPECT_EQ(f.edges, (std::vector<int> {2, 5, 7, 10, 14, 17, 21, 26, 30, 36, 41, 48, 55, 63, 71, 80, 91, 102, 114, 128,
                           143, 159, 177, 197, 219, 243}));
    EXPECT_EQ((std::vector<float> {f.at(0, 2), f.at(0, 3), f.at(0, 4), f.at(0, 5), f.at(0, 6), f.at(0, 7)}),
        (std::vector<float> {0.0f, 1.0f / 3, 2.0f / 3, 1.0f, 0.5f, 0.0f}));
    for (int m = 0; m < N_MELS; ++m) {
        for (int k = 0; k < f.cols; ++k) {
            // Bin 243 is the last edge, where the final filter has already come down to zero, so
            // it belongs to the empty range.
            if (k < 2 || k > 242) {
                ASSERT_EQ(f.at(m, k), 0.0f) << m << "," << k;
            }
        }
    }
    EXPECT_THROW(_mel_filters(8000), std::invalid_argument);
}

TEST(FingerprintTest, FramesSilenceAndPitch)
{
    // The shortest usable span is 4800 samples, 0.3 s; one sample less gives no fingerprint.
    EXPECT_FALSE(features(Block(4799, 0.1f), 0, 1));
    ASSERT_TRUE(features(tone(300, 4800), 0, 1));
    EXPECT_FALSE(features(tone(300, 20000), 0.5, 0.5));
    // A span reaching beyond the audio is clipped to it, so times from -1 to 9 s mean the whole
    // block.
    EXPECT_EQ(features(tone(300, 4800), -1, 9), features(tone(300, 4800), 0, 1));
    EXPECT_EQ(*features(Block(16000, 0.0f), 0, 1), std::vector<double>(50, 0.0));
    const auto f400 = *features(tone(400, 16000), 0, 1);
    ASSERT_EQ(f400.size(), 50u);
    // The pitch is kept as a base-2 logarithm rounded to four digits: log2(400) = 8.6439.
    EXPECT_EQ(f400[48], 8.6439);
    EXPECT_EQ(f400[49], 1.0);
    const double f200 = (*features(tone(200, 16000), 0, 1))[48];
    // Two neighbouring periods are accepted for 200 Hz: 80 samples give log2(200) = 7.6439, and 79
    // give log2(202.53) = 7.662.
    EXPECT_TRUE(f200 == 7.6439 || f200 == 7.662) << f200;
    // 1501 frames: the sampled choice still covers the whole utterance.
    const Block longer = tone(250, 240400);
    EXPECT_TRUE(features(longer, 0, 240400.0 / SR));
}

TEST(DiarizeTest, ClusterLabelsAndTieBreaks)
{
    std::vector<Segment> none {Segment {0, 1, "a"}, Segment {1, 2, "b"}};
    // Without a single fingerprint there is nothing to group, so the segments stay unlabelled and
    // the count of labelled ones is 0.
    EXPECT_EQ(cluster(none), (std::vector<std::optional<int>> {std::nullopt, std::nullopt}));
    EXPECT_EQ(label_speakers(none), 0);
    EXPECT_TRUE(cluster({}).empty());

    const auto seg = [](double s, std::optional<std::vector<double>> f) { return Segment {s, s + 1, "x", {}, {}, f}; };
    const std::vector<double> a {1, 0, 0}, b {0, 1, 0};
    std::vector<Segment> segs {seg(0, std::nullopt), seg(1, b), seg(2, std::nullopt), seg(3, a), seg(4, b)};
    // Groups are numbered by first appearance, so b is 0 and a is 1. Segments without a
    // fingerprint borrow a neighbour's group; the one at index 2 lies between b and a and takes
    // the earlier.
    EXPECT_EQ(cluster(segs, 2), (std::vector<std::optional<int>> {0, 0, 0, 1, 0}));
    // A request for zero speakers is treated as one.
    EXPECT_EQ(cluster(segs, 0), (std::vector<std::optional<int>> {0, 0, 0, 0, 0}));
    EXPECT_EQ(cluster(segs, 9), cluster(segs, 2)); // at most as many as fingerprints that differ
    segs[0].role = "Судья";
    // The result counts labelled segments, not speakers: all five get a label, including the two
    // without fingerprints.
    EXPECT_EQ(label_speakers(segs, 2), 5);
    EXPECT_EQ(segs[3].speaker, "Спикер 2");
    EXPECT_EQ(segs[0].role, "Судья");
    std::vector<Segment> same {seg(0, a), seg(1, a), seg(2, a)};
    EXPECT_EQ(cluster(same, 3), (std::vector<std::optional<int>> {0, 0, 0}));
    std::vector<Segment> unequal {seg(0, a), seg(1, std::vector<double> {1, 2})};
    EXPECT_THROW(cluster(unequal), std::invalid_argument);
    // The first centre is the heaviest row, the earliest on ties.
    EXPECT_EQ(_kmeans({{1, 0}, {0, 1}, {0, 1}}, {1.0, 1.0, 5.0}, 1), (std::vector<int> {0, 0, 0}));
    EXPECT_EQ(_kmeans({{1, 0}, {0, 1}}, {1.0, 1.0}, 2), (std::vector<int> {0, 1}));
}

TEST(DiarizeTest, RolesUntilTheSpeakerChanges)
{
    const auto mk = [](double s, double e, std::optional<QString> sp = {}, std::optional<QString> role = {}) {
        return Segment {s, e, "t", sp, role};
    };
    // Without labels: pauses of at least 1 s end the run.
    std::vector<Segment> v {mk(0, 1), mk(1.5, 2), mk(2.99, 3), mk(4, 5), mk(5, 6)};
    // The first segment always opens a run. The pauses that follow are 0.5, 0.99, 1 and 0 s, so
    // only the fourth segment opens another.
    EXPECT_EQ(pause_breaks(v), (std::vector<bool> {true, false, false, true, false}));
    // A pause is measured from the end of the segment just before, not from the latest end so far:
    // 4 - 3 = 1 breaks the run although the first segment lasts until 10.
    EXPECT_EQ(pause_breaks({mk(0, 10), mk(2, 3), mk(4, 5)}), (std::vector<bool> {true, false, true}));
    EXPECT_EQ(apply_role_until_change(v, 0, "Судья"), 3);
    // An index outside the list changes nothing and returns 0.
    EXPECT_EQ(apply_role_until_change(v, -1, "Судья"), 0);
    EXPECT_EQ(apply_role_until_change(v, 5, "Судья"), 0);
    EXPECT_EQ(apply_role_until_change(v, 4, "Истец"), 1);
    // The chosen one always takes the role; a different role stops, the same runs on.
    std::vector<Segment> r {mk(0, 1, {}, "Истец"), mk(1, 2, {}, "Судья"), mk(2, 3), mk(3, 4, {}, "Истец")};
    EXPECT_EQ(apply_role_until_change(r, 0, "Судья"), 3);
    EXPECT_EQ(r[0].role, "Судья");
    // With labels the label decides and pauses do not count.
    std::vector<Segment> l {mk(0, 1, "Спикер 1"), mk(9, 10, "Спикер 1"), mk(10, 11, "Спикер 2"), mk(11, 12)};
    EXPECT_EQ(apply_role_until_change(l, 0, "Свидетель"), 2);
    // An unlabelled segment does not join the labelled ones before it, so only the chosen one is
    // changed.
    EXPECT_EQ(apply_role_until_change(l, 3, "Свидетель"), 1);
    EXPECT_EQ(assign_role_to_speaker(l, "Спикер 2", "Эксперт"), 1);
    EXPECT_EQ(assign_role_to_speaker(l, "Спикер 9", "Эксперт"), 0);
    EXPECT_EQ(base_roles().size(), 12);
    EXPECT_EQ(speaker_label(0), "Спикер 1");
}
