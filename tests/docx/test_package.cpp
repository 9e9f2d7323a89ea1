// The package under the document: parts kept byte for byte, content types
// and relationships added on demand, header, comments and settings parts
// created on first use, and hostile packages refused with a clear error.
#include "docx/document.h"
#include "docx/errors.h"
#include "docx/package.h"
#include "docx/xml.h"
#include "docx_fixtures.h"
#include "support/temp_dir.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace verdolina::docx;
using namespace verdolina::testing;

namespace {

// ZIP member names carry no leading slash, unlike the part names inside the content types.
const QString kTypes = QStringLiteral("[Content_Types].xml");
const QString kMainRels = QStringLiteral("word/_rels/document.xml.rels");

// A package as another program writes it: its own prefix for the main
// namespace, parts this layer knows nothing of, an image, an external link.
Members foreign_members()
{
    // The length is given so that the data is taken as bytes, whatever it holds.
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    // Multiplying by seven and cutting to a byte runs through all 256 values, since seven is odd;
    // i = 37 gives 259 and so 3. Zero bytes and invalid UTF-8 are thus included.
    for (int i = 0; i < 300; ++i)
        png.append(static_cast<char>(i * 7));
    return {
        { kTypes,
            R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
            "\n<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
            R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
            R"(<Default Extension="xml" ContentType="application/xml"/><Default Extension="png" ContentType="image/png"/>)"
            R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)"
            R"(<Override PartName="/customXml/itemProps1.xml" ContentType="application/vnd.openxmlformats-officedocument.customXmlProperties+xml"/>)"
            R"(</Types>)" },
        { QStringLiteral("_rels/.rels"),
            R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
            R"(<Relationship Id="R1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="/word/document.xml"/>)"
            R"(<Relationship Id="R2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/custom-properties" Target="docProps/custom.xml"/>)"
            R"(</Relationships>)" },
        { QStringLiteral("word/document.xml"),
            R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
            "\n<ns0:document xmlns:ns0=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
            "<ns0:body>\n  <ns0:p><ns0:r><ns0:t>Договор</ns0:t></ns0:r></ns0:p>\n"
            "  <ns0:sectPr><ns0:pgSz ns0:w=\"11906\" ns0:h=\"16838\"/></ns0:sectPr></ns0:body></ns0:document>" },
        { kMainRels,
            R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
            R"(<Relationship Id="rId7" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/image" Target="media/image%201.png"/>)"
            R"(<Relationship Id="rId8" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink" Target="https://example.org/" TargetMode="External"/>)"
            R"(<Relationship Id="rId9" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/customXml" Target="../customXml/item1.xml"/>)"
            R"(</Relationships>)" },
        { QStringLiteral("word/media/image 1.png"), png },
        { QStringLiteral("customXml/item1.xml"), "<root  a='1'>\r\n  <x/>\t</root>" },
        { QStringLiteral("customXml/itemProps1.xml"), "<?xml version=\"1.0\"?><p/>" },
        { QStringLiteral("docProps/custom.xml"), "<Properties>   </Properties>" },
        { QStringLiteral("word/vbaData.bin"), QByteArray("\0\1\2binary\xff", 10) },
    };
}

// Compares the start of the message, as a refusal may go on to name the part. Another exception
// type is not caught and fails the test, so a raw library error does not pass for a clear refusal.
void expect_refused(const QByteArray& bytes, const QString& message, const Limits& limits = {})
{
    try {
        (void)Document::from_bytes(bytes, limits);
        ADD_FAILURE() << "accepted; expected " << message.toStdString();
    } catch (const DocxError& e) {
        EXPECT_TRUE(e.message().startsWith(message)) << e.message().toStdString() << " / " << e.cause();
    }
}

} // namespace

// Targets are relative to the folder of the part that owns the relationship, not to the part
// itself: from word/document.xml, media/a%20b.png becomes word/media/a b.png. An empty source name
// stands for the package as a whole.
TEST(Package, ResolvesTargetsAndNamesRelationshipParts)
{
    EXPECT_EQ(Package::rels_name(QStringLiteral("word/document.xml")), kMainRels);
    EXPECT_EQ(Package::rels_name(QString()), QStringLiteral("_rels/.rels"));
    const QString doc = QStringLiteral("word/document.xml");
    EXPECT_EQ(Package::resolve(doc, QStringLiteral("media/a%20b.png")), QStringLiteral("word/media/a b.png"));
    EXPECT_EQ(Package::resolve(doc, QStringLiteral("../customXml/item1.xml")), QStringLiteral("customXml/item1.xml"));
    EXPECT_EQ(Package::resolve(doc, QStringLiteral("/word/x.xml")), QStringLiteral("word/x.xml"));
    EXPECT_EQ(Package::resolve(QString(), QStringLiteral("word/document.xml")), doc);
}

TEST(Package, AForeignDocumentKeepsEveryPartItDoesNotTouch)
{
    const Members in = foreign_members();
    Document doc = Document::from_bytes(make_zip(in));
    ASSERT_EQ(doc.paragraphs().size(), 1u);
    EXPECT_EQ(doc.paragraphs()[0].text(), QStringLiteral("Договор"));
    const std::vector<Relationship> rels = doc.package().relationships(doc.main_part());
    ASSERT_EQ(rels.size(), 3u);
    EXPECT_EQ(rels[0].part, QStringLiteral("word/media/image 1.png"));
    EXPECT_TRUE(rels[1].external);
    // An external target names nothing inside the package, so its part stays empty and must not be
    // looked up.
    EXPECT_TRUE(rels[1].part.isEmpty());
    EXPECT_EQ(doc.package().content_type(QStringLiteral("word/media/image 1.png")), QStringLiteral("image/png"));
    // Part names compare without regard to case, as the packaging standard asks.
    EXPECT_EQ(doc.package().content_type(QStringLiteral("WORD/DOCUMENT.XML")), QString::fromLatin1(content_type::main));

    // Loaded and saved without a change: every part but the main one as it was.
    const Members same = read_zip(doc.to_bytes());
    ASSERT_EQ(same.size(), in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        EXPECT_EQ(same[i].first, in[i].first);
        // The main part is left out of the byte comparison because it is parsed and written anew.
        if (in[i].first != QStringLiteral("word/document.xml")) {
            EXPECT_EQ(same[i].second, in[i].second) << in[i].first.toStdString();
        }
    }

    // Changed: a paragraph in the foreign prefix, a comment, a header and
    // the settings; the parts of others still byte for byte.
    doc.add_paragraph(QStringLiteral("Новый пункт"));
    doc.add_comment(QStringLiteral("Замечание"), QStringLiteral("Вердолина"), QStringLiteral("ВЛ"));
    doc.sections().back().default_header().paragraphs()[0].add_run(QStringLiteral("ПРОЕКТ"));
    // The package came without settings, so this call creates the part first and then adds to it.
    add_w(doc.settings(), "trackRevisions");
    const Members out = read_zip(doc.to_bytes());
    // New parts need a content type and a relationship from the main part, so these two lists
    // change along with the document. The package's own _rels/.rels is not listed and must stay as
    // it was.
    const QStringList touched = { kTypes, kMainRels, QStringLiteral("word/document.xml") };
    for (const auto& [name, bytes] : in)
        if (!touched.contains(name)) {
            EXPECT_EQ(member(out, name), bytes) << name.toStdString();
        }

    Document again = Document::from_bytes(doc.to_bytes());
    ASSERT_EQ(again.paragraphs().size(), 2u);
    EXPECT_EQ(again.paragraphs()[1].text(), QStringLiteral("Новый пункт"));
    // New elements take the namespace prefix the document already uses. The check is on raw text
    // because a reader that goes by namespace would not notice a second prefix.
    EXPECT_NE(QString::fromUtf8(member(out, QStringLiteral("word/document.xml")))
                  .indexOf(QStringLiteral("<ns0:p><ns0:r><ns0:t>Новый")),
        -1);
    // The old content types and relationships stay beside the new ones.
    Package& pkg = again.package();
    EXPECT_EQ(pkg.content_type(QStringLiteral("customXml/itemProps1.xml")),
        QStringLiteral("application/vnd.openxmlformats-officedocument.customXmlProperties+xml"));
    EXPECT_EQ(pkg.content_type(QStringLiteral("word/comments.xml")), QString::fromLatin1(content_type::comments));
    EXPECT_EQ(pkg.content_type(QStringLiteral("word/header1.xml")), QString::fromLatin1(content_type::header));
    EXPECT_EQ(pkg.content_type(QStringLiteral("word/settings.xml")), QString::fromLatin1(content_type::settings));
    const std::vector<Relationship> after = pkg.relationships(again.main_part());
    // Three relationships from the start plus one each for the comments, the header and the
    // settings.
    ASSERT_EQ(after.size(), 6u);
    EXPECT_EQ(after[0].id, QStringLiteral("rId7"));
    // New ids continue after the highest one present, here rId9, so none is used twice and the old
    // ones keep their place.
    EXPECT_EQ(after[3].id, QStringLiteral("rId10"));
    EXPECT_TRUE(again.sections().back().own_default_header());
    EXPECT_NE(w_child(again.settings(), "trackRevisions"), nullptr);
    // The tab stop shows that the new settings part began as the blank document's settings and not
    // as an empty element.
    EXPECT_EQ(w_attr(w_child(again.settings(), "defaultTabStop"), "val"), QStringLiteral("708"));
}

// Counts parts around each call to show that asking is free and creating happens once. A getter
// that made parts would alter documents that are merely read.
TEST(Package, HeaderCommentsAndSettingsOnFirstUseOnly)
{
    Document doc = Document::blank();
    const int parts = doc.package().part_names().size();
    Section s = doc.sections()[0];
    EXPECT_FALSE(s.own_default_header());
    EXPECT_EQ(doc.package().part_names().size(), parts);

    Header h = s.default_header();
    ASSERT_EQ(h.paragraphs().size(), 1u);
    // The schema puts header references ahead of the page size and margins in the section
    // properties.
    EXPECT_TRUE(is_w(first_element(s.node()), "headerReference"));
    EXPECT_EQ(w_attr(first_element(s.node()), "type"), QStringLiteral("default"));
    s.default_header().paragraphs()[0].add_run(QStringLiteral("ПРОЕКТ"));
    EXPECT_EQ(doc.package().part_names().size(), parts + 1); // the second call made nothing
    // The run was added through another Header object. This one sees it too, as both work on the
    // same XML and hold no text of their own.
    EXPECT_EQ(h.paragraphs()[0].text(), QStringLiteral("ПРОЕКТ"));

    const QDateTime when(QDate(2025, 3, 7), QTime(9, 5, 1), Qt::UTC);
    EXPECT_EQ(
        doc.add_comment(QStringLiteral("первая\u000Bвторая"), QStringLiteral("Вердолина"), QStringLiteral("ВЛ"), when),
        0);
    EXPECT_EQ(doc.add_comment(QStringLiteral("ещё"), QStringLiteral("Вердолина"), QStringLiteral("ВЛ"), when), 1);
    // The second comment went into the existing part, so the count is one for the header and one
    // for the comments.
    EXPECT_EQ(doc.package().part_names().size(), parts + 2);
    xmlNode* comments = xmlDocGetRootElement(doc.package().xml(QStringLiteral("word/comments.xml")));
    xmlNode* first = w_child(comments, "comment");
    EXPECT_EQ(w_attr(first, "date"), QStringLiteral("2025-03-07T09:05:01Z"));
    EXPECT_EQ(w_attr(first, "initials"), QStringLiteral("ВЛ"));
    const std::vector<xmlNode*> ps = w_children(first, "p");
    ASSERT_EQ(ps.size(), 2u);
    // The mark that links back to the text sits in the first paragraph's first run and adds
    // nothing to the text read from it.
    EXPECT_NE(w_child(w_child(ps[0], "r"), "annotationRef"), nullptr);
    EXPECT_EQ(paragraph_text(ps[0]), QStringLiteral("первая"));
    EXPECT_EQ(paragraph_text(ps[1]), QStringLiteral("вторая"));
    EXPECT_EQ(w_attr(w_child(w_child(ps[1], "pPr"), "pStyle"), "val"), QStringLiteral("CommentText"));

    // A second section gets a header part of its own.
    Paragraph brk = doc.add_paragraph();
    // Section properties inside a paragraph end a section there, so the copy becomes section 0 and
    // the body's own becomes the last. The recursive copy is unattached until xmlAddChild hands it
    // to the tree, which then frees it.
    xmlAddChild(brk.properties(), xmlCopyNode(s.node(), 1));
    Section first_section = doc.sections()[0];
    xmlNode* copied_ref = w_child(first_section.node(), "headerReference");
    // The copy still refers to the first header. With the reference in place default_header would
    // return that header, and no second part would be made.
    remove_node(copied_ref);
    first_section.default_header();
    EXPECT_TRUE(doc.package().has_part(QStringLiteral("word/header2.xml")));

    // A package without settings gets the blank's settings once.
    Document bare = Document::from_bytes(package_with_body("<w:p/>"));
    xmlNode* settings = bare.settings();
    // The same node has to come back; a second settings part or tree would split later edits
    // between two copies.
    EXPECT_EQ(bare.settings(), settings);
    EXPECT_EQ(bare.package().related_part(bare.main_part(), QString::fromLatin1(rel_type::settings)),
        QStringLiteral("word/settings.xml"));
    const Document reread = Document::from_bytes(bare.to_bytes());
    EXPECT_EQ(reread.package().content_type(QStringLiteral("word/settings.xml")),
        QString::fromLatin1(content_type::settings));
}

TEST(Package, SavedToAFileAndLoadedFromIt)
{
    TempDir dir;
    Document doc = Document::blank();
    doc.add_paragraph(QStringLiteral("Исковое заявление"));
    doc.save(dir / "иск.docx");
    // The file is readable and writable by its owner alone, whatever the umask would have allowed.
    // The mask drops bits outside the permission set before comparing.
    EXPECT_EQ(std::filesystem::status(dir / "иск.docx").permissions() & std::filesystem::perms::all,
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    doc.add_paragraph(QStringLiteral("второй абзац"));
    doc.save(dir / "иск.docx"); // replaces the earlier file
    const Document back = Document::load(dir / "иск.docx");
    ASSERT_EQ(back.paragraphs().size(), 2u);
    EXPECT_EQ(back.paragraphs()[1].text(), QStringLiteral("второй абзац"));
    // A missing file is a file system error and not a damaged document, so callers have to handle
    // both exception types.
    EXPECT_THROW((void)Document::load(dir / "нет.docx"), std::filesystem::filesystem_error);
}

// Separates what is not a DOCX at all from a DOCX whose content is broken, since the two carry
// different messages.
TEST(Hostile, RefusedWithAClearError)
{
    expect_refused(QByteArray("not a zip at all"), kNotDocx);
    expect_refused(QByteArray(), kNotDocx);
    // No main part, and a main part that is no WordprocessingML.
    expect_refused(make_zip({ { kTypes, content_types_xml() } }), kNotDocx);
    expect_refused(make_zip({ { kTypes, content_types_xml() }, { QStringLiteral("_rels/.rels"), package_rels_xml() },
                       { QStringLiteral("word/document.xml"), "<html/>" } }),
        kNotDocx);
    // Broken XML names its part.
    expect_refused(package_with_body("<w:p>"), damaged_part_text(QStringLiteral("word/document.xml")));
    // An undeclared entity is no text.
    expect_refused(package_with_body("<w:p><w:r><w:t>&bomb;</w:t></w:r></w:p>"), kDocxDamaged);
}

// The nested entities grow tenfold per step, 10, 100 and then 1000 characters, which is too little
// to trip a size limit. The refusal therefore has to come from the DOCTYPE itself. The second case
// has no entities and merely points to an outside DTD.
TEST(Hostile, DoctypeIsRefusedBeforeItsDeclarationsAreRead)
{
    const QByteArray laughs
        = R"(<?xml version="1.0"?><!DOCTYPE w:document [<!ENTITY a "aaaaaaaaaa">)"
          R"(<!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;"><!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;">]>)"
          R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">)"
          R"(<w:body><w:p><w:r><w:t>&c;</w:t></w:r></w:p></w:body></w:document>)";
    const QByteArray external
        = R"(<?xml version="1.0"?><!DOCTYPE d SYSTEM "http://127.0.0.1:1/x.dtd">)"
          R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body/></w:document>)";
    for (const QByteArray& main : { laughs, external })
        expect_refused(
            make_zip({ { kTypes, content_types_xml() }, { QStringLiteral("_rels/.rels"), package_rels_xml() },
                { QStringLiteral("word/document.xml"), main } }),
            kDocxDoctype);
}

TEST(Hostile, SizesAreCappedBeforeAndWhileUnpacking)
{
    // A member that inflates past the part limit (a zip bomb in small).
    const QByteArray zeros(2 << 20, '\0');
    const QByteArray bomb
        = make_zip({ { kTypes, content_types_xml() }, { QStringLiteral("_rels/.rels"), package_rels_xml() },
            { QStringLiteral("word/document.xml"), document_xml("<w:p/>") },
            { QStringLiteral("word/media/z.bin"), zeros } });
    // Makes sure the member really was compressed, so that the small archive gives no hint of its
    // unpacked size.
    ASSERT_LT(bomb.size(), 64 * 1024);
    // Each Limits object changes one field and leaves the rest at their defaults, so a refusal can
    // be put down to that one cap.
    Limits small;
    small.max_part_bytes = 1 << 20;
    expect_refused(bomb, kDocxTooLarge, small);
    Limits total;
    total.max_total_bytes = 1 << 20;
    expect_refused(bomb, kDocxTooLarge, total);
    Limits few;
    // The archive has four members, one more than allowed.
    few.max_parts = 3;
    expect_refused(bomb, kDocxTooLarge, few);
    Limits elements;
    // Sixty paragraphs exceed the fifty elements allowed, although the part is small in bytes.
    elements.xml.max_elements = 50;
    QByteArray many;
    for (int i = 0; i < 60; ++i)
        many += "<w:p/>";
    expect_refused(package_with_body(many), kDocxTooLarge, elements);
    Limits file;
    // Deflate shrinks data about a thousandfold at best, so two mebibytes of zeros still take
    // around 2 KB and exceed this cap on the archive itself.
    file.max_file_bytes = 1024;
    expect_refused(bomb, kDocxTooLarge, file);

    // A central directory that declares a huge member is refused on the
    // declaration, before anything is inflated.
    QByteArray lying = bomb;
    // The last such signature begins the final entry of the central directory.
    const qsizetype central = lying.lastIndexOf(QByteArray("PK\x01\x02", 4));
    ASSERT_GT(central, 0);
    // The unpacked size is a four-byte field at offset 24 of the entry. Filled with 0xF0 it claims
    // 4,042,322,160 bytes, while the data itself is unchanged. The default limits have to catch
    // this.
    for (int k = 0; k < 4; ++k)
        lying[central + 24 + k] = static_cast<char>(0xF0);
    expect_refused(lying, kDocxTooLarge);
}

// Part of the text might still unpack before the damage is noticed. It must not be handed out as a
// shorter document; the whole load has to fail.
TEST(Hostile, DamagedMembersAreNoContent)
{
    QByteArray text;
    for (int i = 0; i < 2000; ++i)
        text += "<w:p><w:r><w:t>строка договора</w:t></w:r></w:p>";
    QByteArray bytes = package_with_body(text);
    // Flip bytes inside the deflated main part: inflating fails or the
    // checksum does not match.
    const qsizetype at = bytes.indexOf("word/document.xml") + 400;
    // XOR with a non-zero mask changes each of the eight bytes whatever it held, and the archive
    // keeps its length, so the offsets stored in it still fit.
    for (int k = 0; k < 8; ++k)
        bytes[at + k] = static_cast<char>(bytes[at + k] ^ 0x5A);
    try {
        (void)Document::from_bytes(bytes);
        ADD_FAILURE() << "a damaged member was read";
    } catch (const DocxError& e) {
        EXPECT_TRUE(e.message().startsWith(kDocxDamaged)) << e.message().toStdString();
    }
}
