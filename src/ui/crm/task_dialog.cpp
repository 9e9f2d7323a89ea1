/*
 * Builds the form for one task and writes it back through crm::save_task. The constructor reads
 * the stored row, if there is an id, and fills each field from it or from a default, so new and
 * edited tasks share one path. _save gathers the fields into a row and hands it to the data layer;
 * when that succeeds it announces "tasks" and accepts, which openers can use to refresh. task_id
 * links the two halves: it selects the row to load and is passed on to the save.
 */
#include "ui/crm/task_dialog.h"

#include "crm/tasks.h"
#include "ui/app_context.h"
#include "ui/crm/forms.h"
#include "ui/widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace verdolina::ui {

using namespace crm_ui;

// An id of 0 counts as no id, for the task and for the client, so callers may pass either form.
TaskDialog::TaskDialog(AppContext& context, std::optional<qint64> id, std::optional<qint64> case_id,
    std::optional<qint64> party, QWidget* parent)
    : QDialog(parent)
    , ctx(context)
    , task_id(id == 0 ? std::nullopt : id)
    , party_id(party == 0 ? std::nullopt : party)
{
    // For a new task this row stays empty, and the lookups below fall through to their defaults.
    storage::DbRow t;
    if (task_id)
        if (auto row = crm::get_task(ctx.db(), *task_id))
            t = std::move(*row);
    const auto text = [&](const char* f) {
        const storage::DbValue* v = t.find(f);
        return v && v->is_text() ? v->to_text() : QString();
    };
    setWindowTitle(task_id ? QStringLiteral("Задача") : QStringLiteral("Новая задача"));
    setMinimumWidth(560);
    auto* lay = new QVBoxLayout(this);
    auto* form = new QFormLayout;

    title = new QLineEdit(text("title"));
    title->setPlaceholderText(QStringLiteral("Например: подготовить отзыв на апелляционную жалобу"));
    title->setAccessibleName(QStringLiteral("Что сделать"));
    form->addRow(QStringLiteral("&Что сделать:"), title);

    const std::optional<QDate> stored_due = _qdate(text("due_date"));
    has_due = new QCheckBox(QStringLiteral("&Срок:"));
    // A new task starts with a due date switched on; a stored task without a date opens with the
    // box cleared, so saving it does not add one.
    has_due->setChecked(stored_due.has_value() || !task_id);
    due = _date_edit();
    if (stored_due)
        due->setDate(*stored_due);
    // Set by hand once, because toggled reports later changes only and the box was checked before
    // the connection.
    due->setEnabled(has_due->isChecked());
    connect(has_due, &QCheckBox::toggled, due, &QWidget::setEnabled);
    form->addRow(has_due, due);

    assignee = new QComboBox;
    assignee->setEditable(true);
    assignee->setAccessibleName(QStringLiteral("Исполнитель"));
    assignee->addItem(crm::ME);
    for (const storage::DbRow& r :
        ctx.db().query("SELECT DISTINCT assignee FROM crm_task WHERE assignee IS NOT NULL ORDER BY assignee"))
        assignee->addItem(r["assignee"].is_text() ? r.to_text("assignee") : QString());
    const QString who = text("assignee");
    // The box is editable, so a name that is not in the list can still be shown and typed. A task
    // without an assignee shows crm::ME.
    assignee->setCurrentText(who.isEmpty() ? crm::ME : who);
    form->addRow(QStringLiteral("&Исполнитель:"), assignee);

    priority = new QComboBox;
    for (const auto& [value, label] : crm::PRIORITIES())
        priority->addItem(label, QVariant::fromValue<qint64>(value));
    const storage::DbValue* prio = t.find("priority");
    // No row gives 1. A stored value that is not an integer gives -1. If findData finds no match
    // it returns -1, and max turns that into index 0, so some priority is selected.
    const qint64 want_prio = prio ? (prio->is_int() ? prio->to_int() : -1) : 1;
    priority->setCurrentIndex(std::max(0, priority->findData(QVariant::fromValue<qint64>(want_prio))));
    form->addRow(QStringLiteral("&Приоритет:"), priority);

    status = new QComboBox;
    for (const auto& [key, label] : crm::TASK_STATUSES())
        status->addItem(label, key);
    const QString want_status = t.contains("status") ? text("status") : QStringLiteral("open");
    status->setCurrentIndex(std::max(0, status->findData(want_status)));
    form->addRow(QStringLiteral("С&татус:"), status);

    const storage::DbValue* stored_case = t.find("case_id");
    const std::optional<qint64> preselect
        = stored_case && stored_case->is_int() ? std::optional<qint64>(stored_case->to_int()) : case_id;
    case_box = _case_combo(ctx, preselect, party_id);
    // The case is locked in just one situation: a new task with a nonzero preselected case and no
    // client. With case 7 and no client the box is disabled; with client 3, or when editing, it
    // stays enabled.
    case_box->setEnabled(!(preselect && preselect != 0 && !task_id && !party_id));
    form->addRow(QStringLiteral("&Дело:"), case_box);

    note = new QPlainTextEdit(text("note"));
    note->setTabChangesFocus(true);
    note->setFixedHeight(70);
    note->setPlaceholderText(QStringLiteral("Необязательно"));
    form->addRow(QStringLiteral("П&римечание:"), note);
    lay->addLayout(form);

    auto* hint = new QLabel(
        QStringLiteral("Напоминание о сроке — как для процессуальных сроков (настройки в «Мой профиль»)."));
    hint->setObjectName(QStringLiteral("PageHint"));
    hint->setWordWrap(true);
    lay->addWidget(hint);
    err = form_foot(this, lay, btn_ok, [this] { _save(); });
    title->setFocus();
}

void TaskDialog::_save()
{
    const std::optional<qint64> chosen = combo_case(case_box);
    storage::DbRow data;
    data.set("title", title->text());
    // A cleared box stores an empty value, whatever date the disabled editor still shows.
    data.set("due_date", has_due->isChecked() ? storage::DbValue(_iso(due)) : storage::DbValue());
    data.set("assignee", assignee->currentText());
    data.set("priority", priority->currentData().toLongLong());
    data.set("status", status->currentData().toString());
    set_case_and_client(data, chosen, party_id);
    data.set("note", note->toPlainText());
    // On refusal the method ends here, so nothing is announced and the typed values stay in the
    // open form.
    if (!stored(err, [&] { task_id = crm::save_task(ctx.db(), data, task_id); }))
        return;
    emit ctx.data_changed(QStringLiteral("tasks"));
    accept();
}

} // namespace verdolina::ui
