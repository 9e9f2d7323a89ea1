#include "util/json.h"

namespace verdolina::util {

namespace {

void write_string(std::string& out, const std::string& s, bool ensure_ascii)
{
    if (!ensure_ascii) {
        out += Json(s).dump();
        return;
    }
    out += Json(s).dump(-1, ' ', true, nlohmann::json::error_handler_t::strict);
}

void write(std::string& out, const Json& v, JsonStyle style, int indent, int level)
{
    const bool ascii = style == JsonStyle::Ascii;
    const char* item_sep = style == JsonStyle::Tight ? "," : ", ";
    const char* key_sep = style == JsonStyle::Tight ? ":" : ": ";
    auto newline = [&](int lvl) {
        out += '\n';
        out.append(static_cast<size_t>(indent * lvl), ' ');
    };
    switch (v.type()) {
    case Json::value_t::object: {
        if (v.empty()) {
            out += "{}";
            return;
        }
        out += '{';
        bool first = true;
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (!first)
                out += indent >= 0 ? "," : item_sep;
            first = false;
            if (indent >= 0)
                newline(level + 1);
            write_string(out, it.key(), ascii);
            out += key_sep;
            write(out, it.value(), style, indent, level + 1);
        }
        if (indent >= 0)
            newline(level);
        out += '}';
        return;
    }
    case Json::value_t::array: {
        if (v.empty()) {
            out += "[]";
            return;
        }
        out += '[';
        bool first = true;
        for (const auto& e : v) {
            if (!first)
                out += indent >= 0 ? "," : item_sep;
            first = false;
            if (indent >= 0)
                newline(level + 1);
            write(out, e, style, indent, level + 1);
        }
        if (indent >= 0)
            newline(level);
        out += ']';
        return;
    }
    case Json::value_t::string:
        write_string(out, v.get_ref<const std::string&>(), ascii);
        return;
    default:
        out += v.dump();
        return;
    }
}

}  // namespace

std::string dumps(const Json& value, JsonStyle style)
{
    std::string out;
    write(out, value, style, -1, 0);
    return out;
}

std::string dumps_indented(const Json& value, int indent, bool ensure_ascii)
{
    std::string out;
    write(out, value, ensure_ascii ? JsonStyle::Ascii : JsonStyle::Compact, indent, 0);
    return out;
}

QString dumps_q(const Json& value, JsonStyle style) { return QString::fromStdString(dumps(value, style)); }

Json parse(const std::string& text) { return Json::parse(text); }
Json parse(const QByteArray& text) { return Json::parse(text.begin(), text.end()); }
Json parse(const QString& text) { return Json::parse(text.toStdString()); }

QString get_string(const Json& obj, const char* key, const QString& fallback)
{
    if (!obj.is_object())
        return fallback;
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_string())
        return fallback;
    return QString::fromStdString(it->get<std::string>());
}

}  // namespace verdolina::util
