#include "platform/long_path.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace verdolina::platform {

#ifdef _WIN32

std::filesystem::path long_path(const std::filesystem::path& p)
{
    const std::wstring s = p.native();
    if (s.compare(0, 4, L"\\\\?\\") == 0)
        return p;
    const std::wstring in = s.empty() ? std::wstring(L".") : s;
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
