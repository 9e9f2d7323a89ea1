#pragma once
// The stops of a contract review: the same consent and pre-send preview as
// a folder analysis, then the review's own result window. A review starts
// only through start_files; it makes its own hidden case, so it has no
// origin and no suggested events.
#include "tasks/contract_review.h"
#include "ui/flow.h"

Q_DECLARE_METATYPE(verdolina::docx::ReviewResult)

namespace verdolina::ui {

class ContractFlow : public AnalysisFlow {
    Q_OBJECT
public:
    // The runner of "contract_review" must be registered on the core.
    ContractFlow(AppContext& ctx, QWidget* parent_widget);

    std::int64_t start_files(const QStringList& files, const QString& side, const std::optional<QString>& side_name,
        const QString& mode, const std::optional<QString>& title);
    // `case_listed` is accepted as the base takes it, and means nothing here.
    QDialog* show_result(const docx::ReviewResult& result, bool case_listed = false);
    void _finished(const tasks::Task& task) override;

    tasks::ContractReview* review;

protected:
    // The window's folder-analysis flow reports every error of the context
    // once; a second box for the same error would say nothing new.
    void on_context_error(qint64, const std::exception_ptr&) override { emit state_changed(); }
};

} // namespace verdolina::ui
