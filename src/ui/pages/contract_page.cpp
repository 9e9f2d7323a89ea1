/*
 * Collects the documents and settings of a contract check, hands them to ContractFlow and follows
 * the started task until it settles. start() keeps the id in task_id; on_progress() and on_task()
 * draw the phase strip and the banner for that id alone, while the history table is also refreshed
 * for other checks. outcome_shown says that the result of a settled check still stands on the
 * page, and the next change to the setup clears it through _new_setup(). From the history, a
 * finished check opens its result and one in another status goes back to the flow.
 */
#include "ui/pages/contract_page.h"

#include "tasks/contract_review.h"
#include "tasks/queue.h"
#include "ui/app_context.h"
#include "ui/contract_flow.h"
#include "ui/dialogs/consent.h"
#include "ui/errors.h"
#include "ui/msg.h"
#include "ui/pages/summarize.h"
#include "ui/widgets.h"
#include "util/path.h"
#include "util/text.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>
#include <filesystem>

namespace verdolina::ui {

namespace contract_page {

// Several stages share one phase: "ocr" gives 0, "preview" gives 1. The number is the index
// phases_html() marks as current, so "review", 3, ticks phases 0 to 2. An unknown or empty stage
// falls back to 0, so a new stage needs an entry here or the strip jumps back to its start.
int phase_of_stage(const QString& stage)
{
    static const QMap<QString, int> phases = {
        { QStringLiteral("scan"), 0 },
        { QStringLiteral("prepare"), 0 },
        { QStringLiteral("consent"), 0 },
        { QStringLiteral("ocr"), 0 },
        { QStringLiteral("anonymize"), 1 },
        { QStringLiteral("preview"), 1 },
        { QStringLiteral("request"), 2 },
        { QStringLiteral("review"), 3 },
        { QStringLiteral("done"), 4 },
    };
    return phases.value(stage, 0);
}

} // namespace contract_page

namespace cp = contract_page;

namespace {

// The extension from the file name's last point on, lower-cased.
QString extension_of(const QString& file_name)
{
    // The point is kept, so the entries of cp::SUPPORTED must carry it too: "lease.v2.PDF" gives
    // ".pdf", a name without a point gives an empty string.
    const qsizetype dot = file_name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : util::lower(file_name.mid(dot));
}

// The overall percent with its fraction dropped.
QString whole_percent(double percent)
{
    // Truncated rather than rounded, so 99.9 shows as 99 and 100 appears only once it is reached.
    return QString::number(static_cast<long long>(std::trunc(percent)));
}

// The copy of a chosen file failed: a Russian sentence naming the file in
// place of the library's English one.
QString copy_error_text(const std::filesystem::filesystem_error& e)
{
    // Only the last part of the error's first path is shown, not the folder.
    const QString head = QStringLiteral("Не удалось скопировать документ «")
        + util::path_to_qstring(e.path1().filename()) + QStringLiteral("»");
    // Comparing with std::errc matches by meaning, so the system's own error numbers need no
    // separate cases on each platform.
    if (e.code() == std::errc::no_such_file_or_directory)
        return head + QStringLiteral(": файл не найден (перемещён или удалён).");
    if (e.code() == std::errc::permission_denied)
        return head + QStringLiteral(": нет доступа к файлу.");
    return head + QStringLiteral(". Проверьте, что файл доступен для чтения и на диске есть место.");
}

} // namespace

// Phases before `current` are ticked, that one is bold and the later ones are grey. With 2, phases
// 0 and 1 are ticked; with -1 none is reached, which is the idle look; an index past the last
// phase ticks them all.
QString phases_html(int current, const QString& note)
{
    QStringList parts;
    for (int i = 0; i < cp::PHASES.size(); ++i) {
        // Goes into the markup unescaped, so a phase name must not contain characters special to
        // HTML.
        const QString& name = cp::PHASES[i];
        if (i < current)
            parts << QStringLiteral("<span style='color:#1f9d61'>✓ ") + name + QStringLiteral("</span>");
        else if (i == current)
            parts << QStringLiteral("<b style='color:#2f6fed'>● ") + name + QStringLiteral("</b>");
        else
            parts << QStringLiteral("<span style='color:#8b94a8'>○ ") + name + QStringLiteral("</span>");
    }
    QString out = parts.join(QStringLiteral(" &nbsp;→&nbsp; "));
    // The note carries step labels and messages that may name documents.
    if (!note.isEmpty())
        out += QStringLiteral("<br><span style='color:#6b7487'>") + html_escaped(note) + QStringLiteral("</span>");
    return out;
}

ContractPage::ContractPage(AppContext& context, ContractFlow& contract_flow, QWidget* parent)
    : QWidget(parent)
    , ctx(context)
    , flow(contract_flow)
{
    QVBoxLayout* lay = page_layout(this);
    lay->addWidget(title(QStringLiteral("Проверить договор"),
        QStringLiteral("Загрузите договор (DOCX, PDF, скан или фото) и приложения к нему. Нейромодуль сверит каждый "
                       "пункт с законом, оценит риски сторон и предложит редакции — с выгрузкой в Word в режиме "
                       "рецензирования. Самый долгий запрос: 5–15 минут, работать в программе можно и дальше.")));
    tabs = new QTabWidget;
    lay->addWidget(tabs, 1);

    auto* fresh = new QWidget;
    auto* fl = new QVBoxLayout(fresh);
    fl->setContentsMargins(14, 14, 14, 14);
    name = new QLineEdit;
    name->setPlaceholderText(QStringLiteral("Название запроса, например «Договор аренды склада»"));
    name->setAccessibleName(QStringLiteral("Название запроса"));
    fl->addWidget(name);
    files = new QListWidget;
    files->setObjectName(QStringLiteral("Plain"));
    files->setAccessibleName(QStringLiteral("Загруженные документы"));
    files->setMinimumHeight(140);
    fl->addWidget(files, 1);
    btn_add = button(QStringLiteral("&Загрузить документы…"), [this] { pick_files(); });
    btn_remove = button(QStringLiteral("&Убрать"), Danger, [this] { remove_selected(); });
    fl->addLayout(hrow({ btn_add, btn_remove }, false, true));

    auto* form = new QFormLayout;
    side = new QComboBox;
    for (const auto& [label, value] : cp::SIDE_ITEMS)
        side->addItem(label, value);
    // The default is picked by position, so reordering cp::SIDE_ITEMS changes it. The handler that
    // enables side_name is not connected yet; the field's starting state is set by hand below and
    // has to suit this default.
    side->setCurrentIndex(2);
    side->setAccessibleName(QStringLiteral("На чьей стороне"));
    form->addRow(QStringLiteral("На &чьей стороне:"), side);
    side_name = new QLineEdit;
    side_name->setPlaceholderText(QStringLiteral("Роль стороны в договоре, например «Арендатор» (необязательно)"));
    side_name->setEnabled(false);
    form->addRow(QStringLiteral("&Роль стороны:"), side_name);
    mode = new QComboBox;
    mode->addItem(QStringLiteral("Стандартный"), QStringLiteral("standard"));
    mode->addItem(QStringLiteral("Глубокий анализ"), QStringLiteral("deep"));
    mode->setCurrentIndex(0);
    form->addRow(QStringLiteral("Ре&жим нейромодуля:"), mode);
    fl->addLayout(form);

    phases = new QLabel(phases_html(-1));
    phases->setTextFormat(Qt::RichText);
    phases->setWordWrap(true);
    phases->setAccessibleName(QStringLiteral("Этапы проверки"));
    fl->addWidget(phases);
    status = new Banner(QString(), QStringLiteral("info"));
    status->hide();
    btn_start = button(QStringLiteral("&Начать проверку"), Primary, [this] { start(); });
    btn_start->setEnabled(false);
    fl->addLayout(hrow({ status, btn_start }, true));
    tabs->addTab(fresh, QStringLiteral("Новая проверка"));

    auto* past = new QWidget;
    auto* hl = new QVBoxLayout(past);
    hl->setContentsMargins(14, 14, 14, 14);
    history = make_table(
        { QStringLiteral("Дата"), QStringLiteral("Договор"), QStringLiteral("Позиция"), QStringLiteral("Статус") }, 1);
    hl->addWidget(history, 1);
    btn_open_hist = button(QStringLiteral("&Открыть результат"), [this] { open_history(); });
    hl->addLayout(hrow({ nullptr, btn_open_hist }));
    tabs->addTab(past, QStringLiteral("История запросов"));

    // Tests the item's data, not its label, so the wording can change freely.
    connect(side, &QComboBox::currentIndexChanged, this,
        [this] { side_name->setEnabled(side->currentData().toString() != QLatin1String("neutral")); });
    // textEdited leaves out setText() and clear(), so a name filled in or cleared by the page
    // itself does not count as a new setup.
    connect(name, &QLineEdit::textEdited, this, [this] { _new_setup(); });
    connect(history, &QTableWidget::cellDoubleClicked, this, [this] { open_history(); });
    connect(&ctx, &AppContext::progress, this, [this](const tasks::ProgressEvent& ev) { on_progress(ev); });
    connect(&ctx, &AppContext::task_settled, this, [this](const tasks::Task& t) { on_task(t); });
    connect(&ctx, &AppContext::data_changed, this, [this](const QString& kind) {
        if (kind == QLatin1String("history"))
            reload_history();
    });
    connect(&flow, &AnalysisFlow::state_changed, this, [this] { reload_history(); });
    reload_history();
}

void ContractPage::pick_files()
{
    const QStringList chosen
        = msg::open_files(this, QStringLiteral("Договор и приложения"), QDir::homePath(), cp::FILE_FILTER);
    // A cancelled dialog gives an empty list; passing that on would still dismiss a shown outcome.
    if (!chosen.isEmpty())
        add_files(chosen);
}

void ContractPage::_new_setup()
{
    // During a check started here the flag is false, so editing the list or the name leaves the
    // progress on screen.
    if (!outcome_shown)
        return;
    outcome_shown = false;
    phases->setText(phases_html(-1));
    status->hide();
}

void ContractPage::add_files(const QStringList& given)
{
    // Must come before the warning about refused files, since it may hide the banner that warning
    // uses.
    _new_setup();
    const QStringList listed = paths();
    // Starts from the listed paths and grows with each added row, so a path repeated within one
    // call is dropped as well.
    QSet<QString> seen(listed.begin(), listed.end());
    QStringList refused;
    for (const QString& raw : given) {
        // One spelling per path, so that the duplicate test works on text: "C:/a/../b.pdf" and
        // "C:/b.pdf" both become "C:\b.pdf" on Windows. Links are not resolved.
        const QString path = QDir::toNativeSeparators(QDir::cleanPath(raw));
        const QFileInfo info(path);
        // The extension first: an unsupported file is named even when it is
        // missing or already listed.
        if (!cp::SUPPORTED.contains(extension_of(info.fileName()))) {
            refused << info.fileName();
            continue;
        }
        // Duplicates, missing files and folders are passed over without a message.
        if (seen.contains(path) || !info.isFile())
            continue;
        auto* row = new QListWidgetItem(path);
        row->setToolTip(path);
        files->addItem(row);
        seen.insert(path);
    }
    if (!refused.isEmpty())
        status->show_text(
            QStringLiteral("Не поддерживается: ") + refused.join(QStringLiteral(", ")), QStringLiteral("warn"));
    // Suggests a name only while the field is blank, so the user's own is never overwritten. Only
    // the last extension goes: "lease.v2.docx" gives "lease.v2".
    if (util::strip(name->text()).isEmpty() && files->count() > 0)
        name->setText(QFileInfo(files->item(0)->text()).completeBaseName());
    _update_start();
}

void ContractPage::remove_selected()
{
    _new_setup();
    // Deleting an item also takes it out of the list widget. selectedItems() returns a separate
    // list, so the loop is not disturbed.
    qDeleteAll(files->selectedItems());
    _update_start();
}

// The row texts are the only store of the chosen paths; decorating a row's text would change what
// is sent to the check.
QStringList ContractPage::paths() const
{
    QStringList out;
    for (int i = 0; i < files->count(); ++i)
        out << files->item(i)->text();
    return out;
}

void ContractPage::_update_start()
{
    btn_start->setEnabled(files->count() > 0);
}

void ContractPage::start()
{
    const QStringList listed = paths();
    if (listed.isEmpty()) {
        msg::info(this, QStringLiteral("Загрузите хотя бы один документ."));
        return;
    }
    const QString chosen_mode = mode->currentData().toString();
    const QString role = util::strip(side_name->text());
    const QString t = util::strip(name->text());
    std::int64_t id = 0;
    try {
        // Blank role and name become nullopt, so the flow can tell "not given" from a text. If
        // this throws, task_id, the list and the fields stay as they were for another try.
        id = flow.start_files(listed, side->currentData().toString(),
            role.isEmpty() ? std::nullopt : std::optional(role), chosen_mode,
            t.isEmpty() ? std::nullopt : std::optional(t));
    } catch (const std::filesystem::filesystem_error& e) {
        // This handler must stand before the one for std::exception, which is a base of
        // filesystem_error and would catch it first.
        msg::error(this, copy_error_text(e));
        return;
    } catch (const std::exception& e) {
        // A file that cannot be copied or a refused input is the user's to
        // mend; anything else is a fault for the handler of unexpected errors.
        const ErrorKind kind = error_facts(e).kind;
        if (kind != ErrorKind::OS && kind != ErrorKind::Value)
            throw;
        msg::error(this, error_text(e));
        return;
    }
    // From here on the page follows the new check; events of an earlier one reach the history but
    // no longer the strip or the banner.
    task_id = id;
    outcome_shown = false;
    // The documents stay listed, so the button comes back on the next change of the list, or when
    // the check fails or is cancelled.
    btn_start->setEnabled(false);
    phases->setText(phases_html(0));
    status->show_text(QStringLiteral("Проверка запущена. Можно продолжать работу — ход выполнения виден здесь и внизу "
                                     "левой панели."),
        QStringLiteral("info"));
}

void ContractPage::on_progress(const tasks::ProgressEvent& ev)
{
    // A check that starts running after its wait shows so in the history.
    if (status_seen.changed(ev.task_id, ev.status))
        reload_history();
    // Placed after the history refresh, so that status changes of other tasks still reach the
    // table.
    if (!task_id || ev.task_id != *task_id)
        return;
    const int phase = cp::phase_of_stage(ev.stage);
    const QString message = ev.message.value_or(QString());
    // Waiting states win over the message. A message shows only if it has non-ASCII characters: at
    // 42.9 percent "Страница 3" gives "label: Страница 3 · 42 %", while "page 3" in a running task
    // gives "label · 42 %". If no case fits, the note is empty and the strip has no second line.
    QString note;
    if (ev.status == tasks::TaskStatus::WAITING_NETWORK)
        note = retry_wait_text(*ctx.core->queue, ev.task_id, cp::NETWORK_NOTE);
    else if (ev.status == tasks::TaskStatus::WAITING_QUOTA)
        note = cp::QUOTA_NOTE;
    else if (ev.status == tasks::TaskStatus::WAITING_INPUT)
        note = cp::INPUT_NOTE;
    else if (!message.isEmpty() && util::has_non_ascii(message))
        note = ev.label + QStringLiteral(": ") + message + QStringLiteral(" · ") + whole_percent(ev.percent)
            + QStringLiteral(" %");
    else if (ev.status == tasks::TaskStatus::RUNNING)
        note = ev.label + QStringLiteral(" · ") + whole_percent(ev.percent) + QStringLiteral(" %");
    phases->setText(phases_html(phase, note));
}

void ContractPage::on_task(const tasks::Task& task)
{
    // Tasks of other kinds settle through the same signal and concern neither the table nor this
    // page's check.
    if (task.kind != tasks::contract_review::KIND)
        return;
    reload_history();
    if (!task_id || task.id != *task_id)
        return;
    if (task.status == tasks::TaskStatus::DONE) {
        phases->setText(phases_html(4, QStringLiteral("Готово.")));
        status->show_text(QStringLiteral("Проверка завершена. Результат открыт в отдельном окне; он также доступен на "
                                         "вкладке «История запросов»."),
            QStringLiteral("info"));
        // A finished check empties the setup; a failed or cancelled one keeps the documents and
        // the name for a restart. Clearing the list does not update the start button by itself,
        // hence the call below.
        files->clear();
        name->clear();
        _update_start();
        outcome_shown = true;
    } else if (task.status == tasks::TaskStatus::FAILED || task.status == tasks::TaskStatus::CANCELLED) {
        // Both a missing and an empty error count as no code, and the text then ends with
        // «Отменено.».
        const bool has_code = task.error && !task.error->isEmpty();
        status->show_text(QStringLiteral("Проверка не завершена. ")
                + (has_code ? error_text(*task.error) : QStringLiteral("Отменено.")),
            QStringLiteral("danger"));
        _update_start();
        outcome_shown = true;
    }
}

void ContractPage::reload_history()
{
    QList<QVariantList> rows;
    QVariantList ids;
    for (const tasks::ReviewHistoryItem& h : ctx.core->contract_review->history()) {
        // A status without an entry in TASK_STATUS is shown as its raw value.
        rows.append({ fmt_dt(h.created_at), h.title, h.side,
            row_status_text(h.status, h.error, TASK_STATUS.value(h.status, h.status)) });
        // Appended in step with the rows, since the ids belong to them by position. open_history()
        // reads the id back with toLongLong().
        ids.append(QVariant::fromValue<qint64>(h.task_id));
    }
    fill_table(history, rows, ids);
}

void ContractPage::open_history()
{
    const QVariant id = selected_id(history);
    if (!id.isValid() || id.isNull())
        return;
    tasks::ContractReview& runner = *ctx.core->contract_review;
    std::optional<tasks::Task> t;
    try {
        // The task is read afresh, because its status may have changed since the table was filled.
        t = runner.queue.get(id.toLongLong());
    } catch (const tasks::TaskNotFound&) {
        // Deleted since the table was filled: say so and show what is left.
        msg::warn(this, cp::TASK_GONE_TEXT);
        reload_history();
        return;
    }
    if (t->status == tasks::TaskStatus::DONE) {
        try {
            flow.show_result(runner.result(t->id));
        } catch (const std::exception& e) {
            msg::error(this, error_text(e));
        }
        // Returns even when the result could not be shown, so a finished check is never passed to
        // continue_task().
        return;
    }
    flow.continue_task(t->id);
}

} // namespace verdolina::ui
