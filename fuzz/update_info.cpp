// Any bytes as the version answer: no update, an UpdateError with one of
// its four texts, or an announcement whose address is https, whose digest is
// 64 lower-case hexadecimal digits and whose version is newer and parses
// back to itself; never a crash or another failure. A "signature" of "SIGN"
// is replaced by a real one under a key of the run's own, so that accepted
// answers are reached as well.
#include "update/update.h"
#include "util/c_ptr.h"

#include <QByteArray>
#include <cstdlib>
#include <openssl/evp.h>
#include <string_view>

using namespace verdolina;
using namespace verdolina::update;

namespace {

struct Key {
    util::CPtr<EVP_PKEY, EVP_PKEY_free> pkey;
    QString public_b64;
    Key()
    {
        const unsigned char seed[32] = { 7 };
        pkey.reset(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, seed, sizeof seed));
        unsigned char pub[32];
        std::size_t n = sizeof pub;
        if (!pkey || EVP_PKEY_get_raw_public_key(pkey.get(), pub, &n) != 1)
            std::abort();
        public_b64 = QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(pub), 32).toBase64());
    }
    std::string sign(const std::string& msg) const
    {
        util::CPtr<EVP_MD_CTX, EVP_MD_CTX_free> ctx(EVP_MD_CTX_new());
        unsigned char sig[64];
        std::size_t n = sizeof sig;
        if (EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1
            || EVP_DigestSign(ctx.get(), sig, &n, reinterpret_cast<const unsigned char*>(msg.data()), msg.size()) != 1)
            std::abort();
        return QByteArray(reinterpret_cast<const char*>(sig), 64).toBase64().toStdString();
    }
};

bool known_text(const QString& t)
{
    return t == BAD_VERSION || t == NOT_HTTPS || t == BAD_DIGEST || t == BAD_SIGNATURE;
}

void check_version_text(std::string_view bytes)
{
    try {
        const Version v = parse_version(QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())));
        (void)v;
    } catch (const UpdateError& e) {
        if (e.message() != BAD_VERSION)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const Key key;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    check_version_text(bytes.substr(0, 64));
    auto doc = util::parse_or_none(bytes, 64);
    if (!doc)
        return 0;
    if (doc->is_object() && doc->contains("signature") && (*doc)["signature"] == "SIGN" && (*doc)["version"].is_string()
        && (*doc)["sha256"].is_string()) {
        const QString version = QString::fromStdString((*doc)["version"].get<std::string>()).trimmed();
        const QString sha = QString::fromStdString((*doc)["sha256"].get<std::string>());
        (*doc)["signature"] = key.sign(signed_message(version, sha));
    }
    try {
        const auto info = parse_info(*doc, key.public_b64);
        if (!info)
            return 0;
        if (!info->url.startsWith(QLatin1String("https://")) || info->sha256.size() != 64 || !is_newer(info->version))
            std::abort();
        for (const QChar c : info->sha256)
            if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
                std::abort();
        if (parse_version(info->version) != parse_version(info->version.trimmed()))
            std::abort();
    } catch (const UpdateError& e) {
        if (!known_text(e.message()))
            std::abort();
    }
    return 0;
}
