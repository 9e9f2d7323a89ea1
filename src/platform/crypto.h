#pragma once
// AES-256-GCM, SHA-256 and random bytes on OpenSSL, with byte strings held in
// std::string. The sealed form is the 12-byte nonce, the ciphertext and the
// 16-byte tag: always 28 bytes longer than the plaintext.
#include <cstddef>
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
