#pragma once
// Server-sent events of the service's streamed replies. SSEParser turns the
// lines of a stream into StreamEvent records; it knows no event names and no
// meaning of the data. EventStream adds the line splitting of a response
// body that arrives in arbitrary chunks.
//
// Data lines are joined with "\n" and parsed as JSON: an object is the data,
// any other JSON value becomes {"value": v}, text that is not JSON becomes
// {"raw": text}, and empty data becomes {}. Malformed input never raises.
#include "util/json.h"

#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace verdolina::api {

struct StreamEvent {
    std::string event;
    util::Json data; // always an object

    bool operator==(const StreamEvent&) const = default;
};

class SSEParser {
public:
    // One line, with or without its terminator; an event when the line
    // completes one.
    std::optional<StreamEvent> feed_line(std::string_view line);
    // The pending event at the end of the stream, if it has data.
    std::optional<StreamEvent> flush();

    // Bytes held for the event being built.
    std::size_t pending_bytes() const noexcept;

private:
    StreamEvent dispatch();

    std::string event_ = "message";
    std::vector<std::string> data_;
    std::size_t data_bytes_ = 0; // of data_, a line feed counted for each line
};

// Every event of a sequence of lines, the last one flushed at the end.
std::vector<StreamEvent> parse_lines(const std::vector<std::string>& lines);

using EventSink = std::function<void(const StreamEvent&)>;

// A response body fed chunk by chunk: lines end at LF, CRLF or a lone CR, and
// each event goes to the sink as soon as its blank line has arrived.
//
// `max_pending` caps the bytes held for the line and the event being built:
// a line that never ends, or an event of endless data lines, raises ApiError
// bad_response before the cap is passed. 0 means no cap.
class EventStream {
public:
    explicit EventStream(std::size_t max_pending = 0)
        : max_pending_(max_pending)
    {
    }
    void feed(std::string_view chunk, const EventSink& sink);
    // End of the body: the unterminated last line and the pending event.
    void finish(const EventSink& sink);

    std::size_t pending_bytes() const noexcept { return line_.size() + parser_.pending_bytes(); }

private:
    void line_done(const EventSink& sink);
    // Throws when `more` bytes would pass the cap.
    void check_room(std::size_t more) const;

    std::size_t max_pending_;
    SSEParser parser_;
    std::string line_;
    bool after_cr_ = false;
};

} // namespace verdolina::api
