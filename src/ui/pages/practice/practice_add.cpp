// The panel's entry to the add-act dialog.
#include "ui/pages/practice/practice_panel.h"

#include <QDialog>

namespace verdolina::ui {

void PracticePanel::make_upload_flow()
{
}

QDialog* PracticePanel::add_act()
{
    return nullptr;
}

} // namespace verdolina::ui
