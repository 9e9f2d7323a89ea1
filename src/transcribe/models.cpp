/*
 * Finds where the speech model's files can be fetched, installs them in a folder per preset and
 * tells whether an installation is complete. ModelStore::install takes the folder's InstallLock,
 * has resolve_source choose the mirror or, with consent, the third-party repository, downloads the
 * files and writes a JSON record last. That record, read back by read_installed, is what marks a
 * model as installed. Source addresses come from settings shared behind one mutex, with built-in
 * values where a setting is empty.
 */
#include "transcribe/models.h"

#include "api/errors.h"
#include "platform/atomic_file.h"
#include "platform/file_lock.h"
#include "platform/memory_status.h"
#include "platform/private_files.h"
#include "util/path.h"
#include "util/text.h"

#include <QDateTime>
#include <QSet>
#include <QStringDecoder>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <set>

namespace verdolina::transcribe {

namespace fs = std::filesystem;

const QString MIRROR_URL = QStringLiteral("https://download.verdolina.ru/downloads/models");
const QString THIRDPARTY_HOST = QStringLiteral("huggingface.co");
// Needs THIRDPARTY_HOST to be initialised already; within one file globals are set up in the order
// they are written.
const QString THIRDPARTY_URL = QStringLiteral("https://") + THIRDPARTY_HOST;

// Listed at "main" until a release pins a verified commit; every large file
// is checked against the SHA-256 of the listing's large-file record.
const ModelPreset MODEL { QStringLiteral("turbo"), QStringLiteral("Модуль распознавания речи"),
    QStringLiteral("faster-whisper-large-v3-turbo"), QStringLiteral("mobiuslabsgmbh/faster-whisper-large-v3-turbo"),
    1547 * MB, QString(), QStringLiteral("main") };
const QString DEFAULT_PRESET = QStringLiteral("turbo");

// Copies MODEL on first use, so the first call must come after this file's globals are set up.
const std::map<QString, ModelPreset>& presets()
{
    static const std::map<QString, ModelPreset> all { { MODEL.key, MODEL } };
    return all;
}

// Names accepted from a third-party listing, beside the vocabulary files that is_model_file also
// lets in.
const QStringList& model_files()
{
    static const QStringList names { QStringLiteral("config.json"), QStringLiteral("model.bin"),
        QStringLiteral("tokenizer.json"), QStringLiteral("preprocessor_config.json") };
    return names;
}

// Without these a model does not count as installed. preprocessor_config.json is fetched when
// offered but its absence is tolerated.
const QStringList& required_files()
{
    static const QStringList names { QStringLiteral("config.json"), QStringLiteral("model.bin"),
        QStringLiteral("tokenizer.json") };
    return names;
}

// Counts in units of 2^30 bytes with a decimal comma: 1610612736 bytes read "≈ 1,5 ГБ".
QString ModelPreset::size_text() const
{
    const double gib = util::round_half_even(static_cast<double>(approx_bytes) / 1073741824.0, 1);
    QString text = QStringLiteral("≈ ") + QString::number(gib, 'f', 1) + QStringLiteral(" ГБ");
    return text.replace(u'.', u',');
}

std::int64_t Source::total() const
{
    // A file of unknown size counts as 0, so the sum can be lower than what is really downloaded.
    std::int64_t sum = 0;
    for (const auto& f : files)
        sum += f.size.value_or(0);
    return sum;
}

namespace {

// m guards the three strings. An empty one means the built-in value applies.
struct Configured {
    std::mutex m;
    QString mirror, hub, revision;
};

Configured& configured()
{
    static Configured c;
    return c;
}

} // namespace

// Replaces all three under one lock, so an empty argument brings back the default and does not
// keep the earlier setting.
void configure_sources(const QString& mirror, const QString& hub, const QString& revision)
{
    auto& c = configured();
    std::lock_guard lock(c.m);
    c.mirror = mirror;
    c.hub = hub;
    c.revision = revision;
}

QString hub_url()
{
    auto& c = configured();
    std::lock_guard lock(c.m);
    return c.hub.isEmpty() ? THIRDPARTY_URL : c.hub;
}

QString model_revision()
{
    auto& c = configured();
    std::lock_guard lock(c.m);
    return c.revision.isEmpty() ? MODEL.revision : c.revision;
}

// The environment variable wins over the setting, and the setting over the built-in address.
QString mirror_url()
{
    QString url = qEnvironmentVariable("VERDOLINA_MODELS_URL");
    if (url.isEmpty()) {
        auto& c = configured();
        std::lock_guard lock(c.m);
        url = c.mirror.isEmpty() ? MIRROR_URL : c.mirror;
    }
    // Callers append "/" and a name, so "models//" is cut to "models" first.
    while (url.endsWith(u'/'))
        url.chop(1);
    return url;
}

bool is_model_file(const QString& path)
{
    return model_files().contains(path) || path.startsWith(QLatin1String("vocabulary."));
}

Source mirror_source(Downloader& dl, const QString& name, const QString& base, const QString& hub)
{
    // An empty base means the configured mirror; the manifest and the files lie under the preset's
    // name there.
    const QString item = (base.isEmpty() ? mirror_url() : base) + u'/' + name;
    util::Json doc;
    try {
        doc = dl.get_json(item + QStringLiteral("/manifest.json"));
    } catch (const api::NetworkUnavailable& e) {
        // The network error passes on unchanged unless host_down_alone finds the mirror alone at
        // fault. Only then does it become SourceUnavailable, which names the address that failed.
        if (!host_down_alone(dl, e, hub))
            throw;
        throw SourceUnavailable(QStringLiteral("зеркало загрузки недоступно: ") + item);
    }
    return Source { QStringLiteral("mirror"), parse_manifest(doc, item), item };
}

// Builds the file list from the repository's tree listing at one revision. Entries that are not
// files or not part of a model are skipped; each one kept gets a download address at that same
// revision.
Source thirdparty_source(Downloader& dl, const QString& repo, const QString& revision, const QString& hub)
{
    const util::Json doc
        = dl.get_json(hub + QStringLiteral("/api/models/") + repo + QStringLiteral("/tree/") + revision);
    if (!doc.is_array())
        throw SourceUnavailable(QStringLiteral("неожиданный ответ стороннего источника"));
    Source src { QStringLiteral("thirdparty"), {}, hub + u'/' + repo };
    QSet<QString> seen;
    for (const auto& it : doc) {
        if (!it.is_object() || util::get_string(it, "type") != QLatin1String("file"))
            continue;
        const QString raw = util::get_string(it, "path");
        if (!is_model_file(raw))
            continue;
        const QString path = safe_rel_path(raw);
        // Static so that the reference below can bind to it when an entry has no large-file
        // record.
        static const util::Json empty = util::Json::object();
        const auto lfs_it = it.find("lfs");
        const util::Json& lfs = lfs_it != it.end() && lfs_it->is_object() ? *lfs_it : empty;
        FileSpec f;
        f.path = path;
        f.url = hub + u'/' + repo + QStringLiteral("/resolve/") + revision + u'/' + path;
        // 64 hex digits are the length of a SHA-256. Any other id is left out, and the file then
        // carries no checksum.
        if (const QString oid = util::get_string(lfs, "oid"); oid.size() == 64)
            f.sha256 = oid;
        const auto size_of = [](const util::Json& obj) -> std::optional<std::int64_t> {
            const auto s = obj.find("size");
            if (s == obj.end() || !s->is_number_integer())
                return std::nullopt;
            return s->get<std::int64_t>();
        };
        // The size in the large-file record is preferred; the entry's own size is used only when
        // that is absent.
        f.size = size_of(lfs);
        if (!f.size)
            f.size = size_of(it);
        seen.insert(path);
        src.files.push_back(std::move(f));
    }
    // Checked here, before any file is fetched, so an incomplete repository is refused at the
    // start.
    for (const QString& name : required_files())
        if (!seen.contains(name))
            throw SourceUnavailable(QStringLiteral("в стороннем репозитории нет файлов модели"));
    return src;
}

// Tries the mirror first and falls back to the third party on a DownloadError. The handler for a
// cancelled download stands first because handlers are tried in order.
Source resolve_source(Downloader& dl, const ModelPreset& preset, bool allow_thirdparty, const QString& hub)
{
    try {
        return mirror_source(dl, preset.name, {}, hub);
    } catch (const DownloadCancelled&) {
        // The user stopped it while the manifest came: no source question.
        throw;
    } catch (const DownloadError&) {
        // Without consent the mirror's own error is replaced by this one, and thirdparty_source is
        // not reached.
        if (!allow_thirdparty)
            throw ThirdPartyConsentRequired();
    }
    // The release's pin of the default model can be replaced by a setting.
    QString revision = preset.revision;
    if (preset.key == MODEL.key) {
        // The lock ends with this block, so it is not held during the network request that
        // follows.
        auto& c = configured();
        std::lock_guard lock(c.m);
        if (!c.revision.isEmpty())
            revision = c.revision;
    }
    return thirdparty_source(dl, preset.repo, revision, hub);
}

// Records what was fetched and from where. An unknown size or checksum is written as null, which
// keeps it distinct from a real value.
void write_installed(const fs::path& d, const QString& name, const Source& src)
{
    util::Json files = util::Json::array();
    for (const auto& f : src.files) {
        util::Json entry = util::Json::object();
        entry["path"] = util::u8(f.path);
        entry["size"] = f.size ? util::Json(*f.size) : util::Json(nullptr);
        entry["sha256"] = f.sha256 ? util::Json(util::u8(*f.sha256)) : util::Json(nullptr);
        files.push_back(std::move(entry));
    }
    util::Json record = util::Json::object();
    record["name"] = util::u8(name);
    record["source"] = util::u8(src.kind);
    record["origin"] = util::u8(src.origin);
    record["installed_at"]
        = util::u8(QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + "+00:00");
    record["files"] = std::move(files);
    std::string text = util::dumps_indented(record, 1);
#ifdef _WIN32
    // The stream below is opened in binary mode, which translates nothing, so Windows line ends
    // are put in by hand.
    std::string crlf;
    for (char c : text) {
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    text = std::move(crlf);
#endif
    // In place: a torn write reads as no record, so nothing counts as
    // installed that was not finished.
    std::ofstream out(d / INSTALLED, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Buffered bytes may reach the disk only on close, so the state is tested after it; a full
    // disk may show up only then.
    out.close();
    if (!out)
        throw fs::filesystem_error(
            "cannot write the installation record", d / INSTALLED, std::error_code(errno, std::generic_category()));
}

// Returns the record, or none when the file is missing, too large, unreadable, not valid UTF-8 or
// not a JSON object. Callers thus treat a damaged record like an absent one.
std::optional<util::Json> read_installed(const fs::path& d)
{
    // A record is a few kilobytes; a larger file is not one.
    constexpr std::uintmax_t kMaxRecord = 4u * 1024 * 1024;
    std::error_code ec;
    const fs::path file = d / INSTALLED;
    if (!fs::is_regular_file(file, ec) || fs::file_size(file, ec) > kMaxRecord || ec)
        return std::nullopt;
    std::string text;
    try {
        text = platform::read_whole_file(file);
    } catch (const fs::filesystem_error&) {
        return std::nullopt;
    }
    // Decoded only to learn whether the bytes are valid UTF-8; the result is thrown away and the
    // parser gets the original text.
    QStringDecoder utf8(QStringDecoder::Utf8);
    (void)QString(utf8(QByteArrayView(text.data(), static_cast<qsizetype>(text.size()))));
    if (utf8.hasError())
        return std::nullopt;
    auto value = util::parse_or_none(text);
    if (!value || !value->is_object())
        return std::nullopt;
    return value;
}

// In-process exclusion first (a lock file may not exclude two handles of
// one process everywhere), then the OS lock for other processes.
struct InstallLock::Held {
    fs::path key;
    std::optional<platform::FileLock> file;
};

namespace {

// Folders being installed by this process. g_busy is touched only under g_busy_mutex, and each
// removal wakes the waiters.
std::mutex g_busy_mutex;
std::condition_variable g_busy_cv;
std::set<fs::path> g_busy;

} // namespace

// Waits until no other InstallLock in this process holds the same folder, then takes the lock
// file.
InstallLock::InstallLock(const fs::path& folder)
    : held_(std::make_unique<Held>())
{
    // Absolute and normalised, so that "models/x" and "models/./x" count as one folder. Links are
    // not resolved.
    held_->key = fs::absolute(folder).lexically_normal();
    {
        std::unique_lock lock(g_busy_mutex);
        // The condition is tested again at each wake-up, since notify_all also wakes threads
        // waiting for other folders.
        g_busy_cv.wait(lock, [&] { return !g_busy.count(held_->key); });
        g_busy.insert(held_->key);
    }
    // g_busy_mutex is already released here, so a wait for another process does not hold up work
    // on other folders.
    try {
        const fs::path parent = held_->key.parent_path();
        platform::create_private_directories(parent);
        // += joins without a separator, giving ".name.lock" beside the model folder. Deleting the
        // model folder therefore leaves the lock file alone.
        fs::path name = ".";
        name += held_->key.filename();
        name += ".lock";
        held_->file.emplace(parent / name);
    } catch (...) {
        // A constructor that throws gets no destructor call, so the key must be given back here or
        // later installs into the folder would wait for ever.
        std::lock_guard lock(g_busy_mutex);
        g_busy.erase(held_->key);
        g_busy_cv.notify_all();
        throw;
    }
}

InstallLock::~InstallLock()
{
    // The file lock goes first. Were the key freed before it, a waiting thread of this process
    // could try the lock file while this object still held it.
    held_->file.reset();
    std::lock_guard lock(g_busy_mutex);
    g_busy.erase(held_->key);
    g_busy_cv.notify_all();
}

ModelStore::ModelStore(fs::path root)
    : root_(std::move(root))
{
}

fs::path ModelStore::dir(const ModelPreset& preset) const
{
    return root_ / util::path_from_qstring(preset.name);
}

std::optional<util::Json> ModelStore::info(const ModelPreset& preset) const
{
    return read_installed(dir(preset));
}

// Needs both a readable record and the required files. Sizes and checksums are not compared with
// the record.
bool ModelStore::installed(const ModelPreset& preset) const
{
    if (!info(preset))
        return false;
    std::error_code ec;
    for (const QString& name : required_files())
        if (!fs::is_regular_file(dir(preset) / util::path_from_qstring(name), ec))
            return false;
    return true;
}

// Adds up all regular files under the preset's folder, finished ones included. Symbolic links are
// left out, since is_regular_file alone would follow them.
std::int64_t ModelStore::partial_bytes(const ModelPreset& preset) const
{
    std::error_code ec;
    const fs::path d = dir(preset);
    if (!fs::is_directory(d, ec))
        return 0;
    std::int64_t sum = 0;
    // increment(ec) ends the walk on an error where ++ would throw. Errors of a single file go to
    // e2, so one that vanishes meanwhile is just not counted.
    for (auto it = fs::recursive_directory_iterator(d, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        std::error_code e2;
        if (it->is_regular_file(e2) && !it->is_symlink(e2)) {
            const auto n = it->file_size(e2);
            if (!e2)
                sum += static_cast<std::int64_t>(n);
        }
    }
    return sum;
}

// Tells which source an install would start from, with a 20 second timeout. "thirdparty" means
// only that the mirror gave no usable manifest; it is no check that the files are there.
QString ModelStore::probe(const ModelPreset& preset, const fs::path& ca_file) const
{
    DownloaderOptions o;
    o.timeout = 20.0;
    o.ca_file = ca_file;
    Downloader dl(o);
    try {
        mirror_source(dl, preset.name);
        return QStringLiteral("mirror");
    } catch (const DownloadError&) {
        return QStringLiteral("thirdparty");
    }
}

// The order matters: lock, source, old record out, download, new record. An exception leaves at
// the step where it occurs, and the lock is released last.
Source ModelStore::install(const ModelPreset& preset, const InstallOptions& options)
{
    const fs::path d = dir(preset);
    InstallLock lock(d);
    DownloaderOptions o;
    o.should_cancel = options.should_cancel;
    o.on_progress = options.on_progress;
    o.ca_file = options.ca_file;
    Downloader dl(o);
    Source src = resolve_source(dl, preset, options.allow_thirdparty, options.hub.isEmpty() ? hub_url() : options.hub);
    std::error_code ec;
    // Removed only once a source is known, so a failed lookup leaves an existing installation
    // counted. It must go before the download, or a half-replaced folder would still pass as
    // installed. A missing record is no error.
    fs::remove(d / INSTALLED, ec);
    dl.download_all(src.files, d);
    dl.close();
    write_installed(d, preset.name, src);
    return src;
}

// Failures are dropped; what could not be deleted still shows in partial_bytes.
void ModelStore::remove(const ModelPreset& preset) const noexcept
{
    std::error_code ec;
    fs::remove_all(dir(preset), ec);
}

std::optional<std::uint64_t> total_ram_bytes()
{
    return platform::total_physical_memory();
}

// Measures the memory only when the caller gives no figure. An unknown or zero amount yields no
// warning.
std::optional<QString> low_ram_warning(std::optional<std::uint64_t> ram)
{
    if (!ram)
        ram = total_ram_bytes();
    if (!ram || *ram == 0)
        return std::nullopt;
    // The 5% margin allows for machines that report slightly less than their nominal memory. With
    // a minimum of 8 GiB the limit would be 7.6 GiB: 7.8 passes and 6 is warned about as "6,0".
    if (static_cast<double>(*ram) >= 0.95 * static_cast<double>(MIN_RAM_BYTES))
        return std::nullopt;
    QString amount = QString::number(static_cast<double>(*ram) / 1073741824.0, 'f', 1);
    amount.replace(u'.', u',');
    return QStringLiteral("На этом компьютере ") + amount
        + QStringLiteral(" ГБ оперативной памяти, а модулю распознавания речи нужно не менее 8 ГБ. "
                         "Распознавание может идти очень медленно или прерваться из-за нехватки памяти; "
                         "закройте другие программы перед запуском.");
}

} // namespace verdolina::transcribe
