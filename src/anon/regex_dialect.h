#pragma once
// The detection patterns are written in one dialect and compiled through the
// project's PCRE2 wrapper. Two spellings of that dialect differ from PCRE2 and
// are rewritten before compiling:
// - \s means every white-space character the shared text helpers know, which
//   adds U+001C..U+001F and U+0085 to PCRE2's Unicode \s (inside and outside
//   character classes alike);
// - \uXXXX is a code point, which PCRE2 spells \x{XXXX}.
#include "util/regex.h"

#include <QString>

namespace verdolina::anon {

QString translate_pattern(const QString& pattern);
// `text` with every unpaired surrogate replaced by U+FFFD. The matcher
// refuses ill-formed UTF-16; the replacement keeps every offset, and neither
// is a letter, digit or space to any pattern.
QString matchable(const QString& text);
util::Regex compile_pattern(const QString& pattern, bool case_insensitive = false);

} // namespace verdolina::anon
