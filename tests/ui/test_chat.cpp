// The case chat core: dialogs and messages in a real encrypted database, the
// pre-send preview, the request and the streamed answer from the fake service.
#include "expert_mode/expert_mode.h"
#include "practice/store.h"
#include "retrieval/index.h"
#include "tasks/analysis_fixture.h"
#include "ui/chat/chat.h"

#include <gtest/gtest.h>
#include <thread>

using namespace verdolina;
using namespace verdolina::chat;
using util::Json;
using verdolina::testing::Chunk;
using verdolina::testing::Reply;

namespace {

// The at() call throws for an index past the end, so a group that is too short fails the test
// instead of reading foreign memory. The group itself must not be null.
QString text_of(const procedural::PreviewGroupPtr& g, std::size_t i = 0)
{
    return g->preview_items().at(i)->preview_text();
}

// Looks through the top level of the preview only and returns null when no group has this title;
// tests use that null to show that a part was left out.
std::shared_ptr<procedural::Group> group(const procedural::PreviewItems& items, const QString& title)
{
    for (const auto& it : items)
        if (auto g = std::dynamic_pointer_cast<procedural::Group>(it); g && g->title == title)
            return g;
    return nullptr;
}

// Each test starts from one case with a goal, a summary, one plaintiff, a dated event and two
// documents, of which only b.txt belongs to the event. The ids are kept for the tests to compare
// with.
struct ChatTest : verdolina::testing::AnalysisTest {
    std::int64_t case_id = 0, ivanov = 0, e_dated = 0;

    void SetUp() override
    {
        AnalysisTest::SetUp();
        // The retrieval cache is held outside this fixture; dropping it makes the search work from
        // the documents added below.
        retrieval::drop_cache();
        ivanov = db->insert("INSERT INTO party(kind, name) VALUES('ФЛ', 'Иванов Иван Иванович')");
        case_id = db->insert("INSERT INTO cases(title, procedure, goal, summary) VALUES('Долг', 'ГПК', "
                             "'Взыскать долг', 'Итог: долг не возвращён.')");
        db->run("INSERT INTO case_party(case_id, party_id, role) VALUES(?,?,'Истец')", { case_id, ivanov });
        e_dated
            = db->insert("INSERT INTO event(case_id, date, comment) VALUES(?, '2024-03-01', 'Встреча')", { case_id });
        // The bracketed marks on lines of their own split the text into pages, so the line about
        // the loan is later reported as page 1 of a.txt.
        add_doc("a.txt", std::nullopt, "[стр. 1]\nРасписка о займе склада\n[стр. 2]\nПодпись");
        add_doc("b.txt", e_dated, "Претензия об аренде");
    }

    // Writes the document row and its anonymised text directly, without running the anonymiser, so
    // the text passed in must already carry any placeholders. Without an event the link is stored
    // as NULL.
    std::int64_t add_doc(const char* path, std::optional<std::int64_t> event, const char* text)
    {
        const auto id = db->insert("INSERT INTO document(case_id, event_id, path, sha256, pages, status) "
                                   "VALUES(?,?,?,'x',2,'anonymized')",
            { case_id, event, QString::fromUtf8(path) });
        db->run("INSERT INTO document_anon(document_id, name, text) VALUES(?,?,?)",
            { id, QString::fromUtf8(path), QString::fromUtf8(text) });
        return id;
    }

    ChatEnv env() { return { *db, *runner, *cipher }; }
};

} // namespace

// ---- store ----

TEST(MakeTitle, CutsByCodePoints)
{
    const QString w30 = QString(29, u'а') + u' '; // a blank at position 29
    // The default limit is 60 and the ellipsis comes on top of it: 60 letters stay whole, 61
    // become 60 plus «…». Marks at the cut are stripped: 58 letters, «,.—» and 5 letters are cut
    // to 58 letters and «,.», and both marks go. In the row of 59 hyphens the cut goes back to the
    // blank at 59, the hyphens are all stripped, and only the ellipsis is left.
    struct Case {
        QString text;
        QString want;
    } cases[] = {
        { {}, {} },
        { " \t\n ", {} },
        { QString(60, u'я'), QString(60, u'я') },
        { QString(61, u'я'), QString(60, u'я') + u'…' },
        { QString(30, u'б') + u' ' + QString(40, u'в'), QString(30, u'б') + u'…' }, // blank at 30: cut before it
        { w30 + QString(40, u'в'), w30.trimmed() + u' ' + QString(30, u'в') + u'…' }, // blank at 29: keep 60
        { QString(58, u'г') + QStringLiteral(",.—") + QString(5, u'д'), QString(58, u'г') + u'…' },
        { QString(59, u'-') + u' ' + QStringLiteral("хвост"), QStringLiteral("…") },
        { QStringLiteral("Кто\tистец?\nКто ответчик?"), QStringLiteral("Кто истец? Кто ответчик?") },
    };
    for (const auto& c : cases)
        EXPECT_EQ(make_title(c.text), c.want) << c.text.toStdString();
    // The second argument replaces the limit of 60, with the same rule: 201 letters give 200 and
    // an ellipsis.
    EXPECT_EQ(make_title(QString(201, u'ж'), 200), QString(200, u'ж') + u'…');
}

TEST_F(ChatTest, DialogsTitlesAndOrder)
{
    auto d1 = create_dialog(*db, case_id);
    auto d2 = create_dialog(*db, case_id);
    EXPECT_EQ(d1.title, "");
    // An empty title is stored as empty and replaced only for display. With no times either, the
    // display is exactly the placeholder name; for the stored dialog further down only the
    // beginning is compared.
    EXPECT_EQ((Dialog { 1, 1, "", "", "" }.display()), NEW_DIALOG_TITLE);
    // Equal times: the higher id first.
    db->run("UPDATE chat_dialog SET updated_at='2024-01-01T00:00:00.000Z'");
    EXPECT_EQ(list_dialogs(*db, case_id).front().id, d2.id);

    add_message(*db, d1.id, "assistant", "ответ", "ответ");
    EXPECT_EQ(get_dialog(*db, d1.id)->title, ""); // an answer never names a dialog
    const auto q = add_message(*db, d1.id, "user", "Первый  вопрос\tпро Иванова", "Первый вопрос про [ФИО_1]",
        { .mode = QString("standard") });
    add_message(*db, d1.id, "user", "Второй вопрос", "Второй вопрос");
    const auto stopped = add_message(*db, d1.id, "assistant", "часть", "часть", { .stopped = true });
    // The first user message names the dialog, and the second does not rename it. The title comes
    // from the real text, not the anonymised one, with the double blank and the tab each turned
    // into one blank.
    EXPECT_EQ(get_dialog(*db, d1.id)->title, "Первый вопрос про Иванова");
    EXPECT_FALSE(q.created_at.isEmpty());
    EXPECT_EQ(q.mode, "standard");
    EXPECT_TRUE(stopped.stopped);
    // Adding messages renews the dialog's time, which puts it ahead of the one still set to
    // January 2024.
    EXPECT_EQ(list_dialogs(*db, case_id).front().id, d1.id); // touched last
    // Two questions and two answers: the stopped answer is stored like a finished one and differs
    // by its flag.
    EXPECT_EQ(history(*db, d1.id).size(), 4u);
    EXPECT_EQ(history_label({ 1, 1, "assistant", "x", "x" }), "Нейромодуль");

    // A name made of blanks counts as no name, so the display falls back to the placeholder name.
    rename_dialog(*db, d1.id, "  \n ");
    EXPECT_EQ(get_dialog(*db, d1.id)->display().left(NEW_DIALOG_TITLE.size()), NEW_DIALOG_TITLE);

    delete_dialog(*db, d1.id);
    EXPECT_FALSE(get_dialog(*db, d1.id));
    // Deleting a dialog takes its messages along, while the other dialog of the same case stays.
    EXPECT_TRUE(case_messages(*db, case_id).empty());
    EXPECT_TRUE(get_dialog(*db, d2.id));
}

TEST_F(ChatTest, StoreWritesAreOneTransactionEach)
{
    auto d = create_dialog(*db, case_id);
    // EXPECT_THROW can check only the type. The inner catch therefore compares the message and
    // throws the same exception on for the outer check.
    EXPECT_THROW(
        {
            try {
                add_message(*db, d.id + 100, "user", "q", "q");
            } catch (const ValueError& e) {
                EXPECT_EQ(e.message(), "Диалог не найден.");
                throw;
            }
        },
        ValueError);
    add_message(*db, d.id, "user", "Вопрос", "Вопрос");
    // The dialog's update fails: the message does not stay behind alone.
    db->run("CREATE TRIGGER no_touch BEFORE UPDATE ON chat_dialog BEGIN SELECT RAISE(ABORT, 'x'); END");
    // RAISE(ABORT) undoes just the statement that fired the trigger and leaves an open transaction
    // open. The message inserted beside it goes away only if add_message rolls back the whole
    // transaction, which the count of 1 confirms.
    EXPECT_ANY_THROW(add_message(*db, d.id, "assistant", "Ответ", "Ответ"));
    EXPECT_EQ(history(*db, d.id).size(), 1u);
    db->run("DROP TRIGGER no_touch");
    // The dialog's deletion fails: its messages are kept.
    db->run("CREATE TRIGGER no_drop BEFORE DELETE ON chat_dialog BEGIN SELECT RAISE(ABORT, 'x'); END");
    // The same rule for deletion: messages already removed have to come back when the dialog's own
    // row cannot be deleted.
    EXPECT_ANY_THROW(delete_dialog(*db, d.id));
    EXPECT_EQ(history(*db, d.id).size(), 1u);
}

// ---- preview ----

TEST_F(ChatTest, DefaultPreviewCarriesFragmentsNotDocuments)
{
    auto d = create_dialog(*db, case_id);
    // This question supplies the word that leads to a.txt, since the follow-up below has none to
    // search by.
    const auto q = add_message(*db, d.id, "user", "Что со складом?", "Что со складом?");
    const auto a = add_message(*db, d.id, "assistant", "Склад сдан [ФИО_1].", "Склад сдан [ФИО_1].");
    const auto past = history(*db, d.id);
    // The follow-up names no document word; the previous question finds it.
    const auto items = build_preview(env(), case_id, "  А подробнее?  ", past);
    ASSERT_GE(items.size(), 4u);
    const auto ev = std::dynamic_pointer_cast<procedural::PreviewEvent>(items[0]);
    ASSERT_TRUE(ev);
    EXPECT_EQ(ev->event_id, e_dated);
    // The event is listed although b.txt belongs to it, but the document itself is left out: by
    // default text from documents goes out as fragments.
    EXPECT_TRUE(ev->documents.empty());
    for (const auto& it : items) // documents without an event are not shown
        if (auto e = std::dynamic_pointer_cast<procedural::PreviewEvent>(it)) {
            EXPECT_TRUE(e->event_id);
        }
    const auto frags = group(items, FRAGMENTS_GROUP);
    ASSERT_TRUE(frags);
    // The raw pointer only borrows the item; the group keeps it alive for the checks below.
    const auto* f0 = dynamic_cast<FragmentItem*>(frags->documents.at(0).get());
    ASSERT_TRUE(f0);
    // Field ids are how edits find their way back: «f» with a number becomes the fragment's order,
    // and «m» with a message id becomes the key in the past texts that split_preview returns.
    EXPECT_EQ(f0->field_id, "f0");
    EXPECT_EQ(f0->file, "«a.txt», стр. 1");
    EXPECT_EQ(f0->document, "a.txt");
    EXPECT_EQ(f0->page, 1);
    const auto hist = group(items, HISTORY_GROUP);
    ASSERT_TRUE(hist);
    EXPECT_EQ(hist->documents.at(0)->field_id, QStringLiteral("m%1").arg(q.id));
    EXPECT_EQ(hist->documents.at(1)->text, a.text_anon);
    EXPECT_EQ(text_of(group(items, QUESTION_GROUP)), "А подробнее?");

    // The lawyer empties a fragment, edits a message and the question.
    frags->documents.at(0)->text = " \n ";
    // The groups are held by shared pointers, so a change made here is seen by split_preview
    // through items, with nothing to copy back.
    hist->documents.at(1)->text = "Склад сдан.";
    group(items, QUESTION_GROUP)->documents.at(0)->text = "  Кому сдан склад?\n";
    const auto parts = split_preview(items);
    EXPECT_EQ(parts.question, "Кому сдан склад?");
    EXPECT_EQ(parts.past.at(a.id), "Склад сдан.");
    EXPECT_EQ(parts.events.size(), 1u);
    // The blanked fragment f0 is dropped and the others keep their own numbers. If they were
    // renumbered, the next one would take order 0 and fail here.
    for (const auto& f : parts.fragments)
        EXPECT_NE(f.order, 0);
}

TEST_F(ChatTest, FullPreviewAndRealNamesFindPlaceholders)
{
    // The anonymised text names [ФИО_1]; the lawyer asks about the real person.
    const auto ca = runner->_anonymizer(case_id);
    // Analysing the bare name registers the person in the case dictionary and gives back the
    // placeholder as the whole text. Saving the store writes that entry down for the calls that
    // follow.
    const auto ph = ca->anon().analyze("Иванов Иван Иванович").text;
    ca->store().save();
    // The temporary byte array lives until the end of the full call, so the pointer from
    // constData() stays valid while add_doc reads it.
    add_doc("c.txt", std::nullopt, QString("Долг признал " + ph).toUtf8().constData());
    const auto found = select_fragments(env(), case_id, "Что признал Иванов?", {});
    ASSERT_FALSE(found.empty());
    bool hit = false;
    for (const auto& f : found)
        hit = hit || f.text.contains(ph);
    EXPECT_TRUE(hit);
    // Although the query uses the real surname, the fragment comes back as stored, with the
    // placeholder.
    EXPECT_FALSE(found.front().text.contains("Иванов"));

    // Full mode shows whole documents, so there is no fragments group. The history group is
    // missing because no past messages were passed.
    const auto items = build_preview(env(), case_id, "Вопрос", {}, { .full = true });
    EXPECT_FALSE(group(items, FRAGMENTS_GROUP));
    EXPECT_FALSE(group(items, HISTORY_GROUP));
    std::size_t docs = 0, without_event = 0;
    for (const auto& it : items)
        if (auto e = std::dynamic_pointer_cast<procedural::PreviewEvent>(it)) {
            docs += e->documents.size();
            without_event += e->event_id ? 0 : 1;
        }
    // The three are b.txt under its event, and a.txt and c.txt, which have no event. Those two
    // share a single entry without an event id, hence the count of 1 on the next line.
    EXPECT_EQ(docs, 3u);
    EXPECT_EQ(without_event, 1u);
    // The question is anonymised with the case dictionary.
    const auto q = build_preview(env(), case_id, "Где Иванов Иван Иванович?", {}, { .full = true });
    EXPECT_FALSE(text_of(group(q, QUESTION_GROUP)).contains("Иванов"));
    // The restorer works from the same case dictionary, so it turns the placeholder back into the
    // full name and the question returns unchanged.
    EXPECT_EQ(restorer(env(), case_id)(text_of(group(q, QUESTION_GROUP))), "Где Иванов Иван Иванович?");
}

TEST_F(ChatTest, PreviewShowsTheCaseContextTheRequestCarriesAndItsEditedGoalIsSent)
{
    practice::Act act;
    act.id = QStringLiteral("v1");
    act.court = QStringLiteral("АС МО");
    act.date = QStringLiteral("2023-02-01");
    act.text_excerpt = QStringLiteral("Выдержка о возврате займа");
    std::vector<practice::Act> saved { act };
    // The act has to be saved before the preview is built, because the practice text is read from
    // the case and not passed in.
    practice::save_acts(*db, case_id, saved);

    auto items = build_preview(env(), case_id, "Что со складом?", {});
    const auto general = group(items, procedural::GENERAL_GROUP);
    ASSERT_TRUE(general) << "the goal, the parties, the summary and the practice go out with every question";
    std::map<QString, QString> shown;
    // The fields are collected by id so that the text shown here can be compared with the request
    // below. Of them only the goal is handed on after editing; the parties, the summary and the
    // practice are not among the arguments of prepare_request, which must arrive at the same text
    // by itself.
    for (const auto& d : general->documents)
        shown[d->field_id] = d->text;
    EXPECT_EQ(shown["goal"], "Взыскать долг");
    EXPECT_FALSE(shown["_parties"].contains("Иванов"));
    EXPECT_EQ(shown["_summary"], "Итог: долг не возвращён.");
    EXPECT_TRUE(shown["_practice"].contains("Выдержка о возврате займа"));

    // The goal is the first field of the general group. The blanks around the new text are trimmed
    // by split_preview.
    general->documents.at(0)->text = "  Взыскать долг и проценты ";
    const auto parts = split_preview(items);
    EXPECT_EQ(parts.goal, "Взыскать долг и проценты");
    EXPECT_EQ(parts.events.size(), 1u) << "the general group is no event";
    const auto msgs = prepare_request(env(), case_id, parts.events, turns_for({}, parts.past, parts.question),
        { .fragments = parts.fragments, .goal = parts.goal });
    // The first block of the first message holds the case context.
    const QString context = QString::fromStdString(msgs[0]["content"][0]["text"].get<std::string>());
    EXPECT_TRUE(context.contains("<goal>Взыскать долг и проценты</goal>")) << context.toStdString();
    EXPECT_TRUE(context.contains("<summary>" + shown["_summary"] + "</summary>"));
    EXPECT_TRUE(context.contains("<practice>\n" + shown["_practice"] + "\n</practice>"));
    // Drops everything up to the first colon and blank, that is the role: a line such as «Истец:
    // [ФИО_1]» leaves «[ФИО_1]», which the request puts inside its party element.
    const QString placeholder = shown["_parties"].section(": ", 1);
    EXPECT_TRUE(context.contains("<party role=\"Истец\">" + placeholder + "</party>"))
        << shown["_parties"].toStdString();
}

TEST(SplitPreview, FragmentWithoutDocumentNameUsesCaption)
{
    auto g = std::make_shared<procedural::Group>(FRAGMENTS_GROUP);
    // The document name is empty here, so the caption with its page becomes the name of the
    // fragment; the page number is still taken from the item.
    g->documents.push_back(std::make_shared<FragmentItem>("f0", "«Иск», стр. 2", "  текст  ", "", 2));
    // A plain field has neither document nor page, yet it is still read as a fragment: its caption
    // is the name, and its id f1 gives order 1.
    g->documents.push_back(std::make_shared<procedural::FieldItem>("f1", "Подпись", "ещё"));
    // A question group with no item gives an empty question and no error; an empty question is
    // refused later, by build_messages.
    const auto q = std::make_shared<procedural::Group>(QUESTION_GROUP);
    const auto parts = split_preview({ g, q });
    ASSERT_EQ(parts.fragments.size(), 2u);
    EXPECT_EQ(parts.fragments[0], (retrieval::Fragment { 0, "«Иск», стр. 2", 2, "текст", 0 }));
    EXPECT_EQ(parts.fragments[1].name, "Подпись");
    EXPECT_EQ(parts.fragments[1].order, 1);
    EXPECT_EQ(parts.question, "");
}

// ---- request ----

TEST(BuildMessages, BlocksAndCacheMarks)
{
    const QString ctx = "<case/>", task = build_task_xml("2024-06-01");
    EXPECT_TRUE(task.startsWith("<task type=\"chat\" today=\"2024-06-01\">\n  Ответь"));
    // Tag names mentioned in the instruction are escaped, so they stay text inside the task
    // element and do not read as real tags.
    EXPECT_TRUE(task.contains("(&lt;case&gt;, &lt;events&gt;"));
    EXPECT_TRUE(task.endsWith("\n</task>"));

    auto first = build_messages(ctx, task, { { "user", " Q1 " } }, QString("<fragments>\n</fragments>"));
    ASSERT_EQ(first.size(), 1u);
    // The four blocks are the context, the task, the fragments and the trimmed question. Without
    // fragments there are three, as checked below.
    ASSERT_EQ(first[0]["content"].size(), 4u);
    EXPECT_EQ(first[0]["content"][0]["cache"], "1h");
    EXPECT_EQ(first[0]["content"][3]["text"], "Q1");
    EXPECT_EQ(build_messages(ctx, task, { { "user", "Q1" } })[0]["content"].size(), 3u);

    // Of these eight turns the leading answer, the system turn and the blank answer are dropped.
    // Q1, A1, Q2, A2 and Q3 remain, which makes five messages that start and end with the user.
    const std::vector<Turn> third { { "assistant", "лишний" }, { "user", "Q1" }, { "assistant", "A1" },
        { "user", "Q2" }, { "system", "x" }, { "assistant", "  " }, { "assistant", "A2" }, { "user", "Q3" } };
    auto m = build_messages(ctx, task, third, QString("<fragments/>"));
    ASSERT_EQ(m.size(), 5u);
    // The first message holds the context, the task and Q1. Fragments are chosen for the latest
    // question, so they go into the last message, ahead of Q3.
    EXPECT_EQ(m[0]["content"].size(), 3u);
    EXPECT_EQ(m[1]["content"], "A1");
    EXPECT_EQ(m[2]["content"], "Q2");
    // The last answer before the new question becomes a block so that it can carry the short cache
    // mark, while the older turns stay plain strings.
    EXPECT_EQ(m[3]["content"], Json::array({ { { "type", "text" }, { "text", "A2" }, { "cache", true } } }));
    EXPECT_EQ(m[4]["content"][0]["text"], "<fragments/>");
    EXPECT_EQ(m[4]["content"][1]["text"], "Q3");
    // The one-hour mark comes before the short one.
    const std::string dumped = m.dump();
    // Dumping keeps the order of arrays, so the position in the text shows the order of the
    // blocks.
    EXPECT_LT(dumped.find("\"1h\""), dumped.find("true"));
    EXPECT_EQ(build_messages(ctx, task, third)[4]["content"], "Q3");

    // A question repeated after a failed request: one merged turn.
    auto merged = build_messages(ctx, task, { { "user", "Q" }, { "user", "Q еще" } });
    // Two user turns in a row are joined with an empty line between them. The index is 2 because
    // the context and the task come first.
    EXPECT_EQ(merged[0]["content"][2]["text"], "Q\n\nQ еще");

    // Nothing at all, a blank question, and a conversation that ends with an answer all lack a
    // question to send, and all three must give the same message.
    for (const std::vector<Turn>& bad : { std::vector<Turn> {}, std::vector<Turn> { { "user", " " } },
             std::vector<Turn> { { "user", "Q" }, { "assistant", "A" } } }) {
        try {
            build_messages(ctx, task, bad);
            ADD_FAILURE() << "accepted";
        } catch (const ValueError& e) {
            EXPECT_EQ(e.message(), "Введите вопрос.");
        }
    }
}

TEST(TurnsFor, EditsReplaceStoredText)
{
    const std::vector<ChatMessage> past { { 1, 1, "user", "Иванов", "[ФИО_1]" }, { 2, 1, "assistant", "a", "a" } };
    // The edit is found by message id: 2 is replaced, and even an empty edit counts, leaving a
    // blank turn that build_messages later drops. Message 1 has no edit and goes out as its
    // anonymised text, not as the real name. The new question is added last.
    EXPECT_EQ(turns_for(past, { { 2, "" } }, "Q"),
        (std::vector<Turn> { { "user", "[ФИО_1]" }, { "assistant", "" }, { "user", "Q" } }));
}

TEST_F(ChatTest, RequestAndStreamedAnswer)
{
    auto items = build_preview(env(), case_id, "Что со складом?", {});
    auto parts = split_preview(items);
    ASSERT_FALSE(parts.fragments.empty());
    const auto msgs = prepare_request(env(), case_id, parts.events, turns_for({}, parts.past, parts.question),
        { .fragments = parts.fragments, .today = QString("2024-05-05") });
    ASSERT_EQ(msgs.size(), 1u);
    const auto& blocks = msgs[0]["content"];
    ASSERT_EQ(blocks.size(), 4u);
    const QString context = QString::fromStdString(blocks[0]["text"].get<std::string>());
    EXPECT_TRUE(context.contains("Встреча"));
    EXPECT_FALSE(context.contains("Иванов")); // parties go as placeholders
    EXPECT_TRUE(QString::fromStdString(blocks[1]["text"]).contains("today=\"2024-05-05\""));
    EXPECT_TRUE(QString::fromStdString(blocks[2]["text"])
                    .startsWith("<fragments>\n  <fragment document=\"a.txt\" page=\"1\">"));

    // The second delta carries no text on purpose of the check below: it must neither break the
    // stream nor change the answer.
    svc.script("/llm/messages",
        { Reply::events({ Chunk::event("start", { { "engine", "e1" }, { "prompt_version", "p9" } }),
            Chunk::event("delta", { { "text", "Склад " } }), Chunk::event("delta", Json::object()),
            Chunk::event("delta", { { "text", "сдан." } }),
            Chunk::event("done", { { "stop_reason", "end_turn" } }) }) });
    QStringList seen;
    const auto r = ask(env(), case_id, msgs, { .on_text = [&](const QString& t) { seen << t; } });
    // The callback receives the whole answer so far, not the latest piece, so a view can simply
    // replace its text. The empty delta repeats «Склад ».
    EXPECT_EQ(seen, (QStringList { "Склад ", "Склад ", "Склад сдан." }));
    EXPECT_EQ(r.text, "Склад сдан.");
    EXPECT_EQ(r.engine, "e1");
    const Json sent = svc.requests("/llm/messages").back().json();
    EXPECT_EQ(sent["task_type"], "chat");
    EXPECT_EQ(sent["stream"], true);
}

// An answer under expert consent is anonymised again and kept whole, even
// one that reads as JSON.
TEST_F(ChatTest, ExpertAnswerIsKeptWhole)
{
    enable_expert();
    // The consent is recorded for this task type and this case, and its result is handed to ask
    // with the request.
    const auto consent = expert_mode::record(*db, TASK_TYPE, case_id, 1);
    const QString answer = QStringLiteral("```json\n{\"должник\": \"ИНН 7707083893\"}\n```");
    svc.script("/llm/messages",
        { Reply::events({ Chunk::event("delta", { { "text", answer.toStdString() } }),
            Chunk::event("done", { { "stop_reason", "end_turn" } }) }) });
    const auto msgs = build_messages("<case/>", build_task_xml("2024-06-01"), { { "user", "Q" } });
    const auto r = ask(env(), case_id, msgs, { .expert_consent = consent });
    // The beginning and the end are compared separately because the name of the placeholder
    // between them is not fixed here. Together they show that the code fence and the braces
    // survived and that only the number was replaced.
    EXPECT_TRUE(r.text.startsWith(QStringLiteral("```json\n{\"должник\": \"ИНН ["))) << r.text.toStdString();
    EXPECT_TRUE(r.text.endsWith(QStringLiteral("]\"}\n```"))) << r.text.toStdString();
    EXPECT_FALSE(r.text.contains(QStringLiteral("7707083893"))) << r.text.toStdString();
}

TEST_F(ChatTest, StopTokenCutsTheStream)
{
    // The long pause holds the stream open after the first piece, so the stop arrives while ask is
    // still waiting and the second piece is not delivered.
    svc.script("/llm/messages",
        { Reply::events({ Chunk::event("delta", { { "text", "Начало" } }), Chunk::pause(10000),
            Chunk::event("delta", { { "text", " конец" } }) }) });
    const auto msgs = build_messages("<case/>", build_task_xml("2024-06-01"), { { "user", "Q" } });
    std::stop_source stop;
    QString last;
    // Declared outside the try block so that it can still be joined after ask throws. Destroying a
    // thread that is still joinable would end the whole program.
    std::thread stopper;
    try {
        ask(env(), case_id, msgs,
            { .on_text =
                    [&](const QString& t) {
                        last = t;
                        // The stop comes from another thread while ask is still running. Assigning
                        // to a joinable thread also ends the program, so this callback must run
                        // just once, which the single delta before the pause ensures.
                        stopper = std::thread([&] { stop.request_stop(); });
                    },
                .stop = stop.get_token() });
        ADD_FAILURE() << "not stopped";
    } catch (const api::Cancelled&) {
    }
    // If no text had arrived, the thread was never started, and joining it would throw.
    if (stopper.joinable())
        stopper.join();
    EXPECT_EQ(last, "Начало");
}
