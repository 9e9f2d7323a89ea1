#include "ui/pages/analytics_tab.h"

#include "tasks/expert_extract.h"
#include "ui/app_context.h"

#include <stdexcept>

namespace verdolina::ui {

ExpertUploadFlow::ExpertUploadFlow(AppContext& context, QWidget* parent_widget)
    : ExpertUploadFlow(context, parent_widget, tasks::expert_extract::KIND,
        QStringLiteral("Не удалось извлечь текст заключения эксперта. "))
{
}

ExpertUploadFlow::ExpertUploadFlow(AppContext& context, QWidget* parent_widget, QString kind, QString failed_text)
    : AnalysisFlow(context, parent_widget, std::move(kind), std::move(failed_text))
    , extract(dynamic_cast<tasks::ExpertExtract*>(fa))
{
    if (!extract)
        throw std::logic_error("the " + KIND.toStdString() + " runner is not an extraction runner");
}

std::int64_t ExpertUploadFlow::start_files(const QStringList& files, std::optional<std::int64_t> case_id)
{
    const std::int64_t id = extract->start_files(files, case_id.value_or(0));
    mine.insert(id);
    ctx.run_task(id);
    emit state_changed();
    return id;
}

void ExpertUploadFlow::on_error(qint64 task_id, const std::exception_ptr& error)
{
    if (mine.count(task_id))
        AnalysisFlow::on_error(task_id, error);
}

void ExpertUploadFlow::_finished(const tasks::Task& task)
{
    std::int64_t for_case = 0;
    if (task.payload.is_object())
        if (auto it = task.payload.find("for_case"); it != task.payload.end() && it->is_number_integer())
            for_case = it->get<std::int64_t>();
    emit extracted(task.id, for_case);
}

} // namespace verdolina::ui
