// The installer download from a real mirror on 127.0.0.1: the installer
// name only for a body whose digest is the signed one, the cap and one byte
// more, final statuses other than 200, redirects (to plain http too) judged
// by the digest alone, a cut connection and cancellation, each leaving no
// partial file and an earlier installer untouched.
#include "api/errors.h"
#include "config/version.h"
#include "platform/atomic_file.h"
#include "platform/crypto.h"
#include "support/fake_service.h"
#include "support/temp_dir.h"
#include "support/test_mirror.h"
#include "update/download.h"

#include <gtest/gtest.h>

using namespace verdolina;
using namespace verdolina::update;
namespace vt = verdolina::testing;
namespace fs = std::filesystem;

namespace {

// Sorted because directory iteration order is unspecified, so results can be compared with a
// literal list. A missing `dir` throws, so expecting an empty list also requires that the
// directory exists.
std::vector<std::string> names_in(const fs::path& dir)
{
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
        out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

struct Download : ::testing::Test {
    vt::TestMirror mirror;
    vt::TempDir dir;
    // Only a path: the fixture does not create the directory. One test creates it to plant older
    // files; the others leave that to download_update.
    fs::path dest = dir / "updates";

    // The digest comes from `body`, not from what the mirror serves at `path`, so a test can make
    // the two disagree. The default version yields the name "Setup-0.7.exe".
    UpdateInfo info_for(const std::string& path, const std::string& body, const QString& version = "0.7")
    {
        return { version, QString::fromStdString(mirror.url(path)), QString::fromStdString(platform::sha256_hex(body)),
            QString(), QString() };
    }
    // Turns the outcome into a string, so an unexpected success shows up as "(none)" in a failed
    // comparison. Exceptions other than UpdateError pass through and fail the test.
    QString error_of(const UpdateInfo& info, const DownloadOptions& options = {})
    {
        try {
            download_update(info, dest, options);
        } catch (const UpdateError& e) {
            return e.message();
        }
        return "(none)";
    }
};

TEST_F(Download, TheVerifiedBodyBecomesTheInstaller)
{
    // Three full chunks and a 5-byte tail, hence the four progress reports expected below.
    const std::string body = vt::TestMirror::generated_bytes(7, 0, 3 * DOWNLOAD_CHUNK + 5);
    mirror.put("/Setup.exe", body);
    fs::create_directories(dest);
    // Both names the download uses are already taken. Appending to the old .part would spoil the
    // content, and the old .exe has to give way to the new body.
    platform::replace_file(dest / "Setup-0.7.part", "left by an earlier run, longer than nothing");
    platform::replace_file(dest / "Setup-0.7.exe", "an earlier download");

    std::vector<std::pair<std::int64_t, std::optional<std::int64_t>>> progress;
    DownloadOptions options;
    options.on_progress
        = [&](std::int64_t done, std::optional<std::int64_t> total) { progress.emplace_back(done, total); };
    const fs::path got = download_update(info_for("/Setup.exe", body), dest, options);

    EXPECT_EQ(got, dest / "Setup-0.7.exe");
    EXPECT_EQ(platform::read_whole_file(got), body);
    EXPECT_EQ(names_in(dest), std::vector<std::string> { "Setup-0.7.exe" });
    // One report per 1 MiB chunk, the last one shorter, with the announced total.
    const std::int64_t size = static_cast<std::int64_t>(body.size());
    // ASSERT, not EXPECT, because the lines below index up to progress[3].
    ASSERT_EQ(progress.size(), 4u);
    EXPECT_EQ(progress[0], std::make_pair(std::int64_t(DOWNLOAD_CHUNK), std::optional<std::int64_t>(size)));
    EXPECT_EQ(progress[3].first, size);

    const auto req = mirror.requests("/Setup.exe");
    ASSERT_EQ(req.size(), 1u);
    EXPECT_EQ(req[0].user_agent, std::string("Verdolina/") + kVersion);
    EXPECT_EQ(req[0].accept_encoding, "") << "the installer's own bytes are what is hashed";
    EXPECT_EQ(req[0].range, "") << "never resumed";
}

TEST_F(Download, TheCapHoldsAtTheChunkThatCrossesIt)
{
    DownloadOptions options;
    // The limit is inclusive: a body of exactly two chunks and 100 bytes must pass, and one byte
    // more must fail.
    options.max_bytes = 2 * DOWNLOAD_CHUNK + 100;
    const std::string exact = vt::TestMirror::generated_bytes(1, 0, options.max_bytes);
    mirror.put("/exact", exact);
    EXPECT_EQ(platform::read_whole_file(download_update(info_for("/exact", exact), dest, options)), exact);

    // Hooked up only after the first download, so it records the oversized one alone. That body
    // splits into two full chunks and 101 bytes; the last piece breaks the cap, so the final
    // report stays at two chunks.
    std::int64_t reported = 0;
    options.on_progress = [&](std::int64_t done, std::optional<std::int64_t>) { reported = done; };
    const std::string over = vt::TestMirror::generated_bytes(2, 0, options.max_bytes + 1);
    mirror.put("/over", over);
    // A different version gives this download its own file name, so anything it left behind would
    // show up beside Setup-0.7.exe in the listing.
    EXPECT_EQ(error_of(info_for("/over", over, "0.8"), options), DOWNLOAD_TOO_LARGE);
    EXPECT_EQ(reported, std::int64_t(2 * DOWNLOAD_CHUNK)) << "the crossing chunk was not written";
    EXPECT_EQ(names_in(dest), std::vector<std::string> { "Setup-0.7.exe" });
    // 600 * 1024 * 1024, pinned here because the downloads above use a much smaller cap.
    EXPECT_EQ(MAX_DOWNLOAD_BYTES, 629145600);
}

TEST_F(Download, AnyFinalStatusButTwoHundredFails)
{
    mirror.put("/Setup.exe", "body");
    for (const int status : { 204, 206, 304, 404, 500 }) {
        // HTTP allows no body with 204 or 304. The "x" sent with the others does not match the
        // digest of "body", yet the error must name the status rather than the digest.
        mirror.script(
            "/Setup.exe", { vt::MirrorReply::status_only(status, status == 204 || status == 304 ? "" : "x") });
        EXPECT_EQ(error_of(info_for("/Setup.exe", "body")), "загрузка обновления: HTTP " + QString::number(status));
        EXPECT_EQ(names_in(dest), std::vector<std::string> {}) << status;
    }
}

TEST_F(Download, ARedirectToPlainHttpIsJudgedByTheDigestAlone)
{
    // A second server, with its own CA file passed in the options, takes the https request and
    // redirects to the fixture's plain http mirror.
    vt::TestMirror secure(vt::TestMirror::Scheme::Https);
    const std::string body = "the signed installer";
    mirror.put("/real.exe", body);
    mirror.put("/swapped.exe", "something else");
    DownloadOptions options;
    options.ca_file = secure.ca_file();

    secure.script("/Setup.exe", { vt::MirrorReply::redirect(mirror.url("/real.exe")) });
    // Supplies the digest of the genuine body; the URL is then pointed at the https server.
    UpdateInfo info = info_for("/real.exe", body);
    info.url = QString::fromStdString(secure.url("/Setup.exe"));
    ASSERT_TRUE(info.url.startsWith("https://"));
    EXPECT_EQ(platform::read_whole_file(download_update(info, dest, options)), body);

    // `info` is unchanged and still carries the digest of the genuine body, so only the redirect
    // target differs from the successful download above.
    secure.script("/Setup.exe", { vt::MirrorReply::redirect(mirror.url("/swapped.exe")) });
    EXPECT_EQ(error_of(info, options), DOWNLOAD_DIGEST_MISMATCH);
    EXPECT_EQ(names_in(dest), std::vector<std::string> { "Setup-0.7.exe" });
    EXPECT_EQ(platform::read_whole_file(dest / "Setup-0.7.exe"), body) << "the earlier installer stays";
}

TEST_F(Download, ACutConnectionOrACancelLeavesNoPartialFile)
{
    const std::string body = vt::TestMirror::generated_bytes(3, 0, 3 * DOWNLOAD_CHUNK);
    mirror.put("/Setup.exe", body);
    mirror.script("/Setup.exe", { vt::MirrorReply::cut(DOWNLOAD_CHUNK + 10) });
    // Caught by hand rather than through error_of, because the underlying cause is checked as well
    // as the message.
    try {
        download_update(info_for("/Setup.exe", body), dest);
        FAIL() << "a cut body was accepted";
    } catch (const UpdateError& e) {
        EXPECT_EQ(e.message(), DOWNLOAD_NO_CONNECTION);
        EXPECT_TRUE(e.cause());
    }
    EXPECT_EQ(names_in(dest), std::vector<std::string> {});

    std::stop_source stop;
    DownloadOptions options;
    options.stop = stop.get_token();
    // Requests the stop from inside the first progress report, so the cancel lands mid-body with
    // data already received.
    options.on_progress = [&](std::int64_t, std::optional<std::int64_t>) { stop.request_stop(); };
    EXPECT_THROW(download_update(info_for("/Setup.exe", body), dest, options), api::Cancelled);
    EXPECT_EQ(names_in(dest), std::vector<std::string> {});
}

TEST_F(Download, ABodyWithoutALengthReportsNoTotal)
{
    vt::FakeService svc(vt::FakeService::Scheme::Http);
    // Chunked transfer coding carries no Content-Length, so the total size is unknown to the
    // client.
    svc.script("/Setup.exe",
        { vt::Reply::chunked(200, "application/octet-stream", { vt::Chunk::raw("abc"), vt::Chunk::raw("def") }) });
    std::vector<std::optional<std::int64_t>> totals;
    DownloadOptions options;
    options.on_progress = [&](std::int64_t, std::optional<std::int64_t> total) { totals.push_back(total); };
    // The mirror never serves "/unused"; the call only provides the digest of the two pieces
    // joined, and the URL is replaced next.
    UpdateInfo info = info_for("/unused", "abcdef");
    info.url = QString::fromStdString(svc.base_url() + "/Setup.exe");
    EXPECT_EQ(platform::read_whole_file(download_update(info, dest, options)), "abcdef");
    // Exactly one report, without a total: the two 3-byte pieces are gathered into a single
    // download chunk instead of being reported separately.
    EXPECT_EQ(totals, (std::vector<std::optional<std::int64_t>> { std::nullopt }));
    EXPECT_FALSE(svc.requests("/Setup.exe").at(0).has_header("Authorization"));
}

TEST_F(Download, AVersionOutsideTheGrammarMakesNoFile)
{
    mirror.put("/Setup.exe", "x");
    // Path separators with parent steps on either side, a space, and an empty version.
    for (const char* v : { "../0.7", "0.7/..", "0.7 beta", "" })
        EXPECT_EQ(error_of(info_for("/Setup.exe", "x", QString::fromUtf8(v))), BAD_VERSION) << v;
    EXPECT_EQ(names_in(dest), std::vector<std::string> {});
    // The version is refused before anything is requested from the mirror.
    EXPECT_EQ(mirror.total_requests(), 0u);
}

} // namespace
