#pragma once
// The two 32-byte keys of the system: "db" opens the encrypted database,
// "field" feeds the field cipher. Each exists on disk only as a blob
// protected for the current user account (DPAPI on Windows), in the file
// keys/<name>.bin; never in the clear, never cached in memory.
//
// A key file that exists is only ever read: when it cannot be unprotected,
// platform::ProtectError reaches the caller and the file stays as it is, so
// data under the old key is never silently orphaned by a new key.
#include "platform/protect.h"

#include <QByteArray>
#include <filesystem>
#include <string_view>

namespace verdolina::storage {

inline constexpr std::string_view kDbKey = "db";
inline constexpr std::string_view kFieldKey = "field";

// Account-bound protection with the system's fixed entropy.
QByteArray dpapi_protect(const QByteArray& data, std::string_view entropy = platform::kDefaultEntropy);
QByteArray dpapi_unprotect(const QByteArray& blob, std::string_view entropy = platform::kDefaultEntropy);

// Overwrites the bytes of a buffer that held a secret, then empties it.
void wipe(QByteArray& secret) noexcept;

// Wipes a secret buffer when the scope ends, however it ends.
class WipeOnExit {
public:
    explicit WipeOnExit(QByteArray& secret)
        : secret_(secret)
    {
    }
    WipeOnExit(const WipeOnExit&) = delete;
    WipeOnExit& operator=(const WipeOnExit&) = delete;
    ~WipeOnExit() { wipe(secret_); }

private:
    QByteArray& secret_;
};

class KeyManager {
public:
    explicit KeyManager(std::filesystem::path keys_dir)
        : keys_dir_(std::move(keys_dir))
    {
    }

    const std::filesystem::path& keys_dir() const { return keys_dir_; }

    // The key, made on first use: 32 random bytes, protected, written to
    // <name>.tmp and moved over <name>.bin in one step.
    QByteArray db_key() const { return get_or_create(kDbKey); }
    QByteArray field_key() const { return get_or_create(kFieldKey); }

    // Whether the key file exists; creates nothing.
    bool exists(std::string_view name) const;
    // The key from its existing file; std::filesystem::filesystem_error when
    // there is none. Never creates a key.
    QByteArray load(std::string_view name) const;
    QByteArray get_or_create(std::string_view name) const;

    std::filesystem::path key_file(std::string_view name) const;

private:
    std::filesystem::path keys_dir_;
};

} // namespace verdolina::storage
