/*
 * Gives the scanner its view of the file system: path text conversion, name checks and made-safe
 * names, hidden-entry tests, and reading and hashing files. The functions keep no state between
 * calls. Those that open or query a file by path text go through fs_long() first, so long paths
 * behave alike in all of them. Names are measured with name_units(), whose unit depends on the
 * platform, and safe_file_name() relies on that to stay within the limit. Hashing works with the
 * read-ahead window that read_ahead_file() also requests for a file whose turn comes later.
 */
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

QString without_bidi_controls(const QString& name)
{
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if ((u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069))
            continue;
        out += c;
    }
    return out;
}

namespace {

// The same name can fit on one platform and be too long on another: a Cyrillic letter is one
// UTF-16 unit on Windows but two bytes of UTF-8 elsewhere, so 200 such letters count as 200 or
// 400.
qsizetype name_units(const QString& s)
{
#ifdef _WIN32
    return s.size();
#else
    return s.toUtf8().size();
#endif
}

bool is_reserved_device(const QString& name)
{
    // Windows takes the part before the first dot, blanks at its end dropped.
    QString stem = name.left(name.indexOf(QLatin1Char('.')) < 0 ? name.size() : name.indexOf(QLatin1Char('.')));
    // With "nul .txt" the stem is "nul " and the blank has to go before the comparison, which then
    // sees "NUL". "nullable.txt" keeps its longer stem and is not reserved.
    while (stem.endsWith(QLatin1Char(' ')))
        stem.chop(1);
    stem = stem.toUpper();
    if (stem == QLatin1String("CON") || stem == QLatin1String("PRN") || stem == QLatin1String("AUX")
        || stem == QLatin1String("NUL"))
        return true;
    if (stem.size() == 4 && (stem.startsWith(QLatin1String("COM")) || stem.startsWith(QLatin1String("LPT")))) {
        const char16_t d = stem.at(3).unicode();
        // The superscript digits count too.
        return (d >= u'1' && d <= u'9') || d == 0x00B9 || d == 0x00B2 || d == 0x00B3;
    }
    return false;
}

// Cut to kMaxNameUnits: the stem by whole code points, then "~", the hash
// and the extension (when the extension itself is of a sensible length).
QString fit_length(const QString& name)
{
    if (name_units(name) <= kMaxNameUnits)
        return name;
    const QString tag
        = QLatin1Char('~') + QString::fromLatin1(platform::sha256_hex(name.toStdString()).substr(0, 8).c_str());
    // A dot at position 0 starts a hidden name, not an extension, hence the test for greater than
    // 0. An extension over 32 units is dropped as such and its text counts as part of the stem, so
    // it cannot eat up the budget.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    QString ext = dot > 0 ? name.mid(dot) : QString();
    if (name_units(ext) > 32)
        ext.clear();
    QString stem = dot > 0 && !ext.isEmpty() ? name.left(dot) : name;
    // For a ".pdf" name the tag takes 9 units and the extension 4, leaving 255 - 9 - 4 = 242 for
    // the stem: 121 Cyrillic letters on POSIX, 242 on Windows.
    const qsizetype budget = kMaxNameUnits - name_units(tag) - name_units(ext);
    // Whole code points from the front while they fit.
    qsizetype used = 0;
    qsizetype end = 0;
    while (end < stem.size()) {
        // A surrogate pair advances by two, since half a pair is not valid text and would not
        // survive conversion to UTF-8.
        const qsizetype step = stem.at(end).isHighSurrogate() && end + 1 < stem.size() ? 2 : 1;
        const qsizetype units = name_units(stem.mid(end, step));
        if (used + units > budget)
            break;
        used += units;
        end += step;
    }
    return stem.left(end) + tag + ext;
}

} // namespace

bool path_fits(const fs::path& p)
{
    return name_units(from_fs(p)) <= kMaxPathUnits;
}

QString safe_file_name(const QString& name)
{
    static const QString forbidden = QStringLiteral("<>:\"/\\|?*");
    QString out;
    out.reserve(name.size());
    for (const QChar c : name)
        out += (c.unicode() < 0x20 || c.unicode() == 0x7F || forbidden.contains(c)) ? QLatin1Char('_') : c;
    // Runs back over the whole tail, not just the last character: "a.b. ." becomes "a.b___", and
    // ".." becomes "__", so no component can mean the parent folder.
    for (qsizetype i = out.size() - 1; i >= 0 && (out.at(i) == QLatin1Char('.') || out.at(i) == QLatin1Char(' ')); --i)
        out[i] = QLatin1Char('_');
    if (out.isEmpty())
        out = QStringLiteral("_");
    // The device test needs the final characters, and the length cut comes last because this "_"
    // adds a unit that must be counted.
    if (is_reserved_device(out))
        out.prepend(QLatin1Char('_'));
    return fit_length(out);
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
    // The attributes of an entry marked Missing are not consulted; such an entry is hidden only by
    // its leading dot.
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
    // Without a separator `cut` is -1, so mid(0) tests the whole text as the name.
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
    // The cast looks at the dynamic type, so std::filesystem::filesystem_error, which derives from
    // std::system_error, is recognised too.
    if (const auto* se = dynamic_cast<const std::system_error*>(&e))
        return platform::error_means_locked(se->code());
    return false;
}

namespace {
// 4 MiB, shared by read_ahead_file() and sha256_file(), so the early hint covers exactly the first
// window that hashing asks for.
constexpr std::uint64_t kReadAhead = 4 << 20;
}

void read_ahead_file(const QString& path) noexcept
{
    // The function is noexcept, so an exception leaving it would end the program; the catch must
    // take every type.
    try {
        platform::InputFile(fs_long(path)).read_ahead(0, kReadAhead);
    } catch (...) {
        // A file that cannot be opened now is reported when it is hashed.
    }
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
    constexpr std::size_t kPiece = 64 << 10;
    // The default `chunk` of 1048576 is reduced to 65536, and 0 is raised to 1, because an empty
    // buffer could never bring the loop forward.
    std::vector<unsigned char> buf(std::clamp<std::size_t>(chunk, 1, kPiece));
    std::uint64_t pos = 0;
    std::uint64_t asked = kReadAhead;
    in.read_ahead(0, asked);
    for (;;) {
        const std::size_t n = in.read(buf.data(), buf.size());
        if (n == 0)
            break;
        pos += n;
        // `asked` is the end of the range already requested, so no byte is requested twice. After
        // a first block of 65536 bytes the window should end at 4259840, and only the 65536 bytes
        // from 4194304 on are requested. This precedes the digest update so that the disk works
        // while the block is hashed.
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
    // The result grows until a read returns 0, without asking for the size first; an empty file
    // gives an empty array.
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
