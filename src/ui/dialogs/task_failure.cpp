#include "ui/dialogs/task_failure.h"

#include "ui/widgets.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace verdolina::ui {

TaskFailureDialog::TaskFailureDialog(const QString& reason_text, const QString& when_text, QWidget* parent)
    : QDialog(parent)
{
    QVBoxLayout* lay = dialog_layout(this, QStringLiteral("Запрос не выполнен"));
    setMinimumWidth(480);
    // Error texts may carry file and case names: plain text only.
    reason = new QLabel(reason_text);
    reason->setTextFormat(Qt::PlainText);
    reason->setWordWrap(true);
    lay->addWidget(reason);
    when = new QLabel(when_text.isEmpty() ? QString() : QStringLiteral("Когда: ") + fmt_dt(when_text));
    when->setObjectName(QStringLiteral("PageHint"));
    when->setVisible(!when_text.isEmpty());
    lay->addWidget(when);
    lay->addStretch(1);
    btn_retry = button(QStringLiteral("&Повторить"), Primary, [this] { accept(); });
    btn_close = button(QStringLiteral("&Закрыть"), [this] { reject(); });
    lay->addLayout(hrow({ nullptr, btn_retry, btn_close }));
}

} // namespace verdolina::ui
