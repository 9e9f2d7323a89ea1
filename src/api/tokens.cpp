/*
 * Holds the current token pair in memory under one mutex and keeps the refresh token, in protected
 * form, in a small JSON file. The access token is not written, so a loaded store has a refresh
 * token at most. Every change goes through a helper with the _locked suffix, which expects the
 * caller to hold mutex_; the mutex is not taken again inside.
 */
#include "api/tokens.h"

#include "logs/log.h"
#include "platform/crypto.h"
#include "platform/protect.h"
#include "storage/atomic_file.h"

#include <QByteArray>
#include <stdexcept>

namespace verdolina::api {

namespace fs = std::filesystem;

namespace {

// Base64 decoding that skips ASCII characters outside the alphabet, stops at
// complete padding and refuses non-ASCII text and a bad final quantum.
std::string decode_base64_lenient(const std::string& text)
{
    // Gives the 6-bit value of an alphabet character, or -1 for one to be skipped.
    auto value = [](unsigned char c) -> int {
        if (c >= 'A' && c <= 'Z')
            return c - 'A';
        if (c >= 'a' && c <= 'z')
            return c - 'a' + 26;
        if (c >= '0' && c <= '9')
            return c - '0' + 52;
        if (c == '+')
            return 62;
        if (c == '/')
            return 63;
        return -1;
    };
    std::string out;
    // quad is the position within a group of four characters, left the bits not yet output. For
    // "TWE=": T is 19, W is 22, giving 19*4+1 = 77 'M' with 6 left; E is 4, giving 6*16+1 = 97
    // 'a'; then "=" completes the group and "Ma" is returned.
    int quad = 0, pads = 0;
    unsigned left = 0;
    for (unsigned char c : text) {
        if (c >= 0x80)
            throw std::invalid_argument("non-ASCII character in Base64");
        if (c == '=') {
            // Two characters need two "=", three need one. Before the second character of a group
            // a "=" is skipped without being counted, and text after complete padding is ignored.
            if (quad >= 2 && quad + ++pads >= 4)
                return out;
            continue;
        }
        const int v = value(c);
        if (v < 0)
            continue;
        // Padding counts only when no alphabet character comes between the "=" signs.
        pads = 0;
        switch (quad) {
        case 0:
            left = static_cast<unsigned>(v);
            quad = 1;
            break;
        case 1:
            out += static_cast<char>((left << 2) | (static_cast<unsigned>(v) >> 4));
            left = static_cast<unsigned>(v) & 0x0f;
            quad = 2;
            break;
        case 2:
            out += static_cast<char>((left << 4) | (static_cast<unsigned>(v) >> 2));
            left = static_cast<unsigned>(v) & 0x03;
            quad = 3;
            break;
        default:
            out += static_cast<char>((left << 6) | static_cast<unsigned>(v));
            quad = 0;
            break;
        }
    }
    // The text ended inside a group. Empty text passes and gives an empty result.
    if (quad != 0)
        throw std::invalid_argument("incorrect Base64 padding");
    return out;
}

// A missing member, one of another type and a reply that is not an object all give none, so
// from_response does not throw for them; its callers must check for the token they need.
std::optional<QString> string_member(const util::Json& obj, const char* key)
{
    if (!obj.is_object())
        return std::nullopt;
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

} // namespace

AuthInfo AuthInfo::from_response(const util::Json& reply)
{
    return AuthInfo { string_member(reply, "access_token"), string_member(reply, "refresh_token") };
}

// An empty protect or unprotect function falls back to the platform's. load() runs in the body
// because it needs path_ and unprotect_ already set.
TokenStore::TokenStore(fs::path path, Protect protect, Protect unprotect)
    : path_(std::move(path))
    , protect_(protect ? std::move(protect) : Protect([](std::string_view d) { return platform::protect(d); }))
    , unprotect_(unprotect ? std::move(unprotect) : Protect([](std::string_view b) { return platform::unprotect(b); }))
{
    load();
}

std::optional<QString> TokenStore::access_token() const
{
    std::lock_guard lock(mutex_);
    return info_.access_token;
}

std::optional<QString> TokenStore::refresh_token() const
{
    std::lock_guard lock(mutex_);
    return info_.refresh_token;
}

AuthInfo TokenStore::info() const
{
    std::lock_guard lock(mutex_);
    return info_;
}

void TokenStore::update(const AuthInfo& info)
{
    std::lock_guard lock(mutex_);
    // Memory changes before the file, so if saving throws, the new pair is already in use.
    info_ = info;
    save_locked();
}

void TokenStore::clear()
{
    std::lock_guard lock(mutex_);
    clear_locked();
}

// Compare and replace under one lock. If the caller worked from token A and another thread has
// since stored B, nothing changes and the result is false. An absent expected token matches only
// an absent stored one, not an empty string.
bool TokenStore::update_if(const std::optional<QString>& expected, const AuthInfo& info)
{
    std::lock_guard lock(mutex_);
    if (info_.refresh_token != expected)
        return false;
    info_ = info;
    save_locked();
    return true;
}

bool TokenStore::clear_if(const std::optional<QString>& expected)
{
    std::lock_guard lock(mutex_);
    if (info_.refresh_token != expected)
        return false;
    clear_locked();
    return true;
}

void TokenStore::save()
{
    std::lock_guard lock(mutex_);
    save_locked();
}

void TokenStore::save_locked()
{
    // An empty path means a store that lives in memory only.
    if (path_.empty())
        return;
    // Without a refresh token the file is still written, with null, which load() reads as signed
    // out.
    util::Json value = nullptr;
    if (info_.refresh_token && !info_.refresh_token->isEmpty()) {
        std::string plain = info_.refresh_token->toStdString();
        const std::string blob = protect_(plain);
        platform::wipe(plain);
        value = QByteArray::fromStdString(blob).toBase64().toStdString();
    }
    if (path_.has_parent_path())
        fs::create_directories(path_.parent_path());
    storage::replace_file(path_, QByteArray::fromStdString(util::dumps(util::Json { { "refresh_protected", value } })));
}

void TokenStore::clear_locked()
{
    // Memory is reset first, so the store is signed out even when removing the file throws.
    info_ = AuthInfo {};
    if (!path_.empty() && fs::exists(path_))
        fs::remove(path_);
}

void TokenStore::load()
{
    std::lock_guard lock(mutex_);
    std::error_code ec;
    // With the error code, a path that cannot be examined counts as no file instead of throwing
    // out of the constructor.
    if (path_.empty() || !fs::exists(path_, ec))
        return;
    try {
        const std::string text = storage::read_file(path_).toStdString();
        // The file is written without a byte-order mark; one at the start is
        // damage, although the JSON reader would skip it.
        if (text.rfind("\xEF\xBB\xBF", 0) == 0)
            throw std::runtime_error("auth file starts with a byte-order mark");
        const util::Json doc = util::parse(text);
        if (!doc.is_object())
            throw std::runtime_error("auth file is not an object");
        std::optional<QString> refresh;
        auto it = doc.find("refresh_protected");
        // Absent, null and empty text all mean no refresh token and leave the file in place; any
        // other type is damage.
        if (it != doc.end() && !it->is_null() && !(it->is_string() && it->get_ref<const std::string&>().empty())) {
            if (!it->is_string())
                throw std::runtime_error("refresh_protected is not text");
            std::string plain = unprotect_(decode_base64_lenient(it->get<std::string>()));
            // Decoding turns a bad byte into U+FFFD: 0xFF would come back as the three bytes EF BF
            // BD and fail the comparison below.
            const QString token = QString::fromUtf8(plain);
            // Bytes that are not UTF-8 do not survive the round trip.
            if (token.toUtf8().toStdString() != plain) {
                platform::wipe(plain);
                throw std::runtime_error("refresh token is not UTF-8");
            }
            platform::wipe(plain);
            refresh = token;
        }
        info_ = AuthInfo { std::nullopt, refresh };
    } catch (const std::exception&) {
        // Any failure above, a refused unprotect included, ends signed out with the file removed,
        // so the next start does not meet the same damage.
        logs::get_logger("auth")->warn("auth file unreadable: cleared, signed out");
        try {
            clear_locked();
        } catch (const fs::filesystem_error&) {
            // The file could not be removed; the store still opens signed out.
            info_ = AuthInfo {};
        }
    }
}

} // namespace verdolina::api
