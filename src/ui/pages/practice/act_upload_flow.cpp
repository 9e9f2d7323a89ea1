/*
 * Sets up the inherited upload flow for court acts and passes on a settled task only when its id
 * is in mine.
 */
#include "ui/pages/practice/act_upload_flow.h"

#include "practice/act.h"
#include "tasks/queue.h"

namespace verdolina::ui {

ActUploadFlow::ActUploadFlow(AppContext& context, QWidget* parent_widget)
    : ExpertUploadFlow(context, parent_widget, practice::EXTRACT_KIND, ACT_FAILED_TEXT)
{
}

void ActUploadFlow::on_settled(const tasks::Task& task)
{
    if (mine.count(task.id))
        ExpertUploadFlow::on_settled(task);
}

} // namespace verdolina::ui
