// The timing mode on a data folder of the test's own, with the mirror out of
// reach: the task settles without "done" and the report says why.
#include "selftest/speech.h"

#include "support/temp_dir.h"
#include "util/json.h"
#include "util/path.h"

#include <QFile>
#include <gtest/gtest.h>

namespace verdolina::selftest {
namespace {

TEST(TranscribeTiming, UnreachableMirrorGivesAReportAndExitCodeOne)
{
    testing::TempDir dir;
    qputenv("TMPDIR", util::path_to_utf8(dir.path()).c_str());
    qputenv("VERDOLINA_DATA_DIR", util::path_to_utf8(dir / "data").c_str());
    // A closed port: refused at once, no outside network.
    qputenv("VERDOLINA_MODELS_URL", "http://127.0.0.1:1/");
    qunsetenv("VERDOLINA_SPEECH_PLUGIN");
    const auto out = dir / "timing.json";
    EXPECT_EQ(transcribe_check(QStringLiteral("нет.wav"), util::path_to_qstring(out)), 1);

    QFile f(util::path_to_qstring(out));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_EQ(bytes.back(), '}');
    const util::Json report = util::parse(bytes);
    std::vector<std::string> keys;
    for (const auto& [k, v] : report.items())
        keys.push_back(k);
    ASSERT_GE(keys.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + 3),
        (std::vector<std::string> { "wav", "models_dir", "download_bytes" }));
    EXPECT_EQ(report["wav"], "нет.wav");
    EXPECT_EQ(report["ok"], false);
    EXPECT_FALSE(report.contains("trace"));
    EXPECT_EQ(report["status"], "waiting_network");
    EXPECT_EQ(report["error"], "network");
    EXPECT_EQ(report["prepare_seconds"], report["total_seconds"]);
    EXPECT_EQ(report["device"], "?/?");
    EXPECT_EQ(report["runtime"], nullptr);
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        EXPECT_NE(e.path().filename().string().rfind("vd-transcribe-", 0), 0u) << e.path();
    // The user's data folder is not made by this mode.
    EXPECT_FALSE(std::filesystem::exists(dir / "data" / "data.db"));
    for (const char* v : { "TMPDIR", "VERDOLINA_DATA_DIR", "VERDOLINA_MODELS_URL" })
        qunsetenv(v);
}

} // namespace
} // namespace verdolina::selftest
