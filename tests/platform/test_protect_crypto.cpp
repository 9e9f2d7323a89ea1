#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

#include "platform/crypto.h"
#include "platform/error.h"
#include "platform/protect.h"
#include "support/temp_dir.h"

using namespace verdolina::platform;

TEST(Crypto, GcmRoundTripAndTamper)
{
    const std::string key(32, 'k');
    const std::string blob = aes_gcm_seal(key, "секрет", "5|[ФИО_1]");
    EXPECT_EQ(blob.size(), std::string("секрет").size() + 28);
    EXPECT_EQ(aes_gcm_open(key, blob, "5|[ФИО_1]"), "секрет");
    EXPECT_NE(aes_gcm_seal(key, "x"), aes_gcm_seal(key, "x"));
    EXPECT_THROW(aes_gcm_open(key, blob, "6|[ФИО_1]"), CipherError);
    EXPECT_THROW(aes_gcm_open(std::string(32, 'j'), blob, "5|[ФИО_1]"), CipherError);
    for (std::size_t i = 0; i < blob.size(); ++i) {
        std::string bad = blob;
        bad[i] ^= 1;
        EXPECT_THROW(aes_gcm_open(key, bad, "5|[ФИО_1]"), CipherError) << "byte " << i;
    }
    EXPECT_THROW(aes_gcm_open(key, blob.substr(0, 27)), CipherError);
    EXPECT_EQ(aes_gcm_open(key, aes_gcm_seal(key, "")), "");
    EXPECT_THROW(aes_gcm_seal(std::string(16, 'k'), "x"), std::invalid_argument);
    EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(Protect, RoundTripUnderOwnAccountOnly)
{
    verdolina::testing::TempDir home;
    setenv("XDG_CONFIG_HOME", (home / "a").c_str(), 1);
    const std::string blob = protect("ключ базы");
    EXPECT_EQ(unprotect(blob), "ключ базы");
    struct stat st {};
    ASSERT_EQ(::stat(master_key_file().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Another entropy, another account's key, a damaged and an empty blob all
    // give the one error.
    EXPECT_THROW(unprotect(blob, "other-entropy"), ProtectError);
    std::string damaged = blob;
    damaged.back() ^= 1;
    EXPECT_THROW(unprotect(damaged), ProtectError);
    EXPECT_THROW(unprotect(""), ProtectError);
    // Another account's, with no master key yet: opening never makes one,
    // since no key made now could open the blob.
    setenv("XDG_CONFIG_HOME", (home / "b").c_str(), 1);
    EXPECT_THROW(unprotect(blob), ProtectError);
    EXPECT_FALSE(std::filesystem::exists(master_key_file()));
    // A master key file that is not a key is never silently replaced.
    setenv("XDG_CONFIG_HOME", (home / "a").c_str(), 1);
    { std::FILE* f = std::fopen(master_key_file().c_str(), "wb"); std::fputs("short", f); std::fclose(f); }
    EXPECT_THROW(unprotect(blob), ProtectError);
}
