/*
 * Turns a password and the header's "kdf" object into three 32-byte keys, and one of those keys
 * into the check value that proves the password. derive() runs check_kdf() before anything costly,
 * then scrypt yields a master key that HKDF expands once per label. The password copy, the master
 * key and the finished keys are wiped after use.
 */
#include "backup/keys.h"

#include "backup/format.h"
#include "platform/crypto.h"

namespace verdolina::backup {

namespace {

// Frozen: an archive opens only where these are the same.
constexpr std::string_view LABEL_ENC = "dsbak:enc";
constexpr std::string_view LABEL_ANON = "dsbak:anon";
constexpr std::string_view LABEL_CHECK = "dsbak:check";
constexpr std::string_view CHECK_LABEL = "dsbak:pwd-check";

std::int64_t cost(const util::Json& kdf, const char* key)
{
    auto it = kdf.find(key);
    if (it == kdf.end())
        throw KdfShapeError(std::string("kdf without ") + key);
    auto v = detail::to_int(*it);
    if (!v)
        throw KdfShapeError(std::string("kdf ") + key + " is no integer");
    return *v;
}

} // namespace

Keys::~Keys()
{
    platform::wipe(enc);
    platform::wipe(anon);
    platform::wipe(check);
}

namespace detail {

// Composed and decomposed input give the same key: "й" typed as one code point or as "и" plus a
// combining breve ends up as the same bytes.
std::string norm_password(const QString& password)
{
    return password.normalized(QString::NormalizationForm_C).toUtf8().toStdString();
}

KdfCost check_kdf(const util::Json& kdf)
{
    if (!kdf.is_object())
        throw KdfShapeError("kdf is not an object");
    auto name = kdf.find("name");
    if (name == kdf.end() || !name->is_string() || name->get<std::string>() != "scrypt")
        throw UnsupportedBackup(UNKNOWN_KDF_TEXT);
    KdfCost c { cost(kdf, "n"), cost(kdf, "r"), cost(kdf, "p") };
    // n must be a power of two, which n & (n - 1) == 0 tests. The ranges come first, so the
    // product cannot overflow or take a negative number. With n = 1048576, r = 8 needs exactly 1
    // GiB and passes, while r = 16 needs 2 GiB and is refused.
    const bool ok = c.n >= 2 && c.n <= KDF_LIMITS.n && (c.n & (c.n - 1)) == 0 && c.r >= 1 && c.r <= KDF_LIMITS.r
        && c.p >= 1 && c.p <= KDF_LIMITS.p
        && 128ull * static_cast<std::uint64_t>(c.n) * static_cast<std::uint64_t>(c.r) <= KDF_MAX_MEMORY;
    if (!ok)
        throw CorruptBackup(QStringLiteral("параметры защиты"));
    return c;
}

Keys derive(const QString& password, const util::Json& kdf)
{
    const KdfCost c = check_kdf(kdf);
    auto salt_it = kdf.find("salt");
    if (salt_it == kdf.end() || !salt_it->is_string())
        throw KdfShapeError("kdf without salt");
    auto salt = unb64(salt_it->get<std::string>());
    if (!salt)
        throw KdfShapeError("salt is not base64");
    std::string pw = norm_password(password);
    // Room for scrypt's own blocks beside the 128·n·r bytes of its table.
    const std::uint64_t maxmem = KDF_MAX_MEMORY + (64ull << 20);
    std::string master;
    // The password copy is wiped on the failing path too, before the error travels on.
    try {
        master = platform::scrypt(pw, *salt, static_cast<std::uint64_t>(c.n), static_cast<std::uint64_t>(c.r),
            static_cast<std::uint64_t>(c.p), maxmem, 32);
    } catch (...) {
        platform::wipe(pw);
        throw;
    }
    platform::wipe(pw);
    Keys k;
    k.enc = platform::hkdf_sha256(master, LABEL_ENC, 32);
    k.anon = platform::hkdf_sha256(master, LABEL_ANON, 32);
    k.check = platform::hkdf_sha256(master, LABEL_CHECK, 32);
    platform::wipe(master);
    return k;
}

std::string check_value(const Keys& keys)
{
    return platform::hmac_sha256(keys.check, CHECK_LABEL).substr(0, 16);
}

} // namespace detail

} // namespace verdolina::backup
