/*
 * Shows the events of the card's current case in a table and opens the dialog that adds or edits
 * one. reload() reads the rows from the database into `events` and fills the table, tying each
 * table row to its event's id; editing and deleting start from the id of the selected row. An
 * accepted dialog or a deletion leads back to reload(), so the table is rebuilt from the database
 * and not patched in place. Adding an event and starting a transcription need a saved case, which
 * _need_case() checks.
 */
#include "ui/pages/events_tab.h"

#include "deadlines/doc_kinds.h"
#include "ui/app_context.h"
#include "ui/dialogs/event.h"
#include "ui/main_window.h"
#include "ui/msg.h"
#include "ui/widgets.h"
#include "util/text.h"

#include <QFileInfo>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace verdolina::ui {

QVariantList event_cells(const repo::EventRow& e)
{
    QStringList names;
    for (qsizetype i = 0; i < std::min<qsizetype>(3, e.documents.size()); ++i)
        names << QFileInfo(e.documents[i]).fileName();
    QString docs = names.join(QStringLiteral(", "));
    if (e.documents.size() > 3)
        docs += QStringLiteral("…");
    // Line breaks are replaced and the mark is put in front before the cut, so the mark counts
    // towards the limit: it takes 12 of the 120 characters and leaves 108 for the comment itself.
    QString comment = e.comment.value_or(QString());
    comment.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (e.comment_priority)
        comment.prepend(QStringLiteral("[приоритет] "));
    return { fmt_date(e.date.value_or(QString())), docs, util::left_code_points(comment, 120),
        deadlines::doc_kind_label(e.doc_kind.value_or(QString())), QString::number(e.documents.size()) };
}

EventsTab::EventsTab(CaseCard& owner)
    : card(owner)
    , ctx(owner.ctx)
{
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(16, 14, 16, 14);
    lay->addLayout(hrow({ button(QStringLiteral("&Добавить событие"), Primary, [this] { add(); }),
        button(QStringLiteral("&Изменить"), [this] { edit(); }),
        button(QStringLiteral("&Удалить"), Danger, [this] { delete_(); }), nullptr,
        button(QStringLiteral("Транскрибация заседания…"), [this] { transcribe(); }) }));
    table = make_table(
        { QStringLiteral("Дата события"), QStringLiteral("Наименование документа"), QStringLiteral("Комментарий"),
            QStringLiteral("Вид документа"), QStringLiteral("Кол-во документов") },
        2);
    connect(table, &QTableWidget::cellDoubleClicked, this, [this] { edit(); });
    lay->addWidget(table, 1);
}

void EventsTab::reload()
{
    // An id of 0 counts as no case, just like a missing one; the list is then empty and the table
    // is emptied with it.
    const std::optional<qint64> id = card.case_id;
    events = id && *id != 0 ? repo::list_events(ctx.db(), *id) : std::vector<repo::EventRow> {};
    QList<QVariantList> rows;
    QVariantList ids;
    for (const repo::EventRow& e : events) {
        rows.append(event_cells(e));
        ids.append(QVariant::fromValue<qint64>(e.id));
    }
    fill_table(table, rows, ids);
}

bool EventsTab::_need_case()
{
    if (card.case_id && *card.case_id != 0)
        return true;
    msg::info(this, QStringLiteral("Сначала сохраните дело на вкладке «Общие сведения»."));
    return false;
}

void EventsTab::_open(const std::optional<repo::EventRow>& event)
{
    auto* dlg = new EventDialog(ctx, card.case_id.value_or(0), event, this);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    connect(dlg, &QDialog::accepted, this, [this] { reload(); });
    dlg->open();
    // The dialog deletes itself when closed, and the QPointer then becomes null by itself.
    dialog = dlg;
}

void EventsTab::add()
{
    if (_need_case())
        _open(std::nullopt);
}

void EventsTab::edit()
{
    const QVariant id = selected_id(table);
    if (!id.isValid() || id.isNull())
        return;
    // The dialog gets the event as the last reload() read it, without a new query; an id that is
    // not in the list opens nothing.
    for (const repo::EventRow& e : events)
        if (e.id == id.toLongLong()) {
            _open(e);
            return;
        }
}

void EventsTab::delete_()
{
    const QVariant id = selected_id(table);
    if (!id.isValid() || id.isNull())
        return;
    if (!msg::ask(this, QStringLiteral("Удалить событие? Документы останутся в деле.")))
        return;
    repo::delete_event(ctx.db(), id.toLongLong());
    reload();
    emit ctx.data_changed(QStringLiteral("events"));
}

void EventsTab::transcribe()
{
    auto* window = qobject_cast<MainWindow*>(this->window());
    // An unsaved case is reported even when the tab does not sit in a MainWindow; the cast is then
    // null and nothing is started.
    if (!_need_case())
        return;
    if (window)
        window->open_transcription(*card.case_id);
}

} // namespace verdolina::ui
