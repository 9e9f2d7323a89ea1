// The request core against the fake service over HTTPS: replies, repeats and
// back-off, token refresh, transport failures, cancellation.
#include "api/curl_transport.h"
#include "client_fixture.h"
#include "config/settings.h"
#include "support/temp_dir.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <thread>
#include <zconf.h>
#include <zlib.h>
#include <zstd.h>

using namespace verdolina;
using namespace verdolina::testing;
using api::ApiError;
using api::NetworkUnavailable;
using util::Json;

namespace {

// The window_bits value picks the wrapper as well as the window: 15 writes a zlib stream, and 31,
// which is 15 + 16, writes a gzip one.
std::string gzip(const std::string& data, int window_bits)
{
    z_stream z {};
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, window_bits, 8, Z_DEFAULT_STRATEGY);
    // One deflate call has to finish the stream, so the buffer needs room for the wrapper even
    // when the text does not shrink. For the short body used here 64 extra bytes are enough.
    std::string out(data.size() + 64, '\0');
    // The cast is there because zlib's input pointer may be declared non-const; deflate only reads
    // from it.
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

std::string zstd(const std::string& data)
{
    // The bound is the worst case for this input size, so a single call fits, and the string is
    // then cut to the size that was written.
    std::string out(ZSTD_compressBound(data.size()), '\0');
    out.resize(ZSTD_compress(out.data(), out.size(), data.data(), data.size(), 3));
    return out;
}

#ifdef __linux__
// Looks for the library's name among the files mapped into this process, which shows whether it is
// loaded without loading it.
bool curl_library_loaded()
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find("libcurl") != std::string::npos)
            return true;
    return false;
}
#endif

} // namespace

#ifdef __linux__
// The HTTP library comes with the first request, not with the process or
// the client made at the start, and answers through the stand-ins as it
// would directly: options of each kind (numbers, texts, callbacks, sizes),
// the shared DNS and TLS caches, the information read back.
TEST(CurlLibrary, LoadedByTheFirstRequestAndUsedAsItself)
{
    // A process of its own, in which nothing has made a request yet.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Expectations that fail in the child would not be counted by the parent, so the results are
    // gathered in one flag and returned as the exit code. The inner block ends before std::exit
    // because that call does not destroy local objects, and the client and service must be shut
    // down first.
    EXPECT_EXIT(
        {
            bool ok = !curl_library_loaded();
            {
                FakeService svc;
                svc.script("/ocr/page", { Reply::json({ { "ok", true } }) });
                api::ClientOptions options;
                options.ca_file = svc.ca_file();
                auto tokens = std::make_shared<api::TokenStore>();
                tokens->update({ QStringLiteral("access-0"), QStringLiteral("refresh-0") });
                WorkerClient client(QString::fromStdString(svc.base_url()), tokens, std::move(options));
                ok = ok && !curl_library_loaded();
                ok = ok && client.request("POST", "/ocr/page", Json::object()) == Json({ { "ok", true } });
                ok = ok && curl_library_loaded() && svc.requests("/ocr/page").size() == 1;
            }
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
#endif

TEST_F(ClientTest, SuccessAnswersAndWhatIsSent)
{
    // Replies are used up in order, one per request. The two empty ones, 204 and 200, must both
    // come back as an empty object, not as a malformed body.
    svc.script("/ocr/page", { Reply::json({ { "ok", true }, { "n", 1 } }), Reply::empty(204), Reply::empty(200) });
    api::RequestOptions opts;
    // Lower case on purpose: header names ignore case, so the client must find this one and
    // replace it, not send two.
    opts.headers.add("authorization", "Bearer mine");
    opts.headers.add("X-Extra", "1");
    const Json sent = { { "текст", "Привет" }, { "n", 1.5 } };
    EXPECT_EQ(client->request("POST", "/ocr/page", sent, opts), Json({ { "ok", true }, { "n", 1 } }));
    EXPECT_EQ(client->request("POST", "/ocr/page", Json::object()), Json::object());
    EXPECT_EQ(client->request("POST", "/ocr/page", Json::object()), Json::object());
    EXPECT_EQ(client->app_version()["version"], "0.6.1");

    const auto posts = svc.requests("/ocr/page");
    ASSERT_EQ(posts.size(), 3u);
    const auto& r = posts[0];
    EXPECT_EQ(r.method, "POST");
    // Keys keep the order in which they were written, and Cyrillic goes out as plain UTF-8 without
    // escapes.
    EXPECT_EQ(r.body, "{\"текст\":\"Привет\",\"n\":1.5}");
    EXPECT_EQ(r.header("Content-Type"), "application/json");
    EXPECT_EQ(r.header("User-Agent"), "Verdolina/0.6.1");
    EXPECT_EQ(r.header("Accept"), "*/*");
    EXPECT_EQ(r.header("Accept-Encoding"), "gzip, deflate, zstd");
    EXPECT_EQ(r.header("Connection"), "keep-alive");
    EXPECT_EQ(r.header("Authorization"), "Bearer access-0"); // the caller's is replaced
    EXPECT_EQ(r.header("X-Extra"), "1");
    // With an Expect header the body could be held back until the service answered 100 Continue.
    EXPECT_FALSE(r.has_header("Expect"));
    // The at call throws if no request was recorded, which fails the test instead of reading past
    // the end.
    const auto get = svc.requests("/app/version").at(0);
    EXPECT_EQ(get.method, "GET");
    EXPECT_TRUE(get.body.empty());
    EXPECT_FALSE(get.has_header("Content-Type"));
    // The version request is made without a token, so it also works for a user who is signed out.
    EXPECT_FALSE(get.has_header("Authorization"));
    EXPECT_TRUE(waits().empty());
}

TEST_F(ClientTest, OneKeptAliveConnectionServesEveryThread)
{
    client->app_version();
    client->app_version();
    // Joined at once, so the three requests run one after another and the connection is idle each
    // time. An equal client port then means the same connection.
    std::thread([&] { client->app_version(); }).join();
    const auto sent = svc.requests("/app/version");
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[1].remote_port, sent[0].remote_port);
    EXPECT_EQ(sent[2].remote_port, sent[0].remote_port);
}

// The error code decides, not the HTTP status: a 503 with internal is repeated, while a 503 with
// practice_unavailable is raised at once. An answer without a code gets one from its status, so a
// plain-text 503 counts as internal and a plain 404 as bad_request.
TEST_F(ClientTest, RepeatsOnlyTheRetryableCodes)
{
    struct Case {
        const char* name;
        Reply reply;
        const char* code;
        bool repeated;
    } cases[] = {
        { "internal", Reply::error(500, "internal"), "internal", true },
        { "upstream_error", Reply::error(502, "upstream_error"), "upstream_error", true },
        { "upstream_overloaded", Reply::error(529, "upstream_overloaded"), "upstream_overloaded", true },
        { "rate_limited", Reply::error(429, "rate_limited"), "rate_limited", true },
        { "503 plain text", Reply::text(503, "<html>down</html>", "text/html"), "internal", true },
        { "bad_request", Reply::error(400, "bad_request"), "bad_request", false },
        { "not_found", Reply::error(404, "not_found"), "not_found", false },
        { "404 without code", Reply::text(404, "nope"), "bad_request", false },
        { "401 without body", Reply::empty(401), "unauthorized", false },
        { "payload_too_large", Reply::error(413, "payload_too_large"), "payload_too_large", false },
        { "practice_unavailable", Reply::error(503, "practice_unavailable"), "practice_unavailable", false },
        { "pd_unavailable", Reply::error(503, "pd_unavailable"), "pd_unavailable", false },
        { "unknown code", Reply::error(500, "brand_new"), "brand_new", false },
        { "redirect", Reply::empty(302).with_header("Location", "https://127.0.0.1:1/v1/ocr/page"), "bad_request",
            false },
        { "not modified", Reply::empty(304), "bad_request", false },
    };
    for (auto& c : cases) {
        // Requests and waits are gathered for the whole test, so both are emptied before each row
        // is counted.
        svc.clear_requests();
        waits_list.clear();
        // Exactly as many replies as requests expected. Once the script is used up the service
        // gives its normal answer, so one repeat too many would succeed and show up as a missing
        // ApiError.
        svc.script("/ocr/page", std::vector<Reply>(c.repeated ? 5 : 1, c.reply));
        const ApiError e = api_error_of([&] { client->request("POST", "/ocr/page", Json::object()); });
        EXPECT_EQ(e.code(), QString::fromUtf8(c.code)) << c.name;
        EXPECT_EQ(e.status(), c.reply.status) << c.name;
        EXPECT_EQ(svc.count("/ocr/page"), c.repeated ? 5u : 1u) << c.name;
        // Five attempts have four waits between them and none after the last. Each is 1, 2, 4 or 8
        // seconds plus the fixed jitter, 0.1 * 0.5 = 0.05.
        EXPECT_EQ(waits(), c.repeated ? std::vector<double>({ 1.05, 2.05, 4.05, 8.05 }) : std::vector<double>())
            << c.name;
    }
}

TEST_F(ClientTest, ServiceWaitsAreHonouredAndBounded)
{
    svc.script("/ocr/page",
        { Reply::error(429, "rate_limited", "", 30), Reply::error(429, "rate_limited", "", -7),
            Reply::error(503, "internal", "", 60), Reply::json({ { "ok", 1 } }) });
    // Three refusals and then a success, all within one call. The second wait is 2.05, not 1.05:
    // the step counts attempts, even when the service chose the wait before it.
    EXPECT_EQ(client->request("POST", "/ocr/page", Json::object())["ok"], 1);
    // 30 instead of the first step, a negative wait is none (the back-off
    // step), 60 is max_delay and still slept here.
    EXPECT_EQ(waits(), std::vector<double>({ 30.0, 2.05, 60.0 }));
    // Longer waits go to the caller, a huge one capped.
    svc.script("/ocr/page", { Reply::error(503, "internal", "", 1e12) });
    EXPECT_EQ(api_error_of([&] { client->request("POST", "/ocr/page", Json::object()); }).retry_after(),
        api::kMaxRetryAfter);
    // Still the three waits from before: the error was raised without sleeping first.
    EXPECT_EQ(waits().size(), 3u);

    svc.script("/ocr/page", { Reply::error(429, "quota_exceeded", "", 3600) });
    const ApiError quota = api_error_of([&] { client->request("POST", "/ocr/page", Json::object()); });
    EXPECT_EQ(quota.code(), "quota_exceeded");
    // 3600 seconds is over the 60-second limit on waiting, so the caller gets the error at once,
    // with the service's figure unchanged.
    EXPECT_EQ(quota.retry_after(), 3600.0);
    EXPECT_EQ(waits().size(), 3u);
}

// Without a wait from the service, the delay is base_delay * 2^attempt, cut to max_delay, plus a
// tenth of base_delay times the jitter. A positive wait from the service replaces the step and
// gets no jitter, and delay itself does not cut it: 90 stays 90.
TEST_F(ClientTest, BackOffSteps)
{
    struct Case {
        int attempt;
        double jitter;
        std::optional<double> retry_after;
        double want;
    } cases[] = {
        { 0, 0.0, std::nullopt, 1.0 },
        { 1, 0.0, std::nullopt, 2.0 },
        { 3, 0.0, std::nullopt, 8.0 },
        { 5, 0.0, std::nullopt, 32.0 },
        { 6, 0.0, std::nullopt, 60.0 },
        { 60, 0.0, std::nullopt, 60.0 },
        { 2000, 0.0, std::nullopt, 60.0 },
        { 6, 0.999, std::nullopt, 60.0999 }, // jitter is added after the cap
        { 0, 0.5, 0.0, 1.05 },
        { 0, 0.5, 30.0, 30.0 },
        { 7, 0.0, 90.0, 90.0 },
    };
    for (const auto& c : cases) {
        auto cl = make_client({ .jitter = [&] { return c.jitter; } });
        // Attempt 2000 guards against overflow, as 2^2000 does not fit in a double; the answer
        // must still be the 60-second cap.
        EXPECT_NEAR(cl->delay(c.attempt, c.retry_after), c.want, 1e-9) << c.attempt;
    }
    auto slow = make_client({ .base_delay = 2.0, .max_delay = 5.0, .jitter = [] { return 0.999; } });
    // The jitter grows with base_delay: 2.0 + 0.1 * 2.0 * 0.999 = 2.1998. At attempt 4 the step
    // would be 32, is cut to 5, and gets the same 0.1998 on top.
    EXPECT_NEAR(slow->delay(0, std::nullopt), 2.1998, 1e-9);
    EXPECT_NEAR(slow->delay(4, std::nullopt), 5.1998, 1e-9);
}

TEST_F(ClientTest, MalformedSuccessBodiesAreUpstreamErrors)
{
    // An array, a page of HTML and a bare JSON string: two of the three parse as JSON, but only an
    // object counts as an answer.
    for (const Reply& bad :
        { Reply::json(Json::array({ 1, 2 })), Reply::text(200, "<html></html>", "text/html"), Reply::json("text") }) {
        svc.clear_requests();
        waits_list.clear();
        svc.script("/ocr/page", std::vector<Reply>(3, bad));
        // Two repeats after the first attempt use up the three scripted replies, with two waits
        // between them.
        auto cl = make_client({ .max_retries = 2 });
        const ApiError e = api_error_of([&] { cl->request("POST", "/ocr/page", Json::object()); });
        EXPECT_EQ(e.code(), "upstream_error");
        EXPECT_EQ(e.message(), api::kBadResponseMessage);
        // The status stays the one received, so code and status disagree here: upstream_error with
        // 200.
        EXPECT_EQ(e.status(), 200);
        EXPECT_EQ(svc.count("/ocr/page"), 3u);
        EXPECT_EQ(waits().size(), 2u);
    }
}

TEST_F(ClientTest, CompressedAnswersAreDecoded)
{
    const std::string body = "{\"text\":\"Сжатый ответ\"}";
    // In HTTP, "deflate" means a zlib stream, hence 15 for the second reply and 31 for the gzip
    // one. The last body claims gzip but is plain text.
    svc.script("/ocr/page",
        { Reply::text(200, gzip(body, 31), "application/json").with_header("Content-Encoding", "gzip"),
            Reply::text(200, gzip(body, 15), "application/json").with_header("Content-Encoding", "deflate"),
            Reply::text(200, zstd(body), "application/json").with_header("Content-Encoding", "zstd"),
            Reply::text(200, "not gzip at all", "application/json").with_header("Content-Encoding", "gzip") });
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(client->request("POST", "/ocr/page", Json::object())["text"], "Сжатый ответ") << i;
    // An answer that cannot be decoded is neither repeated nor converted.
    EXPECT_THROW(client->request("POST", "/ocr/page", Json::object()), api::HttpError);
    // Three good answers and one broken one make four requests; a fifth would mean that the broken
    // one had been repeated.
    EXPECT_EQ(svc.count("/ocr/page"), 4u);
}

TEST_F(ClientTest, NetworkFailures)
{
    // Nothing listens: every attempt fails, with the back-off between them.
    auto down = make_client({}, closed_port_url());
    // Caught by hand because the cause inside the exception has to be examined too; FAIL covers
    // the case where nothing is thrown.
    try {
        down->request("GET", "/app/version", std::nullopt, { .auth = false });
        FAIL();
    } catch (const NetworkUnavailable& e) {
        EXPECT_EQ(e.code(), "network");
        // No HTTP answer arrived, so there is no status to report.
        EXPECT_FALSE(e.status());
        // ASSERT, because rethrowing a null exception_ptr on the next line would be undefined
        // behaviour.
        ASSERT_TRUE(e.cause());
        EXPECT_THROW(std::rethrow_exception(e.cause()), api::TransportError);
    }
    EXPECT_EQ(waits(), std::vector<double>({ 1.05, 2.05, 4.05, 8.05 }));

    waits_list.clear();
    auto once = make_client({ .max_retries = 0 }, closed_port_url());
    EXPECT_THROW(once->app_version(), NetworkUnavailable);
    // With max_retries at 0 the only attempt is also the last, so no wait follows it.
    EXPECT_TRUE(waits().empty());

    // A connection dropped before the body, then a good answer.
    svc.script("/app/version", { Reply::dropped_connection() });
    EXPECT_EQ(client->app_version()["version"], "0.6.1");
    // One dropped attempt and one answered. The list was cleared above, so the single 1.05 belongs
    // to this call.
    EXPECT_EQ(svc.count("/app/version"), 2u);
    EXPECT_EQ(waits(), std::vector<double>({ 1.05 }));

    // Without the test certificate the service is not trusted: no outage,
    // its own error.
    auto untrusted = std::make_unique<WorkerClient>(QString::fromStdString(svc.base_url()), tokens);
    // Built directly, since make_client would have filled in the certificate file. The error has
    // its own type, so that a trust problem is not shown to the user as a lost network.
    EXPECT_THROW(untrusted->app_version(), api::CertificateRejected);
}

TEST_F(ClientTest, SilenceLongerThanTheTimeOutIsANetworkFailure)
{
    // The pauses are in milliseconds and the client's limit is in seconds: 1500 is well over 0.25,
    // and 50 is well under it.
    svc.script("/ocr/page",
        { Reply::chunked(200, "application/json", { Chunk::raw("{\"a\":"), Chunk::pause(1500), Chunk::raw("1}") }),
            Reply::chunked(200, "application/json", { Chunk::raw("{\"a\":"), Chunk::pause(50), Chunk::raw("2}") }) });
    auto cl = make_client({ .timeout = 0.25, .max_retries = 1 });
    const auto start = std::chrono::steady_clock::now();
    // The first reply stalls past the limit and is repeated; the second only
    // pauses briefly.
    EXPECT_EQ(cl->request("POST", "/ocr/page", Json::object())["a"], 2);
    // Finishing before the first reply's 1500 ms pause is over shows that the stalled transfer was
    // given up, not waited out. The back-off adds nothing, as it is recorded instead of slept.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1200));
    EXPECT_EQ(waits().size(), 1u);
}

TEST_F(ClientTest, StopTokenAbandonsTheTransferAndTheWait)
{
    std::stop_source stop;
    svc.script("/ocr/page",
        { Reply::chunked(200, "application/json", { Chunk::raw("{"), Chunk::pause(3000), Chunk::raw("}") }) });
    // The stop comes from another thread while the request is blocked in the 3-second pause, after
    // its first byte of body.
    std::thread later([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        stop.request_stop();
    });
    auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(client->request("POST", "/ocr/page", Json::object(), { .stop = stop.get_token() }), api::Cancelled);
    // Half of the pause: generous for a slow machine, yet too short for the reply to have ended by
    // itself.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
    // Joined before the test goes on, because the thread uses the local stop source and a
    // std::thread destroyed while joinable ends the program.
    later.join();

    // The real back-off wait ends at once as well.
    std::stop_source stop2;
    // Not made through make_client, which would put in the recording sleep. The first real wait
    // would last at least 30 seconds, so an early return can only come from the stop.
    auto real = std::make_unique<WorkerClient>(
        QString::fromStdString(svc.base_url()), tokens, ClientOptions { .base_delay = 30.0, .ca_file = svc.ca_file() });
    svc.script("/ocr/page", { Reply::error(503, "internal") });
    std::thread later2([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        stop2.request_stop();
    });
    start = std::chrono::steady_clock::now();
    EXPECT_THROW(real->request("POST", "/ocr/page", Json::object(), { .stop = stop2.get_token() }), api::Cancelled);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
    later2.join();
}

TEST_F(ClientTest, TokenExpiredRefreshesOncePerCall)
{
    // The service now accepts another access token, so access-0, still held by the client, is
    // answered with token_expired. The refresh token is still good.
    svc.set_tokens("access-fresh", "refresh-0");
    EXPECT_EQ(client->request("POST", "/ocr/page", Json { { "page_id", "p" } })["page_id"], "p");
    const auto sent = svc.requests("/ocr/page");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].bearer(), "access-0");
    // The refresh hands out a new pair; the repeated request must carry the new access token, and
    // the store must hold both parts.
    EXPECT_EQ(sent[1].bearer(), "access-1");
    const auto refresh = svc.requests("/auth/refresh");
    ASSERT_EQ(refresh.size(), 1u);
    EXPECT_EQ(refresh[0].body, "{\"refresh_token\":\"refresh-0\"}");
    EXPECT_FALSE(refresh[0].has_header("Authorization"));
    EXPECT_EQ(tokens->access_token(), "access-1");
    EXPECT_EQ(tokens->refresh_token(), "refresh-1");
    // The repeat after a refresh follows at once and is not counted as a back-off step.
    EXPECT_TRUE(waits().empty());

    // A second token_expired in the same call is raised.
    svc.clear_requests();
    svc.script("/ocr/page", { Reply::error(401, "token_expired"), Reply::error(401, "token_expired") });
    EXPECT_EQ(api_error_of([&] { client->request("POST", "/ocr/page", Json::object()); }).code(), "token_expired");
    EXPECT_EQ(svc.count("/auth/refresh"), 1u);
    // Two requests and one refresh: a service that rejects even fresh tokens cannot keep the
    // client in a loop.
    EXPECT_EQ(svc.count("/ocr/page"), 2u);

    // Not on a request without authorisation.
    svc.clear_requests();
    svc.script("/app/version", { Reply::error(401, "token_expired") });
    EXPECT_EQ(api_error_of([&] { client->app_version(); }).code(), "token_expired");
    // The version request carries no token, so a new one could not help and the error goes
    // straight to the caller.
    EXPECT_EQ(svc.count("/auth/refresh"), 0u);
}

TEST_F(ClientTest, MissingAccessTokenIsRefreshedFirstAndNoTokensSendsNothing)
{
    // With only a refresh token there is nothing to authorise with, so the refresh comes first and
    // no request is wasted on a certain 401.
    tokens->update({ std::nullopt, QStringLiteral("refresh-0") });
    client->request("POST", "/ocr/page", Json::object());
    const auto all = svc.requests();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].path, "/auth/refresh");
    EXPECT_EQ(all[1].bearer(), "access-1");

    svc.clear_requests();
    tokens->clear();
    const ApiError e = api_error_of([&] { client->request("POST", "/ocr/page", Json::object()); });
    EXPECT_EQ(e.code(), "unauthorized");
    // The client makes this 401 itself; the empty request list below shows that the service was
    // not asked.
    EXPECT_EQ(e.status(), 401);
    EXPECT_EQ(e.message(), api::kSignInMessage);
    EXPECT_TRUE(svc.requests().empty());
}

TEST_F(ClientTest, ConcurrentRequestsOnAStaleTokenShareOneRefresh)
{
    constexpr int kThreads = 8;
    svc.set_tokens("not-yet", "refresh-0");
    // Hold the stale-token answers until every request has arrived, so all of
    // them see token_expired for the same token.
    std::mutex m;
    std::condition_variable cv;
    int stale = 0;
    // The handler only delays stale requests and leaves the answer to the service's normal
    // behaviour. Requests with the new token pass straight through.
    svc.on("/ocr/page", [&](const ReceivedRequest& r) {
        if (r.bearer() == "access-0") {
            std::unique_lock lock(m);
            ++stale;
            cv.notify_all();
            // Waiting releases the mutex, so the other handlers can get in and count themselves.
            // The 5-second limit lets a missing request end in a failed count instead of a hang.
            cv.wait_for(lock, std::chrono::seconds(5), [&] { return stale >= kThreads; });
        }
        return svc.builtin(r);
    });
    std::atomic<int> ok = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&] {
            if (client->request("POST", "/ocr/page", Json::object())["text"] == "Распознанный текст")
                ++ok;
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(stale, kThreads);
    EXPECT_EQ(ok, kThreads);
    EXPECT_EQ(svc.count("/auth/refresh"), 1u);
    // Eight stale requests and eight repeats, 16 in all.
    EXPECT_EQ(svc.count("/ocr/page"), 2u * kThreads);
    for (const auto& r : svc.requests("/ocr/page"))
        EXPECT_TRUE(r.bearer() == "access-0" || r.bearer() == "access-1") << r.bearer();
}

TEST_F(ClientTest, RejectedRefreshSignsOutOtherFailuresKeepTheTokens)
{
    TempDir tmp;
    // Backed by a file, unlike the fixture's store, so that the test can see whether signing out
    // also removes what was saved.
    auto stored = std::make_shared<api::TokenStore>(tmp / "auth.bin");
    stored->update({ QStringLiteral("access-0"), QStringLiteral("refresh-0") });
    WorkerClient cl(QString::fromStdString(svc.base_url()), stored,
        { .sleep = [](double, std::stop_token) {}, .ca_file = svc.ca_file() });

    // The service is down while refreshing: the tokens stay as they were.
    svc.set_tokens("other", "refresh-0");
    // Five failures use up the refresh's first attempt and its four repeats. A shorter script
    // would let a later attempt succeed.
    svc.script("/auth/refresh", std::vector<Reply>(5, Reply::error(503, "internal")));
    EXPECT_EQ(api_error_of([&] { cl.request("POST", "/ocr/page", Json::object()); }).code(), "internal");
    EXPECT_EQ(stored->access_token(), "access-0");
    EXPECT_EQ(stored->refresh_token(), "refresh-0");
    EXPECT_TRUE(std::filesystem::exists(tmp / "auth.bin"));

    // The refresh token itself is refused: signed out, file gone.
    svc.set_tokens("other", "refresh-elsewhere");
    EXPECT_EQ(api_error_of([&] { cl.request("POST", "/ocr/page", Json::object()); }).code(), "unauthorized");
    EXPECT_FALSE(stored->access_token());
    EXPECT_FALSE(stored->refresh_token());
    EXPECT_FALSE(std::filesystem::exists(tmp / "auth.bin"));
    // A store opened afresh on the same path finds nothing, so a restart does not bring the old
    // sign-in back.
    EXPECT_FALSE(api::TokenStore(tmp / "auth.bin").refresh_token());
}

TEST_F(ClientTest, AddressReplacementAndClose)
{
    FakeService second;
    // Plain http to a remote host is refused before anything is sent, and the old address stays in
    // use.
    EXPECT_THROW(client->set_base_url("http://example.com/v1"), verdolina::config::InvalidApiUrl);
    // The trailing slash is dropped, so that paths starting with a slash can be appended.
    client->set_base_url(QString::fromStdString(second.base_url() + "/"));
    EXPECT_EQ(client->base_url().toStdString(), second.base_url());
    client->app_version();
    EXPECT_EQ(second.count("/app/version"), 1u);
    EXPECT_EQ(svc.count("/app/version"), 0u);
    client->close();
    // A closed client raises an error and does not open a new connection.
    EXPECT_THROW(client->app_version(), api::HttpError);
    client.reset(); // before `second` stops
}

// A refresh whose first attempt fails is sent again after a wait. In that
// wait the user changes the address (which signs out) or signs in anew: the
// old refresh token goes to no address, the new service least of all, and
// the refresh ends as a missing sign-in. The new service would accept the
// token, so a leak would show as a success.
TEST_F(ClientTest, ARetriedRefreshCarriesItsTokenNowhereElse)
{
    FakeService second;
    const QString second_url = QString::fromStdString(second.base_url());
    svc.set_tokens("access-0", "refresh-0");
    second.set_tokens("access-0", "refresh-0");
    struct Case {
        const char* name;
        // Runs inside the sleep callback, on the requesting thread, between the failed refresh and
        // its repeat.
        std::function<void(WorkerClient&)> in_the_wait;
        // The refresh token expected in the store afterwards: none after a change of address, the
        // new one after a new sign-in.
        std::optional<QString> held_after;
    };
    const Case cases[] = {
        { "address changed", [&](WorkerClient& c) { c.set_base_url(second_url); }, std::nullopt },
        { "signed out, then the address changed",
            [&](WorkerClient& c) {
                c.sign_out();
                c.set_base_url(second_url);
            },
            std::nullopt },
        { "signed in anew at the same address",
            [&](WorkerClient&) {
                tokens->update({ std::nullopt, QStringLiteral("refresh-new") });
            },
            QStringLiteral("refresh-new") },
    };
    for (const Case& c : cases) {
        // The callback needs the client, which does not exist yet when its options are built. The
        // pointer is set right after construction, before any request can wait.
        WorkerClient* live = nullptr;
        auto cl = make_client({ .sleep = [&](double, std::stop_token) { c.in_the_wait(*live); } });
        live = cl.get();
        // Without an access token the request has to begin with a refresh, and the dropped
        // connection below makes that refresh wait and try again.
        tokens->update({ std::nullopt, QStringLiteral("refresh-0") });
        svc.clear_requests();
        svc.script("/auth/refresh", { Reply::dropped_connection() });

        EXPECT_EQ(api_error_code([&] { cl->request("POST", "/ocr/page", Json::object()); }), "unauthorized") << c.name;
        EXPECT_EQ(svc.count("/auth/refresh"), 1u) << c.name; // the failed attempt only
        EXPECT_TRUE(second.requests().empty()) << c.name;
        // In the last row the new sign-in must survive: the old refresh ends in unauthorized but
        // does not clear tokens that it did not send.
        EXPECT_EQ(tokens->refresh_token(), c.held_after) << c.name;
    }

    // An access token alone (its pair came without a refresh token) is of
    // the old address too: the new one starts signed out.
    tokens->update({ QStringLiteral("access-0"), std::nullopt });
    client->set_base_url(second_url);
    // The second service accepts access-0, so a token carried over would make this request
    // succeed.
    EXPECT_EQ(api_error_code([&] { client->request("POST", "/ocr/page", Json::object()); }), "unauthorized");
    EXPECT_TRUE(second.requests().empty());
    client.reset(); // before `second` stops
}

TEST_F(ClientTest, NonFiniteNumbersAreRefusedBeforeSending)
{
    // JSON has no form for NaN or infinity. The first value sits inside an array, so the check
    // must reach nested values as well as top-level ones.
    EXPECT_THROW(
        client->request("POST", "/ocr/page", Json { { "x", Json::array({ std::nan("") }) } }), api::InvalidValue);
    EXPECT_THROW(client->request("POST", "/ocr/page", Json { { "x", INFINITY } }), api::InvalidValue);
    EXPECT_TRUE(svc.requests().empty());
}
