#pragma once
// The applicability ranking as a persistent task of kind "practice": the
// generation runner's generate step (the streamed model call, the expert
// send, the leak hook) between a prepare step that builds the ranking
// request from the checked acts and a docx step that reads the model's
// reply into ranking items instead of writing a document. Also the items of
// the pre-send preview that the practice panel shows before a ranking.
#include "practice/act.h"
#include "practice/rank.h"
#include "ui/procedural/preview_items.h"
#include "ui/procedural/procedural.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace verdolina::practice {

inline const QString RANK_DOC_TYPE = QStringLiteral("Анализ применимости практики");
inline const QString NO_ACTS_TEXT = QStringLiteral("Отметьте акты для анализа.");

tasks::RunnerTraits practice_rank_traits();

// The named arguments of start_rank.
struct RankOptions {
    QString mode = QStringLiteral("deep");
    std::optional<std::int64_t> expert_consent = std::nullopt;
    std::optional<QString> goal_anon = std::nullopt; // an empty text is stored too
};

class PracticeRankTasks : public procedural::ProceduralTasks {
public:
    explicit PracticeRankTasks(core::Core& core, std::optional<QString> today = std::nullopt);
    explicit PracticeRankTasks(procedural::GenerationEnv env, std::optional<QString> today = std::nullopt);

    // Enqueues a ranking of the acts (ValueError without acts); running it
    // is the caller's.
    std::int64_t start_rank(std::optional<std::int64_t> case_id, const std::vector<Act>& acts, const QString& query,
        const RankOptions& options = {});
    // The task's acts with the ranking applied, in display order; the acts
    // as stored while the task has no result yet. (The base runner's result
    // is a document's.)
    std::vector<Act> result_acts(std::int64_t task_id);
    // The case's placeholders back to real values, for display only.
    std::function<QString(const QString&)> restorer(std::optional<std::int64_t> case_id) const;

    QString _step_prepare(std::int64_t task_id, const util::Json& payload) override;
    QString _step_docx(std::int64_t task_id, const util::Json& payload) override;
};

// The preview before a ranking: the editable query, the acts (read-only)
// and, with a case, its general group.
procedural::PreviewItems rank_preview(storage::Database& db, tasks::FolderAnalysis& analysis,
    std::optional<std::int64_t> case_id, const QString& query, const std::vector<Act>& acts);
procedural::PreviewItems rank_preview(
    core::Core& core, std::optional<std::int64_t> case_id, const QString& query, const std::vector<Act>& acts);
// (edited goal or none, the query on one line) of a confirmed preview.
std::pair<std::optional<QString>, QString> split_rank_preview(const procedural::PreviewItems& items);

} // namespace verdolina::practice
