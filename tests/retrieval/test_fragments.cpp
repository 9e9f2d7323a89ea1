// Fragments and search terms: the cutting tables and the normalisation of words.
#include "anon/morph.h"
#include "retrieval/fragments.h"
#include "storage/storage_fixtures.h"

#include <gtest/gtest.h>

using namespace verdolina;
using namespace verdolina::retrieval;

namespace {

QString rep(char c, int n)
{
    return QString(n, QChar(c));
}

QList<int> lengths(const QStringList& parts)
{
    QList<int> out;
    for (const auto& p : parts)
        out.append(static_cast<int>(p.size()));
    return out;
}

} // namespace

TEST(Fragment, TokensAndLabel)
{
    for (auto [n, want] :
        std::vector<std::pair<int, int>> { { 0, 0 }, { 1, 1 }, { 7, 2 }, { 8, 3 }, { 2399, 686 }, { 2400, 686 } })
        EXPECT_EQ((Fragment { 1, "x", std::nullopt, rep('a', n) }.tokens()), want) << n;
    // A character outside the BMP counts once.
    EXPECT_EQ((Fragment { 1, "x", std::nullopt, QString::fromUcs4(U"\U0001F600") }.tokens()), 1);
    EXPECT_EQ((Fragment { 1, "Договор", 12, "t" }.label()), "«Договор», стр. 12");
    EXPECT_EQ((Fragment { 1, "Договор", std::nullopt, "t" }.label()), "«Договор»");
    EXPECT_EQ((Fragment { 1, "Договор", 0, "t" }.label()), "«Договор»");
}

TEST(HardSplit, SentencesAndHardCuts)
{
    // 8, 4, 7, 4 characters: no two fit together with the joining space in 10.
    EXPECT_EQ(_hard_split("aaaaaaa. bbb. ccccccc. ddd.", 10), (QStringList { "aaaaaaa.", "bbb.", "ccccccc.", "ddd." }));
    // 15 then 3 at size 5: three hard cuts, then the short sentence.
    EXPECT_EQ(lengths(_hard_split(rep('x', 14) + ". ab!", 5)), (QList<int> { 5, 5, 5, 3 }));
    // Sentences that fit are joined by one space, white space between them dropped.
    EXPECT_EQ(_hard_split("Аб. Вг!\u00a0\u00a0Де?", 20), (QStringList { "Аб. Вг! Де?" }));
}

TEST(ChunkText, LinesGlueWithinSize)
{
    struct Case {
        QString text;
        QList<int> want;
    } cases[] = {
        { "aaaa\nbbbb\nc", { 9, 1 } }, // 4+4 joined, then the last line
        { "aaaa\nbbbbb", { 4, 5 } }, // joined they would be exactly 10
        { rep('z', 10), { 10 } }, // one line may be exactly the size
        { "aa\r\n\u00a0\u00a0\n\n   \nbb\r", { 5 } }, // blank and NBSP lines vanish, CRs are trimmed
        { " \n\t\n", {} },
        { {}, {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ(lengths(chunk_text(c.text, 10)), c.want) << c.text.toStdString();
    EXPECT_EQ(chunk_text("aa\r\n\u00a0\n bb ", 10), (QStringList { "aa\nbb" }));
}

TEST(SplitPages, MarksAndUnmarkedText)
{
    using P = std::vector<PageText>;
    EXPECT_EQ(split_pages("текст", 1), (P { { 1, "текст" } }));
    EXPECT_EQ(split_pages("текст", 2), (P { { std::nullopt, "текст" } }));
    EXPECT_EQ(split_pages("текст"), (P { { std::nullopt, "текст" } }));
    EXPECT_TRUE(split_pages(" \n\u00a0").empty());
    EXPECT_TRUE(split_pages({}).empty());

    // Preface, leading zeros, an empty page, a repeated number.
    const QString text = "Шапка\n[стр. 007]\nсемь\n[стр. 8]\n[стр. 9]  \nдевять\n[стр. 9]\nещё";
    const auto got = split_pages(text, 3);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0], (PageText { std::nullopt, "Шапка\n" }));
    EXPECT_EQ(got[1], (PageText { 7, "\nсемь\n" }));
    EXPECT_EQ(got[2], (PageText { 9, "\nдевять\n" }));
    EXPECT_EQ(got[3], (PageText { 9, "\nещё" }));
}

TEST(SplitPages, LinesThatAreNoMark)
{
    // Indented, followed by text, a capital С, a number out of range: page text.
    for (const QString& line : { QString(" [стр. 2]"), QString("[стр. 2] далее"), QString("[Стр. 2]"),
             QString("[стр. 99999999999999999999]"), QString("[стр. 2147483648]"), QString("[стр. 0]") }) {
        const auto got = split_pages(line + "\nтекст");
        ASSERT_EQ(got.size(), 1u) << line.toStdString();
        EXPECT_FALSE(got[0].page);
        EXPECT_TRUE(got[0].text.startsWith(line));
    }
    EXPECT_EQ(split_pages("[стр. 2147483647]\nx").at(0).page, 2147483647);
    // A Unicode digit is read by its value; CR line ends still mark.
    EXPECT_EQ(split_pages("[стр. \u0663]\r\nx").at(0).page, 3);
}

TEST(ChunkDocument, OrderRunsAcrossPages)
{
    const auto frags = chunk_document(5, "Иск", "[стр. 1]\nаaa\n[стр. 2]\nbbbb\ncccc", 2, 6);
    ASSERT_EQ(frags.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(frags[i].order, i);
        EXPECT_EQ(frags[i].score, 0.0);
        EXPECT_EQ(frags[i].document_id, 5);
    }
    EXPECT_EQ(frags[0].page, 1);
    EXPECT_EQ(frags[2].page, 2);
    EXPECT_EQ(frags[2].text, "cccc");
    EXPECT_TRUE(chunk_document(5, "Иск", " \n ").empty());
}

TEST(Terms, WordsStopWordsAndLemmas)
{
    EXPECT_TRUE(terms({}).isEmpty());
    EXPECT_TRUE(terms(" \u00a0\n").isEmpty());
    // Single letters go, single digits and digit runs stay, Latin passes unchanged.
    EXPECT_EQ(terms("я b 7 2024 ООО LLC"), (QStringList { "7", "2024", "ооо", "llc" }));
    // Repeats kept in text order; hyphenated word is two words.
    EXPECT_EQ(terms("договора, договору и договор"), (QStringList { "договор", "договор", "договор" }));
    EXPECT_EQ(terms("купли-продажи").size(), 2);
    // ё/е and case give one term.
    EXPECT_EQ(terms("ЁЛКА"), terms("елка"));
    // Dropped by its normal form.
    EXPECT_TRUE(terms("которых").isEmpty());
}

TEST(Terms, AnalyserMissingKeepsWords)
{
    const auto broken = []() -> const anon::MorphAnalyzer& { throw anon::MorphError("нет словаря"); };
    EXPECT_EQ(detail::lemma_uncached("договора", broken), "договора");
    EXPECT_EQ(
        detail::terms_with("Договора и ёлки 12", [&](const QString& w) { return detail::lemma_uncached(w, broken); }),
        (QStringList { "договора", "елки", "12" }));
    // Digits never reach the analyser.
    EXPECT_EQ(detail::lemma_uncached("2024", broken), "2024");
}
