/*
 * Builds small PDF files in memory, with no PDF library. Page descriptions become numbered object
 * bodies in make_pdf, and assemble_pdf joins those into a file with its cross-reference table and
 * trailer. References between objects are written as plain numbers, so the order in which bodies
 * are pushed must match the numbers used in the text.
 */
#include "pages/pdf_fixtures.h"

#include <QFile>
#include <fstream>
#include <sstream>

namespace verdolina::testing {

namespace {

// Parentheses delimit a PDF string and the backslash escapes, so a(b) is written as a\(b\).
std::string escape(const std::string& s)
{
    std::string out;
    for (char c : s) {
        if (c == '(' || c == ')' || c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

} // namespace

QByteArray make_pdf(const std::vector<PdfPage>& pages)
{
    // Objects: 1 catalog, 2 pages, 3 font, then a page and its content per page.
    std::vector<std::string> objects;
    std::ostringstream kids;
    // Page i is object 4 + 2i and its content 5 + 2i: two pages give kids 4 and 6 with contents 5
    // and 7.
    for (std::size_t i = 0; i < pages.size(); ++i)
        kids << (4 + 2 * i) << " 0 R ";
    objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
    objects.push_back("<< /Type /Pages /Kids [" + kids.str() + "] /Count " + std::to_string(pages.size()) + " >>");
    objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const PdfPage& p = pages[i];
        std::ostringstream content;
        // A separate BT/ET pair for each line resets the text position, so Td takes x and y from
        // the page origin instead of from the previous line.
        for (const PdfLine& l : p.lines)
            content << "BT /F1 " << l.size << " Tf " << l.x << " " << l.y << " Td (" << escape(l.text) << ") Tj ET\n";
        std::ostringstream page;
        page << "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " << p.width << " " << p.height << "] /Rotate "
             << p.rotate << " /Resources << /Font << /F1 3 0 R >> >> /Contents " << (5 + 2 * i) << " 0 R >>";
        objects.push_back(page.str());
        const std::string body = content.str();
        objects.push_back("<< /Length " + std::to_string(body.size()) + " >>\nstream\n" + body + "endstream");
    }
    return assemble_pdf(objects);
}

QByteArray assemble_pdf(const std::vector<std::string>& objects)
{
    std::string out = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // The offset is taken before the object is appended, so it points at its "N 0 obj" line.
        offsets.push_back(out.size());
        out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = out.size();
    out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t off : offsets) {
        // An entry must be exactly 20 bytes: 10 digits, a space, 5 digits, a space, n, a space and
        // the newline. The buffer also holds the terminator.
        char line[24];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", off);
        out += line;
    }
    out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
        + std::to_string(xref) + "\n%%EOF\n";
    return QByteArray(out.data(), qsizetype(out.size()));
}

void write_pdf(const std::filesystem::path& path, const std::vector<PdfPage>& pages)
{
    const QByteArray bytes = make_pdf(pages);
    std::ofstream f(path, std::ios::binary);
    f.write(bytes.constData(), bytes.size());
}

PdfPage text_page(double size, int lines, const std::string& text)
{
    PdfPage p;
    for (int i = 0; i < lines; ++i)
        p.lines.push_back({text, size, 56, 800 - i * size * 1.5});
    return p;
}

} // namespace verdolina::testing
