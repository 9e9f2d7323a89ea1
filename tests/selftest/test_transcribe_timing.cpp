// The timing mode on a data folder of the test's own, with the mirror out of
// reach: the task settles without "done" and the report says why.
#include "selftest/speech.h"

#include "platform/crypto.h"
#include "support/temp_dir.h"
#include "support/test_mirror.h"
#include "transcribe/models.h"
#include "util/json.h"
#include "util/path.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <cstdlib>
#include <gtest/gtest.h>
#include <iostream>

namespace verdolina::selftest {
namespace {

// transcribe_check runs inside the test process here, so its settings go in through the process
// environment and would reach later tests if the loop at the end did not remove them.
TEST(TranscribeTiming, UnreachableMirrorGivesAReportAndExitCodeOne)
{
    testing::TempDir dir;
    // Temporary files are sent to the test's own folder, so the search for leftovers further down
    // has just this folder to look through.
    qputenv("TMPDIR", util::path_to_utf8(dir.path()).c_str());
    qputenv("VERDOLINA_DATA_DIR", util::path_to_utf8(dir / "data").c_str());
    // A closed port: refused at once, no outside network.
    qputenv("VERDOLINA_MODELS_URL", "http://127.0.0.1:1/");
    qunsetenv("VERDOLINA_SPEECH_PLUGIN");
    const auto out = dir / "timing.json";
    // The test creates no such recording, yet expects a network outcome: the model download
    // settles the run before the missing file counts.
    EXPECT_EQ(transcribe_check(QStringLiteral("нет.wav"), util::path_to_qstring(out)), 1);

    QFile f(util::path_to_qstring(out));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_EQ(bytes.back(), '}');
    const util::Json report = util::parse(bytes);
    // Items come out in the order written, so the comparison below also checks the order of the
    // first three keys.
    std::vector<std::string> keys;
    for (const auto& [k, v] : report.items())
        keys.push_back(k);
    // ASSERT, not EXPECT: with fewer than three keys, begin() + 3 below would step past the end.
    ASSERT_GE(keys.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + 3),
        (std::vector<std::string> { "wav", "models_dir", "download_bytes" }));
    EXPECT_EQ(report["wav"], "нет.wav");
    EXPECT_EQ(report["ok"], false);
    EXPECT_FALSE(report.contains("trace"));
    EXPECT_EQ(report["status"], "waiting_network");
    EXPECT_EQ(report["error"], "network");
    // Compared without a tolerance: the run ended while preparing, so the whole time is
    // preparation time.
    EXPECT_EQ(report["prepare_seconds"], report["total_seconds"]);
    EXPECT_EQ(report["device"], "?/?");
    EXPECT_EQ(report["runtime"], nullptr);
    // rfind with position 0 can match just at the start: a name beginning with the prefix gives 0,
    // while timing.json gives npos and passes.
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        EXPECT_NE(e.path().filename().string().rfind("vd-transcribe-", 0), 0u) << e.path();
    // The user's data folder is not made by this mode.
    EXPECT_FALSE(std::filesystem::exists(dir / "data" / "data.db"));
    for (const char* v : { "TMPDIR", "VERDOLINA_DATA_DIR", "VERDOLINA_MODELS_URL" })
        qunsetenv(v);
}

// The installed program's timing mode end to end: a minute of synthetic
// Russian speech, the model fetched from a loopback mirror into a data folder
// of the test's own, recognised by the stub plugin. The report's stage times
// are printed for the build log.
TEST(TranscribeTiming, OneMinuteOfSpeechThroughTheMirrorAndTheStubPlugin)
{
    testing::TempDir dir;
    const std::string d = util::path_to_utf8(dir.path());
    // The phrase plays once and repeats 12 times, 13 plays in all, then is cut to 60 seconds, so
    // it must last at least 60 / 13, about 4.6 seconds. The && makes a failed espeak-ng show in
    // the exit status too.
    ASSERT_EQ(std::system(("espeak-ng -v ru -s 150 -w '" + d + "/phrase.wav' 'Суд удаляется в совещательную комнату. "
                              "Возражаю, ваша честь, доказательства получены незаконно.' && sox '"
                              + d + "/phrase.wav' '" + d + "/minute.wav' repeat 12 trim 0 60")
                              .c_str()),
        0);

    verdolina::testing::TestMirror mirror;
    const std::string model = "модель", config = "{}", tok = "{}";
    // Size and hash come from the very bytes served below. Size counts bytes, not letters:
    // "модель" is 6 letters but 12 bytes in UTF-8.
    auto entry = [](const std::string& p, const std::string& bytes) {
        return util::Json { { "path", p }, { "size", bytes.size() }, { "sha256", platform::sha256_hex(bytes) } };
    };
    const std::string item = "/models/" + transcribe::MODEL.name.toStdString();
    mirror.put(item + "/manifest.json",
        util::Json { { "files",
                         util::Json::array({ entry("config.json", config), entry("model.bin", model),
                             entry("tokenizer.json", tok) }) } }
            .dump());
    mirror.put(item + "/config.json", config);
    mirror.put(item + "/model.bin", model);
    mirror.put(item + "/tokenizer.json", tok);

    // A copy for the child process alone, so unlike the first test nothing has to be unset
    // afterwards.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), util::path_to_qstring(dir.path()));
    env.insert(QStringLiteral("VERDOLINA_DATA_DIR"), util::path_to_qstring(dir / "data"));
    env.insert(QStringLiteral("VERDOLINA_MODELS_URL"), QString::fromStdString(mirror.base_url() + "/models"));
    env.insert(QStringLiteral("VERDOLINA_SPEECH_PLUGIN"), QStringLiteral(STUB_PLUGIN));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess program;
    program.setProcessEnvironment(env);
    const QString out = util::path_to_qstring(dir / "timing.json");
    program.start(QStringLiteral(PROGRAM),
        { QStringLiteral("--self-test"), QStringLiteral("--self-test-transcribe"), util::path_to_qstring(dir / "minute.wav"),
            QStringLiteral("--self-test-out"), out });
    // Waits up to four minutes; on a timeout the test stops here.
    ASSERT_TRUE(program.waitForFinished(240000));
    const QByteArray printed = program.readAllStandardOutput();
    EXPECT_EQ(program.exitCode(), 0) << printed.toStdString() << program.readAllStandardError().toStdString();

    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const util::Json report = util::parse(f.readAll());
    EXPECT_EQ(report["ok"], true);
    EXPECT_EQ(report["status"], "done");
    EXPECT_NEAR(report["duration"].get<double>(), 60.0, 0.5);
    EXPECT_FALSE(report["text"].get<std::string>().empty());
    // The report gives the catalogue's approximate size, not the 12 + 2 + 2 = 16 bytes the mirror
    // serves for the three files.
    EXPECT_EQ(report["download_bytes"], transcribe::MODEL.approx_bytes);
    // One request: the model was neither fetched twice nor retried.
    EXPECT_EQ(mirror.count(item + "/model.bin"), 1u);
    EXPECT_TRUE(std::filesystem::exists(dir / "data" / "models" / transcribe::MODEL.name.toStdString() / "model.bin"));
    std::cout << "timing mode: prepare " << report["prepare_seconds"] << " s, transcribe "
              << report["transcribe_seconds"] << " s, total " << report["total_seconds"] << " s\n";
}

} // namespace
} // namespace verdolina::selftest
