#pragma once
// The parts of the program's own blank document: A4 portrait with one
// section, the styles the builders rely on, settings, and core properties
// that name no user.
#include <QByteArray>
#include <QString>
#include <vector>

namespace verdolina::docx {

struct BlankPart {
    QString name;
    QByteArray bytes;
};

// [Content_Types].xml first, then the relationships and the parts.
const std::vector<BlankPart>& blank_parts();

// The settings part given to a package that has none.
QByteArray default_settings_xml();

} // namespace verdolina::docx
