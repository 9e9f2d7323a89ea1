#pragma once
// The update engine's announcement side: the service's version answer read
// into an UpdateInfo, version comparison, and the Ed25519 signature over the
// version and the installer's digest, checked before anything is
// downloaded. Logs through "verdolina.update".
#include "util/error.h"
#include "util/json.h"

#include <QString>
#include <array>
#include <cstdint>
#include <exception>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

namespace verdolina::api {
class WorkerClient;
}

namespace verdolina::update {

// An announced update whose signature has been checked.
struct UpdateInfo {
    QString version;
    QString url; // begins with "https://"
    QString sha256; // 64 lower-case hexadecimal digits
    QString signature; // base64 of the Ed25519 signature
    QString notes; // unsigned: plain text for the user, never markup
};

// A rejected update; the text is a lower-case sentence fragment for the
// notifier's own sentence.
class UpdateError : public Error {
public:
    explicit UpdateError(const QString& message, std::exception_ptr cause = nullptr)
        : Error(message)
        , cause_(std::move(cause))
    {
    }
    const char* type_name() const noexcept override { return "UpdateError"; }
    std::exception_ptr cause() const noexcept { return cause_; }

private:
    std::exception_ptr cause_;
};

inline const QString BAD_VERSION = QStringLiteral("неверный формат версии");
inline const QString NOT_HTTPS = QStringLiteral("адрес обновления должен быть https");
inline const QString BAD_DIGEST = QStringLiteral("неверная контрольная сумма");
inline const QString BAD_SIGNATURE = QStringLiteral("подпись обновления недействительна");

// Opens every signed message, so that no other signature of the release key
// passes as an update's.
inline constexpr std::string_view SIGNATURE_DOMAIN = "verdolina-update-sig";
static_assert(SIGNATURE_DOMAIN.size() == 20);

// The release public key of this build (base64 of 32 bytes); empty in a
// build configured without one, which accepts no update.
QString public_key_b64();

using Version = std::array<std::uint32_t, 4>;

// One to four groups of ASCII digits separated by single points, after
// trimming; padded with zeros to four. A group beyond 32 bits is refused.
Version parse_version(const QString& v);
// `remote` strictly newer than `local` (default: the running version).
bool is_newer(const QString& remote, const QString& local = {});

// SIGNATURE_DOMAIN, "\n", the version, "\n", the digest in lower case.
std::string signed_message(const QString& version, const QString& sha256);
// UpdateError BAD_SIGNATURE unless `signature_b64` (strict base64) is an
// Ed25519 signature of signed_message under the key (lenient base64; empty:
// the build's key).
void verify_signature(
    const QString& version, const QString& sha256, const QString& signature_b64, const QString& public_key_b64 = {});

// The version answer of the service: an UpdateInfo for a newer version with
// a valid package, none when there is no update. Checks in this order:
// version, newer, package present (else one info line), https, digest,
// signature.
std::optional<UpdateInfo> parse_info(const util::Json& d, const QString& public_key_b64 = {});

// GET /app/version through the service client, read by parse_info. The
// client's own failures pass through.
std::optional<UpdateInfo> check_for_update(
    api::WorkerClient& client, const QString& public_key_b64 = {}, std::stop_token stop = {});

// A packaged release build (the VERDOLINA_RELEASE_BUILD option).
bool is_release_build();
// VERDOLINA_UPDATE_CHECK set: exactly "1"; unset: a packaged release build.
bool auto_check_enabled();

} // namespace verdolina::update
