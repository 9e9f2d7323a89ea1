#include "scanner/fs.h"

#include "platform/crypto.h"
#include "platform/file_io.h"
#include "platform/long_path.h"
#include "util/c_ptr.h"
#include "util/path.h"

#include <algorithm>
#include <openssl/evp.h>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace verdolina::scanner {

namespace fs = std::filesystem;

fs::path to_fs(const QString& p)
{
    return util::path_from_qstring(p);
}

QString from_fs(const fs::path& p)
{
    return util::path_to_qstring(p);
}

QString long_path(const QString& path)
{
    return from_fs(platform::long_path(to_fs(path)));
}

QString long_path(const fs::path& path)
{
    return from_fs(platform::long_path(path));
}

QString short_path(const QString& path)
{
#ifdef _WIN32
    return QString::fromStdU16String(platform::win_short_form(path.toStdU16String()));
#else
    return path;
#endif
}

fs::path as_path(const QString& p)
{
    return to_fs(short_path(p));
}

fs::path fs_long(const QString& path)
{
    return platform::long_path(to_fs(path));
}

bool is_hidden_or_system(const platform::DirEntry& entry)
{
    if (from_fs(entry.name).startsWith(QLatin1Char('.')))
        return true;
    if (entry.info.type == platform::FileType::Missing)
        return false;
    return platform::attributes_hidden_or_system(entry.info.attributes);
}

bool is_hidden_or_system(const QString& path)
{
#ifdef _WIN32
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
#else
    const qsizetype cut = path.lastIndexOf(QLatin1Char('/'));
#endif
    if (path.mid(cut + 1).startsWith(QLatin1Char('.')))
        return true;
    try {
        return platform::attributes_hidden_or_system(platform::file_info(fs_long(path), true).attributes);
    } catch (const std::system_error&) {
        return false;
    }
}

bool is_locked_error(const std::exception& e)
{
    if (const auto* se = dynamic_cast<const std::system_error*>(&e))
        return platform::error_means_locked(se->code());
    return false;
}

QString sha256_file(const QString& path, std::size_t chunk)
{
    platform::InputFile in(fs_long(path));
    util::CPtr<EVP_MD_CTX, EVP_MD_CTX_free> ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("sha256 init failed");
    // Reading overlaps hashing. The system is asked at once for the bytes
    // up to kReadAhead past the block being hashed, so the disk never waits
    // for the processor; and reads take at most kPiece, so hashing starts on
    // the first bytes to arrive instead of waiting for a whole megabyte.
    constexpr std::uint64_t kReadAhead = 4 << 20;
    constexpr std::size_t kPiece = 64 << 10;
    std::vector<unsigned char> buf(std::clamp<std::size_t>(chunk, 1, kPiece));
    std::uint64_t pos = 0;
    std::uint64_t asked = kReadAhead;
    in.read_ahead(0, asked);
    for (;;) {
        const std::size_t n = in.read(buf.data(), buf.size());
        if (n == 0)
            break;
        pos += n;
        if (asked < pos + kReadAhead) {
            in.read_ahead(asked, pos + kReadAhead - asked);
            asked = pos + kReadAhead;
        }
        EVP_DigestUpdate(ctx.get(), buf.data(), n);
    }
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_DigestFinal_ex(ctx.get(), md, &len);
    return QString::fromStdString(platform::to_hex(std::string_view(reinterpret_cast<const char*>(md), len)));
}

QByteArray read_bytes(const QString& path)
{
    platform::InputFile in(fs_long(path));
    QByteArray out;
    char buf[65536];
    for (;;) {
        const std::size_t n = in.read(buf, sizeof buf);
        if (n == 0)
            break;
        out.append(buf, static_cast<qsizetype>(n));
    }
    return out;
}

bool is_regular(const platform::DirEntry& entry)
{
    return entry.info.type == platform::FileType::Regular;
}

} // namespace verdolina::scanner
