#pragma once
// The program's place in the notification area, its notifications and the
// program icon. Every notification is also recorded in `history`, with or
// without a notification area, so that what was notified can be inspected
// where there is none (an off-screen display).
#include <QIcon>
#include <QImage>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QSystemTrayIcon>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QMenu;

namespace verdolina::ui {

inline const QString APP_TITLE = QStringLiteral("Вердолина");

// The payload kinds that the system sends with a notification.
inline constexpr const char* PAYLOAD_CASE = "case";
inline constexpr const char* PAYLOAD_CALENDAR = "calendar";
inline constexpr const char* PAYLOAD_TASK = "task";
inline constexpr const char* PAYLOAD_WATCH = "watch";

// A payload (kind, optional case id). The Tray carries payloads as QVariant
// and never looks inside: a null QVariant is "no payload", distinct from
// every pair.
struct TrayPayload {
    QString kind;
    std::optional<qint64> id;
    bool operator==(const TrayPayload&) const = default;
};

QVariant tray_payload(const QString& kind, std::optional<qint64> id = std::nullopt);

// The program icon, drawn afresh: 16, 24, 32, 48 and 64 pixels.
QIcon app_icon();
// Its pictures, drawn on any thread (the program draws them beside the
// window's building), and the icon made of them on the GUI thread.
std::vector<QImage> app_icon_images();
QIcon app_icon(const std::vector<QImage>& images);

class Tray : public QObject {
    Q_OBJECT
public:
    struct Entry {
        QString title;
        QString text;
        QVariant payload;
    };

    explicit Tray(QObject* parent = nullptr, const QIcon& icon = {});
    ~Tray() override;

    bool available() const { return icon != nullptr; }
    void notify(const QString& title, const QString& text, const QVariant& payload = {}, bool warn = false);
    void hide();

    // Whether a notification area exists; replaceable so tests can build a
    // Tray with an icon on a display that has none.
    static std::function<bool()>& system_tray_available();

    std::vector<Entry> history;
    QSystemTrayIcon* icon = nullptr; // child of the Tray; none without a notification area

signals:
    void message_clicked(const QVariant& payload);
    void open_requested();
    void calendar_requested();
    void quit_requested();

private:
    void activated(QSystemTrayIcon::ActivationReason reason);

    QVariant payload_;
    // A tray icon does not own its context menu.
    std::unique_ptr<QMenu> menu_;
};

} // namespace verdolina::ui

Q_DECLARE_METATYPE(verdolina::ui::TrayPayload)
