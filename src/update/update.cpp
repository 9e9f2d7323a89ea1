/*
 * Turns the service's version answer into an UpdateInfo, or into an empty optional when there is
 * no update to offer. check_for_update fetches the JSON and hands it to parse_info, which goes
 * from cheap checks to the costly one: version syntax and order, package fields, address, digest
 * form, and last the Ed25519 signature. A malformed or unverified announcement leaves as an
 * UpdateError instead. The functions keep no state between calls, and check_for_update does not
 * consult auto_check_enabled.
 */
#include "update/update.h"

#include "api/worker_client.h"
#include "config/version.h"
#include "logs/log.h"
#include "util/c_ptr.h"
#include "util/text.h"
#include "util/value_forms.h"

#include <QByteArray>
#include <cstdlib>
#include <openssl/evp.h>
#include <stdexcept>

namespace verdolina::update {

namespace {

using Pkey = util::CPtr<EVP_PKEY, EVP_PKEY_free>;
using MdCtx = util::CPtr<EVP_MD_CTX, EVP_MD_CTX_free>;

constexpr std::size_t kKeyBytes = 32;
constexpr std::size_t kSignatureBytes = 64;

bool is_base64_char(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '+' || u == '/';
}

// Whole groups of four, alphabet only, "=" only as the last one or two.
std::optional<QByteArray> decode_strict(const QString& text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    qsizetype pad = 0;
    while (pad < 2 && pad < text.size() && text[text.size() - 1 - pad] == u'=')
        ++pad;
    for (qsizetype i = 0; i < text.size() - pad; ++i)
        if (!is_base64_char(text[i]))
            return std::nullopt;
    // QByteArray::fromBase64 skips invalid characters by default, so the checks above are what
    // makes bad text fail. Empty text passes them and gives an empty array, which the length tests
    // in verify_raw reject.
    return QByteArray::fromBase64(text.toLatin1());
}

// Characters outside the alphabet are skipped; the rest must still decode.
std::optional<QByteArray> decode_lenient(const QString& text)
{
    QString kept;
    for (const QChar c : text)
        if (is_base64_char(c) || c == u'=')
            kept += c;
    // Surplus padding goes first: "QUJD=" becomes "QUJD".
    while (kept.size() % 4 != 0 && kept.endsWith(u'='))
        kept.chop(1);
    // One character beyond a multiple of four carries six bits, less than a byte, so no padding
    // can complete it.
    if (kept.size() % 4 == 1)
        return std::nullopt;
    // A 32-byte key written without padding has 43 characters; one "=" brings it to 44. A "=" left
    // in the middle still fails in decode_strict.
    while (kept.size() % 4 != 0)
        kept += u'=';
    return decode_strict(kept);
}

// Null means that the key is absent; a key holding a JSON null still gives a pointer, so
// parse_info tests the value too. The pointer refers into d and must not outlive it.
const util::Json* member(const util::Json& d, const char* key)
{
    auto it = d.find(key);
    return it == d.end() ? nullptr : &*it;
}

bool is_digest(const QString& s)
{
    if (s.size() != 64)
        return false;
    for (const QChar c : s)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    return true;
}

// Throws a specific reason at the first failure, which verify_signature keeps as the cause behind
// its single message. Both lengths are checked before OpenSSL reads the buffers, because the calls
// below pass the constants and not the arrays' own sizes.
void verify_raw(const QString& version, const QString& sha256, const QString& signature_b64, const QString& key_b64)
{
    const auto key = decode_lenient(key_b64);
    if (!key || static_cast<std::size_t>(key->size()) != kKeyBytes)
        throw std::invalid_argument("the public key is not 32 bytes of base64");
    const auto sig = decode_strict(signature_b64);
    if (!sig)
        throw std::invalid_argument("the signature is not base64");
    if (static_cast<std::size_t>(sig->size()) != kSignatureBytes)
        throw std::invalid_argument("the signature is not 64 bytes");
    Pkey pkey(EVP_PKEY_new_raw_public_key(
        EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(key->constData()), kKeyBytes));
    if (!pkey)
        throw std::invalid_argument("the public key is not an Ed25519 key");
    MdCtx ctx(EVP_MD_CTX_new());
    // Ed25519 does its own hashing, so the digest type stays null and the message must go through
    // the one-shot EVP_DigestVerify, not in pieces.
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1)
        throw std::runtime_error("Ed25519 unavailable");
    const std::string msg = signed_message(version, sha256);
    if (EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(sig->constData()), kSignatureBytes,
            reinterpret_cast<const unsigned char*>(msg.data()), msg.size())
        != 1)
        throw std::invalid_argument("the signature does not verify");
}

} // namespace

QString public_key_b64()
{
    return QStringLiteral(VERDOLINA_UPDATE_PUBKEY);
}

Version parse_version(const QString& v)
{
    const QString text = util::strip(v);
    const QStringList groups = text.split(u'.');
    if (text.isEmpty() || groups.size() > 4)
        throw UpdateError(BAD_VERSION);
    // Zero-filled, so groups that are not given count as 0: "1.4" gives {1, 4, 0, 0} and equals
    // "1.4.0".
    Version out {};
    for (qsizetype i = 0; i < groups.size(); ++i) {
        const QString& g = groups[i];
        if (g.isEmpty())
            throw UpdateError(BAD_VERSION);
        std::uint64_t n = 0;
        for (const QChar c : g) {
            if (c < u'0' || c > u'9')
                throw UpdateError(BAD_VERSION);
            n = n * 10 + static_cast<std::uint64_t>(c.unicode() - u'0');
            // Tested after each digit, so n stays far inside 64 bits however long the group is;
            // 4294967295 passes and 4294967296 is refused.
            if (n > UINT32_MAX)
                throw UpdateError(BAD_VERSION);
        }
        out[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(n);
    }
    return out;
}

bool is_newer(const QString& remote, const QString& local)
{
    const Version r = parse_version(remote);
    // Null selects the running version; an empty but non-null string goes to parse_version and
    // throws.
    const Version l = parse_version(local.isNull() ? QString::fromLatin1(kVersion) : local);
    // std::array compares group by group as numbers, so 1.10 is newer than 1.9.
    return r > l;
}

std::string signed_message(const QString& version, const QString& sha256)
{
    // The version goes in as written, not normalised: "1.2" and "1.2.0" compare equal but need
    // different signatures.
    return std::string(SIGNATURE_DOMAIN) + '\n' + version.toStdString() + '\n' + util::lower(sha256).toStdString();
}

void verify_signature(
    const QString& version, const QString& sha256, const QString& signature_b64, const QString& public_key_b64_arg)
{
    const QString key = public_key_b64_arg.isEmpty() ? public_key_b64() : public_key_b64_arg;
    try {
        verify_raw(version, sha256, signature_b64, key);
    } catch (const std::bad_alloc&) {
        // Running out of memory says nothing about the signature, so it must not be reported as a
        // bad one.
        throw;
    } catch (...) {
        throw UpdateError(BAD_SIGNATURE, std::current_exception());
    }
}

std::optional<UpdateInfo> parse_info(const util::Json& d, const QString& public_key_b64_arg)
{
    if (!d.is_object() || d.empty())
        return std::nullopt;
    const util::Json* v = member(d, "version");
    if (!v || !util::truthy(*v))
        return std::nullopt;
    const QString version = util::strip(util::text_form(*v));
    if (!is_newer(version))
        return std::nullopt; // nothing else of the answer matters

    const util::Json* url = member(d, "url");
    const util::Json* sha_v = member(d, "sha256");
    const util::Json* sig = member(d, "signature");
    // Lower-cased here because is_digest refuses capitals; a missing or falsy value becomes a null
    // string, caught by isEmpty below.
    const QString sha = sha_v && util::truthy(*sha_v) ? util::lower(util::text_form(*sha_v)) : QString();
    if (!url || !util::truthy(*url) || sha.isEmpty() || !sig || !util::truthy(*sig)) {
        logs::get_logger("update")->info("update {} announced without package", version.toStdString());
        return std::nullopt;
    }
    const QString url_text = util::text_form(*url);
    if (!url_text.startsWith(QLatin1String("https://")))
        throw UpdateError(NOT_HTTPS);
    if (!is_digest(sha))
        throw UpdateError(BAD_DIGEST);
    const QString sig_text = util::text_form(*sig);
    verify_signature(version, sha, sig_text, public_key_b64_arg);
    const util::Json* notes = member(d, "notes");
    return UpdateInfo { version, url_text, sha, sig_text,
        notes && util::truthy(*notes) ? util::text_form(*notes) : QString() };
}

std::optional<UpdateInfo> check_for_update(
    api::WorkerClient& client, const QString& public_key_b64, std::stop_token stop)
{
    return parse_info(client.app_version(std::move(stop)), public_key_b64);
}

bool is_release_build()
{
#ifdef VERDOLINA_RELEASE_BUILD
    return true;
#else
    return false;
#endif
}

bool auto_check_enabled()
{
    // A set variable overrides the build type in both directions: "1" enables the check in a
    // development build, while "0", "true" or an empty value disables it in a release build.
    if (const char* v = std::getenv("VERDOLINA_UPDATE_CHECK"))
        return std::string_view(v) == "1";
    return is_release_build();
}

} // namespace verdolina::update
