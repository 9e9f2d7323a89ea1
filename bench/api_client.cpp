// Event-stream parsing speed, and requests per second over one kept-alive
// connection against a new connection for every request, on the fake service
// at 127.0.0.1 (the ratio is the figure).
#include "api/sse.h"
#include "api/worker_client.h"
#include "support/fake_service.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <string>

using namespace verdolina;

namespace {

std::string sample_stream()
{
    std::string body = "event: start\ndata: {\"engine\":\"e\",\"prompt_version\":\"p\"}\n\n";
    const std::string piece = "Истец просит взыскать неустойку за просрочку исполнения обязательства. ";
    for (int i = 0; i < 4096; ++i) {
        body += "event: delta\ndata: {\"text\":\"" + piece + std::to_string(i) + "\"}\n\n";
        // From i = 0 on, each 64th delta is followed by a ping, 64 of them in all, and by a
        // comment line. No blank line ends that comment, so it runs straight into the next event's
        // lines.
        if (i % 64 == 0)
            body += "event: ping\ndata: {}\n\n: keep-alive\n";
    }
    body += "event: done\ndata: {\"stop_reason\":\"end_turn\",\"usage\":{\"output_tokens\":4096}}\n\n";
    return body;
}

void BM_EventStreamParse(benchmark::State& state)
{
    const std::string body = sample_stream();
    // A delta takes about 170 bytes, as its Cyrillic letters are two bytes each. Pieces of 16384
    // bytes hold many whole events, while pieces of 256 keep cutting lines, and even letters, in
    // two, so the parser must carry the rest over to the next feed.
    const std::size_t chunk = static_cast<std::size_t>(state.range(0));
    std::size_t events = 0;
    for (auto _ : state) {
        // A new stream for each pass, so that nothing buffered in one pass reaches the next. The
        // sink adds up the data sizes to give the parsed events a use.
        api::EventStream stream;
        auto sink = [&](const api::StreamEvent& e) { events += e.data.size(); };
        for (std::size_t i = 0; i < body.size(); i += chunk)
            stream.feed(std::string_view(body).substr(i, chunk), sink);
        stream.finish(sink);
        benchmark::DoNotOptimize(events);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_EventStreamParse)->Arg(16384)->Arg(256);

// Requests per second of a series of GET /app/version, with kept-alive
// connections or with "Connection: close" on every request.
double requests_per_second(api::WorkerClient& client, bool keep_alive, int n)
{
    api::RequestOptions options;
    // The caller's token store is never filled, so the requests go out without authorisation.
    options.auth = false;
    if (!keep_alive)
        options.headers.add("Connection", "close");
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i)
        benchmark::DoNotOptimize(client.request("GET", "/app/version", std::nullopt, options));
    return n / std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_KeptAliveAgainstNewConnections(benchmark::State& state)
{
    const bool https = state.range(0) != 0;
    testing::FakeService svc(https ? testing::FakeService::Scheme::Https : testing::FakeService::Scheme::Http);
    double kept = 0, fresh = 0;
    int rounds = 0;
    {
        api::ClientOptions options;
        options.ca_file = svc.ca_file();
        api::WorkerClient client(QString::fromStdString(svc.base_url()), std::make_shared<api::TokenStore>(), options);
        requests_per_second(client, true, 5); // warm up: the first connection
        for (auto _ : state) {
            // Both series run in every iteration, so a slow spell of the machine tends to touch
            // both sides of the ratio.
            kept += requests_per_second(client, true, 100);
            fresh += requests_per_second(client, false, 100);
            ++rounds;
        }
    }
    state.counters["kept_alive_req_per_s"] = kept / rounds;
    state.counters["new_connection_req_per_s"] = fresh / rounds;
    // Both sums cover the same rounds, so the count cancels out: 6000 against 2000 gives 3
    // whatever the number of rounds.
    state.counters["ratio"] = kept / fresh;
}
// Much of a request is spent waiting on the socket, which CPU time would miss, so wall time is
// used.
BENCHMARK(BM_KeptAliveAgainstNewConnections)
    ->Arg(1)
    ->Arg(0)
    ->ArgName("https")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
