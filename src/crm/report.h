#pragma once
// The time report for billing: a header row, one row per time entry, a
// total row; written as CSV for Excel or as a minimal XLSX workbook, by the
// file's extension. No database: the entries are the rows of list_time.
//
// A report replaces the file of that name only once it is written whole; a
// failure leaves the earlier file as it was and raises
// std::filesystem::filesystem_error.
#include "storage/db_value.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <filesystem>
#include <variant>
#include <vector>

namespace verdolina::crm {

// A cell: null, a flag, an integer, a real or a text.
using Cell = std::variant<std::monostate, bool, std::int64_t, double, QString>;
using ReportRow = std::vector<Cell>;
using ReportTable = std::vector<ReportRow>;

const QStringList& REPORT_HEADER();
// The first characters that a spreadsheet would read as a formula.
inline const QString _FORMULA_START = QStringLiteral("=+-@\t\r");
inline constexpr const char* _XML = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";
inline constexpr const char* _NS_MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
inline constexpr const char* _NS_REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr const char* _NS_PKG = "http://schemas.openxmlformats.org/package/2006/relationships";
inline constexpr const char* _CT = "application/vnd.openxmlformats-officedocument.spreadsheetml";
inline const QString DEFAULT_SHEET = QStringLiteral("Учёт времени");
inline const std::vector<double> DEFAULT_WIDTHS = { 12, 28, 34, 60, 13, 9 };

// CSV when the extension is ".csv" in any letter case, XLSX otherwise.
// Returns the path.
std::filesystem::path export_report(const std::filesystem::path& path, const std::vector<storage::DbRow>& entries);
// std::invalid_argument (or std::out_of_range for a missing field) for an
// entry without a readable date or minutes.
ReportTable report_rows(const std::vector<storage::DbRow>& entries);
// UTF-8 with a byte-order mark, ";" between fields, CRLF after every record.
void export_csv(const std::filesystem::path& path, const ReportTable& rows);
// `sheet` must hold no double quote.
void export_xlsx(const std::filesystem::path& path, const ReportTable& rows, const QString& sheet = DEFAULT_SHEET,
    const std::vector<double>& widths = DEFAULT_WIDTHS);

// The bytes the two writers put into the file.
QByteArray csv_bytes(const ReportTable& rows);
QByteArray xlsx_bytes(
    const ReportTable& rows, const QString& sheet = DEFAULT_SHEET, const std::vector<double>& widths = DEFAULT_WIDTHS);

// The CSV formula guard: a leading apostrophe for a text that starts with
// one of _FORMULA_START.
Cell _csv_text(const Cell& value);
// Spreadsheet column letters of a 0-based index: 0 "A", 26 "AA".
QString _col(std::size_t index);
// A value as XML text: characters XML forbids become a space (a vertical
// tab a line feed); "&", "<", ">" escaped.
QString _xml_text(const Cell& value);

} // namespace verdolina::crm
