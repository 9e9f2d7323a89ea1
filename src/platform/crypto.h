#pragma once
// AES-256-GCM, SHA-256 and random bytes on OpenSSL, with byte strings held in
// std::string. The sealed form is the 12-byte nonce, the ciphertext and the
// 16-byte tag: always 28 bytes longer than the plaintext.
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

// Overwrite a buffer that held a secret before it is released.
void wipe(std::string& secret) noexcept;

}  // namespace verdolina::platform
