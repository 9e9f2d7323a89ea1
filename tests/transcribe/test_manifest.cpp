/*
 * Checks the path from a manifest's JSON to a list of files to download, and the digest used to
 * verify such files. Raw paths go through safe_rel_path, while whole manifests go through
 * parse_manifest, which also settles addresses, hashes and parts. Refusals arrive as
 * DownloadError, and the tests compare both the code and the exact message. The tests share only
 * constants and small builders, so they can run in any order.
 */
#include "platform/crypto.h"
#include "support/temp_dir.h"
#include "transcribe/download.h"

#include <fstream>
#include <gtest/gtest.h>

using namespace verdolina;
using namespace verdolina::transcribe;
using util::Json;

namespace {

// Has the right form for a SHA-256 in hex, 64 digits, but belongs to no data. That is enough here,
// since parsing looks at the form of a hash and not at any file.
const std::string kSha = std::string(64, 'a');

// The defaults make a valid entry, so a test spoils just one field. Size and hash are Json values,
// not typed ones, so that a bool, a string or null can be put in their place.
Json entry(const std::string& path, Json size = 7, Json sha = kSha)
{
    return Json { { "path", path }, { "size", std::move(size) }, { "sha256", std::move(sha) } };
}

// The text of the error parse_manifest raises, or "ok".
QString rejection(const Json& manifest)
{
    // Only DownloadError is turned into text. Another exception type escapes and fails the calling
    // test, so a raw JSON error cannot pass for a proper rejection.
    try {
        parse_manifest(manifest, QStringLiteral("https://m.example/model"));
        return QStringLiteral("ok");
    } catch (const DownloadError& e) {
        EXPECT_EQ(e.code(), QStringLiteral("bad_manifest"));
        return e.message();
    }
}

} // namespace

TEST(SafeRelPath, NormalisesAndRejects)
{
    struct Case {
        Json in;
        QString out; // empty: rejected with `error`
        QString error;
    };
    // The message repeats the path as it was given, with its backslashes, not the normalised form.
    const QString bad = QStringLiteral("недопустимый путь в манифесте: ");
    const QString empty = QStringLiteral("пустой путь в манифесте");
    // Backslashes count as separators, while "." steps and doubled or trailing slashes disappear.
    // A leading space is part of the name and stays. Absolute paths, any ".." step and any colon
    // are refused, the last covering both drive letters and "file:stream". A path of only "." has
    // text but names nothing, so it is reported as not allowed rather than as empty.
    const std::vector<Case> cases {
        { "sub\\model.bin", "sub/model.bin", {} },
        { "./sub//model.bin/", "sub/model.bin", {} },
        { " lead.bin", " lead.bin", {} },
        { "a/./b", "a/b", {} },
        { nullptr, {}, empty },
        { 5, {}, empty },
        { "", {}, empty },
        { "   ", {}, empty },
        { "/etc/passwd", {}, bad + "/etc/passwd" },
        { "\\\\server\\share\\x", {}, bad + "\\\\server\\share\\x" },
        { "../up", {}, bad + "../up" },
        { "a\\..\\..\\b", {}, bad + "a\\..\\..\\b" },
        { "C:\\x", {}, bad + "C:\\x" },
        { "file:stream", {}, bad + "file:stream" },
        { ".", {}, bad + "." },
        { "./", {}, bad + "./" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in.dump());
        if (!c.out.isEmpty()) {
            EXPECT_EQ(safe_rel_path(c.in), c.out);
            continue;
        }
        try {
            safe_rel_path(c.in);
            // Reached only when no exception came; without it an accepted bad path would pass
            // unnoticed.
            ADD_FAILURE() << "accepted";
        } catch (const DownloadError& e) {
            EXPECT_EQ(e.message(), c.error);
            EXPECT_EQ(e.code(), QStringLiteral("bad_manifest"));
        }
    }
}

TEST(ParseManifest, RejectionsNameTheFirstBadEntry)
{
    const QString shape = QStringLiteral("манифест пуст или имеет неверный формат");
    const QString no_size = QStringLiteral("нет размера файла m.bin");
    const QString no_sha = QStringLiteral("нет контрольной суммы файла m.bin");
    const QString parts = QStringLiteral("неверный список частей файла ");
    // A missing size is a separate case from a size of the wrong type, and both must give the same
    // message.
    Json missing_size = entry("m.bin");
    missing_size.erase("size");
    // Parts may not have parts of their own. The message then names the part that carries the
    // inner list, m.p0, and not the outer file.
    Json nested = entry("m.bin", 3);
    nested["parts"] = Json::array({ entry("m.p0", 3) });
    nested["parts"][0]["parts"] = Json::array({ entry("deep", 3) });
    // A null list counts as no list, at the inner level as well.
    Json null_nested = entry("m.bin", 3);
    null_nested["parts"] = Json::array({ entry("m.p0", 3) });
    null_nested["parts"][0]["parts"] = nullptr;
    // The part sizes must add up to the file's size: 3 + 4 fits 7, and the copy that claims 8 is
    // refused.
    Json sum7 = entry("m.bin", 7);
    sum7["parts"] = Json::array({ entry("m.p0", 3), entry("m.p1", 4) });
    Json sum8 = sum7;
    sum8["size"] = 8;
    // A size must be a JSON integer of at least zero, so 0 passes while 10.0, true and "7" do not.
    // A hash must be 64 hex digits in either case. Entries are checked in order and the first bad
    // one ends the parsing: in the last row x.bin is named and "../y" is never reported.
    const std::vector<std::pair<Json, QString>> cases {
        { Json::array(), shape },
        { Json::object(), shape },
        { Json { { "files", Json::object() } }, shape },
        { Json { { "files", Json::array() } }, shape },
        { "text", shape },
        { 42, shape },
        { Json::array({ 1 }), QStringLiteral("неверная запись манифеста") },
        { Json::array({ entry("m.bin", 0) }), "ok" },
        { Json::array({ entry("m.bin", -1) }), no_size },
        { Json::array({ entry("m.bin", 1.5) }), no_size },
        { Json::array({ entry("m.bin", 10.0) }), no_size },
        { Json::array({ entry("m.bin", true) }), no_size },
        { Json::array({ entry("m.bin", "7") }), no_size },
        { Json::array({ missing_size }), no_size },
        { Json::array({ entry("m.bin", 7, std::string(64, 'A')) }), "ok" },
        { Json::array({ entry("m.bin", 7, std::string(63, 'a')) }), no_sha },
        { Json::array({ entry("m.bin", 7, std::string(65, 'a')) }), no_sha },
        { Json::array({ entry("m.bin", 7, std::string(63, 'a') + "g") }), no_sha },
        { Json::array({ entry("m.bin", 7, nullptr) }), no_sha },
        { Json::array({ entry("m.bin", 7, 12) }), no_sha },
        { Json::array({ [] {
             auto e = entry("m.bin");
             e["parts"] = nullptr;
             return e;
         }() }),
            "ok" },
        { Json::array({ [] {
             auto e = entry("m.bin");
             // Unlike null, an empty list is an error: it claims that the file is split but gives
             // nothing to build it from.
             e["parts"] = Json::array();
             return e;
         }() }),
            parts + "m.bin" },
        { Json::array({ [] {
             auto e = entry("m.bin");
             e["parts"] = Json::object();
             return e;
         }() }),
            parts + "m.bin" },
        { Json::array({ nested }), parts + "m.p0" },
        { Json::array({ null_nested }), "ok" },
        { Json::array({ sum7 }), "ok" },
        { Json::array({ sum8 }), QStringLiteral("сумма размеров частей m.bin не равна размеру файла") },
        { Json::array({ entry("ok.bin"), entry("x.bin", -1), entry("../y") }),
            QStringLiteral("нет размера файла x.bin") },
    };
    for (const auto& [manifest, text] : cases) {
        SCOPED_TRACE(manifest.dump());
        EXPECT_EQ(rejection(manifest), text);
    }
}

TEST(ParseManifest, RecordsAddressesAndParts)
{
    // The backslash and the capital hex digits are there to be normalised: the result has a
    // forward slash and a lower-case hash.
    Json split = entry("sub\\model.bin", 7, std::string(64, 'B'));
    split["parts"] = Json::array({ entry("model.bin.p000", 3), entry("model.bin.p001", 4) });
    // A part with its own address keeps it; the other gets one built from the base address.
    split["parts"][1]["url"] = "https://cdn.example/p1";
    const Json files = Json::array({ split, entry("config.json", 2) });
    const auto bare = parse_manifest(files, QStringLiteral("https://m.example/model//"));
    // A bare array and an object with "files" are equivalent. The extra key "v" is ignored, and
    // trailing slashes on the base address make no difference.
    const auto wrapped
        = parse_manifest(Json { { "files", files }, { "v", 1 } }, QStringLiteral("https://m.example/model"));
    EXPECT_EQ(bare, wrapped);
    // A fatal check, because the lines below index into the list.
    ASSERT_EQ(bare.size(), 2u);
    EXPECT_EQ(bare[0].path, QStringLiteral("sub/model.bin"));
    EXPECT_EQ(bare[0].url, QStringLiteral("https://m.example/model/sub/model.bin"));
    EXPECT_EQ(*bare[0].sha256, QString::fromStdString(std::string(64, 'b')));
    ASSERT_EQ(bare[0].parts.size(), 2u);
    // Parts live directly under the manifest's folder.
    EXPECT_EQ(bare[0].parts[0].url, QStringLiteral("https://m.example/model/model.bin.p000"));
    EXPECT_EQ(bare[0].parts[1].url, QStringLiteral("https://cdn.example/p1"));
    EXPECT_TRUE(bare[0].parts[0].parts.empty());
    EXPECT_EQ(bare[1].url, QStringLiteral("https://m.example/model/config.json"));
}

TEST(DownloadErrors, CodesAndTexts)
{
    EXPECT_EQ(DownloadError(QStringLiteral("x")).code(), QStringLiteral("download_failed"));
    const DownloadError bad(QStringLiteral("x"), QStringLiteral("bad_manifest"));
    EXPECT_EQ(bad.code(), QStringLiteral("bad_manifest"));
    // An error made without a message uses its code as the message.
    EXPECT_EQ(DownloadError().message(), QStringLiteral("download_failed"));
    EXPECT_EQ(DownloadCancelled().message(), QStringLiteral("cancelled"));
    EXPECT_EQ(IntegrityError().code(), QStringLiteral("integrity"));
    EXPECT_EQ(SourceUnavailable().code(), QStringLiteral("source_unavailable"));
    EXPECT_EQ(ThirdPartyConsentRequired().code(), QStringLiteral("thirdparty_consent"));
    EXPECT_EQ(RuntimeMissing(QStringLiteral("нет")).message(), QStringLiteral("нет"));
    EXPECT_EQ(RuntimeMissing().code(), QStringLiteral("runtime_missing"));
    try {
        throw IntegrityError(QStringLiteral("y"));
    } catch (const DownloadError& e) {
        // Caught by reference to the base class, the error still reports the name of its own type.
        EXPECT_STREQ(e.type_name(), "IntegrityError");
    }
}

TEST(Sha256File, MatchesOneShotDigestWhateverTheBlock)
{
    verdolina::testing::TempDir dir;
    const auto empty = dir / "empty";
    // Opening the stream creates the file, and closing it at once leaves it with no bytes. Such a
    // file has a digest like any other and is not an error.
    std::ofstream(empty, std::ios::binary).close();
    EXPECT_EQ(sha256_file(empty), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    std::string data;
    // The product alone would repeat after 256 bytes. Adding i / 256 shifts each run, so a block
    // that was skipped or read twice changes the digest.
    for (int i = 0; i < 100000; ++i)
        data.push_back(static_cast<char>(i * 7 + i / 256));
    const auto file = dir / "data";
    // The temporary stream is destroyed at the end of this statement, which flushes the data
    // before the file is read back.
    std::ofstream(file, std::ios::binary).write(data.data(), static_cast<std::streamsize>(data.size()));
    // The block size must not affect the result. 100000 is no multiple of 4095 or 65536, so the
    // short last read is covered too.
    for (std::size_t block : { std::size_t(1), std::size_t(4095), std::size_t(65536), CHUNK })
        EXPECT_EQ(sha256_file(file, block), platform::sha256_hex(data)) << block;
    EXPECT_THROW(sha256_file(dir / "missing"), std::filesystem::filesystem_error);
}
