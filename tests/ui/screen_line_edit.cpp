// Line edits in the program's theme, shown in a window of the platform's
// own and read back from the screen (not from a grab of the widget, which
// paints by another road): their text must be on the screen.
#include "ui/theme.h"

#include <QApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

QApplication& app()
{
    static QApplication* a = [] {
        static char name[] = "verdolina-test";
#ifdef _WIN32
        // Windows' own platform, whichever the test run gives the others.
        static char option[] = "-platform", platform[] = "windows";
        static char* argv[] = { name, option, platform, nullptr };
        static int argc = 3;
#else
        static char* argv[] = { name, nullptr };
        static int argc = 1;
#endif
        auto* made = new QApplication(argc, argv);
        verdolina::ui::theme::apply_theme(*made);
        return made;
    }();
    return *a;
}

// Pixels inside the edit's frame darker than mid grey, as the screen shows
// them: only text (the theme's is #1d2433 on white) is that dark there.
int dark_pixels(const QImage& shot, const QWidget& window, const QLineEdit& edit)
{
    const qreal dpr = shot.devicePixelRatio();
    const QRect inside = edit.rect().adjusted(3, 3, -3, -3).translated(edit.mapTo(&window, QPoint(0, 0)));
    const QRect px(QPoint(qRound(inside.left() * dpr), qRound(inside.top() * dpr)),
        QPoint(qRound(inside.right() * dpr), qRound(inside.bottom() * dpr)));
    int dark = 0;
    for (int y = std::max(px.top(), 0); y <= std::min(px.bottom(), shot.height() - 1); ++y)
        for (int x = std::max(px.left(), 0); x <= std::min(px.right(), shot.width() - 1); ++x)
            dark += qGray(shot.pixel(x, y)) < 128;
    return dark;
}

} // namespace

TEST(LineEditOnScreen, ItsTextIsDrawnInTheShownWindow)
{
    app();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* address = new QLineEdit(QStringLiteral("https://api.example.ru/v1"));
    auto* days = new QLineEdit(QStringLiteral("За сколько дней: 14"));
    auto* empty = new QLineEdit;
    for (QLineEdit* e : { address, days, empty }) {
        e->setFocusPolicy(Qt::NoFocus); // no blinking cursor among the pixels
        e->setMinimumWidth(320);
        layout->addWidget(e);
    }
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::processEvents();

    const QImage shot = window.screen()->grabWindow(window.winId()).toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(dark_pixels(shot, window, *empty), 0);
    // A line of text some 20 letters long covers well over a hundred pixels.
    EXPECT_GT(dark_pixels(shot, window, *address), 100) << QGuiApplication::platformName().toStdString();
    EXPECT_GT(dark_pixels(shot, window, *days), 100) << QGuiApplication::platformName().toStdString();
}
