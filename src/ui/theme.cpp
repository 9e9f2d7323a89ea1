/*
 * Builds the application's style sheet from the palette constants and puts it on the application
 * together with the style, font and palette. A table of selectors and declarations is joined once
 * into a text kept for the whole run, which holds a mark where the arrow image's path belongs;
 * applying the theme fills the mark in a copy. Colours reach the widgets in two ways, through the
 * sheet's rules and through the palette's roles, so a change of colour has to suit both.
 */
#include "ui/theme.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QPalette>
#include <QStyle>
#include <QStyleHints>
#include <QtGlobal>

namespace verdolina::ui::theme {

namespace {

// One block of the sheet. The declarations carry no final semicolon because the join adds it:
// "QWidget" with "color: #1d2433" becomes "QWidget { color: #1d2433; }".
struct Rule {
    const char* selector;
    QString declarations;
};

// The place of a rule in the table matters. The primary button's rule weighs as much as
// QPushButton:disabled and stands after it, so it would keep its accent background on a disabled
// button; that is why primary buttons have a :disabled rule of their own, which weighs more than
// either.
QString build_qss()
{
    // Shared by combo boxes and date fields. The mark stands inside the quotes of url(), so the
    // path that replaces it needs no quotes of its own.
    const QString arrow
        = QStringLiteral("image: url(\"") + ARROW_MARK + QStringLiteral("\"); width: 12px; height: 8px");
    // A borderless strip at the right edge, 24 px wide: the 12 px arrow takes half of it and the
    // rest is space around it.
    const QString drop_down
        = QStringLiteral("subcontrol-origin: padding; subcontrol-position: center right; width: 24px; border: none");
    // Selectors name a label's panel beside its own name where a panel's
    // rule for all its labels would otherwise outrank the label's own
    // colour; a banner's text may be a label of its own.
    const Rule rules[] = {
        { "QWidget", "color: " + TEXT },
        { "QMainWindow, #Workspace", "background: " + WORK_BG },
        { "#Sidebar", "background: " + SIDEBAR_BG },
        { "#Sidebar QLabel", "color: " + SIDEBAR_TEXT },
        { "#Sidebar QLabel#AppTitle", "color: #ffffff; font-size: 12pt; font-weight: 600" },
        { "#Sidebar QLabel#AppSubtitle", "color: #8b94a8; font-size: 8pt" },
        { "#NavList", "background: transparent; border: none; outline: none; font-size: 10pt" },
        { "#NavList::item", "color: " + SIDEBAR_TEXT + "; padding: 9px 14px; border-radius: 6px; margin: 1px 8px" },
        { "#NavList::item:hover", "background: " + SIDEBAR_HOVER },
        { "#NavList::item:selected", "background: " + ACCENT + "; color: #ffffff" },
        { "#NavList:focus", "border: none" },
        { "#TaskWidget", "background: #262c3c; border-radius: 8px" },
        { "#TaskWidget QLabel", "color: " + SIDEBAR_TEXT },
        { "#TaskWidget QLabel#TaskTitle", "color: #ffffff; font-weight: 600" },
        { "#TaskStage", "font-size: 8pt" },
        { "#TaskWidget QProgressBar", "background: #3a4256; border: none; border-radius: 3px; max-height: 6px" },
        { "#TaskWidget QProgressBar::chunk", "background: " + ACCENT + "; border-radius: 3px" },
        { "#TaskWidget QPushButton",
            "background: " + ACCENT + "; color: white; border: none; border-radius: 5px; padding: 4px 10px" },
        { "#Meter", "background: #e8ebf1; border: none; border-radius: 4px" },
        { "#Meter::chunk", "background: " + ACCENT + "; border-radius: 4px" },
        { "#PageTitle", "font-size: 16pt; font-weight: 600" },
        { "#PageHint", "color: " + MUTED },
        { "#SectionTitle", "font-size: 11pt; font-weight: 600" },
        { "#Card", "background: " + CARD_BG + "; border: 1px solid " + BORDER + "; border-radius: 10px" },
        { "#ChatUser", "background: #e9f0ff; border: 1px solid #c9d9fb; border-radius: 10px" },
        { "#ChatAnswer", "background: " + CARD_BG + "; border: 1px solid " + BORDER + "; border-radius: 10px" },
        { "#ChatMeta", "color: " + MUTED + "; font-size: 8pt" },
        { "#ChatFeed", "background: transparent" },
        { "#Banner", "border-radius: 8px; padding: 10px 12px" },
        { "#Banner[kind=\"warn\"]", "background: " + WARN_BG + "; border: 1px solid #f0d27a" },
        { "#Banner[kind=\"danger\"]", "background: #fde3e5; border: 1px solid #f2a1a8; color: #7a1620" },
        { "QLabel#BannerDangerText", "color: #7a1620" },
        { "#Banner[kind=\"info\"]", "background: #e6efff; border: 1px solid #b9cff7" },
        { "QPushButton",
            "background: " + CARD_BG + "; border: 1px solid " + BORDER + "; border-radius: 6px; padding: 6px 14px" },
        { "QPushButton:hover", "border-color: " + ACCENT },
        { "QPushButton:focus", "border: 2px solid " + ACCENT },
        { "QPushButton:disabled", "color: #a0a7b5; background: #eef0f4" },
        { "QPushButton[primary=\"true\"]",
            "background: " + ACCENT + "; color: white; border: 1px solid " + ACCENT + "; font-weight: 600" },
        { "QPushButton[primary=\"true\"]:hover", "background: " + ACCENT_DARK },
        { "QPushButton[primary=\"true\"]:focus", "border: 2px solid #9ec0ff" },
        { "QPushButton[primary=\"true\"]:disabled", "background: #9db7ec; border-color: #9db7ec" },
        { "QPushButton[danger=\"true\"]", "color: " + DANGER },
        { "QPushButton#Chip", "padding: 4px 10px; border-radius: 13px; font-size: 9pt" },
        { "QLineEdit, QPlainTextEdit, QTextEdit, QComboBox, QDateEdit, QSpinBox",
            "background: white; border: 1px solid " + BORDER
                + "; border-radius: 6px; padding: 5px 7px; selection-background-color: " + ACCENT },
        { "QLineEdit:disabled, QPlainTextEdit:disabled, QComboBox:disabled", "background: #eef0f4; color: #9aa2b1" },
        { "QComboBox::drop-down", drop_down },
        { "QComboBox::down-arrow", arrow },
        { "QDateEdit::drop-down", drop_down },
        { "QDateEdit::down-arrow", arrow },
        { "QComboBox QAbstractItemView",
            "background: white; border: 1px solid " + BORDER
                + "; selection-background-color: #dce7ff; selection-color: " + TEXT + "; outline: none" },
        { "QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QComboBox:focus, QDateEdit:focus",
            "border: 1px solid " + ACCENT },
        { "QTableWidget, QTreeWidget, QListWidget#Plain",
            "background: white; border: 1px solid " + BORDER
                + "; border-radius: 8px; gridline-color: #eef0f4; selection-background-color: #dce7ff; "
                  "selection-color: "
                + TEXT },
        { "QHeaderView::section",
            "background: #f7f8fb; border: none; border-bottom: 1px solid " + BORDER
                + "; padding: 6px 8px; font-weight: 600; color: " + MUTED },
        { "QTabWidget::pane", "border: 1px solid " + BORDER + "; border-radius: 8px; background: white; top: -1px" },
        { "QTabBar::tab", "background: transparent; padding: 8px 16px; margin-right: 2px; color: " + MUTED },
        { "QTabBar::tab:selected", "color: " + ACCENT + "; border-bottom: 2px solid " + ACCENT + "; font-weight: 600" },
        { "QTabBar::tab:focus", "color: " + ACCENT_DARK },
        { "#CaseTabs QTabBar::tab", "padding: 8px 8px" },
        { "QGroupBox",
            "border: 1px solid " + BORDER
                + "; border-radius: 8px; margin-top: 14px; padding: 10px; background: white" },
        { "QGroupBox::title",
            "subcontrol-origin: margin; left: 10px; padding: 0 4px; color: " + MUTED + "; font-weight: 600" },
        { "QToolButton#Accordion",
            "text-align: left; border: none; background: #f7f8fb; padding: 8px; font-weight: 600" },
        { "QToolButton#Accordion:focus", "background: #e6efff" },
        { "QScrollArea", "border: none; background: transparent" },
    };
    // The join keeps the table's order, which decides between selectors of equal weight: a tab
    // both selected and focused is drawn in ACCENT_DARK, because the :focus rule comes after
    // :selected.
    QString qss;
    for (const auto& r : rules)
        qss += QString::fromUtf8(r.selector) + QStringLiteral(" { ") + r.declarations + QStringLiteral("; }\n");
    return qss;
}

} // namespace

// The first call builds the text and later calls return the same object, so the reference stays
// good for the rest of the run.
const QString& QSS()
{
    static const QString qss = build_qss();
    return qss;
}

// The leading colon sends Qt to its resource system instead of the disk.
QString arrow_path()
{
    // Resource paths use forward slashes on every platform, as url("...")
    // in a style sheet needs.
    return QStringLiteral(":/verdolina/ui/assets/arrow-down.svg");
}

// The order is the order of preference: a later family serves only where the earlier ones are
// missing or lack a character.
QStringList font_families()
{
    QStringList families { QStringLiteral("Segoe UI") };
#ifdef Q_OS_WIN
    const QString system = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    // An empty name would match no font, and a system font that is already Segoe UI would only
    // repeat the first entry; in both cases the list keeps its single family.
    if (!system.isEmpty() && !families.contains(system))
        families << system;
#endif
    return families;
}

// The order of steps counts. Colour scheme and style come before the palette, because the palette
// starts from the standard one of the style then in force, and Fusion's follows the scheme.
void apply_theme(QApplication& app)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    // This setter exists from Qt 6.8 on. With an older Qt the light look rests on the palette
    // roles and the style sheet alone.
    QGuiApplication::styleHints()->setColorScheme(Qt::ColorScheme::Light);
#endif
    QApplication::setStyle(QStringLiteral("Fusion"));
    QFont font(QStringLiteral("Segoe UI"), 10);
    // Replaces the single family given to the constructor with the whole list; the size of 10
    // points stays.
    font.setFamilies(font_families());
    // Cyrillic and Latin interface text is laid out without OpenType
    // shaping (kerning, ligatures): shaping every label's text afresh at
    // each width a layout tries was a third of the window's first show.
    // Scripts that cannot be read unshaped are still shaped.
    font.setStyleStrategy(QFont::PreferNoShaping);
    QApplication::setFont(font);
    QPalette pal = QApplication::style()->standardPalette();
    // Backgrounds and the text drawn on them are set together, so that light text from a dark
    // system palette cannot land on a light ground. Roles not listed keep the style's own colours.
    const struct {
        QPalette::ColorRole role;
        QString colour;
    } roles[] = {
        { QPalette::Window, WORK_BG },
        { QPalette::Base, QStringLiteral("#ffffff") },
        { QPalette::Text, TEXT },
        { QPalette::WindowText, TEXT },
        { QPalette::Highlight, ACCENT },
    };
    // QPalette::All writes the active, inactive and disabled groups alike, so these roles do not
    // dim for a disabled widget; the dimmed look comes from the :disabled rules of the sheet.
    for (const auto& r : roles)
        pal.setColor(QPalette::All, r.role, QColor(r.colour));
    QApplication::setPalette(pal);
    // A copy, since replace() works in place and the shared text must keep its mark for a later
    // call.
    QString sheet = QSS();
    app.setStyleSheet(sheet.replace(ARROW_MARK, arrow_path()));
}

} // namespace verdolina::ui::theme
