#include "platform/protect.h"

#include "platform/crypto.h"
#include "platform/error.h"

#ifdef _WIN32
#include <windows.h>
#include <dpapi.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#endif

namespace verdolina::platform {

#ifdef _WIN32

namespace {
DATA_BLOB blob_of(std::string_view s)
{
    DATA_BLOB b;
    b.pbData = reinterpret_cast<BYTE*>(const_cast<char*>(s.data()));
    b.cbData = static_cast<DWORD>(s.size());
    return b;
}
}  // namespace

std::string protect(std::string_view data, std::string_view entropy)
{
    DATA_BLOB in = blob_of(data), ent = blob_of(entropy), out{};
    if (!CryptProtectData(&in, nullptr, &ent, nullptr, nullptr, 0, &out))
        throw ProtectError("CryptProtectData failed");
    std::string result(reinterpret_cast<char*>(out.pbData), out.cbData);
    LocalFree(out.pbData);
    return result;
}

std::string unprotect(std::string_view blob, std::string_view entropy)
{
    DATA_BLOB in = blob_of(blob), ent = blob_of(entropy), out{};
    if (blob.empty() || !CryptUnprotectData(&in, nullptr, &ent, nullptr, nullptr, 0, &out))
        throw ProtectError("CryptUnprotectData failed");
    std::string result(reinterpret_cast<char*>(out.pbData), out.cbData);
    SecureZeroMemory(out.pbData, out.cbData);
    LocalFree(out.pbData);
    return result;
}

#else

namespace {

// Blob header: a magic and a version, bound into the tag with the entropy.
constexpr std::string_view kMagic{"VDP\x01", 4};

std::filesystem::path config_home()
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && *xdg)
        return xdg;
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : "/") / ".config";
}

std::string read_file(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Load the master key, creating it only when `create` is set: a blob that
// exists was sealed under a key that is gone, and a new key can never open
// it. Creation writes a private temporary file and links it into place, so
// two processes that race both end with the one key that won, and a reader
// never sees half a key.
std::string master_key(bool create)
{
    const auto path = master_key_file();
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
        std::string key = read_file(path);
        if (key.size() != 32)
            throw ProtectError("master key file is damaged");
        return key;
    }
    if (ec)
        throw ProtectError("master key file cannot be read");
    if (!create)
        throw ProtectError("master key file is missing");
    std::filesystem::create_directories(path.parent_path(), ec);
    ::chmod(path.parent_path().c_str(), 0700);
    std::string key = random_bytes(32);
    const auto tmp = path.native() + ".tmp." + std::to_string(::getpid());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        throw ProtectError("cannot create the master key file");
    bool ok = ::write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (ok && ::link(tmp.c_str(), path.c_str()) != 0) {
        ok = errno == EEXIST;
        if (ok) {
            wipe(key);
            key = read_file(path);
        }
    }
    ::unlink(tmp.c_str());
    if (!ok || key.size() != 32)
        throw ProtectError("cannot create the master key file");
    return key;
}

std::string aad_of(std::string_view entropy)
{
    std::string aad(kMagic);
    aad.append(entropy);
    return aad;
}

}  // namespace

std::filesystem::path master_key_file() { return config_home() / "verdolina" / "master.key"; }

std::string protect(std::string_view data, std::string_view entropy)
{
    std::string key = master_key(true);
    std::string out(kMagic);
    out += aes_gcm_seal(key, data, aad_of(entropy));
    wipe(key);
    return out;
}

std::string unprotect(std::string_view blob, std::string_view entropy)
{
    if (blob.size() < kMagic.size() + kGcmNonce + kGcmTag || blob.substr(0, kMagic.size()) != kMagic)
        throw ProtectError("protected blob is damaged");
    std::string key = master_key(false);
    try {
        std::string plain = aes_gcm_open(key, blob.substr(kMagic.size()), aad_of(entropy));
        wipe(key);
        return plain;
    } catch (const CipherError&) {
        wipe(key);
        throw ProtectError("protected blob does not open under this account");
    }
}

#endif

}  // namespace verdolina::platform
