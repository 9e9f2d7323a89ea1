#pragma once
// The start of the screenshot demos: the application as the program's
// start-up sets it (Qt's own buttons in Russian, the theme) and the output
// folder; and one screenshot saved with a line saying so.
#include "ui/theme.h"

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QWidget>
#include <cstdio>

namespace verdolina::testing {

struct DemoApp {
    DemoApp(int& argc, char** argv)
        : app(argc, argv)
        , out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."))
    {
        if (qt_ru.load(QLocale(QLocale::Russian), "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QApplication::installTranslator(&qt_ru);
        ui::theme::apply_theme(app);
        QDir().mkpath(out);
    }
    QApplication app;
    QTranslator qt_ru;
    QString out;
};

inline bool save_shot(QWidget* w, const QString& path)
{
    QApplication::processEvents();
    const bool ok = w->grab().save(path);
    std::printf("%s %s\n", ok ? "saved" : "FAILED", qPrintable(path));
    return ok;
}

} // namespace verdolina::testing
