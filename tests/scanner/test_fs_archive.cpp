// File utilities and ZIP extraction: hostile archives are refused or
// contained, and nothing is ever written outside the destination.
#include "config/settings.h"
#include "fixtures.h"
#include "platform/crypto.h"
#include "platform/long_path.h"
#include "scanner/archive.h"
#include "scanner/fs.h"
#include "support/temp_dir.h"
#include "util/path.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <stdexcept>
#include <system_error>

namespace verdolina::scanner {
namespace {

namespace fs = std::filesystem;
using testing::build_zip;
using testing::put;
using testing::RawMember;
using testing::slurp;
using testing::TempDir;
using testing::tree;
using testing::write_zip;
using testing::ZipMember;

// Builds the exception the predicate has to judge without making a real file fail. The errno goes
// in under the generic category, the same form the scripted failures of the scan tests use; the
// operation and path texts are fillers that no assertion reads.
fs::filesystem_error os_error(int err)
{
    return fs::filesystem_error("open", "x", std::error_code(err, std::generic_category()));
}

TEST(ScannerFs, LockedErrorsArePermissionErrorsOnly)
{
    EXPECT_TRUE(is_locked_error(os_error(EACCES)));
    EXPECT_TRUE(is_locked_error(os_error(EPERM)));
    EXPECT_FALSE(is_locked_error(os_error(ENOENT)));
    EXPECT_FALSE(is_locked_error(os_error(EIO)));
    // An exception without an error code is not a lock, whatever its text says. Telling a locked
    // file from a broken one therefore rests on the code, never on the wording of a message.
    EXPECT_FALSE(is_locked_error(std::runtime_error("denied")));
}

TEST(ScannerFs, HiddenByLeadingDotWithoutStatusElseByAttributes)
{
    TempDir t;
    // A dot name counts even when nothing can be read at that path.
    EXPECT_TRUE(is_hidden_or_system(from_fs(t / "missing" / ".ignore")));
    // Nothing exists at this path and the name has no leading dot, so there is neither a name rule
    // nor a status to go by. The answer is a plain false, not an exception.
    EXPECT_FALSE(is_hidden_or_system(from_fs(t / "missing.pdf")));
    EXPECT_FALSE(is_hidden_or_system(from_fs(put(t / "plain.pdf"))));

    // The entry is built by hand so that both attribute bits can be tried on any platform, even
    // where the file system has no such attributes. They are assigned one after the other, not
    // combined, which proves that either one is enough.
    platform::DirEntry e { "doc.pdf", t / "doc.pdf", { platform::FileType::Regular, 1, 0, 0 } };
    EXPECT_FALSE(is_hidden_or_system(e));
    e.info.attributes = platform::kFileAttributeHidden;
    EXPECT_TRUE(is_hidden_or_system(e));
    e.info.attributes = platform::kFileAttributeSystem;
    EXPECT_TRUE(is_hidden_or_system(e));
    e.info = {}; // vanished: no status
    EXPECT_FALSE(is_hidden_or_system(e));
    // The status is still the empty one set two steps earlier, so the name alone turns the answer
    // from false to true. Moving this above that reset would leave the dot rule untested for
    // entries without a status.
    e.name = ".git";
    EXPECT_TRUE(is_hidden_or_system(e));
}

TEST(ScannerFs, RegularExcludesLinksFoldersAndVanishedEntries)
{
    TempDir t;
    put(t / "a.pdf");
    fs::create_directory(t / "dir");
    // The link points to a regular file in the same folder. The expected false for it shows that
    // the entry itself is judged and not what it leads to; following it would give true.
    fs::create_symlink(t / "a.pdf", t / "link.pdf");
    // Keyed by name because the comparison should not depend on the order in which the system
    // lists a folder.
    std::map<std::string, bool> regular;
    for (const auto& e : platform::list_directory(t.path()))
        regular[e.name.string()] = is_regular(e);
    EXPECT_EQ(regular, (std::map<std::string, bool> { { "a.pdf", true }, { "dir", false }, { "link.pdf", false } }));
    // An entry whose info is empty has no file type, so it is not regular although its name looks
    // like an ordinary document. A file that disappears between listing and checking ends up here.
    EXPECT_FALSE(is_regular(platform::DirEntry { "gone.pdf", t / "gone.pdf", {} }));
}

TEST(ScannerFs, Sha256StreamsInBlocksAndReportsOsErrors)
{
    TempDir t;
    // An empty file is hashed like any other instead of being refused; the literal is the SHA-256
    // of zero bytes.
    EXPECT_EQ(
        sha256_file(from_fs(put(t / "empty", ""))), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    // Past two windows of the reading ahead, and not a whole number of reads.
    std::string big(9 * 1048576 + 17, '\0');
    // The bytes follow a pattern with period 251: 0, 131, 11 and so on. 251 is an odd prime and
    // divides no power of two, so neighbouring blocks differ in content. A block read twice,
    // dropped or swapped with its neighbour changes the digest, which a file of zeros would not
    // reveal for a swap.
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = char(i * 131 % 251);
    const QString file = from_fs(put(t / "big.bin", big));
    // The reference digest comes from the buffer in memory, independently of any file reading. The
    // calls below must agree with it whatever their second argument: with 4096 the 9437201 bytes
    // make 2304 full blocks and a rest of 17, with 3 MiB three full blocks and the same rest.
    const QString expected = QString::fromStdString(platform::sha256_hex(big));
    EXPECT_EQ(sha256_file(file), expected);
    EXPECT_EQ(sha256_file(file, 4096), expected);
    EXPECT_EQ(sha256_file(file, 3 * 1048576), expected);
    EXPECT_EQ(read_bytes(file).size(), qsizetype(big.size()));
    try {
        sha256_file(from_fs(t / "none"));
        // Without this line a call that returned normally would slip through, since the assertions
        // sit in the handler.
        FAIL() << "no error";
    } catch (const fs::filesystem_error& e) {
        EXPECT_EQ(e.code().value(), ENOENT);
        // A missing file must not look locked, because the scan pauses and tries locked files
        // again, which would be pointless here.
        EXPECT_FALSE(is_locked_error(e));
    }
}

TEST(ScannerFs, LongPathIsIdempotentAndOpensTheSameFile)
{
    TempDir t;
    // The relative path contains ".." on purpose: the result must be absolute once the prefix is
    // taken off again.
    const QString rel = QStringLiteral("some/../rel.txt");
    const QString once = long_path(rel);
    // The library does not call the "\\?\" form absolute; the path behind it is.
    EXPECT_TRUE(fs::path(to_fs(short_path(once))).is_absolute());
    // Converting twice must give the same text. Callers can then pass a path on without knowing
    // whether it was converted before, and the prefix is never stacked.
    EXPECT_EQ(long_path(once), once);
    EXPECT_EQ(short_path(long_path(from_fs(t.path()))), from_fs(fs::absolute(t.path())));
    // The prefix form is taken literally on every platform.
    const QString literal = QStringLiteral("\\\\?\\rel\\..\\x");
    // The ".." inside a prefixed path stays as it is. Resolving it would turn this path into a
    // different one, since the prefix form knows no parent folders.
    EXPECT_EQ(long_path(literal), literal);
}

// --- names ---------------------------------------------------------------

TEST(ZipNames, SafeMemberTable)
{
    // An empty optional means that the member is refused; a value is the cleaned relative name
    // with forward slashes.
    struct Case {
        const char* name;
        std::optional<QString> expected;
    };
    // Empty and "." parts are dropped, so "./dir//sub/./a.pdf" becomes "dir/sub/a.pdf", and a name
    // with nothing left after that is refused. A ".." part refuses the name outright, even in
    // "a/../b.txt", which would resolve to a place inside. A drive letter refuses with or without
    // a slash after it, while the colon in "doc.txt:stream" is no drive and stays.
    const Case cases[] = {
        { "a.pdf", QStringLiteral("a.pdf") },
        { "./dir//sub/./a.pdf", QStringLiteral("dir/sub/a.pdf") },
        { "dir\\sub\\a.pdf", QStringLiteral("dir/sub/a.pdf") },
        { "dir/", QStringLiteral("dir") },
        { "", std::nullopt },
        { ".", std::nullopt },
        { "../evil.txt", std::nullopt },
        { "dir/../../evil.txt", std::nullopt },
        { "a/../b.txt", std::nullopt },
        { "/etc/passwd", std::nullopt },
        { "\\windows\\x.dll", std::nullopt },
        { "C:/x.txt", std::nullopt },
        { "C:x.txt", std::nullopt },
        { "c:/x.txt", std::nullopt },
        // Names that point nowhere outside are kept as they are shown; only
        // their copies on disk are made safe.
        { "doc.txt:stream", QStringLiteral("doc.txt:stream") },
        { "trailing./a.txt", QStringLiteral("trailing./a.txt") },
        { "a.txt ", QStringLiteral("a.txt ") },
        { "ctl\x01.txt", QStringLiteral("ctl_.txt") },
        { "tab\t.txt", QStringLiteral("tab_.txt") },
        // Bidirectional controls never reach a name: "счёт\u202Efdp.exe".
        { "сч\xD1\x91т\xE2\x80\xAE"
          "fdp.exe",
            QStringLiteral("счётfdp.exe") },
        { "\xE2\x81\xA6"
          "a\xE2\x81\xA9/b.pdf",
            QStringLiteral("a/b.pdf") },
    };
    for (const auto& c : cases)
        EXPECT_EQ(safe_member(QString::fromUtf8(c.name)), c.expected) << c.name;
}

TEST(ZipNames, DecodeNameByFlagWithCp866Default)
{
    // "Акт.pdf" in CP866, and the same bytes are no valid UTF-8.
    EXPECT_EQ(decode_name("\x80\xAA\xE2.pdf", false), QStringLiteral("Акт.pdf"));
    // The flag decides the encoding here: with it set the bytes are read as UTF-8 and give the
    // same name as the CP866 bytes above.
    EXPECT_EQ(decode_name("\xD0\x90\xD0\xBA\xD1\x82.pdf", true), QStringLiteral("Акт.pdf"));
    // The explicit length of 10 is needed: it carries the bytes behind the NUL to the decoder,
    // where a plain literal would end at the NUL. The decoded name must stop there, so "junk"
    // never becomes part of it.
    EXPECT_EQ(decode_name(QByteArrayView("a.txt\0junk", 10), false), QStringLiteral("a.txt"));
    // Backslashes already become slashes while decoding, so the later steps see one kind of
    // separator.
    EXPECT_EQ(decode_name("dir\\a.txt", false), QStringLiteral("dir/a.txt"));
    // These characters sit outside the two blocks that hold the other Cyrillic letters in CP866,
    // so a decoder that merely shifts letter ranges would miss them.
    EXPECT_EQ(decode_name("\xF0\xF1\xFC", false), QStringLiteral("Ёё№"));
}

// --- extraction ----------------------------------------------------------

class ZipExtract : public ::testing::Test {
protected:
    // Must stay the first member: zip and dest below are initialised from it, and members are
    // initialised in the order they are declared.
    TempDir t;
    fs::path zip = t / "in" / "a.zip";
    // Not created by the fixture. Extraction has to make it, together with its parent, and several
    // tests check whether it exists afterwards.
    fs::path dest = t / "out" / "dest";
    // Bytes first, then the number of files: 1048576 bytes and 100 files. Tests that are about a
    // limit overwrite one field and leave the other wide enough not to interfere.
    ZipLimits limits { 1 << 20, 100 };

    // The case rule is a parameter so that one platform can test both behaviours; by default it is
    // that of the platform itself.
    std::vector<ExtractedFile> extract(bool fold_case = kNamesFoldCase)
    {
        return extract_zip(from_fs(zip), dest, limits, fold_case);
    }
    // Goes through the raw builder, which can put false sizes, wrong checksums and arbitrary name
    // bytes into the headers. The tests that use write_zip need a well-formed archive instead.
    void write_raw(const std::vector<RawMember>& m) { put(zip, build_zip(m)); }

    // The message of the refusal, or "" when the archive was unpacked.
    QString refusal()
    {
        // Catches the refusal type alone. Any other exception leaves the helper and fails the
        // test, so an unexpected system error is never mistaken for an archive that was unpacked.
        try {
            extract();
            return {};
        } catch (const ArchiveRejected& e) {
            return e.message();
        }
    }
};

TEST_F(ZipExtract, UnpacksFilesInOrderWithFoldersImplied)
{
    // The last name is given as CP866 bytes and marked as not being UTF-8, so the reader falls
    // back to its default encoding. The folder member carries no content of its own.
    write_zip(zip,
        { { "dir/", "", true }, { "dir/b.pdf", "bee" }, { "a.txt", "aye" }, { "Документы/Акт.docx", "акт" },
            { "\x80\xAA\xE2.pdf", "cp866", false, ZIP_FL_ENC_CP437 } });
    const auto files = extract();
    // Five members give four results: the folder member is not reported, and the others keep the
    // order they have in the archive.
    ASSERT_EQ(files.size(), 4u);
    EXPECT_EQ(files[0].inner, QStringLiteral("dir/b.pdf"));
    EXPECT_EQ(files[1].inner, QStringLiteral("a.txt"));
    EXPECT_EQ(files[2].inner, QStringLiteral("Документы/Акт.docx"));
    EXPECT_EQ(files[3].inner, QStringLiteral("Акт.pdf"));
    EXPECT_EQ(files[0].disk, dest / "dir" / "b.pdf");
    EXPECT_EQ(slurp(files[2].disk), "акт");
    EXPECT_EQ(slurp(files[3].disk), "cp866");
}

TEST_F(ZipExtract, NamesPointingOutsideAreSkippedAndNothingLandsOutside)
{
    // Six names point outside by parent folders, a leading separator or a drive; the last two need
    // nothing but tidying. The two escaping names with ".." would land in "out", for example
    // dest/../escape.txt, which is still below the temporary folder and so visible to the listing
    // at the end.
    write_raw({ { "../escape.txt", "1" }, { "out/../../escape2.txt", "2" }, { "/abs.txt", "3" }, { "\\abs2.txt", "4" },
        { "C:/drive.txt", "5" }, { "C:rel.txt", "6" }, { "./a//b.txt", "kept" }, { "win\\path.txt", "kept2" } });
    // A neighbour of the destination that has to survive: preparing dest may touch dest itself but
    // not the folder around it.
    put(t / "out" / "sibling.txt");
    const auto files = extract();
    std::vector<QString> inner;
    for (const auto& f : files)
        inner.push_back(f.inner);
    EXPECT_EQ(inner, (std::vector<QString> { "a/b.txt", "win/path.txt" }));
    // Lists the whole temporary folder, not just dest, because a stray file would appear next to
    // the destination rather than in it.
    EXPECT_EQ(tree(t.path()),
        (std::vector<std::string> { "in/a.zip", "out/dest/a/b.txt", "out/dest/win/path.txt", "out/sibling.txt" }));
}

TEST(ZipNames, SafeFileNameFollowsTheWindowsRules)
{
    struct Case {
        QString name;
        QString expected;
    };
    // Forbidden and control characters are replaced one for one, and so are trailing dots and
    // spaces: "Акт. ." ends in three of them and gets three underscores. Device names are compared
    // without regard to case, up to the first dot, which is why "Nul.tar.gz" gets a prefix while
    // "CONSOLE.txt", "COM0.txt" and "COM10" do not.
    const Case cases[] = {
        { "Акт.pdf", "Акт.pdf" },
        { "a:b.pdf", "a_b.pdf" },
        { "<>:\"|?*.txt", "_______.txt" },
        { "ctl\x01", "ctl_" },
        { "Акт.", "Акт_" },
        { "Акт. .", "Акт___" },
        { "...", "___" },
        { "CON", "_CON" },
        { "con.txt", "_con.txt" },
        { "Nul.tar.gz", "_Nul.tar.gz" },
        { "COM1.pdf", "_COM1.pdf" },
        { "lpt9", "_lpt9" },
        { "LPT\u00B9.doc", "_LPT\u00B9.doc" },
        { "CONSOLE.txt", "CONSOLE.txt" },
        { "COM0.txt", "COM0.txt" },
        { "COM10", "COM10" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(safe_file_name(c.name), c.expected) << c.name.toStdString();

    // What the platform counts in a name: UTF-16 units on Windows, bytes of
    // UTF-8 elsewhere.
    const auto units = [](const QString& n) {
#ifdef _WIN32
        return n.size();
#else
        return n.toUtf8().size();
#endif
    };
    // 300 Cyrillic letters are over the limit either way: cut to it, the
    // extension and a hash of the whole name kept, never half a letter.
    const QString long_a = QString(300, QChar(0x0416)) + ".pdf";
    // Differs from the name before it in the last letter of the stem alone, far behind the cut.
    // The two results can differ only if the hash covers the whole name and not just the part that
    // is kept.
    const QString long_b = QString(299, QChar(0x0416)) + "Z.pdf";
    const QString cut_a = safe_file_name(long_a);
    EXPECT_LE(units(cut_a), kMaxNameUnits);
    // A letter takes two bytes in UTF-8, so at most one byte may stay unused. A cut that gave away
    // more room than needed would fail here.
    EXPECT_GT(units(cut_a), kMaxNameUnits - 2);
    EXPECT_TRUE(cut_a.endsWith(".pdf"));
    EXPECT_TRUE(cut_a.startsWith(QString(100, QChar(0x0416))));
    EXPECT_NE(cut_a, safe_file_name(long_b));
    // Were the result changed again on a second pass, the same member could get two different
    // names on disk.
    EXPECT_EQ(safe_file_name(cut_a), cut_a) << "a made-safe name stays as it is";
    // A name of one endless "extension" is cut as a whole.
    EXPECT_LE(units(safe_file_name("a." + QString(400, 'x'))), kMaxNameUnits);

    // The cut counts what the platform counts (UTF-16 units on Windows,
    // bytes of UTF-8 elsewhere) for letters of two, three and four bytes,
    // keeps a Cyrillic extension and never splits a letter.
    for (const QString& letter : { QString(QChar(0x0416)), QStringLiteral("€"), QString::fromUcs4(U"\U0001F4C4") }) {
        const QString cut = safe_file_name(letter.repeated(300) + QStringLiteral(".доклад"));
        EXPECT_LE(units(cut), kMaxNameUnits);
        // The room left over must be smaller than one more letter, whatever its width.
        EXPECT_GT(units(cut), kMaxNameUnits - units(letter));
        EXPECT_TRUE(cut.endsWith(QStringLiteral(".доклад"))) << cut.toStdString();
        // The cut puts a "~" between the kept letters and the hash. If there were none, left(-1)
        // would return the whole name and the next comparison would fail, as it should.
        const QString stem = cut.left(cut.lastIndexOf(QLatin1Char('~')));
        // Rebuilds the stem from whole letters. The last letter of the loop takes two UTF-16
        // units, so a stem ending in half of it has an odd length; the division rounds down and
        // the rebuilt text comes out shorter.
        EXPECT_EQ(stem, letter.repeated(stem.size() / letter.size())) << cut.toStdString();
    }
}

TEST_F(ZipExtract, HostileNamesAreWrittenUnderSafeNamesAndListedUnderTheirOwn)
{
    std::string long_name; // 150 Cyrillic letters: 300 bytes
    for (int i = 0; i < 150; ++i)
        long_name += "\xD0\x96";
    long_name += ".pdf";
    // The value 2048 is the bit that marks a name as UTF-8 (0x0800); without it the bytes would be
    // read as CP866. The long name comes twice in one folder and once in another, which separates
    // real collisions from mere likeness.
    write_raw({ { "good.txt:ads", "1" }, { "dots./x.txt", "2" }, { "trailing .pdf ", "3" }, { "ctl\x07.txt", "4" },
        { "CON.pdf", "5" }, { "aux", "6" }, { "a<b>.pdf", "7" },
        { "\xE2\x80\xAE"
          "fdp.exe",
            "8", 2048 },
        { long_name, "9", 2048 }, { long_name, "10", 2048 }, { "dir/" + long_name, "11", 2048 } });
    const auto files = extract();
    std::vector<std::pair<QString, std::string>> got;
    for (const auto& f : files) {
        got.emplace_back(f.inner, slurp(f.disk));
        // For a path outside dest the relative form begins with "..", so checking its first part
        // is enough to catch an escape.
        EXPECT_EQ(f.disk.lexically_relative(dest).begin()->string().find(".."), std::string::npos) << f.disk;
        EXPECT_LE(f.disk.filename().string().size(), 255u);
        // The reported size is compared with what really lies on disk, not with what the headers
        // declared.
        EXPECT_EQ(f.size, static_cast<std::int64_t>(slurp(f.disk).size()));
    }
    const QString lname = QString::fromStdString(long_name);
    // Just the second of the equal long names gets " (2)" in front of its extension; the one below
    // "dir" keeps its name, as it collides with nothing there.
    EXPECT_EQ(got,
        (std::vector<std::pair<QString, std::string>> { { "good.txt:ads", "1" }, { "dots./x.txt", "2" },
            { "trailing .pdf ", "3" }, { "ctl_.txt", "4" }, { "CON.pdf", "5" }, { "aux", "6" }, { "a<b>.pdf", "7" },
            { "fdp.exe", "8" }, { lname, "9" }, { QString(lname).replace(".pdf", " (2).pdf"), "10" },
            { "dir/" + lname, "11" } }));
    EXPECT_EQ(files[0].disk, dest / "good.txt_ads");
    EXPECT_EQ(files[1].disk, dest / "dots_" / "x.txt");
    EXPECT_EQ(files[2].disk, dest / "trailing .pdf_");
    EXPECT_EQ(files[4].disk, dest / "_CON.pdf");
    EXPECT_EQ(files[5].disk, dest / "_aux");
    // Both names are too long and are cut to the same beginning. Their listed names differ by "
    // (2)", so the hashes differ too, and the second copy does not replace the first.
    EXPECT_NE(files[8].disk, files[9].disk);
}

// A member whose whole path the system cannot open is left out like an
// unsafe name; the rest of the archive unpacks.
TEST_F(ZipExtract, PathsLongerThanTheSystemOpensAreSkippedAlone)
{
    // Grown until the relative path alone is over the limit, so the result does not depend on how
    // long the path of the temporary folder is.
    std::string deep;
    while (static_cast<qsizetype>(deep.size()) <= kMaxPathUnits)
        deep += "deep/";
    std::vector<ZipMember> members { { "a.txt", "a" }, { deep + "x.txt", "lost" } };
#ifndef _WIN32
    // Paths of exactly the limit and one byte over it.
    const qsizetype prefix = (from_fs(platform::long_path(dest)) + "/").toUtf8().size();
    // Makes a relative name that brings the full path to exactly n bytes. Folders of 250 letters
    // are added while more than 255 bytes are missing, and the file name fills the rest, so no
    // single part is too long by itself. With 600 bytes to fill: two folders with their slashes
    // make 502, then 98 letters follow.
    auto of_length = [&](qsizetype n) {
        std::string rel;
        while (static_cast<qsizetype>(rel.size()) + 255 < n - prefix)
            rel += std::string(250, 'd') + "/";
        return rel + std::string(static_cast<std::size_t>(n - prefix) - rel.size(), 'f');
    };
    members.push_back({ of_length(kMaxPathUnits), "fits" });
    members.push_back({ of_length(kMaxPathUnits + 1), "over" });
#endif
    // Comes after the members that cannot be opened, to show that skipping one does not end the
    // extraction.
    members.push_back({ "b/c.txt", "c" });
    write_zip(zip, members);
    int skipped = 0;
    const auto files = extract_zip(from_fs(zip), dest, limits, kNamesFoldCase, &skipped);
    std::vector<std::pair<QString, std::string>> got;
    // Long names are replaced by their length, which is what the expected list can state: the
    // limit less the prefix. These names are pure ASCII, so characters and bytes count the same.
    for (const auto& f : files)
        got.emplace_back(f.inner.size() > 64 ? QString::number(f.inner.size()) : f.inner, slurp(f.disk));
#ifndef _WIN32
    EXPECT_EQ(got,
        (std::vector<std::pair<QString, std::string>> {
            { "a.txt", "a" }, { QString::number(kMaxPathUnits - prefix), "fits" }, { "b/c.txt", "c" } }));
    EXPECT_EQ(skipped, 2);
#else
    EXPECT_EQ(got, (std::vector<std::pair<QString, std::string>> { { "a.txt", "a" }, { "b/c.txt", "c" } }));
    EXPECT_EQ(skipped, 1);
#endif
}

TEST_F(ZipExtract, FileCountLimitCountsFilesNotFolders)
{
    limits.max_files = 3;
    // Five members but three files, which is exactly the limit and therefore accepted; the four
    // files of the next archive are one too many.
    write_zip(zip, { { "d/", "", true }, { "e/", "", true }, { "d/1", "1" }, { "d/2", "2" }, { "3", "3" } });
    EXPECT_EQ(refusal(), QString());
    write_zip(zip, { { "1", "1" }, { "2", "2" }, { "3", "3" }, { "4", "4" } });
    EXPECT_EQ(refusal(), QStringLiteral("в архиве больше 3 файлов"));
}

TEST_F(ZipExtract, DefaultCountLimitNamesTheLimit)
{
    std::vector<ZipMember> many;
    // 5001 empty files are one over the default, and having no content they cannot run into the
    // size limit first.
    for (int i = 0; i < 5001; ++i)
        many.push_back({ std::to_string(i), "" });
    write_zip(zip, many);
    limits.max_files = config::Settings {}.zip_max_files;
    EXPECT_EQ(refusal(), QStringLiteral("в архиве больше 5000 файлов"));
}

TEST_F(ZipExtract, DeclaredSizeLimitIsInclusive)
{
    limits.max_bytes = 10;
    // The two members add up to 10 bytes, equal to the limit. The same archive is then refused at
    // 9, so the sum counts and not the largest member.
    write_zip(zip, { { "a", "12345" }, { "b", "67890" } });
    EXPECT_EQ(refusal(), QString());
    limits.max_bytes = 9;
    EXPECT_EQ(refusal(), kArchiveTooLarge);
}

TEST_F(ZipExtract, RefusalsBeforeWritingLeaveDestUntouched)
{
    put(dest / "earlier.pdf", "keep");
    // Too large by declaration: a ZIP64 member announcing 10 GiB.
    write_raw({ { "huge.bin", "tiny", 0, false, 10ull << 30, std::nullopt, true } });
    EXPECT_EQ(refusal(), kArchiveTooLarge);
    write_zip(zip, { { "secret.pdf", "s", false, ZIP_FL_ENC_UTF_8, true } });
    EXPECT_EQ(refusal(), kArchiveEncrypted);
    // The file from before is still there, so both refusals came before the destination was
    // cleared. An extraction that goes ahead does empty it, as the test with the empty archive
    // shows.
    EXPECT_EQ(tree(dest), std::vector<std::string> { "earlier.pdf" });
}

TEST_F(ZipExtract, RefusalOrderCountThenSizeThenEncryption)
{
    // The cases of this test break two rules at once, and the message tells which was checked
    // first: here two files against a limit of one, together with an encrypted member.
    limits.max_files = 1;
    write_zip(zip, { { "a", "1", false, ZIP_FL_ENC_UTF_8, true }, { "b", "2" } });
    EXPECT_EQ(refusal(), QStringLiteral("в архиве больше 1 файла"));
    limits = { 1, 100 };
    write_zip(zip, { { "a", "12", false, ZIP_FL_ENC_UTF_8, true } });
    EXPECT_EQ(refusal(), kArchiveTooLarge);
    // Encryption refuses even a member whose name would have been skipped.
    limits = { 1 << 20, 100 };
    write_zip(zip, { { "../x", "1", false, ZIP_FL_ENC_UTF_8, true }, { "ok.txt", "2" } });
    EXPECT_EQ(refusal(), kArchiveEncrypted);
}

TEST_F(ZipExtract, BombByRatioStopsAtTheLimitAndRemovesDest)
{
    // 8 MiB of zeros deflate to a few KiB while the headers claim 100 bytes.
    limits.max_bytes = 1 << 20;
    // The claimed 100 bytes pass the check of the headers, so only counting the bytes as they are
    // written can stop this one. By then the destination has been touched, and it is removed as a
    // whole.
    write_raw({ { "bomb.txt", std::string(8 << 20, '\0'), 0, true, 100 } });
    EXPECT_EQ(refusal(), kArchiveTooLarge);
    EXPECT_FALSE(fs::exists(dest));
}

TEST_F(ZipExtract, WrittenBytesCountOverAllMembers)
{
    limits.max_bytes = 1 << 20;
    // The second member alone fits; with the first the real data pass the limit.
    write_raw({ { "a", std::string(600 << 10, 'a') }, { "b", std::string(600 << 10, 'b'), 0, true, 1 } });
    EXPECT_EQ(refusal(), kArchiveTooLarge);
    EXPECT_FALSE(fs::exists(dest));
}

TEST_F(ZipExtract, Zip64MembersUnpack)
{
    // The ZIP64 form by itself is no reason to refuse a small member; the earlier refusal was
    // about the size it announced.
    write_raw({ { "big.txt", "zip64 content", 0, false, std::nullopt, std::nullopt, true },
        { "small.txt", "deflated", 0, true } });
    const auto files = extract();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(slurp(files[0].disk), "zip64 content");
    EXPECT_EQ(slurp(files[1].disk), "deflated");
}

TEST_F(ZipExtract, UnflaggedNamesAreCp866AndFlaggedUtf8)
{
    write_raw({ { "\x8F\xA8\xE1\xEC\xAC\xA0/\x80\xAA\xE2.pdf", "1" }, // Письма/Акт.pdf in CP866
        { "\xD0\xA4\xD0\xBE\xD1\x82\xD0\xBE.jpg", "2", 0x0800 } });
    const auto files = extract();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].inner, QStringLiteral("Письма/Акт.pdf"));
    EXPECT_EQ(files[1].inner, QStringLiteral("Фото.jpg"));
    EXPECT_TRUE(fs::exists(files[1].disk));
}

TEST_F(ZipExtract, MembersOnOneDiskPathNeverMerge)
{
    // Three kinds of collision: the same name twice, names that differ in case alone, and a file
    // whose name a later member needs as a folder.
    write_raw(
        { { "a.txt", "first" }, { "a.txt", "second" }, { "A.txt", "upper" }, { "x", "file" }, { "x/y.txt", "below" } });
#ifndef _WIN32
    {
        // Where the file system tells case apart (never on Windows).
        const auto files = extract(false);
        std::vector<std::pair<QString, std::string>> got;
        for (const auto& f : files)
            got.emplace_back(f.inner, slurp(f.disk));
        // "x" is already a file, so the folder of the last member is renamed and the file inside
        // keeps its name: "x (2)/y.txt".
        EXPECT_EQ(got,
            (std::vector<std::pair<QString, std::string>> { { "a.txt", "first" }, { "a (2).txt", "second" },
                { "A.txt", "upper" }, { "x", "file" }, { "x (2)/y.txt", "below" } }));
    }
#endif
    // Where the file system ignores case, "A.txt" is a third copy of "a.txt".
    const auto files = extract(true);
    ASSERT_EQ(files.size(), 5u);
    // "a.txt" and "a (2).txt" are taken when case is ignored, so the next free number is 3. The
    // member keeps its own spelling in front of it.
    EXPECT_EQ(files[2].inner, QStringLiteral("A (3).txt"));
    EXPECT_EQ(slurp(files[0].disk), "first");
}

TEST_F(ZipExtract, DamagedArchivesAreRefusedAsDamaged)
{
    const std::string good = build_zip({ { "a.txt", std::string(5000, 'a'), 0, true } });
    // The directory of a ZIP stands at its end, so cutting the file in half takes it away while
    // the beginning still looks right.
    put(zip, good.substr(0, good.size() / 2));
    EXPECT_EQ(refusal(), kArchiveDamaged);
    put(zip, "not a zip at all");
    EXPECT_EQ(refusal(), kArchiveDamaged);
    // An archive that is no longer there is reported the same way as a broken one, so callers have
    // one kind of refusal to handle.
    fs::remove(zip);
    EXPECT_EQ(refusal(), kArchiveDamaged);
    // A name flagged as UTF-8 that is not.
    write_raw({ { "\xFF\xFE.txt", "x", 0x0800 } });
    EXPECT_EQ(refusal(), kArchiveDamaged);
}

TEST_F(ZipExtract, DamagedMemberRejectsTheArchiveAndRemovesWhatItWrote)
{
    std::string deflated = testing::deflate_raw(std::string(4000, 'z'));
    // Changes one byte in the middle of the compressed data and leaves the headers as they were,
    // so the fault shows up while inflating.
    deflated[deflated.size() / 2] ^= 0x5A;
    // A good member comes first in both cases, so something has already been written when the
    // second one fails. That is what makes the check for a missing dest meaningful.
    const std::vector<std::vector<RawMember>> cases = {
        { { "ok.txt", "fine" }, { "crc.txt", "payload", 0, false, std::nullopt, 0xDEADBEEF } },
        { { "ok.txt", "fine" },
            { "inflate.txt", std::string(4000, 'z'), 0, true, std::nullopt, std::nullopt, false, deflated } },
    };
    for (const auto& c : cases) {
        write_raw(c);
        try {
            extract();
            // Records the failure without leaving the test, so the second case still runs.
            ADD_FAILURE() << "unpacked " << c[1].name;
        } catch (const ArchiveRejected& e) {
            EXPECT_EQ(e.message(), kArchiveDamaged);
            EXPECT_FALSE(e.cause().empty());
        }
        EXPECT_FALSE(fs::exists(dest)) << c[1].name;
    }
}

TEST_F(ZipExtract, EmptyArchiveLeavesAnEmptyDest)
{
    // A file left from before, which must go even though there is nothing to unpack. Afterwards
    // dest exists and is empty, unlike after a refusal during writing, where it is gone.
    put(dest / "stale.txt");
    write_raw({});
    EXPECT_TRUE(extract().empty());
    EXPECT_TRUE(fs::is_directory(dest));
    EXPECT_TRUE(tree(dest).empty());
}

} // namespace
} // namespace verdolina::scanner
