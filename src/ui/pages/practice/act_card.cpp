/*
 * Builds the card of one court act and the small helpers around it. The constructor creates all
 * the widgets for every act and hides those that do not apply, so the member pointers are set in
 * each case. Heading, requisites and excerpt come from the act as held, while the analysis text
 * and the copied text come from a restored copy made with the caller's function. A press on the
 * title reaches the tick box through an event filter.
 */
#include "ui/pages/practice/act_card.h"

#include "ui/pages/practice/common.h"
#include "ui/widgets.h"
#include "util/text.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDesktopServices>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace verdolina::ui {

using practice::Act;
using practice_ui::_wrap;

// The card falls back to the "низкая" entry and uses it without a check, so that key must stay in
// the map.
const std::map<QString, std::pair<QString, QString>> RELEVANCE_COLORS = {
    { QStringLiteral("высокая"), { QStringLiteral("#d7ebd3"), QStringLiteral("#1f6b42") } },
    { QStringLiteral("средняя"), { QStringLiteral("#fbe5b0"), QStringLiteral("#7a5000") } },
    { QStringLiteral("низкая"), { QStringLiteral("#eef0f4"), QStringLiteral("#4a5163") } },
};

void open_url(const QString& url)
{
    // openUrl hands an address to whatever program the system has registered for its scheme, so a
    // file: link, for example, must stop here.
    if (url.startsWith(QLatin1String("https://")) || url.startsWith(QLatin1String("http://")))
        QDesktopServices::openUrl(QUrl(url));
}

QLabel* chip(const QString& text, const std::pair<QString, QString>& colors)
{
    auto* label = new QLabel(text);
    // The grade comes from the database: never read as markup.
    label->setTextFormat(Qt::PlainText);
    // The colours go into the style sheet as they are and must be valid CSS values.
    label->setStyleSheet(QStringLiteral("background:") + colors.first + QStringLiteral("; color:") + colors.second
        + QStringLiteral("; border-radius:6px; padding:2px 8px; font-weight:600;"));
    return label;
}

QString shown_excerpt(const QString& excerpt)
{
    const QString text = util::strip(excerpt);
    // Counting code points keeps a surrogate pair from being cut in half. A text of exactly 700
    // comes back whole; one of 701 is cut to 700, loses any trailing spaces and gets the ellipsis.
    if (util::code_points(text) <= EXCERPT_SHOWN)
        return text;
    return util::rstrip(util::left_code_points(text, EXCERPT_SHOWN)) + QChar(0x2026);
}

QString ActCard::_analysis_text(const Act& a)
{
    QStringList lines;
    const std::pair<const char*, const std::optional<QString>*> fields[] = {
        { "Выжимка", &a.summary },
        { "Вывод суда", &a.court_conclusion },
        { "Как использовать", &a.how_to_use },
    };
    // The first star follows the pointer, the second takes the string out of the optional. Unset
    // and empty fields give no line, so an act with none of the three yields an empty string.
    for (const auto& [label, value] : fields)
        if (*value && !(*value)->isEmpty())
            lines << QString::fromUtf8(label) + QStringLiteral(": ") + **value;
    return lines.join(u'\n');
}

ActCard::ActCard(const Act& a, Restore restore, QWidget* parent)
    : QFrame(parent)
    , act(a)
    , _restore(std::move(restore))
{
    setObjectName(QStringLiteral("Card"));
    // The restore parameter has been moved from by now, so only the member _restore may be used in
    // this body.
    const Act shown = practice::restore_act(act, _restore);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(14, 10, 14, 10);
    lay->setSpacing(6);

    const QString req = practice::requisites(act);
    // An act without a title is headed by its requisites, which then also appear in the line
    // below.
    const QString heading = act.title.isEmpty() ? req : act.title;
    check = new QCheckBox;
    check->setAccessibleName(QStringLiteral("Отметить акт: ") + heading);
    check->setToolTip(QStringLiteral("Отметить акт для анализа применимости и сохранения в дело"));

    title = _wrap(heading);
    title->setStyleSheet(QStringLiteral("font-weight:600;"));
    // Not selectable: a press toggles the tick instead of starting a selection.
    title->setTextInteractionFlags(Qt::NoTextInteraction);
    // A QLabel has no click signal, so the card watches its events instead.
    title->installEventFilter(this);

    const QString grade = act.relevance.value_or(QString());
    auto colors = RELEVANCE_COLORS.find(grade);
    if (colors == RELEVANCE_COLORS.end())
        colors = RELEVANCE_COLORS.find(QStringLiteral("низкая"));
    relevance = chip(QStringLiteral("Релевантность: ") + grade, colors->second);
    relevance->setVisible(act.analyzed());

    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(check, 0, Qt::AlignTop);
    head->addWidget(title, 1);
    head->addWidget(relevance, 0, Qt::AlignTop);
    lay->addLayout(head);

    meta = _wrap(req, QStringLiteral("PageHint"));
    lay->addWidget(meta);

    badge = new QLabel(practice::UNVERIFIED_MARK);
    badge->setStyleSheet(UNVERIFIED_CSS);
    badge->setToolTip(QStringLiteral("Акт загружен юристом вручную (обезличен), с официальным сайтом суда не сверен."));
    badge->setVisible(!act.verified);
    lay->addLayout(hrow({ badge }, false, true));

    const QString short_excerpt = shown_excerpt(act.text_excerpt);
    excerpt = _wrap(short_excerpt);
    // Excerpt and analysis exclude each other: once the act is analysed, the analysis takes the
    // excerpt's place.
    excerpt->setVisible(!short_excerpt.isEmpty() && !act.analyzed());
    lay->addWidget(excerpt);

    analysis = _wrap(_analysis_text(shown));
    analysis->setVisible(act.analyzed());
    lay->addWidget(analysis);

    const QString url = act.url.value_or(QString());
    btn_open = button(QStringLiteral("Открыть первоисточник"), [url] { open_url(url); });
    btn_open->setEnabled(!url.isEmpty());
    if (url.isEmpty())
        btn_open->setToolTip(QStringLiteral("Ссылка на первоисточник не указана"));
    btn_copy = button(QStringLiteral("Копировать выжимку"), [this] { copy(); });
    lay->addLayout(hrow({ btn_open, btn_copy }, false, true));
}

QString ActCard::copy()
{
    // Restored anew at each press, so the function passed to the constructor must stay callable
    // for as long as the card lives.
    const QString text = practice::as_text(practice::restore_act(act, _restore));
    QGuiApplication::clipboard()->setText(text);
    return text;
}

bool ActCard::eventFilter(QObject* watched, QEvent* event)
{
    // Any mouse button counts. The second press of a double click arrives as MouseButtonDblClick
    // and is not matched, so a double click toggles the tick once. Returning true keeps the press
    // from the label itself.
    if (watched == title && event->type() == QEvent::MouseButtonPress) {
        check->toggle();
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace verdolina::ui
