// The theme on real widgets (colours read back from grabbed images) and the
// layout contracts of the shared widgets.
#include "support/qt_app.h"
#include "ui/notice_bar.h"
#include "ui/pages/stub.h"
#include "ui/theme.h"
#include "ui/ui_test_util.h"
#include "ui/widgets.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>
#include <gtest/gtest.h>

using namespace verdolina::ui;

namespace {

// Style sheet, palette and font belong to the application, not to a widget, so tests that depend
// on them call this before making their widgets.
QApplication* themed_app()
{
    QApplication* app = verdolina::testing::gui_app();
    theme::apply_theme(*app);
    return app;
}

// The height a page asks for when its width is ignored: the larger of its layout's hint and its
// explicit minimum. It serves as the baseline for wrapped text, which may need more.
int page_min_height(QWidget* w)
{
    return w->minimumSizeHint().expandedTo(w->minimumSize()).height();
}

// grab() renders the widget without it having to be on screen. The coordinates index the grabbed
// image, which matches widget coordinates at a device pixel ratio of 1.
QColor pixel(QWidget* w, int x, int y)
{
    return w->grab().toImage().pixelColor(x, y);
}

// Counts the events of one type that reach the objects it filters.
class EventCounter : public QObject {
public:
    // Keeps a reference to the caller's counter, so that variable must outlive the filter; the
    // caller may reset it between steps.
    EventCounter(QEvent::Type type, int& count)
        : type_(type)
        , count_(count)
    {
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == type_)
            ++count_;
        // False lets the event go on to its target, so counting does not alter the behaviour under
        // test.
        return false;
    }

private:
    QEvent::Type type_;
    int& count_;
};

} // namespace

TEST(Theme, SheetKeepsMarkAndAppliesArrowToBothDropDowns)
{
    QApplication* app = themed_app();
    // The raw sheet holds the mark once per drop-down, and the applied one holds the arrow's path
    // in the same two places. A mark left over would be an image path that leads nowhere.
    EXPECT_EQ(theme::QSS().count(theme::ARROW_MARK), 2);
    const QString applied = app->styleSheet();
    EXPECT_FALSE(applied.contains(theme::ARROW_MARK));
    EXPECT_EQ(applied.count(theme::arrow_path()), 2);
    // Style sheets treat a backslash as an escape character, so the path must use forward slashes
    // on each platform.
    EXPECT_FALSE(theme::arrow_path().contains(QLatin1Char('\\')));
    EXPECT_TRUE(QFile::exists(theme::arrow_path()));
    EXPECT_EQ(QApplication::font().family(), "Segoe UI");
    EXPECT_EQ(QApplication::font().pointSize(), 10);
    const QPalette pal = QApplication::palette();
    // The disabled group is checked for the same colours as the others, so greying a disabled
    // field is left to the style sheet.
    for (auto group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled }) {
        EXPECT_EQ(pal.color(group, QPalette::Window), QColor(theme::WORK_BG));
        EXPECT_EQ(pal.color(group, QPalette::Base), QColor("#ffffff"));
        EXPECT_EQ(pal.color(group, QPalette::Text), QColor(theme::TEXT));
        EXPECT_EQ(pal.color(group, QPalette::WindowText), QColor(theme::TEXT));
        EXPECT_EQ(pal.color(group, QPalette::Highlight), QColor(theme::ACCENT));
    }
}

TEST(Theme, BannerKindsShowTheirColours)
{
    themed_app();
    struct Case {
        const char* kind;
        QColor fill;
        QColor border;
    } cases[] = {
        { "warn", QColor(theme::WARN_BG), QColor("#f0d27a") },
        { "danger", QColor("#fde3e5"), QColor("#f2a1a8") },
        { "info", QColor("#e6efff"), QColor("#b9cff7") },
    };
    // One banner goes through each kind, so set_kind must also restyle a widget that already has a
    // style. The samples are the centre for the fill and the middle of the top edge for the
    // border, away from the rounded corners.
    Banner banner;
    banner.resize(240, 60);
    for (const auto& c : cases) {
        banner.set_kind(c.kind);
        EXPECT_EQ(pixel(&banner, 120, 30), c.fill) << c.kind;
        EXPECT_EQ(pixel(&banner, 120, 0), c.border) << c.kind;
    }
    // An unknown kind: only the radius and padding rule, no fill of its own.
    banner.set_kind("other");
    // The previous kind was "info", so these two checks show that its colours do not linger after
    // the change.
    EXPECT_NE(pixel(&banner, 120, 30), QColor("#e6efff"));
    EXPECT_NE(pixel(&banner, 120, 0), QColor("#b9cff7"));
}

TEST(Theme, ButtonsAndDisabledFields)
{
    themed_app();
    QPushButton* primary = button("Сохранить", Primary);
    primary->resize(140, 36);
    // Four pixels from the top lies above the centred caption, so the sample hits the fill and not
    // a letter.
    EXPECT_EQ(pixel(primary, 70, 4), QColor(theme::ACCENT));
    // The button has no parent to delete it.
    delete primary;

    // Rule 44 greys a disabled line edit and combo box; a spin box and a
    // date edit keep the white of rule 43.
    auto fill_of = [](QWidget* w) {
        w->resize(160, 32);
        w->setEnabled(false);
        return pixel(w, 80, 16);
    };
    QLineEdit edit;
    QComboBox combo;
    QSpinBox spin;
    QDateEdit date;
    EXPECT_EQ(fill_of(&edit), QColor("#eef0f4"));
    EXPECT_EQ(fill_of(&combo), QColor("#eef0f4"));
    EXPECT_EQ(fill_of(&spin), QColor("#ffffff"));
    EXPECT_EQ(fill_of(&date), QColor("#ffffff"));
}

TEST(Theme, PageTextsShowTheirColours)
{
    themed_app();
    QWidget page;
    // Style rules can depend on the object name of an ancestor, so the page gets its name before
    // the children are added and shown.
    page.setObjectName("Workspace");
    auto* lay = new QVBoxLayout(&page);
    QWidget* block = title("Мои дела", "Подсказка страницы");
    auto* meta = new QLabel("Ответ нейромодуля · 12.03.2025 10:15");
    meta->setObjectName("ChatMeta");
    auto* banner = new Banner("Отправка заблокирована", "danger");
    auto* danger = button("Удалить дело", Danger);
    auto* primary = button("Сохранить", Primary);
    for (QWidget* w : std::initializer_list<QWidget*> { block, meta, banner, danger, primary })
        lay->addWidget(w);
    page.resize(420, 360);
    page.show();
    // Polishing and layout must be finished before colours are read; the widgets have no final
    // size or style until then.
    QApplication::processEvents();
    using verdolina::testing::ink;
    EXPECT_EQ(ink(block->findChild<QLabel*>("PageTitle")), QColor(theme::TEXT));
    EXPECT_EQ(ink(block->findChild<QLabel*>("PageHint")), QColor(theme::MUTED));
    EXPECT_EQ(ink(meta), QColor(theme::MUTED));
    EXPECT_EQ(ink(banner), QColor("#7a1620"));
    EXPECT_EQ(ink(danger), QColor(theme::DANGER));
    EXPECT_EQ(ink(primary), QColor("#ffffff"));
}

TEST(Widgets, TitleBlockAndSection)
{
    themed_app();
    // Without a hint there must be no second label at all, not an empty one that would still take
    // up spacing.
    for (const QString& hint : { QString(), QStringLiteral("Подсказка") }) {
        std::unique_ptr<QWidget> block(title("Мои дела", hint));
        auto* lay = qobject_cast<QVBoxLayout*>(block->layout());
        ASSERT_NE(lay, nullptr);
        EXPECT_EQ(lay->contentsMargins(), QMargins(0, 0, 0, 6));
        EXPECT_EQ(lay->spacing(), 2);
        auto labels = block->findChildren<QLabel*>();
        ASSERT_EQ(labels.size(), hint.isEmpty() ? 1 : 2);
        EXPECT_EQ(labels[0]->objectName(), "PageTitle");
        if (!hint.isEmpty()) {
            EXPECT_EQ(labels[1]->objectName(), "PageHint");
            EXPECT_TRUE(labels[1]->wordWrap());
        }
    }
    std::unique_ptr<QLabel> s(section("Стороны"));
    EXPECT_EQ(s->objectName(), "SectionTitle");
}

TEST(Widgets, RowsPlaceStretches)
{
    themed_app();
    // Each case: the items, the options, then per layout item a letter
    // (w widget, s stretch, l layout) with its stretch factor.
    QWidget a, b;
    // Takes over the row and deletes it, along with a nested layout. Widgets in a layout are not
    // owned by its items, so a and b survive and can be used in the next case.
    auto describe = [](QHBoxLayout* row) {
        QString out;
        for (int i = 0; i < row->count(); ++i) {
            QLayoutItem* it = row->itemAt(i);
            out += it->widget() ? "w" : it->layout() ? "l" : "s";
            out += QString::number(row->stretch(i));
        }
        delete row;
        return out;
    };
    EXPECT_EQ(describe(hrow({ &a, nullptr, &b })), "w0s1w0");
    // The second option gives a stretch of 1 to the first item only, and only when it is a widget:
    // a leading nullptr is already a stretch, and a leading layout keeps 0, as the cases below
    // show. The third option appends a stretch at the end.
    EXPECT_EQ(describe(hrow({ &a, &b }, true)), "w1w0");
    EXPECT_EQ(describe(hrow({ nullptr, &a }, true)), "s1w0");
    EXPECT_EQ(describe(hrow({}, false, true)), "s1");
    EXPECT_EQ(describe(hrow({ new QHBoxLayout, &a }, true, true)), "l0w0s1");
    QHBoxLayout* row = hrow({ &a });
    EXPECT_EQ(row->spacing(), 8);
    delete row;
}

TEST(Widgets, ButtonPropertiesOnlyWhenAsked)
{
    themed_app();
    int clicks = 0;
    // The flags combine with a bitwise or, and each one sets its own property without disturbing
    // the other.
    std::unique_ptr<QPushButton> both(button("&Удалить", Primary | Danger, [&] { ++clicks; }));
    EXPECT_EQ(both->property("primary"), QVariant(true));
    EXPECT_EQ(both->property("danger"), QVariant(true));
    EXPECT_EQ(both->cursor().shape(), Qt::PointingHandCursor);
    both->click();
    EXPECT_EQ(clicks, 1);
    std::unique_ptr<QPushButton> plain(button("Отмена"));
    // The property must be absent, not false: property() gives an invalid QVariant only for a name
    // that was never set.
    EXPECT_FALSE(plain->property("primary").isValid());
    EXPECT_FALSE(plain->property("danger").isValid());
}

TEST(Widgets, BannerShowTextKeepsKindAndPlainText)
{
    themed_app();
    Banner banner("", "warn");
    banner.resize(240, 60);
    banner.hide();
    // Shows the hidden banner as well as setting its text. The tags must appear literally, since
    // names and messages may contain such characters.
    banner.show_text("<b>Иванов</b>");
    EXPECT_TRUE(banner.isVisible());
    EXPECT_EQ(banner.property("kind").toString(), "warn");
    EXPECT_EQ(banner.textFormat(), Qt::PlainText);
    // An empty kind means "keep the present one", just like leaving the argument out.
    banner.show_text("текст", "");
    EXPECT_EQ(banner.property("kind").toString(), "warn");
    banner.show_text("опасно", "danger");
    // Near the right edge, at 235 of 240, the sample stays clear of the short text.
    EXPECT_EQ(pixel(&banner, 235, 30), QColor("#fde3e5"));
}

TEST(Widgets, ElidedLabelShortensAndRestores)
{
    themed_app();
    const QString full = "Иванов Иван Иванович против ООО «Ромашка» о взыскании задолженности";
    ElidedLabel label;
    EXPECT_EQ(label.text(), "");
    label.setText(full); // no width yet: the whole text, no tool tip
    // QLabel::text() is what is drawn, while the label's own text() returns the full string.
    // Callers that read the text back must not get the shortened form.
    EXPECT_EQ(label.QLabel::text(), full);
    EXPECT_TRUE(label.toolTip().isEmpty());

    label.resize(120, 24);
    label.show();
    EXPECT_TRUE(label.QLabel::text().endsWith(QChar(0x2026)));
    // Without its last character, the ellipsis, the drawn text must be a plain beginning of the
    // full one; the cut is at the end, not in the middle.
    EXPECT_TRUE(full.startsWith(label.QLabel::text().chopped(1)));
    EXPECT_EQ(label.toolTip(), full);
    EXPECT_EQ(label.text(), full);

    // A larger font in the same width leaves room for fewer characters, so a font change must
    // trigger the shortening again, as a resize does.
    QFont big = label.font();
    big.setPointSize(big.pointSize() * 2);
    const QString before = label.QLabel::text();
    label.setFont(big);
    EXPECT_LT(label.QLabel::text().size(), before.size());

    label.setFont(QFont());
    // With enough room the whole text returns and the tool tip goes, since it would only repeat
    // what can be read.
    label.resize(2000, 24);
    EXPECT_EQ(label.QLabel::text(), full);
    EXPECT_TRUE(label.toolTip().isEmpty());
    label.setText({});
    EXPECT_EQ(label.QLabel::text(), "");
    EXPECT_TRUE(label.toolTip().isEmpty());
}

TEST(Widgets, PageStackAndTabsFollowCurrentPage)
{
    themed_app();
    CurrentPageStack stack;
    const QSize empty_min = stack.QStackedWidget::minimumSizeHint();
    EXPECT_EQ(stack.minimumSizeHint(), empty_min);
    auto* tall = new QWidget;
    tall->setMinimumSize(100, 900);
    auto* short_page = new QWidget;
    short_page->setMinimumSize(100, 50);
    stack.addWidget(tall);
    stack.addWidget(short_page);
    // The current page alone decides. An ordinary QStackedWidget takes the largest minimum over
    // its pages and would still ask for 900 after the switch to the page of 50.
    EXPECT_EQ(stack.minimumSizeHint().height(), 900);
    stack.setCurrentIndex(1);
    EXPECT_EQ(stack.minimumSizeHint().height(), 50);
    EXPECT_FALSE(stack.hasHeightForWidth());

    // A page of wrapped text is never given less height than its lines need
    // at the stack's width.
    CurrentPageStack narrow;
    auto* wrapped = new QWidget;
    auto* lay = new QVBoxLayout(wrapped);
    auto* text = new QLabel(QString("Сведения о сторонах заполнены. Сроки рассчитаны по календарю. ").repeated(4));
    text->setWordWrap(true);
    lay->addWidget(text);
    narrow.addWidget(wrapped);
    narrow.resize(200, 10);
    narrow.show();
    // Guards the next check: if the wrapped lines needed no more than the plain minimum at 200
    // pixels, a stack that ignored the wrapping would pass too.
    ASSERT_GT(wrapped->heightForWidth(200), page_min_height(wrapped));
    EXPECT_GE(narrow.minimumSizeHint().height(), wrapped->heightForWidth(200));

    CurrentPageTabs tabs;
    auto* page = new QWidget;
    page->setMinimumSize(300, 200);
    tabs.addTab(page, "Общее");
    const QSize bar_min = tabs.tabBar()->minimumSizeHint();
    const int bar_h = tabs.tabBar()->sizeHint().height();
    // The tabs need the wider of page and bar, plus the heights of both, and 4 pixels more each
    // way. A bar 30 high would give 200 + 30 + 4 = 234.
    EXPECT_EQ(tabs.minimumSizeHint(), QSize(std::max(300, bar_min.width()) + 4, 200 + bar_h + 4));
}

TEST(Widgets, CardFitComboAndStub)
{
    themed_app();
    Card card(nullptr, 0);
    EXPECT_EQ(card.objectName(), "Card");
    EXPECT_EQ(card.lay->contentsMargins(), QMargins(0, 0, 0, 0));
    EXPECT_EQ(card.lay->spacing(), 10);

    QComboBox box;
    // Returns its argument, so a combo box can be adjusted within the expression that adds it to a
    // layout.
    EXPECT_EQ(fit_combo(&box), &box);
    EXPECT_EQ(box.minimumContentsLength(), 24);
    EXPECT_EQ(box.sizeAdjustPolicy(), QComboBox::AdjustToMinimumContentsLengthWithIcon);

    StubPage stub("Судебная практика", "Поиск практики появится позже.");
    auto labels = stub.findChildren<QLabel*>();
    QStringList names;
    // Name and text are joined so that each label is checked as a pair, whatever the order in
    // which they were created.
    for (auto* l : labels)
        names << l->objectName() + "=" + l->text();
    EXPECT_TRUE(names.contains("PageTitle=Судебная практика"));
    EXPECT_TRUE(names.contains("SectionTitle=Раздел в разработке (этап 2)"));
    EXPECT_TRUE(names.contains("PageHint=Поиск практики появится позже."));
}

// A wheel turn over `w` as the window system delivers it: spontaneous, so
// Qt gives the focus by policy first and hands an ignored wheel on to the
// parents.
void turn_wheel(QWidget* w, int steps)
{
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    // One step is 120 units of angle delta. The minus sign makes positive steps turn the wheel
    // down, which scrolls a view down and moves a combo box to its next entry.
    QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, -120 * steps), Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    // The mark must be followed by a direct notify(): QCoreApplication::sendEvent would clear it,
    // and Qt would then skip the focus handling that a real wheel turn gets.
    QSpontaneKeyEvent::setSpontaneous(&e);
    qApp->notify(w, &e);
}

TEST(Widgets, BoxesInAScrolledFormTakeTheWheelOnlyWithTheFocus)
{
    QApplication* app = verdolina::testing::gui_app();
    // The guard is set on the application, which outlives this test, so the flag keeps it to one
    // call when the test is repeated in the same process.
    static bool guarded = false;
    if (!guarded)
        guard_wheel(*app);
    guarded = true;

    QWidget window;
    auto* outer = new QVBoxLayout(&window);
    auto* scroll = new QScrollArea;
    auto* form = new QWidget;
    auto* lay = new QVBoxLayout(form);
    auto* combo = new QComboBox;
    combo->addItems({ "Стандартный", "Глубокий анализ", "Третий" });
    auto* spin = new QSpinBox;
    auto* date = new QDateEdit(QDate(2026, 12, 28));
    auto* other = new QLineEdit;
    lay->addWidget(other);
    lay->addWidget(combo);
    lay->addWidget(spin);
    lay->addWidget(date);
    // Makes the form far taller than the 300-pixel window; without it the scroll bar would have no
    // range and could not move.
    lay->addSpacing(2000);
    scroll->setWidget(form);
    scroll->setWidgetResizable(true);
    outer->addWidget(scroll);
    auto* loose = new QComboBox; // outside any scrolled view
    loose->addItems({ "а", "б" });
    outer->addWidget(loose);
    window.resize(400, 300);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Gives the focus to a field that is not under test, so each box starts without it. This works
    // only in an active window, hence the wait above.
    other->setFocus();
    ASSERT_TRUE(other->hasFocus());
    QScrollBar* bar = scroll->verticalScrollBar();

    // Passing over the boxes, the wheel scrolls the form and changes nothing.
    for (QWidget* box : std::initializer_list<QWidget*> { combo, spin, date }) {
        const int before = bar->value();
        turn_wheel(box, 1);
        // The box must ignore the event rather than swallow it: only then does Qt pass it on to
        // the scroll area.
        EXPECT_GT(bar->value(), before) << box->metaObject()->className();
        EXPECT_FALSE(box->hasFocus()) << "the wheel gives no focus";
    }
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(spin->value(), 0);
    EXPECT_EQ(date->date(), QDate(2026, 12, 28));

    // Focused by a click or Tab, a box takes the wheel again.
    bar->setValue(0);
    combo->setFocus();
    turn_wheel(combo, 1);
    // One step down moves from entry 0 to 1, and the form must stay where it is: a single turn may
    // not do both.
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_EQ(bar->value(), 0);
    // Outside a scrolled view a box keeps the wheel.
    turn_wheel(loose, 1);
    EXPECT_EQ(loose->currentIndex(), 1);
}

TEST(NoticeBar, TheSameNoticeAgainIsNotStyledAgain)
{
    themed_app();
    QWidget holder;
    auto* lay = new QVBoxLayout(&holder);
    auto* bar = new NoticeBar("Войти…", [] {});
    lay->addWidget(bar);
    holder.resize(600, 80);
    holder.show();
    int restyled = 0;
    // Applying another style changes the label's palette, so palette events stand for restyling
    // here.
    EventCounter counter(QEvent::PaletteChange, restyled);
    bar->label->installEventFilter(&counter);

    bar->show_text("A", "warn");
    // This also proves that the counter notices a restyle; otherwise the zero expected below would
    // mean nothing.
    EXPECT_GT(restyled, 0);
    restyled = 0;
    bar->show_text("A", "warn");
    EXPECT_EQ(restyled, 0);
    // Another kind or text is a new notice.
    bar->show_text("A", "danger");
    EXPECT_GT(restyled, 0);
    EXPECT_EQ(bar->label->objectName(), "BannerDangerText");
    restyled = 0;
    bar->show_text("B", "danger");
    EXPECT_EQ(bar->label->text(), "B");
    // A hidden bar shows the same notice again.
    bar->hide();
    // Repeating text and kind may skip the styling but not the showing, so a bar hidden by other
    // means than its close button comes back.
    bar->show_text("B", "danger");
    EXPECT_TRUE(bar->isVisible());
}

TEST(NoticeBar, DismissedTextStaysHiddenUntilAnotherText)
{
    themed_app();
    int actions = 0;
    QWidget holder;
    auto* lay = new QVBoxLayout(&holder);
    auto* bar = new NoticeBar("Календарь сроков", [&] { ++actions; });
    lay->addWidget(bar);
    holder.resize(600, 80);
    holder.show();
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(bar->objectName(), "Banner");
    EXPECT_EQ(bar->label->textFormat(), Qt::PlainText);

    // Without a kind the notice is a "warn".
    bar->show_text("A");
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->property("kind").toString(), "warn");
    bar->btn->click();
    EXPECT_EQ(actions, 1);
    // Closing stores the text in dismissed_text, and later calls are compared with it. The action
    // button above leaves the bar open.
    bar->btn_close->click();
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(bar->dismissed_text, "A");

    bar->show_text("A");
    EXPECT_FALSE(bar->isVisible());
    // Another text is shown but does not clear the stored one; dismissed_text is still "A".
    bar->show_text("B", "danger");
    EXPECT_TRUE(bar->isVisible());
    holder.grab(); // polish and lay out the visible bar
    // One pixel below the top edge is already inside the border, so the fill is what shows.
    EXPECT_EQ(pixel(bar, bar->width() / 2, 1), QColor("#fde3e5"));
    // Only the text is compared, so "A" stays dismissed even after "B", and asking for it hides
    // the bar that "B" had opened.
    bar->show_text("A", "warn");
    EXPECT_FALSE(bar->isVisible());
    // An empty text means there is nothing to show. It hides the bar without counting as a
    // dismissal, so "A" remains stored.
    bar->show_text("");
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(bar->dismissed_text, "A");
}
