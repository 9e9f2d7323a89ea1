/*
 * Shared pieces for the task, journal and time forms: widgets are built here, and values are
 * converted between database rows, Qt variants and date fields. A form typically creates its
 * fields with _date_edit and _case_combo, ends with form_foot, and in its save handler gathers a
 * row and passes the write through stored. Lists use id_variant to tag table rows and row_with_id
 * to get from a selected id back to the loaded row. An absent id travels as an empty optional, a
 * null variant or a null database value, and the helpers here translate between the three.
 */
#include "ui/crm/forms.h"

#include "crm/crm.h"
#include "crm/tasks.h"
#include "ui/app_context.h"
#include "ui/deadlines_ui.h"
#include "ui/repo.h"
#include "ui/widgets.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTableWidgetItem>
#include <QVBoxLayout>

namespace verdolina::ui {

namespace crm_ui {

const std::map<std::int64_t, QString>& PRIORITY_COLORS()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const std::map<std::int64_t, QString> colors
        = { { 2, QStringLiteral("#c62f3a") }, { 1, QString() }, { 0, QStringLiteral("#8a93a5") } };
    return colors;
}

QDateEdit* _date_edit(const std::optional<QDate>& value)
{
    auto* e = new DateField;
    e->setCalendarPopup(true);
    e->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    e->setDate(value ? *value : QDate::currentDate());
    return e;
}

QString _iso(const QDateEdit* edit)
{
    return edit->date().toString(QStringLiteral("yyyy-MM-dd"));
}

std::optional<QDate> _qdate(const std::optional<QString>& iso)
{
    if (!iso || iso->isEmpty())
        return std::nullopt;
    // Cutting to ten characters drops a time part: "2024-03-05T10:00" gives 5 March 2024. An
    // impossible date such as "2024-02-30" parses as invalid and gives none.
    const QDate d = QDate::fromString(iso->left(10), QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? std::optional(d) : std::nullopt;
}

QDialogButtonBox* _buttons(QDialog* dlg, QPushButton*& btn_ok, const QString& ok_text)
{
    auto* box = new QDialogButtonBox;
    btn_ok = box->addButton(ok_text, QDialogButtonBox::AcceptRole);
    btn_ok->setProperty("primary", true);
    box->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    QObject::connect(box, &QDialogButtonBox::rejected, dlg, &QDialog::reject);
    return box;
}

QComboBox* _case_combo(
    AppContext& ctx, std::optional<qint64> case_id, std::optional<qint64> party_id, const QString& empty)
{
    // An id of 0 counts as no id, for the case and for the client alike; otherwise 0 would be
    // looked up as a real record.
    if (case_id == 0)
        case_id.reset();
    if (party_id == 0)
        party_id.reset();
    QComboBox* box = fit_combo(new QComboBox);
    box->setAccessibleName(QStringLiteral("Дело"));
    // Added without data, which is how combo_case tells this entry from a real case. It also has
    // to come first, because index 0 is selected when no case is given.
    box->addItem(empty);
    if (party_id) {
        for (const storage::DbRow& c : crm::client_cases(ctx.db(), *party_id))
            box->addItem(c.to_text("title"), QVariant::fromValue<qint64>(c.to_int("id")));
    } else {
        for (const repo::CaseRow& c : repo::list_cases(ctx.db()))
            box->addItem(c.title, QVariant::fromValue<qint64>(c.id));
    }
    if (case_id) {
        int at = box->findData(QVariant::fromValue<qint64>(*case_id));
        if (at < 0) {
            // The form keeps its case even when the case left the list.
            const auto row = repo::get_case(ctx.db(), *case_id);
            QString text = row ? row->opt_text("title").value_or(QString()) : QString();
            if (text.isEmpty())
                text = QStringLiteral("Дело");
            box->addItem(text, QVariant::fromValue<qint64>(*case_id));
            // The entry was just appended, so it is the last one.
            at = box->count() - 1;
        }
        box->setCurrentIndex(at);
    } else {
        box->setCurrentIndex(0);
    }
    return box;
}

std::optional<qint64> combo_case(const QComboBox* box)
{
    const QVariant v = box->currentData();
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return v.toLongLong();
}

std::pair<QString, QString> _due_cell(const storage::DbRow& t, const QDate& today)
{
    const std::optional<QDate> d = crm::task_due(t);
    if (!d)
        return { QStringLiteral("без срока"), QString() };
    const QString date = d->toString(QStringLiteral("dd.MM.yyyy"));
    const auto& colors = deadlines_ui::STATUS_COLORS();
    const storage::DbValue* status = t.find("status");
    const QString st = status && status->is_text() ? status->to_text() : QString();
    // Tested before any comparison with today, so a closed task whose date has passed gets the
    // "done" colour and no overdue mark.
    if (!crm::OPEN_STATUSES().contains(st))
        return { date, colors.at(QStringLiteral("done")) };
    // Positive when the date lies ahead. With today the 10th, the 9th gives -1 (overdue), the 10th
    // gives 0 (today), the 13th gives 3 (soon) and the 14th gives 4, which keeps the table's own
    // colour.
    const qint64 n = today.daysTo(*d);
    if (n < 0)
        return { date + QStringLiteral(" (просрочена)"), colors.at(QStringLiteral("overdue")) };
    if (n == 0)
        return { date + QStringLiteral(" (сегодня)"), colors.at(QStringLiteral("today")) };
    if (n <= 3)
        return { date, colors.at(QStringLiteral("soon")) };
    return { date, QString() };
}

QString fmt_elapsed(std::int64_t secs)
{
    // For 3909 seconds: 3909 / 3600 = 1 hour, the remaining 309 / 60 = 5 minutes, and 3909 % 60 =
    // 9 seconds, hence "1:05:09". Only minutes and seconds are padded to two digits.
    return QStringLiteral("%1:%2:%3")
        .arg(secs / 3600)
        .arg((secs % 3600) / 60, 2, 10, QLatin1Char('0'))
        .arg(secs % 60, 2, 10, QLatin1Char('0'));
}

QString text_of(const storage::DbRow& r, const char* f)
{
    const storage::DbValue* v = r.find(f);
    return v && v->is_text() ? v->to_text() : QString();
}

// The result points into rows, so it is good only until that vector is reloaded or changed. Rows
// whose id is not an integer are passed over.
const storage::DbRow* row_with_id(const std::vector<storage::DbRow>& rows, const QVariant& id)
{
    if (id.isNull())
        return nullptr;
    for (const storage::DbRow& r : rows)
        if (const storage::DbValue* v = r.find("id"); v && v->is_int() && v->to_int() == id.toLongLong())
            return &r;
    return nullptr;
}

void set_case_and_client(
    storage::DbRow& data, const std::optional<qint64>& chosen, const std::optional<qint64>& party_id)
{
    // Both fields are written every time. Case 7 with client 3 stores case 7 and a null client; no
    // case with client 3 stores a null case and client 3.
    data.set("case_id", db_id(chosen));
    data.set("party_id", chosen ? storage::DbValue() : db_id(party_id));
}

Banner* form_foot(QDialog* dlg, QVBoxLayout* lay, QPushButton*& btn_ok, std::function<void()> save)
{
    auto* err = new Banner(QString(), QStringLiteral("danger"));
    err->hide();
    lay->addWidget(err);
    QDialogButtonBox* box = _buttons(dlg, btn_ok);
    // With dlg as the context object the connection ends with the dialog, so save may capture the
    // dialog's this.
    QObject::connect(box, &QDialogButtonBox::accepted, dlg, std::move(save));
    lay->addWidget(box);
    return err;
}

bool stored(Banner* err, const std::function<void()>& store)
{
    try {
        // Only CrmError becomes a banner text; any other exception passes on to the caller.
        store();
    } catch (const crm::CrmError& e) {
        err->show_text(e.message());
        return false;
    }
    return true;
}

void paint(QTableWidgetItem* item, const QString& color)
{
    if (item && !color.isEmpty())
        item->setForeground(QColor(color));
}

QVariant id_variant(const storage::DbValue& id)
{
    return id.is_int() ? QVariant::fromValue<qint64>(id.to_int()) : QVariant();
}

storage::DbValue db_id(const std::optional<qint64>& id)
{
    return id ? storage::DbValue(*id) : storage::DbValue();
}

} // namespace crm_ui

CrmPanel::CrmPanel(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , ctx(context)
{
    // Two nested layouts: lay belongs to the panel and holds body, which takes all the stretch,
    // while body_lay fills body. Hiding or disabling body therefore affects the content as a whole
    // but not widgets placed directly in lay.
    lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(8);
    body = new QWidget;
    body_lay = new QVBoxLayout(body);
    body_lay->setContentsMargins(0, 0, 0, 0);
    body_lay->setSpacing(8);
    lay->addWidget(body, 1);
}

} // namespace verdolina::ui
