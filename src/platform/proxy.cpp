#include "platform/proxy.h"

#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#include <winhttp.h>
#endif

namespace verdolina::platform {

bool proxy_in_environment()
{
    for (const char* name : { "http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY" }) {
        const char* v = std::getenv(name);
        if (v && *v)
            return true;
    }
    return false;
}

#ifdef _WIN32

namespace {

std::string narrow(const wchar_t* w)
{
    if (!w || !*w)
        return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, w, -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n > 0 ? n - 1 : 0), '\0');
    if (n > 1)
        WideCharToMultiByte(CP_UTF8, 0, w, -1, out.data(), n, nullptr, nullptr);
    return out;
}

// "host:port", or "http=h:p;https=h:p": the entry for https, else the one
// without a scheme.
std::string pick_proxy(const std::string& list)
{
    std::string plain;
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t end = list.find_first_of("; ", start);
        if (end == std::string::npos)
            end = list.size();
        const std::string item = list.substr(start, end - start);
        if (item.rfind("https=", 0) == 0)
            return item.substr(6);
        if (!item.empty() && item.find('=') == std::string::npos && plain.empty())
            plain = item;
        start = end + 1;
    }
    return plain;
}

} // namespace

std::optional<ProxySetting> user_proxy()
{
    if (proxy_in_environment())
        return std::nullopt;
    WINHTTP_CURRENT_USER_IE_PROXY_CONFIG cfg {};
    if (!WinHttpGetIEProxyConfigForCurrentUser(&cfg))
        return std::nullopt;
    std::optional<ProxySetting> result;
    const std::string proxy = pick_proxy(narrow(cfg.lpszProxy));
    if (!proxy.empty()) {
        std::string bypass = narrow(cfg.lpszProxyBypass);
        for (char& c : bypass)
            if (c == ';' || c == ' ')
                c = ',';
        result = ProxySetting { proxy, bypass };
    }
    if (cfg.lpszAutoConfigUrl)
        GlobalFree(cfg.lpszAutoConfigUrl);
    if (cfg.lpszProxy)
        GlobalFree(cfg.lpszProxy);
    if (cfg.lpszProxyBypass)
        GlobalFree(cfg.lpszProxyBypass);
    return result;
}

#else

std::optional<ProxySetting> user_proxy()
{
    return std::nullopt;
}

#endif

} // namespace verdolina::platform
