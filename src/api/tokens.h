#pragma once
// The two tokens of the service. The access token lives only in memory; the
// refresh token survives restarts in "auth.bin", protected for the current
// user account (platform::protect) and Base64-encoded:
//     {"refresh_protected": "<base64 of the protected blob>"}   or null
// The file is replaced whole through "auth.tmp" (storage::replace_file).
// A token file that cannot be read means signed out: it is deleted with the
// warning "auth file unreadable: cleared, signed out", and nothing is raised.
//
// The store is used from several I/O threads at once; every member is
// guarded by its own lock.
#include "util/json.h"

#include <QString>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace verdolina::api {

struct AuthInfo {
    std::optional<QString> access_token;
    std::optional<QString> refresh_token;

    // The pair of a token reply: "access_token" and "refresh_token", each none
    // when missing (or not text). Nothing else is read.
    static AuthInfo from_response(const util::Json& reply);
    bool operator==(const AuthInfo&) const = default;
};

class TokenStore {
public:
    using Protect = std::function<std::string(std::string_view)>;

    // An empty path keeps the tokens in memory only. A missing function takes
    // its platform default. Loads the file at once.
    explicit TokenStore(std::filesystem::path path = {}, Protect protect = {}, Protect unprotect = {});

    std::optional<QString> access_token() const;
    std::optional<QString> refresh_token() const;
    AuthInfo info() const;

    // Replaces the whole record, then writes the file; a failure to write
    // reaches the caller with the new tokens already held in memory.
    void update(const AuthInfo& info);
    // Signs out: forgets both tokens and deletes the file (a failing deletion
    // is raised).
    void clear();
    // The same two, made only while the stored refresh token is still
    // `expected`: a refresh that answers after the user signed out or in
    // again must not bring back the pair it was sent with. False when the
    // store holds another token and nothing was changed.
    bool update_if(const std::optional<QString>& expected, const AuthInfo& info);
    bool clear_if(const std::optional<QString>& expected);
    void save();
    void load();

    const std::filesystem::path& path() const noexcept { return path_; }

private:
    void save_locked();
    void clear_locked();

    std::filesystem::path path_;
    Protect protect_;
    Protect unprotect_;
    mutable std::recursive_mutex mutex_;
    AuthInfo info_;
};

} // namespace verdolina::api
