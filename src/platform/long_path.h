#pragma once
// The Windows long-path form: "\\?\" before a full path makes the file API
// take it literally and lifts the 260-character limit; a network path
// "\\server\share\..." takes "\\?\UNC\server\share\...". The rules are plain
// text functions so that every platform can test them; long_path() and
// short_path() apply them where the file API knows the form, and elsewhere
// give the absolute path and the path unchanged.
#include <filesystem>
#include <string>
#include <string_view>

namespace verdolina::platform {

inline constexpr const char* kLongPrefix = "\\\\?\\"; // 4 characters
inline constexpr const char* kLongUncPrefix = "\\\\?\\UNC\\"; // 8 characters

// `full` is already a full path in Windows syntax (or already long).
template<class S> S win_long_form(const S& full)
{
    const S prefix(kLongPrefix, kLongPrefix + 4);
    if (full.compare(0, 4, prefix) == 0)
        return full;
    if (full.size() >= 2 && full[0] == '\\' && full[1] == '\\')
        return S(kLongUncPrefix, kLongUncPrefix + 8) + full.substr(2);
    return prefix + full;
}

// Only the exact "\\?\UNC\" (capitals) counts as the network form.
template<class S> S win_short_form(const S& path)
{
    if (path.compare(0, 8, S(kLongUncPrefix, kLongUncPrefix + 8)) == 0)
        return S(2, '\\') + path.substr(8);
    if (path.compare(0, 4, S(kLongPrefix, kLongPrefix + 4)) == 0)
        return path.substr(4);
    return path;
}

// A name that Windows takes for a device rather than a file, whatever folder
// it is in: CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM0-COM9 and LPT0-LPT9
// (also with a superscript 1, 2 or 3), in any case, with any extension, and
// with blanks before the extension or dots and blanks at the end ("nul .txt",
// "COM1."). Opening such a path writes to the device and reports success.
bool is_device_name(std::wstring_view name);

// This platform's long form of `p`: a path that opens the same file, made
// absolute (on Windows by the file API's own full-path conversion). A path
// already in long form is returned unchanged.
std::filesystem::path long_path(const std::filesystem::path& p);
std::filesystem::path short_path(const std::filesystem::path& p);

} // namespace verdolina::platform
