/*
 * Checks the readers that turn txt, rtf, docx, odt and doc input into plain text, and the text
 * clean-up and picture check that go with them. Inputs are built in place as byte strings, PNGs
 * drawn in memory and packages assembled part by part. The docx and odt readers return text and
 * pictures together. The doc reader works through a replaceable DocReader, so a fake stands in for
 * Word.
 */
#include "pages/textdocs.h"

#include "docx/document.h"
#include "platform/doc_reader.h"
#include "support/temp_dir.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

#include <fstream>

using namespace verdolina::pages;

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

QByteArray png(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB888);
    img.fill(Qt::white);
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    return out;
}

TEST(TextDocs, CleanText)
{
    // CR LF counts as one break, so \r\r\n gives two newlines, not three. NUL, 0x1F and U+FFFE
    // each become one space, while tab, 0x7F, 0x85 and U+FFFD stay.
    const struct {
        QString in, out;
    } cases[] = {
        {"a\r\nb\rc\vd\fe", "a\nb\nc\nd\ne"},
        {QString("x") + QChar(0) + QChar(0) + "y", "x  y"},
        {QString("t\tz") + QChar(0x7F) + QChar(0xFFFD) + QChar(0x85), QString("t\tz") + QChar(0x7F) + QChar(0xFFFD) + QChar(0x85)},
        {QString(QChar(0xFFFE)) + QChar(0x1F), "  "},
        {"\r\r\n", "\n\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(clean_text(c.in), c.out);
        EXPECT_EQ(clean_text(clean_text(c.in)), c.out);
    }
}

TEST(TextDocs, TxtEncodingCascade)
{
    EXPECT_EQ(decode_txt(QByteArray("\xEF\xBB\xBF") + u("Иск").toUtf8()), u("Иск"));
    EXPECT_EQ(decode_txt("\xC8\xF1\xEA"), u("Иск")); // Windows-1251
    // Windows-1251 leaves 0x98 unassigned, and that one byte moves the whole text to CP866.
    EXPECT_EQ(decode_txt("\x88\xE1\xAA\x98"), u("Иск") + QChar(0x0428)); // 0x98: CP866
    EXPECT_EQ(decode_txt(""), "");
    // UTF-16 is not recognised: six bytes become six characters, and clean_text turns the two NULs
    // into spaces. The literal is split so that \xFE does not take in the a as another hex digit.
    const QString utf16 = decode_txt(QByteArray("\xFF\xFE" "a\0b\0", 6));
    EXPECT_EQ(utf16.size(), 6);
    EXPECT_EQ(clean_text(utf16).mid(2), "a b ");

    verdolina::testing::TempDir dir;
    std::ofstream(dir / "a.txt", std::ios::binary) << "\xCF\xF0\xE8\xE2\xE5\xF2";
    EXPECT_EQ(read_txt(QString::fromStdString((dir / "a.txt").string())), u("Привет"));
    EXPECT_ANY_THROW(read_txt(QString::fromStdString((dir / "none.txt").string())));
}

TEST(TextDocs, RtfTable)
{
    const struct {
        const char* rtf;
        QString text;
    } cases[] = {
        {R"({\rtf1 \'cf\'f0\'e8\'e2\'e5\'f2})", u("Привет")}, // no \ansicpg: Windows-1251
        {R"({\rtf1\ansi\ansicpg1252 caf\'e9})", u("café")},
        {R"({\rtf1\ansi\ansicpg9999 \'cf\'e0})", u("Па")}, // unknown page: Windows-1251
        {R"({\rtf1\ansi\ansicpg20866 \'f0\'d2\'c9\'d7\'c5\'d4})", u("Привет")}, // KOI8-R
        {R"({\rtf1\ansi\ansicpg1250 \'a3\'f3d\'9f})", u("Łódź")},
        {R"({\rtf1\ansi\ansicpg1253 \'e1\'e2})", u("αβ")},
        {R"({\rtf1\ansi\ansicpg1254 \'dd\'fe})", u("İş")},
        {R"({\rtf1\ansi\ansicpg1257 \'c0\'feuolas})", u("Ąžuolas")},
        {R"({\rtf1\ansi\ansicpg866 \'8f\'a0})", u("Па")},
        {R"({\rtf1{\fonttbl{\f0 Times;}}{\colortbl;\red0;}{\*\generator Writer;}{\info{\author X}}Text\par Next})", "Text\nNext"},
        {R"({\rtf1\uc1 \u1044?\u1086?\u1075? \u-3913?})", u("Дог ") + QChar(0xF0B7)},
        {R"({\rtf1\uc2 \u1040\'3f\'3f!})", u("А!")},
        {R"({\rtf1 a\tab b\line c\~d\_e\{\}\\})", QString("a\tb\nc") + QChar(0xA0) + "d-e{}\\"},
        {R"({\rtf1 one\cell two\cell\row})", "one\ttwo\t\n"},
        {R"({\rtf1 {\pict\pngblip 89504e47}x{\*\unknown skipped}y})", "xy"},
        {R"({\rtf1 \bin4 {}{}z})", "z"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rtf_to_text(c.rtf), c.text) << c.rtf;
    EXPECT_THROW(rtf_to_text("plain text"), RtfError);
}

TEST(TextDocs, RtfNamesACodePageItCannotRead)
{
    for (const char* known : {"{\\rtf1 x}", "{\\rtf1\\ansicpg0 x}", "{\\rtf1\\ansicpg1255 x}", "{\\rtf1\\ansicpg1258 x}"}) {
        std::optional<QString> warning;
        rtf_to_text(known, &warning);
        EXPECT_EQ(warning, std::nullopt) << known;
    }
    std::optional<QString> warning;
    // The warning comes beside the text, not instead of it: the bytes are still read as
    // Windows-1251.
    EXPECT_EQ(rtf_to_text(R"({\rtf1\ansi\ansicpg936 \'cf\'e0})", &warning), u("Па"));
    EXPECT_EQ(warning, u("Кодировка документа (кодовая страница 936) не поддерживается, текст прочитан как Windows-1251"));
}

TEST(TextDocs, RtfDeepNestingAndTruncationEndQuietly)
{
    QByteArray deep = "{\\rtf1 ";
    // Depth must be counted even where text is dropped, or the closing braces would not lead back
    // to the outer group and y would be lost.
    deep += QByteArray(100000, '{') + "x" + QByteArray(100000, '}') + "y}";
    EXPECT_EQ(rtf_to_text(deep), "y"); // text past the depth limit is dropped
    EXPECT_EQ(rtf_to_text("{\\rtf1 abc\\'c"), "abcc"); // half an escape is text
    EXPECT_EQ(rtf_to_text("{\\rtf1 abc\\"), "abc");
}

TEST(TextDocs, EmbeddedPictureCheck)
{
    EXPECT_TRUE(_image_ok(png(64, 64)));
    EXPECT_FALSE(_image_ok(png(63, 2000)));
    EXPECT_FALSE(_image_ok("not a picture"));
    // Twenty bytes end inside the PNG header, after the width and before the height.
    EXPECT_FALSE(_image_ok(png(100, 100).left(20)));
}

// The document is written out and reopened as a bare package, so that the raw blocks enter the
// main part without passing through the Document class.
QByteArray docx_with_body(const QByteArray& blocks)
{
    auto doc = verdolina::docx::Document::blank();
    doc.sections().at(0).default_header().add_paragraph(u("Адвокатский кабинет"));
    auto& pkg = doc.package();
    const QString main = doc.main_part();
    pkg.put_part("word/media/a.png", png(100, 80));
    pkg.put_part("word/media/b.png", png(100, 80)); // the same picture again
    pkg.put_part("word/media/icon.png", png(40, 40));
    for (const char* m : {"word/media/a.png", "word/media/b.png", "word/media/icon.png"})
        pkg.relate(main, verdolina::docx::rel_type::image, m);
    QByteArray bytes = doc.to_bytes();
    auto again = verdolina::docx::Package::from_bytes(bytes);
    QByteArray xml = again.part_bytes(main);
    // The blocks go in front of the closing section properties. replace acts on every match, so
    // they appear once only while the main part has a single sectPr.
    xml.replace("<w:sectPr", blocks + "<w:sectPr");
    again.put_part(main, xml);
    return again.to_bytes();
}

TEST(TextDocs, DocxParagraphsTablesHeadersAndPictures)
{
    const QByteArray body = u(R"(<w:p><w:r><w:t xml:space="preserve">Иск о </w:t></w:r><w:hyperlink><w:r><w:t>взыскании</w:t></w:r></w:hyperlink><w:ins><w:r><w:t>NEW</w:t></w:r></w:ins><w:r><w:tab/><w:t>долга</w:t><w:br/><w:t>2</w:t><w:noBreakHyphen/></w:r></w:p><w:p/><w:tbl><w:tblGrid><w:gridCol/><w:gridCol/><w:gridCol/></w:tblGrid><w:tr><w:tc><w:tcPr><w:gridSpan w:val="2"/></w:tcPr><w:p><w:r><w:t>A</w:t></w:r></w:p></w:tc><w:tc><w:tcPr><w:vMerge w:val="restart"/></w:tcPr><w:p><w:r><w:t>M</w:t></w:r></w:p></w:tc></w:tr><w:tr><w:tc><w:p><w:r><w:t>x</w:t></w:r></w:p><w:p><w:r><w:t>y</w:t></w:r></w:p></w:tc><w:tc><w:p><w:r><w:t> x y </w:t></w:r></w:p></w:tc><w:tc><w:tcPr><w:vMerge/></w:tcPr><w:p/></w:tc></w:tr><w:tr><w:tc><w:p/></w:tc><w:tc><w:p/></w:tc><w:tc><w:p/></w:tc></w:tr></w:tbl>)").toUtf8();
    const auto [text, pictures] = docx_text(docx_with_body(body));
    // The header comes first and the inserted run NEW is left out. Neighbouring cells with equal
    // text are written once: the second row holds x y, x y and the M carried down by vMerge, which
    // gives | x y | M |, and three empty cells shrink to one.
    EXPECT_EQ(text, u("Адвокатский кабинет\nИск о взыскании\tдолга\n2-\n\n| A | M |\n| x y | M |\n|  |"));
    // a.png and b.png hold the same bytes and count once; icon.png is too small. ASSERT stops here
    // because the next line reads element 0.
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0], png(100, 80));
    EXPECT_THROW(docx_text("not a package"), verdolina::Error);
}

TEST(TextDocs, OdtBlocksAndEveryStoredPicture)
{
    verdolina::docx::Package pkg;
    pkg.put_part("mimetype", "application/vnd.oasis.opendocument.text");
    pkg.put_part("content.xml", u(R"(<?xml version="1.0"?><office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"><office:body><office:text><text:sequence-decls/><text:h>Заголовок</text:h><text:p>a<text:tab/>b<text:s text:c="3"/>c<text:line-break/>d<text:note><text:note-citation>1</text:note-citation><text:note-body><text:p>сноска</text:p></text:note-body></text:note></text:p><text:list><text:list-item><text:p>один</text:p></text:list-item><text:list-item><text:p>два</text:p></text:list-item></text:list><table:table><table:table-row><table:table-cell><text:p>x</text:p></table:table-cell><table:table-cell><text:p>y</text:p></table:table-cell></table:table-row></table:table><text:table-of-content><text:p>TOC</text:p></text:table-of-content><text:p/></office:text></office:body></office:document-content>)").toUtf8());
    pkg.put_part("Pictures/1.png", png(90, 90));
    pkg.put_part("Pictures/2.png", png(90, 90));
    pkg.put_part("Pictures/small.png", png(10, 10));
    pkg.put_part("Thumbnails/thumbnail.png", png(128, 128));
    const auto [text, pictures] = odt_text(pkg.to_bytes());
    // Blocks are joined by newlines, and the last, empty paragraph accounts for the closing one. A
    // list or table is one block whose items run together, and the table of contents is skipped.
    EXPECT_EQ(text, u("Заголовок\na\tb   c\nd1сноска\nодиндва\nxy\n"));
    // Unlike in docx, equal pictures are not merged. The thumbnail is left out although it is
    // large enough.
    EXPECT_EQ(pictures.size(), 2u);
}

// The test keeps a shared_ptr to the fake and changes these fields after installing it. The path
// is ignored, so no such file need exist.
struct FakeWord : verdolina::platform::DocReader {
    bool here = true;
    bool fails = false;
    std::u16string text;
    bool available() override { return here; }
    std::u16string read(const std::filesystem::path&) override
    {
        if (fails)
            throw verdolina::platform::DocReadError("damaged");
        return text;
    }
};

TEST(TextDocs, LegacyDocThroughWord)
{
    auto word = std::make_shared<FakeWord>();
    set_doc_reader(word);
    // A cell ends with \r\a and a row adds one more, so a\r\ab\r\a\r\a becomes a, tab, b, newline.
    // A lone \a becomes a space.
    word->text = u"a\r\ab\r\a\r\ac\r\ad\r\a\r\aline\vbreak\fpage\aend\r";
    EXPECT_TRUE(word_available());
    EXPECT_EQ(read_doc("/x/a.doc"), "a\tb\nc\td\nline\nbreak\npage end\n");
    EXPECT_EQ(clean_text(read_doc("/x/a.doc")), read_doc("/x/a.doc"));

    word->fails = true;
    try {
        read_doc("/x/a.doc");
        ADD_FAILURE();
    } catch (const UnsupportedDocument& e) {
        EXPECT_EQ(e.message(), u("не удалось прочитать .doc"));
    }
    // fails is still set, so the message expected below shows that availability is checked before
    // reading.
    word->here = false;
    try {
        read_doc("/x/a.doc");
        ADD_FAILURE();
    } catch (const UnsupportedDocument& e) {
        EXPECT_EQ(e.message(), u("для .doc нужен установленный Microsoft Word"));
    }
    set_doc_reader(nullptr);
#ifndef _WIN32
    EXPECT_FALSE(word_available());
#endif
}

} // namespace
