/*
 * Checks how pictures are opened, flattened, reduced, encoded and cut into fragments for
 * recognition. Inputs are drawn or assembled in memory with known sizes, colours and line heights,
 * so the expected results can be worked out by hand. The helpers at the top produce plain images,
 * encoded bytes and single PNG chunks; the later tests combine them into files with orientation
 * marks or extreme headers. The PNG comparison also inflates the image data, so that it checks the
 * stored rows as well as the decoded pixels.
 */
#include "pages/heif_library.h"
#include "pages/images.h"

#include "pages/tiff_fixture.h"
#include "support/temp_dir.h"

#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>

using namespace verdolina::pages;

namespace {

QImage rgb(int w, int h, QColor c = Qt::white)
{
    QImage img(w, h, QImage::Format_RGB888);
    img.fill(c);
    return img;
}

// The default quality of -1 leaves the choice to the format's writer. A failed write is reported
// as a test failure, but the bytes are still returned.
QByteArray encoded(const QImage& img, const char* format, int quality = -1)
{
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    QImageWriter w(&b, format);
    w.setQuality(quality);
    EXPECT_TRUE(w.write(img)) << w.errorString().toStdString();
    return out;
}

// A PNG chunk with its CRC, so the reader takes it as sound.
QByteArray png_chunk(const char* type, const QByteArray& body)
{
    // The checksum covers the type and the body but not the length, so these two are joined first.
    QByteArray typed = QByteArray(type) + body;
    std::uint32_t crc = 0xFFFFFFFFu;
    for (char ch : typed) {
        crc ^= std::uint8_t(ch);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    crc ^= 0xFFFFFFFFu;
    auto be32 = [](std::uint32_t v) {
        QByteArray b;
        for (int shift = 24; shift >= 0; shift -= 8)
            b += char((v >> shift) & 0xFF);
        return b;
    };
    // The length field counts the body alone, without the type or the checksum.
    return be32(std::uint32_t(body.size())) + typed + be32(crc);
}

// A white page with black bars `line` rows high and `gap` rows apart.
QImage lined(int w, int h, int line, int gap)
{
    QImage img = rgb(w, h);
    QPainter p(&img);
    // The first bar starts at `gap`, and a bar that would reach the bottom edge is left out. For a
    // height of 300, bars of 10 and gaps of 100, bars start at 100 and 210, and 320 is past the
    // end.
    for (int y = gap; y + line < h; y += line + gap)
        p.fillRect(w / 10, y, w * 8 / 10, line, Qt::black);
    return img;
}

struct FitCase {
    int w, h, want_w, want_h;
};

TEST(Images, FitReducesWithHalfToEvenAndNeverEnlarges)
{
    // The longer side becomes 1568 and the other follows in proportion. From 3136 the scale is one
    // half: 2001 gives 1000.5, which rounds to the even 1000, while 2003 gives 1001.5 and rounds
    // to 1002. A height of 3 at 10000 wide would round to 0 and is held at 1.
    for (const FitCase c : {FitCase{3000, 2000, 1568, 1045}, FitCase{3136, 2001, 1568, 1000},
                            FitCase{3136, 2003, 1568, 1002}, FitCase{10000, 3, 1568, 1}, FitCase{1568, 1200, 1568, 1200},
                            FitCase{2480, 3508, 1109, 1568}, FitCase{20, 10, 20, 10}}) {
        const QImage out = fit(rgb(c.w, c.h));
        EXPECT_EQ(out.size(), QSize(c.want_w, c.want_h)) << c.w << "x" << c.h;
    }
}

TEST(Images, LanczosKeepsFlatColoursAndEdges)
{
    QImage img = rgb(400, 400, QColor(10, 200, 30));
    // The unnamed painter is destroyed at the end of the statement, so painting has finished
    // before the image is read.
    QPainter(&img).fillRect(200, 0, 200, 400, QColor(250, 5, 100));
    const QImage out = lanczos_resize(img, 100, 100);
    // The colour edge at column 200 lands at output column 50. Samples 40 columns away on either
    // side must keep their exact colour, with no ringing or drift from rounded weights.
    EXPECT_EQ(out.pixelColor(10, 50), QColor(10, 200, 30));
    EXPECT_EQ(out.pixelColor(90, 50), QColor(250, 5, 100));
}

TEST(Images, FlattenModes)
{
    QImage clear(8, 8, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    QImage half(1, 1, QImage::Format_ARGB32);
    // Black at alpha 128 over white leaves 255 - 128 = 127 in each channel.
    half.setPixel(0, 0, qRgba(0, 0, 0, 128));
    QImage palette(2, 1, QImage::Format_Indexed8);
    palette.setColorTable({qRgb(255, 0, 0), qRgb(0, 0, 255)});
    palette.setPixel(0, 0, 0);
    palette.setPixel(1, 0, 1);
    QImage mono(8, 8, QImage::Format_Mono);
    mono.fill(0);
    QImage grey16(4, 4, QImage::Format_Grayscale16);
    grey16.fill(Qt::gray);

    const QImage white = _flatten(clear);
    EXPECT_EQ(white.format(), QImage::Format_RGB888);
    EXPECT_EQ(white.pixelColor(3, 3), QColor(Qt::white));
    EXPECT_EQ(_flatten(half).pixelColor(0, 0), QColor(127, 127, 127));
    const QImage pal = _flatten(palette);
    EXPECT_EQ(pal.format(), QImage::Format_RGB888);
    EXPECT_EQ(pal.pixelColor(1, 0), QColor(0, 0, 255));
    EXPECT_EQ(_flatten(mono).format(), QImage::Format_Grayscale8);
    // Of the two grey inputs that are not 8-bit, the one-bit image becomes 8-bit grey while the
    // 16-bit one becomes RGB.
    EXPECT_EQ(_flatten(grey16).format(), QImage::Format_RGB888);
    const QImage g8(4, 4, QImage::Format_Grayscale8);
    // Equal data pointers prove that the pixels are shared, so the image needs no fill. Reading
    // through constBits matters, because bits() on a shared image would detach it.
    EXPECT_EQ(_flatten(g8).constBits(), g8.constBits()); // unchanged, not copied
}

TEST(Images, EncodePrefersPngAndFallsBackToJpegWithinTheByteLimit)
{
    const PageImage png = encode(rgb(3000, 2000, Qt::white));
    EXPECT_EQ(png.media_type, "image/png");
    EXPECT_EQ(QSize(png.width, png.height), QSize(1568, 1045));

    QImage grey(1000, 800, QImage::Format_Grayscale8);
    grey.fill(90);
    // Asking for JPEG skips the PNG choice, and a grey page must stay a one-channel picture after
    // encoding.
    const PageImage jpeg = encode(grey, "jpeg");
    EXPECT_EQ(jpeg.media_type, "image/jpeg");
    EXPECT_TRUE(QImage::fromData(jpeg.data).isGrayscale());

    // Noise defeats PNG and high JPEG qualities: the result still fits.
    QImage noise(1568, 1568, QImage::Format_RGB888);
    // A fixed seed with wrapping 32-bit arithmetic gives the same noise on every run; the top byte
    // of the state becomes the sample.
    std::uint32_t seed = 7;
    for (int y = 0; y < noise.height(); ++y) {
        uchar* line = noise.scanLine(y);
        for (int x = 0; x < noise.width() * 3; ++x) {
            seed = seed * 1664525u + 1013904223u;
            line[x] = uchar(seed >> 24);
        }
    }
    // The input is 1568 x 1568 x 3 = 7375872 raw bytes of noise, which PNG cannot shrink in any
    // useful way.
    const PageImage fitted = encode(noise);
    EXPECT_EQ(fitted.media_type, "image/jpeg");
    EXPECT_LE(fitted.data.size(), MAX_BYTES);
    const QImage back = QImage::fromData(fitted.data);
    // The size is compared with the recorded width and height and not with the input, because the
    // record has to describe the picture that is really sent.
    EXPECT_EQ(back.size(), QSize(fitted.width, fitted.height));
}

// The filtered rows of a PNG: its image data chunks inflated.
QByteArray png_rows(const QByteArray& png)
{
    QByteArray z;
    int chunks = 0;
    // The walk starts after the 8-byte signature. A chunk takes 12 bytes besides its body: length,
    // type and checksum, 4 each.
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const auto* p = reinterpret_cast<const uchar*>(png.constData() + at);
        const qsizetype len = qsizetype((std::uint32_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]);
        if (png.mid(at + 4, 4) == "IDAT") {
            // The image data chunks together form one zlib stream, so they are joined before
            // inflating; a single one need not inflate alone.
            z += png.mid(at + 8, len);
            ++chunks;
        }
        at += 12 + len;
    }
    EXPECT_GT(chunks, 0);
    // Room for the largest page used here: a row of 1109 RGB pixels and its filter byte is 3328
    // bytes, and 1568 such rows make 5218304. A larger picture would make uncompress fail the
    // check below.
    QByteArray rows(8 * 1024 * 1024, Qt::Uninitialized);
    uLongf n = uLongf(rows.size());
    EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(rows.data()), &n, reinterpret_cast<const Bytef*>(z.constData()), uLong(z.size())), Z_OK);
    rows.resize(qsizetype(n));
    return rows;
}

// Print-like bars with grey edges, a noisy scan, a blank page and grey text.
std::vector<std::pair<const char*, QImage>> png_pages()
{
    QImage print = rgb(1109, 1568);
    for (int y = 120; y + 20 < 1480; y += 30)
        for (int x = 100; x < 1000; x += 13) {
            QPainter p(&print);
            // Bar widths vary from 8 to 11. With a step of 13 and a grey column before the next
            // bar, at least one white column always remains between neighbours.
            p.fillRect(x, y, 8 + (x * 7 + y) % 4, 14, QColor(30, 30, 35));
            p.fillRect(x - 1, y, 1, 14, QColor(150, 150, 155));
        }
    QImage scan = print.copy();
    std::uint32_t seed = 3;
    for (int y = 0; y < scan.height(); ++y) {
        uchar* line = scan.scanLine(y);
        for (int x = 0; x < scan.width() * 3; x += 2) {
            seed = seed * 1664525u + 1013904223u;
            // The top three bits give 0 to 7, so the shift is -4 to 3, clamped to stay within a
            // byte. Going by two bytes leaves every other sample untouched.
            line[x] = uchar(std::clamp(int(line[x]) + int(seed >> 29) - 4, 0, 255));
        }
    }
    return {{"print", print}, {"scan", scan}, {"blank", rgb(1109, 1568)},
            {"grey print", print.convertToFormat(QImage::Format_Grayscale8)}};
}

TEST(Images, PngKeepsTheWritersRowFiltersAndPixelsAndIsNoLarger)
{
    for (const auto& [name, img] : png_pages()) {
        const PageImage ours = encode(img);
        const QByteArray strongest = encoded(img, "png", 0); // the writer's own strongest compression
        ASSERT_EQ(ours.media_type, "image/png") << name;
        EXPECT_EQ(QImage::fromData(ours.data).convertToFormat(img.format()), img) << name;
        // Comparing inflated rows includes the filter byte at the start of each row, which a
        // comparison of decoded pixels cannot see.
        EXPECT_EQ(png_rows(ours.data), png_rows(strongest)) << name;
        EXPECT_LE(double(ours.data.size()), double(strongest.size()) * 1.03) << name << ": " << ours.data.size()
                                                                               << " against " << strongest.size();
        // The chunks around the image data are the writer's own.
        EXPECT_EQ(ours.data.left(33), strongest.left(33)) << name;
        // The 33 bytes compared above are the signature (8) and the header chunk (12 + 13). These
        // last 12 are the end chunk, which has no body.
        EXPECT_TRUE(ours.data.endsWith(strongest.right(12))) << name;
    }
}

struct SplitCase {
    int w, h, n;
    std::vector<QRect> boxes; // left, top, right, bottom (exclusive)
};

// A QRect built from two points includes its bottom right corner, hence the - 1: box(0, 0, 1000,
// 1650) is 1650 rows high, not 1651.
QRect box(int l, int t, int r, int b) { return QRect(QPoint(l, t), QPoint(r - 1, b - 1)); }

TEST(Images, SplitFragmentsBoxes)
{
    // Neighbours overlap by 5% of the full side on both sides of a cut, whatever the count: 3000
    // in two is cut at 1500, giving 1650 and 1350. Two or three parts divide the longer side, a
    // square is divided into rows, and four make a 2 x 2 grid. For 250 the ends 137.5 and 112.5
    // round to even, 138 and 112.
    const std::vector<SplitCase> cases = {
        {1000, 3000, 2, {box(0, 0, 1000, 1650), box(0, 1350, 1000, 3000)}},
        {3000, 1000, 3, {box(0, 0, 1150, 1000), box(850, 0, 2150, 1000), box(1850, 0, 3000, 1000)}},
        {1000, 1000, 2, {box(0, 0, 1000, 550), box(0, 450, 1000, 1000)}},
        {2000, 3000, 4, {box(0, 0, 1100, 1650), box(900, 0, 2000, 1650), box(0, 1350, 1100, 3000), box(900, 1350, 2000, 3000)}},
        {250, 100, 2, {box(0, 0, 138, 100), box(112, 0, 250, 100)}},
    };
    for (const auto& c : cases) {
        QImage img = rgb(c.w, c.h);
        // Mark every pixel with its position so each crop shows where it came from.
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                img.setPixel(x, y, qRgb(x % 256, y % 256, (x / 256) * 16 + y / 256));
        const auto parts = split_fragments(img, c.n);
        ASSERT_EQ(parts.size(), c.boxes.size());
        for (std::size_t i = 0; i < parts.size(); ++i) {
            EXPECT_EQ(parts[i].size(), c.boxes[i].size()) << c.w << "x" << c.h << " #" << i;
            EXPECT_EQ(parts[i].pixel(0, 0), img.pixel(c.boxes[i].topLeft()));
        }
    }
    // The accepted counts are 2 to 4; the values just outside must throw.
    EXPECT_THROW(split_fragments(rgb(10, 10), 1), ValueError);
    EXPECT_THROW(split_fragments(rgb(10, 10), 5), ValueError);
}

TEST(Images, LineHeightAndFragmentCount)
{
    // Bars of 5, 7, 9 and 11 rows on a page that needs no reduction.
    QImage img = rgb(1000, 400);
    QPainter p(&img);
    int y = 20;
    for (int h : {5, 7, 9, 11}) {
        p.fillRect(100, y, 800, h, Qt::black);
        y += h + 30;
    }
    // The painter must be closed before the image is measured.
    p.end();
    // Of the four heights the estimate is the upper of the two middle ones, 9, and not their mean,
    // 8.
    EXPECT_EQ(estimate_line_height(img), 9.0);
    EXPECT_EQ(estimate_line_height(lined(1000, 300, 10, 100)), std::nullopt); // two lines only
    EXPECT_EQ(estimate_line_height(rgb(100, 100)), std::nullopt);

    // Pairs around both limits: below 8 px gives four fragments, from 8 to below 14 gives two, and
    // from 14 the page stays whole.
    for (auto [px, n] : {std::pair{7.99, 4}, {8.0, 2}, {13.99, 2}, {14.0, 1}})
        EXPECT_EQ(fragments_needed(nullptr, px), n) << px;
    EXPECT_EQ(fragments_needed(), 1);
    const QImage tiny = lined(1000, 1000, 3, 6);
    EXPECT_EQ(fragments_needed(&tiny, 20.0), 1); // a given height wins
}

TEST(Images, PrepareImageCutsOnlyLargeSmallPrint)
{
    // Lines of 8 px at full size become ~4 px at the MAX_SIDE scale.
    const QImage small_print = lined(2480, 3508, 8, 12);
    const auto [page, fragments] = prepare_image(small_print);
    EXPECT_EQ(QSize(page.width, page.height), QSize(1109, 1568));
    ASSERT_EQ(fragments.size(), 4u);
    EXPECT_EQ(fragments[0].media_type, page.media_type);

    EXPECT_TRUE(prepare_image(lined(1881, 1000, 2, 3)).second.empty());
    // An explicit count wins over the measurement in both directions: 3 cuts a blank picture that
    // needs no reduction, and 1 on the next line keeps whole the page that was cut into four
    // above.
    EXPECT_EQ(prepare_image(rgb(1000, 600), "png", 3).second.size(), 3u);
    EXPECT_TRUE(prepare_image(small_print, "png", 1).second.empty());
}

TEST(Images, OpenFramesTurnsUprightAndReadsEveryPage)
{
    verdolina::testing::TempDir dir;
    // A 40 x 20 JPEG whose EXIF says "turn 90 degrees clockwise".
    QByteArray jpeg = encoded(rgb(40, 20, Qt::red), "jpeg", 90);
    // The length 0x22 = 34 counts itself (2), the Exif mark (6) and 26 bytes of TIFF data, whose
    // one entry is tag 0x0112 with value 6. The literal is split before "Exif" because E would
    // otherwise be read as part of the hex escape.
    const char app1[] = "\xFF\xE1\x00\x22" "Exif\0\0" "II*\0\x08\0\0\0" "\x01\0" "\x12\x01\x03\0\x01\0\0\0\x06\0\0\0" "\0\0\0\0";
    // Position 2 is right after the start marker. The terminator that the compiler adds to the
    // array is not copied.
    jpeg.insert(2, QByteArray(app1, sizeof app1 - 1));
    std::ofstream(dir / "turned.jpg", std::ios::binary).write(jpeg.constData(), jpeg.size());
    const auto turned = open_frames(dir / "turned.jpg");
    ASSERT_EQ(turned.size(), 1u);
    EXPECT_EQ(turned[0].size(), QSize(20, 40));

    // A PNG with the same orientation in an eXIf chunk.
    QByteArray png = encoded(rgb(40, 20, Qt::blue), "png");
    // The length is given because the data contains zero bytes, at which a plain literal would
    // end.
    const QByteArray exif("II*\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0\x06\0\0\0\0\0\0\0", 26);
    // Offset 33 is the end of the header chunk, so the new chunk stands before the image data.
    png.insert(33, png_chunk("eXIf", exif));
    EXPECT_EQ(open_frames_data(png).at(0).size(), QSize(20, 40));

    // A two-page TIFF gives two frames in file order.
    const QByteArray two = verdolina::testing::multipage_tiff({ { 30, 10 }, { 10, 30 } });
    std::ofstream(dir / "two.tif", std::ios::binary).write(two.constData(), two.size());
    const auto frames = open_frames(dir / "two.tif");
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].size(), QSize(30, 10));
    EXPECT_EQ(frames[1].size(), QSize(10, 30));
    EXPECT_EQ(qGray(frames[1].pixel(5, 5)), 100);

    EXPECT_THROW(open_frames_data(QByteArray("not a picture")), ImageError);
    EXPECT_THROW(open_frames(dir / "missing.png"), std::exception);
}

TEST(Images, OversizePicturesAreRefusedBeforeDecoding)
{
    // A PNG header claiming 30000 x 30000 pixels and no data.
    const QByteArray ihdr("\0\0\x75\x30\0\0\x75\x30\x08\x02\0\0\0", 13);
    const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + png_chunk("IHDR", ihdr)
        + png_chunk("IDAT", QByteArray("\x78\x9c\x03\x00\x00\x00\x00\x01", 8)) + png_chunk("IEND", {});
    QImageReader probe(QString{});
    QBuffer b;
    b.setData(png);
    b.open(QIODevice::ReadOnly);
    probe.setDevice(&b);
    ASSERT_EQ(probe.size(), QSize(30000, 30000)); // the header itself is sound
    EXPECT_THROW(open_frames_data(png), ImageError);
}

TEST(Images, HeifPhotoOpensAtItsSizeThroughTheLibraryLoadedOnFirstUse)
{
    // The library is loaded, not linked: where it is installed, it loads.
    const HeifLibrary* heif = heif_library();
    // A library that does not load fails the test, while a library without an HEVC encoder only
    // skips it.
    ASSERT_NE(heif, nullptr);
    if (!has_heif() || !heif->have_encoder_for_format(heif_compression_HEVC))
        GTEST_SKIP() << "no HEVC codec in libheif";
    heif_context* ctx = heif->context_alloc();
    heif_encoder* enc = nullptr;
    ASSERT_EQ(heif->context_get_encoder_for_format(ctx, heif_compression_HEVC, &enc).code, heif_error_Ok);
    heif_image* img = nullptr;
    heif->image_create(320, 200, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &img);
    heif->image_add_plane(img, heif_channel_interleaved, 320, 200, 8);
    int stride = 0;
    uint8_t* plane = heif->image_get_plane(img, heif_channel_interleaved, &stride);
    for (int y = 0; y < 200; ++y)
        std::memset(plane + y * stride, 180, 320 * 3);
    ASSERT_EQ(heif->context_encode_image(ctx, img, enc, nullptr, nullptr).code, heif_error_Ok);
    verdolina::testing::TempDir dir;
    const std::string file = (dir / "photo.heic").string();
    ASSERT_EQ(heif->context_write_to_file(ctx, file.c_str()).code, heif_error_Ok);
    heif->image_release(img);
    heif->encoder_release(enc);
    heif->context_free(ctx);

    const auto frames = open_frames(dir / "photo.heic");
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].size(), QSize(320, 200));
    EXPECT_EQ(prepare_image(frames[0], "jpeg").first.media_type, "image/jpeg");
    QFile f(QString::fromStdString(file));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Here the size is found from the bytes alone, without going through open_frames.
    EXPECT_EQ(picture_size(f.readAll()), QSize(320, 200));
    // Another file with an "ftyp" box (a video) is no HEIF picture.
    const QByteArray video = QByteArray("\0\0\0\x18" "ftypmp42\0\0\0\0mp42isom", 24) + QByteArray(40, '\0');
    EXPECT_FALSE(picture_size(video).has_value());
    EXPECT_THROW(open_frames_data(video), ImageError);
}

} // namespace
