#pragma once
// Texts that name what the platform does. On Windows they name Windows and
// Word as a lawyer there knows them; elsewhere they say what actually
// happens (the session's autostart, the system's default program, a path
// under the home folder).
#include <QDir>
#include <QString>

namespace verdolina::ui::platform_words {

struct Words {
    const char* autostart_option; // the profile's check box, with its mnemonic
    const char* autostart_failed; // the profile's notice when it could not be changed
    const char* open_document; // the button that opens a generated document, with its mnemonic
    const char* example_folder; // an example case folder; on Linux under the home folder
};

#ifdef _WIN32
inline constexpr Words WORDS = { "Запускать вместе с &Windows (свёрнутой в трей)",
    "Не удалось изменить автозапуск Windows. Остальные настройки сохранены.", "&Открыть в Word",
    "D:\\Клиенты\\Иванов\\Дело 2-123-2026" };
#else
inline constexpr Words WORDS = { "Запускать при &входе в систему (свёрнутой в трей)",
    "Не удалось изменить автозапуск. Остальные настройки сохранены.", "&Открыть документ",
    "/Клиенты/Иванов/Дело 2-123-2026" };
#endif

inline QString autostart_option() { return QString::fromUtf8(WORDS.autostart_option); }
inline QString autostart_failed() { return QString::fromUtf8(WORDS.autostart_failed); }
inline QString open_document() { return QString::fromUtf8(WORDS.open_document); }

// For the placeholder of a folder field.
inline QString example_case_folder()
{
#ifdef _WIN32
    return QString::fromUtf8(WORDS.example_folder);
#else
    return QDir::homePath() + QString::fromUtf8(WORDS.example_folder);
#endif
}

} // namespace verdolina::ui::platform_words
