#pragma once
// The generation runner: one persistent task per procedural document or
// motion, with the steps prepare (the request from the confirmed preview
// events), generate (the streamed model call) and docx (the answer parsed,
// personal data restored locally, the document written). Each generation
// has one `generation` row that mirrors the task's status for the screens
// and, once its document exists, one `request_history` row.
//
// Other generation runners derive from ProceduralTasks: they pass their own
// traits, may add payload keys through _enqueue, and replace the steps,
// _task_xml, _build_docx and result.
//
// start, result and tasks_for_case are plain calls on the caller's thread;
// the steps run on the I/O executor through StepRunner::run.
#include "anon/anon_store.h"
#include "docx/procedural.h"
#include "tasks/folder_analysis.h"
#include "tasks/runner.h"
#include "ui/procedural/preview_items.h"
#include "util/json.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

namespace verdolina::core {
class Core;
}

namespace verdolina::procedural {

inline const QString KIND = QStringLiteral("procedural");
inline const QString TASK_TYPE = QStringLiteral("generate_procedural");
inline const QString MODULE = QStringLiteral("procedural");

// The engine settings of the procedural runner.
tasks::RunnerTraits procedural_traits();

// A finished generation.
struct GenResult {
    std::filesystem::path path;
    std::int64_t generation_id = 0;
    util::Json missing_info = util::Json::array();
    util::Json warnings = util::Json::array();
    util::Json citations = util::Json::array();
    QString notice = docx::AI_NOTICE;
    std::optional<std::int64_t> task_id = std::nullopt;
    QString doc_type = {};
    bool missed_deadline = false;
    // The stored result's fields beyond path and the three lists, as the
    // runner's _build_docx returned them.
    util::Json extra = util::Json::object();
};

// The named arguments of start.
struct StartOptions {
    std::optional<QString> goal = std::nullopt;
    PreviewItems events = {}; // PreviewEvent items only
    QString mode = QStringLiteral("standard");
    std::optional<QString> extra = std::nullopt;
    std::optional<std::int64_t> related_to = std::nullopt;
    QString task_type = TASK_TYPE;
    std::optional<QString> instruction = std::nullopt;
    QString module = MODULE;
    std::optional<std::int64_t> expert_consent = std::nullopt;
    std::optional<QString> goal_anon = std::nullopt;
};

// What the runner works with besides the database: the folder-analysis
// runner (anonymiser, send function, progress) and the data folder, under
// which "results" takes the documents of cases without a folder.
struct GenerationEnv {
    storage::Database& db;
    tasks::FolderAnalysis& analysis;
    std::filesystem::path data_root;
};

class ProceduralTasks : public tasks::StepRunner {
public:
    // Over the core's database, folder-analysis runner and data folder.
    explicit ProceduralTasks(core::Core& core, std::optional<QString> today = std::nullopt);
    explicit ProceduralTasks(GenerationEnv env, std::optional<QString> today = std::nullopt);

    core::Core* core = nullptr; // none when built from an environment
    tasks::FolderAnalysis& analysis;
    std::filesystem::path data_root;
    std::optional<QString> today; // YYYY-MM-DD; none: the local date

    // Writes the generation row "queued" and the task at its first step;
    // does not run it.
    virtual std::int64_t start(std::int64_t case_id, const QString& doc_type, const StartOptions& options);
    // The result of a task whose docx step stored it; util::Error otherwise.
    virtual GenResult result(std::int64_t task_id);
    std::vector<tasks::Task> tasks_for_case(
        std::int64_t case_id, const std::optional<QStringList>& statuses = std::nullopt) const;

    virtual QString _step_prepare(std::int64_t task_id, const util::Json& payload);
    virtual QString _step_generate(std::int64_t task_id, const util::Json& payload);
    virtual QString _step_docx(std::int64_t task_id, const util::Json& payload);
    virtual QString _task_xml(const util::Json& payload, const QString& instruction) const;
    // (path of the written document, further result fields).
    virtual std::pair<std::filesystem::path, util::Json> _build_docx(const util::Json& data, const util::Json& payload,
        anon::AnonStore& store, const std::filesystem::path& out_dir);

    // The task label an expert consent must name; none: the task type.
    const std::optional<QString>& EXPERT_TASK() const { return expert_task_; }

protected:
    ProceduralTasks(GenerationEnv env, core::Core* core, tasks::RunnerTraits traits, std::optional<QString> today,
        std::optional<QString> expert_task = std::nullopt);

    // The row and the task of start, with `more` appended to the payload.
    std::int64_t _enqueue(
        std::int64_t case_id, const QString& doc_type, const StartOptions& options, const util::Json& more);
    // The output folder of a case's documents, created when missing.
    std::filesystem::path _out_dir(std::int64_t case_id, const storage::DbRow& case_row) const;

    void _on_status(std::int64_t task_id, const QString& status) override;
    tasks::Task _on_leak(std::int64_t task_id, const QString& leak_text) override;

private:
    void register_steps();
    std::optional<QString> expert_task_;
};

// The default instruction for a document type.
QString instruction_for(const QString& doc_type, const std::optional<QString>& extra = std::nullopt);
// Whether the model's warnings speak of a missed time limit.
bool mentions_missed_deadline(const util::Json& warnings);

struct GenerateOptions {
    std::optional<QString> goal = std::nullopt;
    PreviewItems events = {};
    QString mode = QStringLiteral("standard");
    std::optional<QString> today = std::nullopt;
    QString task_type = TASK_TYPE;
    std::optional<QString> instruction = std::nullopt;
    QString module = MODULE;
};

// One generation to its end without a screen, on the calling thread: the
// core's registered runner (or a new one with `today`). TaskFailure with
// the task's error code (or "internal") unless it ends done.
GenResult generate(core::Core& core, std::int64_t case_id, const QString& doc_type, const GenerateOptions& options);

// The model's answer kept in a generation task's payload for its docx step.
struct StoredReply {
    util::Json reply = util::Json::object(); // the stored "response"
    QString text;
    std::optional<QString> engine;
    std::optional<QString> prompt_version;
    util::Json data; // the answer parsed, an object
};

// The payload's answer, parsed. An answer that is no JSON object leaves its
// raw text on the generation row, now "error", and fails "bad_response".
StoredReply read_stored_reply(storage::Database& db, const util::Json& payload, std::int64_t generation_id);

// The generation row "done" with the answer, the file and the token counts,
// its history row, and the task's payload `next` (its result stored, the
// answer dropped), in one transaction: run only once the files exist, so a
// stop in between leaves no "done" row that a second run would document
// again.
void finish_generation(storage::Database& db, tasks::TaskQueue& queue, std::int64_t task_id,
    const StoredReply& reply, const std::filesystem::path& docx, std::int64_t generation_id,
    const QString& module, const QString& title, const util::Json& next);

} // namespace verdolina::procedural
