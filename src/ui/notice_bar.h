#pragma once
// A notice bar above the work area: one text, one action button and
// "Скрыть". A text the user hid stays hidden until the bar is given another.
#include <QFrame>
#include <QString>
#include <functional>

class QLabel;
class QPushButton;

namespace verdolina::ui {

class NoticeBar : public QFrame {
    Q_OBJECT
public:
    NoticeBar(const QString& action_text, std::function<void()> on_action, QWidget* parent = nullptr);

    // An empty or dismissed text hides the bar.
    void show_text(const QString& text, const QString& kind = QStringLiteral("warn"));
    void dismiss();

    QLabel* label;
    QPushButton* btn;
    QPushButton* btn_close;
    QString dismissed_text;
};

} // namespace verdolina::ui
