/*
 * Runs Downloader against a TestMirror over loopback: single files, JSON, TLS, and sets of files,
 * some stored as parts. A test puts bytes on the mirror, may script its next answers, describes
 * the expected content with spec_of, and runs the download. It then compares the result or error
 * text, the requests the mirror recorded, and what is left on disk. Unfinished data sits next to
 * the target under its name plus .part, and the pieces of a split file in a folder ending in
 * .parts; tests plant and read those names directly, so renaming either breaks them.
 */
#include "api/errors.h"
#include "platform/atomic_file.h"
#include "platform/crypto.h"
#include "support/temp_dir.h"
#include "support/test_mirror.h"
#include "transcribe/downloader.h"
#include "transcribe/outcome.h"

#include <fstream>
#include <gtest/gtest.h>

using namespace verdolina;
using namespace verdolina::transcribe;
using namespace verdolina::transcribe::test;
using verdolina::testing::MirrorReply;
using verdolina::testing::TestMirror;
namespace fs = std::filesystem;

namespace {

// Fills n bytes from a xorshift generator, so the same n and seed give the same bytes on every
// run. A longer call with the same seed begins with the shorter one's bytes. Another seed gives
// other content of equal length, which makes a file that passes a size check and fails the digest.
std::string bytes_of(std::size_t n, int seed = 1)
{
    std::string s(n, '\0');
    // Xorshift can't leave zero once it is there, so the start value must not be 0; no seed used
    // here brings the sum to it.
    unsigned x = 2463534242u + static_cast<unsigned>(seed);
    for (auto& c : s) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<char>(x);
    }
    return s;
}

// Size and digest are computed from `data`, not from what the mirror holds, so a test can describe
// one content and serve another. With a flag off the field stays unset and the downloader has
// nothing to check there.
FileSpec spec_of(const TestMirror& m, const std::string& path, const std::string& data, bool with_size = true,
    bool with_digest = true)
{
    FileSpec s;
    // Drops the leading slash: "/d/b.bin" becomes "d/b.bin", a relative path that download_all
    // places under its folder. The url below keeps the slash.
    s.path = QString::fromStdString(path.substr(1));
    s.url = QString::fromStdString(m.url(path));
    if (with_size)
        s.size = static_cast<std::int64_t>(data.size());
    if (with_digest)
        s.sha256 = QString::fromStdString(platform::sha256_hex(data));
    return s;
}

// GoogleTest builds a new fixture for each test, so mirror, folder and data are not shared between
// tests. DownloadFile and DownloadSet are aliases of it, which gives two suite names with one
// setup.
struct Fixture : ::testing::Test {
    TestMirror mirror;
    verdolina::testing::TempDir dir;
    const std::string data = bytes_of(5000);
    DownloaderOptions options() const
    {
        DownloaderOptions o;
        // With 1000-byte blocks the 5000 bytes of `data` take five reads, so tests can predict at
        // which block a progress report or a cancel poll falls.
        o.chunk = 1000;
        o.timeout = 5.0;
        return o;
    }
};

} // namespace

using DownloadFile = Fixture;

// The answers of a file request, with and without a partial file.
TEST_F(DownloadFile, StatusTable)
{
    // One row is a state on disk, the mirror's scripted answers, and what must follow. An empty
    // script lets the mirror serve the file normally, and an empty first_range stands for a
    // request without a range.
    struct Case {
        const char* name;
        std::optional<std::string> partial;
        std::vector<MirrorReply> script;
        std::string result;
        std::size_t requests;
        std::string first_range;
        std::optional<std::size_t> partial_after; // none: absent
    };
    // 1200 is not a multiple of the 1000-byte block, so resuming starts off a block boundary.
    const std::string head = data.substr(0, 1200);
    // A full-length partial is settled by its digest without a request, while one of 5003 bytes is
    // dropped and the file requested whole. In "resume corrupt head" 1200 planted and 3800 fetched
    // bytes add up to the right size, so the failure shows that the digest covers the planted
    // bytes too.
    const std::vector<Case> cases {
        { "fresh", std::nullopt, {}, "ok", 1, "", std::nullopt },
        { "fresh 404", std::nullopt, { MirrorReply::status_only(404) }, "SourceUnavailable: HTTP 404: f.bin", 1, "",
            std::nullopt },
        { "fresh 416", std::nullopt, { MirrorReply::status_only(416) }, "SourceUnavailable: HTTP 416: f.bin", 1, "",
            std::nullopt },
        { "resume 206", head, {}, "ok", 1, "bytes=1200-", std::nullopt },
        { "resume 200", head, { MirrorReply::ignore_range() }, "ok", 1, "bytes=1200-", std::nullopt },
        { "resume 503", head, { MirrorReply::status_only(503) }, "SourceUnavailable: HTTP 503: f.bin", 1, "bytes=1200-",
            1200 },
        { "resume 403", head, { MirrorReply::status_only(403) }, "SourceUnavailable: HTTP 403: f.bin", 1, "bytes=1200-",
            1200 },
        { "resume 416 short", head, { MirrorReply::status_only(416) }, "IntegrityError: размер f.bin: 1200 вместо 5000",
            1, "bytes=1200-", std::nullopt },
        // A range from another offset is not appended: the file starts over.
        { "resume wrong range", head, { MirrorReply::wrong_range() }, "ok", 2, "bytes=1200-", std::nullopt },
        { "partial complete", data, {}, "ok", 0, "", std::nullopt },
        { "partial too long", data + "xyz", {}, "ok", 1, "", std::nullopt },
        { "partial corrupt", bytes_of(5000, 9), {}, "IntegrityError: контрольная сумма f.bin не совпала", 0, "",
            std::nullopt },
        { "resume corrupt head", bytes_of(1200, 9), {}, "IntegrityError: контрольная сумма f.bin не совпала", 1,
            "bytes=1200-", std::nullopt },
        { "cut", std::nullopt, { MirrorReply::cut(3000) }, "NetworkUnavailable", 1, "", 3000 },
        { "short body", std::nullopt, { MirrorReply::status_only(200, "abc") },
            "IntegrityError: размер f.bin: 3 вместо 5000", 1, "", std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder is new for each row but the mirror is shared, so its request log has to be
        // cleared before the row's requests are counted.
        verdolina::testing::TempDir d;
        const fs::path target = d / "f.bin";
        const fs::path part = d / "f.bin.part";
        if (c.partial)
            write_file(part, *c.partial);
        mirror.put("/f.bin", data);
        mirror.clear_requests();
        mirror.script("/f.bin", c.script);
        Downloader dl(options());
        EXPECT_EQ(outcome([&] { dl.download(spec_of(mirror, "/f.bin", data), target); }), c.result);
        const auto reqs = mirror.requests("/f.bin");
        // ASSERT leaves the test on a mismatch, which keeps reqs[0] and reqs[1] below within
        // bounds.
        ASSERT_EQ(reqs.size(), c.requests);
        if (!reqs.empty()) {
            EXPECT_EQ(reqs[0].range, c.first_range);
            EXPECT_EQ(reqs[0].user_agent, "Verdolina");
            // No content coding is requested for files: a range counts bytes of the stored form,
            // so a compressed body would not fit onto a partial file.
            EXPECT_EQ(reqs[0].accept_encoding, "");
        }
        // The second request follows a range that did not match, and it must ask for the whole
        // file.
        if (c.requests == 2) {
            EXPECT_EQ(reqs[1].range, "");
        }
        if (c.result == "ok") {
            EXPECT_EQ(read_file(target), data);
            // done() includes the bytes found on disk: a resume from 1200 also ends at 5000, not
            // at 3800.
            EXPECT_EQ(dl.done(), 5000);
        } else {
            EXPECT_FALSE(fs::exists(target));
        }
        // The partial survives a cut transfer and the 403 and 503 answers, since none of these
        // speaks against its bytes. It is removed when size or digest contradicts it, so that the
        // next call does not resume from bad data.
        if (c.partial_after) {
            EXPECT_EQ(fs::file_size(part), *c.partial_after);
        } else {
            EXPECT_FALSE(fs::exists(part));
        }
    }
}

TEST_F(DownloadFile, CutTransferResumesWithRange)
{
    mirror.put("/f.bin", data);
    mirror.script("/f.bin", { MirrorReply::cut(2345) });
    // The folder "sub" does not exist yet; the download has to create it.
    const fs::path target = dir / "sub" / "f.bin";
    const auto spec = spec_of(mirror, "/f.bin", data);
    Downloader first(options());
    EXPECT_THROW(first.download(spec, target), api::NetworkUnavailable);
    // 2345 is two full blocks and 345 bytes of a third. The short last block must be written as
    // well, or the second call would ask for a lower offset.
    EXPECT_EQ(first.done(), 2345);
    // A new Downloader has no memory of the first, so the offset can come only from the partial
    // file on disk.
    Downloader second(options());
    EXPECT_EQ(second.download(spec, target), target);
    EXPECT_EQ(mirror.requests("/f.bin").back().range, "bytes=2345-");
    EXPECT_EQ(read_file(target), data);
    EXPECT_EQ(second.done(), 5000);
}

// Files of many digest blocks (more than are in flight at once, the last one
// partial), fresh and resumed: every byte reaches the digest once, in order,
// also when the answer restarts the file; one changed byte in the last block
// is caught.
TEST_F(DownloadFile, DigestOfManyBlocks)
{
    // 716800 + 123 = 716923 bytes; the odd 123 leave the last digest block incomplete.
    const std::string big = bytes_of(700 * 1024 + 123, 3);
    std::string changed = big;
    // The flipped bit lies in the last 123 bytes and leaves the length alone, so the size check
    // passes and the digest has to find it.
    changed[big.size() - 10] ^= 1;
    struct Case {
        const char* name;
        std::size_t partial;
        std::vector<MirrorReply> script;
        // A reference into `big` or `changed`; both are declared before the table and outlive it.
        const std::string& served;
        const char* result;
    };
    const std::vector<Case> cases = {
        { "fresh", 0, {}, big, "ok" },
        { "resumed inside a block", 100 * 1024 + 7, {}, big, "ok" },
        { "resume answered 200", 300 * 1024, { MirrorReply::ignore_range() }, big, "ok" },
        { "resume answered from 0", 300 * 1024, { MirrorReply::wrong_range() }, big, "ok" },
        { "last block changed", 0, {}, changed, "IntegrityError: контрольная сумма big.bin не совпала" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        verdolina::testing::TempDir d;
        // 0 means no partial file at all, not an empty one.
        if (c.partial)
            write_file(d / "big.bin.part", big.substr(0, c.partial));
        mirror.put("/big.bin", c.served);
        mirror.script("/big.bin", c.script);
        Downloader dl(options());
        // The spec describes `big` in each row, also when the mirror serves `changed`.
        EXPECT_EQ(outcome([&] { dl.download(spec_of(mirror, "/big.bin", big), d / "big.bin"); }), c.result);
        if (std::string(c.result) == "ok") {
            EXPECT_EQ(read_file(d / "big.bin"), big);
        }
    }
}

TEST_F(DownloadFile, SpecsWithoutSizeOrDigest)
{
    mirror.put("/f.bin", data);
    // Size alone; neither (a partial file completed by 416).
    Downloader dl(options());
    dl.download(spec_of(mirror, "/f.bin", data, true, false), dir / "a");
    EXPECT_EQ(read_file(dir / "a"), data);
    // The partial already holds the whole file, but without a size the downloader can't know that
    // and has to ask for the bytes from 5000 on.
    write_file(dir / "b.part", data);
    dl.download(spec_of(mirror, "/f.bin", data, false, false), dir / "b");
    EXPECT_EQ(mirror.requests("/f.bin").back().range, "bytes=5000-");
    EXPECT_EQ(read_file(dir / "b"), data);
    // More bytes than the size: reading stops, the size check rejects.
    auto small = spec_of(mirror, "/f.bin", data.substr(0, 100));
    // The spec promises 100 bytes and the mirror still serves 5000. The test below compares just
    // the start of the message, because how many bytes were read before stopping is not part of
    // the contract.
    const std::string out = outcome([&] { dl.download(small, dir / "c"); });
    EXPECT_EQ(out.rfind("IntegrityError: размер f.bin: ", 0), 0u) << out;
    EXPECT_FALSE(fs::exists(dir / "c.part"));
}

TEST_F(DownloadFile, CancelAtFirstBlockKeepsPartial)
{
    mirror.put("/f.bin", data);
    const fs::path target = dir / "f.bin";
    // 700 planted bytes must come through unchanged: a cancel is neither a reason to delete the
    // partial nor to add to it.
    write_file(dir / "f.bin.part", data.substr(0, 700));
    auto o = options();
    o.should_cancel = [] { return true; };
    Downloader dl(o);
    EXPECT_THROW(dl.download(spec_of(mirror, "/f.bin", data), target), DownloadCancelled);
    EXPECT_EQ(read_file(dir / "f.bin.part"), data.substr(0, 700));
    EXPECT_FALSE(fs::exists(target));
}

TEST_F(DownloadFile, ProgressIsThrottledAndSurvivesAThrowingCallback)
{
    mirror.put("/f.bin", data);
    double clock = 100.0;
    std::vector<std::int64_t> reports;
    auto o = options();
    // A step of 0.125 is exact in binary, so no rounding blurs the comparison. The first report
    // comes at 100.125; at 100.25 only 0.125 s have passed and it is held back; at 100.375 it is
    // 0.25 s and goes out.
    o.clock = [&] { return clock += 0.125; }; // read once per block
    o.on_progress = [&](std::int64_t done, std::int64_t) {
        // Recorded before the throw, so the list shows that reports go on after a callback has
        // failed.
        reports.push_back(done);
        throw std::runtime_error("display gone");
    };
    Downloader dl(o);
    dl.download(spec_of(mirror, "/f.bin", data), dir / "f.bin");
    // Five blocks of 1000: the first report is never held back, then
    // every second block passes the 0.2 s interval.
    EXPECT_EQ(reports, (std::vector<std::int64_t> { 1000, 3000, 5000 }));
    // Passing true forces a report whatever time has passed, and the callback's throw must not
    // escape here either.
    dl.emit_progress(true);
    EXPECT_EQ(reports.size(), 4u);
}

TEST_F(DownloadFile, AddressesAndRedirects)
{
    mirror.put("/f.bin", data);
    const auto spec = spec_of(mirror, "/f.bin", data);
    Downloader dl(options());
    // Loopback redirects are followed; a hop to plain HTTP elsewhere is not.
    mirror.script("/r", { MirrorReply::redirect("/f.bin", 302) });
    auto via = spec;
    via.url = QString::fromStdString(mirror.url("/r"));
    dl.download(via, dir / "a");
    EXPECT_EQ(read_file(dir / "a"), data);
    mirror.script("/r", { MirrorReply::redirect("http://mirror.example/f.bin", 301) });
    // The error names the address of the hop, not the one in the spec: the check is repeated on
    // the redirect target.
    EXPECT_EQ(outcome([&] { dl.download(via, dir / "b"); }),
        "SourceUnavailable: недопустимый адрес загрузки: http://mirror.example/f.bin");
    auto plain = spec;
    plain.url = QStringLiteral("http://mirror.example/f.bin");
    EXPECT_EQ(outcome([&] { dl.download(plain, dir / "c"); }),
        "SourceUnavailable: недопустимый адрес загрузки: http://mirror.example/f.bin");
    EXPECT_TRUE(is_allowed_address(QStringLiteral("https://mirror.example/x")));
    // A loopback host is not enough, the scheme counts too.
    EXPECT_FALSE(is_allowed_address(QStringLiteral("ftp://127.0.0.1/x")));
    EXPECT_FALSE(is_allowed_address(QStringLiteral("file:///etc/passwd")));
}

TEST(DownloadTls, HttpsMirrorWithItsCertificate)
{
    // Has its own mirror, because the fixture constructs one without choosing a scheme.
    TestMirror mirror(TestMirror::Scheme::Https);
    verdolina::testing::TempDir dir;
    const std::string data = bytes_of(300000);
    mirror.put("/f.bin", data);
    DownloaderOptions o;
    o.ca_file = mirror.ca_file();
    Downloader dl(o);
    dl.download(spec_of(mirror, "/f.bin", data), dir / "f.bin");
    EXPECT_EQ(read_file(dir / "f.bin"), data);
    // Without the test's trust anchor the mirror is refused.
    Downloader untrusted;
    EXPECT_THROW(untrusted.download(spec_of(mirror, "/f.bin", data), dir / "g.bin"), api::CertificateRejected);
}

TEST_F(DownloadFile, GetJson)
{
    mirror.put("/m/manifest.json", R"({"files": []})");
    mirror.put("/html", "<html></html>");
    mirror.put("/empty", "");
    Downloader dl(options());
    // Compares parsed values, so spacing in the text plays no part.
    EXPECT_EQ(
        dl.get_json(QString::fromStdString(mirror.url("/m/manifest.json"))), util::Json::parse(R"({"files": []})"));
    const QString missing = QString::fromStdString(mirror.url("/nothing"));
    // JSON errors carry the full url, where file errors carry the path from the spec.
    EXPECT_EQ(outcome([&] { dl.get_json(missing); }), "SourceUnavailable: HTTP 404: " + missing.toStdString());
    for (const char* p : { "/html", "/empty" }) {
        const QString u = QString::fromStdString(mirror.url(p));
        EXPECT_EQ(outcome([&] { dl.get_json(u); }), "SourceUnavailable: не JSON: " + u.toStdString());
    }
    // Unlike files, a JSON document is read whole and not resumed, so it may travel compressed.
    EXPECT_EQ(mirror.requests("/html")[0].accept_encoding, "gzip");
    // A port nobody listens on.
    EXPECT_EQ(outcome([&] { dl.get_json(QStringLiteral("http://127.0.0.1:1/m")); }), "NetworkUnavailable");
}

// A host that is not there is told from a network that fails on the way:
// only the first, while another host accepts a connection, is that host's
// alone.
TEST_F(DownloadFile, AHostThatIsNotThereIsToldFromABrokenTransfer)
{
    mirror.put("/m/manifest.json", R"({"files": [1, 2, 3, 4, 5, 6, 7, 8, 9]})");
    // The host accepts, answers, and breaks off after 10 bytes: also a NetworkUnavailable, but one
    // that must not count as a missing host.
    mirror.script("/m/manifest.json", { MirrorReply::cut(10) });
    Downloader dl(options());
    const QString other = QString::fromStdString(mirror.base_url());
    const QString closed = QStringLiteral("http://127.0.0.1:1");
    EXPECT_TRUE(dl.can_connect(other));
    EXPECT_FALSE(dl.can_connect(closed));
    EXPECT_FALSE(dl.can_connect(QStringLiteral("http://mirror.example"))) << "not an allowed address";
    EXPECT_TRUE(mirror.requests("/").empty()) << "a connection only, no request";

    // Returns the exception by value so that it can be passed to host_down_alone after the catch
    // block has ended.
    const auto failure = [&](const QString& url) -> api::NetworkUnavailable {
        try {
            dl.get_json(url);
        } catch (const api::NetworkUnavailable& e) {
            return e;
        }
        // FAIL() returns without a value and can't be used in a lambda that returns one;
        // ADD_FAILURE records the error and goes on.
        ADD_FAILURE() << "no NetworkUnavailable: " << url.toStdString();
        return api::NetworkUnavailable();
    };
    const auto refused = failure(closed + QStringLiteral("/m/manifest.json"));
    EXPECT_TRUE(host_down_alone(dl, refused, other));
    EXPECT_FALSE(host_down_alone(dl, refused, closed)) << "neither answers: the network";
    const auto cut = failure(QString::fromStdString(mirror.url("/m/manifest.json")));
    EXPECT_FALSE(host_down_alone(dl, cut, other)) << "the host answered, then the transfer broke";
    // The one request is the cut transfer. The connection probes inside host_down_alone add none.
    EXPECT_EQ(mirror.total_requests(), 1u);
}

using DownloadSet = Fixture;

TEST_F(DownloadSet, SkipsCompleteFilesByTheirSize)
{
    const std::string other = bytes_of(300, 2);
    mirror.put("/a.bin", data);
    mirror.put("/d/b.bin", other);
    std::vector<FileSpec> files { spec_of(mirror, "/a.bin", data), spec_of(mirror, "/d/b.bin", other) };
    std::vector<std::pair<std::int64_t, std::int64_t>> reports;
    auto o = options();
    o.on_progress = [&](std::int64_t d, std::int64_t t) { reports.emplace_back(d, t); };

    Downloader empty_set(o);
    // An empty set still creates its folder and reports once, with 0 of 0.
    EXPECT_TRUE(empty_set.download_all({}, dir / "none").empty());
    EXPECT_TRUE(fs::is_directory(dir / "none"));
    EXPECT_EQ(reports, (std::vector<std::pair<std::int64_t, std::int64_t>> { { 0, 0 } }));

    // Right size, other content: skipped; wrong size: fetched again.
    write_file(dir / "set" / "a.bin", bytes_of(5000, 7));
    write_file(dir / "set" / "d" / "b.bin", "short");
    reports.clear();
    Downloader dl(o);
    // The paths come back in the order of the specs, with skipped files included.
    const auto out = dl.download_all(files, dir / "set");
    EXPECT_EQ(out, (std::vector<fs::path> { dir / "set" / "a.bin", dir / "set" / "d" / "b.bin" }));
    EXPECT_EQ(mirror.count("/a.bin"), 0u);
    EXPECT_EQ(read_file(dir / "set" / "d" / "b.bin"), other);
    // a.bin is skipped but counts as done from the start: 5000 of 5000 + 300. Progress therefore
    // ends at the full total.
    EXPECT_EQ(reports.front(), (std::pair<std::int64_t, std::int64_t> { 5000, 5300 }));
    EXPECT_EQ(reports.back(), (std::pair<std::int64_t, std::int64_t> { 5300, 5300 }));

    // All complete: no request at all.
    mirror.clear_requests();
    Downloader again(o);
    again.download_all(files, dir / "set");
    EXPECT_EQ(mirror.total_requests(), 0u);
    EXPECT_EQ(again.done(), 5300);
}

namespace {

// A file of 5000 bytes kept in parts of 1500, 1500, 0 and 2000 bytes.
struct Split {
    std::string whole;
    FileSpec spec;
    std::vector<std::string> parts;
};

// Puts the pieces on the mirror but not the whole, and gives the spec both the digest of the whole
// and one for each piece. `whole` must have 5000 bytes, or the pieces do not add up to it.
Split split_file(TestMirror& m, const std::string& whole)
{
    Split s;
    s.whole = whole;
    s.spec = spec_of(m, "/big.bin", whole);
    std::size_t at = 0;
    int i = 0;
    // The empty piece shares its boundary with its neighbours at 3000, which tests that a part
    // without bytes is passed over.
    for (std::size_t n : { 1500, 1500, 0, 2000 }) {
        const std::string piece = whole.substr(at, n);
        // The name has three digits while the index stays below 10; part_requests builds the same
        // names and has to change along with this.
        const std::string path = "/big.bin.p00" + std::to_string(i++);
        m.put(path, piece);
        s.spec.parts.push_back(spec_of(m, path, piece));
        s.parts.push_back(piece);
        at += n;
    }
    return s;
}

std::size_t part_requests(const TestMirror& m)
{
    std::size_t n = 0;
    for (int i = 0; i < 4; ++i)
        n += m.count("/big.bin.p00" + std::to_string(i));
    return n;
}

} // namespace

TEST_F(DownloadSet, SplitFileResumesAtAndInsideBoundaries)
{
    const Split s = split_file(mirror, data);
    struct Case {
        const char* name;
        std::size_t assembly; // bytes of the whole already assembled
        bool extra; // garbage past the sum of the parts
        std::optional<int> kept_part; // a complete part file left in the folder
        std::size_t fetched;
    };
    // `fetched` counts requests for parts, and the empty one needs none. From nothing that is
    // parts 0, 1 and 3. At 2100 the second part is still incomplete, so 1 and 3 are requested, or
    // just 3 when the file of part 1 is kept. At 5004 the surplus is cut off and nothing is
    // fetched again.
    const std::vector<Case> cases {
        { "nothing yet", 0, false, std::nullopt, 3 },
        { "at the first boundary", 1500, false, std::nullopt, 2 },
        { "inside the second part", 2100, false, std::nullopt, 2 },
        { "inside the second part, its file kept", 2100, false, 1, 1 },
        { "at the empty part's boundary", 3000, false, std::nullopt, 1 },
        { "assembled, not yet in place", 5000, false, std::nullopt, 0 },
        { "longer than the sum", 5000, true, std::nullopt, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        verdolina::testing::TempDir d;
        if (c.assembly || c.extra)
            write_file(d / "big.bin.part", data.substr(0, c.assembly) + (c.extra ? "junk" : ""));
        // A kept part is stored under its three-digit index, "001" for the second.
        if (c.kept_part)
            write_file(d / "big.bin.parts" / ("00" + std::to_string(*c.kept_part)), s.parts[*c.kept_part]);
        mirror.clear_requests();
        Downloader dl(options());
        const auto out = dl.download_all({ s.spec }, d.path());
        EXPECT_EQ(out, std::vector<fs::path> { d / "big.bin" });
        EXPECT_EQ(read_file(d / "big.bin"), data);
        EXPECT_EQ(part_requests(mirror), c.fetched);
        EXPECT_EQ(mirror.count("/big.bin"), 0u);
        EXPECT_FALSE(fs::exists(d / "big.bin.part"));
        // The parts folder is working space and must be gone once the file is in place.
        EXPECT_FALSE(fs::exists(d / "big.bin.parts"));
        EXPECT_EQ(dl.done(), 5000);
    }
}

TEST_F(DownloadSet, SplitFileFailingItsWholeCheckLeavesNothing)
{
    const Split s = split_file(mirror, data);
    // The specs of the parts stay right, so they download and pass, and just the check of the
    // assembled file can fail.
    auto bad = s.spec;
    bad.sha256 = QString(64, u'0');
    Downloader dl(options());
    EXPECT_EQ(outcome([&] { dl.download_all({ bad }, dir.path()); }),
        "IntegrityError: файл big.bin после сборки из частей не совпал с манифестом");
    EXPECT_FALSE(fs::exists(dir / "big.bin"));
    EXPECT_FALSE(fs::exists(dir / "big.bin.part"));
    EXPECT_FALSE(fs::exists(dir / "big.bin.parts"));
    // Checked by size alone, the same parts assemble.
    bad.sha256.reset();
    // Nothing was left behind, so this call fetches the parts again and succeeds with the size
    // check.
    dl.download_all({ bad }, dir.path());
    EXPECT_EQ(read_file(dir / "big.bin"), data);
}

TEST_F(DownloadSet, CancelWhileAppendingKeepsThePartForTheNextCall)
{
    const Split s = split_file(mirror, data);
    // The first part is on disk already; cancel comes at its first block.
    write_file(dir / "big.bin.part", "");
    write_file(dir / "big.bin.parts" / "000", s.parts[0]);
    auto o = options();
    o.should_cancel = [] { return true; };
    {
        // The Downloader is gone before the files are looked at, so the checks see what a later
        // process would find.
        Downloader dl(o);
        EXPECT_THROW(dl.download_all({ s.spec }, dir.path()), DownloadCancelled);
    }
    EXPECT_EQ(fs::file_size(dir / "big.bin.part"), 0u);
    EXPECT_EQ(read_file(dir / "big.bin.parts" / "000"), s.parts[0]);
    EXPECT_EQ(mirror.total_requests(), 0u);

    // Cancelled in the second part's append: cut back to its start.
    write_file(dir / "big.bin.parts" / "001", s.parts[1]);
    int polls = 0;
    // 1500 bytes in blocks of 1000 use up polls 1 and 2; poll 3 falls on the first block of part
    // 1.
    o.should_cancel = [&] { return ++polls == 3; }; // part 0 takes two blocks
    {
        Downloader dl(o);
        EXPECT_THROW(dl.download_all({ s.spec }, dir.path()), DownloadCancelled);
    }
    // The assembly ends exactly at 1500, a part boundary, and file 001 is kept until its bytes are
    // fully appended.
    EXPECT_EQ(read_file(dir / "big.bin.part"), s.parts[0]);
    EXPECT_EQ(read_file(dir / "big.bin.parts" / "001"), s.parts[1]);

    Downloader resume(options());
    resume.download_all({ s.spec }, dir.path());
    // Counts from the start of the test, so it also shows that the cancelled calls fetched no
    // part.
    EXPECT_EQ(part_requests(mirror), 1u); // the last; the empty one needs none
    EXPECT_EQ(read_file(dir / "big.bin"), data);
}
