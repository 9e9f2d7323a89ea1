#pragma once
// The speech model: its one preset, where its files come from (the
// system's mirror first, the public model hub only with the user's consent)
// and the store that installs it under the models folder with an
// installation record, "installed.json", whose presence together with the
// required files is what "installed" means.
#include "transcribe/downloader.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <vector>

namespace verdolina::transcribe {

inline constexpr std::int64_t MB = 1048576;
inline constexpr std::uint64_t MIN_RAM_BYTES = 8589934592ull;
inline constexpr const char* INSTALLED = "installed.json";

struct ModelPreset {
    QString key;
    QString title;
    QString name; // folder under the models root, item name on the mirror
    QString repo; // owner/name on the public model hub
    std::int64_t approx_bytes = 0;
    QString hint;
    QString revision = QStringLiteral("main");

    // "≈ 1,5 ГБ"
    QString size_text() const;
};

// Settings of the release: the mirror's default base address, the hub's
// host and the pinned revision of the model's repository.
extern const QString MIRROR_URL;
extern const QString THIRDPARTY_HOST;
extern const QString THIRDPARTY_URL;

extern const ModelPreset MODEL;
extern const QString DEFAULT_PRESET;
const std::map<QString, ModelPreset>& presets();

const QStringList& model_files();
const QStringList& required_files();

struct Source {
    QString kind; // "mirror" or "thirdparty"
    std::vector<FileSpec> files;
    QString origin;

    std::int64_t total() const;
};

// The settings of the speech sources: the mirror's base address, the hub's
// base address and the model's pinned revision; an empty value keeps the
// built-in one. Process-wide, set when the settings are read.
void configure_sources(const QString& mirror, const QString& hub, const QString& revision);
QString hub_url();
QString model_revision();

// $VERDOLINA_MODELS_URL (read on every call), else the configured mirror
// or MIRROR_URL, without
// trailing "/". The downloader refuses an address that is not HTTPS (plain
// HTTP only to the loopback interface) as an unavailable source.
QString mirror_url();

bool is_model_file(const QString& path);

// A mirror whose host cannot be resolved or connected to while the hub
// accepts a connection is an unavailable mirror (SourceUnavailable), not a
// lost network: NetworkUnavailable only when neither can be reached. Only a
// connection is opened to the hub; nothing is asked of it.
Source mirror_source(Downloader& dl, const QString& name, const QString& base = {}, const QString& hub = hub_url());
// `hub` is the hub's base address (THIRDPARTY_URL; another in tests).
Source thirdparty_source(Downloader& dl, const QString& repo, const QString& revision = QStringLiteral("main"),
    const QString& hub = hub_url());
// The mirror; on any DownloadError the hub with consent, else
// ThirdPartyConsentRequired. NetworkUnavailable (neither the mirror nor
// the hub can be reached) never leads to the hub.
// The preset's revision gives way to a configured one.
Source resolve_source(
    Downloader& dl, const ModelPreset& preset, bool allow_thirdparty, const QString& hub = hub_url());

// Writes `d`/installed.json in place: name, source kind and origin, the
// time in UTC and each file's path, size and digest.
void write_installed(const std::filesystem::path& d, const QString& name, const Source& src);
// The record of a folder as an object, or none (missing, unreadable, not
// JSON, not an object).
std::optional<util::Json> read_installed(const std::filesystem::path& d);

// Keeps two installations of one folder apart, in this process and
// between processes; the second waits and then finds the files complete.
class InstallLock {
public:
    explicit InstallLock(const std::filesystem::path& folder);
    ~InstallLock();
    InstallLock(const InstallLock&) = delete;
    InstallLock& operator=(const InstallLock&) = delete;

private:
    struct Held;
    std::unique_ptr<Held> held_;
};

struct InstallOptions {
    bool allow_thirdparty = false;
    std::function<bool()> should_cancel;
    ProgressCb on_progress;
    std::filesystem::path ca_file; // tests: the mirror's certificate
    QString hub; // empty: hub_url()
};

class ModelStore {
public:
    explicit ModelStore(std::filesystem::path root);

    std::filesystem::path dir(const ModelPreset& preset) const;
    std::optional<util::Json> info(const ModelPreset& preset) const;
    bool installed(const ModelPreset& preset) const;
    std::int64_t partial_bytes(const ModelPreset& preset) const;
    // "mirror" or "thirdparty"; NetworkUnavailable passes through.
    QString probe(const ModelPreset& preset, const std::filesystem::path& ca_file = {}) const;
    Source install(const ModelPreset& preset, const InstallOptions& options = {});
    void remove(const ModelPreset& preset) const noexcept;

    const std::filesystem::path& root() const noexcept { return root_; }

private:
    std::filesystem::path root_;
};

std::optional<std::uint64_t> total_ram_bytes();
// The warning for a computer with less memory than the speech module needs,
// or none (enough, or unknown).
std::optional<QString> low_ram_warning(std::optional<std::uint64_t> ram = std::nullopt);

} // namespace verdolina::transcribe
