/*
 * Hosts the same practice panel twice: the menu page builds it with a case picker and refreshes
 * the list, while the case card's tab binds it to the card's case.
 */
#include "ui/pages/practice/practice_page.h"

#include "ui/app_context.h"
#include "ui/pages/practice/practice_panel.h"
#include "ui/widgets.h"

#include <QVBoxLayout>

namespace verdolina::ui {

PracticePage::PracticePage(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , ctx(context)
{
    QVBoxLayout* lay = page_layout(this);
    lay->addWidget(title(QStringLiteral("Судебная практика"),
        QStringLiteral("Поиск по собственному индексу открытых судебных актов (КС РФ, ВС РФ и акты, загруженные "
                       "юристами), анализ применимости к делу и ручная загрузка актов.")));
    panel = new PracticePanel(ctx, true, this);
    lay->addWidget(panel, 1);
    connect(&ctx, &AppContext::data_changed, this, [this](const QString& kind) {
        if (kind == QLatin1String("cases"))
            panel->reload_cases();
    });
    // reload_cases() fills the picker with its signals blocked, so the explicit set_case() brings
    // the panel to its unbound state.
    panel->reload_cases();
    panel->set_case(std::nullopt);
}

void PracticePage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    panel->reload_cases();
}

PracticeTab::PracticeTab(CaseCard& c)
    : card(c)
{
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(16, 14, 16, 14);
    panel = new PracticePanel(card.ctx, false, this);
    lay->addWidget(panel);
}

void PracticeTab::reload()
{
    // A card without a case passes nullopt, which unbinds the panel. Passing the same case again
    // keeps the results already shown.
    panel->set_case(card.case_id ? std::optional<std::int64_t>(*card.case_id) : std::nullopt);
}

} // namespace verdolina::ui
