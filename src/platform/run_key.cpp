#include "platform/run_key.h"

#ifdef _WIN32
#include <windows.h>
#else
#include "platform/atomic_file.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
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

std::string quote_command_argument(const std::string& arg)
{
    return '"' + arg + '"';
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

// "$XDG_CONFIG_HOME/autostart", where a relative or empty variable counts as
// unset (the XDG rule), else "$HOME/.config/autostart"; empty when neither
// is known.
std::filesystem::path autostart_dir()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && *config == '/')
        return std::filesystem::path(config) / "autostart";
    const char* home = std::getenv("HOME");
    if (home && *home == '/')
        return std::filesystem::path(home) / ".config" / "autostart";
    return {};
}

// A desktop entry's value: backslash and control characters escaped, and a
// leading blank kept as "\s" so the reader does not strip it.
std::string entry_value(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\r')
            out += "\\r";
        else if (c == ' ' && i == 0)
            out += "\\s";
        else
            out += c;
    }
    return out;
}

class XdgAutostartEntry final : public RunKey {
public:
    bool has_value(const std::string& name) override
    {
        std::error_code ec;
        const auto p = entry_path(name);
        return !p.empty() && std::filesystem::is_regular_file(p, ec);
    }

    bool set_value(const std::string& name, const std::string& command) override
    {
        const auto p = entry_path(name);
        if (p.empty())
            return false;
        const std::string entry = "[Desktop Entry]\nType=Application\nName=" + entry_value(name)
            + "\nExec=" + entry_value(command) + "\nTerminal=false\nX-GNOME-Autostart-enabled=true\n";
        try {
            std::filesystem::create_directories(p.parent_path());
            replace_file(p, entry);
        } catch (const std::exception&) {
            return false;
        }
        return true;
    }

    bool delete_value(const std::string& name) override
    {
        const auto p = entry_path(name);
        if (p.empty())
            return false;
        std::error_code ec;
        std::filesystem::remove(p, ec);
        return !ec;
    }

private:
    static std::filesystem::path entry_path(const std::string& name)
    {
        const auto dir = autostart_dir();
        if (dir.empty() || name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
            return {};
        std::string file = name;
        std::transform(file.begin(), file.end(), file.begin(), [](unsigned char c) { return std::tolower(c); });
        return dir / (file + ".desktop");
    }
};

} // namespace

std::unique_ptr<RunKey> user_run_key()
{
    return std::make_unique<XdgAutostartEntry>();
}

// Always quoted, which the Exec rules allow for any argument; inside the
// quotes '"', '`', '$' and '\\' take a backslash, and '%' is doubled because
// it opens a field code even there.
std::string quote_command_argument(const std::string& arg)
{
    std::string out = "\"";
    for (const char c : arg) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            out += '\\';
        if (c == '%')
            out += '%';
        out += c;
    }
    return out + '"';
}

std::string executable_path()
{
    std::error_code ec;
    const auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.native(); // POSIX paths are bytes, UTF-8 here
}

#endif

} // namespace verdolina::platform
