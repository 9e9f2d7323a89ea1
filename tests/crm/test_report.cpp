// The time report: its table, the exact CSV bytes, the XLSX package read
// back part by part, and a failed write that keeps the earlier file.
#include "crm/report.h"
#include "report_fixture.h"
#include "storage/atomic_file.h"
#include "support/small_mount.h"
#include "util/c_ptr.h"

#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>
#include <set>
#include <zip.h>

using namespace verdolina;
using namespace verdolina::testing;
namespace fs = std::filesystem;

namespace {

// Reads back through the project's own storage layer, so the comparisons see the whole file as raw
// bytes, with no line-ending or encoding conversion.
QByteArray file_bytes(const fs::path& p)
{
    return storage::read_file(p);
}

// The archive's entries in order, unpacked; every one must be deflated.
std::vector<std::pair<std::string, QByteArray>> unzip(const QByteArray& bytes)
{
    // The function returns a value, so gtest's ASSERT macros, which need a void function, can't
    // stop it. Problems are recorded with EXPECT and the code leaves by hand.
    std::vector<std::pair<std::string, QByteArray>> out;
    zip_error_t ze;
    zip_error_init(&ze);
    // The zero flag tells libzip not to take over the buffer: the archive reads straight from the
    // caller's bytes, which must stay alive until the discard below.
    zip_source_t* src = zip_source_buffer_create(bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0, &ze);
    zip_t* za = zip_open_from_source(src, ZIP_RDONLY, &ze);
    EXPECT_NE(za, nullptr);
    if (!za) {
        // zip_open_from_source takes ownership of the source only on success. After a failure it
        // still belongs to this function and has to be freed here; on the good path zip_discard
        // releases it.
        zip_source_free(src);
        return out;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st);
        EXPECT_EQ(st.comp_method, ZIP_CM_DEFLATE) << st.name;
        QByteArray data(static_cast<qsizetype>(st.size), Qt::Uninitialized);
        zip_file_t* f = zip_fopen_index(za, static_cast<zip_uint64_t>(i), 0);
        // The buffer starts uninitialized, so the read must fill all of it. A short read would
        // leave stray bytes in the data that is compared later.
        EXPECT_EQ(zip_fread(f, data.data(), st.size), static_cast<zip_int64_t>(st.size));
        zip_fclose(f);
        out.emplace_back(st.name, data);
    }
    zip_discard(za);
    return out;
}

using XmlDoc = util::CPtr<xmlDoc, xmlFreeDoc>;
using XPathContext = util::CPtr<xmlXPathContext, xmlXPathFreeContext>;
using XPathObject = util::CPtr<xmlXPathObject, xmlXPathFreeObject>;

// A part parsed by libxml2, asked with XPath ("m:" the main namespace).
struct Part {
    // Bytes that don't parse leave both members null rather than throwing, so a caller can test
    // doc to learn whether a part is well-formed.
    explicit Part(const QByteArray& bytes)
        : doc(xmlReadMemory(bytes.constData(), static_cast<int>(bytes.size()), nullptr, "UTF-8", XML_PARSE_NONET))
        , ctx(doc ? xmlXPathNewContext(doc.get()) : nullptr)
    {
        if (ctx) {
            // XPath 1.0 has no default namespace: an unprefixed name matches only elements in no
            // namespace. Queries need these prefixes even though the XML itself may use none.
            xmlXPathRegisterNs(ctx.get(), BAD_CAST "m", BAD_CAST crm::_NS_MAIN);
            xmlXPathRegisterNs(ctx.get(), BAD_CAST "r", BAD_CAST crm::_NS_REL);
            xmlXPathRegisterNs(ctx.get(), BAD_CAST "p", BAD_CAST crm::_NS_PKG);
        }
    }
    QString text(const char* xpath) const
    {
        XPathObject o(xmlXPathEvalExpression(BAD_CAST xpath, ctx.get()));
        if (!o)
            return QStringLiteral("(bad xpath)");
        // For a node set the cast takes the first node in document order, and an empty set gives
        // an empty string. So a bare path and one wrapped in string() give the same text. libxml2
        // allocates the result, which is copied before xmlFree.
        xmlChar* s = xmlXPathCastToString(o.get());
        const QString out = QString::fromUtf8(reinterpret_cast<const char*>(s));
        xmlFree(s);
        return out;
    }
    int count(const char* xpath) const
    {
        // Wraps the path in count(), whose number comes back as text, so six matches travel as "6"
        // to 6.0 to 6. An expression that can't be evaluated gives text that isn't a number, hence
        // 0.
        return static_cast<int>(text((std::string("count(") + xpath + ")").c_str()).toDouble());
    }
    // Must stay declared before ctx: the context is built from the document, and members are
    // destroyed in reverse order, so the context goes before the tree it points into.
    XmlDoc doc;
    XPathContext ctx;
};

} // namespace

TEST(CrmReport, TheCsvBytesOfFiveEntries)
{
    TempDir dir;
    const fs::path path = dir / "Отчёт.CSV";
    EXPECT_EQ(crm::export_report(path, five_entries()), path);
    // The guard apostrophe goes before a leading =, @, - or carriage return, but not before "
    // =1+1", which starts with a space. Quotes appear around fields holding a semicolon, a quote
    // or a line break, while other control characters pass through unquoted. The total is
    // 90+5+20+60+1 = 176 minutes, so 2:56 and 176/60 = 2.93 hours.
    const QByteArray expected = QByteArray("\xEF\xBB\xBF")
        + QStringLiteral("Дата;Клиент;Дело;Описание работ;Время (ч:мм);Часы\r\n"
                         "01.05.2024;\"ООО «Ромашка»; филиал\";\"Дело \"\"А\"\"\";'=SUM(A1);1:30;1,5\r\n"
                         "02.05.2024;;;\"Звонок\nклиенту\";0:05;0,08\r\n"
                         "03.05.2024;Иванов;Иск; =1+1;0:20;0,33\r\n"
                         "04.05.2024;Петров;Дело;\"'\rстрока\";1:00;1,0\r\n"
                         "05.05.2024;'@Сидоров;;'-5 & <b>\v\f\x01\tок;0:01;0,02\r\n"
                         "Итого;;;;2:56;2,93\r\n")
              .toUtf8();
    EXPECT_EQ(file_bytes(path), expected);
}

TEST(CrmReport, NoEntriesGiveTheHeaderAndAZeroTotal)
{
    const auto rows = crm::report_rows({});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1],
        (crm::ReportRow { QStringLiteral("Итого"), QString(), QString(), QString(), QStringLiteral("0:00"), 0.0 }));
    EXPECT_TRUE(crm::csv_bytes(rows).endsWith(QByteArray("\r\nИтого;;;;0:00;0,0\r\n")));
    const auto parts = unzip(crm::xlsx_bytes(rows));
    // Stops the test here on a wrong count, because the sheet is taken by position as the sixth
    // part.
    ASSERT_EQ(parts.size(), 6u);
    Part sheet(parts[5].second);
    // The same zero is "0,0" in the CSV and "0.0" here: the CSV uses a decimal comma, the XML a
    // point.
    EXPECT_EQ(sheet.text("//m:row[@r='2']/m:c[@r='F2']/m:v"), QStringLiteral("0.0"));
}

TEST(CrmReport, TheTotalComesFromTheSumOfMinutes)
{
    const auto one = rec({ { "date", QStringLiteral("2024-05-01") }, { "minutes", 1 } });
    const auto rows = crm::report_rows({ one, one, one });
    // One minute is 1/60 = 0.0167, rounded to 0.02. Adding three rounded rows would give 0.06,
    // whereas the total row must show 3/60 = 0.05.
    EXPECT_EQ(rows[1][5], crm::Cell(0.02));
    EXPECT_EQ(rows[4],
        (crm::ReportRow { QStringLiteral("Итого"), QString(), QString(), QString(), QStringLiteral("0:03"), 0.05 }));
}

TEST(CrmReport, BadEntriesFailBeforeAnyFileIsTouched)
{
    TempDir dir;
    const fs::path path = dir / "report.xlsx";
    storage::replace_file(path, "old");
    // In turn: no date, a date in display form instead of ISO form, minutes as typed text, and no
    // minutes at all. The type of the exception is left open; what counts is that the old content
    // survives.
    for (const auto& bad :
        { rec({ { "minutes", 5 } }), rec({ { "date", QStringLiteral("01.05.2024") }, { "minutes", 5 } }),
            rec({ { "date", QStringLiteral("2024-05-01") }, { "minutes", QStringLiteral("1:30") } }),
            rec({ { "date", QStringLiteral("2024-05-01") } }) })
        EXPECT_ANY_THROW(crm::export_report(path, { bad }));
    EXPECT_EQ(file_bytes(path), QByteArray("old"));
}

TEST(CrmReport, TheFormatFollowsTheExtension)
{
    TempDir dir;
    // Only the last extension decides, in any letter case, and everything else falls back to XLSX.
    // As in std::filesystem, ".csv" is a bare file name without an extension, and "g.csv." ends in
    // the extension ".".
    const std::pair<const char*, bool> names[]
        = { { "a.csv", true }, { "b.Csv", true }, { "c.CSV", true }, { "d.xlsx", false }, { "e.txt", false },
              { "f", false }, { ".csv", false }, { "g.csv.", false }, { "h.csv.xlsx", false } };
    for (const auto& [name, csv] : names) {
        const fs::path path = dir / name;
        // An empty list is enough, since both formats still write a header and a total. The first
        // bytes then tell them apart: a UTF-8 byte order mark or the ZIP signature.
        crm::export_report(path, {});
        EXPECT_TRUE(file_bytes(path).startsWith(csv ? "\xEF\xBB\xBF" : "PK")) << name;
    }
}

TEST(CrmReport, TheXlsxPackagePartByPart)
{
    const QByteArray bytes = crm::xlsx_bytes(
        crm::report_rows(five_entries()), QStringLiteral("Учёт времени & <расходы> за май 2024 года"));
    // Fixed entry times: the same table gives the same bytes at any moment;
    // the first local header holds 00:00 on 1980-01-01.
    EXPECT_EQ(bytes.mid(10, 4), QByteArray("\x00\x00\x21\x00", 4));
    const auto parts = unzip(bytes);
    std::vector<std::string> names;
    for (const auto& p : parts)
        names.push_back(p.first);
    ASSERT_EQ(names,
        (std::vector<std::string> { "[Content_Types].xml", "_rels/.rels", "xl/workbook.xml",
            "xl/_rels/workbook.xml.rels", "xl/styles.xml", "xl/worksheets/sheet1.xml" }));
    for (const auto& p : parts) {
        EXPECT_TRUE(p.second.startsWith(crm::_XML)) << p.first;
        // Only the sheet may hold line feeds, because they can come from cell text. The fixed
        // parts have to be single-line, including the declaration they start with.
        EXPECT_FALSE(p.second.contains('\n') && p.first != "xl/worksheets/sheet1.xml") << p.first;
        EXPECT_TRUE(Part(p.second).doc) << p.first;
    }

    Part types(parts[0].second);
    // Addresses the third child by position with wildcards, because the namespace of this part has
    // none of the registered prefixes.
    EXPECT_EQ(types.text("string(/*/*[3]/@ContentType)"), QString::fromLatin1(crm::_CT) + ".sheet.main+xml");
    Part rels(parts[1].second);
    EXPECT_EQ(rels.text("string(/p:Relationships/p:Relationship/@Target)"), QStringLiteral("xl/workbook.xml"));
    Part workbook(parts[2].second);
    // The first 31 characters, escaped.
    EXPECT_EQ(workbook.text("string(//m:sheet/@name)"), QStringLiteral("Учёт времени & <расходы> за май"));
    EXPECT_EQ(workbook.text("string(//m:sheet/@r:id)"), QStringLiteral("rId1"));
    Part styles(parts[4].second);
    // Style numbers count from 0 while XPath positions count from 1, so the cells' s='1' means the
    // second xf. The bold font is likewise the second one.
    EXPECT_EQ(styles.count("//m:cellXfs/m:xf"), 2);
    EXPECT_EQ(styles.count("//m:fonts/m:font[2]/m:b"), 1);

    Part sheet(parts[5].second);
    EXPECT_EQ(sheet.count("/m:worksheet/*"), 2);
    EXPECT_EQ(sheet.count("//m:col"), 6);
    EXPECT_EQ(sheet.text("string(//m:col[4]/@width)"), QStringLiteral("60"));
    // One header, five entries and one total.
    EXPECT_EQ(sheet.count("//m:row"), 7);
    // Header and total bold in every cell, entries never.
    EXPECT_EQ(sheet.count("//m:row[@r='1']/m:c[@s='1']"), 6);
    EXPECT_EQ(sheet.count("//m:row[@r='7']/m:c[@s='1']"), 6);
    EXPECT_EQ(sheet.count("//m:row[@r>1 and @r<7]/m:c[@s]"), 0);
    EXPECT_EQ(sheet.text("string(//m:c[@r='A2']/m:is/m:t)"), QStringLiteral("01.05.2024"));
    // An inline string is never evaluated as a formula, so the apostrophe that the CSV needs would
    // only show up as unwanted text.
    EXPECT_EQ(sheet.text("string(//m:c[@r='D2']/m:is/m:t)"), QStringLiteral("=SUM(A1)")); // no guard
    // The second entry has no case, yet its cell is still written, as an empty inline string.
    EXPECT_EQ(sheet.text("string(//m:c[@r='C3']/@t)"), QStringLiteral("inlineStr"));
    EXPECT_EQ(sheet.text("string(//m:c[@r='F2']/m:v)"), QStringLiteral("1.5"));
    EXPECT_EQ(sheet.text("string(//m:c[@r='F5']/m:v)"), QStringLiteral("1.0"));
    // Without a type attribute a cell is numeric, which lets the hours be summed in the
    // spreadsheet.
    EXPECT_EQ(sheet.count("//m:c[@r='F5']/@t"), 0);
    EXPECT_EQ(sheet.text("string(//m:c[@r='E7']/m:is/m:t)"), QStringLiteral("2:56"));
    // A vertical tab is a line break, other control characters a space.
    EXPECT_EQ(sheet.text("string(//m:c[@r='D6']/m:is/m:t)"), QStringLiteral("-5 & <b>\n  \tок"));
    // Looks at the raw bytes, because the parser has already undone the escaping in the values
    // read above.
    EXPECT_TRUE(parts[5].second.contains("-5 &amp; &lt;b&gt;"));
    // A carriage return goes out as it is (a reader turns it into a line feed).
    EXPECT_TRUE(parts[5].second.contains(QStringLiteral("\rстрока").toUtf8()));
}

TEST(CrmReport, CellHelpers)
{
    // Column letters have no zero digit: 26 one-letter and 676 two-letter names cover indexes 0 to
    // 701, so 702 is the first with three letters.
    const std::pair<std::size_t, const char*> cols[]
        = { { 0, "A" }, { 25, "Z" }, { 26, "AA" }, { 27, "AB" }, { 701, "ZZ" }, { 702, "AAA" } };
    for (const auto& [i, letters] : cols)
        EXPECT_EQ(crm::_col(i), QString::fromLatin1(letters));
    for (const char* guarded : { "=1", "+1", "-1", "@a", "\tx", "\rx" })
        EXPECT_EQ(crm::_csv_text(QString::fromLatin1(guarded)), crm::Cell(QStringLiteral("'") + guarded));
    // Only the very first character of a text triggers the guard. A leading space, an empty text
    // and cells holding numbers come back unchanged.
    for (const crm::Cell& same :
        { crm::Cell(QStringLiteral(" =1")), crm::Cell(QString()), crm::Cell(std::int64_t(5)), crm::Cell(1.5) })
        EXPECT_EQ(crm::_csv_text(same), same);
    EXPECT_EQ(crm::_xml_text(true), QStringLiteral("True"));
    // Quotes stay as they are, since they need no escaping in element text. U+FFFF isn't allowed
    // in XML and becomes a space, while the no-break space is kept.
    EXPECT_EQ(crm::_xml_text(QStringLiteral("a\"b'c\x0b\u00a0\uffff")), QStringLiteral("a\"b'c\n\u00a0 "));
}

TEST(CrmReport, AFailedWriteKeepsTheEarlierFile)
{
    TempDir dir;
    // Declared after dir so that it is destroyed first, while the directory around it still
    // exists.
    SmallMount small(dir / "small", 64 * 1024);
    if (!small.mounted())
        GTEST_SKIP() << "no right to mount a small file system";
    const fs::path path = dir / "small" / "report.csv";
    // The earlier file has to be in place before the space is used up, otherwise this write would
    // fail too.
    storage::replace_file(path, "old report");
    small.fill();
    // At 48 bytes or more a row, as in the CSV test, 2000 rows come to over 90 KB, more than the
    // mount's 64 KiB even if it were empty.
    std::vector<storage::DbRow> many(2000, five_entries()[0]);
    EXPECT_THROW(crm::export_report(path, many), fs::filesystem_error);
    EXPECT_EQ(file_bytes(path), QByteArray("old report"));
    std::set<std::string> left;
    for (const auto& e : fs::directory_iterator(dir / "small"))
        left.insert(e.path().filename().string());
    // No half-written temporary file may stay behind next to the report.
    EXPECT_EQ(left, (std::set<std::string> { "filler", "report.csv" }));
    // A missing parent folder is an error of the same type; the export doesn't create it.
    EXPECT_THROW(crm::export_report(dir / "missing" / "r.xlsx", {}), fs::filesystem_error);
}
