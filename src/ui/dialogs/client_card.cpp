#include "ui/dialogs/client_card.h"

#include "ui/app_context.h"
#include "ui/repo.h"
#include "ui/widgets.h"

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace verdolina::ui {

ClientCardDialog::ClientCardDialog(AppContext& ctx, qint64 id, QWidget* parent)
    : QDialog(parent)
    , party_id(id)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Карточка клиента"));
    setMinimumWidth(560);
    auto* lay = new QVBoxLayout(this);
    const auto party = repo::get_party(ctx.db(), id);
    auto* name = new QLabel(party ? party->to_text("name") : QString());
    name->setObjectName(QStringLiteral("SectionTitle"));
    name->setTextFormat(Qt::PlainText);
    lay->addWidget(name);
    lay->addWidget(section(QStringLiteral("Дела клиента")));

    cases = make_table({ QStringLiteral("Дело"), QStringLiteral("Этап"), QStringLiteral("Создано") }, 0);
    QList<QVariantList> cells;
    QVariantList ids;
    for (const auto& c : repo::list_cases(ctx.db(), {}, { .status = QStringLiteral("all"), .client_id = id })) {
        cells.append({ c.title, c.stage.value_or(QString()), fmt_dt(c.created_at) });
        ids.append(QVariant::fromValue<qint64>(c.id));
    }
    fill_table(cases, cells, ids);
    connect(cases, &QTableWidget::cellDoubleClicked, this, [this] { open_selected(); });
    lay->addWidget(cases, 1);
    lay->addLayout(hrow({ nullptr, button(QStringLiteral("&Открыть дело"), [this] { open_selected(); }),
        button(QStringLiteral("Закрыть"), [this] { reject(); }) }));
}

void ClientCardDialog::open_selected()
{
    const QVariant id = selected_id(cases);
    if (id.isNull())
        return;
    emit open_case(id.toLongLong());
    accept();
}

} // namespace verdolina::ui
