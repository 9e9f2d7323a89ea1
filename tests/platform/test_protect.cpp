// Protection bound to the account: DPAPI on Windows, the master key file
// elsewhere. Every blob that does not open gives the one error.
#include "platform/error.h"
#include "platform/protect.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include "support/temp_dir.h"

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#endif

using namespace verdolina::platform;
using namespace std::string_literals;

TEST(Protect, RoundTripAndTamperRefusal)
{
    const std::string secret = "ключ базы\0с нулём"s;
    const std::string blob = protect(secret);
    EXPECT_EQ(blob.find("ключ"), std::string::npos);
    EXPECT_EQ(unprotect(blob), secret);
    EXPECT_EQ(unprotect(protect("")), "");
    EXPECT_THROW(unprotect(blob, "other-entropy"), ProtectError);
    // A flipped byte in the header, the sealed data or its tag, a cut blob
    // and an empty one. (Wine's DPAPI, unlike Windows', checks neither the
    // salt nor the master key's identity, so the middle of the header is
    // left out.)
    for (std::size_t i : { std::size_t(0), blob.size() - 30, blob.size() - 1 }) {
        std::string damaged = blob;
        damaged[i] ^= 1;
        EXPECT_THROW(unprotect(damaged), ProtectError) << "byte " << i;
    }
    EXPECT_THROW(unprotect(blob.substr(0, blob.size() - 1)), ProtectError);
    EXPECT_THROW(unprotect(""), ProtectError);
}

#ifndef _WIN32
TEST(Protect, MasterKeyIsPrivateAndBoundToTheAccount)
{
    verdolina::testing::TempDir home;
    setenv("XDG_CONFIG_HOME", (home / "a").c_str(), 1);
    const std::string blob = protect("ключ базы");
    EXPECT_EQ(unprotect(blob), "ключ базы");
    struct stat st { };
    ASSERT_EQ(::stat(master_key_file().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Another account's, with no master key yet: opening never makes one,
    // since no key made now could open the blob.
    setenv("XDG_CONFIG_HOME", (home / "b").c_str(), 1);
    EXPECT_THROW(unprotect(blob), ProtectError);
    EXPECT_FALSE(std::filesystem::exists(master_key_file()));
    // A master key file that is not a key is never silently replaced.
    setenv("XDG_CONFIG_HOME", (home / "a").c_str(), 1);
    {
        std::FILE* f = std::fopen(master_key_file().c_str(), "wb");
        std::fputs("short", f);
        std::fclose(f);
    }
    EXPECT_THROW(unprotect(blob), ProtectError);
}
#endif
