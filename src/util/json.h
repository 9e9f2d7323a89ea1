#pragma once
// JSON values are always ordered_json: member order is part of the stored and
// sent formats, and integers stay distinct from reals. This is the one writer
// of the textual forms the formats name.
#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>
#include <string>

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

// Parse UTF-8 JSON text; throws nlohmann::json::parse_error on bad input.
Json parse(const std::string& text);
Json parse(const QByteArray& text);
Json parse(const QString& text);

// Helpers for QString members.
inline std::string u8(const QString& s) { return s.toStdString(); }
inline QString qs(const std::string& s) { return QString::fromStdString(s); }
// The string member `key` of an object, or `fallback` when absent or not text.
QString get_string(const Json& obj, const char* key, const QString& fallback = {});

}  // namespace verdolina::util
