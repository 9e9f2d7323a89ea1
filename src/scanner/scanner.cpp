/*
 * Turns a case folder into a sorted list of entries with kind, hash and status, plus duplicates,
 * ignored names and warnings. A scan runs in a fixed order on one shared Pass: walk collects raw
 * entries, expand_archive replaces each readable ZIP with its members, hash fills in digests, then
 * duplicates are set apart, the caller's lookup gives statuses, and check_limits measures what
 * stays. Each step relies on the one before it, since the lookup and the search for duplicates
 * both need the hashes. The scanner itself stays unchanged by a scan; unpacked copies live as long
 * as the result that holds them.
 */
#include "scanner/scanner.h"

#include "logs/log.h"
#include "platform/crypto.h"
#include "platform/private_files.h"
#include "scanner/archive.h"
#include "scanner/codepage.h"
#include "scanner/fs.h"
#include "util/path.h"
#include "util/russian.h"
#include "util/text.h"

#include <QHash>
#include <algorithm>
#include <cstdlib>
#include <system_error>
#include <thread>

namespace verdolina::scanner {

namespace fs = std::filesystem;

namespace {

// A status without a row here gets an empty label from status_label, so a new FileStatus needs a
// row in both tables and a larger array size.
const std::array<std::pair<FileStatus, QString>, 6> kLabels = { {
    { FileStatus::New, QStringLiteral("Новый") },
    { FileStatus::Changed, QStringLiteral("Изменён") },
    { FileStatus::Processed, QStringLiteral("Уже обработан") },
    { FileStatus::Unsupported, QStringLiteral("Не поддерживается") },
    { FileStatus::Filtered, QStringLiteral("Пропущен по фильтру") },
    { FileStatus::Locked, QStringLiteral("Пропущен (занят)") },
} };

// Read in both directions, by status_value and status_from_value. Changing a string here means
// that values stored earlier no longer turn back into a status.
const std::array<std::pair<FileStatus, const char*>, 6> kValues = { {
    { FileStatus::New, "new" },
    { FileStatus::Changed, "changed" },
    { FileStatus::Processed, "processed" },
    { FileStatus::Unsupported, "unsupported" },
    { FileStatus::Filtered, "filtered" },
    { FileStatus::Locked, "locked" },
} };

// Kinds that walk leaves as New. An archive is among them because expand_archive handles it later;
// audio and other files become Unsupported.
const QSet<QString> kWalkableKinds
    = { QStringLiteral("pdf"), QStringLiteral("image"), QStringLiteral("text"), QStringLiteral("archive") };
// The same set without archives, so a ZIP inside a ZIP is listed as Unsupported and not unpacked
// in turn.
const QSet<QString> kMemberKinds = { QStringLiteral("pdf"), QStringLiteral("image"), QStringLiteral("text") };

// Lower case as code points: the order in which names and paths are sorted.
std::u32string sort_key(const QString& s)
{
    // Comparing code points rather than UTF-16 units puts characters beyond U+FFFF after the rest;
    // as surrogate pairs they would sort before U+FF21, for example.
    std::u32string out;
    for (char32_t c : util::lower(s).toUcs4())
        out.push_back(c);
    return out;
}

QString last_component(const QString& rel)
{
    // Without a slash lastIndexOf gives -1, so mid(0) returns the whole text.
    return rel.mid(rel.lastIndexOf(QLatin1Char('/')) + 1);
}

// The size limit as the user reads it: "2 ГБ", "500 МБ", "1,5 ГБ".
QString size_text(std::int64_t bytes)
{
    // One decimal at most, with a comma: 2.0 loses its last two characters and becomes "2", while
    // 1.5 becomes "1,5".
    const auto unit = [](double v, const char* name) {
        QString s = QString::number(v, 'f', 1);
        if (s.endsWith(QLatin1String(".0")))
            s.chop(2);
        s.replace(QLatin1Char('.'), QLatin1Char(','));
        return s + QLatin1Char(' ') + QString::fromUtf8(name);
    };
    const double b = static_cast<double>(bytes);
    // Units are binary and the largest that fits wins: 1610612736 bytes is 1.5 times 2^30, hence
    // "1,5 ГБ". One byte below 2^30 still falls to the next branch and rounds to "1024 МБ".
    if (bytes >= (std::int64_t(1) << 30))
        return unit(b / double(1 << 30), "ГБ");
    if (bytes >= (std::int64_t(1) << 20))
        return unit(b / double(1 << 20), "МБ");
    if (bytes >= 1024)
        return unit(b / 1024.0, "КБ");
    return QString::number(bytes) + QStringLiteral(" Б");
}

// is_copies_name relies on this prefix being five characters long; a change here must be carried
// over to its numbers.
constexpr const char* kCopiesPrefix = "scan-";
// A scan's own folder in the system's temporary folder, when it has no tmp_dir.
constexpr const char* kOwnCopiesPrefix = "verdolina-scan-";

// "scan-" and 16 lower-case hexadecimal digits: one scan's archive copies.
bool is_copies_name(const std::string& name)
{
    // 21 is the 5 characters of the prefix plus 16 digits. The length is tested first, so the
    // fixed offset below stays within the name.
    if (name.size() != 21 || name.compare(0, 5, kCopiesPrefix) != 0)
        return false;
    return std::all_of(
        name.begin() + 5, name.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

QStringList split_ignore_lines(const QString& text)
{
    QStringList out;
    qsizetype start = 0;
    const qsizetype n = text.size();
    // Stripping comes before the tests, so a line of blanks is dropped and an indented "#" still
    // starts a comment.
    auto take = [&](qsizetype end) {
        const QString line = util::strip(text.mid(start, end - start));
        if (!line.isEmpty() && !line.startsWith(QLatin1Char('#')))
            out << line;
    };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            take(i);
            // Steps over the second half of a CRLF, so that the pair ends one line. In "a\r\nb"
            // the break at 1 yields "a", and the next line starts at 3.
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
    }
    // A last line that has no line break after it is still taken.
    if (start < n)
        take(n);
    return out;
}

} // namespace

QString status_value(FileStatus s)
{
    for (const auto& [st, v] : kValues)
        if (st == s)
            return QString::fromLatin1(v);
    return {};
}

std::optional<FileStatus> status_from_value(const QString& value)
{
    // The comparison is exact, so "New" or an unknown word gives nullopt rather than a default
    // status.
    for (const auto& [st, v] : kValues)
        if (value == QLatin1String(v))
            return st;
    return std::nullopt;
}

QString status_label(FileStatus s)
{
    for (const auto& [st, label] : kLabels)
        if (st == s)
            return label;
    return {};
}

const std::array<std::pair<FileStatus, QString>, 6>& status_labels()
{
    return kLabels;
}

QString file_kind(const QString& ext)
{
    const QString low = util::lower(ext);
    if (kPdfExt.contains(low))
        return QStringLiteral("pdf");
    if (kImageExt.contains(low))
        return QStringLiteral("image");
    if (kTextExt.contains(low))
        return QStringLiteral("text");
    if (kAudioExt.contains(low))
        return QStringLiteral("audio");
    if (kArchiveExt.contains(low))
        return QStringLiteral("archive");
    return QStringLiteral("other");
}

QString file_suffix(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot at 0 or at the end gives no suffix: ".zip" and "act." both return "", while
    // "act.tar.GZ" returns ".gz".
    if (dot <= 0 || dot == name.size() - 1)
        return {};
    return util::lower(name.mid(dot));
}

QString ScanEntry::name() const
{
    return last_component(rel_path);
}

QString ScanEntry::status_label() const
{
    return scanner::status_label(status);
}

std::vector<ScanEntry> ScanResult::to_process() const
{
    // Returns copies, so the list does not follow later changes to the entries. The included flag
    // is tested as well as the status: a New entry that has been switched off stays out.
    std::vector<ScanEntry> out;
    for (const auto& e : entries)
        if (e.included && (e.status == FileStatus::New || e.status == FileStatus::Changed))
            out.push_back(e);
    return out;
}

std::vector<ScanEntry> ScanResult::by_status(FileStatus s) const
{
    std::vector<ScanEntry> out;
    for (const auto& e : entries)
        if (e.status == s)
            out.push_back(e);
    return out;
}

const FolderTotals* ScanResult::subfolder(const QString& top) const
{
    // The pointer leads into the vector of the result itself and holds until that vector changes
    // or goes away; an unknown name gives null.
    for (const auto& [name, totals] : subfolders)
        if (name == top)
            return &totals;
    return nullptr;
}

KnownLookup known_lookup(const std::vector<KnownDocument>& rows)
{
    // The rows are reduced to two indexes that the returned function owns, so it can outlive the
    // rows. When a path occurs twice, the later row replaces the earlier one in by_path.
    QSet<QString> done;
    QHash<QString, QString> by_path;
    for (const auto& r : rows) {
        if (r.status == QLatin1String("recognized") || r.status == QLatin1String("anonymized")
            || r.status == QLatin1String("summarized"))
            done.insert(r.sha256);
        by_path.insert(r.path, r.sha256);
    }
    return [done = std::move(done), by_path = std::move(by_path)](const QString& rel, const QString& sha) {
        // Content is asked before path: a file whose hash is already processed counts as Processed
        // even if its path was held with another hash. A path held with the same hash but an
        // unfinished status falls through to New.
        if (done.contains(sha))
            return FileStatus::Processed;
        const auto it = by_path.constFind(rel);
        if (it != by_path.constEnd() && it.value() != sha)
            return FileStatus::Changed;
        return FileStatus::New;
    };
}

// The working data of one scan.
struct FolderScanner::Pass {
    // Walk and expand_archive append to raw in the order they find things; res.entries is filled
    // from it at the end of the scan.
    QString root_s;
    IgnoreRules rules;
    ScanResult res;
    std::vector<ScanEntry> raw;
    std::int64_t unpacked = 0; // bytes of archive members written in this scan
};

ArchiveCopies::~ArchiveCopies()
{
    std::error_code ec;
    // The error code is not looked at, since a destructor has nobody to report to.
    platform::remove_tree(fs_long(from_fs(dir_)), ec);
}

FolderScanner::FolderScanner(std::optional<config::Settings> settings, Options options)
    : settings_(settings ? std::move(*settings) : config::Settings {})
    , options_(std::move(options))
{
    // An empty path joined with "zip" would mean a folder relative to the current directory. Reset
    // here, it takes the same branch as no tmp_dir, and later code tests only the optional.
    if (options_.tmp_dir && options_.tmp_dir->empty())
        options_.tmp_dir.reset();
    // The three hooks are called without a check during a scan, and calling an empty std::function
    // throws, so each gets a default here.
    if (!options_.sleep)
        options_.sleep = [](double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); };
    if (!options_.digest)
        options_.digest = [](const QString& p) { return sha256_file(p); };
    if (!options_.list_dir)
        options_.list_dir = platform::list_directory;
}

QStringList FolderScanner::load_ignore(const QString& root) const
{
    QByteArray bytes;
    try {
        bytes = read_bytes(from_fs(to_fs(root) / to_fs(kIgnoreFile)));
    } catch (const std::system_error&) {
        // A missing ignore file is the ordinary case and means no patterns, not a failed scan.
        return {};
    }
    // The byte order mark is cut before decoding so that it cannot become part of the first line,
    // where it would spoil a pattern or hide a leading "#".
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    std::optional<QString> text = decode_utf8_strict(bytes);
    if (!text) {
        // Russian Windows editors save in CP1251; refusing the file would
        // stop the scan (or the watching of the case) over a list of patterns.
        logs::get_logger("scanner")->warn("ignore file is not UTF-8, read as CP1251");
        text = decode_cp1251(bytes);
    }
    return split_ignore_lines(*text);
}

bool FolderScanner::matches(const QString& rel, const QStringList& patterns)
{
    // Compiles the patterns on every call. A scan builds one IgnoreRules instead and asks it for
    // each path.
    return IgnoreRules(patterns).matches(rel);
}

bool FolderScanner::system_ignored(const QString& name)
{
    // Compared in lower case, which is why kIgnoredNames must hold lower-case names: "Thumbs.db"
    // is found as "thumbs.db".
    const QString low = util::lower(name);
    return low.startsWith(QLatin1String("~$")) || kIgnoredNames.contains(low) || low.endsWith(QLatin1String(".lnk"))
        || low.endsWith(QLatin1String(".tmp"));
}

void FolderScanner::walk(Pass& p, const fs::path& cur, const QString& cur_rel, int depth) const
{
    std::vector<platform::DirEntry> listing;
    try {
        // An unreadable folder costs only its own contents: it becomes a warning, and the walk
        // goes on with its siblings.
        listing = options_.list_dir(fs_long(from_fs(cur)));
    } catch (const std::system_error&) {
        QString shown = cur_rel.isEmpty() ? QStringLiteral(".") : cur_rel;
#ifdef _WIN32
        shown.replace(QLatin1Char('/'), QLatin1Char('\\'));
#endif
        p.res.warnings << QStringLiteral("Нет доступа к папке: ") + shown;
        return;
    }
    // Sorts keys with indexes, so each name is lowered once and the listing itself stays in place.
    // Names that differ only in case keep the order of the listing.
    std::vector<std::pair<std::u32string, std::size_t>> order;
    order.reserve(listing.size());
    for (std::size_t i = 0; i < listing.size(); ++i)
        order.emplace_back(sort_key(from_fs(listing[i].name)), i);
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    for (const auto& [key, i] : order) {
        const platform::DirEntry& e = listing[i];
        const QString name = from_fs(e.name);
        const fs::path full = cur / e.name;
        const QString rel = cur_rel.isEmpty() ? name : cur_rel + QLatin1Char('/') + name;
        if (e.info.type == platform::FileType::Directory) {
            // A folder that is hidden, holds results or matches a rule is recorded with a trailing
            // "/" and not entered. One below the depth limit is passed over without a record. With
            // max_depth 1 the root at depth 0 enters its subfolders, whose own files are listed,
            // but at depth 1 the test 1 < 1 fails.
            if (is_hidden_or_system(e) || name == kResultsDir || p.rules.matches(rel))
                p.res.ignored << rel + QLatin1Char('/');
            else if (!settings_.max_depth || depth < *settings_.max_depth)
                walk(p, full, rel, depth + 1);
            continue;
        }
        if (!is_regular(e))
            continue;
        // These files go to the ignored list and get no entry, unlike files that match a rule,
        // which stay visible as Filtered.
        if (system_ignored(name) || is_hidden_or_system(e)) {
            p.res.ignored << rel;
            continue;
        }
        ScanEntry entry;
        entry.path = from_fs(full);
        entry.rel_path = rel;
        entry.size = static_cast<std::int64_t>(e.info.size);
        entry.mtime = e.info.mtime;
        entry.ext = file_suffix(name);
        entry.kind = file_kind(entry.ext);
        // The rules come before the kind, so an unsupported file that matches a pattern is shown
        // as Filtered.
        if (p.rules.matches(rel))
            entry.status = FileStatus::Filtered;
        else if (!kWalkableKinds.contains(entry.kind))
            entry.status = FileStatus::Unsupported;
        if (entry.status != FileStatus::New) {
            entry.included = false;
            if (entry.kind == QLatin1String("audio"))
                entry.note = kNoteAudio;
        }
        p.raw.push_back(std::move(entry));
    }
}

// This scan's folder of archive copies, made on its first archive: under
// <tmp_dir>/zip, or without one in the system's temporary folder, always by
// exclusive creation under a random name, so that no folder or file someone
// else put there decides where case documents go.
const fs::path& FolderScanner::copies_dir(Pass& p) const
{
    // Made once per scan; later archives get the same folder.
    if (!p.res.archive_copies) {
        fs::path dir;
        if (options_.tmp_dir) {
            const fs::path base = *options_.tmp_dir / "zip";
            platform::create_private_directories(fs_long(from_fs(base)));
            dir = platform::create_private_temp_dir(base, kCopiesPrefix);
        } else {
            dir = platform::create_private_temp_dir(fs::temp_directory_path(), kOwnCopiesPrefix);
        }
        // From here the result owns the folder. If the scan ends in an exception, the Pass is
        // destroyed and the folder goes with it.
        p.res.archive_copies = std::make_shared<ArchiveCopies>(std::move(dir));
    }
    return p.res.archive_copies->dir();
}

void FolderScanner::remove_stale_copies() const
{
    // Without a tmp_dir there is no fixed place to look in, so folders in the system's temporary
    // folder are left alone.
    if (!options_.tmp_dir)
        return;
    const fs::path zip = fs_long(from_fs(*options_.tmp_dir / "zip"));
    std::error_code ec;
    if (!fs::is_directory(zip, ec))
        return;
    const auto now = std::chrono::file_clock::now();
    for (fs::directory_iterator it(zip, ec), end; !ec && it != end; it.increment(ec)) {
        // Only folders of our own making: the system's temporary folder may
        // hold a "zip" of some other program.
        if (!is_copies_name(util::path_to_utf8(it->path().filename())))
            continue;
        // A separate error code per folder: sharing ec would let one failed folder end the whole
        // loop.
        std::error_code ec2;
        const auto t = it->last_write_time(ec2);
        if (!ec2 && now - t > options_.archive_copies_max_age)
            platform::remove_tree(it->path(), ec2);
    }
}

void FolderScanner::expand_archive(Pass& p, ScanEntry entry) const
{
    // An archive that a rule filtered out stays in the list as it is and is not opened.
    if (entry.status != FileStatus::New) {
        p.raw.push_back(std::move(entry));
        return;
    }
    // Names the archive's subfolder after its path, so that equal member names from two archives
    // do not collide on disk.
    const QString key = QString::fromStdString(platform::sha256_hex(entry.path.toStdString())).left(16);
    // One limit on what the scan as a whole unpacks, not only each archive.
    const std::int64_t left = std::max<std::int64_t>(settings_.zip_max_bytes - p.unpacked, 0);
    std::vector<ExtractedFile> files;
    int skipped = 0;
    try {
        // The inner try turns system errors into ArchiveRejected, so the outer handler deals with
        // both: the archive stays as one Unsupported entry and the scan goes on.
        try {
            const fs::path dest = copies_dir(p) / to_fs(key);
            files = extract_zip(entry.path, dest, ZipLimits { .max_bytes = left, .max_files = settings_.zip_max_files },
                kNamesFoldCase, &skipped);
        } catch (const std::system_error& e) {
            // The copies' folder itself cannot be made.
            logs::get_logger("scanner")->warn("archive copies folder failed: {}", e.code().value());
            throw ArchiveRejected(unpack_failure_text(e.code()));
        }
    } catch (const ArchiveRejected& r) {
        // If the archive was too large only against a budget that earlier archives had reduced,
        // the reason names the archives together and not this one.
        const QString reason
            = r.message() == kArchiveTooLarge && left < settings_.zip_max_bytes ? kArchivesTooLarge : r.message();
        entry.status = FileStatus::Unsupported;
        entry.included = false;
        entry.note = reason;
        p.res.warnings << QStringLiteral("Архив ") + entry.rel_path + QStringLiteral(" пропущен: ") + reason;
        p.raw.push_back(std::move(entry));
        return;
    }
    // Documents that are not analysed are never left out without a word.
    if (skipped > 0)
        p.res.warnings << skipped_members_text(entry.rel_path, skipped);
    for (const auto& f : files) {
        // Counted before the member is judged, because ignored and unsupported members were
        // written to disk too.
        p.unpacked += f.size;
        const QString rel = entry.rel_path + QLatin1Char('/') + f.inner;
        const QString name = last_component(f.inner);
        if (system_ignored(name) || name.startsWith(QLatin1Char('.'))) {
            p.res.ignored << rel;
            continue;
        }
        ScanEntry m;
        m.path = from_fs(f.disk);
        m.rel_path = rel;
        m.ext = file_suffix(name);
        m.kind = file_kind(m.ext);
        // Rules see the member under its archive's path, such as "docs/a.zip/act.pdf", as if the
        // archive were a folder.
        if (p.rules.matches(rel))
            m.status = FileStatus::Filtered;
        else if (!kMemberKinds.contains(m.kind))
            m.status = FileStatus::Unsupported;
        const platform::FileInfo info = platform::file_info(fs_long(m.path), true);
        m.size = static_cast<std::int64_t>(info.size);
        m.mtime = info.mtime;
        m.archive = entry.rel_path;
        m.included = m.status == FileStatus::New;
        p.raw.push_back(std::move(m));
    }
}

bool FolderScanner::hash(ScanEntry& e) const
{
    // The return value tells whether the matter is settled, not whether a digest exists. False
    // means locked and worth another try; any other system error marks the entry Unsupported with
    // a note and returns true.
    try {
        e.sha256 = options_.digest(e.path);
        return true;
    } catch (const std::system_error& err) {
        if (is_locked_error(err))
            return false;
        e.status = FileStatus::Unsupported;
        e.included = false;
        e.note = kNoteReadError;
        return true;
    }
}

ScanResult FolderScanner::scan(const QString& root, const KnownLookup& known) const
{
    // Normalising leaves a trailing separator in place, so "/case/" has no filename and is cut to
    // "/case". A bare root such as "/" has no relative part either and is kept.
    fs::path abs = fs::absolute(to_fs(root)).lexically_normal();
    if (!abs.has_filename() && abs.has_relative_path())
        abs = abs.parent_path();
    Pass p;
    p.root_s = short_path(from_fs(abs));
    bool is_dir = false;
    try {
        // A failed query leaves is_dir false, so a missing path and a path to a file end in the
        // same FolderNotFound.
        is_dir = platform::file_info(fs_long(p.root_s), true).type == platform::FileType::Directory;
    } catch (const std::system_error&) {
    }
    if (!is_dir)
        throw FolderNotFound();

    remove_stale_copies();
    p.res.root = p.root_s;
    p.rules = IgnoreRules(load_ignore(p.root_s));
    walk(p, to_fs(p.root_s), QString(), 0);

    // Archives as the walk left them; what they add is not expanded again.
    std::vector<ScanEntry> archives;
    // Archives are taken out of raw before any is expanded, because expand_archive appends to raw
    // and would otherwise change the vector being iterated.
    std::vector<ScanEntry> rest;
    for (auto& e : p.raw)
        (e.kind == QLatin1String("archive") ? archives : rest).push_back(std::move(e));
    p.raw = std::move(rest);
    for (auto& a : archives)
        expand_archive(p, std::move(a));

    std::vector<std::size_t> locked;
    auto hashed = [&](std::size_t i) {
        const FileStatus s = p.raw[i].status;
        return s != FileStatus::Filtered && s != FileStatus::Unsupported;
    };
    // Here next is the first entry that needs a digest; Filtered and Unsupported ones are passed
    // over.
    std::size_t next = 0;
    while (next < p.raw.size() && !hashed(next))
        ++next;
    while (next < p.raw.size()) {
        const std::size_t i = next;
        // Finds the following file before hashing the current one. For New, Filtered, New the
        // first round has i = 0 and next = 2, so file 2 is read ahead while file 0 is hashed.
        for (++next; next < p.raw.size() && !hashed(next);)
            ++next;
        // The disk reads the next file while this one is hashed.
        if (next < p.raw.size())
            read_ahead_file(p.raw[next].path);
        if (!hash(p.raw[i]))
            locked.push_back(i);
    }
    if (!locked.empty()) {
        // One pause serves all locked files, so the wait does not grow with their number. Each
        // gets a single second try and is then marked Locked.
        options_.sleep(settings_.locked_retry_delay);
        for (std::size_t i : locked)
            if (!hash(p.raw[i])) {
                p.raw[i].status = FileStatus::Locked;
                p.raw[i].included = false;
            }
    }

    // One copy of each content stays: the shallowest, then the first by path.
    std::vector<std::pair<std::pair<qsizetype, std::u32string>, std::size_t>> order;
    // The depth is the number of slashes, so "z.pdf" (0) comes before "a/b.pdf" (1) and is the
    // copy that stays. A file inside an archive counts as one level deeper than the archive.
    for (std::size_t i = 0; i < p.raw.size(); ++i)
        order.push_back({ { p.raw[i].rel_path.count(QLatin1Char('/')), sort_key(p.raw[i].rel_path) }, i });
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QHash<QString, QString> seen;
    std::vector<ScanEntry> kept;
    for (const auto& [k, i] : order) {
        ScanEntry& e = p.raw[i];
        // Entries without a digest or with a settled status skip the comparison and are kept as
        // they are.
        if (e.sha256 && e.status != FileStatus::Filtered && e.status != FileStatus::Unsupported
            && e.status != FileStatus::Locked) {
            const auto it = seen.constFind(*e.sha256);
            if (it != seen.constEnd()) {
                p.res.duplicates.push_back({ std::move(e), it.value() });
                continue;
            }
            seen.insert(*e.sha256, e.rel_path);
            // The lookup is asked only for the copy that stays, under that copy's path. Without a
            // lookup everything is New; a Processed file stays listed but is not included.
            e.status = known ? known(e.rel_path, *e.sha256) : FileStatus::New;
            e.included = e.status == FileStatus::New || e.status == FileStatus::Changed;
        }
        kept.push_back(std::move(e));
    }
    // The order by depth served the choice of copies; the result is sorted again by path alone.
    std::vector<std::pair<std::u32string, std::size_t>> final_order;
    for (std::size_t i = 0; i < kept.size(); ++i)
        final_order.emplace_back(sort_key(kept[i].rel_path), i);
    std::stable_sort(
        final_order.begin(), final_order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [k, i] : final_order)
        p.res.entries.push_back(std::move(kept[i]));

    // Must follow the filling of entries, which are what it counts; duplicates are already apart
    // and do not weigh on the limits.
    check_limits(p.res);
    logs::get_logger("scanner")->info(
        "scan done: entries={} dup={} ignored={}", p.res.entries.size(), p.res.duplicates.size(), p.res.ignored.size());
    // A member of a local object is not moved implicitly on return, so without std::move the whole
    // result would be copied.
    return std::move(p.res);
}

void FolderScanner::check_limits(ScanResult& res) const
{
    std::int64_t count = 0;
    res.total_bytes = 0;
    // Maps a name to its position in subfolders, not to an address, since push_back may move the
    // elements. The vector keeps the order of first appearance.
    QHash<QString, std::size_t> index;
    for (std::size_t i = 0; i < res.subfolders.size(); ++i)
        index.insert(res.subfolders[i].first, i);
    for (const auto& e : res.entries) {
        // Processed and Locked files do count towards the limits.
        if (e.status == FileStatus::Filtered || e.status == FileStatus::Unsupported)
            continue;
        ++count;
        res.total_bytes += e.size;
        // "a/b/c.pdf" is added to "a" and "c.pdf" to "."; members of "x.zip" in the root are added
        // to "x.zip".
        const qsizetype slash = e.rel_path.indexOf(QLatin1Char('/'));
        const QString top = slash < 0 ? QStringLiteral(".") : e.rel_path.left(slash);
        auto it = index.constFind(top);
        if (it == index.constEnd()) {
            // The size before push_back is the index that the new element is about to get.
            it = index.insert(top, res.subfolders.size());
            res.subfolders.push_back({ top, FolderTotals {} });
        }
        FolderTotals& t = res.subfolders[it.value()].second;
        t.files += 1;
        t.bytes += e.size;
    }
    // Reaching the limit exactly is allowed. Both limits are checked independently, so a result
    // can carry both warnings.
    if (count > settings_.max_files) {
        res.limit_exceeded = true;
        res.warnings << QStringLiteral("В папке %1 (лимит %2). Выберите подпапки для анализа.")
                            .arg(util::counted(
                                count, QStringLiteral("файл"), QStringLiteral("файла"), QStringLiteral("файлов")))
                            .arg(settings_.max_files);
    }
    if (res.total_bytes > settings_.max_total_bytes) {
        res.limit_exceeded = true;
        res.warnings << QStringLiteral("Объём файлов превышает лимит %1. Выберите подпапки для анализа.")
                            .arg(size_text(settings_.max_total_bytes));
    }
}

} // namespace verdolina::scanner
