// The analysis flow over a real application context and the fake service:
// the whole road from the folder-analysis page (pick a folder, tick files,
// start, recognition consent, the pre-send preview with its highlights, a
// hidden fragment and a hand edit, confirmation, the result window, the
// case card), and the flow's answers to each kind of settled task.
//
// With VERDOLINA_TEST_SHOTS set to a folder, the road saves a picture of
// the window at each stop (run it under a real display to look at them).
#include "support/fake_service.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"
#include "tasks/sent_documents.h"
#include "ui/app_context.h"
#include "ui/contract_flow.h"
#include "ui/dialogs/consent.h"
#include "ui/dialogs/contract_result.h"
#include "ui/dialogs/preview.h"
#include "ui/dialogs/result.h"
#include "ui/errors.h"
#include "ui/flow.h"
#include "ui/main_window.h"
#include "ui/msg.h"
#include "ui/pages/case_card.h"
#include "ui/pages/cases.h"
#include "ui/pages/general_tab.h"
#include "ui/pages/summarize.h"
#include "ui/repo.h"
#include "ui/theme.h"
#include "ui/widgets.h"
#include "ui/window_services_from_context.h"
#include "ui/window_watch.h"
#include "ui_test_util.h"
#include "util/path.h"

#include <QCoreApplication>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTextBrowser>
#include <QThread>
#include <QToolButton>
#include <fstream>
#include <gtest/gtest.h>

using namespace verdolina;
namespace vt = verdolina::testing;
namespace fs = std::filesystem;
using util::Json;

namespace {

// Turns the event loop until `done` holds. Results that reach the window as queued events are
// delivered only while the loop turns, so a plain sleep would never see them. It gives up after
// 6000 turns, each with a 2 ms sleep, which is at least 12 seconds, so a step that never comes
// fails its test and does not hang the run.
template<class Pred> bool spin_until(Pred done)
{
    for (int i = 0; i < 6000 && !done(); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    // The predicate is asked once more here, so a condition met during the last turn still counts.
    // A predicate with side effects therefore runs one time more than the loop needs.
    return done();
}

// Writes the text as UTF-8. Binary mode keeps "\n" as one byte on Windows too, and the parent
// folders are made first because a stream does not create them. The temporary stream closes at the
// end of its statement, so the file is complete when this returns.
void write(const fs::path& p, const QString& text)
{
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text.toStdString();
}

// Draws a picture that stands for a photographed paper. Its pixels hold no letters: the fixture's
// /ocr/page handler answers with `kOcrText` whatever it is sent, so only the file's being an image
// matters.
void write_photo(const fs::path& p)
{
    QImage img(640, 480, QImage::Format_RGB32);
    // A new QImage of a given size has undefined pixels, so the fill has to come before the
    // drawing.
    img.fill(QColor(0x40, 0x60, 0x80));
    // Seventeen jagged dark lines, from y = 40 to y = 424. The offset `x % 5` adds at most 4, so
    // the lowest pixel is at 428, inside the height of 480.
    for (int y = 40; y < 440; y += 24)
        for (int x = 40; x < 600; ++x)
            img.setPixel(x, y + x % 5, 0x000000);
    fs::create_directories(p.parent_path());
    img.save(util::path_to_qstring(p), "PNG");
}

// The surname Сидоров occurs in this text and in none of the files on disk, so its absence from
// the requests shows that recognised text is anonymised as well as typed text.
const QString kOcrText = QStringLiteral("Расписка от 12.04.2024. Деньги получил Сидоров Сергей Сергеевич.");

// The model answers with the first placeholder it was sent, so the result
// shows that placeholders come back as real values.
vt::Reply llm_reply(const vt::ReceivedRequest& r)
{
    const Json body = r.json();
    // The texts of the messages' blocks are joined, so the placeholder is found whichever block
    // carries it.
    std::string sent;
    for (const Json& m : body["messages"])
        for (const Json& b : m["content"])
            sent += b.value("text", "");
    // Takes the first name placeholder with both brackets: for "просит [ФИО_1] вернуть" the length
    // from '[' to ']' plus one gives "[ФИО_1]". A request without a placeholder is answered with
    // "нет", and then no real name can appear in the result.
    const auto open = sent.find("[ФИО_");
    const std::string who = open == std::string::npos ? "нет" : sent.substr(open, sent.find(']', open) - open + 1);
    // A streaming request is taken for the overall summary and gets the start, delta and done
    // events. The model's answer is itself JSON, carried as a string inside the delta, so the
    // reader has to parse twice.
    if (body.value("stream", false)) {
        const Json reply = { { "overview", "Спор о займе, заёмщик " + who + "." },
            { "weak_points", Json::array({ "Нет расписки" }) } };
        return vt::Reply::events({ vt::Chunk::event("start", { { "engine", "fake" }, { "prompt_version", "p" } }),
            vt::Chunk::event("delta", { { "text", util::dumps(reply) } }),
            vt::Chunk::event("done", { { "stop_reason", "end_turn" }, { "usage", Json::object() } }) });
    }
    // A request that is not streamed is taken for the summary of one document and is answered with
    // a single JSON body.
    const Json summary = { { "doc_type", "договор" }, { "date", "2024-03-05" }, { "parties", Json::array({ who }) } };
    return vt::Reply::json({ { "text", util::dumps(summary) }, { "engine", "fake" }, { "prompt_version", "p" } });
}

// Joins a real context over a temporary data folder, a local fake service and message boxes
// replaced by recorders. Tests act through widgets or signals and then read `errors`, `infos`,
// `questions` and the service's request log. The order of the fields matters, as later ones are
// built from earlier ones.
struct FlowOverContext : ::testing::Test {
    FlowOverContext()
        : app(vt::gui_app())
        , ctx(ui::AppContext::open(config::AppPaths { dir / "data" }))
    {
        // The context is pointed at the fake service and given a token pair before any test starts
        // a task, so the first request already goes to the right place with credentials in store.
        ctx->set_api_url(QString::fromStdString(svc.base_url()));
        ctx->core->tokens->update({ QStringLiteral("access-0"), QStringLiteral("refresh-0") });
        ctx->core->folder_analysis->pool = pages::PoolOptions {};
        // Echoes the page id of the request, so that an answer belongs to the page that asked for
        // it; the recognised text is the same for each page.
        svc.on("/ocr/page", [](const vt::ReceivedRequest& r) {
            return vt::Reply::json(
                { { "page_id", r.json().value("page_id", "") }, { "markdown", kOcrText.toStdString() },
                    { "unclear", Json::array() }, { "engine", "fake-ocr" }, { "prompt_version", "ocr-1" } });
        });
        svc.on("/llm/messages", llm_reply);
        // Real boxes would wait for a user, so they are replaced by functions that record the text
        // and return at once. The `prompts` guard is a member, so it is already constructed when
        // this body makes the replacements.
        auto& p = ui::msg::prompts();
        p.error = [this](QWidget*, const QString& text, const QString&) { errors << text; };
        p.info = [this](QWidget*, const QString& text, const QString&) { infos << text; };
        // `answer_yes` is read when the question is asked, so a test may set it at any time before
        // that. Its default of false means that questions are answered "Нет".
        p.ask = [this](QWidget*, const QString& text, const QString&) {
            questions << text;
            return answer_yes;
        };
        p.existing_dir = [this](QWidget*, const QString&, const QString&) { return util::path_to_qstring(folder); };
        p.run_modal = [](QDialog*) { return 0; };
        // The counts in the tests rest on this set: a contract full of personal data, a draft one
        // folder deeper, and a picture that needs recognition. Changing it changes the totals and
        // the number of previewed documents.
        write(folder / u8"договор.txt",
            QStringLiteral("Договор займа от 05.03.2024.\nЗаёмщик Иванов Иван Иванович, телефон +7 (916) 123-45-67.\n"
                           "Сумма займа 100 000 рублей, возврат до 01.09.2024."));
        write(folder / u8"лишнее" / u8"черновик.txt", QStringLiteral("Черновик без данных."));
        write_photo(folder / u8"расписка.png");
    }
    // The window was built over `*ctx`, so it has to go while the context is still running. Left
    // to the members' own order, it would be destroyed only after shutdown().
    ~FlowOverContext() override
    {
        window.reset();
        ctx->shutdown();
    }

    // A listed case with the two parties a saved case needs.
    std::int64_t listed_case()
    {
        auto party = [&](const char* name) {
            storage::DbRow d;
            d.set("kind", QStringLiteral("ФЛ"));
            d.set("name", QString::fromUtf8(name));
            return ui::repo::save_party(ctx->db(), d);
        };
        // Only the title is filled in. The folder is left to the tests, which type it into the
        // card or pass it to start().
        return ui::repo::save_case(ctx->db(), ui::repo::CaseForm { .title = QStringLiteral("Дело Иванова") },
            { { party("Иванов И. И."), QStringLiteral("Истец") },
                { party("Петров П. П."), QStringLiteral("Ответчик") } });
    }

    // Every text the language model received.
    std::string llm_log() const
    {
        // Joins the raw bodies for substring searches. A search that must find nothing proves
        // something only if Cyrillic is sent unescaped, which the search for the hand edit in the
        // first test confirms.
        std::string all;
        for (const auto& r : svc.requests("/llm/messages"))
            all += r.body;
        return all;
    }

    // Does nothing unless the variable is set and a widget is given, so the calls cost nothing in
    // a normal run. The twenty turns of the event loop let pending layout and painting finish
    // before the grab.
    void shot(const char* name, QWidget* w)
    {
        const char* out = std::getenv("VERDOLINA_TEST_SHOTS");
        if (!out || !w)
            return;
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        fs::create_directories(out);
        w->grab().save(QString::fromUtf8(out) + QLatin1Char('/') + QString::fromUtf8(name) + QStringLiteral(".png"));
    }

    // Declared first and therefore destroyed last, so the service is still there while the context
    // and its tasks are going away.
    vt::FakeService svc { vt::FakeService::Scheme::Http };
    QApplication* app;
    vt::TempDir dir;
    // Built from `dir`, so it must stay below it, and `ctx` needs `dir` for the same reason. The
    // folder's name becomes the suggested analysis name that the first test checks.
    fs::path folder = dir / u8"Иванов";
    std::unique_ptr<ui::AppContext> ctx;
    std::unique_ptr<ui::MainWindow> window;
    ui::msg::ScopedPrompts prompts;
    QStringList errors, infos, questions;
    bool answer_yes = false;
};

// Follows `flow.dialog` through its stages: consent, preview and result are found in the same
// guarded pointer one after another. Each wait therefore asks for the dialog's type and not merely
// for a dialog.
TEST_F(FlowOverContext, TheWholeRoadFromThePageToTheCaseCard)
{
    // The theme changes the shared application object, so it is applied only when pictures are
    // wanted.
    if (std::getenv("VERDOLINA_TEST_SHOTS"))
        ui::theme::apply_theme(*app);
    window = ui::make_main_window(*ctx);
    window->resize(1280, 820);
    window->show();
    window->go(QStringLiteral("summarize"));
    auto* page = qobject_cast<ui::SummarizePage*>(window->pages.at(QStringLiteral("summarize")));
    ASSERT_TRUE(page);
    ui::AnalysisFlow& flow = page->flow;
    EXPECT_EQ(flow.parent_widget(), window.get());

    // Pick the folder; the scan fills the tree.
    page->btn_pick->click();
    // The click only starts the scan; the tree is filled while the event loop turns.
    ASSERT_TRUE(spin_until([&] { return page->tree->topLevelItemCount() > 0; }));
    EXPECT_EQ(page->name->text(), "Иванов");
    shot("01-page-scanned", window.get());
    // The draft stays out.
    QTreeWidgetItem* draft
        = page->tree->findItems(QStringLiteral("черновик.txt"), Qt::MatchExactly | Qt::MatchRecursive).at(0);
    // Only the tick is removed. The total stays at 3 while the number to be processed falls to 2.
    draft->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(page->summary->text(), "Найдено файлов: 3 · к обработке: 2");
    page->btn_start->click();

    // Recognition consent for the photographed receipt.
    ASSERT_TRUE(spin_until([&] { return qobject_cast<ui::ConsentDialog*>(flow.dialog.data()); }))
        << errors.join("|").toStdString();
    auto* consent = qobject_cast<ui::ConsentDialog*>(flow.dialog.data());
    EXPECT_TRUE(consent->isVisible());
    // open() returns at once. With exec() the dialog would run its own loop inside the wait above,
    // and the clicks below would not be reached.
    EXPECT_TRUE(consent->isModal()) << "window-modal through open()";
    shot("02-consent", consent);
    consent->btn_send->click();

    // The pre-send preview: anonymised text with its highlights.
    ASSERT_TRUE(spin_until([&] { return qobject_cast<ui::PreviewDialog*>(flow.dialog.data()); }))
        << errors.join("|").toStdString();
    auto* preview = qobject_cast<ui::PreviewDialog*>(flow.dialog.data());
    ASSERT_EQ(preview->docs.size(), 2u);
    EXPECT_EQ(svc.count("/llm/messages"), 0) << "nothing is sent before the preview is confirmed";
    // The test does not rely on the order of the documents: it looks the contract up by file name,
    // and -1 stops the test if it is missing.
    int row = -1;
    for (std::size_t i = 0; i < preview->docs.size(); ++i)
        if (preview->docs[i].file.endsWith(QStringLiteral("договор.txt")))
            row = static_cast<int>(i);
    ASSERT_GE(row, 0);
    // The editor shows the document of the selected row, so the row is set before the text is
    // read.
    preview->list->setCurrentRow(row);
    const QString shown = preview->editor->toPlainText();
    // "Иванов" is also the beginning of "Иванович", so one search covers both the surname and the
    // patronymic.
    EXPECT_FALSE(shown.contains(QStringLiteral("Иванов")));
    EXPECT_FALSE(shown.contains(QStringLiteral("123-45-67")));
    EXPECT_FALSE(preview->spans.empty()) << "placeholders are highlighted";
    EXPECT_FALSE(preview->editor->extraSelections().isEmpty());
    shot("03-preview", preview);

    // Hide a fragment: the runner anonymises the document again.
    const QString fragment = QStringLiteral("100 000 рублей");
    QTextCursor cur = preview->editor->textCursor();
    const int at = static_cast<int>(preview->editor->toPlainText().indexOf(fragment));
    ASSERT_GE(at, 0);
    cur.setPosition(at);
    // Moving with KeepAnchor selects from `at` to the end of the fragment. Cursor positions and
    // indexes in toPlainText() agree here, since each line break counts as one character in both.
    cur.setPosition(at + static_cast<int>(fragment.size()), QTextCursor::KeepAnchor);
    // textCursor() returned a copy, so the selection reaches the editor only through this call;
    // the hide button works on the editor's selection.
    preview->editor->setTextCursor(cur);
    preview->btn_hide->click();
    ASSERT_TRUE(spin_until(
        [&] { return preview->btn_continue->isEnabled() && !preview->editor->toPlainText().contains(fragment); }));
    // A hand edit is kept as typed.
    QTextCursor end = preview->editor->textCursor();
    // No setTextCursor() is needed this time: inserting through a copied cursor changes the shared
    // document itself.
    end.movePosition(QTextCursor::End);
    end.insertText(QStringLiteral("\nПримечание юриста."));
    shot("04-preview-edited", preview);
    preview->btn_continue->click();

    // The result window, with the real name restored locally.
    ASSERT_TRUE(spin_until([&] { return qobject_cast<ui::ResultDialog*>(flow.dialog.data()); }))
        << errors.join("|").toStdString();
    auto* result = qobject_cast<ui::ResultDialog*>(flow.dialog.data());
    // The case of a fresh analysis is not listed yet, so the button offers to create it; for a
    // listed case it reads "Открыть &дело". The ampersand marks the shortcut letter and is part of
    // the text.
    EXPECT_EQ(result->btn_case->text(), "&Создать дело");
    EXPECT_TRUE(result->overview->toPlainText().contains(QStringLiteral("Иванов")))
        << result->overview->toPlainText().toStdString();
    EXPECT_TRUE(result->problems->toPlainText().contains(QStringLiteral("Слабое место: Нет расписки")));
    EXPECT_EQ(result->accordion->sections.size(), 2u);
    shot("05-result", result);
    result->tabs->setCurrentIndex(1);
    result->accordion->sections[0].first->click();
    shot("06-result-documents", result);
    result->tabs->setCurrentIndex(2);
    shot("07-result-problems", result);

    const std::string sent = llm_log();
    // Each fragment stands for another way out: a name and a phone in the contract, the sum hidden
    // by hand, a name from recognised text, and the file name of the unticked draft.
    for (const char* secret : { "Иванов", "123-45-67", "100 000", "Сидоров", "черновик" })
        EXPECT_EQ(sent.find(secret), std::string::npos) << secret;
    EXPECT_NE(sent.find("Примечание юриста."), std::string::npos) << "the hand edit is what was sent";
    EXPECT_TRUE(errors.isEmpty()) << errors.join("|").toStdString();

    // "Создать дело" opens the hidden case in the card.
    const auto case_id = result->result.case_id;
    // The case id was copied before this click, because the result window need not outlive it.
    result->btn_case->click();
    EXPECT_EQ(window->current_key(), "cases");
    auto* cases = qobject_cast<ui::CasesPage*>(window->pages.at(QStringLiteral("cases")));
    ASSERT_TRUE(cases);
    EXPECT_EQ(cases->stack->currentWidget(), cases->card());
    EXPECT_EQ(cases->card()->case_id, std::optional<qint64>(case_id));
    shot("08-case-card", window.get());

    // The request is listed as done and reopens its result.
    ASSERT_GE(page->history->rowCount(), 1);
    EXPECT_EQ(page->history->item(0, 2)->text(), "Готово");
    window->go(QStringLiteral("summarize"));
    page->tabs->setCurrentIndex(1);
    shot("09-history", window.get());
    // The button opens the selected request, so a row has to be selected first.
    page->history->selectRow(0);
    page->btn_open_hist->click();
    EXPECT_TRUE(qobject_cast<ui::ResultDialog*>(flow.dialog.data()));
}

// Checks the two records a flow keeps by task id: `origin` tells where a task was started and for
// which case, and `auto_events` holds the tasks whose events are added without a question. Both
// tasks are cancelled as soon as their records are checked.
TEST_F(FlowOverContext, TheCaseCardAndTheFolderWatchStartThroughTheWindowsFlow)
{
    window = ui::make_main_window(*ctx);
    ui::AnalysisFlow& flow = qobject_cast<ui::SummarizePage*>(window->pages.at(QStringLiteral("summarize")))->flow;
    const auto case_id = listed_case();

    // «Обновить из папки» in the card: an analysis of the stored, listed case.
    ASSERT_TRUE(window->open_case(case_id));
    auto* cases = qobject_cast<ui::CasesPage*>(window->pages.at(QStringLiteral("cases")));
    cases->card()->general->folder->setText(util::path_to_qstring(folder));
    // A spy records only what is emitted after its construction, so it is set up before the click.
    QSignalSpy changed(&flow, &ui::AnalysisFlow::state_changed);
    cases->card()->general->btn_refresh->click();
    ASSERT_EQ(flow.origin.size(), 1u) << cases->card()->general->err->text().toStdString();
    const auto [card_task, card_origin] = *flow.origin.begin();
    EXPECT_EQ(card_origin, (std::pair<QString, std::optional<std::int64_t>>(ui::ORIGIN_CASE, case_id)));
    EXPECT_GE(changed.size(), 1);
    flow.cancel(card_task);

    // A watched folder's refresh with events asked for adds them unasked.
    auto* watch = window->findChild<ui::WindowWatch*>();
    // The watch must exist as a child of the window and must also have its `start_refresh` hook
    // filled in; the hook is what leads a refresh into this window's flow.
    ASSERT_TRUE(watch && watch->start_refresh);
    const auto id = watch->apply_watch(
        case_id, { ui::WatchedFile { case_id, util::path_to_qstring(folder / u8"договор.txt") } }, true, true);
    ASSERT_TRUE(id);
    EXPECT_TRUE(flow.auto_events.count(*id));
    EXPECT_EQ(ctx->core->queue->get(*id).payload["case_id"], case_id);
    flow.cancel(*id);
}

TEST_F(FlowOverContext, ARefreshOfAnUnchangedFolderSendsNothingAndAChangedOneSendsWhatItsPreviewListed)
{
    // Without the picture there is nothing to recognise, so no consent window comes before the
    // preview, and the folder holds two documents.
    fs::remove(folder / u8"расписка.png");
    window = ui::make_main_window(*ctx);
    ui::AnalysisFlow& flow = qobject_cast<ui::SummarizePage*>(window->pages.at(QStringLiteral("summarize")))->flow;
    const auto case_id = listed_case();
    ASSERT_TRUE(window->open_case(case_id));
    auto* general = qobject_cast<ui::CasesPage*>(window->pages.at(QStringLiteral("cases")))->card()->general;
    general->folder->setText(util::path_to_qstring(folder));
    // Returns the preview, or null after a timeout. ASSERT macros need a function returning void,
    // so the lambda only notes the failure and the caller stops the test with its own ASSERT.
    auto preview = [&] {
        EXPECT_TRUE(spin_until([&] { return qobject_cast<ui::PreviewDialog*>(flow.dialog.data()); }))
            << errors.join("|").toStdString();
        return qobject_cast<ui::PreviewDialog*>(flow.dialog.data());
    };
    auto close_result = [&] {
        ASSERT_TRUE(spin_until([&] { return qobject_cast<ui::ResultDialog*>(flow.dialog.data()); }))
            << errors.join("|").toStdString();
        // Rejecting the window empties `flow.dialog`, so the next wait cannot mistake the old
        // result for a new one.
        flow.dialog->reject();
    };

    // The first analysis of the folder.
    general->btn_refresh->click();
    ui::PreviewDialog* shown = preview();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->list->count(), 2);
    shown->btn_continue->click();
    close_result();
    // The log is emptied so that the later counts cover the refreshes alone.
    svc.clear_requests();

    // Nothing changed: the lawyer is told so, no preview opens, nothing is sent.
    general->btn_refresh->click();
    ASSERT_TRUE(spin_until([&] { return infos.contains(ui::NOTHING_NEW_TEXT); }))
        << infos.join("|").toStdString() << errors.join("|").toStdString();
    EXPECT_FALSE(flow.dialog);
    EXPECT_EQ(svc.count("/llm/messages"), 0u);

    // A new file: the preview lists it and the two documents analysed before,
    // which the overall summary sends with it, exactly as they were shown.
    write(folder / u8"претензия.txt", QStringLiteral("Претензия от 10.04.2024: долг 100 000 рублей не возвращён."));
    general->btn_refresh->click();
    shown = preview();
    ASSERT_TRUE(shown);
    // One new file and two documents analysed before; the new one comes first.
    ASSERT_EQ(shown->list->count(), 3);
    EXPECT_EQ(shown->list->item(0)->text(), "претензия.txt");
    // isVisibleTo() asks whether the banner would show together with its dialog, so the answer
    // does not depend on the dialog being on screen.
    EXPECT_TRUE(shown->earlier_banner->isVisibleTo(shown));
    // A copy, because the dialog may be gone once the button is clicked, and the list is compared
    // with the sent request afterwards.
    const std::vector<tasks::PreviewDocument> listed = shown->docs;
    shown->btn_continue->click();
    close_result();
    EXPECT_EQ(svc.count("/llm/messages"), 2u) << "the new file's summary and the overall summary";
    EXPECT_EQ(vt::reduce_documents(svc.requests("/llm/messages")), vt::as_sent(listed));
    EXPECT_TRUE(errors.isEmpty()) << errors.join("|").toStdString();
}

// A flow without a window, connected to the context alone. Tests emit the context's signals by
// hand and see how this one object answers.
struct Flow : FlowOverContext {
    Flow()
        : flow(*ctx, nullptr)
    {
    }
    // Builds a task as a plain value that is not in the queue. That is enough for failures, which
    // are reported from the task's own fields; tests that continue a task use start() and its real
    // id.
    tasks::Task task(const QString& kind, const QString& status, const QString& step = {})
    {
        tasks::Task t;
        t.id = 77;
        t.kind = kind;
        t.status = status;
        if (!step.isEmpty())
            t.step = step;
        return t;
    }
    ui::AnalysisFlow flow;
};

TEST_F(Flow, ATaskOfAnotherKindCausesNoReaction)
{
    QSignalSpy changed(&flow, &ui::AnalysisFlow::state_changed);
    emit ctx->task_settled(task(QStringLiteral("contract_review"), tasks::TaskStatus::FAILED));
    EXPECT_EQ(changed.size(), 0);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(Flow, AFailedTaskNamesItsCauseOrTheInternalError)
{
    QSignalSpy changed(&flow, &ui::AnalysisFlow::state_changed);
    // A failed task without an error code is reported as "internal"; with a code, the text for
    // that code is used.
    tasks::Task t = task(tasks::folder_analysis::KIND, tasks::TaskStatus::FAILED);
    emit ctx->task_settled(t);
    t.error = QStringLiteral("network");
    emit ctx->task_settled(t);
    EXPECT_EQ(changed.size(), 2);
    EXPECT_EQ(errors,
        (QStringList { "Обработка документов прервана. " + ui::error_text(QStringLiteral("internal")),
            "Обработка документов прервана. " + ui::error_text(QStringLiteral("network")) }));
    // A background error is reported without the prefix.
    emit ctx->task_error(0, std::make_exception_ptr(std::runtime_error("x")));
    EXPECT_EQ(errors.last(), ui::error_text(std::make_exception_ptr(std::runtime_error("x"))));
}

TEST_F(Flow, AFailureArrivingWhileABoxIsReadComesAfterIt)
{
    // The notice of a start is open when the task fails at once.
    QStringList seen;
    // Replaces the fixture's recorder. Both failures are emitted while this box counts as open,
    // and "closed: " is noted only at its end, so an error box shown too early would come first in
    // `seen`.
    ui::msg::prompts().info = [&](QWidget*, const QString& text, const QString&) {
        emit ctx->task_settled(task(tasks::folder_analysis::KIND, tasks::TaskStatus::FAILED));
        emit ctx->task_error(0, std::make_exception_ptr(std::runtime_error("x")));
        seen << "closed: " + text;
    };
    ui::msg::prompts().error = [&](QWidget*, const QString& text, const QString&) { seen << text; };
    ui::msg::info(nullptr, QStringLiteral("Обработка папки запущена"));
    // The postponed errors are delivered by the event loop after the notice has returned, so the
    // test has to turn it.
    ASSERT_TRUE(spin_until([&] { return seen.size() == 3; }));
    EXPECT_EQ(seen,
        (QStringList { "closed: Обработка папки запущена",
            "Обработка документов прервана. " + ui::error_text(QStringLiteral("internal")),
            ui::error_text(std::make_exception_ptr(std::runtime_error("x"))) }));
}

TEST_F(Flow, ClosingTheConsentWindowIsARefusalAndTheTaskGoesOn)
{
    const auto id = flow.start(util::path_to_qstring(folder));
    ASSERT_TRUE(spin_until([&] { return qobject_cast<ui::ConsentDialog*>(flow.dialog.data()); }));
    // A guarded pointer becomes null when its dialog is deleted, so the comparison below cannot
    // succeed by a dangling address.
    QPointer<QDialog> first = flow.dialog;
    EXPECT_EQ(flow.dialog_task, id);
    // A second settled event for the waiting task opens nothing more.
    QSignalSpy changed(&flow, &ui::AnalysisFlow::state_changed);
    flow.continue_task(id);
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(flow.dialog, first);
    first->reject();
    EXPECT_FALSE(flow.dialog);
    // The payload is read anew from the queue, where the refusal has to be stored for the task to
    // go on by.
    const auto payload = ctx->core->queue->get(id).payload;
    EXPECT_EQ(payload["consent"]["accepted"], false);
    // Without recognition the task still reaches the preview.
    ASSERT_TRUE(spin_until([&] { return qobject_cast<ui::PreviewDialog*>(flow.dialog.data()); }));

    // A preview built for a flow that is gone meanwhile reaches nobody.
    auto* gone = new ui::AnalysisFlow(*ctx, nullptr);
    gone->continue_task(id);
    // The flow notes the task in `preparing` and builds the preview in the background; deleting it
    // now leaves that work without a receiver.
    EXPECT_TRUE(gone->preparing.count(id));
    delete gone;
    int turns = 0;
    // Lets 100 turns pass, at least 0.2 seconds, so that a late preview would have time to arrive
    // at the deleted flow. The result is not checked, because merely getting through is the point.
    spin_until([&] { return ++turns > 100; });

    // "Отмена" in the preview cancels the task; nothing is sent.
    emit qobject_cast<ui::PreviewDialog*>(flow.dialog.data())->cancelled(id);
    EXPECT_EQ(ctx->core->queue->get(id).status, tasks::TaskStatus::CANCELLED);
    EXPECT_EQ(svc.count("/llm/messages"), 0);
}

TEST_F(Flow, AnExistingCaseIsAskedAboutItsNewDocumentsUnlessTakenAutomatically)
{
    // Leaves the two text files, which the question below counts as the new documents.
    fs::remove(folder / u8"расписка.png");
    const auto case_id = listed_case();
    // Gives the case a document from before the analysis, under a path that is not in the folder.
    ctx->db().insert("INSERT INTO document(case_id, path, sha256) VALUES(?,?,?)",
        { case_id, QStringLiteral("старый.pdf"), QStringLiteral("0") });
    auto finish = [&](bool automatic) {
        const auto id = flow.start(util::path_to_qstring(folder), std::nullopt, case_id);
        // The mark is set before the event loop turns again, so it is in place when the result
        // arrives.
        if (automatic)
            flow.auto_events.insert(id);
        EXPECT_TRUE(spin_until([&] { return qobject_cast<ui::PreviewDialog*>(flow.dialog.data()); }));
        auto* preview = qobject_cast<ui::PreviewDialog*>(flow.dialog.data());
        preview->btn_continue->click();
        EXPECT_TRUE(spin_until([&] { return qobject_cast<ui::ResultDialog*>(flow.dialog.data()); }))
            << errors.join("|").toStdString();
        auto* result = qobject_cast<ui::ResultDialog*>(flow.dialog.data());
        EXPECT_EQ(result->btn_case->text(), "Открыть &дело");
        result->reject();
    };
    finish(false);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions[0],
        "В папке дела найдено новых документов: 2. Оформить их как события дела (дата берётся из документа или из "
        "даты файла)?");
    EXPECT_TRUE(ui::repo::list_events(ctx->db(), case_id).empty()) << "\"Нет\" adds nothing";

    // The same files once more: they are known now, so the folder is changed first.
    write(folder / u8"новый.txt", QStringLiteral("Претензия от 10.04.2024."));
    // Created after the first run, so it holds only the changes announced by the automatic one.
    QSignalSpy changes(ctx.get(), &ui::AppContext::data_changed);
    finish(true);
    EXPECT_EQ(questions.size(), 1) << "no question for an automatic refresh";
    EXPECT_FALSE(ui::repo::list_events(ctx->db(), case_id).empty());
    QStringList kinds;
    for (const auto& c : changes)
        kinds << c.at(0).toString();
    EXPECT_TRUE(kinds.contains("history"));
    EXPECT_TRUE(kinds.contains("cases"));
}

// Puts both flows on one context, as each signal reaches both and only the task's kind tells which
// of them must answer.
struct Contracts : FlowOverContext {
    Contracts()
        : analysis(*ctx, nullptr)
        , contracts(*ctx, nullptr)
    {
    }
    // A finished review whose stored reply is `reply`.
    tasks::Task review(const QString& reply)
    {
        // The stored reply and a finished queue task are written directly, without running a
        // review. The flow finds the reply through `generation_id` in the payload.
        const auto gen = ctx->db().insert(
            "INSERT INTO generation(task_type, output_json) VALUES('contract_review', ?)", { reply });
        const auto id = ctx->core->queue->enqueue(
            "contract_review", { { "generation_id", gen }, { "title", "Договор поставки" } }, QStringLiteral("review"));
        ctx->core->queue->update(id, tasks::TaskFields().status(tasks::TaskStatus::DONE));
        return ctx->core->queue->get(id);
    }
    ui::AnalysisFlow analysis;
    ui::ContractFlow contracts;
};

TEST_F(Contracts, EachFlowFollowsOnlyItsOwnKind)
{
    // ContractFlow inherits the signal from AnalysisFlow, so both spies name the base class's
    // member.
    QSignalSpy analysis_changed(&analysis, &ui::AnalysisFlow::state_changed);
    QSignalSpy contract_changed(&contracts, &ui::AnalysisFlow::state_changed);
    tasks::Task t;
    t.id = 5;
    t.kind = QStringLiteral("contract_review");
    t.status = tasks::TaskStatus::FAILED;
    emit ctx->task_settled(t);
    t.kind = tasks::folder_analysis::KIND;
    t.status = tasks::TaskStatus::CANCELLED;
    emit ctx->task_settled(t);
    EXPECT_EQ(analysis_changed.size(), 1);
    EXPECT_EQ(contract_changed.size(), 1);
    EXPECT_EQ(errors, (QStringList { "Проверка договора прервана. " + ui::error_text(QStringLiteral("internal")) }));
    // One error of the context, one box: the folder-analysis flow's.
    emit ctx->task_error(0, std::make_exception_ptr(std::runtime_error("x")));
    EXPECT_EQ(errors.size(), 2);
    // The contract flow does announce a change for the context's error, but it leaves the box to
    // the other flow.
    EXPECT_EQ(contract_changed.size(), 2);
}

TEST_F(Contracts, AnUnreadableReviewIsReportedAfterTheHistoryNotice)
{
    QSignalSpy done(&contracts, &ui::AnalysisFlow::done);
    QSignalSpy changes(ctx.get(), &ui::AppContext::data_changed);
    emit ctx->task_settled(review(QStringLiteral("не ответ")));
    EXPECT_EQ(
        errors, (QStringList { "Проверка договора прервана. " + ui::error_text(QStringLiteral("bad_response")) }));
    EXPECT_EQ(done.size(), 0);
    EXPECT_FALSE(contracts.dialog);
    // The request's entry in the history is announced even though its answer cannot be read, while
    // `done` stays silent.
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes[0][0].toString(), "history");
}

TEST_F(Contracts, AFinishedReviewOpensItsOwnWindowHoldingTheTask)
{
    const tasks::Task t = review(QStringLiteral(R"({"summary": "Договор в целом приемлем.", "risks": []})"));
    QSignalSpy done(&contracts, &ui::AnalysisFlow::done);
    emit ctx->task_settled(t);
    ASSERT_EQ(done.size(), 1) << errors.join("|").toStdString();
    auto* window = qobject_cast<ui::ContractResultDialog*>(contracts.dialog.data());
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), "Результат проверки документа");
    EXPECT_EQ(contracts.dialog_task, t.id);
    EXPECT_FALSE(analysis.dialog) << "the analysis flow opened nothing";
    // Closing empties the contract flow's own `dialog`; the two flows do not share that pointer.
    window->reject();
    EXPECT_FALSE(contracts.dialog);
    // Reopening from a page may pass case_listed as to the base.
    auto* again = contracts.show_result(window->result, true);
    // show_result() is the base's interface, so the cast checks that the contract flow still
    // builds its own kind of window.
    EXPECT_TRUE(qobject_cast<ui::ContractResultDialog*>(again));
}

} // namespace
