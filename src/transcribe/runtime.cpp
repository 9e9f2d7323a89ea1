/*
 * Installs the speech component and chooses which plugin file the process uses.
 * SpeechRuntime::install resolves a source (the mirror's signed manifest, or the pinned packages
 * with consent), downloads the packages, unpacks them into the site folder through extract_package
 * and writes the installation record last, so the record stands for a finished unpacking.
 * SpeechRuntime::load picks a plugin through activate and opens it. The choice is kept in
 * g_active, shared by the whole process and guarded by g_active_mutex.
 */
#include "transcribe/runtime.h"

#include "platform/long_path.h"
#include "platform/run_key.h"
#include "util/c_ptr.h"
#include "util/path.h"

#include <QUrl>
#include <fstream>
#include <mutex>
#include <openssl/evp.h>
#include "logs/log.h"
#include <stdexcept>
#include <string>
#include <zip.h>

namespace verdolina::transcribe {

namespace fs = std::filesystem;

namespace {

using Zip = util::CPtr<zip_t, zip_discard>;
using ZipFile = util::CPtr<zip_file_t, zip_fclose>;

const QString kLongPrefix = QStringLiteral("\\\\?\\");

// The packages are pinned and checked, but a reader of outside bytes still
// stops somewhere: entries and bytes written per archive.
constexpr zip_int64_t kMaxEntries = 200000;
// 32 GiB, or 34359738368 bytes, summed over the entries of one archive.
constexpr std::uint64_t kMaxBytes = 32ull << 30;

// The message of libzip belongs to the archive handle, so it is copied into the exception before
// unwinding closes the archive. A null handle gives an empty message.
[[noreturn]] void zip_failure(const char* what, zip_t* za, const fs::path& archive)
{
    const char* text = za ? zip_strerror(za) : "";
    throw std::runtime_error(std::string(what) + " " + util::path_to_utf8(archive) + ": " + text);
}

// Refuses absolute names, a colon anywhere (a drive letter or a named stream on Windows) and ".."
// as a whole component. "a/../b" is refused although it would stay inside; "a..b" passes. Names
// must already use "/".
bool escapes(const QString& name)
{
    if (name.startsWith(u'/') || name.contains(u':'))
        return true;
    for (const QString& c : name.split(u'/'))
        if (c == QLatin1String(".."))
            return true;
    return false;
}

} // namespace

// Parts of the packages that are not unpacked. The closing "/" limits a prefix to the folder:
// "onnxruntime/tools/x.py" is skipped, "onnxruntime/tools.py" is not.
const QStringList& skip_prefixes()
{
    static const QStringList prefixes { QStringLiteral("onnxruntime/tools/"),
        QStringLiteral("onnxruntime/transformers/"), QStringLiteral("onnxruntime/quantization/"),
        QStringLiteral("onnxruntime/datasets/") };
    return prefixes;
}

// Adds the prefix once: 200 characters stay as they are, 201 get it, and a path that has it is
// returned unchanged.
QString _long(const QString& path)
{
    if (path.startsWith(kLongPrefix))
        return path;
    if (path.size() > 200)
        return kLongPrefix + path;
    return path;
}

// Unpacks one archive over whatever is in dest, replacing files of the same name. An exception
// leaves the entries written so far; SpeechRuntime::install copes by clearing the site folder
// before it unpacks and recording the installation afterwards.
void extract_package(const fs::path& archive, const fs::path& dest)
{
    // The root is made canonical like each target below, otherwise the comparison of the two would
    // fail on a link or a relative path.
    const fs::path root = fs::weakly_canonical(fs::absolute(dest));
    int err = 0;
    Zip za(zip_open(util::path_to_utf8(archive).c_str(), ZIP_RDONLY, &err));
    if (!za) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, err);
        const std::string text = zip_error_strerror(&ze);
        zip_error_fini(&ze);
        throw std::runtime_error("cannot open the archive " + util::path_to_utf8(archive) + ": " + text);
    }
    const zip_int64_t count = zip_get_num_entries(za.get(), 0);
    if (count < 0 || count > kMaxEntries)
        zip_failure("too many entries in", za.get(), archive);
    std::uint64_t written = 0;
    std::string buf(CHUNK, '\0');
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* raw = zip_get_name(za.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        if (!raw)
            zip_failure("unreadable entry name in", za.get(), archive);
        QString name = QString::fromUtf8(raw);
        // Must come before the checks and the prefix test, which know only "/" as a separator.
        name.replace(u'\\', u'/');
        const fs::path target = fs::weakly_canonical(root / util::path_from_qstring(name));
        const auto rel = target.lexically_relative(root);
        // Second check, on the resolved path: it also catches a way out through a link already
        // present in dest. The root itself (".") is no valid target either.
        const bool outside = rel.empty() || rel == "." || *rel.begin() == "..";
        if (escapes(name) || outside)
            throw DownloadError(QStringLiteral("недопустимый путь в архиве: ") + name, QStringLiteral("bad_archive"));
        bool skipped = false;
        for (const QString& prefix : skip_prefixes())
            skipped = skipped || name.startsWith(prefix);
        if (skipped)
            continue;
        if (name.endsWith(u'/')) {
            fs::create_directories(platform::long_path(target));
            continue;
        }
        // An archive need not list its folders, so the parents are created for each file.
        fs::create_directories(platform::long_path(target.parent_path()));
        ZipFile zf(zip_fopen_index(za.get(), static_cast<zip_uint64_t>(i), 0));
        if (!zf)
            zip_failure("cannot read an entry of", za.get(), archive);
        std::ofstream out(platform::long_path(target), std::ios::binary | std::ios::trunc);
        if (!out)
            throw fs::filesystem_error(
                "cannot create the file", target, std::error_code(errno, std::generic_category()));
        for (;;) {
            const zip_int64_t n = zip_fread(zf.get(), buf.data(), buf.size());
            if (n < 0)
                throw std::runtime_error("damaged entry " + std::string(raw) + " in " + util::path_to_utf8(archive)
                    + ": " + zip_file_strerror(zf.get()));
            if (n == 0)
                break;
            // Counted from the bytes really unpacked, not from the sizes the archive states, and
            // checked before the write.
            written += static_cast<std::uint64_t>(n);
            if (written > kMaxBytes)
                zip_failure("too much data in", za.get(), archive);
            out.write(buf.data(), n);
            if (!out)
                throw fs::filesystem_error(
                    "cannot write the file", target, std::error_code(errno, std::generic_category()));
        }
        // Buffered data may reach the disk only on close, so a full disk can show up here first.
        out.close();
        if (!out)
            throw fs::filesystem_error(
                "cannot write the file", target, std::error_code(errno, std::generic_category()));
    }
}

} // namespace verdolina::transcribe

// --- the component ---

namespace verdolina::transcribe {

namespace {

// A row with a null name ends the table, which also keeps the array valid when there are no pins.
struct Pin {
    const char* name;
    const char* url;
    std::int64_t size;
    const char* sha256;
};

// Generated from runtime_pins.txt by the build; empty until a release fills it.
const Pin kPins[] = {
#include "runtime_pins.inc"
    {nullptr, nullptr, 0, nullptr}};

#ifdef _WIN32
const QString kPlatform = QStringLiteral("-win_amd64");
#else
const QString kPlatform = QStringLiteral("-linux_x86_64");
#endif

const QString kPackagesFolder = QStringLiteral("packages");

std::mutex g_active_mutex;
// The plugin file chosen for this process, or none yet. Read and write it under g_active_mutex.
std::optional<fs::path> g_active;

// A variable that names no regular file counts as unset, so the search goes on to the bundled
// plugin.
std::optional<fs::path> env_plugin()
{
    const QString v = qEnvironmentVariable(SPEECH_PLUGIN_ENV);
    if (v.isEmpty())
        return std::nullopt;
    std::error_code ec;
    fs::path p = util::path_from_qstring(v);
    if (!fs::is_regular_file(p, ec))
        return std::nullopt;
    return p;
}

// The plugin the build puts beside the program, in its "speech" folder.
std::optional<fs::path> bundled_plugin()
{
    const std::string exe = platform::executable_path();
    if (exe.empty())
        return std::nullopt;
    std::error_code ec;
    fs::path p = util::path_from_utf8(exe).parent_path() / "speech" / util::path_from_qstring(plugin_file_name());
    if (!fs::is_regular_file(p, ec))
        return std::nullopt;
    return p;
}

// Ed25519 over the manifest's bytes; the signature is 64 raw bytes or their
// base64 text.
bool signature_valid(const std::string& data, const std::string& sig_raw, const QByteArray& key)
{
    QByteArray sig = QByteArray::fromStdString(sig_raw);
    // Base64 of 64 bytes takes at least 86 characters, so text cannot be mistaken for a raw
    // signature. Trimming allows a final line break; a decoding error gives an empty array, which
    // the size check refuses.
    if (sig.size() != 64)
        sig = QByteArray::fromBase64(sig.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (sig.size() != 64 || key.size() != 32)
        return false;
    util::CPtr<EVP_PKEY, EVP_PKEY_free> pkey(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
        reinterpret_cast<const unsigned char*>(key.constData()), static_cast<std::size_t>(key.size())));
    if (!pkey)
        return false;
    util::CPtr<EVP_MD_CTX, EVP_MD_CTX_free> ctx(EVP_MD_CTX_new());
    // No digest is named because Ed25519 hashes the message itself; for the same reason the data
    // is verified in one call, not in pieces.
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1)
        return false;
    // Only 1 means a valid signature; other results, negative ones included, are failures.
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(sig.constData()),
               static_cast<std::size_t>(sig.size()), reinterpret_cast<const unsigned char*>(data.data()),
               data.size())
        == 1;
}

} // namespace

const QString BUILD_TAG = QStringLiteral("vsp1-" VERDOLINA_TOOLCHAIN_TAG);
// Both the folder under the root and the item on the mirror. It contains the build tag and the
// platform, so a component installed for another tag lies in another folder and does not count as
// installed. BUILD_TAG and kPlatform must stay defined above it, as constants in one source are
// initialised in order.
const QString RUNTIME_NAME = QStringLiteral("speech-runtime-") + BUILD_TAG + kPlatform;
const QString ENGINE_MODULE = QStringLiteral("verdolina_speech");

// The order of the tests matters: a MinGW build defines _WIN32 too, so its own macro is asked
// first.
const QStringList& stdlib_modules()
{
#if defined(_MSC_VER)
    static const QStringList m = {QStringLiteral("msvcp140.dll"), QStringLiteral("vcruntime140.dll"),
        QStringLiteral("vcruntime140_1.dll")};
#elif defined(VERDOLINA_MINGW_RUNTIME_DLLS)
    // The tool chain's runtime shipped beside the program; no Visual C++ DLL
    // is needed, which a Windows without its redistributable lacks.
    static const QStringList m = { QStringLiteral("libstdc++-6.dll"), QStringLiteral("libgcc_s_seh-1.dll"),
        QStringLiteral("libwinpthread-1.dll") };
#elif defined(_WIN32)
    static const QStringList m = {}; // linked statically
#else
    static const QStringList m = {QStringLiteral("libstdc++.so.6"), QStringLiteral("libgcc_s.so.1")};
#endif
    return m;
}

const std::map<QString, std::vector<FileSpec>>& pinned_packages()
{
    static const std::map<QString, std::vector<FileSpec>> m = [] {
        std::map<QString, std::vector<FileSpec>> out;
        std::vector<FileSpec> list;
        for (const Pin* p = kPins; p->name; ++p)
            list.push_back(FileSpec {QString::fromUtf8(p->name), QString::fromUtf8(p->url), p->size,
                QString::fromUtf8(p->sha256), {}});
        // Without pins the tag gets no entry at all, and lookups see "not found" rather than an
        // empty list.
        if (!list.empty())
            out[BUILD_TAG] = std::move(list);
        return out;
    }();
    return m;
}

// Download size per build tag: files of 10 and 20 bytes give 30. A file of unknown size adds 0, so
// the sum is then a lower bound.
const std::map<QString, std::int64_t>& pinned_total()
{
    static const std::map<QString, std::int64_t> m = [] {
        std::map<QString, std::int64_t> out;
        for (const auto& [tag, files] : pinned_packages()) {
            std::int64_t sum = 0;
            for (const auto& f : files)
                sum += f.size.value_or(0);
            out[tag] = sum;
        }
        return out;
    }();
    return m;
}

QByteArray release_key()
{
    // The release's public key (not a secret); the release build replaces it.
    static const QByteArray k = QByteArray::fromHex(VERDOLINA_RELEASE_KEY_HEX);
    return k;
}

SpeechRuntime::SpeechRuntime(fs::path root)
    : root_(std::move(root))
{
}

fs::path SpeechRuntime::dir() const { return root_ / util::path_from_qstring(RUNTIME_NAME); }
fs::path SpeechRuntime::site() const { return dir() / "site"; }
fs::path SpeechRuntime::packages() const { return dir() / util::path_from_qstring(kPackagesFolder); }
fs::path SpeechRuntime::plugin_path() const
{
    return site() / util::path_from_qstring(ENGINE_MODULE) / util::path_from_qstring(plugin_file_name());
}

std::optional<util::Json> SpeechRuntime::info() const { return read_installed(dir()); }

// Needs both the record and the module's folder. The plugin file itself is not looked at here;
// SpeechPlugin::open reports it when missing.
bool SpeechRuntime::installed() const
{
    std::error_code ec;
    return info().has_value() && fs::is_directory(site() / util::path_from_qstring(ENGINE_MODULE), ec);
}

// Tells whether load would have a file to try, without loading it. A standard exception during the
// search counts as no.
bool SpeechRuntime::importable() const
{
    try {
        return installed() || env_plugin().has_value() || bundled_plugin().has_value();
    } catch (const std::exception&) {
        return false;
    }
}

// Pins given by the caller replace the built-in ones entirely, even when the list is empty.
std::vector<FileSpec> SpeechRuntime::pinned(const std::optional<std::vector<FileSpec>>& pins) const
{
    if (pins)
        return *pins;
    auto it = pinned_packages().find(BUILD_TAG);
    return it == pinned_packages().end() ? std::vector<FileSpec> {} : it->second;
}

// Tries the mirror first. A DownloadError there, a wrong signature included, leads to the pinned
// packages if there are any and the user has agreed; otherwise the exception says which of the two
// is lacking.
Source SpeechRuntime::resolve(Downloader& dl, const RuntimeInstallOptions& options) const
{
    try {
        // The files of the component are code this program loads: the
        // manifest counts only with the release's signature beside it.
        const QString item = mirror_url() + u'/' + RUNTIME_NAME;
        std::string bytes, sig;
        try {
            bytes = dl.get_bytes(item + QStringLiteral("/manifest.json"));
            sig = dl.get_bytes(item + QStringLiteral("/manifest.json.sig"));
        } catch (const api::NetworkUnavailable& e) {
            // A mirror that is not there while the pinned packages' host
            // answers is a missing mirror, not a lost network.
            const auto pins = pinned(options.pins);
            // Without pins there is no second host to compare with, so the network error stands.
            if (pins.empty() || !host_down_alone(dl, e, pins.front().url))
                throw;
            throw SourceUnavailable(QStringLiteral("зеркало загрузки недоступно: ") + item);
        }
        // Verified over the bytes as received and before parsing, so unsigned content does not
        // reach the parser.
        if (!signature_valid(bytes, sig, options.release_key.isEmpty() ? release_key() : options.release_key))
            throw DownloadError(QStringLiteral("подпись манифеста компонента неверна"), kBadManifest);
        auto doc = util::parse_or_none(bytes);
        if (!doc)
            throw SourceUnavailable(QStringLiteral("не JSON: ") + item);
        return Source {QStringLiteral("mirror"), parse_manifest(*doc, item), item};
    } catch (const DownloadCancelled&) {
        throw;
    } catch (const DownloadError&) {
        // Nothing pinned for this build: no consent can make a source of it.
        if (pinned(options.pins).empty())
            throw RuntimeUnavailable();
        if (!options.allow_thirdparty)
            throw ThirdPartyConsentRequired();
    }
    std::vector<FileSpec> files = pinned(options.pins);
    // The origin is the host the archives come from, as the pins name it.
    const QString origin = QUrl(files.front().url).host();
    return Source {QStringLiteral("thirdparty"), std::move(files), origin};
}

// The lock is held to the end, so a second installation cannot clear the folder while this one
// unpacks. Cancelling works through the downloader only; the unpacking that follows does not ask.
Source SpeechRuntime::install(const RuntimeInstallOptions& options) const
{
    const fs::path d = dir();
    InstallLock lock(d);
    std::vector<fs::path> paths;
    Source src;
    {
        DownloaderOptions o;
        o.should_cancel = options.should_cancel;
        o.on_progress = options.on_progress;
        o.ca_file = options.ca_file;
        Downloader dl(o);
        // Resolved before the old record is removed: with no source or no consent, the existing
        // installation stays as it was.
        src = resolve(dl, options);
        std::error_code ec;
        // From here until write_installed the component counts as not installed, so an
        // interruption cannot leave a half-filled folder that looks complete.
        fs::remove(d / INSTALLED, ec);
        paths = dl.download_all(src.files, packages());
    }
    std::error_code ec;
    // Clears files of an earlier installation that the new packages may no longer contain. The
    // downloads lie beside this folder, not in it, and survive.
    fs::remove_all(site(), ec);
    fs::create_directories(site());
    // Files with another extension are downloaded and recorded but not unpacked.
    for (const fs::path& p : paths)
        if (util::path_to_qstring(p.extension()) == PACKAGE_EXT)
            extract_package(p, site());
    write_installed(d, RUNTIME_NAME, src);
    // The component is installed now; a package that cannot be deleted
    // costs disk space only.
    for (const fs::path& p : paths) {
        std::error_code rm;
        fs::remove(p, rm);
        if (rm)
            logs::get_logger("transcribe")->warn("runtime cleanup failed: {}", rm.message());
    }
    return src;
}

// Order of choice: installed component, environment variable, bundled plugin. If the bundled one
// was active and a component is then installed, the next call switches to it; a changed variable
// alone switches nothing. Finding no plugin leaves the earlier choice in place.
void SpeechRuntime::activate() const
{
    std::optional<fs::path> found;
    if (installed())
        found = plugin_path();
    else if (!(found = env_plugin()))
        found = bundled_plugin();
    std::lock_guard lock(g_active_mutex);
    // The installed component goes first; a plugin once chosen stays until
    // a component is installed.
    if (found && (!g_active || (installed() && *g_active != *found)))
        g_active = found;
}

std::shared_ptr<SpeechPlugin> SpeechRuntime::load() const
{
    // activate has released the mutex before active_plugin takes it; std::mutex must not be locked
    // twice by one thread.
    activate();
    const auto file = active_plugin();
    if (!file)
        throw RuntimeMissing(QStringLiteral("модуль распознавания речи не установлен"));
    return SpeechPlugin::open(*file);
}

std::optional<fs::path> active_plugin()
{
    std::lock_guard lock(g_active_mutex);
    return g_active;
}

// Overrides the choice without checking the file. None clears it, so the next activate chooses
// afresh; a plugin already opened stays loaded.
void set_active_plugin(const std::optional<fs::path>& file)
{
    std::lock_guard lock(g_active_mutex);
    g_active = file;
}

} // namespace verdolina::transcribe
