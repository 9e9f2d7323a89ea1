// A system without the HTTP library: this binary's loader refuses
// libcurl.so.4 (the link wraps dlopen). Every caller must see a failed
// connection in its own terms, never an internal error: the service client
// waits for the network, a speech download and an update download report
// no connection, and the cause is logged once.
#include "api/worker_client.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "transcribe/downloader.h"
#include "update/download.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>

extern "C" void* __real_dlopen(const char* file, int mode);

extern "C" void* __wrap_dlopen(const char* file, int mode)
{
    if (file && std::strstr(file, "libcurl"))
        return nullptr;
    return __real_dlopen(file, mode);
}

using namespace verdolina;
using namespace verdolina::testing;
using util::Json;

TEST(WithoutCurl, EveryCallerSeesAFailedConnection)
{
    LogCapture log("api");
    TempDir tmp;

    // The service client: repeated with back-off like any outage, then the
    // network's own error, which the task engine waits on.
    std::vector<double> waits;
    auto tokens = std::make_shared<api::TokenStore>();
    tokens->update({ QStringLiteral("access-0"), QStringLiteral("refresh-0") });
    api::WorkerClient client(QStringLiteral("https://service.example/v1"), tokens,
        { .sleep = [&](double s, std::stop_token) { waits.push_back(s); }, .jitter = [] { return 0.0; } });
    try {
        client.request("POST", "/ocr/page", Json::object());
        ADD_FAILURE() << "no failure";
    } catch (const api::NetworkUnavailable& e) {
        EXPECT_EQ(e.message(), api::user_message(QStringLiteral("network")));
        EXPECT_THROW(std::rethrow_exception(e.cause()), api::TransportError);
    }
    EXPECT_EQ(waits, (std::vector<double> { 1, 2, 4, 8 }));
    const Json messages = Json::array({ { { "role", "user" }, { "content", "Вопрос" } } });
    EXPECT_THROW(client.messages_stream("chat", messages), api::NetworkUnavailable);
    EXPECT_THROW(client.catalog(), api::NetworkUnavailable);

    // The speech download: no connection, so the page and the task wait
    // for the network; no other host answers either.
    transcribe::Downloader dl;
    EXPECT_THROW(dl.get_json(QStringLiteral("https://mirror.example/m/manifest.json")), api::NetworkUnavailable);
    const transcribe::FileSpec spec { QStringLiteral("f.bin"), QStringLiteral("https://mirror.example/f.bin"), 3 };
    EXPECT_THROW(dl.download(spec, tmp / "f.bin"), api::NetworkUnavailable);
    EXPECT_FALSE(dl.can_connect(QStringLiteral("https://hub.example")));

    // The update download: the notifier's own sentence for no connection.
    update::UpdateInfo info { QStringLiteral("1.2.3"), QStringLiteral("https://updates.example/Setup.exe"),
        QString(64, u'0'), {}, {} };
    try {
        update::download_update(info, tmp / "updates");
        ADD_FAILURE() << "no failure";
    } catch (const update::UpdateError& e) {
        EXPECT_EQ(e.message(), update::DOWNLOAD_NO_CONNECTION);
    }
    EXPECT_FALSE(std::filesystem::exists(update::partial_path(tmp / "updates", info.version)));

    const auto lines = log.messages();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                  [](const std::string& m) { return m.find("libcurl.so.4") != std::string::npos; }),
        1)
        << "the cause, once";
}
