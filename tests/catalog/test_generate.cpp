// Generating a document from a prepared request against the fake service:
// the reply read from a fence, a reply of the wrong shape, the form's date
// read before the send, the expert send, and what reaches the model.
#include "catalog/catalog.h"
#include "docx/document.h"
#include "schedules/schedule.h"
#include "support/user_error.h"
#include "tasks/analysis_fixture.h"
#include "ui/docgen/docgen.h"
#include "ui/repo.h"
#include "util/path.h"

#include <fstream>
#include <gtest/gtest.h>

using namespace verdolina;
using namespace verdolina::docgen;
using util::Json;
using verdolina::testing::Chunk;
using verdolina::testing::Reply;

namespace {

catalog::CatalogPtr loan_catalog()
{
    return catalog::parse(Json::parse(R"({
      "version": "2025.01.01-1", "attachments": {},
      "kinds": [
        {"id": "contract", "title": "Договоры", "types": [{
          "id": "loan", "title": "Договор займа", "legal_basis": "ГК РФ, ст. 807",
          "roles": ["Займодавец", "Заёмщик"], "task_type": "create_document",
          "fields": [{"id": "number", "label": "Номер", "type": "text"},
                     {"id": "date", "label": "Дата", "type": "date"},
                     {"id": "note", "label": "Условия", "type": "textarea"}],
          "attachments": [], "schedule": null}]},
        {"id": "statement", "title": "Заявления", "types": [{
          "id": "claim", "title": "Исковое заявление", "legal_basis": "ГПК РФ, ст. 131",
          "roles": ["Истец"], "task_type": "create_document",
          "fields": [{"id": "addressee", "label": "Суд", "type": "text", "required": true}],
          "attachments": [], "schedule": null}]}]})"));
}

Reply streamed(const std::string& text, const Json& usage = nullptr)
{
    Json done = { { "stop_reason", "end_turn" } };
    if (!usage.is_null())
        done["usage"] = usage;
    return Reply::events({ Chunk::event("start", { { "engine", "fake-engine" }, { "prompt_version", "cd-1" } }),
        Chunk::event("delta", { { "text", text } }), Chunk::event("done", done) });
}

// Every paragraph and table cell of a written document.
QString doc_text(const std::filesystem::path& path)
{
    const docx::Document doc = docx::Document::load(path);
    QStringList out;
    for (const auto& para : doc.paragraphs())
        out << para.text();
    for (const auto& t : doc.tables())
        for (const auto& row : t.grid_texts())
            for (const auto& cell : row)
                out << cell;
    return out.join(u'\n');
}

struct GenerateTest : verdolina::testing::AnalysisTest {
    catalog::CatalogPtr cat = loan_catalog();
    std::filesystem::path out = dir / "Документы";
    std::int64_t lender = 0;
    std::int64_t firm = 0;

    void SetUp() override
    {
        AnalysisTest::SetUp();
        lender = add_party(QStringLiteral("Иванов Иван Иванович"), QStringLiteral("ФЛ"), {});
        firm = add_party(QStringLiteral("ООО «Ромашка»"), QStringLiteral("ЮЛ"), QStringLiteral("7707083893"));
    }

    std::int64_t add_party(const QString& name, const QString& kind, const QString& inn)
    {
        storage::DbRow d;
        d.set("kind", kind);
        d.set("name", name);
        d.set("inn", inn);
        return ui::repo::save_party(*db, d);
    }
    Prepared loan(const QString& number = QStringLiteral("12/3"))
    {
        return prepare(PrepareEnv { *db, {} }, cat, "loan",
            { { "number", number }, { "date", QDate(2024, 2, 1) },
                { "note", "Деньги передаёт Петров Пётр Петрович, тел. +7 916 123-45-67." } },
            { { "Займодавец", lender }, { "Заёмщик", firm } });
    }
    GenerateOptions opts()
    {
        GenerateOptions o;
        o.out_dir = out;
        o.today = QStringLiteral("2024-06-01");
        return o;
    }
    std::int64_t count(const char* table)
    {
        return db->query_one(std::string("SELECT count(*) AS n FROM ") + table)->to_int("n");
    }
    std::size_t files_out() const
    {
        return std::filesystem::exists(out)
            ? static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(out), {}))
            : 0;
    }
};

} // namespace

TEST_F(GenerateTest, FencedReplyMakesTheDocumentAndRecordsItOnce)
{
    Prepared p = loan();
    const QString lender_ph = p.party_slots[0].placeholder;
    const std::string reply = "Вот проект:\n```json\n{\"title\": \"Договор займа\", \"body\": \"Займодавец "
        + lender_ph.toStdString() + " передаёт деньги.\", \"missing_info\": [\"Паспорт "
        + lender_ph.chopped(1).toStdString() + "|рд]\"], \"warnings\": null,}\n```\nГотово.";
    svc.script("/llm/messages", { streamed(reply) });
    int deltas = 0;
    GenerateOptions o = opts();
    o.on_event = [&](const api::StreamEvent& e) { deltas += e.event == "delta"; };

    const DocResult r = generate(*db, *runner, p, o);

    EXPECT_EQ(r.path, out / "Договор займа № 12 3.docx"); // the slash is no file-name character
    ASSERT_TRUE(std::filesystem::exists(r.path));
    const QString text = doc_text(r.path);
    EXPECT_TRUE(text.contains("Иванов Иван Иванович передаёт деньги")) << text.toStdString();
    EXPECT_TRUE(text.contains("7707083893")); // requisites from the directory
    ASSERT_EQ(r.missing_info.size(), 1);
    EXPECT_TRUE(r.missing_info[0].startsWith("Паспорт Иванова")) << r.missing_info[0].toStdString();
    EXPECT_TRUE(r.warnings.isEmpty());
    EXPECT_EQ(r.notice, docx::AI_NOTICE);
    EXPECT_EQ(deltas, 1);

    const auto g = db->query_one("SELECT * FROM generation WHERE id=?", { r.generation_id });
    ASSERT_TRUE(g);
    EXPECT_EQ(g->to_text("status"), "done");
    EXPECT_EQ(g->to_text("doc_type"), "Договор займа");
    EXPECT_EQ(g->to_text("output_json"), QString::fromStdString(reply)); // raw, with placeholders
    EXPECT_EQ(g->to_text("docx_path"), util::path_to_qstring(r.path));
    EXPECT_EQ(g->to_text("engine"), "fake-engine");
    EXPECT_FALSE(g->opt_int("tokens_in")); // no usage: null
    EXPECT_FALSE(g->opt_int("case_id"));
    const auto h = db->query("SELECT module, title, generation_id FROM request_history");
    ASSERT_EQ(h.size(), 1u);
    EXPECT_EQ(h[0].to_text("module"), "create");
    EXPECT_EQ(h[0].to_text("title"), "Договор займа");
    EXPECT_EQ(h[0].to_int("generation_id"), r.generation_id);

    // What the model got: anonymised, streamed, the standard mode.
    const auto sent = svc.requests("/llm/messages");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].json().value("mode", ""), "standard");
    const std::string log = llm_log();
    for (const char* secret : { "Иванов", "Петров", "Ромашка", "7707083893", "123-45-67" })
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;

    // The same name again the same way: a free name, nothing overwritten.
    Prepared again = loan();
    svc.script("/llm/messages", { streamed("{\"body\": \"Текст.\"}", { { "input_tokens", 7 } }) });
    const DocResult r2 = generate(*db, *runner, again, opts());
    EXPECT_EQ(r2.path, out / "Договор займа № 12 3 (2).docx");
    EXPECT_EQ(
        db->query_one("SELECT tokens_in FROM generation WHERE id=?", { r2.generation_id })->to_int("tokens_in"), 7);
}

TEST_F(GenerateTest, ReplyThatIsNoObjectLeavesAnErrorRowAndNoFile)
{
    for (const char* reply : { "[{\"body\": \"x\"}]", "Не могу составить документ.", "```json\n42\n```" }) {
        SCOPED_TRACE(reply);
        db->run("DELETE FROM request_history");
        db->run("DELETE FROM generation");
        Prepared p = loan();
        svc.script("/llm/messages", { streamed(reply) });
        EXPECT_EQ(verdolina::testing::error_text<ValueError>([&] { generate(*db, *runner, p, opts()); }),
            "Нейромодуль вернул ответ в неожиданном формате. Повторите генерацию.");
        EXPECT_EQ(files_out(), 0u);
        const auto g = db->query("SELECT * FROM generation");
        ASSERT_EQ(g.size(), 1u);
        EXPECT_EQ(g[0].to_text("status"), "error");
        EXPECT_EQ(g[0].to_text("doc_type"), "Договор займа");
        EXPECT_EQ(g[0].to_text("prompt_version"), "cd-1");
        EXPECT_FALSE(g[0].opt_text("output_json"));
        EXPECT_FALSE(g[0].opt_text("docx_path"));
        const auto h = db->query("SELECT title, generation_id FROM request_history");
        ASSERT_EQ(h.size(), 1u);
        EXPECT_EQ(h[0].to_text("title"), "Договор займа");
        EXPECT_EQ(h[0].to_int("generation_id"), g[0].to_int("id"));
    }
}

TEST_F(GenerateTest, AFolderThatCannotBeWrittenKeepsThePaidReply)
{
    // A file where the folder should be: no user, root included, can write there.
    std::ofstream(out) << "x";
    Prepared p = loan();
    const std::string reply = "{\"body\": \"Займодавец " + p.party_slots[0].placeholder.toStdString() + ".\"}";
    svc.script("/llm/messages", { streamed(reply) });
    EXPECT_ANY_THROW(generate(*db, *runner, p, opts()));
    const auto g = db->query("SELECT * FROM generation");
    ASSERT_EQ(g.size(), 1u);
    EXPECT_EQ(g[0].to_text("status"), "error");
    EXPECT_EQ(g[0].to_text("output_json"), QString::fromStdString(reply)); // raw, with placeholders
    EXPECT_FALSE(g[0].opt_text("docx_path"));
    const auto h = db->query("SELECT generation_id FROM request_history");
    ASSERT_EQ(h.size(), 1u);
    EXPECT_EQ(h[0].to_int("generation_id"), g[0].to_int("id"));
}

TEST_F(GenerateTest, UnreadableDateFailsBeforeTheSend)
{
    Prepared p = loan();
    p.values["date"] = QStringLiteral("31.02.2024");
    EXPECT_THROW(generate(*db, *runner, p, opts()), schedules::ScheduleError);
    EXPECT_TRUE(svc.requests("/llm/messages").empty());
    EXPECT_EQ(count("generation"), 0);
    EXPECT_EQ(count("request_history"), 0);
}

TEST_F(GenerateTest, StatementWithoutNumberIsNamedByTodayAndRestoresOpenPoints)
{
    Prepared p = prepare(
        PrepareEnv { *db, {} }, cat, "claim", { { "addressee", "Тверской районный суд" } }, { { "Истец", lender } });
    svc.script("/llm/messages",
        { streamed("{\"body\": \"Прошу.\", \"warnings\": [\"Проверьте " + p.party_slots[0].placeholder.toStdString()
            + "\"]}") });
    const DocResult r = generate(*db, *runner, p, opts());
    EXPECT_EQ(util::path_to_qstring(r.path.filename()),
        "Исковое заявление " + QDate::currentDate().toString("yyyy-MM-dd") + ".docx");
    EXPECT_TRUE(r.missing_info.isEmpty());
    EXPECT_EQ(r.warnings, QStringList { "Проверьте Иванов Иван Иванович" });
    EXPECT_TRUE(doc_text(r.path).contains("Тверской районный суд"));
}

TEST_F(GenerateTest, ExpertSendGoesInClearAndStoresTheReplyAnonymisedAgain)
{
    enable_expert();
    const std::int64_t consent = record_expert(TASK_TYPE, std::nullopt);
    Prepared p = loan();
    svc.script("/llm/messages",
        { streamed("{\"body\": \"Займодавец Иванов Иван Иванович передаёт деньги.\", "
                   "\"missing_info\": [\"Адрес Иванов Иван Иванович\"]}") });
    GenerateOptions o = opts();
    o.expert_consent = consent;
    const DocResult r = generate(*db, *runner, p, o);

    EXPECT_NE(llm_log().find("Иванов Иван Иванович"), std::string::npos); // sent without placeholders
    const QString stored
        = db->query_one("SELECT output_json FROM generation WHERE id=?", { r.generation_id })->to_text("output_json");
    EXPECT_FALSE(stored.contains("Иванов")) << stored.toStdString();
    EXPECT_EQ(r.missing_info, QStringList { "Адрес Иванов Иван Иванович" });
    EXPECT_TRUE(doc_text(r.path).contains("Иванов Иван Иванович передаёт"));

    // A consent for another task does not cover this one: nothing is sent.
    const std::int64_t other = record_expert(QStringLiteral("summarize_case"), std::nullopt);
    o.expert_consent = other;
    Prepared q = loan(QStringLiteral("13"));
    EXPECT_THROW(generate(*db, *runner, q, o), expert_mode::ExpertConsentRequired);
    EXPECT_EQ(svc.requests("/llm/messages").size(), 1u);
}
