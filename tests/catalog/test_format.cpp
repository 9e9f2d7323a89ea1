// The catalogue format: version keys, lookups, every validation message with
// its path and literal form, and parse.
#include "catalog/catalog.h"

#include <gtest/gtest.h>

using namespace verdolina;
using namespace verdolina::catalog;
using util::Json;

namespace {

// A valid catalogue of one kind with one loan type; tests break one thing.
Json valid()
{
    return Json::parse(R"({
      "version": "2025.03.14-2",
      "attachments": {"payment_schedule": {"title": "График платежей", "deterministic": true},
                      "act": {"title": "Акт"}},
      "kinds": [{"id": "contract", "title": "Договоры", "types": [{
        "id": "loan", "title": "Договор займа", "legal_basis": "ГК РФ, ст. 807",
        "roles": ["Займодавец", "Заёмщик"], "task_type": "create_document",
        "fields": [{"id": "sum", "label": "Сумма", "type": "money", "required": true},
                   {"id": "term", "label": "Срок", "type": "number"},
                   {"id": "from", "label": "Дата", "type": "date"},
                   {"id": "how", "label": "Порядок", "type": "select", "options": ["a", "b"]}],
        "attachments": ["act", "payment_schedule"],
        "schedule": {"kind": "annuity", "fields": {"principal": "sum", "months": "term", "start": "from"},
                     "kind_field": "how", "kind_map": {"a": "annuity", "b": "equal_principal"}}}]}]})");
}

Json& type0(Json& c)
{
    return c["kinds"][0]["types"][0];
}

const QString T = QStringLiteral("kinds[0].types[0]");

} // namespace

TEST(CatalogModel, VersionKey)
{
    using V = std::vector<long long>;
    EXPECT_EQ(version_key(std::nullopt), V { 0 });
    EXPECT_EQ(version_key(QString()), V { 0 });
    EXPECT_EQ(version_key(QStringLiteral("2024.1.5-1")), V { 0 });
    EXPECT_EQ(version_key(QStringLiteral("2024.01.15-1\n")), V { 0 });
    EXPECT_EQ(version_key(QStringLiteral("2024.01.15-007")), (V { 2024, 1, 15, 7 }));
    EXPECT_EQ(version_key(QStringLiteral("2025.13.40-1")), (V { 2025, 13, 40, 1 }));
    EXPECT_GT(version_key(QStringLiteral("2024.01.15-10")), version_key(QStringLiteral("2024.01.15-9")));
    EXPECT_LT(version_key(QStringLiteral("bad")), version_key(QStringLiteral("0000.00.00-0")));
}

TEST(CatalogModel, LookupsAndResolveKind)
{
    Json c = valid();
    c["kinds"].push_back({ { "id", "contract" }, { "title", "Ещё" }, { "types", c["kinds"][0]["types"] } });
    c["kinds"][1]["types"][0]["id"] = "loan2";
    const CatalogPtr cat = parse(c);
    EXPECT_EQ(cat->kind("contract"), &cat->kinds[0]); // the first of two
    EXPECT_EQ(cat->kind("act"), nullptr);
    const auto found = cat->find("loan2");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->first, &cat->kinds[1]);
    EXPECT_FALSE(cat->find("nothing"));
    EXPECT_EQ(cat->attachment_title("act"), "Акт");
    EXPECT_EQ(cat->attachment_title("unknown"), "unknown");
    EXPECT_TRUE(cat->is_deterministic("payment_schedule"));
    EXPECT_FALSE(cat->is_deterministic("act"));
    EXPECT_FALSE(cat->is_deterministic("unknown"));
    const Schedule& s = *found->second->schedule;
    EXPECT_EQ(s.resolve_kind({ { "how", "b" } }), "equal_principal");
    EXPECT_EQ(s.resolve_kind({ { "how", "c" } }), std::nullopt);
    EXPECT_EQ(s.resolve_kind({}), std::nullopt); // looks up "", which is not mapped
    Schedule plain = s;
    plain.kind_field.clear();
    EXPECT_EQ(plain.resolve_kind({ { "how", "b" } }), "annuity");
    Schedule empty_key = s;
    empty_key.kind_map = Json { { "", "lease" } };
    EXPECT_EQ(empty_key.resolve_kind({ { "how", false } }), "lease");
    EXPECT_EQ(found->second->field("term")->type, "number");
    EXPECT_EQ(found->second->field("x"), nullptr);
}

TEST(CatalogFormat, ValidCatalogueAndParsedRecords)
{
    EXPECT_TRUE(validate(valid()).isEmpty()) << validate(valid()).join("\n").toStdString();
    Json c = valid();
    type0(c)["fields"][1]["required"] = "no"; // filled: required
    type0(c)["fields"][2]["required"] = 0;
    type0(c)["fields"][0]["hint"] = "1 000 000,00";
    const CatalogPtr cat = parse(c);
    const DocType& t = cat->kinds[0].types[0];
    EXPECT_TRUE(t.fields[1].required);
    EXPECT_FALSE(t.fields[2].required);
    EXPECT_EQ(t.fields[0].hint, "1 000 000,00");
    EXPECT_EQ(t.fields[3].options.size(), 2u);
    EXPECT_EQ(t.roles, QStringList({ "Займодавец", "Заёмщик" }));
    EXPECT_EQ(t.attachments, QStringList({ "act", "payment_schedule" }));
    EXPECT_EQ(t.schedule->field_of("start"), "from");
    EXPECT_EQ(cat->raw, c);
    type0(c)["schedule"] = nullptr;
    EXPECT_FALSE(parse(c)->kinds[0].types[0].schedule);
}

TEST(CatalogFormat, EveryMessageWithItsPath)
{
    struct Case {
        const char* name;
        std::function<void(Json&)> change;
        QStringList want;
    };
    const std::vector<Case> cases = {
        { "list", [](Json& c) { c = Json::array(); }, { "каталог должен быть объектом" } },
        { "no kinds",
            [](Json& c) {
                c.erase("kinds");
                c["version"] = "x";
            },
            { "version: ожидается формат ГГГГ.ММ.ДД-N", "kinds: ожидается непустой список" } },
        { "attachments list", [](Json& c) { c["attachments"] = Json::array(); },
            { "attachments: ожидается объект", T + ".attachments: нет описания приложения 'act'",
                T + ".attachments: нет описания приложения 'payment_schedule'" } },
        { "blank title passes, empty fails",
            [](Json& c) {
                c["attachments"]["act"]["title"] = " ";
                c["attachments"]["x"] = { { "title", "" } };
            },
            { "attachments.x: нужен title" } },
        { "one-digit month", [](Json& c) { c["version"] = "2025.3.14-1"; },
            { "version: ожидается формат ГГГГ.ММ.ДД-N" } },
        { "month 13", [](Json& c) { c["version"] = "2025.13.45-1"; }, {} },
        { "kind not object", [](Json& c) { c["kinds"].push_back(5); }, { "kinds[1]: ожидается объект" } },
        { "kind id missing and blank title",
            [](Json& c) {
                c["kinds"][0].erase("id");
                c["kinds"][0]["title"] = "   ";
            },
            { "kinds[0].id: неизвестный вид None" } },
        { "kind id capital", [](Json& c) { c["kinds"][0]["id"] = "Contract"; },
            { "kinds[0].id: неизвестный вид 'Contract'" } },
        { "kind title and types",
            [](Json& c) {
                c["kinds"][0]["title"] = "";
                c["kinds"][0]["types"] = Json::array();
            },
            { "kinds[0].title: пусто", "kinds[0].types: ожидается непустой список" } },
        { "type not object", [](Json& c) { c["kinds"][0]["types"].push_back("x"); },
            { "kinds[0].types[1]: ожидается объект" } },
        { "type id and texts",
            [](Json& c) {
                type0(c)["id"] = "Loan";
                type0(c)["title"] = "   ";
                type0(c)["legal_basis"] = 5;
            },
            { T + ".id: некорректный id", T + ".title: пусто", T + ".legal_basis: пусто" } },
        { "repeated type id across kinds",
            [](Json& c) {
                c["kinds"].push_back({ { "id", "act" }, { "title", "Акты" }, { "types", c["kinds"][0]["types"] } });
            },
            { "kinds[1].types[0].id: повтор loan" } },
        { "roles",
            [](Json& c) {
                type0(c)["roles"] = { "А", "А" };
            },
            { T + ".roles: повторяющиеся роли" } },
        { "empty role",
            [](Json& c) {
                type0(c)["roles"] = { "А", "" };
            },
            { T + ".roles: ожидается непустой список строк" } },
        { "task type", [](Json& c) { type0(c).erase("task_type"); }, { T + ".task_type: ожидается create_document" } },
        { "fields missing", [](Json& c) { type0(c).erase("fields"); },
            { T + ".fields: ожидается непустой список", T + ".schedule.fields.principal: нет поля 'sum'",
                T + ".schedule.fields.months: нет поля 'term'", T + ".schedule.fields.start: нет поля 'from'",
                T + ".schedule.kind_field: нет поля 'how'" } },
        { "field problems",
            [](Json& c) {
                auto& f = type0(c)["fields"];
                f[0].erase("type");
                f[1]["id"] = "sum";
                f[1]["label"] = "";
                f[2] = "x";
                f[3]["options"] = Json::array();
                f[3]["min"] = 1;
                f[3]["max"] = 2;
            },
            { T + ".fields[0].type: неизвестный тип None", T + ".fields[1].id: повтор sum",
                T + ".fields[1].label: пусто", T + ".fields[2]: ожидается объект",
                T + ".fields[3].options: нужен список вариантов", T + ".fields[3]: лишние ключи ['max', 'min']",
                T + ".schedule.fields.months: нет поля 'term'", T + ".schedule.fields.start: нет поля 'from'" } },
        { "options on text is free", [](Json& c) { type0(c)["fields"][0]["options"] = 5; }, {} },
        { "attachments missing", [](Json& c) { type0(c).erase("attachments"); },
            { T + ".attachments: ожидается список", T + ": при наличии schedule нужно приложение payment_schedule" } },
        { "schedule key missing", [](Json& c) { type0(c).erase("schedule"); },
            { T + ".schedule: ключ обязателен (null, если графика нет)" } },
        { "schedule kind",
            [](Json& c) {
                type0(c)["schedule"]["kind"] = "monthly";
                type0(c)["attachments"] = Json::array();
            },
            { T + ".schedule.kind: ожидается ['annuity', 'equal_principal', 'installment', 'lease']" } },
        { "schedule roles", [](Json& c) { type0(c)["schedule"]["fields"] = Json::object(); },
            { T + ".schedule.fields.principal: обязательно", T + ".schedule.fields.months: обязательно",
                T + ".schedule.fields.start: обязательно" } },
        { "schedule names a bad id",
            [](Json& c) {
                type0(c)["fields"][0]["id"] = "Sum";
                type0(c)["schedule"]["fields"]["principal"] = "Sum";
            },
            { T + ".fields[0].id: некорректный id", T + ".schedule.fields.principal: нет поля 'Sum'" } },
        { "kind map", [](Json& c) { type0(c)["schedule"]["kind_map"]["c"] = 3; },
            { T + ".schedule.kind_map: неизвестный вид 3" } },
        { "shapes that are not objects",
            [](Json& c) {
                type0(c)["schedule"]["fields"] = { 1 };
                type0(c)["schedule"]["kind_map"] = "a";
            },
            { T + ".schedule.fields: ожидается объект", T + ".schedule.kind_map: ожидается объект" } },
        { "no payment_schedule", [](Json& c) { type0(c)["attachments"] = { "act" }; },
            { T + ": при наличии schedule нужно приложение payment_schedule" } },
        { "extra keys elsewhere are fine",
            [](Json& c) {
                c["x"] = 1;
                c["kinds"][0]["x"] = 1;
                type0(c)["x"] = 1;
            },
            {} },
    };
    for (const Case& k : cases) {
        Json c = valid();
        k.change(c);
        EXPECT_EQ(validate(c), k.want) << k.name << "\n" << validate(c).join("\n").toStdString();
    }
}

TEST(CatalogFormat, ParseRaisesWithTheFirstFive)
{
    Json c = valid();
    c["version"] = "1"; // 1
    c["attachments"]["x"] = "y"; // 2
    type0(c)["title"] = ""; // 3
    type0(c)["legal_basis"] = ""; // 4
    type0(c)["roles"] = Json::array(); // 5
    type0(c)["task_type"] = "other"; // 6
    type0(c)["fields"][0]["type"] = "?"; // 7
    ASSERT_EQ(validate(c).size(), 7);
    try {
        parse(c);
        FAIL();
    } catch (const CatalogError& e) {
        EXPECT_EQ(e.message(), validate(c).mid(0, 5).join("; "));
        EXPECT_STREQ(e.type_name(), "CatalogError");
    }
    EXPECT_EQ(validate(c, 2).size(), 2);
}
