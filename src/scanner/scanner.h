#pragma once
// The folder scan: a preview of what a case folder holds, read without
// changing anything in it. Every file found gets its kind, its SHA-256 and a
// status against what the case already holds; further copies of a content
// are listed apart; ZIP archives are unpacked under the temporary folder and
// their files take their place; the counted files are measured against the
// limits of the settings.
#include "config/settings.h"
#include "platform/file_info.h"
#include "scanner/glob.h"
#include "util/error.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace verdolina::scanner {

// Stored and sent by its value ("new", "changed", ...).
enum class FileStatus { New, Changed, Processed, Unsupported, Filtered, Locked };

QString status_value(FileStatus s);
std::optional<FileStatus> status_from_value(const QString& value);
// "Новый", "Изменён", "Уже обработан", "Не поддерживается",
// "Пропущен по фильтру", "Пропущен (занят)".
QString status_label(FileStatus s);
const std::array<std::pair<FileStatus, QString>, 6>& status_labels();

inline const QString kResultsDir = QStringLiteral("_ИИ_результаты");
inline const QString kIgnoreFile = QStringLiteral(".ignore");
inline const QSet<QString> kIgnoredNames = { QStringLiteral(".ignore"), QStringLiteral("desktop.ini"),
    QStringLiteral(".ds_store"), QStringLiteral("thumbs.db") };

inline const QSet<QString> kPdfExt = { QStringLiteral(".pdf") };
inline const QSet<QString> kImageExt
    = { QStringLiteral(".jpg"), QStringLiteral(".jpeg"), QStringLiteral(".png"), QStringLiteral(".webp"),
          QStringLiteral(".tif"), QStringLiteral(".tiff"), QStringLiteral(".heic"), QStringLiteral(".bmp") };
inline const QSet<QString> kTextExt = { QStringLiteral(".docx"), QStringLiteral(".odt"), QStringLiteral(".txt"),
    QStringLiteral(".rtf"), QStringLiteral(".doc") };
inline const QSet<QString> kAudioExt
    = { QStringLiteral(".mp3"), QStringLiteral(".wav"), QStringLiteral(".m4a"), QStringLiteral(".mp4") };
inline const QSet<QString> kArchiveExt = { QStringLiteral(".zip") };
inline const QSet<QString> kSupportedExt = kPdfExt + kImageExt + kTextExt;

// "pdf", "image", "text", "audio", "archive" or "other"; `ext` carries its dot.
QString file_kind(const QString& ext);
// The name's suffix from its last dot, lower case; "" for none, for a name
// that only begins with a dot, and for one that ends with it.
QString file_suffix(const QString& name);

inline const QString kNoteAudio = QStringLiteral("Транскрибация недоступна в этой версии");
inline const QString kNoteReadError = QStringLiteral("Ошибка чтения");

struct ScanEntry {
    QString path; // usual form; for an archive member, its unpacked copy
    QString rel_path; // "/" separators; a member: archive's rel_path "/" inner path
    std::int64_t size = 0;
    double mtime = 0.0;
    QString ext;
    QString kind;
    FileStatus status = FileStatus::New;
    std::optional<QString> sha256;
    std::optional<QString> archive; // rel_path of the archive it came from
    bool included = true;
    std::optional<QString> note;

    QString name() const;
    QString status_label() const;
};

struct Duplicate {
    ScanEntry entry;
    QString duplicate_of; // rel_path of the copy that stays
};

struct FolderTotals {
    std::int64_t files = 0;
    std::int64_t bytes = 0;
    bool operator==(const FolderTotals&) const = default;
};

// The folder of one scan's archive copies. It goes, with everything in it,
// when the last holder of the scan's result lets go (the preview or the task
// that reads the members), so copies of case documents do not outlive
// their use.
class ArchiveCopies {
public:
    explicit ArchiveCopies(std::filesystem::path dir)
        : dir_(std::move(dir))
    {
    }
    ~ArchiveCopies();
    ArchiveCopies(const ArchiveCopies&) = delete;
    ArchiveCopies& operator=(const ArchiveCopies&) = delete;
    const std::filesystem::path& dir() const { return dir_; }

private:
    std::filesystem::path dir_;
};

struct ScanResult {
    QString root;
    std::vector<ScanEntry> entries;
    std::vector<Duplicate> duplicates;
    QStringList ignored;
    QStringList warnings;
    bool limit_exceeded = false;
    std::int64_t total_bytes = 0;
    // First path component ("." for the root) in order of first appearance.
    std::vector<std::pair<QString, FolderTotals>> subfolders;
    // Where the members' copies lie; none when no archive was unpacked.
    std::shared_ptr<ArchiveCopies> archive_copies;

    std::vector<ScanEntry> to_process() const;
    std::vector<ScanEntry> by_status(FileStatus s) const;
    const FolderTotals* subfolder(const QString& top) const;
};

// Answers the status of a file, given its relative path and SHA-256.
using KnownLookup = std::function<FileStatus(const QString& rel_path, const QString& sha256)>;

// One row of the case's documents: path, sha256 and status of `document`.
struct KnownDocument {
    QString path;
    QString sha256;
    QString status;
};

// PROCESSED when the content is among the processed documents ("recognized",
// "anonymized", "summarized") under any path; CHANGED when the path is held
// with another content; NEW otherwise. Answers from this snapshot only.
KnownLookup known_lookup(const std::vector<KnownDocument>& rows);

// The lookup over the `document` rows of a case, read once (none: the rows
// that belong to no case). `db` is the storage::Database, or anything with
// its query(); a template so that the scanner does not link the storage.
template<class Db> KnownLookup db_known_lookup(Db& db, std::optional<std::int64_t> case_id)
{
    std::vector<KnownDocument> docs;
    for (const auto& row : db.query("SELECT path, sha256, status FROM document WHERE case_id IS ?", { case_id }))
        docs.push_back({ row.to_text("path"), row.to_text("sha256"), row.to_text("status") });
    return known_lookup(docs);
}

// The scanned root is missing or is no folder.
class FolderNotFound : public Error {
public:
    FolderNotFound()
        : Error(QStringLiteral("папка не найдена"))
    {
    }
    const char* type_name() const noexcept override { return "FileNotFoundError"; }
};

struct ScanOptions {
    // Archives are unpacked under <tmp_dir>/zip, a private folder (the data
    // folder's tmp); none (or empty) means a fresh private folder of its own
    // in the system's temporary folder, made for the scan.
    std::optional<std::filesystem::path> tmp_dir;
    std::function<void(double seconds)> sleep; // the system's sleep when empty
    std::function<QString(const QString& path)> digest; // sha256_file when empty
    std::function<std::vector<platform::DirEntry>(const std::filesystem::path& dir)>
        list_dir; // platform::list_directory when empty
    // Each scan unpacks into a folder of its own, removed when its result
    // is gone; folders that a crash left in <tmp_dir>/zip and that are older
    // than this are removed when a scan starts.
    std::chrono::seconds archive_copies_max_age = std::chrono::hours(24);
};

class FolderScanner {
public:
    using Sleep = std::function<void(double seconds)>;
    using Digest = std::function<QString(const QString& path)>;
    using ListDir = std::function<std::vector<platform::DirEntry>(const std::filesystem::path& dir)>;

    using Options = ScanOptions;

    explicit FolderScanner(std::optional<config::Settings> settings = std::nullopt, Options options = {});

    const config::Settings& settings() const { return settings_; }
    const std::optional<std::filesystem::path>& tmp_dir() const { return options_.tmp_dir; }

    // Throws FolderNotFound. Blocks for locked_retry_delay at most once.
    ScanResult scan(const QString& root, const KnownLookup& known = {}) const;

    // The patterns of root/.ignore, empty when it cannot be read. Text that
    // is not UTF-8 is read as CP1251 (and logged) rather than refused.
    QStringList load_ignore(const QString& root) const;
    static bool matches(const QString& rel, const QStringList& patterns);
    // Office lock files, the service names, shortcuts and ".tmp" files.
    static bool system_ignored(const QString& name);
    // total_bytes, subfolders, limit_exceeded and the limit warnings.
    void check_limits(ScanResult& res) const;

private:
    struct Pass;
    void walk(Pass& p, const std::filesystem::path& cur, const QString& cur_rel, int depth) const;
    void expand_archive(Pass& p, ScanEntry entry) const;
    bool hash(ScanEntry& e) const;
    const std::filesystem::path& copies_dir(Pass& p) const;
    void remove_stale_copies() const;

    config::Settings settings_;
    Options options_;
};

} // namespace verdolina::scanner
