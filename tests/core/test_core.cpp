/*
 * Checks how Core starts from a folder, keeps settings, finds the runner for a task and takes up
 * unfinished tasks. Core::open makes the folders, starts the log and clears leftover setup files
 * before it opens the database, so those effects remain even when the database cannot be opened.
 * TwoSteps stands beside the two runners the core brings itself and is registered under the kinds
 * "a" and "b". Settings and tasks live in the database, so a second open on the same paths carries
 * on from what the first one stored.
 */
#include "core/core.h"
#include "support/temp_dir.h"
#include "tasks/contract_review.h"
#include "tasks/folder_analysis.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

using namespace verdolina;
using namespace verdolina::tasks;
using namespace verdolina::core;
namespace vt = verdolina::testing;
namespace fs = std::filesystem;

namespace {

// A runner kind of two steps: "first" saves a mark, "second" finishes.
class TwoSteps : public StepRunner {
public:
    // The step names must match what the queue stores and what the steps return, since a task
    // finds its next handler by name.
    TwoSteps(storage::Database& db, const QString& kind)
        : StepRunner(db, {}, traits(kind))
    {
        register_step("first", &TwoSteps::_step_first);
        register_step("second", &TwoSteps::_step_second);
    }
    // Static because it is called while the base class is being constructed, before this object's
    // own members exist.
    static RunnerTraits traits(const QString& kind)
    {
        RunnerTraits t;
        t.kind = kind;
        t.first_step = "first";
        return t;
    }
    // Counts entries into "second", which tells a resumed task from one that was merely marked
    // done.
    int second_runs = 0;

private:
    QString _step_first(std::int64_t id, const util::Json& payload)
    {
        util::Json p = payload;
        p["first"] = true;
        // The mark is saved before the next step is named, so a task that stops after this point
        // still has it in its stored payload.
        queue.update(id, TaskFields().payload(p));
        return "second";
    }
    QString _step_second(std::int64_t, const util::Json&)
    {
        ++second_runs;
        return DONE;
    }
};

class CoreTest : public ::testing::Test {
protected:
    vt::TempDir dir;
    // Built from dir, so it must be declared after it. The root itself does not exist yet;
    // Core::open has to create it.
    config::AppPaths paths { dir / "data" };
};

TEST_F(CoreTest, OpensEverythingUnderTheGivenRootAndKeepsDefaultsUnwritten)
{
    auto core = Core::open(paths);
    for (const char* sub : { "keys", "logs", "cache/pages", "tmp", "updates" })
        EXPECT_TRUE(fs::is_directory(paths.root / sub)) << sub;
    EXPECT_TRUE(fs::exists(paths.db_file()));
    EXPECT_TRUE(fs::exists(paths.logs_dir() / "app.log"));
    EXPECT_EQ(core->settings->get(), config::Settings {});
    EXPECT_TRUE(core->db->get_setting("app").is_null()) << "nothing is written until save_settings";
    EXPECT_EQ(core->client->base_url(), config::Settings {}.api_base_url);

    // This changes the value in memory; save_settings below is what writes it to the database.
    core->settings->update([](config::Settings& s) { s.mode = "deep"; });
    core->save_settings();
    const auto stored = core->db->get_setting("app");
    EXPECT_EQ(stored.size(), config::Settings {}.to_json_value().size()) << "every field, defaults included";
    EXPECT_EQ(stored["mode"], "deep");
    EXPECT_EQ(stored["max_retries"], 4);
    // The first core is still in scope when the same paths are opened again, so it is closed
    // explicitly.
    core->aclose();

    auto again = Core::open(paths);
    EXPECT_EQ(again->settings->get().mode, "deep");
    again->aclose();
}

TEST_F(CoreTest, EmptyStoredSettingsGiveDefaults)
{
    // The core is a temporary that is gone at the end of this statement, before the next line
    // opens the same folder.
    Core::open(paths)->db->set_setting("app", util::Json::object());
    EXPECT_EQ(Core::open(paths)->settings->get(), config::Settings {});
    // Empty and zero-like values turn into nullopt, which Settings::from_json takes as "use the
    // defaults".
    EXPECT_EQ(json_or_none(util::Json::object()), std::nullopt);
    EXPECT_EQ(json_or_none(0), std::nullopt);
    EXPECT_EQ(json_or_none(""), std::nullopt);
    EXPECT_EQ(json_or_none(false), std::nullopt);
    EXPECT_EQ(json_or_none(util::Json::parse(R"({"mode": "глубокий"})")), R"({"mode": "глубокий"})");
}

TEST_F(CoreTest, AnUnopenableDatabaseFailsAfterTheLogIsUp)
{
    fs::create_directories(paths.root);
    // A block of 4096 letters is no readable database, so opening it has to fail.
    std::ofstream(paths.db_file(), std::ios::binary) << std::string(4096, 'x');
    EXPECT_THROW(Core::open(paths), storage::DatabaseLockedError);
    EXPECT_TRUE(fs::exists(paths.logs_dir() / "app.log"));
}

TEST_F(CoreTest, LeftoverUpdateFilesGoBeforeTheDatabaseOpens)
{
    fs::create_directories(paths.updates_dir());
    fs::create_directories(paths.tmp_dir() / "update");
    std::ofstream(paths.updates_dir() / "Setup-0.7.exe") << "x";
    std::ofstream(paths.tmp_dir() / "update" / "Setup-0.7.part") << "x";
    std::ofstream(paths.updates_dir() / "notes.txt") << "recent";
    // The database is broken on purpose: open throws there, so the files missing afterwards must
    // have been removed earlier.
    std::ofstream(paths.db_file(), std::ios::binary) << std::string(4096, 'x');
    EXPECT_THROW(Core::open(paths), storage::DatabaseLockedError);
    EXPECT_FALSE(fs::exists(paths.updates_dir() / "Setup-0.7.exe"));
    EXPECT_FALSE(fs::exists(paths.tmp_dir() / "update" / "Setup-0.7.part"));
    EXPECT_TRUE(fs::exists(paths.updates_dir() / "notes.txt"));
}

TEST_F(CoreTest, RegistryFindsRunnersByStoredKind)
{
    auto core = Core::open(paths);
    // The folder-analysis runner comes with the core, first in the registry,
    // then the contract review with its export's fallback folder.
    ASSERT_EQ(core->runners().size(), 2u);
    EXPECT_EQ(core->runners()[0].first, QStringLiteral("folder_analysis"));
    EXPECT_EQ(core->runners()[1].first, QStringLiteral("contract_review"));
    ASSERT_NE(core->contract_review, nullptr);
    EXPECT_EQ(core->contract_review->results_root, paths.root / "results" / "contracts");
    ASSERT_NE(core->folder_analysis, nullptr);
    EXPECT_EQ(core->analysis, core->folder_analysis);
    auto* analysis = core->analysis;
    // Without the fallback, a task of unknown kind has no runner. The pointer is kept aside and
    // put back further down.
    core->analysis = nullptr;
    // adopt takes ownership and returns a reference to the same object, so addresses can be
    // compared below.
    auto& a = core->adopt(std::make_unique<TwoSteps>(*core->db, "a"));
    auto& b = core->adopt(std::make_unique<TwoSteps>(*core->db, "b"));
    const auto ta = core->queue->enqueue("a", util::Json::object());
    const auto tb = core->queue->enqueue("b", util::Json::object());
    const auto tx = core->queue->enqueue("unknown", util::Json::object());
    EXPECT_EQ(&core->runner_for(ta), &a);
    EXPECT_EQ(&core->runner_for(tb), &b);
    // Two separate failures: this task exists but its kind has no runner, while 999 is no task at
    // all.
    EXPECT_THROW(core->runner_for(tx), NoRunner);
    EXPECT_THROW(core->runner_for(999), TaskNotFound);
    core->analysis = analysis;
    EXPECT_EQ(&core->runner_for(tx), analysis) << "the folder-analysis runner is the fallback";

    core->queue->update(tb, TaskFields().status("failed"));
    std::vector<std::int64_t> ids;
    for (const auto& t : core->tasks())
        ids.push_back(t.id);
    EXPECT_EQ(ids, (std::vector<std::int64_t> { ta, tb })) << "a kind without a runner is not listed";
    ASSERT_EQ(core->tasks({ "failed" }).size(), 1u);

    // A later registration of a kind replaces the runner in its first place.
    auto replacement = std::make_unique<TwoSteps>(*core->db, "a");
    // Registering does not take ownership: the replacement still belongs to this test.
    core->register_runner(*replacement);
    // Two from the core plus "a" and "b"; the replacement adds no entry and takes index 2, where
    // "a" already was.
    ASSERT_EQ(core->runners().size(), 4u);
    EXPECT_EQ(core->runners()[2].second, replacement.get());
    // The replacement is destroyed before the core, so the registry must point back to the adopted
    // runner by then.
    core->register_runner(a);
}

TEST_F(CoreTest, ResumeAllGoesRunnerByRunnerAndARestartContinuesAtTheStoredStep)
{
    std::int64_t b1, a1, b2;
    {
        auto core = Core::open(paths);
        // "b" is queued ahead of "a" so that the order of the tasks differs from the order of the
        // runners.
        b1 = core->queue->enqueue("b", util::Json::object());
        a1 = core->queue->enqueue("a", util::Json::object());
        // Starts at "second" with the mark already in its payload, because "first" will not run
        // for it.
        b2 = core->queue->enqueue("b", { { "first", true } }, QStringLiteral("second"));
        // The earlier process stopped while "second" ran.
        core->queue->update(b2, TaskFields().status(TaskStatus::RUNNING));
        core->aclose();
    }
    auto core = Core::open(paths);
    core->adopt(std::make_unique<TwoSteps>(*core->db, "a"));
    // The cast is valid because this very object was just adopted; it gives access to second_runs.
    auto& b = static_cast<TwoSteps&>(core->adopt(std::make_unique<TwoSteps>(*core->db, "b")));
    std::vector<std::int64_t> order;
    for (const auto& t : core->resume_all()) {
        order.push_back(t.id);
        EXPECT_EQ(t.status, "done");
        EXPECT_EQ(t.payload["first"], true);
    }
    // All tasks of "a" come first since it was adopted first, then those of "b" by id, although b1
    // was queued before a1.
    EXPECT_EQ(order, (std::vector<std::int64_t> { a1, b1, b2 }));
    // One run for b1 after its "first" and one for b2, which went straight to "second".
    EXPECT_EQ(b.second_runs, 2);
    // Finished tasks are not taken up again.
    EXPECT_TRUE(core->resume_all().empty());
}

} // namespace
