#pragma once
// The detection patterns are written in one dialect and compiled through the
// project's PCRE2 wrapper. Two spellings of that dialect differ from PCRE2 and
// are rewritten before compiling:
// - \s means every white-space character the shared text helpers know, which
//   adds U+001C..U+001F and U+0085 to PCRE2's Unicode \s (inside and outside
//   character classes alike);
// - \uXXXX is a code point, which PCRE2 spells \x{XXXX}.
// A pattern may also be compiled with \d as [0-9]. On a text whose decimal
// digits are all ASCII (only_ascii_digits) it matches exactly as the Unicode
// \d does, and the matcher can then skip from digit to digit: a Unicode \d
// could start at any non-Latin character, so every letter of a Cyrillic text
// would be tried.
#include "util/regex.h"

#include <QString>

namespace verdolina::anon {

QString translate_pattern(const QString& pattern, bool ascii_digits = false);
// `text` with every unpaired surrogate replaced by U+FFFD. The matcher
// refuses ill-formed UTF-16; the replacement keeps every offset, and neither
// is a letter, digit or space to any pattern.
QString matchable(const QString& text);
// `options`: further util::Regex options.
util::Regex compile_pattern(const QString& pattern, bool case_insensitive = false, bool ascii_digits = false,
                            unsigned options = util::Regex::None);
// No decimal digit of the text is outside ASCII. Any surrogate counts as
// one, which leaves the rare texts with supplementary characters to the
// Unicode patterns.
bool only_ascii_digits(const QString& text);

} // namespace verdolina::anon
