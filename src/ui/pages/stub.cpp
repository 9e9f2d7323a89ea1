/*
 * Builds a static page: a heading, then one card with a fixed notice and the caller's description,
 * held at the top by the closing stretch.
 */
#include "ui/pages/stub.h"

#include "ui/widgets.h"

#include <QLabel>
#include <QVBoxLayout>

namespace verdolina::ui {

StubPage::StubPage(const QString& heading, const QString& description, QWidget* parent)
    : QWidget(parent)
{
    QVBoxLayout* lay = page_layout(this);
    lay->addWidget(title(heading));
    auto* card = new Card;
    card->lay->addWidget(section(QStringLiteral("Раздел в разработке (этап 2)")));
    auto* hint = new QLabel(description);
    hint->setObjectName(QStringLiteral("PageHint"));
    // Markup characters in the description are shown literally, not rendered.
    hint->setTextFormat(Qt::PlainText);
    hint->setWordWrap(true);
    card->lay->addWidget(hint);
    lay->addWidget(card);
    lay->addStretch(1);
}

} // namespace verdolina::ui
