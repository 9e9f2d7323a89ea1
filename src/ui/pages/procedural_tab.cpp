/*
 * Prepares procedural documents for the case open in the card and lists those already generated. A
 * request runs through create, a preview built in the background, the preview dialog, and
 * _generate, which queues one task or two when a motion to restore a missed deadline goes along.
 * The case id is captured at the start and compared with the card's at each return to the user
 * interface, so a request does not carry on under another case. Queue signals come back through
 * _progress and _task_settled, which refresh the table and report the outcome. The create button
 * is disabled while a request is being prepared, so each way out has to enable it again.
 */
#include "ui/pages/procedural_tab.h"

#include "core/core.h"
#include "expert_mode/expert_mode.h"
#include "ui/app_context.h"
#include "ui/dialogs/proc_preview.h"
#include "ui/errors.h"
#include "ui/msg.h"
#include "ui/pages/general_tab.h"
#include "ui/procedural/proc_types.h"
#include "ui/repo.h"
#include "ui/widgets.h"
#include "util/path.h"
#include "util/text.h"
#include "ui/platform_words.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace verdolina::ui {

namespace {

const QString CASE_SWITCHED = QStringLiteral(
    "Открыто другое дело — подготовка документа отменена. Нажмите «Создать документ» ещё раз.");
const QString PREPARING = QStringLiteral("Документ готовится нейромодулем. Ход выполнения — внизу левой панели; при "
                                         "обрыве сети генерация приостановится и продолжится автоматически.");
const QString NETWORK_WAIT = QStringLiteral(
    "Нет соединения с сервером: генерация приостановлена и продолжится автоматически после восстановления сети.");
const QString NO_FILE = QStringLiteral("Файл документа не найден (перемещён или удалён).");

// A column the row doesn't have gives nullopt instead of an error, so callers can choose their own
// fallback with value_or.
std::optional<QString> text_col(const storage::DbRow& row, const char* name)
{
    const storage::DbValue* v = row.find(QLatin1String(name));
    return v ? v->opt_text() : std::nullopt;
}

// One item of a result list, as the user reads it.
QString item_text(const util::Json& v)
{
    // A string is taken without its JSON quotes; numbers, objects and other values are shown as
    // JSON text.
    if (v.is_string())
        return util::qs(v.get<std::string>());
    return util::dumps_q(v);
}

// The list ["a", 5] becomes "a; 5", and a value that is not an array becomes an empty string.
QString joined(const util::Json& list)
{
    QStringList parts;
    if (list.is_array())
        for (const util::Json& v : list)
            parts << item_text(v);
    return parts.join(QStringLiteral("; "));
}

// Keeps _done from writing a heading with nothing after it when the list is empty or the value is
// not a list.
bool nonempty_list(const util::Json& v)
{
    return v.is_array() && !v.empty();
}

} // namespace

const ProceduralTab::Kind ProceduralTab::PROCEDURAL = { procedural::TASK_TYPE, QStringLiteral("&Тип документа:"),
    QStringLiteral("Список документов подобран для этой роли.") };

ProceduralTab::ProceduralTab(CaseCard& c)
    : ProceduralTab(c, PROCEDURAL)
{
}

// The task type passed in decides which generations the table lists and which settled tasks the
// tab accepts as its own; the label and the note only change texts.
ProceduralTab::ProceduralTab(CaseCard& c, const Kind& kind)
    : card(c)
    , ctx(c.ctx)
    , TASK_TYPE(kind.task_type)
    , TYPE_LABEL(kind.type_label)
    , ROLE_NOTE(kind.role_note)
{
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(16, 14, 16, 14);

    role_info = new Banner(QString(), QStringLiteral("info"));
    lay->addWidget(role_info);

    form = new QFormLayout;
    doc_type = fit_combo(new QComboBox, 40);
    doc_type->setAccessibleName(QStringLiteral("Тип документа"));
    form->addRow(buddy_label(TYPE_LABEL, doc_type), doc_type);
    goal = new QLineEdit;
    goal->setPlaceholderText(QStringLiteral("Цель этого документа (если отличается от цели дела)"));
    form->addRow(buddy_label(QStringLiteral("&Цель документа:"), goal), goal);
    mode = fit_combo(new QComboBox);
    mode->addItem(QStringLiteral("Стандартный"), QStringLiteral("standard"));
    mode->addItem(QStringLiteral("Глубокий анализ"), QStringLiteral("deep"));
    form->addRow(buddy_label(QStringLiteral("&Режим нейромодуля:"), mode), mode);
    lay->addLayout(form);

    mode_hint = new QLabel;
    mode_hint->setObjectName(QStringLiteral("PageHint"));
    mode_hint->setWordWrap(true);
    mode_hint->hide();
    lay->addWidget(mode_hint);

    extra = new QVBoxLayout;
    extra->setContentsMargins(0, 0, 0, 0);
    lay->addLayout(extra);
    connect(doc_type, &QComboBox::currentIndexChanged, this, [this](int i) { _type_changed(i); });

    btn_create = button(QStringLiteral("&Создать документ"), Primary, [this] { create(); });
    lay->addLayout(hrow({ btn_create }, false, true));
    notice_ = new Banner(QString(), QStringLiteral("warn"));
    notice_->hide();
    lay->addWidget(notice_);
    btn_motion = button(QStringLiteral("Подготовить &ходатайство о восстановлении срока"),
        [this] { create_restore_motion(); });
    btn_motion->hide();
    lay->addLayout(hrow({ btn_motion }, false, true));

    table = make_table(
        { QStringLiteral("Имя файла"), QStringLiteral("Ваша цель"), QStringLiteral("Статус"), QStringLiteral("Дата") },
        0);
    connect(table, &QTableWidget::cellDoubleClicked, this, [this] { open_selected(); });
    lay->addWidget(table, 1);
    lay->addLayout(hrow({ nullptr, button(platform_words::open_document(), [this] { open_selected(); }) }));

    // With this as the context object, Qt drops both connections when the tab is destroyed. The
    // signals are not limited to this tab's tasks, so the handlers filter them.
    connect(&ctx, &AppContext::task_settled, this, [this](const tasks::Task& t) { _task_settled(t); });
    connect(&ctx, &AppContext::progress, this, [this](const tasks::ProgressEvent& ev) { _progress(ev); });
}

// Rebuilds the form and the table from the database for the card's current case. Without a case
// there is no role and no case row, and the table ends up empty.
void ProceduralTab::reload()
{
    const std::optional<std::int64_t> cid = card.case_id;
    storage::Database& db = ctx.db();
    const std::optional<QString> role = cid ? repo::represent_role(db, *cid) : std::nullopt;
    const std::optional<storage::DbRow> case_row = cid ? repo::get_case(db, *cid) : std::nullopt;

    // The choice is remembered by its data value because clear() drops it and the new list may
    // have another order.
    const QString chosen = doc_type->currentData().toString();
    {
        // Signals are blocked during the refill, otherwise clear() and the first addItem would run
        // _type_changed on a half-built list. It is called once, explicitly, further down.
        const QSignalBlocker quiet(doc_type);
        doc_type->clear();
        for (const auto& [name, label] : _type_items(role, case_row))
            doc_type->addItem(label, name);
        // findData gives -1 when the role or procedure no longer offers the chosen type; max turns
        // that into 0, the first entry.
        if (!chosen.isEmpty())
            doc_type->setCurrentIndex(std::max(0, doc_type->findData(chosen)));
    }

    const std::optional<std::int64_t> party_id
        = case_row && case_row->contains("represent_party_id") ? case_row->opt_int("represent_party_id") : std::nullopt;
    // The party is looked up only if a role is set as well. If either is missing, the banner asks
    // the user to fill in whom they represent.
    const std::optional<storage::DbRow> party = role && party_id ? repo::get_party(db, *party_id) : std::nullopt;
    if (role && party)
        role_info->show_text(QStringLiteral("Представляю интересы: ") + text_col(*party, "name").value_or(QString())
                + QStringLiteral(" (") + util::lower(*role) + QStringLiteral("). ") + ROLE_NOTE,
            QStringLiteral("info"));
    else
        role_info->show_text(QStringLiteral("Укажите «Представляю интересы» на вкладке «Общие сведения» — от этого "
                                            "зависит набор документов и позиция в них."),
            QStringLiteral("warn"));

    // The mode from the settings is applied first and _type_changed after it, so that a complex
    // document type can still raise it to deep. In the reverse order the settings would win. A
    // mode unknown to the list falls back to the first entry.
    mode->setCurrentIndex(std::max(0, mode->findData(ctx.core->settings->snapshot()->mode)));
    _type_changed();
    reload_table();
}

// rows and the table are filled from the same query. open_selected and the search for an existing
// motion in _done both read rows, so it must be refreshed together with the table.
void ProceduralTab::reload_table()
{
    const std::optional<std::int64_t> cid = card.case_id;
    storage::Database& db = ctx.db();
    rows = cid ? repo::list_generations(db, *cid, TASK_TYPE) : std::vector<storage::DbRow> {};
    const QMap<std::int64_t, QString> codes = generation_wait_codes(*ctx.core->queue);
    QList<QVariantList> cells;
    QVariantList ids;
    for (const storage::DbRow& r : rows) {
        const QString path = text_col(r, "docx_path").value_or(QString());
        // A generation without a file has no file name yet, so its document type stands in the
        // first column.
        cells.append({ path.isEmpty() ? text_col(r, "doc_type").value_or(QString()) : QFileInfo(path).fileName(),
            text_col(r, "goal").value_or(QString()),
            gen_status_label(text_col(r, "status").value_or(QString()), codes.value(r.to_int("id"))),
            fmt_dt(text_col(r, "created_at").value_or(QString())) });
        ids.append(qint64(r.to_int("id")));
    }
    fill_table(table, cells, ids);
}

// The name is the stable value kept as item data and handed to the task; the label depends on the
// procedure and is only shown.
ProceduralTab::Pairs ProceduralTab::_type_items(
    const std::optional<QString>& role, const std::optional<storage::DbRow>& case_row)
{
    const std::optional<QString> procedure = case_row ? text_col(*case_row, "procedure") : std::nullopt;
    Pairs out;
    for (const procedural::ProcType& t : procedural::types_for(role, procedure))
        out.emplace_back(t.name, t.display(procedure));
    return out;
}

// Complex types switch the mode to deep and explain why. Going back to a simple type hides the
// explanation but leaves the mode as it is, until the user or reload sets it.
void ProceduralTab::_type_changed(int)
{
    const QString name = doc_type->currentData().toString();
    if (name.isEmpty()) {
        mode_hint->hide();
        return;
    }
    if (procedural::proc_type(name).complex) {
        mode->setCurrentIndex(mode->findData(QStringLiteral("deep")));
        mode_hint->setText(QStringLiteral("Для этого документа включён «Глубокий анализ»: нейромодуль дольше "
                                          "рассуждает над позицией, сроками и нормами."));
        mode_hint->show();
    } else {
        mode_hint->hide();
    }
}

// Clears what belongs to one request: the goal, the consent that _start would pass on, the last
// result and the offer of a motion.
void ProceduralTab::reset_form()
{
    goal->clear();
    expert_consent.reset();
    last_result.reset();
    btn_motion->hide();
}

// Collects everything the request needs before the background work starts: the case, the role, the
// document type and the user's answer about a missed deadline. An empty given falls back to the
// type chosen in the form; create_restore_motion passes its own type instead.
void ProceduralTab::create(const std::optional<QString>& given)
{
    if (!card.case_id) {
        msg::info(this, QStringLiteral("Сначала сохраните дело на вкладке «Общие сведения»."));
        return;
    }
    const std::int64_t cid = *card.case_id;
    if (!repo::represent_role(ctx.db(), cid)) {
        msg::warn(this, QStringLiteral("Укажите «Представляю интересы» на вкладке «Общие сведения»."));
        return;
    }
    const QString name = given && !given->isEmpty() ? *given : doc_type->currentData().toString();
    if (name.isEmpty())
        return;
    // Runs while the button is still enabled, so a refusal needs no clean-up.
    if (!_check_before(cid, name))
        return;
    // The deadline question is asked before the preview. Its answer travels by value through the
    // callbacks to _start_tasks.
    const RestoreTerm with_motion = _deadline_motion(cid, name);
    btn_create->setEnabled(false);
    // The notice of an earlier document is not this one's.
    notice_->hide();

    std::function<procedural::PreviewItems()> build = _preview_builder(cid, name);
    core::Core* core = ctx.core.get();
    const QString goal_text = util::strip(goal->text());
    // An empty goal is passed as nullopt, so a field holding only spaces counts as no goal.
    const std::optional<QString> goal_value = goal_text.isEmpty() ? std::nullopt : std::optional(goal_text);
    // Bound to the tab: a result that arrives after it is gone is dropped.
    const QPointer<ProceduralTab> self(this);
    ctx.call(
        [build, core, cid, goal_value] {
            procedural::PreviewItems items = build();
            // The general group is added after the events; _start_tasks takes it out again with
            // split_general to get the anonymised goal.
            items.push_back(procedural::general_group(*core, cid, goal_value));
            return items;
        },
        [self, cid, name, with_motion](procedural::PreviewItems items) {
            if (self)
                self->_show_preview(cid, name, items, with_motion);
        },
        [self](std::exception_ptr e) {
            if (self)
                self->_failed(e);
        });
}

// A document that builds on an earlier event of the case is refused until that event is recorded.
// The message names the missing event and adds advice on it.
bool ProceduralTab::_check_before(std::int64_t cid, const QString& name)
{
    const procedural::ProcType& type = procedural::proc_type(name);
    const std::optional<QString> missing = procedural::missing_starting_point(ctx.db(), cid, type);
    if (!missing)
        return true;
    msg::warn(this,
        *missing + QStringLiteral(" в события дела: от этого документа отталкивается «") + name + QStringLiteral("». ")
            + procedural::starting_point_advice(type.needs));
    return false;
}

// The result holds a DeadlineInfo only when the deadline was missed and the user agreed to the
// motion. In the other cases it is empty, and _start_tasks then queues the document alone.
ProceduralTab::RestoreTerm ProceduralTab::_deadline_motion(std::int64_t cid, const QString& name)
{
    const storage::DbRow case_row = repo::get_case(ctx.db(), cid).value_or(storage::DbRow {});
    const std::optional<procedural::DeadlineInfo> info = procedural::check_deadline(
        ctx.db(), cid, procedural::proc_type(name), text_col(case_row, "procedure"));
    if (info && info->missed
        && msg::ask(this,
            info->message(name)
                + QStringLiteral("\n\nПодготовить вместе с жалобой ходатайство о восстановлении процессуального срока?")))
        return *info;
    return {};
}

std::function<procedural::PreviewItems()> ProceduralTab::_preview_builder(std::int64_t cid, const QString&)
{
    core::Core* core = ctx.core.get();
    // The lambda captures the core and the case id, not the tab, because it runs as part of the
    // work passed to ctx.call and must not touch widgets.
    return [core, cid] {
        const std::vector<procedural::PreviewEventPtr> events = procedural::build_preview(*core, cid);
        return procedural::PreviewItems(events.begin(), events.end());
    };
}

void ProceduralTab::_show_preview(std::int64_t cid, const QString& name, const procedural::PreviewItems& events,
    const RestoreTerm& with_motion)
{
    // The case may have changed while the preview was built. _case_switched has then already
    // enabled the button and shown the notice, so returning is enough.
    if (_case_switched(cid))
        return;
    ProcPreviewDialog::Options options;
    options.db = &ctx.db();
    options.task = expert_mode::task_label(TASK_TYPE);
    options.case_id = cid;
    auto* dlg = new ProcPreviewDialog(events, _title(name), this, options);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dialog = dlg;
    connect(dlg, &QDialog::finished, this, [this, dlg, cid, name, events, with_motion](int result) {
        dialog = nullptr;
        // The consent must be stored before _generate, because _start and _start_tasks read it
        // from the member. It is overwritten after every dialog, so the consent of an earlier
        // document is not reused.
        expert_consent = dlg->expert_consent;
        if (result == QDialog::Accepted && !_case_switched(cid))
            _generate(cid, name, events, with_motion);
        else
            btn_create->setEnabled(true);
    });
    dlg->open();
}

void ProceduralTab::_generate(std::int64_t cid, const QString& name, const procedural::PreviewItems& items,
    const RestoreTerm& with_motion)
{
    // A refusal of the queue must not leave the tab stuck with a disabled
    // button: the user is told and may try again.
    try {
        // If queueing the motion throws after the document was queued, the document's id is
        // already in tasks and the loop below still runs it.
        _start_tasks(cid, name, items, with_motion);
        notice_->show_text(PREPARING, QStringLiteral("info"));
    } catch (const std::exception&) {
        btn_create->setEnabled(true);
        msg::error(this, error_text(std::current_exception()));
    }
    btn_create->setEnabled(true);
    reload();
    // keys() returns a copy, so the loop is not disturbed if tasks changes while run_task is
    // working. The map may also hold tasks of earlier requests; the status check picks those still
    // waiting to be started.
    for (const std::int64_t id : tasks.keys())
        if (ctx.core->queue->get(id).status == QLatin1String("queued"))
            ctx.run_task(id);
}

void ProceduralTab::_start_tasks(std::int64_t cid, const QString& name, const procedural::PreviewItems& items,
    const RestoreTerm& with_motion)
{
    auto [goal_anon, events] = procedural::split_general(items);
    const QString goal_text = util::strip(goal->text());
    const std::optional<QString> goal_value = goal_text.isEmpty() ? std::nullopt : std::optional(goal_text);
    const QString mode_value = mode->currentData().toString();
    const std::int64_t doc_task = _start(cid, name, goal_value, events, mode_value, goal_anon);
    tasks.insert(doc_task, name);
    // The pointer form of any_cast gives null for an empty value instead of throwing, which is how
    // a request without a motion ends here.
    const auto* term = std::any_cast<procedural::DeadlineInfo>(&with_motion);
    if (!term)
        return;
    procedural::StartOptions o;
    o.goal = QStringLiteral("восстановить срок на подачу: ") + util::lower(name);
    o.events = events;
    o.mode = mode_value;
    o.extra = QStringLiteral("Ходатайство подаётся вместе с документом «") + name + QStringLiteral("». ")
        + term->message(name)
        + QStringLiteral(" Обоснуй уважительность причин пропуска по материалам дела, укажи норму о "
                         "восстановлении срока.");
    // The motion is linked to the document it accompanies, so the document has to be started first
    // to have an id.
    o.related_to = doc_task;
    o.expert_consent = expert_consent;
    tasks.insert(ctx.procedural->start(cid, procedural::RESTORE_MOTION, o), procedural::RESTORE_MOTION);
}

std::int64_t ProceduralTab::_start(std::int64_t cid, const QString& name, const std::optional<QString>& goal_value,
    const procedural::PreviewItems& events, const QString& mode_value, const std::optional<QString>& goal_anon)
{
    procedural::StartOptions o;
    o.goal = goal_value;
    o.events = events;
    o.mode = mode_value;
    o.expert_consent = expert_consent;
    o.goal_anon = goal_anon;
    return ctx.procedural->start(cid, name, o);
}

// Also true when the card has no case at all, since an empty optional never equals an id. It has
// side effects: the button is enabled and the notice replaced, so call it only where the request
// is to be dropped.
bool ProceduralTab::_case_switched(std::int64_t cid)
{
    if (card.case_id == cid)
        return false;
    btn_create->setEnabled(true);
    notice_->show_text(CASE_SWITCHED, QStringLiteral("warn"));
    return true;
}

void ProceduralTab::_progress(const tasks::ProgressEvent& ev)
{
    // The table shows a document's generation running as soon as it runs;
    // the form the lawyer may be filling stays as it is.
    if (status_seen.changed(ev.task_id, ev.status))
        reload_table();
    if (!tasks.contains(ev.task_id) || ev.status != QLatin1String("waiting_network"))
        return;
    notice_->show_text(retry_wait_text(*ctx.core->queue, ev.task_id, NETWORK_WAIT), QStringLiteral("warn"));
    reload();
}

// The id's presence and integer type are checked before it is converted, so a payload without a
// usable case_id counts as belonging to another case.
bool ProceduralTab::_of_shown_case(const tasks::Task& task) const
{
    const auto case_it = task.payload.find("case_id");
    return card.case_id && case_it != task.payload.end() && case_it->is_number_integer()
        && case_it->get<std::int64_t>() == *card.case_id;
}

bool ProceduralTab::_own_task(const tasks::Task& task)
{
    if (task.kind != procedural::KIND || !_of_shown_case(task))
        return false;
    // A payload without a task type is counted as the standard procedural type, so a tab created
    // with another type ignores it.
    QString task_type = util::get_string(task.payload, "task_type");
    if (task_type.isEmpty())
        task_type = procedural::TASK_TYPE;
    return task_type == TASK_TYPE;
}

void ProceduralTab::_settled_done(std::int64_t task_id)
{
    _done(ctx.procedural->result(task_id));
}

void ProceduralTab::_task_settled(const tasks::Task& task)
{
    if (!_own_task(task))
        return;
    const util::Json& p = task.payload;
    // Comes before _settled_done, because _done searches rows for an existing motion and needs the
    // list to include the generation that has just ended.
    reload();
    if (task.status == QLatin1String("done")) {
        tasks.remove(task.id);
        _settled_done(task.id);
    } else if (task.status == QLatin1String("failed")) {
        // remove tells whether this tab started the task. A failure of its own task is always
        // reported; one started elsewhere for the same case is reported only while the tab is
        // visible.
        const bool ours = tasks.remove(task.id) > 0;
        if (!ours && !isVisible())
            return;
        if (ours)
            notice_->hide();
        const QString text = QStringLiteral("Документ «") + util::get_string(p, "doc_type")
            + QStringLiteral("» не создан. ") + error_text(task.error.value_or(QStringLiteral("internal")));
        msg::after_dialogs(this, task.id, [this, text] { msg::error(this, text); });
    }
}

// Builds one notice from the result, with the lists of missing details and warnings only if they
// have entries, and the file path last.
void ProceduralTab::_done(const procedural::GenResult& result)
{
    last_result = result;
    btn_create->setEnabled(true);
    const QString path = util::path_to_qstring(result.path);
    QStringList lines { result.notice };
    if (nonempty_list(result.missing_info))
        lines << QStringLiteral("Нужно уточнить: ") + joined(result.missing_info);
    if (nonempty_list(result.warnings))
        lines << QStringLiteral("Предупреждения: ") + joined(result.warnings);
    lines << QStringLiteral("Файл: ") + path;
    notice_->show_text(lines.join(u'\n'), QStringLiteral("warn"));

    const bool has_restore = std::any_of(rows.begin(), rows.end(),
        [](const storage::DbRow& r) { return text_col(r, "doc_type") == procedural::RESTORE_MOTION; });
    btn_motion->setVisible(TASK_TYPE == procedural::TASK_TYPE && result.missed_deadline
        && result.doc_type != procedural::RESTORE_MOTION && !has_restore);
    emit ctx.data_changed(QStringLiteral("history"));
    if (card.auto_open_docs)
        // The document's program waits for a dialog the user is in.
        msg::after_dialogs(this, [path] {
            try {
                open_file(path);
            } catch (const OpenFileError&) {
                // The notice names the file; no program for it is no fault here.
            }
        });
}

void ProceduralTab::_failed(const std::exception_ptr& error)
{
    btn_create->setEnabled(true);
    msg::error(this, error_text(error));
}

void ProceduralTab::open_selected()
{
    const QVariant id = selected_id(table);
    if (id.isNull())
        return;
    // The row is found by its generation id, not its position in the table. If it is no longer in
    // rows, nothing is opened.
    const auto row = std::find_if(
        rows.begin(), rows.end(), [&](const storage::DbRow& r) { return r.to_int("id") == id.toLongLong(); });
    if (row == rows.end())
        return;
    const QString path = text_col(*row, "docx_path").value_or(QString());
    const QString status = text_col(*row, "status").value_or(QString());
    // A row without a file was never made: it is said why, not that a file is gone.
    if (path.isEmpty() && status != QLatin1String("done")) {
        const QString doc
            = QStringLiteral("Документ «") + text_col(*row, "doc_type").value_or(QString()) + QStringLiteral("» ");
        if (status == QLatin1String("error"))
            msg::warn(this,
                doc + QStringLiteral("не создан. ")
                    + error_text(
                        repo::generation_error(ctx.db(), row->to_int("id")).value_or(QStringLiteral("internal"))));
        else if (status == QLatin1String("cancelled"))
            msg::warn(this, doc + QStringLiteral("не создан: создание отменено."));
        else
            msg::warn(this, doc + QStringLiteral("ещё не создан: подготовка не завершена."));
        return;
    }
    // This covers a finished generation without a path as well as a file that was moved or
    // deleted.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        msg::warn(this, NO_FILE);
        return;
    }
    try {
        open_file(path);
    } catch (const OpenFileError& e) {
        msg::warn(this, error_text(e));
    }
}

void ProceduralTab::create_restore_motion()
{
    // Hidden before create, so the offer cannot be clicked again while the motion is being
    // prepared.
    btn_motion->hide();
    create(procedural::RESTORE_MOTION);
}

} // namespace verdolina::ui
