#pragma once
// Starting the program when the user signs in: one value of the current
// user's Run key on Windows, one XDG autostart entry "verdolina.desktop"
// elsewhere, whose command carries "--tray", so the program starts hidden in
// the tray. Off by default.
#include "platform/run_key.h"

#include <QString>
#include <optional>

namespace verdolina::autostart {

inline const QString VALUE_NAME = QStringLiteral("Verdolina");
inline const QString TRAY_ARG = QStringLiteral("--tray");

// The running executable quoted as one argument (double quotes on Windows,
// the desktop-entry rules elsewhere), a blank and "--tray"; nothing when the
// executable's path is unknown.
std::optional<QString> command_line();

// Whether the value exists; false on any failure.
bool is_enabled(platform::RunKey* reg = nullptr);
// Writes (`command`, else command_line()) or removes the value; true on
// success, false when there is no command or the system refuses. Never throws.
bool set_enabled(bool on, platform::RunKey* reg = nullptr, const std::optional<QString>& command = std::nullopt);

} // namespace verdolina::autostart
