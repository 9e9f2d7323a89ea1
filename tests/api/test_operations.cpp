// The operations of the client against the fake service over HTTPS: the
// language model (plain, streamed, token count), recognition, practice,
// catalogue and version.
#include "client_fixture.h"

#include <QRegularExpression>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using namespace verdolina;
using namespace verdolina::testing;
using api::ApiError;
using api::NetworkUnavailable;
using api::StreamEvent;
using util::Json;

namespace {

const Json kMessages = Json::array({ { { "role", "user" }, { "content", "Вопрос" } } });

// Engine and prompt version differ from the fake's plain reply, fake-engine and p1, so a test can
// tell that the values came from the stream.
Chunk start_event()
{
    return Chunk::event("start", { { "engine", "e1" }, { "prompt_version", "p7" } });
}
Chunk delta(const char* text)
{
    return Chunk::event("delta", { { "text", text } });
}
Chunk done_event()
{
    return Chunk::event("done", { { "stop_reason", "end_turn" }, { "usage", { { "output_tokens", 2 } } } });
}

// Collects what the consumer receives. The sink holds a pointer to this object, so the recorder
// must outlive the call and stay where it is. Over a repeated call it gathers the events of every
// attempt.
struct Recorder {
    std::vector<StreamEvent> events;
    api::EventSink sink()
    {
        return [this](const StreamEvent& e) { events.push_back(e); };
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const auto& e : events)
            out.push_back(e.event);
        return out;
    }
};

using Names = std::vector<std::string>;

} // namespace

TEST_F(ClientTest, MessagesBodyAndPlainReply)
{
    const auto r = client->messages("chat", kMessages, { .mode = "deep", .request_id = "req-1" });
    EXPECT_EQ(r.text, "Готово");
    EXPECT_EQ(r.engine, "fake-engine");
    EXPECT_EQ(r.prompt_version, "p1");
    EXPECT_EQ(r.stop_reason, "end_turn");
    EXPECT_EQ(r.usage, Json({ { "input_tokens", 3 }, { "output_tokens", 1 } }));
    // Compares the raw bytes, so the key order, the absence of spaces and unescaped UTF-8 are all
    // part of the expectation. A reordered field fails here even though the JSON means the same.
    EXPECT_EQ(svc.requests("/llm/messages").at(0).body,
        "{\"task_type\":\"chat\",\"mode\":\"deep\",\"stream\":false,"
        "\"messages\":[{\"role\":\"user\",\"content\":\"Вопрос\"}],\"metadata\":{\"request_id\":\"req-1\"}}");

    svc.script(
        "/llm/messages", { Reply::json(Json::object()), Reply::json({ { "text", nullptr }, { "usage", nullptr } }) });
    // The first pass gets an empty object, the second explicit nulls. Both must read alike: empty
    // text, absent optionals and an empty usage object, not a null one.
    for (int i = 0; i < 2; ++i) {
        const auto empty = client->messages("summarize_case", kMessages);
        EXPECT_EQ(empty.text, "");
        EXPECT_FALSE(empty.engine);
        EXPECT_FALSE(empty.prompt_version);
        EXPECT_FALSE(empty.stop_reason);
        EXPECT_EQ(empty.usage, Json::object());
    }
}

TEST_F(ClientTest, TaskTypesAndRequestIds)
{
    EXPECT_EQ(api::task_types().size(), 13);
    // "Chat" shows that the match is case-sensitive.
    for (const char* bad : { "Chat", "unknown", "" }) {
        try {
            client->messages(bad, kMessages);
            FAIL() << bad;
        } catch (const api::InvalidValue& e) {
            EXPECT_EQ(e.message(), "неизвестный task_type");
        }
        EXPECT_THROW(client->messages_stream(bad, kMessages), api::InvalidValue);
        EXPECT_THROW(client->count_tokens(bad, kMessages), api::InvalidValue);
    }
    // Invalid task types are refused before any network use, in all three methods.
    EXPECT_TRUE(svc.requests().empty());

    // Every repeat of one call carries the same id; two calls differ.
    svc.script("/llm/messages", { Reply::error(503, "internal") });
    client->messages("chat", kMessages);
    // An empty request id counts as none given, so the client makes a fresh one instead of sending
    // "".
    client->messages("chat", kMessages, { .request_id = "" });
    const auto sent = svc.requests("/llm/messages");
    // The first call fails with a retryable 503 and goes out twice, as requests 0 and 1; the
    // second call is request 2. The assertion guards the indexing below.
    ASSERT_EQ(sent.size(), 3u);
    const auto id = [&](int i) { return sent[i].json()["metadata"]["request_id"].get<std::string>(); };
    // Version 4 form: the third group begins with 4 and the fourth with 8, 9, a or b.
    const QRegularExpression uuid4("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
    EXPECT_TRUE(uuid4.match(QString::fromStdString(id(0))).hasMatch()) << id(0);
    EXPECT_EQ(id(0), id(1));
    EXPECT_NE(id(1), id(2));
    EXPECT_TRUE(uuid4.match(QString::fromStdString(id(2))).hasMatch());
}

TEST_F(ClientTest, CountTokens)
{
    EXPECT_EQ(client->count_tokens("chat", kMessages), 42);
    const Json body = svc.requests("/llm/count_tokens").at(0).json();
    EXPECT_FALSE(body.contains("stream"));
    EXPECT_EQ(body.begin().key(), "task_type");
    EXPECT_EQ(body["mode"], "standard");
    // 36 characters are 32 hexadecimal digits and 4 hyphens, the length of a generated id.
    EXPECT_EQ(body["metadata"]["request_id"].get<std::string>().size(), 36u);
    svc.script("/llm/count_tokens", { Reply::json(Json::object()), Reply::json({ { "input_tokens", 17.9 } }) });
    EXPECT_EQ(client->count_tokens("chat", kMessages), 0);
    // A fraction is cut off and not rounded: 17.9 gives 17. A missing count gave 0 just before.
    EXPECT_EQ(client->count_tokens("chat", kMessages), 17);
}

TEST_F(ClientTest, StreamAssemblesTheAnswerAndPassesEventsOn)
{
    // Mixes the ordinary events with a ping, a delta that has no text and an event type the client
    // gives no meaning to.
    svc.script("/llm/messages",
        { Reply::events({ start_event(), Chunk::ping(), delta("A"), Chunk::event("delta", Json::object()),
            Chunk::event("progress", { { "p", 50 } }), delta("B"), done_event() }) });
    Recorder rec;
    const auto r = client->messages_stream("chat", kMessages, rec.sink(), { .request_id = "s-1" });
    EXPECT_EQ(r.text, "AB");
    EXPECT_EQ(r.engine, "e1");
    EXPECT_EQ(r.prompt_version, "p7");
    EXPECT_EQ(r.stop_reason, "end_turn");
    EXPECT_EQ(r.usage, Json({ { "output_tokens", 2 } }));
    // Only the ping is held back. The empty delta and the unknown progress event still reach the
    // consumer, although neither adds to the text "AB".
    EXPECT_EQ(rec.names(), Names({ "start", "delta", "delta", "progress", "delta", "done" }));
    EXPECT_EQ(svc.requests("/llm/messages").at(0).json()["stream"], true);

    // A stream without done: no stop reason, empty usage, no failure.
    svc.script("/llm/messages", { Reply::events({ start_event(), delta("x") }) });
    const auto cut_short = client->messages_stream("chat", kMessages);
    EXPECT_EQ(cut_short.text, "x");
    EXPECT_FALSE(cut_short.stop_reason);
    EXPECT_EQ(cut_short.usage, Json::object());
    EXPECT_TRUE(waits().empty());
}

TEST_F(ClientTest, StreamIsRepeatedOnlyBeforeTheFirstDelta)
{
    // A delta already passed on cannot be taken back, and a repeat would show its text twice.
    // Start events carry no text, so a consumer may see start once per attempt, as in the first
    // two rows.
    struct Case {
        const char* name;
        std::vector<Reply> replies;
        Names events; // passed on, over every attempt
        std::size_t attempts;
        const char* failure; // code raised, or nullptr for success
    } cases[] = {
        { "error event without a code, then success",
            { Reply::events({ start_event(), Chunk::event("error", Json::object()) }),
                Reply::events({ start_event(), delta("A"), done_event() }) },
            { "start", "start", "delta", "done" }, 2, nullptr },
        { "cut before the first delta",
            { Reply::events({ start_event(), Chunk::cut_here() }), Reply::events({ start_event(), delta("A") }) },
            { "start", "start", "delta" }, 2, nullptr },
        { "cut after the first delta", { Reply::events({ start_event(), delta("A"), Chunk::cut_here() }) },
            { "start", "delta" }, 1, "network" },
        { "error event after a delta",
            { Reply::events({ delta("A"), Chunk::event("error", { { "code", "upstream_error" } }) }) }, { "delta" }, 1,
            "upstream_error" },
        { "HTTP 503 then success", { Reply::error(503, "upstream_overloaded"), Reply::events({ delta("A") }) },
            { "delta" }, 2, nullptr },
        { "quota is not repeated", { Reply::error(429, "quota_exceeded", "", 60) }, {}, 1, "quota_exceeded" },
        { "error event with a code that is not retryable",
            { Reply::events({ Chunk::event("error", { { "code", "bad_request" }, { "message", "Плохо" } }) }) }, {}, 1,
            "bad_request" },
        { "redirect is an error", { Reply::empty(307).with_header("Location", "/v1/x") }, {}, 1, "bad_request" },
    };
    for (auto& c : cases) {
        svc.clear_requests();
        svc.script("/llm/messages", c.replies);
        Recorder rec;
        try {
            client->messages_stream("chat", kMessages, rec.sink());
            // Reached only when the call returns, so a row that names a failure code fails at this
            // point.
            EXPECT_EQ(c.failure, nullptr) << c.name;
        } catch (const ApiError& e) {
            // Stops before the null pointer is compared with the code.
            ASSERT_NE(c.failure, nullptr) << c.name << ": " << e.what();
            EXPECT_EQ(e.code(), c.failure) << c.name;
            if (e.code() == u"upstream_error" || e.code() == u"bad_request") {
                // An error sent as an event arrives inside a 200 answer, so the client gives it
                // status 502. An error that is the HTTP answer itself keeps its own status, such
                // as 307 for the redirect, which is not followed.
                EXPECT_EQ(e.status(), c.replies.back().chunks ? 502 : c.replies.back().status) << c.name;
            }
        }
        EXPECT_EQ(rec.names(), c.events) << c.name;
        EXPECT_EQ(svc.count("/llm/messages"), c.attempts) << c.name;
    }
}

TEST_F(ClientTest, StreamRepeatLimitsAndRefresh)
{
    // A connection that fails every time: five attempts, four waits.
    auto down = make_client({}, closed_port_url());
    EXPECT_THROW(down->messages_stream("chat", kMessages), NetworkUnavailable);
    // The delay doubles from 1 to 8 s and each wait has 0.05 added. The fixture records the waits,
    // which makes the exact values testable.
    EXPECT_EQ(waits(), std::vector<double>({ 1.05, 2.05, 4.05, 8.05 }));

    // token_expired, as an answer or as an event, gives one refresh that does
    // not count against max_retries; the second is raised.
    auto strict = make_client({ .max_retries = 0 });
    // The service now expects access-9 while the client still holds an older token, so the first
    // attempt is refused and triggers the refresh.
    svc.set_tokens("access-9", "refresh-0");
    Recorder rec;
    EXPECT_EQ(strict->messages_stream("chat", kMessages, rec.sink()).text, "Готово");
    EXPECT_EQ(svc.count("/auth/refresh"), 1u);
    // The event uses up this call's single refresh, so the 401 that follows is raised.
    svc.script("/llm/messages",
        { Reply::events({ Chunk::event("error", { { "code", "token_expired" } }) }),
            Reply::error(401, "token_expired") });
    EXPECT_EQ(api_error_code([&] { strict->messages_stream("chat", kMessages); }), "token_expired");
    // The allowance belongs to the call and not to the client: one refresh in each of the two
    // calls makes two.
    EXPECT_EQ(svc.count("/auth/refresh"), 2u);
    EXPECT_EQ(svc.requests("/llm/messages").back().bearer(), "access-2");
}

TEST_F(ClientTest, StreamSilenceAndConsumerFailures)
{
    auto quick = make_client({ .timeout = 0.25 });
    // A slow drip past the silence limit after a delta is not repeated.
    svc.script("/llm/messages", { Reply::events({ delta("A"), Chunk::pause(1500), delta("B") }) });
    Recorder rec;
    EXPECT_THROW(quick->messages_stream("chat", kMessages, rec.sink()), NetworkUnavailable);
    EXPECT_EQ(rec.names(), Names({ "delta" }));
    EXPECT_EQ(svc.count("/llm/messages"), 1u);

    // Pings keep a slow stream alive and never reach the consumer.
    svc.script("/llm/messages",
        { Reply::events(
            { Chunk::pause(150), Chunk::ping(), Chunk::pause(150), Chunk::ping(), Chunk::pause(150), delta("C") }) });
    Recorder pings;
    EXPECT_EQ(quick->messages_stream("chat", kMessages, pings.sink()).text, "C");
    EXPECT_EQ(pings.names(), Names({ "delta" }));

    // The consumer's own failure ends the call unchanged, without a repeat.
    svc.clear_requests();
    svc.script("/llm/messages", { Reply::events({ start_event(), delta("A") }) });
    // The sink throws a retryable code before any delta, exactly where the same error from the
    // service would be repeated. The client must therefore tell the consumer's exceptions from its
    // own.
    EXPECT_THROW(client->messages_stream("chat", kMessages,
                     [](const StreamEvent& e) {
                         if (e.event == "start")
                             throw ApiError("internal");
                     }),
        ApiError);
    EXPECT_EQ(svc.count("/llm/messages"), 1u);
    EXPECT_TRUE(waits().empty());
}

TEST_F(ClientTest, StopFromTheConsumerAbortsTheStreamAtOnce)
{
    std::stop_source stop;
    // After the first delta the server is silent for 3 s, so the stop has to be noticed without
    // waiting for more data.
    svc.script("/llm/messages", { Reply::events({ delta("A"), Chunk::pause(3000), delta("B") }) });
    const auto start = std::chrono::steady_clock::now();
    Recorder rec;
    EXPECT_THROW(client->messages_stream("chat", kMessages,
                     [&](const StreamEvent& e) {
                         rec.events.push_back(e);
                         stop.request_stop();
                     },
                     { .stop = stop.get_token() }),
        api::Cancelled);
    // Half the server's pause: a client that looked at the token only when the next event came
    // would take about 3 s.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
    EXPECT_EQ(rec.names(), Names({ "delta" }));
}

TEST_F(ClientTest, OcrPageBody)
{
    // The length is given explicitly because the data contains a zero byte, at which a plain C
    // string would end. Ten bytes become 16 base64 characters, two of them padding.
    const QByteArray image("\x89PNG\r\n\x1a\n\x00\x01", 10);
    EXPECT_EQ(client->ocr_page("id-1", image, "image/png")["page_id"], "id-1");
    client->ocr_page("id-2", image, "image/jpeg", QStringLiteral("слой"), "high");
    const auto sent = svc.requests("/ocr/page");
    // Shows the defaults: an absent hint is sent as null, not left out, and the quality is
    // "standard".
    EXPECT_EQ(sent.at(0).body,
        "{\"page_id\":\"id-1\",\"image\":\"iVBORw0KGgoAAQ==\",\"media_type\":\"image/png\","
        "\"text_layer_hint\":null,\"quality\":\"standard\"}");
    EXPECT_EQ(sent.at(1).json()["text_layer_hint"], "слой");
    EXPECT_EQ(sent.at(1).json()["quality"], "high");
}

TEST_F(ClientTest, PracticeSearchBody)
{
    // Limits outside 1 to 50 are moved to the nearest bound instead of being refused: -3 is sent
    // as 1 and 51 as 50.
    struct Case {
        long long limit;
        int sent;
    } limits[] = { { 0, 1 }, { -3, 1 }, { 1, 1 }, { 20, 20 }, { 50, 50 }, { 51, 50 } };
    for (const auto& c : limits)
        client->practice_search({ .query = "неустойка", .limit = c.limit });
    const auto sent = svc.requests("/practice/search");
    for (std::size_t i = 0; i < std::size(limits); ++i)
        EXPECT_EQ(sent.at(i).json()["limit"], limits[i].sent) << limits[i].limit;
    // The first request had a limit of 0, hence "limit":1. Unset filters go out as null, while an
    // unset purpose has no key at all.
    EXPECT_EQ(sent.at(0).body,
        "{\"query\":\"неустойка\",\"procedure\":null,\"court_level\":null,\"date_from\":null,"
        "\"limit\":1,\"include_unverified\":false}");

    // Empty strings count as unset: the procedure becomes null and the purpose is left out. The
    // limit is not given, so the default of 20 is sent.
    const Json reply = client->practice_search({ .query = "q",
        .procedure = "",
        .court_level = "appeal",
        .date_from = "2024-01-01",
        .include_unverified = true,
        .purpose = "" });
    EXPECT_EQ(reply, Json({ { "source", "fake" }, { "items", Json::array() } }));
    EXPECT_EQ(svc.requests("/practice/search").back().body,
        "{\"query\":\"q\",\"procedure\":null,\"court_level\":\"appeal\",\"date_from\":\"2024-01-01\","
        "\"limit\":20,\"include_unverified\":true}");
    client->practice_search({ .query = "q", .purpose = "rank" });
    EXPECT_EQ(svc.requests("/practice/search").back().json().items().begin().key(), "query");
    EXPECT_EQ(svc.requests("/practice/search").back().json()["purpose"], "rank");
}

TEST_F(ClientTest, PracticeSubmitLimits)
{
    const Json act = { { "court", "АС" }, { "text", "…" } };
    // The two counts just outside the allowed range; 1 and 10, the bounds themselves, are accepted
    // further down.
    for (std::size_t n : { 0u, 11u }) {
        try {
            client->practice_submit(std::vector<Json>(n, act));
            FAIL() << n;
        } catch (const api::InvalidValue& e) {
            EXPECT_EQ(e.message(), "За один раз можно отправить от 1 до 10 актов.");
        }
    }
    // The count is checked locally, so a refused batch sends nothing.
    EXPECT_TRUE(svc.requests().empty());
    EXPECT_EQ(client->practice_submit({ act })["accepted"], 1);
    EXPECT_EQ(client->practice_submit(std::vector<Json>(10, act))["accepted"], 10);
    EXPECT_EQ(svc.requests("/practice/submit").at(0).json(), Json({ { "acts", Json::array({ act }) } }));

    // One repeat at most, whatever the client's max_retries.
    svc.clear_requests();
    // The shared client's settings would allow more repeats, so stopping after the second failure
    // is this method's own rule. It holds for dropped connections and for retryable error answers
    // alike.
    svc.script("/practice/submit", { Reply::dropped_connection() });
    EXPECT_EQ(client->practice_submit({ act })["accepted"], 1);
    svc.script("/practice/submit", { Reply::dropped_connection(), Reply::dropped_connection() });
    EXPECT_THROW(client->practice_submit({ act }), NetworkUnavailable);
    svc.script("/practice/submit", { Reply::error(503, "internal"), Reply::error(503, "internal") });
    EXPECT_EQ(api_error_code([&] { client->practice_submit({ act }); }), "internal");
    // Two requests for each of the three calls: a drop and a success, two drops, two 503 answers.
    EXPECT_EQ(svc.count("/practice/submit"), 6u);
}

TEST_F(ClientTest, CatalogueTagsAndStatuses)
{
    // No catalogue offered: 404 is an answer, not a failure.
    auto none = client->catalog();
    EXPECT_EQ(none.status, 404);
    EXPECT_FALSE(none.data);
    EXPECT_FALSE(none.etag);

    svc.set_catalog(Json { { "documents", Json::array() } }, "v1");
    auto fresh = client->catalog();
    EXPECT_EQ(fresh.status, 200);
    EXPECT_EQ(fresh.data, Json({ { "documents", Json::array() } }));
    EXPECT_EQ(fresh.etag, "v1");
    // Unchanged: the caller's tag comes back exactly as passed.
    auto same = client->catalog(QStringLiteral("v1"));
    EXPECT_EQ(same.status, 304);
    EXPECT_FALSE(same.data);
    EXPECT_EQ(same.etag, "v1");
    EXPECT_EQ(client->catalog(QStringLiteral("W/\"v1\"")).etag, "W/\"v1\"");

    // A bare tag gets the quotes that the header needs, while one already quoted or marked weak is
    // sent as it stands. An empty tag counts as none, so the request is unconditional.
    struct Tag {
        std::optional<QString> given;
        const char* sent; // nullptr: no If-None-Match
    } tags[] = { { QStringLiteral("abc"), "\"abc\"" }, { QStringLiteral("\"q\""), "\"q\"" },
        { QStringLiteral("W/\"w\""), "W/\"w\"" }, { QStringLiteral(""), nullptr }, { std::nullopt, nullptr } };
    svc.clear_requests();
    for (const auto& t : tags)
        client->catalog(t.given);
    const auto sent = svc.requests("/catalog");
    for (std::size_t i = 0; i < std::size(tags); ++i) {
        EXPECT_EQ(sent.at(i).has_header("If-None-Match"), tags[i].sent != nullptr) << i;
        if (tags[i].sent) {
            EXPECT_EQ(sent.at(i).header("If-None-Match"), tags[i].sent);
        }
    }

    // A received tag is stored bare, without W/ and quotes, and an empty one counts as none. A
    // body that is not a JSON object gives no data but raises no error, and its tag is still
    // returned, as the array row shows.
    struct Answer {
        Reply reply;
        std::optional<Json> data;
        std::optional<QString> etag;
    } answers[] = {
        { Reply::json({ { "a", 1 } }).with_header("ETag", "W/\"weak\""), Json { { "a", 1 } }, QStringLiteral("weak") },
        { Reply::json({ { "a", 1 } }), Json { { "a", 1 } }, std::nullopt },
        { Reply::json({ { "a", 1 } }).with_header("etag", "\"\""), Json { { "a", 1 } }, std::nullopt },
        { Reply::json(Json::array({ 1 })).with_header("ETag", "\"t\""), std::nullopt, QStringLiteral("t") },
        { Reply::text(200, "<html/>", "text/html"), std::nullopt, std::nullopt },
    };
    for (auto& a : answers) {
        svc.script("/catalog", { a.reply });
        const auto got = client->catalog();
        EXPECT_EQ(got.status, 200);
        EXPECT_EQ(got.data, a.data);
        EXPECT_EQ(got.etag, a.etag);
    }
}

TEST_F(ClientTest, CatalogueFailuresAreNotRepeated)
{
    // A 503 that the other calls would repeat. The catalogue makes a single attempt, so the error
    // surfaces at once and no wait is recorded.
    svc.script("/catalog", { Reply::text(503, "down") });
    const auto e = api_error_of([&] { client->catalog(); });
    EXPECT_EQ(e.code(), "internal");
    EXPECT_EQ(svc.count("/catalog"), 1u);
    // The redirect must not be followed: its target would fail to connect and give the network
    // code instead of bad_request.
    svc.script("/catalog", { Reply::empty(301).with_header("Location", "https://127.0.0.1:1/") });
    EXPECT_EQ(api_error_code([&] { client->catalog(); }), "bad_request");
    auto down = make_client({}, closed_port_url());
    EXPECT_THROW(down->catalog(), NetworkUnavailable);
    EXPECT_TRUE(waits().empty());

    // token_expired: one refresh when a refresh token is stored.
    svc.script("/catalog", { Reply::error(401, "token_expired") });
    svc.set_catalog(Json::object(), "v2");
    EXPECT_EQ(client->catalog().status, 200);
    EXPECT_EQ(svc.count("/auth/refresh"), 1u);
    // The repeated request must carry the token just obtained; sending the old one would be
    // refused again.
    EXPECT_EQ(svc.requests("/catalog").back().bearer(), "access-1");
    // Without tokens: no bearer header, and token_expired is raised as is.
    tokens->clear();
    EXPECT_EQ(client->catalog().status, 200);
    EXPECT_FALSE(svc.requests("/catalog").back().has_header("Authorization"));
    svc.script("/catalog", { Reply::error(401, "token_expired") });
    EXPECT_EQ(api_error_code([&] { client->catalog(); }), "token_expired");
    // Still one: with no refresh token stored there is nothing to refresh with, so the second
    // token_expired adds no request.
    EXPECT_EQ(svc.count("/auth/refresh"), 1u);
}

TEST_F(ClientTest, AppVersionIsNeverAuthorised)
{
    EXPECT_EQ(client->app_version()["version"], "0.6.1");
    // The call is made once with tokens and once without. The loop below covers both requests, so
    // even stored tokens must not add the header.
    tokens->clear();
    EXPECT_EQ(client->app_version()["version"], "0.6.1");
    for (const auto& r : svc.requests("/app/version"))
        EXPECT_FALSE(r.has_header("Authorization"));
    EXPECT_EQ(svc.count("/auth/refresh"), 0u);
}
