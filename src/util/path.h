#pragma once
// File-system paths at the edges of the program. C libraries (SQLite, libzip,
// libxml2, MuPDF, FFmpeg, OpenSSL through curl) take UTF-8 file names and Qt
// takes QString; path::string() is the ANSI code page on Windows, which turns
// a data folder under C:\Users\Иван\ into question marks or into bytes that
// name another file. Every such hand-over goes through these four.
#include <QString>
#include <filesystem>
#include <string>
#include <string_view>

namespace verdolina::util {

// The path as UTF-8 bytes, for a C library's file-name argument.
std::string path_to_utf8(const std::filesystem::path& p);
std::filesystem::path path_from_utf8(std::string_view utf8);

// The path as Qt text, for QFile, QSaveFile, user texts and keys.
QString path_to_qstring(const std::filesystem::path& p);
std::filesystem::path path_from_qstring(const QString& s);

} // namespace verdolina::util
