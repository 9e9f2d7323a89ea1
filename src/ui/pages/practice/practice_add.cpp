// The panel's entry to the add-act dialog and the extraction flow that
// every dialog of the panel shares.
#include "ui/pages/practice/act_upload_flow.h"
#include "ui/pages/practice/add_act_dialog.h"
#include "ui/pages/practice/practice_panel.h"

namespace verdolina::ui {

void PracticePanel::make_upload_flow()
{
    upload_flow = new ActUploadFlow(ctx, this);
    connect(upload_flow, &ActUploadFlow::act_stored, this, [this](qint64) { reload_saved(); });
}

QDialog* PracticePanel::add_act()
{
    auto* dlg = new AddActDialog(ctx, case_id, upload_flow, this);
    connect(dlg, &AddActDialog::stored, this, [this](qint64) { reload_saved(); });
    connect(dlg, &QDialog::finished, this, [this] { add_dialog = nullptr; });
    add_dialog = dlg;
    dlg->open();
    return dlg;
}

} // namespace verdolina::ui
