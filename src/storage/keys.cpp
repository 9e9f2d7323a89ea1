/*
 * Creates, protects and reads back the keys that are stored as files. get_or_create loads an
 * existing file or draws a new key, and both ways go through the protect and unprotect wrappers,
 * which move results out of std::string and wipe what they leave behind. Nothing is kept between
 * calls, so each request for a key reads its file again and the caller owns the bytes it gets.
 */
#include "storage/keys.h"

#include "platform/crypto.h"
#include "platform/private_files.h"
#include "storage/atomic_file.h"

#include <openssl/crypto.h>
#include <string>

namespace verdolina::storage {

namespace fs = std::filesystem;

namespace {

std::string_view view(const QByteArray& b)
{
    return { b.constData(), static_cast<std::size_t>(b.size()) };
}

// Copies a secret out of a std::string and wipes the original.
QByteArray take(std::string& secret)
{
    // This constructor copies the bytes, so wiping the source afterwards leaves the result intact.
    QByteArray out(secret.data(), static_cast<qsizetype>(secret.size()));
    platform::wipe(secret);
    return out;
}

} // namespace

QByteArray dpapi_protect(const QByteArray& data, std::string_view entropy)
{
    std::string blob = platform::protect(view(data), entropy);
    return take(blob);
}

QByteArray dpapi_unprotect(const QByteArray& blob, std::string_view entropy)
{
    std::string plain = platform::unprotect(view(blob), entropy);
    return take(plain);
}

void wipe(QByteArray& secret) noexcept
{
    // OPENSSL_cleanse is not optimised away as a plain memset before a release could be. Pass the
    // only holder of the bytes: data() detaches from a shared buffer, and the overwrite then
    // covers just the new copy.
    if (!secret.isEmpty())
        OPENSSL_cleanse(secret.data(), static_cast<std::size_t>(secret.size()));
    secret.clear();
}

fs::path KeyManager::key_file(std::string_view name) const
{
    return keys_dir_ / (std::string(name) + ".bin");
}

bool KeyManager::exists(std::string_view name) const
{
    std::error_code ec;
    return fs::exists(key_file(name), ec);
}

QByteArray KeyManager::load(std::string_view name) const
{
    return dpapi_unprotect(read_file(key_file(name)));
}

QByteArray KeyManager::get_or_create(std::string_view name) const
{
    // Comes first because the write further down needs the folder; a folder that is already there
    // is the normal case on later calls.
    platform::create_private_directories(keys_dir_);
    if (exists(name))
        return load(name);
    std::string raw = platform::random_bytes(32);
    QByteArray key = take(raw);
    // The key is returned only after its file is in place. If protecting or writing throws, the
    // caller gets no key and so cannot encrypt anything with one that was never stored.
    replace_file(key_file(name), dpapi_protect(key));
    return key;
}

} // namespace verdolina::storage
