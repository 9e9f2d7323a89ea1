#include "ui/expert_ui.h"

#include "expert_mode/expert_mode.h"
#include "ui/msg.h"
#include "ui/repo.h"
#include "ui/widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace verdolina::ui::expert_ui {

bool ask_enable(QWidget* parent, storage::Database& db)
{
    QString text = expert_mode::WARNING_TEXT;
    if (repo::is_advocate(db))
        text += QStringLiteral("\n\n") + expert_mode::ADVOCATE_WARNING;
    text += QStringLiteral("\n\nПо умолчанию все данные обезличиваются. Включить возможность отправки без "
                           "обезличивания (кнопка «")
        + BUTTON_TEXT + QStringLiteral("» в окне предпросмотра)?");
    return msg::ask(parent, text, QStringLiteral("Режим эксперта"));
}

JournalDialog::JournalDialog(storage::Database& db, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Журнал согласий: отправка без обезличивания"));
    resize(860, 460);
    auto* lay = new QVBoxLayout(this);
    auto* hint = new QLabel(QStringLiteral(
        "Каждая отправка без обезличивания, подтверждённая словом «JETPNNGJRZT». Тексты документов в журнал не "
        "записываются. «Найдено ПД» — незамаскированные ИНН, паспорта и телефоны, найденные контролем утечек при "
        "отправке (в этом режиме отправка не блокируется)."));
    hint->setObjectName(QStringLiteral("PageHint"));
    hint->setTextFormat(Qt::PlainText);
    hint->setWordWrap(true);
    lay->addWidget(hint);

    table = make_table(
        { QStringLiteral("Дата"), QStringLiteral("Задача"), QStringLiteral("Дело"), QStringLiteral("Документов"),
            QStringLiteral("Отправок"), QStringLiteral("Найдено ПД"), QStringLiteral("Адвокат") },
        2);
    QList<QVariantList> cells;
    for (const auto& r : expert_mode::journal(db)) {
        const QString title = r.opt_text("case_title").value_or(QString());
        cells.append({ fmt_dt(r.opt_text("created_at").value_or(QString())), r.to_text("task"),
            title.isEmpty() ? QStringLiteral("—") : title, qint64(r.to_int("documents")), qint64(r.to_int("sends")),
            qint64(r.to_int("leaks_found")), r.to_int("advocate") ? QStringLiteral("да") : QString() });
    }
    fill_table(table, cells);
    if (cells.isEmpty())
        table->clearSelection();
    lay->addWidget(table, 1);

    empty = new QLabel(QStringLiteral("Отправок без обезличивания не было."));
    empty->setObjectName(QStringLiteral("PageHint"));
    empty->setAlignment(Qt::AlignCenter);
    empty->setVisible(cells.isEmpty());
    lay->addWidget(empty);
    lay->addLayout(hrow({ nullptr, button(QStringLiteral("Закрыть"), [this] { accept(); }) }));
}

} // namespace verdolina::ui::expert_ui
