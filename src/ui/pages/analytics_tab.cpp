/*
 * Shows the analytics tab of a case card: a form for each analysis, a notice line and the history
 * of past runs. A run goes from start, which checks the case and builds the preview items, through
 * _show_preview, where the lawyer confirms them, to _run, which creates and launches the task.
 * From there the tab is driven by signals: _progress and _task_settled update the notice and
 * history and open the result or the error. Expert reports take a side path: ExpertUploadFlow
 * extracts the file's text, and _extracted then selects it in the expert review form. The case can
 * change between these steps, so they compare the case id they carry with the card's.
 */
#include "ui/pages/analytics_tab.h"

#include "core/core.h"
#include "docx/analytics.h"
#include "expert_mode/expert_mode.h"
#include "tasks/expert_extract.h"
#include "ui/app_context.h"
#include "ui/crm/forms.h"
#include "ui/dialogs/analytics_result.h"
#include "ui/dialogs/proc_preview.h"
#include "ui/errors.h"
#include "ui/msg.h"
#include "ui/pages/general_tab.h"
#include "ui/repo.h"
#include "ui/sign_in_offer.h"
#include "ui/widgets.h"
#include "util/path.h"
#include "util/russian.h"
#include "util/text.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace verdolina::ui {

namespace {

// Reads an integer from a task payload without throwing. A payload that is no object, a missing
// key and a value of another type (the string "12", the number 12.0) give nullopt, so callers
// handle one empty case.
std::optional<std::int64_t> int_of(const util::Json& payload, const char* key)
{
    if (!payload.is_object())
        return std::nullopt;
    auto it = payload.find(key);
    return it != payload.end() && it->is_number_integer() ? std::optional(it->get<std::int64_t>()) : std::nullopt;
}

} // namespace

// The plain variant: it hands the extraction kind and its failure text to the general constructor
// below, which does the checking.
ExpertUploadFlow::ExpertUploadFlow(AppContext& context, QWidget* parent_widget)
    : ExpertUploadFlow(context, parent_widget, tasks::expert_extract::KIND,
        QStringLiteral("Не удалось извлечь текст заключения эксперта. "))
{
}

ExpertUploadFlow::ExpertUploadFlow(AppContext& context, QWidget* parent_widget, QString kind, QString failed_text)
    : AnalysisFlow(context, parent_widget, std::move(kind), std::move(failed_text))
    , extract(dynamic_cast<tasks::ExpertExtract*>(fa))
{
    // The runner comes from the base class by kind and has to be an extraction runner. Failing
    // here, at construction, lets the other methods use extract without a null test.
    if (!extract)
        throw std::logic_error("the " + KIND.toStdString() + " runner is not an extraction runner");
}

// Creates the extraction task, marks it as this flow's own and launches it. A missing case is
// passed on as 0, the same value _finished reports when the payload has no "for_case".
std::int64_t ExpertUploadFlow::start_files(const QStringList& files, std::optional<std::int64_t> case_id)
{
    const std::int64_t id = extract->start_files(files, case_id.value_or(0));
    // The id has to be in mine before the task runs, because on_error drops errors of tasks it
    // doesn't find there.
    mine.insert(id);
    ctx.run_task(id);
    emit state_changed();
    return id;
}

// Passes on errors only of tasks started through start_files, so a failure of somebody else's task
// is not reported by this flow.
void ExpertUploadFlow::on_error(qint64 task_id, const std::exception_ptr& error)
{
    if (mine.count(task_id))
        AnalysisFlow::on_error(task_id, error);
}

// Turns the end of a task into the extracted signal with the case the file was loaded for. The
// receiver decides whether that case is still the open one.
void ExpertUploadFlow::_finished(const tasks::Task& task)
{
    emit extracted(task.id, int_of(task.payload, "for_case").value_or(0));
}

namespace {

using crm_ui::row_with_id;
using crm_ui::text_of;

const QString SAVE_FIRST = QStringLiteral("Сначала сохраните дело на вкладке «Общие сведения».");
const QString CASE_SWITCHED
    = QStringLiteral("Открыто другое дело — анализ не запущен. Нажмите «Запустить анализ» ещё раз.");
const QString RUNNING = QStringLiteral("Нейромодуль анализирует дело. Ход выполнения — внизу левой панели; при обрыве "
                                       "сети анализ приостановится и продолжится автоматически.");
const QString NETWORK_WAIT = QStringLiteral(
    "Нет соединения с сервером: анализ приостановлен и продолжится автоматически после восстановления сети.");
const QString QUOTA_WAIT = QStringLiteral("Исчерпан лимит запросов к нейромодулю: анализ приостановлен и продолжится "
                                          "автоматически, когда сервис снова примет запросы.");
const QString NO_REPORTS = QStringLiteral("В деле нет документов — загрузите файл заключения");
const QString EXPERT_SUFFIX = QStringLiteral("  · заключение");
const QString MOTION_NO_FILE = QStringLiteral(
    "Файл документа не найден (перемещён или удалён). Откройте рецензию и нажмите «Ходатайство в Word».");

// The task's error code, or "internal" when it is absent or empty, so error_text is given a
// non-empty code in either case.
QString code_or_internal(const tasks::Task& task)
{
    return task.error && !task.error->isEmpty() ? *task.error : QStringLiteral("internal");
}

} // namespace

AnalyticsTab::AnalyticsTab(CaseCard& c)
    : card(c)
    , ctx(c.ctx)
{
    upload_flow = new ExpertUploadFlow(ctx, this);
    connect(upload_flow, &ExpertUploadFlow::extracted, this, &AnalyticsTab::_extracted);

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(16, 14, 16, 14);
    role_info = new Banner(QString(), QStringLiteral("info"));
    lay->addWidget(role_info);

    auto* split = new QSplitter(Qt::Horizontal);
    list = new QListWidget;
    list->setObjectName(QStringLiteral("Plain"));
    list->setAccessibleName(QStringLiteral("Аналитические функции"));
    list->setMinimumWidth(220);
    list->setMaximumWidth(300);
    list->setSpacing(4);
    list->setWordWrap(true);
    // List rows and stack pages are both filled in the order of analytics::ANALYSES(), so row 2
    // shows page 2 and current_key can index the catalogue by row. Sorting or skipping entries in
    // only one of the two loops would put a title beside another analysis's form.
    for (const analytics::Analysis& a : analytics::ANALYSES())
        list->addItem(a.title);
    split->addWidget(list);

    stack = new QStackedWidget;
    for (const analytics::Analysis& a : analytics::ANALYSES()) {
        auto* scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidget(_build_page(a));
        stack->addWidget(scroll);
    }
    split->addWidget(stack);
    split->setStretchFactor(1, 1);
    split->setMinimumHeight(340);
    lay->addWidget(split, 3);
    // Connected before the setCurrentRow(0) below, so the first selection already goes through
    // this link to the stack.
    connect(list, &QListWidget::currentRowChanged, stack, &QStackedWidget::setCurrentIndex);

    notice_ = new Banner(QString(), QStringLiteral("info"));
    notice_->hide();
    lay->addWidget(notice_);
    lay->addWidget(section(QStringLiteral("История анализа")));
    table = make_table(
        { QStringLiteral("Анализ"), QStringLiteral("Ваша цель"), QStringLiteral("Статус"), QStringLiteral("Дата") }, 0);
    connect(table, &QTableWidget::doubleClicked, this, [this] { open_selected(); });
    table->setMinimumHeight(140);
    lay->addWidget(table, 1);
    lay->addLayout(hrow({ nullptr, button(QStringLiteral("&Открыть результат"), [this] { open_selected(); }) }));

    list->setCurrentRow(0);
    // The tab is the context object of both connections, so they end with it and the lambdas never
    // run on a destroyed tab. The signals come for tasks of other cases and kinds too; the
    // handlers do the filtering.
    connect(&ctx, &AppContext::task_settled, this, [this](const tasks::Task& t) { _task_settled(t); });
    connect(&ctx, &AppContext::progress, this, [this](const tasks::ProgressEvent& ev) { _progress(ev); });
}

// Builds the form of one analysis and records its controls in pages under the analysis key.
// Controls that the analysis has no use for stay null, which is why reload, start, params and _run
// test the pointers before using them.
QWidget* AnalyticsTab::_build_page(const analytics::Analysis& a)
{
    auto* page = new QFrame;
    page->setObjectName(QStringLiteral("Card"));
    auto* lay = new QVBoxLayout(page);
    lay->setContentsMargins(16, 14, 16, 14);
    lay->setSpacing(10);
    auto* heading = new QLabel(a.title);
    heading->setObjectName(QStringLiteral("SectionTitle"));
    lay->addWidget(heading);
    auto* hint = new QLabel(a.hint);
    hint->setObjectName(QStringLiteral("PageHint"));
    hint->setWordWrap(true);
    lay->addWidget(hint);

    Page p;
    p.form = new QFormLayout;
    p.form->setVerticalSpacing(8);
    const QString& key = a.key;
    // Only these two analyses take a goal of their own. For the others the goal pointer stays
    // null, and start passes no goal to the general group.
    if (key == QLatin1String("opponent_view") || key == QLatin1String("outcome_estimate")) {
        p.goal = new QLineEdit;
        p.goal->setPlaceholderText(QStringLiteral("Цель анализа (если отличается от цели дела)"));
        p.form->addRow(buddy_label(QStringLiteral("&Цель:"), p.goal), p.goal);
    }
    if (key == QLatin1String("court_decision_draft") || key == QLatin1String("expert_review")) {
        p.procedure = new QComboBox;
        p.procedure->setAccessibleName(QStringLiteral("Процедура"));
        // The code serves as text and as item data; reload finds the case's procedure by that data
        // and params sends it.
        for (const QString& code : repo::PROCEDURES)
            p.procedure->addItem(code, code);
        p.form->addRow(buddy_label(QStringLiteral("&Процедура:"), p.procedure), p.procedure);
    }
    if (key == QLatin1String("court_decision_draft")) {
        p.outcome = new QComboBox;
        p.outcome->setAccessibleName(QStringLiteral("Гипотеза исхода"));
        // The label is for the lawyer, the data is what params sends: «Отказать в иске» goes out
        // as "отказать". The data of the last entry is compared literally in params, so the two
        // places have to change together.
        p.outcome->addItem(QStringLiteral("Удовлетворить иск"), QStringLiteral("удовлетворить"));
        p.outcome->addItem(QStringLiteral("Отказать в иске"), QStringLiteral("отказать"));
        p.outcome->addItem(QStringLiteral("Удовлетворить частично"), QStringLiteral("частично"));
        p.outcome->addItem(QStringLiteral("На усмотрение суда"), QStringLiteral("на усмотрение"));
        p.form->addRow(buddy_label(QStringLiteral("&Гипотеза исхода:"), p.outcome), p.outcome);
    }
    if (key == QLatin1String("expert_review")) {
        // Left empty here. reload_reports fills it, with an analytics::ReportChoice as the data of
        // each real entry.
        p.report = fit_combo(new QComboBox, 10);
        p.report->setAccessibleName(QStringLiteral("Заключение эксперта"));
        p.btn_upload = button(QStringLiteral("За&грузить файл…"), [this] { pick_expert_file(); });
        p.form->addRow(QStringLiteral("Заключение эксперта:"), hrow({ p.report, p.btn_upload }, true));
        p.questions = new QPlainTextEdit;
        p.questions->setTabChangesFocus(true);
        p.questions->setMinimumHeight(64);
        p.questions->setMaximumHeight(90);
        p.questions->setPlaceholderText(
            QStringLiteral("Вопросы, поставленные судом перед экспертом (необязательно; каждый с новой строки)"));
        p.questions->setAccessibleName(QStringLiteral("Вопросы суда"));
        p.form->addRow(buddy_label(QStringLiteral("&Вопросы суда:"), p.questions), p.questions);
    }
    p.mode = new QComboBox;
    p.mode->addItem(QStringLiteral("Стандартный"), QStringLiteral("standard"));
    p.mode->addItem(QStringLiteral("Глубокий анализ"), QStringLiteral("deep"));
    p.mode->setAccessibleName(QStringLiteral("Режим нейромодуля"));
    p.form->addRow(buddy_label(QStringLiteral("&Режим нейромодуля:"), p.mode), p.mode);
    lay->addLayout(p.form);

    if (key == QLatin1String("court_decision_draft"))
        lay->addWidget(
            new Banner(docx::DRAFT_MARK + QStringLiteral(". Слабые места покажем отдельно — в документ они не входят."),
                QStringLiteral("danger")));
    // The lambda holds its own copy of the key, so the button starts the analysis of its page
    // whatever row the list is on.
    p.btn_start = button(QStringLiteral("&Запустить анализ"), Primary, [this, key] { start(key); });
    lay->addLayout(hrow({ p.btn_start }, false, true));
    lay->addStretch(1);
    // A copy goes into the map, so this has to follow the last assignment to the local page; a
    // control set later would be missing from pages.
    pages[key] = p;
    return page;
}

// With no row selected currentRow is -1, which is raised to 0, so the first analysis is used.
QString AnalyticsTab::current_key() const
{
    return analytics::ANALYSES().at(std::size_t(std::max(0, list->currentRow()))).key;
}

// Brings the tab in line with the card's case: the side represented, the form defaults, the report
// list and the history. It works without a case as well; the lookups are then skipped and the
// lists come out empty.
void AnalyticsTab::reload()
{
    const std::optional<std::int64_t> cid = card.case_id;
    storage::Database& db = ctx.db();
    const std::optional<storage::DbRow> case_row = cid ? repo::get_case(db, *cid) : std::nullopt;
    const std::optional<QString> role = cid ? repo::represent_role(db, *cid) : std::nullopt;

    const std::optional<std::int64_t> party_id
        = case_row && case_row->contains("represent_party_id") ? case_row->opt_int("represent_party_id") : std::nullopt;
    // The party is read only when a role is known too. A role without a party still shows the
    // role, with an empty name before it.
    const std::optional<storage::DbRow> party = role && party_id ? repo::get_party(db, *party_id) : std::nullopt;
    if (role)
        role_info->show_text(QStringLiteral("Представляю интересы: ") + (party ? text_of(*party, "name") : QString())
                + QStringLiteral(" (") + util::lower(*role)
                + QStringLiteral("). Анализ ведётся с позиции этой стороны."),
            QStringLiteral("info"));
    else
        role_info->show_text(QStringLiteral("Укажите «Представляю интересы» на вкладке «Общие сведения» — от этого "
                                            "зависит позиция анализа."),
            QStringLiteral("warn"));

    const QString procedure = case_row ? text_of(*case_row, "procedure") : QString();
    for (const analytics::Analysis& a : analytics::ANALYSES()) {
        Page& p = pages.at(a.key);
        // findData gives -1 for a procedure that is not in the list, and an empty one is treated
        // the same way; max turns it into 0, the first entry.
        if (p.procedure)
            p.procedure->setCurrentIndex(std::max(0, procedure.isEmpty() ? -1 : p.procedure->findData(procedure)));
        for (QWidget* w : std::initializer_list<QWidget*> {
                 p.btn_start, p.goal, p.procedure, p.outcome, p.report, p.btn_upload, p.questions, p.mode })
            if (w)
                w->setEnabled(true);
        // The mode goes back to the analysis's default on each reload, so a choice made earlier
        // does not carry over. An unknown default falls back to the first entry, the standard
        // mode.
        p.mode->setCurrentIndex(std::max(0, p.mode->findData(a.default_mode)));
    }
    reload_reports();
    reload_history();
}

// First half of a run: checks that the case is saved, that a side is represented and, for an
// expert review, that a report is chosen, then has the preview built. Nothing is launched here;
// that waits for the lawyer's confirmation in _show_preview. A null or empty key means the
// analysis selected in the list.
void AnalyticsTab::start(const std::optional<QString>& given)
{
    const QString key = given && !given->isEmpty() ? *given : current_key();
    if (!card.case_id) {
        msg::info(this, SAVE_FIRST);
        return;
    }
    const std::int64_t cid = *card.case_id;
    const std::optional<QString> role = repo::represent_role(ctx.db(), cid);
    if (!role || role->isEmpty()) {
        msg::warn(this, QStringLiteral("Укажите «Представляю интересы» на вкладке «Общие сведения»."));
        return;
    }
    Page& p = pages.at(key);
    std::optional<analytics::ReportChoice> expert;
    QString questions;
    if (key == QLatin1String("expert_review")) {
        const QVariant chosen = p.report->currentData();
        // The NO_REPORTS placeholder carries no data, so it fails this test just as an empty list
        // does, and the lawyer is asked for a real report.
        if (!chosen.canConvert<analytics::ReportChoice>() || chosen.isNull()) {
            msg::warn(this, QStringLiteral("Выберите заключение эксперта из документов дела или загрузите файл."));
            return;
        }
        expert = chosen.value<analytics::ReportChoice>();
        questions = p.questions->toPlainText();
    }
    // Disabled only after the checks, so their early returns leave the button usable. From here
    // each outcome enables it again: _failed, _case_switched and the end of the preview dialog.
    p.btn_start->setEnabled(false);
    // A goal of nothing but white space counts as no goal.
    const QString goal_text = p.goal ? util::strip(p.goal->text()) : QString();
    const std::optional<QString> goal = goal_text.isEmpty() ? std::nullopt : std::optional(goal_text);

    core::Core* core = ctx.core.get();
    // The tab may be destroyed before the preview is ready. The callbacks look through this
    // pointer and drop the result or the error if it is gone.
    const QPointer<AnalyticsTab> self(this);
    // The first function gets plain values and the core and touches no widget; whatever it needs
    // from the form is read above. Its result goes to the second function, an exception to the
    // third.
    ctx.call(
        [core, cid, key, expert, questions, goal] {
            procedural::PreviewItems items = analytics::build_preview(*core, cid, key, expert, questions);
            // The general group with the goal is added to the analysis's own items for the
            // preview; _run takes it out again with split_general before it splits the rest.
            items.push_back(procedural::general_group(*core, cid, goal));
            return items;
        },
        [self, cid, key](procedural::PreviewItems items) {
            if (self)
                self->_show_preview(cid, key, items);
        },
        [self, key](std::exception_ptr e) {
            if (self)
                self->_failed(key, e);
        });
}

// Shows the items for confirmation and starts the run when the dialog is accepted. The dialog is
// window-modal and opened without waiting, so this method returns at once and the run continues
// from the finished handler.
void AnalyticsTab::_show_preview(std::int64_t cid, const QString& key, const procedural::PreviewItems& items)
{
    // Building the preview takes time, and the card may show another case by now. Items built for
    // case 5 must not be shown over case 6.
    if (_case_switched(cid, key))
        return;
    ProcPreviewDialog::Options options;
    options.empty_text = QStringLiteral(
        "В деле пока нет обработанных документов и событий. Анализ будет выполнен по общим сведениям дела.");
    options.db = &ctx.db();
    options.task = expert_mode::task_label(key);
    options.case_id = cid;
    auto* dlg = new ProcPreviewDialog(items, analytics::analysis(key).title, this, options);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->setWindowTitle(QStringLiteral("Проверьте данные перед анализом"));
    dlg->btn_go->setText(QStringLiteral("&Начать анализ"));
    dialog = dlg;
    // The dialog pointer is still valid in this handler, since deletion on close is deferred to
    // the event loop. Only the consent is read from it; the items passed on are the ones it was
    // given.
    connect(dlg, &QDialog::finished, this, [this, dlg, cid, key, items](int result) {
        dialog = nullptr;
        pages.at(key).btn_start->setEnabled(true);
        // A cancelled preview stops at the first test, so it leaves no notice about a switched
        // case. After acceptance the case is compared once more, because the card may have moved
        // on while the dialog was open.
        if (result == 0 || _case_switched(cid, key))
            return;
        _run(cid, key, items, dlg->expert_consent);
    });
    dlg->setWindowModality(Qt::WindowModal);
    dlg->open();
}

// Not a pure test: when the case differs it also enables the start button and shows the notice, so
// the caller just returns. A card without a case counts as switched, since an empty optional
// equals no id.
bool AnalyticsTab::_case_switched(std::int64_t cid, const QString& key)
{
    if (card.case_id == cid)
        return false;
    pages.at(key).btn_start->setEnabled(true);
    notice_->show_text(CASE_SWITCHED, QStringLiteral("warn"));
    return true;
}

// The form's choices as request parameters. A control the page lacks adds no key.
util::Json AnalyticsTab::params(const QString& key) const
{
    util::Json out = util::Json::object();
    const Page& p = pages.at(key);
    if (p.procedure)
        out["procedure"] = p.procedure->currentData().toString().toStdString();
    if (p.outcome) {
        const QString outcome = p.outcome->currentData().toString();
        // Leaving the outcome to the court is expressed by the absence of the key: «Удовлетворить
        // частично» gives "outcome_hypothesis": "частично", «На усмотрение суда» gives nothing.
        if (outcome != QStringLiteral("на усмотрение"))
            out["outcome_hypothesis"] = outcome.toStdString();
    }
    return out;
}

// Second half of a run: takes the confirmed items apart into analysis options, creates the task
// and launches it.
void AnalyticsTab::_run(std::int64_t cid, const QString& key, const procedural::PreviewItems& items,
    std::optional<std::int64_t> expert_consent)
{
    auto [goal_anon, rest] = procedural::split_general(items);
    analytics::SplitPreview split = analytics::split_preview(rest);
    analytics::AnalysisOptions o;
    o.events = std::move(split.events);
    o.params = params(key);
    // The court's questions are taken from the preview items and not from the page's text box, so
    // the text sent is the one that went through the preview.
    if (split.questions && !split.questions->isEmpty())
        o.params["court_questions"] = split.questions->toStdString();
    const Page& p = pages.at(key);
    // Two forms of the goal go along: the text as typed on the page, and goal_anon, split off the
    // preview items above.
    if (p.goal)
        o.goal = util::strip(p.goal->text());
    o.mode = p.mode->currentData().toString();
    o.expert = std::move(split.expert);
    o.expert_consent = expert_consent;
    o.goal_anon = goal_anon;
    const std::int64_t id = ctx.analytics->start_analysis(cid, key, o);
    // The id is recorded, and notice and history are set, before run_task. _progress and
    // _task_settled recognise the tab's own runs by this map, so an event of a task launched
    // earlier could be taken for a foreign one.
    tasks.insert(id, key);
    notice_->show_text(RUNNING, QStringLiteral("info"));
    reload_history();
    ctx.run_task(id);
}

// The preview could not be built: the start button comes back, so the lawyer can try again, and
// the reason is shown.
void AnalyticsTab::_failed(const QString& key, const std::exception_ptr& error)
{
    pages.at(key).btn_start->setEnabled(true);
    msg::error(this, error_text(error));
}

void AnalyticsTab::_progress(const tasks::ProgressEvent& ev)
{
    // The history shows an analysis running as soon as it runs.
    const bool changed = status_seen.changed(ev.task_id, ev.status);
    if (changed)
        reload_history();
    // The history above is refreshed for any task whose status changed, but the notice speaks only
    // of analyses started from this tab.
    if (!tasks.contains(ev.task_id))
        return;
    if (ev.status == QLatin1String("waiting_network"))
        notice_->show_text(retry_wait_text(*ctx.core->queue, ev.task_id, NETWORK_WAIT), QStringLiteral("warn"));
    else if (ev.status == QLatin1String("waiting_quota"))
        notice_->show_text(QUOTA_WAIT, QStringLiteral("warn"));
    else
        return;
    // The label in the history depends on the queue's wait code as well as on the status, so a
    // waiting task is refreshed even when its status stays the same. The test avoids a second
    // reload in the same event.
    if (!changed)
        reload_history();
}

// Handles the end of two kinds of task. For an expert upload only failure or cancellation is
// reported here, since success arrives through _extracted. For an analysis of the open case it
// refreshes the history and then shows the result or the error.
void AnalyticsTab::_task_settled(const tasks::Task& task)
{
    const std::optional<std::int64_t> task_case = int_of(task.payload, "case_id");
    if (task.kind == upload_flow->KIND) {
        const std::optional<std::int64_t> for_case = int_of(task.payload, "for_case");
        // The card's case is tested for presence first; otherwise a payload without "for_case"
        // would match a card without a case, as two empty optionals are equal.
        if (card.case_id && for_case == card.case_id
            && (task.status == tasks::TaskStatus::FAILED || task.status == tasks::TaskStatus::CANCELLED))
            notice_->show_text(
                QStringLiteral("Текст заключения эксперта не извлечён. ") + error_text(code_or_internal(task)),
                QStringLiteral("danger"));
        return;
    }
    if (task.kind != analytics::KIND || !card.case_id || task_case != card.case_id)
        return;
    reload_history();
    // Taken before the entry is removed below, because it decides later whether a window or an
    // error box may open. Runs started elsewhere open one only while the tab is visible.
    const bool mine = tasks.contains(task.id);
    if (task.status == tasks::TaskStatus::DONE || task.status == tasks::TaskStatus::FAILED)
        tasks.remove(task.id);
    if (task.status == tasks::TaskStatus::DONE) {
        analytics::AnalyticsResult res;
        try {
            res = ctx.analytics->analysis_result(task.id);
        } catch (const std::exception&) {
            // The text is made while the exception is being handled, because current_exception is
            // empty once the handler has ended and the box may have to wait for a dialog.
            msg::after_dialogs(
                this, task.id, [this, text = error_text(std::current_exception())] { msg::error(this, text); });
            return;
        }
        notice_->show_text(QStringLiteral("Готово: «") + (res.label.isEmpty() ? res.title : res.label)
                + QStringLiteral("». ") + res.notice,
            QStringLiteral("warn"));
        emit ctx.data_changed(QStringLiteral("history"));
        // The window waits for a dialog the user is in; the notice says it
        // is ready meanwhile.
        if (mine || isVisible())
            msg::after_dialogs(this, task.id, [this, res] { show_result(res); });
    } else if (task.status == tasks::TaskStatus::FAILED && (mine || isVisible())) {
        // The Russian participle has to agree with the document's name, so its gender picks the
        // form: a feminine name gives «не выполнена», a neuter one «не выполнено».
        const QString name = util::get_string(task.payload, "doc_type");
        const QString text = QStringLiteral("«") + name + QStringLiteral("» не ")
            + util::by_gender(util::gender_of(name), QStringLiteral("выполнен"), QStringLiteral("выполнена"),
                QStringLiteral("выполнено"), QStringLiteral("выполнены"))
            + QStringLiteral(". ") + error_text(code_or_internal(task));
        notice_->show_text(text, QStringLiteral("danger"));
        // A task stopped for want of a sign-in runs again by itself after it.
        const QString box = asks_sign_in(text) ? text : text + QStringLiteral(" Повторите запуск.");
        // The notice above is visible at once, while the box waits until the user has left other
        // dialogs. Passing the task id lets it through over a dialog that follows this very task.
        msg::after_dialogs(this, task.id, [this, box] { msg::error(this, box); });
    }
}

// Refills the report list with the case's uploads, then its documents, and keeps the current
// choice if it is still there. With no earlier choice the first entry is selected, which is an
// upload if the case has one.
void AnalyticsTab::reload_reports()
{
    QComboBox* box = pages.at(QStringLiteral("expert_review")).report;
    // Has to be read before clear(), which drops the current entry and its data.
    const QVariant chosen = box->currentData();
    box->clear();
    if (!card.case_id)
        return;
    const std::int64_t cid = *card.case_id;
    for (const tasks::Task& t : upload_flow->extract->uploads_for(cid)) {
        QString name = util::get_string(t.payload, "title");
        if (name.isEmpty())
            name = QStringLiteral("файл");
        box->addItem(QStringLiteral("Загружен: ") + name,
            QVariant::fromValue(analytics::ReportChoice { QStringLiteral("upload"), t.id }));
    }
    for (const analytics::ReportCandidate& d : analytics::case_documents(ctx.db(), cid))
        box->addItem(QFileInfo(d.path).fileName() + (d.expert ? EXPERT_SUFFIX : QString()),
            QVariant::fromValue(analytics::ReportChoice { QStringLiteral("doc"), d.id }));
    // Entries are matched by their ReportChoice and not by their text, so a choice survives a
    // change of row or label. Upload 5 and document 5 stay distinct through the first member.
    const int again = chosen.isValid() ? box->findData(chosen) : -1;
    if (box->count())
        box->setCurrentIndex(std::max(0, again));
    else
        box->addItem(NO_REPORTS);
}

void AnalyticsTab::pick_expert_file()
{
    const QStringList files
        = msg::open_files(this, QStringLiteral("Заключение эксперта"), QDir::homePath(), EXPERT_FILTER);
    if (!files.isEmpty())
        upload_expert(files);
}

// Starts the extraction of the chosen files for the open case and returns the task id, or nullopt
// after telling the user why it could not start. Failures during the extraction itself come later,
// through _task_settled.
std::optional<std::int64_t> AnalyticsTab::upload_expert(const QStringList& files)
{
    if (!card.case_id) {
        msg::info(this, SAVE_FIRST);
        return std::nullopt;
    }
    QStringList paths;
    // cleanPath resolves "..", "." and doubled separators, so on Windows "C:/a/../b.docx" becomes
    // "C:\b.docx".
    for (const QString& f : files)
        paths << QDir::toNativeSeparators(QDir::cleanPath(f));
    std::int64_t id = 0;
    try {
        id = upload_flow->start_files(paths, card.case_id);
    } catch (const std::filesystem::filesystem_error& e) {
        // The library's own text is English and names no file the user knows.
        const QString name = QFileInfo(util::path_to_qstring(e.path1())).fileName();
        msg::error(this,
            QStringLiteral("Не удалось прочитать файл «") + name
                + QStringLiteral("». Проверьте, что он существует и доступен, и повторите загрузку."));
        return std::nullopt;
    } catch (const tasks::InvalidTaskInput& e) {
        msg::error(this, error_text(e));
        return std::nullopt;
    } catch (const ValueError& e) {
        msg::error(this, error_text(e));
        return std::nullopt;
    }
    notice_->show_text(QStringLiteral("Извлекаем текст заключения эксперта. Для сканов программа спросит согласие на "
                                      "распознавание; ход выполнения — внизу левой панели."),
        QStringLiteral("info"));
    return id;
}

// Runs when an upload has finished. A file loaded for another case is ignored here; reload_reports
// lists it when that case is opened.
void AnalyticsTab::_extracted(qint64 task_id, qint64 case_id)
{
    if (!card.case_id || case_id != *card.case_id)
        return;
    // The list has to be refilled first, because the new upload has no entry to select until then.
    reload_reports();
    QComboBox* box = pages.at(QStringLiteral("expert_review")).report;
    box->setCurrentIndex(
        std::max(0, box->findData(QVariant::fromValue(analytics::ReportChoice { QStringLiteral("upload"), task_id }))));
    const auto [name, text, pages_count] = upload_flow->extract->extracted_text(task_id);
    // A finished extraction may still have produced no text. The entry stays in the list and
    // selected, and the notice warns that nothing was found in the file.
    if (!util::strip(text).isEmpty())
        notice_->show_text(QStringLiteral("Заключение «") + name
                + QStringLiteral("» загружено. Перед отправкой текст будет обезличен и показан в предпросмотре."),
            QStringLiteral("info"));
    else
        notice_->show_text(QStringLiteral("В файле «") + name
                + QStringLiteral("» не найден текст (возможно, отказано в распознавании скана)."),
            QStringLiteral("warn"));
}

// Reads the history anew and fills the table. rows is kept as a member because open_selected looks
// up the chosen id in it, so table and rows must be replaced together. A case id of 0 is treated
// like no case.
void AnalyticsTab::reload_history()
{
    rows = card.case_id && *card.case_id ? ctx.analytics->history(*card.case_id) : std::vector<storage::DbRow> {};
    // Fetched once for the whole table. A row whose id has no code gets the map's empty default,
    // and its label then rests on the status alone.
    const QMap<std::int64_t, QString> codes = generation_wait_codes(*ctx.core->queue);
    QList<QVariantList> cells;
    QVariantList ids;
    for (const storage::DbRow& r : rows) {
        QString name = text_of(r, "doc_type");
        if (name.isEmpty())
            name = analytics::title_of(text_of(r, "task_type")).value_or(QString());
        cells.append({ name, text_of(r, "goal"), gen_status_label(text_of(r, "status"), codes.value(r.to_int("id"))),
            fmt_dt(text_of(r, "created_at")) });
        ids.append(qint64(r.to_int("id")));
    }
    fill_table(table, cells, ids);
}

// Opens the result window without blocking and makes it the current one. The previous window is
// released first, so the tab tracks one result at a time.
AnalyticsResultDialog* AnalyticsTab::show_result(const analytics::AnalyticsResult& res)
{
    auto* window = new AnalyticsResultDialog(ctx, res, this);
    // A window goes only once its rebuild, if one runs, has finished, so a
    // document rebuilt behind a closed window still opens.
    if (result_dialog)
        result_dialog->release();
    result_dialog = window;
    connect(window, &QDialog::finished, window, [window] { window->release(); });
    window->open();
    return window;
}

// Opens what the selected history row stands for: the Word file for a motion, the result window
// for a finished analysis, a message with the status for one not yet done. Without a selected row
// nothing happens.
void AnalyticsTab::open_selected()
{
    const storage::DbRow* row = row_with_id(rows, selected_id(table));
    if (!row)
        return;
    if (text_of(*row, "task_type") == analytics::MOTION_TASK) {
        const QString path = text_of(*row, "docx_path");
        // The history keeps only a path, and the file may have been moved or deleted since, so
        // this is checked before the system is asked to open it.
        if (path.isEmpty() || !QFileInfo::exists(path)) {
            msg::warn(this, MOTION_NO_FILE);
            return;
        }
        try {
            open_file(path);
        } catch (const OpenFileError& e) {
            msg::warn(this, QStringLiteral("Не удалось открыть файл: ") + error_text(e));
        }
        return;
    }
    const QString status = text_of(*row, "status");
    if (status != QLatin1String("done")) {
        const QString label
            = gen_status_label(status, generation_wait_codes(*ctx.core->queue).value(row->to_int("id")));
        msg::info(this, QStringLiteral("Анализ ещё не готов: ") + label + QStringLiteral("."));
        return;
    }
    // Loading a stored result can fail even for a row marked done; the error is shown and the tab
    // stays as it was.
    try {
        show_result(ctx.analytics->load(row->to_int("id")));
    } catch (const std::exception&) {
        msg::error(this, error_text(std::current_exception()));
    }
}

} // namespace verdolina::ui
