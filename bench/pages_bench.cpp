// Figures of page preparation, each beside its baseline in the same run:
// - prepare_image on an A4 300-dpi scan, split into decode, fit and encode;
// - render_pdf pages per second against `mutool draw` at the same scale on
//   the same file;
// - prepare_documents over 200 mixed files with 1, 4 and 8 worker
//   processes (speed-up against 1);
// - the peak resident memory of this process while a 300-page scanned PDF
//   is prepared by a worker, against its resident memory before.
// The program is its own page worker ("--page-worker").
#include "bench_support.h"
#include "pages/images.h"
#include "pages/pdf.h"
#include "pages/pdf_fixtures.h"
#include "pages/prepare.h"
#include "support/qt_app.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace verdolina::pages;
using verdolina::testing::PdfPage;

namespace {

using verdolina::bench::seconds_of;

// The process number keeps two runs at the same time apart. A page worker computes a path of its
// own as well, but main returns before it would create that folder.
const fs::path kDir = fs::temp_directory_path() / ("verdolina-bench-pages-" + std::to_string(::getpid()));
// Filled in main, because the path is known only once the application object exists; the pool
// benchmarks start their workers from it.
QString self_program;

QString q(const fs::path& p) { return QString::fromStdString(p.string()); }

// A grey A4 page at 300 dpi with lines of dark "print" and some noise.
QImage a4_scan()
{
    // 210 by 297 mm at 300 dots per inch: 210 / 25.4 * 300 is 2480 and 297 / 25.4 * 300 is 3508.
    QImage img(2480, 3508, QImage::Format_RGB888);
    img.fill(QColor(236, 234, 228));
    QPainter p(&img);
    for (int y = 300; y < 3300; y += 60)
        for (int x = 250; x < 2200; x += 37)
            p.fillRect(x, y, 22 + (x * 7 + y) % 9, 28, QColor(40, 40, 45));
    // The painter has to let go of the image before the loop below writes into its pixels
    // directly.
    p.end();
    // A fixed start value gives the same noise, and so the same picture, on every call; the
    // unsigned product wraps by design of the language.
    std::uint32_t seed = 1;
    for (int y = 0; y < img.height(); y += 3) {
        uchar* line = img.scanLine(y);
        // A pixel is three bytes, so a step of five bytes moves through the channels: byte 0 is
        // red, byte 5 is blue of the second pixel, byte 10 is green of the fourth.
        for (int x = 0; x < img.width() * 3; x += 5) {
            seed = seed * 1664525u + 1013904223u;
            // The top four bits are 0 to 15, so a byte changes by -8 to +7. With the colours
            // above, the values stay between 32 and 243.
            line[x] = uchar(std::clamp(int(line[x]) + int(seed >> 28) - 8, 0, 255));
        }
    }
    return img;
}

QByteArray jpeg_of(const QImage& img, int quality = 85)
{
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "JPEG", quality);
    return out;
}

void BM_PrepareImageA4(benchmark::State& state)
{
    const QByteArray jpeg = jpeg_of(a4_scan());
    double decode = 0, fitting = 0, encoding = 0;
    // Each stage has its own sum and hands its result to the next, so the counters show where the
    // time of a page goes.
    for (auto _ : state) {
        QImage frame;
        decode += seconds_of([&] { frame = open_frames_data(jpeg).at(0); });
        QImage small;
        fitting += seconds_of([&] { small = fit(frame); });
        encoding += seconds_of([&] { benchmark::DoNotOptimize(encode(small, "jpeg")); });
    }
    const double n = double(state.iterations());
    state.counters["decode_ms"] = decode / n * 1000;
    state.counters["fit_ms"] = fitting / n * 1000;
    state.counters["encode_ms"] = encoding / n * 1000;
    state.counters["prepare_image_ms"] = 0;
    // The whole call is timed apart from the loop, as the mean of three, and it decodes the
    // picture again each time. What it takes beyond the three stages is the work they leave out.
    const double whole = seconds_of([&] {
        for (int i = 0; i < 3; ++i)
            benchmark::DoNotOptimize(prepare_image(open_frames_data(jpeg).at(0), "jpeg"));
    });
    state.counters["prepare_image_ms"] = whole / 3 * 1000; // with the fragment check and cuts
}
BENCHMARK(BM_PrepareImageA4)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PdfAgainstMutool(benchmark::State& state)
{
    constexpr int kPages = 20;
    // All 20 pages are equal, so pages per second do not depend on which page comes first.
    const fs::path pdf = kDir / "text.pdf";
    verdolina::testing::write_pdf(pdf, std::vector<PdfPage>(kPages, verdolina::testing::text_page(10, 40)));
    double ours = 0, theirs = 0;
    std::size_t png_bytes = 0;
    for (auto _ : state) {
        std::vector<PreparedPage> pages;
        ours += seconds_of([&] { pages = render_pdf(q(pdf), "text.pdf"); });
        // Counted outside both timed calls. The cut fragments are added to the page picture, so
        // the figure per page is the whole output for that page.
        for (const PreparedPage& p : pages) {
            png_bytes += std::size_t(p.image->data.size());
            for (const PageImage& f : p.fragments)
                png_bytes += std::size_t(f.data.size());
        }
        // The same base zoom (1568 px on the long side of A4 is 134 dpi), PNG out.
        const std::string cmd = "mutool draw -q -r 134 -o " + (kDir / "m%d.png").string() + " " + pdf.string();
        // The time includes the shell and the start of the program. A missing program also gives a
        // non-zero result and ends up in the error.
        theirs += seconds_of([&] {
            if (std::system(cmd.c_str()) != 0)
                state.SkipWithError("mutool failed");
        });
    }
    state.counters["ours_pages_per_s"] = kPages * double(state.iterations()) / ours;
    state.counters["mutool_pages_per_s"] = kPages * double(state.iterations()) / theirs;
    // Above 1 means that render_pdf was quicker: 2 s for mutool against 1 s here gives 2.
    state.counters["ratio"] = theirs / ours;
    state.counters["png_bytes_per_page"] = double(png_bytes) / (kPages * double(state.iterations()));
}
BENCHMARK(BM_PdfAgainstMutool)->Unit(benchmark::kMillisecond)->Iterations(3);

std::vector<Item> mixed_files()
{
    // Kept between calls, so the runs with 1, 4 and 8 workers get the same files. Writing them
    // again would also fail, since copy_file throws when its target exists.
    static std::vector<Item> items;
    if (!items.empty())
        return items;
    const fs::path dir = kDir / "mixed";
    fs::create_directories(dir);
    const QImage scan = a4_scan().scaled(1240, 1754);
    const QByteArray jpg = jpeg_of(scan);
    verdolina::testing::write_pdf(dir / "one.pdf", {verdolina::testing::text_page(10, 40)});
    for (int i = 0; i < 200; ++i) {
        fs::path p;
        // Five kinds in turn, 40 files of each, so cheap text files and costly pictures are mixed
        // all along the list.
        switch (i % 5) {
        case 0: p = dir / (std::to_string(i) + ".pdf"); fs::copy_file(dir / "one.pdf", p); break;
        case 1: p = dir / (std::to_string(i) + ".jpg"); std::ofstream(p, std::ios::binary).write(jpg.constData(), jpg.size()); break;
        case 2: p = dir / (std::to_string(i) + ".png"); scan.scaled(800, 1130).save(q(p)); break;
        case 3: p = dir / (std::to_string(i) + ".txt"); std::ofstream(p) << std::string(20000, 'a'); break;
        default: p = dir / (std::to_string(i) + ".rtf"); std::ofstream(p) << "{\\rtf1 " << std::string(20000, 'b') << "}"; break;
        }
        items.push_back({q(p), QString::fromStdString(p.filename().string())});
    }
    return items;
}

void BM_PoolSpeedUp(benchmark::State& state)
{
    const auto items = mixed_files();
    PoolOptions pool;
    pool.program = self_program;
    pool.arguments = {"--page-worker"};
    // Outlives the call, because each worker count is a separate run of this function. The run
    // with 1 worker is registered first and sets it; if a filter leaves that run out, it stays 0
    // and no speed-up is reported.
    static double one_worker = 0;
    double total = 0;
    for (auto _ : state)
        total += seconds_of([&] { benchmark::DoNotOptimize(prepare_documents(items, int(state.range(0)), {}, pool)); });
    const double per_run = total / double(state.iterations());
    if (state.range(0) == 1)
        one_worker = per_run;
    state.counters["files_per_s"] = double(items.size()) / per_run;
    if (one_worker > 0)
        state.counters["speed_up"] = one_worker / per_run;
}
BENCHMARK(BM_PoolSpeedUp)->Arg(1)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(1);

long peak_kib()
{
    // On Linux ru_maxrss is in KiB. It is the highest value since the process started, never
    // falls, and leaves out the worker processes.
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

long resident_kib()
{
    std::ifstream f("/proc/self/statm");
    // The first field is the total size and is read only to reach the second, the resident pages.
    // With pages of 4096 bytes the count is multiplied by 4.
    long pages = 0, rss = 0;
    f >> pages >> rss;
    return rss * (sysconf(_SC_PAGESIZE) / 1024);
}

// A PDF whose 300 pages each hold one scanned picture (DCT stream).
void write_scanned_pdf(const fs::path& path, int pages)
{
    const QByteArray jpg = jpeg_of(a4_scan().scaled(1240, 1754), 60);
    std::vector<std::string> objects;
    std::string kids;
    // The references rely on objects being numbered from 1 in the order they are pushed: 1
    // catalog, 2 page tree, 3 picture, then three for each page. Page i is 4 + 3i and its content
    // 5 + 3i, so i = 2 gives 10 and 11.
    for (int i = 0; i < pages; ++i)
        kids += std::to_string(4 + 3 * i) + " 0 R ";
    objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
    objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
    // All pages draw this one object, so the JPEG is in the file once, though each page has to be
    // rendered with it.
    objects.push_back("<< /Type /XObject /Subtype /Image /Width 1240 /Height 1754 /ColorSpace /DeviceRGB "
                      "/BitsPerComponent 8 /Filter /DCTDecode /Length "
                      + std::to_string(jpg.size()) + " >>\nstream\n" + jpg.toStdString() + "\nendstream");
    // An image is drawn in a unit square; the matrix stretches it to 595 by 842 points, the page's
    // MediaBox.
    const std::string content = "q 595 0 0 842 0 0 cm /Im0 Do Q";
    for (int i = 0; i < pages; ++i) {
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /XObject << /Im0 3 0 R >> >> "
                          "/Contents " + std::to_string(5 + 3 * i) + " 0 R >>");
        objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
        objects.push_back("<< >>"); // keeps the numbering regular
    }
    const QByteArray bytes = verdolina::testing::assemble_pdf(objects);
    std::ofstream(path, std::ios::binary).write(bytes.constData(), bytes.size());
}

void BM_ParentPeakOnLongScan(benchmark::State& state)
{
    const fs::path pdf = kDir / "scan300.pdf";
    if (!fs::exists(pdf))
        write_scanned_pdf(pdf, 300);
    PoolOptions pool;
    pool.program = self_program;
    pool.arguments = {"--page-worker"};
    // Read after the file is written and before the first worker starts.
    const long before = resident_kib();
    std::size_t bytes = 0;
    // Pages are taken one by one and let go, as the folder analysis stores
    // them; the document itself arrives without them.
    for (auto _ : state)
        prepare_documents({{q(pdf), "scan300.pdf"}}, 1, {},
                          [&](std::size_t, PreparedPage&& p) {
                              // Only sizes are added up and no page is kept, so the pictures do
                              // not pile up here; the total is what holding them all would take.
                              bytes += std::size_t(p.image->data.size());
                              for (const auto& f : p.fragments)
                                  bytes += std::size_t(f.data.size());
                          },
                          [](PreparedDocument&&) {}, pool);
    state.counters["rss_before_MiB"] = double(before) / 1024;
    state.counters["peak_rss_MiB"] = double(peak_kib()) / 1024;
    state.counters["document_pictures_MiB"] = double(bytes) / 1048576 / double(state.iterations());
}
BENCHMARK(BM_ParentPeakOnLongScan)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    // Checked before anything else: a worker talks to its parent over stdin and stdout, and
    // benchmark output there would mix with its replies.
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]) == "--page-worker")
            return run_worker(stdin, stdout);
    // The application object has to exist before applicationFilePath is asked, and the path and
    // the folder have to be ready before the benchmarks run.
    verdolina::testing::core_app();
    self_program = QCoreApplication::applicationFilePath();
    fs::create_directories(kDir);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    // The overload with an error code does not throw, so a folder that cannot be removed does not
    // turn a finished run into a failure.
    fs::remove_all(kDir, ec);
    return 0;
}
