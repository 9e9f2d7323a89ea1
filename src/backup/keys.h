#pragma once
// The three keys of an archive, derived from its password: scrypt gives a
// master key, HKDF-SHA256 expands it into the stream key, the key of the
// archive's field cipher and the key of the password check value.
#include "util/json.h"

#include <QString>
#include <stdexcept>
#include <string>

namespace verdolina::backup {

struct Keys {
    std::string enc;
    std::string anon;
    std::string check;
    Keys() = default;
    Keys(Keys&&) noexcept = default;
    Keys& operator=(Keys&&) noexcept = default;
    ~Keys();
};

// A "kdf" object of the wrong shape: not an object, a missing field, a
// value that is no integer, a salt that is not base64. The opening reports
// it as CorruptBackup "заголовок".
class KdfShapeError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

struct KdfCost {
    std::int64_t n = 0;
    std::int64_t r = 0;
    std::int64_t p = 0;
};

namespace detail {

// NFC, then UTF-8; nothing else is changed.
std::string norm_password(const QString& password);
// Name and bounds of a "kdf" object: UnsupportedBackup for a name other
// than "scrypt", CorruptBackup "параметры защиты" for costs out of bounds
// (also when 128·n·r passes KDF_MAX_MEMORY), KdfShapeError for the rest.
KdfCost check_kdf(const util::Json& kdf);
Keys derive(const QString& password, const util::Json& kdf);
// The first 16 bytes of HMAC-SHA256 under `check` over the check label.
std::string check_value(const Keys& keys);

} // namespace detail

} // namespace verdolina::backup
