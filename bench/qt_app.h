#pragma once
// The one QApplication of a GUI benchmark: offscreen unless the caller's
// environment names a platform, with the program's theme applied.
#include "ui/theme.h"

#include <QApplication>
#include <cstdlib>

namespace verdolina::bench {

inline QApplication& gui_app()
{
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = { name, nullptr };
    static QApplication* a = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        auto* created = new QApplication(argc, argv);
        verdolina::ui::theme::apply_theme(*created);
        return created;
    }();
    return *a;
}

} // namespace verdolina::bench
