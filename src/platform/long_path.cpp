/*
 * Recognises reserved Windows device names and converts paths to and from the long form. On
 * Windows long_path() makes the path absolute before win_long_form() converts it; elsewhere it
 * only makes it absolute, and short_path() returns its argument.
 */
#include "platform/long_path.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace verdolina::platform {

bool is_device_name(std::wstring_view name)
{
    // Only the part before the first dot counts, without trailing spaces and in any ASCII case:
    // "com1 .txt" gives "COM1" and is a device name, "COM10" is not.
    std::wstring_view base = name.substr(0, name.find(L'.'));
    while (!base.empty() && base.back() == L' ')
        base.remove_suffix(1);
    std::wstring upper;
    for (wchar_t c : base)
        upper.push_back(c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c);
    for (const wchar_t* device : { L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$" })
        if (upper == device)
            return true;
    if (upper.size() != 4 || (upper.compare(0, 3, L"COM") != 0 && upper.compare(0, 3, L"LPT") != 0))
        return false;
    const wchar_t n = upper[3];
    return (n >= L'0' && n <= L'9') || n == L'\u00B9' || n == L'\u00B2' || n == L'\u00B3';
}

#ifdef _WIN32

std::filesystem::path long_path(const std::filesystem::path& p)
{
    const std::wstring s = p.native();
    if (s.compare(0, 4, L"\\\\?\\") == 0)
        return p;
    const std::wstring in = s.empty() ? std::wstring(L".") : s;
    // Asked with no buffer, the call returns the size including the terminating zero; the second
    // call returns the length without it. "C:\a" gives 5, then 4.
    DWORD n = GetFullPathNameW(in.c_str(), 0, nullptr, nullptr);
    if (n == 0)
        return win_long_form(in);
    std::wstring full(n, L'\0');
    n = GetFullPathNameW(in.c_str(), n, full.data(), nullptr);
    full.resize(n);
    return win_long_form(full);
}

std::filesystem::path short_path(const std::filesystem::path& p)
{
    return win_short_form(p.native());
}

#else

std::filesystem::path long_path(const std::filesystem::path& p)
{
    if (p.native().compare(0, 4, kLongPrefix) == 0)
        return p;
    std::error_code ec;
    auto abs = std::filesystem::absolute(p.empty() ? std::filesystem::path(".") : p, ec);
    return ec ? p : abs;
}

std::filesystem::path short_path(const std::filesystem::path& p)
{
    return p;
}

#endif

} // namespace verdolina::platform
