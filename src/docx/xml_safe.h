#pragma once
// Text that XML 1.0 cannot hold, made safe one character for one, so the
// length never changes: vertical tab and form feed become a line feed; the
// other C0 controls except tab, line feed and carriage return, U+FFFE, U+FFFF
// and a surrogate without its partner become a space (the last would
// otherwise turn into a replacement character or break the UTF-8 of the part).
// Applying it twice gives the same text as applying it once.
#include <QString>

namespace verdolina::docx {

QString xml_safe(const QString& text);

} // namespace verdolina::docx
