#include "ui/pages/practice/act_upload_flow.h"

#include "practice/act.h"
#include "tasks/expert_extract.h"
#include "ui/app_context.h"

namespace verdolina::ui {

ActUploadFlow::ActUploadFlow(AppContext& context, QWidget* parent_widget)
    : AnalysisFlow(context, parent_widget, practice::EXTRACT_KIND, ACT_FAILED_TEXT)
{
}

std::int64_t ActUploadFlow::start_files(const QStringList& files, std::int64_t case_id)
{
    const std::int64_t id = dynamic_cast<tasks::ExpertExtract&>(*fa).start_files(files, case_id);
    mine.insert(id);
    ctx.run_task(id);
    emit state_changed();
    return id;
}

void ActUploadFlow::on_settled(const tasks::Task& task)
{
    if (task.kind == KIND && mine.count(task.id))
        AnalysisFlow::on_settled(task);
}

void ActUploadFlow::on_error(qint64 task_id, const std::exception_ptr& error)
{
    if (mine.count(task_id))
        AnalysisFlow::on_error(task_id, error);
}

void ActUploadFlow::_finished(const tasks::Task& task)
{
    const util::Json for_case = task.payload.value("for_case", util::Json());
    emit extracted(task.id, for_case.is_number_integer() ? for_case.get<qint64>() : 0);
}

} // namespace verdolina::ui
