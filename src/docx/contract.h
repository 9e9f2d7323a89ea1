#pragma once
// The report of a finished contract review: a landscape DOCX with the
// overall risk, the summary, the parties' risk balance, the missing and void
// terms, a clause-by-clause table coloured by risk level, the points to
// clarify, the track-changes copies and the edits left to the lawyer, and
// the review's warnings.
//
//   docx::build_review_report(result, out / "Договор — результат проверки.docx",
//       { .not_found = unplaced, .redlines = copies });
#include "docx/analytics.h"
#include "docx/review_result.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <optional>
#include <vector>

namespace verdolina::docx {

// Risk level to the fill of its cell and to the colour of its text.
extern const ColourTable RISK_FILL;
extern const ColourTable RISK_TEXT;

struct ReportColumn {
    QString title;
    double width; // centimetres
};
// The clause table's columns, 25.2 cm together.
extern const std::vector<ReportColumn> COLUMNS;

struct ReviewReportOptions {
    // Clause edits the export could not place as tracked changes.
    std::optional<QStringList> not_found = std::nullopt;
    // File names of the track-changes copies saved in the same export.
    std::optional<QStringList> redlines = std::nullopt;
    // The review date printed; today when none.
    std::optional<QDate> today = std::nullopt;
};

// Writes the report of `res` (its restored `data`, `title`, `side_label`
// and `warnings`) at `path`, making the folders above it; a file there is
// replaced in one step, so a failed save leaves it as it was. Returns `path`.
std::filesystem::path build_review_report(
    const ReviewResult& res, const std::filesystem::path& path, const ReviewReportOptions& o = {});
// The same report in memory, for a caller that saves it under a free name.
Document review_report(const ReviewResult& res, const ReviewReportOptions& o = {});

} // namespace verdolina::docx
