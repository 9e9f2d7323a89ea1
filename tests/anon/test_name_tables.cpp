/*
 * Pins down how person records are shown, compared, merged and stored, and how the case tables and
 * token patterns behave. Small helpers build a record from its three name parts and then edit
 * single fields, so each case states just what differs from a default record. Table-driven tests
 * feed such records to display and compatible, while the merge and storage tests follow one record
 * through a change and check both what moved and what stayed. The table and pattern tests read
 * shared accessors and compare whole match lists, so order counts as well as content. The tests
 * share no mutable state of their own and can run in any order.
 */
#include "anon/name_tables.h"

#include <gtest/gtest.h>

using namespace verdolina::anon;

namespace {

// An omitted part is nullopt, while QString() is a set but empty value. Several cases depend on
// that difference, so callers must not swap one for the other. Gender, initials, case and score
// keep their defaults.
PersonName person(
    std::optional<QString> surname, std::optional<QString> name = {}, std::optional<QString> patronymic = {})
{
    PersonName p;
    p.surname = std::move(surname);
    p.name = std::move(name);
    p.patronymic = std::move(patronymic);
    return p;
}

// Edits its own copy, so the argument stays untouched and the call fits inside a table
// initializer. The plain function pointer accepts only lambdas without captures.
PersonName with(PersonName p, void (*edit)(PersonName&))
{
    edit(p);
    return p;
}

QStringList all_matches(const verdolina::util::Regex& re, const QString& text)
{
    // Keeps the full text of each match in order and drops the text between matches, so a skipped
    // hyphen or space shows up only as a split.
    QStringList out;
    for (const auto& m : re.find_all(text))
        out.append(m.group());
    return out;
}

} // namespace

TEST(PersonName, Display)
{
    // With a surname, a patronymic without a given name shrinks to its initial: "Иванов" plus
    // "Петрович" gives "Иванов П.". Without a surname it is written in full after the given name.
    struct Case {
        PersonName p;
        QString shown;
    } cases[] = {
        { person("Иванов", "Иван", "Петрович"), "Иванов Иван Петрович" },
        { person("Иванов", "Иван"), "Иванов Иван" },
        { person("Иванов"), "Иванов" },
        { with(person("Иванов"),
              [](PersonName& p) {
                  p.name_initial = "И";
                  p.patr_initial = "П";
              }),
            "Иванов И.П." },
        { person("Иванов", std::nullopt, "Петрович"), "Иванов П." },
        { person("Иванов", QString()), "Иванов" }, // an empty given name is unset
        { person(std::nullopt, "Иван", "Петрович"), "Иван Петрович" },
        { person(std::nullopt, "Иван"), "Иван" },
        { PersonName {}, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.p.display(), c.shown) << c.shown.toStdString();
}

TEST(PersonName, InitialsAndSurnameKey)
{
    EXPECT_EQ(person("Иванов", "иван").n_init(), "И");
    // An explicit initial wins over the one derived from the given name: "Я" is returned although
    // "Иван" would give "И".
    EXPECT_EQ(with(person("Иванов", "Иван"), [](PersonName& p) { p.name_initial = "Я"; }).n_init(), "Я");
    EXPECT_EQ(person("Иванов", std::nullopt, "петрович").p_init(), "П");
    EXPECT_EQ(person("Иванов").n_init(), std::nullopt);
    // The key folds both letter case and "ё" to "е", so "Королёва" and "КОРОЛЕВА" share the key
    // "королева".
    EXPECT_EQ(person("Королёва").norm_surname(), "королева");
    EXPECT_EQ(person("КОРОЛЕВА").norm_surname(), "королева");
    EXPECT_EQ(person(std::nullopt, "Иван").norm_surname(), std::nullopt);
}

TEST(PersonName, Compatible)
{
    auto g = [](PersonName p, const char* gender) {
        p.gender = QString::fromUtf8(gender);
        return p;
    };
    // With surnames on both sides, initials are enough, so "Иван" matches "Игорь". Once a surname
    // is missing the rule is stricter: given names must agree in full, case included, and two
    // empty records do not match.
    struct Case {
        const char* name;
        PersonName a, b;
        bool same;
    } cases[] = {
        { "ё and case folded", person("Ёлкин"), person("ЕЛКИН"), true },
        { "different surnames", person("Иванов"), person("Петров"), false },
        { "genders differ", g(person("Иванов"), "masc"), g(person("Иванов"), "femn"), false },
        { "one gender unset", g(person("Иванов"), "masc"), person("Иванов"), true },
        { "given names compared by initial", person("Иванов", "Иван"), person("Иванов", "Игорь"), true },
        { "initials against full names",
            with(person("Иванов"),
                [](PersonName& p) {
                    p.name_initial = "И";
                    p.patr_initial = "П";
                }),
            person("Иванов", "Иван", "Петрович"), true },
        { "initials differ", person("Иванов", "Иван"), person("Иванов", "Олег"), false },
        { "patronymic initials differ", person("Иванов", "Иван", "Петрович"), person("Иванов", "Иван", "Сергеевич"),
            false },
        { "no surnames, same given name", person(std::nullopt, "Иван"), person(std::nullopt, "Иван"), true },
        { "no surnames, patronymic on one side", person(std::nullopt, "Иван", "Петрович"), person(std::nullopt, "Иван"),
            false },
        { "no surnames, no given names", PersonName {}, PersonName {}, false },
        { "a patronymic alone", person(std::nullopt, std::nullopt, "Сергеевич"),
            person(std::nullopt, std::nullopt, "Сергеевич"), true },
        { "patronymics alone differ", person(std::nullopt, std::nullopt, "Сергеевич"),
            person(std::nullopt, std::nullopt, "Петрович"), false },
        { "a patronymic alone and a full name", person(std::nullopt, std::nullopt, "Сергеевич"),
            person("Котов", "Артём", "Сергеевич"), false },
        { "one surname missing, given names differ in case", person("Иванов", "Иван"), person(std::nullopt, "иван"),
            false },
        { "one surname missing, same given name", person("Иванов", "Иван"), person(std::nullopt, "Иван"), true },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a.compatible(c.b), c.same) << c.name;
        // The relation must be symmetric, so each pair is also tried the other way round; a rule
        // that looked at one side's missing parts alone would fail here.
        EXPECT_EQ(c.b.compatible(c.a), c.same) << c.name << " (reversed)";
    }
}

TEST(PersonName, Merge)
{
    PersonName a = person("Иванов", std::nullopt, "Петрович");
    a.gender = "masc";
    PersonName b = person("Петров", "Иван", "Сергеевич");
    b.gender = "femn";
    b.name_initial = "И";
    b.case_ = "gent";
    b.score = 3.5;
    // Merging fills gaps and never overwrites: the surname, patronymic and gender of a stay, while
    // the given name and its initial come from b.
    a.merge(b);
    EXPECT_EQ(a.surname, "Иванов");
    EXPECT_EQ(a.name, "Иван");
    EXPECT_EQ(a.patronymic, "Петрович");
    EXPECT_EQ(a.name_initial, "И");
    // b carries no patronymic initial, and merging does not derive one from "Сергеевич" or
    // "Петрович".
    EXPECT_EQ(a.patr_initial, std::nullopt);
    EXPECT_EQ(a.gender, "masc");
    // Case and score describe a single mention, so "gent" and 3.5 are not taken over and the
    // defaults remain.
    EXPECT_EQ(a.case_, "nomn");
    EXPECT_EQ(a.score, 0.0);

    PersonName empty_name = person("Иванов", QString());
    empty_name.merge(person("Иванов", "Иван"));
    EXPECT_EQ(empty_name.name, "Иван"); // an empty value counts as unset

    // A record met without a surname is completed by a mention with one.
    for (const std::optional<QString>& unset : { std::optional<QString>(), std::optional<QString>(QString()) }) {
        // Runs once with nullopt and once with an empty string; both must count as a missing
        // surname.
        PersonName bare = person(unset, "Иван", "Петрович");
        bare.merge(person("Иванов", "Иван", "Петрович"));
        EXPECT_EQ(bare.surname, "Иванов");
        EXPECT_EQ(bare.display(), "Иванов Иван Петрович");
    }
}

TEST(PersonName, StoredForm)
{
    PersonName p = person("Иванов", "Иван");
    p.patr_initial = "П";
    p.case_ = "datv";
    p.score = 2.0;
    p.extra["k"] = 1;
    // Only six fields are stored. Comparing the dumped text also fixes the key order, the null for
    // an unset part and the unescaped Cyrillic.
    const auto d = p.to_dict();
    EXPECT_EQ(verdolina::util::dumps(d),
        R"({"surname": "Иванов", "name": "Иван", "patronymic": null, "name_initial": null, )"
        R"("patr_initial": "П", "gender": null})");
    const PersonName back = PersonName::from_dict(d);
    EXPECT_EQ(back.to_dict(), d);
    // The case was "datv" and the score 2.0 before storing; neither is written, so reading back
    // yields the defaults.
    EXPECT_EQ(back.case_, "nomn");
    EXPECT_EQ(back.score, 0.0);
    EXPECT_TRUE(back.extra.empty());

    // Absent keys read as unset and unknown keys are ignored. A value that is not an object, such
    // as the array below, gives an empty record.
    const PersonName partial
        = PersonName::from_dict(verdolina::util::Json { { "surname", "Петров" }, { "other", "x" } });
    EXPECT_EQ(partial.surname, "Петров");
    EXPECT_EQ(partial.gender, std::nullopt);
    EXPECT_EQ(PersonName::from_dict(verdolina::util::Json::array()).display(), "");
}

TEST(NameTables, CasesAndMarks)
{
    // Positions matter, since callers may pair a list of six forms with these cases by index.
    EXPECT_EQ(CASES()[0], "nomn");
    EXPECT_EQ(CASES()[5], "loct");
    for (const QString& c : CASES()) {
        const auto mark = CASE_TO_RU().at(c);
        // The nominative has no mark of its own, yet "им" must map back to it, so the fallback
        // closes the round trip for that case.
        EXPECT_EQ(RU_TO_CASE().at(mark.value_or("им")), c);
    }
    EXPECT_EQ(CASE_TO_RU().at("nomn"), std::nullopt);
    EXPECT_EQ(ROLES()[0], "Surn");
}

TEST(NameTables, TokenPatterns)
{
    // The extra parentheses around the list are needed: the preprocessor would otherwise split the
    // macro arguments at the commas inside the braces.
    EXPECT_EQ(all_matches(TOKEN_RE(), "ИВАНОВ-ПЕТРОВ И.П."), (QStringList { "ИВАНОВ-ПЕТРОВ", "И.", "П." }));
    // This pattern joins at most two hyphenated parts, so a third becomes a separate token;
    // SPAN_TOKEN_RE below keeps all three together.
    EXPECT_EQ(all_matches(TOKEN_RE(), "Рыбаков-Сергеев-Иванов"), (QStringList { "Рыбаков-Сергеев", "Иванов" }));
    EXPECT_TRUE(all_matches(TOKEN_RE(), "иванов").isEmpty());
    EXPECT_EQ(all_matches(TOKEN_RE(), "Ёлкин Ю. Smith"), (QStringList { "Ёлкин", "Ю.", "Smith" }));

    EXPECT_EQ(all_matches(SPAN_TOKEN_RE(), "А.Б.Иванов"), (QStringList { "А.", "Б.", "Иванов" }));
    // A capital that ends a word is no initial, even with a dot after it.
    EXPECT_EQ(all_matches(SPAN_TOKEN_RE(), "ИванА."), (QStringList { "ИванА" }));
    EXPECT_EQ(all_matches(SPAN_TOKEN_RE(), "Петров-Водкин-Х"), (QStringList { "Петров-Водкин-Х" }));
    const auto m = SPAN_TOKEN_RE().search("Иванов И.");
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->matched("word"));
    EXPECT_FALSE(m->matched("init"));
    const auto i = SPAN_TOKEN_RE().search("И.", 0);
    EXPECT_TRUE(i->matched("init"));

    EXPECT_TRUE(HGAP_RE().full_match(" \t\u00a0"));
    // A gap may hold spaces, tabs and no-break spaces but no line break, and it needs at least one
    // character; HGAP0_RE also accepts an empty one.
    EXPECT_FALSE(HGAP_RE().full_match(" \n "));
    EXPECT_FALSE(HGAP_RE().full_match(""));
    EXPECT_TRUE(HGAP0_RE().full_match(""));
}

TEST(NameTables, TokenCapital)
{
    EXPECT_TRUE((Tok { 0, 3, "Ива", false }.cap()));
    EXPECT_TRUE((Tok { 0, 7, "Ива-нов", false }.cap()));
    // The start of the token decides, so a capital after the hyphen does not help. Empty text and
    // a digit are not capitals either.
    EXPECT_FALSE((Tok { 0, 7, "ива-Нов", false }.cap()));
    EXPECT_FALSE((Tok { 0, 0, "", false }.cap()));
    EXPECT_FALSE((Tok { 0, 1, "1", false }.cap()));
}
