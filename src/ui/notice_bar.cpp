#include "ui/notice_bar.h"

#include "ui/widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace verdolina::ui {

NoticeBar::NoticeBar(const QString& action_text, std::function<void()> on_action, QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("Banner"));
    setProperty("kind", QStringLiteral("warn"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 6, 6);
    label = new QLabel;
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    btn = button(action_text, std::move(on_action));
    btn_close = button(QStringLiteral("Скрыть"), [this] { dismiss(); });
    row->addWidget(label, 1);
    row->addWidget(btn);
    row->addWidget(btn_close);
    hide();
}

void NoticeBar::show_text(const QString& text, const QString& kind)
{
    if (text.isEmpty() || text == dismissed_text) {
        hide();
        return;
    }
    // The same notice again changes nothing: no new polish, no new layout.
    if (!isHidden() && label->text() == text && property("kind").toString() == kind)
        return;
    label->setText(text);
    setProperty("kind", kind);
    // A name, not a rule on the bar's property for every label below it:
    // such a rule is evaluated for each label of the window at each polish.
    label->setObjectName(
        kind == QLatin1String("danger") ? QStringLiteral("BannerDangerText") : QStringLiteral("BannerText"));
    // The text's colour follows the kind through a rule on the bar, so the
    // label takes the new look too.
    for (QWidget* w : { static_cast<QWidget*>(this), static_cast<QWidget*>(label) }) {
        style()->unpolish(w);
        style()->polish(w);
    }
    show();
}

void NoticeBar::dismiss()
{
    dismissed_text = label->text();
    hide();
}

} // namespace verdolina::ui
