// The review schema: every variant of a model's answer mapped onto one
// structure, risk levels read from phrases, cut-off replies repaired after
// their last complete element, and clauses counted by level.
#include "tasks/review.h"

#include <gtest/gtest.h>

namespace verdolina::tasks {
namespace {

using util::Json;

Json J(const char* text)
{
    return util::parse(std::string_view(text));
}

// The arguments run in another order than the keys: proposed comes before basis and practice.
// Absent fields are expected as empty strings, and the keys stand in schema order, which counts
// where results are compared as dumped text.
Json clause_item(const char* clause, const char* current, const char* risk, const char* level,
    const char* proposed = "", const char* basis = "", const char* practice = "")
{
    return Json { { "clause", clause }, { "current_text", current }, { "risk", risk }, { "legal_basis", basis },
        { "practice_note", practice }, { "proposed_text", proposed }, { "risk_level", level } };
}

TEST(NormalizeReview, AFullAnswerKeepsTheSchemaOrderAndEveryField)
{
    // Besides the order, the input checks small conversions: blanks around the summary are
    // trimmed, "HIGH" becomes "высокий", the empty threat is dropped and the number 5 becomes the
    // text "5". Fields the answer lacks, such as overall_comment, come back as empty strings.
    const auto r = normalize_review(J(R"({
        "summary": " Аренда офиса ", "contract_type": "аренда",
        "clauses": [{"clause": "4.2", "current_text": "Штраф 1%", "risk_level": "HIGH", "risk": "Неустойка",
                     "legal_basis": "ст. 333 ГК РФ", "proposed_text": "Штраф 0,1%"}],
        "overall_risk": "средний", "key_threats": ["Штрафы", "", 5],
        "parties_risk": [{"party": "Арендатор", "risk_level": "high", "assessment": "Несёт штрафы"}],
        "missing_essential_terms": [{"term": "Срок", "basis": "ст. 610", "proposed_text": "1 год"}],
        "void_terms": [{"clause": "7", "basis": "ст. 168", "explanation": "Отказ от иска"}],
        "missing_info": ["Площадь?"]})"));
    ASSERT_TRUE(r);
    const Json expected = {
        { "summary", "Аренда офиса" },
        { "contract_type", "аренда" },
        { "overall_comment", "" },
        { "clauses",
            Json::array({ clause_item("4.2", "Штраф 1%", "Неустойка", "высокий", "Штраф 0,1%", "ст. 333 ГК РФ") }) },
        { "overall_risk", "средний" },
        { "key_threats", { "Штрафы", "5" } },
        { "parties_risk",
            Json::array(
                { { { "party", "Арендатор" }, { "assessment", "Несёт штрафы" }, { "risk_level", "высокий" } } }) },
        { "missing_essential_terms",
            Json::array({ { { "term", "Срок" }, { "basis", "ст. 610" }, { "proposed_text", "1 год" },
                { "explanation", "" } } }) },
        { "void_terms",
            Json::array({ { { "clause", "7" }, { "basis", "ст. 168" }, { "explanation", "Отказ от иска" },
                { "current_text", "" }, { "proposed_text", "" } } }) },
        { "missing_info", { "Площадь?" } },
    };
    // Comparing the dumped texts makes the key order count, not just the values.
    EXPECT_EQ(util::dumps(*r), util::dumps(expected));
}

// Shapes of the whole answer: what survives and what does not.
TEST(NormalizeReview, WrappersListsAndMeaninglessAnswers)
{
    struct Case {
        const char* name;
        const char* input;
        const char* summary; // nullptr: normalize_review gives none
    };
    // After three peels the fourth case still holds "ответ", where no known field is found. A
    // synonym is chosen before it is trimmed: "  " counts as a value, hides "brief" and ends as an
    // empty summary, while "" lets "brief" through. The clause "x" in that case keeps the answer
    // meaningful despite its empty summary.
    const Case cases[] = {
        { "a list is the list of clauses", R"(["Риск штрафа"])", "" },
        { "peeled twice", R"({"result": {"review": {"summary": "S"}}})", "S" },
        { "peeled three times", R"({"a": 1, "response": {"data": {"review": {"summary": "S"}}}})", "S" },
        { "a fourth wrapper stays", R"({"result": {"data": {"review": {"ответ": {"summary": "S"}}}}})", nullptr },
        { "three keys are never peeled", R"({"summary": "S", "x": 1, "review": {"summary": "T"}})", "S" },
        { "a two-key wrapper loses its sibling", R"({"summary": "S", "data": {"brief": "T"}})", "T" },
        { "a wrapper over a text is not peeled", R"({"review": "всё хорошо"})", nullptr },
        { "capitals, blanks and hyphens", R"({"Short Summary": "S"})", "S" },
        { "later key of one normal form wins", R"({"SUMMARY": "A", "summary": "B"})", "B" },
        { "a blank earlier synonym hides a later one", R"({"summary": "  ", "brief": "B", "clauses": ["x"]})", "" },
        { "an empty earlier synonym gives way", R"({"summary": "", "brief": "B"})", "B" },
        { "type, risk and terms alone mean nothing",
            R"({"contract_type": "аренда", "overall_risk": "high", "missing_terms": ["Срок"], "void_terms": ["7"]})",
            nullptr },
        { "null", "null", nullptr },
        { "a number", "42", nullptr },
    };
    for (const Case& c : cases) {
        const auto r = normalize_review(J(c.input));
        if (!c.summary) {
            // The streamed dump dereferences r, which works because gtest evaluates it just when
            // the expectation fails, that is, when r holds a value.
            EXPECT_FALSE(r) << c.name << ": " << util::dumps(*r);
            continue;
        }
        ASSERT_TRUE(r) << c.name;
        EXPECT_EQ((*r)["summary"], c.summary) << c.name;
    }
}

TEST(NormalizeReview, ClausesAsAnObjectTextsAndPerPartyRisk)
{
    // The object's keys serve as clause names, and a plain text becomes the risk. Entry "4" has no
    // current text, risk or proposal, so three of the four entries remain.
    const auto r = normalize_review(J(R"({"clauses": {
        "1.1": "Нет срока оплаты",
        "2.3": {"текущая редакция": "Пеня 5%", "Уровень риска": "критический"},
        "3": {"пункт": "3.1", "proposed": "Новая редакция"},
        "4": {"clause": "4", "legal_basis": "ст. 1", "practice_note": "п. 2"}},
        "brief": "S"})"));
    ASSERT_TRUE(r);
    const Json& cl = (*r)["clauses"];
    ASSERT_EQ(cl.size(), 3u) << "a clause with only its name, basis and practice is dropped";
    EXPECT_EQ(cl[0], clause_item("1.1", "", "Нет срока оплаты", "нет"));
    EXPECT_EQ(cl[1], clause_item("2.3", "Пеня 5%", "", "высокий"));
    EXPECT_EQ(cl[2]["clause"], "3.1") << "the object's own name beats its key";

    const auto plain = normalize_review(J(R"({"clauses": ["  Риск без пробелов  ", " ", 3, [["x"]],
        {"risk": "Основной", "risks_by_party": {"Арендатор": "платит"}},
        {"по сторонам": "только по сторонам"}]})"));
    ASSERT_TRUE(plain);
    const Json& p = (*plain)["clauses"];
    ASSERT_EQ(p.size(), 3u) << "blank texts, numbers and nested lists are dropped";
    EXPECT_EQ(p[0]["risk"], "  Риск без пробелов  ") << "a text clause keeps its text untrimmed";
    // Here risk_level comes third, before risk, while clause_item puts it last, so that helper
    // would not match this text.
    EXPECT_EQ(util::dumps(p[0]),
        util::dumps(Json { { "clause", "" }, { "current_text", "" }, { "risk_level", "нет" },
            { "risk", "  Риск без пробелов  " }, { "legal_basis", "" }, { "practice_note", "" },
            { "proposed_text", "" } }))
        << "the key order of a clause made from a text";
    // Per-party risks follow the main risk on a new line as "name: text"; without a main risk, as
    // in the next element, the per-party text stands alone.
    EXPECT_EQ(p[1]["risk"], "Основной\nАрендатор: платит");
    EXPECT_EQ(p[2]["risk"], "только по сторонам");
}

TEST(NormalizeReview, OverallRiskFromAnObjectOrFromTheClauses)
{
    auto overall = [](const char* input) {
        const auto r = normalize_review(J(input));
        return r ? std::make_pair((*r)["overall_risk"].get<std::string>(), (*r)["overall_comment"].get<std::string>())
                 : std::make_pair(std::string("<none>"), std::string());
    };
    EXPECT_EQ(overall(R"({"summary": "S", "overall_risk": {"level": "Low", "comment": "в целом приемлемо"}})"),
        std::make_pair(std::string("низкий"), std::string("в целом приемлемо")));
    // A top-level comment wins over the one inside the overall_risk object, which otherwise fills
    // the field, as above.
    EXPECT_EQ(
        overall(R"({"summary": "S", "overall_comment": "свой", "overall_risk": {"value": "medium", "comment": "x"}})"),
        std::make_pair(std::string("средний"), std::string("свой")));
    // A fragment without outer braces, spliced into each input below. Null, zero, false and an
    // empty text all count as no overall risk, so the severest clause decides: "низкий" and
    // "средний" give "средний".
    const char* clauses = R"("clauses": [{"risk": "a", "level": "низкий"}, {"risk": "b", "level": "средний"}])";
    for (const char* none : { "null", "0", "false", "\"\"" })
        EXPECT_EQ(overall(("{\"overall_risk\": " + std::string(none) + ", " + clauses + "}").c_str()).first, "средний")
            << none;
    EXPECT_EQ(overall(R"({"summary": "S"})").first, "нет");
}

TEST(NormalizeReview, PartiesFromAnObjectOfNamesToTexts)
{
    const auto r = normalize_review(J(R"({"summary": "S", "стороны": {
        "Арендатор": "высокий",
        "Арендодатель": "риски минимальны, но есть нюансы с оплатой",
        "Поручитель": "нет",
        "Гарант": ["список"],
        "Банк": {"level": "low", "__value__": "high"}},
        "threats": "одна угроза; не делится", "clarify": {"Площадь": "уточнить", "Срок": ""}})"));
    ASSERT_TRUE(r);
    const Json& p = (*r)["parties_risk"];
    ASSERT_EQ(p.size(), 5u);
    auto row = [&](int i) {
        return p[i]["party"].get<std::string>() + "|" + p[i]["risk_level"].get<std::string>() + "|"
            + p[i]["assessment"].get<std::string>();
    };
    // A short text that yields a level moves to risk_level and leaves the assessment empty. In row
    // 2 "нет" names no risk, and its text is kept as the assessment too.
    EXPECT_EQ(row(0), "Арендатор|высокий|");
    EXPECT_EQ(row(1), "Арендодатель|нет|риски минимальны, но есть нюансы с оплатой")
        << "twenty characters or more are an assessment, and the level comes from a level field only";
    EXPECT_EQ(row(2), "Поручитель|нет|нет");
    EXPECT_EQ(row(3), "Гарант|нет|список");
    EXPECT_EQ(row(4), "Банк|низкий|") << "a set level beats a short level text";
    EXPECT_EQ((*r)["key_threats"], Json::array({ "одна угроза; не делится" }));
    // An object turns into "key: value" texts, and a key whose value is empty stands alone.
    EXPECT_EQ((*r)["missing_info"], Json::array({ "Площадь: уточнить", "Срок" }));
}

TEST(NormalizeReview, TextFormsOfOtherValues)
{
    // Values that are not texts are converted: true becomes "True". In the nested object the null,
    // the empty text and the empty "b" vanish, which leaves "a: 1".
    const auto r
        = normalize_review(J(R"({"summary": true, "type": 2.5, "overall_assessment": {"a": [1, null, ""], "b": {}},
        "missing_terms": ["  Срок  ", {"условие": "Цена", "__value__": "x"}], "void_terms": [{"__key__": "5", "__value__": "ничтожно"}]})"));
    ASSERT_TRUE(r);
    EXPECT_EQ((*r)["summary"], "True");
    EXPECT_EQ((*r)["contract_type"], "2.5");
    EXPECT_EQ((*r)["overall_comment"], "a: 1");
    EXPECT_EQ((*r)["missing_essential_terms"][0]["term"], "Срок");
    // A "__value__" entry fills the explanation of a row, and "__key__" below names its clause.
    EXPECT_EQ((*r)["missing_essential_terms"][1]["explanation"], "x");
    EXPECT_EQ((*r)["void_terms"][0]["clause"], "5");
    EXPECT_EQ((*r)["void_terms"][0]["explanation"], "ничтожно");
}

TEST(RiskLevel, BothPassesAndTheSeverestWins)
{
    // The first pass looks for synonyms where a word begins, the second inside words. The order
    // protects "незначительный": its low word settles the level before the "значительн" inside it
    // can count. Where several levels are found, as in "слабо-умеренный", the severest is taken.
    const std::pair<Json, const char*> cases[] = {
        { "незначительный", "низкий" }, // begins with a low word; "значительн" only inside
        { "низкий, но high по штрафам", "высокий" }, // "high" as a word wins in the first pass
        { "Высокий", "высокий" }, { "moderate", "средний" },
        { "сверхвысокий", "высокий" }, // only inside a word: the second pass
        { "слабо-умеренный", "средний" }, { "", "нет" }, { "n/a", "нет" }, { "отсутствует", "нет" }, { 3, "нет" },
        { true, "нет" }, { nullptr, "нет" }, { Json::array({ "a", "low" }), "низкий" },
        { "highway", "высокий" }, // a synonym that begins the text
    };
    for (const auto& [v, level] : cases)
        EXPECT_EQ(risk_level(v), QString::fromUtf8(level)) << util::dumps(v);
}

TEST(RepairTruncated, StringsEscapesAndCutPoints)
{
    struct Case {
        const char* name;
        std::string text;
        const char* expected; // nullptr: none
    };
    // The first element is well formed and gives the first cut point; the loop adds 201 more, one
    // at each "]". Working back from the end, the 200 nearest ones are all malformed, so the
    // repair finds nothing.
    std::string many = R"({"a": [{"b": 1} )";
    for (int i = 0; i < 201; ++i)
        many += R"(, {"c" 2, "d": [1] )"; // each malformed (no colon after "c"): only the first cut parses
    // A candidate is the text from the first bracket to a cut point plus the closers still open
    // there. In the first case the cut falls after {"risk": "a"} and "]}" is added, so the
    // half-written second clause is lost. Brackets inside strings must not count, hence the two
    // escape cases.
    const Case cases[] = {
        { "cut inside the second clause", R"(x {"summary": "s", "clauses": [{"risk": "a"}, {"risk_level": "hi)",
            R"({"summary": "s", "clauses": [{"risk": "a"}]})" },
        { "an escaped quote does not end a string", R"({"s": [{"t": "a \" ]} "}, {"u": )",
            R"({"s": [{"t": "a \" ]} "}]})" },
        { "an escaped backslash ends before its quote", R"({"s": [{"t": "a\\"}, {"u": )", R"({"s": [{"t": "a\\"}]})" },
        { "an array of objects cut in its third", R"([{"a": 1}, {"b": 2}, {"c": )", R"([{"a": 1}, {"b": 2}])" },
        { "no cut point before the cut", R"({"summary": "s", "clauses": [{"risk": )", nullptr },
        { "a mismatched closer moves to an earlier cut", R"({"a": [{"x": 1}, {"y": [1}, {"z": )",
            R"({"a": [{"x": 1}]})" },
        { "a prose bracket first is all the repair sees", R"(См. [1] выше. {"summary": "s")", "[1]" },
        { "no bracket at all", "just prose", nullptr },
        { "empty", "", nullptr },
        { "more than 200 cut points", many, nullptr },
    };
    for (const Case& c : cases) {
        const auto r = repair_truncated(QString::fromStdString(c.text));
        if (!c.expected) {
            EXPECT_FALSE(r) << c.name << ": " << util::dumps(*r);
            continue;
        }
        ASSERT_TRUE(r) << c.name;
        EXPECT_EQ(*r, J(c.expected)) << c.name;
    }
}

TEST(RepairTruncated, DeepNestingIsASyntaxErrorOfItsCandidate)
{
    // Cut points inside 520 levels are too deep; the one before them parses.
    std::string text = R"({"a": [{"b": 1}, )";
    // The ten closers give ten cut points whose candidates would be well formed once closed; depth
    // alone rejects them. Ten is far below the limit of 200, so the search still reaches the cut
    // after {"b": 1}.
    text += std::string(520, '[') + std::string(10, ']') + R"(, {"c": )";
    const auto r = repair_truncated(QString::fromStdString(text));
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, J(R"({"a": [{"b": 1}]})"));
}

TEST(ParseReview, CompleteRepairedAndFailedReplies)
{
    // An empty reply gives no value, and the flag stays false: it reports a repair that produced a
    // result, not an attempt.
    auto [none, none_repaired] = parse_review(QString());
    EXPECT_FALSE(none);
    EXPECT_FALSE(none_repaired);

    const auto [whole, whole_repaired] = parse_review(QStringLiteral("Вот ответ:\n```json\n{\"summary\": \"S\"}\n```"));
    ASSERT_TRUE(whole);
    EXPECT_FALSE(whole_repaired);

    // The reply stops inside the second clause. The first one survives, and since the overall risk
    // was not given, it is taken from that clause: "high" gives "высокий".
    const auto [cut, cut_repaired] = parse_review(
        QStringLiteral(R"({"summary": "S", "clauses": [{"risk": "a", "risk_level": "high"}, {"risk": "б)"));
    ASSERT_TRUE(cut);
    EXPECT_TRUE(cut_repaired);
    EXPECT_EQ((*cut)["clauses"].size(), 1u);
    EXPECT_EQ((*cut)["overall_risk"], "высокий");

    const auto [meaningless, m_repaired] = parse_review(QStringLiteral(R"({"contract_type": "аренда"})"));
    EXPECT_FALSE(meaningless) << "the repair returns the same value, which again means nothing";
    EXPECT_FALSE(m_repaired);

    // Without a closing bracket there is no cut point, so both the parse and the repair must end
    // without a value at this depth.
    const auto [deep, deep_repaired] = parse_review(QString::fromStdString(std::string(5000, '[')));
    EXPECT_FALSE(deep);
}

TEST(CountRisks, FourLevelsFirstThenOthersInOrderMet)
{
    EXPECT_EQ(util::dumps(count_risks(Json::object())), R"({"высокий": 0, "средний": 0, "низкий": 0, "нет": 0})");
    // The clause without a risk_level is counted under "нет"; the unknown level "особый" gets its
    // own entry after the fixed four.
    const Json data = { { "clauses",
        Json::array({ { { "risk_level", "низкий" } }, { { "risk", "x" } }, { { "risk_level", "особый" } },
            { { "risk_level", "низкий" } } }) } };
    EXPECT_EQ(util::dumps(count_risks(data)), R"({"высокий": 0, "средний": 0, "низкий": 2, "нет": 1, "особый": 1})");
}

} // namespace
} // namespace verdolina::tasks
