#pragma once
// The proxy of the current user for outgoing HTTPS, where the system keeps
// one outside the environment. libcurl reads the usual proxy environment
// variables itself; this answers only when none of them is set. On Windows it
// is the user's own proxy settings; elsewhere there is nothing beyond the
// environment.
#include <optional>
#include <string>

namespace verdolina::platform {

struct ProxySetting {
    std::string proxy; // "host:port", as libcurl takes it
    std::string no_proxy; // comma-separated hosts that bypass it, or empty
};

// True when any of http_proxy, https_proxy, all_proxy (either case) is set.
bool proxy_in_environment();

// The user's proxy for HTTPS when one is configured and the environment names
// none; nothing otherwise.
std::optional<ProxySetting> user_proxy();

} // namespace verdolina::platform
