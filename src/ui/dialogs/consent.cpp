/*
 * Asks whether page images may be sent for recognition and turns the two buttons into the dialog's
 * result. The constructor does all the work: the plan's message goes in as plain text, then come a
 * rich-text label with the country and the policy link, a hint and, for an advocate, a warning
 * with a check box. The values put into the rich text pass through html_escaped, which the
 * contract result window uses for its own HTML too.
 */
#include "ui/dialogs/consent.h"

#include "ui/widgets.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace verdolina::ui {

QString html_escaped(const QString& text)
{
    // "&" first, so that the references made here stay as they are.
    QString out = text;
    // Done last, this would turn the "&lt;" made from "<" into "&amp;lt;", and the reader would
    // see "&lt;" instead of "<".
    out.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    out.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    out.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    out.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    out.replace(QLatin1Char('\''), QStringLiteral("&#x27;"));
    return out;
}

ConsentDialog::ConsentDialog(
    const ocr::OcrPlan& plan, const QString& country, const QString& policy_url, bool advocate, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Распознавание нейросетью"));
    setMinimumWidth(560);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(24, 20, 24, 18);
    lay->setSpacing(12);

    auto* heading = new QLabel(QStringLiteral("Согласие на передачу изображений"));
    heading->setObjectName(QStringLiteral("SectionTitle"));
    lay->addWidget(heading);

    message = new QLabel(plan.message());
    // The label's default is to guess the format from the content; as plain text the message needs
    // no escaping.
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    lay->addWidget(message);

    // Rich text for the link only: every value in it is escaped.
    QStringList lines;
    if (plan.cached_count != 0)
        lines << QStringLiteral("Уже распознано ранее (повторно не отправляется): ")
                + QString::number(plan.cached_count) + QStringLiteral(" стр.");
    lines << QStringLiteral("Страна передачи: ") + country + QLatin1Char('.');
    // The lines are escaped before they are joined, so that the "<br>" between them stays markup.
    for (QString& l : lines)
        l = html_escaped(l);
    info = new QLabel(lines.join(QStringLiteral("<br>")) + QStringLiteral("<br><a href=\"") + html_escaped(policy_url)
        + QStringLiteral("\">Политика обработки персональных данных</a>"));
    info->setTextFormat(Qt::RichText);
    info->setOpenExternalLinks(true);
    info->setWordWrap(true);
    info->setTextInteractionFlags(Qt::TextBrowserInteraction);
    lay->addWidget(info);

    auto* hint = new QLabel(QStringLiteral(
        "Текст документов после распознавания обезличивается на этом компьютере — в анализ уходит только "
        "обезличенный текст. При отказе страницы останутся со статусом «Ожидает распознавания», остальные "
        "документы будут обработаны."));
    hint->setObjectName(QStringLiteral("PageHint"));
    hint->setWordWrap(true);
    lay->addWidget(hint);

    if (advocate) {
        lay->addWidget(new Banner(ADVOCATE_WARNING, QStringLiteral("warn")));
        advocate_box = new QCheckBox(QStringLiteral("Я понимаю риски и имею согласие доверителя"));
        lay->addWidget(advocate_box);
    }
    lay->addStretch(1);

    btn_cancel = button(QStringLiteral("Отмена"), [this] { reject(); });
    btn_send = button(QStringLiteral("&Отправить"), Primary, [this] { accept(); });
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(btn_cancel);
    row->addWidget(btn_send);
    lay->addLayout(row);

    // The box exists for an advocate alone; otherwise sending is enabled from the start. toggled()
    // carries the new state into setEnabled(), so clearing the box disables sending again.
    if (advocate_box) {
        btn_send->setEnabled(false);
        connect(advocate_box, &QCheckBox::toggled, btn_send, &QPushButton::setEnabled);
    }
    // Enter refuses unless another button has the focus.
    btn_cancel->setDefault(true);
}

} // namespace verdolina::ui
