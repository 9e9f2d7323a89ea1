/*
 * Builds the Core step by step and then routes task work through it. Core::open goes from the
 * folder and log to the database and cipher, the settings, the client, the queue and the runners,
 * each stage using what earlier ones left in the object. Preparing the folder and opening the
 * database run inside start_up_step, which turns their exceptions into user texts. Runners sit in
 * a registry of kind and pointer that runner_for, tasks() and resume_all search, while a second
 * list owns the adopted ones.
 */
#include "core/core.h"

#include "logs/log.h"
#include "platform/private_files.h"
#include "storage/app_storage.h"
#include "storage/errors.h"
#include "tasks/contract_review.h"
#include "tasks/folder_analysis.h"
#include "update/files.h"
#include "util/path.h"

#include <QDir>
#include <algorithm>

namespace verdolina::core {

// Lets open pass an empty stored value to Settings::from_json as none instead of as text such as
// "null". For example {} and 0 give none, while [0] has an element and gives its JSON text.
std::optional<QString> json_or_none(const util::Json& value)
{
    const bool empty = value.is_null() || (value.is_boolean() && !value.get<bool>())
        || (value.is_number() && value.get<double>() == 0.0)
        || (value.is_string() && value.get_ref<const std::string&>().empty())
        || ((value.is_array() || value.is_object()) && value.empty());
    if (empty)
        return std::nullopt;
    return util::dumps_q(value);
}

QString data_folder_text(const std::filesystem::path& root, const std::error_code& ec)
{
    const QString folder = QDir::toNativeSeparators(util::path_to_qstring(root));
    if (platform::is_disk_full(ec))
        return QStringLiteral("На диске нет места для папки данных программы: %1. Освободите место на диске и "
                              "запустите программу снова.")
            .arg(folder);
    // Comparing with std::errc matches by meaning, so a platform's own access-denied code is
    // recognised here too. An error in neither group gets the general text below.
    if (ec == std::errc::permission_denied || ec == std::errc::operation_not_permitted
        || ec == std::errc::read_only_file_system)
        return QStringLiteral("Нет доступа к папке данных программы: %1. Программе нужно право записи в эту папку.")
            .arg(folder);
    return QStringLiteral("Не удалось подготовить папку данных программы: %1. Проверьте, что путь ведёт к папке и "
                          "диск доступен.")
        .arg(folder);
}

namespace {

// The library's primary result codes that the data folder explains.
constexpr int kSqlitePerm = 3;
constexpr int kSqliteReadonly = 8;
constexpr int kSqliteIoerr = 10;
constexpr int kSqliteFull = 13;
constexpr int kSqliteCantopen = 14;

std::error_code condition_of(const storage::DbError& e)
{
    // The low byte of an extended SQLite code is its primary code: 1032 & 0xff is 8, which is
    // kSqliteReadonly and so becomes permission_denied.
    switch (e.code() & 0xff) {
    case kSqliteFull:
        return std::make_error_code(std::errc::no_space_on_device);
    case kSqliteReadonly:
    case kSqlitePerm:
    case kSqliteCantopen:
        return std::make_error_code(std::errc::permission_denied);
    case kSqliteIoerr:
        return std::make_error_code(std::errc::io_error);
    // The empty code means the data folder does not explain the error; start_up_step tests for it
    // and rethrows.
    default:
        return {};
    }
}

// The start-up steps that touch the disk, with their faults in the user's
// terms. The engine's own message goes to the log only (when there is one).
template<class Step> void start_up_step(const config::AppPaths& paths, Step&& step)
{
    try {
        step();
    } catch (const std::system_error& e) {
        logs::get_logger("core")->error("data folder failed: {}", e.code().message());
        throw DataFolderError(data_folder_text(paths.root, e.code()));
    } catch (const storage::DatabaseDamagedError&) {
        // The current exception travels along as the cause, so the original damage error is not
        // lost behind the user's text.
        throw storage::DatabaseLockedError(storage::kDatabaseDamagedText, std::current_exception());
    } catch (const storage::DbError& e) {
        const std::error_code ec = condition_of(e);
        // A bare throw passes on the same exception object, with its type and code unchanged.
        if (!ec)
            throw;
        logs::get_logger("core")->error("database file failed: {}", e.code());
        throw DataFolderError(data_folder_text(paths.root, ec));
    }
}

} // namespace

std::unique_ptr<Core> Core::open(const std::optional<config::AppPaths>& paths,
    tasks::StepRunner::ProgressFn on_progress, std::shared_ptr<api::Transport> transport)
{
    // The constructor is private, so std::make_unique cannot reach it. Holding the object in a
    // unique_ptr from the start means a later step that throws destroys whatever was built so far.
    std::unique_ptr<Core> core(new Core);
    core->paths = paths.value_or(config::AppPaths::default_paths());
    // The folders come before the log, which is set up inside them. A std::system_error from
    // either becomes a DataFolderError naming the root.
    start_up_step(core->paths, [&] {
        core->paths.ensure();
        logs::setup_logging(core->paths.logs_dir());
    });
    // Installers and partial downloads left by the last run; never fails.
    update::cleanup_updates(core->paths.updates_dir());
    update::cleanup_updates(core->paths.tmp_dir() / "update");

    // Keys, then the database (migrated), then the field cipher.
    start_up_step(core->paths, [&] {
        auto storage = storage::open_app_storage(core->paths);
        core->db = std::move(storage.db);
        core->cipher = std::move(storage.cipher);
    });

    util::Json stored;
    start_up_step(core->paths, [&] { stored = core->db->get_setting(QStringLiteral("app")); });
    core->settings = std::make_shared<SharedSettings>(config::Settings::from_json(json_or_none(stored)));
    core->tokens = std::make_shared<api::TokenStore>(core->paths.auth_file());

    // The client's address, retry and deadline values all come from this one snapshot, so they
    // belong to the same state of the record.
    const auto s = core->settings->snapshot();
    api::ClientOptions options;
    options.transport = std::move(transport);
    options.max_retries = s->max_retries;
    options.base_delay = s->retry_base_delay;
    options.stream_deadline = s->api_stream_deadline;
    options.request_deadline = s->api_request_deadline;
    core->client = std::make_unique<api::WorkerClient>(s->api_base_url, core->tokens, std::move(options));

    core->queue = std::make_unique<tasks::TaskQueue>(*core->db);
    // Must be set before the first analysis_options() call below, which copies the function into
    // the options; a runner built earlier would get an empty one.
    core->on_progress = std::move(on_progress);

    auto analysis = std::make_unique<tasks::FolderAnalysis>(
        *core->db, *core->client, *core->cipher, core->analysis_options());
    // The typed pointer is taken before the move, which leaves the local unique_ptr empty. It
    // stays valid because adopt moves only the ownership, not the runner itself.
    core->folder_analysis = analysis.get();
    core->analysis = &core->adopt(std::move(analysis));
    auto review = std::make_unique<tasks::ContractReview>(
        *core->db, *core->client, *core->cipher, core->analysis_options(), core->paths.root / "results" / "contracts");
    core->contract_review = review.get();
    core->adopt(std::move(review));
    return core;
}

Core::~Core() = default;

tasks::FolderAnalysisOptions Core::analysis_options() const
{
    tasks::FolderAnalysis::Options o;
    o.page_cache_dir = paths.page_cache_dir();
    o.tmp_dir = paths.tmp_dir();
    o.on_progress = on_progress;
    // Both functions hold the shared record itself rather than this Core, so a runner sees later
    // setting changes, and the record lives as long as the options do.
    o.settings = tasks::SettingsAccess { [shared = settings] { return shared->snapshot(); },
        [shared = settings](const std::function<void(config::Settings&)>& change) { shared->update(change); } };
    return o;
}

void Core::register_runner(tasks::StepRunner& runner)
{
    // A kind already present only has its pointer exchanged, so the registry holds one entry per
    // kind and resume_all keeps its order.
    for (auto& [kind, r] : runners_)
        if (kind == runner.kind()) {
            r = &runner;
            return;
        }
    runners_.emplace_back(runner.kind(), &runner);
}

tasks::StepRunner& Core::adopt(std::unique_ptr<tasks::StepRunner> runner)
{
    // The runner is stored before it is registered, so the registry points at an owned object. A
    // replaced runner stays in this list, and pointers to it held elsewhere remain valid until the
    // Core goes.
    owned_.push_back(std::move(runner));
    register_runner(*owned_.back());
    return *owned_.back();
}

tasks::StepRunner& Core::runner_for(std::int64_t task_id) const
{
    const QString kind = queue->get(task_id).kind;
    for (const auto& [k, r] : runners_)
        if (k == kind)
            return *r;
    // Reached when no registered kind matches; the fallback is the pointer open set, not a
    // registry entry looked up by name.
    if (!analysis)
        throw NoRunner(kind);
    return *analysis;
}

std::vector<tasks::Task> Core::tasks(const QStringList& statuses) const
{
    std::vector<tasks::Task> out;
    for (auto& t : queue->list(statuses)) {
        // Tasks of an unregistered kind are left out here, although runner_for would still give
        // such a task to the fallback runner.
        const bool known
            = std::any_of(runners_.begin(), runners_.end(), [&](const auto& e) { return e.first == t.kind; });
        if (known)
            out.push_back(std::move(t));
    }
    return out;
}

std::vector<tasks::Task> Core::resume_all(std::stop_token stop)
{
    // The loop walks a copy, so a change to the registry during a long resume cannot invalidate
    // its iterators.
    const auto snapshot = runners_;
    std::vector<tasks::Task> out;
    for (const auto& [kind, runner] : snapshot)
        for (auto& t : runner->resume_all(stop))
            out.push_back(std::move(t));
    return out;
}

void Core::save_settings()
{
    db->set_setting(QStringLiteral("app"), util::parse(settings->snapshot()->to_json()));
}

void Core::aclose()
{
    client->close();
    db->close();
}

} // namespace verdolina::core
