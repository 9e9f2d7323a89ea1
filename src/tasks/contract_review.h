#pragma once
// The review of a contract by the language model. The chosen files are
// copied into a request folder under a hidden service case of their own;
// the folder-analysis steps read, recognise and anonymise them up to the
// pre-send preview; then "request" builds one anonymised request (kept in
// the payload, so a repeated send is the same send) and "review" streams it,
// stores the reply with placeholders in a `generation` row and links the
// history row. A finished review is read back with real values restored
// (result), listed (history), copied as text and exported to Word: a report
// and a tracked-changes copy of each contract.
//
// start_files, result and history are plain calls for the GUI thread; the
// steps run on the I/O executor; export_review is blocking work for the
// worker pool.
#include "docx/redline.h"
#include "docx/review_result.h"
#include "tasks/folder_analysis.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

namespace verdolina::tasks {

namespace contract_review {
inline const QString KIND = QStringLiteral("contract_review");
struct Side {
    QString key;
    QString label;
};
// The only valid sides, in display order.
inline const std::array<Side, 3> SIDES = { { { QStringLiteral("side1"), QStringLiteral("Сторона 1") },
    { QStringLiteral("side2"), QStringLiteral("Сторона 2") },
    { QStringLiteral("neutral"), QStringLiteral("Нейтрально") } } };
inline const QString RESULTS_SUBDIR = QStringLiteral("_ИИ_результаты");
inline const QString ADDITIONS_HEADING = QStringLiteral("Дополнительные условия (рекомендуется включить в договор):");
inline const QString NO_FILES_TEXT = QStringLiteral("Добавьте хотя бы один документ.");
inline const QString UNKNOWN_SIDE_TEXT = QStringLiteral("неизвестная сторона");
inline const QString DEFAULT_TITLE = QStringLiteral("Договор");
inline const QString CASE_TITLE_PREFIX = QStringLiteral("Проверка договора: ");
} // namespace contract_review

RunnerTraits contract_review_traits();

// The instruction of the review request for a side key and a mode.
QString review_instruction(const QString& side, const QString& mode);

// What the lawyer chose besides the files.
struct ReviewStart {
    QString side = QStringLiteral("neutral");
    std::optional<QString> side_name = std::nullopt;
    std::optional<QString> mode = std::nullopt; // none: the settings' mode
    std::optional<QString> title = std::nullopt; // blank: the first file's stem
};

// One past review, newest first in history().
struct ReviewHistoryItem {
    std::int64_t task_id = 0;
    QString title;
    QString created_at; // of the history row, UTC ending in "Z"
    QString status; // the task's
    std::optional<QString> error; // the task's stored code
    QString side; // the label, not the key
    std::optional<std::int64_t> generation_id;
};

// One tracked-changes copy an export wrote, with the edits it received.
struct ExportedCopy {
    std::filesystem::path path;
    std::vector<docx::Change> applied;
    std::vector<docx::Change> inserted;
};

struct ExportResult {
    std::filesystem::path report;
    std::vector<ExportedCopy> redlines = {}; // in source order
    QStringList not_found = {}; // labels of the edits no copy received, in review order
    // The report first, then every copy.
    std::vector<std::filesystem::path> paths() const;
};

// A review that does not exist (yet): the task never finished its review
// step, failed or was cancelled.
class ReviewNotFound : public Error {
public:
    explicit ReviewNotFound(std::int64_t task_id)
        : Error(QStringLiteral("no review for task %1").arg(task_id))
        , id_(task_id)
    {
    }
    std::int64_t id() const noexcept { return id_; }
    const char* type_name() const noexcept override { return "KeyError"; }

private:
    std::int64_t id_;
};

class ContractReview : public FolderAnalysis {
public:
    // `results_root`: the export's folder when no chosen file's folder can
    // take it; none or empty: "results/contracts" of the data folder.
    ContractReview(storage::Database& db, api::WorkerClient& client, const storage::FieldCipher& cipher,
        Options options, std::optional<std::filesystem::path> results_root = std::nullopt);

    std::optional<std::filesystem::path> results_root;

    // --- start ---
    // The task over copies of `files` under a new hidden case, with its
    // history row; stored only, run it through the context. InvalidTaskInput
    // without files or for an unknown side (nothing made then).
    std::int64_t start_files(const QStringList& files, const ReviewStart& start = {});
    // The side's label, with the side name in parentheses unless neutral.
    static QString side_label(const util::Json& payload);

    // --- steps ---
    QString _step_request(std::int64_t task_id, const util::Json& payload);
    QString _step_review(std::int64_t task_id, const util::Json& payload);

    // --- reading ---
    // Past reviews, newest first; rows without a live task are skipped.
    std::vector<ReviewHistoryItem> history() const;
    // The finished review with real values restored in memory. TaskNotFound,
    // ReviewNotFound without a stored review, TaskFailure "bad_response"
    // when the stored reply no longer parses.
    docx::ReviewResult result(std::int64_t task_id) const;
    std::vector<docx::SourceDoc> _sources(const util::Json& payload) const;

    // --- export ---
    // The report and a tracked-changes copy of every source that received
    // an edit, under names not taken before; the chosen files are never
    // written. Blocking. `out_dir` none or empty: default_out_dir.
    ExportResult export_review(std::int64_t task_id, const std::optional<std::filesystem::path>& out_dir = std::nullopt,
        const std::optional<QDateTime>& when = std::nullopt) const;
    std::filesystem::path default_out_dir(const docx::ReviewResult& res) const;
    // (clause edits, additions) in review order.
    std::pair<std::vector<docx::Change>, std::vector<docx::Change>> changes(const docx::ReviewResult& res) const;

private:
    std::filesystem::path data_tmp() const;
};

// The review comment of one clause edit.
QString clause_comment(const util::Json& c);
// A title made fit for a Windows file name; "Договор" when nothing is left.
QString _file_stem(const std::optional<QString>& title);

// The review as the clipboard gets it, ending in one line feed.
QString review_as_text(const docx::ReviewResult& res);
// The review's `data` indented by two spaces, non-ASCII as itself.
QString review_json_dump(const docx::ReviewResult& res);

} // namespace verdolina::tasks
