#pragma once
// The backup round trip of the self-test: a lawyer's data carried by a
// password-protected archive from one clean data folder to another, each
// with freshly drawn keys.
#include <QString>
#include <filesystem>

namespace verdolina::selftest {

// The fixed password of the round trip (longer than the archive's minimum).
inline const QString BACKUP_PASSWORD = QStringLiteral("Контрольный-архивы-1987");

QString _check_backup(const std::filesystem::path& tmp);

} // namespace verdolina::selftest
