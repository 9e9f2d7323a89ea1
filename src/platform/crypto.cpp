/*
 * Wraps OpenSSL's authenticated encryption, key derivation and digests behind byte strings. The
 * sealing and opening calls that carry the nonce inside the blob only add or split it off, and
 * leave the cipher work to the variants that take it separately. Both key derivations build a
 * parameter list and share one runner. OpenSSL contexts sit in owning pointers, so a throw at any
 * step releases them. Malformed arguments, failed authentication and library failures are reported
 * as different exception types.
 */
#include "platform/crypto.h"

#include <openssl/crypto.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/kdf.h>
#include <openssl/params.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <memory>
#include <new>
#include <stdexcept>

#include "platform/error.h"

namespace verdolina::platform {

namespace {

struct CtxFree {
    void operator()(EVP_CIPHER_CTX* c) const noexcept { EVP_CIPHER_CTX_free(c); }
};
using Ctx = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

const unsigned char* u(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }
unsigned char* u(std::string& s) { return reinterpret_cast<unsigned char*>(s.data()); }

// OpenSSL takes the key as a bare pointer and reads 32 bytes from it, so a shorter one would be
// read past its end.
void check_key(std::string_view key)
{
    if (key.size() != 32)
        throw std::invalid_argument("AES-256-GCM needs a 32-byte key");
}

}  // namespace

std::string random_bytes(std::size_t n)
{
    std::string out(n, '\0');
    if (n && RAND_bytes(u(out), static_cast<int>(n)) != 1)
        throw PlatformError("secure random source failed");
    return out;
}

std::string aes_gcm_seal(std::string_view key, std::string_view plain, std::string_view aad)
{
    std::string out = random_bytes(kGcmNonce);
    // The nonce argument is a view of `out` itself. That works because the call returns a finished
    // string before the append can move the buffer. A 5-byte plaintext gives 12 + 5 + 16 = 33
    // bytes.
    out += aes_gcm_seal_nonce(key, out, plain, aad);
    return out;
}

std::string aes_gcm_open(std::string_view key, std::string_view blob, std::string_view aad)
{
    check_key(key);
    // Exactly 28 bytes is valid: it is a sealed empty plaintext.
    if (blob.size() < kGcmNonce + kGcmTag)
        throw CipherError("cipher blob too short");
    return aes_gcm_open_nonce(key, blob.substr(0, kGcmNonce), blob.substr(kGcmNonce), aad);
}

namespace {

struct KdfFree {
    void operator()(EVP_KDF* k) const noexcept { EVP_KDF_free(k); }
};
struct KdfCtxFree {
    void operator()(EVP_KDF_CTX* c) const noexcept { EVP_KDF_CTX_free(c); }
};

// `params` must end with the end marker, and the values it points to must live until this returns.
// An algorithm that cannot be fetched leaves both pointers null and fails in the same branch as a
// refused derivation. The output is wiped there because it may be partly filled.
std::string run_kdf(const char* name, OSSL_PARAM* params, std::size_t out_len)
{
    std::unique_ptr<EVP_KDF, KdfFree> kdf(EVP_KDF_fetch(nullptr, name, nullptr));
    std::unique_ptr<EVP_KDF_CTX, KdfCtxFree> ctx(kdf ? EVP_KDF_CTX_new(kdf.get()) : nullptr);
    std::string out(out_len, '\0');
    if (!ctx || EVP_KDF_derive(ctx.get(), u(out), out.size(), params) != 1) {
        wipe(out);
        throw PlatformError(std::string(name) + " derivation failed");
    }
    return out;
}

// OSSL_PARAM holds non-const pointers even for inputs; the derivations only read through these.
void* mut(std::string_view s) { return const_cast<char*>(s.data()); }

}  // namespace

std::string aes_gcm_seal_nonce(std::string_view key, std::string_view nonce, std::string_view plain,
                               std::string_view aad)
{
    check_key(key);
    // Twelve bytes is OpenSSL's default GCM nonce length, so no length has to be set on the
    // context.
    if (nonce.size() != kGcmNonce)
        throw std::invalid_argument("AES-GCM needs a 12-byte nonce");
    std::string out(plain.size() + kGcmTag, '\0');
    Ctx ctx(EVP_CIPHER_CTX_new());
    int len = 0;
    bool ok = ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, u(key), u(nonce)) == 1;
    // A null output pointer tells OpenSSL that these bytes are associated data: authenticated, but
    // not encrypted. They must come before the text.
    if (ok && !aad.empty())
        ok = EVP_EncryptUpdate(ctx.get(), nullptr, &len, u(aad), static_cast<int>(aad.size())) == 1;
    if (ok && !plain.empty())
        ok = EVP_EncryptUpdate(ctx.get(), u(out), &len, u(plain), static_cast<int>(plain.size())) == 1;
    // GCM output is as long as its input, so the final step adds no bytes and the tag goes right
    // after the ciphertext. With 5 bytes of plaintext the buffer is 21 long and the tag starts at
    // offset 5.
    ok = ok && EVP_EncryptFinal_ex(ctx.get(), u(out) + plain.size(), &len) == 1 &&
         EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kGcmTag, u(out) + plain.size()) == 1;
    if (!ok)
        throw PlatformError("AES-GCM encryption failed");
    return out;
}

std::string aes_gcm_open_nonce(std::string_view key, std::string_view nonce, std::string_view sealed,
                               std::string_view aad)
{
    check_key(key);
    if (nonce.size() != kGcmNonce)
        throw std::invalid_argument("AES-GCM needs a 12-byte nonce");
    if (sealed.size() < kGcmTag)
        throw CipherError("cipher blob too short");
    const std::size_t n = sealed.size() - kGcmTag;
    std::string out(n, '\0');
    // Copied because the control call takes a non-const pointer.
    std::string tag(sealed.substr(n));
    Ctx ctx(EVP_CIPHER_CTX_new());
    int len = 0;
    bool ok = ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, u(key), u(nonce)) == 1;
    if (ok && !aad.empty())
        ok = EVP_DecryptUpdate(ctx.get(), nullptr, &len, u(aad), static_cast<int>(aad.size())) == 1;
    if (ok && n)
        ok = EVP_DecryptUpdate(ctx.get(), u(out), &len, u(sealed), static_cast<int>(n)) == 1;
    // The tag has to be set before the final step, which is where it is compared.
    ok = ok && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kGcmTag, tag.data()) == 1 &&
         EVP_DecryptFinal_ex(ctx.get(), u(out) + n, &len) == 1;
    // The plaintext is already in `out` before the tag has been checked, so it is wiped and not
    // returned. A wrong key, nonce or associated data and altered bytes all end here with the same
    // message.
    if (!ok) {
        wipe(out);
        throw CipherError("authentication failed");
    }
    return out;
}

// N must be a power of two above 1, and `maxmem` must exceed 128 * N * r bytes by a little. For N
// = 2^17 and r = 8 that product is 134,217,728 bytes, or 128 MiB.
std::string scrypt(std::string_view password, std::string_view salt, std::uint64_t n, std::uint64_t r,
                   std::uint64_t p, std::uint64_t maxmem, std::size_t out_len)
{
    // Each parameter in the width OpenSSL reads it in.
    std::uint64_t n_ = n, maxmem_ = maxmem;
    // The parameter list stores addresses, so these locals must outlive the derivation. r and p
    // must fit in 32 bits.
    std::uint32_t r_ = static_cast<std::uint32_t>(r), p_ = static_cast<std::uint32_t>(p);
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_PASSWORD, mut(password), password.size()),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, mut(salt), salt.size()),
        OSSL_PARAM_construct_uint64(OSSL_KDF_PARAM_SCRYPT_N, &n_),
        OSSL_PARAM_construct_uint32(OSSL_KDF_PARAM_SCRYPT_R, &r_),
        OSSL_PARAM_construct_uint32(OSSL_KDF_PARAM_SCRYPT_P, &p_),
        OSSL_PARAM_construct_uint64(OSSL_KDF_PARAM_SCRYPT_MAXMEM, &maxmem_),
        OSSL_PARAM_construct_end(),
    };
    return run_kdf("SCRYPT", params, out_len);
}

std::string hkdf_sha256(std::string_view key, std::string_view info, std::size_t out_len)
{
    char digest[] = "SHA256";
    // A length of 0 for the digest name means it is measured up to its terminator. HKDF with
    // SHA-256 yields at most 255 * 32 = 8160 bytes; a longer request is refused and becomes
    // PlatformError.
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, mut(key), key.size()),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, mut(info), info.size()),
        OSSL_PARAM_construct_end(),
    };
    return run_kdf("HKDF", params, out_len);
}

std::string hmac_sha256(std::string_view key, std::string_view data)
{
    std::string out(32, '\0');
    unsigned int len = 0;
    if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), u(data), data.size(), u(out), &len) ||
        len != 32)
        throw PlatformError("HMAC-SHA256 failed");
    return out;
}

bool constant_time_equal(std::string_view a, std::string_view b)
{
    // Unequal lengths return at once, so the length itself is not hidden.
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string sha256(std::string_view data)
{
    std::string out(SHA256_DIGEST_LENGTH, '\0');
    unsigned int len = 0;
    if (EVP_Digest(data.data(), data.size(), u(out), &len, EVP_sha256(), nullptr) != 1)
        throw PlatformError("SHA-256 failed");
    return out;
}

std::string to_hex(std::string_view bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    // The unsigned type keeps bytes above 127 from giving a negative index. 0xAF gives 10 and 15,
    // written as "af".
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::string sha256_hex(std::string_view data) { return to_hex(sha256(data)); }

void wipe(std::string& secret) noexcept
{
    // Must run before clear(), which sets the size to 0 and leaves the bytes in place.
    // OPENSSL_cleanse is used because a plain memset on a buffer about to be dropped may be
    // optimised away. Copies held elsewhere are not touched.
    if (!secret.empty())
        OPENSSL_cleanse(secret.data(), secret.size());
    secret.clear();
}

namespace {
struct MdCtxFree {
    void operator()(EVP_MD_CTX* c) const noexcept { EVP_MD_CTX_free(c); }
};
using MdCtx = std::unique_ptr<EVP_MD_CTX, MdCtxFree>;
} // namespace

struct Sha256::State {
    MdCtx ctx { EVP_MD_CTX_new() };
};

Sha256::Sha256()
    : state_(std::make_unique<State>())
{
    if (!state_->ctx)
        throw std::bad_alloc();
    // A new context has no digest chosen, so it must be initialised before the first update.
    reset();
}

// Defined here because destroying the unique_ptr needs the complete State.
Sha256::~Sha256() = default;

void Sha256::reset()
{
    if (EVP_DigestInit_ex(state_->ctx.get(), EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 unavailable");
}

void Sha256::update(const void* data, std::size_t n)
{
    if (n && EVP_DigestUpdate(state_->ctx.get(), data, n) != 1)
        throw std::runtime_error("SHA-256 update failed");
}

std::string Sha256::hex() const
{
    // Finalising ends a context, so a copy is finalised and the running one stays usable. After
    // feeding "a", calling hex() and feeding "b", the next hex() gives the digest of "ab".
    MdCtx copy(EVP_MD_CTX_new());
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (!copy || EVP_MD_CTX_copy_ex(copy.get(), state_->ctx.get()) != 1
        || EVP_DigestFinal_ex(copy.get(), md, &len) != 1)
        throw std::runtime_error("SHA-256 final failed");
    return to_hex(std::string_view(reinterpret_cast<const char*>(md), len));
}

}  // namespace verdolina::platform
