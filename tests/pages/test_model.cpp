/*
 * Fixes the rules of the page records without decoding any picture: what the digest depends on,
 * which images go to recognition, how a page is written as JSON and which pages still wait for
 * text. Picture bytes are short strings, told apart by their digest.
 */
#include "pages/page_model.h"

#include <gtest/gtest.h>

using namespace verdolina::pages;

namespace {

PageImage picture(const char* bytes) { return PageImage(QByteArray(bytes), "image/png", 10, 20); }

PreparedPage page(int n, const char* source, const char* kind, std::optional<QString> text = std::nullopt)
{
    PreparedPage p;
    p.file = "d.pdf";
    p.page = n;
    p.source = source;
    p.kind = kind;
    p.text = std::move(text);
    return p;
}

TEST(PageModel, DigestIsTakenOnceFromTheDataUnlessGiven)
{
    EXPECT_EQ(PageImage(QByteArray(), "image/png", 0, 0).sha256,
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    // The same bytes with another type and size give the same digest, so it identifies the data
    // alone.
    EXPECT_EQ(PageImage(QByteArray("abc"), "image/jpeg", 1, 1).sha256, picture("abc").sha256);
    EXPECT_EQ(PageImage(QByteArray("abc"), "image/png", 1, 1, "stored").sha256, "stored");
}

TEST(PageModel, RecognitionSendsFragmentsOrTheWholePictureNeverBoth)
{
    PreparedPage p = page(1, "ocr", "pdf_page");
    p.file = "a.pdf";
    EXPECT_TRUE(p.ocr_images().empty());
    EXPECT_FALSE(p.image_sha256());
    EXPECT_TRUE(p.to_dict()["image_sha256"].is_null());

    p.image = picture("whole");
    ASSERT_EQ(p.ocr_images().size(), 1u);
    EXPECT_EQ(p.ocr_images()[0], *p.image);

    for (const char* f : {"f1", "f2", "f3", "f4"})
        p.fragments.push_back(picture(f));
    const auto sent = p.ocr_images();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0], picture("f1"));
    EXPECT_EQ(sent[3], picture("f4"));
    // The page's digest stays that of the whole picture even when the fragments are what is sent.
    EXPECT_EQ(*p.image_sha256(), picture("whole").sha256);

    const auto d = p.to_dict();
    EXPECT_EQ(d["fragments"], 4);
    // Comparing the whole text also fixes the order of the keys and that missing values appear as
    // null.
    EXPECT_EQ(d.dump(),
              R"({"file":"a.pdf","page":1,"text":null,"source":"ocr","kind":"pdf_page","image_sha256":")"
                  + picture("whole").sha256.toStdString()
                  + R"(","fragments":4,"ocr_engine":null,"unclear_count":0,"text_layer_broken":false})");
}

TEST(PageModel, NeedsOcrIsOcrPagesWithoutText)
{
    PreparedDocument doc;
    // Page 2 has an empty text, which counts as an answer, unlike no text at all. Page 3 has none
    // either but is not an ocr page, so 1 and 4 remain.
    doc.pages = {page(1, "ocr", "pdf_page"), page(2, "ocr", "pdf_page", QString("")), page(3, "direct", "text"),
                 page(4, "ocr", "image")};
    const auto waiting = doc.needs_ocr();
    ASSERT_EQ(waiting.size(), 2u);
    EXPECT_EQ(waiting[0]->page, 1);
    EXPECT_EQ(waiting[1]->page, 4);
}

} // namespace
