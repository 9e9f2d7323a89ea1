#pragma once
// The non-visual program put together for the user interface: the data
// folder, the log, the encrypted database and field cipher, the settings
// record, the token store, the service client, and the registry of task
// runners by task kind. The application context builds it once with
// Core::open and hands it to every screen.
#include "api/tokens.h"
#include "api/transport.h"
#include "api/worker_client.h"
#include "config/paths.h"
#include "core/shared_settings.h"
#include "storage/database.h"
#include "storage/field_cipher.h"
#include "tasks/queue.h"
#include "tasks/runner.h"
#include "util/error.h"
#include "util/json.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

namespace verdolina::tasks {
class ContractReview;
class FolderAnalysis;
struct FolderAnalysisOptions;
} // namespace verdolina::tasks

namespace verdolina::core {

// A task whose kind has no registered runner, while no fallback runner exists.
class NoRunner : public Error {
public:
    explicit NoRunner(const QString& kind)
        : Error(QStringLiteral("no runner for ") + kind)
    {
    }
    const char* type_name() const noexcept override { return "KeyError"; }
};

// The data folder cannot be made or written: no access, no room on the disk.
// The message is the user's text and names the folder.
class DataFolderError : public Error {
public:
    using Error::Error;
    const char* type_name() const noexcept override { return "DataFolderError"; }
};

// The user's text for a data folder `root` that failed with `ec`.
QString data_folder_text(const std::filesystem::path& root, const std::error_code& ec);

class Core {
public:
    // Builds everything in order; the first failing step's error reaches the
    // caller unchanged, except the start-up faults of the data folder and the
    // database: DataFolderError when the folder cannot be made or written
    // (also when its log cannot), storage::DatabaseLockedError when the
    // database cannot be opened (a key that does not open, a damaged file).
    // `paths` none: the default data folder. `transport` none: the real
    // network.
    static std::unique_ptr<Core> open(const std::optional<config::AppPaths>& paths = std::nullopt,
        tasks::StepRunner::ProgressFn on_progress = {}, std::shared_ptr<api::Transport> transport = {});

    ~Core();
    Core(const Core&) = delete;
    Core& operator=(const Core&) = delete;

    config::AppPaths paths;
    std::shared_ptr<SharedSettings> settings;
    std::unique_ptr<storage::Database> db;
    std::unique_ptr<storage::FieldCipher> cipher;
    std::shared_ptr<api::TokenStore> tokens;
    std::unique_ptr<api::WorkerClient> client;
    // The shared task table, read by tasks() and runner_for.
    std::unique_ptr<tasks::TaskQueue> queue;
    // The folder-analysis runner: the fallback of runner_for.
    tasks::StepRunner* analysis = nullptr;
    // The same runner with its own interface (send function, anonymiser);
    // Core::open builds it.
    tasks::FolderAnalysis* folder_analysis = nullptr;
    // The contract-review runner; its export falls back to results/contracts.
    tasks::ContractReview* contract_review = nullptr;
    // The progress function every runner reports through.
    tasks::StepRunner::ProgressFn on_progress;

    // Enters the runner under its kind (replacing an earlier one of that
    // kind, keeping the place of the first). Registration happens while the
    // context is built, on the GUI thread; afterwards the registry is only read.
    void register_runner(tasks::StepRunner& runner);
    // The same, the core keeping the runner.
    tasks::StepRunner& adopt(std::unique_ptr<tasks::StepRunner> runner);
    // The runners in order of first registration.
    const std::vector<std::pair<QString, tasks::StepRunner*>>& runners() const { return runners_; }

    // The runner of the stored task's kind, else the folder-analysis runner.
    // TaskNotFound for an id without a row; NoRunner when neither exists.
    tasks::StepRunner& runner_for(std::int64_t task_id) const;
    // Tasks of registered kinds in id order, filtered by status when given.
    std::vector<tasks::Task> tasks(const QStringList& statuses = {}) const;
    // Every runner's resumable tasks, runner after runner in registration
    // order; an error of one runner ends the pass.
    // `stop` cuts the running task short (shutdown).
    std::vector<tasks::Task> resume_all(std::stop_token stop = {});
    // What every runner derived from the folder analysis is built with: the
    // data folder's page cache and tmp, the shared settings, the progress
    // function.
    tasks::FolderAnalysisOptions analysis_options() const;
    // The whole settings record, defaults included, under "app".
    void save_settings();
    // Closes the service client, then the database. Blocking; run on an I/O thread.
    void aclose();

private:
    Core() = default;

    std::vector<std::pair<QString, tasks::StepRunner*>> runners_;
    std::vector<std::unique_ptr<tasks::StepRunner>> owned_;
};

// The JSON text of a stored value with non-ASCII as itself, or none for an
// empty value (null, false, 0, "", [], {}).
std::optional<QString> json_or_none(const util::Json& value);

} // namespace verdolina::core
