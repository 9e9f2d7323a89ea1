/*
 * Turns JSON text into value trees and trees back into text. Reading runs the library's event
 * parser through DepthLimitedSax, which counts open containers and hands the events on to the
 * library's tree builder; run drives it, and read_json and parse differ only in how they report
 * failure. Writing is one recursive walk that appends to a single string and lays out brackets,
 * separators and line breaks itself, leaving scalars and string escaping to the library's dump.
 */
#include "util/json.h"

#include <exception>
#include <type_traits>
#include <nlohmann/detail/input/json_sax.hpp>

namespace verdolina::util {

namespace {

// Wrapping the text in a Json value lets dump add the quotes and escapes. Both branches throw the
// library's type_error when `s` is not valid UTF-8, since dump's default handler is strict too.
void write_string(std::string& out, const std::string& s, bool ensure_ascii)
{
    if (!ensure_ascii) {
        out += Json(s).dump();
        return;
    }
    out += Json(s).dump(-1, ' ', true, nlohmann::json::error_handler_t::strict);
}

// A negative `indent` means one line. `level` is the depth of the line holding v's opening
// bracket: with indent 2, [[1]] from level 0 puts the inner bracket after 2 spaces, the 1 after 4,
// and the closing brackets after 2 and 0.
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
        // Returning early keeps an empty container as {} when indenting; the code below would
        // break the line between the brackets.
        if (v.empty()) {
            out += "{}";
            return;
        }
        out += '{';
        bool first = true;
        for (auto it = v.begin(); it != v.end(); ++it) {
            // When indenting, a line break follows the comma, so item_sep's space would be left
            // trailing.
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
    // Null, booleans and numbers, which no style alters; dump writes a NaN or infinite real as
    // null.
    default:
        out += v.dump();
        return;
    }
}

// The library's own tree builder with a limit on nesting: the value that
// would go one level too deep ends the read before it is built.
class DepthLimitedSax {
public:
    // dom_ builds straight into `root` by reference, so root must outlive this object and may hold
    // a partial tree after a failed read.
    DepthLimitedSax(Json& root, int max_depth)
        : dom_(root, false)
        , max_depth_(max_depth)
    {
    }

    bool null() { return dom_.null(); }
    bool boolean(bool v) { return dom_.boolean(v); }
    bool number_integer(Json::number_integer_t v) { return dom_.number_integer(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return dom_.number_unsigned(v); }
    bool number_float(Json::number_float_t v, const std::string& s) { return dom_.number_float(v, s); }
    bool string(std::string& v) { return dom_.string(v); }
    bool binary(Json::binary_t& v) { return dom_.binary(v); }
    bool key(std::string& v) { return dom_.key(v); }
    // enter must come first: its false skips the builder and makes the parser stop.
    bool start_object(std::size_t n) { return enter() && dom_.start_object(n); }
    bool end_object()
    {
        // Leaving a container gives its level back, so siblings do not add up: [[],[]] reaches
        // depth 2, not 3.
        --depth_;
        return dom_.end_object();
    }
    bool start_array(std::size_t n) { return enter() && dom_.start_array(n); }
    bool end_array()
    {
        --depth_;
        return dom_.end_array();
    }
    // `e` is only borrowed for the call, so a copy is kept for parse to rethrow later.
    template<class Exception> bool parse_error(std::size_t position, const std::string&, const Exception& e)
    {
        result_ = JsonRead::Invalid;
        // A number too large for a double comes as out_of_range; bad text is
        // always a parse error here.
        if constexpr (std::is_same_v<Exception, nlohmann::json::parse_error>)
            error_ = std::make_exception_ptr(e);
        else
            error_ = std::make_exception_ptr(nlohmann::json::parse_error::create(101, position, e.what(), nullptr));
        return false;
    }
    JsonRead result() const { return result_; }
    // The library's error for invalid text, which names the place of the fault.
    std::exception_ptr error() const { return error_; }

private:
    // The limit is inclusive and counts containers only: with max_depth_ 2, [[1]] passes and the
    // third bracket of [[[1]]] is refused. With 0 only a bare scalar passes.
    bool enter()
    {
        if (++depth_ <= max_depth_)
            return true;
        result_ = JsonRead::TooDeep;
        return false;
    }

    nlohmann::detail::json_sax_dom_parser<Json> dom_;
    int max_depth_;
    int depth_ = 0;
    JsonRead result_ = JsonRead::Ok;
    std::exception_ptr error_;
};

// Reads `text` with `sax`; false when it holds no complete value.
bool run(std::string_view text, DepthLimitedSax& sax)
{
    // The final true demands the end of input after the value, so "1 2" fails.
    const bool ok = Json::sax_parse(text.begin(), text.end(), &sax, nlohmann::json::input_format_t::json, true);
    return ok && sax.result() == JsonRead::Ok;
}

}  // namespace

JsonRead read_json(std::string_view text, Json& out, int max_depth)
{
    // Built aside and moved on success, so a failed read leaves the caller's `out` as it was.
    Json root;
    DepthLimitedSax sax(root, max_depth);
    if (!run(text, sax))
        return sax.result() == JsonRead::Ok ? JsonRead::Invalid : sax.result();
    out = std::move(root);
    return JsonRead::Ok;
}

Json parse(std::string_view text, int max_depth)
{
    Json root;
    DepthLimitedSax sax(root, max_depth);
    if (run(text, sax))
        return root;
    // Tested by itself because enter records no exception; the 0 stands in for a position, which
    // is not tracked.
    if (sax.result() == JsonRead::TooDeep)
        throw nlohmann::json::parse_error::create(
            101, 0, "nesting deeper than " + std::to_string(max_depth) + " levels", nullptr);
    if (sax.error())
        std::rethrow_exception(sax.error());
    throw nlohmann::json::parse_error::create(101, 0, "incomplete JSON text", nullptr);
}

std::optional<Json> parse_or_none(std::string_view text, int max_depth)
{
    Json value;
    if (read_json(text, value, max_depth) != JsonRead::Ok)
        return std::nullopt;
    return value;
}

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

// The explicit string_view selects the depth-limited overload; passing `text` itself would call
// this same function again.
Json parse(const std::string& text) { return parse(std::string_view(text)); }
// Reads up to the first NUL, so `text` must be non-null and terminated.
Json parse(const char* text) { return parse(std::string_view(text)); }
Json parse(const QByteArray& text) { return parse(std::string_view(text.constData(), static_cast<size_t>(text.size()))); }
Json parse(const QString& text) { return parse(text.toStdString()); }

QString get_string(const Json& obj, const char* key, const QString& fallback)
{
    if (!obj.is_object())
        return fallback;
    auto it = obj.find(key);
    // A member that is null or a number also gives the fallback, while an empty string is returned
    // as it is.
    if (it == obj.end() || !it->is_string())
        return fallback;
    return QString::fromStdString(it->get<std::string>());
}

}  // namespace verdolina::util
