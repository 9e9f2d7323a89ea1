// The applicability ranking as a task against the fake service: the request
// it builds, a restart after every step, the leak block, replies it cannot
// read, acts it may not send, and the pre-send preview.
#include "practice/rank.h"
#include "practice/store.h"
#include "support/user_error.h"
#include "tasks/analysis_fixture.h"
#include "ui/practice/rank_tasks.h"

#include <gtest/gtest.h>

namespace verdolina::practice {
namespace {

using tasks::TaskFields;
namespace TaskStatus = tasks::TaskStatus;
using testing::Chunk;
using testing::Reply;
using util::Json;

// Queues ranking tasks on a database that AnalysisTest provides and follows them through prepare,
// generate and docx, either with rank->run or by calling the _step_ methods one at a time. What a
// step leaves for the next one lies in the task's payload in the queue: first request, then
// response, and at the end result. The tests read that payload back, along with the bodies the
// service received and the rows in request_history. A reply has to be scripted before a run that
// gets as far as sending. The rank object keeps nothing a test depends on, so restart_all can drop
// and rebuild it at any point.
struct RankTest : testing::AnalysisTest {
    std::unique_ptr<PracticeRankTasks> rank;
    std::int64_t case_id = 0;

    void SetUp() override
    {
        // The base fixture is set up first, because the inserts below already use db and
        // build_rank uses runner.
        AnalysisTest::SetUp();
        const std::int64_t ivanov = db->insert("INSERT INTO party(kind, name) VALUES('ФЛ', 'Иванов Иван Иванович')");
        // The goal holds the party's name in the genitive, «Иванова Ивана Ивановича», while the
        // party row has the nominative. Masking by the stored string alone would miss it.
        case_id = db->insert("INSERT INTO cases(title, procedure, goal, represent_party_id, summary) "
                             "VALUES('Долг', 'ГПК', 'Взыскать долг с Иванова Ивана Ивановича', ?, 'Итог.')",
            { ivanov });
        db->run("INSERT INTO case_party(case_id, party_id, role) VALUES(?,?,'Истец')", { case_id, ivanov });
        build_rank();
    }
    void build_rank()
    {
        // The date is fixed, so the request text can be checked for it whatever day the test runs.
        rank = std::make_unique<PracticeRankTasks>(
            procedural::GenerationEnv { *db, *runner, data }, QStringLiteral("2024-06-01"));
        // Set on each build, since a rank object made after a restart starts without the callback.
        rank->on_progress = runner->on_progress;
    }
    void restart_all()
    {
        // The object was built on *db and *runner, so it goes before restart() and is built again
        // on the db and runner found afterwards.
        rank.reset();
        restart();
        build_rank();
    }

    // An act with verified=false plays another user's act, which must not be sent. The id is part
    // of the excerpt, so that two acts never share a text.
    static Act act(const char* id, bool verified = true)
    {
        Act a;
        a.id = QString::fromUtf8(id);
        a.court = QStringLiteral("АС МО");
        a.date = QStringLiteral("2023-02-01");
        a.text_excerpt = QStringLiteral("Выдержка акта ") + a.id;
        a.verified = verified;
        return a;
    }
    // A complete stream with the whole text in one delta. The engine named in the start event is
    // the one the stored result must report.
    static Reply answer(const std::string& text)
    {
        return Reply::events({ Chunk::event("start", { { "engine", "fake-engine" }, { "prompt_version", "pr-1" } }),
            Chunk::event("progress", { { "stage", "thinking" } }), Chunk::event("delta", { { "text", text } }),
            Chunk::event("done", { { "stop_reason", "end_turn" } }) });
    }
    // For the acts a, b and c this reply is uneven: b comes twice with different relevance, zz
    // matches no act, c is missing, and one relevance is capitalised.
    static std::string good_reply()
    {
        return R"({"items": [{"id": "b", "relevance": "Высокая", "summary": "[ФИО_1] взыскал"},
            {"id": "a", "relevance": "низкая"}, {"id": "b", "relevance": "низкая"}, {"id": "zz"}]})";
    }
    // The default acts include c, for which good_reply has no item, so a plain start also covers
    // an act left without an answer.
    std::int64_t start(std::vector<Act> acts = { act("a"), act("b"), act("c") },
        QString query = QStringLiteral("неустойка по договору поставки"), RankOptions o = {})
    {
        return rank->start_rank(case_id, acts, query, o);
    }
    // Counts the ranking's own rows by module and title, so other entries in the history do not
    // disturb the comparison.
    std::int64_t history()
    {
        return db
            ->query_one("SELECT count(*) AS n FROM request_history WHERE module='practice' "
                        "AND title='Анализ применимости практики'")
            ->to_int("n");
    }
};

// No step runs here. The payload therefore has neither request nor response, just what start_rank
// was given.
TEST_F(RankTest, StartStoresThePayloadOnly)
{
    // An empty act list is refused before anything is queued, which the empty queue on the next
    // line confirms.
    EXPECT_EQ(testing::error_text([&] { rank->start_rank(case_id, {}, QStringLiteral("q")); }), NO_ACTS_TEXT);
    EXPECT_TRUE(rank->queue.list().empty());

    const Json p = rank->queue.get(rank->start_rank(std::nullopt, { act("a") }, QStringLiteral("q"))).payload;
    QStringList keys;
    for (auto it = p.begin(); it != p.end(); ++it)
        keys << QString::fromStdString(it.key());
    EXPECT_EQ(keys.join(u','), u"case_id,doc_type,query,mode,task_type,acts,module");
    // A ranking without a case is stored with 0, not with null.
    EXPECT_EQ(p["case_id"], 0);
    EXPECT_EQ(p["mode"], "deep");
    EXPECT_EQ(p["task_type"], "practice_rank");
    EXPECT_EQ(Act::from_dict(p["acts"][0]), act("a"));

    // Both options were absent from the key list above, so they are written only when given. An
    // empty goal_anon is kept as an empty string and stays distinct from one that was not given.
    const Json q = rank->queue
                       .get(start({ act("a") }, QStringLiteral("q"),
                           { .mode = QStringLiteral("standard"), .expert_consent = 5, .goal_anon = QString() }))
                       .payload;
    EXPECT_EQ(q["expert_consent"], 5);
    EXPECT_EQ(q["goal_anon"], "");
    // With no result yet, result_acts gives the acts as queued. Both tasks in the queue hold act
    // a, so it does not matter which one is last.
    EXPECT_TRUE(rank->result_acts(rank->queue.list().back().id)[0].text_excerpt.startsWith(u"Выдержка"));
}

TEST_F(RankTest, ARestartAfterAnyStepContinuesAndSendsOnce)
{
    // Each round does some steps by hand, sets the row to RUNNING at the step to resume, rebuilds
    // the objects and lets run finish the task.
    for (const char* kill_after : { "prepare", "generate", "docx" }) {
        SCOPED_TRACE(kill_after);
        svc.script("/llm/messages", { answer(good_reply()) });
        const std::size_t sent_before = svc.count("/llm/messages");
        const std::int64_t history_before = history();
        std::vector<Act> acts = { act("a"), act("b"), act("c") };
        const std::int64_t id = start(acts);
        Json p = rank->queue.get(id).payload;
        EXPECT_EQ(rank->_step_prepare(id, p), u"generate");
        // A step saves its outcome in the queue, so the payload is read again before it goes to
        // the next step.
        p = rank->queue.get(id).payload;
        EXPECT_TRUE(p.contains("request"));
        QString next = QStringLiteral("generate");
        if (std::string(kill_after) != "prepare") {
            EXPECT_EQ(rank->_step_generate(id, p), u"docx");
            p = rank->queue.get(id).payload;
            EXPECT_TRUE(p.contains("response"));
            // The request gives way to the response, so a task resumed at docx has its answer and
            // nothing left to send.
            EXPECT_FALSE(p.contains("request"));
            next = QStringLiteral("docx");
        }
        if (std::string(kill_after) == "docx") {
            EXPECT_EQ(rank->_step_docx(id, p), tasks::DONE);
        }
        // In the docx round the step has already run, yet the row still points at it, as if the
        // program ended before the row moved on. The step then runs twice, and the history must
        // still grow by one.
        rank->queue.update(id, TaskFields().step(next).status(TaskStatus::RUNNING));
        restart_all();
        const tasks::Task t = rank->run(id);
        ASSERT_EQ(t.status, TaskStatus::DONE) << t.error.value_or("").toStdString();
        EXPECT_TRUE(t.payload.contains("result"));
        EXPECT_FALSE(t.payload.contains("response"));
        EXPECT_FALSE(t.payload.contains("request"));
        EXPECT_EQ(svc.count("/llm/messages"), sent_before + 1);
        EXPECT_EQ(history(), history_before + 1);

        const std::vector<Act> ranked = rank->result_acts(id);
        // The order is b with высокая, a with низкая, then c, which stays in the list unanalysed.
        // The item for zz adds nothing.
        ASSERT_EQ(ranked.size(), 3u);
        EXPECT_EQ(ranked[0].id, u"b");
        EXPECT_EQ(ranked[0].relevance, u"высокая") << "the first item of an act wins";
        EXPECT_EQ(ranked[0].summary, u"[ФИО_1] взыскал") << "stored anonymised";
        EXPECT_EQ(ranked[1].relevance, u"низкая");
        EXPECT_EQ(ranked[2].id, u"c");
        EXPECT_FALSE(ranked[2].analyzed());
        EXPECT_EQ(t.payload["result"]["engine"], "fake-engine");
    }
}

TEST_F(RankTest, TheRequestCarriesTheAnonymisedCaseAndTheAllowedActs)
{
    svc.script("/llm/messages", { answer(good_reply()) });
    // The unverified act is dropped and the run goes on with b. The task fails only when no act is
    // left.
    const std::int64_t id = start({ act("b"), act("foreign", false) });
    ASSERT_EQ(rank->run(id).status, TaskStatus::DONE);
    const Json body = svc.requests("/llm/messages").at(0).json();
    EXPECT_EQ(body["task_type"], "practice_rank");
    const std::string sent = body["messages"].dump();
    // The bare stem also catches inflected forms such as «Иванова».
    EXPECT_EQ(sent.find("Иванов"), std::string::npos) << sent;
    EXPECT_NE(sent.find("Взыскать долг с [ФИО_1"), std::string::npos) << "the case's goal, anonymised";
    // The messages are dumped as JSON, where a quote inside the prompt becomes a backslash and a
    // quote. The literal has to spell both.
    EXPECT_NE(sent.find("today=\\\"2024-06-01\\\""), std::string::npos);
    EXPECT_NE(sent.find("<query>неустойка по договору поставки</query>"), std::string::npos);
    EXPECT_NE(sent.find("id=\\\"b\\\""), std::string::npos);
    EXPECT_EQ(sent.find("foreign"), std::string::npos) << "another user's act never reaches the model";

    // The restorer shows the case's real names; the stored result stays anonymised.
    const Act shown = restore_act(rank->result_acts(id)[0], rank->restorer(case_id));
    EXPECT_EQ(shown.summary, u"Иванов Иван Иванович взыскал");
}

TEST_F(RankTest, AGoalEditedToBlanksFallsBackToTheQuery)
{
    svc.script("/llm/messages", { answer(good_reply()) });
    // The case has a goal of its own, but the blank goal_anon takes its place, and the query then
    // fills the goal element.
    const std::int64_t id = start({ act("a") }, QStringLiteral("поставка"), { .goal_anon = QStringLiteral("   ") });
    ASSERT_EQ(rank->run(id).status, TaskStatus::DONE);
    EXPECT_NE(
        svc.requests("/llm/messages").at(0).json()["messages"].dump().find("<goal>поставка</goal>"), std::string::npos);
}

TEST_F(RankTest, FailuresEndTheTaskWithTheirCodes)
{
    // Every act is someone else's: nothing is sent.
    tasks::Task t = rank->run(start({ act("x", false), act("y", false) }));
    // Queuing accepted these acts; the refusal comes when the task runs.
    EXPECT_EQ(t.status, TaskStatus::FAILED);
    EXPECT_EQ(t.error, "bad_request");

    // Unmasked data in the request: blocked before sending.
    t = rank->run(rank->start_rank(std::nullopt, { act("a") }, QStringLiteral("ИНН 7707083893")));
    EXPECT_EQ(t.status, TaskStatus::FAILED);
    EXPECT_EQ(t.error, "leak");
    // The zero covers both failures above.
    EXPECT_EQ(svc.count("/llm/messages"), 0u);

    svc.script("/llm/messages", { answer("Не могу оценить эти акты.") });
    t = rank->run(start());
    EXPECT_EQ(t.status, TaskStatus::FAILED);
    // The reply is prose without the expected JSON. The failed task adds no history row.
    EXPECT_EQ(t.error, "bad_response");
    EXPECT_TRUE(t.payload.contains("response")) << "the answer is kept for another try";
    EXPECT_EQ(history(), 0);
}

TEST_F(RankTest, PreviewGroupsAndTheirReadingBack)
{
    Act untitled = act("a");
    untitled.act_type = QStringLiteral("решение");
    Act titled = act("b");
    titled.title = QStringLiteral("Решение о неустойке");
    const auto bare = rank_preview(*db, *runner, std::nullopt, QStringLiteral("q"), { untitled, titled });
    // Without a case there are two groups. With case_id, further down, the general group comes as
    // the third.
    ASSERT_EQ(bare.size(), 2u);
    EXPECT_EQ(bare[1]->preview_title(), ACTS_GROUP);
    const auto acts_item = bare[1]->preview_items().at(0);
    EXPECT_TRUE(acts_item->preview_readonly());
    // An act without a title is labelled by court, type and date, and a missing type reads
    // «судебный акт». The stored 2023-02-01 is shown as 01.02.2023.
    EXPECT_EQ(acts_item->preview_text(),
        u"1. АС МО, решение от 01.02.2023 (АС МО, решение от 01.02.2023)\n"
        u"2. Решение о неустойке (АС МО, судебный акт от 01.02.2023)");

    auto items = rank_preview(*db, *runner, case_id, QStringLiteral("q"), { titled });
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[2]->preview_title(), procedural::GENERAL_GROUP);
    items[0]->preview_items().at(0)->set_preview_text(QStringLiteral("  неустойка\n\tпо  договору \n"));
    const auto [goal, query] = split_rank_preview(items);
    // Runs of blanks, tabs and line breaks become single blanks and the ends are trimmed.
    EXPECT_EQ(query, u"неустойка по договору");
    ASSERT_TRUE(goal);
    EXPECT_FALSE(goal->contains(u"Иванов"));
    // The acts group holds neither field, so the goal comes back absent, not empty.
    EXPECT_EQ(split_rank_preview({ items[1] }), std::pair(std::optional<QString>(), QString()));
}

TEST_F(RankTest, GenerationContextsCarryTheCasesVouchedPractice)
{
    std::vector<Act> saved = { act("v"), act("u", false) };
    saved[0].relevance = QStringLiteral("высокая");
    saved[0].how_to_use = QStringLiteral("сослаться на вывод");
    save_acts(*db, case_id, saved);
    procedural::ProceduralTasks proc(procedural::GenerationEnv { *db, *runner, data }, QStringLiteral("2024-06-01"));
    const std::int64_t id = proc.start(case_id, QStringLiteral("Исковое заявление"), {});
    // The prepare step alone builds the request, so no reply needs scripting.
    proc._step_prepare(id, proc.queue.get(id).payload);
    const QString context = QString::fromStdString(proc.queue.get(id).payload["request"][0]["content"][0]["text"]);
    EXPECT_TRUE(context.contains(u"</events>\n<practice>\n<item id=\"v\"")) << context.toStdString();
    EXPECT_TRUE(context.contains(u"Как использовать: сослаться на вывод</item>\n</practice>"));
    EXPECT_FALSE(context.contains(u"id=\"u\"")) << "an unverified act of another user stays out";

    // The generation's preview shows that block as it is sent; the ranking's,
    // whose context carries none, leaves it out.
    QString shown;
    const procedural::GroupPtr general = procedural::general_group(*db, *runner, case_id);
    // If no document had this field, shown would stay empty and the comparison below would fail,
    // because the block that is sent holds an item.
    for (const auto& d : general->documents)
        if (d->field_id == u"_practice") {
            EXPECT_TRUE(d->readonly);
            shown = d->text;
        }
    EXPECT_TRUE(context.contains(QStringLiteral("<practice>\n") + shown + QStringLiteral("\n</practice>")))
        << shown.toStdString();
    for (const auto& d : rank_preview(*db, *runner, case_id, QStringLiteral("q"), { act("a") }).back()->preview_items())
        EXPECT_NE(d->preview_caption(), u"Судебная практика дела");
}

} // namespace
} // namespace verdolina::practice
