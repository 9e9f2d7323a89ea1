#include "transcribe/runtime.h"

#include "platform/long_path.h"
#include "util/c_ptr.h"
#include "util/path.h"

#include <fstream>
#include <stdexcept>
#include <string>
#include <zip.h>

namespace verdolina::transcribe {

namespace fs = std::filesystem;

namespace {

using Zip = util::CPtr<zip_t, zip_discard>;
using ZipFile = util::CPtr<zip_file_t, zip_fclose>;

const QString kLongPrefix = QStringLiteral("\\\\?\\");

// The packages are pinned and checked, but a reader of outside bytes still
// stops somewhere: entries and bytes written per archive.
constexpr zip_int64_t kMaxEntries = 200000;
constexpr std::uint64_t kMaxBytes = 32ull << 30;

[[noreturn]] void zip_failure(const char* what, zip_t* za, const fs::path& archive)
{
    const char* text = za ? zip_strerror(za) : "";
    throw std::runtime_error(std::string(what) + " " + util::path_to_utf8(archive) + ": " + text);
}

bool escapes(const QString& name)
{
    if (name.startsWith(u'/') || name.contains(u':'))
        return true;
    for (const QString& c : name.split(u'/'))
        if (c == QLatin1String(".."))
            return true;
    return false;
}

} // namespace

const QStringList& skip_prefixes()
{
    static const QStringList prefixes { QStringLiteral("onnxruntime/tools/"),
        QStringLiteral("onnxruntime/transformers/"), QStringLiteral("onnxruntime/quantization/"),
        QStringLiteral("onnxruntime/datasets/") };
    return prefixes;
}

QString _long(const QString& path)
{
    if (path.startsWith(kLongPrefix))
        return path;
    if (path.size() > 200)
        return kLongPrefix + path;
    return path;
}

void extract_package(const fs::path& archive, const fs::path& dest)
{
    const fs::path root = fs::weakly_canonical(fs::absolute(dest));
    int err = 0;
    Zip za(zip_open(util::path_to_utf8(archive).c_str(), ZIP_RDONLY, &err));
    if (!za) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, err);
        const std::string text = zip_error_strerror(&ze);
        zip_error_fini(&ze);
        throw std::runtime_error("cannot open the archive " + util::path_to_utf8(archive) + ": " + text);
    }
    const zip_int64_t count = zip_get_num_entries(za.get(), 0);
    if (count < 0 || count > kMaxEntries)
        zip_failure("too many entries in", za.get(), archive);
    std::uint64_t written = 0;
    std::string buf(CHUNK, '\0');
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* raw = zip_get_name(za.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        if (!raw)
            zip_failure("unreadable entry name in", za.get(), archive);
        QString name = QString::fromUtf8(raw);
        name.replace(u'\\', u'/');
        const fs::path target = fs::weakly_canonical(root / util::path_from_qstring(name));
        const auto rel = target.lexically_relative(root);
        const bool outside = rel.empty() || rel == "." || *rel.begin() == "..";
        if (escapes(name) || outside)
            throw DownloadError(QStringLiteral("недопустимый путь в архиве: ") + name, QStringLiteral("bad_archive"));
        bool skipped = false;
        for (const QString& prefix : skip_prefixes())
            skipped = skipped || name.startsWith(prefix);
        if (skipped)
            continue;
        if (name.endsWith(u'/')) {
            fs::create_directories(platform::long_path(target));
            continue;
        }
        fs::create_directories(platform::long_path(target.parent_path()));
        ZipFile zf(zip_fopen_index(za.get(), static_cast<zip_uint64_t>(i), 0));
        if (!zf)
            zip_failure("cannot read an entry of", za.get(), archive);
        std::ofstream out(platform::long_path(target), std::ios::binary | std::ios::trunc);
        if (!out)
            throw fs::filesystem_error(
                "cannot create the file", target, std::error_code(errno, std::generic_category()));
        for (;;) {
            const zip_int64_t n = zip_fread(zf.get(), buf.data(), buf.size());
            if (n < 0)
                throw std::runtime_error("damaged entry " + std::string(raw) + " in " + util::path_to_utf8(archive)
                    + ": " + zip_file_strerror(zf.get()));
            if (n == 0)
                break;
            written += static_cast<std::uint64_t>(n);
            if (written > kMaxBytes)
                zip_failure("too much data in", za.get(), archive);
            out.write(buf.data(), n);
            if (!out)
                throw fs::filesystem_error(
                    "cannot write the file", target, std::error_code(errno, std::generic_category()));
        }
        out.close();
        if (!out)
            throw fs::filesystem_error(
                "cannot write the file", target, std::error_code(errno, std::generic_category()));
    }
}

} // namespace verdolina::transcribe
