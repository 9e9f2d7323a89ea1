// Folder scans of generated trees: every status against what the case
// already holds, the walk's order and ignore rules, duplicates, the locked-file
// protocol, the limits, and archives inside a scan.
#include "fixtures.h"
#include "platform/crypto.h"
#include "scanner/archive.h"
#include "scanner/fs.h"
#include "scanner/scanner.h"
#include "storage/database.h"
#include "support/small_mount.h"
#include "support/temp_dir.h"
#include "util/path.h"

#include <cerrno>
#include <deque>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>

namespace verdolina::scanner {
namespace {

namespace fs = std::filesystem;
using testing::put;
using testing::TempDir;
using testing::write_zip;
using testing::ZipMember;

// Keeps the order of the scan, so comparing the result with a list checks the sorting as well as
// the content.
std::vector<QString> rels(const std::vector<ScanEntry>& entries)
{
    std::vector<QString> out;
    for (const auto& e : entries)
        out.push_back(e.rel_path);
    return out;
}

// Loses the order and would merge two entries with the same path. Tests that care about either use
// rels instead.
std::map<QString, FileStatus> statuses(const ScanResult& r)
{
    std::map<QString, FileStatus> out;
    for (const auto& e : r.entries)
        out[e.rel_path] = e.status;
    return out;
}

// Throws when the path is absent, so a missing entry fails with its name instead of reading
// through a bad pointer. The reference points into the result, which has to live as long as the
// reference is used.
const ScanEntry& entry(const ScanResult& r, const QString& rel)
{
    for (const auto& e : r.entries)
        if (e.rel_path == rel)
            return e;
    throw std::runtime_error("no entry " + rel.toStdString());
}

// The expected digest, computed from the content in memory, so that it does not depend on the file
// reading under test.
QString sha(const std::string& content)
{
    return QString::fromStdString(platform::sha256_hex(content));
}

class Scan : public ::testing::Test {
protected:
    TempDir t;
    // The case folder and the folder for unpacked copies lie side by side, neither inside the
    // other. Copies therefore never turn up in the walk, and the case folder can be checked for
    // having stayed unchanged.
    fs::path root = t / util::path_from_utf8("Дело");
    fs::path tmp = t / "tmp";
    config::Settings settings;
    ScanOptions options;
    // Filled by the sleep function set below, so tests can check how often and how long a scan
    // would have paused without waiting for it.
    std::vector<double> sleeps;

    void SetUp() override
    {
        // Only the case folder is made here. The folder for copies is left to the scan, which lets
        // a test tell whether any unpacking took place.
        fs::create_directories(root);
        options.tmp_dir = tmp;
        options.sleep = [this](double s) { sleeps.push_back(s); };
    }
    fs::path file(const std::string& rel, const std::string& content = "x")
    {
        return put(root / util::path_from_utf8(rel), content);
    }
    // Makes a new scanner for each call, so changes to settings or options between two scans take
    // effect. Without a lookup nothing is known about earlier work.
    ScanResult scan(const KnownLookup& known = {})
    {
        return FolderScanner(settings, options).scan(from_fs(root), known);
    }
};

TEST(ScanModel, KnownLookupDecidesByContentThenPath)
{
    // The rows are path, digest and status. "f.pdf" comes twice with different digests, and its
    // first digest must not count afterwards.
    const KnownLookup known = known_lookup({
        { "a.pdf", "h1", "anonymized" }, { "b.pdf", "h2", "new" }, { "c.pdf", "h3", "summarized" },
        { "d.pdf", "h4", "pending_ocr" }, { "e.pdf", "h5", "error" }, { "f.pdf", "old", "new" },
        { "f.pdf", "h6", "recognized" }, // a later row of the same path wins
    });
    // Content is asked first: a digest held by any processed row gives Processed, whatever the
    // path, so "c.pdf" with h1 is Processed through the row of "a.pdf". Otherwise the row at the
    // same path decides: another digest means Changed, the same digest means New, because that row
    // was not processed. "f.pdf" with "old" is Changed, as its later row holds h6.
    struct Case {
        const char* rel;
        const char* sha;
        FileStatus expected;
    } cases[] = {
        { "moved/elsewhere.pdf", "h1", FileStatus::Processed }, // processed content under another path
        { "b.pdf", "h2", FileStatus::New }, // held but not processed
        { "d.pdf", "h4", FileStatus::New },
        { "e.pdf", "h5", FileStatus::New },
        { "b.pdf", "h9", FileStatus::Changed },
        { "c.pdf", "h9", FileStatus::Changed }, // the row at the path is processed itself
        { "c.pdf", "h1", FileStatus::Processed },
        { "B.pdf", "h9", FileStatus::New }, // paths compare exactly
        { "f.pdf", "old", FileStatus::Changed },
        { "new.pdf", "h0", FileStatus::New },
    };
    for (const auto& c : cases)
        EXPECT_EQ(known(c.rel, c.sha), c.expected) << c.rel << " " << c.sha;
    EXPECT_EQ(known_lookup({})("any.pdf", "h1"), FileStatus::New);
}

TEST(ScanModel, DatabaseLookupReadsOnlyTheCasesRows)
{
    TempDir t;
    auto db = storage::open_database(t / "data.db", QByteArray(32, 'k'));
    const std::int64_t one = db->insert("INSERT INTO cases(title) VALUES(?)", { "Первое" });
    const std::int64_t two = db->insert("INSERT INTO cases(title) VALUES(?)", { "Второе" });
    // The case id as a DbValue: built from an optional inside the braced
    // list, g++ 12 at -O3 warns falsely (-Wmaybe-uninitialized) on its copy.
    const auto doc = [&](storage::DbValue case_id, const char* path, const char* sha, const char* status) {
        // Takes the id as a database value because one of the rows below belongs to no case and
        // stores NULL.
        db->insert(
            "INSERT INTO document(case_id, path, sha256, status) VALUES(?, ?, ?, ?)", { case_id, path, sha, status });
    };
    doc(one, "a.pdf", "h1", "summarized");
    doc(two, "b.pdf", "h2", "anonymized");
    doc(std::nullopt, "c.pdf", "h3", "recognized");
    const KnownLookup first = db_known_lookup(*db, one);
    // The database is read once: later rows change nothing.
    doc(one, "late.pdf", "h4", "summarized");
    // No row has the path "x.pdf", so this answer can come only from the digest. The next line
    // asks for the processed content of the other case, which must not count here.
    EXPECT_EQ(first("x.pdf", "h1"), FileStatus::Processed);
    EXPECT_EQ(first("x.pdf", "h2"), FileStatus::New);
    EXPECT_EQ(first("a.pdf", "h9"), FileStatus::Changed);
    // The row was inserted after the lookup was made. Seeing it would mean that the database is
    // queried again for each file.
    EXPECT_EQ(first("late.pdf", "h4"), FileStatus::New);
    // Without a case the lookup reads the rows whose case is NULL, not the rows of all cases: h3
    // is found and h1 is not. In SQL a plain "=" matches no NULL, so this needs a condition of its
    // own.
    const KnownLookup none = db_known_lookup(*db, std::nullopt);
    EXPECT_EQ(none("x.pdf", "h3"), FileStatus::Processed);
    EXPECT_EQ(none("x.pdf", "h1"), FileStatus::New);
}

TEST(ScanModel, KindsLabelsAndValues)
{
    // Kinds go by the suffix with its dot and ignore case. A bare "pdf" has no dot and is "other",
    // so callers must pass what file_suffix returns.
    EXPECT_EQ(file_kind(".JPEG"), "image");
    EXPECT_EQ(file_kind(".mp4"), "audio");
    EXPECT_EQ(file_kind(".Zip"), "archive");
    EXPECT_EQ(file_kind(".7z"), "other");
    EXPECT_EQ(file_kind(""), "other");
    EXPECT_EQ(file_kind("pdf"), "other");
    EXPECT_EQ(kSupportedExt.size(), 14);
    EXPECT_TRUE(kSupportedExt.contains(".tif") && kSupportedExt.contains(".tiff"));
    EXPECT_FALSE(kSupportedExt.contains(".mp3") || kSupportedExt.contains(".zip"));
    EXPECT_EQ(file_suffix("Акт.PDF"), ".pdf");
    // A leading dot starts a hidden name and not a suffix, so this file has none, just like one
    // without any dot.
    EXPECT_EQ(file_suffix(".bashrc"), "");
    EXPECT_EQ(file_suffix("README"), "");
    EXPECT_EQ(status_label(FileStatus::Locked), "Пропущен (занят)");
    EXPECT_EQ(status_label(FileStatus::Changed), "Изменён");
    // Runs over the whole table of labels, so a status that has a label but does not survive the
    // way to its stored value and back is caught here.
    for (const auto& [s, label] : status_labels())
        EXPECT_EQ(status_from_value(status_value(s)), s) << label.toStdString();

    ScanEntry e;
    // The part before the last slash may be an archive as well as a folder; the name is what
    // follows in both cases.
    e.rel_path = "письма.zip/2024/Акт.pdf";
    EXPECT_EQ(e.name(), "Акт.pdf");
    e.rel_path = "root.pdf";
    EXPECT_EQ(e.name(), "root.pdf");
    ScanResult r;
    EXPECT_TRUE(r.entries.empty() && r.subfolders.empty() && !r.limit_exceeded && r.total_bytes == 0);
}

TEST_F(Scan, EveryStatusAgainstWhatTheCaseHolds)
{
    // The contents differ from file to file on purpose. Equal contents would be folded into one
    // entry plus duplicates, and some of the expected rows would vanish.
    file("new.pdf", "new");
    file("changed.pdf", "v2");
    file("Входящие/повтор.pdf", "done before");
    file("held.pdf", "held");
    file("фото.jpg", "img");
    file("запись.mp3", "audio");
    file("данные.xyz", "data");
    file("README", "readme");
    file("Черновики.docx", "draft");
    file(".ignore", "Черновики*\n");
    // The three rows cover three outcomes: another digest at the same path gives Changed, the same
    // content under another path gives Processed, and content held with an error gives New, so
    // that it is tried again.
    const KnownLookup known = known_lookup({
        { "changed.pdf", sha("v1"), "summarized" },
        { "old/повтор.pdf", sha("done before"), "anonymized" },
        { "held.pdf", sha("held"), "error" },
    });
    const ScanResult r = scan(known);
    EXPECT_EQ(statuses(r),
        (std::map<QString, FileStatus> { { "README", FileStatus::Unsupported }, { "changed.pdf", FileStatus::Changed },
            { "held.pdf", FileStatus::New }, { "new.pdf", FileStatus::New },
            { "Входящие/повтор.pdf", FileStatus::Processed }, { "данные.xyz", FileStatus::Unsupported },
            { "запись.mp3", FileStatus::Unsupported }, { "фото.jpg", FileStatus::New },
            { "Черновики.docx", FileStatus::Filtered } }));
    // What is left to process is New and Changed together. The file already processed, the
    // filtered one and the unsupported ones stay out.
    EXPECT_EQ(rels(r.to_process()), (std::vector<QString> { "changed.pdf", "held.pdf", "new.pdf", "фото.jpg" }));
    EXPECT_EQ(entry(r, "запись.mp3").note, kNoteAudio);
    EXPECT_FALSE(entry(r, "данные.xyz").note.has_value());
    // A filtered file is listed but never read, so it has no digest.
    EXPECT_FALSE(entry(r, "Черновики.docx").sha256.has_value());
    EXPECT_EQ(entry(r, "new.pdf").sha256, sha("new"));
    EXPECT_EQ(entry(r, "new.pdf").size, 3);
    EXPECT_EQ(entry(r, "фото.jpg").kind, "image");
    EXPECT_EQ(r.by_status(FileStatus::Processed).size(), 1u);
    EXPECT_TRUE(r.by_status(FileStatus::Locked).empty());
    EXPECT_TRUE(r.warnings.isEmpty());
    // None of the files was locked, so no pause may have been asked for.
    EXPECT_TRUE(sleeps.empty());
    EXPECT_EQ(r.root, from_fs(root));

    // Without a lookup every hashed file is new.
    for (const auto& e : scan().entries) {
        // An entry without a digest was never compared with anything; its status comes from its
        // kind or from the ignore rules.
        if (e.sha256) {
            EXPECT_EQ(e.status, FileStatus::New) << e.rel_path.toStdString();
        }
    }
}

TEST_F(Scan, WalkOrderAndSilentlySkippedItems)
{
    file("b.pdf");
    file("A/x.pdf", "ax");
    file("c.pdf", "c");
    // The results folder is skipped at any depth, but by its exact spelling: the variant in small
    // letters further down is an ordinary folder and is walked.
    file("_ИИ_результаты/Отчёт.docx", "r1");
    file("A/_ИИ_результаты/r.pdf", "r2");
    file("_ии_результаты/y.pdf", "y");
    file(".git/x.pdf", "g");
    for (const char* name : { "~$Иск.docx", "Thumbs.db", "DESKTOP.INI", ".DS_Store", "ярлык.lnk", "копия.TMP" })
        file(std::string("A/") + name, name);
    // The link shows up neither among the entries nor among the ignored items, although the file
    // it leads to is listed.
    fs::create_symlink(root / "b.pdf", root / "link.pdf");
    const ScanResult r = scan();
    // The order ignores case: "_" comes before a small "a" but after a capital "A", so a
    // comparison of the raw characters would put "A/x.pdf" first.
    EXPECT_EQ(rels(r.entries), (std::vector<QString> { "_ии_результаты/y.pdf", "A/x.pdf", "b.pdf", "c.pdf" }));
    QStringList ignored = r.ignored;
    // Both lists are sorted before comparing, as the order of the ignored items is not part of
    // this check. A folder ends in "/" there and stands for everything below it.
    ignored.sort();
    QStringList expected = { ".git/", "A/.DS_Store", "A/DESKTOP.INI", "A/Thumbs.db", "A/_ИИ_результаты/",
        "A/~$Иск.docx", "A/копия.TMP", "A/ярлык.lnk", "_ИИ_результаты/" };
    expected.sort();
    EXPECT_EQ(ignored, expected);
}

TEST_F(Scan, IgnoreFilePatterns)
{
    // Mixes a byte order mark, a comment, an empty line, surrounding spaces and the three kinds of
    // line end. Five patterns must remain. If a lone carriage return did not end a line,
    // "Черновики/" and "/Входящие" would run together.
    file(".ignore", "\xEF\xBB\xBF# comment\n\n  *.jpg  \r\nЧерновики/\r/Входящие\nДокументы\\Личное\n*.mp3\n");
    file("фото.JPG", "j");
    file("Черновики/a.pdf", "a");
    file("Дело/Черновики/b.pdf", "b");
    file("Входящие/c.pdf", "c");
    file("Документы/Личное/d.pdf", "d");
    file("Документы/e.pdf", "e");
    file("запись.mp3", "m");
    // Patterns are loaded as written, with their backslashes and closing slashes; evening these
    // out is left to the matching.
    EXPECT_EQ(FolderScanner().load_ignore(from_fs(root)),
        (QStringList { "*.jpg", "Черновики/", "/Входящие", "Документы\\Личное", "*.mp3" }));
    const ScanResult r = scan();
    // "/Входящие" matches nothing, so the file in that folder is New. A file hit by a pattern
    // stays visible as Filtered, while a folder hit by one is not entered, and its files do not
    // appear.
    EXPECT_EQ(statuses(r),
        (std::map<QString, FileStatus> { { "Входящие/c.pdf", FileStatus::New }, { "Документы/e.pdf", FileStatus::New },
            { "запись.mp3", FileStatus::Filtered }, { "фото.JPG", FileStatus::Filtered } }));
    EXPECT_EQ(entry(r, "запись.mp3").note, kNoteAudio);
    // A folder left out by a pattern is recorded once under its own path, at any depth.
    EXPECT_TRUE(r.ignored.contains("Черновики/"));
    EXPECT_TRUE(r.ignored.contains("Дело/Черновики/"));
    EXPECT_TRUE(r.ignored.contains("Документы/Личное/"));
    EXPECT_TRUE(r.ignored.contains(".ignore"));
}

TEST_F(Scan, IgnoreFileInCp1251IsReadNotRefused)
{
    // These bytes are not valid UTF-8, so the reader has to fall back to CP1251. Dropping the file
    // instead would bring a folder the user excluded into the scan.
    file(".ignore", "\xD7\xE5\xF0\xED\xEE\xE2\xE8\xEA\xE8\n"); // "Черновики" in CP1251
    file("Черновики/a.pdf");
    file("b.pdf", "b");
    const ScanResult r = scan();
    EXPECT_EQ(rels(r.entries), std::vector<QString> { "b.pdf" });
    EXPECT_TRUE(r.ignored.contains("Черновики/"));
}

TEST_F(Scan, DepthLimit)
{
    file("r.pdf", "r");
    file("a/x.pdf", "x");
    file("a/b/y.pdf", "y");
    // Files directly in the root are at depth 0, so 1 allows one level of folders: "a" is listed
    // and "a/b" is not entered. What lies deeper leaves neither a warning nor an ignored item.
    settings.max_depth = 1;
    ScanResult r = scan();
    EXPECT_EQ(rels(r.entries), (std::vector<QString> { "a/x.pdf", "r.pdf" }));
    EXPECT_TRUE(r.ignored.isEmpty());
    EXPECT_TRUE(r.warnings.isEmpty());
    settings.max_depth = 0;
    EXPECT_EQ(rels(scan().entries), std::vector<QString> { "r.pdf" });
}

TEST_F(Scan, UnreadableFoldersWarnAndTheWalkGoesOn)
{
    file("a.pdf", "a");
    file("Закрытая/x.pdf", "x");
    file("z/y.pdf", "y");
    // The listing function below captures this set by reference. Assigning to it later changes
    // which folder is refused without installing a new function.
    std::set<fs::path> refused = { fs::absolute(root / util::path_from_utf8("Закрытая")) };
    options.list_dir = [&](const fs::path& dir) {
        // The walk lists folders in their long form on Windows.
        if (refused.count(as_path(util::path_to_qstring(dir))))
            throw fs::filesystem_error("list", dir, std::error_code(EACCES, std::generic_category()));
        // Other folders are really listed, so the scan goes on past the refused one as it would on
        // a real disk.
        return platform::list_directory(dir);
    };
    ScanResult r = scan();
    EXPECT_EQ(rels(r.entries), (std::vector<QString> { "a.pdf", "z/y.pdf" }));
    EXPECT_EQ(r.warnings, QStringList { "Нет доступа к папке: Закрытая" });
    // A folder that could not be read belongs to the warnings. Among the ignored items it would
    // look as if it had been left out on purpose.
    EXPECT_FALSE(r.ignored.contains("Закрытая/"));

    // Now the root itself cannot be listed. The scan still returns a result, empty and with one
    // warning that names the root as ".", whereas a root that does not exist throws.
    refused = { fs::absolute(root) };
    r = scan();
    EXPECT_TRUE(r.entries.empty());
    EXPECT_EQ(r.warnings, QStringList { "Нет доступа к папке: ." });
}

TEST_F(Scan, MissingRootOrFileRoot)
{
    // A file in place of the folder is treated like a missing folder, with the same exception and
    // message.
    for (const fs::path& p : { t / util::path_from_utf8("нет"), put(t / "file.pdf") }) {
        try {
            FolderScanner(settings, options).scan(from_fs(p));
            ADD_FAILURE() << p;
        } catch (const FolderNotFound& e) {
            EXPECT_EQ(e.message(), "папка не найдена");
        }
    }
    // An existing but empty folder is no error: the result is simply empty.
    const ScanResult empty = scan();
    EXPECT_TRUE(empty.entries.empty() && empty.duplicates.empty() && empty.ignored.isEmpty() && empty.warnings.isEmpty()
        && empty.subfolders.empty() && !empty.limit_exceeded);
}

TEST_F(Scan, OneCopyOfEachContentStays)
{
    // Copies of one content at three depths, and one more inside an archive. The deepest is
    // written first, so the order of creation cannot be what picks the one that stays.
    file("sub/deep/copy3.pdf", "same");
    file("sub/copy2.pdf", "same");
    file("root.pdf", "same");
    file("B.pdf", "pair");
    file("a.pdf", "pair");
    file("x/done1.pdf", "done");
    file("y/done2.pdf", "done");
    write_zip(root / util::path_from_utf8("архив.zip"), { { "root-in-zip.pdf", "same" } });
    const ScanResult r = scan(known_lookup({ { "old.pdf", sha("done"), "recognized" } }));
    // The copy with the fewest folders above it stays, and at equal depth the first by name
    // without regard to case: "a.pdf" wins over "B.pdf", and "root.pdf" over the copies below
    // "sub" and in the archive.
    EXPECT_EQ(rels(r.entries), (std::vector<QString> { "a.pdf", "root.pdf", "x/done1.pdf" }));
    std::vector<std::pair<QString, QString>> dups;
    for (const auto& d : r.duplicates) {
        dups.emplace_back(d.entry.rel_path, d.duplicate_of);
        // Duplicates keep the status New, even "y/done2.pdf", whose content is already processed.
        // The known status is found on the copy that stays.
        EXPECT_EQ(d.entry.status, FileStatus::New);
        EXPECT_TRUE(d.entry.included);
    }
    // The duplicates come by depth first and then by name, which puts "sub/deep/copy3.pdf" behind
    // the archive member although "sub" sorts earlier.
    EXPECT_EQ(dups,
        (std::vector<std::pair<QString, QString>> { { "B.pdf", "a.pdf" }, { "sub/copy2.pdf", "root.pdf" },
            { "y/done2.pdf", "x/done1.pdf" }, { "архив.zip/root-in-zip.pdf", "root.pdf" },
            { "sub/deep/copy3.pdf", "root.pdf" } }));
    EXPECT_EQ(entry(r, "x/done1.pdf").status, FileStatus::Processed);
}

// The digest seam: each named file fails as scripted, then reads normally.
struct ScriptedDigest {
    std::map<QString, std::deque<int>> script; // file name -> errno per attempt
    std::map<QString, int> calls;

    // The function holds a pointer to this object, so the object must live until the last scan
    // that uses the function is over.
    FolderScanner::Digest fn()
    {
        return [this](const QString& path) {
            const QString name = path.mid(path.lastIndexOf('/') + 1);
            // Counted before anything can fail, so refused attempts are included. That is how the
            // test tells one retry from none.
            ++calls[name];
            // Looking up a file without a script creates an empty queue for it, which means that
            // it reads normally at once.
            auto& s = script[name];
            if (!s.empty()) {
                const int err = s.front();
                s.pop_front();
                throw fs::filesystem_error("open", to_fs(path), std::error_code(err, std::generic_category()));
            }
            return sha256_file(path);
        };
    }
};

TEST_F(Scan, LockedFilesGetOneRetryAfterOnePause)
{
    file("once.pdf", "freed");
    file("twice.pdf", "held");
    file("gone.pdf", "vanished");
    file("free.pdf", "free");
    ScriptedDigest d;
    // Three fates: locked once and then free, locked at both attempts, and gone. The last is not a
    // lock and must not be tried again.
    d.script = { { "once.pdf", { EACCES } }, { "twice.pdf", { EACCES, EPERM } }, { "gone.pdf", { ENOENT } } };
    options.digest = d.fn();
    settings.locked_retry_delay = 2.5;
    const ScanResult r = scan(known_lookup({ { "once.pdf", sha("older"), "new" } }));
    // Two files were locked, yet there is one pause: the retries wait together and not file by
    // file.
    EXPECT_EQ(sleeps, std::vector<double> { 2.5 });
    // The second attempt succeeded, so the file is judged like any other. Its digest differs from
    // the one held at this path, hence Changed.
    EXPECT_EQ(entry(r, "once.pdf").status, FileStatus::Changed);
    EXPECT_TRUE(entry(r, "once.pdf").included);
    const ScanEntry& twice = entry(r, "twice.pdf");
    // The second failure is final. The entry stays in the list without a digest and is not
    // included, so it cannot reach the processing.
    EXPECT_EQ(twice.status, FileStatus::Locked);
    EXPECT_FALSE(twice.included);
    EXPECT_FALSE(twice.sha256.has_value());
    const ScanEntry& gone = entry(r, "gone.pdf");
    EXPECT_EQ(gone.status, FileStatus::Unsupported);
    EXPECT_EQ(gone.note, kNoteReadError);
    EXPECT_EQ(d.calls["gone.pdf"], 1);
    EXPECT_EQ(d.calls["twice.pdf"], 2);
    EXPECT_EQ(d.calls["free.pdf"], 1);
    EXPECT_EQ(rels(r.to_process()), (std::vector<QString> { "free.pdf", "once.pdf" }));
    // Locked files count towards the limits; unreadable ones do not.
    EXPECT_EQ(r.total_bytes, 5 + 4 + 4);
}

class ScanLimits : public Scan {
protected:
    // Sparse files of any size, with a digest that reads nothing.
    fs::path sized(const std::string& rel, std::int64_t bytes)
    {
        const fs::path p = file(rel, "");
        // Extends the empty file without writing data, so the size tests can use a gibibyte per
        // file and, where the file system keeps such holes, hardly any disk space.
        fs::resize_file(p, static_cast<std::uintmax_t>(bytes));
        return p;
    }
    void SetUp() override
    {
        // Has to run first: it creates the case folder and fills the options. The digest is then
        // replaced on top of that.
        Scan::SetUp();
        // Hashes the path instead of the content, so each file gets its own digest. With real
        // digests these files of equal content would be duplicates of one another, and the counts
        // would be wrong.
        options.digest
            = [](const QString& path) { return QString::fromStdString(platform::sha256_hex(path.toStdString())); };
    }
};

TEST_F(ScanLimits, FileCountCountsWhatMayBeProcessed)
{
    // The three PDF files are exactly the limit. The unsupported file, the ignore file and the
    // filtered one exist to show that they do not count.
    settings.max_files = 3;
    file("1.pdf");
    file("2.pdf");
    file("sub/deep/3.pdf");
    file("skip.xyz");
    file(".ignore", "*.docx\n");
    file("filtered.docx");
    ScanResult r = scan();
    EXPECT_FALSE(r.limit_exceeded);
    EXPECT_TRUE(r.warnings.isEmpty());
    // Totals are kept per top folder: the file in "sub/deep" counts for "sub", and files directly
    // in the root count under ".". The files hold one byte each, so both numbers of a pair are
    // equal.
    EXPECT_EQ(r.subfolders, (std::vector<std::pair<QString, FolderTotals>> { { ".", { 2, 2 } }, { "sub", { 1, 1 } } }));
    file("4.pdf");
    r = scan();
    EXPECT_TRUE(r.limit_exceeded);
    EXPECT_EQ(r.warnings, QStringList { "В папке 4 файла (лимит 3). Выберите подпапки для анализа." });
}

TEST_F(ScanLimits, SizeLimitIsInclusiveAndNamesTheSetting)
{
    // Two files of 1073741824 bytes make 2147483648, exactly the default limit, which is still
    // allowed. The single byte added afterwards goes over it.
    sized("a.pdf", std::int64_t(1) << 30);
    sized("b/b.pdf", std::int64_t(1) << 30);
    ScanResult r = scan();
    EXPECT_EQ(r.total_bytes, 2147483648LL);
    EXPECT_FALSE(r.limit_exceeded);
    sized("c.pdf", 1);
    r = scan();
    EXPECT_TRUE(r.limit_exceeded);
    EXPECT_EQ(r.warnings, QStringList { "Объём файлов превышает лимит 2 ГБ. Выберите подпапки для анализа." });

    struct Case {
        std::int64_t limit;
        // The text follows the setting: 3 shifted by 29 is 1610612736 bytes, one and a half
        // gibibytes, written with a decimal comma. Below one gibibyte the limit is given in the
        // smaller unit.
        const char* text;
    } cases[] = { { std::int64_t(3) << 29, "1,5 ГБ" }, { std::int64_t(100) << 20, "100 МБ" } };
    for (const auto& c : cases) {
        settings.max_total_bytes = c.limit;
        r = scan();
        // value(0) gives an empty string when there is no warning, so a missing one fails the
        // comparison instead of reading past the list.
        EXPECT_EQ(r.warnings.value(0),
            QString("Объём файлов превышает лимит %1. Выберите подпапки для анализа.").arg(QString::fromUtf8(c.text)));
    }
    // Both limits at once: both warnings, the count first.
    settings.max_files = 1;
    // The size limit still has the 100 MiB from the last round of the loop, so this scan breaks
    // both limits.
    r = scan();
    ASSERT_EQ(r.warnings.size(), 2);
    EXPECT_TRUE(r.warnings[0].startsWith("В папке 3 файла (лимит 1)."));
}

class ScanArchives : public Scan {
protected:
    // Lists what is unpacked at the moment. Copies go away with their scan result, so the result
    // must still be alive when this is called.
    std::vector<std::string> copies() { return testing::tree(tmp / "zip"); }
};

TEST_F(ScanArchives, MembersTakeTheArchivesPlace)
{
    // Each member stands for one rule: service names, resource copies made by macOS, an archive
    // inside the archive, audio, an unknown kind, and a dot in front of a folder or of the file
    // itself.
    write_zip(root / util::path_from_utf8("письма.zip"),
        { { "Акт.pdf", "act" }, { "scan.tif", "tif" }, { "Thumbs.db", "t" }, { "__MACOSX/._Акт.pdf", "mac" },
            { "inner.zip", "zip" }, { "voice.mp3", "mp3" }, { "notes.xyz", "xyz" }, { ".hidden/a.pdf", "ha" },
            { "dir/.a.pdf", "da" } });
    file("loose.pdf", "loose");
    const ScanResult r = scan();
    // The dot rule looks at the member's own name: "dir/.a.pdf" is ignored, but a file in
    // ".hidden" is taken, while a loose folder beginning with a dot is skipped whole. The inner
    // archive is listed and not unpacked.
    EXPECT_EQ(statuses(r),
        (std::map<QString, FileStatus> { { "loose.pdf", FileStatus::New },
            { "письма.zip/.hidden/a.pdf", FileStatus::New }, { "письма.zip/inner.zip", FileStatus::Unsupported },
            { "письма.zip/notes.xyz", FileStatus::Unsupported }, { "письма.zip/scan.tif", FileStatus::New },
            { "письма.zip/voice.mp3", FileStatus::Unsupported }, { "письма.zip/Акт.pdf", FileStatus::New } }));
    EXPECT_EQ(
        r.ignored, (QStringList { "письма.zip/Thumbs.db", "письма.zip/__MACOSX/._Акт.pdf", "письма.zip/dir/.a.pdf" }));
    const ScanEntry& act = entry(r, "письма.zip/Акт.pdf");
    EXPECT_EQ(act.archive, "письма.zip");
    EXPECT_EQ(act.name(), "Акт.pdf");
    EXPECT_EQ(act.size, 3);
    EXPECT_EQ(act.sha256, sha("act"));
    // The path leads to the unpacked copy, whereas rel_path goes through the archive as if it were
    // a folder.
    EXPECT_TRUE(act.path.startsWith(from_fs(tmp / "zip")));
    // A loose audio file carries a note, one inside an archive does not.
    EXPECT_FALSE(entry(r, "письма.zip/voice.mp3").note.has_value());
    EXPECT_FALSE(entry(r, "письма.zip/inner.zip").included);
    // The case folder is never written.
    EXPECT_EQ(testing::tree(root), (std::vector<std::string> { "loose.pdf", "письма.zip" }));
}

TEST_F(ScanArchives, PatternsReachIntoAndOntoArchives)
{
    write_zip(root / util::path_from_utf8("письма.zip"), { { "scan.tif", "tif" }, { "Фото/1.jpg", "jpg" }, { "a.pdf", "a" } });
    // The second pattern names a folder inside the archive, so members are matched by the
    // archive's path joined with their own, again ignoring case.
    file(".ignore", "*.tif\nписьма.zip/фото\n");
    ScanResult r = scan();
    EXPECT_EQ(statuses(r),
        (std::map<QString, FileStatus> { { "письма.zip/a.pdf", FileStatus::New },
            { "письма.zip/scan.tif", FileStatus::Filtered }, { "письма.zip/Фото/1.jpg", FileStatus::Filtered } }));
    // Removes what the first scan left, so that the last check speaks about the second scan alone.
    fs::remove_all(tmp);
    file(".ignore", "ПИСЬМА.zip\n");
    r = scan();
    EXPECT_EQ(statuses(r), (std::map<QString, FileStatus> { { "письма.zip", FileStatus::Filtered } }));
    // A pattern that hits the archive itself is applied before unpacking: there is one filtered
    // entry and not even a folder for copies.
    EXPECT_FALSE(fs::exists(tmp / "zip"));
}

TEST_F(ScanArchives, RefusedArchivesStayWithTheirReason)
{
    write_zip(root / util::path_from_utf8("Документы/письма.zip"), { { "a.pdf", "x", false, ZIP_FL_ENC_UTF_8, true } });
    write_zip(root / util::path_from_utf8("много.zip"), { { "1.pdf", "1" }, { "2.pdf", "2" }, { "3.pdf", "3" } });
    put(root / util::path_from_utf8("битый.zip"), "PK\x03\x04 not really");
    write_zip(root / util::path_from_utf8("пустой.zip"), {});
    // The archive with three files is now over the limit; the encrypted one and the broken one
    // fail for their own reasons.
    settings.zip_max_files = 2;
    const ScanResult r = scan();
    // The warnings come in the order of the paths without regard to case, use the full relative
    // path, and repeat the reason noted on the entry.
    EXPECT_EQ(r.warnings,
        (QStringList { "Архив битый.zip пропущен: архив повреждён",
            "Архив Документы/письма.zip пропущен: архив зашифрован",
            "Архив много.zip пропущен: в архиве больше 2 файлов" }));
    const ScanEntry& enc = entry(r, "Документы/письма.zip");
    EXPECT_EQ(enc.status, FileStatus::Unsupported);
    EXPECT_FALSE(enc.included);
    EXPECT_EQ(enc.note, "архив зашифрован");
    EXPECT_FALSE(enc.sha256.has_value());
    // The empty archive leaves no trace.
    EXPECT_EQ(rels(r.entries), (std::vector<QString> { "битый.zip", "Документы/письма.zip", "много.zip" }));
}

TEST_F(ScanArchives, DamagedMemberRejectsOnlyThatArchive)
{
    // "ok.pdf" is unpacked before the wrong checksum of "bad.pdf" is found, so there is a copy on
    // disk that has to be taken back.
    put(root / "damaged.zip",
        testing::build_zip({ { "ok.pdf", "fine" }, { "bad.pdf", "payload", 0, false, {}, 0xBAD } }));
    write_zip(root / "good.zip", { { "g.pdf", "good" } });
    file("loose.pdf", "loose");
    const ScanResult r = scan();
    EXPECT_EQ(statuses(r),
        (std::map<QString, FileStatus> { { "damaged.zip", FileStatus::Unsupported },
            { "good.zip/g.pdf", FileStatus::New }, { "loose.pdf", FileStatus::New } }));
    EXPECT_EQ(entry(r, "damaged.zip").note, "архив повреждён");
    // The copies of the other archive are still there, as the result is alive. No file of the
    // rejected archive may be among them.
    for (const auto& f : copies())
        EXPECT_EQ(f.find("ok.pdf"), std::string::npos) << f;
}

TEST_F(ScanArchives, EachScanUnpacksIntoItsOwnFolder)
{
    write_zip(root / "a.zip", { { "x.pdf", "same" } });
    write_zip(root / "sub/b.zip", { { "y.pdf", "other" } });
    const ScanResult first = scan();
    // Both results are kept on purpose. The first one's copies must still be readable after the
    // second scan, and dropping the result would remove them.
    const ScanResult second = scan();
    const QString p1 = entry(first, "a.zip/x.pdf").path;
    const QString p2 = entry(second, "a.zip/x.pdf").path;
    EXPECT_NE(p1, p2);
    // A later scan of the same archive never disturbs an earlier one's copies.
    EXPECT_EQ(testing::slurp(to_fs(p1)), "same");
    // One folder per archive path inside a scan, named by 16 hex digits.
    const fs::path d1 = to_fs(p1).parent_path();
    const fs::path d2 = to_fs(entry(first, "sub/b.zip/y.pdf").path).parent_path();
    // Two archives of one scan share that scan's folder and have a folder each below it.
    EXPECT_EQ(d1.parent_path(), d2.parent_path());
    const std::string scan_dir = d1.parent_path().filename().string();
    // "scan-" and 16 more characters make 21. The removal of old copies recognises folders by this
    // form, so the two have to change together.
    EXPECT_EQ(scan_dir.size(), 21u);
    EXPECT_EQ(scan_dir.rfind("scan-", 0), 0u);
    // The folder comes from the digest of the archive's path and not of its content, so two equal
    // archives in different places do not share one.
    EXPECT_EQ(d1.filename().string(), platform::sha256_hex(from_fs(root / "a.zip").toStdString()).substr(0, 16));
}

TEST_F(ScanArchives, StaleCopiesAreRemovedByAge)
{
    const fs::path zip = tmp / "zip";
    const auto two_days_ago = fs::file_time_type::clock::now() - std::chrono::hours(48);
    // The first name is right and will be old, the second is right but recent, and the last two do
    // not have the form of a scan's folder. Just the first may be removed.
    for (const char* name : { "scan-0123456789abcdef", "scan-fedcba9876543210", "someone-else", "scan-old" })
        put(zip / name / "k" / "a.pdf");
    // The times are set after the files have been created, because adding something to a folder
    // renews its time.
    for (const char* name : { "scan-0123456789abcdef", "someone-else", "scan-old" })
        fs::last_write_time(zip / name, two_days_ago);
    // There is no archive in this case folder, so the old copies must go even when the scan has
    // nothing to unpack.
    file("a.pdf");
    scan();
    // Only folders named as the scans name them, and only old ones, go.
    EXPECT_EQ(testing::tree(zip),
        (std::vector<std::string> { "scan-fedcba9876543210/k/a.pdf", "scan-old/k/a.pdf", "someone-else/k/a.pdf" }));
}

#ifndef _WIN32
// The permission bits of a file or folder (Linux's: on Windows the copies are
// as private as the temporary folder they are in).
unsigned mode_of(const fs::path& p)
{
    // Starts as zeros, so if the call fails the mode reads as 0 and the comparison fails, instead
    // of using whatever was in memory.
    struct stat st { };
    ::stat(p.c_str(), &st);
    // Drops the bits for the file type and keeps the permissions with the special bits, so a stray
    // special bit would be noticed too.
    return st.st_mode & 07777;
}
#endif

TEST_F(ScanArchives, CopiesArePrivateAndGoWithTheResult)
{
    write_zip(root / "a.zip", { { "x.pdf", "same" } });
    fs::path copy;
    {
        // Lives in an inner block, so that the end of the block releases the copies while their
        // path is still known outside.
        const ScanResult r = scan();
        copy = to_fs(entry(r, "a.zip/x.pdf").path);
        ASSERT_TRUE(fs::exists(copy));
        ASSERT_TRUE(r.archive_copies);
#ifndef _WIN32
        // Climbs from the archive's folder through the scan's folder up to "zip" and stops below
        // tmp. A single folder open to others on this way would show the names of the documents.
        for (fs::path p = copy.parent_path(); p != tmp; p = p.parent_path())
            EXPECT_EQ(mode_of(p), 0700u) << p;
        EXPECT_EQ(mode_of(copy), 0600u);
#endif
        const ScanResult held = r; // a second holder keeps them
    }
    EXPECT_FALSE(fs::exists(copy.parent_path().parent_path())) << "the scan's folder went with its result";
    // Only the scan's own folder goes; the shared one above it may hold the copies of other scans.
    EXPECT_TRUE(fs::is_directory(tmp / "zip"));

    // Without a folder of the caller's: a fresh private one of the scan's own
    // in the system's temporary folder, never a fixed name there.
    options.tmp_dir.reset();
    const ScanResult r = scan();
    // Without a given folder the result's holder is what knows where the copies are.
    const fs::path own = r.archive_copies->dir();
    // Compared with a separator at the end, which Windows' temporary folder has.
    EXPECT_EQ((own.parent_path() / "").lexically_normal(), (fs::temp_directory_path() / "").lexically_normal());
    EXPECT_EQ(own.filename().string().rfind("verdolina-scan-", 0), 0u);
#ifndef _WIN32
    EXPECT_EQ(mode_of(own), 0700u);
#endif
    EXPECT_TRUE(to_fs(entry(r, "a.zip/x.pdf").path).string().rfind(own.string(), 0) == 0);
}

TEST_F(ScanArchives, OneArchiveThatCannotBeUnpackedLeavesTheRestOfTheScan)
{
    write_zip(root / "a.zip", { { "x.pdf", "x" } });
    file("loose.pdf", "loose");
    // Someone's file where the copies' folder goes.
    put(tmp / "zip", "not a folder");
    const ScanResult r = scan();
    EXPECT_EQ(statuses(r),
        (std::map<QString, FileStatus> { { "a.zip", FileStatus::Unsupported }, { "loose.pdf", FileStatus::New } }));
    // The failure is recorded as the reason on this one entry and does not end the scan; the loose
    // file is still found and hashed.
    EXPECT_EQ(entry(r, "a.zip").note, kArchiveUnwritable);
    // What stands in the way is left untouched, not replaced by a folder.
    EXPECT_EQ(testing::slurp(tmp / "zip"), "not a folder");
}

TEST_F(ScanArchives, LongAndHostileMemberNamesAreListedUnderTheirOwnNames)
{
    QString long_name(150, QChar(0x0416)); // 300 bytes of UTF-8
    long_name += ".pdf";
    // Longer than the limit before any folder is put in front of it, so this member cannot be
    // opened wherever the copies are placed.
    std::string deep; // a path longer than the system opens
    while (static_cast<qsizetype>(deep.size()) <= kMaxPathUnits)
        deep += "deep/";
    write_zip(root / util::path_from_utf8("письма.zip"),
        { { long_name.toStdString(), "long" }, { "Акт: итог.pdf", "colon" }, { "CON.pdf", "con" },
            { "счёт\xE2\x80\xAE"
              "fdp.exe",
                "bidi" },
            { "../вне.pdf", "out" }, { "/abs.pdf", "abs" }, { deep + "x.pdf", "deep" } });
    file("loose.pdf", "loose");
    const ScanResult r = scan();
    // Members are listed under their own names, not the changed ones on disk, apart from the
    // direction mark that is dropped. The last one is unsupported for its true extension, which
    // that mark would have disguised.
    EXPECT_EQ(statuses(r),
        (std::map<QString, FileStatus> { { "loose.pdf", FileStatus::New },
            { "письма.zip/" + long_name, FileStatus::New }, { "письма.zip/Акт: итог.pdf", FileStatus::New },
            { "письма.zip/CON.pdf", FileStatus::New }, { "письма.zip/счётfdp.exe", FileStatus::Unsupported } }));
    // The digest of the original content proves that the shortened copy on disk holds the right
    // member.
    EXPECT_EQ(entry(r, "письма.zip/" + long_name).sha256, sha("long"));
    EXPECT_EQ(entry(r, "письма.zip/Акт: итог.pdf").sha256, sha("colon"));
    // Only names pointing outside or too long to open are left out, and
    // never without a word.
    EXPECT_EQ(r.warnings,
        QStringList(QStringLiteral(
            "В архиве письма.zip пропущено файлов: 3 (их имена указывают за пределы архива или слишком длинны).")));
}

TEST_F(ScanArchives, OneLimitCountsWhatTheWholeScanUnpacks)
{
    // The content is filled with the first character of each archive's name. Equal contents would
    // be reported as duplicates and be missing from the list.
    for (const char* name : { "1.zip", "2.zip", "3.zip" })
        write_zip(root / name, { { "a.pdf", std::string(400, name[0]) } });
    // The first two archives use 800 of the 1000 bytes. The third would bring the sum to 1200 and
    // is refused, although 400 bytes alone would fit.
    settings.zip_max_bytes = 1000;
    const ScanResult r = scan();
    EXPECT_EQ(statuses(r),
        (std::map<QString, FileStatus> { { "1.zip/a.pdf", FileStatus::New }, { "2.zip/a.pdf", FileStatus::New },
            { "3.zip", FileStatus::Unsupported } }));
    EXPECT_EQ(entry(r, "3.zip").note, kArchivesTooLarge);
    EXPECT_EQ(r.warnings, QStringList(QStringLiteral("Архив 3.zip пропущен: ") + kArchivesTooLarge));
    // One archive alone over the limit keeps its own reason.
    settings.zip_max_bytes = 300;
    // Here one archive of 400 bytes is over the limit by itself, so the reason speaks of the
    // archive and not of the sum. The temporary result lives until the end of this statement, long
    // enough for the reference into it.
    EXPECT_EQ(entry(scan(), "1.zip").note, kArchiveTooLarge);
}

TEST_F(ScanArchives, AFullDiskIsThatArchivesReasonAndItsCopiesGo)
{
    // Placed over the folder for copies alone: the archives lie in the case folder outside it and
    // are written without trouble. Being declared before the result, it is also destroyed after
    // it, so the copies are released first.
    const testing::SmallMount disk(tmp, 256 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << "no right to mount a small file system here";
    // Random bytes do not compress: the archive is as large as it unpacks.
    write_zip(root / "big.zip", { { "big.pdf", platform::random_bytes(600 * 1024) } });
    // Comes after the big one in the order of the scan and still fits, which it could not if the
    // unfinished copy had been left on the full disk.
    write_zip(root / "small.zip", { { "s.pdf", "small" } });
    file("loose.pdf", "loose");
    const ScanResult r = scan();
    EXPECT_EQ(statuses(r),
        (std::map<QString, FileStatus> { { "big.zip", FileStatus::Unsupported }, { "loose.pdf", FileStatus::New },
            { "small.zip/s.pdf", FileStatus::New } }));
    // A full disk has a reason of its own, apart from a folder that cannot be written and from the
    // size limits of the settings.
    EXPECT_EQ(entry(r, "big.zip").note, kArchiveNoSpace);
    for (const auto& f : copies())
        EXPECT_EQ(f.find("big.pdf"), std::string::npos) << f;
}

} // namespace
} // namespace verdolina::scanner
