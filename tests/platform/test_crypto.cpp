/*
 * Checks AES-GCM sealing, key derivation, hashing and comparison by round trips, damaged input and
 * known results. Sealing comes in two forms: one picks its own nonce and stores it in the blob,
 * the other takes the nonce from the caller, who must supply it again to open. In both, the
 * additional data must match on opening but is not part of the output.
 */
#include <gtest/gtest.h>

#include "platform/crypto.h"
#include "platform/error.h"

using namespace verdolina::platform;

TEST(Crypto, GcmRoundTripAndTamper)
{
    const std::string key(32, 'k');
    const std::string blob = aes_gcm_seal(key, "секрет", "5|[ФИО_1]");
    // The 28 extra bytes are a 12-byte nonce and a 16-byte tag, so these 12 bytes of UTF-8 give
    // 40.
    EXPECT_EQ(blob.size(), std::string("секрет").size() + 28);
    EXPECT_EQ(aes_gcm_open(key, blob, "5|[ФИО_1]"), "секрет");
    EXPECT_NE(aes_gcm_seal(key, "x"), aes_gcm_seal(key, "x"));
    EXPECT_THROW(aes_gcm_open(key, blob, "6|[ФИО_1]"), CipherError);
    EXPECT_THROW(aes_gcm_open(std::string(32, 'j'), blob, "5|[ФИО_1]"), CipherError);
    // Flipping one bit in any byte, be it nonce, text or tag, must make opening fail.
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

// Published test vectors: RFC 7914 (scrypt), RFC 5869 case 3 (HKDF without
// salt and info), RFC 4231 case 1 (HMAC-SHA256).
TEST(Crypto, KeyDerivationVectors)
{
    // The cost here is 128 * 1024 * 8 bytes, or 1 MiB, well under the 64 MiB ceiling passed in.
    EXPECT_EQ(to_hex(scrypt("password", "NaCl", 1024, 8, 16, 64u << 20, 64)),
        "fdbabe1c9d3472007856e7190d01e9fe7c6ad7cbc8237830e77376634b373162"
        "2eaf30d92e22a3886ff109279d9830dac727afb94a83ee6d8360cbdfa2cc0640");
    EXPECT_EQ(to_hex(hkdf_sha256(std::string(22, '\x0b'), "", 42)),
        "8da4e775a563c18f715f802a063c5a31b8a11f5c5ee1879ec3454e5f3c738d2d9d201395faa4b61a96c8");
    EXPECT_EQ(to_hex(hmac_sha256(std::string(20, '\x0b'), "Hi There")),
        "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7");
    // 128·n·r above the ceiling is refused, not attempted.
    EXPECT_THROW(scrypt("p", "s", 1u << 17, 8, 1, 32u << 20, 32), PlatformError);
    EXPECT_TRUE(constant_time_equal("abc", "abc"));
    EXPECT_FALSE(constant_time_equal("abc", "abd"));
    EXPECT_FALSE(constant_time_equal("abc", "ab"));
}

TEST(Crypto, GcmWithGivenNonce)
{
    const std::string key(32, 'k'), nonce(12, 'n');
    const std::string sealed = aes_gcm_seal_nonce(key, nonce, "кусок", "aad");
    // Only the tag is added, 10 + 16 = 26 bytes. As equal inputs give equal output, a caller must
    // not use a nonce twice under one key for different texts.
    EXPECT_EQ(sealed.size(), std::string("кусок").size() + 16);
    EXPECT_EQ(sealed, aes_gcm_seal_nonce(key, nonce, "кусок", "aad")); // deterministic
    EXPECT_EQ(aes_gcm_open_nonce(key, nonce, sealed, "aad"), "кусок");
    EXPECT_EQ(aes_gcm_open_nonce(key, nonce, aes_gcm_seal_nonce(key, nonce, "", "aad"), "aad"), "");
    EXPECT_THROW(aes_gcm_open_nonce(key, std::string(12, 'm'), sealed, "aad"), CipherError);
    EXPECT_THROW(aes_gcm_open_nonce(key, nonce, sealed, "aae"), CipherError);
    EXPECT_THROW(aes_gcm_open_nonce(key, nonce, sealed.substr(0, 15), "aad"), CipherError);
}
