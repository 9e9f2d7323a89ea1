/*
 * Checks the encrypted on-disk cache of prepared pages, one file per page in a folder per
 * document. Pages go through put() and come back through get(), sometimes with a new store or
 * another key in between. Other tests read or write the files directly to pin the JSON inside them
 * and to imitate moved or damaged files. An absent page gives an empty result, while a file that
 * is present but cannot be opened throws.
 */
#include "platform/error.h"
#include "storage/page_store.h"
#include "storage_fixtures.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

using namespace verdolina::storage;
using verdolina::pages::PageImage;
using verdolina::pages::PreparedPage;
using verdolina::platform::CipherError;
using verdolina::testing::file_names;
using verdolina::testing::read_bytes;
using verdolina::testing::TempDir;
using verdolina::testing::test_key;
using verdolina::testing::write_bytes;
namespace fs = std::filesystem;

namespace {

// Fills the fields the cache keeps as well as those it drops, so a round trip shows which ones
// survive. Fragments differ in length, byte and dimensions (100 bytes of 'a' at 10 by 20, then 101
// of 'b' at 11 by 21), so a swapped order would show.
PreparedPage page_with_fragments(int number)
{
    PreparedPage p;
    p.file = QStringLiteral("Иск/Заявление №1.pdf");
    p.page = number;
    p.source = QStringLiteral("direct");
    p.kind = QStringLiteral("scan");
    p.text_layer_hint = QStringLiteral("слой");
    p.text_layer_broken = true;
    p.text = QStringLiteral("текст, который кэш не хранит");
    p.ocr_engine = QStringLiteral("engine");
    p.unclear_count = 3;
    for (int i = 0; i < 3; ++i)
        p.fragments.emplace_back(
            QByteArray(100 + i, static_cast<char>('a' + i)), QStringLiteral("image/png"), 10 + i, 20 + i);
    return p;
}

} // namespace

TEST(PageImage, FillsItsHashFromTheData)
{
    EXPECT_EQ(
        PageImage("abc", "image/png", 1, 1).sha256, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // A hash passed by the caller is kept as it is, without being recomputed or checked against
    // the data.
    EXPECT_EQ(PageImage("abc", "image/png", 1, 1, "given").sha256, "given");
}

TEST(PageStore, RoundTripAcrossARestart)
{
    TempDir tmp;
    const PreparedPage stored = page_with_fragments(2);
    {
        const FieldCipher cipher(test_key('f'));
        const PageStore store(tmp / "cache" / "pages", cipher);
        EXPECT_FALSE(store.get(17, 2));
        EXPECT_FALSE(fs::exists(tmp / "cache")); // neither the store nor get() makes folders
        store.put(17, stored);
        PreparedPage whole = page_with_fragments(3);
        whole.fragments.clear();
        whole.text_layer_hint.reset();
        // The explicit length matters because the data holds a zero byte; built from the bare
        // literal, the array would stop after four bytes.
        whole.image = PageImage(QByteArray("\x89PNG\0\1", 6), "image/png", 800, 1100);
        store.put(17, whole);
    }
    // New objects over the same folder, as after a restart.
    const FieldCipher cipher(test_key('f'));
    const PageStore store(tmp / "cache" / "pages", cipher);
    const auto back = store.get(17, 2);
    ASSERT_TRUE(back);
    // The cache does not bring back the text, the engine or the unclear count, and the source
    // reads "ocr" although "direct" was stored.
    PreparedPage expected = stored;
    expected.source = QStringLiteral("ocr");
    expected.text.reset();
    expected.ocr_engine.reset();
    expected.unclear_count = 0;
    EXPECT_EQ(*back, expected);
    EXPECT_FALSE(back->image);
    ASSERT_EQ(back->fragments.size(), 3u);
    EXPECT_EQ(back->fragments[2].data, QByteArray(102, 'c'));

    const auto three = store.get(17, 3);
    ASSERT_TRUE(three && three->image);
    EXPECT_EQ(three->image->data, QByteArray("\x89PNG\0\1", 6));
    EXPECT_EQ(three->image->width, 800);
    EXPECT_FALSE(three->text_layer_hint);
    EXPECT_TRUE(three->fragments.empty());

    // Another key does not open the cache.
    const FieldCipher other(test_key('o'));
    EXPECT_THROW(PageStore(store.root(), other).get(17, 2), CipherError);
}

TEST(PageStore, FileFormatAndReplacement)
{
    TempDir tmp;
    const FieldCipher cipher(test_key('f'));
    const PageStore store(tmp.path(), cipher);
    PreparedPage p = page_with_fragments(1);
    store.put(5, p);
    // Changing one field between two puts shows that the later record wins and that no second or
    // temporary file stays behind.
    p.kind = QStringLiteral("second");
    store.put(5, p);
    EXPECT_EQ(file_names(tmp / "5"), std::set<std::string> { "1.bin" });
    EXPECT_EQ(store.get(5, 1)->kind, "second");

    // The associated data is the document id and page number joined by a colon. Decrypting here
    // without the store pins that form, since changing it would make existing files unreadable.
    const QByteArray json = cipher.decrypt(QByteArray::fromStdString(read_bytes(tmp / "5" / "1.bin")), "5:1");
    // Cyrillic as \u escapes, members in the record's order, the ", " and ": " separators.
    EXPECT_TRUE(json.startsWith(R"({"file": "\u0418\u0441\u043a/)")) << json.toStdString();
    // The match runs without a gap from page to kind and on to fragments, so it also proves that
    // source and text are not written between them.
    EXPECT_TRUE(json.contains(R"(, "page": 1, "kind": "second", "hint": "\u0441\u043b\u043e\u0439", "broken": true, )"
                              R"("image": null, "fragments": [{"data": "YWFh)"));
    // Where char is signed, bytes from 0x80 up are negative and would pass the comparison without
    // the cast.
    for (char c : json)
        EXPECT_LT(static_cast<unsigned char>(c), 0x80);

    // The reader takes any valid JSON: members may be missing or null.
    const QByteArray minimal = R"({"file": "a.pdf", "page": 4, "kind": "k", "image": {}, "fragments": null})";
    fs::create_directories(tmp / "6");
    write_bytes(tmp / "6" / "4.bin", cipher.encrypt(minimal, "6:4").toStdString());
    const auto m = store.get(6, 4);
    ASSERT_TRUE(m);
    EXPECT_FALSE(m->text_layer_hint || m->image || m->text_layer_broken);
    EXPECT_TRUE(m->fragments.empty());
    // A record without a required member fails.
    write_bytes(tmp / "6" / "4.bin", cipher.encrypt(R"({"file": "a.pdf", "page": 4})", "6:4").toStdString());
    EXPECT_ANY_THROW(store.get(6, 4));
}

TEST(PageStore, MovedDamagedAndDeletedFiles)
{
    TempDir tmp;
    const FieldCipher cipher(test_key('f'));
    const PageStore store(tmp.path(), cipher);
    store.put(17, page_with_fragments(2));
    store.put(18, page_with_fragments(2));

    // A page file renamed onto another page, or onto another document.
    fs::rename(tmp / "17" / "2.bin", tmp / "17" / "3.bin");
    EXPECT_THROW(store.get(17, 3), CipherError);
    fs::copy_file(tmp / "18" / "2.bin", tmp / "17" / "2.bin");
    EXPECT_THROW(store.get(17, 2), CipherError);
    EXPECT_TRUE(fs::exists(tmp / "17" / "2.bin")); // left in place

    // A truncated write fails until the next put of the page.
    const std::string full = read_bytes(tmp / "18" / "2.bin");
    write_bytes(tmp / "18" / "2.bin", full.substr(0, full.size() / 2));
    EXPECT_THROW(store.get(18, 2), CipherError);
    store.put(18, page_with_fragments(2));
    EXPECT_TRUE(store.get(18, 2));

    // Removes the whole folder, including files that no longer open, so deletion does not depend
    // on reading them.
    store.delete_doc(17);
    store.delete_doc(17); // nothing there: nothing reported
    store.delete_doc(99);
    EXPECT_FALSE(fs::exists(tmp / "17"));
    EXPECT_FALSE(store.get(17, 2));
    EXPECT_TRUE(store.get(18, 2));
}
