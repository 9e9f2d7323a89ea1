#pragma once
namespace verdolina {
// The one version of the program.
inline constexpr const char* kVersion = "0.6.1";
inline constexpr const char* kAppDirName = "Verdolina";
}  // namespace verdolina
