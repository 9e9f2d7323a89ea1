/*
 * Builds small ZIP archives in a temporary folder, unpacks them with extract_package and checks
 * what is written, skipped or refused. A refused name must raise a DownloadError and leave earlier
 * entries in place, while an unreadable archive need only raise a runtime_error. The last test
 * checks on plain strings where _long starts to add the Windows long-path prefix.
 */
#include "platform/atomic_file.h"
#include "support/temp_dir.h"
#include "transcribe/runtime.h"
#include "transcribe/outcome.h"

#include <gtest/gtest.h>
#include <zip.h>

using namespace verdolina;
using namespace verdolina::transcribe;
using verdolina::testing::TempDir;
namespace fs = std::filesystem;

using test::make_zip;

TEST(ExtractPackage, UnsafeNamesAreRejected)
{
    // Each pair is the name in the archive and the name the error shows: backslashes turn into
    // slashes before the check, so a\..\b is refused as a/../b.
    const std::vector<std::pair<std::string, std::string>> names {
        { "../evil", "../evil" },
        { "a/../b", "a/../b" },
        { "/abs", "/abs" },
        { "\\abs", "/abs" },
        { "a\\..\\b", "a/../b" },
        { "C:\\x", "C:/x" },
        { "one:two", "one:two" },
        { ".", "." },
        { "onnxruntime/tools/../../x", "onnxruntime/tools/../../x" },
    };
    for (const auto& [name, shown] : names) {
        SCOPED_TRACE(name);
        TempDir dir;
        fs::create_directory(dir / "site");
        // The good entry goes first, so it is already written when the bad one stops the
        // unpacking.
        const auto zip = make_zip(dir / "p.zip", { { "ok.txt", "ok" }, { name, "x" } });
        try {
            extract_package(zip, dir / "site");
            ADD_FAILURE() << "accepted";
        } catch (const DownloadError& e) {
            EXPECT_EQ(e.code(), QStringLiteral("bad_archive"));
            EXPECT_EQ(e.message(), QStringLiteral("недопустимый путь в архиве: ") + QString::fromStdString(shown));
        }
        // What came before stays; nothing lands outside.
        EXPECT_TRUE(fs::exists(dir / "site" / "ok.txt"));
        EXPECT_FALSE(fs::exists(dir / "evil"));
        EXPECT_FALSE(fs::exists(dir / "b"));
    }
}

TEST(ExtractPackage, WritesFoldersFilesAndSkipsTools)
{
    TempDir dir;
    const fs::path site = dir / "site";
    fs::create_directory(site);
    platform::replace_file(site / "lib.so", "old");
    // The 17 bytes past 3 MiB leave a short last piece for a copy made in blocks.
    const std::string big(3 * 1048576 + 17, 'z');
    // The entry's name alone is 6 + 180 + 1 + 8 = 195 characters, so with the site folder before
    // it the path passes 200.
    const std::string deep(180, 'd');
    const auto zip = make_zip(dir / "p.zip",
        { { "empty/", "" }, { "lib.so", "new" }, { "pkg/data/big.bin", big },
            { "onnxruntime/tools/convert.py", "tool" }, { "onnxruntime/capi/ort.so", "ort" },
            { "Пакет/" + deep + "/файл.txt", "длинный" } });
    extract_package(zip, site);
    EXPECT_TRUE(fs::is_directory(site / "empty"));
    EXPECT_EQ(platform::read_whole_file(site / "lib.so"), "new");
    EXPECT_EQ(platform::read_whole_file(site / "pkg" / "data" / "big.bin"), big);
    EXPECT_FALSE(fs::exists(site / "onnxruntime" / "tools"));
    EXPECT_EQ(platform::read_whole_file(site / "onnxruntime" / "capi" / "ort.so"), "ort");
    EXPECT_EQ(platform::read_whole_file(site / util::path_from_utf8("Пакет/" + deep + "/файл.txt")), "длинный");
    EXPECT_THROW(extract_package(dir / "missing.zip", site), std::runtime_error);
    platform::replace_file(dir / "junk.zip", "not a zip");
    EXPECT_THROW(extract_package(dir / "junk.zip", site), std::runtime_error);
}

TEST(LongForm, PrefixOnlyPastTwoHundredCharacters)
{
    // Three characters and 197 make exactly 200, the longest path left alone; one more gets the
    // prefix, and a path that already has it does not get a second.
    const QString p200 = QStringLiteral("C:\\") + QString(197, u'a');
    const QString p201 = p200 + u'b';
    EXPECT_EQ(_long(p200), p200);
    EXPECT_EQ(_long(p201), QStringLiteral("\\\\?\\") + p201);
    EXPECT_EQ(_long(QStringLiteral("\\\\?\\") + p201), QStringLiteral("\\\\?\\") + p201);
}
