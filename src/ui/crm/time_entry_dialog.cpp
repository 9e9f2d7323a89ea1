/*
 * Builds the form for one time entry and saves it through crm::save_time. The constructor fills
 * the fields from an optional stored row, falling back to the opener's case and client. _save
 * collects the fields, passes the duration on as typed text, and on success announces "time" and
 * accepts. row_id, taken from the row, tells the data layer which entry is being corrected.
 */
#include "ui/crm/time_entry_dialog.h"

#include "crm/time.h"
#include "ui/app_context.h"
#include "ui/crm/forms.h"
#include "ui/widgets.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace verdolina::ui {

using namespace crm_ui;

TimeEntryDialog::TimeEntryDialog(AppContext& context, std::optional<qint64> case_id, std::optional<qint64> party,
    const std::optional<storage::DbRow>& row, QWidget* parent)
    : QDialog(parent)
    , ctx(context)
    , party_id(party == 0 ? std::nullopt : party)
{
    // 0 means no case; reset here because a set case_id disables the case box below.
    if (case_id == 0)
        case_id.reset();
    const storage::DbRow r = row.value_or(storage::DbRow());
    const auto text = [&](const char* f) {
        const storage::DbValue* v = r.find(f);
        return v && v->is_text() ? v->to_text() : QString();
    };
    const auto whole = [&](const char* f) -> std::optional<qint64> {
        const storage::DbValue* v = r.find(f);
        return v && v->is_int() ? std::optional<qint64>(v->to_int()) : std::nullopt;
    };
    // None for a new entry, since the empty row has no "id".
    row_id = whole("id");
    setWindowTitle(QStringLiteral("Затраченное время"));
    setMinimumWidth(520);
    auto* lay = new QVBoxLayout(this);
    auto* form = new QFormLayout;

    date = _date_edit();
    if (const auto d = _qdate(text("date")))
        date->setDate(*d);
    form->addRow(QStringLiteral("&Дата:"), date);

    const qint64 minutes = whole("minutes").value_or(0);
    // Missing or zero minutes leave the field empty, so the placeholder with the accepted forms
    // shows; 90 stored minutes appear as 1:30.
    duration = new QLineEdit(minutes ? crm::fmt_minutes(minutes) : QString());
    duration->setPlaceholderText(QStringLiteral("1:30, 1,5 ч или 90 мин"));
    duration->setAccessibleName(QStringLiteral("Длительность"));
    form->addRow(QStringLiteral("Д&лительность:"), duration);

    const std::optional<qint64> stored_case = whole("case_id");
    // The case stored in the entry wins over the opener's. Client entries may have no case, hence
    // the different wording of the empty choice.
    case_box = _case_combo(ctx, stored_case ? stored_case : case_id, party_id,
        party_id ? QStringLiteral("Без дела (консультация клиента)") : QStringLiteral("Без дела"));
    // The opener's case alone decides the lock, for new and corrected entries alike.
    case_box->setEnabled(!case_id);
    form->addRow(QStringLiteral("Д&ело:"), case_box);

    description = new QLineEdit(text("description"));
    description->setPlaceholderText(QStringLiteral("Например: подготовка искового заявления"));
    form->addRow(QStringLiteral("&Описание работ:"), description);
    lay->addLayout(form);

    err = form_foot(this, lay, btn_ok, [this] { _save(); });
    duration->setFocus();
}

void TimeEntryDialog::_save()
{
    storage::DbRow data;
    data.set("date", _iso(date));
    data.set("minutes", duration->text());
    set_case_and_client(data, combo_case(case_box), party_id);
    data.set("description", description->text());
    // A refusal returns before the signal, leaving the form open for correction.
    if (!stored(err, [&] { row_id = crm::save_time(ctx.db(), data, row_id); }))
        return;
    emit ctx.data_changed(QStringLiteral("time"));
    accept();
}

} // namespace verdolina::ui
