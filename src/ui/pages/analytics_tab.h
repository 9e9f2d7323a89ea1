#pragma once
// The «Аналитика» tab of the case card, and the controller that extracts
// the text of an uploaded expert opinion.
//
// ExpertUploadFlow follows every task of its kind through the recognition
// consent and reports a finished extraction through `extracted`; it opens
// no preview and no result window. The extracted text is real and stays on
// this computer: it is anonymised only when a review is started. Flows for
// other uploaded documents derive from it with their own kind and failure
// text.
#include "ui/flow.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <set>

namespace verdolina::tasks {
class ExpertExtract;
} // namespace verdolina::tasks

namespace verdolina::ui {

// The filter of the file dialog of an expert opinion.
inline const QString EXPERT_FILTER
    = QStringLiteral("Заключение эксперта (*.docx *.pdf *.doc *.rtf *.odt *.txt *.jpg *.jpeg *.png *.webp *.tif "
                     "*.tiff *.heic *.bmp);;Все файлы (*.*)");

class ExpertUploadFlow : public AnalysisFlow {
    Q_OBJECT
public:
    // The runner of "expert_extract" must be registered on the core.
    ExpertUploadFlow(AppContext& ctx, QWidget* parent_widget);

    // A new extraction of `files` for the case `case_id` (none: for no
    // case, reported as 0), run at once; returns the task id. Errors of the
    // runner (no files, a file that cannot be copied) reach the caller and
    // leave the flow as it was.
    std::int64_t start_files(const QStringList& files, std::optional<std::int64_t> case_id);
    // Only the errors of tasks started through this object are shown.
    void on_error(qint64 task_id, const std::exception_ptr& error) override;
    void _finished(const tasks::Task& task) override;

    tasks::ExpertExtract* extract;
    // Started through this object; in memory only, never shrinks.
    std::set<std::int64_t> mine;

signals:
    void extracted(qint64 task_id, qint64 case_id);

protected:
    // For derived flows: the kind of a runner derived from ExpertExtract,
    // and the head of the error box of a failed task.
    ExpertUploadFlow(AppContext& ctx, QWidget* parent_widget, QString kind, QString failed_text);
};

} // namespace verdolina::ui
