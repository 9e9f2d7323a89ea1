/*
 * Tests preparation of whole documents, first by direct calls and then through the pool of worker
 * processes. The Prepare fixture writes small files into a temporary directory and checks how the
 * kind, pages, errors and warnings come out. The Pool fixture builds on it and adds the worker
 * program and a time limit. Results from workers are compared with direct calls or with fixed
 * values, so loss in transfer, wrong order and damage spreading from one document to another show
 * up.
 */
#include "pages/prepare.h"

#include "pages/images.h"
#include "pages/pdf_fixtures.h"
#include "pages/textdocs.h"
#include "pages/tiff_fixture.h"
#include "platform/doc_reader.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"
#include "util/path.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <gtest/gtest.h>

#include <fstream>

using namespace verdolina::pages;
namespace fs = std::filesystem;

namespace {

QString q(const fs::path& p) { return QString::fromStdString(p.string()); }
// MuPDF takes UTF-8 paths on every system.
std::string u8(const fs::path& p) { return verdolina::util::path_to_utf8(p); }

// A flat picture encoded in memory. Without a writer for the format the result stays empty, which
// the WebP test relies on to report it.
QByteArray picture(int w, int h, const char* format = "PNG")
{
    QImage img(w, h, QImage::Format_RGB888);
    img.fill(QColor(200, 30, 30));
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    img.save(&b, format);
    return out;
}

void write(const fs::path& p, const QByteArray& bytes) { std::ofstream(p, std::ios::binary).write(bytes.constData(), bytes.size()); }

// `pages` pages of 70 x 70 pixels.
QByteArray tiff(int pages, const std::vector<int>& broken)
{
    // `broken` lists pages counted from 1. The round brackets make a vector of `pages` equal
    // sizes.
    return verdolina::testing::multipage_tiff(std::vector<QSize>(std::size_t(pages), QSize(70, 70)), broken);
}

class Prepare : public ::testing::Test {
protected:
    verdolina::testing::TempDir dir;
    // The two paths differ on purpose: the real one opens the file, and the relative one, with a
    // folder in front, must appear as the file of the pages.
    PreparedDocument prepare(const char* name) { return prepare_document(q(dir / name), QString("дело/") + name); }
};

TEST_F(Prepare, KindsByExtension)
{
    // The upper-case extension checks that case does not matter.
    verdolina::testing::write_pdf(dir / "A.PDF", {verdolina::testing::text_page(10, 3)});
    write(dir / "photo.jpg", picture(80, 60, "JPEG"));
    write(dir / "scan.png", picture(80, 60));
    write(dir / "empty.txt", {});
    // The extension alone decides here. A name that is just ".pdf" counts as having none, and
    // .heif is refused although pictures of that family can be opened elsewhere.
    for (const char* name : {"noext", ".pdf", "a.gif", "a.zip", "a.heif"})
        write(dir / name, "x");

    const PreparedDocument pdf = prepare("A.PDF");
    EXPECT_EQ(pdf.kind, "pdf");
    EXPECT_EQ(pdf.pages.size(), 1u);
    EXPECT_EQ(pdf.pages[0].file, "дело/A.PDF");
    EXPECT_EQ(pdf.path, q(dir / "A.PDF"));

    EXPECT_EQ(prepare("photo.jpg").pages.at(0).image->media_type, "image/jpeg");
    const PreparedDocument png = prepare("scan.png");
    EXPECT_EQ(png.kind, "image");
    EXPECT_EQ(png.pages.at(0).image->media_type, "image/png");
    EXPECT_EQ(png.pages.at(0).kind, "image");
    EXPECT_EQ(png.pages.at(0).source, "ocr");

    const PreparedDocument txt = prepare("empty.txt");
    EXPECT_EQ(txt.kind, "text");
    ASSERT_EQ(txt.pages.size(), 1u);
    EXPECT_EQ(txt.pages[0].source, "direct");
    // The text is present and empty, which differs from no text: the file was read and there was
    // nothing in it.
    EXPECT_EQ(txt.pages[0].text, QString(""));

    for (const char* name : {"noext", ".pdf", "a.gif", "a.zip", "a.heif"}) {
        const PreparedDocument d = prepare(name);
        EXPECT_EQ(d.kind, "other") << name;
        EXPECT_TRUE(d.unsupported) << name;
        EXPECT_EQ(d.error, QString::fromUtf8("Формат не поддерживается")) << name;
        EXPECT_TRUE(d.pages.empty());
    }
}

TEST_F(Prepare, FailuresBecomeTheDocumentsError)
{
    verdolina::testing::write_pdf(dir / "plain.pdf", {verdolina::testing::text_page(10, 3)});
    ASSERT_EQ(vd_test_encrypt_pdf(u8(dir / "plain.pdf").c_str(), u8(dir / "locked.pdf").c_str(), "pw", "owner"), 1);
    write(dir / "broken.png", "\x89PNG garbage");
    write(dir / "old.doc", "\xD0\xCF\x11\xE0");

    const PreparedDocument locked = prepare("locked.pdf");
    EXPECT_EQ(locked.kind, "other");
    // A failure also gives the kind "other", so this flag is what separates a document that could
    // not be read from a format that is not handled.
    EXPECT_FALSE(locked.unsupported);
    EXPECT_EQ(locked.error, QString::fromUtf8("Ошибка подготовки: PermissionError"));
    EXPECT_TRUE(locked.pages.empty());

    EXPECT_EQ(prepare("broken.png").error, QString::fromUtf8("Ошибка подготовки: ImageError"));
    EXPECT_EQ(prepare("missing.txt").kind, "other");

    const PreparedDocument doc = prepare("old.doc");
    EXPECT_EQ(doc.kind, "text");
    // Here the kind stays "text" although the document is marked unsupported, unlike the refused
    // extensions above.
    EXPECT_TRUE(doc.unsupported);
    EXPECT_EQ(doc.error, QString::fromUtf8("для .doc нужен установленный Microsoft Word"));
}

TEST_F(Prepare, ATiffPageThatDoesNotDecodeIsNamedOnTheDocument)
{
    std::vector<int> unreadable;
    EXPECT_EQ(open_frames_data(tiff(4, {}), &unreadable).size(), 4u);
    EXPECT_TRUE(unreadable.empty());
    EXPECT_EQ(open_frames_data(tiff(4, {2, 4}), &unreadable).size(), 2u);
    EXPECT_EQ(unreadable, (std::vector<int>{2, 4}));
    // Damage to a later page costs that page, but a bad first page makes the whole file fail.
    EXPECT_THROW(open_frames_data(tiff(2, {1})), ImageError); // the first page decides whether it is a picture

    write(dir / "scan.tif", tiff(4, {2, 4}));
    const PreparedDocument doc = prepare("scan.tif");
    // A document read in part has a warning and no error, so its good pages are still used.
    EXPECT_EQ(doc.error, std::nullopt);
    EXPECT_EQ(doc.warning, QString::fromUtf8("Страница 2 не прочитана; Страница 4 не прочитана"));
    ASSERT_EQ(doc.pages.size(), 2u);
    EXPECT_EQ(doc.pages[0].page, 1);
    // Pages keep their number in the file: the second frame that could be read is page 3, not 2.
    EXPECT_EQ(doc.pages[1].page, 3);
}

TEST_F(Prepare, EveryTiffPageAndEveryDecodablePicture)
{
    write(dir / "three.tif", verdolina::testing::multipage_tiff({ { 30, 10 }, { 10, 30 }, { 30, 10 } }));
    const PreparedDocument tiff = prepare("three.tif");
    EXPECT_EQ(tiff.kind, "image");
    ASSERT_EQ(tiff.pages.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(tiff.pages[std::size_t(i)].page, i + 1);
        EXPECT_EQ(tiff.pages[std::size_t(i)].source, "ocr");
    }

    // A WebP photo is a picture of one page like any other.
    const QByteArray webp = picture(80, 60, "WEBP");
    ASSERT_FALSE(webp.isEmpty()) << "no WebP writer";
    write(dir / "photo.webp", webp);
    const PreparedDocument photo = prepare("photo.webp");
    EXPECT_EQ(photo.kind, "image");
    EXPECT_EQ(photo.error, std::nullopt);
    ASSERT_EQ(photo.pages.size(), 1u);
    EXPECT_EQ(QImage::fromData(photo.pages[0].image->data).size(), QSize(80, 60));

    // Numbering starts at 2 and the picture that cannot be read still uses up its number, 3, so
    // the last one is page 4.
    const auto pages = _embedded_pages("d.docx", 2, {picture(100, 100), "not a picture", picture(120, 90)});
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].page, 2);
    EXPECT_EQ(pages[1].page, 4);
    EXPECT_EQ(pages[1].kind, "embedded_image");
}

// Runs the same kind of checks through separate worker processes, with the Qt application object
// requested before each test.
class Pool : public Prepare {
protected:
    void SetUp() override { verdolina::testing::core_app(); }
    // Pages of heavy PDFs take seconds under the sanitizers on a loaded
    // machine; only the hang test asks for a short limit.
    PoolOptions pool(std::chrono::milliseconds limit = std::chrono::minutes(2))
    {
        PoolOptions p;
        // The worker built for these tests, which aborts or sleeps for five minutes when a path
        // contains "crash" or "hang". Both limits used in this class are shorter than that sleep.
        p.program = TEST_PAGE_WORKER;
        p.document_limit = limit;
        return p;
    }
    std::vector<Item> items(const std::vector<const char*>& names)
    {
        std::vector<Item> out;
        for (const char* n : names)
            out.push_back({q(dir / n), n});
        return out;
    }
};

TEST_F(Pool, KeepsOrderReportsProgressAndStartsNoMoreWorkersThanDocuments)
{
    fs::create_directories(dir / "record");
    // Set before the pool starts, because the workers inherit the environment. Each leaves a file
    // named after its process id. It is removed again after the call so that workers of later
    // tests do not record themselves.
    qputenv("VERDOLINA_TEST_WORKER_RECORD", q(dir / "record").toUtf8());
    for (const char* n : {"1.txt", "2.txt", "3.txt"})
        write(dir / n, QByteArray("text ") + n);
    std::vector<std::pair<int, int>> reports;
    // Eight workers are allowed for three documents.
    const auto docs = prepare_documents(items({"1.txt", "2.txt", "3.txt"}), 8,
                                        [&](int done, int total) { reports.push_back({done, total}); }, pool());
    qunsetenv("VERDOLINA_TEST_WORKER_RECORD");
    ASSERT_EQ(docs.size(), 3u);
    EXPECT_EQ(docs[0].pages.at(0).text, "text 1.txt");
    EXPECT_EQ(docs[2].pages.at(0).text, "text 3.txt");
    EXPECT_EQ(docs[1].path, q(dir / "2.txt"));
    EXPECT_EQ(reports, (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 3}}));
    // One file per process: three workers were started for the three documents, not eight.
    EXPECT_EQ(QDir(q(dir / "record")).entryList(QDir::Files).size(), 3);

    // The same result in this thread, and nothing for no items.
    const auto inline_docs = prepare_documents(items({"1.txt", "2.txt", "3.txt"}), 0, {}, PoolOptions{});
    ASSERT_EQ(inline_docs.size(), 3u);
    // Whole records are compared, so the path, the pages and the texts must agree between the two
    // ways of running.
    EXPECT_EQ(inline_docs[1], docs[1]);
    // With no documents the progress callback must not be called at all, not even with 0 of 0.
    EXPECT_TRUE(prepare_documents({}, 4, [](int, int) { ADD_FAILURE(); }, pool()).empty());
}

TEST_F(Pool, PicturesTravelBackWhole)
{
    write(dir / "a.png", picture(300, 200));
    // Text of 4 pt is small enough for a 2 x 2 grid, so this page also sends four fragments
    // through the pipe.
    verdolina::testing::write_pdf(dir / "b.pdf", {verdolina::testing::text_page(4, 20)});
    const auto docs = prepare_documents(items({"a.png", "b.pdf"}), 2, {}, pool());
    ASSERT_EQ(docs.size(), 2u);
    // Equality with a direct call includes the picture data, so a byte lost or changed on the way
    // would show.
    EXPECT_EQ(docs[0], prepare_document(q(dir / "a.png"), "a.png"));
    EXPECT_EQ(docs[1].pages.at(0).fragments.size(), 4u);
    EXPECT_EQ(docs[1].pages.at(0).text_layer_hint, prepare_document(q(dir / "b.pdf"), "b.pdf").pages.at(0).text_layer_hint);

    // The note on a document read in part travels with it.
    write(dir / "scan.tif", tiff(3, {3}));
    // Code page 932 is not supported, so the text is read with a fallback and a warning is
    // attached; the words themselves are plain ASCII and survive.
    write(dir / "old.rtf", "{\\rtf1\\ansi\\ansicpg932 text}");
    const auto noted = prepare_documents(items({"scan.tif", "old.rtf"}), 2, {}, pool());
    ASSERT_EQ(noted.size(), 2u);
    EXPECT_EQ(noted[0], prepare_document(q(dir / "scan.tif"), "scan.tif"));
    EXPECT_EQ(noted[0].warning, QString::fromUtf8("Страница 3 не прочитана"));
    EXPECT_EQ(noted[1].warning,
        QString::fromUtf8("Кодировка документа (кодовая страница 932) не поддерживается, текст прочитан как Windows-1251"));
    EXPECT_EQ(noted[1].pages.at(0).text, "text");
}

TEST_F(Pool, PagesLeaveOneByOneInOrderBeforeTheirDocument)
{
    verdolina::testing::write_pdf(dir / "long.pdf", std::vector<verdolina::testing::PdfPage>(3, verdolina::testing::text_page(12, 5)));
    write(dir / "a.txt", "a");
    ASSERT_EQ(vd_test_encrypt_pdf(u8(dir / "long.pdf").c_str(), u8(dir / "locked.pdf").c_str(), "pw", "o"), 1);
    std::vector<std::string> seen;
    std::vector<PreparedDocument> docs;
    // With three workers the short a.txt can be ready before the long PDF. Its page must still
    // wait, so the same sequence is expected for both counts.
    for (int workers : {1, 3}) {
        seen.clear();
        docs.clear();
        // This form hands over pages and documents through callbacks: first the pages with the
        // index of their item, then the document itself.
        prepare_documents(items({"long.pdf", "a.txt", "locked.pdf"}), workers, {},
                          [&](std::size_t item, PreparedPage&& p) {
                              seen.push_back(std::to_string(item) + ":" + std::to_string(p.page));
                          },
                          [&](PreparedDocument&& d) {
                              seen.push_back("doc " + d.file.toStdString());
                              docs.push_back(std::move(d));
                          },
                          pool());
        // The locked file contributes no page entry, only its document, and it still comes last.
        EXPECT_EQ(seen, (std::vector<std::string>{"0:1", "0:2", "0:3", "doc long.pdf", "1:1", "doc a.txt", "doc locked.pdf"}))
            << workers << " workers";
        ASSERT_EQ(docs.size(), 3u);
        // The pages have already gone to the page callback, so the document arrives without them
        // but keeps its kind.
        EXPECT_TRUE(docs[0].pages.empty());
        EXPECT_EQ(docs[0].kind, "pdf");
        EXPECT_EQ(docs[2].error, QString::fromUtf8("Ошибка подготовки: PermissionError"));
    }
}

TEST_F(Pool, ACrashingOrHangingDocumentCostsOnlyItself)
{
    for (const char* n : {"a.txt", "crash.txt", "b.txt", "hang.txt", "c.txt"})
        write(dir / n, n);
    // With one worker, b.txt can succeed only if a new process takes the place of the one that
    // aborted, and c.txt only if the one that hangs is replaced.
    for (int workers : {1, 3}) {
        const auto docs = prepare_documents(items({"a.txt", "crash.txt", "b.txt", "hang.txt", "c.txt"}), workers, {},
                                            pool(std::chrono::seconds(3)));
        ASSERT_EQ(docs.size(), 5u);
        EXPECT_EQ(docs[0].pages.at(0).text, "a.txt");
        // A crash and a timeout are told apart by the name at the end of the error.
        EXPECT_EQ(docs[1].error, QString::fromUtf8("Ошибка подготовки: WorkerCrashed"));
        EXPECT_TRUE(docs[1].pages.empty());
        EXPECT_EQ(docs[2].pages.at(0).text, "b.txt");
        EXPECT_EQ(docs[3].error, QString::fromUtf8("Ошибка подготовки: WorkerTimeout"));
        EXPECT_EQ(docs[4].pages.at(0).text, "c.txt");
    }
}

TEST_F(Pool, AWorkerThatCannotStartFailsTheCall)
{
    write(dir / "a.txt", "a");
    PoolOptions p = pool();
    p.program = q(dir / "no-such-worker");
    // A program that cannot be started is not the fault of one document, so the call throws
    // instead of filling in the document's error.
    EXPECT_THROW(prepare_documents(items({"a.txt"}), 1, {}, p), PoolError);
}

} // namespace
