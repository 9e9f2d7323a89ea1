#pragma once
// The extraction of a court-act file through the task engine: the
// expert-opinion upload controller with the act's task kind and failure
// text. Each practice panel owns one; every add-act dialog of that panel
// shares it and picks out its own task from `extracted`. A flow answers only
// the tasks it started itself, so the menu page's panel and a case tab's
// panel never both open a consent window or an error box for one task.
#include "ui/flow.h"

#include <QStringList>
#include <cstdint>
#include <set>

namespace verdolina::ui {

class ActUploadFlow : public AnalysisFlow {
    Q_OBJECT
public:
    inline static const QString ACT_FAILED_TEXT = QStringLiteral("Не удалось извлечь текст судебного акта. ");

    // The runner of "practice_extract" must be registered on the core.
    ActUploadFlow(AppContext& ctx, QWidget* parent_widget);

    std::int64_t start_files(const QStringList& files, std::int64_t case_id);
    void on_settled(const tasks::Task& task) override;
    void on_error(qint64 task_id, const std::exception_ptr& error) override;
    void _finished(const tasks::Task& task) override;

    std::set<std::int64_t> mine;

signals:
    void extracted(qint64 task_id, qint64 case_id);
};

} // namespace verdolina::ui
