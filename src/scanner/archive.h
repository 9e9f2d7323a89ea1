#pragma once
// Unpacks one ZIP archive of a case folder into a folder of its own, refusing
// archives that would fill the disk (member count and unpacked size, both
// checked on the central directory before anything is written and the size
// again on the bytes written), archives that are encrypted or damaged, and
// member names that would land outside the folder or name another file than
// the one written. The archive itself is only read.
#include "util/error.h"

#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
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
// "в архиве больше N файлов" with the limit N.
QString too_many_files_text(std::int64_t max_files);

struct ZipLimits {
    std::int64_t max_bytes;
    std::int64_t max_files;
};

struct ExtractedFile {
    QString inner; // safe relative path inside the archive, "/" between components
    std::filesystem::path disk; // dest joined with those components
};

// Whether two names differing only in letter case name one file here.
#ifdef _WIN32
inline constexpr bool kNamesFoldCase = true;
#else
inline constexpr bool kNamesFoldCase = false;
#endif

// `dest` is emptied first (only once the limits and the encryption flag
// pass). File members in central-directory order; unsafe names are skipped
// silently. Two members that would be one file on disk (the same name, or with
// `fold_case` names differing in case only) never overwrite each other: the
// later one is written under a name with " (2)", " (3)" ... before its
// extension. A member whose data turn out damaged rejects the whole archive
// as "архив повреждён" and removes `dest`. Errors of the file system
// (a full disk, a refused name) reach the caller unchanged.
std::vector<ExtractedFile> extract_zip(const QString& archive, const std::filesystem::path& dest,
    const ZipLimits& limits, bool fold_case = kNamesFoldCase);

// The member's relative path with "/" separators, or none when the name is
// unsafe: empty, absolute, with a drive or stream colon, "..", a component
// ending in a dot or a space, or a control character.
std::optional<QString> safe_member(const QString& name);

// A stored name: UTF-8 when flagged so (bit 11), else CP866; cut at the first
// NUL; backslashes read as "/".
QString decode_name(QByteArrayView raw, bool utf8_flag);

} // namespace verdolina::scanner
