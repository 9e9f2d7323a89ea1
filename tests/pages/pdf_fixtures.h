#pragma once
// PDF files written by the tests: pages of a given size and rotation with
// lines of Helvetica text (WinAnsi bytes) at given sizes, and an encrypted
// copy made by MuPDF itself.
#include <QByteArray>
#include <filesystem>
#include <string>
#include <vector>

namespace verdolina::testing {

struct PdfLine {
    std::string text; // WinAnsi bytes
    double size = 10;
    double x = 72;
    double y = 720;
};

struct PdfPage {
    double width = 595.28;
    double height = 841.89;
    int rotate = 0;
    std::vector<PdfLine> lines;
};

QByteArray make_pdf(const std::vector<PdfPage>& pages);
// A file of the given objects, numbered from 1 with the catalog first, with
// its cross-reference table.
QByteArray assemble_pdf(const std::vector<std::string>& objects);
void write_pdf(const std::filesystem::path& path, const std::vector<PdfPage>& pages);
// Lines of one size filling an A4 page.
PdfPage text_page(double size, int lines = 30, const std::string& text = "Contract No 12 of 05.03.2024 between the parties");

} // namespace verdolina::testing

extern "C" int vd_test_encrypt_pdf(const char* in, const char* out, const char* user_pw, const char* owner_pw);
