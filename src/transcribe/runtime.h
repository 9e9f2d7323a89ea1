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

#include "transcribe/models.h"
#include "transcribe/plugin.h"

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace verdolina::transcribe {

// ABI and toolchain of the plugin this build loads.
extern const QString BUILD_TAG;
// "speech-runtime-<BUILD_TAG>-<platform>": the component's folder under the
// models folder and its folder on the mirror.
extern const QString RUNTIME_NAME;
// The engine's folder inside "site"; the plugin file lies in it.
extern const QString ENGINE_MODULE;
// Libraries the plugin takes from the program's own installation.
const QStringList& stdlib_modules();
// The package archives pinned by the release for each build tag, in the
// order of download and unpacking (generated from runtime_pins.txt).
const std::map<QString, std::vector<FileSpec>>& pinned_packages();
const std::map<QString, std::int64_t>& pinned_total();
// The archives' extension.
inline const QString PACKAGE_EXT = QStringLiteral(".zip");
// The environment variable naming a plugin file to use when no component is
// installed (development, tests).
inline constexpr const char* SPEECH_PLUGIN_ENV = "VERDOLINA_SPEECH_PLUGIN";

// As for the model (its `hub` is not used), and:
struct RuntimeInstallOptions : InstallOptions {
    // The pinned archives in place of pinned_packages() (tests); none: the
    // build's own.
    std::optional<std::vector<FileSpec>> pins;
    // Ed25519 public key (32 raw bytes) that signs the mirror's manifest;
    // empty: release_key().
    QByteArray release_key;
};

// The release key of the mirror's runtime manifest.
QByteArray release_key();

class SpeechRuntime {
public:
    explicit SpeechRuntime(std::filesystem::path root);

    const std::filesystem::path& root() const noexcept { return root_; }
    std::filesystem::path dir() const;
    std::filesystem::path site() const;
    std::filesystem::path packages() const;
    // The plugin file of the installed component.
    std::filesystem::path plugin_path() const;

    std::optional<util::Json> info() const;
    bool installed() const;
    // Installed, or a plugin named by VERDOLINA_SPEECH_PLUGIN exists, or the
    // build put one beside the program ("speech" folder): available without
    // the component.
    bool importable() const;

    // A new copy of the build's pinned list (or of `pins`).
    std::vector<FileSpec> pinned(const std::optional<std::vector<FileSpec>>& pins = std::nullopt) const;
    Source resolve(Downloader& dl, const RuntimeInstallOptions& options = {}) const;
    Source install(const RuntimeInstallOptions& options = {}) const;

    // Makes the installed component (else the plugin of the environment, else
    // the one beside the program) the
    // one this process decodes and recognises with. Process-wide; repeated
    // calls change nothing more.
    void activate() const;
    // activate, then the loaded plugin; RuntimeMissing when there is none or
    // it cannot be loaded.
    std::shared_ptr<SpeechPlugin> load() const;

private:
    std::filesystem::path root_;
};

// The plugin that activation chose, if any (the decoder of iter_pcm).
std::optional<std::filesystem::path> active_plugin();
// Makes `file` the active plugin (activation; tests).
void set_active_plugin(const std::optional<std::filesystem::path>& file);

} // namespace verdolina::transcribe
