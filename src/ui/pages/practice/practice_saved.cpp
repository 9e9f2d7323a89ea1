// The panel's case practice table: saving the ticked acts into the case,
// the table of saved acts and its three row operations.
#include "practice/store.h"
#include "ui/app_context.h"
#include "ui/msg.h"
#include "ui/pages/practice/act_card.h"
#include "ui/pages/practice/practice_panel.h"
#include "ui/practice/rank_tasks.h"
#include "ui/widgets.h"
#include "util/text.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTableWidget>

namespace verdolina::ui {

using practice::Act;

namespace {

// An uploaded act shows its submission status in brackets when it has one. The code is translated
// through SUBMIT_STATUS, and a code not listed there is shown as it is.
QString source_text(storage::Database& db, const Act& a)
{
    if (a.origin == QLatin1String("upload")) {
        QString text = QStringLiteral("Загружен вручную");
        const std::optional<QString> s = a.saved_id ? practice::submit_status(db, *a.saved_id).first : std::nullopt;
        if (s && !s->isEmpty()) {
            QString name = *s;
            for (const auto& [key, title] : practice::SUBMIT_STATUS)
                if (key == *s)
                    name = title;
            text += QStringLiteral(" (") + util::lower(name) + u')';
        }
        return text;
    }
    return a.verified ? QStringLiteral("Поиск") : QStringLiteral("Поиск, не проверено");
}

} // namespace

void PracticePanel::save_checked()
{
    // bound() rejects both a missing id and 0, which makes the dereference of case_id below valid.
    if (!bound()) {
        msg::info(this, QStringLiteral("Выберите дело, в которое сохранить практику."));
        return;
    }
    std::vector<Act> ticked = checked_acts();
    if (ticked.empty()) {
        msg::info(this, QStringLiteral("Отметьте акты, которые нужно сохранить в дело."));
        return;
    }
    // New and already saved acts are counted apart: 2 added and 1 updated gives both numbers in
    // the text, while the updated part is left out at 0.
    const auto [added, updated] = practice::save_acts(ctx.db(), *case_id, ticked);
    reload_saved();
    QString text = QStringLiteral("Сохранено в практику дела: ") + QString::number(added);
    if (updated)
        text += QStringLiteral(", обновлено: ") + QString::number(updated);
    status->show_text(text + QStringLiteral(". Практика будет учтена при подготовке документов и аналитики по делу."),
        QStringLiteral("info"));
}

// saved and the table are refilled together, since _selected_saved looks up the id of the selected
// row in saved. Any change to the stored acts has to be followed by this call.
void PracticePanel::reload_saved()
{
    saved = practice::saved_acts(ctx.db(), case_id);
    QList<QVariantList> rows;
    QVariantList ids;
    rows.reserve(qsizetype(saved.size()));
    for (const Act& a : saved) {
        rows.push_back({ a.title.isEmpty() ? practice::requisites(a) : a.title, a.court, practice::fmt_date(a.date),
            a.relevance && !a.relevance->isEmpty() ? *a.relevance : QStringLiteral("—"), source_text(ctx.db(), a) });
        // An act without an id gets a null QVariant, which _selected_saved treats as no selection.
        ids.push_back(a.saved_id ? QVariant(qint64(*a.saved_id)) : QVariant());
    }
    fill_table(table, rows, ids);
}

// The match is by stored id and not by row number, and the act is returned as a copy, so it stays
// valid when reload_saved replaces the list.
std::optional<Act> PracticePanel::_selected_saved() const
{
    const QVariant id = selected_id(table);
    if (id.isNull())
        return std::nullopt;
    for (const Act& a : saved)
        if (a.saved_id && *a.saved_id == id.toLongLong())
            return a;
    return std::nullopt;
}

void PracticePanel::open_saved()
{
    const std::optional<Act> a = _selected_saved();
    if (!a)
        return;
    if (a->url && !a->url->isEmpty())
        open_url(*a->url);
    else
        msg::info(this, QStringLiteral("Для этого акта ссылка на первоисточник не указана."));
}

std::optional<QString> PracticePanel::copy_saved()
{
    const std::optional<Act> a = _selected_saved();
    if (!a)
        return std::nullopt;
    // Placeholders are replaced only in the copy that goes to the clipboard; the entry in saved
    // keeps them.
    const Restore restore = restorer();
    const QString text = practice::as_text(practice::restore_act(*a, restore));
    QGuiApplication::clipboard()->setText(text);
    return text;
}

void PracticePanel::delete_saved()
{
    const std::optional<Act> a = _selected_saved();
    // The id is needed for the deletion, so an act without one is passed over before the user is
    // asked.
    if (!a || !a->saved_id)
        return;
    if (!msg::ask(this, QStringLiteral("Удалить акт из практики дела? В общем индексе акт останется.")))
        return;
    practice::delete_saved(ctx.db(), *a->saved_id);
    reload_saved();
}

} // namespace verdolina::ui
