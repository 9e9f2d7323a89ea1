// The contract-review page over a real application context (files listed
// and refused, the start through the flow, the phase line, settled tasks,
// the history) and the result window (its rendering, its counts and tabs,
// the export to Word with the main file opened, also after a close).
#include "case_ui_fixture.h"
#include "docx/procedural.h"
#include "fake_opener.h"
#include "support/fake_service.h"
#include "tasks/contract_review.h"
#include "test_bridge_support.h"
#include "ui/contract_flow.h"
#include "ui/dialogs/contract_result.h"
#include "ui/dialogs/preview.h"
#include "ui/errors.h"
#include "ui/pages/contract_page.h"
#include "ui/widgets.h"
#include "util/path.h"

#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBrowser>
#include <atomic>
#include <fstream>

using namespace verdolina;
namespace vt = verdolina::testing;
namespace fs = std::filesystem;
using util::Json;

namespace {

using vt::spin_until;

// Base for the page tests and the result-window tests. It replaces the application's prompts with
// lambdas that write into the lists below, and swaps the file opener for a fake, so a test can
// drive page, flow and window without a box to answer or a program to start, then compare what was
// said and opened.
struct Contract : vt::CaseUi {
    Contract()
    {
        // The prompt table is taken by reference, so the assignments below replace the handlers
        // that the page and the flow really call.
        auto& p = ui::msg::prompts();
        p.warn = [this](QWidget*, const QString& text, const QString&) { warnings << text; };
        p.error = [this](QWidget*, const QString& text, const QString&) { errors << text; };
        // The answer is whatever the test put in chosen_files beforehand. The filter is noted so
        // that a test can check both its text and how often the dialog was asked for.
        p.open_files = [this](QWidget*, const QString&, const QString&, const QString& filter) {
            filters << filter;
            return chosen_files;
        };
        // Installing an opener hands back the one it replaces, which has to be kept for the
        // destructor. The fake writes through a pointer to `opened`, so it must be gone before
        // that member is.
        previous_opener = platform::set_file_opener(std::make_unique<vt::FakeOpener>(&opened));
    }
    // The destructor body runs before the members are destroyed, so the original opener is back in
    // place while `opened` still exists.
    ~Contract() override { platform::set_file_opener(std::move(previous_opener)); }

    // Writes `text` byte for byte under `name`, whatever the extension: "Аренда.PDF" holds plain
    // text, which is enough where only the name matters. Calling it again with the same name
    // overwrites the file.
    QString file(const QString& name, const std::string& text = "Договор аренды.")
    {
        const fs::path p = dir / "in" / util::path_from_qstring(name);
        fs::create_directories(p.parent_path());
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the content is on disk before the path is returned.
        std::ofstream(p, std::ios::binary) << text;
        return util::path_to_qstring(p);
    }
    // A finished review with its history row; `reply` is the stored answer.
    std::int64_t review(const QString& reply, const QString& title = QStringLiteral("Договор поставки"))
    {
        // The answer goes in first because its row id is needed twice below: in the task's payload
        // and in the history row.
        const auto gen
            = db().insert("INSERT INTO generation(task_type, output_json) VALUES('contract_review', ?)", { reply });
        // The title and the side shown in the history come from this payload: side1 with
        // "Арендатор" reads as "Сторона 1 (Арендатор)".
        const auto id = ctx->core->queue->enqueue("contract_review",
            { { "generation_id", gen }, { "title", title.toStdString() }, { "side", "side1" },
                { "side_name", "Арендатор" } },
            QStringLiteral("review"));
        // Nothing runs the task. The status is simply set to done, so that the review counts as
        // finished with the stored reply as its result.
        ctx->core->queue->update(id, tasks::TaskFields().status(tasks::TaskStatus::DONE));
        // The title column carries the link "task:<id>" and not a readable name. That is how a
        // history row finds its task, and why deleting the task leaves a row that leads nowhere.
        db().insert("INSERT INTO request_history(module, title, generation_id) VALUES(?, ?, ?)",
            { ctx->core->contract_review->HISTORY_MODULE(), QStringLiteral("task:%1").arg(id), gen });
        return id;
    }

    std::unique_ptr<platform::FileOpener> previous_opener;
    std::vector<fs::path> opened;
    QStringList warnings, errors, filters, chosen_files;
};

// Adds a live flow and page to the base, with two helpers that make up progress events and settled
// tasks, so that most page behaviour can be tested without running a review.
struct ContractScreen : Contract {
    ContractScreen()
        : flow(*ctx, nullptr)
        , page(*ctx, flow)
    {
    }
    // The event is addressed to the page's own task, or to id 0 when none was started. The 57.9 is
    // deliberately not whole: notes must read "57 %", which tells cutting off from rounding.
    tasks::ProgressEvent event(const QString& stage, const QString& status, std::optional<QString> message = {})
    {
        return { page.task_id.value_or(0), stage, QStringLiteral("Формирование запроса"), 10.0, 57.9, status,
            std::move(message) };
    }
    // Builds the task in memory only, with no row in the queue, so a test can announce any id and
    // status it likes, including an id the page never started.
    tasks::Task settled(std::int64_t id, const QString& status, std::optional<QString> error = {},
        const QString& kind = tasks::contract_review::KIND)
    {
        tasks::Task t;
        t.id = id;
        t.kind = kind;
        t.status = status;
        t.error = std::move(error);
        return t;
    }
    // The order of these two members matters: the page is built with a reference to the flow, so
    // the flow has to be constructed first and destroyed last.
    ui::ContractFlow flow;
    ui::ContractPage page;
};

// --- page ---

TEST(PhaseLine, MarksDonePhasesCurrentAndPendingAndEscapesTheNote)
{
    // Each prefix pairs a colour with a mark that only one phase state uses, so counting a prefix
    // counts the phases in that state.
    const QString done = QStringLiteral("<span style='color:#1f9d61'>✓ ");
    const QString current = QStringLiteral("<b style='color:#2f6fed'>● ");
    const QString pending = QStringLiteral("<span style='color:#8b94a8'>○ ");
    struct Case {
        int current;
        int done, now, pending;
    };
    // There are four phases, and the three counts add up to 4 in each row. With 2 as the current
    // index, phases 0 and 1 are done, 2 is current and 3 is pending; -1 means not started and 4
    // means all done.
    for (const Case c : { Case { -1, 0, 0, 4 }, Case { 0, 0, 1, 3 }, Case { 2, 2, 1, 1 }, Case { 4, 4, 0, 0 } }) {
        SCOPED_TRACE(c.current);
        const QString html = ui::phases_html(c.current);
        EXPECT_EQ(html.count(done), c.done);
        EXPECT_EQ(html.count(current), c.now);
        EXPECT_EQ(html.count(pending), c.pending);
        // Four phases need three arrows whatever their state, and without a note there is no line
        // break.
        EXPECT_EQ(html.count(QStringLiteral(" &nbsp;→&nbsp; ")), 3);
        EXPECT_FALSE(html.contains(QStringLiteral("<br>")));
    }
    EXPECT_TRUE(ui::phases_html(0).startsWith(current + QStringLiteral("Извлечение текста</b>")));
    // The end of the string pins two things at once: with phase 2 current the last phase is still
    // pending, and the note follows on its own line in grey.
    EXPECT_TRUE(ui::phases_html(2, QStringLiteral("Шаг · 10 %"))
                    .endsWith(pending
                        + QStringLiteral("Работа нейромодуля</span><br><span style='color:#6b7487'>Шаг · "
                                         "10 %</span>")));
    // A note names documents: its markup shows as text.
    EXPECT_TRUE(ui::phases_html(1, QStringLiteral("<b>&")).endsWith(QStringLiteral("&lt;b&gt;&amp;</span>")));
}

TEST_F(ContractScreen, AFreshPageWaitsForFilesWithTheNeutralSideAndStandardMode)
{
    // Index -1 is the state before a start, so a fresh page must draw the same line as
    // phases_html(-1).
    EXPECT_EQ(page.phases->text(), ui::phases_html(-1));
    EXPECT_TRUE(page.status->isHidden());
    EXPECT_EQ(page.side->currentData().toString(), "neutral");
    EXPECT_FALSE(page.side_name->isEnabled());
    EXPECT_EQ(page.mode->currentData().toString(), "standard");
    EXPECT_FALSE(page.btn_start->isEnabled());
    // Picking index 0 opens the role field and index 2 closes it again. Closing only disables the
    // field; its text must survive a change of mind.
    page.side->setCurrentIndex(0);
    EXPECT_TRUE(page.side_name->isEnabled());
    page.side_name->setText(QStringLiteral("Арендатор"));
    page.side->setCurrentIndex(2);
    EXPECT_FALSE(page.side_name->isEnabled());
    EXPECT_EQ(page.side_name->text(), "Арендатор") << "the role stays for the start";
}

TEST_F(ContractScreen, ListsSupportedFilesOnceAndNamesTheRefusedOnesInOneLine)
{
    // The upper-case extension checks that the supported types are matched without regard to case.
    // The request's name is then taken from the file name without its extension.
    const QString lease = file(QStringLiteral("Аренда.PDF"));
    chosen_files = { lease };
    page.pick_files();
    // One entry in the list also proves that the dialog was asked for exactly once.
    EXPECT_EQ(filters, QStringList { ui::contract_page::FILE_FILTER });
    EXPECT_EQ(page.paths(), QStringList { lease });
    EXPECT_EQ(page.files->item(0)->toolTip(), lease);
    EXPECT_EQ(page.name->text(), "Аренда");
    EXPECT_TRUE(page.status->isHidden()) << "nothing refused, nothing said";
    EXPECT_TRUE(page.btn_start->isEnabled());

    // Another spelling of the listed path, an archive, a file without an
    // extension, a second file and a missing one, in one choice.
    const QString folder = QFileInfo(lease).absolutePath();
    const QString appendix = file(QStringLiteral("Приложение 1.docx"));
    // Six entries leave one new file. The "/./" spelling is recognised as the listed lease, the
    // archive and README are refused by name, the appendix is taken once although given twice, and
    // the missing file is skipped without being named.
    page.add_files({ folder + QStringLiteral("/./") + QStringLiteral("Аренда.PDF"), file(QStringLiteral("архив.zip")),
        file(QStringLiteral("README")), appendix, appendix, folder + QStringLiteral("//нет такого.docx") });
    EXPECT_EQ(page.paths(), (QStringList { lease, appendix }));
    EXPECT_EQ(page.status->text(), "Не поддерживается: архив.zip, README");
    EXPECT_EQ(page.status->property("kind").toString(), "warn");
    EXPECT_EQ(page.name->text(), "Аренда") << "the first file named the request once";

    // The lower row goes first, so that the lease is still at row 0 for the second removal.
    page.files->setCurrentRow(1);
    page.remove_selected();
    page.files->setCurrentRow(0);
    page.remove_selected();
    EXPECT_TRUE(page.paths().isEmpty());
    EXPECT_FALSE(page.btn_start->isEnabled());
    EXPECT_EQ(page.name->text(), "Аренда");
    // Removing files touches neither the earlier refusal nor the request's name, even when the
    // list becomes empty.
    EXPECT_EQ(page.status->text(), "Не поддерживается: архив.zip, README");
}

TEST_F(ContractScreen, StartHandsTheChoiceToTheFlowAndRefusalsLeaveThePageAsItWas)
{
    // With nothing listed the start ends in an information box and no task is created, so task_id
    // stays empty.
    page.start();
    EXPECT_EQ(infos, QStringList { "Загрузите хотя бы один документ." });
    EXPECT_FALSE(page.task_id);

    // A file gone before the start cannot be copied: an error box, nothing kept.
    const QString gone = file(QStringLiteral("Аренда.docx"));
    // The file must exist while it is added, since a missing one would not be listed. It is
    // deleted only afterwards, so that the failure happens in the start itself.
    page.add_files({ gone });
    fs::remove(util::path_from_qstring(gone));
    page.start();
    EXPECT_EQ(errors,
        QStringList { "Не удалось скопировать документ «Аренда.docx»: файл не найден (перемещён или удалён)." });
    EXPECT_FALSE(page.task_id);
    // A failed start must leave the page ready for another try: the button enabled and the phase
    // line still in its initial state.
    EXPECT_TRUE(page.btn_start->isEnabled());
    EXPECT_EQ(page.phases->text(), ui::phases_html(-1));

    // Clearing the list widget is enough to forget the earlier file: paths() holds only the new
    // one further down.
    page.files->clear();
    page.add_files({ file(QStringLiteral("Поставка.txt")) });
    // The padding shows where trimming happens: the payload gets "Поставка угля" while the field
    // keeps the text as typed.
    page.name->setText(QStringLiteral("  Поставка угля  "));
    page.side->setCurrentIndex(1);
    page.side_name->setText(QStringLiteral("   "));
    page.mode->setCurrentIndex(1);
    page.start();
    // An assertion and not an expectation, because the next line dereferences the id. The
    // collected error texts explain a failure.
    ASSERT_TRUE(page.task_id) << errors.join('|').toStdString();
    const tasks::Task t = ctx->core->queue->get(*page.task_id);
    EXPECT_EQ(t.kind, "contract_review");
    EXPECT_EQ(t.payload.value("side", ""), "side2");
    EXPECT_TRUE(t.payload["side_name"].is_null()) << "a blank role is none";
    EXPECT_EQ(t.payload.value("mode", ""), "deep");
    EXPECT_EQ(t.payload.value("title", ""), "Поставка угля");
    // The files are still listed at this point, so it is the running review that keeps the button
    // disabled, which prevents a second start of the same check.
    EXPECT_FALSE(page.btn_start->isEnabled());
    EXPECT_EQ(page.phases->text(), ui::phases_html(0));
    EXPECT_EQ(page.status->property("kind").toString(), "info");
    EXPECT_TRUE(page.status->text().startsWith("Проверка запущена."));
    EXPECT_EQ(page.paths().size(), 1) << "the files stay listed while the review runs";
    EXPECT_EQ(page.name->text(), "  Поставка угля  ");
}

TEST_F(ContractScreen, ProgressOfItsOwnTaskDrawsThePhaseAndTheNote)
{
    // No task was started, so the event made below carries id 0 and must be ignored.
    const auto before = page.phases->text();
    page.on_progress(event("request", tasks::TaskStatus::RUNNING));
    EXPECT_EQ(page.phases->text(), before) << "nothing started yet";

    // Setting the id by hand stands in for a start. From here event() addresses its events to task
    // 7.
    page.task_id = 7;
    struct Case {
        const char* stage;
        QString status;
        std::optional<QString> message;
        int phase;
        QString note;
    };
    // A running task's note is the title, an optional message and the percentage. The "HTTP 502
    // retry" message is left out of it, while "Документ 2 из 3" is shown. The waiting states
    // replace the whole note with a fixed sentence, even where a message came along. A stage the
    // page does not know falls back to phase 0, and a finished task has no note.
    const Case cases[] = {
        { "request", tasks::TaskStatus::RUNNING, std::nullopt, 2, "Формирование запроса · 57 %" },
        { "request", tasks::TaskStatus::RUNNING, "Документ 2 из 3", 2, "Формирование запроса: Документ 2 из 3 · 57 %" },
        { "request", tasks::TaskStatus::RUNNING, "HTTP 502 retry", 2, "Формирование запроса · 57 %" },
        { "review", tasks::TaskStatus::WAITING_NETWORK, "Нет сети", 3, ui::contract_page::NETWORK_NOTE },
        { "review", tasks::TaskStatus::WAITING_QUOTA, std::nullopt, 3, ui::contract_page::QUOTA_NOTE },
        { "preview", tasks::TaskStatus::WAITING_INPUT, std::nullopt, 1, "Ожидает вашего решения." },
        { "unheard_of", tasks::TaskStatus::RUNNING, std::nullopt, 0, "Формирование запроса · 57 %" },
        { "done", tasks::TaskStatus::DONE, std::nullopt, 4, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stage) + " " + c.status.toStdString());
        page.on_progress(event(c.stage, c.status, c.message));
        EXPECT_EQ(page.phases->text(), ui::phases_html(c.phase, c.note));
    }
    // Task 8 is not the page's task 7. Had the event been accepted, the line would have gone back
    // from 4 to phase 3, which is where "review" is drawn.
    auto other = event("review", tasks::TaskStatus::RUNNING);
    other.task_id = 8;
    page.on_progress(other);
    EXPECT_EQ(page.phases->text(), ui::phases_html(4)) << "another task's event changes nothing";
}

TEST_F(ContractScreen, SettledTasksRefreshTheHistoryAndEndTheOwnReview)
{
    review(QStringLiteral("{}"));
    page.reload_history();
    ASSERT_EQ(page.history->rowCount(), 1);
    // This row is written straight to the database, so the page cannot know of it yet. The row
    // count therefore tells whether a refresh took place: 1 before, 2 after.
    review(QStringLiteral("{}"), QStringLiteral("Второй"));
    page.on_task(settled(99, tasks::TaskStatus::DONE, {}, QStringLiteral("folder_analysis")));
    EXPECT_EQ(page.history->rowCount(), 1) << "another kind: not even a refresh";
    // The page has no task of its own here, so a finished review may refresh the history but must
    // not put an outcome in the status line.
    page.on_task(settled(99, tasks::TaskStatus::DONE));
    EXPECT_EQ(page.history->rowCount(), 2) << "a review started elsewhere refreshes the history";
    EXPECT_TRUE(page.status->isHidden());

    const QString lease = file(QStringLiteral("Аренда.docx"));
    // The page compares ids only, so no queue row is needed for task 5 to count as its own review.
    page.task_id = 5;
    page.add_files({ lease });
    page.on_task(settled(5, tasks::TaskStatus::FAILED, QStringLiteral("bad_response")));
    EXPECT_EQ(page.status->text(), "Проверка не завершена. " + ui::error_text(QStringLiteral("bad_response")));
    EXPECT_EQ(page.status->property("kind").toString(), "danger");
    // After a failure the files stay and the start is enabled, so the user can try again without
    // choosing them anew.
    EXPECT_EQ(page.paths(), QStringList { lease });
    EXPECT_TRUE(page.btn_start->isEnabled());
    // The page still answers to id 5 after the failure. A cancelled task carries no error code,
    // hence the plain "Отменено." in place of an error text.
    page.on_task(settled(5, tasks::TaskStatus::CANCELLED));
    EXPECT_EQ(page.status->text(), "Проверка не завершена. Отменено.");
    // Waiting for input is not an end of the task, so the outcome already on display must not
    // change.
    page.on_task(settled(5, tasks::TaskStatus::WAITING_INPUT));
    EXPECT_EQ(page.status->text(), "Проверка не завершена. Отменено.") << "a stop is the flow's";

    // Success, unlike failure, empties the file list and the name, which also disables the start.
    page.on_task(settled(5, tasks::TaskStatus::DONE));
    EXPECT_EQ(page.phases->text(), ui::phases_html(4, QStringLiteral("Готово.")));
    EXPECT_TRUE(page.status->text().startsWith("Проверка завершена."));
    EXPECT_EQ(page.status->property("kind").toString(), "info");
    EXPECT_TRUE(page.paths().isEmpty());
    EXPECT_TRUE(page.name->text().isEmpty());
    EXPECT_FALSE(page.btn_start->isEnabled());

    // The next check being set up: the outcome of the last one goes, by a
    // file or by the request's name.
    page.add_files({ lease });
    // Adding a file puts the phase line back to its initial state and hides the status, so an old
    // outcome is not mistaken for one of the new check.
    EXPECT_EQ(page.phases->text(), ui::phases_html(-1));
    EXPECT_TRUE(page.status->isHidden());
    // Brings an outcome back on screen so that the second way of clearing it can be tested.
    page.on_task(settled(5, tasks::TaskStatus::FAILED, QStringLiteral("bad_response")));
    // Qt emits textEdited only for typing by the user and not for setText, so the test has to emit
    // it itself.
    emit page.name->textEdited(QStringLiteral("Новая"));
    EXPECT_TRUE(page.status->isHidden());
}

TEST_F(ContractScreen, TheHistoryShowsAReviewRunningOnceItRuns)
{
    const auto id = review(QStringLiteral("{}"));
    // The helper leaves the task done; moving it back to queued gives the state of a review that
    // was accepted but not yet begun.
    ctx->core->queue->update(id, tasks::TaskFields().status(tasks::TaskStatus::QUEUED));
    page.reload_history();
    ASSERT_EQ(page.history->rowCount(), 1);
    EXPECT_EQ(page.history->item(0, 3)->text(), "В очереди");
    // A long request runs with no news but its first report.
    ctx->core->queue->update(id, tasks::TaskFields().status(tasks::TaskStatus::RUNNING));
    // The queue update alone does not reach the table. The first progress report has to bring the
    // status column up to date, because a long request may send no other for a while.
    emit ctx->progress({ id, QStringLiteral("review"), QStringLiteral("Проверка"), 0.0, 40.0,
        tasks::TaskStatus::RUNNING, std::nullopt });
    EXPECT_EQ(page.history->item(0, 3)->text(), "Выполняется");
}

// A review run for real: through its pre-send preview to the service, which
// answers slowly, piece by piece.
struct ContractRun : ContractScreen {
    ContractRun()
    {
        // The service is a member and so is already listening when this body runs, which is why
        // its address can be used here.
        ctx->set_api_url(QString::fromStdString(svc.base_url()));
        ctx->core->tokens->update({ QStringLiteral("access-0"), QStringLiteral("refresh-0") });
        ctx->core->contract_review->pool = pages::PoolOptions {};
        svc.on("/llm/messages", [](const vt::ReceivedRequest&) {
            // The reply is valid JSON only as a whole; each piece sent below is a fragment that
            // the client has to join.
            const QString reply = QStringLiteral(R"({"summary": "Договор в целом приемлем.", "risks": []})");
            std::vector<vt::Chunk> chunks { vt::Chunk::event("start", { { "engine", "fake" } }) };
            // The text is cut as a QString, before the conversion to UTF-8, so no Cyrillic letter
            // is split between two events. Its 53 characters make five pieces at 0, 12, 24, 36 and
            // 48, each after a pause of 60, which spreads the reply out enough for several
            // progress reports.
            for (qsizetype at = 0; at < reply.size(); at += 12) {
                chunks.push_back(vt::Chunk::pause(60));
                chunks.push_back(vt::Chunk::event("delta", { { "text", reply.mid(at, 12).toStdString() } }));
            }
            chunks.push_back(vt::Chunk::event("done", { { "stop_reason", "end_turn" }, { "usage", Json::object() } }));
            return vt::Reply::events(std::move(chunks));
        });
    }
    vt::FakeService svc { vt::FakeService::Scheme::Http };
};

TEST_F(ContractRun, TheHistoryReadsRunningFromTheFirstStepOfARunToItsEnd)
{
    // Every status the row is given, in order, however briefly it holds.
    db().run("CREATE TEMP TABLE status_log(status TEXT)");
    // A temporary trigger belongs to the connection that created it, so it sees the updates made
    // through db()'s connection. It fires on updates and not on inserts: the "queued" a task is
    // born with is not logged. It also fires when the same status is written again.
    db().run("CREATE TEMP TRIGGER log_status AFTER UPDATE OF status ON main.task_queue "
             "BEGIN INSERT INTO status_log VALUES(NEW.status); END");
    page.add_files({ file(QStringLiteral("Аренда.txt"), "Договор аренды. Арендатор Петров Олег Ильич.") });
    page.start();
    ASSERT_TRUE(page.task_id) << errors.join('|').toStdString();
    const std::int64_t id = *page.task_id;
    // The run stops at the preview and waits for a decision. The wait has to keep the event loop
    // turning, since the dialog is opened from there.
    ASSERT_TRUE(spin_until([&] { return qobject_cast<ui::PreviewDialog*>(flow.dialog.data()); }))
        << errors.join('|').toStdString();

    // The history as the page shows it, at every step the run reports.
    QStringList seen;
    // Qt calls slots in the order they were connected. The page was built before this connection,
    // so its own handling of the same signal comes first and the cell is read as the user would
    // then see it.
    QObject::connect(ctx.get(), &ui::AppContext::progress, &page, [&](const tasks::ProgressEvent& ev) {
        if (ev.task_id == id && ev.status == tasks::TaskStatus::RUNNING)
            seen << ev.stage + QStringLiteral(": ") + page.history->item(0, 3)->text();
    });
    // Confirming the preview lets the run go on to the service. The flow then shows the result
    // window through the same `dialog` pointer, which is what the next wait looks at.
    qobject_cast<ui::PreviewDialog*>(flow.dialog.data())->btn_continue->click();
    ASSERT_TRUE(spin_until([&] { return qobject_cast<ui::ContractResultDialog*>(flow.dialog.data()); }))
        << errors.join('|').toStdString() << " " << ctx->core->queue->get(id).status.toStdString();

    // Makes sure that reports were collected at all, since the loop below would pass on an empty
    // list.
    ASSERT_TRUE(seen.contains(QStringLiteral("request: Выполняется"))) << seen.join('|').toStdString();
    // Five pieces arrive, but only three reports are demanded, which leaves room for pieces that
    // are reported together.
    EXPECT_GE(seen.count(QStringLiteral("review: Выполняется")), 3) << "the slow reply reports as it comes";
    for (const QString& s : seen)
        EXPECT_TRUE(s.endsWith(QStringLiteral(": Выполняется"))) << s.toStdString();
    EXPECT_EQ(page.history->item(0, 3)->text(), "Готово");
    // The row itself: queued only while it waits for a run (after the
    // preview's confirmation), never between two steps of one.
    QStringList statuses;
    // Repeats in a row are folded into one, because the trigger also logs writes that do not
    // change the status. Only the transitions matter here.
    for (const auto& r : db().query("SELECT status FROM status_log ORDER BY rowid"))
        if (statuses.isEmpty() || statuses.last() != r.to_text("status"))
            statuses << r.to_text("status");
    // Read as a path: the task runs up to the preview, waits for the user, is queued once by the
    // confirmation, runs again and ends. A further "queued" between two steps would show up as an
    // extra entry.
    EXPECT_EQ(statuses, (QStringList { "running", "waiting_input", "queued", "running", "done" }));
    flow.dialog->reject();
}

TEST_F(ContractScreen, HistoryRowsOpenTheirResultOrSayWhatIsWrong)
{
    page.btn_open_hist->click();
    EXPECT_FALSE(flow.dialog) << "no row, nothing opened";

    // Three reviews, three outcomes: a stored reply that is not JSON, one whose task is deleted
    // later, and one that opens. They are created in this order and listed newest first.
    const auto broken = review(QStringLiteral("не ответ"), QStringLiteral("Сломанный"));
    const auto gone = review(QStringLiteral("{}"), QStringLiteral("Удалённый"));
    const auto good = review(QStringLiteral(R"({"summary": "Договор приемлем.", "clauses": []})"));
    // The rows were written behind the page's back, so the change is announced by hand to make it
    // read the history again.
    emit ctx->data_changed(QStringLiteral("history"));
    ASSERT_EQ(page.history->rowCount(), 3);
    EXPECT_EQ(vt::CaseUi::column(page.history, 1), (QStringList { "Договор поставки", "Удалённый", "Сломанный" }));
    EXPECT_EQ(page.history->item(0, 2)->text(), "Сторона 1 (Арендатор)");
    EXPECT_EQ(page.history->item(0, 3)->text(), "Готово");
    EXPECT_FALSE(page.history->item(0, 0)->text().isEmpty());

    page.history->selectRow(0);
    page.open_history();
    auto* window = qobject_cast<ui::ContractResultDialog*>(flow.dialog.data());
    ASSERT_TRUE(window) << errors.join('|').toStdString();
    EXPECT_EQ(window->result.task_id, good);
    window->reject();

    // Only the task is deleted. Its row stays on screen until someone tries to open it, which is
    // the moment being tested.
    db().run("DELETE FROM task_queue WHERE id=?", { gone });
    page.history->selectRow(1);
    page.open_history();
    EXPECT_EQ(warnings, QStringList { "Запрос не найден: задача удалена." });
    EXPECT_EQ(page.history->rowCount(), 2) << "the history is read again";

    // Row 1 is a different review now: with the deleted one gone from the list, the broken one has
    // moved up from row 2.
    page.history->selectRow(1);
    page.open_history();
    EXPECT_EQ(errors, QStringList { ui::error_text(QStringLiteral("bad_response")) });
    // An unreadable reply is reported, but its row stays, because the task itself still exists.
    EXPECT_EQ(page.history->rowCount(), 2);
    (void)broken;
}

// --- result window ---

struct ContractWindow : Contract {
    // Makes a result without touching the database. The id 41 is arbitrary and serves to check
    // later that the export is asked for the right task.
    docx::ReviewResult result(Json data, QStringList warnings = {})
    {
        docx::ReviewResult r;
        r.task_id = 41;
        r.title = QStringLiteral("Договор аренды");
        r.side_label = QStringLiteral("Сторона 1 (Арендатор)");
        r.data = std::move(data);
        r.warnings = std::move(warnings);
        return r;
    }
    // These three read a cell's look directly from its item, so the cell must have been filled.
    static QColor bg(QTableWidget* t, int r, int c) { return t->item(r, c)->background().color(); }
    static QColor fg(QTableWidget* t, int r, int c) { return t->item(r, c)->foreground().color(); }
    static bool bold(QTableWidget* t, int r, int c) { return t->item(r, c)->font().bold(); }
    // Each copy gets 3 and 2 changes in its two lists, which the banner must add up to 5. The
    // paths need not exist, since the fake opener only records them.
    static tasks::ExportResult exported(int copies)
    {
        tasks::ExportResult e;
        e.report = u8"/out/Отчёт.docx";
        for (int i = 0; i < copies; ++i)
            e.redlines.push_back({ util::path_from_utf8("/out/копия " + std::to_string(i + 1) + ".docx"),
                std::vector<docx::Change>(3), std::vector<docx::Change>(2) });
        return e;
    }
};

TEST(GeneralHtml, SectionsInFixedOrderEveryValueEscaped)
{
    using ui::contract_result::general_html;
    EXPECT_EQ(general_html(Json::object()), "<p><i>Нет данных.</i></p>");
    // Blank and empty values count as missing, and contract_type alone does not make a section, so
    // the placeholder still appears.
    EXPECT_EQ(general_html({ { "summary", "" }, { "key_threats", Json::array() }, { "void_terms", Json::array() },
                  { "contract_type", "аренда" } }),
        "<p><i>Нет данных.</i></p>");
    // The keys are given out of order on purpose, so that the order of the sections must come from
    // the renderer. The second entries of the lists lack fields, to show what is left out with
    // them.
    const Json d = {
        { "missing_info", { "Срок & <цена>" } },
        { "void_terms",
            { { { "clause", "п. 7" }, { "basis", "ст. 168" }, { "explanation", "\"штраф\"" } },
                { { "clause", "п. 9" } } } },
        { "missing_essential_terms",
            { { { "term", "Предмет" }, { "basis", "ст. 432" }, { "explanation", "не описан" },
                  { "proposed_text", "Склад 'А'" } },
                { { "term", "" }, { "basis", "ст. 654" } } } },
        { "key_threats", { "Одна", "Две" } },
        { "overall_comment", "В целом <b>приемлем</b>" },
        { "summary", "Первая\n   \n  Вторая\r\n" },
    };
    // The blank line of the summary disappears, but the leading spaces and the carriage return of
    // the next one are kept. An entry without an explanation or a proposed text loses those parts
    // with their punctuation, as "п. 9" does, while an empty term still gets its list item.
    EXPECT_EQ(general_html(d).toStdString(),
        "<h3>Краткое резюме</h3><p>Первая</p><p>  Вторая\r</p>"
        "<p><i>В целом &lt;b&gt;приемлем&lt;/b&gt;</i></p>"
        "<h3>Ключевые угрозы</h3><ul><li>Одна</li><li>Две</li></ul>"
        "<h3>Отсутствующие существенные условия</h3><ul>"
        "<li>Предмет <span style='color:#6b7487'>(ст. 432)</span>. не описан<br><i>Рекомендуемая редакция:</i> "
        "Склад &#x27;А&#x27;</li>"
        "<li> <span style='color:#6b7487'>(ст. 654)</span></li></ul>"
        "<h3>Условия, противоречащие императивным нормам (ст. 168 ГК РФ)</h3><ul>"
        "<li><b>п. 7</b>: &quot;штраф&quot; <span style='color:#6b7487'>(ст. 168)</span></li>"
        "<li><b>п. 9</b></li></ul>"
        "<h3>Нужно уточнить</h3><ul><li>Срок &amp; &lt;цена&gt;</li></ul>");
}

TEST_F(ContractWindow, ShowsTheLevelCountsNoticesAndBothTables)
{
    // The second party and the second clause are incomplete on purpose; they drive the checks of
    // fallbacks further down.
    const Json d = {
        { "contract_type", "Аренда нежилого помещения" },
        { "overall_risk", "средний" },
        { "parties_risk",
            { { { "party", "Арендатор" }, { "risk_level", "высокий" }, { "assessment", "Слабая" } },
                { { "assessment", "Без имени" } } } },
        { "clauses",
            { { { "clause", "п. 1" }, { "risk_level", "высокий" }, { "risk", "Штраф" }, { "practice_note", "Суды" },
                  { "current_text", "Было" }, { "legal_basis", "ст. 333" }, { "proposed_text", "Стало" } },
                { { "risk_level", "нет" }, { "practice_note", "Только практика" } },
                { { "clause", "п. 3" }, { "risk_level", "низкий" }, { "current_text", "Было <b>жирно</b>" } } } },
    };
    ui::ContractResultDialog w(*ctx, result(d, { "Скан не распознан", "Ответ неполный" }));
    EXPECT_EQ(w.windowTitle(), "Результат проверки документа");
    const auto hints = w.findChildren<QLabel*>();
    QStringList hint_texts;
    for (QLabel* l : hints)
        if (l->objectName() == "PageHint")
            hint_texts << l->text();
    // The clause rated "нет" is included in the total of 3 but in none of the levels, so 1 + 0 + 1
    // does not add up to the total.
    EXPECT_EQ(hint_texts,
        (QStringList { "Договор аренды · позиция: Сторона 1 (Арендатор) · Аренда нежилого помещения",
            "Пунктов разобрано: 3 · высокий риск: 1 · средний: 0 · низкий: 1" }));
    EXPECT_EQ(w.risk->text(), "Общий уровень юридического риска: СРЕДНИЙ");
    EXPECT_TRUE(w.risk->styleSheet().startsWith("background:#fbe5b0; color:#7a5000;"));
    QStringList banners;
    // The export banner exists from the start, only hidden, so it has to be left out by pointer.
    // What remains is the notice and a single banner that joins both warnings.
    for (ui::Banner* b : w.findChildren<ui::Banner*>())
        if (b != w.export_banner)
            banners << b->text();
    EXPECT_EQ(banners, (QStringList { docx::AI_NOTICE, "Скан не распознан\nОтвет неполный" }));
    EXPECT_TRUE(w.export_banner->isHidden());

    // With clauses to show, the window opens on their tab and not on the general one.
    EXPECT_EQ(w.tabs->currentIndex(), 2);
    EXPECT_EQ(w.tabs->tabText(1), "Баланс рисков сторон (2)");
    EXPECT_EQ(w.tabs->tabText(2), "Постатейный анализ (3)");

    QTableWidget* c = w.clauses;
    EXPECT_EQ(c->item(0, 0)->text(), "п. 1\nриск: высокий");
    // The strong colours and bold type mark the clause cell by its risk level; column 4 has a
    // paler shade of its own and normal weight.
    EXPECT_EQ(bg(c, 0, 0), QColor("#f6c9c6"));
    EXPECT_EQ(fg(c, 0, 0), QColor("#9b1c25"));
    EXPECT_TRUE(bold(c, 0, 0));
    // The practice note shares the cell with the risk, separated by an empty line. In row 1, where
    // there is no risk text, the note stands alone without that gap.
    EXPECT_EQ(c->item(0, 2)->text(), "Штраф\n\nПрактика: Суды");
    EXPECT_EQ(bg(c, 0, 4), QColor("#fdf1f0"));
    EXPECT_FALSE(bold(c, 0, 4));
    // Plain text goes into the tool tip unchanged. Qt guesses whether a tool tip is rich text, so
    // contract text that contains tags is escaped and wrapped in a paragraph that keeps its line
    // breaks, as the next check shows.
    EXPECT_EQ(c->item(0, 3)->toolTip(), "ст. 333");
    EXPECT_EQ(c->item(2, 1)->toolTip(), "<p style='white-space:pre-wrap'>Было &lt;b&gt;жирно&lt;/b&gt;</p>")
        << "markup in a tool tip shows as text";
    EXPECT_EQ(c->item(1, 0)->text(), "—\nриск: нет");
    EXPECT_EQ(c->item(1, 2)->text(), "Практика: Только практика");
    EXPECT_EQ(c->item(1, 1)->text(), "");
    EXPECT_EQ(c->item(1, 1)->toolTip(), "");
    EXPECT_EQ(c->horizontalHeader()->sectionResizeMode(2), QHeaderView::Stretch);
    EXPECT_EQ(c->horizontalHeader()->sectionResizeMode(3), QHeaderView::Interactive);
    EXPECT_EQ(c->editTriggers(), QAbstractItemView::NoEditTriggers);

    QTableWidget* p = w.parties;
    // A nameless party leaves the cell empty, unlike a nameless clause, which gets a dash. A
    // missing level reads as "нет" in both tables' colours for no risk.
    EXPECT_EQ(p->item(1, 0)->text(), "");
    EXPECT_TRUE(bold(p, 1, 0));
    EXPECT_EQ(p->item(1, 1)->text(), "нет");
    EXPECT_EQ(bg(p, 1, 1), QColor("#eef0f4"));
    EXPECT_EQ(fg(p, 1, 1), QColor("#4a5163"));
    EXPECT_EQ(p->item(0, 2)->background().style(), Qt::NoBrush) << "the assessment keeps the table's colours";
}

TEST_F(ContractWindow, AnEmptyReviewOpensOnTheGeneralTab)
{
    ui::ContractResultDialog w(*ctx, result(Json::object()));
    // Without clauses the window starts on the general tab, where the placeholder explains the
    // emptiness. A missing overall risk is treated as "нет".
    EXPECT_EQ(w.tabs->currentIndex(), 0);
    EXPECT_EQ(w.tabs->tabText(2), "Постатейный анализ (0)");
    EXPECT_EQ(w.risk->text(), "Общий уровень юридического риска: НЕТ");
    EXPECT_TRUE(w.risk->styleSheet().startsWith("background:#eef0f4; color:#4a5163;"));
    EXPECT_TRUE(w.general->toPlainText().contains("Нет данных."));
    EXPECT_EQ(w.findChildren<ui::Banner*>().size(), 2) << "the notice and the export banner only";
}

TEST_F(ContractWindow, WideningRefitsTheClauseRowsOnly)
{
    // The same long text goes into both tables, so that both have wrapped rows whose height could
    // change with the width.
    const QString long_text = QStringLiteral("Арендатор обязан вносить арендную плату ежемесячно. ").repeated(12);
    Json d = { { "clauses", { { { "clause", "п. 1" }, { "current_text", long_text.toStdString() } } } },
        { "parties_risk", { { { "party", "А" }, { "assessment", long_text.toStdString() } } } } };
    ui::ContractResultDialog w(*ctx, result(d));
    w.resize(700, 700);
    w.show();
    // Row heights are fitted in steps from the event loop, so a height read earlier could still be
    // provisional.
    ASSERT_TRUE(spin_until([&] { return !w.refitting(); }, 20000));
    const int narrow = w.clauses->rowHeight(0);
    const int party_row = w.parties->rowHeight(0);
    w.resize(1600, 700);
    ASSERT_TRUE(spin_until([&] { return !w.refitting(); }, 20000));
    // A wider window needs fewer lines for the same text, so the clause row shrinks, while the
    // parties row must keep its height exactly.
    EXPECT_LT(w.clauses->rowHeight(0), narrow);
    EXPECT_EQ(w.parties->rowHeight(0), party_row);
}

TEST_F(ContractWindow, ALongTableIsRefittedWholeAndKeepsItsPlace)
{
    Json list = Json::array();
    // Three chunks of rows force the refit into several passes. The text grows from 20 to 59 words
    // and starts over at every 40th row, so neighbouring rows get different heights and a skipped
    // row would be noticed.
    for (int i = 0; i < 3 * ui::ContractResultDialog::REFIT_CHUNK; ++i)
        list.push_back({ { "clause", "п. " + std::to_string(i + 1) },
            { "current_text", QStringLiteral("Слово ").repeated(20 + i % 40).toStdString() } });
    ui::ContractResultDialog w(*ctx, result({ { "clauses", list } }));
    w.resize(800, 700);
    w.show();
    ASSERT_TRUE(spin_until([&] { return !w.refitting(); }, 20000));
    // Row 40 is put at the very top. The rows above it will shrink when the window widens, which
    // would shift the view unless the window corrects the scroll position.
    w.clauses->scrollToItem(w.clauses->item(40, 0), QAbstractItemView::PositionAtTop);
    ASSERT_EQ(w.clauses->rowAt(0), 40);
    w.resize(1500, 700);
    // A single round of events lets the resize arrive, so the position is checked early on as well
    // as after the last pass.
    QCoreApplication::processEvents();
    EXPECT_EQ(w.clauses->rowAt(0), 40);
    ASSERT_TRUE(spin_until([&] { return !w.refitting(); }, 20000));
    EXPECT_EQ(w.clauses->rowAt(0), 40) << "rows refitted above the view do not move it";
    std::vector<int> heights;
    for (int r = 0; r < w.clauses->rowCount(); ++r)
        heights.push_back(w.clauses->rowHeight(r));
    // The heights were copied beforehand, because this call overwrites them. Qt's own full fit
    // then serves as the reference for each row.
    w.clauses->resizeRowsToContents();
    for (int r = 0; r < w.clauses->rowCount(); ++r)
        ASSERT_EQ(w.clauses->rowHeight(r), heights[r]) << "row " << r << " fits its contents";
}

TEST_F(ContractWindow, ExportListsTheFilesAndOpensTheFirstCopy)
{
    ui::ContractResultDialog w(*ctx, result(Json::object()));
    QSignalSpy spy(&w, &ui::ContractResultDialog::exported);
    // The closed gate holds the job in progress, so the state of the window during an export can
    // be examined without a race.
    vt::Gate gate;
    // The job runs on another thread: export_word() returns although the job is waiting at the
    // gate. The id therefore passes between threads and is atomic.
    std::atomic<std::int64_t> asked { 0 };
    w.export_job = [&](std::int64_t id) {
        asked = id;
        gate.wait();
        auto e = exported(2);
        e.not_found = QStringList { "п. 4", "Арендная плата вносится" };
        return e;
    };
    w.export_word();
    EXPECT_FALSE(w.btn_export->isEnabled());
    EXPECT_EQ(w.export_banner->text(), "Формирование документов Word…");
    w.copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), tasks::review_as_text(w.result)) << "copy works meanwhile";
    gate.open();
    // The signal marks the end of a successful export; only after it are the button, the banner
    // and the opened files looked at.
    ASSERT_TRUE(spin_until([&] { return spy.size() == 1; }, 20000));
    EXPECT_EQ(asked, 41);
    EXPECT_TRUE(w.btn_export->isEnabled());
    // The report comes first, then a line for each copy with its 3 + 2 changes, and last the
    // clauses that were not found, joined by semicolons.
    EXPECT_EQ(w.export_banner->text(),
        "Отчёт о проверке: /out/Отчёт.docx\n"
        "Договор с правками в режиме рецензирования (5 испр.): /out/копия 1.docx\n"
        "Договор с правками в режиме рецензирования (5 испр.): /out/копия 2.docx\n"
        "Не найдены в тексте договора (внесите вручную): п. 4; Арендная плата вносится");
    EXPECT_EQ(w.export_banner->property("kind").toString(), "info");
    // Of three files written only one is opened: the first copy with tracked changes takes
    // precedence over the report.
    EXPECT_EQ(opened, std::vector<fs::path> { u8"/out/копия 1.docx" });

    w.export_job = [](std::int64_t) -> tasks::ExportResult {
        throw tasks::InvalidTaskInput(QStringLiteral("Файл занят другой программой."));
    };
    w.export_word();
    // The button is disabled while the export runs, so its return shows that the failure has been
    // handled.
    ASSERT_TRUE(spin_until([&] { return w.btn_export->isEnabled(); }, 20000));
    EXPECT_EQ(w.export_banner->text(), "Не удалось выгрузить в Word. Файл занят другой программой.");
    EXPECT_EQ(w.export_banner->property("kind").toString(), "danger");
    // A failed export must not wipe out the earlier result, and it opens nothing, so the count
    // below stays at 1.
    ASSERT_TRUE(w.export_result);
    EXPECT_EQ(w.export_result->redlines.size(), 2u) << "the last success stays";
    EXPECT_EQ(opened.size(), 1u);

    // No program for DOCX: the banner already lists the paths.
    platform::set_file_opener(std::make_unique<vt::FakeOpener>(&opened, std::errc::not_supported));
    // Called directly, without a job, because only the handling of the outcome is of interest.
    // With no copies the report becomes the file to open. The fake records the attempt even though
    // it answers with an error.
    w._exported(exported(0));
    EXPECT_TRUE(w.export_banner->text().startsWith("Отчёт о проверке: /out/Отчёт.docx\nПравки"));
    EXPECT_EQ(opened.back(), fs::path(u8"/out/Отчёт.docx"));
}

TEST_F(ContractWindow, TheRealExportOfAReviewWithoutSourcesOpensTheReport)
{
    // The only clause has no proposed text and the task has no source documents, so no copy with
    // tracked changes can be made and the report is all there is.
    const auto id = review(QStringLiteral(R"({"summary": "Договор приемлем.", "clauses": [{"clause": "п. 1"}]})"));
    ui::ContractResultDialog w(*ctx, ctx->core->contract_review->result(id));
    w.btn_export->click();
    // The click has already disabled the button, so this waits for the end of the real export and
    // does not pass at once.
    ASSERT_TRUE(spin_until([&] { return w.btn_export->isEnabled(); }, 20000));
    ASSERT_TRUE(w.export_result) << w.export_banner->text().toStdString();
    EXPECT_TRUE(fs::is_regular_file(w.export_result->report));
    EXPECT_TRUE(w.export_banner->text().endsWith(
        "Правки в режиме рецензирования не сформированы: в ответе нет рекомендуемых редакций или текст пунктов не "
        "найден в документе."));
    EXPECT_EQ(opened, std::vector<fs::path> { w.export_result->report });
}

TEST_F(ContractWindow, AWindowClosedMidExportStillOpensTheFileAndGoesAfterwards)
{
    ui::ContractFlow flow(*ctx, nullptr);
    // A QPointer turns null when its object is deleted, which lets the test see exactly when the
    // window goes.
    QPointer<QDialog> shown = flow.show_result(result(Json::object()));
    auto* w = qobject_cast<ui::ContractResultDialog*>(shown.data());
    ASSERT_TRUE(w);
    vt::Gate gate;
    w->export_job = [&](std::int64_t) {
        gate.wait();
        return exported(0);
    };
    // An event of the window still queued as the export ends (a repaint,
    // say) must not keep it alive.
    QObject::connect(
        w, &ui::ContractResultDialog::exported, w, [w] { QCoreApplication::postEvent(w, new QEvent(QEvent::User)); });
    w->export_word();
    // The window is closed while the job still waits at the gate. The flow lets go of it
    // immediately, although the object has to live on to receive the outcome.
    w->btn_close->click();
    EXPECT_FALSE(flow.dialog);
    // A deleteLater() is normally carried out by the event loop. Delivering such events by hand
    // shows that no deletion is pending yet while the export runs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(shown) << "kept for the export's outcome";
    gate.open();
    // The file being opened is the sign that the closed window has handled the outcome.
    ASSERT_TRUE(spin_until([&] { return !opened.empty(); }, 20000));
    EXPECT_EQ(opened, std::vector<fs::path> { u8"/out/Отчёт.docx" });
    // Now the deletion has been requested, and delivering it must remove the window despite the
    // user event that the slot above posted to it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(shown) << "deleted once the outcome is shown";
}

} // namespace
