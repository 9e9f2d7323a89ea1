/*
 * Runs TokenStore against a real file in a temporary directory and checks both the tokens it
 * returns and the bytes it leaves. A new store on the same path stands for a restart: it gets the
 * refresh token back from its protected form, while the access token lives in memory. A damaged
 * file is deleted, means signed out and adds one warning, which the fixture counts in the log; a
 * file with a null or empty token is kept and adds none. The last tests swap in a reversible
 * protection and use a store without a file.
 */
#include "api/tokens.h"
#include "logs/log.h"
#include "platform/protect.h"
#include "support/temp_dir.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

using namespace verdolina::api;
namespace fs = std::filesystem;

namespace {

// A missing file reads as an empty string. Binary mode keeps the bytes as they are on disk, so
// exact comparisons hold.
std::string read(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces the earlier content. The stream closes on return, so the text is on file before a store
// opens it; the parent directory must exist.
void write(const fs::path& p, const std::string& text)
{
    std::ofstream out(p, std::ios::binary);
    out << text;
}

// Counts the warnings of the log file written under `dir`.
struct LogFixture : ::testing::Test {
    // Declared before `auth`, whose initializer uses it.
    verdolina::testing::TempDir tmp;
    fs::path auth = tmp / "data" / "auth.bin";
    void SetUp() override
    {
        verdolina::logs::setup_logging(tmp / "logs");
        fs::create_directories(auth.parent_path());
    }
    // The total since the test began, not since the last call, so tests compare it with a running
    // count. The flush brings buffered messages into the file before it is read, and `pos + 1`
    // steps off the match just counted.
    std::size_t warnings()
    {
        verdolina::logs::get_logger("auth")->flush();
        const std::string log = read(tmp / "logs" / "app.log");
        std::size_t n = 0;
        for (auto pos = log.find("auth file unreadable: cleared, signed out"); pos != std::string::npos;
             pos = log.find("auth file unreadable", pos + 1))
            ++n;
        return n;
    }
};

} // namespace

using TokenStoreTest = LogFixture;

TEST_F(TokenStoreTest, RefreshTokenSurvivesARestartAccessTokenDoesNot)
{
    // Takes away the directory that SetUp made, so the first update has to create it.
    fs::remove(auth.parent_path());
    {
        TokenStore store(auth);
        EXPECT_FALSE(store.access_token());
        EXPECT_FALSE(store.refresh_token());
        EXPECT_FALSE(fs::exists(auth));
        store.update(AuthInfo::from_response(
            { { "access_token", "a-1" }, { "refresh_token", "r-1 секрет" }, { "expires_in", 3600 } }));
        EXPECT_EQ(store.access_token(), "a-1");
    }
    const std::string text = read(auth);
    // Searching backwards from position 0 can match just at the start, so this is a prefix check.
    EXPECT_EQ(text.rfind("{\"refresh_protected\": \"", 0), 0u) << text;
    EXPECT_EQ(text.back(), '}');
    EXPECT_EQ(text.find("a-1"), std::string::npos);
    EXPECT_EQ(text.find("r-1"), std::string::npos);
    EXPECT_EQ(text.find("expires_in"), std::string::npos);
    // No temporary file may stay beside the saved one.
    EXPECT_FALSE(fs::exists(tmp / "data" / "auth.tmp"));

    TokenStore again(auth);
    EXPECT_FALSE(again.access_token());
    EXPECT_EQ(again.refresh_token(), "r-1 секрет");
    EXPECT_EQ(warnings(), 0u);

    // A reply without a refresh token signs out for the next start.
    again.update(AuthInfo::from_response({ { "access_token", "a-2" } }));
    // The file stays, with null in place of the earlier token, so "r-1" cannot come back at the
    // next start.
    EXPECT_EQ(read(auth), "{\"refresh_protected\": null}");
    EXPECT_FALSE(TokenStore(auth).refresh_token());
}

TEST_F(TokenStoreTest, UnreadableFileMeansSignedOut)
{
    // Valid Base64, so the field decodes; the sixty bytes inside are not something this account
    // protected.
    const std::string other_account = "{\"refresh_protected\": \""
        + QByteArray::fromStdString(std::string(60, 'x')).toBase64().toStdString() + "\"}";
    // The damage sits at different depths: the root, the syntax, a byte-order mark before
    // otherwise good content, the type of the field, and its text. "@@@" holds no Base64 character
    // at all, yet must not pass for the empty, signed-out value.
    const char* bad[] = { "[1, 2]", "not json", "\xEF\xBB\xBF{\"refresh_protected\": null}",
        "{\"refresh_protected\": 5}", "{\"refresh_protected\": \"@@@\"}", "{\"refresh_protected\": \"\xD0\xAF\"}" };
    std::size_t expected = 0;
    for (std::string text : bad) {
        write(auth, text);
        TokenStore store(auth);
        EXPECT_FALSE(store.refresh_token()) << text;
        // Opening the store is what deletes the file, so each round writes it anew.
        EXPECT_FALSE(fs::exists(auth)) << text;
        EXPECT_EQ(warnings(), ++expected) << text;
    }
    write(auth, other_account);
    EXPECT_FALSE(TokenStore(auth).refresh_token());
    EXPECT_FALSE(fs::exists(auth));
    EXPECT_EQ(warnings(), ++expected);
    // Nested past the JSON reader's limit: damaged, never a deep tree.
    write(auth, "{\"refresh_protected\": null, \"x\": " + std::string(100000, '[') + std::string(100000, ']') + "}");
    EXPECT_FALSE(TokenStore(auth).refresh_token());
    EXPECT_FALSE(fs::exists(auth));
    EXPECT_EQ(warnings(), ++expected);

    // Null and empty are a signed-out file, not a damaged one.
    for (const char* text : { "{\"refresh_protected\": null}", "{\"refresh_protected\": \"\"}", "{}" }) {
        write(auth, text);
        EXPECT_FALSE(TokenStore(auth).refresh_token());
        EXPECT_TRUE(fs::exists(auth));
    }
    EXPECT_EQ(warnings(), expected);
}

TEST_F(TokenStoreTest, InjectedProtectionAndLenientBase64)
{
    // Reversing twice restores the text, so one function both protects and opens, and the stored
    // bytes can be predicted.
    auto reverse = [](std::string_view s) { return std::string(s.rbegin(), s.rend()); };
    {
        TokenStore store(auth, reverse, reverse);
        store.update({ "a", "refresh-token" });
    }
    // The Base64 text of "nekot-hserfer" with line breaks and stray characters
    // still opens; it is the reversed token.
    const std::string b64 = QByteArray("nekot-hserfer").toBase64().toStdString();
    EXPECT_NE(read(auth).find(b64), std::string::npos);
    // The JSON escape for a line break and a "*" go in after the fourth Base64 character; the
    // extra field "x" must not matter either.
    write(auth, "{\"refresh_protected\": \"" + b64.substr(0, 4) + "\\n*" + b64.substr(4) + "\", \"x\": 1}");
    EXPECT_EQ(TokenStore(auth, reverse, reverse).refresh_token(), "refresh-token");
    // Wrong padding is a damaged file.
    write(auth, "{\"refresh_protected\": \"" + b64.substr(0, b64.size() - 2) + "\"}");
    // Thirteen bytes encode to twenty characters ending in "==". Cutting two leaves eighteen,
    // which is not a multiple of four.
    EXPECT_FALSE(TokenStore(auth, reverse, reverse).refresh_token());
    // The one warning belongs to the cut text; the stray characters before it caused none.
    EXPECT_EQ(warnings(), 1u);
}

TEST_F(TokenStoreTest, ClearAndMemoryOnlyStore)
{
    TokenStore store(auth);
    store.update({ "a", "r" });
    EXPECT_TRUE(fs::exists(auth));
    store.clear();
    EXPECT_FALSE(store.access_token());
    EXPECT_FALSE(store.refresh_token());
    EXPECT_FALSE(fs::exists(auth));

    // Without a path, save and load must leave the tokens in memory as they are.
    TokenStore memory;
    memory.update({ "a", "r" });
    memory.save();
    memory.load();
    EXPECT_EQ(memory.access_token(), "a");
    EXPECT_EQ(memory.refresh_token(), "r");
    memory.clear();
    EXPECT_FALSE(memory.refresh_token());
    // Covers both stores: clear left nothing behind, and the one in memory wrote nothing.
    EXPECT_TRUE(fs::is_empty(tmp / "data"));
}
