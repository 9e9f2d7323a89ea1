#include "ui/dialogs/watch_notice.h"

#include "ui/widgets.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace verdolina::ui {

WatchNoticeDialog::WatchNoticeDialog(const QString& case_title, std::vector<WatchedFile> files_, QWidget* parent)
    : QDialog(parent)
    , files(std::move(files_))
{
    setWindowTitle(QStringLiteral("Новые документы в папке дела"));
    setMinimumWidth(560);
    auto* lay = new QVBoxLayout(this);

    // Titles and file names are shown as typed, never as markup.
    heading = new QLabel(
        QStringLiteral("В папке дела «") + case_title + QStringLiteral("» появились новые или изменённые документы:"));
    heading->setTextFormat(Qt::PlainText);
    heading->setWordWrap(true);
    lay->addWidget(heading);

    list = new QListWidget;
    list->setObjectName(QStringLiteral("Plain"));
    for (const WatchedFile& f : files)
        list->addItem(f.name() + QStringLiteral(" — дата файла ") + fmt_date(f.file_date()));
    const int n = std::max<int>(1, static_cast<int>(files.size()));
    list->setMaximumHeight(std::min(160, 30 * n + 12));
    lay->addWidget(list);

    events = new QCheckBox(QStringLiteral("Добавить как &события дела (дата — из документа или по дате файла)"));
    events->setChecked(true);
    lay->addWidget(events);
    refresh = new QCheckBox(QStringLiteral("Обновить &позицию: «Обновить из папки» — только новые и изменённые файлы"));
    refresh->setChecked(true);
    lay->addWidget(refresh);

    auto* hint = new QLabel(QStringLiteral("Документы пройдут те же шаги, что и при обработке папки: согласие на "
                                           "распознавание и проверка данных перед отправкой в нейромодуль."));
    hint->setObjectName(QStringLiteral("PageHint"));
    hint->setWordWrap(true);
    lay->addWidget(hint);

    auto* box = new QDialogButtonBox;
    QPushButton* run = box->addButton(QStringLiteral("Выполнить"), QDialogButtonBox::AcceptRole);
    run->setProperty("primary", true);
    box->addButton(QStringLiteral("Не сейчас"), QDialogButtonBox::RejectRole);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    lay->addWidget(box);
}

} // namespace verdolina::ui
