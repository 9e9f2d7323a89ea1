#pragma once
// Why writing a file failed, in the user's words: the system's own message
// is English and goes to the log only, and a guess from the file's state
// (it exists, so it must be open elsewhere) names the wrong cause when the
// disk is full or the folder is closed to writing. These read the error code
// of the write that failed.
#include <QString>
#include <exception>
#include <system_error>

namespace verdolina::ui {

// "на диске нет места.", "нет прав на запись в эту папку.", "папка не
// найдена.", "на месте папки стоит файл с тем же именем.", "диск доступен
// только для чтения.", "с таким именем уже есть папка.", "файл открыт в
// другой программе.", "слишком длинное имя файла.", else "ошибка записи
// файла.". On Windows an access denial covers a file held open by another
// program too, and says so.
QString write_failure_reason(const std::error_code& ec);
// The code a system error carries; any other exception is a plain failure.
QString write_failure_reason(const std::exception& e);

} // namespace verdolina::ui
