#pragma once
// Opening an archive: the header, the keys from the password, the password
// proved by the check value before any chunk is read, then the manifest.
#include "backup/format.h"
#include "backup/keys.h"
#include "backup/stream.h"

#include <filesystem>
#include <memory>

namespace verdolina::platform {
class InputFile;
}

namespace verdolina::backup {

// The description of the archive; restores and writes nothing. Only the
// chunks that hold the manifest are read.
BackupInfo read_info(const std::filesystem::path& path, const QString& password);

namespace detail {

// An opened archive: the file, the reader at the first record, the keys.
struct OpenArchive {
    std::unique_ptr<platform::InputFile> file;
    std::unique_ptr<FileSource> source;
    std::unique_ptr<DecReader> reader;
    Keys keys;
    OpenArchive();
    OpenArchive(OpenArchive&&) noexcept;
    ~OpenArchive();
};

// BackupError "Не удалось открыть файл копии: …." when the file does not
// open; the header's errors; WrongPassword.
OpenArchive open_stream(const std::filesystem::path& path, const QString& password);
// The same over any source (the fuzz target reads from memory).
std::unique_ptr<DecReader> open_source(Source& src, const QString& password, Keys& keys);

// The first record as the description: CorruptBackup "нет описания копии"
// unless it is "M", "описание копии" unless it reads as one.
BackupInfo manifest(const std::filesystem::path& path, RecordSource& r);
BackupInfo manifest_from(const std::filesystem::path& path, const std::string& data);

} // namespace detail

} // namespace verdolina::backup
