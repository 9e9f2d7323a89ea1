#pragma once
// Small helpers shared by the storage tests.
#include <QByteArray>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace verdolina::testing {

inline std::string read_bytes(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void write_bytes(const std::filesystem::path& p, const std::string& bytes)
{
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// File names in a folder (not recursive).
inline std::set<std::string> file_names(const std::filesystem::path& dir)
{
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec))
        names.insert(e.path().filename().string());
    return names;
}

inline QByteArray test_key(char fill)
{
    return QByteArray(32, fill);
}

} // namespace verdolina::testing

#include <QString>
#include <ostream>

// Readable QString values in test failure messages.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
