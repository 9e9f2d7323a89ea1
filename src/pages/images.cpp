/*
 * Turns the bytes of a picture file into upright frames, and a frame into a size-limited page with
 * optional fragments. open_frames_data hands HEIF data to libheif and other data to QImageReader.
 * prepare_image flattens a frame, reduces it once with fit, judges the line height on that
 * reduction, then encodes the page from the reduction but the fragments from the full-size
 * picture. Flattening has to precede resampling, which handles only one or three bytes per pixel.
 * heif_library() may return null, so has_heif or a direct test comes before any libheif call.
 */
#include "pages/images.h"

#include "pages/heif_library.h"

#include "scanner/fs.h"
#include "util/c_ptr.h"
#include "util/text.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QTransform>
#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace verdolina::pages {

namespace {

// Only reached once the library is loaded.
void free_context(heif_context* c)
{
    heif_library()->context_free(c);
}
void release_handle(const heif_image_handle* h)
{
    heif_library()->image_handle_release(h);
}
void release_image(const heif_image* i)
{
    heif_library()->image_release(i);
}

using HeifContext = util::CPtr<heif_context, free_context>;
using HeifHandle = util::CPtr<heif_image_handle, release_handle>;
using HeifImage = util::CPtr<heif_image, release_image>;

// The image library's own guard is in megabytes of one decoded picture;
// ours counts pixels, so the library's is set wide enough for twice our
// limit at the widest pixel format it decodes to.
void set_up_once()
{
    // The initialiser of a function-local static runs once even when several threads arrive
    // together. The limit works out as 600,000,000 pixels times 8 bytes, or 4577 whole megabytes,
    // plus one for the part cut off.
    static const bool done = [] {
        QImageReader::setAllocationLimit(static_cast<int>(2 * PIXEL_LIMIT * 8 / (1024 * 1024)) + 1);
        return true;
    }();
    (void)done;
}

// Takes 64-bit sides so that the product cannot overflow as an int would. Sides of zero or less
// pass, because a reader that cannot tell the size before decoding reports -1 x -1.
void refuse_oversize(qint64 width, qint64 height)
{
    if (width > 0 && height > 0 && width * height > 2 * PIXEL_LIMIT)
        throw ImageError(QStringLiteral("picture of %1 x %2 pixels is over the limit").arg(width).arg(height));
}

int round_even(double v) { return static_cast<int>(util::round_half_even(v)); }

// --- EXIF orientation for the formats whose reader does not apply it ---

std::uint32_t read_u(const unsigned char* p, int bytes, bool big)
{
    // Byte i of the number, counted from the most significant, is p[i] in big-endian data and
    // p[bytes - 1 - i] in little-endian data. The bytes 12 01 (hex) read as little-endian give
    // 0x0112. The caller must have checked that all the bytes are there.
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= std::uint32_t(p[big ? i : bytes - 1 - i]) << (8 * (bytes - 1 - i));
    return v;
}

// The orientation tag of a TIFF-structured EXIF block, or 1.
int exif_orientation(QByteArrayView exif)
{
    if (exif.startsWith("Exif\0\0"))
        exif = exif.sliced(6);
    const auto* p = reinterpret_cast<const unsigned char*>(exif.data());
    const qsizetype n = exif.size();
    if (n < 8)
        return 1;
    bool big;
    if (p[0] == 'I' && p[1] == 'I')
        big = false;
    else if (p[0] == 'M' && p[1] == 'M')
        big = true;
    else
        return 1;
    // The header's last four bytes hold the offset of the first directory, counted from the start
    // of the TIFF header. The test after it leaves room for the two-byte entry count that is read
    // next.
    const std::uint32_t ifd = read_u(p + 4, 4, big);
    if (ifd > std::uint32_t(n) || n - ifd < 2)
        return 1;
    const std::uint32_t count = read_u(p + ifd, 2, big);
    for (std::uint32_t i = 0; i < count; ++i) {
        // Entries are 12 bytes each and follow the count: with the directory at 8, they start at
        // 10, 22, 34 and so on. The 64-bit sum cannot wrap, and a directory that claims more
        // entries than the block holds is read only as far as the data goes.
        const std::uint64_t at = std::uint64_t(ifd) + 2 + 12ull * i;
        if (at + 12 > std::uint64_t(n))
            break;
        if (read_u(p + at, 2, big) == 0x0112) {
            // The value field starts 8 bytes into the entry. A 16-bit value sits in its first two
            // bytes in either byte order, so two bytes are read and not four. Values outside 1..8
            // count as upright.
            const int v = static_cast<int>(read_u(p + at + 8, 2, big));
            return v >= 1 && v <= 8 ? v : 1;
        }
    }
    return 1;
}

// The EXIF block of a PNG (eXIf chunk) or WebP (EXIF chunk) file.
QByteArrayView exif_block(QByteArrayView d)
{
    const auto* p = reinterpret_cast<const unsigned char*>(d.data());
    if (d.startsWith("\x89PNG\r\n\x1a\n")) {
        qsizetype at = 8;
        // A PNG chunk is 4 bytes of length, 4 of type, the body and 4 of checksum, so 12 bytes is
        // the smallest possible. The length counts the body alone.
        while (d.size() - at >= 12) {
            const std::uint32_t len = read_u(p + at, 4, true);
            if (len > std::uint32_t(d.size() - at - 12))
                break;
            const QByteArrayView type = d.sliced(at + 4, 4);
            if (type == "eXIf")
                return d.sliced(at + 8, len);
            if (type == "IDAT" || type == "IEND")
                break;
            at += 12 + qsizetype(len);
        }
    } else if (d.size() >= 12 && d.startsWith("RIFF") && d.sliced(8, 4) == "WEBP") {
        qsizetype at = 12;
        while (d.size() - at >= 8) {
            const std::uint32_t len = read_u(p + at + 4, 4, false);
            if (len > std::uint32_t(d.size() - at - 8))
                break;
            if (d.sliced(at, 4) == "EXIF")
                return d.sliced(at + 8, len);
            // RIFF chunks are padded to an even length that the length field does not count: a
            // body of 5 bytes moves on by 8 + 5 + 1 = 14. If the pad byte is absent at the end,
            // the remaining size goes negative and the loop stops.
            at += 8 + qsizetype(len) + (len & 1);
        }
    }
    return {};
}

// Undoes the stored orientation, with angles clockwise. Values 5 and 7 need the mirroring before
// the turn: mirroring left to right and then turning by 270 moves pixel (x, y) to (y, x), a plain
// transpose. Values 5 to 8 swap width and height.
QImage oriented(const QImage& img, int orientation)
{
    auto rotated = [](const QImage& i, int deg) { return i.transformed(QTransform().rotate(deg)); };
    switch (orientation) {
    case 2: return img.mirrored(true, false);
    case 3: return img.mirrored(true, true);
    case 4: return img.mirrored(false, true);
    case 5: return rotated(img.mirrored(true, false), 270);
    case 6: return rotated(img, 90);
    case 7: return rotated(img.mirrored(true, false), 90);
    case 8: return rotated(img, 270);
    default: return img;
    }
}

// --- HEIF through libheif ---

std::vector<QImage> heif_frames(const QByteArray& data)
{
    auto check = [](heif_error e) {
        if (e.code != heif_error_Ok)
            throw ImageError(QStringLiteral("HEIF: %1").arg(QString::fromUtf8(e.message ? e.message : "error")));
    };
    // Used without a null test, so callers must have had a true answer from has_heif first.
    const HeifLibrary* heif = heif_library();
    HeifContext ctx(heif->context_alloc());
    if (!ctx)
        throw ImageError(QStringLiteral("HEIF: no context"));
    // The context reads straight from data's buffer, so data has to stay alive and unchanged until
    // ctx is gone. Here it belongs to the caller and outlasts the call.
    check(heif->context_read_from_memory_without_copy(ctx.get(), data.constData(), std::size_t(data.size()), nullptr));
    heif_image_handle* raw_handle = nullptr;
    check(heif->context_get_primary_image_handle(ctx.get(), &raw_handle));
    HeifHandle handle(raw_handle);
    // Checked on the handle, before decode_image allocates memory for the pixels.
    refuse_oversize(heif->image_handle_get_width(handle.get()), heif->image_handle_get_height(handle.get()));
    const bool alpha = heif->image_handle_has_alpha_channel(handle.get());
    heif_image* raw_image = nullptr;
    check(heif->decode_image(handle.get(), &raw_image, heif_colorspace_RGB,
                            alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, nullptr));
    HeifImage image(raw_image);
    int stride = 0;
    const std::uint8_t* plane = heif->image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    const int w = heif->image_get_width(image.get(), heif_channel_interleaved);
    const int h = heif->image_get_height(image.get(), heif_channel_interleaved);
    if (!plane || w <= 0 || h <= 0)
        throw ImageError(QStringLiteral("HEIF: no picture"));
    QImage out(w, h, alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    if (out.isNull())
        throw ImageError(QStringLiteral("HEIF: out of memory"));
    // Rows are copied one at a time because the two sides pad them differently. QImage aligns rows
    // to 4 bytes, so an RGB row of 5 pixels is 15 bytes of picture in a 16-byte line, while
    // libheif reports its own spacing in stride.
    const std::size_t row = std::size_t(w) * (alpha ? 4 : 3);
    for (int y = 0; y < h; ++y)
        std::memcpy(out.scanLine(y), plane + std::size_t(y) * std::size_t(stride), row);
    return {out};
}

// True sends the bytes to libheif, false to QImageReader. A file with an "ftyp" box that the
// loaded library does not report as supported gives false, so QImageReader still gets a try at it.
bool is_heif(const QByteArray& data)
{
    const int probe = static_cast<int>(std::min<qsizetype>(data.size(), 64));
    // Every HEIF file opens with its "ftyp" box: other pictures are told
    // apart without loading the library. Without the library a HEIF file
    // is still one, which no other reader opens.
    if (probe < 12 || data.mid(4, 4) != "ftyp")
        return false;
    const HeifLibrary* heif = heif_library();
    if (!heif)
        return true;
    return heif->check_filetype(reinterpret_cast<const std::uint8_t*>(data.constData()), probe)
        == heif_filetype_yes_supported;
}

// --- Lanczos-3 ---

double lanczos3(double x)
{
    // The kernel is sinc(x) * sinc(x / 3), even in x and zero from 3 outwards. Near zero the
    // formula would divide zero by zero, so its limit of 1 is returned. It goes negative between 1
    // and 2: at 1.5 it is about -0.135.
    x = std::fabs(x);
    if (x < 1e-12)
        return 1.0;
    if (x >= 3.0)
        return 0.0;
    const double px = M_PI * x;
    return 3.0 * std::sin(px) * std::sin(px / 3.0) / (px * px);
}

// The filter for one axis. Output i is the sum of weights[i * stride + k] * source[first[i] + k]
// for k below count[i], and first[i] + count[i] never passes the source length.
struct Taps {
    std::vector<int> first; // first source index of each output
    std::vector<int> count;
    std::vector<float> weights; // count[i] per output, packed at i * stride
    int stride = 0;
};

Taps taps_for(int in, int out)
{
    const double scale = double(in) / double(out);
    // When reducing, the kernel is stretched by the scale so that every source pixel contributes;
    // when enlarging, it keeps its own width. Going from 100 to 50 gives scale 2, support 6 and
    // stride 13.
    const double filter_scale = std::max(scale, 1.0);
    const double support = 3.0 * filter_scale;
    Taps t;
    t.stride = static_cast<int>(std::ceil(support)) * 2 + 1;
    t.first.resize(std::size_t(out));
    t.count.resize(std::size_t(out));
    t.weights.assign(std::size_t(out) * std::size_t(t.stride), 0.0f);
    for (int i = 0; i < out; ++i) {
        // Pixel centres lie at half positions. In the 100 to 50 case, output 10 has its centre at
        // 21 and takes sources 15 to 26, whose kernel arguments run from -2.75 to 2.75.
        const double center = (i + 0.5) * scale;
        int lo = std::max(0, static_cast<int>(center - support + 0.5));
        int hi = std::min(in, static_cast<int>(center + support + 0.5));
        // Keeps the weights written below inside this output's own stretch of the table.
        hi = std::min(hi, lo + t.stride);
        double total = 0.0;
        float* w = &t.weights[std::size_t(i) * std::size_t(t.stride)];
        for (int j = lo; j < hi; ++j) {
            const double v = lanczos3((j - center + 0.5) / filter_scale);
            w[j - lo] = static_cast<float>(v);
            total += v;
        }
        // Dividing by the total makes the weights add up to 1, so an even area keeps its value.
        // This matters most at the borders, where part of the kernel falls outside the picture and
        // is cut off.
        if (total != 0.0)
            for (int j = 0; j < hi - lo; ++j)
                w[j] = static_cast<float>(w[j] / total);
        t.first[std::size_t(i)] = lo;
        t.count[std::size_t(i)] = hi - lo;
    }
    return t;
}

inline std::uint8_t clamp8(float v)
{
    // Round half away from zero, within 0..255.
    const float r = v < 0.0f ? 0.0f : (v > 255.0f ? 255.0f : v);
    // The clamp comes first because the kernel's negative parts can push a sum below 0 or above
    // 255, and converting a float outside the target's range is undefined. At the top, 255 + 0.5
    // still truncates to 255.
    return static_cast<std::uint8_t>(r + 0.5f);
}

} // namespace

// The answer is worked out on the first call and kept for the process, so a failed load is not
// tried again from here.
bool has_heif()
{
    // Usable when libheif loads and knows HEVC.
    static const bool ok = [] {
        const HeifLibrary* heif = heif_library();
        return heif && heif->have_decoder_for_format(heif_compression_HEVC) != 0;
    }();
    return ok;
}

// Every frame goes through the same steps: size check, decode, pixel total, turn, then on to the
// next. The out list is replaced, not appended to, and only on success; a HEIF picture returns
// earlier and leaves it untouched.
std::vector<QImage> open_frames_data(const QByteArray& data, std::vector<int>* unreadable)
{
    set_up_once();
    if (is_heif(data)) {
        if (!has_heif())
            throw ImageError(QStringLiteral("HEIF decoder unavailable"));
        return heif_frames(data);
    }
    QByteArray copy = data; // QBuffer wants a non-const array; shares the bytes
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    // Each reader starts from the first byte of the shared buffer. The buffer is declared before
    // the reader, and so outlives it.
    auto open_reader = [&] {
        buffer.seek(0);
        auto r = std::make_unique<QImageReader>(&buffer);
        r->setDecideFormatFromContent(true);
        return r;
    };
    std::unique_ptr<QImageReader> reader = open_reader();
    // Either the format's handler applies the orientation or this code does, never both, or the
    // picture would be turned twice. exif_block finds a block only in PNG and WebP, so other
    // formats get orientation 1 and stay as read.
    const bool reader_turns = reader->supportsOption(QImageIOHandler::ImageTransformation);
    reader->setAutoTransform(true);
    const int orientation = reader_turns ? 1 : exif_orientation(exif_block(data));

    std::vector<QImage> frames;
    std::vector<int> failed;
    qint64 pixels = 0;
    for (int number = 1;; ++number) {
        if (number > MAX_FRAMES)
            throw ImageError(QStringLiteral("too many pages"));
        const QSize size = reader->size();
        refuse_oversize(size.width(), size.height());
        QImage frame = reader->read();
        if (frame.isNull()) {
            // An animation ends so; a page reached by a jump is a page that
            // did not decode. The reader is spent by the failure: a new one
            // jumps to the page after it.
            if (number == 1 || reader->supportsAnimation())
                break;
            failed.push_back(number);
            reader = open_reader();
            reader->setAutoTransform(true);
            // number counts from 1 and jumpToImage from 0, so index number is the page after the
            // failed one. If page 3 of 5 fails, index 3 is page 4; if page 5 fails, the count is
            // not above 5 and the loop ends.
            if (reader->imageCount() <= number || !reader->jumpToImage(number))
                break;
            continue;
        }
        // The total covers the whole file: 25 pages of 24 million pixels reach 600 million and
        // pass, and the 26th throws.
        pixels += qint64(frame.width()) * frame.height();
        // Many frames add up like one big picture.
        if (pixels > 2 * PIXEL_LIMIT)
            throw ImageError(QStringLiteral("frames over the pixel limit"));
        frames.push_back(oriented(frame, orientation));
        // TIFF pages are reached by jumping, animations by reading on. The
        // TIFF reader must count its pages before it can jump (it rereads the
        // file's page chain from the current position otherwise).
        (void)reader->imageCount();
        // A failed jump ends a file of still pages. An animation reads on regardless, and ends at
        // the read that gives no frame.
        if (!reader->jumpToNextImage() && !reader->supportsAnimation())
            break;
    }
    if (frames.empty())
        throw ImageError(QStringLiteral("picture not read: %1").arg(reader->errorString()));
    if (unreadable)
        *unreadable = std::move(failed);
    return frames;
}

// Outside HEIF the size is as stored, before any EXIF turn, so for orientations 5 to 8 its sides
// are swapped against the frame open_frames_data returns. Failures give none instead of throwing.
std::optional<QSize> picture_size(const QByteArray& data)
{
    if (is_heif(data)) {
        const HeifLibrary* heif = heif_library();
        // is_heif answers true for an "ftyp" file even when the library did not load, so null has
        // to be handled here.
        if (!heif)
            return std::nullopt;
        HeifContext ctx(heif->context_alloc());
        if (!ctx || heif->context_read_from_memory_without_copy(ctx.get(), data.constData(), std::size_t(data.size()), nullptr).code != heif_error_Ok)
            return std::nullopt;
        heif_image_handle* raw = nullptr;
        if (heif->context_get_primary_image_handle(ctx.get(), &raw).code != heif_error_Ok)
            return std::nullopt;
        HeifHandle handle(raw);
        return QSize(heif->image_handle_get_width(handle.get()), heif->image_handle_get_height(handle.get()));
    }
    QByteArray copy = data;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    if (!size.isValid())
        return std::nullopt;
    return size;
}

std::vector<QImage> open_frames(const std::filesystem::path& path, std::vector<int>* unreadable)
{
    // The whole file is read into memory first, and only its bytes, not the path, decide which
    // reader opens it.
    return open_frames_data(scanner::read_bytes(scanner::long_path(path)), unreadable);
}

QImage _flatten(const QImage& img)
{
    // Pictures already in one of the two target formats come back unchanged, sharing their pixels.
    if (img.format() == QImage::Format_Grayscale8 || img.format() == QImage::Format_RGB888)
        return img;
    if (img.hasAlphaChannel()) {
        // RGBA8888 is not premultiplied, which the blend below relies on: each channel is weighted
        // by alpha against white 255. The 127 rounds to nearest: value 100 at alpha 128 gives
        // (12800 + 32385 + 127) / 255 = 177. Alpha 0 gives 255 and alpha 255 keeps the value.
        const QImage src = img.convertToFormat(QImage::Format_RGBA8888);
        QImage out(src.size(), QImage::Format_RGB888);
        if (out.isNull())
            throw ImageError(QStringLiteral("out of memory"));
        for (int y = 0; y < src.height(); ++y) {
            const uchar* s = src.constScanLine(y);
            uchar* d = out.scanLine(y);
            for (int x = 0; x < src.width(); ++x, s += 4, d += 3) {
                const int a = s[3];
                for (int c = 0; c < 3; ++c)
                    d[c] = static_cast<uchar>((s[c] * a + 255 * (255 - a) + 127) / 255);
            }
        }
        return out;
    }
    if (img.format() == QImage::Format_Mono || img.format() == QImage::Format_MonoLSB)
        return img.convertToFormat(QImage::Format_Grayscale8);
    const QImage out = img.convertToFormat(QImage::Format_RGB888);
    // A null result is an error only if there was a picture to convert; a null input passes
    // through as null.
    if (out.isNull() && !img.isNull())
        throw ImageError(QStringLiteral("out of memory"));
    return out;
}

namespace {

// Rows first: that pass runs over whole contiguous rows and vectorises, and
// it leaves fewer rows for the pass across each row. Channels are fixed at
// compile time so the inner loops unroll.
template <int C>
void resample(const QImage& img, QImage& out)
{
    const int in_w = img.width();
    const int in_h = img.height();
    const int width = out.width();
    const int height = out.height();

    // Reducing 4000 x 3000 to 1568 x 1176 leaves 1176 rows of the full 4000 pixels in mid, which
    // the second pass narrows. mid is packed without row padding, unlike the scan lines of a
    // QImage.
    const Taps vy = taps_for(in_h, height);
    const std::size_t in_row = std::size_t(in_w) * C;
    std::vector<std::uint8_t> mid(std::size_t(height) * in_row);
    std::vector<float> acc(in_row);
    for (int y = 0; y < height; ++y) {
        std::fill(acc.begin(), acc.end(), 0.0f);
        const float* w = &vy.weights[std::size_t(y) * std::size_t(vy.stride)];
        for (int k = 0; k < vy.count[std::size_t(y)]; ++k) {
            const uchar* s = img.constScanLine(vy.first[std::size_t(y)] + k);
            const float wk = w[k];
            float* a = acc.data();
            for (std::size_t i = 0; i < in_row; ++i)
                a[i] += wk * float(s[i]);
        }
        std::uint8_t* d = &mid[std::size_t(y) * in_row];
        for (std::size_t i = 0; i < in_row; ++i)
            d[i] = clamp8(acc[i]);
    }

    const Taps hx = taps_for(in_w, width);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* s = &mid[std::size_t(y) * in_row];
        uchar* d = out.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const float* w = &hx.weights[std::size_t(x) * std::size_t(hx.stride)];
            // The table counts in pixels and the buffer in bytes, hence the factor C.
            const std::uint8_t* base = s + std::size_t(hx.first[std::size_t(x)]) * C;
            float sum[C] = {};
            const int count = hx.count[std::size_t(x)];
            for (int k = 0; k < count; ++k)
                for (int c = 0; c < C; ++c)
                    sum[c] += w[k] * float(base[k * C + c]);
            for (int c = 0; c < C; ++c)
                d[x * C + c] = clamp8(sum[c]);
        }
    }
}

} // namespace

// Sides below 1 are raised to 1. After _flatten the format is grey or RGB, which makes the two-way
// choice of channel count below complete.
QImage lanczos_resize(const QImage& img_in, int width, int height)
{
    const QImage img = _flatten(img_in);
    QImage out(std::max(1, width), std::max(1, height), img.format());
    if (out.isNull())
        throw ImageError(QStringLiteral("out of memory"));
    if (img.format() == QImage::Format_Grayscale8)
        resample<1>(img, out);
    else
        resample<3>(img, out);
    return out;
}

QImage fit(const QImage& img_in, int max_side)
{
    const QImage img = _flatten(img_in);
    const int w = img.width();
    const int h = img.height();
    const int long_side = std::max(w, h);
    if (long_side <= max_side)
        return img;
    // One factor for both sides keeps the proportions: 4000 x 3000 gives 0.392 and 1568 x 1176. A
    // very thin picture, such as 10000 x 2, would round its short side to 0 and is held at 1.
    const double k = double(max_side) / double(long_side);
    return lanczos_resize(img, std::max(1, round_even(w * k)), std::max(1, round_even(h * k)));
}

namespace {

QByteArray write_image(const QImage& img, const char* format, int quality, bool optimise)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    writer.setOptimizedWrite(optimise);
    if (!writer.write(img))
        throw ImageError(QStringLiteral("%1 not written: %2").arg(QLatin1String(format), writer.errorString()));
    return bytes;
}

using Compressor = util::CPtr<libdeflate_compressor, libdeflate_free_compressor>;
using Decompressor = util::CPtr<libdeflate_decompressor, libdeflate_free_decompressor>;

void put_u32(QByteArray& out, std::uint32_t v)
{
    const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    out.append(b, 4);
}

// The length field counts the body only, while the checksum covers type and body. That is why the
// start is noted after the length has been written.
void put_chunk(QByteArray& out, const char* type, const char* body, std::size_t size)
{
    put_u32(out, std::uint32_t(size));
    const qsizetype at = out.size();
    out.append(type, 4);
    out.append(body, qsizetype(size));
    put_u32(out, std::uint32_t(libdeflate_crc32(0, out.constData() + at, std::size_t(out.size() - at))));
}

// zlib's strongest setting, as the PNG writer applies it to filtered rows.
QByteArray zlib_best(const std::vector<std::uint8_t>& rows)
{
    z_stream z {};
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15, 8, Z_FILTERED) != Z_OK)
        return {};
    // deflateBound gives room for the whole result, so a single deflate call with Z_FINISH can
    // complete. If it does not, the result is empty and the caller keeps the libdeflate version.
    QByteArray out(qsizetype(deflateBound(&z, uLong(rows.size()))), Qt::Uninitialized);
    z.next_in = const_cast<Bytef*>(rows.data());
    z.avail_in = uInt(rows.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    const bool done = deflate(&z, Z_FINISH) == Z_STREAM_END;
    out.resize(done ? qsizetype(z.total_out) : 0);
    deflateEnd(&z);
    return out;
}

// The PNG writer chooses each row's filter and writes the rows uncompressed;
// libdeflate then compresses them, several times faster than zlib's strongest
// setting and mostly smaller. Pages that shrink more than a hundredfold (blank
// and nearly blank ones) pack tighter in zlib, so there the smaller wins. The
// other chunks stay as the writer made them. Empty when the writer's output
// is not as expected; the caller then keeps the writer's own compression.
QByteArray png_recompressed(const QImage& img)
{
    // Quality 100 is the PNG writer's "no compression".
    const QByteArray stored = write_image(img, "png", 100, true);
    const auto* p = reinterpret_cast<const unsigned char*>(stored.constData());
    constexpr qsizetype kSignature = 8;
    if (stored.size() < kSignature || !stored.startsWith("\x89PNG\r\n\x1a\n"))
        return {};
    QByteArray idat;
    idat.reserve(stored.size());
    qsizetype first_idat = -1, after_idat = -1;
    // Walks the chunks, joins the bodies of the IDAT chunks into one zlib stream and notes where
    // their run begins and ends. A chunk has to follow the run, since the tail is copied from
    // there.
    for (qsizetype at = kSignature; at < stored.size();) {
        if (stored.size() - at < 12)
            return {};
        const std::uint32_t len = read_u(p + at, 4, true);
        if (len > std::uint32_t(stored.size() - at - 12))
            return {};
        const bool is_idat = QByteArrayView(stored).sliced(at + 4, 4) == "IDAT";
        if (is_idat) {
            if (after_idat >= 0)
                return {}; // image data must be one run of chunks
            if (first_idat < 0)
                first_idat = at;
            idat.append(stored.constData() + at + 8, len);
        } else if (first_idat >= 0 && after_idat < 0) {
            after_idat = at;
        }
        at += 12 + qsizetype(len);
    }
    if (first_idat < 0 || after_idat < 0)
        return {};

    // Stored blocks are larger than what they hold, so the rows fit in the
    // size of the data chunks.
    std::vector<std::uint8_t> rows(std::size_t(idat.size()));
    std::size_t row_bytes = 0;
    const Decompressor inflater(libdeflate_alloc_decompressor());
    if (!inflater
        || libdeflate_zlib_decompress(inflater.get(), idat.constData(), std::size_t(idat.size()), rows.data(),
                                      rows.size(), &row_bytes)
            != LIBDEFLATE_SUCCESS)
        return {};
    rows.resize(row_bytes);
    // Frees the stored copy before the output buffer of similar size is allocated.
    idat = QByteArray();

    const Compressor deflater(libdeflate_alloc_compressor(6));
    if (!deflater)
        return {};
    QByteArray packed(qsizetype(libdeflate_zlib_compress_bound(deflater.get(), rows.size())), Qt::Uninitialized);
    const std::size_t n = libdeflate_zlib_compress(deflater.get(), rows.data(), rows.size(), packed.data(),
                                                   std::size_t(packed.size()));
    if (n == 0)
        return {};
    packed.resize(qsizetype(n));
    // A grey page of 1176 x 1568 has 1568 rows of 1177 bytes with the filter byte, 1,845,536 in
    // all, so zlib is tried too when libdeflate gets below 18,455 bytes.
    if (n < rows.size() / 100)
        if (QByteArray z = zlib_best(rows); !z.isEmpty() && z.size() < packed.size())
            packed = std::move(z);

    QByteArray out;
    // Everything before and after the run of data chunks is copied as it is; the 12 bytes are the
    // new chunk's length, type and checksum.
    out.reserve(first_idat + packed.size() + 12 + (stored.size() - after_idat));
    out.append(stored.constData(), first_idat);
    put_chunk(out, "IDAT", packed.constData(), std::size_t(packed.size()));
    out.append(stored.constData() + after_idat, stored.size() - after_idat);
    return out;
}

} // namespace

// The size reported in the PageImage is that of the encoded picture, which may be smaller than the
// input after fit or halving.
PageImage encode(const QImage& img_in, const QString& prefer)
{
    QImage img = fit(img_in);
    if (prefer == QLatin1String("png")) {
        QByteArray png = png_recompressed(img);
        if (png.isEmpty())
            png = write_image(img, "png", 0, true); // quality 0: the writer's strongest compression
        if (png.size() <= MAX_BYTES)
            return PageImage(std::move(png), QStringLiteral("image/png"), img.width(), img.height());
    }
    // After fit the picture is grey or RGB already, and grey stays one channel.
    for (;;) {
        for (int q : {90, 80, 70, 60, 50, 40}) {
            QByteArray jpeg = write_image(img, "jpeg", q, true);
            if (jpeg.size() <= MAX_BYTES)
                return PageImage(std::move(jpeg), QStringLiteral("image/jpeg"), img.width(), img.height());
        }
        img = lanczos_resize(img, std::max(1, img.width() / 2), std::max(1, img.height() / 2));
    }
}

std::vector<QImage> split_fragments(const QImage& img, int n, double overlap)
{
    if (n < 2 || n > 4)
        throw ValueError(QStringLiteral("число фрагментов — от 2 до 4"));
    const int w = img.width();
    const int h = img.height();
    std::vector<QRect> boxes;
    // Takes right and bottom as exclusive edges. A QRect built from two points includes both
    // corners, hence the - 1.
    auto box = [&](int l, int t, int r, int b) { boxes.push_back(QRect(QPoint(l, t), QPoint(r - 1, b - 1))); };
    if (n == 4) {
        const double cw = w / 2.0, ch = h / 2.0;
        // Each cell grows by half the overlap on every side and is cut at the picture's border. At
        // 1000 x 800 and 0.1 the columns are 0 to 550 and 450 to 1000, the rows 0 to 440 and 360
        // to 800.
        const double ow = (w * overlap) / 2.0, oh = (h * overlap) / 2.0;
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c)
                box(std::max(0, round_even(c * cw - ow)), std::max(0, round_even(r * ch - oh)),
                    std::min(w, round_even((c + 1) * cw + ow)), std::min(h, round_even((r + 1) * ch + oh)));
    } else {
        const bool vertical = h >= w;
        const int length = vertical ? h : w;
        const double step = double(length) / n;
        // Neighbouring strips share length * overlap pixels. A length of 3000 in 3 strips at 0.1
        // gives 0 to 1150, 850 to 2150 and 1850 to 3000. A square picture is cut into strips from
        // top to bottom.
        const double ov = (length * overlap) / 2.0;
        for (int i = 0; i < n; ++i) {
            const int a = std::max(0, round_even(i * step - ov));
            const int b = std::min(length, round_even((i + 1) * step + ov));
            if (vertical)
                box(0, a, w, b);
            else
                box(a, 0, b, h);
        }
    }
    std::vector<QImage> out;
    out.reserve(boxes.size());
    for (const QRect& r : boxes)
        out.push_back(img.copy(r));
    return out;
}

namespace {

// Expects a picture already reduced by fit, because the line-height limits are in pixels at that
// scale. It measures the heights of unbroken groups of rows that contain ink and returns their
// median.
std::optional<double> line_height_of_fitted(const QImage& fitted)
{
    const QImage small = fitted.convertToFormat(QImage::Format_Grayscale8);
    const int w = small.width();
    const int h = small.height();
    if (w <= 0 || h <= 0)
        return std::nullopt;
    double sum = 0.0;
    for (int y = 0; y < h; ++y) {
        const uchar* s = small.constScanLine(y);
        for (int x = 0; x < w; ++x)
            sum += s[x];
    }
    const double mean = sum / (double(w) * double(h));
    // Pixels darker than the threshold count as ink. A mean of 240 gives 160, the cap; a mean of
    // 100 gives 70; a mean of 60 or less uses a fixed 128.
    const int thr = mean <= 60.0 ? 128 : std::min(160, static_cast<int>(std::trunc(mean)) - 30);

    std::vector<int> runs;
    int run = 0;
    for (int y = 0; y < h; ++y) {
        const uchar* s = small.constScanLine(y);
        int ink = 0;
        for (int x = 0; x < w; ++x)
            ink += s[x] < thr;
        // A row counts from just over 0.5% ink: at a width of 1176 that takes 6 pixels, so a few
        // specks do not join two lines.
        if (double(ink) / double(w) > 0.005) {
            ++run;
        } else if (run > 0) {
            runs.push_back(run);
            run = 0;
        }
    }
    // A group that reaches the bottom edge has no blank row after it to close it.
    if (run > 0)
        runs.push_back(run);
    std::vector<int> kept;
    for (int r : runs)
        if (r >= 2 && r <= h * 0.2)
            kept.push_back(r);
    if (kept.size() < 3)
        return std::nullopt;
    std::sort(kept.begin(), kept.end());
    // For an even count this is the upper of the two middle values: 9, 11, 12, 40 gives 12.
    return double(kept[kept.size() / 2]);
}

} // namespace

std::optional<double> estimate_line_height(const QImage& img) { return line_height_of_fitted(fit(img)); }

// A given line height takes precedence over the picture. Heights below 8 give 4 and those from 8
// to below 14 give 2; an unknown height gives 1, meaning no cutting. Three fragments come about
// only through prepare_image's split argument.
int fragments_needed(const QImage* img, std::optional<double> line_px)
{
    if (!line_px && img)
        line_px = estimate_line_height(*img);
    if (!line_px)
        return 1;
    if (*line_px < TINY_LINE_PX)
        return 4;
    if (*line_px < SMALL_LINE_PX)
        return 2;
    return 1;
}

std::pair<PageImage, std::vector<PageImage>> prepare_image(const QImage& img_in, const QString& prefer,
                                                           std::optional<int> split)
{
    const QImage img = _flatten(img_in);
    // The page picture and the line estimate share one reduction.
    const QImage small = fit(img);
    int n = 1;
    // A given split overrides the estimate: 1 or less yields no fragments, and more than 4 makes
    // split_fragments throw. Without it, only a long side of 1882 pixels or more is examined,
    // since below that the fragments would gain little detail over the page.
    if (split) {
        n = *split;
    } else if (std::max(img.width(), img.height()) > MAX_SIDE * 1.2) {
        const auto line_px = line_height_of_fitted(small);
        n = fragments_needed(nullptr, line_px);
    }
    PageImage page = encode(small, prefer);
    std::vector<PageImage> fragments;
    if (n > 1)
        for (const QImage& piece : split_fragments(img, n))
            fragments.push_back(encode(piece, prefer));
    return {std::move(page), std::move(fragments)};
}

} // namespace verdolina::pages
