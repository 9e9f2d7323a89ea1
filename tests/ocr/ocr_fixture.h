/*
 * Gives the recognition tests a real encrypted-at-key database, a client and a fake service, so
 * that a run goes through the whole path from page to HTTP request and back. A test builds pages
 * from seeds, scripts replies with answer, records a consent and runs a pipeline over pointers to
 * its pages. The service handler finds the scripted reply by hashing the picture it received, so
 * the order in which requests arrive does not matter. The reply table is shared between the test
 * and the handler and is guarded by a mutex.
 */
#pragma once
// A real database, the fake service with a recognition handler scripted per
// picture, and pages made of real PNG pictures.
#include "api/worker_client.h"
#include "ocr/pipeline.h"
#include "storage/database.h"
#include "storage/storage_fixtures.h"
#include "support/fake_service.h"
#include "support/temp_dir.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace verdolina::testing {

// A small PNG of its own content for every seed.
inline pages::PageImage picture(int seed)
{
    QImage img(8, 8, QImage::Format_RGB32);
    // The multiplier is odd, so seeds less than 2^24 apart give different colours, hence different
    // bytes and hashes. Seed 1, for example, gives 0x103F1F.
    img.fill(QColor::fromRgb(static_cast<QRgb>(0x102030u + static_cast<unsigned>(seed) * 7919u)));
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return pages::PageImage(png, QStringLiteral("image/png"), 8, 8);
}

// The page's text is left unset, which is what makes a pipeline select it; the seed serves both as
// page number and as picture content.
inline pages::PreparedPage scan_page(
    int seed, const QString& file = QStringLiteral("scan.pdf"), std::optional<QString> hint = std::nullopt)
{
    pages::PreparedPage p;
    p.file = file;
    p.page = seed;
    p.source = QStringLiteral("ocr");
    p.kind = QStringLiteral("pdf_page");
    p.image = picture(seed);
    p.text_layer_hint = std::move(hint);
    return p;
}

// The pointers lead into the given vector, so take them after the last push_back: growth would
// leave them dangling.
inline std::vector<pages::PreparedPage*> ptrs(std::vector<pages::PreparedPage>& pages)
{
    std::vector<pages::PreparedPage*> out;
    for (auto& p : pages)
        out.push_back(&p);
    return out;
}

struct OcrTest : ::testing::Test {
    FakeService svc; // first: outlives the client
    TempDir dir;
    std::unique_ptr<storage::Database> db = storage::open_database(dir / "data.db", test_key('k'));
    std::shared_ptr<api::TokenStore> tokens = std::make_shared<api::TokenStore>();
    std::unique_ptr<api::WorkerClient> client;

    // What the service answers for a picture (by its SHA-256) at a quality;
    // pictures without an entry get "текст <sha prefix>".
    std::mutex replies_mutex;
    std::map<std::pair<QString, std::string>, Reply> replies;

    void SetUp() override
    {
        tokens->update({ QStringLiteral("access-0"), QStringLiteral("refresh-0") });
        api::ClientOptions o;
        o.ca_file = svc.ca_file();
        // No retries and a sleep that returns at once: one call of the client is one request, so
        // tests can count requests exactly.
        o.max_retries = 0;
        o.sleep = [](double, std::stop_token) {};
        client = std::make_unique<api::WorkerClient>(QString::fromStdString(svc.base_url()), tokens, o);
        svc.on("/ocr/page", [this](const ReceivedRequest& r) {
            const util::Json body = r.json();
            const QByteArray bytes
                = QByteArray::fromBase64(QByteArray::fromStdString(body["image"].get<std::string>()));
            // Only the hash is wanted here, so the size is passed as 0 by 0.
            const QString sha = pages::PageImage(bytes, QStringLiteral("image/png"), 0, 0).sha256;
            // Held until the reply has been copied out, so a test may change the table while the
            // service is answering.
            std::lock_guard lock(replies_mutex);
            auto it = replies.find({ sha, body["quality"].get<std::string>() });
            if (it != replies.end())
                return it->second;
            return Reply::json({ { "page_id", body["page_id"] }, { "markdown", "текст " + sha.left(6).toStdString() },
                { "unclear", util::Json::array() }, { "engine", "fake-ocr" }, { "prompt_version", "ocr-1" } });
        });
    }

    void answer(const pages::PageImage& img, const std::string& quality, Reply reply)
    {
        std::lock_guard lock(replies_mutex);
        replies.insert_or_assign({ img.sha256, quality }, std::move(reply));
    }

    // Writes an accepted decision to the journal, since a consent that exists only in memory would
    // be refused by the run.
    ocr::OcrConsent consent_for(int pages)
    {
        ocr::OcrPlan plan;
        plan.pages_count = pages;
        plan.files_count = 1;
        return ocr::record_consent(*db, plan, true);
    }

    std::vector<util::Json> sent() const
    {
        std::vector<util::Json> out;
        for (const auto& r : svc.requests("/ocr/page"))
            out.push_back(r.json());
        return out;
    }
};

} // namespace verdolina::testing
