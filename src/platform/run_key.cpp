#include "platform/run_key.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <filesystem>
#include <system_error>
#endif

namespace verdolina::platform {

#ifdef _WIN32

namespace {

const wchar_t* const kRunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

std::wstring wide(const std::string& utf8)
{
    if (utf8.empty())
        return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

std::string narrow(const std::wstring& w)
{
    if (w.empty())
        return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), out.data(), n, nullptr, nullptr);
    return out;
}

// An opened key, closed on every path.
struct Key {
    HKEY h = nullptr;
    ~Key()
    {
        if (h)
            RegCloseKey(h);
    }
};

class RegistryRunKey final : public RunKey {
public:
    bool has_value(const std::string& name) override
    {
        Key k;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_READ, &k.h) != ERROR_SUCCESS)
            return false;
        return RegQueryValueExW(k.h, wide(name).c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    }

    bool set_value(const std::string& name, const std::string& command) override
    {
        Key k;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, kRunKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &k.h, nullptr)
            != ERROR_SUCCESS)
            return false;
        const std::wstring data = wide(command);
        const DWORD bytes = static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t));
        return RegSetValueExW(k.h, wide(name).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()), bytes)
            == ERROR_SUCCESS;
    }

    bool delete_value(const std::string& name) override
    {
        Key k;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, kRunKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &k.h, nullptr)
            != ERROR_SUCCESS)
            return false;
        const LSTATUS rc = RegDeleteValueW(k.h, wide(name).c_str());
        return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND;
    }
};

} // namespace

std::unique_ptr<RunKey> user_run_key()
{
    return std::make_unique<RegistryRunKey>();
}

std::string executable_path()
{
    std::wstring buf(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
        if (n == 0)
            return {};
        if (n < buf.size()) {
            buf.resize(n);
            return narrow(buf);
        }
        buf.resize(buf.size() * 2);
    }
}

#else

namespace {

// No start-at-sign-in entry exists here.
class UnavailableRunKey final : public RunKey {
public:
    bool has_value(const std::string&) override { return false; }
    bool set_value(const std::string&, const std::string&) override { return false; }
    bool delete_value(const std::string&) override { return false; }
};

} // namespace

std::unique_ptr<RunKey> user_run_key()
{
    return std::make_unique<UnavailableRunKey>();
}

std::string executable_path()
{
    std::error_code ec;
    const auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.native(); // POSIX paths are bytes, UTF-8 here
}

#endif

} // namespace verdolina::platform
