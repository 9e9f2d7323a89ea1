/*
 * Shows procedural deadlines as a table, either for one case inside its card or for all cases next
 * to a month calendar. Both views work the same way: they collect the deadlines, hand them to a
 * DeadlineTable together with today's date and the "soon" limit, and the table's model derives a
 * status for each row. Marking done, deleting and importing a working-day calendar write their
 * data first and then emit data_changed, and the views listen to that signal and rebuild
 * themselves from scratch. Nothing is patched in place, so pointers to a listed deadline hold only
 * until the next fill. The calendar grid is painted from the list the table holds, so it has to be
 * painted after the table is filled.
 */
#include "ui/pages/calendar_page.h"

#include "deadlines/manual.h"
#include "storage/atomic_file.h"
#include "ui/app_context.h"
#include "ui/deadlines_ui.h"
#include "ui/dialogs/deadline.h"
#include "ui/msg.h"
#include "ui/repo.h"
#include "ui/widgets.h"
#include "util/path.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QAbstractTableModel>
#include <QItemSelectionModel>
#include <QTableView>
#include <QTextCharFormat>
#include <QVBoxLayout>
#include <map>

namespace verdolina::ui {

namespace {

// Decides which data_changed announcements make the case tab and the calendar page reload. Cases
// count too, because their titles are shown in the rows and in the case filter.
bool refreshes(const QString& what)
{
    return what == QLatin1String("deadlines") || what == QLatin1String("events") || what == QLatin1String("cases");
}

// Urgency as a position in the list, lower being more urgent: "overdue" is 0, "done" is 4. A
// status missing from the list gives -1 and would beat "overdue", so a new status has to be added
// here.
int rank(const QString& status)
{
    static const QStringList order = { QStringLiteral("overdue"), QStringLiteral("today"), QStringLiteral("soon"),
        QStringLiteral("ok"), QStringLiteral("done") };
    return static_cast<int>(order.indexOf(status));
}

// Looks the status up with at(), which throws std::out_of_range for an unknown key. Any status a
// deadline can report therefore needs an entry in both the text and the background table.
QColor color(const std::map<QString, QString>& table, const QString& status)
{
    return QColor(table.at(status));
}

} // namespace

QDate local_today()
{
    return QDate::currentDate();
}

// --- DeadlineTable ---

const QStringList& DeadlineTable::COLUMNS()
{
    // The order is a contract: text(), the colouring of column 1 and the hiding of column 3
    // address columns by these positions.
    static const QStringList cols = { QStringLiteral("Дата"), QStringLiteral("Осталось"), QStringLiteral("Срок"),
        QStringLiteral("Дело"), QStringLiteral("Статус") };
    return cols;
}

// Read-only model over a deadline vector it does not own. It keeps a reference to the table's
// items, so new contents become visible only through reset(), which must follow each replacement
// of the vector.
class DeadlineModel : public QAbstractTableModel {
public:
    DeadlineModel(const std::vector<deadlines::Deadline>& items, QObject* parent)
        : QAbstractTableModel(parent)
        , items_(items)
    {
    }

    void reset(const QDate& today, int soon)
    {
        // Statuses are computed once here and cached, so painting and colouring a row do not
        // recompute them. They stay as of the given day until the next reset, even if midnight
        // passes meanwhile.
        beginResetModel();
        today_ = today;
        status_.clear();
        status_.reserve(items_.size());
        for (const deadlines::Deadline& d : items_)
            status_.push_back(d.status(today, soon));
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        // Rows are counted from the cached statuses, not from items_, so a row exists only once
        // its status has been computed. A valid parent has no children because the table is flat.
        return parent.isValid() ? 0 : static_cast<int>(status_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(DeadlineTable::COLUMNS().size());
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < DeadlineTable::COLUMNS().size())
            return DeadlineTable::COLUMNS().at(section);
        return QAbstractTableModel::headerData(section, o, role);
    }

    // The displayed text of a cell, used both by data() and by DeadlineTable::cell(). It does not
    // check the row, so the caller must pass one below rowCount(). Any column other than 0 to 3
    // yields the status label.
    QString text(int row, int col) const
    {
        const deadlines::Deadline& d = items_[static_cast<std::size_t>(row)];
        switch (col) {
        case 0:
            return deadlines::ru_date(d.due);
        case 1:
            return deadlines_ui::left_text(d, today_);
        case 2:
            // The asterisk marks a deadline that needs checking; the detail label repeats it in
            // front of the note that explains it.
            return d.check ? d.title + QStringLiteral(" *") : d.title;
        case 3:
            return d.case_title;
        default:
            return deadlines::status_label(status_[static_cast<std::size_t>(row)]);
        }
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= rowCount())
            return {};
        const int c = index.column();
        const QString& st = status_[static_cast<std::size_t>(index.row())];
        switch (role) {
        case Qt::DisplayRole:
            return text(index.row(), c);
        case Qt::ToolTipRole:
            // The tooltip does not depend on the column: hovering anywhere in a row shows the
            // basis of that deadline.
            return DeadlineTable::basis(items_[static_cast<std::size_t>(index.row())]);
        case Qt::ForegroundRole:
            // Only the time left and the status carry the status colour; an empty variant leaves
            // the other cells to the view's defaults.
            if (c == 1 || c == DeadlineTable::STATUS_COL)
                return QBrush(color(deadlines_ui::STATUS_COLORS(), st));
            return {};
        case Qt::BackgroundRole:
            if (c == DeadlineTable::STATUS_COL)
                return QBrush(color(deadlines_ui::STATUS_BG(), st));
            return {};
        case Qt::FontRole:
            if (c == DeadlineTable::STATUS_COL) {
                QFont f;
                f.setBold(st == QLatin1String("overdue") || st == QLatin1String("today"));
                return f;
            }
            return {};
        default:
            return {};
        }
    }

private:
    const std::vector<deadlines::Deadline>& items_;
    QDate today_;
    std::vector<QString> status_;
};

// Builds the table with its detail label below. The same class serves both views; show_case tells
// whether the rows may belong to different cases.
DeadlineTable::DeadlineTable(bool show_case, QWidget* parent)
    : QWidget(parent)
{
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(8);
    table = new QTableView;
    model_ = new DeadlineModel(items, this);
    table->setModel(model_);
    setup_table(table, show_case ? 3 : 2);
    // The case column is hidden rather than left out of the model, so column numbers are the same
    // in both variants.
    if (!show_case)
        table->setColumnHidden(3, true);
    else
        table->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    connect(table, &QTableView::doubleClicked, this, [this] { _open(); });
    connect(table, &QTableView::activated, this, [this] { _open(); });
    // This must come after setModel(), which gives the view a new selection model; a connection
    // made earlier would be attached to the old one.
    connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { _show_detail(); });
    lay->addWidget(table, 1);
    detail = new QLabel;
    detail->setObjectName(QStringLiteral("DeadlineDetail"));
    detail->setWordWrap(true);
    // Titles and basis texts come from case data, so they are shown literally and not interpreted
    // as markup.
    detail->setTextFormat(Qt::PlainText);
    detail->setAccessibleName(QStringLiteral("Основание срока"));
    detail->setStyleSheet(QStringLiteral(
        "#DeadlineDetail { background: white; border: 1px solid #dde2ea; border-radius: 8px; padding: 8px 10px; }"));
    lay->addWidget(detail);
    _show_detail();
}

QString DeadlineTable::basis(const deadlines::Deadline& d)
{
    return QStringLiteral("Основание: ") + d.basis_text() + u'.';
}

// Replaces the whole list. The vector is swapped first and the model reset right after it, since
// the model reads that same vector. The earlier selection is not restored: the first row is
// selected after each fill.
void DeadlineTable::fill(std::vector<deadlines::Deadline> list, const QDate& today, int soon)
{
    items = std::move(list);
    model_->reset(today, soon);
    if (!items.empty())
        table->selectRow(0);
    // Resetting a selection model emits no selectionChanged, so with an empty list nothing else
    // would remove the previous deadline from the label.
    _show_detail();
}

QString DeadlineTable::cell(int row, int col) const
{
    return model_->text(row, col);
}

int DeadlineTable::row_count() const
{
    return model_->rowCount();
}

// Returns the deadline of the current row, or null if there is none. The pointer leads into items
// and is invalid after the next fill(), so callers must not use it after emitting data_changed.
const deadlines::Deadline* DeadlineTable::current() const
{
    const int r = table->currentIndex().row();
    if (r < 0 || r >= static_cast<int>(items.size()))
        return nullptr;
    return &items[static_cast<std::size_t>(r)];
}

// Selects and scrolls to the first row due on the given day. If several share the day, the later
// ones are not selected; if none does, the selection stays as it was and the result is false.
bool DeadlineTable::select_date(const QDate& d)
{
    for (int r = 0; r < static_cast<int>(items.size()); ++r)
        if (items[static_cast<std::size_t>(r)].due == d) {
            table->selectRow(r);
            table->scrollTo(model_->index(r, 0));
            return true;
        }
    return false;
}

// Composes title, due date, basis and, if known, the start of the period on the first line, and
// the general note on the second. Without a current row it shows a prompt with the same note.
void DeadlineTable::_show_detail()
{
    const deadlines::Deadline* d = current();
    if (!d) {
        detail->setText(QStringLiteral("Выберите срок, чтобы увидеть основание и порядок исчисления. ")
            + deadlines::CHECK_NOTE);
        return;
    }
    const QString start = d->start
        ? QStringLiteral(" Начало течения: ") + deadlines::ru_date(*d->start) + u'.'
        : QString();
    detail->setText(d->title + QStringLiteral(" — ") + deadlines::ru_date(d->due) + QStringLiteral(". ") + basis(*d)
        + start + u'\n' + (d->check ? QStringLiteral("* ") : QString()) + deadlines::CHECK_NOTE);
}

void DeadlineTable::_open()
{
    if (const deadlines::Deadline* d = current())
        emit open_case(d->case_id);
}

// --- DeadlineActions ---

void DeadlineActions::toggle_done()
{
    // Works on the current row and does nothing without one. The new state is the opposite of the
    // listed one, stored under the deadline's key, so calculated and manual deadlines are handled
    // alike.
    const deadlines::Deadline* d = view ? view->current() : nullptr;
    if (!d)
        return;
    deadlines::set_done(ctx.db(), d->key, !d->done);
    // Listeners may refill the table during this call, which leaves d dangling, so it has to stay
    // the last step. On the calendar page a deadline just marked done drops out of the list unless
    // completed ones are shown.
    emit ctx.data_changed(QStringLiteral("deadlines"));
}

void DeadlineActions::delete_selected()
{
    const deadlines::Deadline* d = view ? view->current() : nullptr;
    if (!d)
        return;
    // Only deadlines with a manual id can be deleted. A calculated one follows from a case event,
    // so the user is told to mark it done or change the event instead.
    if (!d->manual_id) {
        msg::info(owner_,
            QStringLiteral("Этот срок рассчитан по событию дела. Чтобы он не напоминал о себе, отметьте его "
                           "выполненным или измените вид документа в событии."));
        return;
    }
    // The id is copied before the question is shown, so the deletion does not depend on the row
    // still being in place when the user answers.
    const std::int64_t id = *d->manual_id;
    if (!msg::ask(owner_, QStringLiteral("Удалить срок «") + d->title + QStringLiteral("»?")))
        return;
    deadlines::delete_manual(ctx.db(), id);
    emit ctx.data_changed(QStringLiteral("deadlines"));
}

// --- CaseDeadlinesTab ---

CaseDeadlinesTab::CaseDeadlinesTab(CaseCard& owner, QWidget* parent)
    : QWidget(parent)
    , DeadlineActions(owner.ctx, this)
    , card(owner)
{
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(16, 14, 16, 14);
    auto* hint = new QLabel(QStringLiteral("Сроки рассчитываются по событиям дела: укажите в событии «Вид документа» "
                                           "(решение, определение, приговор, претензия) и дату. ")
        + deadlines::CHECK_NOTE);
    hint->setObjectName(QStringLiteral("PageHint"));
    hint->setWordWrap(true);
    lay->addWidget(hint);
    btn_add = button(QStringLiteral("&Добавить срок…"), Primary, [this] { add(); });
    btn_done = button(QStringLiteral("Выполнен / &не выполнен"), [this] { toggle_done(); });
    btn_delete = button(QStringLiteral("&Удалить"), Danger, [this] { delete_selected(); });
    lay->addLayout(hrow({ btn_add, btn_done, btn_delete }, false, true));
    view = new DeadlineTable(false);
    lay->addWidget(view, 1);
    // The tab is not filled on construction; rows appear with the first reload(), called directly
    // or through this signal.
    connect(&ctx, &AppContext::data_changed, this, [this](const QString& what) {
        if (refreshes(what))
            reload();
    });
}

void CaseDeadlinesTab::reload()
{
    const std::optional<qint64> id = card.case_id;
    std::vector<deadlines::Deadline> list;
    // A case without an id, or with id 0, has not been saved yet. It must not reach collect(),
    // where a missing id means all cases; the empty list instead clears rows left from a case
    // shown before.
    if (id && *id != 0)
        list = deadlines_ui::collect(ctx, *id);
    view->fill(std::move(list), today_fn(), deadlines_ui::soon_days(ctx));
}

void CaseDeadlinesTab::add()
{
    if (!card.case_id || *card.case_id == 0) {
        msg::info(this, QStringLiteral("Сначала сохраните дело на вкладке «Общие сведения»."));
        return;
    }
    // open() returns at once, so the dialog lives on the heap and deletes itself when closed.
    dialog = new DeadlineDialog(ctx, *card.case_id, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

// --- CalendarPage ---

CalendarPage::CalendarPage(AppContext& context, QWidget* parent, std::function<QDate()> today)
    : QWidget(parent)
    , DeadlineActions(context, this)
    , today_fn(std::move(today))
{
    QVBoxLayout* lay = page_layout(this);
    lay->addWidget(title(QStringLiteral("Календарь сроков"),
        QStringLiteral("Процессуальные сроки рассчитываются автоматически по событиям дел (вид документа и дата) с "
                       "учётом выходных и праздников. Расчёт ориентировочный — проверьте по официальному источнику.")));
    body = new QWidget;
    auto* body_lay = new QVBoxLayout(body);
    body_lay->setContentsMargins(0, 0, 0, 0);
    body_lay->setSpacing(10);
    lay->addWidget(body, 1);

    case_filter = fit_combo(new QComboBox);
    case_filter->setAccessibleName(QStringLiteral("Фильтр по делу"));
    case_filter->setMinimumWidth(280);
    auto* filter_label = new QLabel(QStringLiteral("Д&ело:"));
    filter_label->setBuddy(case_filter);
    show_done = new QCheckBox(QStringLiteral("Показать &выполненные"));
    btn_add = button(QStringLiteral("&Добавить срок…"), Primary);
    body_lay->addLayout(hrow({ filter_label, case_filter, show_done, nullptr, btn_add }));

    auto* split = new QSplitter(Qt::Horizontal);
    auto* left = new Card;
    grid = new QCalendarWidget;
    grid->setGridVisible(false);
    grid->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    grid->setFirstDayOfWeek(Qt::Monday);
    grid->setMinimumWidth(330);
    grid->setMaximumHeight(300);
    grid->setStyleSheet(QStringLiteral(
        "#qt_calendar_navigationbar { background: #f7f8fb; border-bottom: 1px solid #dde2ea; }"
        "#qt_calendar_navigationbar QToolButton { color: #1d2433; font-weight: 600; background: transparent; border: "
        "none; padding: 4px 8px; }"
        "#qt_calendar_navigationbar QToolButton:hover { background: #e6efff; border-radius: 4px; }"
        "QCalendarWidget QAbstractItemView { selection-background-color: #2f6fed; selection-color: white; }"));
    left->lay->addWidget(grid);
    QStringList spans;
    const std::pair<const char*, const char*> entries[]
        = { { "overdue", "просрочен" }, { "today", "сегодня" }, { "soon", "скоро" }, { "ok", "в срок" } };
    // The legend takes its colours from the same tables as the grid, so the two cannot drift
    // apart. "done" has no entry here.
    for (const auto& [key, label] : entries)
        spans << QStringLiteral("<span style=\"background:%1; color:%2;\">&nbsp;%3&nbsp;</span>")
                     .arg(deadlines_ui::STATUS_BG().at(QLatin1String(key)),
                         deadlines_ui::STATUS_COLORS().at(QLatin1String(key)), QString::fromUtf8(label));
    legend = new QLabel(spans.join(u' '));
    legend->setTextFormat(Qt::RichText);
    left->lay->addWidget(legend);
    day_info = new QLabel;
    day_info->setObjectName(QStringLiteral("PageHint"));
    day_info->setWordWrap(true);
    left->lay->addWidget(day_info);
    left->lay->addStretch(1);
    auto* right = new QWidget;
    auto* right_lay = new QVBoxLayout(right);
    right_lay->setContentsMargins(0, 0, 0, 0);
    view = new DeadlineTable(true);
    right_lay->addWidget(view, 1);
    split->addWidget(left);
    split->addWidget(right);
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    body_lay->addWidget(split, 1);

    body_lay->addLayout(hrow({ button(QStringLiteral("&Открыть дело"), [this] { view->_open(); }),
                                 button(QStringLiteral("Выполнен / &не выполнен"), [this] { toggle_done(); }),
                                 button(QStringLiteral("&Удалить"), Danger, [this] { delete_selected(); }) },
        false, true));
    empty = new QLabel(QStringLiteral("Сроков пока нет. Укажите «Вид документа» в событиях дела (решение, "
                                      "определение, приговор, претензия) или добавьте срок вручную."));
    empty->setObjectName(QStringLiteral("PageHint"));
    empty->setWordWrap(true);
    body_lay->addWidget(empty);
    cal_info = new QLabel;
    cal_info->setObjectName(QStringLiteral("PageHint"));
    cal_info->setWordWrap(true);
    body_lay->addLayout(hrow({ cal_info,
                                 button(QStringLiteral("Обновить &производственный календарь…"),
                                     [this] { load_calendar(); }) },
        true));

    // Signals are connected only after the widgets that reload() touches exist, and the reload()
    // at the end does the first fill.
    connect(case_filter, &QComboBox::currentIndexChanged, this, [this] { reload(); });
    connect(show_done, &QCheckBox::toggled, this, [this] { reload(); });
    connect(btn_add, &QPushButton::clicked, this, [this] { add(); });
    connect(grid, &QCalendarWidget::clicked, this, [this](const QDate& d) { _date_clicked(d); });
    // Day formats are set only around the month shown, so turning the page requires painting
    // again.
    connect(grid, &QCalendarWidget::currentPageChanged, this, [this] { _paint_grid(); });
    connect(view, &DeadlineTable::open_case, this, &CalendarPage::open_case);
    connect(&ctx, &AppContext::data_changed, this, [this](const QString& what) { _data_changed(what); });
    reload();
}

void CalendarPage::add()
{
    if (repo::list_cases(ctx.db()).empty()) {
        msg::info(this, QStringLiteral("Сначала создайте дело в разделе «Мои дела»."));
        return;
    }
    const QVariant data = case_filter->currentData();
    // The "all cases" entry carries no data, which becomes an empty id. The dialog then opens
    // without a preset case and its case field is enabled below; with a filter active, the
    // filtered case is passed in.
    const std::optional<qint64> id = data.isValid() ? std::optional(data.toLongLong()) : std::nullopt;
    dialog = new DeadlineDialog(ctx, id, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (!id)
        dialog->case_->setEnabled(true);
    dialog->open();
}

void CalendarPage::load_calendar()
{
    const QString path = msg::open_file(this, QStringLiteral("Производственный календарь (JSON)"), QString(),
        QStringLiteral("Календарь (*.json)"));
    // An empty path means the file dialog was cancelled.
    if (!path.isEmpty())
        import_calendar(path);
}

// Checks the size, parses, and only then saves, so a rejected file never reaches the stored
// calendar. Returns true only after saving; each handled failure shows a warning and returns
// false. A missing file ends up in the filesystem_error branch, because file_size() throws.
bool CalendarPage::import_calendar(const QString& path)
{
    const QString fixed = QStringLiteral("Не удалось прочитать файл производственного календаря.");
    try {
        const std::filesystem::path file = util::path_from_qstring(path);
        // A calendar is small; a larger file is refused before it is read.
        if (std::filesystem::file_size(file) > static_cast<std::uintmax_t>(deadlines::MAX_CALENDAR_BYTES)) {
            msg::warn(this, fixed);
            return false;
        }
        const auto data = deadlines::parse_calendar_text(storage::read_file(file));
        if (!data) {
            msg::warn(this, fixed);
            return false;
        }
        deadlines::save_user_calendar(deadlines_ui::user_calendar_path(ctx), *data);
    } catch (const deadlines::ValueError& e) {
        // The error's own text is shown only if it mentions the calendar; any other message is
        // replaced by the fixed one, as it would tell the user little about the chosen file.
        msg::warn(this, e.message().contains(QStringLiteral("календар")) ? e.message() : fixed);
        return false;
    } catch (const std::filesystem::filesystem_error&) {
        msg::warn(this, fixed);
        return false;
    }
    // Emitted before the message, so the reload has been triggered by the time the user reads that
    // the deadlines were recalculated.
    emit ctx.data_changed(QStringLiteral("deadlines"));
    msg::info(this, QStringLiteral("Производственный календарь обновлён. Сроки пересчитаны."));
    return true;
}

void CalendarPage::_data_changed(const QString& what)
{
    if (refreshes(what))
        reload();
}

// Rebuilds the case filter while keeping the chosen case by id rather than by position, since
// cases may have been added, removed or renamed.
void CalendarPage::_fill_cases()
{
    const QVariant keep = case_filter->currentData();
    // Clearing and refilling changes the current index, which is connected to reload(), and
    // reload() calls this method. Without the blocker the two would call each other endlessly.
    const QSignalBlocker block(case_filter);
    case_filter->clear();
    case_filter->addItem(QStringLiteral("Все дела"));
    for (const repo::CaseRow& c : repo::list_cases(ctx.db()))
        case_filter->addItem(c.title, QVariant::fromValue<qint64>(c.id));
    const int i = keep.isValid() ? case_filter->findData(keep) : 0;
    // If the chosen case no longer exists, findData() returns -1 and the filter falls back to
    // index 0, all cases.
    case_filter->setCurrentIndex(std::max(i, 0));
}

// Rebuilds everything on the page. The order matters: the filter is refreshed first because its
// value selects what is collected, and the hint and the grid come last because they depend on the
// filled list.
void CalendarPage::reload()
{
    _fill_cases();
    const QDate today = today_fn();
    cal_info->setText(deadlines_ui::calendar_status(*deadlines_ui::calendar(ctx)));
    const QVariant data = case_filter->currentData();
    std::vector<deadlines::Deadline> list
        = deadlines_ui::collect(ctx, data.isValid() ? std::optional(data.toLongLong()) : std::nullopt);
    // Completed deadlines are removed before the fill, so they are missing from the grid colours
    // and from the day information as well, not just from the table.
    if (!show_done->isChecked())
        std::erase_if(list, [](const deadlines::Deadline& d) { return d.done; });
    view->fill(std::move(list), today, deadlines_ui::soon_days(ctx));
    empty->setVisible(items().empty());
    _paint_grid();
}

// Repaints the day formats in layers: working days, then deadlines, then today. Each later layer
// overrides the earlier one, so the order must be kept.
void CalendarPage::_paint_grid()
{
    // A null date clears all formats set before; otherwise deadlines that were deleted or filtered
    // out would keep their colour.
    grid->setDateTextFormat(QDate(), QTextCharFormat());
    const QDate today = today_fn();
    // Today is selected only on the first paint, so later reloads leave the user's chosen day and
    // month alone.
    if (!_grid_ready) {
        // Set first: selecting may change the month and paint again inside.
        _grid_ready = true;
        grid->setSelectedDate(today);
    }
    const auto cal = deadlines_ui::calendar(ctx);
    const QDate first(grid->yearShown(), grid->monthShown(), 1);
    // The grid also shows days of the neighbouring months, so the range reaches beyond both ends.
    // March 2025 starts on a Saturday: with Monday first, its six weeks run from 24 February
    // (offset -5) to 6 April (offset 36), inside -7 to 44.
    for (int off = -7; off <= 44; ++off) {
        const QDate d = first.addDays(off);
        QTextCharFormat f;
        // Working days get an explicit colour too, because the widget colours weekends red by
        // default and a Saturday can be a working day in the calendar.
        f.setForeground(QColor(cal->is_workday(d) ? QStringLiteral("#1d2433") : QStringLiteral("#c62f3a")));
        grid->setDateTextFormat(d, f);
    }
    const int soon = deadlines_ui::soon_days(ctx);
    // One status per day, the most urgent winning. If a day has a "done" and a "soon" deadline,
    // ranks 4 and 2, the day is painted as "soon" whichever comes first.
    std::map<QDate, QString> won;
    for (const deadlines::Deadline& d : items()) {
        const QString st = d.status(today, soon);
        auto it = won.find(d.due);
        if (it == won.end())
            won.emplace(d.due, st);
        else if (rank(st) < rank(it->second))
            it->second = st;
    }
    for (const auto& [day, st] : won) {
        QTextCharFormat f;
        f.setBackground(color(deadlines_ui::STATUS_BG(), st));
        f.setForeground(color(deadlines_ui::STATUS_COLORS(), st));
        f.setFontWeight(700);
        grid->setDateTextFormat(day, f);
    }
    // The existing format is read back and only the underline added, so today keeps its
    // working-day or deadline colours.
    QTextCharFormat t = grid->dateTextFormat(today);
    t.setFontUnderline(true);
    grid->setDateTextFormat(today, t);
}

// Describes the clicked day from the listed deadlines, so the case filter and the completed switch
// apply here too. All deadlines of the day are named, while the table selects the first of them.
// On a day without any, the text also says whether it is a non-working day.
void CalendarPage::_date_clicked(const QDate& qd)
{
    QStringList parts;
    for (const deadlines::Deadline& d : items())
        if (d.due == qd)
            parts << d.title + QStringLiteral(" («") + d.case_title + QStringLiteral("»)");
    const QString date = deadlines::ru_date(qd);
    if (!parts.isEmpty()) {
        view->select_date(qd);
        day_info->setText(date + QStringLiteral(": ") + parts.join(QStringLiteral("; ")));
        return;
    }
    const bool off = !deadlines_ui::calendar(ctx)->is_workday(qd);
    day_info->setText(date + QStringLiteral(": сроков нет") + (off ? QStringLiteral(" (нерабочий день)") : QString()));
}

} // namespace verdolina::ui
