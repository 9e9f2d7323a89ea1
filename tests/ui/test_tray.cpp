// Notifications are recorded with their payloads with or without a
// notification area; a balloon click delivers the latest payload; the menu
// only emits signals; the program icon.
#include "support/qt_app.h"
#include "ui/tray.h"
#include "ui/ui_test_util.h"

#include <QMenu>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <thread>

using namespace verdolina::ui;

namespace {

// Runs the tray against a fake notification area and emits the icon's signals by hand, so no
// desktop is needed. In each tray test the application comes first, then the fake area, then the
// Tray that is built under it. This helper sends the three payload shapes the history must keep: a
// kind with an id, a kind alone, and none. The later tests follow a click to its payload, the menu
// to its signals, and the drawn pictures to the finished icon.
void notify_three(Tray& tray)
{
    tray.notify("Срок завтра", "Апелляционная жалоба", tray_payload(PAYLOAD_CASE, 7), true);
    tray.notify("Задачи", "2 задачи на сегодня", tray_payload(PAYLOAD_TASK));
    tray.notify("Загружено обновление", "Версия 0.7.0 установится при выходе из программы.");
}

} // namespace

TEST(Tray, HistoryIsTheSameWithAndWithoutArea)
{
    verdolina::testing::gui_app();
    for (bool area : { false, true }) {
        verdolina::testing::FakeTrayArea fake(area);
        Tray tray;
        EXPECT_EQ(tray.available(), area);
        notify_three(tray);
        ASSERT_EQ(tray.history.size(), 3u);
        EXPECT_EQ(tray.history[0].title, "Срок завтра");
        EXPECT_EQ(tray.history[0].payload.value<TrayPayload>(), (TrayPayload { "case", 7 }));
        EXPECT_EQ(tray.history[1].payload.value<TrayPayload>(), (TrayPayload { "task", std::nullopt }));
        // A notification sent without a payload is recorded with an invalid QVariant, not with an
        // empty TrayPayload.
        EXPECT_FALSE(tray.history[2].payload.isValid());
        tray.hide(); // nothing to hide without an icon; no failure either way
        if (area) {
            EXPECT_FALSE(tray.icon->isVisible());
            // Hiding the icon does not change the answer: available() tells whether there is an
            // area, not whether the icon is shown.
            EXPECT_TRUE(tray.available());
        }
    }
}

TEST(Tray, ClickDeliversTheLatestPayload)
{
    verdolina::testing::gui_app();
    verdolina::testing::FakeTrayArea fake(true);
    Tray tray;
    QSignalSpy clicked(&tray, &Tray::message_clicked);
    tray.notify("Новый документ в папке дела", "договор.pdf", tray_payload(PAYLOAD_WATCH, 3));
    tray.notify("Срок сегодня", "Отзыв", tray_payload(PAYLOAD_CASE, 5));
    // Qt's messageClicked carries no argument, so the tray itself has to remember which payload
    // belongs to the click. Here that is case 5, not the earlier watch 3.
    emit tray.icon->messageClicked();
    ASSERT_EQ(clicked.size(), 1);
    // The signal's argument is itself a QVariant, so the first value() unwraps what the spy stored
    // and the second reads the payload.
    EXPECT_EQ(clicked[0][0].value<QVariant>().value<TrayPayload>(), (TrayPayload { "case", 5 }));

    tray.notify("Программа работает в трее", "…");
    emit tray.icon->messageClicked();
    ASSERT_EQ(clicked.size(), 2);
    // The newer notification had no payload and must clear the remembered one; otherwise this
    // click would open case 5 again.
    EXPECT_FALSE(clicked[1][0].value<QVariant>().isValid());
}

TEST(Tray, MenuActivationAndTooltip)
{
    verdolina::testing::gui_app();
    verdolina::testing::FakeTrayArea fake(true);
    Tray tray;
    EXPECT_EQ(tray.icon->toolTip(), "Вердолина");
    QMenu* menu = tray.icon->contextMenu();
    ASSERT_NE(menu, nullptr);
    QStringList items;
    // The separator is an action too, so it takes index 2 and "Выход" is at index 3 in the
    // triggers below.
    for (QAction* a : menu->actions())
        items << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(items, QStringList({ "Открыть", "Календарь сроков", "-", "Выход" }));

    QSignalSpy open(&tray, &Tray::open_requested);
    QSignalSpy calendar(&tray, &Tray::calendar_requested);
    QSignalSpy quit(&tray, &Tray::quit_requested);
    emit tray.icon->activated(QSystemTrayIcon::Trigger);
    emit tray.icon->activated(QSystemTrayIcon::DoubleClick);
    emit tray.icon->activated(QSystemTrayIcon::Context);
    emit tray.icon->activated(QSystemTrayIcon::MiddleClick);
    // Of the four activations only Trigger and DoubleClick ask to open; Context and MiddleClick
    // must not.
    EXPECT_EQ(open.size(), 2);
    menu->actions()[1]->trigger();
    menu->actions()[3]->trigger();
    EXPECT_EQ(calendar.size(), 1);
    EXPECT_EQ(quit.size(), 1);
    EXPECT_EQ(open.size(), 2);
}

TEST(Tray, IconGivenOrDrawn)
{
    verdolina::testing::gui_app();
    verdolina::testing::FakeTrayArea fake(true);
    QPixmap red(16, 16);
    red.fill(Qt::red);
    const QIcon given(red);
    Tray with_icon(nullptr, given);
    // Equal cache keys mean the tray uses the very icon it was given, not a redrawn one.
    EXPECT_EQ(with_icon.icon->icon().cacheKey(), given.cacheKey());
    // An icon made from a null pixmap is as empty as a default one, so both must fall back to the
    // drawn icon with its five sizes.
    for (const QIcon& none : { QIcon(), QIcon(QPixmap()) }) {
        Tray drawn(nullptr, none);
        EXPECT_EQ(drawn.icon->icon().availableSizes().size(), 5);
    }
}

TEST(AppIcon, PicturesDrawnOnAnotherThreadAreTheSame)
{
    verdolina::testing::gui_app();
    std::vector<QImage> elsewhere;
    // Only QImage is used off the main thread, since QPixmap belongs to the GUI thread. The join
    // comes before the pictures are read, so there is no race.
    std::thread([&] { elsewhere = app_icon_images(); }).join();
    const QIcon icon = app_icon(elsewhere);
    const QIcon here = app_icon();
    ASSERT_EQ(icon.availableSizes(), here.availableSizes());
    for (const QSize& s : here.availableSizes())
        EXPECT_EQ(icon.pixmap(s).toImage(), here.pixmap(s).toImage()) << s.width();
}

TEST(AppIcon, FiveSizesTransparentCorners)
{
    verdolina::testing::gui_app();
    const QIcon icon = app_icon();
    const QList<QSize> sizes = icon.availableSizes();
    ASSERT_EQ(sizes, QList<QSize>({ { 16, 16 }, { 24, 24 }, { 32, 32 }, { 48, 48 }, { 64, 64 } }));
    for (const QSize& s : sizes) {
        const QImage img = icon.pixmap(s).toImage();
        ASSERT_EQ(img.size(), s);
        // Two opposite corners are enough to show a picture that fills its square without
        // rounding.
        EXPECT_EQ(img.pixelColor(0, 0).alpha(), 0) << s.width();
        EXPECT_EQ(img.pixelColor(s.width() - 1, s.height() - 1).alpha(), 0) << s.width();
        // The blue square fills the edge midway along, where no letter is.
        EXPECT_EQ(img.pixelColor(1, s.height() / 2), QColor("#2f6fed")) << s.width();
        // Some pixels carry the white letter.
        bool white = false;
        // Looks for pure white, not a blended edge pixel, and both loops stop at the first hit.
        for (int y = 0; y < s.height() && !white; ++y)
            for (int x = 0; x < s.width() && !white; ++x)
                white = img.pixelColor(x, y) == QColor("#ffffff");
        EXPECT_TRUE(white) << s.width();
    }
}
