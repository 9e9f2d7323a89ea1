/*
 * Builds and configures the common Qt widgets, layouts and tables, and formats stored values for
 * display. Styling is left to object names and dynamic properties, so a property changed later
 * needs a repolish. The custom widgets recompute their size or visible text when content, font or
 * width changes and report new size hints to the enclosing layout. Two parts act beyond their own
 * widget: an application-wide event filter handles the wheel, and banners follow the shared
 * sign-in offer. The tables keep record ids in column 0, where the selection lookup reads them
 * back.
 */
#include "ui/widgets.h"

#include "ui/sign_in_offer.h"
#include "util/text.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDialog>
#include <QEvent>
#include <QFontMetrics>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTableWidget>
#include <QTimeZone>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace verdolina::ui {

namespace {

// The explicit plain format matters because a QLabel otherwise detects markup by itself, and a
// text such as "<b>x</b>" would be rendered instead of shown.
QLabel* plain_label(const QString& text, const char* object_name)
{
    auto* label = new QLabel(text);
    label->setObjectName(QString::fromLatin1(object_name));
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The larger, per dimension, of a page's minimum size hint and its explicit
// minimum size.
QSize page_min(const QWidget* w)
{
    // The hint knows nothing of a minimum set by hand on the page. A hint of 200x50 with an
    // explicit minimum of 150x80 gives 200x80.
    return w->minimumSizeHint().expandedTo(w->minimumSize());
}

QString cell_text(const QVariant& v)
{
    // The stored type decides the format. Bool and floating-point values need the util formatters,
    // since QVariant's own conversion would print "true" or "false" for a bool.
    switch (v.typeId()) {
    case QMetaType::Bool:
        return util::bool_text(v.toBool());
    case QMetaType::Double:
    case QMetaType::Float:
        return util::number_text(v.toDouble());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return QString::number(v.toLongLong());
    default:
        return v.toString();
    }
}

} // namespace

QVBoxLayout* page_layout(QWidget* widget)
{
    auto* lay = new QVBoxLayout(widget);
    lay->setContentsMargins(28, 22, 28, 22);
    lay->setSpacing(12);
    return lay;
}

QVBoxLayout* dialog_layout(QWidget* dialog, const QString& caption)
{
    dialog->setWindowTitle(caption);
    auto* lay = new QVBoxLayout(dialog);
    lay->setContentsMargins(18, 16, 18, 14);
    auto* heading = new QLabel(caption);
    heading->setObjectName(QStringLiteral("PageTitle"));
    lay->addWidget(heading);
    return lay;
}

QWidget* title(const QString& text, const QString& hint)
{
    auto* block = new QWidget;
    auto* lay = new QVBoxLayout(block);
    lay->setContentsMargins(0, 0, 0, 6);
    lay->setSpacing(2);
    lay->addWidget(plain_label(text, "PageTitle"));
    if (!hint.isEmpty()) {
        auto* h = plain_label(hint, "PageHint");
        h->setWordWrap(true);
        lay->addWidget(h);
    }
    return block;
}

QLabel* section(const QString& text)
{
    return plain_label(text, "SectionTitle");
}

QLabel* hint_label(const QString& text, bool wrap)
{
    auto* l = plain_label(text, "PageHint");
    l->setWordWrap(wrap);
    return l;
}

QLabel* buddy_label(const QString& text, QWidget* buddy)
{
    auto* l = new QLabel(text);
    l->setBuddy(buddy);
    return l;
}

QHBoxLayout* hrow(std::initializer_list<RowItem> items, bool stretch_first, bool stretch_end)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    int i = 0;
    // The index counts every item, gaps and layouts included, so stretch_first has an effect only
    // when the very first item is a widget.
    for (const RowItem& item : items) {
        if (item.layout())
            row->addLayout(item.layout());
        else if (item.widget())
            row->addWidget(item.widget(), stretch_first && i == 0 ? 1 : 0);
        else
            row->addStretch(1);
        ++i;
    }
    if (stretch_end)
        row->addStretch(1);
    return row;
}

QPushButton* button(const QString& text, ButtonFlags flags, std::function<void()> slot)
{
    auto* b = new QPushButton(text);
    if (flags.testFlag(Primary))
        b->setProperty("primary", true);
    if (flags.testFlag(Danger))
        b->setProperty("danger", true);
    b->setCursor(Qt::PointingHandCursor);
    // An empty std::function is never connected, because calling one throws. The connection owns
    // the moved slot and ends with the button, so whatever the slot captures must stay valid that
    // long.
    if (slot)
        QObject::connect(b, &QPushButton::clicked, b, [slot = std::move(slot)] { slot(); });
    return b;
}

QPushButton* button(const QString& text, std::function<void()> slot)
{
    return button(text, Plain, std::move(slot));
}

QLineEdit* form_edit(QFormLayout* form, const QString& label)
{
    auto* edit = new QLineEdit;
    // Removal works in place, hence the copy: "&Name" gives the accessible name "Name" while the
    // visible row label stays "&Name:".
    edit->setAccessibleName(QString(label).remove(QLatin1Char('&')));
    auto* row_label = new QLabel(label + QLatin1Char(':'));
    row_label->setBuddy(edit);
    form->addRow(row_label, edit);
    return edit;
}

QComboBox* fit_combo(QComboBox* box, int chars)
{
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(chars);
    return box;
}

Card::Card(QWidget* parent, int margins)
    : QFrame(parent)
    , lay(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("Card"));
    lay->setContentsMargins(margins, margins, margins, margins);
    lay->setSpacing(10);
}

// Text given here is shown as it is, without a sign-in link even when it asks for one; only
// show_text adds the link.
Banner::Banner(const QString& text, const QString& kind, QWidget* parent)
    : QLabel(text, parent)
{
    setObjectName(QStringLiteral("Banner"));
    setWordWrap(true);
    setTextFormat(Qt::PlainText);
    set_kind(kind);
    // The link target is ignored, as the sign-in link is the only one a banner ever carries.
    connect(this, &QLabel::linkActivated, this, [this](const QString&) { offer_sign_in(window()); });
    // A notice that asks for a sign-in is stale once one has come back.
    on_signed_in(this, [this] {
        if (asks_sign_in(this->text())) {
            clear();
            hide();
        }
    });
}

namespace {

// A box whose wheel changes its value.
bool turns_with_wheel(const QObject* o)
{
    return qobject_cast<const QComboBox*>(o) || qobject_cast<const QAbstractSpinBox*>(o);
}

bool in_scrolled_view(const QWidget* w)
{
    // The walk starts at the parent and stops before the window, so a box in a separate dialog
    // does not count as scrolled because of a view in the window that owns the dialog.
    for (const QWidget* p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (qobject_cast<const QAbstractScrollArea*>(p))
            return true;
    return false;
}

} // namespace

WheelGuard::WheelGuard(QObject* parent)
    : QObject(parent)
{
}

bool WheelGuard::eventFilter(QObject* watched, QEvent* event)
{
    // Qt sends Polish before a widget is first shown, which lets the filter reach boxes created
    // long after it was installed.
    if (event->type() == QEvent::Polish && turns_with_wheel(watched)) {
        // Qt gives a box of WheelFocus the focus before the wheel reaches
        // it, so the focus test below would always pass.
        auto* w = static_cast<QWidget*>(watched);
        // Only WheelFocus is replaced. A box that a screen has set to another policy, such as
        // NoFocus, keeps it.
        if (w->focusPolicy() == Qt::WheelFocus)
            w->setFocusPolicy(Qt::StrongFocus);
    } else if (event->type() == QEvent::Wheel && turns_with_wheel(watched)) {
        auto* w = static_cast<QWidget*>(watched);
        if (!w->hasFocus() && in_scrolled_view(w)) {
            // Ignored and not delivered: Qt hands the wheel on to the
            // parents, up to the view, which scrolls.
            event->ignore();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

// The first report of a task counts as a change, and the new status is stored before returning.
// For one task, "queued", "queued", "running", "queued" answers true, false, true, true. Entries
// are never removed, so one object serves one listener: a second caller sharing it would miss
// changes already consumed.
bool TaskStatusSeen::changed(qint64 task_id, const QString& status)
{
    auto it = last_.find(task_id);
    if (it != last_.end() && *it == status)
        return false;
    last_.insert(task_id, status);
    return true;
}

void guard_wheel(QCoreApplication& app)
{
    // The application owns the filter as its parent, so it lives as long as the events it has to
    // see.
    app.installEventFilter(new WheelGuard(&app));
}

void grow_to_content(QWidget* window)
{
    QLayout* lay = window->layout();
    // Before its first show a window takes the size its content asks for.
    if (!lay || !window->isVisible())
        return;
    // A text change only marks the layout as outdated; without activating it here, the heights
    // below could be those of the old content.
    lay->activate();
    const int width = window->width();
    // Wrapped text needs more height the narrower it is, so the plain minimum height is used only
    // when nothing in the layout depends on width.
    int needed = lay->hasHeightForWidth() ? lay->totalHeightForWidth(width) : lay->totalMinimumSize().height();
    // The screen's free height is the upper limit. If 1400 is needed and 1040 is available, a
    // window 600 tall grows to 1040.
    if (const QScreen* screen = window->screen())
        needed = std::min(needed, screen->availableGeometry().height());
    if (needed > window->height())
        window->resize(width, needed);
}

void Banner::set_kind(const QString& kind)
{
    setProperty("kind", kind);
    // Property selectors are matched at polish time.
    style()->unpolish(this);
    style()->polish(this);
}

void Banner::show_text(const QString& text, const QString& kind)
{
    if (!kind.isEmpty())
        set_kind(kind);
    // Without a registered sign-in action the link would lead nowhere, so the text then stays
    // plain.
    if (asks_sign_in(text) && sign_in_offered()) {
        // The only markup ever set: the escaped text and the sign-in link.
        setTextFormat(Qt::RichText);
        setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        // Escaping must come before the line breaks are inserted, or the <br> tags would be
        // escaped too. "a<b", a newline and "c" become "a&lt;b<br>c".
        QLabel::setText(text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"))
            + QStringLiteral(" <a href=\"#sign-in\">") + SIGN_IN_BUTTON.toHtmlEscaped() + QStringLiteral("</a>"));
    } else {
        // An earlier call may have left the label in rich text, where a "<" in the new text would
        // be read as markup.
        setTextFormat(Qt::PlainText);
        QLabel::setText(text);
    }
    // Showing comes first because a layout gives a hidden widget no room, and the height measured
    // next would leave the banner out.
    show();
    if (auto* dialog = qobject_cast<QDialog*>(window()))
        grow_to_content(dialog);
}

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    // Ignored lets the layout make the label narrower than its text; otherwise the text's own
    // width would hold the label open and nothing would need shortening.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setWordWrap(false);
    setText(text);
}

void ElidedLabel::setText(const QString& text)
{
    // A null text is stored as an empty one, so text() does not hand a null string back to
    // callers.
    full_ = text.isNull() ? QString(QLatin1String("")) : text;
    recompute();
}

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    recompute();
}

void ElidedLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    // A new font changes how much text fits even when the label keeps its size, so no resize event
    // can be relied on here.
    if (event->type() == QEvent::FontChange)
        recompute();
}

void ElidedLabel::recompute()
{
    const int width = contentsRect().width();
    // Without any width there is nothing to fit into, so the full text stands until a resize
    // brings a real width.
    const QString shown = width > 0 ? fontMetrics().elidedText(full_, Qt::ElideRight, width) : full_;
    // The qualified call is essential: the class's own setText calls recompute again, which would
    // recurse without end, and it would overwrite full_ with the shortened text.
    QLabel::setText(shown);
    setToolTip(shown != full_ ? full_ : QString());
}

DateField::DateField(QWidget* parent)
    : DateField(QDate::currentDate(), parent)
{
}

DateField::DateField(const QDate& date, QWidget* parent)
    : QDateEdit(date, parent)
{
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
}

int DateField::fitted_width() const
{
    // The style sheet's font is applied at polish time; measured earlier, the text could have the
    // wrong width.
    ensurePolished();
    const QFontMetrics fm(font());
    int text = fm.horizontalAdvance(specialValueText());
    // Digits may differ in width, so each one is tried in every letter position: "dd.MM.yyyy" is
    // measured as "00.00.0000" up to "99.99.9999". The widest sample counts, whether or not it is
    // a real date.
    for (char16_t digit = u'0'; digit <= u'9'; ++digit) {
        QString sample = displayFormat();
        for (QChar& c : sample)
            if (c.isLetter())
                c = QChar(digit);
        text = std::max(text, fm.horizontalAdvance(sample));
    }
    // What the frame, padding and drop-down take, from the style itself:
    // a wide field less its text area.
    const int probe = 1000;
    QStyleOptionComboBox combo;
    combo.initFrom(this);
    combo.editable = true;
    // The base class's hint is called by name because this class's sizeHint calls fitted_width,
    // and the two would recurse. If the style leaves 970 of the 1000 px for text, 30 px go to the
    // frame and drop-down; a text of 80 px then needs 80 + 30 + 4 + 3 = 117.
    combo.rect = QRect(0, 0, probe, QDateEdit::sizeHint().height());
    combo.subControls = QStyle::SC_ComboBoxEditField;
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &combo, QStyle::SC_ComboBoxEditField, this);
    // The edit's own margins of 2 px a side, the cursor and a pixel of air.
    return text + (probe - field.width()) + 2 * 2 + 3;
}

QSize DateField::sizeHint() const
{
    QSize s = QDateEdit::sizeHint();
    // The height and any larger width from Qt are kept; the fitted width only raises the hint.
    s.setWidth(std::max(s.width(), fitted_width()));
    return s;
}

QSize DateField::minimumSizeHint() const
{
    QSize s = QDateEdit::minimumSizeHint();
    s.setWidth(std::max(s.width(), fitted_width()));
    return s;
}

void fit_tabs(QTabWidget* tabs)
{
    tabs->setElideMode(Qt::ElideNone);
    tabs->setUsesScrollButtons(true);
    // Tool tips cover the tabs present now, so fit_tabs belongs after the tabs are added; the menu
    // below is rebuilt at each opening and follows later changes.
    for (int i = 0; i < tabs->count(); ++i)
        tabs->setTabToolTip(i, tabs->tabText(i));
    auto* all = new QToolButton;
    all->setText(QStringLiteral("Все вкладки"));
    all->setAccessibleName(QStringLiteral("Все вкладки"));
    all->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(all);
    all->setMenu(menu);
    QObject::connect(menu, &QMenu::aboutToShow, menu, [tabs, menu] {
        menu->clear();
        for (int i = 0; i < tabs->count(); ++i) {
            if (!tabs->isTabVisible(i))
                continue;
            // The entry keeps the tab's real index, not its place in the menu. With tab 1 of 0, 1
            // and 2 hidden, the second entry opens tab 2.
            QAction* a = menu->addAction(tabs->tabText(i), tabs, [tabs, i] { tabs->setCurrentIndex(i); });
            a->setCheckable(true);
            a->setChecked(i == tabs->currentIndex());
        }
    });
    tabs->setCornerWidget(all, Qt::TopRightCorner);
}

CurrentPageStack::CurrentPageStack(QWidget* parent)
    : QStackedWidget(parent)
{
    // Without this the enclosing layout would go on using the size hints of the page shown before.
    connect(this, &QStackedWidget::currentChanged, this, [this] { updateGeometry(); });
}

QSize CurrentPageStack::minimumSizeHint() const
{
    const QWidget* page = currentWidget();
    if (!page)
        return QStackedWidget::minimumSizeHint();
    QSize m = page_min(page);
    // The stack reports no height-for-width of its own, so a page of
    // word-wrapped text would be squeezed below the height its text needs
    // at the present width and the lines would overlap; its minimum height
    // is at least that height.
    if (page->hasHeightForWidth() && width() > 0)
        m.setHeight(std::max(m.height(), page->heightForWidth(width())));
    return m;
}

void CurrentPageStack::resizeEvent(QResizeEvent* event)
{
    QStackedWidget::resizeEvent(event);
    // The minimum height above depends on the width alone, so a change of height needs no new
    // layout pass.
    if (event->oldSize().width() != event->size().width())
        updateGeometry();
}

QSize CurrentPageStack::sizeHint() const
{
    const QWidget* page = currentWidget();
    return page ? page->sizeHint() : QStackedWidget::sizeHint();
}

CurrentPageTabs::CurrentPageTabs(QWidget* parent)
    : QTabWidget(parent)
{
    connect(this, &QTabWidget::currentChanged, this, [this] { updateGeometry(); });
}

QSize CurrentPageTabs::minimumSizeHint() const
{
    const QWidget* page = currentWidget();
    if (!page)
        return QTabWidget::minimumSizeHint();
    const QSize m = page_min(page);
    // Width is the larger of page and tab bar, while height is their sum, which counts the bar as
    // lying above or below the page. A 300x200 page with a bar 120 wide and 30 high gives 304x234.
    return { std::max(m.width(), tabBar()->minimumSizeHint().width()) + 4,
        m.height() + tabBar()->sizeHint().height() + 4 };
}

void setup_table(QTableView* t, std::optional<int> stretch_col)
{
    t->verticalHeader()->setVisible(false);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setAlternatingRowColors(false);
    t->setShowGrid(false);
    t->setWordWrap(false);
    QHeaderView* h = t->horizontalHeader();
    h->setHighlightSections(false);
    h->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The mode for all columns must be set before the single stretched one, or it would overwrite
    // it. The stretched column must already exist, so a plain view needs its model before
    // setup_table is called.
    h->setSectionResizeMode(QHeaderView::ResizeToContents);
    if (stretch_col)
        h->setSectionResizeMode(*stretch_col, QHeaderView::Stretch);
    t->verticalHeader()->setDefaultSectionSize(34);
    // Tab leaves the table for the next field instead of stepping through its cells.
    t->setTabKeyNavigation(false);
}

QTableWidget* make_table(const QStringList& headers, std::optional<int> stretch_col)
{
    auto* t = new QTableWidget(0, static_cast<int>(headers.size()));
    t->setHorizontalHeaderLabels(headers);
    setup_table(t, stretch_col);
    return t;
}

void fill_table(QTableWidget* t, const QList<QVariantList>& rows, const std::optional<QVariantList>& ids)
{
    // Dropping to zero rows deletes the old items along with the ids they hold, so nothing of the
    // previous content survives.
    t->setRowCount(0);
    for (int r = 0; r < rows.size(); ++r) {
        t->insertRow(r);
        const QVariantList& row = rows[r];
        for (int c = 0; c < row.size(); ++c) {
            auto* item = new QTableWidgetItem(row[c].isNull() ? QString() : cell_text(row[c]));
            // When ids are given there must be at least one per row, in the same order. A row
            // without cells has nowhere to keep its id.
            if (c == 0 && ids)
                item->setData(Qt::UserRole, (*ids)[r]);
            t->setItem(r, c, item);
        }
    }
    if (!rows.isEmpty())
        t->selectRow(0);
}

QVariant selected_id(QTableWidget* t)
{
    // The current row is what counts, whichever of its cells is current. A table filled without
    // ids also gives a null value here.
    const int r = t->currentRow();
    if (r < 0 || !t->item(r, 0))
        return {};
    return t->item(r, 0)->data(Qt::UserRole);
}

QString fmt_dt(const QString& iso)
{
    if (iso.isEmpty())
        return {};
    // "%Y-%m-%dT%H:%M:%S" over the first 19 characters, taken as UTC.
    if (iso.size() < 19 || iso[10] != QLatin1Char('T'))
        return iso;
    const QDate d = QDate::fromString(iso.left(10), QStringLiteral("yyyy-MM-dd"));
    const QTime t = QTime::fromString(iso.mid(11, 8), QStringLiteral("HH:mm:ss"));
    if (!d.isValid() || !t.isValid())
        return iso;
    return QDateTime(d, t, QTimeZone::utc()).toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

QString fmt_date(const QString& iso)
{
    if (iso.isEmpty())
        return {};
    // Only the first ten characters are read, so "2024-03-05T22:30:00Z" gives "05.03.2024" even
    // where local time is already the 6th. An impossible date such as "2024-02-30" comes back
    // unchanged.
    const QDate d = QDate::fromString(iso.left(10), QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : iso;
}

QString fmt_size(std::optional<qint64> n)
{
    static const char* const units[] = { "Б", "КБ", "МБ", "ГБ" };
    double value = static_cast<double>(n.value_or(0));
    int unit = 0;
    // The limit of 3 keeps the index inside the four units, so larger sizes stay in the last one.
    // 1536 bytes take one division and give "1.5 КБ"; a missing size counts as 0 and gives "0 Б".
    while (value >= 1024 && unit < 3) {
        value /= 1024;
        ++unit;
    }
    const QString number = unit == 0 ? QString::number(static_cast<qint64>(value))
                                     : QString::number(util::round_half_even(value, 1), 'f', 1);
    return number + QLatin1Char(' ') + QString::fromUtf8(units[unit]);
}

} // namespace verdolina::ui
