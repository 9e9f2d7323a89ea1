#pragma once
// Texts that name what the platform does. On Windows they name Windows and
// Word as a lawyer there knows them; elsewhere they say what actually
// happens (the session's autostart, the system's default program, a path
// under the home folder).
#include <QDir>
#include <QString>

namespace verdolina::ui::platform_words {

// The profile's autostart check box, with its mnemonic.
inline QString autostart_option()
{
#ifdef _WIN32
    return QStringLiteral("Запускать вместе с &Windows (свёрнутой в трей)");
#else
    return QStringLiteral("Запускать при &входе в систему (свёрнутой в трей)");
#endif
}

// The profile's notice when autostart could not be changed.
inline QString autostart_failed()
{
#ifdef _WIN32
    return QStringLiteral("Не удалось изменить автозапуск Windows. Остальные настройки сохранены.");
#else
    return QStringLiteral("Не удалось изменить автозапуск. Остальные настройки сохранены.");
#endif
}

// The button that opens a generated document in the system's program for
// its type, with its mnemonic.
inline QString open_document()
{
#ifdef _WIN32
    return QStringLiteral("&Открыть в Word");
#else
    return QStringLiteral("&Открыть документ");
#endif
}

// An example case folder for the placeholder of a folder field.
inline QString example_case_folder()
{
#ifdef _WIN32
    return QStringLiteral("D:\\Клиенты\\Иванов\\Дело 2-123-2026");
#else
    return QDir::homePath() + QStringLiteral("/Клиенты/Иванов/Дело 2-123-2026");
#endif
}

} // namespace verdolina::ui::platform_words
