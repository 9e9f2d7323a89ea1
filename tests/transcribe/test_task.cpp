// The transcription task end to end: the stub plugin decodes in the test
// worker and recognises, the model comes from the loopback mirror, the
// queue is a real encrypted database.
#include "platform/crypto.h"
#include "support/env.h"
#include "support/test_mirror.h"
#include "tasks/task_fixtures.h"
#include "transcribe/audio_fixtures.h"
#include "transcribe/outcome.h"
#include "transcribe/task.h"
#include "util/path.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <thread>
#include <type_traits>

using namespace verdolina;
using namespace verdolina::transcribe;
using namespace verdolina::transcribe::test;
using verdolina::testing::TaskDb;
using verdolina::testing::TempDir;
using verdolina::testing::TestMirror;
using Json = util::Json;
namespace fs = std::filesystem;

// Interrupted stays outside std::exception so that a handler for std::exception around a step
// cannot turn a shutdown into a failed task; the shutdown test below expects it to reach the
// caller of run().
static_assert(!std::is_base_of_v<std::exception, Interrupted>, "the step loop must let Interrupted through");

namespace {

// Members are built in declaration order and models is computed from tdb.dir, so tdb has to stay
// above it. The environment variables are process-wide: SetUp points them at the stub plugin and
// this mirror's address, and TearDown removes them even when a test has changed them midway.
struct TaskFixture : ::testing::Test {
    TaskDb tdb;
    TempDir media;
    TestMirror mirror;
    fs::path models = tdb.dir / "models";
    // Filled by the progress callback of every runner made here and not emptied between runs, so a
    // check that a stage is silent has to come before a later run reports on that stage. Guarded
    // by events_mutex.
    std::vector<tasks::ProgressEvent> events;
    std::mutex events_mutex;
    // Runs on the thread that reports the progress and is not guarded by events_mutex: assign it
    // while no run is active, and lock inside it when two runs overlap.
    std::function<void(const tasks::ProgressEvent&)> hook;
    std::unique_ptr<WithDecoder> decoder;

    void SetUp() override
    {
        verdolina::testing::set_env(SPEECH_PLUGIN_ENV, STUB_PLUGIN);
        verdolina::testing::set_env("VERDOLINA_MODELS_URL", mirror.base_url() + "/models");
        decoder = std::make_unique<WithDecoder>();
    }
    void TearDown() override
    {
        verdolina::testing::unset_env(SPEECH_PLUGIN_ENV);
        verdolina::testing::unset_env("VERDOLINA_MODELS_URL");
    }

    // An empty hub keeps the default of the options. The callback captures the fixture, so a
    // runner must not outlive it.
    std::unique_ptr<TranscriptionRunner> runner(const QString& hub = {})
    {
        TranscriptionOptions o;
        if (!hub.isEmpty())
            o.hub = hub;
        o.on_progress = [this](const tasks::ProgressEvent& e) {
            {
                std::lock_guard lock(events_mutex);
                events.push_back(e);
            }
            // Called after the lock is released: a hook may block, as in the queue test, while
            // another thread still records its events, and it may call messages() without locking
            // the same mutex twice.
            if (hook)
                hook(e);
        };
        return std::make_unique<TranscriptionRunner>(*tdb.db, models, o);
    }

    // Puts one-byte files and the installation record in place, which is enough for ready() to
    // accept the model without a download. The stub never needs real weights.
    void install_model()
    {
        const fs::path d = models / MODEL.name.toStdString();
        for (const char* f : {"config.json", "model.bin", "tokenizer.json"})
            write_file(d / f, "x");
        write_installed(d, MODEL.name, Source {"mirror", {}, "o"});
    }

    // Silence with tone bursts (start, end) in seconds, as 16 kHz WAV.
    fs::path recording(const char* name, double seconds, std::vector<std::pair<double, double>> bursts)
    {
        std::vector<float> x(static_cast<std::size_t>(seconds * SR), 0.0f);
        for (auto [a, b] : bursts) {
            const auto t = tone(220, static_cast<std::size_t>((b - a) * SR), 0.4);
            // Nothing checks the bounds here, so a burst must have start < end and finish within
            // the recording. In a 6 second file {3.5, 5} copies 24000 samples to offset 56000,
            // inside the 96000 available.
            std::copy(t.begin(), t.end(), x.begin() + static_cast<std::ptrdiff_t>(a * SR));
        }
        return make_wav(media / util::path_from_utf8(name), 1, 2, 16000, pcm16(x));
    }

    // Returns copies in order of arrival, taken under the lock, and leaves out events that carry
    // no message.
    std::vector<QString> messages(const QString& stage)
    {
        std::lock_guard lock(events_mutex);
        std::vector<QString> out;
        for (const auto& e : events)
            if (e.stage == stage && e.message)
                out.push_back(*e.message);
        return out;
    }
};

std::vector<std::string> texts(const Transcript& t)
{
    std::vector<std::string> out;
    for (const auto& s : t.segments)
        out.push_back(s.text.toStdString());
    return out;
}

} // namespace

TEST_F(TaskFixture, StartStoresThePayloadAndTheQueriesReadIt)
{
    auto r = runner();
    // An unknown preset has to be refused before anything is stored, hence the empty queue
    // afterwards.
    EXPECT_THROW(r->start("/x.wav", "nope"), std::invalid_argument);
    EXPECT_TRUE(r->queue.list().empty());
    const auto id = r->start("/x.wav", DEFAULT_PRESET, std::nullopt, std::nullopt, true);
    const Json p = r->queue.get(id).payload;
    // Serialised text is compared, so the key order, the explicit nulls and 0.0 rather than 0 are
    // all part of the check.
    EXPECT_EQ(p.dump(), R"({"path":"/x.wav","preset":"turbo","case_id":null,"session_date":null,"allow_thirdparty":true,"done_until":0.0,"segments":[]})");
    EXPECT_EQ(r->transcript(id), std::nullopt);
    EXPECT_TRUE(r->finished().empty());
    r->set_case(id, 7, QStringLiteral("2024-05-01"));
    // The two arguments behave differently: a missing case clears the stored one, while a null
    // date leaves the earlier date as it was.
    r->set_case(id, std::nullopt, QString());
    EXPECT_EQ(r->queue.get(id).payload["session_date"], "2024-05-01");
    EXPECT_TRUE(r->queue.get(id).payload["case_id"].is_null());
    EXPECT_THROW(r->set_case(999, 1), tasks::TaskNotFound);

    // The component is importable (the plugin of the environment): the model alone counts.
    EXPECT_EQ(r->download_size(DEFAULT_PRESET), MODEL.approx_bytes);
    // With the plugin variable gone the component has to be fetched as well, so the size grows by
    // a fixed amount on top of the model.
    verdolina::testing::unset_env(SPEECH_PLUGIN_ENV);
    EXPECT_EQ(r->download_size(DEFAULT_PRESET), MODEL.approx_bytes + 73400320);
    install_model();
    verdolina::testing::set_env(SPEECH_PLUGIN_ENV, STUB_PLUGIN);
    EXPECT_TRUE(r->ready(DEFAULT_PRESET));
    // With plugin and model in place there is nothing to fetch, so no source is named. The request
    // count covers the whole test so far: none of the calls above may have touched the mirror.
    EXPECT_EQ(r->probe_sources(DEFAULT_PRESET), "none");
    EXPECT_EQ(mirror.total_requests(), 0u);

    std::vector<std::int64_t> resumed;
    TranscriptionOptions o;
    o.on_resume = [&](std::int64_t t) { resumed.push_back(t); };
    TranscriptionRunner with_resume(*tdb.db, models, o);
    // A task of another kind in the same queue; resume_all must pass it over and hand just the
    // transcription to on_resume. The callback receives the id instead of the task being run, so
    // the status is still queued.
    r->queue.enqueue("other", Json::object());
    EXPECT_TRUE(with_resume.resume_all().empty());
    EXPECT_EQ(resumed, std::vector<std::int64_t> {id});
    EXPECT_EQ(r->queue.get(id).status, "queued");
}

TEST_F(TaskFixture, PrepareDownloadsTheModelThenRecognises)
{
    const std::string model = "модель", config = "{}", tok = "{}";
    // Size and digest come from the same bytes that are served below, so the download passes its
    // checks. The size is in bytes, not letters: "модель" counts as 12.
    auto entry = [](const std::string& p, const std::string& d) {
        return Json {{"path", p}, {"size", d.size()}, {"sha256", platform::sha256_hex(d)}};
    };
    const std::string item = "/models/" + MODEL.name.toStdString();
    mirror.put(item + "/manifest.json",
        Json {{"files", Json::array({entry("config.json", config), entry("model.bin", model), entry("tokenizer.json", tok)})}}.dump());
    mirror.put(item + "/config.json", config);
    mirror.put(item + "/model.bin", model);
    mirror.put(item + "/tokenizer.json", tok);
    const fs::path wav = recording("заседание.wav", 6, {{1, 2}, {3.5, 5}});
    auto r = runner();
    // The probe finds the mirror because the manifest was put there first.
    EXPECT_EQ(r->probe_sources(DEFAULT_PRESET), "mirror");
    const auto id = r->start(util::path_to_qstring(wav));
    const tasks::Task t = r->run(id);
    // ASSERT rather than EXPECT: the lines below dereference the transcript, which a failed task
    // may not have.
    ASSERT_EQ(t.status, "done") << (t.error ? t.error->toStdString() : "");
    EXPECT_TRUE(r->store.installed(MODEL));
    EXPECT_FALSE(messages("prepare").empty());
    EXPECT_TRUE(messages("prepare").back().startsWith("Загрузка модуля распознавания речи: "));
    const Transcript tr = *r->transcript(id);
    EXPECT_EQ(tr.source, "заседание.wav");
    EXPECT_EQ(texts(tr), (std::vector<std::string> {"фраза 1", "фраза 2"}));
    EXPECT_NEAR(tr.segments[1].start, 3.5, 0.05);
    EXPECT_EQ(tr.duration, 6.0);
    EXPECT_EQ(tr.preset, "turbo");
    EXPECT_EQ(tr.segments[0].feat->size(), 50u);
    EXPECT_EQ(r->finished().size(), 1u);
    // Once the task is done the working list is emptied, and the transcript is read from the
    // stored result.
    EXPECT_TRUE(r->queue.get(id).payload["segments"].empty());
    EXPECT_EQ(r->engines().begin()->second.get(), r->engines().at("turbo").get());
    // An edit is stored as the result; the task stays done.
    Transcript edited = tr;
    edited.segments[0].role = QStringLiteral("Судья");
    r->save_transcript(id, edited);
    EXPECT_EQ(r->transcript(id)->segments[0].role, "Судья");
    EXPECT_EQ(r->queue.get(id).payload["edited"], true);
    EXPECT_EQ(r->queue.get(id).status, "done");
}

TEST_F(TaskFixture, AShutdownAfterAFragmentResumesThereWithTheSavedSegments)
{
    install_model();
    // Two bursts lie before the point where the first fragment ends and one after it, so the saved
    // state differs from both an empty and a complete result.
    const fs::path wav = recording("long.wav", 620, {{10, 11}, {300, 301.5}, {605, 606}});
    auto r = runner();
    const auto id = r->start(util::path_to_qstring(wav));
    hook = stop_after_first_fragment(r->stopping);
    EXPECT_THROW(r->run(id), Interrupted);
    const tasks::Task left = r->queue.get(id);
    // The interrupted task keeps the status running, and its payload holds all that the next run
    // needs to go on.
    EXPECT_EQ(left.status, "running");
    EXPECT_EQ(left.step, "transcribe");
    // The first fragment ends in the silence between 301.5 and 605 seconds, so two of the three
    // segments are saved with it.
    EXPECT_EQ(left.payload["done_until"], 580.05);
    EXPECT_EQ(left.payload["segments"].size(), 2u);
    EXPECT_EQ(left.payload["duration"], 620.0);
    EXPECT_EQ(r->transcript(id)->segments.size(), 2u); // the partial transcript

    // The next start of the program: a new runner over the reopened file.
    hook = nullptr;
    // The hook was made from this runner's stopping flag and the runner works on *tdb.db, so the
    // hook goes first, then the runner, and the database is reopened last.
    r.reset();
    tdb.reopen();
    auto again = runner();
    ASSERT_EQ(again->run(id).status, "done");
    const Transcript tr = *again->transcript(id);
    // The stub's numbering starts again with the new run, so the second "фраза 1" shows that the
    // first two segments came from the payload and were not recognised anew.
    EXPECT_EQ(texts(tr), (std::vector<std::string> {"фраза 1", "фраза 2", "фраза 1"}));
    // Times count from the start of the recording. Measured from the resume point the segment
    // would begin near 24.95.
    EXPECT_NEAR(tr.segments[2].start, 605, 0.05);
}

TEST_F(TaskFixture, CancelAndACaseSetDuringRecognition)
{
    install_model();
    const fs::path wav = recording("a.wav", 8, {{1, 2}, {4, 5}, {6, 7}});
    auto r = runner();
    const auto keep = r->start(util::path_to_qstring(wav));
    // The case is changed from inside a running recognition, between the runner's own writes to
    // the payload. Those later writes must not put the old case or date back.
    hook = [&](const tasks::ProgressEvent& e) {
        if (e.message && e.message->startsWith("Распознано"))
            r->set_case(keep, 42, QStringLiteral("2024-05-20"));
    };
    ASSERT_EQ(r->run(keep).status, "done");
    EXPECT_EQ(r->queue.get(keep).payload["case_id"], 42);
    EXPECT_EQ(r->queue.get(keep).payload["session_date"], "2024-05-20");

    // Cancelling from the progress callback ends run() with a normal return and the status
    // cancelled, unlike a shutdown, which throws. No partial result may be stored.
    const auto gone = r->start(util::path_to_qstring(wav));
    hook = [&](const tasks::ProgressEvent& e) {
        if (e.message && e.message->startsWith("Распознано"))
            r->cancel(gone);
    };
    EXPECT_EQ(r->run(gone).status, "cancelled");
    EXPECT_FALSE(r->queue.get(gone).payload.contains("result"));
}

TEST_F(TaskFixture, FailuresOfTheRecordingAndTheEngine)
{
    install_model();
    auto r = runner();
    const auto missing = r->start("/nowhere/x.wav");
    EXPECT_EQ(r->run(missing).error, "file_missing");
    EXPECT_TRUE(messages("transcribe").empty()); // no "Подготовка модели"
    // The samples are as ordinary as in the other tests; the file name is what makes the decoder
    // fail. The failure has to come back as an error code of the task.
    const auto crash = r->start(util::path_to_qstring(recording("crash-decoder.wav", 2, {{0.5, 1.5}})));
    EXPECT_EQ(r->run(crash).error, "audio_unreadable");

    // A component that counts as installed but whose plugin is gone.
    verdolina::testing::unset_env(SPEECH_PLUGIN_ENV);
    // The variable and the active plugin are both cleared, so neither can supply an engine to the
    // new runner.
    set_active_plugin(std::nullopt);
    SpeechRuntime rt(models);
    fs::create_directories(rt.site() / "verdolina_speech");
    write_file(rt.dir() / "installed.json", "{}");
    auto fresh = runner();
    const auto no_rt = fresh->start(util::path_to_qstring(recording("b.wav", 2, {})));
    EXPECT_EQ(fresh->run(no_rt).error, "runtime_missing");
    // An engine that failed to load must not stay in the map, where a later run could pick it up.
    EXPECT_TRUE(fresh->engines().empty());
}

// Two threads meet through the hook. The first run stops at "Подготовка модели" until the second
// reports that it is queued, which proves that they overlap. If either message changes, the test
// hangs instead of failing.
TEST_F(TaskFixture, ASecondRecognitionWaitsInTheQueue)
{
    install_model();
    const fs::path wav = recording("a.wav", 4, {{1, 2}});
    auto r = runner();
    const auto first = r->start(util::path_to_qstring(wav));
    const auto second = r->start(util::path_to_qstring(wav));
    std::mutex m;
    std::condition_variable cv;
    bool first_in = false, second_waits = false;
    hook = [&](const tasks::ProgressEvent& e) {
        std::unique_lock lock(m);
        if (e.task_id == first && e.message == QStringLiteral("Подготовка модели")) {
            first_in = true;
            cv.notify_all();
            // The wait releases m, which lets the second run's hook enter and set second_waits.
            // The flag stays set, so a repeated message passes straight through.
            cv.wait(lock, [&] { return second_waits; });
        }
        if (e.task_id == second && e.message == QStringLiteral("В очереди: идёт другое распознавание")) {
            second_waits = true;
            cv.notify_all();
        }
    };
    std::thread a([&] { EXPECT_EQ(r->run(first).status, "done"); });
    {
        // The second run may start only after the first is known to be inside, otherwise it could
        // win the turn and never report waiting.
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return first_in; });
    }
    EXPECT_EQ(r->run(second).status, "done");
    a.join();
}

TEST_F(TaskFixture, PrepareFailuresBecomeTaskStates)
{
    const fs::path wav = recording("a.wav", 2, {});
    const std::string item = "/models/" + MODEL.name.toStdString();
    struct Case {
        const char* name;
        std::function<void()> setup;
        const char* status;
        const char* error;
        QString hub; // empty: the built-in one
    };
    const std::string model = "модель";
    // The size is always that of the model, so passing another text makes the digest the one thing
    // that is wrong.
    const auto manifest = [&](const std::string& digest_of) {
        const Json e {{"path", "model.bin"}, {"size", model.size()}, {"sha256", platform::sha256_hex(digest_of)}};
        mirror.put(item + "/manifest.json", Json {{"files", Json::array({e})}}.dump());
        mirror.put(item + "/model.bin", model);
    };
    // The cases share one mirror and run in this order, so files put by one case remain for the
    // next. The first two differ in the hub alone: with nothing answering the task waits for the
    // network, with a hub answering it needs consent.
    const std::vector<Case> cases = {
        // Neither the mirror nor the hub can be reached.
        {"no network", [&] { verdolina::testing::set_env("VERDOLINA_MODELS_URL", "http://127.0.0.1:1/models"); }, "waiting_network", "network", "http://127.0.0.1:1"},
        // The mirror's host is not there while the hub answers.
        {"mirror not there, no consent", [&] { verdolina::testing::set_env("VERDOLINA_MODELS_URL", "http://127.0.0.1:1/models"); }, "failed", "thirdparty_consent", QString::fromStdString(mirror.base_url())},
        {"mirror 404, no consent", [&] { mirror.remove(item + "/manifest.json"); }, "failed", "thirdparty_consent"},
        {"bad digest", [&] { manifest("другое"); }, "failed", "integrity"},
        {"file refused", [&] {
             manifest(model);
             mirror.script(item + "/model.bin", {verdolina::testing::MirrorReply::status_only(503)});
         }, "waiting_network", "network"},
    };
    for (const Case& c : cases) {
        // Undoes the address set by an earlier case; it must come before setup(), which may
        // replace it again.
        verdolina::testing::set_env("VERDOLINA_MODELS_URL", mirror.base_url() + "/models");
        c.setup();
        auto r = runner(c.hub);
        const auto id = r->start(util::path_to_qstring(wav));
        const tasks::Task t = r->run(id);
        EXPECT_EQ(t.status, c.status) << c.name;
        EXPECT_EQ(t.error, QString::fromUtf8(c.error)) << c.name;
        EXPECT_EQ(t.step, "prepare") << c.name;
    }
}
