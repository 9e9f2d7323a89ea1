#pragma once
// The analyses of a case: the opponent's position, a draft court decision,
// a qualitative outcome estimate and the review of an expert opinion. Each
// runs as a generation task of kind "analytics" on the procedural runner:
// the confirmed anonymised preview becomes a request (prepare), the model
// answers as JSON (generate), and the answer is stored anonymised while its
// restored, normalised form becomes a Word file (docx). Readers parse and
// restore the stored answer anew every time; an outcome estimate is
// sanitised on every read, so it never shows a percentage.
//
// The records, the request, the sanitising and the plain text are pure.
// case_documents, build_preview and the runner's load and history read the
// database; build_preview anonymises, so it runs off the GUI thread.
#include "docx/analytics.h"
#include "storage/database.h"
#include "ui/procedural/preview_items.h"
#include "ui/procedural/procedural.h"
#include "util/json.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace verdolina::core {
class Core;
}
namespace verdolina::tasks {
class ExpertExtract;
}

namespace verdolina::analytics {

using util::Json;

// --- records ---

struct Analysis {
    QString key;
    QString title;
    QString hint;
    QString default_mode = QStringLiteral("deep");
    QString docx_title = {};
};

inline const QString KIND = QStringLiteral("analytics");
inline const QString MOTION_TASK = QStringLiteral("expert_review_motion");
inline const QString EXPERT_GROUP = QStringLiteral("Заключение эксперта");
inline const QString QUESTIONS_GROUP = QStringLiteral("Вопросы суда эксперту");
inline const QString REPORT_NOT_FOUND = QStringLiteral("Документ заключения не найден в деле.");

// The four analyses in the order of the screen's list.
const std::vector<Analysis>& ANALYSES();
// The record of `key`; util::ValueError for any other key (the motion's too).
const Analysis& analysis(const QString& key);
// task_type → title: the four analyses, then the motion.
const std::vector<std::pair<QString, QString>>& TITLES();
std::optional<QString> title_of(const QString& task_type);
// Procedure code → the norms on court expertise a review cites.
const std::vector<std::pair<QString, QString>>& EXPERT_NORMS();

// The reviewed expert report as one preview item; it counts as a document.
// A field item underneath, so that a plain Group holds it.
struct ReportItem : procedural::FieldItem {
    // `file` is the caption (the report's file name, never sent), `text` the
    // anonymised report that the preview edits.
    QString name; // the anonymised document name
    std::optional<int> pages = std::nullopt;

    ReportItem(QString file_, QString text_, QString name_, std::optional<int> pages_ = std::nullopt,
        bool readonly_ = false)
        : FieldItem(QStringLiteral("expert_report"), std::move(file_), std::move(text_), readonly_)
        , name(std::move(name_))
        , pages(pages_)
    {
    }
    bool counts_as_document() const override { return true; }
};
using ReportItemPtr = std::shared_ptr<ReportItem>;

// One finished analysis, restored and normalised for display.
struct AnalyticsResult {
    std::int64_t generation_id = 0;
    std::int64_t case_id = 0;
    QString key;
    QString title;
    Json data = Json::object();
    std::optional<QString> goal = std::nullopt;
    QString label = {};
    std::optional<QString> created_at = std::nullopt;
    std::optional<std::filesystem::path> docx_path = std::nullopt;
    std::optional<std::filesystem::path> motion_path = std::nullopt;
    std::optional<std::int64_t> task_id = std::nullopt;
    QString notice = {};
};

// --- preview ---

// ("doc", document id) for a case document, any other tag ("upload", task
// id) for a finished expert-opinion extraction.
struct ReportChoice {
    QString tag;
    std::int64_t id = 0;
    bool operator==(const ReportChoice&) const = default;
};

struct ReportCandidate {
    std::int64_t id = 0;
    QString path;
    bool expert = false;
    bool operator==(const ReportCandidate&) const = default;
};

// The case's anonymised documents, expert reports first, each part by path.
std::vector<ReportCandidate> case_documents(storage::Database& db, std::int64_t case_id);

// The event items of the procedural preview; for a review also the report
// group and, for questions that are not blank, the questions group.
// ValueError with the user's text for a missing or foreign report;
// TaskFailure "no_text" for an upload without text.
procedural::PreviewItems build_preview(core::Core& core, std::int64_t case_id, const QString& key,
    const std::optional<ReportChoice>& expert = std::nullopt, const QString& questions = {});
procedural::PreviewItems build_preview(storage::Database& db, tasks::FolderAnalysis& analysis,
    const tasks::ExpertExtract* extract, std::int64_t case_id, const QString& key,
    const std::optional<ReportChoice>& expert = std::nullopt, const QString& questions = {});

struct SplitPreview {
    procedural::PreviewItems events;
    std::optional<Json> expert; // {name, text, pages}
    std::optional<QString> questions;
};
SplitPreview split_preview(const procedural::PreviewItems& items);

// --- request ---

QString instruction_for(const QString& key, const Json& params);
QString build_task_xml(const QString& key, const QString& instruction, const QString& today, const Json& params);
// One user message: the cached case context, the report block when `expert`
// is a non-empty object, the task block.
Json build_messages(const QString& context_xml, const QString& task_xml, const Json& expert = nullptr);

// --- outcome sanitising ---

// The text without the sentences that give the outcome in percent.
QString strip_percents(const QString& text);
// A new sanitised outcome estimate (the input is not changed).
Json sanitize_outcome(const Json& d);
// The sanitised answer for "outcome_estimate", `d` itself otherwise.
Json normalize(const QString& key, const Json& d);

// --- plain text ---

QStringList _lines(const Json& items, const QString& bullet = QStringLiteral("• "));
QString as_text(const AnalyticsResult& res);

// --- documents ---

// (court, case number) from the headers of the case's finished documents,
// newest first; either may come from another document, either may be none.
std::pair<std::optional<QString>, std::optional<QString>> court_info(
    storage::Database& db, std::int64_t case_id, const std::function<QString(const QString&)>& restore);

// --- the runner ---

struct AnalysisOptions {
    procedural::PreviewItems events = {}; // group headers are skipped
    QString mode = QStringLiteral("deep");
    std::optional<QString> goal = std::nullopt;
    Json params = Json::object();
    std::optional<Json> expert = std::nullopt;
    std::optional<std::int64_t> expert_consent = std::nullopt;
    std::optional<QString> goal_anon = std::nullopt;
};

tasks::RunnerTraits analytics_traits();

class AnalyticsTasks : public procedural::ProceduralTasks {
public:
    explicit AnalyticsTasks(core::Core& core, std::optional<QString> today = std::nullopt);
    explicit AnalyticsTasks(procedural::GenerationEnv env, std::optional<QString> today = std::nullopt);

    using ProceduralTasks::_build_docx;

    // The generation row "queued" and the task; ValueError for an unknown key
    // before anything is written.
    std::int64_t start_analysis(std::int64_t case_id, const QString& key, const AnalysisOptions& options);
    // `load` of the task's generation row, with the task id set.
    AnalyticsResult analysis_result(std::int64_t task_id);
    // The stored analysis, parsed, restored and normalised anew.
    AnalyticsResult load(std::int64_t generation_id);
    // Placeholders back to real values, then the representative's name.
    std::function<QString(const QString&)> _restorer(std::int64_t case_id) const;
    // Analyses and motions of the case, every status, newest first.
    std::vector<storage::DbRow> history(std::int64_t case_id);
    // New documents for a stored analysis (the old files stay).
    AnalyticsResult export_docx(std::int64_t generation_id);

    QString _step_prepare(std::int64_t task_id, const Json& payload) override;
    QString _step_docx(std::int64_t task_id, const Json& payload) override;

    // (analysis DOCX, motion DOCX or none). Builds of one generation run one
    // at a time, so a review keeps one motion row.
    std::pair<std::filesystem::path, std::optional<std::filesystem::path>> _build_docx(
        std::int64_t case_id, const QString& key, const Json& data, std::int64_t gid);
    std::optional<std::filesystem::path> _build_motion(std::int64_t case_id, const storage::DbRow& case_row,
        const Json& data, std::int64_t gid, const std::filesystem::path& out);

private:
    std::shared_ptr<std::mutex> build_lock(std::int64_t gid);
    std::mutex locks_mutex_;
    std::map<std::int64_t, std::weak_ptr<std::mutex>> build_locks_;
};

} // namespace verdolina::analytics
