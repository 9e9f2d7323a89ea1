#pragma once
// What the task, journal and time screens share: the date field and its
// ISO text, the dialog button row, the case chooser, the due-date cell of
// a task, the running-timer text, the priority colours, the injectable
// clocks and the base panel.
//
// Dates travel to and from the data layer as "yyyy-MM-dd"; date fields show
// "dd.MM.yyyy". Everything here runs on the GUI thread.
#include "crm/timer.h"
#include "storage/db_value.h"
#include "ui/timer.h"

#include <QDate>
#include <QString>
#include <QWidget>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

class QComboBox;
class QDateEdit;
class QDialog;
class QDialogButtonBox;
class QPushButton;
class QTableWidgetItem;
class QVBoxLayout;

namespace verdolina::ui {

class AppContext;
class Banner;

// The clocks of the panels: today's local date, the current UTC moment and
// the one-second tick of a running timer. Tests replace all three.
struct CrmClocks {
    std::function<QDate()> today_fn = [] { return QDate::currentDate(); };
    std::function<crm::Moment()> now_fn = [] { return std::chrono::system_clock::now(); };
    TimerFactory timers = qt_timer;
};

// The case id the owner shows right now; none while its case is unsaved.
using CaseIdFn = std::function<std::optional<qint64>()>;

namespace crm_ui {

// What a panel of a case not saved yet says to add or time anything.
inline const QString SAVE_CASE_FIRST = QStringLiteral("Сначала сохраните дело на вкладке «Общие сведения».");

// Priority -> text colour; empty keeps the table's own colour.
const std::map<std::int64_t, QString>& PRIORITY_COLORS();

// With a calendar pop-up, "dd.MM.yyyy"; today when `value` is none.
QDateEdit* _date_edit(const std::optional<QDate>& value = std::nullopt);
QString _iso(const QDateEdit* edit);
// The date in the first ten characters; none for an empty or bad text.
std::optional<QDate> _qdate(const std::optional<QString>& iso);

// `ok_text` (primary, accept role) and «Отмена» (rejects `dlg`). The OK
// button only emits accepted: the caller's save handler closes the dialog.
QDialogButtonBox* _buttons(QDialog* dlg, QPushButton*& btn_ok, const QString& ok_text = QStringLiteral("Сохранить"));

// The empty entry (no id), then the active cases (or the client's cases,
// archived included), then `case_id` when no entry carries it yet.
QComboBox* _case_combo(AppContext& ctx, std::optional<qint64> case_id, std::optional<qint64> party_id = std::nullopt,
    const QString& empty = QStringLiteral("Без дела"));
// The chooser's case id; none for the empty entry.
std::optional<qint64> combo_case(const QComboBox* box);

// Text and colour ("#rrggbb" or empty) of a task's due date seen on `today`.
std::pair<QString, QString> _due_cell(const storage::DbRow& t, const QDate& today);
// "1:05:09"; hours do not wrap.
QString fmt_elapsed(std::int64_t secs);

// The text of a row's field; empty for none or another kind of value.
QString text_of(const storage::DbRow& r, const char* f);
// The first row whose id is `id`; null when none (or `id` is null).
const storage::DbRow* row_with_id(const std::vector<storage::DbRow>& rows, const QVariant& id);
// The case chosen in a form, and the form's client only when no case is:
// the data layer then takes the case's client.
void set_case_and_client(
    storage::DbRow& data, const std::optional<qint64>& chosen, const std::optional<qint64>& party_id);
// The foot of every form dialog: the hidden red banner and the button row,
// whose OK runs `save`. Returns the banner.
Banner* form_foot(QDialog* dlg, QVBoxLayout* lay, QPushButton*& btn_ok, std::function<void()> save);
// Runs `store`; a refusal of the data layer goes to `err` and gives false.
bool stored(Banner* err, const std::function<void()>& store);

// Sets the item's text colour when `color` is not empty.
void paint(QTableWidgetItem* item, const QString& color);
// An id as the table keeps it.
QVariant id_variant(const storage::DbValue& id);
// A nullable id of a row or chooser as the data layer takes it.
storage::DbValue db_id(const std::optional<qint64>& id);

} // namespace crm_ui

// The base of the task, journal and time panels: the content goes into
// body_lay.
class CrmPanel : public QWidget {
    Q_OBJECT
public:
    explicit CrmPanel(AppContext& ctx, QWidget* parent = nullptr);

    AppContext& ctx;
    QVBoxLayout* lay;
    QWidget* body;
    QVBoxLayout* body_lay;
};

} // namespace verdolina::ui
