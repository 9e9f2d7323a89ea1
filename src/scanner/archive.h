#pragma once
// Unpacks one ZIP archive of a case folder into a folder of its own, refusing
// archives that would fill the disk (member count and unpacked size, both
// checked on the central directory before anything is written and the size
// again on the bytes written), archives that are encrypted or damaged, and
// member names that would land outside the folder. A member whose name the
// file system would refuse or change is written under a made-safe name and
// listed under its own. The archive itself is only read.
#include "util/error.h"

#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace verdolina::scanner {

// The archive was not unpacked; message() is the reason for the user.
class ArchiveRejected : public Error {
public:
    explicit ArchiveRejected(const QString& message, std::string cause = {})
        : Error(message)
        , cause_(std::move(cause))
    {
    }
    const char* type_name() const noexcept override { return "ArchiveRejected"; }
    // The reader's or the system's error behind "архив повреждён".
    const std::string& cause() const noexcept { return cause_; }

private:
    std::string cause_;
};

inline const QString kArchiveDamaged = QStringLiteral("архив повреждён");
inline const QString kArchiveTooLarge = QStringLiteral("распакованный размер архива превышает лимит");
inline const QString kArchiveEncrypted = QStringLiteral("архив зашифрован");
// A scan's warning for `n` members of an archive skipped for their names.
QString skipped_members_text(const QString& archive_rel, int n);

// The scan's archives together would unpack to more than the limit.
inline const QString kArchivesTooLarge = QStringLiteral("распакованный размер архивов папки превышает лимит");
inline const QString kArchiveNoSpace = QStringLiteral("на диске нет места для распаковки архива");
inline const QString kArchiveUnwritable = QStringLiteral("архив не удалось распаковать во временную папку");
// "в архиве больше N файлов" with the limit N.
QString too_many_files_text(std::int64_t max_files);
// The reason for a failure of the file system while unpacking: a full disk
// or anything else.
QString unpack_failure_text(const std::error_code& ec);

struct ZipLimits {
    std::int64_t max_bytes;
    std::int64_t max_files;
};

struct ExtractedFile {
    QString inner; // the member's relative path inside the archive, "/" between components
    std::filesystem::path disk; // dest joined with the made-safe form of those components
    std::int64_t size = 0; // bytes written
};

// Whether two names differing only in letter case name one file here.
#ifdef _WIN32
inline constexpr bool kNamesFoldCase = true;
#else
inline constexpr bool kNamesFoldCase = false;
#endif

// `dest` is emptied first (only once the limits and the encryption flag
// pass). File members in central-directory order; names that point outside
// (absolute, a drive, ".."), and paths longer than the system opens, are
// skipped, counted in `skipped` and the log. Each component
// is written as safe_file_name() makes it. Two members that would be one file
// on disk (the same name, or with `fold_case` names differing in case only)
// never overwrite each other: the later one is shown and written with
// " (2)", " (3)" ... before its extension. A member whose data turn out
// damaged rejects the whole archive as "архив повреждён", a full disk as
// kArchiveNoSpace, any other failure of the file system as
// kArchiveUnwritable; each removes `dest`.
std::vector<ExtractedFile> extract_zip(const QString& archive, const std::filesystem::path& dest,
    const ZipLimits& limits, bool fold_case = kNamesFoldCase, int* skipped = nullptr);

// The member's relative path with "/" separators, bidirectional controls
// removed and control characters shown as "_"; none when the name points
// outside: empty, absolute, beginning with a drive ("C:"), or with "..".
std::optional<QString> safe_member(const QString& name);

// A stored name: UTF-8 when flagged so (bit 11), else CP866; cut at the first
// NUL; backslashes read as "/".
QString decode_name(QByteArrayView raw, bool utf8_flag);

} // namespace verdolina::scanner
