#pragma once
// What every download of the speech components shares: the record of one
// file or part (FileSpec), the mirror's manifest and its parser, the digest
// of a file on disk, and the family of download errors, each with a code on
// which the transcription task and screens act.
//
// A manifest is a JSON array of entries, or an object whose "files" is one:
//   {"path": "model.bin", "size": 7, "sha256": "<64 hex>", "url"?: "...",
//    "parts"?: [{"path": "model.bin.p000", "size": 3, "sha256": ...}, ...]}
// Every path is made safe before it is joined to a destination folder.
#include "platform/crypto.h"
#include "util/error.h"
#include "util/json.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace verdolina::transcribe {

// Block size of every read, write and digest of these files.
inline constexpr std::size_t CHUNK = 1048576;

struct FileSpec {
    QString path; // safe, "/"-separated, relative to the destination
    QString url;
    std::optional<std::int64_t> size; // none: not compared
    std::optional<QString> sha256; // lower-case hex; none: not compared
    std::vector<FileSpec> parts; // concatenated in order; empty: fetched whole

    bool operator==(const FileSpec&) const = default;
};

// The failures of provisioning. The text is the message when one was given,
// else the code; a non-empty `code` replaces the class code for one error.
class DownloadError : public Error {
public:
    explicit DownloadError(const QString& message = {}, const QString& code = {})
        : DownloadError(message, code, QStringLiteral("download_failed"))
    {
    }
    const QString& code() const noexcept { return code_; }
    const char* type_name() const noexcept override { return "DownloadError"; }

protected:
    DownloadError(const QString& message, const QString& code, const QString& class_code)
        : Error(!message.isEmpty() ? message : (!code.isEmpty() ? code : class_code))
        , code_(!code.isEmpty() ? code : class_code)
    {
    }

private:
    QString code_;
};

class DownloadCancelled : public DownloadError {
public:
    explicit DownloadCancelled(const QString& message = {}, const QString& code = {})
        : DownloadError(message, code, QStringLiteral("cancelled"))
    {
    }
    const char* type_name() const noexcept override { return "DownloadCancelled"; }
};

class IntegrityError : public DownloadError {
public:
    explicit IntegrityError(const QString& message = {}, const QString& code = {})
        : DownloadError(message, code, QStringLiteral("integrity"))
    {
    }
    const char* type_name() const noexcept override { return "IntegrityError"; }
};

class SourceUnavailable : public DownloadError {
public:
    explicit SourceUnavailable(const QString& message = {}, const QString& code = {})
        : DownloadError(message, code, QStringLiteral("source_unavailable"))
    {
    }
    const char* type_name() const noexcept override { return "SourceUnavailable"; }
};

class ThirdPartyConsentRequired : public DownloadError {
public:
    explicit ThirdPartyConsentRequired(const QString& message = {}, const QString& code = {})
        : DownloadError(message, code, QStringLiteral("thirdparty_consent"))
    {
    }
    const char* type_name() const noexcept override { return "ThirdPartyConsentRequired"; }
};

// No build of the runtime component exists for this program's build tag:
// no source can serve it, so nothing is waited for.
class RuntimeUnavailable : public DownloadError {
public:
    RuntimeUnavailable()
        : DownloadError(QStringLiteral("Компонент распознавания речи для этой сборки недоступен."), {},
              QStringLiteral("runtime_unavailable"))
    {
    }
    const char* type_name() const noexcept override { return "RuntimeUnavailable"; }
};

class RuntimeMissing : public DownloadError {
public:
    explicit RuntimeMissing(const QString& message = {}, const QString& code = {})
        : DownloadError(message, code, QStringLiteral("runtime_missing"))
    {
    }
    const char* type_name() const noexcept override { return "RuntimeMissing"; }
};

inline const QString kBadManifest = QStringLiteral("bad_manifest");

// The entries of a decoded manifest, in its order; `base_url` is the
// manifest's folder address. Throws DownloadError "bad_manifest" naming the
// first bad entry.
std::vector<FileSpec> parse_manifest(const util::Json& data, const QString& base_url);

// A path from outside made relative and "/"-separated, or DownloadError
// "bad_manifest" when it is empty, absolute, climbs with "..", holds a colon
// or names nothing.
QString safe_rel_path(const util::Json& p);
QString safe_rel_path(const QString& p);

using platform::Sha256;

// SHA-256 of a file's bytes in lower-case hex, read `chunk` bytes at a time.
// File-system errors pass through.
std::string sha256_file(const std::filesystem::path& path, std::size_t chunk = CHUNK);

} // namespace verdolina::transcribe
