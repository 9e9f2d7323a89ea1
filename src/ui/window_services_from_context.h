#pragma once
// The main window over the application context: the context's operations
// and signals fed into the window's service table, field by field. Screens
// and controllers of subsystems that this build lacks stay absent, so their
// pages are placeholders and their parts of start and exit are skipped.
#include "ui/main_window.h"

#include <QPointer>
#include <memory>

namespace verdolina::ui {

class AppContext;

// The table over `ctx`; `ctx` must outlive every use of it. What one page
// reaches of another goes through `window` once it is set (building that
// page if it is not built yet).
WindowServices window_services_from_context(AppContext& ctx, std::shared_ptr<QPointer<MainWindow>> window);

// The window built over `ctx` (hidden, nothing started), its task box and
// its backup bar following the context's signals; `tray_icon` as in
// WindowServices.
std::unique_ptr<MainWindow> make_main_window(AppContext& ctx, std::function<QIcon()> tray_icon = {});

} // namespace verdolina::ui
