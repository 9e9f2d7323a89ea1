// A task waiting for a repeat after the service refused its request reads
// as that refusal on every page that follows it, never as a lost network;
// a task waiting for the network reads as each page's own text for that.
#include "api/errors.h"
#include "case_ui_fixture.h"
#include "practice/act.h"
#include "tasks/contract_review.h"
#include "tasks/folder_analysis.h"
#include "ui/analytics/analytics.h"
#include "ui/app_context.h"
#include "ui/contract_flow.h"
#include "ui/errors.h"
#include "ui/flow.h"
#include "ui/pages/analytics_tab.h"
#include "ui/pages/case_card.h"
#include "ui/pages/contract_page.h"
#include "ui/pages/practice/practice_panel.h"
#include "ui/pages/procedural_tab.h"
#include "ui/pages/summarize.h"
#include "ui/procedural/procedural.h"
#include "ui/widgets.h"

#include <QLabel>
#include <QTableWidget>
#include <functional>
#include <gtest/gtest.h>

namespace verdolina::ui {
namespace {

using util::Json;

// Both are what a task stored with the code `internal` must read as. The full form names the cause
// and serves notices; the row form leaves it out and serves table cells.
const QString REFUSED
    = QStringLiteral("Нейромодуль отклонил запрос (внутренняя ошибка сервера), повторим автоматически");
const QString REFUSED_ROW = QStringLiteral("Нейромодуль отклонил запрос, повторим автоматически");

// Puts the pages side by side on one context and one queue, so each surface is fed in the same way
// and differs in just its own text.
struct RetryWaits : testing::CaseUi {
    RetryWaits()
        : CaseUi(std::make_shared<testing::Offline>())
        , card(*ctx, FolderAnalysisStart {})
        , contract_flow(*ctx, nullptr)
        , contract(*ctx, contract_flow)
        , analysis_flow(*ctx, nullptr)
        , summarize(*ctx, analysis_flow)
        , practice(*ctx, true)
    {
        std::tie(std::ignore, std::ignore, case_id, std::ignore) = two_civil_cases();
        card.open_case(case_id);
    }
    // A task of `kind` that waits for a repeat with `code` stored, as the
    // runner leaves it after a failed attempt.
    std::int64_t waiting(const QString& kind, const Json& payload, const QString& code)
    {
        const auto id = ctx->core->queue->enqueue(kind, payload, QStringLiteral("request"));
        ctx->core->queue->update(
            id, tasks::TaskFields().status(tasks::TaskStatus::WAITING_NETWORK).error(code).attempts(1));
        return id;
    }
    std::int64_t generation(const QString& task_type)
    {
        return db().insert("INSERT INTO generation(case_id, task_type, doc_type, status) VALUES(?,?,?,?)",
            { case_id, task_type, QStringLiteral("Документ"), tasks::TaskStatus::WAITING_NETWORK });
    }
    // A generation row of `task_type` filled by a waiting task of `kind`.
    std::int64_t generating(const QString& kind, const QString& task_type, const QString& code)
    {
        // The row has to exist first: its id goes into the payload as generation_id and is what
        // ties the task to the line in the page's history.
        const auto gen = generation(task_type);
        return waiting(
            kind, { { "case_id", case_id }, { "generation_id", gen }, { "task_type", task_type.toStdString() } }, code);
    }
    std::int64_t in_history(const QString& kind, const QString& module, const QString& code)
    {
        // The history row points at its task through the title, so the task comes first: task 7 is
        // stored as task:7.
        const auto id = waiting(kind, { { "case_id", case_id }, { "title", "Договор" } }, code);
        db().insert(
            "INSERT INTO request_history(module, title) VALUES(?, ?)", { module, QStringLiteral("task:%1").arg(id) });
        return id;
    }
    void report(std::int64_t id)
    {
        // The event is the same for both codes, down to its detail text Внутренняя ошибка, which
        // even a lost network gets. A page that reads right for both must therefore have taken the
        // code from the stored task and not from the event.
        tasks::ProgressEvent ev { id, QStringLiteral("request"), QStringLiteral("Запрос"), 0.0, 50.0,
            tasks::TaskStatus::WAITING_NETWORK, QStringLiteral("Внутренняя ошибка") };
        emit ctx->progress(ev);
    }
    // An empty table gives an empty string, so a missing row fails the comparison instead of
    // dereferencing a null item. Row 0 has to be the newest entry, because the second run of a
    // surface adds a row to the one left by the first.
    static QString cell(QTableWidget* t, int column) { return t->rowCount() ? t->item(0, column)->text() : QString(); }

    std::int64_t case_id = 0;
    CaseCard card;
    // Members are built in the order of declaration, and a page takes its flow in the constructor,
    // so a flow has to stay above its page.
    ContractFlow contract_flow;
    ContractPage contract;
    AnalysisFlow analysis_flow;
    SummarizePage summarize;
    PracticePanel practice;
};

TEST_F(RetryWaits, ARefusalReadsAsOneAndALostNetworkAsEachPageSaysIt)
{
    auto& proc = *static_cast<ProceduralTab*>(card.procedural);
    auto& analytics = *static_cast<AnalyticsTab*>(card.analytics);
    const QString analysis = QStringLiteral("outcome_estimate");
    const QString contract_module = ctx->core->contract_review->HISTORY_MODULE();
    const QString summarize_module = ctx->core->folder_analysis->HISTORY_MODULE();
    struct Surface {
        const char* name;
        // Makes the waiting task, tells the page and reads what it shows.
        std::function<QString(const QString& code)> shown;
        QString no_network;
        QString refused;
    };
    const Surface surfaces[] = {
        { "contract phase line",
            [&](const QString& code) {
                // The page is told which task it follows before the event goes out; without that
                // the event would belong to a task it does not follow.
                contract.task_id = waiting(tasks::contract_review::KIND, Json::object(), code);
                report(*contract.task_id);
                return contract.phases->text();
            },
            phases_html(2, contract_page::NETWORK_NOTE), phases_html(2, REFUSED) },
        { "contract history",
            [&](const QString& code) {
                report(in_history(tasks::contract_review::KIND, contract_module, code));
                return cell(contract.history, 3);
            },
            TASK_STATUS.value(tasks::TaskStatus::WAITING_NETWORK), REFUSED_ROW },
        { "procedural notice",
            [&](const QString& code) {
                // The notice needs two links: the generation row, and the entry in proc.tasks that
                // marks the task as one this page follows.
                const auto id = generating(procedural::KIND, procedural::TASK_TYPE, code);
                proc.tasks.insert(id, procedural::TASK_TYPE);
                report(id);
                return proc.notice()->text();
            },
            QStringLiteral("Нет соединения с сервером: генерация приостановлена и продолжится автоматически после "
                           "восстановления сети."),
            REFUSED },
        { "procedural history",
            [&](const QString& code) {
                // The task is not entered in proc.tasks, so the row must get its text from the
                // generation and the stored task alone.
                report(generating(procedural::KIND, procedural::TASK_TYPE, code));
                return cell(proc.table, 2);
            },
            gen_status_label(tasks::TaskStatus::WAITING_NETWORK), REFUSED_ROW },
        { "analytics notice",
            [&](const QString& code) {
                const auto id = generating(analytics::KIND, analysis, code);
                analytics.tasks.insert(id, analysis);
                report(id);
                return analytics.notice()->text();
            },
            QStringLiteral("Нет соединения с сервером: анализ приостановлен и продолжится автоматически после "
                           "восстановления сети."),
            REFUSED },
        { "analytics history",
            [&](const QString& code) {
                report(generating(analytics::KIND, analysis, code));
                return cell(analytics.table, 2);
            },
            gen_status_label(tasks::TaskStatus::WAITING_NETWORK), REFUSED_ROW },
        { "court-practice ranking",
            [&](const QString& code) {
                // Court practice gets no generation row here: the payload carries just the case,
                // and practice.tasks holds bare ids with no task type.
                const auto id = waiting(practice::KIND, { { "case_id", case_id } }, code);
                practice.tasks.insert(id);
                report(id);
                return practice.status->text();
            },
            QStringLiteral("Нет соединения с сервером: анализ приостановлен и продолжится автоматически."), REFUSED },
        { "folder-analysis history",
            [&](const QString& code) {
                report(in_history(tasks::folder_analysis::KIND, summarize_module, code));
                return cell(summarize.history, 2);
            },
            TASK_STATUS.value(tasks::TaskStatus::WAITING_NETWORK), REFUSED_ROW },
        { "progress text",
            [&](const QString& code) {
                // No page takes part here. The event carries an empty detail, and the queue is
                // passed along so that the function can look up the code by the task id.
                const auto id = waiting(tasks::folder_analysis::KIND, { { "case_id", case_id } }, code);
                return emit_progress_text(
                    { id, {}, QStringLiteral("Сбор"), 0, 0, tasks::TaskStatus::WAITING_NETWORK, {} },
                    ctx->core->queue.get());
            },
            QStringLiteral("Нет соединения, повторим автоматически"), REFUSED },
    };
    for (const Surface& s : surfaces) {
        SCOPED_TRACE(s.name);
        // Both runs use the same page, so the refusal also has to replace the text left by the
        // lost network.
        EXPECT_EQ(s.shown(QStringLiteral("network")), s.no_network);
        EXPECT_EQ(s.shown(QStringLiteral("internal")), s.refused);
    }
}

// The rule itself: only a code of the service names a refusal, and the
// cause is always in words.
TEST(RetryWaitText, OnlyAServiceCodeNamesARefusal)
{
    // Stands for a page's own text, which must come back unchanged unless the code is one of the
    // service.
    const QString net = QStringLiteral("нет сети");
    // A missing code, an empty one and `network` all give the page's text, and there the form
    // makes no difference. The form counts with a service code: Full puts the cause in brackets,
    // Short leaves it out.
    const struct {
        std::optional<QString> code;
        WaitForm form;
        QString text;
    } cases[] = {
        { std::nullopt, WaitForm::Full, net },
        { QString(), WaitForm::Full, net },
        { QStringLiteral("network"), WaitForm::Short, net },
        { QStringLiteral("upstream_overloaded"), WaitForm::Full,
            QStringLiteral("Нейромодуль отклонил запрос (нейромодуль перегружен), повторим автоматически") },
        { QStringLiteral("upstream_overloaded"), WaitForm::Short, REFUSED_ROW },
    };
    for (const auto& c : cases)
        EXPECT_EQ(retry_wait_text(c.code, net, c.form), c.text) << c.code.value_or("(none)").toStdString();
    // The status outranks the code: a running task keeps its own label although `internal` is
    // still stored.
    EXPECT_EQ(row_status_text(tasks::TaskStatus::RUNNING, QStringLiteral("internal"), QStringLiteral("Выполняется")),
        "Выполняется")
        << "a code left from an earlier wait";
}

} // namespace
} // namespace verdolina::ui
