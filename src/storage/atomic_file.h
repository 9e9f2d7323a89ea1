#pragma once
// The platform's whole-file replacement (platform/atomic_file.h) for the
// byte arrays of the storage layer.
#include "platform/atomic_file.h"

#include <QByteArray>
#include <filesystem>

namespace verdolina::storage {

using platform::temporary_sibling;

// Throws std::filesystem::filesystem_error. The file is readable and
// writable by its owner only.
inline void replace_file(const std::filesystem::path& target, const QByteArray& bytes)
{
    platform::replace_file(target, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

// The whole file; std::filesystem::filesystem_error when it cannot be read.
inline QByteArray read_file(const std::filesystem::path& path)
{
    return QByteArray::fromStdString(platform::read_whole_file(path));
}

} // namespace verdolina::storage
