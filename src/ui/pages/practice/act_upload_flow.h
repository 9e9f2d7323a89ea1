#pragma once
// The extraction of a court-act file through the task engine: the
// expert-opinion upload controller with the act's task kind and failure
// text. Each practice panel owns one; every add-act dialog of that panel
// shares it and picks out its own task from `extracted`. A flow answers only
// the tasks it started itself, so the menu page's panel and a case tab's
// panel never both open a consent window or an error box for one task.
#include "ui/pages/analytics_tab.h"

namespace verdolina::ui {

class ActUploadFlow : public ExpertUploadFlow {
    Q_OBJECT
public:
    inline static const QString ACT_FAILED_TEXT = QStringLiteral("Не удалось извлечь текст судебного акта. ");

    // The runner of "practice_extract" must be registered on the core.
    ActUploadFlow(AppContext& ctx, QWidget* parent_widget);

    void on_settled(const tasks::Task& task) override;

signals:
    // A send kept its act in the case after its dialog had closed: the
    // dialog can no longer say so, the flow outlives it.
    void act_stored(qint64 row_id);
};

} // namespace verdolina::ui
