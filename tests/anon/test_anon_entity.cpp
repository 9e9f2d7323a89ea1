// The placeholder grammar, the comparison form of values and the dictionary
// entry with its stored JSON.
#include <gtest/gtest.h>

#include "anon/entity.h"
#include "anon/names.h"

using namespace verdolina::anon;

namespace {

// Pins down the value types beneath the anonymizer, with no store involved: the placeholder
// pattern, normalize(), and an Entity's placeholder(), to_json(), same_value() and merge_from().
// q() decodes the UTF-8 literals, and org() and person() build entries whose norm comes from
// normalize() itself, so a change to the comparison forms also shows in the equality and merge
// tests. Each test builds its own values and shares no state with the others.
QString q(const char* s) { return QString::fromUtf8(s); }

// The category is ОРГ whatever the key says, and role, person and the flags keep their defaults.
// The placeholder test relies on this when it passes a ФИО_1 key.
Entity org(const char* key, const char* canonical)
{
    Entity e;
    e.key = q(key);
    e.category = q("ОРГ");
    e.canonical = q(canonical);
    e.norm = normalize(e.category, e.canonical);
    e.variants = {e.canonical};
    return e;
}

Entity person(const char* key, const char* written)
{
    const auto readings = parse_person(q(written));
    EXPECT_FALSE(readings.empty()) << written;
    Entity e;
    e.key = q(key);
    e.category = q("ФИО");
    // The reading passes through to_dict() and from_dict(), so the entry holds what the dictionary
    // form carries. The person must be set before canonical, and canonical before norm, because
    // each is derived from the one before.
    e.person = PersonName::from_dict(readings.front().to_dict());
    e.canonical = e.person->display();
    e.norm = normalize(e.category, e.canonical);
    e.variants = {q(written)};
    return e;
}

}  // namespace

TEST(PlaceholderGrammar, MatchesWholePlaceholdersOnly)
{
    struct Case {
        const char* text;
        bool whole;
        // A null role means the group took no part in the match, while "" means empty brackets
        // were present, as in "[ФИО_1 ()]".
        const char* role;
        const char* mark;
    };
    const Case cases[] = {
        {"[СЧЁТ_3]", true, nullptr, nullptr},
        {"[ДАННЫЕ_12]", true, nullptr, nullptr},
        {"[VIN_1]", true, nullptr, nullptr},
        {"[ФИО_1  (Истец)]", true, "Истец", nullptr},
        {"[ФИО_1(Истец)]", true, "Истец", nullptr},
        {"[ФИО_1 ()]", true, "", nullptr},
        {"[ФИО_1 (Истец)|рд]", true, "Истец", "рд"},
        {"[ФИО_1|рд]", true, nullptr, "рд"},
        {"[ФИО_1 (Третье\nлицо)]", true, "Третье\nлицо", nullptr},
        {"[фио_1]", false, nullptr, nullptr},
        {"[ФИО-1]", false, nullptr, nullptr},
        {"[ФИО_ 1]", false, nullptr, nullptr},
        {"[ФИО_1 |рд]", false, nullptr, nullptr},
        {"[ФИО_1|рдд]", false, nullptr, nullptr},
        {"[ФИО_1|ёж]", false, nullptr, nullptr},
        {"[ФИО_1 (Ист(ец))]", false, nullptr, nullptr},
        {"[ФИО_1 (Ист|ец)]", false, nullptr, nullptr},
        {"[ФИО_1 ]", false, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        const auto m = PLACEHOLDER_RE().full_match(q(c.text));
        ASSERT_EQ(m.has_value(), c.whole) << c.text;
        if (!m)
            continue;
        EXPECT_EQ(m->matched(QStringLiteral("role")), c.role != nullptr) << c.text;
        if (c.role) {
            EXPECT_EQ(m->group(QStringLiteral("role")), q(c.role)) << c.text;
        }
        // An absent mark is expected as "". QString compares null and empty strings as equal, so
        // either result passes.
        EXPECT_EQ(m->group(QStringLiteral("case")), q(c.mark ? c.mark : "")) << c.text;
    }
}

TEST(Normalize, ComparisonFormsByCategory)
{
    struct Case {
        const char* category;
        const char* value;
        const char* norm;
    };
    // Both full phone spellings must meet at one form: "8 (916) 123-45-67" has eleven digits, so
    // its leading 8 becomes 7. For firms the first quoted name alone counts, but a line break
    // inside the quotes makes the whole text the norm.
    const Case cases[] = {
        {"ТЕЛ", "+7 916 123-45-67", "79161234567"},
        {"ТЕЛ", "8 (916) 123-45-67", "79161234567"},
        {"ТЕЛ", "8916123456", "8916123456"},      // ten digits: no trunk prefix
        {"ТЕЛ", "891612345678", "891612345678"},  // twelve digits
        {"ИНН", "ИНН 500100732259", "500100732259"},
        {"СЧЁТ", "ab 40702810", "AB40702810"},
        {"КПП", "7701АБ001", "7701001"},  // Cyrillic capitals are dropped
        {"ОРГ", "ООО «Ромашка»", "ромашка"},
        {"ОРГ", "ООО «Рога  и  Копыта»", "рога и копыта"},
        {"ОРГ", "Администрация  города", "администрация города"},
        {"ОРГ", "АО \"Ёлка\" и ООО «Сосна»", "елка"},
        {"ОРГ", "ООО «Ромашка\nПлюс»", "ооо «ромашка плюс»"},
        {"ГОСНОМЕР", "а 123 вс 77", "А123ВС77"},
        {"VIN", " xta 21099 ", "XTA21099"},
        {"АДРЕС", "г. Москва, ул. Ленина, д. 1", "г москва ул ленина д 1"},
        {"ФИО", "Ёлкин П.И.", "елкин п и"},
        {"ФИО", "\u00a0Иванов;  Иван\u00a0", "иванов иван"},
        {"ДАННЫЕ", "  ", ""},
        {"ИНН", " \t", ""},
        {"ОРГ", "", ""},
        {"ГОСНОМЕР", "\u00a0", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(normalize(q(c.category), q(c.value)), q(c.norm)) << c.category << " " << c.value;

    // A quoted name of more than 80 characters is no quoted core.
    const QString long_name = q("ООО «") + QString(81, QChar(0x0430)) + q("»");
    // With 81 letters between the quotes, the legal form and the quotes stay in the norm and only
    // the case changes.
    EXPECT_EQ(normalize(q("ОРГ"), long_name), long_name.toLower());
}

TEST(EntityPlaceholder, RoleAndCaseParts)
{
    Entity e = org("ФИО_1", "x");
    e.role = q("Истец");
    EXPECT_EQ(e.placeholder(), q("[ФИО_1 (Истец)]"));
    EXPECT_EQ(e.placeholder(q("рд")), q("[ФИО_1 (Истец)|рд]"));
    EXPECT_EQ(e.placeholder(q("рд"), false), q("[ФИО_1|рд]"));
    e.role = q("");
    // An empty role and a null case are both left out, although the grammar itself would accept
    // "()".
    EXPECT_EQ(e.placeholder(QString()), q("[ФИО_1]"));
    e.role.reset();
    EXPECT_EQ(e.placeholder(q("тв")), q("[ФИО_1|тв]"));
    // Every form it writes is one whole match of the grammar.
    e.role = q("Третье лицо");
    EXPECT_TRUE(PLACEHOLDER_RE().full_match(e.placeholder(q("дт"))));
}

TEST(EntityJson, StoredTextIsOneLineInFixedOrder)
{
    const Entity e = org("ОРГ_1", "ООО «Ромашка»");
    // The exact comparison fixes the member order, the spacing after colons and commas, and
    // Cyrillic written unescaped.
    EXPECT_EQ(QString::fromStdString(e.to_json()),
              q(R"({"canonical": "ООО «Ромашка»", "norm": "ромашка", "variants": ["ООО «Ромашка»"], "person": null})"));

    Entity bare = org("ОРГ_2", "X");
    bare.variants.clear();
    EXPECT_NE(bare.to_json().find(R"("variants": [])"), std::string::npos);

    Entity many = org("ОРГ_3", "b");
    // The expected order is by code point: U+FF21 comes before U+1F600. The set's own QString
    // order compares UTF-16 units, where the emoji's leading surrogate D83D sorts first, so
    // writing the set as it iterates would fail here.
    many.variants = {q("b"), q("a"), q("\U0001F600"), q("\uFF21")};
    EXPECT_NE(QString::fromStdString(many.to_json()).indexOf(q(R"(["a", "b", "Ａ", "😀"])")), -1);

    const Entity p = person("ФИО_1", "Иванов Иван Петрович");
    const auto j = verdolina::util::parse(p.to_json());
    std::vector<std::string> members;
    for (auto it = j["person"].begin(); it != j["person"].end(); ++it)
        members.push_back(it.key());
    // This order is not alphabetical, so the parsed object has to keep the order of the text; a
    // sorted one would start with gender.
    EXPECT_EQ(members, (std::vector<std::string>{"surname", "name", "patronymic", "name_initial", "patr_initial",
                                                 "gender"}));
    EXPECT_EQ(j["person"]["surname"], "Иванов");
}

TEST(EntityValue, SameValueAndMerge)
{
    Entity a = org("ОРГ_1", "ООО «Ромашка»");
    Entity data = a;
    data.category = q("ДАННЫЕ");
    EXPECT_FALSE(a.same_value(data));  // equal norms, other category
    EXPECT_TRUE(a.same_value(org("ОРГ_1", "Общество «Ромашка»")));

    Entity short_form = person("ФИО_1", "Иванов И.И.");
    const Entity full = person("ФИО_1", "Иванов Иван Иванович");
    // If the norms were equal, the next check could pass on them alone and prove nothing about
    // comparing initials with a full name.
    ASSERT_NE(short_form.norm, full.norm);
    EXPECT_TRUE(short_form.same_value(full));
    EXPECT_FALSE(short_form.same_value(person("ФИО_1", "Петров Пётр Петрович")));

    // The stored full name completes the initials.
    short_form.merge_from(full);
    EXPECT_EQ(short_form.canonical, q("Иванов Иван Иванович"));
    EXPECT_EQ(short_form.norm, q("иванов иван иванович"));
    EXPECT_EQ(short_form.variants, (std::set<QString>{q("Иванов И.И."), q("Иванов Иван Иванович")}));

    // Same length: the own name stays; a longer stored one wins.
    Entity own = org("ОРГ_1", "ООО «Ромашка»");
    // Both names are 13 characters long and share the norm "ромашка", so length gives no reason to
    // replace the own one.
    own.merge_from(org("ОРГ_1", "ЗАО «Ромашка»"));
    EXPECT_EQ(own.canonical, q("ООО «Ромашка»"));
    own.merge_from(org("ОРГ_1", "Общество с ограниченной ответственностью «Ромашка»"));
    EXPECT_EQ(own.canonical, q("Общество с ограниченной ответственностью «Ромашка»"));
    EXPECT_EQ(own.norm, q("ромашка"));

    // The stored role replaces the own one, even by none, unless set here.
    Entity roled = org("ОРГ_1", "ООО «Ромашка»");
    roled.role = q("Истец");
    roled.merge_from(org("ОРГ_1", "ООО «Ромашка»"));
    EXPECT_FALSE(roled.role.has_value());
    roled.role = q("Ответчик");
    // Without this flag the merge below would take the stored role, as the merge above took its
    // absence.
    roled.role_dirty = true;
    Entity stored = org("ОРГ_1", "ООО «Ромашка»");
    stored.role = q("Истец");
    roled.merge_from(stored);
    EXPECT_EQ(roled.role, q("Ответчик"));
    EXPECT_TRUE(roled.dirty);  // flags are the caller's
}
