/*
 * Turns a case folder into an analysis request and keeps the table of past requests current. A
 * path typed, picked or made by copying files goes to preview_folder(), whose scan result comes
 * back to _scanned(), fills the tree and sets the start button by its ticks. start() sends the
 * ticked paths with the scanned folder to the analysis flow and remembers the task id until that
 * task ends. Signals from the flow and the context rebuild the history and re-enable the button
 * after a failure. Copying and scanning go through ctx.call, whose callbacks check that the page
 * still exists.
 */
#include "ui/pages/summarize.h"

#include "tasks/batch_copy.h"
#include "ui/app_context.h"
#include "ui/errors.h"
#include "ui/flow.h"
#include "ui/msg.h"
#include "ui/repo.h"
#include "ui/widgets.h"
#include "util/path.h"
#include "util/text.h"
#include "ui/platform_words.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace verdolina::ui {

const QMap<QString, QString> TASK_STATUS = {
    { tasks::TaskStatus::QUEUED, QStringLiteral("В очереди") },
    { tasks::TaskStatus::RUNNING, QStringLiteral("Выполняется") },
    { tasks::TaskStatus::WAITING_INPUT, QStringLiteral("Ожидает решения") },
    { tasks::TaskStatus::WAITING_NETWORK, QStringLiteral("Нет соединения, повторим автоматически") },
    { tasks::TaskStatus::DONE, QStringLiteral("Готово") },
    { tasks::TaskStatus::WAITING_QUOTA, QStringLiteral("Ожидает лимита") },
    { tasks::TaskStatus::FAILED, QStringLiteral("Ошибка") },
    { tasks::TaskStatus::CANCELLED, QStringLiteral("Отменено") },
};

const QMap<QString, QString> KIND_LABELS = {
    { QStringLiteral("pdf"), QStringLiteral("PDF") },
    { QStringLiteral("image"), QStringLiteral("Изображение") },
    { QStringLiteral("text"), QStringLiteral("Текст") },
    { QStringLiteral("audio"), QStringLiteral("Аудио/видео") },
    { QStringLiteral("archive"), QStringLiteral("Архив") },
    { QStringLiteral("other"), QStringLiteral("Другое") },
};

namespace {

bool selectable(scanner::FileStatus s)
{
    return std::find(SELECTABLE.begin(), SELECTABLE.end(), s) != SELECTABLE.end();
}

// An empty file has nothing to analyse, whatever its status.
bool tickable(const scanner::ScanEntry& e)
{
    return selectable(e.status) && e.size > 0;
}

// What the status column says: why a file will not be analysed, or its
// scan status.
QString status_text(const scanner::ScanEntry& e)
{
    auto capital = [](QString s) {
        if (!s.isEmpty())
            s[0] = s[0].toUpper();
        return s;
    };
    // Tested before the empty-file case, so an unsupported file of 0 bytes still gives its
    // unsupported reason; a missing or empty note falls back to the general one.
    if (e.status == scanner::FileStatus::Unsupported)
        return capital(e.note && !e.note->isEmpty() ? *e.note : tasks::folder_analysis::REASON_UNSUPPORTED);
    if (selectable(e.status) && e.size == 0)
        return capital(tasks::folder_analysis::REASON_EMPTY);
    return e.status_label();
}

const QString FILES_FILTER
    = QStringLiteral("Документы (*.pdf *.docx *.doc *.rtf *.odt *.txt *.jpg *.jpeg *.png *.webp *.tif *.tiff *.heic "
                     "*.bmp *.zip);;Все файлы (*.*)");

} // namespace

// --- scan tree ---

ScanTree::ScanTree(QWidget* parent)
    : QTreeWidget(parent)
{
    setColumnCount(5);
    setHeaderLabels({ QStringLiteral("Файл"), QStringLiteral("Тип"), QStringLiteral("Размер"),
        QStringLiteral("Изменён"), QStringLiteral("Статус") });
    header()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int c = 1; c < 5; ++c)
        header()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    setAccessibleName(QStringLiteral("Состав папки"));
}

// Rebuilds the tree from scratch: files are added in sorted order and their folders are made on
// first need, so a folder without a listed file does not appear.
void ScanTree::load(const scanner::ScanResult& scan)
{
    clear();
    entries.clear();
    std::map<QString, QTreeWidgetItem*> folders;

    // By the lower-cased path, code point by code point; equal keys keep
    // the scan's order.
    std::vector<std::pair<QList<uint>, const scanner::ScanEntry*>> sorted;
    // Code points matter beyond the basic plane: as UTF-16 units U+1F600 starts with 0xD83D and
    // would sort before U+FF01, while as code points it comes after. The pointers stay valid
    // because scan is not changed here.
    for (const auto& e : scan.entries)
        sorted.emplace_back(util::lower(e.rel_path).toUcs4(), &e);
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    // Returns the item of a folder, making missing parents first. For "a/b" the cut is 1, so
    // folder_item("a") runs first and makes a top-level item, then "b" is added under it. Each
    // call passes a shorter path, so the recursion ends; a null result means the top level.
    std::function<QTreeWidgetItem*(const QString&)> folder_item = [&](const QString& dir) -> QTreeWidgetItem* {
        if (dir.isEmpty() || dir == QLatin1String("."))
            return nullptr;
        if (auto it = folders.find(dir); it != folders.end())
            return it->second;
        const qsizetype cut = dir.lastIndexOf(QLatin1Char('/'));
        QTreeWidgetItem* parent = cut >= 0 ? folder_item(dir.left(cut)) : nullptr;
        auto* item = new QTreeWidgetItem(
            QStringList { dir.mid(cut + 1), QStringLiteral("Папка"), QString(), QString(), QString() });
        // With auto-tristate Qt derives the folder's tick from its children, and ticking the
        // folder ticks the children that have a check state.
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
        if (parent)
            parent->addChild(item);
        else
            addTopLevelItem(item);
        folders[dir] = item;
        return item;
    };

    for (const auto& [key, entry] : sorted) {
        const scanner::ScanEntry& e = *entry;
        const qsizetype cut = e.rel_path.lastIndexOf(QLatin1Char('/'));
        // A file directly in the scanned folder has no slash in its path; "." makes it a top-level
        // item.
        QTreeWidgetItem* parent = folder_item(cut >= 0 ? e.rel_path.left(cut) : QStringLiteral("."));
        QString changed;
        // A time of 0 leaves the column blank; otherwise seconds become milliseconds, 1700000000
        // giving 1700000000000.
        if (e.mtime != 0)
            changed = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(e.mtime * 1000))
                          .toLocalTime()
                          .toString(QStringLiteral("dd.MM.yyyy HH:mm"));
        auto* item = new QTreeWidgetItem(
            QStringList { e.name(), KIND_LABELS.value(e.kind, e.kind), fmt_size(e.size), changed, status_text(e) });
        // Folder items do not get this role, which is how checked() tells files from folders.
        item->setData(0, Qt::UserRole, e.rel_path);
        item->setToolTip(0, e.note && !e.note->isEmpty() ? e.rel_path + QLatin1Char('\n') + *e.note : e.rel_path);
        if (tickable(e)) {
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(0, e.included ? Qt::Checked : Qt::Unchecked);
        } else {
            // No check state is set here, so no check box is drawn and a tick on the folder passes
            // the file by. Processed files stay enabled, the others are greyed out.
            item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
            if (e.status != scanner::FileStatus::Processed)
                item->setDisabled(true);
        }
        if (parent)
            parent->addChild(item);
        else
            addTopLevelItem(item);
        entries[e.rel_path] = e;
    }
    expandAll();
}

QStringList ScanTree::checked() const
{
    QStringList out;
    // Walks depth first, parents before children, which gives the display order. Children are
    // visited even under an unticked or half-ticked folder: with one of two files ticked the
    // folder is only partially checked, yet that file must be returned.
    std::function<void(QTreeWidgetItem*)> visit = [&](QTreeWidgetItem* item) {
        const QVariant rel = item->data(0, Qt::UserRole);
        if (rel.isValid() && item->checkState(0) == Qt::Checked) {
            auto it = entries.find(rel.toString());
            if (it != entries.end() && tickable(it->second))
                out << rel.toString();
        }
        for (int i = 0; i < item->childCount(); ++i)
            visit(item->child(i));
    };
    for (int i = 0; i < topLevelItemCount(); ++i)
        visit(topLevelItem(i));
    return out;
}

// --- request folder ---

QString copy_files_to_batch(const QStringList& files, const std::filesystem::path& tmp_dir)
{
    return tasks::copy_files_to_batch(files, tmp_dir, QStringLiteral("files_")).first;
}

// --- page ---

SummarizePage::SummarizePage(AppContext& context, AnalysisFlow& analysis_flow, QWidget* parent)
    : QWidget(parent)
    , ctx(context)
    , flow(analysis_flow)
{
    QVBoxLayout* lay = page_layout(this);
    lay->addWidget(title(QStringLiteral("Анализ папки дела"),
        QStringLiteral("Укажите папку с документами — программа найдёт файлы во всех подпапках, распознает, "
                       "обезличит и проанализирует папку дела.")));
    tabs = new QTabWidget;
    lay->addWidget(tabs, 1);

    auto* fresh = new QWidget;
    auto* fl = new QVBoxLayout(fresh);
    fl->setContentsMargins(14, 14, 14, 14);
    name = new QLineEdit;
    name->setPlaceholderText(QStringLiteral("Название запроса, например «Дело Иванова — документы»"));
    name->setAccessibleName(QStringLiteral("Название запроса"));
    fl->addWidget(name);
    path = new QLineEdit;
    path->setPlaceholderText(QStringLiteral("Путь к папке, например ") + platform_words::example_case_folder());
    path->setAccessibleName(QStringLiteral("Путь к папке"));
    connect(path, &QLineEdit::returnPressed, this, [this] { preview_folder(); });
    btn_pick = button(QStringLiteral("Указать &папку…"), [this] { pick_folder(); });
    btn_files = button(QStringLiteral("Добавить &файлы…"), [this] { pick_files(); });
    btn_scan = button(QStringLiteral("Показать &состав"), [this] { preview_folder(); });
    fl->addLayout(hrow({ path, btn_pick, btn_files, btn_scan }, true));
    scan_banner = new Banner(QString(), QStringLiteral("warn"));
    scan_banner->hide();
    fl->addWidget(scan_banner);
    tree = new ScanTree;
    connect(tree, &QTreeWidget::itemChanged, this, [this] { _update_start(); });
    fl->addWidget(tree, 1);
    summary = new Banner(QString(), QStringLiteral("info"));
    summary->hide();
    btn_start = button(QStringLiteral("&Начать обработку"), Primary, [this] { start(); });
    btn_start->setEnabled(false);
    fl->addLayout(hrow({ summary, btn_start }, true));
    tabs->addTab(fresh, QStringLiteral("Новый запрос"));

    auto* past = new QWidget;
    auto* hl = new QVBoxLayout(past);
    hl->setContentsMargins(14, 14, 14, 14);
    history = make_table({ QStringLiteral("Дата"), QStringLiteral("Название"), QStringLiteral("Статус") }, 1);
    connect(history, &QTableWidget::cellDoubleClicked, this, [this] { open_history(); });
    hl->addWidget(history, 1);
    btn_open_hist = button(QStringLiteral("&Открыть результат"), [this] { open_history(); });
    hl->addLayout(hrow({ nullptr, btn_open_hist }));
    tabs->addTab(past, QStringLiteral("История запросов"));

    connect(&ctx, &AppContext::data_changed, this, [this](const QString& kind) {
        if (kind == QLatin1String("history"))
            reload_history();
    });
    connect(&flow, &AnalysisFlow::state_changed, this, [this] {
        _follow_started();
        reload_history();
    });
    connect(&ctx, &AppContext::task_error, this, [this](qint64 id) {
        // erase() returns 1 only for a request started from this page, so an error in another task
        // leaves the button alone.
        if (started_.erase(id))
            _update_start();
    });
    // An analysis that starts running after its wait shows so in the history.
    connect(&ctx, &AppContext::progress, this, [this](const tasks::ProgressEvent& ev) {
        if (status_seen_.changed(ev.task_id, ev.status))
            reload_history();
    });
    reload_history();
}

QString SummarizePage::path_text() const
{
    // Blanks go first so that the quotes become the outermost characters. A pasted "D:\Дела 1"
    // with blanks around its quotes becomes D:\Дела 1; the blank inside is kept.
    return util::strip(util::strip(path->text()), QStringLiteral("\""));
}

void SummarizePage::pick_folder()
{
    const QString start_dir = path->text().isEmpty() ? QDir::homePath() : path->text();
    const QString chosen = msg::existing_dir(this, QStringLiteral("Папка с документами"), start_dir);
    if (chosen.isEmpty())
        return;
    path->setText(QDir::toNativeSeparators(QDir::cleanPath(chosen)));
    preview_folder();
}

void SummarizePage::pick_files()
{
    const QStringList files = msg::open_files(this, QStringLiteral("Документы"), QDir::homePath(), FILES_FILTER);
    if (files.isEmpty())
        return;
    add_files(files);
}

void SummarizePage::add_files(const QStringList& files)
{
    scan_banner->show_text(QStringLiteral("Копирование файлов…"), QStringLiteral("info"));
    btn_start->setEnabled(false);
    const std::filesystem::path tmp = ctx.core->paths.tmp_dir();
    const int count = static_cast<int>(files.size());
    // The page may be destroyed before the copy ends; the pointer then turns null and the
    // callbacks do nothing. The work itself captures only the file list and the target folder, not
    // the page.
    QPointer<SummarizePage> self(this);
    ctx.call([files, tmp] { return copy_files_to_batch(files, tmp); },
        [self, count](QString folder) {
            if (self)
                self->_files_copied(folder, count);
        },
        [self](std::exception_ptr e) {
            if (self)
                self->_copy_failed(e);
        });
}

void SummarizePage::_files_copied(const QString& folder, int count)
{
    path->setText(folder);
    // Done before the scan, because _scanned() would fill an empty name with the last part of the
    // path, here the generated request folder. Three files give «Документы (3)»; a name already
    // typed is kept.
    if (util::strip(name->text()).isEmpty())
        name->setText(QStringLiteral("Документы (%1)").arg(count));
    preview_folder();
}

void SummarizePage::_copy_failed(const std::exception_ptr& error)
{
    scan_banner->show_text(
        QStringLiteral("Не удалось скопировать файлы. ") + error_text(error), QStringLiteral("danger"));
    _update_start();
}

void SummarizePage::preview_folder()
{
    const QString folder = path_text();
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        scan_banner->show_text(
            QStringLiteral("Папка не найдена. Укажите существующую папку."), QStringLiteral("danger"));
        return;
    }
    scan_banner->show_text(QStringLiteral("Сканирование папки…"), QStringLiteral("info"));
    btn_start->setEnabled(false);
    tasks::FolderAnalysis* runner = ctx.core->folder_analysis;
    QPointer<SummarizePage> self(this);
    ctx.call([runner, folder] { return runner->preview_folder(folder); },
        [self, folder](scanner::ScanResult result) {
            if (self)
                self->_scanned(folder, result);
        },
        [self](std::exception_ptr e) {
            if (self)
                self->scan_banner->show_text(error_text(e), QStringLiteral("danger"));
        });
}

void SummarizePage::_scanned(const QString& folder, const scanner::ScanResult& result)
{
    // The path changed while the scan ran: this result is for another folder.
    if (folder != path_text())
        return;
    // Kept as a pair: start() uses this folder and not the path field, which may have been edited
    // since, so the ticked relative paths match it.
    scan = result;
    scan_folder = folder;
    {
        // Loading ticks items one by one; the count follows once at the end.
        const QSignalBlocker block(tree);
        tree->load(result);
    }
    QStringList notes = result.warnings;
    if (!result.duplicates.empty())
        notes << QStringLiteral("Дубликатов (анализируются один раз): %1.").arg(result.duplicates.size());
    if (notes.isEmpty())
        scan_banner->hide();
    else
        scan_banner->show_text(notes.join(QLatin1Char(' ')), QStringLiteral("warn"));
    if (util::strip(name->text()).isEmpty())
        name->setText(QFileInfo(QDir::cleanPath(QDir::fromNativeSeparators(folder))).fileName());
    _update_start();
}

void SummarizePage::_update_start()
{
    const auto ticked = tree->checked().size();
    btn_start->setEnabled(ticked > 0);
    // Before the first scan there is nothing to count. The first number covers each entry, ticked
    // or not: 10 entries with 3 ticked show as 10 and 3.
    if (scan)
        summary->show_text(QStringLiteral("Найдено файлов: %1 · к обработке: %2").arg(scan->entries.size()).arg(ticked),
            QStringLiteral("info"));
}

void SummarizePage::start()
{
    if (!scan_folder)
        return;
    const QStringList include = tree->checked();
    if (include.isEmpty()) {
        msg::info(this, QStringLiteral("Отметьте хотя бы один файл."));
        return;
    }
    const QString t = util::strip(name->text());
    // The returned id is what _follow_started() and the task_error handler look for. An empty name
    // is passed as none, not as an empty title.
    started_.insert(flow.start(*scan_folder, include, std::nullopt, t.isEmpty() ? std::nullopt : std::optional(t)));
    // Guards against a second click sending the same files twice; a failed or cancelled end, a new
    // scan or a changed tick can enable it again.
    btn_start->setEnabled(false);
    summary->show_text(
        QStringLiteral("Обработка запущена. Ход выполнения — внизу левой панели."), QStringLiteral("info"));
}

void SummarizePage::_follow_started()
{
    bool ended = false;
    for (auto it = started_.begin(); it != started_.end();) {
        QString status;
        try {
            // A task no longer in the queue counts as cancelled, so its id does not stay in
            // started_ for good.
            status = ctx.core->queue->get(*it).status;
        } catch (const tasks::TaskNotFound&) {
            status = tasks::TaskStatus::CANCELLED;
        }
        if (status == tasks::TaskStatus::FAILED || status == tasks::TaskStatus::CANCELLED) {
            // erase() returns the next iterator; the loop header has no increment, so each branch
            // must advance exactly once.
            it = started_.erase(it);
            ended = true;
        } else if (status == tasks::TaskStatus::DONE) {
            it = started_.erase(it);
        } else {
            ++it;
        }
    }
    // Runs once after the loop however many requests ended, and replaces the message set by
    // start() with the file counts.
    if (ended)
        _update_start();
}

// Two kinds of rows meet here. A title made of HISTORY_PREFIX and a number stands for a task,
// whose current title and status are read from the queue; another title belongs to a finished
// analysis and is linked through its case to that case's newest task.
void SummarizePage::reload_history()
{
    storage::Database& db = ctx.db();
    tasks::TaskQueue& queue = *ctx.core->queue;
    QList<QVariantList> rows;
    QVariantList ids;
    for (const storage::DbRow& row : repo::list_history(db, ctx.core->folder_analysis->HISTORY_MODULE())) {
        const auto stored = row["title"].opt_text();
        QString title = stored.value_or(QString());
        QString status;
        QVariant task_id;
        if (title.startsWith(tasks::folder_analysis::HISTORY_PREFIX)) {
            bool ok = false;
            const qint64 id = title.mid(tasks::folder_analysis::HISTORY_PREFIX.size()).toLongLong(&ok);
            if (ok) {
                try {
                    // get() comes first: when it throws, title, status and id are still untouched,
                    // and the row stays in the list without a task to open.
                    const tasks::Task t = queue.get(id);
                    task_id = QVariant::fromValue<qint64>(t.id);
                    title = repo::task_title(db, t.payload);
                    status = row_status_text(t.status, t.error, TASK_STATUS.value(t.status, t.status));
                } catch (const tasks::TaskNotFound&) {
                }
            }
        } else {
            status = TASK_STATUS.value(tasks::TaskStatus::DONE);
            // Without a case, or a task for it, the id stays invalid and open_history() has
            // nothing to open for the row.
            if (const auto case_id = row["case_id"].opt_int())
                if (const auto newest = repo::task_for_case(db, *case_id))
                    task_id = QVariant::fromValue<qint64>(*newest);
        }
        rows.append({ fmt_dt(row["created_at"].opt_text().value_or(QString())), title, status });
        // Appended even when invalid, so that ids keeps one value per row in the same order.
        ids.append(task_id);
    }
    fill_table(history, rows, ids);
}

void SummarizePage::open_history()
{
    const QVariant id = selected_id(history);
    if (!id.isValid() || id.isNull())
        return;
    const tasks::Task t = ctx.core->queue->get(id.toLongLong());
    if (t.status == tasks::TaskStatus::FAILED) {
        flow.show_failure(t);
        return;
    }
    if (t.status == tasks::TaskStatus::DONE) {
        const tasks::AnalysisResult r = ctx.core->folder_analysis->result(t.id);
        const auto c = repo::get_case(ctx.db(), r.case_id);
        // The order of the tests matters: the value is read only when the case exists, has the
        // column and it is not NULL, so a missing or NULL in_list counts as not listed, as does 0.
        const bool listed = c && c->contains("in_list") && !(*c)["in_list"].is_null() && (*c)["in_list"].to_int() != 0;
        flow.show_result(r, listed);
        return;
    }
    // Reached by each status other than failed and done, cancelled included.
    flow.continue_task(t.id);
}

} // namespace verdolina::ui
