#pragma once
// The kit every screen is built from: page layout, title block, section
// headings, rows, buttons, cards, banners, a heading that shortens long
// text, a page stack and a tab widget sized by the open page, a combo box
// that does not widen forms; and the record tables with the display
// formatters. The kit sets no colours or fonts: the look comes from the
// style sheet, through the object names and properties set here.
//
// Functions that create a widget or layout return it without a parent; it
// passes to whatever the caller puts it in.
#include <QDateEdit>
#include <QFrame>
#include <QHash>
#include <QLabel>
#include <QStackedWidget>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QVariant>
#include <functional>
#include <initializer_list>
#include <optional>

class QComboBox;
class QCoreApplication;
class QFormLayout;
class QLineEdit;
class QHBoxLayout;
class QPushButton;
class QTableView;
class QTableWidget;
class QVBoxLayout;

namespace verdolina::ui {

// A vertical layout installed on `widget`: margins 28, 22, 28, 22, spacing 12.
QVBoxLayout* page_layout(QWidget* widget);

// A result or check window titled `caption`: the window title, a vertical
// layout with margins 18, 16, 18, 14, and the caption again as "PageTitle".
QVBoxLayout* dialog_layout(QWidget* dialog, const QString& caption);

// The page title block: "PageTitle", and under it a word-wrapped "PageHint"
// when `hint` is not empty.
QWidget* title(const QString& text, const QString& hint = {});

// A "SectionTitle" heading.
QLabel* section(const QString& text);

// A "PageHint" line in plain text (names of files, parties and cases never
// render as markup), word-wrapped unless `wrap` is false.
QLabel* hint_label(const QString& text = {}, bool wrap = true);

// A label whose mnemonic moves the focus to `buddy`.
QLabel* buddy_label(const QString& text, QWidget* buddy);

// One item of hrow: a widget, a horizontal layout nested as it is, or an
// empty item (nullptr), which puts a stretch at its place.
class RowItem {
public:
    RowItem(QWidget* w)
        : widget_(w)
    {
    }
    RowItem(QHBoxLayout* l)
        : layout_(l)
    {
    }
    RowItem(std::nullptr_t) { }
    QWidget* widget() const { return widget_; }
    QHBoxLayout* layout() const { return layout_; }

private:
    QWidget* widget_ = nullptr;
    QHBoxLayout* layout_ = nullptr;
};

// A horizontal row, spacing 8. With `stretch_first` a widget as first item
// takes the free width; with `stretch_end` a stretch follows the last item.
QHBoxLayout* hrow(std::initializer_list<RowItem> items, bool stretch_first = false, bool stretch_end = false);

// Primary sets the button's property "primary", Danger its property
// "danger"; a flag not given sets no property at all.
enum ButtonFlag { Plain = 0, Primary = 1, Danger = 2 };
Q_DECLARE_FLAGS(ButtonFlags, ButtonFlag)

// A push button with the pointing-hand cursor, `slot` connected to clicked;
// `text` may carry "&".
QPushButton* button(const QString& text, ButtonFlags flags = Plain, std::function<void()> slot = {});
QPushButton* button(const QString& text, std::function<void()> slot);

// A line edit in a new row of `form`: the row label is `label` and ":", the
// letter after "&" moves the focus to the edit, and the edit's accessible
// name is the label without "&".
QLineEdit* form_edit(QFormLayout* form, const QString& label);

// The combo box's width follows `chars` characters, not its longest item.
QComboBox* fit_combo(QComboBox* box, int chars = 24);

// A framed card; screens put their content into `lay`.
class Card : public QFrame {
    Q_OBJECT
public:
    explicit Card(QWidget* parent = nullptr, int margins = 16);
    QVBoxLayout* lay;
};

// An in-page notice of kind "info", "warn" or "danger". Always plain text.
// Visible after construction; screens hide it while they have nothing to say.
// Shown in an open dialog, it makes the dialog tall enough for every line.
class Banner : public QLabel {
    Q_OBJECT
public:
    explicit Banner(const QString& text = {}, const QString& kind = QStringLiteral("info"), QWidget* parent = nullptr);
    void set_kind(const QString& kind);
    // An empty kind keeps the current one.
    void show_text(const QString& text, const QString& kind = {});
};

// Combo boxes and spin boxes (dates included) inside a scrolled view take
// the mouse wheel only while they have the focus: a wheel turned over a form
// scrolls it and changes no choice the lawyer does not see. The wheel no
// longer gives such a box the focus either (a click or Tab does). Installed
// once on the application it covers every form, built now or later.
class WheelGuard : public QObject {
    Q_OBJECT
public:
    explicit WheelGuard(QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
void guard_wheel(QCoreApplication& app);

// The status each task reported last: a history of requests is read again
// when a task's status changes (queued, running, waiting, …), not at every
// step of its progress.
class TaskStatusSeen {
public:
    // True when `status` is not the one `task_id` reported last.
    bool changed(qint64 task_id, const QString& status);

private:
    QHash<qint64, QString> last_;
};

// Makes a shown window at least as tall as its layout needs at its present
// width (word-wrapped lines included); it never shrinks it.
void grow_to_content(QWidget* window);

// A one-line heading that shows as much of its text as fits, with "…" at
// the end and the full text as tool tip. setText and text replace QLabel's
// for callers that hold an ElidedLabel (QLabel's are not virtual).
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString& text = {}, QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const { return full_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void recompute();
    QString full_;
};

// A date field "dd.MM.yyyy" with the calendar drop-down, as wide as its
// widest text (any date, or the text for no date) in its own font. Qt
// sizes a date edit as a spin box but lays its text out as a combo box
// with the style sheet's drop-down, which clipped the year's last digit.
// Every date field of the program is one.
class DateField : public QDateEdit {
    Q_OBJECT
public:
    explicit DateField(QWidget* parent = nullptr);
    explicit DateField(const QDate& date, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    int fitted_width() const;
};

// Sized by the current page, not the largest one.
class CurrentPageStack : public QStackedWidget {
    Q_OBJECT
public:
    explicit CurrentPageStack(QWidget* parent = nullptr);
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return false; }

protected:
    void resizeEvent(QResizeEvent* event) override;
};

// Its minimum size follows the open tab.
class CurrentPageTabs : public QTabWidget {
    Q_OBJECT
public:
    explicit CurrentPageTabs(QWidget* parent = nullptr);
    QSize minimumSizeHint() const override;
};

// Tab titles stay whole: a bar too narrow for them scrolls, with arrows, and
// always shows the open tab; several titles begin alike, so a shortened one
// would not say which tab it is. Each tab keeps its title as tool tip, and a
// corner button "Все вкладки" lists every visible tab.
void fit_tabs(QTabWidget* tabs);

// Record tables: read-only, whole-row selection; the record's id is kept in
// the row's first cell under Qt::UserRole.
QTableWidget* make_table(const QStringList& headers, std::optional<int> stretch_col = std::nullopt);
// The same look and behaviour for a table view over a model of its own,
// whose headers come from the model.
void setup_table(QTableView* t, std::optional<int> stretch_col = std::nullopt);
// Rebuilds every row; a null QVariant is an empty cell. Selects row 0.
void fill_table(
    QTableWidget* t, const QList<QVariantList>& rows, const std::optional<QVariantList>& ids = std::nullopt);
// The current row's id; a null QVariant when there is none.
QVariant selected_id(QTableWidget* t);

// A stored UTC time ("2024-03-05T07:08:09Z") in local time as
// "05.03.2024 10:08"; empty for an empty value, unchanged when unreadable.
QString fmt_dt(const QString& iso);
// A stored date as "05.03.2024"; no time-zone shift.
QString fmt_date(const QString& iso);
// "0 Б", "1.2 КБ", "953.7 МБ", ... up to thousands of "ГБ".
QString fmt_size(std::optional<qint64> n);

} // namespace verdolina::ui

Q_DECLARE_OPERATORS_FOR_FLAGS(verdolina::ui::ButtonFlags)
