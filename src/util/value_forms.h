#pragma once
// The forms of loosely typed values that the stored formats and messages
// rely on: the literal form quoted in validation messages, truthiness
// ("filled"), and the text form of a form value.
#include "util/json.h"

#include <QString>
#include <QVariant>

namespace verdolina::util {

// The literal form of a JSON value: 'text' (or "text" when it holds an
// apostrophe and no double quote), None, True, False, 3, 2.5, 1.0,
// [1, 'a'], {'a': 1}. Backslash, line feed, carriage return and tab are
// written as \\ \n \r \t, other control characters as \xhh.
QString literal(const Json& value);

// False for null, false, a zero number, an empty text, list or object.
bool truthy(const Json& value);
// The same for a form value: an invalid or null variant, false, zero, an
// empty text or list, and an empty date are false.
bool truthy(const QVariant& value);

// The text form of a form value: a text as it is, True/False, the digits of
// an integer, the shortest form of a real ("0.1", "1.0"), a date as
// yyyy-mm-dd, a date-time as yyyy-mm-dd hh:mm:ss, None for nothing.
QString text_form(const QVariant& value);
// The text form of a JSON value: a text as it is, the digits of a whole
// number, a real as number_text gives it, True/False, None; lists and
// objects as one line of JSON.
QString text_form(const Json& value);

} // namespace verdolina::util
