#pragma once
// The small read-only file operations under the scan, the archive unpacker and
// the watcher: the long-path form and its inverse, hidden and system entries,
// errors that mean another program holds a file, a streamed SHA-256, a
// whole-file read and the regular-file test. Nothing here creates, writes,
// renames or deletes anything.
#include "platform/file_info.h"

#include <QByteArray>
#include <QString>
#include <climits>
#include <cstddef>
#include <exception>
#include <filesystem>

namespace verdolina::scanner {

// Path text and file-system paths: UTF-8 names on POSIX, UTF-16 on Windows.
std::filesystem::path to_fs(const QString& p);
QString from_fs(const std::filesystem::path& p);

// "\\?\" before a full path on Windows; elsewhere the absolute path. A path
// already in long form is returned unchanged, so applying it twice changes
// nothing.
QString long_path(const QString& path);
QString long_path(const std::filesystem::path& path);
// Removes "\\?\UNC\" (giving "\\") or "\\?\"; any other path is unchanged.
QString short_path(const QString& path);
// The path object of short_path(p).
std::filesystem::path as_path(const QString& p);
// long_path as a path object, ready for the file API.
std::filesystem::path fs_long(const QString& path);

// A leading dot counts at once, without reading any status; otherwise the
// hidden or system attribute. A status that cannot be read means false.
bool is_hidden_or_system(const platform::DirEntry& entry);
bool is_hidden_or_system(const QString& path);

// True for a permission error (access denied, operation not permitted) and
// for the Windows sharing and lock violations; false for anything else,
// including a missing file and errors that are not the system's.
bool is_locked_error(const std::exception& e);

// 64 lower-case hexadecimal digits; one block of `chunk` bytes in memory.
// Errors of opening and reading reach the caller unchanged.
QString sha256_file(const QString& path, std::size_t chunk = 1048576);
// Asks the system to start reading the first bytes of a file into its cache,
// so that the disk works on the next file while the current one is hashed.
// Only a hint: nothing fails.
void read_ahead_file(const QString& path) noexcept;

QByteArray read_bytes(const QString& path);

// Bidirectional embedding, override and isolate controls (U+202A..U+202E,
// U+2066..U+2069) removed: a name shown or written with them could display
// its extension reversed ("счёт\u202Efdp.exe" reads as "счётexe.pdf").
QString without_bidi_controls(const QString& name);

// The longest file name in the units the file system counts: UTF-16 units
// on Windows, bytes of UTF-8 elsewhere.
inline constexpr qsizetype kMaxNameUnits = 255;

// The longest whole path the system opens, in the same units: the long
// form's limit on Windows, PATH_MAX less its terminating NUL elsewhere.
#ifdef _WIN32
inline constexpr qsizetype kMaxPathUnits = 32767 - 1;
#else
inline constexpr qsizetype kMaxPathUnits = PATH_MAX - 1;
#endif
// Whether the system can open `p` as given, by the length of the whole path.
bool path_fits(const std::filesystem::path& p);

// One path component that the file systems of both platforms store exactly
// as given (the Windows rules apply everywhere, so a copy has one name on
// every machine). Characters < > : " / \ | ? * and controls become "_"; so
// does a trailing dot or blank; a reserved device name (CON, PRN, AUX, NUL,
// COM1..COM9, LPT1..LPT9, with any extension) gets "_" before it; a name
// over kMaxNameUnits is cut, keeping its extension, with "~" and 8 hex
// digits of the SHA-256 of the whole name before it, so cut names stay
// apart. A name that needs none of this comes back unchanged.
QString safe_file_name(const QString& name);

// A regular file in its own right: not a folder, a link or a device, and
// still present.
bool is_regular(const platform::DirEntry& entry);

} // namespace verdolina::scanner
