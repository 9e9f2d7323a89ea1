// The catalogue manager against the fake service: tags, 304 and 404, the
// network down, a bad or older catalogue, the cache file and a folder that
// cannot be written.
#include "api/worker_client.h"
#include "catalog/manager.h"
#include "support/fake_service.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <QFile>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace verdolina;
using namespace verdolina::catalog;
using util::Json;

namespace {

// EXPECT_TRUE records a failure but does not stop the helper, so if the file cannot be opened, the
// parse still runs, over empty bytes.
Json builtin_json()
{
    QFile f(BUILTIN_PATH);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return util::parse(f.readAll());
}

// Changes the version and nothing else, so the result still passes the format check and the
// version alone decides whether it is adopted. The tests use 2999 for newer than the built-in and
// 2000 for older.
Json with_version(const std::string& v)
{
    Json c = builtin_json();
    c["version"] = v;
    return c;
}

// A file that is missing or cannot be opened reads as an empty string, not as an error.
std::string read(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The stream is a temporary that closes at the end of the statement, so the bytes are in the file
// before the caller's next line. An existing file is replaced.
void write(const std::filesystem::path& p, const std::string& s)
{
    std::ofstream(p, std::ios::binary) << s;
}

// Member order matters: the cache path is built from dir, and destruction in reverse order drops
// the client before the service it talks to.
struct ManagerTest : ::testing::Test {
    verdolina::testing::FakeService svc;
    std::shared_ptr<api::TokenStore> tokens = std::make_shared<api::TokenStore>();
    std::unique_ptr<api::WorkerClient> client;
    verdolina::testing::TempDir dir;
    // The "data" folder is not made here, so a manager that saves to this path has to create it
    // first.
    std::filesystem::path cache = dir / "data" / "catalog.json";
    QString builtin_version = QString::fromStdString(builtin_json()["version"].get<std::string>());

    void SetUp() override
    {
        tokens->update({ QStringLiteral("access-0"), QStringLiteral("refresh-0") });
        client = make_client(svc.base_url());
    }
    // Clients made here share one token store, whatever address they are given.
    std::unique_ptr<api::WorkerClient> make_client(const std::string& url)
    {
        api::ClientOptions o;
        o.ca_file = svc.ca_file();
        // The client's pauses return at once, so a test never waits in real time.
        o.sleep = [](double, std::stop_token) {};
        return std::make_unique<api::WorkerClient>(QString::fromStdString(url), tokens, o);
    }
    // The index counts from zero over the requests to /catalog in this test; at() throws if that
    // request was never made.
    std::string if_none_match(std::size_t i)
    {
        const auto reqs = svc.requests("/catalog");
        return reqs.at(i).header("If-None-Match");
    }
};

} // namespace

TEST_F(ManagerTest, BuiltinFirstThenANewerCatalogueWithItsTag)
{
    CatalogManager m(cache);
    EXPECT_EQ(m.current(), m.builtin());
    EXPECT_FALSE(m.etag());
    // Nothing offered: 404, nothing changes; the built-in version is sent.
    EXPECT_FALSE(m.refresh(*client));
    // The header carries the value in quotes, while etag() returns it bare.
    EXPECT_EQ(if_none_match(0), "\"" + builtin_version.toStdString() + "\"");

    svc.set_catalog(with_version("2999.01.01-1"), "tag-7");
    EXPECT_TRUE(m.refresh(*client));
    EXPECT_EQ(m.current()->version, "2999.01.01-1");
    EXPECT_EQ(m.etag(), "tag-7");
    const std::string file = read(cache);
    // rfind with position 0 can match only at the very start, so this is a prefix check. It also
    // fixes the tag ahead of the catalogue in the file.
    EXPECT_EQ(file.rfind("{\"etag\": \"tag-7\", \"catalog\": {", 0), 0u);
    EXPECT_EQ(file.find('\n'), std::string::npos);
    EXPECT_NE(file.find("Договор"), std::string::npos); // non-ASCII as itself
    EXPECT_EQ((std::filesystem::status(cache).permissions() & std::filesystem::perms::others_read),
        std::filesystem::perms::none);

    // Unchanged on the service: 304.
    EXPECT_FALSE(m.refresh(*client));
    // Index 2 is the third request: the 404 was 0 and the download was 1.
    EXPECT_EQ(if_none_match(2), "\"tag-7\"");

    // The next start takes the cached copy and its tag at once.
    CatalogManager again(cache);
    // No refresh has run on this manager, so both values can only have come from the file.
    EXPECT_EQ(again.current()->version, "2999.01.01-1");
    EXPECT_EQ(again.etag(), "tag-7");
}

TEST_F(ManagerTest, NotNewerOrBrokenChangesNothing)
{
    verdolina::testing::LogCapture log("catalog", spdlog::level::info);
    CatalogManager m(cache);
    // Same version: not adopted, the tag is still taken, no file.
    EXPECT_FALSE(m.apply(builtin_json(), QStringLiteral("t1")));
    // The result of apply tells whether the catalogue changed, not whether the tag did: here it is
    // false, yet the tag moves from none to t1.
    EXPECT_EQ(m.etag(), "t1");
    EXPECT_FALSE(std::filesystem::exists(cache));
    // A catalogue that breaks the format.
    Json bad = with_version("2999.01.01-1");
    // The version is newer, so the refusal must come from the emptied list.
    bad["kinds"] = Json::array();
    EXPECT_FALSE(m.apply(bad, QStringLiteral("t2")));
    EXPECT_EQ(m.etag(), "t1");
    EXPECT_EQ(m.current(), m.builtin());
    // One message in all: the same-version call above logged nothing at this level, and the
    // rejection names the error type without its details.
    EXPECT_EQ(log.messages(), std::vector<std::string> { "catalog rejected: CatalogError" });
    // Newer without a tag: the version stands in.
    EXPECT_TRUE(m.apply(with_version("2999.01.01-1")));
    EXPECT_EQ(m.etag(), "2999.01.01-1");
    // apply_fetch of nothing, 304, 404 and a body that is not an object.
    EXPECT_FALSE(m.apply_fetch(std::nullopt));
    EXPECT_FALSE(m.apply_fetch(api::CatalogFetch { 304, std::nullopt, QStringLiteral("x") }));
    EXPECT_FALSE(m.apply_fetch(api::CatalogFetch { 404, std::nullopt, std::nullopt }));
    EXPECT_FALSE(m.apply_fetch(api::CatalogFetch { 200, Json::array({ 1 }), std::nullopt }));
    // This body is valid and newer than the current one, so the status 201 alone makes it refused.
    EXPECT_FALSE(m.apply_fetch(api::CatalogFetch { 201, with_version("3000.01.01-1"), std::nullopt }));
    EXPECT_EQ(m.etag(), "2999.01.01-1");
}

TEST_F(ManagerTest, NetworkDownAndErrorRepliesAreSkipped)
{
    verdolina::testing::LogCapture log("catalog", spdlog::level::info);
    CatalogManager m(cache);
    // A port where nothing listens.
    auto down = make_client("https://127.0.0.1:1");
    EXPECT_FALSE(m.fetch(*down));
    svc.script("/catalog", { verdolina::testing::Reply::error(500, "internal") });
    EXPECT_FALSE(m.refresh(*client));
    EXPECT_EQ(m.current(), m.builtin());
    // One line for each call, in call order, naming the kind of error. Neither fetch nor refresh
    // lets the exception out.
    EXPECT_EQ(log.messages(),
        (std::vector<std::string> {
            "catalog refresh skipped: NetworkUnavailable", "catalog refresh skipped: ApiError" }));
}

TEST_F(ManagerTest, CacheFilesThatAreIgnored)
{
    std::filesystem::create_directories(cache.parent_path());
    // In order: not an object, broken syntax, no catalogue, a catalogue with a newer version but
    // nothing else, and bytes that are not UTF-8.
    const std::vector<std::string> ignored = { "[1]", "{not json", "{\"etag\": \"e\"}",
        "{\"etag\": \"e\", \"catalog\": {\"version\": \"2999.01.01-1\"}}", std::string("\xff\xfe", 2) };
    for (const auto& text : ignored) {
        // The file must be in place first, because the manager reads it while it is being
        // constructed.
        write(cache, text);
        CatalogManager m(cache);
        EXPECT_EQ(m.current(), m.builtin()) << text;
        // The tag goes with the rejected catalogue. Keeping "e" could bring a 304 for a catalogue
        // the manager does not hold.
        EXPECT_FALSE(m.etag()) << text;
    }
    // Older than the built-in: the built-in stays, the tag is used next.
    write(cache, util::dumps(Json { { "etag", "old-tag" }, { "catalog", with_version("2000.01.01-1") } }));
    CatalogManager m(cache);
    EXPECT_EQ(m.current(), m.builtin());
    EXPECT_EQ(m.etag(), "old-tag");
    EXPECT_FALSE(m.refresh(*client));
    EXPECT_EQ(if_none_match(0), "\"old-tag\"");
}

TEST_F(ManagerTest, UnwritableCacheFolderStillAdopts)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes anywhere";
    std::filesystem::create_directories(dir / "ro");
    ::chmod((dir / "ro").c_str(), 0500);
    // Saving would first have to create "sub" inside a folder with mode 0500, which fails for an
    // ordinary user. The new catalogue is adopted in memory all the same.
    CatalogManager m(dir / "ro" / "sub" / "catalog.json");
    EXPECT_TRUE(m.apply(with_version("2999.01.01-1"), QStringLiteral("t")));
    EXPECT_EQ(m.current()->version, "2999.01.01-1");
    ::chmod((dir / "ro").c_str(), 0700);
}

TEST_F(ManagerTest, CacheFolderThatIsAFileStillAdopts)
{
    // Runs as root too: a regular file where the folder should be.
    write(dir / "blocker", "x");
    CatalogManager m(dir / "blocker" / "catalog.json");
    EXPECT_TRUE(m.apply(with_version("2999.01.01-1"), QStringLiteral("t")));
    EXPECT_EQ(m.current()->version, "2999.01.01-1");
}
