// The main window as the program entry drives it, over a real application
// context: the exit step after the event loop stops the deadline notifier.
#include "app/window.h"

#include "support/qt_app.h"
#include "support/temp_dir.h"
#include "ui/app_context.h"
#include "ui/reminders.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace verdolina::app {
namespace {

TEST(ProgramWindow, TheExitStepStopsTheDeadlineNotifierAgain)
{
    testing::gui_app();
    testing::TempDir dir;
    auto ctx = ui::AppContext::open(config::AppPaths { dir / "data" });
    {
        auto window = make_program_window(*ctx);
        auto* notifier = window->widget()->findChild<ui::DeadlineNotifier*>();
        ASSERT_NE(notifier, nullptr);
        notifier->start();
        ASSERT_TRUE(notifier->running());
        window->stop_notifier();
        EXPECT_FALSE(notifier->running());
        window->stop_notifier(); // a second stop is harmless
        EXPECT_FALSE(notifier->running());
    }
    ctx->shutdown();
}

} // namespace
} // namespace verdolina::app
