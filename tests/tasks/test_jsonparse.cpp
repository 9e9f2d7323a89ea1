/*
 * Runs model replies through two JSON finders and compares the result, dumped to text, with a
 * written expectation. One finder digs a value out of prose, code fences or slightly broken JSON;
 * the other also turns down replies in which JSON is merely quoted or cited. Further tests pin the
 * limits on nesting depth and scan work, and compare a bracket scanner that serves many starts
 * with a plain scan used as the reference. The last ones check that a walk which rewrites strings
 * leaves keys and other values alone.
 */
#include "support/model_replies.h"
#include "tasks/jsonparse.h"

#include <gtest/gtest.h>

using namespace verdolina;
using tasks::parse_model_json;
using util::Json;

namespace {

// The comparison is on text, so an expected value must copy the spacing of util::dumps, with a
// space after the comma and the colon: {"a":1} would fail where {"a": 1} passes.
struct Case {
    const char* name;
    const char* reply;
    const char* expected; // compact JSON of the value, or nullptr for none
};

// Maps a missing value to a marker so that one equality check covers both outcomes. The marker
// cannot be mistaken for a found value, since a dumped JSON string would start with a quote. The
// same text is repeated in the expectations and must change together with them.
std::string shown(const std::optional<Json>& v)
{
    return v ? util::dumps(*v) : "<none>";
}

class ParseModelJson : public ::testing::TestWithParam<Case> { };

TEST_P(ParseModelJson, FindsTheValue)
{
    const Case& c = GetParam();
    auto got = parse_model_json(QString::fromUtf8(c.reply));
    EXPECT_EQ(shown(got), c.expected ? c.expected : "<none>") << c.name;
}

// A JSON null counts as no value, so it expects nullptr. Comma repair ignores quotes: "x, ]" loses
// its comma and space even inside a string, and the row fixes that as accepted behaviour. In the
// cut-off array neither the outer brace nor the square bracket closes, so the first balanced piece
// is {"id": 1}.
const Case kCases[] = {
    { "empty", "", nullptr },
    { "white space only", " \n\t ", nullptr },
    { "null", "null", nullptr },
    { "fenced null", "text ```json\nnull\n``` text", nullptr },
    { "plain object", "{\"a\": 1}", "{\"a\": 1}" },
    { "bare string", "\"готово\"", "\"готово\"" },
    { "bare number", " 42 ", "42" },
    { "bare boolean", "true", "true" },
    { "fenced scalar when whole reply fails", "Ответ: ```\n3.5\n```", "3.5" },
    { "byte-order mark", "\xEF\xBB\xBF{\"a\": [1, 2]}", "{\"a\": [1, 2]}" },
    { "trailing commas", "{\"a\": [1, 2, ],\n \"b\": {\"c\": 1,\n}, }", "{\"a\": [1, 2], \"b\": {\"c\": 1}}" },
    { "raw line break in a string", "{\"t\": \"строка 1\nстрока 2\"}", "{\"t\": \"строка 1\\nстрока 2\"}" },
    { "raw tab and trailing comma", "{\"t\": \"a\tb\",}", "{\"t\": \"a\\tb\"}" },
    { "raw control after backslash stays bad", "{\"t\": \"a\\\nb\"}", nullptr },
    { "fence json with prose", "Вот результат:\n```json\n{\"x\": \"да\"}\n```\nГотово.", "{\"x\": \"да\"}" },
    { "fence JSON tag", "```JSON {\"x\": 1}```", "{\"x\": 1}" },
    { "fence Json tag falls to bracket scan", "```Json\n{\"x\": 2}\n```", "{\"x\": 2}" },
    { "fence javascript tag falls to bracket scan", "```javascript\n[1, 2]\n```", "[1, 2]" },
    { "second fence after a bad one", "```json\n{oops}\n``` и ```json\n{\"ok\": true}\n```", "{\"ok\": true}" },
    { "aside in braces before the JSON", "Итог {см. ниже}: {\"a\": {\"b\": [1, {\"c\": null}]}} конец",
        "{\"a\": {\"b\": [1, {\"c\": null}]}}" },
    { "closing brace inside a string", "x {\"s\": \"}\", \"n\": 1} y", "{\"s\": \"}\", \"n\": 1}" },
    { "escaped quote inside a string", "x {\"s\": \"a\\\"}\", \"n\": 2} y", "{\"s\": \"a\\\"}\", \"n\": 2}" },
    { "cut-off array of objects gives its first object", "{\"items\": [{\"id\": 1}, {\"id\": 2}, {\"id\"",
        "{\"id\": 1}" },
    { "list in prose", "Список: [\"a\", \"b\"] и всё", "[\"a\", \"b\"]" },
    { "nested values keep order", "{\"z\": 1, \"a\": {\"y\": [true, false], \"b\": 2.5}}",
        "{\"z\": 1, \"a\": {\"y\": [true, false], \"b\": 2.5}}" },
    { "duplicate key keeps first place and last value", "{\"a\": 1, \"b\": 2, \"a\": 3}", "{\"a\": 3, \"b\": 2}" },
    { "comma repair also changes strings", "{\"s\": \"x, ]\", \"t\": [1,]}", "{\"s\": \"x]\", \"t\": [1]}" },
    { "no JSON at all", "Не удалось разобрать документ.", nullptr },
    { "NaN is not JSON", "NaN", nullptr },
    { "apostrophes do not quote", "{'a': 1} {\"b\": 1}", "{\"b\": 1}" },
};

// Turns every row into a test of its own, so one failing reply does not hide the others. The rows
// hold plain pointers, which stay valid because they point at string literals.
INSTANTIATE_TEST_SUITE_P(Replies, ParseModelJson, ::testing::ValuesIn(kCases));

// Which replies are JSON by their look, and so stored as the bare value.
TEST(StructuredReply, OnlyAReplyMadeOfJson)
{
    // Stricter than the table above: [1] in a sentence is valid JSON but must give nothing here,
    // and so must a fenced 42. The long answer shows that a fenced object is not enough by itself,
    // while the same kind of fence after a short introduction is accepted.
    const Case cases[] = {
        { "plain object", " \n{\"a\": 1}", "{\"a\": 1}" },
        { "list that opens the reply", "[{\"id\": 1}, {\"id\": 2}]", "[{\"id\": 1}, {\"id\": 2}]" },
        { "object with a closing remark", "{\"итог\": \"иск подан\"}\nГотово.", "{\"итог\": \"иск подан\"}" },
        { "fenced object after an introduction", "Вот ответ:\n```json\n{\"x\": \"да\"}\n```", "{\"x\": \"да\"}" },
        { "fence with another tag", "```javascript\n[1, 2]\n```", "[1, 2]" },
        { "citation in prose", "Срок исковой давности — три года [1].", nullptr },
        { "citation and a fenced quote",
            "Суд указал [1]:\n```\nДоговор считается заключённым с момента передачи.\n```\nСм. также [2].", nullptr },
        { "object inside prose", "Стороны {истец и ответчик} договорились; итог {\"a\": 1} ниже.", nullptr },
        { "reply that opens with a citation", "[1] Постановление Пленума ВС РФ разъясняет, что срок течёт заново.",
            nullptr },
        { "fenced JSON quoted in a long answer",
            "Ответ развёрнутый: суд первой инстанции иск удовлетворил, апелляция решение оставила в силе, а "
            "кассация направила дело на новое рассмотрение.\n```json\n{\"a\": 1}\n```",
            nullptr },
        { "fenced scalar", "```\n42\n```", nullptr },
        { "placeholder first", "[ФИО_1] подал иск о взыскании долга.", nullptr },
        { "empty", "", nullptr },
    };
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch; the row's name in
    // the message tells which one failed.
    for (const Case& c : cases)
        EXPECT_EQ(shown(tasks::structured_reply(QString::fromUtf8(c.reply))), c.expected ? c.expected : "<none>")
            << c.name;
    // 600 nested arrays exceed the default depth, and this is reported by an exception, not by an
    // empty result. Callers have to handle both.
    EXPECT_THROW(tasks::structured_reply(QString(600, u'[') + QString(600, u']')), tasks::JsonTooDeep);
}

TEST(ParseModelJsonLimits, TooDeepNestingIsAnErrorNotACrash)
{
    const QString deep = QString(2000, u'[') + QString(2000, u']');
    EXPECT_THROW(parse_model_json(deep), tasks::JsonTooDeep);
    // The same text parses once the limit is above its 2000 levels, which proves that the throw
    // came from the limit and not from the text.
    tasks::ParseLimits wide;
    wide.max_depth = 4000;
    EXPECT_TRUE(parse_model_json(deep, wide).has_value());
}

TEST(ParseModelJsonLimits, BracketScanStopsWhenItsWorkBudgetIsSpent)
{
    // The scan's one pass reads all 14 characters and "{bad}" costs 5 more:
    // the second candidate needs a budget above 19, on any machine.
    const QString reply = "{bad} {\"a\": 1}";
    tasks::ParseLimits limits;
    // At 19 the spent work equals the budget, and that already stops the scan.
    limits.scan_budget = 19;
    EXPECT_FALSE(parse_model_json(reply, limits).has_value());
    // At 20 the 19 spent characters are still below the budget, so the second candidate is tried,
    // although it is itself 8 characters long.
    limits.scan_budget = 20;
    EXPECT_EQ(shown(parse_model_json(reply, limits)), "{\"a\": 1}");
}

TEST(ParseModelJsonLimits, LongSoundRepliesNeedAboutTheirOwnLengthOfTheBudget)
{
    // The result depends on the work alone: a budget of twice the reply's
    // length finds the value in 200 KB replies that only the bracket scan
    // reads (prose around the value; a reply cut off inside its array),
    // whatever the machine's speed.
    QString cut = verdolina::testing::review_items_json(200 * 1024, false);
    // Cutting the tail removes the closing brackets, so the reply as a whole can no longer parse
    // and only complete inner objects are left to find.
    cut.chop(5000);
    const QString replies[] = {
        QStringLiteral("Итог {кратко}: ") + verdolina::testing::review_items_json(200 * 1024, true)
            + QStringLiteral(" — конец ответа."),
        cut,
    };
    for (const QString& reply : replies) {
        tasks::ParseLimits limits;
        limits.scan_budget = 2 * reply.size();
        // Since the budget here is twice the reply's length, this demands a default of at least 40
        // times that length.
        ASSERT_TRUE(limits.scan_budget * 20 <= tasks::ParseLimits().scan_budget) << "the default's margin";
        const auto v = parse_model_json(reply, limits);
        // ASSERT leaves the test on failure, so the dereference below is reached only with an
        // object.
        ASSERT_TRUE(v && v->is_object());
        EXPECT_TRUE(v->contains("items") || v->contains("n"));
    }
}

TEST(BalancedScanner, AgreesWithThePlainScanAtEveryStart)
{
    // Quotes that flip the string state, escapes, both bracket kinds and
    // unbalanced tails: every start must get the plain scan's answer.
    const QString texts[] = {
        "a \" {b} \" {c {d} [e] } \\\" { ] [ \"}\" ]",
        "{\"k\": \"v}\"} \" { \" } {\"x\\\"\": [1, {2}]}",
        "\"\\\"{\"}{[[]\"]\"]{}",
        "{{{{}}} [[[]] \"{\" } ] \\ \" [ { ] }",
    };
    for (const QString& text : texts) {
        // One scanner answers for all starts of a text, in rising order, so whatever it keeps
        // between calls is tested too.
        tasks::detail::BalancedScanner scanner(text);
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text.at(i) != u'{' && text.at(i) != u'[')
                continue;
            auto plain = tasks::detail::balanced(text, i);
            // close_of gives the index of the closing bracket itself, or a negative number if
            // there is none. Hence the + 1 below: a start at 4 and a close at 6 make a piece of 3
            // characters.
            const qsizetype close = scanner.close_of(i);
            EXPECT_EQ(close < 0 ? QString("<none>") : text.mid(i, close - i + 1), plain.value_or("<none>"))
                << text.toStdString() << " at " << i;
        }
    }
}

TEST(RestoreDeep, RestoresEveryStringAndOnlyStrings)
{
    // The placeholder stands as a key, inside a longer string and as a whole nested string. Only
    // the last two may change.
    const Json in
        = Json::parse(R"({"[ФИО_1]": ["[ФИО_1] пришёл", {"n": 1, "b": true, "z": null, "s": "[ФИО_1]"}], "k": 2.5})");
    const Json before = in;
    // QString::replace edits in place, so the callback works on a copy of its const argument.
    const Json out = tasks::restore_deep(in,
        [](const QString& s) { return QString(s).replace(QStringLiteral("[ФИО_1]"), QStringLiteral("Иванов И. И.")); });
    // Comparing dumped text also checks the key order and that the number, boolean and null come
    // through unchanged.
    EXPECT_EQ(util::dumps(out),
        R"({"[ФИО_1]": ["Иванов И. И. пришёл", {"n": 1, "b": true, "z": null, "s": "Иванов И. И."}], "k": 2.5})");
    EXPECT_EQ(in, before);
}

TEST(RestoreDeep, PassesOnWhatRestoreThrows)
{
    // The array needs a string in it, or the callback would not run. The explicit return type is
    // required because a lambda that only throws would otherwise return void.
    EXPECT_THROW(
        tasks::restore_deep(Json::array({ "x" }), [](const QString&) -> QString { throw std::runtime_error("x"); }),
        std::runtime_error);
}

} // namespace
