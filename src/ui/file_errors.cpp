/*
 * Turns the error code of a failed write into one Russian sentence for the user. On Windows the
 * native system codes are looked up first; a code not named there falls through to the portable
 * conditions, and the last line gives a general sentence, so the caller gets a text for an unknown
 * code too. The exception overload reduces its argument to a code and calls the other one.
 */
#include "ui/file_errors.h"

#include "platform/private_files.h"

#include <cerrno>
#include <optional>

namespace verdolina::ui {

namespace {

#ifdef _WIN32
// The codes Windows reports through the system category, which the
// portable conditions do not all name.
std::optional<QString> windows_reason(const std::error_code& ec)
{
    // A number means something only within its category. The exception overload below builds EIO
    // in the generic category, whose value is 5; without this check it would match case 5 and be
    // told as an access denial.
    if (ec.category() != std::system_category())
        return std::nullopt;
    switch (ec.value()) {
    case 5: // ERROR_ACCESS_DENIED: a file held open by another program, read-only, or a closed folder
        return QStringLiteral("файл открыт в другой программе, доступен только для чтения или нет прав на запись в "
                              "эту папку.");
    case 32: // ERROR_SHARING_VIOLATION
    case 33: // ERROR_LOCK_VIOLATION
        return QStringLiteral("файл открыт в другой программе.");
    case 39: // ERROR_HANDLE_DISK_FULL
    case 112: // ERROR_DISK_FULL
        return QStringLiteral("на диске нет места.");
    case 2: // ERROR_FILE_NOT_FOUND
    case 3: // ERROR_PATH_NOT_FOUND
        return QStringLiteral("папка не найдена.");
    case 19: // ERROR_WRITE_PROTECT
        return QStringLiteral("диск доступен только для чтения.");
    case 206: // ERROR_FILENAME_EXCED_RANGE
        return QStringLiteral("слишком длинное имя файла.");
    default:
        return std::nullopt;
    }
}
#endif

} // namespace

QString write_failure_reason(const std::error_code& ec)
{
#ifdef _WIN32
    if (const std::optional<QString> r = windows_reason(ec))
        return *r;
#endif
    if (platform::is_disk_full(ec))
        return QStringLiteral("на диске нет места.");
    // Comparing with std::errc goes through the library's mapping to portable conditions, so one
    // line matches both an errno value and a native system code that maps to it.
    if (ec == std::errc::permission_denied || ec == std::errc::operation_not_permitted)
        return QStringLiteral("нет прав на запись в эту папку.");
    if (ec == std::errc::no_such_file_or_directory)
        return QStringLiteral("папка не найдена.");
    if (ec == std::errc::not_a_directory)
        return QStringLiteral("на месте папки стоит файл с тем же именем.");
    if (ec == std::errc::read_only_file_system)
        return QStringLiteral("диск доступен только для чтения.");
    if (ec == std::errc::is_a_directory)
        return QStringLiteral("с таким именем уже есть папка.");
    if (ec == std::errc::device_or_resource_busy || ec == std::errc::text_file_busy)
        return QStringLiteral("файл открыт в другой программе.");
    if (ec == std::errc::filename_too_long)
        return QStringLiteral("слишком длинное имя файла.");
    return QStringLiteral("ошибка записи файла.");
}

QString write_failure_reason(const std::exception& e)
{
    // The pointer form of dynamic_cast gives null instead of throwing. Classes derived from
    // std::system_error, such as std::filesystem::filesystem_error, keep their own code here.
    if (const auto* system = dynamic_cast<const std::system_error*>(&e))
        return write_failure_reason(system->code());
    // EIO equals none of the std::errc conditions tested above, so it stands for a failure without
    // a known reason.
    return write_failure_reason(std::error_code(EIO, std::generic_category()));
}

} // namespace verdolina::ui
