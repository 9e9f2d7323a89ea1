/*
 * Checks how server-sent event text becomes StreamEvent values, first line by line through
 * parse_lines and SSEParser, then as raw bytes through EventStream. The line tests pin the field
 * rules and the shape of the data: a JSON object stays as it is, another JSON value goes under
 * "value", text that is not JSON under "raw". The stream tests call feed for each piece, and
 * finish where the end of the body matters. They show that line ends and piece boundaries do not
 * change the result, that an event leaves at its blank line, and that pending bytes have a limit.
 */
#include "api/errors.h"
#include "api/sse.h"

#include <gtest/gtest.h>

using namespace verdolina::api;
using verdolina::util::Json;

namespace {

// `piece` counts bytes and must be above zero, or the loop would not advance. Cuts ignore
// character and line boundaries, so a letter or a CRLF may be split between two feeds; the last
// piece may be shorter.
std::vector<StreamEvent> chunked(const std::string& body, std::size_t piece)
{
    EventStream stream;
    std::vector<StreamEvent> out;
    auto sink = [&](const StreamEvent& e) { out.push_back(e); };
    for (std::size_t i = 0; i < body.size(); i += piece)
        stream.feed(std::string_view(body).substr(i, piece), sink);
    // An event still waiting for its blank line comes out here; without this call a body that ends
    // in "data: {}" would lose its last event.
    stream.finish(sink);
    return out;
}

} // namespace

TEST(SseParser, Lines)
{
    // An empty string in `lines` is the blank line that ends an event. `events` is the whole
    // expected output, so an empty list means that nothing may be dispatched.
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        std::vector<StreamEvent> events;
    } cases[] = {
        { "named event", { "event: delta", "data: {\"text\": \"A\"}", "" }, { { "delta", { { "text", "A" } } } } },
        { "space after colon is optional", { "data:{\"a\":1}", "", "data: {\"a\":1}", "", "data:  \"x\"", "" },
            { { "message", { { "a", 1 } } }, { "message", { { "a", 1 } } }, { "message", { { "value", "x" } } } } },
        { "two spaces keep one", { "data:  word", "" }, { { "message", { { "raw", " word" } } } } },
        { "data lines joined with LF", { "data: {\"a\":", "data: 1}", "" }, { { "message", { { "a", 1 } } } } },
        { "not JSON", { "data: hello", "" }, { { "message", { { "raw", "hello" } } } } },
        { "array and null", { "data: [1,2]", "", "data: null", "" },
            { { "message", { { "value", Json::array({ 1, 2 }) } } }, { "message", { { "value", nullptr } } } } },
        { "empty data", { "data:", "" }, { { "message", Json::object() } } },
        { "blank data", { "data:   ", "data:", "" }, { { "message", Json::object() } } },
        { "event without data", { "event: ping", "" }, { { "ping", Json::object() } } },
        { "event without data at the end", { "event: ping" }, {} },
        { "empty name", { "event: delta", "event:   ", "data: {}", "" }, { { "message", Json::object() } } },
        { "name is stripped", { "event:  start \t", "data: {}", "" }, { { "start", Json::object() } } },
        { "runs of blank lines", { "", "", "data: 1", "", "", "" }, { { "message", { { "value", 1 } } } } },
        { "comments", { ": keep-alive", "data: 1", ":x", "" }, { { "message", { { "value", 1 } } } } },
        { "id and retry", { "id: 7", "retry: 100", "data: 2", "", "id: 8", "" },
            { { "message", { { "value", 2 } } } } },
        { "terminators stripped", { "event: delta\r\n", "data: 3\r\r\n\n", "\r\n" },
            { { "delta", { { "value", 3 } } } } },
        { "carriage return inside stays", { "data: a\rb", "" }, { { "message", { { "raw", "a\rb" } } } } },
        { "final event without blank line", { "data: 1", "", "event: done", "data: {\"x\":2}" },
            { { "message", { { "value", 1 } } }, { "done", { { "x", 2 } } } } },
        { "names compare exactly", { "Data: 1", "data : 2", "DATA: 3", "" }, {} },
        { "byte-order mark before a field",
            { "\xEF\xBB\xBF"
              "data: 1",
                "" },
            {} },
        { "byte-order mark before the data", { "data: \xEF\xBB\xBF{}", "" },
            { { "message", { { "raw", "\xEF\xBB\xBF{}" } } } } },
        { "field without colon", { "data", "" }, { { "message", Json::object() } } },
        { "invalid UTF-8 becomes U+FFFD", { "data: a\xFF", "" }, { { "message", { { "raw", "a\xEF\xBF\xBD" } } } } },
    };
    for (const auto& c : cases) {
        // The end of the list also closes an event that has data: "event: done" with {"x":2} comes
        // out without a blank line, while a lone "event: ping" at the end gives nothing.
        const auto got = parse_lines(c.lines);
        // Stops the test before the loop below could index past the end of the shorter list.
        ASSERT_EQ(got.size(), c.events.size()) << c.name;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].event, c.events[i].event) << c.name;
            EXPECT_EQ(got[i].data, c.events[i].data) << c.name << ": " << got[i].data.dump();
        }
    }
}

TEST(SseParser, StateAfterDispatch)
{
    SSEParser p;
    EXPECT_FALSE(p.feed_line("event: delta"));
    EXPECT_FALSE(p.feed_line("data: {}"));
    auto first = p.feed_line("");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->event, "delta");
    // The name does not carry over to the next event.
    EXPECT_FALSE(p.feed_line("data: {}"));
    // A line holding just its terminator counts as blank and dispatches, like the empty string
    // above.
    EXPECT_EQ(p.feed_line("\n")->event, "message");
    // The dispatch left nothing pending, so there is no event to flush.
    EXPECT_FALSE(p.flush());
}

TEST(SseStream, LineEndsAndChunkBoundaries)
{
    const std::vector<StreamEvent> want
        = { { "start", { { "engine", "e" } } }, { "delta", { { "text", "Привет" } } }, { "done", Json::object() } };
    // The comment line ": c" must yield no event, and "done" has no blank line after it, so it
    // depends on finish.
    const std::string lf
        = "event: start\ndata: {\"engine\":\"e\"}\n\n: c\nevent: delta\ndata: {\"text\":\"Привет\"}\n\n"
          "event: done\ndata: {}";
    std::string crlf, cr;
    for (char ch : lf) {
        // Each LF in the text is a line end, since the JSON holds none, so both variants carry the
        // same lines as `lf`.
        crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
        cr += ch == '\n' ? '\r' : ch;
    }
    // Pieces of one byte split each CRLF and each two-byte letter of "Привет"; 4096 is longer than
    // the body, which then arrives in one feed.
    for (const std::string* body : std::vector<const std::string*> { &lf, &crlf, &cr })
        for (std::size_t piece : { 1u, 2u, 3u, 7u, 4096u }) {
            const auto got = chunked(*body, piece);
            ASSERT_EQ(got.size(), want.size()) << piece;
            for (std::size_t i = 0; i < got.size(); ++i)
                EXPECT_EQ(got[i], want[i]) << piece;
        }
}

TEST(SseStream, EventReachesTheSinkAsSoonAsItsBlankLineArrives)
{
    EventStream stream;
    int seen = 0;
    auto sink = [&](const StreamEvent&) { ++seen; };
    stream.feed("data: 1\n", sink);
    EXPECT_EQ(seen, 0);
    // A CR ends the line at once, without waiting to see whether an LF follows. Waiting would hold
    // the event back until the next bytes arrive.
    stream.feed("\r", sink);
    EXPECT_EQ(seen, 1);
    // The LF of that CRLF must not end another (empty) line.
    stream.feed("\ndata: 2\r", sink);
    EXPECT_EQ(seen, 1);
    // The first LF completes the CR after "data: 2"; the CRLF behind it is the blank line that
    // lets the second event go.
    stream.feed("\n\r\n", sink);
    EXPECT_EQ(seen, 2);
    stream.finish(sink);
    EXPECT_EQ(seen, 2);
}

TEST(SseStream, PendingBytesAreCapped)
{
    const auto feed_all = [](const std::string& body, std::size_t piece) {
        // A cap of 256 bytes. Without a call to finish, the count covers just the events that feed
        // itself delivers, and an error must come from feed too.
        EventStream stream(256);
        std::size_t events = 0;
        for (std::size_t i = 0; i < body.size(); i += piece)
            stream.feed(std::string_view(body).substr(i, piece), [&](const StreamEvent&) { ++events; });
        return events;
    };
    // Many small events: each is let go at its blank line.
    std::string small;
    // One event takes 133 bytes, under the cap, but all hundred take 13,300. With pieces of 4096
    // bytes a single feed holds about thirty events, so the cap must apply to what is pending and
    // not to the size of a feed.
    for (int i = 0; i < 100; ++i)
        small += "event: delta\ndata: {\"text\": \"" + std::string(100, 'x') + "\"}\n\n";
    for (std::size_t piece : { std::size_t(7), std::size_t(4096) })
        EXPECT_EQ(feed_all(small, piece), 100u) << piece;
    // One line, or one event's lines together, past the cap.
    const std::string long_line = "data: " + std::string(300, 'x');
    // Each line is 106 bytes and fits by itself; the three together pass 256. The closing blank
    // line is there, so in one piece of 4096 the event is complete and must still be refused.
    const std::string many_lines = "data: " + std::string(100, 'x') + "\ndata: " + std::string(100, 'x')
        + "\ndata: " + std::string(100, 'x') + "\n\n";
    for (const std::string& body : { long_line, many_lines })
        for (std::size_t piece : { std::size_t(1), std::size_t(7), std::size_t(4096) })
            try {
                feed_all(body, piece);
                // Reached when no error was thrown; it records the failure and lets the remaining
                // piece sizes run.
                ADD_FAILURE() << piece;
            } catch (const ApiError& e) {
                EXPECT_EQ(e.code(), kBadResponseCode);
                EXPECT_EQ(e.message(), QString::fromUtf8(kTooLargeMessage));
            }
}
