#pragma once
// A release key pair made for the test run, and signatures by it over the
// update's signed message or any other bytes.
#include "update/update.h"
#include "util/c_ptr.h"

#include <QByteArray>
#include <QString>
#include <openssl/evp.h>
#include <stdexcept>
#include <string>

namespace verdolina::testing {

class TestSigner {
public:
    TestSigner()
        : key_(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"))
    {
        if (!key_)
            throw std::runtime_error("no Ed25519 key");
        unsigned char pub[32];
        std::size_t n = sizeof pub;
        EVP_PKEY_get_raw_public_key(key_.get(), pub, &n);
        public_b64_ = QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(pub), 32).toBase64());
    }

    const QString& public_b64() const { return public_b64_; }

    QString sign_bytes(const std::string& msg) const
    {
        util::CPtr<EVP_MD_CTX, EVP_MD_CTX_free> ctx(EVP_MD_CTX_new());
        unsigned char sig[64];
        std::size_t n = sizeof sig;
        if (EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key_.get()) != 1
            || EVP_DigestSign(ctx.get(), sig, &n, reinterpret_cast<const unsigned char*>(msg.data()), msg.size()) != 1)
            throw std::runtime_error("signing failed");
        return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(sig), 64).toBase64());
    }

    QString sign(const QString& version, const QString& sha256) const
    {
        return sign_bytes(update::signed_message(version, sha256));
    }

private:
    util::CPtr<EVP_PKEY, EVP_PKEY_free> key_;
    QString public_b64_;
};

} // namespace verdolina::testing
