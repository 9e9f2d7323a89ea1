#pragma once
// Secrets at rest, bound to the current user account: the database key, the
// field key and the stored refresh token. On Windows this is DPAPI for the
// current user. Elsewhere it is AES-256-GCM under a per-user master key kept
// in a file readable by that user only, outside the data folder, so a copied
// data folder opens on no other account.
//
// Every failure to open a blob (another account's, damaged, empty, or one
// whose master key is gone) raises ProtectError, on every platform. Only
// protect() ever makes a master key; unprotect() never does.
#include <filesystem>
#include <string>
#include <string_view>

namespace verdolina::platform {

// The fixed entropy of every call: 12 ASCII bytes, never changed, or existing
// blobs stop opening.
inline constexpr std::string_view kDefaultEntropy = "Verdolina-v1";

std::string protect(std::string_view data, std::string_view entropy = kDefaultEntropy);
std::string unprotect(std::string_view blob, std::string_view entropy = kDefaultEntropy);

#ifndef _WIN32
// The master key file: $XDG_CONFIG_HOME/verdolina/master.key, or
// ~/.config/verdolina/master.key. Read afresh on every call.
std::filesystem::path master_key_file();
#endif

}  // namespace verdolina::platform
