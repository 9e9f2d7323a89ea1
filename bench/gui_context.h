#pragma once
// A GUI benchmark's program context on a throw-away data folder, over the
// one themed QApplication; shut down before the folder goes.
#include "qt_app.h"
#include "support/temp_dir.h"
#include "ui/app_context.h"

#include <memory>

namespace verdolina::bench {

struct GuiContext {
    GuiContext()
    {
        gui_app();
        ctx = ui::AppContext::open(config::AppPaths { dir / "data" });
    }
    ~GuiContext() { ctx->shutdown(); }
    GuiContext(const GuiContext&) = delete;
    GuiContext& operator=(const GuiContext&) = delete;

    testing::TempDir dir;
    std::unique_ptr<ui::AppContext> ctx;
};

} // namespace verdolina::bench
