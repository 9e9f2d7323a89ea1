#pragma once
// The one application object of a GUI benchmark: offscreen unless the
// environment says otherwise, with the program's theme.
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
        ui::theme::apply_theme(*created);
        return created;
    }();
    return *a;
}

} // namespace verdolina::bench
