#pragma once
// The one look of the interface: a dark left panel beside a light work area.
// Widgets set no colours or fonts of their own; they carry the object names
// and dynamic properties on which the style sheet below keys, and the theme
// is put on the application once, before the first window exists.
#include <QString>
#include <QStringList>

class QApplication;

namespace verdolina::ui::theme {

// The palette, "#rrggbb".
inline const QString SIDEBAR_BG = QStringLiteral("#1d2230");
inline const QString SIDEBAR_HOVER = QStringLiteral("#283044");
inline const QString SIDEBAR_TEXT = QStringLiteral("#c7cede");
inline const QString ACCENT = QStringLiteral("#2f6fed");
inline const QString ACCENT_DARK = QStringLiteral("#2459c4");
inline const QString WORK_BG = QStringLiteral("#f3f5f9");
inline const QString CARD_BG = QStringLiteral("#ffffff");
inline const QString BORDER = QStringLiteral("#dde2ea");
inline const QString TEXT = QStringLiteral("#1d2433");
inline const QString MUTED = QStringLiteral("#6b7487");
inline const QString DANGER = QStringLiteral("#c62f3a");
inline const QString WARN_BG = QStringLiteral("#fff4d6");
inline const QString HL_PLACEHOLDER = QStringLiteral("#d9e8ff");
inline const QString HL_REVEALED = QStringLiteral("#ffe2b8");
inline const QString HL_UNCLEAR = QStringLiteral("#ffd84d");
inline const QString HL_LEAK = QStringLiteral("#ffb3b8");

// The mark in the two drop-down arrow rules that apply_theme replaces with
// the path of the arrow image.
inline const QString ARROW_MARK = QStringLiteral("@ARROW@");

// The application style sheet with the arrow mark still in it; built once.
const QString& QSS();

// The arrow image, installed with the program beside the theme as a Qt
// resource; forward slashes on every platform.
QString arrow_path();

// The interface font's families: "Segoe UI", then on Windows the system's
// own interface font. A Windows without Segoe UI (Wine, a trimmed system)
// would otherwise take the first face Qt finds for the script: under Wine
// a mathematical one, whose line edits GDI's engine leaves empty (where
// the system's font is missing too, the program draws with FreeType's
// engine under Wine: app/program.cpp).
QStringList font_families();

// Light colour scheme where Qt offers the setting, Fusion, "Segoe UI" 10 pt,
// the palette roles and the style sheet.
void apply_theme(QApplication& app);

} // namespace verdolina::ui::theme
