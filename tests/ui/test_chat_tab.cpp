// The chat tab of the case card over a real application context and the fake
// service on 127.0.0.1: dialogs (new, rename, delete, choosing while busy),
// the road of a question with a dripping stream, stops before and after the
// first text (expert mode included), failures that take the question back,
// the stop-reason warnings, case switches while preparing and streaming,
// Ctrl+Enter, copying and saving an answer to Word.
#include "case_ui_fixture.h"
#include "expert_mode/expert_mode.h"
#include "fake_opener.h"
#include "retrieval/index.h"
#include "support/fake_service.h"
#include "test_bridge_support.h"
#include "ui/dialogs/proc_preview.h"
#include "ui/pages/case_card.h"
#include "ui/pages/chat_tab.h"
#include "ui/widgets.h"
#include "util/path.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFontMetricsF>
#include <QInputDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>
#include <cmath>
#include <gtest/gtest.h>

namespace verdolina::ui {
namespace {

namespace fs = std::filesystem;
namespace vt = verdolina::testing;
using util::Json;
using vt::Chunk;
using vt::FakeOpener;
using vt::Reply;
using vt::spin_until;

// The full name matters: later tests look for "Иванов" in the request body and in the stored
// anonymised text, so a question without a name would let those checks pass for nothing.
const QString QUESTION = QStringLiteral("Что известно о расписке Иванова Ивана Ивановича?");
// Shown in the growing bubble from the moment the preview is accepted until the first piece of
// text arrives.
const QString WAITING = QStringLiteral("Нейромодуль готовит ответ…");

Chunk delta(const std::string& text)
{
    return Chunk::event("delta", { { "text", text } });
}
Chunk start()
{
    // Both values come back in the QuestionRoad test, which reads them from the stored answer's
    // row, so a change here must be made there too.
    return Chunk::event("start", { { "engine", "e1" }, { "prompt_version", "chat-1" } });
}
// The default reason ends an answer with no notice; "max_tokens" and "refusal" make the tab add a
// warning to it.
Chunk done(const std::string& reason = "end_turn")
{
    return Chunk::event("done", { { "stop_reason", reason } });
}

// The last text block of the last message: the question as sent.
std::string question_sent(const vt::ReceivedRequest& r)
{
    // Kept as a local because `content` below refers into it. The request must hold at least one
    // message, since back() on an empty array is undefined.
    const Json body = r.json();
    const Json& content = body["messages"].back()["content"];
    // Content may be a plain string or an array of blocks. With an array the question is the last
    // block, so anything sent ahead of it in the same message is skipped.
    return content.is_string() ? content.get<std::string>() : content.back()["text"].get<std::string>();
}

// Declared before the context, so the service outlives its clients.
struct Service {
    vt::FakeService svc { vt::FakeService::Scheme::Http };
};

// Bases are built left to right and destroyed in reverse, so `Service` has to stay first in this
// list; that order alone keeps the service alive while the context shuts down.
struct ChatUi : Service, vt::CaseUi {
    ChatUi()
    {
        // The call takes no context, so what it clears is shared by the whole process. Each test
        // starts without index data left by the one before.
        retrieval::drop_cache();
        // A send that finds no service fails at once, without the back-off.
        Json app = db().get_setting(QStringLiteral("app"));
        // The setting may be missing or of another type, and a key can be set only in an object.
        // An existing object keeps its other keys, as it is written back whole.
        if (!app.is_object())
            app = Json::object();
        app["max_retries"] = 0;
        db().set_setting(QStringLiteral("app"), app);
        // The setting goes in through the old context, which is then shut down before a second one
        // opens the same data folder. The service address and the tokens must follow the
        // reopening, or they would be set on the context that is thrown away.
        ctx->shutdown();
        ctx = AppContext::open(config::AppPaths { dir / "data" });
        ctx->set_api_url(QString::fromStdString(svc.base_url()));
        ctx->core->tokens->update({ QStringLiteral("access-0"), QStringLiteral("refresh-0") });

        // These handlers replace the real message boxes, which would block a test waiting for a
        // click. They capture this fixture and write to its lists, so they must not be called once
        // it is gone.
        auto& p = msg::prompts();
        p.warn = [this](QWidget*, const QString& text, const QString&) { warnings << text; };
        p.error = [this](QWidget*, const QString& text, const QString&) { errors << text; };
        p.save_file = [this](QWidget*, const QString&, const QString& proposed, const QString& filter) {
            proposals << proposed;
            filters << filter;
            return save_as;
        };
        // The fake records each path in `opened` instead of starting a program. The opener it
        // replaces is kept so that the destructor can put it back.
        previous_opener = platform::set_file_opener(std::make_unique<FakeOpener>(&opened));
        // The card holds on to the context it is given, so it can be built only after the context
        // has been reopened above.
        card = std::make_unique<CaseCard>(*ctx, FolderAnalysisStart {});
        std::tie(plaintiff, defendant, first, second) = two_civil_cases();
        // Only the first case gets a document. It shares the word "расписка" with the question,
        // and its text is already anonymised, so the fragments sent with the question bring no
        // real name into the request.
        add_doc(first, "расписка.txt", "[стр. 1]\nРасписка о займе: [ФИО_1] получил деньги.\n[стр. 2]\nПодпись");
    }
    ~ChatUi() override
    {
        // The card goes first, while the context and the fake opener still exist. The old opener
        // is back in place before `opened`, which the fake writes to, is destroyed with the other
        // members.
        card.reset();
        platform::set_file_opener(std::move(previous_opener));
    }

    void add_doc(std::int64_t case_id, const char* name, const char* text)
    {
        // Rows are written straight to the tables, as if the document had already been read and
        // anonymised, so no test has to run those steps. The second insert needs the id returned
        // by the first.
        const auto id = db().insert("INSERT INTO document(case_id, path, sha256, pages, status) "
                                    "VALUES(?,?,'x',2,'anonymized')",
            { case_id, QString::fromUtf8(name) });
        db().run("INSERT INTO document_anon(document_id, name, text) VALUES(?,?,?)",
            { id, QString::fromUtf8(name), QString::fromUtf8(text) });
    }

    // The cast is unchecked and the card is dereferenced, so this must not be called after `card`
    // has been reset.
    ChatTab& tab() { return *static_cast<ChatTab*>(card->chat); }
    ProcPreviewDialog* preview()
    {
        // send() only starts the preparation; the dialog appears later from the event loop. If it
        // has not come within five seconds the result is null, which callers have to check.
        spin_until([&] { return bool(tab().dialog); }, 5000);
        return tab().dialog;
    }
    // Types `q`, sends it and confirms the preview; the request is running after.
    ProcPreviewDialog* ask(const QString& q = QUESTION, std::optional<std::int64_t> consent = std::nullopt)
    {
        // Replaces whatever the field held. The callers use the returned pointer only as a sign
        // that the preview came up, not to reach the dialog after it has been accepted.
        tab().input->setPlainText(q);
        tab().send();
        ProcPreviewDialog* dlg = preview();
        if (!dlg)
            return nullptr;
        // The consent has to be on the dialog before accept(), because accepting is what starts
        // the request.
        if (consent)
            dlg->expert_consent = consent;
        dlg->accept();
        return dlg;
    }
    bool settled()
    {
        // Eight seconds is well below the twenty of hanging_answer(), so a hanging request settles
        // here only if something stopped it.
        return spin_until([&] { return !tab().busy(); }, 8000);
    }
    bool streamed_text(const QString& want)
    {
        // The label exists only while a stream is shown, so it is checked anew on each poll. The
        // match is exact: a text replaced between two polls would be missed, which is why the
        // scripted streams pause after the pieces a test waits for.
        return spin_until([&] { return tab().stream_label && tab().stream_label->text() == want; }, 5000);
    }
    std::vector<chat::ChatMessage> stored(std::int64_t case_id) { return chat::case_messages(db(), case_id); }
    QStringList list_entries()
    {
        QStringList out;
        for (int i = 0; i < tab().dialog_box->count(); ++i)
            out << tab().dialog_box->itemText(i);
        return out;
    }
    // Streams "Ответ: " and the question as received, in dripping pieces.
    void echo_answers(const std::string& reason = "end_turn")
    {
        // The reply is built from each request as it arrives. The service sees only the anonymised
        // question and echoes it, so when the tab shows the real name again, the restoring of
        // names has worked on streamed text. The 60 ms pause leaves time to observe "Ответ: " on
        // its own.
        svc.on("/llm/messages", [reason](const vt::ReceivedRequest& r) {
            return Reply::events({ start(), Chunk::pause(20), delta("Ответ: "), Chunk::pause(60),
                delta(question_sent(r)), Chunk::pause(20), done(reason) });
        });
    }
    // A first piece of text, then a wait that only a stop ends.
    void hanging_answer(const std::string& first_text)
    {
        // With an empty `first_text` the stream opens and then stays silent, which gives a running
        // request that has produced no text. The pause outlasts the waits used in these tests, so
        // the final event is not what ends them.
        std::vector<Chunk> chunks { start() };
        if (!first_text.empty())
            chunks.push_back(delta(first_text));
        chunks.push_back(Chunk::pause(20000));
        chunks.push_back(done());
        svc.script("/llm/messages", { Reply::events(chunks) });
    }

    std::unique_ptr<CaseCard> card;
    std::unique_ptr<platform::FileOpener> previous_opener;
    std::vector<fs::path> opened;
    QStringList warnings, errors, proposals, filters;
    // What the save dialog returns. Left empty, it stands for a cancelled dialog.
    QString save_as;
    std::int64_t plaintiff = 0, defendant = 0, first = 0, second = 0;
};

TEST_F(ChatUi, LayoutAndDialogsOfACase)
{
    // No case id means a new case that has not been saved yet, so there is nothing a dialog could
    // belong to.
    card->open_case(std::nullopt);
    EXPECT_EQ(list_entries(), QStringList { chat::NEW_DIALOG_TITLE });
    tab().input->setPlainText(QUESTION);
    tab().send();
    EXPECT_EQ(infos, QStringList { QStringLiteral("Сначала сохраните дело на вкладке «Общие сведения».") });
    tab().new_dialog(); // an unsaved case: nothing at all
    EXPECT_EQ(list_entries(), QStringList { chat::NEW_DIALOG_TITLE });

    card->open_case(first);
    EXPECT_EQ(list_entries(), QStringList { chat::NEW_DIALOG_TITLE });
    EXPECT_FALSE(tab().empty->isHidden());
    EXPECT_FALSE(tab().btn_rename->isEnabled());
    EXPECT_FALSE(tab().btn_delete->isEnabled());
    EXPECT_TRUE(tab().btn_stop->isHidden());
    QStringList chip_texts;
    for (QPushButton* c : tab().chips)
        chip_texts << c->text();
    EXPECT_EQ(chip_texts, chat::QUICK_PROMPTS);

    // Blank question: told, focus to the field, nothing built.
    infos.clear();
    tab().input->setPlainText(QStringLiteral(" \n\t "));
    tab().send();
    EXPECT_EQ(infos, QStringList { QStringLiteral("Введите вопрос.") });
    EXPECT_FALSE(tab().preparing);

    // Three stored dialogs, the latest current after opening the case.
    const auto older = chat::create_dialog(db(), first, QStringLiteral("Старый"));
    const auto newer = chat::create_dialog(db(), first, QStringLiteral("Новый разговор"));
    // Both dialogs were created moments apart, so the time is pushed far back to make the order
    // certain.
    db().run("UPDATE chat_dialog SET updated_at='2024-01-01T00:00:00.000Z' WHERE id=?", { older.id });
    chat::add_message(
        db(), older.id, QStringLiteral("user"), QStringLiteral("Вопрос <b>&amp;</b> *x*"), QStringLiteral("Вопрос"));
    // Set back once more after the message was added, so that `newer` stays the latest whatever
    // adding a message does to the time.
    db().run("UPDATE chat_dialog SET updated_at='2024-01-01T00:00:00.000Z' WHERE id=?", { older.id });
    const auto other = chat::create_dialog(db(), second, QStringLiteral("Чужой"));
    // Leaving for the other case and returning makes the tab load its list afresh and pick the
    // current dialog by itself.
    card->open_case(second);
    EXPECT_EQ(tab().dialog_id, other.id);
    card->open_case(first);
    EXPECT_EQ(tab().dialog_id, newer.id);
    EXPECT_EQ(tab().dialog_box->count(), 2);
    EXPECT_TRUE(tab().btn_delete->isEnabled());

    tab().select_dialog(other.id); // not in the list: nothing changes
    EXPECT_EQ(tab().dialog_id, newer.id);
    tab().select_dialog(older.id);
    EXPECT_EQ(tab().dialog_id, older.id);
    ASSERT_EQ(tab().bubbles.size(), 1u);
    EXPECT_EQ(tab().bubbles[0].label->text(), QStringLiteral("Вопрос <b>&amp;</b> *x*")); // never markup
    EXPECT_EQ(tab().bubbles[0].label->textFormat(), Qt::PlainText);
    EXPECT_EQ(tab().bubbles[0].frame->objectName(), QStringLiteral("ChatUser"));
    EXPECT_EQ(tab().bubbles[0].btn_copy, nullptr);
    EXPECT_TRUE(tab().empty->isHidden());

    // Coming back to the tab keeps the current dialog; a new dialog too.
    tab().reload();
    EXPECT_EQ(tab().dialog_id, older.id);
    tab().new_dialog();
    EXPECT_EQ(tab().dialog_id, std::nullopt);
    EXPECT_EQ(tab().dialog_box->currentText(), chat::NEW_DIALOG_TITLE);
    // The two stored dialogs plus the entry for the unsaved one. That entry was absent while a
    // stored dialog was current, hence the count of 2 earlier.
    EXPECT_EQ(tab().dialog_box->count(), 3);
    tab().reload();
    EXPECT_EQ(tab().dialog_id, std::nullopt);
    tab().select_dialog(older.id);

    // Rename: cancel and blanks keep the name; a name is shown, still current.
    QString typed;
    int result = 0;
    // Stands in for running the dialog. The return value is the dialog code, 0 for cancelled and 1
    // for accepted. The lambda refers to `typed` and `result`, which each step below sets before
    // calling rename_dialog().
    msg::prompts().run_modal = [&](QDialog* d) {
        auto* in = qobject_cast<QInputDialog*>(d);
        if (!in)
            return 0;
        EXPECT_EQ(in->windowTitle(), QStringLiteral("Переименовать диалог"));
        EXPECT_EQ(in->labelText(), QStringLiteral("Название диалога:"));
        in->setTextValue(typed);
        return result;
    };
    // A usable name is typed even though the dialog is cancelled; otherwise an unchanged title
    // would not show that cancelling was respected.
    typed = QStringLiteral("Новое имя"), result = 0;
    tab().rename_dialog();
    EXPECT_EQ(chat::get_dialog(db(), older.id)->title, QStringLiteral("Старый"));
    typed = QStringLiteral("   "), result = 1;
    tab().rename_dialog();
    EXPECT_EQ(chat::get_dialog(db(), older.id)->title, QStringLiteral("Старый"));
    typed = QStringLiteral("Расписка"), result = 1;
    tab().rename_dialog();
    EXPECT_EQ(chat::get_dialog(db(), older.id)->title, QStringLiteral("Расписка"));
    EXPECT_EQ(tab().dialog_id, older.id);
    // Only the beginning is compared, so the entry may carry more than the title.
    EXPECT_TRUE(tab().dialog_box->currentText().startsWith(QStringLiteral("Расписка")));

    // Delete asks, "Нет" keeps it; "Да" removes it with its messages.
    questions.clear();
    answer_yes = false;
    tab().delete_dialog();
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions[0],
        QStringLiteral(
            "Удалить диалог «Расписка»? Его переписка будет удалена (сохранённые документы Word останутся)."));
    EXPECT_TRUE(chat::get_dialog(db(), older.id));
    answer_yes = true;
    tab().delete_dialog();
    EXPECT_FALSE(chat::get_dialog(db(), older.id));
    EXPECT_TRUE(stored(first).empty());
    EXPECT_EQ(tab().dialog_id, newer.id);
    // `answer_yes` is still true, so this removes the last stored dialog and the list falls back
    // to the single entry for a new one.
    tab().delete_dialog();
    EXPECT_EQ(tab().dialog_id, std::nullopt);
    EXPECT_EQ(list_entries(), QStringList { chat::NEW_DIALOG_TITLE });
}

TEST_F(ChatUi, QuestionRoadWithADrippingStream)
{
    echo_answers();
    card->open_case(first);
    tab().input->setPlainText(QUESTION);
    // setPlainText() leaves the cursor at the start, where Return would put the line break in
    // front of the question.
    tab().input->moveCursor(QTextCursor::End);
    QTest::keyClick(tab().input, Qt::Key_Return); // a line break only
    EXPECT_FALSE(tab().preparing);
    EXPECT_EQ(tab().input->toPlainText(), QUESTION + u'\n');
    // Drops the line break typed above, since the stored question is later compared with QUESTION
    // exactly.
    tab().input->setPlainText(QUESTION);
    QTest::keyClick(tab().input, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(tab().preparing);
    EXPECT_TRUE(ctx->background_busy());
    EXPECT_FALSE(tab().btn_send->isEnabled());
    EXPECT_FALSE(tab().dialog_box->isEnabled());
    tab().send(); // a second send while preparing does nothing
    ProcPreviewDialog* dlg = preview();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Проверьте данные перед отправкой в нейромодуль"));
    EXPECT_EQ(dlg->btn_go->text(), QStringLiteral("&Отправить"));
    EXPECT_EQ(dlg->windowModality(), Qt::WindowModal);
    tab().send(); // nor while the preview is open
    dlg->accept();

    EXPECT_TRUE(tab().busy());
    EXPECT_FALSE(tab().btn_stop->isHidden());
    EXPECT_TRUE(tab().input->isEnabled());
    // The field is emptied but stays usable, so the next question can be written while this one is
    // being answered.
    EXPECT_TRUE(tab().input->toPlainText().isEmpty());
    ASSERT_NE(tab().stream_label, nullptr);
    EXPECT_EQ(tab().stream_label->text(), WAITING);
    EXPECT_TRUE(ctx->background_busy());
    // The growing bubble shows the restored text as it arrives.
    ASSERT_TRUE(spin_until([&] { return tab().stream_label && tab().stream_label->text() == "Ответ: "; }, 5000));
    ASSERT_TRUE(settled());
    EXPECT_FALSE(ctx->background_busy());

    // Sent: the question anonymised, with the fragments of the case.
    ASSERT_EQ(svc.count("/llm/messages"), 1u);
    const auto req = svc.requests("/llm/messages")[0];
    // The search covers the whole body, so neither the question nor the fragments may contain the
    // name.
    EXPECT_EQ(req.body.find("Иванов"), std::string::npos) << req.body;
    EXPECT_NE(req.body.find("<fragments>"), std::string::npos);
    EXPECT_EQ(req.json()["task_type"], "chat");

    const auto msgs = stored(first);
    ASSERT_EQ(msgs.size(), 2u);
    EXPECT_EQ(msgs[0].role, "user");
    EXPECT_EQ(msgs[0].text, QUESTION);
    EXPECT_NE(msgs[0].text_anon, QUESTION);
    EXPECT_EQ(msgs[0].mode, "standard");
    // The service returned "Ответ: " followed by the anonymised question. The stored text has the
    // name restored, while `text_anon` keeps the answer as it was received.
    EXPECT_EQ(msgs[1].text, QStringLiteral("Ответ: ") + QUESTION);
    EXPECT_EQ(msgs[1].text_anon, QStringLiteral("Ответ: ") + msgs[0].text_anon);
    EXPECT_FALSE(msgs[1].stopped);
    const auto engine = db().query("SELECT engine, prompt_version FROM chat_message WHERE id=?", { msgs[1].id });
    EXPECT_EQ(engine.at(0).to_text("engine"), "e1");
    EXPECT_EQ(engine.at(0).to_text("prompt_version"), "chat-1");

    // The new dialog is named after the question and current.
    ASSERT_TRUE(tab().dialog_id);
    EXPECT_EQ(tab().dialog_id, msgs[0].dialog_id);
    // The stored dialog has taken the place of the entry for a new one rather than being added
    // beside it.
    EXPECT_EQ(list_entries().size(), 1);
    EXPECT_TRUE(tab().dialog_box->currentText().startsWith(QStringLiteral("Что известно о расписке")));
    ASSERT_EQ(tab().bubbles.size(), 2u);
    EXPECT_EQ(tab().bubbles[1].frame->objectName(), QStringLiteral("ChatAnswer"));
    ASSERT_NE(tab().bubbles[1].btn_save, nullptr);
    EXPECT_EQ(tab().stream_label, nullptr);
    EXPECT_TRUE(tab().btn_stop->isHidden());
    EXPECT_TRUE(tab().notice()->isHidden());

    // The second question goes with the history, in deep mode, from a chip.
    tab().deep->setChecked(true);
    QPushButton* chip = tab().chips[0];
    // The click both fills the field and sends it: the preview opens below without a call to
    // send().
    chip->click();
    EXPECT_EQ(tab().input->toPlainText(), chat::QUICK_PROMPTS[0]);
    dlg = preview();
    ASSERT_NE(dlg, nullptr);
    dlg->accept();
    ASSERT_TRUE(settled());
    ASSERT_EQ(svc.count("/llm/messages"), 2u);
    const Json second_req = svc.requests("/llm/messages")[1].json();
    // The first question, its answer and the new question. Without the history there would be one
    // message.
    EXPECT_EQ(second_req["messages"].size(), 3u);
    EXPECT_EQ(second_req["mode"], "deep");
    EXPECT_EQ(stored(first).size(), 4u);
    // Index 2 is the second question, after the first question and its answer.
    EXPECT_EQ(stored(first)[2].mode, "deep");
}

TEST_F(ChatUi, PreviewCancelledOrEmptiedStoresNothing)
{
    card->open_case(first);
    tab().input->setPlainText(QUESTION);
    tab().send();
    ProcPreviewDialog* dlg = preview();
    ASSERT_NE(dlg, nullptr);
    dlg->reject();
    // Runs pending events, so that anything started by mistake after the rejection would show in
    // the checks below.
    vt::settle();
    EXPECT_EQ(tab().input->toPlainText(), QUESTION);
    EXPECT_TRUE(tab().btn_send->isEnabled());
    EXPECT_TRUE(stored(first).empty());

    tab().send();
    dlg = preview();
    ASSERT_NE(dlg, nullptr);
    // Empties the question the way an edit in the preview would. The cast pointer shares the
    // object with the dialog, so the change is seen when the dialog is accepted. Two spaces rather
    // than nothing show that blanks count as empty.
    for (const auto& item : dlg->events)
        if (auto g = std::dynamic_pointer_cast<procedural::Group>(item); g && g->title == chat::QUESTION_GROUP)
            g->documents.front()->text = QStringLiteral("  ");
    dlg->accept();
    vt::settle();
    EXPECT_EQ(warnings, QStringList { QStringLiteral("Вопрос пуст после правок в предпросмотре.") });
    EXPECT_FALSE(tab().busy());
    EXPECT_TRUE(stored(first).empty());
    // Not even an empty dialog is left behind: the dialog of a first question is created only once
    // there is a question to send.
    EXPECT_TRUE(chat::list_dialogs(db(), first).empty());
    EXPECT_EQ(svc.count("/llm/messages"), 0u);
}

TEST_F(ChatUi, StopBeforeAnyTextTakesTheQuestionBack)
{
    hanging_answer("");
    card->open_case(first);
    ASSERT_TRUE(ask());
    // Stopping earlier could catch the request before it left; here it has to be interrupted while
    // the service is already answering.
    ASSERT_TRUE(spin_until([&] { return svc.count("/llm/messages") == 1; }, 5000));
    EXPECT_EQ(stored(first).size(), 1u); // the question, while it runs
    EXPECT_EQ(list_entries().size(), 1);
    tab().stop();
    // Checked without waiting: with no text received, stop() finishes the request and removes the
    // question at once. After text has arrived, the tests wait for settled() instead.
    EXPECT_FALSE(tab().busy());
    EXPECT_TRUE(stored(first).empty());
    EXPECT_TRUE(chat::list_dialogs(db(), first).empty());
    EXPECT_EQ(tab().dialog_id, std::nullopt);
    EXPECT_EQ(list_entries(), QStringList { chat::NEW_DIALOG_TITLE });
    EXPECT_EQ(tab().input->toPlainText(), QUESTION);
    EXPECT_EQ(tab().notice()->text(), QStringLiteral("Отправка отменена."));
    EXPECT_FALSE(tab().notice()->isHidden());
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_TRUE(tab().bubbles.empty());
}

TEST_F(ChatUi, StopAfterTextKeepsThePartialAnswer)
{
    hanging_answer("Первая часть ответа");
    card->open_case(first);
    ASSERT_TRUE(ask());
    ASSERT_TRUE(streamed_text(QStringLiteral("Первая часть ответа")));
    // A burst of updates is drawn once, with its latest text; an earlier
    // request's text is ignored.
    const int run = tab().run_id;
    const QString latest = QStringLiteral("Первая часть ответа, вторая, третья");
    tab()._streamed(run, QStringLiteral("Первая часть ответа, вторая"));
    tab()._streamed(run, latest);
    tab()._streamed(run - 1, QStringLiteral("чужой ответ"));
    EXPECT_EQ(tab().partial, latest);
    // The newest text is held at once but the label is redrawn later. This holds only as long as
    // nothing between the burst and this line lets events run.
    EXPECT_NE(tab().stream_label->text(), latest);
    ASSERT_TRUE(streamed_text(latest));
    tab().stop();
    ASSERT_TRUE(settled());
    const auto msgs = stored(first);
    ASSERT_EQ(msgs.size(), 2u);
    EXPECT_TRUE(msgs[1].stopped);
    // The service never sent this text; it was given to the tab alone. Finding it stored shows
    // that a stopped answer is saved from the text the tab holds.
    EXPECT_EQ(msgs[1].text, latest);
    EXPECT_EQ(tab().notice()->text(), QStringLiteral("Ответ остановлен."));
    EXPECT_TRUE(tab().input->toPlainText().isEmpty());
    ASSERT_EQ(tab().bubbles.size(), 2u);
    // Relies on the line with the sender and the state being the first label created in the frame.
    const QString meta = tab().bubbles[1].frame->findChildren<QLabel*>().at(0)->text();
    EXPECT_TRUE(meta.startsWith(QStringLiteral("Нейромодуль · "))) << meta.toStdString();
    EXPECT_TRUE(meta.endsWith(QStringLiteral(" · ответ остановлен"))) << meta.toStdString();
    // Late text of the stopped request changes nothing.
    emit tab().streamed(tab().run_id, QStringLiteral("поздно"));
    vt::settle();
    EXPECT_EQ(tab().stream_label, nullptr);
    EXPECT_EQ(stored(first).size(), 2u);
}

TEST_F(ChatUi, ExpertStopStoresThePartialTextAnonymised)
{
    expert_mode::set_enabled(db(), true);
    // The consent is recorded for this task and this case before asking, and ask() then attaches
    // it to the preview.
    const auto consent = expert_mode::record(db(), chat::TASK_TYPE, first, 1);
    // With real data sent, the answer comes back with the real name in it, so it has to be
    // anonymised on this side before `text_anon` is stored.
    hanging_answer("Иванов Иван Иванович вернул долг");
    card->open_case(first);
    ASSERT_TRUE(ask(QUESTION, consent));
    ASSERT_TRUE(streamed_text(QStringLiteral("Иванов Иван Иванович вернул долг")));
    // Real data went out under the consent.
    EXPECT_NE(svc.requests("/llm/messages").at(0).body.find("Иванов"), std::string::npos);
    tab().stop();
    // The stop may reach the tab only after the stream's last delivery has been drawn.
    ASSERT_TRUE(settled());
    const auto msgs = stored(first);
    ASSERT_EQ(msgs.size(), 2u);
    EXPECT_TRUE(msgs[1].stopped);
    EXPECT_FALSE(msgs[1].text_anon.contains(QStringLiteral("Иванов"))) << msgs[1].text_anon.toStdString();
    EXPECT_TRUE(msgs[1].text.contains(QStringLiteral("Иванов")));
}

TEST_F(ChatUi, FailuresTakeTheQuestionBack)
{
    // The cases are a connection that drops, a complete stream holding only blanks, and a stream
    // cut after some text. In the last one the partial text is discarded, unlike after a stop,
    // where it is kept.
    struct Case {
        const char* name;
        Reply reply;
        QString text;
    } cases[] = {
        { "network", Reply::dropped_connection(),
            QStringLiteral(
                "Нет соединения с сервером. Проверьте подключение к интернету и отправьте вопрос ещё раз.") },
        { "blank answer", Reply::events({ start(), delta("  \n "), done() }),
            QStringLiteral("Нейромодуль вернул ответ в неожиданном формате. Повторите запрос.") },
        { "cut after text", Reply::events({ start(), delta("Часть"), Chunk::cut_here() }),
            QStringLiteral(
                "Нет соединения с сервером. Проверьте подключение к интернету и отправьте вопрос ещё раз.") },
    };
    card->open_case(first);
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        errors.clear();
        // One scripted reply per case is enough, because the fixture sets the retries to zero.
        svc.script("/llm/messages", { c.reply });
        ASSERT_TRUE(ask());
        ASSERT_TRUE(settled());
        EXPECT_TRUE(stored(first).empty());
        EXPECT_TRUE(chat::list_dialogs(db(), first).empty());
        EXPECT_EQ(tab().input->toPlainText(), QUESTION);
        EXPECT_EQ(tab().notice()->text(), c.text);
        EXPECT_EQ(tab().notice()->property("kind").toString(), QStringLiteral("danger"));
        EXPECT_EQ(errors, QStringList { c.text });
        EXPECT_TRUE(tab().btn_send->isEnabled());
    }

    // A question typed meanwhile stays; the failed one is not put back. In a
    // stored dialog the dialog stays and only the question goes.
    const auto kept = chat::create_dialog(db(), first, QStringLiteral("Есть"));
    chat::add_message(db(), kept.id, QStringLiteral("user"), QStringLiteral("старый"), QStringLiteral("старый"));
    card->open_case(first);
    tab().select_dialog(kept.id);
    // The 300 ms before the cut give the test time to type the next question while this one still
    // runs.
    svc.script("/llm/messages", { Reply::events({ start(), Chunk::pause(300), Chunk::cut_here() }) });
    ASSERT_TRUE(ask());
    tab().input->setPlainText(QStringLiteral("следующий вопрос"));
    ASSERT_TRUE(settled());
    EXPECT_EQ(tab().input->toPlainText(), QStringLiteral("следующий вопрос"));
    // Only the older message is left. In the cases above the whole dialog went, because it had
    // been created for the failed question.
    EXPECT_EQ(chat::history(db(), kept.id).size(), 1u);
    EXPECT_EQ(tab().dialog_id, kept.id);
}

TEST_F(ChatUi, StopReasonsAreStoredWithAWarning)
{
    const std::pair<const char*, QString> cases[] = {
        { "max_tokens",
            QStringLiteral("Ответ получился слишком длинным и обрезан. Попросите продолжить или сузьте вопрос.") },
        { "refusal", QStringLiteral("Нейромодуль отказался отвечать на этот вопрос. Переформулируйте его.") },
    };
    card->open_case(first);
    for (const auto& [reason, text] : cases) {
        SCOPED_TRACE(reason);
        // Called again in each round, so that the handler ends its stream with this round's
        // reason.
        echo_answers(reason);
        const std::size_t before = stored(first).size();
        ASSERT_TRUE(ask());
        ASSERT_TRUE(settled());
        // The question and its answer are kept, so the total goes from 0 to 2 and then to 4. A
        // stop reason of this kind gives a "warn" notice, not the "danger" of a failure.
        EXPECT_EQ(stored(first).size(), before + 2);
        EXPECT_EQ(tab().notice()->text(), text);
        EXPECT_EQ(tab().notice()->property("kind").toString(), QStringLiteral("warn"));
    }
}

TEST_F(ChatUi, CaseSwitchedWhilePreparingAndWhileStreaming)
{
    card->open_case(first);
    tab().input->setPlainText(QUESTION);
    tab().send();
    card->open_case(second); // before the preview data arrive
    ASSERT_TRUE(spin_until([&] { return !tab().preparing; }, 5000));
    vt::settle();
    EXPECT_EQ(tab().dialog, nullptr);
    EXPECT_TRUE(tab().btn_send->isEnabled());

    // The 400 ms pause is the window in which the case is switched away, back and away again
    // before the rest of the answer comes.
    svc.script(
        "/llm/messages", { Reply::events({ start(), delta("Ответ "), Chunk::pause(400), delta("по делу"), done() }) });
    card->open_case(first);
    ASSERT_TRUE(ask());
    ASSERT_TRUE(streamed_text(QStringLiteral("Ответ ")));
    // The dialog the answer belongs to, remembered apart from the one on display, which changes
    // with the case.
    const auto asked_in = tab().busy_dialog;
    card->open_case(second);
    EXPECT_EQ(tab().stream_label, nullptr);
    EXPECT_TRUE(tab().bubbles.empty());
    EXPECT_TRUE(tab().busy());
    EXPECT_FALSE(tab().dialog_box->isEnabled());
    // Back while it runs: the growing answer is there again.
    card->open_case(first);
    // The label was removed with the first case's feed and is made anew on return, so a pointer to
    // it must not be kept across a switch.
    ASSERT_NE(tab().stream_label, nullptr);
    card->open_case(second);
    ASSERT_TRUE(settled());
    EXPECT_TRUE(tab().bubbles.empty()); // the other case's feed untouched
    EXPECT_TRUE(stored(second).empty());
    const auto msgs = stored(first);
    ASSERT_EQ(msgs.size(), 2u);
    EXPECT_EQ(msgs[1].text, QStringLiteral("Ответ по делу"));
    EXPECT_EQ(msgs[1].dialog_id, asked_in);
    EXPECT_TRUE(tab().btn_send->isEnabled());
}

TEST_F(ChatUi, ChoosingAnotherDialogWhileBusyIsUndone)
{
    const auto other = chat::create_dialog(db(), first, QStringLiteral("Другой"));
    hanging_answer("");
    card->open_case(first);
    // Opening the case makes "Другой" current, so a new dialog is chosen first to give the
    // question one of its own.
    tab().new_dialog();
    ASSERT_TRUE(ask());
    const auto current = tab().dialog_id;
    // Each entry carries its dialog's id as data, which tells dialogs apart even where titles are
    // equal.
    EXPECT_EQ(tab().dialog_box->currentData().toLongLong(), *current); // named in the list at once
    tab().select_dialog(other.id);
    EXPECT_EQ(tab().dialog_id, current);
    EXPECT_EQ(tab().dialog_box->currentData().toLongLong(), *current);
    tab().new_dialog();
    EXPECT_EQ(tab().dialog_id, current);
    // Ends the silent answer here instead of leaving it to the destruction of the card.
    tab().stop();
}

TEST_F(ChatUi, CopyAndSaveAnAnswer)
{
    const auto d = chat::create_dialog(db(), first);
    chat::add_message(db(), d.id, QStringLiteral("user"), QStringLiteral("Вопрос"), QStringLiteral("Вопрос"));
    const auto answer = chat::add_message(db(), d.id, QStringLiteral("assistant"),
        QStringLiteral("ПИСЬМО КОНТРАГЕНТУ\n\nПросим вернуть долг.\n\n\n"), QStringLiteral("x"));
    card->open_case(first);

    // The blank lines at the end of the stored answer are dropped, both in the returned text and
    // on the clipboard.
    EXPECT_EQ(tab().copy(answer), QStringLiteral("ПИСЬМО КОНТРАГЕНТУ\n\nПросим вернуть долг."));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("ПИСЬМО КОНТРАГЕНТУ\n\nПросим вернуть долг."));
    EXPECT_EQ(tab().notice()->text(), QStringLiteral("Ответ скопирован в буфер обмена."));

    // No folder: the save dialog, ".docx" added in any case mix only when missing.
    save_as = QString();
    EXPECT_EQ(tab().save_docx(answer), std::nullopt);
    ASSERT_EQ(proposals.size(), 1);
    // The name comes from the first line of the answer, with its capitals evened out: "ПИСЬМО
    // КОНТРАГЕНТУ" becomes "Письмо контрагенту.docx".
    EXPECT_EQ(proposals[0], QDir::home().filePath(QStringLiteral("Письмо контрагенту.docx")));
    EXPECT_EQ(filters[0], QStringLiteral("Документ Word (*.docx)"));
    save_as = util::path_to_qstring(dir / u8"ответ");
    const auto chosen = tab().save_docx(answer);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, dir / u8"ответ.docx");
    EXPECT_TRUE(fs::is_regular_file(dir / u8"ответ.docx"));
    save_as = util::path_to_qstring(dir / u8"Ответ.DOCX");
    EXPECT_EQ(tab().save_docx(answer), dir / u8"Ответ.DOCX");
    EXPECT_EQ(tab().last_saved, dir / u8"Ответ.DOCX");
    EXPECT_EQ(tab().notice()->text(), QStringLiteral("Сохранено: ") + util::path_to_qstring(dir / u8"Ответ.DOCX"));
    // The two saved files were opened, the cancelled save opened nothing.
    ASSERT_EQ(opened.size(), 2u);

    // A file that cannot be replaced: the error box, nothing remembered.
    fs::create_directories(dir / u8"занято.docx" / u8"внутри");
    save_as = util::path_to_qstring(dir / u8"занято.docx");
    EXPECT_EQ(tab().save_docx(answer), std::nullopt);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Не удалось сохранить файл: "))) << errors[0].toStdString();
    EXPECT_EQ(tab().last_saved, dir / u8"Ответ.DOCX");

    // A case folder: straight into its results folder, never overwritten.
    const fs::path folder = dir / u8"Дело";
    fs::create_directories(folder);
    // The folder is set behind the open card and the case is not reopened, so the saving below has
    // to read it from the database.
    db().run("UPDATE cases SET folder_path=? WHERE id=?", { util::path_to_qstring(folder), first });
    proposals.clear();
    const auto a = tab().save_docx(answer);
    const auto b = tab().save_docx(answer);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(*a, folder / u8"_ИИ_результаты" / u8"Письмо контрагенту.docx");
    // The second save of the same answer finds the name taken and adds a number, leaving the first
    // file as it was.
    EXPECT_EQ(*b, folder / u8"_ИИ_результаты" / u8"Письмо контрагенту (2).docx");
    EXPECT_TRUE(proposals.isEmpty());
    EXPECT_EQ(opened.back(), *b);
}

// The growing text keeps layouts of unchanged paragraphs: whatever came
// before, it measures a text as a fresh one does.
TEST(GrowingTextTest, MeasuresLikeAFreshWidget)
{
    // This test has no fixture, and a widget cannot be created before the application object
    // exists.
    vt::gui_app();
    const QString para = QStringLiteral("Слово за словом растёт абзац ответа нейромодуля. ").repeated(6);
    // Each step changes the text differently: more is added, a line break ends it, the middle
    // changes, the first paragraph changes, it becomes empty and it starts over. A layout wrongly
    // kept from the step before would give another height than the fresh widget's.
    const QStringList steps { para, para + u'\n' + para, para + u'\n' + para + u'\n',
        para + QStringLiteral("\nкороткий\n") + para, QStringLiteral("иначе\n") + para, QString(), para };
    GrowingText grown;
    for (const QString& text : steps) {
        grown.setText(text);
        GrowingText fresh;
        fresh.setText(text);
        for (int width : { 120, 400, 900 })
            EXPECT_EQ(grown.heightForWidth(width), fresh.heightForWidth(width)) << text.size() << " at " << width;
        EXPECT_EQ(grown.text(), text);
    }
    GrowingText two;
    two.setText(QStringLiteral("а\nб"));
    // Two paragraphs of a line each: a laid-out line is the font's height
    // rounded up, which matters where that height is fractional (unhinted).
    EXPECT_EQ(two.heightForWidth(400), 2 * int(std::ceil(QFontMetricsF(two.font()).height())));
    // The last step left one long paragraph, which needs more lines when narrow. This rules out
    // heights that agree above only because they ignore the width.
    EXPECT_GT(grown.heightForWidth(120), grown.heightForWidth(900));
}

TEST_F(ChatUi, AGoneTabIsNotBusy)
{
    hanging_answer("");
    card->open_case(first);
    ASSERT_TRUE(ask());
    EXPECT_TRUE(ctx->background_busy());
    card.reset(); // the running request is stopped with its tab
    // Checked without running events, so the busy state must be given up during the destruction of
    // the card itself.
    EXPECT_FALSE(ctx->background_busy());
}

} // namespace
} // namespace verdolina::ui
