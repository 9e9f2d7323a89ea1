/*
 * Turns time entries into a table of typed cells and serialises it as semicolon-separated text or
 * as a zipped spreadsheet package. export_report builds the table through report_rows, then picks
 * a writer by the file extension. Both writers render the complete bytes in memory and only then
 * pass them to write_report, so an unreadable entry or a failed archive stops the export before
 * the target file is touched. The type a cell holds decides its form: reals and integers stay
 * numbers, while texts pass the formula guard in CSV or XML escaping in the workbook.
 */
#include "crm/report.h"

#include "crm/internal.h"
#include "crm/time.h"
#include "platform/atomic_file.h"
#include "util/c_ptr.h"
#include "util/iso_date.h"
#include "util/path.h"
#include "util/regex.h"
#include "util/text.h"

#include <cmath>
#include <stdexcept>
#include <system_error>
#include <zip.h>

namespace verdolina::crm {

namespace fs = std::filesystem;

const QStringList& REPORT_HEADER()
{
    // The order of these titles is a contract with report_rows, which pushes the six cells of an
    // entry and of the total row by position. A column added here needs a cell in both places
    // there.
    static const QStringList header = { QStringLiteral("Дата"), QStringLiteral("Клиент"), QStringLiteral("Дело"),
        QStringLiteral("Описание работ"), QStringLiteral("Время (ч:мм)"), QStringLiteral("Часы") };
    return header;
}

namespace {

// Besides labelling the last row, this text is how sheet_xml recognises that row to make it bold.
const QString kTotal = QStringLiteral("Итого");

QString text_or_empty(const storage::DbRow& e, const char* name)
{
    // A missing column and a null one both end as empty text, so an entry without a case gets a
    // blank cell instead of failing the report. A value that is neither text nor number is left
    // blank too.
    const storage::DbValue* v = e.find(name);
    if (!v || v->is_null())
        return {};
    if (v->is_text())
        return v->to_text();
    if (v->is_int())
        return QString::number(v->to_int());
    if (v->is_real())
        return util::number_text(v->to_real());
    return {};
}

// The text form of a value, as str() gives it.
QString value_text(const Cell& v)
{
    // The case numbers are the positions of the alternatives in Cell. Reordering the variant
    // without changing them would make std::get throw std::bad_variant_access.
    switch (v.index()) {
    case 0:
        return util::none_text();
    case 1:
        return util::bool_text(std::get<bool>(v));
    case 2:
        return QString::number(std::get<std::int64_t>(v));
    case 3:
        return util::number_text(std::get<double>(v));
    default:
        return std::get<QString>(v);
    }
}

QString escape_markup(QString s)
{
    // The ampersand has to go first: "<" becomes "&lt;", and a later pass over "&" would turn that
    // into "&amp;lt;".
    return s.replace(u'&', QLatin1String("&amp;"))
        .replace(u'<', QLatin1String("&lt;"))
        .replace(u'>', QLatin1String("&gt;"));
}

// Replaces the file only once all of it is written; the earlier file of
// that name stays whole when anything fails. Client names and case titles:
// the owner's alone.
void write_report(const fs::path& path, const QByteArray& bytes)
{
    // The view carries an explicit length because an archive contains zero bytes, which would end
    // a plain C string early.
    platform::replace_file(path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

} // namespace

ReportTable report_rows(const std::vector<storage::DbRow>& entries)
{
    ReportTable rows;
    rows.reserve(entries.size() + 2);
    ReportRow header;
    for (const QString& h : REPORT_HEADER())
        header.emplace_back(h);
    rows.push_back(std::move(header));
    for (const storage::DbRow& e : entries) {
        const storage::DbValue& date_v = e["date"];
        // A date that is not text skips the parser and gives none, so null, a number and malformed
        // text all meet the same refusal below.
        const auto date = date_v.is_text() ? util::read_iso_date(date_v.to_text()) : std::nullopt;
        if (!date)
            throw std::invalid_argument("time entry without an ISO date");
        // Read once and used for both time columns: 90 gives "1:30" and 1.5.
        const std::int64_t minutes = whole_number(e["minutes"], "minutes");
        rows.push_back({ date->toString(QStringLiteral("dd.MM.yyyy")), text_or_empty(e, "client_name"),
            text_or_empty(e, "case_title"), text_or_empty(e, "description"), fmt_minutes(minutes), hours(minutes) });
    }
    // The total is taken from the minutes, not from the rounded hours above it. Three entries of
    // 20 minutes show 0.33 each, which would add up to 0.99, while the total row says 1.
    const std::int64_t total = total_minutes(entries);
    rows.push_back({ kTotal, QString(), QString(), QString(), fmt_minutes(total), hours(total) });
    return rows;
}

fs::path export_report(const fs::path& path, const std::vector<storage::DbRow>& entries)
{
    const ReportTable rows = report_rows(entries);
    // The extension as the path's last component has it: from the last dot
    // when that dot is neither first nor last.
    const QString name = util::path_to_qstring(path.filename());
    // "time.CSV" has its dot at 4 of 8 characters and goes to CSV. ".csv" (dot at 0), "report."
    // (dot at the end) and a name without a dot (-1) have no extension here and become XLSX.
    const qsizetype dot = name.lastIndexOf(u'.');
    const bool has_ext = dot > 0 && dot < name.size() - 1;
    if (has_ext && util::lower(name.mid(dot)) == QLatin1String(".csv"))
        export_csv(path, rows);
    else
        export_xlsx(path, rows);
    return path;
}

// --- CSV ---

Cell _csv_text(const Cell& value)
{
    // The emptiness test must come before at(0). Only texts are guarded: "=1+1" becomes "'=1+1",
    // while a negative number held as a number passes unchanged.
    if (const QString* s = std::get_if<QString>(&value); s && !s->isEmpty() && _FORMULA_START.contains(s->at(0)))
        return QString(u'\'' + *s);
    return value;
}

QByteArray csv_bytes(const ReportTable& rows)
{
    QString out;
    for (const ReportRow& row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (i)
                out += u';';
            QString f;
            // Reals get a decimal comma, 1.5 becoming "1,5". The field separator is a semicolon,
            // so the comma needs no quoting.
            if (const double* d = std::get_if<double>(&row[i])) {
                f = util::number_text(*d).replace(u'.', u',');
            } else {
                // Null is handled apart from value_text, which would write its none text where an
                // empty field is wanted.
                const Cell c = _csv_text(row[i]);
                f = std::holds_alternative<std::monostate>(c) ? QString() : value_text(c);
            }
            // Quoting comes after the guard, so the apostrophe ends up inside the quotes. Inner
            // quotes are doubled before the outer pair is added: a"b;c is written as "a""b;c".
            if (f.contains(u';') || f.contains(u'"') || f.contains(u'\r') || f.contains(u'\n'))
                f = u'"' + f.replace(u'"', QLatin1String("\"\"")) + u'"';
            out += f;
        }
        out += QLatin1String("\r\n");
    }
    return QByteArray("\xEF\xBB\xBF") + out.toUtf8();
}

void export_csv(const fs::path& path, const ReportTable& rows)
{
    write_report(path, csv_bytes(rows));
}

// --- XLSX ---

QString _col(std::size_t index)
{
    QString out;
    // The letters have no zero digit, hence the 1-based n and the n - 1 in both steps. For index
    // 27, n is 28: 27 % 26 gives "B", n becomes 1 and gives "A", so the result is "AB".
    for (std::size_t n = index + 1; n != 0; n = (n - 1) / 26)
        out.prepend(QChar(static_cast<char16_t>(u'A' + (n - 1) % 26)));
    return out;
}

QString _xml_text(const Cell& value)
{
    // Tab, line feed and carriage return are left out of the class because XML 1.0 allows them.
    // The replacement runs before the escaping, on the plain characters.
    static const util::Regex bad(QStringLiteral("[\\x{0}-\\x{8}\\x{b}\\x{c}\\x{e}-\\x{1f}\\x{fffe}\\x{ffff}]"));
    const QString s = bad.sub(value_text(value), [](const util::RegexMatch& m) {
        return m.group() == QStringLiteral("\v") ? QStringLiteral("\n") : QStringLiteral(" ");
    });
    return escape_markup(s);
}

namespace {

QString width_text(double w)
{
    // Whole widths as whole numbers, as the defaults are written.
    if (std::isfinite(w) && w == std::floor(w) && std::fabs(w) < 1e15)
        return QString::number(static_cast<std::int64_t>(w));
    return util::number_text(w);
}

QString sheet_xml(const ReportTable& rows, const std::vector<double>& widths)
{
    // The cols element must stand before sheetData, as the worksheet schema fixes the order. Rows
    // and columns count from 1 in the markup, hence the + 1 on the indexes below.
    QString x
        = QString::fromLatin1(_XML) + QStringLiteral("<worksheet xmlns=\"") + _NS_MAIN + QStringLiteral("\"><cols>");
    for (std::size_t i = 0; i < widths.size(); ++i) {
        const QString n = QString::number(i + 1);
        x += QStringLiteral("<col min=\"") + n + QStringLiteral("\" max=\"") + n + QStringLiteral("\" width=\"")
            + width_text(widths[i]) + QStringLiteral("\" customWidth=\"1\"/>");
    }
    x += QStringLiteral("</cols><sheetData>");
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const ReportRow& row = rows[r];
        const QString rn = QString::number(r + 1);
        const QString* first = row.empty() ? nullptr : std::get_if<QString>(&row[0]);
        // The header is known by its position and the total row by its label. Style 1 is the
        // second entry of cellXfs in package_parts, the one with the bold font; the two must
        // change together.
        const bool bold = r == 0 || (first && *first == kTotal);
        const QString style = bold ? QStringLiteral(" s=\"1\"") : QString();
        x += QStringLiteral("<row r=\"") + rn + QStringLiteral("\">");
        for (std::size_t c = 0; c < row.size(); ++c) {
            const QString ref = _col(c) + rn;
            const Cell& v = row[c];
            // A cell without a type attribute is numeric, so numbers go in bare and can be summed
            // in the spreadsheet. Flags and nulls take the text branch.
            if (std::holds_alternative<std::int64_t>(v) || std::holds_alternative<double>(v)) {
                x += QStringLiteral("<c r=\"") + ref + u'"' + style + QStringLiteral("><v>") + value_text(v)
                    + QStringLiteral("</v></c>");
            } else {
                // Inline strings spare the package a shared string table. The preserve attribute
                // keeps blanks at the ends of a text.
                x += QStringLiteral("<c r=\"") + ref + QStringLiteral("\" t=\"inlineStr\"") + style
                    + QStringLiteral("><is><t xml:space=\"preserve\">") + _xml_text(v)
                    + QStringLiteral("</t></is></c>");
            }
        }
        x += QStringLiteral("</row>");
    }
    return x + QStringLiteral("</sheetData></worksheet>");
}

// Pairs the path of each part inside the archive with its content. The paths occur again in the
// content types and as relationship targets, so renaming a part means changing all of these.
std::vector<std::pair<const char*, QString>> package_parts(
    const ReportTable& rows, const QString& sheet, const std::vector<double>& widths)
{
    const QString xml = QString::fromLatin1(_XML);
    const QString main = QString::fromLatin1(_NS_MAIN), rel = QString::fromLatin1(_NS_REL),
                  pkg = QString::fromLatin1(_NS_PKG), ct = QString::fromLatin1(_CT);
    const QString types = xml
        + QStringLiteral("<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                         "<Default Extension=\"rels\" "
                         "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                         "<Override PartName=\"/xl/workbook.xml\" ContentType=\"")
        + ct + QStringLiteral(".sheet.main+xml\"/><Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"") + ct
        + QStringLiteral(".worksheet+xml\"/><Override PartName=\"/xl/styles.xml\" ContentType=\"") + ct
        + QStringLiteral(".styles+xml\"/></Types>");
    const QString root_rels = xml + QStringLiteral("<Relationships xmlns=\"") + pkg
        + QStringLiteral("\"><Relationship Id=\"rId1\" Type=\"") + rel
        + QStringLiteral("/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
    // The name is cut to 31 characters, the most Excel accepts, before it is escaped; cutting
    // afterwards could split an entity such as "&amp;". The rId1 here is resolved through
    // workbook_rels below.
    const QString workbook = xml + QStringLiteral("<workbook xmlns=\"") + main + QStringLiteral("\" xmlns:r=\"") + rel
        + QStringLiteral("\"><sheets><sheet name=\"") + escape_markup(util::left_code_points(sheet, 31))
        + QStringLiteral("\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
    const QString workbook_rels = xml + QStringLiteral("<Relationships xmlns=\"") + pkg
        + QStringLiteral("\"><Relationship Id=\"rId1\" Type=\"") + rel
        + QStringLiteral("/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"") + rel
        + QStringLiteral("/styles\" Target=\"styles.xml\"/></Relationships>");
    const QString styles = xml + QStringLiteral("<styleSheet xmlns=\"") + main
        + QStringLiteral("\"><fonts count=\"2\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font>"
                         "<font><b/><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
                         "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
                         "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
                         "<borders count=\"1\"><border/></borders>"
                         "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/>"
                         "</cellStyleXfs><cellXfs count=\"2\">"
                         "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
                         "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyFont=\"1\"/>"
                         "</cellXfs></styleSheet>");
    return { { "[Content_Types].xml", types }, { "_rels/.rels", root_rels }, { "xl/workbook.xml", workbook },
        { "xl/_rels/workbook.xml.rels", workbook_rels }, { "xl/styles.xml", styles },
        { "xl/worksheets/sheet1.xml", sheet_xml(rows, widths) } };
}

using Zip = util::CPtr<zip_t, zip_discard>;
using ZipSource = util::CPtr<zip_source_t, zip_source_free>;

[[noreturn]] void zip_fail(const std::string& what)
{
    throw std::runtime_error("zip: " + what);
}

} // namespace

// Builds the archive in a growing memory source and reads it back once it is closed. Failures
// throw std::runtime_error with libzip's message where there is one, and the CPtr owners release
// the archive and the source.
QByteArray xlsx_bytes(const ReportTable& rows, const QString& sheet, const std::vector<double>& widths)
{
    const auto parts = package_parts(rows, sheet, widths);
    // libzip does not copy these bytes and reads them only in zip_close. The vector is declared
    // before the archive, so it also outlives it when an exception unwinds.
    std::vector<QByteArray> data;
    for (const auto& part : parts)
        data.push_back(part.second.toUtf8());

    zip_error_t ze;
    zip_error_init(&ze);
    ZipSource src(zip_source_buffer_create(nullptr, 0, 0, &ze));
    if (!src)
        zip_fail(zip_error_strerror(&ze));
    Zip za(zip_open_from_source(src.get(), ZIP_TRUNCATE, &ze));
    if (!za) {
        // The message belongs to the error object, so it is copied before that object is cleared.
        const std::string cause = zip_error_strerror(&ze);
        zip_error_fini(&ze);
        zip_fail(cause);
    }
    zip_error_fini(&ze);
    // The buffer must outlive zip_close, which hands the archive to it.
    zip_source_keep(src.get());
    for (std::size_t i = 0; i < data.size(); ++i) {
        zip_source_t* s
            = zip_source_buffer(za.get(), data[i].constData(), static_cast<zip_uint64_t>(data[i].size()), 0);
        if (!s)
            zip_fail(zip_strerror(za.get()));
        const zip_int64_t idx = zip_file_add(za.get(), parts[i].first, s, ZIP_FL_ENC_UTF_8);
        // A successful add hands the source to the archive. After a failed one it still belongs to
        // this function and must be freed here.
        if (idx < 0) {
            zip_source_free(s);
            zip_fail(zip_strerror(za.get()));
        }
        const auto at = static_cast<zip_uint64_t>(idx);
        // A fixed time (1980-01-01 00:00): equal reports are equal bytes.
        if (zip_set_file_compression(za.get(), at, ZIP_CM_DEFLATE, 0) != 0
            || zip_file_set_dostime(za.get(), at, 0, (0 << 9) | (1 << 5) | 1, 0) != 0)
            zip_fail(zip_strerror(za.get()));
    }
    // Compression and writing happen here. Success also frees the archive, so the owner has to let
    // go of it without discarding it a second time; after a failure the owner still discards it.
    if (zip_close(za.get()) != 0)
        zip_fail(zip_strerror(za.get()));
    (void)za.release();

    if (zip_source_open(src.get()) != 0)
        zip_fail("cannot read the written archive");
    zip_stat_t st;
    zip_stat_init(&st);
    // The valid mask tells which fields were filled in, so the size is used only when its bit is
    // set. The source is closed by hand because its owner only frees it.
    if (zip_source_stat(src.get(), &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
        zip_source_close(src.get());
        zip_fail("cannot size the written archive");
    }
    QByteArray out(static_cast<qsizetype>(st.size), Qt::Uninitialized);
    const zip_int64_t got = zip_source_read(src.get(), out.data(), st.size);
    zip_source_close(src.get());
    // The sign is tested before the cast, which would turn -1 into a huge count. Since the buffer
    // starts uninitialised, a short read must not be returned.
    if (got < 0 || static_cast<zip_uint64_t>(got) != st.size)
        zip_fail("short read of the written archive");
    return out;
}

void export_xlsx(const fs::path& path, const ReportTable& rows, const QString& sheet, const std::vector<double>& widths)
{
    write_report(path, xlsx_bytes(rows, sheet, widths));
}

} // namespace verdolina::crm
