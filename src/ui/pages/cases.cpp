/*
 * Shows the list of cases with its filters and hands a chosen case to the card, which shares one
 * stack with the list. A change of the search text, of a filter, or of the data kinds "cases" and
 * "parties" ends in reload(), which refills the filters, queries the database and fills both
 * `rows` and the table. `rows` is the shared state: current_row() looks the selected id up in it,
 * and the archive button and toggle_archive() work from that result. The card is made on the first
 * open_case(), and its back signal leads to show_list().
 */
#include "ui/pages/cases.h"

#include "crm/crm.h"
#include "ui/app_context.h"
#include "ui/crm/my_tasks.h"
#include "ui/msg.h"
#include "ui/widgets.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace verdolina::ui {

namespace {

QVariant id_variant(qint64 id)
{
    return QVariant::fromValue<qint64>(id);
}

std::optional<QString> text_data(const QComboBox* box)
{
    // The "all" item carries an empty QVariant, so it comes out as no value, just as a box without
    // a current item does.
    const QVariant v = box->currentData();
    return v.isValid() && !v.isNull() ? std::optional(v.toString()) : std::nullopt;
}

// Rebuilds a filter box with its "all" item first; the remembered choice
// stays current, or the first item when it is gone. No signal fires.
void refill(QComboBox* box, const QString& all, const QList<std::pair<QVariant, QString>>& items)
{
    // Read before clear(), which drops the current item together with its data.
    const QVariant remembered = box->currentData();
    // The index change of each filter is connected to reload(), which refills the boxes itself;
    // without the block a refill would call it again from within.
    const QSignalBlocker block(box);
    box->clear();
    box->addItem(all, QVariant());
    for (const auto& [data, text] : items)
        box->addItem(text, data);
    // Index 0 is the "all" item, so the search starts at 1: with clients 7 and 9 listed and 9
    // remembered the result is 2, and once client 9 is gone it is 0.
    int current = 0;
    if (remembered.isValid())
        for (int i = 1; i < box->count(); ++i)
            if (box->itemData(i) == remembered) {
                current = i;
                break;
            }
    box->setCurrentIndex(current);
}

} // namespace

const std::vector<std::pair<QString, QString>>& CasesPage::STATUSES()
{
    // This is also the order of entries in the status box, whose first one, "active", becomes
    // current when the box is filled.
    static const std::vector<std::pair<QString, QString>> statuses = {
        { QStringLiteral("active"), QStringLiteral("Активные") },
        { QStringLiteral("archived"), QStringLiteral("Архив") },
        { QStringLiteral("all"), QStringLiteral("Все") },
    };
    return statuses;
}

namespace {

// A filter shows its "all" entry and its fixed entries whole; a longer name
// of a client or a stage is shortened in the box instead of widening the row.
void fit_entry(QComboBox* box, const QString& text)
{
    // Widens but does not shrink: a minimum of 8 becomes 17 for the 17 characters of «Все разделы
    // права», and a later entry of 5 characters leaves it at 17.
    box->setMinimumContentsLength(std::max(box->minimumContentsLength(), static_cast<int>(text.size())));
}

} // namespace

CasesPage::CasesPage(AppContext& context, FolderAnalysisStart flow, QWidget* parent)
    : QWidget(parent)
    , ctx(context)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    stack = new CurrentPageStack;
    outer->addWidget(stack);

    // The list joins the page before it is filled, so its widgets are
    // styled as they come and not once more as a finished subtree.
    auto* list = new QWidget;
    stack->addWidget(list);
    QVBoxLayout* lay = page_layout(list);
    lay->addWidget(title(
        QStringLiteral("Мои дела"), QStringLiteral("Дела с участниками, событиями и процессуальными документами.")));
    my_tasks = new MyTasksWidget(ctx);
    connect(my_tasks, &MyTasksWidget::open_case, this, [this](qint64 id) { open_case(id); });
    lay->addWidget(my_tasks);

    search = new QLineEdit;
    search->setPlaceholderText(QStringLiteral("Поиск по наименованию, участникам, клиенту, разделу права"));
    search->setClearButtonEnabled(true);
    connect(search, &QLineEdit::textChanged, this, [this] { reload(); });
    btn_new = button(QStringLiteral("&Создать новое дело"), Primary, [this] { open_case(std::nullopt); });
    btn_archive = button(QStringLiteral("В &архив"), [this] { toggle_archive(); });
    lay->addLayout(hrow({ search, btn_archive, btn_new }, true));

    // These three start empty and get their entries from the database in _fill_filters(); status
    // and sort get fixed entries here and are not refilled.
    f_client = _filter(QStringLiteral("Клиент"));
    f_stage = _filter(QStringLiteral("Стадия"));
    f_branch = _filter(QStringLiteral("Раздел права"));
    QList<std::pair<QVariant, QString>> statuses, sorts;
    for (const auto& [key, label] : STATUSES())
        statuses.append({ key, label });
    for (const repo::CaseSort& s : repo::CASE_SORTS())
        sorts.append({ s.key, s.label });
    f_status = _filter(QStringLiteral("Статус"), statuses);
    f_sort = _filter(QStringLiteral("Сортировка"), sorts);
    lay->addLayout(hrow({ f_client, f_stage, f_branch, f_status, f_sort }, false, true));

    auto* holder = new Card(nullptr, 0);
    table = make_table(
        { QStringLiteral("№"), QStringLiteral("Раздел права"), QStringLiteral("Наименование"), QStringLiteral("Клиент"),
            QStringLiteral("Стадия"), QStringLiteral("Стороны"), QStringLiteral("Создано") },
        5);
    table->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    connect(table, &QTableWidget::cellDoubleClicked, this, [this] { open_selected(); });
    connect(table, &QTableWidget::activated, this, [this] { open_selected(); });
    connect(table, &QTableWidget::itemSelectionChanged, this, [this] { _update_archive_btn(); });
    holder->lay->addWidget(table);
    lay->addWidget(holder, 1);

    // Kept for card(), which passes it on when the card is built.
    flow_ = std::move(flow);

    // toggle_archive() relies on this connection to refresh the list: it emits the signal and does
    // not call reload() itself.
    connect(&ctx, &AppContext::data_changed, this, [this](const QString& kind) {
        if (kind == QLatin1String("cases") || kind == QLatin1String("parties"))
            reload();
    });
    // Comes last because reload() uses the search field, the five filters, the table and the
    // archive button.
    reload();
}

CaseCard* CasesPage::card()
{
    if (!card_) {
        card_ = new CaseCard(ctx, flow_, stack);
        connect(card_, &CaseCard::back, this, [this] { show_list(); });
        // Added after the list, so the list keeps index 0, which show_list() relies on.
        stack->addWidget(card_);
    }
    return card_;
}

QComboBox* CasesPage::_filter(const QString& name, const QList<std::pair<QVariant, QString>>& items)
{
    auto* box = fit_combo(new QComboBox, 8);
    box->setAccessibleName(name);
    box->setToolTip(name);
    for (const auto& [data, text] : items) {
        box->addItem(text, data);
        fit_entry(box, text);
    }
    // Connected after the items are in: the first item added to an empty box changes its index,
    // and reload() would then run while the constructor has not yet made the table.
    connect(box, &QComboBox::currentIndexChanged, this, [this] { reload(); });
    return box;
}

void CasesPage::_fill_filters()
{
    const repo::CaseFilterValues values = repo::case_filter_values(ctx.db());
    QList<std::pair<QVariant, QString>> clients, stages, branches;
    for (const storage::DbRow& c : crm::list_clients(ctx.db()))
        clients.append({ id_variant(c.to_int("id")), c.to_text("name") });
    for (const QString& s : values.stages)
        stages.append({ s, s });
    for (const QString& b : values.branches)
        branches.append({ b, b });
    const std::pair<QComboBox*, QString> alls[]
        = { { f_client, QStringLiteral("Все клиенты") }, { f_stage, QStringLiteral("Все стадии") },
              { f_branch, QStringLiteral("Все разделы права") } };
    for (const auto& [box, all] : alls) {
        fit_entry(box, all);
        refill(box, all, box == f_client ? clients : box == f_stage ? stages : branches);
    }
}

void CasesPage::reload()
{
    _fill_filters();
    repo::ListCasesOptions options;
    // The "all" status is a key of its own and reaches the query as text; the fallback applies
    // when the box has no current data.
    options.status = text_data(f_status).value_or(QStringLiteral("active"));
    const QVariant client = f_client->currentData();
    if (client.isValid() && !client.isNull())
        options.client_id = client.toLongLong();
    options.stage = text_data(f_stage);
    options.branch = text_data(f_branch);
    options.sort = text_data(f_sort).value_or(QStringLiteral("created"));
    // Replaces the contents of the vector, so a pointer got from current_row() earlier must not be
    // used past this line.
    rows = repo::list_cases(ctx.db(), search->text(), options);

    QList<QVariantList> cells;
    QVariantList ids;
    for (const repo::CaseRow& r : rows) {
        cells.append({ id_variant(r.id), r.branch.value_or(QString()),
            r.archived ? r.title + QStringLiteral(" (архив)") : r.title, r.client, r.stage.value_or(QString()),
            r.parties, fmt_dt(r.created_at) });
        ids.append(id_variant(r.id));
    }
    // `ids` runs parallel to `cells`, one id per table row; current_row() finds its case by id and
    // not by position.
    fill_table(table, cells, ids);
    _update_archive_btn();
}

const repo::CaseRow* CasesPage::current_row() const
{
    const QVariant id = selected_id(table);
    if (!id.isValid() || id.isNull())
        return nullptr;
    // A selected id that is missing from `rows` gives null too, so callers must test the result
    // even when a row is selected.
    for (const repo::CaseRow& r : rows)
        if (r.id == id.toLongLong())
            return &r;
    return nullptr;
}

void CasesPage::_update_archive_btn()
{
    const repo::CaseRow* row = current_row();
    btn_archive->setEnabled(row != nullptr);
    btn_archive->setText(row && row->archived ? QStringLiteral("Вернуть из &архива") : QStringLiteral("В &архив"));
}

void CasesPage::toggle_archive()
{
    const repo::CaseRow* row = current_row();
    if (!row)
        return;
    // Copied out now: the question box lets other events run, and data_changed makes reload()
    // replace `rows`, so `row` is not used after the question.
    const qint64 id = row->id;
    const bool archived = row->archived;
    // Restoring goes ahead without a question; archiving needs a yes.
    if (!archived
        && !msg::ask(this,
            QStringLiteral("Перенести дело «") + row->title
                + QStringLiteral("» в архив? Сроки и наблюдение за папкой по нему перестанут напоминать; "
                                 "дело останется в фильтре «Архив».")))
        return;
    repo::set_case_archived(ctx.db(), id, !archived);
    // The first signal already refreshes this page's list; the second is for listeners that show
    // deadlines, since archiving affects reminders.
    emit ctx.data_changed(QStringLiteral("cases"));
    emit ctx.data_changed(QStringLiteral("deadlines"));
}

bool CasesPage::open_case(std::optional<qint64> case_id, const std::optional<QString>& description)
{
    // The user is asked about leaving when the card is the visible page; from the list, an
    // existing card is reused without a question. A refusal leaves the card and the stack as they
    // are.
    if (card_ && stack->currentWidget() == card_ && !card_->confirm_leave())
        return false;
    card()->open_case(case_id, description);
    stack->setCurrentWidget(card());
    return true;
}

void CasesPage::show_list()
{
    // The list is read again before it appears, so that changes made in the card show up in it.
    reload();
    stack->setCurrentIndex(0);
    table->setFocus();
}

void CasesPage::open_selected()
{
    const QVariant id = selected_id(table);
    // An id of 0 counts as no row, like an empty one.
    if (id.isValid() && !id.isNull() && id.toLongLong() != 0)
        open_case(id.toLongLong());
}

} // namespace verdolina::ui
