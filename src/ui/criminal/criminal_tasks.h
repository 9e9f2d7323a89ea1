#pragma once
// The defence-document runner: one persistent task of kind "criminal" per
// motion, closing speech or appeal, walking the procedural steps prepare →
// generate → docx. The task block carries the form's parameters as
// attributes; the docx step writes the defence document with the defendant,
// the case and the defender's bar details put in locally, and for a closing
// speech also the large-print reading copy and the speech's length.
//
// instruction, start and crim_result are plain calls on the caller's
// thread; the steps run on the I/O executor through StepRunner::run.
#include "ui/criminal/criminal.h"
#include "ui/procedural/procedural.h"

#include <filesystem>
#include <optional>

namespace verdolina::criminal {

// The defence position line of every instruction.
extern const QString _DEFENCE;

struct InstructionArgs {
    const procedural::Group* group = nullptr; // the defender's fields, as left in the preview
    std::optional<QString> article = std::nullopt;
    std::optional<QString> stage = std::nullopt; // accepted, not used in the text
    const CrimMotion* motion = nullptr;
    QString addressee = {};
    QString style = {};
    QStringList positions = {};
    QString appeal_obj = {};
    std::optional<AppealDeadline> deadline = std::nullopt;
    QString related = {};
};

// The instruction for the model: lines joined by "\n", none at the end.
QString instruction(const QString& doc_kind, const InstructionArgs& a);
// "Сведения от защитника:" and one "- caption: text" line per non-blank
// item; empty when every item is blank.
QString _user_data(const procedural::Group* group);
// The task block with "doc_kind", "motion_type" and "style" of the
// payload's "criminal" object as attributes of its opening tag.
QString task_xml(const util::Json& payload, const QString& instruction_text, const QString& today);
// The speech's length at 120 words a minute, rounded half to even, at least 1.
int estimate_minutes(const util::Json& data);

struct CrimResult : procedural::GenResult {
    QString doc_kind = MOTION;
    std::optional<std::int64_t> speech_minutes = std::nullopt;
    bool speech_estimate = false;
    std::optional<std::filesystem::path> reading_path = std::nullopt;
};

struct CrimStartOptions {
    std::optional<QString> goal = std::nullopt;
    procedural::PreviewItems events = {}; // PreviewEvent items only
    QString mode = QStringLiteral("deep");
    util::Json params = util::Json::object(); // the form's parameters, stored as "criminal"
    std::optional<QString> instruction = std::nullopt;
    std::optional<std::int64_t> related_to = std::nullopt;
    std::optional<std::int64_t> expert_consent = std::nullopt;
    std::optional<QString> goal_anon = std::nullopt;
};

tasks::RunnerTraits criminal_traits();

class CriminalTasks : public procedural::ProceduralTasks {
public:
    explicit CriminalTasks(core::Core& core, std::optional<QString> today = std::nullopt);
    explicit CriminalTasks(procedural::GenerationEnv env, std::optional<QString> today = std::nullopt);

    using ProceduralTasks::start;
    // The generation row "criminal_document" and the task at "prepare".
    std::int64_t start(std::int64_t case_id, const QString& doc_type, const CrimStartOptions& options);
    // The result of a done task with the defence fields.
    CrimResult crim_result(std::int64_t task_id);

    QString _task_xml(const util::Json& payload, const QString& instruction) const override;
    std::pair<std::filesystem::path, util::Json> _build_docx(const util::Json& data, const util::Json& payload,
        anon::AnonStore& store, const std::filesystem::path& out_dir) override;
};

struct CrimGenerateOptions {
    std::optional<QString> goal = std::nullopt;
    std::optional<QString> today = std::nullopt; // only for a runner made here
};

// One defence document to its end without a screen, on the calling thread,
// through the core's registered "criminal" runner (or a new one). TaskFailure
// with the task's error code (or "internal") unless it ends done.
CrimResult generate(core::Core& core, std::int64_t case_id, const QString& doc_type,
    const procedural::PreviewItems& events, const util::Json& params, const QString& instruction_text,
    const CrimGenerateOptions& options = {});

} // namespace verdolina::criminal
