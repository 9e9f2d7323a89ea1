#include "api/sse.h"

#include "api/errors.h"
#include "util/text.h"

namespace verdolina::api {

namespace {

bool ascii_space(unsigned char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r') || (c >= 0x1c && c <= 0x1f);
}

// White space at both ends removed by the shared Unicode rule; the common
// all-ASCII case needs no conversion.
std::string strip_text(std::string_view s)
{
    const auto b = static_cast<unsigned char>(s.empty() ? 0 : s.front());
    const auto e = static_cast<unsigned char>(s.empty() ? 0 : s.back());
    if (!s.empty() && b < 0x80 && e < 0x80 && !ascii_space(b) && !ascii_space(e))
        return std::string(s);
    return util::strip(QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()))).toStdString();
}

bool blank(std::string_view s)
{
    bool wide = false;
    for (unsigned char c : s) {
        if (c >= 0x80)
            wide = true;
        else if (!ascii_space(c))
            return false;
    }
    return !wide || strip_text(s).empty();
}

// Length of the valid UTF-8 sequence at s[i], or 0 when it is not one.
std::size_t utf8_sequence(std::string_view s, std::size_t i)
{
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t n;
    unsigned lo = 0x80, hi = 0xbf;
    if (c < 0x80)
        return 1;
    if (c >= 0xc2 && c <= 0xdf)
        n = 2;
    else if (c >= 0xe0 && c <= 0xef) {
        n = 3;
        if (c == 0xe0)
            lo = 0xa0; // overlong
        if (c == 0xed)
            hi = 0x9f; // surrogates
    } else if (c >= 0xf0 && c <= 0xf4) {
        n = 4;
        if (c == 0xf0)
            lo = 0x90;
        if (c == 0xf4)
            hi = 0x8f;
    } else
        return 0;
    if (i + n > s.size())
        return 0;
    for (std::size_t k = 1; k < n; ++k) {
        const auto t = static_cast<unsigned char>(s[i + k]);
        if (t < (k == 1 ? lo : 0x80) || t > (k == 1 ? hi : 0xbf))
            return 0;
    }
    return n;
}

// The body is text: bytes that are not UTF-8 become U+FFFD, as a text
// decoder with replacement gives them, so no JSON string ever holds them.
bool valid_utf8(std::string_view s)
{
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = utf8_sequence(s, i);
        if (!n)
            return false;
        i += n;
    }
    return true;
}

} // namespace

std::optional<StreamEvent> SSEParser::feed_line(std::string_view line)
{
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.remove_suffix(1);
    std::string fixed;
    if (!valid_utf8(line)) {
        fixed = QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())).toStdString();
        line = fixed;
    }
    if (line.empty()) {
        if (data_.empty() && event_ == "message")
            return std::nullopt;
        return dispatch();
    }
    if (line.front() == ':')
        return std::nullopt;
    std::string_view field = line, value;
    if (auto colon = line.find(':'); colon != std::string_view::npos) {
        field = line.substr(0, colon);
        value = line.substr(colon + 1);
        if (!value.empty() && value.front() == ' ')
            value.remove_prefix(1);
    }
    if (field == "event") {
        event_ = strip_text(value);
        if (event_.empty())
            event_ = "message";
    } else if (field == "data") {
        data_.emplace_back(value);
        data_bytes_ += value.size() + 1;
    }
    return std::nullopt;
}

std::optional<StreamEvent> SSEParser::flush()
{
    if (data_.empty())
        return std::nullopt;
    return dispatch();
}

std::size_t SSEParser::pending_bytes() const noexcept
{
    return event_.size() + data_bytes_;
}

StreamEvent SSEParser::dispatch()
{
    std::string text = data_.empty() ? std::string() : std::move(data_.front());
    for (std::size_t i = 1; i < data_.size(); ++i) {
        text += '\n';
        text += data_[i];
    }
    StreamEvent ev { std::move(event_), util::Json::object() };
    event_ = "message";
    data_.clear();
    data_bytes_ = 0;
    if (blank(text))
        return ev;
    // A byte-order mark is not JSON text, though the JSON reader skips one.
    // Data nested too deeply is not taken as JSON either.
    std::optional<util::Json> parsed = text.rfind("\xEF\xBB\xBF", 0) == 0 ? std::nullopt : util::parse_or_none(text);
    if (!parsed)
        ev.data = util::Json { { "raw", util::Json(text) } };
    else if (parsed->is_object())
        ev.data = std::move(*parsed);
    else
        ev.data = util::Json { { "value", std::move(*parsed) } };
    return ev;
}

std::vector<StreamEvent> parse_lines(const std::vector<std::string>& lines)
{
    SSEParser parser;
    std::vector<StreamEvent> out;
    for (const auto& line : lines)
        if (auto ev = parser.feed_line(line))
            out.push_back(std::move(*ev));
    if (auto ev = parser.flush())
        out.push_back(std::move(*ev));
    return out;
}

void EventStream::feed(std::string_view chunk, const EventSink& sink)
{
    std::size_t i = 0;
    if (after_cr_ && !chunk.empty()) {
        after_cr_ = false;
        if (chunk.front() == '\n')
            i = 1; // the LF of a CRLF pair
    }
    while (i < chunk.size()) {
        std::size_t end = i;
        while (end < chunk.size() && chunk[end] != '\n' && chunk[end] != '\r')
            ++end;
        check_room(end - i);
        if (end == chunk.size()) {
            line_.append(chunk.substr(i));
            return;
        }
        // A line wholly inside this chunk goes to the parser without a copy.
        if (line_.empty()) {
            if (auto ev = parser_.feed_line(chunk.substr(i, end - i)))
                sink(*ev);
        } else {
            line_.append(chunk.substr(i, end - i));
            line_done(sink);
        }
        i = end + 1;
        if (chunk[end] == '\r') {
            if (i == chunk.size())
                after_cr_ = true;
            else if (chunk[i] == '\n')
                ++i;
        }
    }
}

void EventStream::finish(const EventSink& sink)
{
    if (!line_.empty())
        line_done(sink);
    if (auto ev = parser_.flush())
        sink(*ev);
}

void EventStream::check_room(std::size_t more) const
{
    // The line joins the event's data once it ends, so both count.
    if (max_pending_ && pending_bytes() + more > max_pending_)
        throw ApiError::too_large(200);
}

void EventStream::line_done(const EventSink& sink)
{
    auto ev = parser_.feed_line(line_);
    line_.clear();
    if (ev)
        sink(*ev);
}

} // namespace verdolina::api
