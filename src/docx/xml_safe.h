#pragma once
// Text that XML 1.0 cannot hold, made safe one character for one, so the
// length never changes: vertical tab and form feed become a line feed; the
// other C0 controls except tab, line feed and carriage return, U+FFFE and
// U+FFFF become a space; a surrogate without its partner (a model reply cut
// in the middle of a pair) cannot be written as UTF-8 and becomes U+FFFD.
// Applying it twice gives the same text as applying it once.
#include <QString>

namespace verdolina::docx {

QString xml_safe(const QString& text);

} // namespace verdolina::docx
