/*
 * Draws the program icon at run time and puts it in the notification area with a context menu and
 * notifications. The Tray constructor asks system_tray_available() once. If the answer is no,
 * `icon` stays null, hide() does nothing, and notify() still records the entry and its payload.
 * Menu choices, icon clicks and notification clicks leave the object only as signals, so the
 * window decides what they do.
 */
#include "ui/tray.h"

#include "ui/theme.h"

#include <QAction>
#include <QFont>
#include <QMenu>
#include <QPainter>
#include <QPixmap>

namespace verdolina::ui {

QVariant tray_payload(const QString& kind, std::optional<qint64> id)
{
    return QVariant::fromValue(TrayPayload { kind, id });
}

std::vector<QImage> app_icon_images()
{
    // No QPixmap is used here, which lets this run off the GUI thread; app_icon(images) does the
    // conversion later.
    std::vector<QImage> images;
    for (int size : { 16, 24, 32, 48, 64 }) {
        // The format a transparent pixmap paints in: the same pixels.
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(QStringLiteral("#2f6fed")));
        p.setPen(Qt::NoPen);
        const double radius = size * 0.22;
        p.drawRoundedRect(QRectF(0, 0, size, size), radius, radius, Qt::AbsoluteSize);
        p.setPen(QColor(QStringLiteral("#ffffff")));
        QFont font;
        font.setFamilies(theme::font_families());
        font.setBold(true);
        // The cast cuts the fraction off: size 16 gives 9.92 and so 9 pixels, size 64 gives 39.68
        // and so 39.
        font.setPixelSize(static_cast<int>(size * 0.62));
        p.setFont(font);
        p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QStringLiteral("В"));
        // The painter must let go of the image before it is moved into the vector.
        p.end();
        images.push_back(std::move(image));
    }
    return images;
}

QIcon app_icon(const std::vector<QImage>& images)
{
    QIcon icon;
    for (const QImage& image : images)
        icon.addPixmap(QPixmap::fromImage(image), QIcon::Normal, QIcon::Off);
    return icon;
}

QIcon app_icon()
{
    return app_icon(app_icon_images());
}

std::function<bool()>& Tray::system_tray_available()
{
    // One function shared by the whole program. Assigning through the returned reference affects
    // trays built afterwards, not existing ones.
    static std::function<bool()> fn = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
    return fn;
}

Tray::Tray(QObject* parent, const QIcon& given)
    : QObject(parent)
{
    if (!system_tray_available()())
        return;
    icon = new QSystemTrayIcon(given.isNull() ? app_icon() : given, this);
    icon->setToolTip(APP_TITLE);
    menu_ = std::make_unique<QMenu>();
    auto add = [this](const QString& text, void (Tray::*signal)()) {
        // The menu is the action's parent, so the actions are freed together with menu_.
        auto* action = new QAction(text, menu_.get());
        connect(action, &QAction::triggered, this, [this, signal] { emit(this->*signal)(); });
        menu_->addAction(action);
    };
    add(QStringLiteral("Открыть"), &Tray::open_requested);
    add(QStringLiteral("Календарь сроков"), &Tray::calendar_requested);
    menu_->addSeparator();
    add(QStringLiteral("Выход"), &Tray::quit_requested);
    icon->setContextMenu(menu_.get());
    // The payload of the latest notification, whichever balloon was clicked.
    connect(icon, &QSystemTrayIcon::messageClicked, this, [this] { emit message_clicked(payload_); });
    connect(icon, &QSystemTrayIcon::activated, this, &Tray::activated);
    icon->show();
}

Tray::~Tray()
{
    // The icon goes before its menu.
    delete icon;
    icon = nullptr;
}

void Tray::notify(const QString& title, const QString& text, const QVariant& payload, bool warn)
{
    history.push_back({ title, text, payload });
    payload_ = payload;
    if (!icon)
        return;
    icon->showMessage(title, text, warn ? QSystemTrayIcon::Warning : QSystemTrayIcon::Information, 15000);
}

void Tray::hide()
{
    if (icon)
        icon->hide();
}

void Tray::activated(QSystemTrayIcon::ActivationReason reason)
{
    // Other reasons, such as the right click that opens the context menu, must not bring up the
    // window.
    if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
        emit open_requested();
}

} // namespace verdolina::ui
