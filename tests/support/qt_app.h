#pragma once
// One Qt application object per test process, made on first use on the
// thread that runs the tests.
#include <QApplication>
#include <QCoreApplication>

namespace verdolina::testing {

inline QCoreApplication* core_app()
{
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "verdolina-test";
        static char* argv[] = {name, nullptr};
        new QCoreApplication(argc, argv);
    }
    return QCoreApplication::instance();
}

inline QApplication* gui_app()
{
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "verdolina-test";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }
    return qobject_cast<QApplication*>(QCoreApplication::instance());
}

}  // namespace verdolina::testing
