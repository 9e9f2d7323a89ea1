/*
 * Edits one journal entry, new or existing, through the same fields. The constructor fills them
 * from the given row or from defaults, and the OK button runs _save, which collects them into a
 * row and writes it for party_id. The dialog is accepted only after a successful write, and that
 * is the signal its opener waits for.
 */
#include "ui/crm/interaction_dialog.h"

#include "crm/tasks.h"
#include "ui/app_context.h"
#include "ui/crm/forms.h"
#include "ui/widgets.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace verdolina::ui {

using namespace crm_ui;

InteractionDialog::InteractionDialog(
    AppContext& context, qint64 party, const std::optional<storage::DbRow>& row, QWidget* parent)
    : QDialog(parent)
    , ctx(context)
    , party_id(party)
{
    // A new entry works on an empty row, so the code below needs no separate branch; row_id stays
    // empty and marks the entry as new.
    const storage::DbRow r = row.value_or(storage::DbRow());
    if (const storage::DbValue* id = r.find("id"); id && id->is_int())
        row_id = id->to_int();
    setWindowTitle(QStringLiteral("Запись журнала"));
    setMinimumWidth(520);
    auto* lay = new QVBoxLayout(this);
    auto* form = new QFormLayout;

    date = _date_edit();
    // The field already shows today, and keeps it when the row has no readable date.
    if (const auto d = _qdate(text_of(r, "date")))
        date->setDate(*d);
    form->addRow(QStringLiteral("&Дата:"), date);

    kind = new QComboBox;
    for (const auto& [code, label] : crm::INTERACTION_KINDS())
        kind->addItem(label, code);
    const QString want = r.contains("kind") ? text_of(r, "kind") : QStringLiteral("call");
    // findData gives -1 for a code not in the list; max turns that into 0, the first kind, so the
    // chooser is never left blank.
    kind->setCurrentIndex(std::max(0, kind->findData(want)));
    form->addRow(QStringLiteral("&Тип:"), kind);

    const storage::DbValue* c = r.find("case_id");
    case_box = _case_combo(ctx, c && c->is_int() ? std::optional<qint64>(c->to_int()) : std::nullopt, party_id);
    form->addRow(QStringLiteral("Д&ело:"), case_box);

    comment = new QPlainTextEdit(text_of(r, "comment"));
    comment->setTabChangesFocus(true);
    comment->setFixedHeight(90);
    comment->setPlaceholderText(QStringLiteral("О чём договорились, что передано, сумма оплаты…"));
    form->addRow(QStringLiteral("&Комментарий:"), comment);
    lay->addLayout(form);

    err = form_foot(this, lay, btn_ok, [this] { _save(); });
}

void InteractionDialog::_save()
{
    storage::DbRow data;
    data.set("date", _iso(date));
    data.set("kind", kind->currentData().toString());
    data.set("case_id", db_id(combo_case(case_box)));
    data.set("comment", comment->toPlainText());
    // An empty row_id goes in for a new entry, and the id returned by the save replaces it. After
    // a refusal the dialog stays open with the typed text and the reason in the banner.
    if (stored(err, [&] { row_id = crm::save_interaction(ctx.db(), party_id, data, row_id); }))
        accept();
}

} // namespace verdolina::ui
