#include "scanner/archive.h"

#include "logs/log.h"
#include "platform/file_io.h"
#include "platform/private_files.h"
#include "scanner/codepage.h"
#include "scanner/fs.h"
#include "util/c_ptr.h"
#include "util/path.h"
#include "util/russian.h"
#include "util/text.h"

#include <QStringList>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <system_error>
#include <zip.h>

namespace verdolina::scanner {

namespace fs = std::filesystem;

namespace {

using Zip = util::CPtr<zip_t, zip_discard>;
using ZipFile = util::CPtr<zip_file_t, zip_fclose>;

constexpr std::size_t kBlock = 1048576;

struct Member {
    zip_uint64_t index;
    QString name;
    std::uint64_t size;
    bool encrypted;
};

#ifndef _WIN32
// Only the open by name reports a bare error code.
std::string zip_error_text(int code)
{
    zip_error_t ze;
    zip_error_init_with_code(&ze, code);
    std::string s = zip_error_strerror(&ze);
    zip_error_fini(&ze);
    return s;
}
#endif

Zip open_archive(const QString& archive)
{
    const fs::path p = fs_long(archive);
#ifdef _WIN32
    zip_error_t ze;
    zip_error_init(&ze);
    zip_source_t* src = zip_source_win32w_create(p.c_str(), 0, -1, &ze);
    zip_t* za = src ? zip_open_from_source(src, ZIP_RDONLY, &ze) : nullptr;
    if (!za) {
        if (src)
            zip_source_free(src);
        std::string cause = zip_error_strerror(&ze);
        zip_error_fini(&ze);
        throw ArchiveRejected(kArchiveDamaged, cause);
    }
    zip_error_fini(&ze);
    return Zip(za);
#else
    int err = 0;
    zip_t* za = zip_open(util::path_to_utf8(p).c_str(), ZIP_RDONLY, &err);
    if (!za)
        throw ArchiveRejected(kArchiveDamaged, zip_error_text(err));
    return Zip(za);
#endif
}

// The file members in central-directory order, folders left out.
std::vector<Member> list_members(zip_t* za)
{
    std::vector<Member> out;
    const zip_int64_t n = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        const auto idx = static_cast<zip_uint64_t>(i);
        zip_stat_t st;
        zip_stat_init(&st);
        const char* raw = zip_get_name(za, idx, ZIP_FL_ENC_RAW);
        const char* strict = zip_get_name(za, idx, ZIP_FL_ENC_STRICT);
        if (zip_stat_index(za, idx, 0, &st) != 0 || !raw || !strict)
            throw ArchiveRejected(kArchiveDamaged, zip_strerror(za));
        // The strict reading equals the stored bytes exactly when the name is
        // flagged as UTF-8 or is plain ASCII, where UTF-8 reads the same.
        const bool utf8 = std::strcmp(raw, strict) == 0;
        Member m;
        m.index = idx;
        m.name = decode_name(QByteArrayView(raw, static_cast<qsizetype>(std::strlen(raw))), utf8);
        if (m.name.endsWith(QLatin1Char('/')))
            continue;
        m.size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
        m.encrypted = (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE;
        out.push_back(std::move(m));
    }
    return out;
}

void abandon(platform::OutputFile& f) noexcept
{
    try {
        f.close();
    } catch (const std::system_error&) {
    }
}

void remove_quietly(const fs::path& dest)
{
    std::error_code ec;
    platform::remove_tree(fs_long(from_fs(dest)), ec);
}

bool is_within(const fs::path& p, const fs::path& root, bool fold_case)
{
    auto key = [&](const fs::path& x) {
        const QString s = from_fs(x.lexically_normal());
        return fold_case ? util::lower(s) : s;
    };
    const QString ps = key(p);
    QString rs = key(root);
    while (rs.size() > 1 && (rs.endsWith(QLatin1Char('/')) || rs.endsWith(QLatin1Char('\\'))))
        rs.chop(1);
    if (!ps.startsWith(rs))
        return false;
    if (ps.size() == rs.size())
        return false; // the folder itself is no member file
    const QChar sep = ps.at(rs.size());
    return sep == QLatin1Char('/') || sep == QLatin1Char('\\');
}

QString numbered(const QString& component, int n, bool is_file)
{
    const QString tag = QStringLiteral(" (%1)").arg(n);
    const qsizetype dot = is_file ? component.lastIndexOf(QLatin1Char('.')) : -1;
    if (dot > 0)
        return component.left(dot) + tag + component.mid(dot);
    return component + tag;
}

// Paths already written in this call, as the file system compares them, so
// that no later member lands on an earlier one (or on one of its folders).
// Each component is written under its made-safe form; the name shown keeps
// the member's own, with " (2)", " (3)" ... where two would meet on disk.
class DiskNames {
public:
    explicit DiskNames(bool fold_case)
        : fold_(fold_case)
    {
    }

    struct Claimed {
        QStringList shown;
        QStringList disk;
    };

    Claimed claim(const QStringList& components)
    {
        Claimed out;
        QString prefix;
        for (qsizetype k = 0; k < components.size(); ++k) {
            const bool last = k + 1 == components.size();
            QString cand = components[k];
            QString disk;
            QString key;
            for (int n = 2;; ++n) {
                disk = safe_file_name(cand);
                key = prefix + QLatin1Char('/') + (fold_ ? util::lower(disk) : disk);
                const auto it = used_.find(key);
                if (it == used_.end()) {
                    used_.emplace(key, last);
                    break;
                }
                if (!last && !it->second)
                    break; // an existing folder of ours: go on inside it
                cand = numbered(components[k], n, last);
            }
            out.shown << cand;
            out.disk << disk;
            prefix = key;
        }
        return out;
    }

private:
    bool fold_;
    std::map<QString, bool> used_; // key -> is a file
};

// Steps 7 on of the extraction: `dest` emptied, then every member with a
// usable name written under its made-safe name; `skipped` counts the others.
std::vector<ExtractedFile> write_members(zip_t* za, const std::vector<Member>& infos, const fs::path& dest,
    const ZipLimits& limits, bool fold_case, int& skipped)
{
    remove_quietly(dest);
    platform::create_private_directories(fs_long(from_fs(dest)));
    const fs::path root = fs::weakly_canonical(dest);

    std::vector<ExtractedFile> out;
    DiskNames names(fold_case);
    int renamed = 0;
    // Not zeroed: a small archive touches only the pages it reads into.
    const std::unique_ptr<char[]> buf(new char[kBlock]);
    std::int64_t written = 0;
    for (const auto& m : infos) {
        const std::optional<QString> rel = safe_member(m.name);
        if (!rel) {
            ++skipped;
            continue;
        }
        const auto parts = names.claim(rel->split(QLatin1Char('/')));
        if (parts.disk != parts.shown)
            ++renamed;
        fs::path target = dest;
        for (const QString& c : parts.disk)
            target /= to_fs(c);
        const fs::path opened = fs_long(from_fs(target));
        // A path longer than the system opens is skipped like an unsafe name,
        // before resolving it fails as the open would.
        if (!path_fits(opened)) {
            ++skipped;
            continue;
        }
        std::optional<platform::OutputFile> file;
        try {
            if (!is_within(fs::weakly_canonical(target), root, fold_case)) {
                ++skipped;
                continue;
            }
            platform::create_private_directories(fs_long(from_fs(target.parent_path())));
            file.emplace(opened);
        } catch (const std::system_error& e) {
            // Refused for its length all the same (a file system of shorter
            // names, a resolved form longer than the system takes): this
            // member alone is lost.
            if (e.code() != std::errc::filename_too_long)
                throw;
            ++skipped;
            continue;
        }
        platform::OutputFile& outf = *file;

        ZipFile zf(zip_fopen_index(za, m.index, 0));
        if (!zf) {
            const std::string cause = zip_strerror(za);
            abandon(outf);
            remove_quietly(dest);
            throw ArchiveRejected(kArchiveDamaged, cause);
        }
        std::int64_t size = 0;
        for (;;) {
            const zip_int64_t n = zip_fread(zf.get(), buf.get(), kBlock);
            if (n < 0) {
                // A CRC mismatch or undecodable data: nothing of this archive
                // may stand as if it were the member's content.
                const std::string cause = zip_file_strerror(zf.get());
                abandon(outf);
                remove_quietly(dest);
                throw ArchiveRejected(kArchiveDamaged, cause);
            }
            if (n == 0)
                break;
            written += n;
            size += n;
            if (written > limits.max_bytes) {
                abandon(outf);
                remove_quietly(dest);
                throw ArchiveRejected(kArchiveTooLarge);
            }
            outf.write(buf.get(), static_cast<std::size_t>(n));
        }
        outf.close();
        out.push_back({ parts.shown.join(QLatin1Char('/')), target, size });
    }
    if (skipped || renamed)
        logs::get_logger("scanner")->info("archive members: skipped={} renamed={}", skipped, renamed);
    return out;
}

} // namespace

QString unpack_failure_text(const std::error_code& ec)
{
    if (platform::is_disk_full(ec))
        return kArchiveNoSpace;
    return kArchiveUnwritable;
}

QString skipped_members_text(const QString& archive_rel, int n)
{
    return QStringLiteral("В архиве %1 пропущено файлов: %2 (их имена указывают за пределы архива или слишком длинны).")
        .arg(archive_rel)
        .arg(n);
}

QString too_many_files_text(std::int64_t max_files)
{
    return QStringLiteral("в архиве больше ")
        + util::counted(max_files, QStringLiteral("файла"), QStringLiteral("файлов"), QStringLiteral("файлов"));
}

QString decode_name(QByteArrayView raw, bool utf8_flag)
{
    const qsizetype nul = raw.indexOf('\0');
    if (nul >= 0)
        raw = raw.first(nul);
    QString s = utf8_flag ? QString::fromUtf8(raw) : decode_cp866(raw);
    s.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return s;
}

std::optional<QString> safe_member(const QString& name)
{
    QString norm = without_bidi_controls(name);
    norm.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (norm.isEmpty() || norm.startsWith(QLatin1Char('/')))
        return std::nullopt;
    // "C:..." names a drive (or a drive's current folder): absolute.
    if (norm.size() >= 2 && norm.at(1) == QLatin1Char(':') && norm.at(0).unicode() < 0x80 && norm.at(0).isLetter())
        return std::nullopt;
    QStringList parts;
    for (QString c : norm.split(QLatin1Char('/'))) {
        if (c.isEmpty() || c == QLatin1String("."))
            continue;
        if (c == QLatin1String(".."))
            return std::nullopt;
        // A control character has no visible form to show.
        for (QChar& ch : c)
            if (ch.unicode() < 0x20 || ch.unicode() == 0x7F)
                ch = QLatin1Char('_');
        parts << c;
    }
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(QLatin1Char('/'));
}

std::vector<ExtractedFile> extract_zip(
    const QString& archive, const fs::path& dest, const ZipLimits& limits, bool fold_case, int* skipped)
{
    Zip za = open_archive(archive);
    const std::vector<Member> infos = list_members(za.get());

    // The refusals that need no writing come first, in this order, and leave
    // `dest` as it was.
    if (static_cast<std::int64_t>(infos.size()) > limits.max_files)
        throw ArchiveRejected(too_many_files_text(limits.max_files));
    std::uint64_t declared = 0;
    for (const auto& m : infos) {
        declared += m.size;
        if (declared < m.size || declared > static_cast<std::uint64_t>(std::max<std::int64_t>(limits.max_bytes, 0)))
            throw ArchiveRejected(kArchiveTooLarge);
    }
    for (const auto& m : infos)
        if (m.encrypted)
            throw ArchiveRejected(kArchiveEncrypted);

    // From here on the archive's copies are ours: any failure of the file
    // system (a full disk, a refused name) is this archive's, and takes
    // what was written of it away.
    try {
        int dropped = 0;
        auto files = write_members(za.get(), infos, dest, limits, fold_case, dropped);
        if (skipped)
            *skipped = dropped;
        return files;
    } catch (const std::system_error& e) {
        remove_quietly(dest);
        throw ArchiveRejected(unpack_failure_text(e.code()), e.code().message());
    }
}

} // namespace verdolina::scanner
