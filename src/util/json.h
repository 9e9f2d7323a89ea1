#pragma once
// JSON values are always ordered_json: member order is part of the stored and
// sent formats, and integers stay distinct from reals. This is the one writer
// of the textual forms the formats name.
#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace verdolina::util {

using Json = nlohmann::ordered_json;

enum class JsonStyle {
    Compact,       // one line, ", " and ": ", non-ASCII as itself
    Ascii,         // one line, ", " and ": ", non-ASCII as \uXXXX escapes
    Tight,         // one line, "," and ":", non-ASCII as itself
};

// One line in the given style.
std::string dumps(const Json& value, JsonStyle style = JsonStyle::Compact);
// Indented by `indent` spaces per level, ": " after keys; non-ASCII as itself
// unless `ensure_ascii`.
std::string dumps_indented(const Json& value, int indent = 2, bool ensure_ascii = false);

QString dumps_q(const Json& value, JsonStyle style = JsonStyle::Compact);

// The deepest nesting of arrays and objects accepted in JSON text. Deeper
// text is refused while it is read, so no tree of unbounded depth is ever
// built, copied, written or destroyed by the recursive code that follows.
inline constexpr int kMaxJsonDepth = 512;

enum class JsonRead {
    Ok,
    Invalid, // not exactly one JSON value
    TooDeep, // nested deeper than the limit
};

// The one reader of JSON text: UTF-8 text holding exactly one value, with
// nesting up to `max_depth`. `out` is set only for Ok; never throws for bad
// input.
JsonRead read_json(std::string_view text, Json& out, int max_depth = kMaxJsonDepth);

// The same, throwing nlohmann::json::parse_error for bad or too deep text.
Json parse(std::string_view text, int max_depth = kMaxJsonDepth);
Json parse(const std::string& text);
Json parse(const char* text);
Json parse(const QByteArray& text);
Json parse(const QString& text);
// The value, or none for bad or too deep text.
std::optional<Json> parse_or_none(std::string_view text, int max_depth = kMaxJsonDepth);

// Helpers for QString members.
inline std::string u8(const QString& s) { return s.toStdString(); }
inline QString qs(const std::string& s) { return QString::fromStdString(s); }
// The string member `key` of an object, or `fallback` when absent or not text.
QString get_string(const Json& obj, const char* key, const QString& fallback = {});

}  // namespace verdolina::util
