// The XLSX time report opened by a real spreadsheet program: LibreOffice
// turns it into CSV with the cells the report wrote.
#include "crm/report.h"
#include "docx/office.h"
#include "report_fixture.h"
#include "storage/atomic_file.h"
#include "util/path.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

using namespace verdolina;
using namespace verdolina::testing;
namespace fs = std::filesystem;

namespace {

// Records of ";"-separated fields, quoted ones holding ";", quotes and line
// breaks.
std::vector<QStringList> read_csv(const QString& text)
{
    // Works as a two-state scan, inside or outside quotes. It has its own rules rather than the
    // report's code, so the converted text is judged independently.
    std::vector<QStringList> out;
    QStringList record;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (quoted) {
            // A doubled quote inside quotes stands for one quote and keeps the field open: "Дело
            // ""А""" reads as Дело "А". This test must come before the closing one, which would
            // otherwise end the field at the first of the pair.
            if (ch == u'"' && i + 1 < text.size() && text.at(i + 1) == u'"') {
                field += u'"';
                ++i;
            } else if (ch == u'"') {
                quoted = false;
            } else {
                field += ch;
            }
        } else if (ch == u'"') {
            quoted = true;
        } else if (ch == u';') {
            record << field;
            field.clear();
        } else if (ch == u'\n' || ch == u'\r') {
            // Takes CR LF as one record end; without the skip, the LF would add an empty record
            // after each line.
            if (ch == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            record << field;
            out.push_back(record);
            record.clear();
            field.clear();
        } else {
            field += ch;
        }
    }
    // Picks up a last record that lacks a line break. After a final break both are empty, so no
    // extra record appears.
    if (!field.isEmpty() || !record.isEmpty())
        out.push_back(record << field);
    return out;
}

} // namespace

TEST(CrmReportOffice, TheWorkbookOpensWithTheSameCells)
{
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    // The writer-only packages read no workbooks.
    const QString program = QFileInfo(QStandardPaths::findExecutable(QStringLiteral("soffice"))).canonicalPath();
    if (!QFileInfo::exists(program + QStringLiteral("/libsclo.so")))
        GTEST_SKIP() << "LibreOffice Calc is not installed";
    TempDir dir;
    const fs::path xlsx = dir / "report.xlsx";
    crm::export_report(xlsx, five_entries());
    // UTF-8, ";" between fields, text in quotes.
    verdolina::testing::convert(
        dir / "profile", QStringLiteral("csv:Text - txt - csv (StarCalc):59,34,76,1"), dir / "out", { xlsx });
    // The converter keeps the base name and changes the extension, so report.xlsx arrives as
    // report.csv.
    const auto cells = read_csv(QString::fromUtf8(storage::read_file(dir / "out" / "report.csv")));
    const crm::ReportTable rows = crm::report_rows(five_entries());
    // Both size checks are ASSERTs because the loops index the two tables side by side.
    ASSERT_EQ(cells.size(), rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        ASSERT_EQ(cells[r].size(), rows[r].size()) << r;
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            // Labels a failure with the spreadsheet address, so column 0 of row 0 is reported as
            // A1.
            SCOPED_TRACE(crm::_col(c).toStdString() + std::to_string(r + 1));
            if (const double* hours = std::get_if<double>(&rows[r][c])) {
                EXPECT_EQ(cells[r][c].toDouble(), *hours); // a number, not text
                continue;
            }
            // What XML carries: forbidden characters replaced, CR read as LF.
            QString text = crm::_xml_text(rows[r][c]);
            text.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
                .replace(QStringLiteral("&gt;"), QStringLiteral(">"));
            // The ampersand has to be unescaped last. Cell text "&lt;" is escaped to "&amp;lt;",
            // and doing the ampersand first would let the next step turn it into "<".
            text.replace(QStringLiteral("&amp;"), QStringLiteral("&")).replace(u'\r', u'\n');
            EXPECT_EQ(cells[r][c], text);
        }
    }
}
