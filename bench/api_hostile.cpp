// Hostile answers of the fake service at 127.0.0.1 with the client's own
// caps: the most answer bytes the client held for a gzip bomb (1 GiB of
// zeros, about 1 MiB on the wire) and for an endless stream of deltas, each
// against its cap (the figure: peak <= cap plus one buffer); and the time
// from a cancel to the return of a call in a long wait between attempts.
#include "api/worker_client.h"
#include "support/fake_service.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

using namespace verdolina;
using verdolina::testing::FakeService;
using verdolina::testing::Reply;

namespace {

std::unique_ptr<api::WorkerClient> make_client(FakeService& svc, double base_delay = 1.0)
{
    auto tokens = std::make_shared<api::TokenStore>();
    tokens->update({ QStringLiteral("access-0"), QStringLiteral("refresh-0") });
    api::ClientOptions options;
    options.ca_file = svc.ca_file();
    options.max_retries = 0;
    options.base_delay = base_delay;
    return std::make_unique<api::WorkerClient>(QString::fromStdString(svc.base_url()), tokens, std::move(options));
}

const api::ClientOptions kDefaults;

void report(benchmark::State& state, std::size_t peak, std::size_t cap)
{
    state.counters["peak_MiB"] = double(peak) / double(api::kMiB);
    state.counters["cap_MiB"] = double(cap) / double(api::kMiB);
    state.counters["over_cap_KiB"] = (double(peak) - double(cap)) / 1024.0;
}

void BM_GzipBombPeakBytes(benchmark::State& state)
{
    FakeService svc;
    const Reply bomb = Reply::gzip_bomb(std::size_t(1) << 30);
    std::size_t peak = 0;
    for (auto _ : state) {
        auto client = make_client(svc);
        svc.script("/ocr/page", { bomb });
        try {
            client->request("POST", "/ocr/page", util::Json::object());
        } catch (const api::ApiError& e) {
            benchmark::DoNotOptimize(e.code());
        }
        peak = std::max(peak, client->peak_held_bytes());
    }
    state.counters["wire_KiB"] = double(bomb.body.size()) / 1024.0;
    report(state, peak, kDefaults.max_json_bytes);
}
BENCHMARK(BM_GzipBombPeakBytes)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_EndlessStreamPeakBytes(benchmark::State& state)
{
    FakeService svc;
    const std::string delta = "event: delta\ndata: {\"text\":\"" + std::string(16000, 'x') + "\"}\n\n";
    std::size_t peak = 0;
    for (auto _ : state) {
        auto client = make_client(svc);
        svc.script("/llm/messages", { Reply::endless(200, "text/event-stream", {}, delta) });
        const util::Json messages = util::Json::array({ { { "role", "user" }, { "content", "Вопрос" } } });
        try {
            client->messages_stream("chat", messages);
        } catch (const api::ApiError& e) {
            benchmark::DoNotOptimize(e.code());
        }
        peak = std::max(peak, client->peak_held_bytes());
    }
    report(state, peak, kDefaults.max_stream_text_bytes + kDefaults.max_event_bytes);
}
BENCHMARK(BM_EndlessStreamPeakBytes)->Unit(benchmark::kMillisecond)->Iterations(3);

// A 503, then the real 30-second wait before the next attempt; the stop
// request comes while the call waits. The time is from the request to the
// return of the call.
void BM_CancelDuringALongWait(benchmark::State& state)
{
    FakeService svc;
    auto tokens = std::make_shared<api::TokenStore>();
    tokens->update({ QStringLiteral("access-0"), QStringLiteral("refresh-0") });
    api::ClientOptions options;
    options.ca_file = svc.ca_file();
    options.base_delay = 30.0;
    api::WorkerClient client(QString::fromStdString(svc.base_url()), tokens, std::move(options));
    double worst = 0.0;
    for (auto _ : state) {
        svc.clear_requests();
        svc.script("/ocr/page", { Reply::error(503, "internal") });
        std::stop_source stop;
        std::chrono::steady_clock::time_point returned;
        std::thread call([&] {
            try {
                api::RequestOptions ro;
                ro.stop = stop.get_token();
                client.request("POST", "/ocr/page", util::Json::object(), ro);
            } catch (const api::Cancelled&) {
            }
            returned = std::chrono::steady_clock::now();
        });
        while (svc.count("/ocr/page") == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(20)); // into the wait
        const auto asked = std::chrono::steady_clock::now();
        stop.request_stop();
        call.join();
        const double took = std::chrono::duration<double>(returned - asked).count();
        worst = std::max(worst, took);
        state.SetIterationTime(took);
    }
    state.counters["worst_ms"] = worst * 1000.0;
}
BENCHMARK(BM_CancelDuringALongWait)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(20);

} // namespace
