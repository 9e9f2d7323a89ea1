// The panel's applicability ranking: the allowed acts, the pre-send
// preview, the queued task and the merge of its result into the cards.
#include "expert_mode/expert_mode.h"
#include "practice/rank.h"
#include "ui/app_context.h"
#include "ui/dialogs/proc_preview.h"
#include "ui/errors.h"
#include "ui/expert_ui.h"
#include "ui/msg.h"
#include "ui/pages/practice/act_card.h"
#include "ui/pages/practice/practice_panel.h"
#include "ui/practice/rank_tasks.h"
#include "ui/widgets.h"
#include "util/text.h"

#include <QPlainTextEdit>
#include <QPushButton>

namespace verdolina::ui {

using practice::Act;
namespace TaskStatus = tasks::TaskStatus;

namespace {

const QString NOTHING_TICKED = QStringLiteral("Отметьте акты, применимость которых нужно оценить.");
const QString QUOTA_TEXT = QStringLiteral("Достигнут лимит использования сервиса: анализ приостановлен и продолжится "
                                          "автоматически, как только сервис снова начнёт принимать запросы.");

} // namespace

// A task id comes back only with expert_consent given, when the ranking starts at once. On the
// preview path nullopt is the normal answer, because the task is queued later by the dialog's
// finished handler, so a caller must not read it as a failure.
std::optional<std::int64_t> PracticePanel::analyze(std::optional<std::int64_t> expert_consent)
{
    std::vector<Act> ticked = checked_acts();
    if (ticked.empty()) {
        msg::info(this, NOTHING_TICKED);
        return std::nullopt;
    }
    // busy covers the preparation and the running task, dialog covers the open preview; while
    // either is set, no second ranking is started.
    if (busy || dialog)
        return std::nullopt;
    auto permitted = practice::rank_allowed(ctx.db(), case_id, ticked);
    const std::vector<Act> allowed = std::move(permitted.first);
    const int excluded = permitted.second;
    // Assigned on each run that gets this far, so the note of an earlier ranking disappears when
    // nothing is excluded. With 5 ticked acts and 2 excluded, the note is built for 2 and
    // _with_note puts it before the later status texts.
    rank_note = excluded ? practice::excluded_text(excluded) : QString();
    if (allowed.empty()) {
        msg::info(this, rank_note);
        status->show_text(rank_note, QStringLiteral("warn"));
        return std::nullopt;
    }
    // The query of the last search wins over later edits of the field.
    const QString q = sent_query && !sent_query->isEmpty() ? *sent_query : util::strip(query->toPlainText());
    if (expert_consent)
        return _start_rank(case_id, allowed, q, std::nullopt, expert_consent);

    // Copied because case_id may change while the preview is being built; _show_rank_preview
    // compares the two.
    const std::optional<std::int64_t> cid = case_id;
    core::Core* core = ctx.core.get();
    busy = true;
    _update_buttons();
    status->show_text(QStringLiteral("Готовим данные для проверки перед отправкой…"), QStringLiteral("info"));
    // The work function captures the core pointer and copies, not the panel. Both callbacks clear
    // busy, and any new way out of the preparation has to do the same, or analyze keeps returning
    // early.
    ctx.bridge->submit_to(
        this, [core, cid, q, allowed] { return practice::rank_preview(*core, cid, q, allowed); },
        [this, cid, allowed](procedural::PreviewItems items) { _show_rank_preview(cid, allowed, items); },
        [this](std::exception_ptr e) { _rank_preview_failed(e); });
    return std::nullopt;
}

// The acts are filtered before the question, so the consent record counts those allowed to go and
// not all the ticked ones: 5 ticked with 2 excluded are recorded as 3. analyze then repeats both
// checks itself.
std::optional<std::int64_t> PracticePanel::analyze_expert()
{
    std::vector<Act> ticked = checked_acts();
    if (ticked.empty()) {
        msg::info(this, NOTHING_TICKED);
        return std::nullopt;
    }
    const auto allowed = practice::rank_allowed(ctx.db(), case_id, ticked).first;
    // There is nothing to consent to here; analyze is called without consent for its message about
    // the excluded acts.
    if (allowed.empty())
        return analyze();
    const std::optional<std::int64_t> row = expert_ui::confirm_and_record(
        this, ctx.db(), expert_mode::task_label(practice::KIND), case_id, std::int64_t(allowed.size()));
    if (!row)
        return std::nullopt;
    return analyze(row);
}

void PracticePanel::_rank_preview_failed(const std::exception_ptr& exc)
{
    busy = false;
    _update_buttons();
    status->show_text(error_text(exc), QStringLiteral("danger"));
}

// The background part is over, so busy is released on every path, including the one for a changed
// case. Once the dialog is open, the dialog pointer takes over the job of holding off another
// analyze call.
void PracticePanel::_show_rank_preview(
    std::optional<std::int64_t> cid, const std::vector<Act>& allowed, const procedural::PreviewItems& items)
{
    busy = false;
    _update_buttons();
    if (cid != case_id) {
        status->show_text(QStringLiteral("Выбрано другое дело — анализ не запущен."), QStringLiteral("warn"));
        return;
    }
    ProcPreviewDialog::Options options;
    options.hint = RANK_PREVIEW_HINT;
    options.db = &ctx.db();
    options.task = expert_mode::task_label(practice::KIND);
    options.case_id = cid;
    auto* dlg = new ProcPreviewDialog(items, practice::RANK_DOC_TYPE, this, options);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->setWindowTitle(QStringLiteral("Проверьте данные перед анализом"));
    dlg->btn_go->setText(QStringLiteral("&Начать анализ"));
    dialog = dlg;
    // dlg still exists while finished is delivered, so its expert_consent can be read although the
    // dialog deletes itself on close. The case is compared again because it may have changed while
    // the dialog was open.
    connect(dlg, &QDialog::finished, this, [this, dlg, cid, allowed, items](int result) {
        dialog = nullptr;
        if (result == 0 || cid != case_id) {
            _update_buttons();
            return;
        }
        // Goal and query are read from the preview items after the dialog has ended, not from the
        // input field.
        const auto [goal, q] = practice::split_rank_preview(items);
        // Length is counted in code points, not UTF-16 units: an emoji outside the basic plane
        // counts as 1, where QString::size would give 2.
        if (util::code_points(q) < practice::QUERY_MIN) {
            msg::warn(this, QStringLiteral("Запрос пуст после правок в предпросмотре."));
            return;
        }
        _start_rank(cid, allowed, q, goal, dlg->expert_consent);
    });
    dlg->open();
}

std::int64_t PracticePanel::_start_rank(std::optional<std::int64_t> cid, const std::vector<Act>& ranked,
    const QString& q, const std::optional<QString>& goal, std::optional<std::int64_t> expert_consent)
{
    practice::RankOptions options;
    options.mode = QStringLiteral("deep");
    options.expert_consent = expert_consent;
    options.goal_anon = goal;
    const std::int64_t tid = ctx.practice->start_rank(cid, ranked, q, options);
    // The id is registered before run_task because _progress and _task_settled ignore ids that are
    // not in tasks. task_case remembers which case the ranking belongs to, as the panel may show
    // another one when it ends.
    tasks.insert(tid);
    task_case[tid] = cid;
    last_task = tid;
    busy = true;
    _update_buttons();
    status->show_text(
        _with_note(QStringLiteral("Нейромодуль оценивает применимость актов: ") + QString::number(ranked.size())
            + QStringLiteral(". Ход выполнения — внизу левой панели; при обрыве сети анализ "
                             "продолжится автоматически.")),
        QStringLiteral("info"));
    ctx.run_task(tid);
    return tid;
}

QString PracticePanel::_with_note(const QString& text) const
{
    return rank_note.isEmpty() ? text : rank_note + u' ' + text;
}

void PracticePanel::_progress(const tasks::ProgressEvent& ev)
{
    if (!tasks.count(ev.task_id))
        return;
    // Just the two waiting states change the status line; other states leave the present text
    // standing.
    if (ev.status == TaskStatus::WAITING_NETWORK)
        status->show_text(retry_wait_text(*ctx.core->queue, ev.task_id,
                              QStringLiteral("Нет соединения с сервером: анализ приостановлен и продолжится "
                                             "автоматически.")),
            QStringLiteral("warn"));
    else if (ev.status == TaskStatus::WAITING_QUOTA)
        status->show_text(QUOTA_TEXT, QStringLiteral("warn"));
}

void PracticePanel::_task_settled(const tasks::Task& task)
{
    if (task.kind != practice::KIND || !tasks.count(task.id))
        return;
    // For a state that is not final the id stays in tasks, so the later, final signal is still
    // recognised.
    if (task.status != TaskStatus::DONE && task.status != TaskStatus::FAILED && task.status != TaskStatus::CANCELLED)
        return;
    tasks.erase(task.id);
    std::optional<std::int64_t> cid = case_id;
    if (auto it = task_case.find(task.id); it != task_case.end()) {
        cid = it->second;
        task_case.erase(it);
    }
    busy = false;
    const bool done = task.status == TaskStatus::DONE;
    const QString failure = error_text(task.error.value_or(QStringLiteral("internal")));
    // The result belongs to a case no longer shown, so the cards are left alone. A finished
    // ranking still announces the history change.
    if (cid != case_id) {
        if (done) {
            emit ctx.data_changed(QStringLiteral("history"));
            status->show_text(QStringLiteral("Анализ применимости по ранее выбранному делу завершён. Выдача другого "
                                             "дела здесь не показывается."),
                QStringLiteral("info"));
        } else {
            status->show_text(QStringLiteral("Анализ применимости по ранее выбранному делу не выполнен. ") + failure,
                QStringLiteral("warn"));
        }
        _update_buttons();
        return;
    }
    if (done) {
        std::map<QString, Act> ranked;
        for (Act& a : ctx.practice->result_acts(task.id))
            ranked.emplace(a.id, std::move(a));
        // The ticks are read before show_acts gets the new list, and handed to it so the user's
        // selection survives the update.
        std::set<QString> ticked;
        for (const Act& a : checked_acts())
            ticked.insert(a.id);
        // Acts without a result keep their old entry, so the excluded and unticked ones are not
        // lost: for A, B, C with a result for B alone, the list becomes A, ranked B, C.
        std::vector<Act> merged;
        merged.reserve(acts.size());
        for (const Act& a : acts) {
            auto it = ranked.find(a.id);
            merged.push_back(it != ranked.end() ? it->second : a);
        }
        show_acts(merged, ticked);
        // This counts the analysed acts of the whole list, so one analysed in an earlier run is
        // included too.
        const auto n = std::count_if(acts.begin(), acts.end(), [](const Act& a) { return a.analyzed(); });
        status->show_text(_with_note(QStringLiteral("Анализ готов: оценено актов — ") + QString::number(n)
                              + QStringLiteral(". Акты упорядочены по релевантности. Проверьте выводы по "
                                               "первоисточнику; отметьте нужные и нажмите «Сохранить в дело».")),
            QStringLiteral("warn"));
        emit ctx.data_changed(QStringLiteral("history"));
    } else {
        status->show_text(QStringLiteral("Анализ применимости не выполнен. ") + failure, QStringLiteral("danger"));
    }
    _update_buttons();
}

} // namespace verdolina::ui
