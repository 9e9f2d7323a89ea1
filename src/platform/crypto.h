#pragma once
// AES-256-GCM, SHA-256 and random bytes on OpenSSL, with byte strings held in
// std::string. The sealed form is the 12-byte nonce, the ciphertext and the
// 16-byte tag: always 28 bytes longer than the plaintext.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace verdolina::platform {

constexpr std::size_t kGcmNonce = 12;
constexpr std::size_t kGcmTag = 16;

// `n` bytes from the operating system's secure random source.
std::string random_bytes(std::size_t n);

// Empty associated data means none at all.
std::string aes_gcm_seal(std::string_view key32, std::string_view plain, std::string_view aad = {});
// Throws CipherError when the tag does not verify or the blob is too short.
std::string aes_gcm_open(std::string_view key32, std::string_view blob, std::string_view aad = {});

// AES-256-GCM with a nonce the caller gives (12 bytes, never reused under
// one key): the result is the ciphertext and the 16-byte tag, without the
// nonce. Opening throws CipherError when the tag does not verify.
std::string aes_gcm_seal_nonce(std::string_view key32, std::string_view nonce12, std::string_view plain,
                               std::string_view aad = {});
std::string aes_gcm_open_nonce(std::string_view key32, std::string_view nonce12, std::string_view sealed,
                               std::string_view aad = {});

// scrypt (RFC 7914) with the memory ceiling set explicitly: OpenSSL's
// default of 32 MiB refuses N = 2^17, r = 8. PlatformError when the
// parameters are refused or the memory cannot be had.
std::string scrypt(std::string_view password, std::string_view salt, std::uint64_t n, std::uint64_t r,
                   std::uint64_t p, std::uint64_t maxmem, std::size_t out_len);
// HKDF-SHA256 (RFC 5869) without salt (the RFC's zero salt).
std::string hkdf_sha256(std::string_view key, std::string_view info, std::size_t out_len);
std::string hmac_sha256(std::string_view key, std::string_view data);
// Equal length and equal bytes, in time independent of where they differ.
bool constant_time_equal(std::string_view a, std::string_view b);

// Raw 32-byte digest, and its lowercase hexadecimal form.
std::string sha256(std::string_view data);
std::string sha256_hex(std::string_view data);
std::string to_hex(std::string_view bytes);

// A running SHA-256 digest.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;
    void update(const void* data, std::size_t n);
    // Lower-case hex of everything fed so far; the state goes on.
    std::string hex() const;
    void reset();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Overwrite a buffer that held a secret before it is released.
void wipe(std::string& secret) noexcept;

}  // namespace verdolina::platform
