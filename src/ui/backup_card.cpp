/*
 * Shows a fixed notice that password-protected backups are unavailable; create_backup() starts no
 * work and only puts a refusal into the warning banner, which the constructor adds hidden so that
 * nothing but the notice is seen before a backup is asked for.
 */
#include "ui/backup_card.h"

#include <QLabel>
#include <QVBoxLayout>

namespace verdolina::ui {

BackupCard::BackupCard(AppContext& ctx, QWidget* parent)
    : Card(parent)
    , ctx_(ctx)
{
    lay->addWidget(section(QStringLiteral("Резервная копия")));
    auto* hint = new QLabel(QStringLiteral("Резервное копирование базы данных в защищённый паролем файл в этой версии "
                                           "программы недоступно."));
    hint->setObjectName(QStringLiteral("PageHint"));
    hint->setTextFormat(Qt::PlainText);
    hint->setWordWrap(true);
    lay->addWidget(hint);
    status = new Banner(QString(), QStringLiteral("warn"));
    status->hide();
    lay->addWidget(status);
}

void BackupCard::create_backup()
{
    status->show_text(QStringLiteral("Резервная копия не создана: эта версия программы не умеет их создавать."));
}

} // namespace verdolina::ui
