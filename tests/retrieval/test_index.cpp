// The case index: signature, BM25, the choice within count and budget, the
// block, and the cache over a real encrypted database.
#include "retrieval/index.h"
#include "storage/database.h"
#include "support/temp_dir.h"

#include <QCryptographicHash>
#include <cmath>
#include <gtest/gtest.h>
#include <thread>

using namespace verdolina;
using namespace verdolina::retrieval;

namespace {

DocRow row(std::int64_t id, const QString& text, std::optional<QString> name = QString("Документ.pdf"),
    std::optional<std::int64_t> pages = std::nullopt)
{
    return { id, pages, std::move(name), text };
}

// Packs document and order into one number: 100 is the first fragment of document 1, 101 its
// second, 300 the first of document 3.
std::vector<int> orders_and_docs(const std::vector<Fragment>& fs)
{
    std::vector<int> out;
    for (const auto& f : fs)
        out.push_back(static_cast<int>(f.document_id * 100 + f.order));
    return out;
}

struct CaseDb : ::testing::Test {
    // Members are destroyed in reverse order, so the database closes before the folder that holds
    // its file goes.
    verdolina::testing::TempDir dir;
    std::unique_ptr<storage::Database> db = storage::open_database(dir / "data.db", QByteArray(32, 'k'));
    std::int64_t case_id = db->insert("INSERT INTO cases(title) VALUES(?)", { "Дело" });

    std::int64_t doc(const QString& path, const QString& text, std::optional<QString> name = std::nullopt,
        std::optional<int> pages = std::nullopt, std::optional<std::int64_t> in_case = std::nullopt)
    {
        const auto id = db->insert("INSERT INTO document(case_id, path, sha256, pages) VALUES(?,?,?,?)",
            { in_case.value_or(case_id), path, "00", pages });
        db->insert("INSERT INTO document_anon(document_id, name, text) VALUES(?,?,?)", { id, name, text });
        return id;
    }
    // The index cache is shared by the whole process and outlives a test's database, whose
    // successor can hand out the same case ids.
    void TearDown() override { drop_cache(); }
};

} // namespace

TEST(Signature, PiecesAsWritten)
{
    EXPECT_EQ(signature({}), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    // "17|3|Договор.pdf|" + text + NUL, after the dictionary version.
    const QByteArray bytes = QByteArray("5") + QString("17|3|Договор.pdf|").toUtf8() + "абв" + QByteArray(1, '\0')
        + QByteArray("18|None|None|") + QByteArray(1, '\0');
    const QString want = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
    EXPECT_EQ(
        signature({ { 17, 3, "Договор.pdf", "абв" }, { 18, std::nullopt, std::nullopt, std::nullopt } }, "5"), want);
    // Any change of id, pages, name, text, order or version gives a new one.
    const std::vector<DocRow> base { row(1, "a"), row(2, "b") };
    const QString s = signature(base, "1");
    EXPECT_NE(signature(base, "2"), s);
    EXPECT_NE(signature({ row(2, "b"), row(1, "a") }, "1"), s);
    EXPECT_NE(signature({ row(1, "a", QString("x")), row(2, "b") }, "1"), s);
    EXPECT_NE(signature({ row(1, "a", QString("Документ.pdf"), 1), row(2, "b") }, "1"), s);
    // Both lists join to the same text, "ab"; the id, page count and name written before each text
    // and the NUL after it keep the signatures apart.
    EXPECT_NE(signature({ row(1, "ab"), row(2, "") }, "1"), signature({ row(1, "a"), row(2, "b") }, "1"));
}

TEST(Score, Bm25AndTies)
{
    // Two fragments of four terms each, the query term in the first only.
    const auto idx = build_index(
        { row(1, "договор аренды склада офиса", QString("")), row(2, "претензия иска суда ответчика", QString("")) });
    ASSERT_EQ(idx->fragments.size(), 2u);
    EXPECT_EQ(idx->fragments[0].name, "Документ 1");
    // The term is in one fragment of two, which gives ln(1 + (2 - 1 + 0.5) / (1 + 0.5)) = ln 2.
    // Both fragments have average length and the term occurs once, so the frequency factor is 1.
    // The repeated query word counts once, or the score would double.
    const auto s = score(*idx, "склад склад");
    EXPECT_DOUBLE_EQ(s[0], std::log(2.0));
    EXPECT_EQ(s[1], 0.0);
    const auto found = search(*idx, "склад");
    ASSERT_EQ(found.size(), 1u);
    // search() rounds the score to four places and sets it on the fragments it returns; those in
    // the shared index keep 0.
    EXPECT_EQ(found[0].score, 0.6931);
    EXPECT_EQ(idx->fragments[0].score, 0.0);

    // Equal scores: the lower index number wins; the result is in index order.
    const auto ties = build_index({ row(1, "склад"), row(2, "склад"), row(3, "склад") });
    EXPECT_EQ(orders_and_docs(search(*ties, "склад", { .k = 2 })), (std::vector<int> { 100, 200 }));
}

TEST(Search, RestoredTextRanksAnonymisedTextLeaves)
{
    const auto restore = [](const QString& s) { return QString(s).replace("[ФИО_1]", "Иванов"); };
    // The restored text feeds only the terms: the name is found, but the fragment returned still
    // holds the placeholder.
    const auto idx = build_index({ row(1, "Займ выдан [ФИО_1]"), row(2, "Прочее") }, restore);
    const auto found = search(*idx, "Иванов");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].text, "Займ выдан [ФИО_1]");
}

TEST(Search, FallbackBudgetAndCount)
{
    // Fifty letters bring the ranked fragments to 68 and 62 characters; at 3.5 characters a token,
    // rounded up, that is 20 and 18 tokens, and the bare word of 5 letters is 2.
    const QString big = QString(50, u'ж');
    // No term matches: the first fragment of every document, score 0.
    const auto idx = build_index({ row(1, "[стр. 1]\nальфа\n[стр. 2]\nбета"), row(2, "гамма") });
    // Document 1 has two pages and so two fragments, but only 100 comes back, not 101.
    const auto fb = search(*idx, "что это");
    EXPECT_EQ(orders_and_docs(fb), (std::vector<int> { 100, 200 }));
    EXPECT_EQ(fb[0].score, 0.0);
    EXPECT_TRUE(search(*build_index({}), "договор").empty());

    // Ranked: doc 1 (20 tokens) best, doc 2 (18), doc 3 (2). Budget 25:
    // doc 2 is skipped, the smaller doc 3 still goes.
    const auto ranked
        = build_index({ row(1, "склад склад склад " + big), row(2, "склад склад " + big), row(3, "склад") });
    EXPECT_EQ(orders_and_docs(search(*ranked, "склад", { .budget_tokens = 25 })), (std::vector<int> { 100, 300 }));
    // A sum exactly at the budget is allowed.
    const int all = ranked->fragments[0].tokens() + ranked->fragments[1].tokens() + ranked->fragments[2].tokens();
    EXPECT_EQ(search(*ranked, "склад", { .budget_tokens = all }).size(), 3u);
    EXPECT_EQ(search(*ranked, "склад", { .k = 1 }).size(), 1u);
    // A fragment alone above the budget never goes.
    EXPECT_TRUE(search(*build_index({ row(1, "склад " + big) }), "склад", { .budget_tokens = 5 }).empty());
}

TEST(FragmentsXml, EscapingAndQuoting)
{
    EXPECT_EQ(fragments_xml({}), "<fragments>\n</fragments>");
    const std::vector<Fragment> fs { { 1, "Договор.pdf", 3, "A & B <x>\n\"q\"" }, { 2, "a\"b", 0, "t" },
        { 3, "a\"b'c\n", std::nullopt, "u" } };
    // A value with a double quote is put in single quotes; with both kinds it goes in double
    // quotes and the inner double quote is escaped. Line breaks are escaped in attributes only,
    // and a page of 0 is left out like a missing one.
    EXPECT_EQ(fragments_xml(fs),
        "<fragments>\n"
        "  <fragment document=\"Договор.pdf\" page=\"3\">A &amp; B &lt;x&gt;\n\"q\"</fragment>\n"
        "  <fragment document='a\"b'>t</fragment>\n"
        "  <fragment document=\"a&quot;b'c&#10;\">u</fragment>\n"
        "</fragments>");
}

TEST_F(CaseDb, CacheRebuildsOnChangeOnly)
{
    doc("b.pdf", "Второй документ о поставке", QString("Б.pdf"));
    const auto a = doc("a.pdf", "Первый документ об аренде", QString("А.pdf"), 1);
    doc("other.pdf", "Чужое", QString("Ч.pdf"), 1, db->insert("INSERT INTO cases(title) VALUES('x')"));
    const auto rows = _case_documents(*db, case_id);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].id, a); // path order

    // Same rows and same version give the very same object. Each index stays held while it is
    // compared, so a rebuilt one cannot take its address.
    const auto i1 = case_index(*db, case_id, {}, "3");
    EXPECT_EQ(case_index(*db, case_id, {}, "3"), i1);
    EXPECT_NE(case_index(*db, case_id, {}, "4"), i1);
    const auto i2 = case_index(*db, case_id, {}, "4");
    // The cache gets no notice of this update; the next call finds it because the signature of the
    // rows has changed.
    db->run("UPDATE document_anon SET text=? WHERE document_id=?", { "Изменён", a });
    const auto i3 = case_index(*db, case_id, {}, "4");
    EXPECT_NE(i3, i2);
    EXPECT_EQ(i2->fragments[0].text, "Первый документ об аренде"); // a held index stays valid
    drop_cache(case_id);
    drop_cache(12345);
    EXPECT_NE(case_index(*db, case_id, {}, "4"), i3);
}

TEST_F(CaseDb, EvictedCaseRebuildsEqual)
{
    doc("a.pdf", "Аренда склада", QString("А.pdf"), 1);
    const auto first = case_index(*db, case_id);
    const auto before = search(*first, "склад");
    std::vector<std::int64_t> others;
    // As many other cases as the cache holds push the first one out. The returned index is not
    // kept; only its place in the cache matters.
    for (std::size_t i = 0; i < CACHE_CASES; ++i) {
        const auto c = db->insert("INSERT INTO cases(title) VALUES('x')");
        doc(QString("o%1.pdf").arg(i), "прочее", QString("О.pdf"), 1, c);
        case_index(*db, c);
    }
    const auto again = case_index(*db, case_id);
    EXPECT_NE(again, first); // dropped, rebuilt
    EXPECT_EQ(search(*again, "склад"), before);
    EXPECT_EQ(again->signature, first->signature);
}

TEST_F(CaseDb, EightThreadsOnTwoCases)
{
    const auto other = db->insert("INSERT INTO cases(title) VALUES('x')");
    for (int i = 0; i < 20; ++i) {
        doc(QString("a%1.pdf").arg(i), QString("[стр. 1]\nаренда склада номер %1\n[стр. 2]\nоплата").arg(i),
            QString("А.pdf"), 2);
        doc(QString("b%1.pdf").arg(i), QString("поставка товара %1").arg(i), QString("Б.pdf"), 1, other);
    }
    // The expected results come from indexes built directly, without the cache. They hold for both
    // versions used below, since the version enters the signature and not the ranking.
    const auto want_a = search(*build_index(_case_documents(*db, case_id)), "склад");
    const auto want_b = search(*build_index(_case_documents(*db, other)), "поставка");
    std::vector<std::thread> threads;
    std::atomic<int> bad = 0;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int n = 0; n < 10; ++n) {
                const bool a = (t + n) % 2 == 0;
                if (n == 5 && t == 0)
                    drop_cache();
                // Even threads ask for case_id with version 0 and odd ones with version 1, the
                // other way round for the second case. The threads thus keep asking for different
                // signatures of one case while others search it.
                const auto idx = case_index(*db, a ? case_id : other, {}, QString::number(n % 2));
                if (search(*idx, a ? "склад" : "поставка") != (a ? want_a : want_b))
                    ++bad;
            }
        });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(bad.load(), 0);
}
