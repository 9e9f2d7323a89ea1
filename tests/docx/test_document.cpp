// The document model: run text through the one XML-safe setter, paragraph,
// run and table properties in schema order, the blank document, and reading
// paragraphs and tables back as the readers of documents expect.
#include "docx/document.h"
#include "docx/errors.h"
#include "docx/xml.h"
#include "docx/xml_safe.h"
#include "docx_fixtures.h"

#include <gtest/gtest.h>

using namespace verdolina::docx;
using verdolina::testing::dump;
using verdolina::testing::package_with_body;

namespace {

// Strips the declaration of the w prefix together with the space before it, so a node dumped on
// its own compares as a plain element. The argument is a copy, which remove changes in place. Any
// other prefix or attribute stays in the string and shows up in the comparison.
QString w_ns_removed(QString s)
{
    return s.remove(QStringLiteral(" xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""));
}

} // namespace

// XML 1.0 allows tab, line feed and carriage return below U+0020 and shuts out lone surrogates,
// U+FFFE and U+FFFF. The table fixes what stands in for each kind: a space for most, a line feed
// for vertical tab and form feed, U+FFFD for half a surrogate pair.
TEST(XmlSafe, ReplacesOneForOneAndKeepsTheRest)
{
    struct Case {
        QString in, out;
    } cases[] = {
        { QStringLiteral("a\u0007b"), QStringLiteral("a b") },
        { QStringLiteral("a\u000Bb\u000Cc"), QStringLiteral("a\nb\nc") },
        { QString(QChar(0)) + QStringLiteral("\u001F\uFFFE\uFFFF"), QStringLiteral("    ") },
        { QStringLiteral("\t\r\nЖ\u007F\uFFFD"), QStringLiteral("\t\r\nЖ\u007F\uFFFD") },
        { QString(QChar(0xD83D)) + QChar(0xDE00), QString(QChar(0xD83D)) + QChar(0xDE00) }, // a pair stays
        { QString(QChar(0xD83D)) + QStringLiteral("x") + QChar(0xDE00),
            QStringLiteral("\uFFFDx\uFFFD") }, // lone halves
        { QString(), QString() },
    };
    for (const Case& c : cases) {
        const QString got = xml_safe(c.in);
        EXPECT_EQ(got, c.out) << c.in.toStdString();
        // The length in UTF-16 units must not change, so an offset found in the raw text still
        // points at the same place in the filtered text.
        EXPECT_EQ(got.size(), c.in.size());
        // Filtering twice equals filtering once, so text may pass through the setter again without
        // harm.
        EXPECT_EQ(xml_safe(got), got);
    }
}

// The form feed case shows the order of work: the character first becomes a line feed in the
// filter, then a w:br. Carriage return and line feed are not paired, so a Windows line end gives
// two breaks. Outer or doubled spaces need xml:space, or a reader may drop them; plain text goes
// without it, and empty text leaves a run with no w:t at all.
TEST(RunText, TabsBreaksAndPreservedSpace)
{
    Document doc = Document::blank();
    struct Case {
        QString text, xml;
    } cases[] = {
        { QStringLiteral("a\u0007b"), QStringLiteral("<w:r><w:t>a b</w:t></w:r>") },
        { QStringLiteral("a\u000Cb"), QStringLiteral("<w:r><w:t>a</w:t><w:br/><w:t>b</w:t></w:r>") },
        { QStringLiteral("a\tb"), QStringLiteral("<w:r><w:t>a</w:t><w:tab/><w:t>b</w:t></w:r>") },
        { QStringLiteral("x\r\ny"), QStringLiteral("<w:r><w:t>x</w:t><w:br/><w:br/><w:t>y</w:t></w:r>") },
        { QStringLiteral(" от  Иванова "),
            QStringLiteral("<w:r><w:t xml:space=\"preserve\"> от  Иванова </w:t></w:r>") },
        { QStringLiteral("a & <b>"), QStringLiteral("<w:r><w:t>a &amp; &lt;b&gt;</w:t></w:r>") },
        { QString(), QStringLiteral("<w:r/>") },
    };
    for (const Case& c : cases) {
        // A fresh paragraph for each case keeps earlier runs out of the dump.
        verdolina::docx::Run r = doc.add_paragraph().add_run();
        r.set_text(c.text);
        EXPECT_EQ(w_ns_removed(dump(r.node())), c.xml) << c.text.toStdString();
    }
    // Setting again replaces the text and keeps the run's properties.
    verdolina::docx::Run r = doc.add_paragraph().add_run(QStringLiteral("старый"), true);
    r.set_text(QStringLiteral("новый"));
    EXPECT_EQ(w_ns_removed(dump(r.node())), QStringLiteral("<w:r><w:rPr><w:b/></w:rPr><w:t>новый</w:t></w:r>"));
    EXPECT_EQ(r.text(), QStringLiteral("новый"));
}

// Puts control characters in through paragraphs, a cell and a comment's text and author. A new
// method that takes text for the document belongs in this list, since one unfiltered character
// makes the whole part unreadable.
TEST(RunText, EveryWayIntoARunIsFiltered)
{
    Document doc = Document::blank();
    const QString bell = QStringLiteral("a\u0007b");
    Paragraph p = doc.add_paragraph(bell);
    EXPECT_EQ(p.text(), QStringLiteral("a b"));
    p.set_text(QStringLiteral("c\u0001d"));
    EXPECT_EQ(p.text(), QStringLiteral("c d"));
    Table t = doc.add_table(1, 1);
    Cell cell = t.rows()[0].cells()[0];
    cell.set_text(QStringLiteral("e\u000Bf"));
    EXPECT_EQ(cell.text(), QStringLiteral("e\nf")); // the vertical tab became a line break
    // The line feed seen by text must come from a break element, not from a raw line feed inside
    // w:t, which Word would show as a space.
    EXPECT_NE(dump(cell.node()).indexOf(QStringLiteral("<w:br/>")), -1);
    const int id = doc.add_comment(QStringLiteral("g\u0002h"), QStringLiteral("\u0003Автор"), QStringLiteral("ВЛ"));
    EXPECT_EQ(id, 0);
    // What was written parses again: nothing unsafe reached the XML.
    const Document again = Document::from_bytes(doc.to_bytes());
    EXPECT_EQ(again.paragraphs()[0].text(), QStringLiteral("c d"));
}

// The setters are called out of order on purpose of the check: the schema fixes the sequence of
// children in w:pPr and w:rPr, so each setter has to find its slot instead of appending.
TEST(Properties, WrittenInSchemaOrderAndExplicit)
{
    Document doc = Document::blank();
    Paragraph p = doc.add_paragraph();
    p.set_space_after(pt(6));
    p.set_alignment(Alignment::Justify);
    // 1.25 cm is 450000 English Metric Units; divided by 635 per twip that is 708.66, rounded to
    // 709.
    p.set_first_line_indent(cm(1.25));
    p.set_left_indent(cm(8));
    p.set_style(QStringLiteral("Normal"));
    EXPECT_EQ(w_ns_removed(dump(p.properties())),
        QStringLiteral("<w:pPr><w:pStyle w:val=\"Normal\"/><w:spacing w:after=\"120\"/>"
                       "<w:ind w:firstLine=\"709\" w:left=\"4535\"/><w:jc w:val=\"both\"/></w:pPr>"));
    // A negative value is stored as a positive w:hanging: 0.5 cm is 283.46 twips, so 283. The
    // w:firstLine attribute has to go, as the two exclude each other, while w:left keeps its 4535.
    p.set_first_line_indent(cm(-0.5)); // a hanging indent replaces the first-line one
    EXPECT_EQ(w_ns_removed(dump(w_child(p.properties(), "ind"))),
        QStringLiteral("<w:ind w:left=\"4535\" w:hanging=\"283\"/>"));
    EXPECT_EQ(p.alignment(), Alignment::Justify);

    // Passing false writes an explicit w:b of 0 rather than leaving the element out, so a bold
    // style cannot show through.
    verdolina::docx::Run r = p.add_run(QStringLiteral("x"), false);
    // Font sizes are stored in half points, so 10.5 becomes 21.
    r.set_size(10.5);
    r.set_color(QStringLiteral("C62F3A"));
    r.set_italic(true);
    // One call fills all four font slots; a slot left out would take its font from the style for
    // Cyrillic-independent scripts such as East Asian text.
    r.set_font(QStringLiteral("Arial"));
    EXPECT_EQ(w_ns_removed(dump(r.properties())),
        QStringLiteral("<w:rPr><w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\" w:cs=\"Arial\" w:eastAsia=\"Arial\"/>"
                       "<w:b w:val=\"0\"/><w:i/><w:color w:val=\"C62F3A\"/><w:sz w:val=\"21\"/></w:rPr>"));
    EXPECT_EQ(r.bold(), false);
}

// A centimetre is 360000 units and a twip 635, and the result is rounded to the nearest: 3 cm
// gives 1700.79 and so 1701, 1.5 cm gives 850.39 and so 850. Saved widths and indents rest on
// these numbers, so another rounding would shift them by a twip.
TEST(Units, ThroughEnglishMetricUnits)
{
    EXPECT_EQ(cm(3).value, 1701);
    EXPECT_EQ(cm(1.5).value, 850);
    EXPECT_EQ(cm(2).value, 1134);
    EXPECT_EQ(cm(1).value, 567);
    EXPECT_EQ(cm(0.6).value, 340);
    EXPECT_EQ(cm(4.2).value, 2381);
    EXPECT_EQ(pt(4).value, 80);
    EXPECT_EQ(half_points(10.5), 21);
    EXPECT_EQ(half_points(12), 24);
    EXPECT_EQ(half_points(12.5), 25);
    EXPECT_EQ(half_points(14), 28);
}

// Pins the defaults that other code counts on: an A4 page, side margins of 3 cm and 1.5 cm, and a
// Normal style of 14 points, which is 28 half points.
TEST(Blank, TheProgramsOwnTemplate)
{
    Document doc = Document::blank();
    EXPECT_TRUE(doc.paragraphs().empty());
    std::vector<Section> sections = doc.sections();
    ASSERT_EQ(sections.size(), 1u);
    EXPECT_EQ(sections[0].page_width().value, 11906);
    EXPECT_EQ(sections[0].page_height().value, 16838);
    EXPECT_EQ(sections[0].margins(), (Margins { Twips { 1134 }, Twips { 850 }, Twips { 1134 }, Twips { 1701 } }));

    std::optional<Style> normal = doc.style(QStringLiteral("Normal"));
    ASSERT_TRUE(normal);
    const QString rpr = dump(normal->run_properties());
    EXPECT_NE(rpr.indexOf(QStringLiteral("w:eastAsia=\"Times New Roman\"")), -1);
    EXPECT_NE(rpr.indexOf(QStringLiteral("<w:sz w:val=\"28\"/>")), -1);
    // The three attributes are matched as one substring, so their order in the style counts as
    // well as their values. A line value of 240 is single spacing.
    EXPECT_NE(
        dump(normal->paragraph_properties()).indexOf(QStringLiteral("w:before=\"0\" w:after=\"0\" w:line=\"240\"")),
        -1);
    // Callers pass the visible style name and get back the id that the XML refers to. A name with
    // no style gives an empty id, not an error.
    EXPECT_EQ(doc.style_id(QStringLiteral("Table Grid")), QStringLiteral("TableGrid"));
    EXPECT_EQ(doc.style_id(QStringLiteral("Нет такого")), QString());

    EXPECT_EQ(w_attr(w_child(doc.settings(), "defaultTabStop"), "val"), QStringLiteral("708"));
    const QByteArray core = doc.package().part_bytes(QStringLiteral("docProps/core.xml"));
    EXPECT_FALSE(core.isEmpty());
    EXPECT_EQ(core.indexOf("creator"), -1);
    EXPECT_EQ(core.indexOf("lastModifiedBy"), -1);
    const QByteArray user = qgetenv("USER");
    // Searching for an empty array returns 0, not -1, so without this guard the check would fail
    // wherever USER is unset.
    if (!user.isEmpty()) {
        EXPECT_EQ(doc.to_bytes().indexOf(user), -1);
    }
}

TEST(Tables, GridWidthsStylesAndRows)
{
    Document doc = Document::blank();
    doc.add_paragraph(QStringLiteral("до"));
    Table t = doc.add_table(2, 3, QStringLiteral("Table Grid"));
    doc.add_paragraph(QStringLiteral("после"));
    // The text width is 9355 twips, and integer division gives 3118 for each of three columns; the
    // odd twip left over is dropped.
    const int share = (11906 - 1701 - 850) / 3;
    EXPECT_EQ(t.grid_widths(), (std::vector<int> { share, share, share }));
    EXPECT_EQ(w_attr(w_child(t.properties(), "tblStyle"), "val"), QStringLiteral("TableGrid"));
    ASSERT_EQ(t.rows().size(), 2u);
    // A new row takes its cell count and widths from the table's grid.
    Row extra = t.add_row();
    ASSERT_EQ(extra.cells().size(), 3u);
    EXPECT_EQ(w_attr(w_child(w_child(extra.cells()[2].node(), "tcPr"), "tcW"), "w"), QString::number(share));
    // The schema wants a paragraph in a cell, so a new cell starts with an empty one. That is why
    // the paragraph added next becomes the second.
    EXPECT_EQ(extra.cells()[0].paragraphs().size(), 1u);
    extra.cells()[0].add_paragraph(QStringLiteral("второй"));
    extra.cells()[0].paragraphs()[0].add_run(QStringLiteral("первый"));
    EXPECT_EQ(extra.cells()[0].text(), QStringLiteral("первый\nвторой"));
    get_or_add_w(extra.properties(), "tblHeader", order::trPr);
    // The row properties were created after the cells, yet must stand before them in the row.
    EXPECT_TRUE(is_w(first_element(extra.node()), "trPr"));

    // The body reads: paragraph, table, paragraph, then the section.
    const std::vector<xmlNode*> blocks = doc.body_blocks();
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_TRUE(is_w(blocks[1], "tbl"));
    // The section properties have to remain the last child of the body, so new blocks go in before
    // them. They are not counted among the three blocks.
    EXPECT_TRUE(is_w(next_element(blocks[2]), "sectPr"));

    // A style the document lacks leaves the default table style.
    Table plain = doc.add_table(1, 2, QStringLiteral("Нет такого стиля"));
    EXPECT_EQ(w_child(plain.properties(), "tblStyle"), nullptr);

    // A foreign body without section properties: none is made up, and a
    // table takes the blank page's text width.
    Document bare = Document::from_bytes(package_with_body("<w:p/>"));
    EXPECT_TRUE(bare.sections().empty());
    EXPECT_EQ(
        bare.add_table(1, 2).grid_widths(), (std::vector<int> { (11906 - 1701 - 850) / 2, (11906 - 1701 - 850) / 2 }));
    EXPECT_TRUE(bare.sections().empty());
}

// Insertions, deletions and simple fields add nothing here, while hyperlink text counts. In the
// last big run a plain break, a textWrapping break and w:cr each give a line feed, a page break
// gives nothing, the non-breaking hyphen gives a hyphen, w:ptab a tab, and the soft hyphen and
// symbol nothing.
TEST(Reading, ParagraphTextAsTheReaderSeesIt)
{
    const QByteArray body
        = R"(<w:p>)"
          R"(<w:r><w:t>a</w:t><w:tab/><w:t xml:space="preserve"> b </w:t></w:r>)"
          R"(<w:hyperlink r:id="rId9"><w:r><w:t>ссылка</w:t></w:r></w:hyperlink>)"
          R"(<w:ins w:id="1" w:author="x" w:date="2025-01-01T00:00:00Z"><w:r><w:t>вставка</w:t></w:r></w:ins>)"
          R"(<w:del w:id="2" w:author="x" w:date="2025-01-01T00:00:00Z"><w:r><w:delText>удалено</w:delText></w:r></w:del>)"
          R"(<w:fldSimple w:instr="PAGE"><w:r><w:t>7</w:t></w:r></w:fldSimple>)"
          R"(<w:r><w:br/><w:t>c</w:t><w:br w:type="page"/><w:br w:type="textWrapping"/><w:cr/>)"
          R"(<w:noBreakHyphen/><w:softHyphen/><w:ptab w:relativeTo="margin" w:alignment="right" w:leader="none"/>)"
          R"(<w:sym w:font="Symbol" w:char="F0B7"/></w:r>)"
          R"(</w:p><w:p/><w:p><w:r><w:t xml:space="preserve">  </w:t></w:r></w:p>)";
    Document doc = Document::from_bytes(package_with_body(body));
    const std::vector<Paragraph> ps = doc.paragraphs();
    ASSERT_EQ(ps.size(), 3u);
    EXPECT_EQ(ps[0].text(), QStringLiteral("a\t b ссылка\nc\n\n-\t"));
    EXPECT_EQ(ps[1].text(), QString());
    EXPECT_EQ(ps[2].text(), QStringLiteral("  ")); // blank text is content, never dropped
    EXPECT_EQ(Document::from_bytes(doc.to_bytes()).paragraphs()[2].text(), QStringLiteral("  "));
}

// A cell that spans two columns is repeated, so the first row reads A, A, B. A continued vertical
// merge takes the text from the cell above, hence B again in the second row. The column skipped by
// gridBefore is not filled in, which leaves the last row with two entries, and the nested table's
// text stays out of its cell.
TEST(Reading, TableCellsAsTheGridGivesThem)
{
    auto cell = [&](const char* text, const char* pr = "") {
        return QByteArray("<w:tc><w:tcPr>") + pr + "</w:tcPr><w:p><w:r><w:t>" + text + "</w:t></w:r></w:p></w:tc>";
    };
    const QByteArray body = QByteArray("<w:tbl><w:tblGrid><w:gridCol w:w=\"100\"/><w:gridCol w:w=\"100\"/>"
                                       "<w:gridCol w:w=\"100\"/></w:tblGrid>")
        + "<w:tr>" + cell("A", "<w:gridSpan w:val=\"2\"/>") + cell("B", "<w:vMerge w:val=\"restart\"/>") + "</w:tr>"
        + "<w:tr>" + cell("C") + cell("D") + cell("", "<w:vMerge/>") + "</w:tr>"
        + "<w:tr><w:trPr><w:gridBefore w:val=\"1\"/></w:trPr>" + cell("E")
        + "<w:tc><w:p><w:r><w:t>F1</w:t></w:r></w:p><w:tbl><w:tr>" + cell("вложенная")
        + "</w:tr></w:tbl><w:p><w:r><w:t>F2</w:t></w:r></w:p></w:tc></w:tr>" + "</w:tbl><w:p/>";
    const Document doc = Document::from_bytes(package_with_body(body));
    ASSERT_EQ(doc.tables().size(), 1u);
    const std::vector<std::vector<QString>> rows = doc.tables()[0].grid_texts();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (std::vector<QString> { "A", "A", "B" }));
    EXPECT_EQ(rows[1], (std::vector<QString> { "C", "D", "B" }));
    EXPECT_EQ(rows[2], (std::vector<QString> { "E", "F1\nF2" }));
}

// A walk that called itself once per level could exhaust the stack at this depth, so searching
// down, climbing up and writing out are all run on one 10,000-level chain.
TEST(Walks, TenThousandLevelsWithoutRecursion)
{
    Document doc = Document::blank();
    xmlNode* n = doc.add_paragraph().node();
    // After the loop n is the innermost hyperlink, so the ancestor search below has to climb the
    // whole chain to reach the body.
    for (int i = 0; i < 10000; ++i)
        n = add_w(n, "hyperlink");
    add_w(n, "r");
    EXPECT_EQ(w_descendants(doc.body(), "hyperlink").size(), 10000u);
    EXPECT_NE(w_ancestor(n, "body"), nullptr);
    // Written out whole; read back it is refused as too deep, not crashed on.
    const QByteArray bytes = doc.to_bytes();
    try {
        (void)Document::from_bytes(bytes);
        FAIL() << "a 10 000-deep part was read";
    } catch (const DocxError& e) {
        EXPECT_EQ(e.message(), kDocxTooDeep);
    }
}
