/*
 * Turns a PDF into page records through the C shim, one page at a time: load, read the text layer,
 * judge it, choose a scale, draw and encode. The text layer is scored by its share of usual
 * characters, its share of Cyrillic and basic Latin letters, and signs of wrong decoding. A layer
 * that passes is kept as a hint, and its median font size tells how many fragments the page needs.
 * Without such sizes the drawn page itself is measured. Failures reach the caller as PdfError or
 * PdfPasswordError.
 */
#include "pages/pdf.h"

#include "pages/images.h"
#include "pages/pdf_shim.h"
#include "scanner/fs.h"
#include "util/c_ptr.h"
#include "util/text.h"

#include <QChar>
#include <algorithm>
#include <cstring>

namespace verdolina::pages {

namespace {

using Pdf = util::CPtr<vd_pdf, vd_pdf_close>;
using Pixmap = util::CPtr<vd_pixmap, vd_pixmap_drop>;

std::vector<char32_t> code_points(const QString& s)
{
    // Works on whole code points, since a QString holds characters above U+FFFF as two units,
    // which would distort the lengths and ratios below.
    std::vector<char32_t> out;
    out.reserve(std::size_t(s.size()));
    for (char32_t c : s.toUcs4())
        out.push_back(c);
    return out;
}

bool is_white(char32_t c)
{
    if ((c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x1F) || c == 0x85)
        return true;
    // The line and paragraph separators U+2028 and U+2029 are outside the space category and are
    // caught by their direction.
    const QChar::Direction d = QChar::direction(c);
    return QChar::category(c) == QChar::Separator_Space || d == QChar::DirWS || d == QChar::DirB || d == QChar::DirS;
}

bool is_letter(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
        return true;
    default:
        return false;
    }
}

bool is_numeric(char32_t c)
{
    const QChar::Category k = QChar::category(c);
    return k == QChar::Number_DecimalDigit || k == QChar::Number_Letter || k == QChar::Number_Other;
}

bool is_good(char32_t c)
{
    static constexpr char32_t typographic[] = {0x00A7, 0x00AB, 0x00B0, 0x00BB, 0x2013, 0x2014,
                                               0x2019, 0x201C, 0x201D, 0x201E, 0x2026, 0x2116};
    if (c >= 0x20 && c <= 0x7E)
        return true;
    if (is_white(c) || is_letter(c) || is_numeric(c))
        return true;
    // Whatever matches none of these tests lowers the good share. U+FFFD is among it, so it costs
    // twice: here and as a sign in mojibake_signs.
    return std::find(std::begin(typographic), std::end(typographic), c) != std::end(typographic);
}

// Signs of text decoded in the wrong code page, counted left to right
// without overlap.
int mojibake_signs(const std::vector<char32_t>& t)
{
    int signs = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
        const char32_t c = t[i];
        const bool lead = c == 0xC2 || c == 0xC3 || c == 0xD0 || c == 0xD1;
        if (lead && i + 1 < t.size() && t[i + 1] >= 0x80 && t[i + 1] <= 0xFF) {
            ++signs;
            // The second character is consumed with its lead: 0xD0 0xD1 0x80 gives one sign, not
            // two. A lone 0xC2 gives none.
            ++i;
        } else if (c == 0xD0 || c == 0xD1 || c == 0xC3 || c == 0xFFFD) {
            ++signs;
        }
    }
    return signs;
}

bool counts_as_ours(char32_t c)
{
    const char32_t l = QChar::toLower(c);
    // The letter U+0451 lies outside the range U+0430 to U+044F and needs its own test. Other
    // Cyrillic letters and accented Latin ones do not count.
    return (l >= 0x0430 && l <= 0x044F) || l == 0x0451 || (l >= U'a' && l <= U'z');
}

std::optional<double> median(std::vector<double> v)
{
    // No spans means no median, which sends render_pdf to measuring the drawn page. For an even
    // count the middle two are averaged: 10, 12, 14, 20 gives 13.
    if (v.empty())
        return std::nullopt;
    std::sort(v.begin(), v.end());
    const std::size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2.0;
}

QImage render(vd_pdf* pdf, double scale)
{
    Pixmap pix(vd_pdf_render(pdf, static_cast<float>(scale)));
    if (!pix)
        throw PdfError(QStringLiteral("render: %1").arg(QString::fromUtf8(vd_pdf_error(pdf))));
    int w = 0, h = 0, stride = 0;
    const unsigned char* s = vd_pixmap_samples(pix.get(), &w, &h, &stride);
    QImage out(w, h, QImage::Format_RGB888);
    if (out.isNull())
        throw PdfError(QStringLiteral("render: out of memory"));
    // Rows are copied one by one because QImage pads each to a multiple of four bytes and the
    // pixmap has its own stride: 5 pixels take 15 bytes but a 16-byte QImage row.
    for (int y = 0; y < h; ++y)
        std::memcpy(out.scanLine(y), s + std::size_t(y) * std::size_t(stride), std::size_t(w) * 3);
    return out;
}

} // namespace

double text_layer_quality(const QString& text)
{
    const std::vector<char32_t> t = code_points(util::strip(text));
    if (t.empty())
        return 0.0;
    const double length = double(t.size());
    std::size_t good = 0, letters = 0, ours = 0;
    for (char32_t c : t) {
        good += is_good(c);
        if (is_letter(c)) {
            ++letters;
            ours += counts_as_ours(c);
        }
    }
    // Text without letters, such as a table of figures, is not punished for it: the ratio is then
    // 1.
    const double letter_ratio = letters ? double(ours) / double(letters) : 1.0;
    // Each sign weighs five characters. In 100 characters of otherwise clean text, 3 replacement
    // characters give 0.97 - 0.15 = 0.82, which is broken; 2 give 0.98 - 0.10 = 0.88, which
    // passes.
    const double q = (double(good) / length) * letter_ratio - (double(mojibake_signs(t)) / length) * 5;
    return std::clamp(q, 0.0, 1.0);
}

bool is_text_layer_broken(const QString& text)
{
    const QString t = util::strip(text);
    // An empty layer scores 0 but is not called broken: a plain scan has no layer to distrust.
    return !t.isEmpty() && text_layer_quality(t) < BROKEN_BELOW;
}

std::vector<PreparedPage> render_pdf(const QString& path, const QString& rel, const std::optional<QString>& password,
                                     const std::function<void(PreparedPage&&)>& take_page)
{
    const QByteArray native = scanner::long_path(path).toUtf8();
    Pdf pdf(vd_pdf_open(native.constData()));
    if (!pdf)
        throw PdfError(QStringLiteral("open: out of memory"));
    if (!vd_pdf_ok(pdf.get()))
        throw PdfError(QStringLiteral("open: %1").arg(QString::fromUtf8(vd_pdf_error(pdf.get()))));
    if (vd_pdf_needs_password(pdf.get())) {
        const QByteArray pw = password.value_or(QString()).toUtf8();
        // A missing or empty password is refused without asking MuPDF.
        if (pw.isEmpty() || !vd_pdf_authenticate(pdf.get(), pw.constData()))
            throw PdfPasswordError();
    }
    const int count = vd_pdf_page_count(pdf.get());
    if (count < 0)
        throw PdfError(QStringLiteral("pages: %1").arg(QString::fromUtf8(vd_pdf_error(pdf.get()))));

    std::vector<PreparedPage> pages;
    for (int index = 0; index < count; ++index) {
        float width = 0, height = 0;
        if (!vd_pdf_load_page(pdf.get(), index, &width, &height))
            throw PdfError(QStringLiteral("page: %1").arg(QString::fromUtf8(vd_pdf_error(pdf.get()))));
        double long_pt = std::max(width, height);
        // An empty page rectangle would otherwise divide by zero in the scales below.
        if (long_pt <= 0)
            long_pt = 1;
        // Pixels per point that bring the longer side to MAX_SIDE.
        const double base_scale = MAX_SIDE / long_pt;

        const char* utf8 = nullptr;
        std::size_t length = 0;
        const float* sizes = nullptr;
        std::size_t span_count = 0;
        if (!vd_pdf_page_text(pdf.get(), &utf8, &length, &sizes, &span_count))
            throw PdfError(QStringLiteral("text: %1").arg(QString::fromUtf8(vd_pdf_error(pdf.get()))));
        // Copied at once, as the shim's text and sizes last only until the next page is loaded.
        const QString hint_raw = QString::fromUtf8(utf8, qsizetype(length));
        const bool broken = is_text_layer_broken(hint_raw);
        std::optional<QString> hint;
        if (const QString t = util::strip(hint_raw); !t.isEmpty() && !broken)
            hint = t;

        std::optional<double> font_px;
        if (hint) {
            std::vector<double> px(sizes, sizes + span_count);
            // Font sizes go from points to pixels of the base render, the unit of the line limits
            // below.
            for (double& v : px)
                v *= base_scale;
            font_px = median(std::move(px));
        }

        int n;
        QImage base;
        if (font_px) {
            n = *font_px < TINY_LINE_PX ? 4 : *font_px < SMALL_LINE_PX ? 2 : 1;
        } else {
            base = render(pdf.get(), base_scale);
            n = fragments_needed(&base);
        }
        double render_scale = base_scale;
        // Half pages can be drawn larger. For 595 by 842 points the divisor is max(595, 463) =
        // 595, about 1.4 times the base scale; with four pieces it is 463, about 1.8 times.
        if (n == 2)
            render_scale = MAX_SIDE / std::max<double>(std::min(width, height), long_pt * 0.55);
        else if (n == 4)
            render_scale = MAX_SIDE / (long_pt * 0.55);
        // The base render is the final one when the scale stays.
        const QImage drawn = (!base.isNull() && render_scale == base_scale) ? base : render(pdf.get(), render_scale);
        // When the page was drawn anew, this frees the first raster before the encoding starts.
        base = QImage();

        PreparedPage page;
        page.file = rel;
        page.page = index + 1;
        // The text stays unset, and together with this source that makes needs_ocr list the page.
        page.source = QStringLiteral("ocr");
        page.kind = QStringLiteral("pdf_page");
        page.text_layer_hint = hint;
        page.text_layer_broken = broken;
        page.image = encode(drawn, QStringLiteral("png"));
        if (n > 1)
            for (const QImage& piece : split_fragments(drawn, n))
                page.fragments.push_back(encode(piece, QStringLiteral("png")));
        if (take_page)
            take_page(std::move(page));
        else
            pages.push_back(std::move(page));
    }
    return pages;
}

} // namespace verdolina::pages
