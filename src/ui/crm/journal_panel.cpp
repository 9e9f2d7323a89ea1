/*
 * Shows one client's interactions in a table and opens a dialog to add or edit them. reload reads
 * the rows, keeps them in the rows member and tags each table line with its id; edit finds the
 * selected row there by id, while remove needs only the id. Saving and deleting both end in
 * another reload.
 */
#include "ui/crm/journal_panel.h"

#include "crm/tasks.h"
#include "ui/app_context.h"
#include "ui/crm/interaction_dialog.h"
#include "ui/msg.h"
#include "ui/widgets.h"
#include "util/text.h"

#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace verdolina::ui {

using namespace crm_ui;

JournalPanel::JournalPanel(AppContext& context, qint64 party, QWidget* parent)
    : CrmPanel(context, parent)
    , party_id(party)
{
    body_lay->addLayout(hrow({ button(QStringLiteral("&Добавить запись"), Primary, [this] { add(); }),
                                 button(QStringLiteral("&Изменить"), [this] { edit(); }),
                                 button(QStringLiteral("Удалить"), Danger, [this] { remove(); }) },
        false, true));
    table = make_table(
        { QStringLiteral("Дата"), QStringLiteral("Тип"), QStringLiteral("Дело"), QStringLiteral("Комментарий") }, 3);
    connect(table, &QTableWidget::cellDoubleClicked, this, [this] { edit(); });
    body_lay->addWidget(table, 1);
}

void JournalPanel::reload()
{
    rows = crm::list_interactions(ctx.db(), party_id);
    QList<QVariantList> cells;
    QVariantList ids;
    for (const storage::DbRow& r : rows) {
        QString comment = text_of(r, "comment");
        // Line breaks become spaces before the cut, so a comment of several lines reads as one
        // line in its cell.
        comment.replace(QLatin1Char('\n'), QLatin1Char(' '));
        cells.append({ fmt_date(text_of(r, "date")), crm::INTERACTION_LABELS().value(text_of(r, "kind")),
            text_of(r, "case_title"), util::left_code_points(comment, COMMENT_CHARS) });
        ids.append(id_variant(r["id"]));
    }
    fill_table(table, cells, ids);
}

void JournalPanel::_open(const std::optional<storage::DbRow>& row)
{
    // The dialog deletes itself on closing, and the QPointer member then turns null by itself.
    // open returns at once without waiting for the user, so the reload has to hang on the accepted
    // signal.
    auto* dlg = new InteractionDialog(ctx, party_id, row, this);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    connect(dlg, &QDialog::accepted, this, [this] { reload(); });
    dialog = dlg;
    dlg->open();
}

void JournalPanel::add()
{
    _open(std::nullopt);
}

void JournalPanel::edit()
{
    // With nothing selected, row_with_id gives null and no dialog opens.
    if (const storage::DbRow* r = row_with_id(rows, selected_id(table)))
        _open(*r);
}

void JournalPanel::remove()
{
    const QVariant id = selected_id(table);
    if (id.isNull())
        return;
    if (!msg::ask(this, QStringLiteral("Удалить запись журнала?")))
        return;
    crm::delete_interaction(ctx.db(), id.toLongLong());
    reload();
}

} // namespace verdolina::ui
