#pragma once
// The speech runtime component's packages: ZIP archives unpacked into the
// component's "site" folder, every entry kept inside it.
#include "transcribe/download.h"

#include <QString>
#include <QStringList>
#include <filesystem>

namespace verdolina::transcribe {

// Tool and sample folders of the voice-activity runtime that recognition
// never uses; entries under them are not unpacked.
const QStringList& skip_prefixes();

// Unpacks one archive into `dest` (which exists). DownloadError
// "bad_archive" for an entry that would land outside `dest` or on it; the
// entries written before stay. Errors of the archive and the disk pass on.
void extract_package(const std::filesystem::path& archive, const std::filesystem::path& dest);

// The path as text, in the Windows long-path form "\\?\..." when longer
// than 200 characters.
QString _long(const QString& path);

} // namespace verdolina::transcribe
