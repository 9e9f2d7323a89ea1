/*
 * Covers the judgement of a PDF's text layer and the rendering of its pages. The first tests feed
 * strings straight to the quality function; the others write PDFs into a temporary directory,
 * render them and look at the hints, pictures and fragments that come out. Font size in points
 * drives the fragment count, so the fixtures' sizes are chosen to fall on different sides of the
 * limits.
 */
#include "pages/pdf.h"

#include "pages/images.h"
#include "pages/pdf_fixtures.h"
#include "support/temp_dir.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

using namespace verdolina::pages;
using verdolina::testing::PdfPage;
using verdolina::testing::text_page;
using verdolina::testing::write_pdf;

namespace {

QString q(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

TEST(TextLayer, QualityTable)
{
    const QString seventeen = QString::fromUtf8("Договорподрядасуд"); // 17 Cyrillic letters
    // A replacement character is not ordinary and also costs five more characters: nine letters
    // and one such sign give (9 - 5) / 10 = 0.4, and 20 ordinary characters with one give 15 / 21.
    // Foreign letters lower the share of expected ones: 4 of the 6 in "Déjà vu" count. 0.85 still
    // passes, 15 / 21 does not, and an empty or blank text scores 0 without being broken.
    struct Case {
        QString text;
        double quality;
        bool broken;
    } cases[] = {
        {"", 0.0, false},
        {"  \n\t ", 0.0, false},
        {QString::fromUtf8("Договор № 12 от 05.03.2024, г. Москва."), 1.0, false},
        {seventeen + QString::fromUtf8("©©©"), 0.85, false},
        {QString("abcdefghi") + QChar(0xFFFD), 0.4, true},
        {QString::fromUtf8("Сумма 1500 рублей 00\uFFFD").left(20) + QChar(0xFFFD), 15.0 / 21.0, true},
        {QString::fromUtf8("Ð”Ð¾Ð³Ð¾Ð²Ð¾Ñ€"), 0.0, true},
        {QString::fromUtf8("αβγδε ζηθ"), 0.0, true},
        {QString::fromUtf8("Déjà vu"), 4.0 / 6.0, true},
        {"1 500,00", 1.0, false},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(text_layer_quality(c.text), c.quality, 1e-9) << c.text.toStdString();
        EXPECT_EQ(is_text_layer_broken(c.text), c.broken) << c.text.toStdString();
    }
}

TEST(TextLayer, MojibakeSignsDoNotOverlap)
{
    // Each pair is one sign: 10 characters with 5 signs and 0 Cyrillic letters.
    const QString pairs = QString::fromUtf8("ÐÑÐÑÂÂÐÑÐÑ");
    EXPECT_EQ(text_layer_quality(pairs), 0.0);
    // Â before an ASCII letter is no sign: all ordinary, letters "Âabc" 3/4 ours.
    EXPECT_NEAR(text_layer_quality(QString::fromUtf8("Âabc")), 0.75, 1e-9);
}

TEST(RenderPdf, FontSizeDecidesScaleAndFragments)
{
    verdolina::testing::TempDir dir;
    // 10 pt at the A4 base zoom is ~18.6 px (whole page), 7 pt ~13 px (two
    // strips), 4 pt ~7.5 px (a 2 x 2 grid).
    write_pdf(dir / "a.pdf", {text_page(10), text_page(7), text_page(4)});
    const auto pages = render_pdf(q(dir / "a.pdf"), "папка/a.pdf");
    ASSERT_EQ(pages.size(), 3u);
    // A page that is not cut has an empty list, so the first value is 0 and not 1.
    const std::size_t want_fragments[] = {0, 2, 4};
    for (std::size_t i = 0; i < 3; ++i) {
        const PreparedPage& p = pages[i];
        EXPECT_EQ(p.page, int(i) + 1);
        EXPECT_EQ(p.file, "папка/a.pdf");
        EXPECT_EQ(p.source, "ocr");
        EXPECT_EQ(p.kind, "pdf_page");
        EXPECT_FALSE(p.text);
        ASSERT_TRUE(p.text_layer_hint);
        EXPECT_TRUE(p.text_layer_hint->startsWith("Contract No 12"));
        EXPECT_FALSE(p.text_layer_broken);
        ASSERT_TRUE(p.image);
        // The whole picture is reduced to the limit on all three pages, including those that also
        // have fragments.
        EXPECT_EQ(std::max(p.image->width, p.image->height), MAX_SIDE);
        EXPECT_EQ(p.fragments.size(), want_fragments[i]) << "page " << i + 1;
        for (const PageImage& f : p.fragments)
            EXPECT_LE(std::max(f.width, f.height), MAX_SIDE);
    }
    // The grid of page 3 was cut from a render of ~2016 x 2851 px, so a
    // fragment keeps ~1109 x 1568 px.
    const QImage grid = QImage::fromData(pages[2].fragments[0].data);
    // A grid cell spans 55% of each side, half plus the overlap: 2851 * 0.55 = 1568 and 2016 *
    // 0.55 = 1109. The tolerance absorbs rounding in the render and the cut.
    EXPECT_NEAR(grid.height(), 1568, 2);
    EXPECT_NEAR(grid.width(), 1109, 2);
}

TEST(RenderPdf, BrokenOrEmptyLayerGivesNoHintAndTheRenderDecides)
{
    verdolina::testing::TempDir dir;
    // These are the UTF-8 bytes of Cyrillic words put into a WinAnsi font, so the text comes back
    // as pairs of Latin signs, as in the quality table.
    PdfPage broken = text_page(12, 10, "\xD0\x94\xD0\xBE\xD0\xB3\xD0\xBE\xD0\xB2\xD0\xBE\xD1\x80 \xD0\xBF\xD0\xBE\xD0\xB4\xD1\x80\xD1\x8F\xD0\xB4\xD0\xB0");
    PdfPage empty;
    PdfPage landscape = text_page(10);
    std::swap(landscape.width, landscape.height);
    write_pdf(dir / "b.pdf", {broken, empty, landscape, PdfPage{0, 0, 0, {}}});
    const auto pages = render_pdf(q(dir / "b.pdf"), "b.pdf");
    ASSERT_EQ(pages.size(), 4u);
    EXPECT_TRUE(pages[0].text_layer_broken);
    EXPECT_FALSE(pages[0].text_layer_hint);
    // A page without text is not a broken one: it has no hint, but the flag stays off.
    EXPECT_FALSE(pages[1].text_layer_broken);
    EXPECT_FALSE(pages[1].text_layer_hint);
    EXPECT_TRUE(pages[1].fragments.empty());
    EXPECT_EQ(QSize(pages[2].image->width, pages[2].image->height), QSize(1568, 1109));
    ASSERT_TRUE(pages[3].image); // a zero-sized page counts as one point long
}

TEST(RenderPdf, PasswordProtectedDocuments)
{
    verdolina::testing::TempDir dir;
    write_pdf(dir / "plain.pdf", {text_page(10, 3)});
    const std::string plain = (dir / "plain.pdf").string(), locked = (dir / "locked.pdf").string();
    ASSERT_EQ(vd_test_encrypt_pdf(plain.c_str(), locked.c_str(), "secret", "owner"), 1);
    // No password, an empty one and a wrong one must all end in the same error with the same
    // message.
    for (const std::optional<QString>& pw : {std::optional<QString>{}, std::optional<QString>{""}, std::optional<QString>{"wrong"}}) {
        try {
            render_pdf(q(locked), "locked.pdf", pw);
            // Reached only if rendering did not throw. An exception of another type is not caught
            // here and fails the test as well.
            ADD_FAILURE() << "opened without the password";
        } catch (const PdfPasswordError& e) {
            EXPECT_EQ(e.message(), "PDF защищён паролем");
        }
    }
    EXPECT_EQ(render_pdf(q(locked), "locked.pdf", QString("secret")).size(), 1u);

    // An owner password alone does not stop reading.
    const std::string owner_only = (dir / "owner.pdf").string();
    // With an empty user password the file is still encrypted but opens without asking, so no
    // password is passed below.
    ASSERT_EQ(vd_test_encrypt_pdf(plain.c_str(), owner_only.c_str(), "", "owner"), 1);
    EXPECT_EQ(render_pdf(QString::fromStdString(owner_only), "owner.pdf").size(), 1u);
}

TEST(RenderPdf, DamagedAndMissingFilesFail)
{
    verdolina::testing::TempDir dir;
    EXPECT_THROW(render_pdf(q(dir / "none.pdf"), "none.pdf"), PdfError);
    // The unnamed stream is closed at the end of the statement, so the text is on disk before the
    // file is rendered.
    std::ofstream(dir / "junk.pdf") << "%PDF-1.4 this is not a document";
    // Unlike the missing file, the damaged one is not bound to a particular exception type.
    EXPECT_ANY_THROW(render_pdf(q(dir / "junk.pdf"), "junk.pdf"));
}

} // namespace
