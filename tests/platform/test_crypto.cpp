#include <gtest/gtest.h>

#include "platform/crypto.h"
#include "platform/error.h"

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
