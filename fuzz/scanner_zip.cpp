// Any bytes as a ZIP archive: extraction either refuses them (removing what
// it wrote) or writes only inside its destination, within the size limit,
// under names the file systems keep as given, and never crashes.
#include "scanner/archive.h"
#include "scanner/fs.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace verdolina::scanner;

namespace {

constexpr std::int64_t kMaxBytes = 1 << 20;

const fs::path& base()
{
    // Never destroyed, so that the removal at exit still knows the folder.
    static const fs::path* dir = [] {
        // Memory-backed where there is such a folder: every run writes files.
        std::error_code ec;
        const fs::path shm = "/dev/shm";
        auto* d = new fs::path((fs::is_directory(shm, ec) ? shm : fs::temp_directory_path())
            / ("verdolina-fuzz-zip-" + std::to_string(getpid())));
        fs::create_directories(*d / "out");
        std::atexit([] {
            std::error_code ec2;
            fs::remove_all(base(), ec2);
        });
        return d;
    }();
    return *dir;
}

bool inside(const fs::path& p, const fs::path& root)
{
    const std::string s = fs::weakly_canonical(p).string();
    const std::string r = fs::weakly_canonical(root).string() + "/";
    return s.compare(0, r.size(), r) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fs::path in = base() / "in.zip";
    const fs::path out = base() / "out" / "dest";
    std::ofstream(in, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    try {
        std::uintmax_t total = 0;
        for (const auto& f : extract_zip(from_fs(in), out, ZipLimits { kMaxBytes, 64 })) {
            if (!inside(f.disk, out) || !safe_member(f.inner))
                std::abort();
            for (const auto& part : f.disk.lexically_relative(out)) {
                const QString name = from_fs(part);
                if (safe_file_name(name) != name || name.toUtf8().size() > kMaxNameUnits)
                    std::abort();
            }
            total += fs::file_size(f.disk);
        }
        if (total > static_cast<std::uintmax_t>(kMaxBytes))
            std::abort();
    } catch (const ArchiveRejected& e) {
        if (fs::exists(out) && !fs::is_directory(out))
            std::abort();
        // A refusal while writing takes the copies away.
        if (e.message() == kArchiveUnwritable && fs::exists(out))
            std::abort();
    }
    // Nothing may appear beside the archive and the destination's parent.
    for (const auto& e : fs::directory_iterator(base()))
        if (e.path() != in && e.path() != base() / "out")
            std::abort();
    for (const auto& e : fs::directory_iterator(base() / "out"))
        if (e.path() != out)
            std::abort();
    std::error_code ec;
    fs::remove_all(base() / "out", ec);
    fs::create_directories(base() / "out");
    return 0;
}
