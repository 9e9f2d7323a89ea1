#include "util/path.h"

namespace verdolina::util {

// On Windows the native form is UTF-16 and the u8/u16 forms convert exactly.
// Elsewhere the native form is the file name's bytes, taken as UTF-8 and
// passed on unchanged, so a name that is not valid UTF-8 still opens.

std::string path_to_utf8(const std::filesystem::path& p)
{
#ifdef _WIN32
    const std::u8string s = p.u8string();
    return std::string(s.begin(), s.end());
#else
    return p.native();
#endif
}

std::filesystem::path path_from_utf8(std::string_view utf8)
{
#ifdef _WIN32
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
#else
    return std::filesystem::path(std::string(utf8));
#endif
}

QString path_to_qstring(const std::filesystem::path& p)
{
#ifdef _WIN32
    const std::u16string s = p.u16string();
    return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
#else
    return QString::fromStdString(p.native());
#endif
}

std::filesystem::path path_from_qstring(const QString& s)
{
#ifdef _WIN32
    return std::filesystem::path(
        std::u16string(reinterpret_cast<const char16_t*>(s.utf16()), static_cast<std::size_t>(s.size())));
#else
    return std::filesystem::path(s.toStdString());
#endif
}

} // namespace verdolina::util
