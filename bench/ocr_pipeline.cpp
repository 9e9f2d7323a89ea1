// Recognition throughput and request cost.
//
// BM_OcrPagesPerMinute: 32 distinct pages through OcrPipeline at
// ocr_parallel 8 against the fake service answering every request after
// 2 s; the ideal is 8 pages per 2 s, 240 per minute, and the figure is the
// ratio measured / ideal.
// BM_OcrRequestBuild: WorkerClient::ocr_page for a 5 MiB picture over a
// transport that answers at once, so only the building of the request is
// timed (Base64, the JSON body, headers); reported in ms per request.
#include "api/transport.h"
#include "api/worker_client.h"
#include "ocr/pipeline.h"
#include "storage/database.h"
#include "support/fake_service.h"
#include "support/temp_dir.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <random>

using namespace verdolina;

namespace {

pages::PageImage picture(std::size_t bytes, unsigned seed)
{
    QByteArray data(static_cast<qsizetype>(bytes), '\0');
    std::mt19937 rng(seed);
    for (char& c : data)
        c = static_cast<char>(rng());
    return pages::PageImage(data, QStringLiteral("image/jpeg"), 1568, 1568);
}

void BM_OcrPagesPerMinute(benchmark::State& state)
{
    const int latency_ms = static_cast<int>(state.range(0));
    const int parallel = 8;
    const int n = 32;
    testing::FakeService svc;
    svc.set_latency("/ocr/page", latency_ms);
    testing::TempDir dir;
    auto db = storage::open_database(dir / "data.db", QByteArray(32, 'k'));
    auto tokens = std::make_shared<api::TokenStore>();
    tokens->update({ QStringLiteral("access-0"), QStringLiteral("refresh-0") });
    api::ClientOptions o;
    o.ca_file = svc.ca_file();
    api::WorkerClient client(QString::fromStdString(svc.base_url()), tokens, o);
    unsigned round = 0;
    double minutes = 0;
    for (auto _ : state) {
        std::vector<pages::PreparedPage> pages(n);
        std::vector<pages::PreparedPage*> ptrs;
        for (auto& p : pages) {
            p.source = QStringLiteral("ocr");
            p.image = picture(200 * 1024, ++round); // new content: never cached
            ptrs.push_back(&p);
        }
        ocr::OcrPlan plan;
        plan.pages_count = n;
        const auto consent = ocr::record_consent(*db, plan, true);
        ocr::OcrOptions options;
        options.max_parallel = parallel;
        options.escalate = false;
        ocr::OcrPipeline pipe(*db, client, options);
        const auto start = std::chrono::steady_clock::now();
        const auto r = pipe.run(ptrs, consent);
        minutes += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / 60.0;
        if (static_cast<int>(r.done.size()) != n)
            state.SkipWithError("pages left unrecognised");
    }
    const double ppm = n * static_cast<double>(state.iterations()) / minutes;
    const double ideal = parallel * 60000.0 / latency_ms;
    state.counters["pages_per_min"] = ppm;
    state.counters["ideal"] = ideal;
    state.counters["ratio"] = ppm / ideal;
}
BENCHMARK(BM_OcrPagesPerMinute)->Arg(2000)->Iterations(1)->Unit(benchmark::kSecond);

// Answers every request at once with a small recognition reply.
class InstantTransport : public api::Transport {
public:
    api::HttpResponse send(const api::HttpRequest& request) override
    {
        benchmark::DoNotOptimize(request.body.data());
        api::HttpResponse r;
        r.status = 200;
        r.headers.add("Content-Type", "application/json");
        r.body = R"({"markdown": "текст", "engine": "e"})";
        return r;
    }
    api::HttpResponse stream(const api::HttpRequest& request, const api::ChunkHandler&) override
    {
        return send(request);
    }
};

void BM_OcrRequestBuild(benchmark::State& state)
{
    auto tokens = std::make_shared<api::TokenStore>();
    tokens->update({ QStringLiteral("access-0"), QStringLiteral("refresh-0") });
    api::ClientOptions o;
    o.transport = std::make_shared<InstantTransport>();
    api::WorkerClient client(QStringLiteral("https://service.example/v1"), tokens, o);
    const pages::PageImage img = picture(5 * 1024 * 1024, 7);
    for (auto _ : state)
        benchmark::DoNotOptimize(client.ocr_page(QStringLiteral("00112233445566778899aabb"), img.data, img.media_type,
            QStringLiteral("Текстовый слой страницы"), QStringLiteral("standard")));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * img.data.size()));
}
BENCHMARK(BM_OcrRequestBuild)->Unit(benchmark::kMillisecond);

} // namespace
