// The contract review against real parts: chosen DOCX, PDF and photographed
// files copied under a hidden case, both stops, one anonymised request sent
// streamed to the fake service (and sent again unchanged after a network
// wait and a restart), the reply stored with placeholders and read back
// with real names, the history, the plain text and the Word export.
#include "analysis_fixture.h"
#include "docx/redline.h"
#include "tasks/contract_review.h"
#include "tasks/review.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace verdolina::tasks {
namespace {

using testing::AnalysisTest;
using testing::Chunk;
using testing::ReceivedRequest;
using testing::Reply;
using util::Json;
namespace fs = std::filesystem;

// The conversion is from UTF-8, so Cyrillic JSON values compare correctly with the QStringLiteral
// texts in these tests.
QString q(const std::string& s)
{
    return QString::fromStdString(s);
}

// Every text the request carried, joined.
QString sent_text(const ReceivedRequest& r)
{
    // A block without a "text" key adds an empty line instead of failing. The newline after each
    // block keeps two blocks from running together, which line_with depends on when it splits the
    // result into lines.
    QString sent;
    const Json body = r.json();
    for (const Json& m : body["messages"])
        for (const Json& b : m["content"])
            sent += q(b.value("text", "")) + QLatin1Char('\n');
    return sent;
}

// The line of the request holding `needle`, as the model saw it.
std::string line_with(const QString& sent, const QString& needle)
{
    // The first matching line wins and is trimmed, so the fake model quotes the wording exactly as
    // it went out, placeholders included. With no match the result is an empty string, which
    // model_review then uses as current_text.
    for (const QString& l : sent.split(QLatin1Char('\n')))
        if (l.contains(needle))
            return l.trimmed().toStdString();
    return {};
}

// The deltas of a reply cut inside every "clause" key (after its first four
// characters) and every 40 characters besides.
std::vector<Chunk> deltas_of(const std::string& text)
{
    // Cutting is done on a QString, by UTF-16 units. Cyrillic letters take two bytes in UTF-8, so
    // byte offsets could split a letter between two deltas and make both invalid text.
    const QString t = q(text);
    std::vector<qsizetype> cuts;
    // The searched key includes its closing quote, so the array key "clauses" does not match.
    // Cutting four characters in leaves a delta ending in "cla, with the next one starting at
    // use", so a counter that looks at one delta at a time would miss the key.
    for (qsizetype i = t.indexOf(QStringLiteral("\"clause\"")); i >= 0;
         i = t.indexOf(QStringLiteral("\"clause\""), i + 1))
        cuts.push_back(i + 4);
    for (qsizetype i = 40; i < t.size(); i += 40)
        cuts.push_back(i);
    // The key cuts and the 40-character cuts were appended as two separate runs. The slicing loop
    // below moves forward through the text, so it needs them merged in ascending order.
    std::sort(cuts.begin(), cuts.end());
    std::vector<Chunk> out { Chunk::event("start", { { "engine", "fake-engine" }, { "prompt_version", "cr-1" } }),
        Chunk::event("progress", { { "stage", "thinking" } }) };
    qsizetype from = 0;
    for (qsizetype c : cuts) {
        // Equal cuts would give an empty delta. If a key starts at 76, its cut is 80, the same as
        // the second regular cut; the second 80 is skipped here because from is already 80.
        if (c <= from)
            continue;
        out.push_back(Chunk::event("delta", { { "text", t.mid(from, c - from).toStdString() } }));
        from = c;
    }
    // The tail after the last cut still has to go out. A reply shorter than 40 characters with no
    // "clause" key arrives whole through this line.
    out.push_back(Chunk::event("delta", { { "text", t.mid(from).toStdString() } }));
    return out;
}

// The length matters: this clause has an empty "clause" label, so the export lists it by the first
// 60 characters of its text, and the test compares against left(60).
const QString kLongMissing
    = QStringLiteral("Пункт, которого нет в договоре вовсе и никогда не было, длинный текст более шестидесяти знаков");

// The first line repeats the annex sentence that is also in the PDF, so one edit could fit two
// sources and the export has to choose. The second line adds a name and a phone number that must
// be gone before the request to the model.
const QString kAnnexPage = QStringLiteral(
    "Annex payment within ten days of invoice.\nПолучатель Сидоров Сергей Сергеевич, тел. +7 916 765-43-21.");

// Fixture that puts a ContractReview behind the base fixture's runner and fakes the two service
// endpoints. The handlers read stop_reason and reply_text when a request arrives, so a test has to
// set them before the run that sends the review.
struct Review : AnalysisTest {
    // Non-owning: the object belongs to runner. The pointer is valid only as long as that runner
    // lives, and build_runner sets it again whenever it makes a new one.
    ContractReview* review = nullptr;
    fs::path chosen = dir / "chosen";
    std::string stop_reason = "end_turn";
    // The reply the model gives; none: the review built from the request.
    std::optional<std::string> reply_text;

    // Builds the runner as a ContractReview and keeps a typed pointer, since the tests need both
    // the general task calls through runner and the contract calls through review.
    void build_runner() override
    {
        auto r = std::make_unique<ContractReview>(*db, *client, *cipher, options(), data / "results" / "contracts");
        // The pointer has to be taken before the move below, because r is null afterwards.
        review = r.get();
        runner = std::move(r);
    }

    void SetUp() override
    {
        // The base set-up comes before the handlers are registered on svc. A test can later call
        // svc.on for the same path to put its own answer in place of these defaults.
        AnalysisTest::SetUp();
        // Every recognised page holds the annex's wording and personal data.
        svc.on("/ocr/page", [](const ReceivedRequest& r) {
            // The page_id is echoed from the request, so the recognised text can be matched to the
            // page that was sent.
            return Reply::json({ { "page_id", r.json().value("page_id", "") }, { "markdown", kAnnexPage.toStdString() },
                { "unclear", Json::array() }, { "engine", "fake-ocr" }, { "prompt_version", "ocr-1" } });
        });
        // A fixed reply_text takes precedence; otherwise the answer is built from the text of this
        // very request, so it can quote the anonymised wording without the test knowing the
        // placeholders beforehand.
        svc.on("/llm/messages", [this](const ReceivedRequest& r) {
            const std::string text = reply_text ? *reply_text : model_review(sent_text(r));
            std::vector<Chunk> chunks = deltas_of(text);
            // The closing event carries the stop reason and the token counts. It gives no cache
            // figures, which is why the stored cache_read is expected to be null and not zero.
            chunks.push_back(Chunk::event("done",
                { { "stop_reason", stop_reason }, { "usage", { { "input_tokens", 100 }, { "output_tokens", 50 } } } }));
            return Reply::events(std::move(chunks));
        });
    }

    // The model's answer: it copies wordings from the request, placeholders
    // and all, and names the landlord by the placeholder it was sent.
    static std::string model_review(const QString& sent)
    {
        // The first placeholder in the request stands for the landlord. When there is none, as
        // with the empty text passed by the cut-reply test, a plain word is used and the JSON
        // keeps its shape.
        const QStringList ph = testing::placeholders_in(sent);
        const std::string who = ph.isEmpty() ? "арендодателя" : ph.first().toStdString();
        // The five clauses cover different outcomes: one quoted from the lease, one with a shorter
        // quote from it, one from the annex, one whose wording is in no document, and one with a
        // proposal but no current text to look for. The last two have no risk_level, so they count
        // as "нет" in count_risks.
        const Json review = {
            { "summary", "Договор аренды офиса с " + who },
            { "contract_type", "аренда" },
            { "overall_risk", "высокий" },
            { "clauses",
                Json::array({
                    { { "clause", "4.2" }, { "current_text", line_with(sent, QStringLiteral("штраф 1%")) },
                        { "risk", "Неустойка несоразмерна; выгодна " + who }, { "risk_level", "высокий" },
                        { "legal_basis", "ст. 333 ГК РФ" },
                        { "proposed_text", "4.2. Арендатор уплачивает штраф 0,1% за каждый день просрочки." } },
                    { { "clause", "5.1" }, { "current_text", "Contract No 12 of 05.03.2024 between the parties" },
                        { "risk", "Неясна ссылка" }, { "risk_level", "низкий" },
                        { "proposed_text", "Contract No 12 of 05.03.2024 between the parties named above" } },
                    { { "clause", "Приложение" }, { "current_text", "Annex payment within ten days of invoice" },
                        { "risk", "Короткий срок" }, { "risk_level", "средний" },
                        { "proposed_text", "Annex payment within thirty days of invoice" } },
                    { { "clause", "" }, { "current_text", kLongMissing.toStdString() }, { "risk", "Нет в тексте" },
                        { "proposed_text", "Новая редакция" } },
                    { { "clause", "9" }, { "risk", "Только предложение" }, { "proposed_text", "Дополнить пунктом" } },
                }) },
            { "key_threats", { "Штрафы" } },
            { "parties_risk", Json::array({ { { "party", who }, { "risk_level", "низкий" }, { "assessment", "" } } }) },
            { "missing_essential_terms",
                Json::array({ { { "term", "Порядок приёмки" }, { "basis", "ст. 655 ГК РФ" },
                    { "proposed_text", "Помещение передаётся по акту приёма-передачи." } } }) },
        };
        // The JSON is wrapped in a lead-in word and a code fence, so a successful run also shows
        // that the reader finds the object inside surrounding text.
        return "Результат:\n```json\n" + util::dumps(review) + "\n```";
    }

    // Takes a path relative to chosen. The literal is read as UTF-8 through u8path, so Cyrillic
    // names do not depend on the platform's narrow encoding.
    QString file(const char* rel) { return util::path_to_qstring(chosen / fs::u8path(rel)); }

    // A lease in DOCX, its annex as a PDF with a text layer, a photographed page.
    QStringList make_contract()
    {
        // The lease goes first in the returned list, and two expectations follow from that: the
        // default title is its file name, and the default export folder is created beside it in
        // "a". Clauses 4.2 and 5.1 hold the wordings that model_review quotes.
        testing::write_docx(chosen / "a" / fs::u8path("Договор.docx"),
            { QStringLiteral("Договор аренды № 5"),
                QStringLiteral("Арендодатель: Иванов Иван Иванович, ИНН 7707083893."),
                QStringLiteral("4.2. Арендатор уплачивает штраф 1% за каждый день просрочки."),
                QStringLiteral("5.1. Contract No 12 of 05.03.2024 between the parties.") });
        fs::create_directories(chosen / "b");
        // Only the second page is given the annex sentence, so finding it means the text has been
        // read past page one.
        testing::write_pdf(chosen / "b" / fs::u8path("Приложение.pdf"),
            { testing::text_page(10, 2), testing::text_page(10, 2, "Annex payment within ten days of invoice") });
        testing::write_photo(chosen / "b" / fs::u8path("скан.png"), 4);
        return { file("a/Договор.docx"), file("b/Приложение.pdf"), file("b/скан.png") };
    }

    // The defaults are deliberately untidy. The padded side name must come back trimmed, and the
    // blank title must give way to the first file's name.
    std::int64_t start_contract(const ReviewStart& s = { .side = QStringLiteral("side1"),
                                    .side_name = QStringLiteral("  Иванов Иван Иванович "),
                                    .title = QStringLiteral("  ") })
    {
        return review->start_files(make_contract(), s);
    }

    // Through consent and preview up to the end (or the first other stop).
    Task drive(std::int64_t id, std::optional<std::int64_t> expert = std::nullopt)
    {
        // Goes through at most two stops, with up to three runs. Each check looks at the task from
        // the latest run, so a task that needs no consent, or already had its answer, goes
        // straight on to the preview. Any other state is returned for the caller to assert on.
        Task t = runner->run(id);
        if (t.status == TaskStatus::WAITING_INPUT && t.step == QStringLiteral("consent")) {
            runner->give_consent(id, true);
            t = runner->run(id);
        }
        if (t.status == TaskStatus::WAITING_INPUT && t.step == QStringLiteral("preview")) {
            // With no expert id the preview is confirmed for an anonymised request; an id recorded
            // by record_expert switches this one review to real values.
            runner->confirm_preview(id, expert);
            t = runner->run(id);
        }
        return t;
    }

    std::int64_t scalar(const char* sql, const storage::DbParams& params = {})
    {
        // The query must name its column n and must return a row, since the result is dereferenced
        // unchecked. A count(*) always gives one; a plain SELECT needs a matching row.
        return db->query_one(sql, params)->to_int("n");
    }

    std::vector<tasks::ProgressEvent> review_events()
    {
        // The events are copied while the lock is held, so the caller can walk the result without
        // holding the mutex. Stages other than "review" and "request" are left out, and the order
        // of arrival is kept.
        std::lock_guard lock(events_mutex);
        std::vector<tasks::ProgressEvent> out;
        for (const auto& e : events)
            if (e.stage == QStringLiteral("review") || e.stage == QStringLiteral("request"))
                out.push_back(e);
        return out;
    }
};

TEST_F(Review, StartRefusesNoFilesAndUnknownSidesBeforeMakingAnything)
{
    // Expects InvalidTaskInput with exactly this message. Acceptance is recorded as a failure, and
    // an exception of another type is not caught here, so it fails the test too.
    auto refused = [&](const QStringList& files, const QString& side, const QString& text) {
        try {
            review->start_files(files, { .side = side });
            ADD_FAILURE() << "accepted";
        } catch (const InvalidTaskInput& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), text);
        }
    };
    testing::write_text(chosen / "d.txt", QStringLiteral("Договор"));
    // The empty list is tried with a valid side and the unknown side with a valid file, so each
    // call has a single reason to be refused.
    refused({}, QStringLiteral("neutral"), QStringLiteral("Добавьте хотя бы один документ."));
    refused({ file("d.txt") }, QStringLiteral("party3"), QStringLiteral("неизвестная сторона"));
    EXPECT_EQ(scalar("SELECT count(*) AS n FROM cases"), 0);
    EXPECT_TRUE(runner->queue.list().empty());
    // Refusal must come before any copying. The folder itself has to exist, because fs::is_empty
    // reports an error for a missing path.
    EXPECT_TRUE(fs::is_empty(data / "tmp"));

    // A failing write leaves neither a hidden case nor its copies behind.
    db->run("DROP TABLE request_history");
    // Without the table the history row cannot be written, so start_files fails on input that is
    // otherwise valid. The checks after it show that the case, the queued task and the copied
    // files are all undone together.
    EXPECT_ANY_THROW(review->start_files({ file("d.txt") }));
    EXPECT_EQ(scalar("SELECT count(*) AS n FROM cases"), 0);
    EXPECT_TRUE(runner->queue.list().empty());
    EXPECT_TRUE(fs::is_empty(data / "tmp"));
}

TEST_F(Review, StartCopiesUnderFreeNamesAndStoresThePayload)
{
    // Three folders hold a file of the same name, and a fourth holds one already called "(2)". All
    // of them end up in one folder, so the copies need distinct names.
    for (const char* d : { "x", "y", "z" })
        testing::write_docx(chosen / d / fs::u8path("Договор.docx"), { QString::fromUtf8(d) });
    testing::write_docx(chosen / "w" / fs::u8path("Договор (2).docx"), { QStringLiteral("w") });
    // Names are given in the order of choice: x keeps the plain name and w keeps its own "(2)".
    // For y the plain name and "(2)" are both taken, so it becomes "(3)", and z becomes "(4)".
    const std::int64_t id = review->start_files(
        { file("x/Договор.docx"), file("w/Договор (2).docx"), file("y/Договор.docx"), file("z/Договор.docx") },
        { .side_name = QStringLiteral("   ") });
    const Task t = task(id);
    EXPECT_EQ(t.status, TaskStatus::QUEUED);
    EXPECT_EQ(t.step, QStringLiteral("scan"));
    const Json& p = t.payload;
    std::vector<std::string> keys;
    for (auto it = p.begin(); it != p.end(); ++it)
        keys.push_back(it.key());
    // The comparison is ordered, so it fixes the sequence of the payload keys as well as their
    // presence. A key added, dropped or moved in start_files shows up here.
    EXPECT_EQ(keys,
        (std::vector<std::string> {
            "case_id", "folder", "include", "had_documents", "sources", "side", "side_name", "mode", "title" }));
    EXPECT_EQ(p["sources"]["Договор.docx"], file("x/Договор.docx").toStdString());
    EXPECT_EQ(p["sources"]["Договор (2).docx"], file("w/Договор (2).docx").toStdString());
    EXPECT_EQ(p["sources"]["Договор (3).docx"], file("y/Договор.docx").toStdString());
    EXPECT_EQ(p["sources"]["Договор (4).docx"], file("z/Договор.docx").toStdString());
    // A side name of spaces only is stored as null, not as an empty string. The side, mode and
    // title were not given, so the next lines show their defaults, the title coming from the first
    // chosen file.
    EXPECT_TRUE(p["side_name"].is_null());
    EXPECT_EQ(p["side"], "neutral");
    EXPECT_EQ(p["mode"], "standard");
    EXPECT_EQ(p["title"], "Договор");
    const auto c = db->query_one(
        "SELECT title, folder_path, in_list FROM cases WHERE id=?", { p["case_id"].get<std::int64_t>() });
    EXPECT_EQ(c->to_text("title"), QStringLiteral("Проверка договора: Договор"));
    EXPECT_EQ(c->to_text("folder_path"), q(p["folder"]));
    // A zero in in_list is what keeps this case out of the user's list of cases.
    EXPECT_EQ(c->to_int("in_list"), 0);
    // The history row points at its task through its title, "task:" followed by the id. history()
    // relies on this form to find the task again.
    EXPECT_EQ(scalar("SELECT count(*) AS n FROM request_history WHERE module='contract' AND title=?",
                  { QStringLiteral("task:%1").arg(id) }),
        1);

    // Two reviews started together never share a request folder.
    const std::int64_t other = review->start_files({ file("x/Договор.docx") }, { .title = QStringLiteral(" Аренда ") });
    EXPECT_NE(task(other).payload["folder"], p["folder"]);
    EXPECT_EQ(task(other).payload["title"], "Аренда");
}

// Two details of the labels are easy to break: a neutral or empty side drops the name, while an
// unknown side is labelled neutral but keeps it, as in "Нейтрально (X)".
TEST(ContractReviewTexts, SideLabelsAndInstructions)
{
    const std::pair<Json, const char*> labels[] = {
        { Json { { "side", "side2" }, { "side_name", "Арендодатель" } }, "Сторона 2 (Арендодатель)" },
        { Json { { "side", "neutral" }, { "side_name", "Арендатор" } }, "Нейтрально" },
        { Json::object(), "Нейтрально" },
        { Json { { "side", "" }, { "side_name", "X" } }, "Нейтрально" },
        { Json { { "side", "side1" } }, "Сторона 1" },
        { Json { { "side", "party3" }, { "side_name", "X" } }, "Нейтрально (X)" },
    };
    for (const auto& [payload, label] : labels)
        EXPECT_EQ(ContractReview::side_label(payload), QString::fromUtf8(label)) << util::dumps(payload);

    // The full text is compared because it is sent to the model word for word. The checks below it
    // show that the extra sentence belongs to deep mode and that an unknown side gets the neutral
    // wording.
    const QString deep = review_instruction(QStringLiteral("side1"), QStringLiteral("deep"));
    EXPECT_EQ(deep,
        QStringLiteral("Проверь договор в интересах стороны 1 (первая сторона в преамбуле договора, см. <represent>). "
                       "Документы в <events> — текст договора и приложений к нему. current_text переписывай дословно "
                       "из договора (с заглушками как есть), proposed_text давай полной новой редакцией пункта. Режим "
                       "глубокого анализа: сверь каждый пункт с императивными нормами и сложившимся толкованием. Верни "
                       "JSON по схеме contract_review."));
    EXPECT_FALSE(
        review_instruction(QStringLiteral("side1"), QStringLiteral("standard")).contains(QStringLiteral("глубокого")));
    EXPECT_TRUE(review_instruction(QStringLiteral("x"), QStringLiteral("deep"))
                    .startsWith(QStringLiteral("Проверь договор нейтрально: оцени риски для обеих сторон. Документы")));
}

TEST_F(Review, TheWholeRoadStoresPlaceholdersAndReadsBackRealNames)
{
    const std::int64_t id = start_contract();
    // The stops are taken one at a time here instead of through drive, so that the step and the
    // payload can be checked at each of them.
    Task t = runner->run(id);
    ASSERT_EQ(t.status, TaskStatus::WAITING_INPUT);
    EXPECT_EQ(t.step, QStringLiteral("consent")) << "the photographed page needs consent";
    runner->give_consent(id, true);
    t = runner->run(id);
    ASSERT_EQ(t.step, QStringLiteral("preview"));
    EXPECT_EQ(t.payload["waiting"], "preview");
    runner->confirm_preview(id);
    t = runner->run(id);
    ASSERT_EQ(t.status, TaskStatus::DONE) << t.error.value_or("").toStdString();
    // The prepared request is kept in the payload only while it may have to be sent again; once
    // the reply is stored it is removed.
    EXPECT_FALSE(t.payload.contains("request"));
    EXPECT_EQ(t.payload["truncated"], false);
    EXPECT_EQ(last_percent(), 100.0);

    // What left the computer: one request, anonymised, with the side's placeholder.
    ASSERT_EQ(svc.count("/llm/messages"), 1u);
    const std::string log = llm_log();
    // Searches the whole log of model traffic for the fixture's personal values, so a leak outside
    // the message text would be caught too.
    for (const std::string& secret : testing::kSecrets)
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
    const Json body = svc.requests("/llm/messages")[0].json();
    EXPECT_EQ(body["task_type"], "contract_review");
    EXPECT_EQ(body["messages"].size(), 1u);
    EXPECT_FALSE(body["messages"][0]["content"][0].contains("cache_control")) << "the context is not cached";
    const QString context = q(body["messages"][0]["content"][0]["text"]);
    // The match ends at an opening bracket, where the placeholder begins. It shows that the side's
    // name was replaced in the <represent> block as well as in the documents.
    EXPECT_TRUE(
        context.contains(QStringLiteral("<represent>Сторона 1 — первая сторона, указанная в преамбуле договора ([")))
        << context.toStdString();
    EXPECT_LT(context.indexOf(QStringLiteral("Договор.docx")), context.indexOf(QStringLiteral("Приложение.pdf")));

    // Stored: the reply as sent, with placeholders, linked from the history.
    const auto gen
        = db->query_one("SELECT * FROM generation WHERE id=?", { t.payload["generation_id"].get<std::int64_t>() });
    // An ASSERT, because the lines below dereference the row and would crash without it.
    ASSERT_TRUE(gen);
    EXPECT_EQ(gen->to_text("status"), QStringLiteral("done"));
    EXPECT_EQ(gen->to_text("doc_type"), QStringLiteral("аренда"));
    EXPECT_EQ(gen->to_text("goal"), QStringLiteral("Сторона 1 (Иванов Иван Иванович)"));
    EXPECT_EQ(gen->to_int("tokens_in"), 100);
    EXPECT_TRUE(gen->opt_int("cache_read") == std::nullopt);
    // The goal column holds the real side name for local display, while the reply itself is kept
    // with placeholders. Real names return only when result() builds its data.
    EXPECT_FALSE(gen->to_text("output_json").contains(QStringLiteral("Иванов")));
    EXPECT_EQ(
        scalar("SELECT generation_id AS n FROM request_history WHERE title=?", { QStringLiteral("task:%1").arg(id) }),
        gen->to_int("id"));

    const docx::ReviewResult res = review->result(id);
    EXPECT_EQ(res.title, QStringLiteral("Договор"));
    EXPECT_EQ(res.side_label, QStringLiteral("Сторона 1 (Иванов Иван Иванович)"));
    // The two copies differ on purpose: data has the names restored for reading, and data_anon
    // stays as the model wrote it.
    EXPECT_TRUE(q(res.data["summary"]).contains(QStringLiteral("Иванов"))) << res.data["summary"];
    EXPECT_FALSE(q(res.data_anon["summary"]).contains(QStringLiteral("Иванов")));
    EXPECT_EQ(res.data["clauses"].size(), 5u);
    ASSERT_EQ(res.sources.size(), 3u);
    EXPECT_EQ(res.sources[0].rel, QStringLiteral("Договор.docx"));
    EXPECT_EQ(res.sources[0].original, file("a/Договор.docx"));
    EXPECT_EQ(res.sources[2].ext, QStringLiteral(".png"));
    EXPECT_TRUE(res.warnings.isEmpty()) << res.warnings.join(" | ").toStdString();
    EXPECT_FALSE(res.truncated);
    EXPECT_TRUE(res.created_at && res.created_at->endsWith(u'Z'));
    // The two "нет" are the clause missing from the documents and the one with only a proposal,
    // neither of which has a risk level. Together the counts add up to the five clauses.
    EXPECT_EQ(util::dumps(count_risks(res.data)), R"({"высокий": 1, "средний": 1, "низкий": 1, "нет": 2})");

    // The progress of the review step: the request at 28 %, a progress
    // event at 29.4 %, and the clause counter across split keys.
    const auto evs = review_events();
    ASSERT_FALSE(evs.empty());
    // Two scales are involved: stage_percent is progress inside the request stage, percent is
    // progress of the whole task. The end of the stage, 100, corresponds to 28 overall.
    auto request_done = std::find_if(evs.begin(), evs.end(),
        [](const ProgressEvent& e) { return e.stage == QStringLiteral("request") && e.stage_percent == 100.0; });
    ASSERT_NE(request_done, evs.end());
    EXPECT_EQ(request_done->percent, 28.0);
    QStringList messages;
    bool saw_progress = false;
    for (const ProgressEvent& e : evs) {
        if (e.stage != QStringLiteral("review") || !e.message)
            continue;
        if (*e.message == QStringLiteral("Нейромодуль сверяет пункты с законом")) {
            saw_progress = true;
            EXPECT_EQ(e.percent, 29.4);
        } else if (messages.isEmpty() || messages.back() != *e.message) {
            // Many deltas arrive between two clauses and may repeat the same message, so
            // neighbouring repeats are dropped and the list shows only the changes.
            messages << *e.message;
        }
    }
    EXPECT_TRUE(saw_progress);
    // The first message covers the text before any clause key. After it the counter must rise by
    // one up to five, although every key was split between two deltas, so the count has to be made
    // on the joined text.
    EXPECT_EQ(messages,
        (QStringList { QStringLiteral("Формирование результата"), QStringLiteral("Разобрано пунктов: 1"),
            QStringLiteral("Разобрано пунктов: 2"), QStringLiteral("Разобрано пунктов: 3"),
            QStringLiteral("Разобрано пунктов: 4"), QStringLiteral("Разобрано пунктов: 5") }));

    const auto history = review->history();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].task_id, id);
    EXPECT_EQ(history[0].status, TaskStatus::DONE);
    EXPECT_EQ(history[0].side, QStringLiteral("Сторона 1 (Иванов Иван Иванович)"));
    EXPECT_EQ(history[0].generation_id, gen->to_int("id"));
}

TEST_F(Review, ALostNetworkWaitsAndTheRestartSendsTheSameRequest)
{
    const std::int64_t id = start_contract();
    // The two stops are passed by hand because the dropped connection must be scripted after the
    // preview and before the run that sends the request.
    runner->run(id);
    runner->give_consent(id, true);
    runner->run(id);
    runner->confirm_preview(id);
    // The scripted answer is used up by one request. The next one reaches the normal handler from
    // SetUp and succeeds.
    svc.script("/llm/messages", { Reply::dropped_connection() });
    Task t = runner->run(id);
    ASSERT_EQ(t.status, TaskStatus::WAITING_NETWORK);
    EXPECT_EQ(t.step, QStringLiteral("review"));
    // The payload must still hold the request while the task waits, because after a restart it is
    // the source for sending the same text again. No generation row exists yet, as there was no
    // reply to store.
    EXPECT_TRUE(t.payload.contains("request"));
    EXPECT_EQ(scalar("SELECT count(*) AS n FROM generation"), 0);

    restart();
    // Clears the time set for the next attempt, so the test can run the task at once instead of
    // waiting for it.
    runner->queue.update(id, TaskFields().next_run_at(std::nullopt));
    t = runner->run(id);
    ASSERT_EQ(t.status, TaskStatus::DONE) << t.error.value_or("").toStdString();
    const auto sent = svc.requests("/llm/messages");
    ASSERT_EQ(sent.size(), 2u);
    // Only the messages are compared, as they hold the anonymised text. Building them afresh could
    // number the placeholders differently, and then this would fail.
    EXPECT_EQ(util::dumps(sent[0].json()["messages"]), util::dumps(sent[1].json()["messages"]));
    EXPECT_EQ(scalar("SELECT count(*) AS n FROM generation"), 1);
}

TEST_F(Review, AnUnparsableReplyIsKeptAndTheReviewIsNotFound)
{
    // Plain prose with no JSON in it, so there is nothing to parse or repair. The text must still
    // be kept unchanged in output_json, under status "error".
    reply_text = "Извините, я не могу проверить этот договор.";
    const std::int64_t id = start_contract();
    const Task t = drive(id);
    ASSERT_EQ(t.status, TaskStatus::FAILED);
    EXPECT_EQ(t.error, QStringLiteral("bad_response"));
    EXPECT_FALSE(t.payload.contains("generation_id"));
    const auto gen = db->query_one("SELECT status, output_json FROM generation");
    ASSERT_TRUE(gen);
    EXPECT_EQ(gen->to_text("status"), QStringLiteral("error"));
    EXPECT_EQ(gen->to_text("output_json"), q(*reply_text));
    // The failed generation is not linked to the history row, and the payload has no
    // generation_id, so result() reports that there is no review.
    EXPECT_TRUE(db->query_one("SELECT generation_id FROM request_history")->opt_int("generation_id") == std::nullopt);
    EXPECT_THROW(review->result(id), ReviewNotFound);
}

TEST_F(Review, ACutReplyIsRepairedAndSaysSo)
{
    // Cut inside the third clause at the size limit.
    std::string full = model_review(QString());
    // The cut falls inside the proposed_text of the third clause, leaving a string, an object, an
    // array and the code fence open. Repair keeps the two complete clauses and drops the
    // unfinished one, hence the size of 2 below.
    full = full.substr(0, full.find("Annex payment within thirty"));
    reply_text = full;
    stop_reason = "max_tokens";
    const std::int64_t id = start_contract({ .title = QStringLiteral("Аренда") });
    ASSERT_EQ(drive(id).status, TaskStatus::DONE);
    const docx::ReviewResult res = review->result(id);
    EXPECT_TRUE(res.truncated);
    EXPECT_EQ(res.data["clauses"].size(), 2u);
    ASSERT_FALSE(res.warnings.isEmpty());
    EXPECT_TRUE(res.warnings.back().startsWith(QStringLiteral("Ответ нейромодуля оказался неполным")));
}

TEST_F(Review, ARefusedScanIsNamedAndAWholeReplyAtTheLimitIsNotRepaired)
{
    // The model reports that it hit the size limit, yet the reply is complete. The truncated flag
    // follows the stop reason, while the warning about an incomplete reply depends on whether
    // repair was needed.
    stop_reason = "max_tokens";
    const std::int64_t id = start_contract();
    Task t = runner->run(id);
    ASSERT_EQ(t.step, QStringLiteral("consent"));
    // Refusing consent does not stop the review: the task goes on with the readable files, and the
    // scan is reported as unchecked. drive then finds the consent step answered and handles only
    // the preview.
    runner->give_consent(id, false);
    t = drive(id);
    ASSERT_EQ(t.status, TaskStatus::DONE) << t.error.value_or("").toStdString();
    EXPECT_EQ(t.payload["truncated"], true);
    const docx::ReviewResult res = review->result(id);
    EXPECT_TRUE(res.truncated);
    EXPECT_TRUE(res.pending_ocr.contains(QStringLiteral("скан.png"))) << res.pending_ocr.join(", ").toStdString();
    // Compares the whole list, so an extra warning of any kind fails the test.
    EXPECT_EQ(res.warnings,
        QStringList { QStringLiteral("Не распознаны (нет согласия или нет сети) и не проверялись: ")
            + res.pending_ocr.join(QStringLiteral(", ")) })
        << "no truncation notice: the reply parsed whole";
}

TEST_F(Review, AScanTheServiceRefusedIsNamedWithItsCause)
{
    // Replaces the default recogniser with one that rejects the image. Consent is given in this
    // test, so the page is lost because of the service and not by the user's choice.
    svc.on("/ocr/page", [](const ReceivedRequest&) { return Reply::error(415, "unsupported_media"); });
    const std::int64_t id = start_contract();
    const Task t = drive(id);
    ASSERT_EQ(t.status, TaskStatus::DONE) << t.error.value_or("").toStdString();
    const docx::ReviewResult res = review->result(id);
    EXPECT_TRUE(res.pending_ocr.contains(QStringLiteral("скан.png"))) << res.pending_ocr.join(", ").toStdString();
    EXPECT_TRUE(res.warnings.contains(QStringLiteral(
        "Не распознан и не проверялся: скан.png (Страница 1 не распознана: неподдерживаемый формат изображения)")))
        << res.warnings.join("\n").toStdString();
    // The general warning about missing consent or network may still appear, but it must not name
    // the scan, whose real cause has its own warning.
    for (const QString& w : res.warnings)
        EXPECT_FALSE(w.startsWith(QStringLiteral("Не распознаны (нет согласия")) && w.contains(QStringLiteral("скан")))
            << "neither refused by the user nor offline";
}

TEST_F(Review, ExpertModeStoresTheReplyAnonymisedAgain)
{
    // The model repeats the real name it was sent.
    svc.on("/llm/messages", [](const ReceivedRequest& r) {
        const QString sent = sent_text(r);
        // The reply contains the name only if the request did. If the request had been anonymised
        // after all, the summary would read "без имени" and the last check of the test would fail.
        const bool real = sent.contains(QStringLiteral("Иванов Иван Иванович"));
        const Json review = { { "summary", real ? "Договор с Иванов Иван Иванович" : "без имени" } };
        return Reply::events({ Chunk::event("delta", { { "text", util::dumps(review) } }),
            Chunk::event("done", { { "stop_reason", "end_turn" } }) });
    });
    enable_expert();
    const std::int64_t id = start_contract({ .side = QStringLiteral("side2") });
    const std::int64_t case_id = task(id).payload["case_id"];
    // The expert record is tied to both the task type and the case, so it is made after the task
    // exists and its case_id is known.
    const Task t = drive(id, record_expert(QStringLiteral("contract_review"), case_id));
    ASSERT_EQ(t.status, TaskStatus::DONE) << t.error.value_or("").toStdString();
    EXPECT_NE(llm_log().find("Иванов"), std::string::npos) << "expert mode sends real values";
    const QString stored = db->query_one("SELECT output_json FROM generation")->to_text("output_json");
    // Real values go out in this mode, but the stored reply has to be anonymised again. The next
    // line shows that result() can still restore the name from it.
    EXPECT_FALSE(stored.contains(QStringLiteral("Иванов"))) << stored.toStdString();
    EXPECT_TRUE(q(review->result(id).data["summary"]).contains(QStringLiteral("Иванов")));
}

TEST_F(Review, HistoryIsNewestFirstAndSkipsStaleRows)
{
    // make_contract writes all three files, and the second review uses the PDF from that set, so
    // this call has to come first.
    const std::int64_t first = review->start_files({ make_contract().first() }, { .title = QStringLiteral("Первый") });
    const std::int64_t second = review->start_files({ file("b/Приложение.pdf") },
        { .side = QStringLiteral("side2"),
            .side_name = QStringLiteral("Арендатор"),
            .title = QStringLiteral("Второй") });
    // Titles that lead to no task: an id that is not a number, an empty id, a title without the
    // prefix, and a number with no task behind it. history() must skip each of them without
    // failing.
    for (const char* title : { "task:abc", "task:", "другое", "task:99999" })
        db->insert("INSERT INTO request_history(module, title) VALUES('contract', ?)", { QString::fromUtf8(title) });
    // Points at a real task but belongs to another module. If the module were ignored, the first
    // review would be listed twice.
    db->insert(
        "INSERT INTO request_history(module, title) VALUES('summarize', ?)", { QStringLiteral("task:%1").arg(first) });
    const auto h = review->history();
    ASSERT_EQ(h.size(), 2u);
    EXPECT_EQ(h[0].task_id, second);
    EXPECT_EQ(h[0].title, QStringLiteral("Второй"));
    EXPECT_EQ(h[0].side, QStringLiteral("Сторона 2 (Арендатор)"));
    EXPECT_EQ(h[0].status, TaskStatus::QUEUED);
    EXPECT_FALSE(h[0].generation_id);
    EXPECT_TRUE(h[0].created_at.endsWith(u'Z'));
    EXPECT_EQ(h[1].task_id, first);
    // A review that is still queued has no stored reply, so it is listed in the history but cannot
    // be opened.
    EXPECT_THROW(review->result(first), ReviewNotFound);
}

TEST_F(Review, SourcesInPathOrderWithOriginalsExtensionsAndMissingRows)
{
    const std::int64_t case_id = db->insert("INSERT INTO cases(title) VALUES('x')");
    auto doc = [&](const char* path, const char* status) {
        return db->insert("INSERT INTO document(case_id, path, sha256, status) VALUES(?,?,'0',?)",
            { case_id, QString::fromUtf8(path), QString::fromUtf8(status) });
    };
    // The doc_ids are keyed by relative path and the sources by bare file name, so "b/Скан.PDF"
    // finds its original under "Скан.PDF". The empty original and the id without a row test the
    // fallbacks.
    const Json payload = {
        { "doc_ids",
            { { "b/Скан.PDF", doc("b/Скан.PDF", "pending_ocr") }, { "a.docx", doc("a.docx", "anonymized") },
                { ".profile", doc(".profile", "new") }, { "Ё.txt", 99999 } } },
        { "sources", { { "Скан.PDF", "/home/u/Скан.PDF" }, { "a.docx", "" } } },
    };
    const auto s = review->_sources(payload);
    ASSERT_EQ(s.size(), 4u);
    auto row = [](const docx::SourceDoc& d) {
        return (d.rel + "|" + d.original + "|" + d.ext + "|" + d.status).toStdString();
    };
    // Rows come back sorted by path, not in payload order. A leading dot does not count as an
    // extension, extensions are lowercased, an empty or absent original falls back to the relative
    // path, and a missing document row gives the status "error".
    EXPECT_EQ(row(s[0]), ".profile|.profile||new");
    EXPECT_EQ(row(s[1]), "a.docx|a.docx|.docx|anonymized");
    EXPECT_EQ(row(s[2]), "b/Скан.PDF|/home/u/Скан.PDF|.pdf|pending_ocr");
    EXPECT_EQ(row(s[3]), "Ё.txt|Ё.txt|.txt|error");
    EXPECT_TRUE(review->_sources(Json::object()).empty());
}

// A review mixing filled and empty fields, so that one golden text can show which lines disappear
// and which get a substitute.
docx::ReviewResult text_fixture()
{
    docx::ReviewResult r;
    r.title = QStringLiteral("Аренда");
    r.side_label = QStringLiteral("Сторона 1 (Арендатор)");
    r.data = util::parse(std::string_view(R"({
        "summary": "Строка 1\nСтрока 2", "contract_type": "аренда", "overall_comment": "В целом допустимо",
        "clauses": [{"clause": "", "current_text": "", "risk": "Только риск", "legal_basis": "", "practice_note": "",
                     "proposed_text": "", "risk_level": "низкий"},
                    {"clause": "4.2", "current_text": "Штраф 1%", "risk": "Высокий штраф", "legal_basis": "ст. 333",
                     "practice_note": "Снижают", "proposed_text": "Штраф 0,1%", "risk_level": "высокий"}],
        "overall_risk": "", "key_threats": ["Штрафы"],
        "parties_risk": [{"party": "Арендатор", "assessment": "", "risk_level": "высокий"},
                         {"party": "Арендодатель", "assessment": "Защищён.", "risk_level": "низкий"}],
        "missing_essential_terms": [{"term": "Срок", "basis": "", "proposed_text": "", "explanation": "x"},
                                    {"term": "Цена", "basis": "ст. 614", "proposed_text": "100 руб.", "explanation": ""}],
        "void_terms": [{"clause": "7", "basis": "ст. 168", "explanation": "", "current_text": "a", "proposed_text": "b"}],
        "missing_info": []})"));
    return r;
}

TEST(ReviewAsText, GoldenTextAndEmptyReview)
{
    // Details worth keeping in mind when the layout changes: an empty clause label becomes
    // "Пункт", an empty overall risk becomes "нет", and the final full stop of "Защищён." is
    // dropped. An empty missing_info gets no heading, and the void term's empty explanation leaves
    // two spaces before its basis.
    const QString expected = QStringLiteral("Результат проверки документа: Аренда\n"
                                            "Позиция: Сторона 1 (Арендатор)\n"
                                            "\n"
                                            "Вид договора: аренда\n"
                                            "Общий уровень риска: нет\n"
                                            "В целом допустимо\n"
                                            "\n"
                                            "Краткое резюме\n"
                                            "Строка 1\nСтрока 2\n"
                                            "\n"
                                            "Ключевые угрозы\n"
                                            "• Штрафы\n"
                                            "\n"
                                            "Баланс рисков сторон\n"
                                            "• Арендатор: высокий\n"
                                            "• Арендодатель: низкий. Защищён\n"
                                            "\n"
                                            "Отсутствующие существенные условия\n"
                                            "• Срок\n"
                                            "• Цена (ст. 614)\n"
                                            "  Рекомендуемая редакция: 100 руб.\n"
                                            "\n"
                                            "Условия, противоречащие императивным нормам (ст. 168 ГК РФ)\n"
                                            "• 7:  (ст. 168)\n"
                                            "\n"
                                            "Постатейный разбор\n"
                                            "\n"
                                            "Пункт — риск: низкий\n"
                                            "Правовые риски: Только риск\n"
                                            "\n"
                                            "4.2 — риск: высокий\n"
                                            "Текущая редакция: Штраф 1%\n"
                                            "Правовые риски: Высокий штраф\n"
                                            "Норма: ст. 333\n"
                                            "Практика: Снижают\n"
                                            "Рекомендуемая редакция: Штраф 0,1%\n");
    EXPECT_EQ(review_as_text(text_fixture()), expected);

    // With no data at all, the heading, the side and the overall risk line remain, and no empty
    // sections appear.
    docx::ReviewResult empty;
    empty.title = QStringLiteral("Т");
    empty.side_label = QStringLiteral("Нейтрально");
    EXPECT_EQ(review_as_text(empty),
        QStringLiteral("Результат проверки документа: Т\nПозиция: Нейтрально\n\nОбщий уровень риска: нет\n"));
}

TEST(ReviewAsText, JsonDumpIsIndentedWithRealLetters)
{
    docx::ReviewResult r;
    r.data = util::parse(std::string_view(R"({"summary": "Ок", "clauses": [], "key_threats": ["a", "b"], "x": {}})"));
    // The keys stay in the order of the parsed text, Cyrillic is written as letters and not as
    // escapes, and empty arrays and objects stay on one line.
    EXPECT_EQ(review_json_dump(r),
        QStringLiteral(
            "{\n  \"summary\": \"Ок\",\n  \"clauses\": [],\n  \"key_threats\": [\n    \"a\",\n    \"b\"\n  ],\n"
            "  \"x\": {}\n}"));
}

TEST(ReviewExportNames, FileStemsAndComments)
{
    // Characters that file names cannot hold turn into spaces, runs of blanks shrink to one, and
    // trailing dots and spaces go. If nothing is left, or there is no title, the default name is
    // used. The result is capped at 100 characters.
    EXPECT_EQ(_file_stem(QStringLiteral("Договор 1/2024")), QStringLiteral("Договор 1 2024"));
    EXPECT_EQ(_file_stem(QStringLiteral("<>:?*. . ")), QStringLiteral("Договор"));
    EXPECT_EQ(_file_stem(std::nullopt), QStringLiteral("Договор"));
    EXPECT_EQ(_file_stem(QStringLiteral("a\t\nb..")), QStringLiteral("a b"));
    EXPECT_EQ(_file_stem(QString(150, u'я')), QString(100, u'я'));
    // The label is followed by a full stop even if it ends in one, which gives "п. 4..". An empty
    // risk level reads "нет", and the empty practice note adds no line.
    EXPECT_EQ(
        clause_comment(util::parse(std::string_view(
            R"({"clause": "п. 4.", "risk_level": "", "risk": "Риск", "legal_basis": "ст. 1", "practice_note": ""})"))),
        QStringLiteral("п. 4.. Риск: нет.\nРиск\nНорма: ст. 1"));
}

TEST_F(Review, ExportPlacesEachEditOnceAndNumbersASecondExport)
{
    const std::int64_t id = start_contract();
    ASSERT_EQ(drive(id).status, TaskStatus::DONE);
    // A fixed time is passed in, so the export does not depend on the clock.
    const QDateTime when(QDate(2024, 6, 1), QTime(10, 0), Qt::UTC);
    // With no folder given, the results go into a subfolder next to the first chosen file.
    const ExportResult ex = review->export_review(id, std::nullopt, when);
    const fs::path out = chosen / "a" / fs::u8path("_ИИ_результаты");
    EXPECT_EQ(ex.report, out / fs::u8path("Договор — результат проверки.docx"));
    // Three sources give two copies. The scan contains the annex sentence too, but the PDF comes
    // earlier and has already taken that edit.
    ASSERT_EQ(ex.redlines.size(), 2u) << "the photographed page took no edit left and gets no copy";
    EXPECT_EQ(ex.redlines[0].path, out / fs::u8path("Договор — с правками (рецензирование).docx"));
    EXPECT_EQ(ex.redlines[1].path, out / fs::u8path("Приложение — распознанный текст с правками.docx"));
    ASSERT_EQ(ex.redlines[0].applied.size(), 2u);
    EXPECT_EQ(ex.redlines[0].applied[1].label, QStringLiteral("5.1")) << "placed in the first source only";
    ASSERT_EQ(ex.redlines[1].applied.size(), 1u);
    EXPECT_EQ(ex.redlines[1].applied[0].label, QStringLiteral("Приложение"));
    // The added wording is the missing essential term about handing over the premises. The lease
    // has two placed edits against one in the annex, so it goes there.
    EXPECT_EQ(ex.redlines[0].inserted.size(), 1u) << "additions go to the source with most edits";
    EXPECT_TRUE(ex.redlines[1].inserted.empty());
    // Only the clause whose wording occurs in no source is listed. Its label is empty, so the
    // start of its text stands in for it.
    EXPECT_EQ(ex.not_found, QStringList { kLongMissing.left(60) });
    EXPECT_EQ(ex.paths().size(), 3u);

    const QString copy = docx::accepted_text(ex.redlines[0].path);
    EXPECT_TRUE(copy.contains(QStringLiteral("штраф 0,1%"))) << copy.toStdString();
    EXPECT_TRUE(copy.contains(QStringLiteral("Иванов Иван Иванович"))) << "the copy keeps the real text";
    EXPECT_TRUE(copy.contains(QStringLiteral("Помещение передаётся по акту")));
    EXPECT_TRUE(docx::validate_docx(ex.redlines[0].path).isEmpty());
    // Accepting the changes gives the new term and rejecting them gives the old one, so the edit
    // is a real tracked change and the original wording can be recovered.
    EXPECT_TRUE(docx::accepted_text(ex.redlines[1].path).contains(QStringLiteral("thirty days")));
    EXPECT_TRUE(docx::rejected_text(ex.redlines[1].path).contains(QStringLiteral("ten days")));
    EXPECT_FALSE(docx::accepted_text(ex.redlines[1].path).contains(QStringLiteral("named above")))
        << "an edit placed in the first source is not placed again";
    const QString report = docx::accepted_text(ex.report);
    EXPECT_TRUE(report.contains(QStringLiteral("Правки, которые нужно внести вручную")));
    EXPECT_TRUE(report.contains(QStringLiteral("Договор — с правками (рецензирование).docx")));
    EXPECT_TRUE(report.contains(QStringLiteral("Иванов"))) << "the report shows real names";
    const fs::path chosen_docx = chosen / "a" / fs::u8path("Договор.docx");
    // The edits go into a copy, so the chosen lease must still show the old penalty and contain no
    // tracked insertions.
    EXPECT_TRUE(docx::accepted_text(chosen_docx).contains(QStringLiteral("штраф 1%")));
    EXPECT_EQ(docx::revision_counts(chosen_docx)["ins"], 0) << "the chosen file is never written";

    // Exporting again must not overwrite the first files, which the user may have edited by now.
    // The report and the copies get "(2)" in their names.
    const ExportResult again = review->export_review(id, std::nullopt, when);
    EXPECT_EQ(again.report, out / fs::u8path("Договор — результат проверки (2).docx"));
    EXPECT_EQ(again.redlines[0].path, out / fs::u8path("Договор — с правками (рецензирование) (2).docx"));

    // Into a folder of the caller's; when no chosen folder can take it, the results root.
    const ExportResult there = review->export_review(id, dir / "out", when);
    EXPECT_EQ(there.report.parent_path(), dir / "out");
    // Removing the chosen folder takes away both the originals and the place for results. The
    // default folder must then fall back to the results root passed to the constructor in
    // build_runner.
    fs::remove_all(chosen);
    const docx::ReviewResult res = review->result(id);
    EXPECT_EQ(review->default_out_dir(res), data / "results" / "contracts");
    const ExportResult gone = review->export_review(id, std::nullopt, when);
    ASSERT_EQ(gone.redlines.size(), 2u) << "the batch copies stand in for the chosen files";
}

} // namespace
} // namespace verdolina::tasks
