#pragma once
// Text rules that the stored formats, user texts and limits rely on, written
// once: lower-casing, white space, stripping, line splitting, rounding, the
// text form of numbers and flags, and counting and cutting by code point.
#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <optional>
#include <string_view>

namespace verdolina::util {

// Where `needle` first stands in `hay` at or after `from`; -1 for none (an
// empty needle stands at `from`). Found by its rarest letter with the vector
// search for one character, then compared whole: on a long Cyrillic text a
// comparison begun at every place costs ten times as much.
qsizetype find_text(QStringView hay, QStringView needle, qsizetype from = 0);
inline bool holds_text(QStringView hay, QStringView needle) { return find_text(hay, needle) >= 0; }

// Whether `c` is one of the characters of `set`: for a handful of signs a
// loop over them, with none of a general search's setting up.
inline bool one_of(QChar c, std::u16string_view set) { return set.find(c.unicode()) != std::u16string_view::npos; }

// Full Unicode lower/upper case of the whole text.
QString lower(const QString& s);
QString upper(const QString& s);
// The lower case of `c` where it is an ASCII or Cyrillic character or
// another that has no case partner of its own in case files (Latin-1 and
// general punctuation, «№»), which lowers and folds one to one; -1 for any
// other, which is left to Qt.
inline int plain_lower(char16_t c)
{
    if (c < 0x80)
        return c >= u'A' && c <= u'Z' ? c + 0x20 : c;
    if (c >= 0x410 && c <= 0x42F) // А..Я
        return c + 0x20;
    if (c >= 0x400 && c <= 0x40F) // Ѐ..Џ, Ё among them
        return c + 0x50;
    if ((c >= 0x430 && c <= 0x45F) || (c >= 0xA0 && c <= 0xBF && c != 0xB5) || (c >= 0x2000 && c <= 0x206F)
        || c == 0x2116)
        return c;
    return -1;
}

// A short word in lower case, as lower() gives it, made without a copy on
// the heap where plain_lower() lowers its characters: for the sets of words
// asked of every word of a long text. A longer word, or one with any other
// character, is lowered by lower().
class LowerWord {
public:
    explicit LowerWord(const QString& word);
    LowerWord(const LowerWord&) = delete;
    LowerWord& operator=(const LowerWord&) = delete;
    // The word in lower case, valid while this lives.
    const QString& str() const { return str_; }

private:
    static constexpr qsizetype kLongest = 32;
    char16_t buf_[kLongest];
    QString str_;
};

// Full lower case of one code point alone, without context or language
// rules: one code point, except U+0130, which gives U+0069 U+0307. Writes
// `out` and returns how many it wrote.
int lower_code_point(char32_t c, char32_t out[2]);

// A white-space character: Unicode white space plus the ASCII information
// separators U+001C..U+001F, which the stored formats also treat as space.
bool is_space(char32_t c);
// True for a non-empty text made only of white space.
bool is_space(const QString& s);
// True when some character is outside ASCII (a sentence in Russian rather
// than a code or a path of plain letters).
bool has_non_ascii(const QString& s);

// White space removed from both ends / the start / the end.
QString strip(const QString& s);
QString lstrip(const QString& s);
QString rstrip(const QString& s);
// Any of the characters in `chars` removed from both ends.
QString strip(const QString& s, const QString& chars);

// Lines split at \n, \r\n, \r, \v, \f, U+001C..U+001E, U+0085, U+2028 and
// U+2029; the breaks are dropped, and a final break gives no empty line.
QStringList splitlines(const QString& s);

// Runs of white space split, empty pieces dropped.
QStringList split_ws(const QString& s);

// Round half to even at `digits` decimal places.
double round_half_even(double value, int digits = 0);

// The shortest text that reads back as the same double: "1.0", "0.1",
// "1e+16", "1e-05", "inf", "nan".
QString number_text(double value);
QString number_text(std::int64_t value);
QString bool_text(bool value);  // "True" / "False"
QString none_text();            // "None"

// Length in code points; a surrogate pair counts once.
qsizetype code_points(const QString& s);
// The first `n` code points, never half of a surrogate pair.
QString left_code_points(const QString& s, qsizetype n);
// The QString index of code point number `n` (clamped to the length).
qsizetype index_of_code_point(const QString& s, qsizetype n);

}  // namespace verdolina::util
