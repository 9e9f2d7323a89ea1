#include "platform/crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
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
    check_key(key);
    std::string out = random_bytes(kGcmNonce);
    out.resize(kGcmNonce + plain.size() + kGcmTag);
    Ctx ctx(EVP_CIPHER_CTX_new());
    int len = 0;
    bool ok = ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kGcmNonce, nullptr) == 1 &&
              EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, u(key), u(out)) == 1;
    if (ok && !aad.empty())
        ok = EVP_EncryptUpdate(ctx.get(), nullptr, &len, u(aad), static_cast<int>(aad.size())) == 1;
    unsigned char* body = u(out) + kGcmNonce;
    if (ok && !plain.empty())
        ok = EVP_EncryptUpdate(ctx.get(), body, &len, u(plain), static_cast<int>(plain.size())) == 1;
    ok = ok && EVP_EncryptFinal_ex(ctx.get(), body + plain.size(), &len) == 1 &&
         EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kGcmTag, body + plain.size()) == 1;
    if (!ok)
        throw PlatformError("AES-GCM encryption failed");
    return out;
}

std::string aes_gcm_open(std::string_view key, std::string_view blob, std::string_view aad)
{
    check_key(key);
    if (blob.size() < kGcmNonce + kGcmTag)
        throw CipherError("cipher blob too short");
    const std::size_t n = blob.size() - kGcmNonce - kGcmTag;
    std::string out(n, '\0');
    Ctx ctx(EVP_CIPHER_CTX_new());
    int len = 0;
    std::string tag(blob.substr(kGcmNonce + n));
    bool ok = ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kGcmNonce, nullptr) == 1 &&
              EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, u(key), u(blob)) == 1;
    if (ok && !aad.empty())
        ok = EVP_DecryptUpdate(ctx.get(), nullptr, &len, u(aad), static_cast<int>(aad.size())) == 1;
    if (ok && n)
        ok = EVP_DecryptUpdate(ctx.get(), u(out), &len, u(blob) + kGcmNonce, static_cast<int>(n)) == 1;
    ok = ok && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kGcmTag, tag.data()) == 1 &&
         EVP_DecryptFinal_ex(ctx.get(), u(out) + n, &len) == 1;
    if (!ok) {
        wipe(out);
        throw CipherError("authentication failed");
    }
    return out;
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
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::string sha256_hex(std::string_view data) { return to_hex(sha256(data)); }

void wipe(std::string& secret) noexcept
{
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
    reset();
}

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
    MdCtx copy(EVP_MD_CTX_new());
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (!copy || EVP_MD_CTX_copy_ex(copy.get(), state_->ctx.get()) != 1
        || EVP_DigestFinal_ex(copy.get(), md, &len) != 1)
        throw std::runtime_error("SHA-256 final failed");
    return to_hex(std::string_view(reinterpret_cast<const char*>(md), len));
}

}  // namespace verdolina::platform
