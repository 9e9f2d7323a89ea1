// Texts as a lawyer sees them at common window sizes: no label, button,
// field or tab of the main pages, the case card and its dialogs is cut off
// or hidden; the words name what the platform does; Qt's own file dialog
// lists sizes and dates in Russian.
#include "case_ui_fixture.h"
#include "crm/crm.h"
#include "support/temp_dir.h"
#include "ui/dialogs/client_card.h"
#include "ui/dialogs/event.h"
#include "ui/dialogs/sign_in.h"
#include "ui/main_window.h"
#include "ui/msg.h"
#include "ui/pages/case_card.h"
#include "ui/pages/cases.h"
#include "ui/pages/profile.h"
#include "ui/platform_words.h"
#include "ui/test_bridge_support.h"
#include "ui/theme.h"
#include "ui/widgets.h"
#include "ui/window_services_from_context.h"
#include "util/path.h"

#include <QAbstractButton>
#include <QAbstractProxyModel>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QToolButton>
#include <algorithm>
#include <fstream>

using namespace verdolina;
using namespace verdolina::ui;
namespace vt = verdolina::testing;

namespace {

// What of `root`'s visible texts does not fit where it is shown.
QStringList cut_texts(QWidget* root)
{
    // One entry for each text that does not fit; an empty list means all is well. It looks at the
    // descendants of root, not at root itself, so a single widget passed in has to be measured
    // separately.
    QStringList out;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        // Widgets on closed tabs or hidden pages are passed over, so callers must open each page
        // in turn. A width of zero means the widget has not been laid out.
        if (!w->isVisibleTo(root) || w->width() <= 0)
            continue;
        if (auto* l = qobject_cast<QLabel*>(w)) {
            // An ElidedLabel shortens its text on purpose.
            if (l->text().isEmpty() || qobject_cast<ElidedLabel*>(l))
                continue;
            // A wrapping label adapts to its width, so what can be missing is height: at 200 wide
            // it may need 60 and get 40. A label on one line is cut when it is narrower than its
            // hint.
            const bool cut = l->wordWrap() ? l->height() < l->heightForWidth(l->width())
                                           : l->width() < l->sizeHint().width();
            if (cut)
                out << QStringLiteral("label «%1»").arg(l->text());
        } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            if (!b->text().isEmpty() && b->width() < b->sizeHint().width())
                out << QStringLiteral("button «%1»").arg(b->text());
            else if (qobject_cast<QToolButton*>(b) && !b->text().isEmpty() && b->height() < b->sizeHint().height())
                out << QStringLiteral("button «%1» cut at the bottom").arg(b->text());
        } else if (auto* d = qobject_cast<QDateEdit*>(w)) {
            // The date is drawn by a line edit inside the widget, narrower than the widget by its
            // buttons and frame. The extra 4 pixels allow for the margins around the text.
            auto* edit = d->findChild<QLineEdit*>();
            if (edit && edit->width() < edit->fontMetrics().horizontalAdvance(edit->text()) + 4)
                out << QStringLiteral("date «%1»").arg(edit->text());
        } else if (auto* c = qobject_cast<QComboBox*>(w)) {
            // An editable combo box can be scrolled with the cursor, so its text is not lost when
            // it is narrow.
            if (c->isEditable() || c->currentText().isEmpty())
                continue;
            QStyleOptionComboBox opt;
            opt.initFrom(c);
            opt.rect = c->rect();
            // The style knows how much the arrow and the frame take; comparing with the full width
            // of the combo box would miss text running under the arrow.
            const QRect field = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
            if (field.width() < c->fontMetrics().horizontalAdvance(c->currentText()))
                out << QStringLiteral("combo «%1»").arg(c->currentText());
        } else if (auto* bar = qobject_cast<QTabBar*>(w)) {
            // A bar that scrolls may hide tabs behind its arrows, never the
            // open one; a title is never shortened (several begin alike).
            int shown_right = bar->width();
            if (bar->usesScrollButtons())
                for (auto* arrow : bar->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
                    if (arrow->isVisible())
                        shown_right = std::min(shown_right, arrow->x());
            for (int i = 0; i < bar->count(); ++i) {
                if (!bar->isTabVisible(i))
                    continue;
                const QRect r = bar->tabRect(i);
                // Without scroll buttons every visible tab has to be in sight; with them, just the
                // open one.
                const bool must_show = !bar->usesScrollButtons() || i == bar->currentIndex();
                // A negative left edge is a tab scrolled out on the left.
                if (must_show && (r.left() < 0 || r.right() > shown_right))
                    out << QStringLiteral("tab «%1» out of sight").arg(bar->tabText(i));
                // Reported even if the title fits now: with eliding on, a narrower window would
                // shorten it without warning.
                if (bar->elideMode() != Qt::ElideNone)
                    out << QStringLiteral("tab «%1» may be shortened").arg(bar->tabText(i));
            }
        }
    }
    return out;
}

// Builds on the shared case fixture, which supplies the application, the context and the sample
// cases.
struct WindowTexts : vt::CaseUi {
    void check(QWidget* w, const QString& where)
    {
        // Layout changes wait in the event queue after a resize or a page change; measured
        // earlier, the widgets would still have their old sizes.
        QApplication::processEvents();
        // Comparing with an empty list, and not just testing for emptiness, makes a failure print
        // the texts that are cut.
        EXPECT_EQ(cut_texts(w), QStringList()) << where.toStdString();
    }
};

TEST_F(WindowTexts, NothingIsCutOffOnThePagesTheCardAndItsDialogsAtCommonSizes)
{
    const auto [plaintiff, defendant, case_id, other] = two_civil_cases();
    (void)other;
    // The plaintiff is marked as a client because the client card is opened for that person below.
    crm::set_client(db(), plaintiff, true);
    auto window = make_main_window(*ctx);
    // The pages are created now so that they can be looked up by key in window->pages.
    window->build_pages();
    for (const QSize size : { QSize(1280, 720), QSize(1600, 1000) }) {
        const QString at = QStringLiteral(" at %1×%2").arg(size.width()).arg(size.height());
        window->resize(size);
        window->show();
        for (const char* key : { "cases", "transcribe", "profile" }) {
            window->go(QString::fromLatin1(key));
            check(window.get(), QString::fromLatin1(key) + at);
        }
        ASSERT_TRUE(window->open_case(case_id));
        auto* page = qobject_cast<CasesPage*>(window->pages.at(QStringLiteral("cases")));
        QTabWidget* tabs = page->card()->tabs;
        // The contents of a closed tab are not visible and would be skipped, so each tab is opened
        // and measured in turn.
        for (int i = 0; i < tabs->count(); ++i) {
            if (!tabs->isTabVisible(i))
                continue;
            tabs->setCurrentIndex(i);
            check(window.get(), tabs->tabText(i) + at);
        }
        // Back to the list; otherwise the next size would find the case card still open when it
        // checks the "cases" page.
        page->show_list();
    }
    // The dialogs are measured at the size they choose themselves. They are declared after the
    // window, their parent, and so are destroyed before it.
    ClientCardDialog client(*ctx, plaintiff, window.get());
    client.show();
    check(&client, QStringLiteral("client card"));
    EventDialog event(*ctx, case_id, std::nullopt, window.get());
    event.show();
    check(&event, QStringLiteral("event dialog"));
}

TEST_F(WindowTexts, TheCaseCardShowsWholeTabTitlesAtTheDefaultAndSmallSizes)
{
    // The theme sets fonts and paddings, which decide how wide the tabs are, so it must be in
    // place before the window is built.
    theme::apply_theme(*app);
    const auto [plaintiff, defendant, case_id, other] = two_civil_cases();
    (void)plaintiff, (void)defendant, (void)other;
    auto window = make_main_window(*ctx);
    window->build_pages();
    window->show();
    ASSERT_TRUE(window->open_case(case_id));
    auto* page = qobject_cast<CasesPage*>(window->pages.at(QStringLiteral("cases")));
    QTabWidget* tabs = page->card()->tabs;
    QTabBar* bar = tabs->tabBar();
    for (const QSize size : { QSize(1320, 840), QSize(1280, 720) }) {
        window->resize(size);
        for (int i = 0; i < tabs->count(); ++i) {
            if (!tabs->isTabVisible(i))
                continue;
            tabs->setCurrentIndex(i);
            QApplication::processEvents();
            const QString at = tabs->tabText(i) + QStringLiteral(" at %1×%2").arg(size.width()).arg(size.height());
            EXPECT_EQ(cut_texts(tabs->cornerWidget()), QStringList()) << at.toStdString();
            QStringList cut = cut_texts(tabs);
            // Every finding about a tab starts with "tab ", so this leaves the titles and drops
            // labels and buttons, which the test above covers.
            cut.erase(std::remove_if(cut.begin(), cut.end(), [](const QString& s) { return !s.startsWith("tab "); }),
                cut.end());
            EXPECT_EQ(cut, QStringList()) << at.toStdString();
            // The open title, drawn semi-bold, fits inside its tab.
            QFont bold = bar->font();
            // The open tab is drawn heavier, and so wider, than the bar's plain font. A title 80
            // wide in semi-bold needs a tab of at least 96, counting 16 for the sides.
            bold.setWeight(QFont::DemiBold);
            EXPECT_LE(QFontMetrics(bold).horizontalAdvance(bar->tabText(i)) + 16, bar->tabRect(i).width())
                << at.toStdString();
        }
        auto* all = qobject_cast<QToolButton*>(tabs->cornerWidget());
        ASSERT_NE(all, nullptr);
        // The corner button is the root in the cut_texts() call above and is not examined there,
        // so its height is compared here.
        EXPECT_GE(all->height(), all->sizeHint().height()) << "«Все вкладки» whole";
    }
}

TEST_F(WindowTexts, TheSignInDialogGrowsToShowItsErrorAndHint)
{
    theme::apply_theme(*app);
    SignInDialog dlg(*ctx);
    dlg.show();
    QApplication::processEvents();
    check(&dlg, QStringLiteral("sign-in"));
    // Taken before the error line appears, to show below that the dialog grows in height while its
    // width stays.
    const QSize before = dlg.size();
    // Refused before any request: the error line appears under the key.
    dlg.key->setText(QStringLiteral("abc\ndef"));
    dlg.btn_sign_in->click();
    // A hidden label is skipped by cut_texts(), so the line has to be visible for the next check
    // to mean anything.
    ASSERT_TRUE(dlg.status->isVisible());
    ASSERT_FALSE(dlg.status->text().isEmpty());
    check(&dlg, QStringLiteral("sign-in with its error"));
    EXPECT_GT(dlg.height(), before.height());
    EXPECT_EQ(dlg.width(), before.width());
    // A longer text grows it again.
    dlg.status->show_text(KEY_REFUSED_TEXT + QStringLiteral(" ") + KEY_REFUSED_TEXT, QStringLiteral("danger"));
    check(&dlg, QStringLiteral("sign-in with a long error"));
}

TEST_F(WindowTexts, TheWordsNameWhatThePlatformDoes)
{
    ProfilePage profile(*ctx);
    // The page must take its wording from platform_words, or the two could drift apart on one
    // platform.
    EXPECT_EQ(profile.autostart->text(), platform_words::autostart_option());
#ifdef _WIN32
    EXPECT_EQ(platform_words::open_document(), "&Открыть в Word");
#else
    EXPECT_EQ(profile.autostart->text(), "Запускать при &входе в систему (свёрнутой в трей)");
    EXPECT_EQ(platform_words::open_document(), "&Открыть документ");
    // The example has to be a path that makes sense here: under the user's home folder, not on a
    // drive letter.
    EXPECT_TRUE(platform_words::example_case_folder().startsWith(QDir::homePath() + "/"));
    EXPECT_FALSE(platform_words::autostart_failed().contains("Windows"));
#endif
}

TEST_F(WindowTexts, QtsFileDialogListsSizesAndDatesInTheProgramsLocale)
{
    // A default-constructed QLocale is the current default, kept so that the last line can put it
    // back; the setting is shared by the whole process.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    vt::TempDir folder;
    // 55706 / 1024 is 54.4, so the expected text shows a division by 1024 as well as the decimal
    // comma; dividing by 1000 would give 55.7.
    std::ofstream(folder / u8"иск.pdf", std::ios::binary) << std::string(55706, 'x');
    std::unique_ptr<QFileDialog> dialog(
        msg::file_dialog(nullptr, msg::FileDialogKind::Open, "Выбор", util::path_to_qstring(folder.path()), {}));
    // The system's own dialog has no Qt file model to read; Qt's widget version has one as a
    // child.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    auto* files = dialog->findChild<QFileSystemModel*>();
    ASSERT_NE(files, nullptr);
    const QString path = util::path_to_qstring(folder / u8"иск.pdf");
    // Read through the proxy, as the dialog's own views do, so any text the proxy changes is
    // included. Column 1 is the size and column 3 the date.
    auto shown
        = [&](int column) { return dialog->proxyModel()->mapFromSource(files->index(path, column)).data().toString(); };
    // The file model reads the folder in the background, so the size is empty until its results
    // have arrived through the event loop.
    ASSERT_TRUE(vt::spin_until([&] { return !shown(1).isEmpty(); }));
    EXPECT_EQ(shown(1), "54,4 кБ");
    const QDateTime modified = files->lastModified(files->index(path));
    EXPECT_EQ(shown(3), QLocale().toString(modified, QLocale::ShortFormat));
    // Spelled out as well, because the comparison above follows whatever the default locale is,
    // while this one fixes the order day, month, four-digit year.
    EXPECT_TRUE(shown(3).contains(modified.toString("dd.MM.yyyy"))) << shown(3).toStdString();
    QLocale::setDefault(before);
}

} // namespace
