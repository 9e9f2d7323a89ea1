// The client against hostile and broken answers of a real HTTPS server:
// nesting past the reader's limit, oversized and inflating bodies, streams
// and lines that never end, pings only and slow drips, rate limits without
// an error body, and certificates that fail verification. Each ends quickly
// with its own error, holding no more than its cap.
#include "api/curl_setup.h"
#include "client_fixture.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using namespace verdolina;
using namespace verdolina::testing;
using api::ApiError;
using api::CertificateRejected;
using util::Json;

namespace {

using Clock = std::chrono::steady_clock;

const Json kMessages = Json::array({ { { "role", "user" }, { "content", "Вопрос" } } });

// Builds one complete delta event with n bytes of text. The blank line at the end closes the
// event; without it the reader would go on collecting lines for the same event.
std::string delta_text(std::size_t n)
{
    return "event: delta\ndata: {\"text\":\"" + std::string(n, 'x') + "\"}\n\n";
}

// The shared verdict for answers cut off by a cap or a deadline. The message tells the two apart,
// and the error must not be retryable, or the client would fetch the same endless answer again.
void expect_bad_response(const ApiError& e, const char* message)
{
    EXPECT_EQ(e.code(), api::kBadResponseCode);
    EXPECT_EQ(e.message(), QString::fromUtf8(message));
    EXPECT_FALSE(e.retryable());
}

} // namespace

TEST_F(ClientTest, NestingIsReadUpToTheLimitOnly)
{
    // upstream_error is retryable, so with repeats allowed the client would ask again after the
    // scripted answer is used up and the expected error would not surface.
    auto once = make_client({ .max_retries = 0 });
    // At the limit the answer is taken whole, usage included.
    svc.script("/llm/messages", { Reply::text(200, deep_json(util::kMaxJsonDepth), "application/json") });
    const auto ok = once->messages("chat", kMessages);
    EXPECT_EQ(ok.text, "x");
    EXPECT_TRUE(ok.usage.contains("a"));
    // One level more, or 100 000 levels (once a stack overflow in the copy of
    // usage), is not JSON: a malformed answer.
    for (int depth : { util::kMaxJsonDepth + 1, 100000 }) {
        svc.script("/llm/messages", { Reply::text(200, deep_json(depth), "application/json") });
        const ApiError e = api_error_of([&] { once->messages("chat", kMessages); });
        EXPECT_EQ(e.code(), "upstream_error") << depth;
        EXPECT_EQ(e.message(), api::kBadResponseMessage) << depth;
    }
    // The final event of a stream goes through the same reader: too deep data
    // is kept as its raw text, so the usage stays empty.
    for (int depth : { util::kMaxJsonDepth, 100000 }) {
        const std::string data = deep_json(depth);
        // The done event is written raw, so its data reaches the client exactly as deep_json made
        // it.
        svc.script("/llm/messages",
            { Reply::events(
                { Chunk::event("delta", { { "text", "A" } }), Chunk::raw("event: done\ndata: " + data + "\n\n") }) });
        const auto r = once->messages_stream("chat", kMessages);
        EXPECT_EQ(r.text, "A");
        // The call succeeds at both depths with the text "A"; only the usage differs. At 100000
        // levels the data is not parsed, so the key "a" is absent.
        EXPECT_EQ(r.usage.contains("a"), depth == util::kMaxJsonDepth) << depth;
    }
}

TEST_F(ClientTest, OversizedAnswersAreCutOffAtTheCap)
{
    // 1 MiB, that is 1048576 bytes, against bodies announced as 1 GiB. The cap is passed as
    // max_json_bytes and also bounds the peak measured below.
    constexpr std::size_t kCap = 1 << 20;
    const std::size_t GiB = std::size_t(1) << 30;
    struct Case {
        const char* name;
        Reply reply;
    } cases[] = {
        { "1 GiB body", Reply::sized(200, "application/json", GiB, std::string(1 << 16, ' ')) },
        { "1 GiB error body", Reply::sized(503, "text/html", GiB, std::string(1 << 16, '<')) },
        { "gzip bomb", Reply::gzip_bomb(64 << 20) },
    };
    for (auto& c : cases) {
        svc.clear_requests();
        auto cl = make_client({ .max_json_bytes = kCap });
        svc.script("/ocr/page", { c.reply });
        const auto start = Clock::now();
        expect_bad_response(
            api_error_of([&] { cl->request("POST", "/ocr/page", Json::object()); }), api::kTooLargeMessage);
        // A generous limit for a slow machine, yet one that reading a whole gigabyte through TLS
        // would be likely to miss.
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(5)) << c.name;
        EXPECT_LE(cl->peak_held_bytes(), kCap) << c.name;
        // The lower bound, 524288 bytes, shows that the body was really being read when the cap
        // struck. Without it a client that refused the answer up front, or did not count what it
        // holds, would pass as well.
        EXPECT_GT(cl->peak_held_bytes(), kCap / 2) << c.name;
        // This matters most for the 503 row: a 503 without a usable body would normally become
        // internal and be repeated, but the exceeded cap takes precedence over the status.
        EXPECT_EQ(svc.count("/ocr/page"), 1u) << c.name << ": never repeated";
        EXPECT_TRUE(waits().empty()) << c.name;
    }
    // Headers count as well: many, or one longer than libcurl takes.
    Reply many_headers = Reply::json({ { "ok", 1 } });
    // Eight headers of 50000 bytes make 400000 in all, while each line stays far shorter than the
    // single 150000-byte header tried next. The two replies thus strain the sum and the line
    // length separately.
    for (int i = 0; i < 8; ++i)
        many_headers.with_header("X-Pad-" + std::to_string(i), std::string(50000, 'a'));
    for (const Reply& r : { many_headers, Reply::json({ { "ok", 1 } }).with_header("X-Pad", std::string(150000, 'a')) }) {
        svc.script("/app/version", { r });
        const ApiError e = api_error_of([&] { client->app_version(); });
        EXPECT_EQ(e.code(), api::kBadResponseCode);
    }
    // The next call on the same client is served normally.
    auto cl = make_client({ .max_json_bytes = kCap });
    EXPECT_EQ(cl->app_version()["version"], "0.6.1");
}

TEST_F(ClientTest, EndlessStreamsAreCutOffAtTheirCaps)
{
    // The answer's text may grow to 1048576 bytes and a single event to 65536. The caps differ so
    // that the peak shows which of them stopped a stream.
    constexpr std::size_t kText = 1 << 20, kEvent = 64 << 10;
    const std::string line_start = "event: delta\ndata: {\"text\":\"";
    std::string lines;
    // 400 lines of 9 bytes make a block of 3600. Every line is short and complete, so only the
    // total of one unfinished event can reach the event cap.
    for (int i = 0; i < 400; ++i)
        lines += "data: xx\n";
    struct Case {
        const char* name;
        Reply reply;
        // The most the client may hold. Endless deltas can fill the text while one more event is
        // being collected, hence 1048576 + 65536 = 1114112. A line or an event that does not end
        // stays within the event cap, and the error body is read like an ordinary body under
        // max_json_bytes.
        std::size_t bound;
    } cases[] = {
        { "endless deltas", Reply::endless(200, "text/event-stream", {}, delta_text(4000)), kText + kEvent },
        { "a line that never ends", Reply::endless(200, "text/event-stream", line_start, std::string(4096, 'x')),
            kEvent },
        { "an event of endless data lines", Reply::endless(200, "text/event-stream", "event: delta\n", lines), kEvent },
        { "an endless error body", Reply::endless(502, "text/html", {}, std::string(4096, '<')), kText },
    };
    for (auto& c : cases) {
        auto cl = make_client({ .max_json_bytes = kText, .max_stream_text_bytes = kText, .max_event_bytes = kEvent });
        svc.script("/llm/messages", { c.reply });
        std::size_t deltas = 0;
        const auto start = Clock::now();
        // The first row has already passed deltas on before the cap is hit, and the call still
        // ends with the error instead of a shortened answer.
        expect_bad_response(
            api_error_of([&] { cl->messages_stream("chat", kMessages, [&](const api::StreamEvent&) { ++deltas; }); }),
            api::kTooLargeMessage);
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(5)) << c.name;
        EXPECT_LE(cl->peak_held_bytes(), c.bound) << c.name;
        EXPECT_TRUE(waits().empty()) << c.name;
    }
}

TEST_F(ClientTest, PingsAndDripsEndAtTheDeadline)
{
    // Every piece arrives well within the silence time-out, so only the
    // deadline can end these.
    struct Case {
        const char* name;
        Reply reply;
        bool stream;
    } cases[] = {
        { "pings only", Reply::endless(200, "text/event-stream", {}, "event: ping\ndata: {}\n\n", 20), true },
        { "a delta, then pings",
            Reply::endless(200, "text/event-stream", delta_text(1), "event: ping\ndata: {}\n\n", 20), true },
        // A type the test server does not compress, which would hold the drip back.
        { "a slow drip", Reply::endless(200, "application/octet-stream", "{", " ", 40), false },
    };
    for (auto& c : cases) {
        svc.clear_requests();
        // The silence time-out of 0.3 s is shorter than both deadlines. If the server went quiet,
        // the call would end earlier as a network failure and not with kTooSlowMessage. Equal
        // deadlines let the streamed and the plain rows share one set of time bounds.
        auto cl = make_client({ .timeout = 0.3, .stream_deadline = 0.5, .request_deadline = 0.5 });
        svc.script("/llm/messages", { c.reply });
        const auto start = Clock::now();
        const ApiError e = api_error_of([&] {
            if (c.stream)
                cl->messages_stream("chat", kMessages);
            else
                cl->messages("chat", kMessages);
        });
        expect_bad_response(e, api::kTooSlowMessage);
        // The headers had arrived before the deadline, so the error keeps the status of the answer
        // it interrupted.
        EXPECT_EQ(e.status(), 200) << c.name;
        const auto took = Clock::now() - start;
        // 50 ms of slack below the 0.5 s deadline. An earlier end would mean that something other
        // than the deadline stopped the call.
        EXPECT_GE(took, std::chrono::milliseconds(450)) << c.name;
        EXPECT_LT(took, std::chrono::seconds(3)) << c.name;
        EXPECT_EQ(svc.count("/llm/messages"), 1u) << c.name;
    }
}

TEST_F(ClientTest, RateLimitsWithoutAnErrorBody)
{
    // A proxy's 429 with only Retry-After: a rate limit, repeated after the
    // header's wait; never "bad request".
    svc.script("/ocr/page",
        { Reply::empty(429).with_header("Retry-After", "7"),
            Reply::text(503, "<html>busy</html>", "text/html").with_header("Retry-After", "12"),
            Reply::text(429, "Too Many Requests").with_header("Retry-After", "soon"), Reply::json({ { "ok", 1 } }) });
    EXPECT_EQ(client->request("POST", "/ocr/page", Json::object())["ok"], 1);
    // The first two waits come from the headers, unchanged. "soon" cannot be read, so the third
    // repeat falls back to the client's own doubling delay, 1.05, 2.05, 4.05, and takes the third
    // value because the earlier repeats count too.
    EXPECT_EQ(waits(), std::vector<double>({ 7.0, 12.0, 4.05 }));

    const ApiError limited = api::ApiError::from_body(429, std::nullopt, api::parse_retry_after("7"));
    EXPECT_EQ(limited.code(), "rate_limited");
    EXPECT_TRUE(limited.retryable());
    EXPECT_EQ(limited.message(), api::kDefaultUserMessage);
    // The body's own wait wins over the header's.
    EXPECT_EQ(
        api::ApiError::from_body(429, Json { { "code", "quota_exceeded" }, { "retry_after", 60 } }, 7.0).retry_after(),
        60.0);

    // Retry-After as an HTTP date, and forms that are no wait at all.
    const auto now = std::chrono::system_clock::from_time_t(784111777); // Sun, 06 Nov 1994 08:49:37 GMT
    // With the clock fixed at 08:49:37, the date 08:51:37 is 120 s ahead. The next line gives the
    // older dashed form with a two-digit year, 10 s ahead.
    EXPECT_EQ(api::parse_retry_after("Sun, 06 Nov 1994 08:51:37 GMT", now), 120.0);
    EXPECT_EQ(api::parse_retry_after("Sunday, 06-Nov-94 08:49:47 GMT", now), 10.0);
    // A date already past means repeat at once, so the result is 0.0 and not an empty value.
    EXPECT_EQ(api::parse_retry_after("Sun, 06 Nov 1994 08:00:00 GMT", now), 0.0);
    EXPECT_EQ(api::parse_retry_after(" 30 ", now), 30.0);
    // Twenty digits overflow a 64-bit integer; the value must end at the cap and neither wrap
    // round nor be rejected.
    EXPECT_EQ(api::parse_retry_after("99999999999999999999", now), api::kMaxRetryAfter);
    // The header takes whole seconds only. "-5" is no wait here, although the number -5 in a body
    // is read as zero.
    for (const char* bad : { "", "-5", "1.5", "soon", "30 s" })
        EXPECT_FALSE(api::parse_retry_after(bad, now)) << bad;
}

TEST_F(ClientTest, LongServiceWaitsGoToTheCaller)
{
    // A wait above max_delay is not slept in the call: the caller defers
    // (a task through its stored next-run time). Up to max_delay it is slept.
    const auto date = [](std::chrono::seconds ahead) {
        const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now() + ahead);
        char buf[64];
        std::strftime(buf, sizeof buf, "%a, %d %b %Y %H:%M:%S GMT", std::gmtime(&t));
        return std::string(buf);
    };
    struct Case {
        const char* name;
        Reply reply;
        // A lower bound because a date carries whole seconds and time passes before it is read: an
        // hour ahead arrives as slightly under 3600, so that row asks for 3500. The 30-day row,
        // 2592000 s, also requires kMaxRetryAfter to be no smaller than that.
        double min_wait;
    } cases[] = {
        { "30 days in the body", Reply::error(429, "rate_limited", "", 30.0 * 86400), 30.0 * 86400 },
        { "90 s in the body", Reply::error(503, "upstream_overloaded", "", 90), 90 },
        { "an hour as a date", Reply::empty(429).with_header("Retry-After", date(std::chrono::hours(1))), 3500 },
    };
    for (auto& c : cases) {
        svc.clear_requests();
        // The fixture records waits for the whole test, so each row starts from an empty list.
        waits_list.clear();
        svc.script("/ocr/page", { c.reply });
        const ApiError e = api_error_of([&] { client->request("POST", "/ocr/page", Json::object()); });
        EXPECT_TRUE(e.retryable()) << c.name;
        EXPECT_GE(e.retry_after().value_or(0), c.min_wait) << c.name;
        EXPECT_TRUE(waits().empty()) << c.name;
        EXPECT_EQ(svc.count("/ocr/page"), 1u) << c.name;
    }
    // The same rule in the stream's own loop.
    svc.script("/llm/messages", { Reply::error(429, "rate_limited", "", 3600) });
    EXPECT_EQ(api_error_of([&] { client->messages_stream("chat", kMessages); }).retry_after(), 3600.0);
    EXPECT_TRUE(waits().empty());
    svc.script("/llm/messages", { Reply::empty(429).with_header("Retry-After", "60") });
    // 60 s is still slept, exactly as given, while the 90 s row above is handed back. The limit of
    // the shared client lies between the two.
    EXPECT_EQ(client->messages_stream("chat", kMessages).text, "Готово");
    EXPECT_EQ(waits(), std::vector<double>({ 60.0 }));
}

TEST_F(ClientTest, CertificateFailuresNameTheirCause)
{
    // A second server with a certificate for another host. The first row trusts this server's
    // authority while calling the ordinary one, so the issuer is unknown. The second row trusts
    // the right authority, which leaves only the name to fail.
    FakeService other_host(FakeService::Scheme::Https, FakeService::Identity::OtherHost);
    struct Case {
        const char* name;
        std::string url;
        std::filesystem::path trusted;
        CertificateRejected::Reason reason;
        const char* cause;
    } cases[] = {
        { "self-signed, not trusted", svc.base_url(), FakeService::ca_file_of(FakeService::Identity::OtherHost),
            CertificateRejected::Reason::Untrusted, "не доверенным центром" },
        { "trusted, for another host", other_host.base_url(), other_host.ca_file(),
            CertificateRejected::Reason::WrongHost, "для другого адреса" },
    };
    for (auto& c : cases) {
        waits_list.clear();
        auto cl = make_client({ .ca_file = c.trusted }, c.url);
        // A plain request, a stream and the catalogue are checked separately, as each must report
        // the same typed error.
        std::vector<std::function<void()>> calls = {
            [&] { cl->app_version(); },
            [&] { cl->messages_stream("chat", kMessages); },
            [&] { cl->catalog(); },
        };
        for (auto& call : calls) {
            // Caught by hand because reason() and host() are read from CertificateRejected itself.
            // An exception of another type escapes and fails the test.
            try {
                call();
                ADD_FAILURE() << c.name << ": no failure";
            } catch (const CertificateRejected& e) {
                EXPECT_EQ(e.reason(), c.reason) << c.name;
                EXPECT_EQ(e.code(), "certificate");
                EXPECT_FALSE(e.retryable());
                EXPECT_EQ(e.host(), "127.0.0.1");
                EXPECT_TRUE(e.message().startsWith(QStringLiteral("Сертификат сервера не прошёл проверку (127.0.0.1)")))
                    << e.message().toStdString();
                EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.cause))) << e.message().toStdString();
            }
        }
        EXPECT_TRUE(waits().empty()) << c.name << ": never repeated";
    }
    // Verification fails during the handshake, before a request is sent, so neither server may
    // have seen the version call.
    EXPECT_EQ(svc.count("/app/version") + other_host.count("/app/version"), 0u);
}

TEST_F(ClientTest, WaitingForTheRefreshTurnHonoursTheStopToken)
{
    // One call refreshes slowly; another waits for its turn and is stopped.
    tokens->update({ std::nullopt, QStringLiteral("refresh-0") });
    svc.script("/auth/refresh",
        { Reply::chunked(200, "application/json",
            { Chunk::pause(800), Chunk::raw(R"({"access_token":"access-0","refresh_token":"refresh-0"})") }) });
    std::thread slow([&] { client->refresh(); });
    // Waits until the server has the refresh request, so the slow thread surely holds the turn
    // before the second call starts.
    while (svc.count("/auth/refresh") == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::stop_source stop;
    std::thread later([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        stop.request_stop();
    });
    const auto start = Clock::now();
    EXPECT_THROW(client->request("POST", "/ocr/page", Json::object(), { .stop = stop.get_token() }), api::Cancelled);
    // The refresh takes at least 800 ms and the stop comes after about 50. Ending within 600 ms
    // means that the wait itself was interrupted, not that the refresh happened to finish.
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(600));
    later.join();
    // The refresh thread must be done before its result is read. The stopped call must not have
    // disturbed it, so the new access token is stored.
    slow.join();
    EXPECT_EQ(tokens->access_token(), "access-0");
}

TEST(HeaderValue, OnlyTheNamedHeaderInAnyCaseWithoutBlanksAroundItsValue)
{
    struct Case {
        const char* line;
        // An empty view means the header is present without a value, as in "CONTENT-RANGE:";
        // nullopt means that the line is not this header at all.
        std::optional<std::string_view> value;
    };
    const Case cases[] = {
        { "Content-Range: bytes 5-9/10\r\n", "bytes 5-9/10" },
        { "content-range:\tbytes */10 \r\n", "bytes */10" },
        { "CONTENT-RANGE:\r\n", "" },
        { "Content-Ranges: bytes 5-9/10\r\n", std::nullopt }, // a longer name
        { "Content-Rang: x\r\n", std::nullopt },
        { "Content-Range bytes 5-9/10\r\n", std::nullopt }, // no colon
        { "HTTP/1.1 206 Partial Content\r\n", std::nullopt },
        { "\r\n", std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(api::header_value(c.line, "content-range"), c.value) << c.line;
}
