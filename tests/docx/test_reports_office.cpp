// The report documents opened by a real word processor (LibreOffice
// headless, label "slow", one conversion run): each converts to PDF; the
// contract-review report lies on landscape pages and its clause table
// repeats its header row on the next page.
#include "docx/analytics.h"
#include "docx/contract.h"
#include "office.h"
#include "support/temp_dir.h"
#include "util/path.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <cmath>
#include <gtest/gtest.h>

using namespace verdolina;
using namespace verdolina::docx;
using namespace verdolina::testing;
namespace fs = std::filesystem;

namespace {

// Returns the tool's standard output decoded as UTF-8. A tool that does not start, runs past 60
// seconds or exits with a non-zero code gives an empty string, so callers see a failure only as
// text that does not match.
QString run_tool(const QString& tool, const QStringList& args)
{
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

TEST(ReportsOffice, EveryReportConvertsAndTheReviewIsLandscapeWithARepeatedHeader)
{
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) or poppler-utils are not installed";
    TempDir dir;
    const fs::path out = dir / "out";
    std::vector<fs::path> files;
    files.push_back(
        build_opponent_docx(util::parse(R"({"summary": "Вывод.", "objections": [{"objection": "Долг погашен",
        "strength": "высокая", "evidence_to_collect": ["Выписка"]}], "recommendations": ["Собрать"]})"),
            out / "opponent.docx"));
    files.push_back(build_decision_docx(util::parse(R"({"header": {"case_no": "2-1/2025", "court": "Суд"},
        "operative": ["Иск удовлетворить."]})"),
        out / "decision.docx"));
    files.push_back(build_outcome_docx(util::parse(R"({"assessment": "средняя", "factors_for": [{"factor": "Договор",
        "weight": "сильный"}]})"),
        out / "outcome.docx"));
    files.push_back(build_expert_review_docx(util::parse(R"({"overall": "допустимо", "completeness": [{"question": "1",
        "answered": "да"}], "motion": {"type": "повторная", "grounds": ["Нет подписи"]}})"),
        out / "review.docx"));
    docx::ReviewResult r;
    r.title = QStringLiteral("Договор");
    r.side_label = QStringLiteral("Нейтрально");
    util::Json clauses = util::Json::array();
    // Sixty rows of wrapped text push the clause table past its first page. With a few rows there
    // would be no second page, and the header check below would have nothing to look at.
    for (int i = 1; i <= 60; ++i)
        clauses.push_back({ { "clause", util::u8(QStringLiteral("п. %1").arg(i)) }, { "risk_level", "средний" },
            { "current_text", "Поставщик вправе изменить цену в одностороннем порядке." },
            { "risk", "Цена может вырасти без согласия покупателя." } });
    r.data = { { "overall_risk", "средний" }, { "clauses", clauses } };
    const fs::path report = build_review_report(r, out / "report.docx");
    files.push_back(report);

    // Each PDF takes the stem of its source, so report.docx becomes report.pdf. The stems in files
    // must stay distinct, or two reports would share one PDF name.
    convert(dir / "profile", QStringLiteral("pdf"), dir / "pdf", files);
    for (const fs::path& f : files)
        EXPECT_TRUE(fs::exists(dir / "pdf" / (f.stem().string() + ".pdf"))) << f.filename();

    const QString pdf = q(dir / "pdf" / "report.pdf");
    const QString info = run_tool(QStringLiteral("pdfinfo"), { pdf });
    const auto size = QRegularExpression(QStringLiteral(R"(Page size:\s+([\d.]+) x ([\d.]+) pts)")).match(info);
    // Stops here when pdfinfo failed, since its empty output has no page size to read.
    ASSERT_TRUE(size.hasMatch()) << info.toStdString();
    // A4 is 297 x 210 mm, or 841.89 x 595.28 points, which rounds to 842 x 595. The larger number
    // coming first is what proves landscape.
    EXPECT_EQ(std::lround(size.captured(1).toDouble()), 842);
    EXPECT_EQ(std::lround(size.captured(2).toDouble()), 595);
    const auto pages = QRegularExpression(QStringLiteral(R"(Pages:\s+(\d+))")).match(info);
    // A failed match captures nothing and toInt gives 0, so this stops the test too.
    ASSERT_GE(pages.captured(1).toInt(), 2);
    // Both limits are 2, so only the second page is extracted, and the final dash sends the text
    // to standard output, where run_tool reads it.
    const QString page2 = run_tool(QStringLiteral("pdftotext"),
        { QStringLiteral("-f"), QStringLiteral("2"), QStringLiteral("-l"), QStringLiteral("2"), pdf,
            QStringLiteral("-") });
    // The clause data above does not contain this word, so it comes from the report's own wording.
    // The check also keeps the next one honest, because empty text would pass a test for absence.
    EXPECT_TRUE(page2.contains(QStringLiteral("Рекомендуемая"))) << page2.toStdString();
    EXPECT_FALSE(page2.contains(QStringLiteral("РЕЗУЛЬТАТ ПРОВЕРКИ")));
}
