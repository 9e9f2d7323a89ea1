#pragma once
// AES-256-GCM of single values and cache files. A blob is the 12-byte nonce,
// the ciphertext and the 16-byte tag: 28 bytes longer than the plaintext.
// Every user binds a value to its place through the associated data (not
// stored), so a blob copied into another row or file fails to decrypt:
//   dictionary entry   "<case id>|<placeholder>"
//   saved court act    "practice|<row id>"
//   cached page        "<document id>:<page>"
// Empty associated data means none. One instance is shared by every thread;
// each call draws its own nonce.
#include "util/error.h"

#include <QByteArray>
#include <QString>
#include <string>

namespace verdolina::storage {

// decrypt_str() of a plaintext that is not valid UTF-8.
class UnicodeDecodeError : public Error {
public:
    using Error::Error;
    const char* type_name() const noexcept override { return "UnicodeDecodeError"; }
};

class FieldCipher {
public:
    // std::invalid_argument "нужен 32-байтовый ключ" unless the key has 32 bytes.
    explicit FieldCipher(const QByteArray& key);
    FieldCipher(const FieldCipher&) = delete;
    FieldCipher& operator=(const FieldCipher&) = delete;
    ~FieldCipher();

    QByteArray encrypt(const QByteArray& data, const QByteArray& aad = {}) const;
    // platform::CipherError when the tag does not verify: wrong key, wrong
    // associated data, an altered or truncated blob.
    QByteArray decrypt(const QByteArray& blob, const QByteArray& aad = {}) const;

    // Text and associated data as UTF-8.
    QByteArray encrypt_str(const QString& text, const QString& aad = {}) const;
    QString decrypt_str(const QByteArray& blob, const QString& aad = {}) const;

private:
    std::string key_;
};

} // namespace verdolina::storage
