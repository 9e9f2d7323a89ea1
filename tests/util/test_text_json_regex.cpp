#include <QRegularExpression>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

#include "util/json.h"
#include "util/value_forms.h"
#include "util/regex.h"
#include "util/text.h"

using namespace verdolina::util;

TEST(Text, StripAndSpaces)
{
    EXPECT_EQ(strip(QStringLiteral(" \t\u00a0Иванов \n\x1c")), QStringLiteral("Иванов"));
    EXPECT_EQ(lstrip(QStringLiteral("  a ")), QStringLiteral("a "));
    EXPECT_EQ(rstrip(QStringLiteral("  a ")), QStringLiteral("  a"));
    EXPECT_EQ(strip(QStringLiteral("«Рога»"), QStringLiteral("«»")), QStringLiteral("Рога"));
    EXPECT_TRUE(is_space(QStringLiteral(" \u2028")));
    EXPECT_FALSE(is_space(QString()));
    EXPECT_EQ(split_ws(QStringLiteral("  a  b\tc ")), (QStringList{"a", "b", "c"}));
}

TEST(Text, Splitlines)
{
    struct Case {
        QString in;
        QStringList out;
    } cases[] = {
        {"a\nb", {"a", "b"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\rb\x0b" "c\x0c" "d", {"a", "b", "c", "d"}},
        {"a\u2028b\u0085c", {"a", "b", "c"}},
        {"\n\n", {"", ""}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(splitlines(c.in), c.out) << c.in.toStdString();
}

TEST(Text, RoundingAndNumbers)
{
    EXPECT_EQ(round_half_even(0.5), 0.0);
    EXPECT_EQ(round_half_even(1.5), 2.0);
    EXPECT_EQ(round_half_even(2.5), 2.0);
    EXPECT_EQ(round_half_even(-2.5), -2.0);
    EXPECT_DOUBLE_EQ(round_half_even(2.675, 2), 2.67);
    EXPECT_EQ(number_text(1.0), QStringLiteral("1.0"));
    EXPECT_EQ(number_text(0.1), QStringLiteral("0.1"));
    EXPECT_EQ(number_text(1e16), QStringLiteral("1e+16"));
    EXPECT_EQ(number_text(1e-5), QStringLiteral("1e-05"));
    EXPECT_EQ(number_text(123456.5), QStringLiteral("123456.5"));
    EXPECT_EQ(number_text(std::int64_t{-42}), QStringLiteral("-42"));
    EXPECT_EQ(bool_text(true), QStringLiteral("True"));
}

TEST(Text, CodePoints)
{
    const QString s = QStringLiteral("а😀б");  // the emoji is a surrogate pair
    EXPECT_EQ(s.size(), 4);
    EXPECT_EQ(code_points(s), 3);
    EXPECT_EQ(left_code_points(s, 2), QStringLiteral("а😀"));
    EXPECT_EQ(left_code_points(s, 1), QStringLiteral("а"));
    EXPECT_EQ(index_of_code_point(s, 2), 3);
}

// A word lowered in place reads as lower() gives it, whatever its letters:
// the fast path for ASCII and Cyrillic, the rest by Qt.
TEST(Text, LowerWordAsLower)
{
    for (const QString& w : { QStringLiteral("ТОЙОТА"), QStringLiteral("Ёжиков"), QStringLiteral("ЂЕРЕК"),
             QStringLiteral("Mercedes-Benz"), QStringLiteral("İstanbul"), QStringLiteral("ÉCOLE"),
             QStringLiteral("Ω"), QStringLiteral("а😀Б"), QString(), QString(40, u'Ж'), QStringLiteral("уже мал"),
             QStringLiteral("№ 5 — «ЁЛКА»"), QStringLiteral("ПАСПОРТ ΣΙΣ") }) {
        const LowerWord lw(w);
        EXPECT_EQ(lw.str(), lower(w)) << w.toStdString();
        EXPECT_EQ(lower(w), w.toLower()) << w.toStdString();
    }
}

// The search by a needle's rarest letter finds what a plain search finds:
// at the text's edges, after a near miss that overlaps the match, from any
// offset, and nothing past the end.
TEST(Text, FindTextAgreesWithPlainSearch)
{
    const QString hay = QStringLiteral("кличка Дина; по имени Граф, кличкой «Рекс». ИМЕНИ ссс имен");
    const QStringList needles { QStringLiteral("кличк"), QStringLiteral("имени"), QStringLiteral("имен"),
        QStringLiteral("Рекс»."), QStringLiteral("к"), QStringLiteral("нет такого"), QStringLiteral("сс"),
        QStringLiteral("кличка Дина; по имени Граф, кличкой «Рекс». ИМЕНИ ссс имен!") };
    for (const QString& needle : needles)
        for (qsizetype from = 0; from <= hay.size() + 1; ++from)
            EXPECT_EQ(find_text(hay, needle, from), QStringView(hay).indexOf(needle, std::min(from, hay.size() + 1)))
                << needle.toStdString() << " from " << from;
    EXPECT_EQ(find_text(hay, QStringView(), 3), 3);
    EXPECT_TRUE(holds_text(hay, u"ссс имен"));
    EXPECT_FALSE(holds_text(QString(), u"а"));
}

TEST(Json, WriterForms)
{
    Json v = Json::object();
    v["b"] = "Иванов";
    v["a"] = Json::array({1, 2.5, true, nullptr});
    EXPECT_EQ(dumps(v), R"({"b": "Иванов", "a": [1, 2.5, true, null]})");
    EXPECT_EQ(dumps(v, JsonStyle::Ascii), R"({"b": "\u0418\u0432\u0430\u043d\u043e\u0432", "a": [1, 2.5, true, null]})");
    EXPECT_EQ(dumps(v, JsonStyle::Tight), R"({"b":"Иванов","a":[1,2.5,true,null]})");
    EXPECT_EQ(dumps_indented(Json::object({{"k", Json::array({1})}})), "{\n  \"k\": [\n    1\n  ]\n}");
    EXPECT_EQ(dumps(Json::object()), "{}");
    EXPECT_EQ(dumps(parse(std::string(R"({"z":1,"a":2})"))), R"({"z": 1, "a": 2})");
}

namespace {

// `depth` nested arrays around 1, inside an object member when `in_object`.
std::string nested(int depth, bool in_object = false)
{
    std::string s = std::string(static_cast<size_t>(depth), '[') + "1" + std::string(static_cast<size_t>(depth), ']');
    return in_object ? R"({"text":"x","usage":{"a":)" + s + "}}" : s;
}

} // namespace

TEST(Json, TruthAndTextForm)
{
    for (const char* no : { "null", "false", "0", "0.0", "\"\"", "[]", "{}" })
        EXPECT_FALSE(truthy(parse(no))) << no;
    for (const char* yes : { "true", "1", "-1", "18446744073709551615", "0.5", "\" \"", "[0]", "{\"a\": null}" })
        EXPECT_TRUE(truthy(parse(yes))) << yes;
    EXPECT_EQ(text_form(parse("\"1.2\"")), "1.2");
    EXPECT_EQ(text_form(parse("2")), "2");
    EXPECT_EQ(text_form(parse("18446744073709551615")), "18446744073709551615");
    EXPECT_EQ(text_form(parse("1.5")), "1.5");
    EXPECT_EQ(text_form(parse("true")), "True");
    EXPECT_EQ(text_form(parse("null")), "None");
    EXPECT_EQ(text_form(parse("[1, \"a\"]")), "[1, \"a\"]");
}

TEST(Json, ReaderRefusesNestingPastTheLimit)
{
    struct Case {
        std::string text;
        JsonRead want;
    } cases[] = {
        { nested(kMaxJsonDepth), JsonRead::Ok },
        { nested(kMaxJsonDepth - 2, true), JsonRead::Ok }, // the object and "usage" make 512
        { nested(kMaxJsonDepth + 1), JsonRead::TooDeep },
        { nested(kMaxJsonDepth - 1, true), JsonRead::TooDeep },
        { nested(100000, true), JsonRead::TooDeep }, // 400 KB: once a stack overflow in the copy
        { nested(100000).substr(0, 150000), JsonRead::TooDeep }, // too deep before it ends
        { "[1, 2", JsonRead::Invalid },
        { "[2.5e999]", JsonRead::Invalid }, // out of a double's range: a parse error too
        { "{} {}", JsonRead::Invalid },
        { "", JsonRead::Invalid },
    };
    for (const auto& c : cases) {
        Json out = "untouched";
        EXPECT_EQ(read_json(c.text, out), c.want) << c.text.substr(0, 40);
        if (c.want == JsonRead::Ok) {
            EXPECT_EQ(parse(c.text), out);
            const Json copy = out; // a tree of bounded depth copies safely
            EXPECT_EQ(copy, out);
        } else {
            EXPECT_EQ(out, "untouched");
            EXPECT_FALSE(parse_or_none(c.text));
            EXPECT_THROW(parse(c.text), nlohmann::json::parse_error);
        }
    }
    EXPECT_EQ(read_json("[[1]]", *std::make_unique<Json>(), 1), JsonRead::TooDeep);
    // The library's own message still names the place of a syntax fault.
    try {
        parse(std::string("{\"a\": tru}"));
        FAIL();
    } catch (const nlohmann::json::parse_error& e) {
        EXPECT_NE(std::string(e.what()).find("line 1"), std::string::npos) << e.what();
    }
}

TEST(Regex, UnicodeClassesAndGroups)
{
    Regex word(QStringLiteral(R"(\b(?P<w>[А-ЯЁ][а-яё]+)\b)"));
    auto all = word.find_all(QStringLiteral("Иванов и Ёлкин, ИВАНОВ, Петров_1"));
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].group(QStringLiteral("w")), QStringLiteral("Иванов"));
    EXPECT_EQ(all[1].start(), 9);
    Regex digits(QStringLiteral(R"(\d+)"));
    EXPECT_TRUE(digits.contains(QStringLiteral("٣")));  // an Arabic-Indic digit is a digit
    Regex ci(QStringLiteral("договор"), Regex::CaseInsensitive);
    EXPECT_TRUE(ci.full_match(QStringLiteral("ДОГОВОР")));
    EXPECT_FALSE(ci.match_at(QStringLiteral("xдоговор"), 0));
    EXPECT_TRUE(ci.match_at(QStringLiteral("xдоговор"), 1));
}

// The matcher gives up at the last start allowed; a match found may run past it.
TEST(Regex, SearchStartingBy)
{
    const Regex word(QStringLiteral(R"(\b[А-ЯЁ][а-яё]+)"), Regex::StartLimit);
    const QString text = QStringLiteral("иск к Петрову и Сидорову");
    const auto at = word.search_starting_by(text, 0, 6);
    ASSERT_TRUE(at);
    EXPECT_EQ(at->group(), QStringLiteral("Петрову"));
    EXPECT_FALSE(word.search_starting_by(text, 0, 5));
    EXPECT_FALSE(word.search_starting_by(text, 7, 14));
    EXPECT_EQ(word.search_starting_by(text, 7, 100)->group(), QStringLiteral("Сидорову"));
    EXPECT_FALSE(word.search_starting_by(text, 7, 6));
    // Other searches of the same thread are not limited by it.
    EXPECT_EQ(word.find_all(text).size(), 2u);
    EXPECT_EQ(Regex(QStringLiteral("Сидорову")).find_all(text).size(), 1u);
}

TEST(Regex, EmptyMatchesAdvanceAndSub)
{
    Regex star(QStringLiteral("x*"));
    EXPECT_EQ(star.sub(QStringLiteral("abxd"), QStringLiteral("-")), QStringLiteral("-a-b--d-"));
    Regex sep(QStringLiteral(",\\s*"));
    EXPECT_EQ(sep.split(QStringLiteral("a, b,c")), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(regex_escape(QStringLiteral("ООО «А.Б» (1)")), QStringLiteral("ООО\\ «А\\.Б»\\ \\(1\\)"));
}

// Matching state is kept per thread (a JIT stack here and in Qt's engine),
// and worker threads end and begin all the time: what a thread kept is freed
// soundly when it ends, however many have ended before.
namespace {

// Allocates and fills small blocks as a thread's end runs, as other code
// does then: storage already given back is written over at once, not left
// with its old bytes for a later destructor to read.
struct ChurnAtThreadEnd {
    ~ChurnAtThreadEnd()
    {
        std::vector<std::unique_ptr<char[]>> blocks;
        for (int i = 0; i < 256; ++i) {
            blocks.emplace_back(new char[16 + i % 16]);
            std::memset(blocks.back().get(), 0x5A, 16 + i % 16);
        }
    }
    void touch() { }
};

} // namespace

TEST(Regex, ThreadsThatEndLeaveNoBrokenState)
{
    // Deep enough that Qt's engine needs a stack beyond its default.
    const QString deep = QString(5000, u'a') + u'c';
    for (int i = 0; i < 6; ++i) {
        std::thread([&deep] {
            EXPECT_TRUE(Regex(QStringLiteral("(a|b)*c")).search(deep).has_value());
            EXPECT_TRUE(QRegularExpression(QStringLiteral("(a|b)*c")).match(deep).hasMatch());
            // Made last, so it ends first; it keeps nothing in itself.
            thread_local ChurnAtThreadEnd churn;
            churn.touch();
        }).join();
    }
}

TEST(Regex, FailsClosed)
{
    EXPECT_THROW(Regex(QStringLiteral("(unclosed")), RegexError);
    // Catastrophic backtracking hits the match limit and raises instead of
    // returning "no match".
    Regex evil(QStringLiteral("(a+)+$"));
    QString subject(40000, u'a');
    subject += u'!';
    EXPECT_THROW(evil.search(subject), RegexError);
    // A lone surrogate is not valid text: matching raises.
    QString broken = QStringLiteral("ab");
    broken.insert(1, QChar(0xD800));
    EXPECT_THROW(Regex(QStringLiteral("b")).search(broken), RegexError);
    // A text found valid once is not checked again by the next pattern; a
    // change to it, or another text of its length, is.
    QString text = QStringLiteral("abc abc");
    EXPECT_EQ(Regex(QStringLiteral("b")).find_all(text).size(), 2u);
    EXPECT_EQ(Regex(QStringLiteral("c")).find_all(text).size(), 2u);
    text[3] = QChar(0xDC00);
    EXPECT_THROW(Regex(QStringLiteral("c")).find_all(text), RegexError);
    QString other = QStringLiteral("abc abc");
    other[0] = QChar(0xD800);
    EXPECT_THROW(Regex(QStringLiteral("c")).find_all(other), RegexError);
}

// A text is checked once, then read from any offset unchecked; nothing ill-formed
// ever reaches the matcher unchecked, however the searches along it are made.
TEST(Regex, CheckedOnceFromAnyOffset)
{
    const Regex c(QStringLiteral("c"));
    const Regex word(QStringLiteral(R"(\b\w+)"), Regex::StartLimit);
    // Searched first from a later offset, then from each: the same answers as
    // from the start.
    const QString text = QStringLiteral("ab😀c ") + QString(300, u'x') + QStringLiteral(" c");
    EXPECT_EQ(c.search(text, 5)->start(), text.size() - 1);
    EXPECT_EQ(c.search(text, 0)->start(), 4);
    EXPECT_EQ(c.match_at(text, 4)->end(), 5);
    EXPECT_EQ(word.search_starting_by(text, 5, 7)->start(), 6);
    // An offset inside a surrogate pair is refused, not read as a character.
    EXPECT_THROW(c.search(text, 3), RegexError);
    // A lone surrogate before the offset is outside what the match reads (as
    // PCRE2 itself would check); one after it raises from every offset.
    QString tail_broken = text;
    tail_broken[text.size() - 2] = QChar(0xDC00);
    EXPECT_THROW(c.search(tail_broken, 5), RegexError);
    EXPECT_THROW(c.search(tail_broken, 100), RegexError);
    EXPECT_THROW(c.match_at(tail_broken, 4), RegexError);
    EXPECT_EQ(c.search(tail_broken, text.size() - 1)->start(), text.size() - 1);
    // The valid text is still found valid beside the broken one.
    EXPECT_EQ(c.find_all(text).size(), 2u);
    // A copy of a checked text changed in place gets a buffer of its own, so it
    // is checked again.
    QString changed = text;
    EXPECT_EQ(c.find_all(changed).size(), 2u);
    changed[1] = QChar(0xD800);
    EXPECT_THROW(c.search(changed, 1), RegexError);
    EXPECT_EQ(c.find_all(text).size(), 2u);
    // Raw data is read through a copy of its own, checked as any other text.
    std::u16string buffer = u"abc abc abc abc abc abc abc abc abc abc";
    const QString raw = QString::fromRawData(reinterpret_cast<const QChar*>(buffer.data()), qsizetype(buffer.size()));
    EXPECT_EQ(c.find_all(raw).size(), 10u);
    buffer[20] = 0xD800;
    const QString raw_broken
        = QString::fromRawData(reinterpret_cast<const QChar*>(buffer.data()), qsizetype(buffer.size()));
    EXPECT_THROW(c.search(raw_broken, 10), RegexError);
    EXPECT_THROW(c.find_all(raw_broken), RegexError);
    // More texts than are remembered, read in turn: each is still checked.
    std::vector<QString> texts;
    for (int i = 0; i < 6; ++i)
        texts.push_back(QString(100, u'a') + QString::number(i) + u'c');
    texts[3][50] = QChar(0xDFFF);
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 6; ++i) {
            if (i == 3)
                EXPECT_THROW(c.search(texts[i], 10), RegexError);
            else
                EXPECT_EQ(c.search(texts[i], 10)->start(), 101);
        }
}

// A match at one place is what a search would find starting there: the
// text before it still read by a look-behind, the first alternative that
// matches taken, the same after the pattern is moved and when threads
// first ask for it at once; a surrogate pair across any place of the text
// is well-formed, a lone half anywhere is not.
TEST(Regex, MatchAtOnePlace)
{
    Regex word(QStringLiteral(R"((?<![А-Яа-яЁё])(?:ул|улица)\.?)"));
    const QString text = QStringLiteral("жилул. и улица Мира");
    EXPECT_FALSE(word.match_at(text, 3));
    EXPECT_EQ(word.match_at(text, 9)->end(), 11);
    EXPECT_FALSE(word.match_at(text, 10));
    const Regex moved = std::move(word);
    EXPECT_EQ(moved.match_at(text, 9)->group(), QStringLiteral("ул"));
    EXPECT_FALSE(moved.match_at(text, 0));
    const Regex fresh(QStringLiteral(R"(\d{2}\.\d{2})"));
    std::vector<std::thread> threads;
    std::vector<int> found(8, 0);
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&fresh, &found, t] {
            const QString dates = QStringLiteral("от 12.03 и 14.05");
            for (int k = 0; k < 200; ++k)
                found[t] += fresh.match_at(dates, 3).has_value() + fresh.match_at(dates, 2).has_value();
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(found, std::vector<int>(8, 200));
    const Regex c(QStringLiteral("c"));
    for (const qsizetype at : { 62, 63, 64, 127, 200 }) {
        QString paired = QString(256, u'a') + u'c';
        paired.replace(at, 2, QStringLiteral("😀"));
        EXPECT_EQ(c.search(paired)->start(), 256) << at;
        QString lone = paired;
        lone[at + 1] = u'b';
        EXPECT_THROW(c.search(lone), RegexError) << at;
    }
}

// One match block serves every pattern of a thread: a match keeps its own
// groups, whatever is matched after it.
TEST(Regex, GroupsOfEachPatternAreItsOwn)
{
    const Regex many(QStringLiteral("(a)(b)?(c)(d)?(e)(f)?(g)(h)?(i)(j)?(k)(l)?(m)(n)?(o)(p)?(q)(r)?(s)"));
    const Regex one(QStringLiteral("(x)"));
    const auto big = many.search(QStringLiteral("acegikmoqs"));
    const auto small = one.search(QStringLiteral("yx"));
    ASSERT_TRUE(big && small);
    EXPECT_EQ(big->groups(), 20);
    EXPECT_EQ(small->groups(), 2);
    EXPECT_EQ(big->group(19), QStringLiteral("s"));
    EXPECT_FALSE(big->matched(18));
    EXPECT_EQ(big->start(18), -1);
    EXPECT_FALSE(small->matched(2));
    EXPECT_EQ(small->start(1), 1);
    // A group left out after a longer pattern's match is not read from it.
    const Regex opt(QStringLiteral("(a)(b)?"));
    many.search(QStringLiteral("abcdefghijklmnopqrs"));
    const auto m = opt.search(QStringLiteral("a"));
    ASSERT_TRUE(m);
    EXPECT_FALSE(m->matched(2));
    EXPECT_EQ(m->end(2), -1);
    // A group the pattern does not have, by number or by name, has no span.
    EXPECT_EQ(m->start(7), -1);
    EXPECT_EQ(m->end(QStringLiteral("none")), -1);
    EXPECT_EQ(small->start(QStringLiteral("none")), -1);
}
