// The analyses of a case without screens: the request texts, the outcome
// sanitising, the plain-text copy, the preview of a review, and the runner
// against the fake service (documents, stops and resumes, unreadable
// answers, a leak, the review's motion and its rebuilds).
#include "docx/procedural.h"
#include "support/qt_app.h"
#include "tasks/analysis_fixture.h"
#include "tasks/expert_extract.h"
#include "ui/analytics/analytics.h"
#include "ui/app_context.h"
#include "ui/repo.h"
#include "util/path.h"

#include <gtest/gtest.h>
#include <thread>

using namespace verdolina;
using namespace verdolina::analytics;
using storage::DbRow;
using tasks::TaskFields;
namespace TaskStatus = tasks::TaskStatus;
using verdolina::testing::Chunk;
using verdolina::testing::Reply;

namespace {

// Names the encoding, so that Cyrillic literals do not depend on a default conversion.
QString Q(const char* s)
{
    return QString::fromUtf8(s);
}

QStringList lines_of(const QString& s)
{
    return s.split(u'\n');
}

} // namespace

// --- records and request ---

TEST(AnalyticsRecords, TablesAndLookup)
{
    // Joining the keys with their modes into one string checks the order of the table as well as
    // its contents.
    QStringList keys;
    for (const Analysis& a : ANALYSES())
        keys << a.key + u':' + a.default_mode;
    EXPECT_EQ(keys.join(u','),
        "opponent_view:deep,court_decision_draft:deep,outcome_estimate:standard,expert_review:deep");
    // Five titles for four analyses: the last belongs to the motion, which is produced by a review
    // and cannot be ordered by itself. That is why the lookups below refuse its key although it
    // has a title.
    ASSERT_EQ(TITLES().size(), 5u);
    EXPECT_EQ(TITLES().back().first, MOTION_TASK);
    EXPECT_EQ(analysis(Q("expert_review")).title, "Рецензия на заключение эксперта");
    EXPECT_THROW(analysis(MOTION_TASK), ValueError);
    EXPECT_THROW(analysis(QString()), ValueError);
    EXPECT_THROW(instruction_for(MOTION_TASK, Json::object()), ValueError);
    const ReportItem r(Q("з.pdf"), Q("текст"), Q("[ДОК]"));
    EXPECT_EQ(r.pages, std::nullopt);
    EXPECT_FALSE(r.readonly);
    EXPECT_TRUE(r.counts_as_document());
}

TEST(AnalyticsRequest, TaskBlockLayoutQuotingAndEscaping)
{
    const Json params
        = { { "procedure", "ГПК" }, { "represent", "[ФИО_1 (Истец)]" }, { "goal", "Взыскать <долг> & проценты" } };
    const QString task = build_task_xml(
        Q("opponent_view"), instruction_for(Q("opponent_view"), params), Q("2024-06-01"), params);
    // The block has a fixed layout of one part a line: opening tag, represented side, goal,
    // instruction, closing tag. Short settings such as the procedure become attributes, while free
    // text becomes elements.
    const QStringList L = lines_of(task);
    ASSERT_EQ(L.size(), 5);
    EXPECT_EQ(L[0], "<task type=\"opponent_view\" today=\"2024-06-01\" procedure=\"ГПК\">");
    EXPECT_EQ(L[1], "  <represent>[ФИО_1 (Истец)]</represent>");
    EXPECT_EQ(L[2], "  <goal>Взыскать &lt;долг&gt; &amp; проценты</goal>");
    EXPECT_TRUE(L[3].startsWith("  Спрогнозируй")) << L[3].toStdString();
    EXPECT_TRUE(L[3].contains("стороны из &lt;represent&gt;")) << "tag names in the instruction are escaped";
    EXPECT_TRUE(L[3].endsWith("Верни JSON по схеме opponent_view."));
    EXPECT_EQ(L[4], "</task>");

    // Attribute order, a hypothesis with a double quote between apostrophes,
    // empty values give nothing.
    const Json p2 = { { "outcome_hypothesis", "частично \"да\"" }, { "procedure", "" }, { "court_questions", "" } };
    EXPECT_TRUE(build_task_xml(Q("court_decision_draft"), Q("x"), Q("d"), p2)
                    .startsWith("<task type=\"court_decision_draft\" today=\"d\" outcome_hypothesis='частично \"да\"'>\n  x"));
}

TEST(AnalyticsRequest, InstructionsByKeyAndParameters)
{
    // With no parameters the instruction tells the model to determine the procedure and the
    // outcome itself; a given hypothesis replaces the second of these sentences.
    const QString bare = instruction_for(Q("court_decision_draft"), Json::object());
    EXPECT_TRUE(bare.contains("по делу (процесс определи по делу) в форме"));
    EXPECT_TRUE(bare.contains("части. Исход определи сам по материалам дела и нормам права. Судью обозначай [СУДЬЯ]."));
    const QString part = instruction_for(Q("court_decision_draft"), { { "outcome_hypothesis", "частично" } });
    EXPECT_TRUE(part.contains("части. Гипотеза исхода по заявленным требованиям: частично. Судью"));

    const QString apk = instruction_for(Q("expert_review"), { { "procedure", "АПК" } });
    EXPECT_TRUE(apk.contains("и ст. 82–87 АПК РФ (заключение эксперта — ст. 86 АПК РФ); методика"));
    EXPECT_FALSE(apk.contains("ГПК"));
    EXPECT_TRUE(apk.contains("Вопросы суда возьми из заключения эксперта."));
    // An unknown procedure is treated like a missing one: the instruction then cites the rules of
    // the three codes, since it cannot pick one.
    for (const Json& p : { Json { { "procedure", "УПК" } }, Json::object() })
        EXPECT_TRUE(instruction_for(Q("expert_review"), p)
                        .contains("и ст. 79–87 ГПК РФ (заключение эксперта — ст. 86 ГПК РФ); ст. 82–87 АПК РФ "
                                  "(заключение эксперта — ст. 86 АПК РФ); ст. 77–79, 82–83 КАС РФ; методика"));
    const Json q = { { "court_questions", "1. Подпись?" }, { "goal", "г" } };
    // The instruction and the block have to agree. With questions given it points to
    // <court_questions>, and build_task_xml() has to write that element; without them the model is
    // sent to the report.
    EXPECT_TRUE(instruction_for(Q("expert_review"), q).contains("Вопросы суда — в <court_questions>; оцени"));
    const QStringList L = lines_of(build_task_xml(Q("expert_review"), Q("i"), Q("d"), q));
    EXPECT_EQ(L[1], "  <goal>г</goal>");
    EXPECT_EQ(L[2], "  <court_questions>1. Подпись?</court_questions>");
}

TEST(AnalyticsRequest, MessagesWithAndWithoutAReport)
{
    const auto content = [](const Json& expert) { return build_messages(Q("<case/>"), Q("<task/>"), expert)[0]; };
    // Null and an empty object both mean that there is no report, and give the case and the task
    // alone.
    const Json two = content(nullptr);
    EXPECT_EQ(two["role"], "user");
    ASSERT_EQ(two["content"].size(), 2u);
    // Of the blocks only the case carries the cache mark. It comes first, so requests about the
    // same case share their beginning.
    EXPECT_EQ(two["content"][0], (Json { { "type", "text" }, { "text", "<case/>" }, { "cache", true } }));
    EXPECT_EQ(two["content"][1], (Json { { "type", "text" }, { "text", "<task/>" } }));
    EXPECT_EQ(content(Json::object())["content"].size(), 2u);

    // A page count of 0 or null leaves the attribute out, so the model is not told that a report
    // has zero pages.
    const struct {
        Json pages;
        const char* block;
    } cases[] = {
        { 0, "<expert_report name=\"Закл &amp; Ко\">а &lt;б&gt;</expert_report>" },
        { nullptr, "<expert_report name=\"Закл &amp; Ко\">а &lt;б&gt;</expert_report>" },
        { 12, "<expert_report name=\"Закл &amp; Ко\" pages=\"12\">а &lt;б&gt;</expert_report>" },
    };
    for (const auto& c : cases) {
        const Json m = content({ { "name", "Закл & Ко" }, { "text", "а <б>" }, { "pages", c.pages } });
        ASSERT_EQ(m["content"].size(), 3u);
        // The report stands between the case and the task, which stays last.
        EXPECT_EQ(m["content"][1]["text"], c.block);
        EXPECT_FALSE(m["content"][1].contains("cache"));
        EXPECT_EQ(m["content"][2]["text"], "<task/>");
    }
}

// --- outcome sanitising ---

TEST(OutcomeSanitising, StripPercents)
{
    // A percentage takes its whole sentence with it: of "Шансы … 70 %. Неустойка … 0,1 % в день."
    // the second sentence is left. Wording counts as well as the number, since "Ставка 12.5 %
    // годовых" stays while the sentence "Исходя из ставки 7,5 % годовых…" goes. A text without
    // percentages keeps its line breaks, but one with a percentage has its sentences joined by
    // spaces even when none is dropped.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        { "Без процентов.\nВторая строка.", "Без процентов.\nВторая строка." },
        { "Шансы на успех оцениваются в 70 %. Неустойка составляет 0,1 % в день.",
            "Неустойка составляет 0,1 % в день." },
        { "Суд, скорее всего, удовлетворит иск (вероятность 65%). Ответчик не представил доказательств.",
            "Ответчик не представил доказательств." },
        { "Первый абзац.\nНеустойка 0,1 % в день.", "Первый абзац. Неустойка 0,1 % в день." },
        { "75 %", "" },
        { "Итог. (75 %)", "Итог." },
        { "Итог. 75 процентов.", "Итог." },
        { "Вывод. 75 %\n", "Вывод. 75 %" },
        { "Исходя из ставки 7,5 % годовых, сумма растёт. Далее.", "Далее." },
        { "Ставка 12.5 % годовых; оценка неудовлетворительная.", "Ставка 12.5 % годовых; оценка неудовлетворительная." },
        { "Ставка 12.5 % годовых. Оценка 3 ПРОЦЕНТОВ.", "Ставка 12.5 % годовых." },
        { "В 70 случаях из 100 суд соглашается.", "В 70 случаях из 100 суд соглашается." },
        { "Рост на 1000 % — прогноз.", "" }, // «000 %» is a percentage too
    };
    for (const auto& c : cases)
        EXPECT_EQ(strip_percents(Q(c.in)), Q(c.out)) << c.in;
}

TEST(OutcomeSanitising, AssessmentLevels)
{
    // The answer is reduced to one of three levels or to an empty string. When several levels are
    // named the highest wins, so "низкая/средняя" gives "средняя". A negated level does not count:
    // "Не высокая, скорее низкая" gives "низкая", and "невысокая" alone gives nothing. Numbers,
    // booleans and foreign words give nothing either.
    const struct {
        Json in;
        const char* level;
    } cases[] = {
        { "Высокая", "высокая" },
        { "скорее высокая, чем средняя", "высокая" },
        { "средне-высокая", "высокая" },
        { "низкая/средняя", "средняя" },
        { "средняя, ближе к высокой", "высокая" },
        { "Высокая (около 80 %)", "высокая" },
        { "невысокая", "" },
        { "не высокая", "" },
        { "Не высокая, скорее низкая", "низкая" },
        { "невысокая, средняя", "средняя" },
        { "high", "" },
        { 0.7, "" },
        { true, "" },
        { nullptr, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(sanitize_outcome({ { "assessment", c.in } })["assessment"], c.level) << c.in.dump();
    // A missing assessment is added as an empty string, so readers can take the key for granted.
    EXPECT_EQ(sanitize_outcome(Json::object())["assessment"], "");
}

TEST(OutcomeSanitising, ShapeKeysAndIdempotence)
{
    // Puts percentages in each kind of place: texts, list items, objects in lists, nested objects,
    // and keys of their own.
    const Json in = {
        { "summary", "Шансы на успех 70 %. Долг подтверждён." },
        { "probability", 0.8 },
        { "factors_against",
            Json::array({ "текст", Json { { "factor", " " } }, Json { { "factor", "Вероятность 60 %." } },
                Json { { "factor", "Расписка" }, { "probability", 0.3 } } }) },
        { "statistics", { { "won", 3 } } },
        { "assessment", "Высокая (около 80 %)" },
        { "conditions", Json::array({ "75 %", "Новые доказательства", nullptr }) },
        { "percent", 70 },
        { "chance", "70%" },
        { "extra", { { "probability", "вероятно 40 %" } } },
    };
    const Json out = sanitize_outcome(in);
    QStringList keys;
    for (const auto& [k, v] : out.items())
        keys << QString::fromStdString(k);
    // The keys `probability`, `percent` and `chance` are gone from the top level. Keys that stay
    // keep their order, missing lists are added behind them, and `assessment` and `statistics` are
    // written anew at the end.
    EXPECT_EQ(keys.join(u','),
        "summary,factors_against,conditions,extra,factors_for,recommendations,assessment,statistics");
    EXPECT_EQ(out["summary"], "Долг подтверждён.");
    // One of four factors survives: the first is not an object, the second is blank, and the third
    // becomes blank once its sentence is filtered. The number inside the survivor stays, as keys
    // are removed at the top level only.
    EXPECT_EQ(out["factors_against"], Json::array({ Json { { "factor", "Расписка" }, { "probability", 0.3 } } }));
    EXPECT_EQ(out["conditions"], Json::array({ "Новые доказательства" }));
    EXPECT_EQ(out["extra"], (Json { { "probability", "" } })) << "nested keys stay, their texts are filtered";
    EXPECT_EQ(out["factors_for"], Json::array());
    EXPECT_EQ(out["assessment"], "высокая");
    EXPECT_TRUE(out["statistics"].is_null());
    EXPECT_EQ(in["probability"], 0.8) << "the input is not changed";
    // Cleaning a cleaned answer must change nothing. Comparing the dumps also compares the order
    // of the keys.
    const Json again = sanitize_outcome(out);
    EXPECT_EQ(again.dump(), out.dump());
    // A list value that is not a list counts as empty.
    EXPECT_EQ(sanitize_outcome({ { "recommendations", "одна строка" } })["recommendations"], Json::array());
    // The other analyses pass through untouched.
    const Json view = { { "summary", "Шансы 70 %." } };
    // Only the outcome estimate is cleaned; percentages in the other analyses are part of their
    // content.
    EXPECT_EQ(normalize(Q("expert_review"), view), view);
    EXPECT_EQ(normalize(Q("court_decision_draft"), view), view);
}

// --- plain text ---

namespace {

// Fills a result by hand, without a database. A key that has no title gets "Другое", which the
// test with an unknown kind relies on.
AnalyticsResult result_of(const char* key, Json data, QString label = {}, std::optional<QString> goal = {})
{
    AnalyticsResult r;
    r.key = Q(key);
    r.title = title_of(r.key).value_or(Q("Другое"));
    r.data = std::move(data);
    r.label = std::move(label);
    r.goal = std::move(goal);
    return r;
}

} // namespace

TEST(AnalyticsText, EmptyAnswers)
{
    EXPECT_EQ(as_text(result_of("opponent_view", Json::object())), "Прогноз позиции оппонента\n");
    // A label takes the place of the title, and the goal follows on the next line.
    EXPECT_EQ(as_text(result_of("opponent_view", Json::object(), Q("Метка"), Q("Вернуть"))), "Метка\nЦель: Вернуть\n");
    // The draft decision prints its notice and fixed headings even when the answer is empty. The
    // other kinds leave empty sections out.
    EXPECT_EQ(as_text(result_of("court_decision_draft", Json::object())),
        "Проект решения суда\n\nПРОЕКТ ПОДГОТОВЛЕН ДЛЯ АНАЛИЗА, НЕ ЯВЛЯЕТСЯ СУДЕБНЫМ АКТОМ\n\nРЕШЕНИЕ\n"
        "ИМЕНЕМ РОССИЙСКОЙ ФЕДЕРАЦИИ\n\nУСТАНОВИЛ:\n\nРЕШИЛ:\n");
    // The assessment line is printed without a level too, so a reader sees that none was
    // determined.
    EXPECT_EQ(as_text(result_of("outcome_estimate", { { "assessment", "" } })),
        "Справка о вероятном исходе\n\nОценка: НЕ ОПРЕДЕЛЕНА\n");
    EXPECT_EQ(as_text(result_of("expert_review", { { "motion", { { "type", "нет" } } } })),
        "Рецензия на заключение эксперта\n");
}

TEST(AnalyticsText, SectionsNumberingAndBullets)
{
    // The second weak point is an empty object and still gives a bullet, while blank
    // recommendations are skipped. The one with leading spaces is printed as it is, since trimming
    // serves only to test for blankness.
    const Json view = { { "summary", "Кратко" },
        { "our_weak_points", Json::array({ Json { { "point", "Нет расписки" }, { "why", "устно" }, { "source", "Д1" } },
                                 Json::object() }) },
        { "objections",
            Json::array({ Json { { "objection", "Пропуск срока" }, { "strength", "высокая" }, { "legal_basis", "ст. 196" },
                              { "evidence_to_collect", Json::array({ "письмо", 2 }) } },
                Json { { "objection", "Безденежность" } } }) },
        { "recommendations", Json::array({ " ", "  с отступом", "" }) } };
    // The first objection shows its basis, strength and evidence, joined as "письмо; 2" with the
    // number turned into text. The second has none of these, so their lines are left out and not
    // printed empty.
    EXPECT_EQ(as_text(result_of("opponent_view", view)),
        "Прогноз позиции оппонента\n\nКратко\n\nСлабые места нашей позиции\n• Нет расписки — устно (Д1)\n• \n\n"
        "Вероятные возражения\n\n1. Пропуск срока\n   Норма: ст. 196\n   Сила: высокая\n"
        "   Доказательства собрать: письмо; 2\n\n2. Безденежность\n\nРекомендации\n•   с отступом\n");

    const Json dec = { { "header", { { "case_no", "2-1/2024" } } }, { "title", "Решение" },
        { "descriptive", Json::array({ "Абзац 1", "" }) }, { "reasoning", Json::array({ "Мотив" }) },
        { "operative", Json::array({ "Взыскать" }) }, { "weak_spots", Json::array({ "Нет договора" }) } };
    const QString d = as_text(result_of("court_decision_draft", dec));
    // The title is put in capitals. The weak spots follow the operative part under a heading that
    // says they are not part of the draft.
    EXPECT_TRUE(d.contains("\n\nДело № 2-1/2024\nРЕШЕНИЕ\nИМЕНЕМ РОССИЙСКОЙ ФЕДЕРАЦИИ\n\nУСТАНОВИЛ:\nАбзац 1\n\nМотив\n\n"
                           "РЕШИЛ:\nВзыскать\n\nСлабые места (не входят в проект решения)\n• Нет договора\n"))
        << d.toStdString();

    const Json est = { { "assessment", "средняя" }, { "summary", "Обоснование" },
        { "factors_for", Json::array({ Json { { "factor", "Расписка" }, { "weight", "сильный" }, { "source", "Д2" } } }) },
        { "conditions", Json::array({ "Свидетель" }) } };
    EXPECT_EQ(as_text(result_of("outcome_estimate", est, {}, Q("Цель дела"))),
        "Справка о вероятном исходе\nЦель: Цель дела\n\nОценка: СРЕДНЯЯ\n\nОбоснование\n\nФакторы в пользу\n"
        "• Расписка (вес: сильный) — Д2\n\nЧто может изменить оценку\n• Свидетель\n");

    // Uses awkward but possible values: a number where text is expected, a missing reference, and
    // a motion type with spaces and a capital.
    const Json rev = { { "overall", "допустимо" },
        { "formal_requirements", Json::array({ Json { { "requirement", "Подписка" }, { "status", "нарушено" } } }) },
        { "completeness", Json::array({ Json { { "question", "В1" }, { "answered", "нет" }, { "comment", "к" } } }) },
        { "expert_qualification", 5 },
        { "motion",
            { { "type", " Повторная " }, { "proposed_questions", Json::array({ "Вопрос" }) } } } };
    // A key without a layout of its own is printed like a review. " Повторная " is trimmed and
    // matched without regard to case, which gives "повторной" in the heading; the number 5 is
    // printed as text, and the missing reference leaves "()".
    EXPECT_EQ(as_text(result_of("unknown_kind", rev)),
        "Другое\n\nОбщий вывод: допустимо\n\nФормальные требования\n• Подписка (): нарушено\n\nПолнота по вопросам "
        "суда\n• В1 — нет. к\n\nКвалификация эксперта\n5\n\nХодатайство о назначении повторной экспертизы\n"
        "Предлагаемые вопросы:\n  – Вопрос\n");
    // A motion that is not an object proposes nothing.
    EXPECT_EQ(as_text(result_of("expert_review", { { "motion", "повторная" } })), "Рецензия на заключение эксперта\n");
}

// --- against the database and the fake service ---

namespace {

// Adds a case with two parties, one event and two documents to the base fixture, and runs analyses
// on it through `tasks_`. The document texts are stored with placeholders already in them, so
// expected requests can be written down exactly.
struct AnalyticsTest : verdolina::testing::AnalysisTest {
    std::unique_ptr<AnalyticsTasks> tasks_;
    std::int64_t case_id = 0, other_case = 0, ivanov = 0, event_id = 0, report_doc = 0, plain_doc = 0;

    void SetUp() override
    {
        // The base creates the database and the runner, so it has to come first; build() comes
        // last because it uses both.
        AnalysisTest::SetUp();
        ivanov = db->insert("INSERT INTO party(kind, name) VALUES('ФЛ', 'Иванов Иван Иванович')");
        const std::int64_t firm = db->insert("INSERT INTO party(kind, name) VALUES('ЮЛ', 'ООО «Ромашка»')");
        case_id = db->insert("INSERT INTO cases(title, procedure, goal, represent_party_id, summary) "
                             "VALUES('Долг', 'ГПК', 'Взыскать долг', ?, 'Итог.')",
            { ivanov });
        db->run("INSERT INTO case_party(case_id, party_id, role) VALUES(?,?,'Истец')", { case_id, ivanov });
        db->run("INSERT INTO case_party(case_id, party_id, role) VALUES(?,?,'Ответчик')", { case_id, firm });
        event_id = db->insert("INSERT INTO event(case_id, date) VALUES(?, '2024-03-01')", { case_id });
        // The report is recognisable by its folder and the claim is not. Both hang on the same
        // event, so a review has to take the report out of it.
        report_doc = add_doc(case_id, "Заключение эксперта/закл.pdf", event_id, "Эксперт [ФИО_1] пришёл к выводу");
        plain_doc = add_doc(case_id, "иск.txt", event_id, "[ФИО_1] просит");
        // A second case that owns nothing yet; tests give it documents that must not show up in
        // the first.
        other_case = db->insert("INSERT INTO cases(title) VALUES('Чужое')");
        build();
    }

    // Writes a document as if it had been read and anonymised already: three pages, the status,
    // and the text with its placeholders. No file exists behind the path.
    std::int64_t add_doc(std::int64_t cid, const char* path, std::optional<std::int64_t> event, const char* text)
    {
        const std::int64_t id = db->insert("INSERT INTO document(case_id, event_id, path, sha256, pages, status) "
                                           "VALUES(?,?,?,'x',3,'anonymized')",
            { cid, event, Q(path) });
        db->run("INSERT INTO document_anon(document_id, name, text) VALUES(?,?,?)", { id, Q(path), Q(text) });
        return id;
    }

    void build()
    {
        // The date is fixed, so the `today` attribute in requests is the same on any day the tests
        // run.
        tasks_ = std::make_unique<AnalyticsTasks>(
            procedural::GenerationEnv { *db, *runner, data }, QStringLiteral("2024-06-01"));
    }

    void restart_all()
    {
        // The old runner is dropped before restart() renews what it was built on, and build() then
        // takes the new objects.
        tasks_.reset();
        restart();
        build();
    }

    // Goes the way a dialog would: builds the preview, splits it, and starts with the parts. The
    // question text is passed for each key, but it comes back from the split only for a review.
    std::int64_t start(const QString& key, std::optional<ReportChoice> report = std::nullopt, Json params = {})
    {
        const auto items = build_preview(*db, *runner, nullptr, case_id, key, report, QStringLiteral("Чья подпись?"));
        const SplitPreview s = split_preview(items);
        AnalysisOptions o;
        o.events = s.events;
        o.expert = s.expert;
        // The default argument is a null Json, which is replaced by an object so that a key can be
        // set on it.
        o.params = params.is_object() ? params : Json::object();
        if (s.questions)
            o.params["court_questions"] = s.questions->toStdString();
        return tasks_->start_analysis(case_id, key, o);
    }

    static Reply answer(const Json& data)
    {
        // The answer is wrapped in a code fence and has a comma after the object, so each run also
        // checks that such decoration is tolerated.
        return Reply::events({ Chunk::event("start", { { "engine", "fake-engine" }, { "prompt_version", "an-1" } }),
            Chunk::event("delta", { { "text", "```json\n" + data.dump() + ",\n```" } }),
            Chunk::event("done",
                { { "stop_reason", "end_turn" },
                    { "usage", { { "input_tokens", 100 }, { "output_tokens", 50 }, { "cache_read_tokens", 7 } } } }) });
    }

    static Json estimate()
    {
        // Holds a percentage, a probability and placeholders, so that one answer shows both the
        // cleaning and the return of real names.
        return { { "assessment", "Высокая (около 80 %)" }, { "probability", 0.8 },
            { "summary", "[ФИО_1] вернёт долг. Шансы на успех около 70 %." },
            { "factors_for", Json::array({ Json { { "factor", "Расписка [ФИО_1]" }, { "weight", "сильный" } } }) } };
    }

    static Json review(const char* type)
    {
        return { { "overall", "есть существенные недостатки" },
            { "motion", { { "type", type }, { "grounds", Json::array({ "Нет подписки" }) } } } };
    }

    std::int64_t gid(std::int64_t task_id) { return tasks_->queue.get(task_id).payload["generation_id"].get<std::int64_t>(); }
    // Takes the row without checking that there is one, so the id must come from a started
    // analysis.
    DbRow row(std::int64_t g) { return *db->query_one("SELECT * FROM generation WHERE id=?", { g }); }
    // The query has to name its count "n", as that is the column read here.
    std::int64_t count(const QString& sql, std::vector<storage::DbValue> p = {})
    {
        return db->query_one(sql, p)->to_int("n");
    }
    std::filesystem::path results() { return data / "results" / ("case_" + std::to_string(case_id)); }
    // Counts by a part of the name, so files that differ by a suffix are found as well. The
    // results folder must exist, since directory_iterator throws otherwise.
    std::size_t files_named(const QString& part)
    {
        std::size_t n = 0;
        for (const auto& e : std::filesystem::directory_iterator(results()))
            n += util::path_to_qstring(e.path().filename()).contains(part);
        return n;
    }
};

} // namespace

TEST_F(AnalyticsTest, CaseDocumentsPutExpertReportsFirst)
{
    const std::int64_t by_kind = add_doc(case_id, "б.pdf", std::nullopt, "т");
    // This document is known as a report by the type in its summary, compared without regard to
    // case; its path says nothing.
    db->run("INSERT INTO document_summary(document_id, json) VALUES(?, ?)",
        { by_kind, Q(R"({"doc_type": "Заключение ЭКСПЕРТИЗЫ"})") });
    // The word inside a list is not a document type, so the claim stays an ordinary document.
    db->run("INSERT INTO document_summary(document_id, json) VALUES(?, ?)", { plain_doc, Q("[\"эксперт\"]") });
    // The summary cannot be parsed, and the report is still recognised by its folder; a bad
    // summary must not break the list.
    db->run("INSERT INTO document_summary(document_id, json) VALUES(?, ?)", { report_doc, Q("{broken") });
    const std::int64_t a = add_doc(case_id, "а.txt", std::nullopt, "т");
    add_doc(other_case, "Заключение эксперта/чужое.pdf", std::nullopt, "т");
    // Reports come first. "а.txt" was added after "иск.txt" and stands before it, so the order
    // within a group is not that of insertion.
    const std::vector<ReportCandidate> expected = { { report_doc, Q("Заключение эксперта/закл.pdf"), true },
        { by_kind, Q("б.pdf"), true }, { a, Q("а.txt"), false }, { plain_doc, Q("иск.txt"), false } };
    EXPECT_EQ(case_documents(*db, case_id), expected);
}

TEST_F(AnalyticsTest, ReviewPreviewTakesTheReportOutOfItsEvent)
{
    // Any other analysis gets the event items alone.
    const auto plain = build_preview(*db, *runner, nullptr, case_id, Q("opponent_view"), ReportChoice { Q("doc"), 1 }, Q("x"));
    // The report choice and the questions are passed on purpose: for another analysis they must
    // add nothing.
    EXPECT_EQ(plain.size(), procedural::build_preview(*db, *runner, case_id).size());

    const auto items = build_preview(*db, *runner, nullptr, case_id, Q("expert_review"),
        ReportChoice { Q("doc"), report_doc }, Q("  Чья подпись?\n "));
    ASSERT_EQ(items.size(), 3u); // the event, the report, the questions
    const auto* ev = dynamic_cast<const procedural::PreviewEvent*>(items[0].get());
    ASSERT_TRUE(ev);
    // One of the event's two documents is left. The report goes into its own group and is not sent
    // twice.
    ASSERT_EQ(ev->documents.size(), 1u);
    EXPECT_EQ(ev->documents[0]->document_id, plain_doc);
    const auto* g = dynamic_cast<const procedural::Group*>(items[1].get());
    ASSERT_TRUE(g && g->title == EXPERT_GROUP && g->documents.size() == 1);
    EXPECT_EQ(g->documents[0]->file, "закл.pdf");
    EXPECT_EQ(g->documents[0]->text, "Эксперт [ФИО_1] пришёл к выводу");
    EXPECT_TRUE(g->preview_items()[0]->counts_as_document());

    const SplitPreview s = split_preview(items);
    EXPECT_EQ(s.events.size(), 1u);
    ASSERT_TRUE(s.expert);
    // The page count comes from the document's row. The name is the full path, while the preview
    // group shows just the file name.
    EXPECT_EQ((*s.expert)["pages"], 3);
    EXPECT_EQ((*s.expert)["name"], "Заключение эксперта/закл.pdf");
    EXPECT_EQ(s.questions, "Чья подпись?");
    // A questions group cleared in the dialog gives no questions.
    static_cast<procedural::Group*>(items[2].get())->documents[0]->text = Q("  ");
    // The group is still there with blank text, as when a user clears the field, and that counts
    // as no questions.
    EXPECT_EQ(split_preview(items).questions, std::nullopt);
    EXPECT_EQ(build_preview(*db, *runner, nullptr, case_id, Q("expert_review"), ReportChoice { Q("doc"), report_doc }, Q(" \n"))
                  .size(),
        2u);
}

TEST_F(AnalyticsTest, AReportOfAnotherCaseOrUploadIsRefused)
{
    const std::int64_t foreign = add_doc(other_case, "закл.pdf", std::nullopt, "Чужой текст");
    // Returns an empty string when nothing is thrown, so a missing refusal shows up as a mismatch
    // of texts.
    const auto message_of = [&](const std::optional<ReportChoice>& c, const tasks::ExpertExtract* x = nullptr) {
        try {
            build_preview(*db, *runner, x, case_id, Q("expert_review"), c);
        } catch (const Error& e) {
            return e.message();
        }
        return QString();
    };
    EXPECT_EQ(message_of(std::nullopt), "Выберите заключение эксперта: документ дела или загрузите файл.");
    // A document of another case gives the same message as an id that does not exist.
    EXPECT_EQ(message_of(ReportChoice { Q("doc"), foreign }), REPORT_NOT_FOUND);
    EXPECT_EQ(message_of(ReportChoice { Q("upload"), 12345 }), REPORT_NOT_FOUND);
    tasks::ExpertExtract extract(*db, *client, *cipher, options());
    verdolina::testing::write_text(dir / "x.pdf", Q("заключение"));
    const std::int64_t theirs = extract.start_files({ util::path_to_qstring(dir / "x.pdf") }, other_case);
    // The extractor is passed this time and the upload does exist, but it was started for the
    // other case.
    EXPECT_EQ(message_of(ReportChoice { Q("upload"), theirs }, &extract), REPORT_NOT_FOUND);
}

TEST_F(AnalyticsTest, AnOutcomeEstimateRunsToItsDocument)
{
    svc.script("/llm/messages", { answer(estimate()) });
    const std::int64_t id = start(Q("outcome_estimate"));
    const Json p = tasks_->queue.get(id).payload;
    QStringList keys;
    for (const auto& [k, v] : p.items())
        keys << QString::fromStdString(k);
    // Fixes the set of payload keys and their order as they stand right after the start, before
    // any step has run.
    EXPECT_EQ(keys.join(u','), "case_id,doc_type,goal,mode,task_type,events,generation_id,params,expert,module");
    // Starting writes a generation row but no history entry; that one appears when the run is
    // finished.
    EXPECT_EQ(count(Q("SELECT count(*) AS n FROM request_history")), 0);

    ASSERT_EQ(tasks_->run(id).status, TaskStatus::DONE);
    const DbRow g = row(gid(id));
    EXPECT_EQ(g.to_text("status"), "done");
    // The row keeps the model's answer as it came, with placeholders and percentages. Names are
    // restored and the outcome is cleaned when the answer is read or put into a document.
    EXPECT_TRUE(g.to_text("output_json").contains("[ФИО_1]")) << "stored raw and anonymised";
    EXPECT_TRUE(g.to_text("output_json").contains("70 %"));
    EXPECT_EQ(g.to_int("tokens_out"), 50);
    EXPECT_EQ(count(Q("SELECT count(*) AS n FROM request_history WHERE module='analytics' AND title='Справка о "
                      "вероятном исходе'")),
        1);
    const auto path = util::path_from_qstring(g.to_text("docx_path"));
    EXPECT_EQ(path, results() / u8"Справка о вероятном исходе — Долг.docx");
    const QString text = docx::docx_text(path, true);
    EXPECT_TRUE(text.contains("Иванов Иван Иванович")) << text.toStdString();
    // The bare digits are searched for, so the percentage is caught in whatever form it might be
    // written.
    EXPECT_FALSE(text.contains("70")) << text.toStdString();

    const AnalyticsResult r = tasks_->analysis_result(id);
    EXPECT_EQ(r.task_id, id);
    EXPECT_EQ(r.data["assessment"], "высокая");
    // Two steps show here: the sentence with 70 % is dropped, and [ФИО_1] becomes the full name
    // again.
    EXPECT_EQ(r.data["summary"], "Иванов Иван Иванович вернёт долг.");
    EXPECT_FALSE(r.data.contains("probability"));
    EXPECT_EQ(r.notice, docx::AI_NOTICE);
    EXPECT_EQ(r.docx_path, path);

    // The request: the case's procedure, the represented side, no report.
    const Json sent = svc.requests("/llm/messages").back().json();
    EXPECT_EQ(sent["messages"][0]["content"].size(), 2u);
    const std::string task = sent["messages"][0]["content"][1]["text"];
    // rfind() with position 0 looks at the beginning alone, so this tests how the text starts.
    EXPECT_EQ(task.rfind("<task type=\"outcome_estimate\" today=\"2024-06-01\" procedure=\"ГПК\">\n  <represent>", 0), 0u)
        << task;
    EXPECT_EQ(llm_log().find("Иванов"), std::string::npos);
}

TEST_F(AnalyticsTest, AStopAfterEachStepResumesToTheSameEnd)
{
    // Round 0 stops after the preparation, round 1 after the model's answer, and round 2 after the
    // document was written but before the queue learned of it.
    for (int stop_after = 0; stop_after < 3; ++stop_after) {
        svc.script("/llm/messages", { answer(estimate()) });
        const std::int64_t id = start(Q("outcome_estimate"));
        const std::int64_t g = gid(id);
        // The step from which the task is to go on in each round. "docx" stands there twice
        // because the last round repeats a step that has already been done.
        const QString steps[] = { Q("generate"), Q("docx"), Q("docx") };
        for (int s = 0; s <= stop_after; ++s) {
            // The payload is read again before each step, since a step may have stored something
            // in it for the next.
            const Json p = tasks_->queue.get(id).payload;
            if (s == 0)
                tasks_->_step_prepare(id, p);
            else if (s == 1)
                tasks_->_step_generate(id, p);
            else
                EXPECT_EQ(tasks_->_step_docx(id, p), tasks::DONE);
        }
        // A task still marked as running, with its step saved, is what a process leaves behind
        // when it ends in the middle.
        tasks_->queue.update(id, TaskFields().step(steps[stop_after]).status(TaskStatus::RUNNING));
        restart_all();
        ASSERT_EQ(tasks_->run(id).status, TaskStatus::DONE) << stop_after;
        EXPECT_EQ(row(g).to_text("status"), "done");
        // The history entry is unique for its generation even when the document step runs twice.
        EXPECT_EQ(count(Q("SELECT count(*) AS n FROM request_history WHERE generation_id=?"), { g }), 1) << stop_after;
    }
    // One request for each round: an answer that is already stored is not asked for again.
    EXPECT_EQ(svc.count("/llm/messages"), 3u);
    // The document step ran four times over the three rounds and left three files, so the repeated
    // step did not add another.
    EXPECT_EQ(files_named(Q("Справка")), 3u);
}

TEST_F(AnalyticsTest, UnreadableAnswersAndLeaksFailTheRow)
{
    // Valid JSON, but a list where an object is required, so it must count as unreadable.
    svc.script("/llm/messages", { answer(Json::array({ 1, 2 })) });
    const std::int64_t bad = start(Q("opponent_view"));
    const tasks::Task t = tasks_->run(bad);
    EXPECT_EQ(t.error, "bad_response");
    const DbRow g = row(gid(bad));
    EXPECT_EQ(g.to_text("status"), "error");
    // The answer and the engine are stored although the run failed, which keeps the cause visible
    // in the row.
    EXPECT_TRUE(g.to_text("output_json").contains("[1,2]"));
    EXPECT_EQ(g.to_text("engine"), "fake-engine");
    try {
        tasks_->load(gid(bad));
        ADD_FAILURE() << "a list answer loads";
    } catch (const tasks::TaskFailure& e) {
        EXPECT_EQ(e.code(), "bad_response");
    }

    const std::int64_t leak = start(Q("opponent_view"));
    Json p = tasks_->queue.get(leak).payload;
    // The text is changed in the stored payload, after the preview, so that a raw tax number
    // reaches the last check before sending.
    p["events"][0]["documents"][0]["text"] = "ИНН 7707083893";
    tasks_->queue.update(leak, TaskFields().payload(p));
    const std::size_t before = svc.count("/llm/messages");
    const tasks::Task l = tasks_->run(leak);
    EXPECT_EQ(l.error, "leak");
    EXPECT_EQ(row(gid(leak)).to_text("status"), "error");
    // The count is unchanged: the run stops before the request and not after it.
    EXPECT_EQ(svc.count("/llm/messages"), before);
    EXPECT_EQ(count(Q("SELECT count(*) AS n FROM request_history")), 0);
}

TEST_F(AnalyticsTest, AReviewMotionKeepsOneRowOverRebuilds)
{
    // Court and number come from two earlier documents of the case.
    db->insert("INSERT INTO generation(case_id, task_type, output_json, status) VALUES(?, 'x', ?, 'done')",
        { case_id, Q(R"({"header": {"court": "Старый суд", "case_no": "2-7/2024"}})") });
    // A failed generation must not supply the court, although it is newer than the first one.
    db->insert("INSERT INTO generation(case_id, task_type, output_json, status) VALUES(?, 'x', ?, 'error')",
        { case_id, Q(R"({"header": {"court": "Ошибка", "case_number": "9-9"}})") });
    // The newest finished row gives the court, with a placeholder to be restored. Its number is a
    // mark for the user and not a value, so the search goes on to the older row and finds
    // "2-7/2024" under `case_no`.
    db->insert("INSERT INTO generation(case_id, task_type, output_json, status) VALUES(?, 'x', ?, 'done')",
        { case_id, Q(R"({"header": {"court": "Мировой суд [ФИО_1]", "case_number": "[УТОЧНИТЬ]"}})") });
    const auto restore = [this](const QString& t) { return runner->_anonymizer(case_id)->store().restore(t); };
    svc.script("/llm/messages", { answer(review("Повторная")) });
    const std::int64_t id = start(Q("expert_review"), ReportChoice { Q("doc"), report_doc });
    ASSERT_EQ(tasks_->run(id).status, TaskStatus::DONE);
    const std::int64_t g = gid(id);
    const auto info = court_info(*db, case_id, restore);
    EXPECT_EQ(info.first, "Мировой суд Иванов Иван Иванович");
    EXPECT_EQ(info.second, "2-7/2024");

    const Json sent = svc.requests("/llm/messages").back().json();
    // Three blocks, as a review also sends the report; the questions travel in the last one,
    // inside the task.
    ASSERT_EQ(sent["messages"][0]["content"].size(), 3u);
    EXPECT_NE(std::string(sent["messages"][0]["content"][2]["text"]).find("<court_questions>Чья подпись?"), std::string::npos);

    AnalyticsResult r = tasks_->load(g);
    ASSERT_TRUE(r.motion_path);
    const QString motion = docx::docx_text(*r.motion_path);
    EXPECT_TRUE(motion.contains("ХОДАТАЙСТВО О НАЗНАЧЕНИИ ПОВТОРНОЙ СУДЕБНОЙ ЭКСПЕРТИЗЫ")) << motion.toStdString();
    EXPECT_TRUE(motion.contains("2-7/2024"));
    // A query and not a stored result, because the row is looked at again after the rebuilds.
    const auto motion_rows
        = [&] { return db->query("SELECT * FROM generation WHERE task_type=? AND case_id=?", { MOTION_TASK, case_id }); };
    ASSERT_EQ(motion_rows().size(), 1u);
    const std::int64_t motion_id = motion_rows()[0].to_int("id");
    // The motion has a generation row of its own, but it is not an analysis and cannot be loaded
    // as one.
    EXPECT_THROW(tasks_->load(motion_id), Error);
    // This text ties the motion to its review, so there is a key by which a rebuild can find the
    // row again.
    EXPECT_EQ(motion_rows()[0].to_text("input_hash"), QStringLiteral("review:%1").arg(g));

    // Two exports at once, then checks: one row, three motion files.
    AnalyticsResult a, b;
    std::thread t1([&] { a = tasks_->export_docx(g); });
    std::thread t2([&] { b = tasks_->export_docx(g); });
    // Both threads have to end before `a`, `b` and the database are read.
    t1.join();
    t2.join();
    ASSERT_EQ(motion_rows().size(), 1u);
    // One file from the run and one from each export. Files are not overwritten, while the
    // motion's row is reused.
    EXPECT_EQ(files_named(Q("Ходатайство")), 3u);
    EXPECT_EQ(files_named(Q("Рецензия")), 3u);
    EXPECT_NE(a.docx_path, b.docx_path);
    const auto newest = util::path_from_qstring(motion_rows()[0].to_text("docx_path"));
    // The row names the file of the export that wrote it last, and either thread may have been
    // that one.
    EXPECT_TRUE(newest == a.motion_path || newest == b.motion_path);
    EXPECT_EQ(tasks_->load(g).motion_path, newest);

    // History: the review and its motion, newest first; other features not.
    QStringList kinds;
    // The three rows inserted at the beginning belong to the same case but to another kind of
    // work, so they are left out.
    for (const DbRow& h : tasks_->history(case_id))
        kinds << h.to_text("task_type");
    EXPECT_EQ(kinds, (QStringList { MOTION_TASK, Q("expert_review") }));
}

TEST_F(AnalyticsTest, AReviewWithoutGroundsHasNoMotion)
{
    svc.script("/llm/messages", { answer(review("нет")) });
    const std::int64_t id = start(Q("expert_review"), ReportChoice { Q("doc"), report_doc });
    ASSERT_EQ(tasks_->run(id).status, TaskStatus::DONE);
    // The absence of a motion is recorded as null in the result, and no row is made for it.
    EXPECT_TRUE(tasks_->queue.get(id).payload["result"]["motion_path"].is_null());
    EXPECT_EQ(count(Q("SELECT count(*) AS n FROM generation WHERE task_type=?"), { MOTION_TASK }), 0);
    EXPECT_EQ(tasks_->load(gid(id)).motion_path, std::nullopt);
}

TEST_F(AnalyticsTest, StartFiltersParametersAndLabelsTheDraft)
{
    AnalysisOptions o;
    // A blank goal counts as none, and the goal of the case, "Взыскать долг", is used.
    o.goal = Q("   ");
    // Empty and null parameters are dropped before they are stored, so the request builder sees
    // only real values.
    o.params = { { "procedure", "ГПК" }, { "outcome_hypothesis", "" }, { "court_questions", nullptr } };
    o.expert_consent = 0;
    // An empty string is still a given value here: it is stored as "", unlike the zero consent
    // above, which leaves no key.
    o.goal_anon = QString();
    const std::int64_t id = tasks_->start_analysis(case_id, Q("court_decision_draft"), o);
    const Json p = tasks_->queue.get(id).payload;
    EXPECT_EQ(p["params"], (Json { { "procedure", "ГПК" } }));
    // The label lists the procedure and the hypothesis; without a hypothesis it says "на
    // усмотрение суда". With only a hypothesis, as below, the brackets hold "отказать" alone.
    EXPECT_EQ(p["doc_type"], "Проект решения суда (ГПК, на усмотрение суда)");
    EXPECT_EQ(p["goal"], "Взыскать долг");
    EXPECT_FALSE(p.contains("expert_consent"));
    EXPECT_EQ(p["goal_anon"], "");
    o.params = { { "outcome_hypothesis", "отказать" } };
    EXPECT_EQ(tasks_->queue.get(tasks_->start_analysis(case_id, Q("court_decision_draft"), o)).payload["doc_type"],
        "Проект решения суда (отказать)");
    const std::int64_t rows = count(Q("SELECT count(*) AS n FROM generation"));
    EXPECT_THROW(tasks_->start_analysis(case_id, MOTION_TASK, o), ValueError);
    // The key is refused before anything is written, so no orphan row is left behind.
    EXPECT_EQ(count(Q("SELECT count(*) AS n FROM generation")), rows);
}

TEST_F(AnalyticsTest, TheRestorerNamesTheRepresentativeOnlyWithAProfile)
{
    const QString text = Q("[ФИО_1] и [ПРЕДСТАВИТЕЛЬ]");
    // The fixture stores ready placeholders without an analysis, so this call is what links
    // [ФИО_1] to the real name.
    runner->_anonymizer(case_id)->anon().analyze(Q("Иванов Иван Иванович"));
    // With no profile there is nobody to name, and the placeholder stays in the text as a visible
    // gap.
    EXPECT_EQ(tasks_->_restorer(case_id)(text), "Иванов Иван Иванович и [ПРЕДСТАВИТЕЛЬ]");
    db->insert("INSERT INTO profile(last_name, first_name, middle_name) VALUES('Смирнова', 'Анна', NULL)");
    // The restorer is asked for again after the insert. The missing middle name leaves no extra
    // space behind.
    EXPECT_EQ(tasks_->_restorer(case_id)(text), "Иванов Иван Иванович и Смирнова Анна");
}

TEST(AnalyticsContext, TheContextRunsAnalysesWithItsRunner)
{
    // The application object has to exist before the context creates its Qt objects.
    verdolina::testing::gui_app();
    verdolina::testing::TempDir dir;
    auto ctx = ui::AppContext::open(config::AppPaths { dir / "data" });
    ASSERT_NE(ctx->analytics, nullptr);
    EXPECT_EQ(ctx->analytics->core, ctx->core.get());
    const std::int64_t case_id = ctx->db().insert("INSERT INTO cases(title) VALUES('Дело')");
    const std::int64_t id = ctx->analytics->start_analysis(case_id, QStringLiteral("opponent_view"), {});
    // Comparing addresses shows that the core hands this task to the very runner the context owns,
    // and not to another of the same kind.
    EXPECT_EQ(&ctx->core->runner_for(id), ctx->analytics);
    EXPECT_EQ(ctx->core->runner_for(id).kind(), KIND);
    ctx->shutdown();
}
