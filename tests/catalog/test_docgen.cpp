// Preparing a document from the catalogue: request texts of form values,
// missing entries and their order, party placeholders, the preview groups,
// and the request byte for byte.
#include "catalog/catalog.h"
#include "schedules/schedule.h"
#include "support/user_error.h"
#include "ui/docgen/docgen.h"
#include "ui/repo_fixture.h"
#include "util/path.h"

#include <gtest/gtest.h>

using namespace verdolina;
using namespace verdolina::docgen;
using util::Json;

namespace {

catalog::CatalogPtr fixture_catalog()
{
    return catalog::parse(Json::parse(R"({
      "version": "2025.01.01-1",
      "attachments": {"act": {"title": "Акт"}, "payment_schedule": {"title": "График платежей", "deterministic": true},
                      "plan": {"title": "План помещения"}},
      "kinds": [
        {"id": "contract", "title": "Договоры", "types": [{
          "id": "lease_premises", "title": "Договор аренды \"нежилого\" помещения", "legal_basis": "ГК РФ, ст. 606",
          "roles": ["Арендодатель", "Арендатор"], "task_type": "create_document",
          "fields": [
            {"id": "number", "label": "Номер", "type": "text"},
            {"id": "date", "label": "Дата", "type": "date"},
            {"id": "address", "label": "Адрес", "type": "text", "required": true},
            {"id": "price", "label": "Цена", "type": "money"},
            {"id": "months", "label": "Срок", "type": "number"},
            {"id": "start", "label": "Первый платёж", "type": "date"},
            {"id": "how", "label": "Порядок оплаты", "type": "select", "options": ["в рассрочку", "сразу"]},
            {"id": "note", "label": "Особые условия", "type": "textarea"},
            {"id": "agreed", "label": "Согласовано", "type": "bool", "required": true},
            {"id": "guarantor", "label": "Поручитель", "type": "party"}],
          "attachments": ["act", "payment_schedule", "plan"],
          "schedule": {"kind": "installment", "fields": {"principal": "price", "months": "months", "start": "start"},
                       "kind_field": "how", "kind_map": {"в рассрочку": "installment"}}}]},
        {"id": "statement", "title": "Заявления", "types": [{
          "id": "claim", "title": "Исковое заявление", "legal_basis": "ГПК РФ, ст. 131 \"форма\" и 'приложения'",
          "roles": ["Истец"], "task_type": "create_document",
          "fields": [{"id": "addressee", "label": "Суд", "type": "text", "required": true},
                     {"id": "sum", "label": "Цена иска", "type": "money", "required": true},
                     {"id": "witness", "label": "Свидетель", "type": "party", "required": true}],
          "attachments": [], "schedule": null}]}]})"));
}

struct DocgenTest : verdolina::testing::RegisterDb {
    catalog::CatalogPtr cat = fixture_catalog();
    std::int64_t lessor = party(QStringLiteral("Иванов Иван Иванович"), QStringLiteral("ФЛ"));
    std::int64_t lessee = party(QStringLiteral("Петров Пётр Петрович"), QStringLiteral("ЮЛ"));
    std::int64_t firm = party(QStringLiteral("ООО «Ромашка»"), QStringLiteral("ЮЛ"));
    PrepareEnv env { db, {} };

    QVariantMap lease_values() const
    {
        return { { "number", "12" }, { "date", QDate(2024, 2, 1) }, { "address", " г. Москва, ул. Тверская, д. 1 " },
            { "price", "1 000,5" }, { "months", "3" }, { "start", "01.03.2024" }, { "how", "в рассрочку" },
            { "note", "Ключи передаёт Иванов Иван Иванович лично." }, { "agreed", true } };
    }
    Parties lease_parties() const { return { { "Арендодатель", lessor }, { "Арендатор", lessee } }; }
    std::int64_t count(const char* table)
    {
        return db.query_one(std::string("SELECT count(*) FROM ") + table)->to_int("count(*)");
    }
};

} // namespace

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

TEST(Docgen, FormatValue)
{
    auto field = [](const char* type) { return catalog::Field { "f", "F", QString::fromUtf8(type) }; };
    const std::vector<std::tuple<const char*, QVariant, std::optional<QString>>> cases = {
        { "text", QVariant(), std::nullopt },
        { "text", QString(), std::nullopt },
        { "text", QStringLiteral("  a b  "), "a b" },
        { "text", QStringLiteral("   "), std::nullopt },
        { "select", QStringLiteral(" x "), "x" },
        { "bool", true, "Да" },
        { "bool", false, std::nullopt },
        { "date", QDate(2024, 3, 5), "05.03.2024" },
        { "date", QStringLiteral("2024-03-05"), "05.03.2024" },
        { "money", QStringLiteral("1 000 000,5"), "1 000 000,50 руб." },
        { "money", QStringLiteral("₽"), std::nullopt },
        { "number", QStringLiteral("12,0"), "12" },
        { "number", QStringLiteral("2,50"), "2,50" },
        { "number", QStringLiteral("1 000"), "1000" },
        { "number", QStringLiteral("1e3"), "1000" },
        { "number", QStringLiteral("-7"), "-7" },
        { "text", 5, "5" },
    };
    for (const auto& [type, value, want] : cases)
        EXPECT_EQ(format_value(field(type), value), want) << type << " " << value.toString().toStdString();
    EXPECT_EQ(verdolina::testing::error_text([&] { format_value(field("number"), QStringLiteral("abc")); }),
        QStringLiteral("Не удалось распознать число «abc»."));
    EXPECT_EQ(verdolina::testing::error_text([&] { format_value(field("date"), QStringLiteral("32.01.2024")); }),
        QStringLiteral("Не удалось распознать дату «32.01.2024»."));
}

TEST_F(DocgenTest, MissingEntriesAndTheirOrder)
{
    QVariantMap v = lease_values();
    v.remove("address");
    v["agreed"] = false; // an unticked required box is never missing
    EXPECT_EQ(verdolina::testing::error_text([&] {
        prepare(env, cat, "lease_premises", v, { { "Арендатор", 0 } });
    }),
        QStringLiteral("Заполните обязательные поля: «Арендодатель» (сторона), «Арендатор» (сторона), «Адрес»."));
    EXPECT_EQ(verdolina::testing::error_text([&] { prepare(env, cat, "nothing", v, {}); }),
        QStringLiteral("Тип документа не найден в каталоге."));
    // A required money field of a rouble sign alone is missing; a required
    // party field without a party is listed as a party.
    EXPECT_EQ(verdolina::testing::error_text([&] {
        prepare(env, cat, "claim", { { "addressee", "Суд" }, { "sum", "₽" } }, { { "Истец", firm } });
    }),
        QStringLiteral("Заполните обязательные поля: «Цена иска», «Свидетель» (сторона)."));
    // An unreadable required value stops the check with its own error.
    EXPECT_EQ(verdolina::testing::error_text([&] {
        prepare(env, cat, "claim", { { "addressee", "Суд" }, { "sum", "abc" } }, {});
    }),
        QStringLiteral("Не удалось распознать число «abc»."));
    // The schedule is checked before the parties are looked up.
    v = lease_values();
    v["months"] = "0";
    const std::int64_t gone = party(QStringLiteral("Сидоров"), QStringLiteral("ФЛ"));
    ui::repo::delete_party(db, gone);
    EXPECT_EQ(verdolina::testing::error_text([&] {
        prepare(env, cat, "lease_premises", v, { { "Арендодатель", lessor }, { "Арендатор", gone } });
    }),
        QStringLiteral("Срок для графика платежей: от 1 до 600 месяцев."));
    EXPECT_EQ(verdolina::testing::error_text([&] {
        prepare(env, cat, "lease_premises", lease_values(), { { "Арендодатель", lessor }, { "Арендатор", gone } });
    }),
        QStringLiteral("Сторона «Арендатор» не найдена в справочнике."));
}

TEST_F(DocgenTest, PreparesPlaceholdersItemsAndAppendices)
{
    const std::int64_t rows_before = count("anon_map");
    QVariantMap v = lease_values();
    Prepared p = prepare(env, cat, "lease_premises", v, lease_parties());
    v["number"] = "99"; // the Prepared holds a copy
    EXPECT_EQ(p.values["number"], "12");
    ASSERT_EQ(p.party_slots.size(), 2u);
    // A person by name; a legal entity never, whatever its name.
    EXPECT_EQ(p.party_slots[0].placeholder, "[ФИО_1 (Арендодатель)]");
    EXPECT_EQ(p.party_slots[1].placeholder, "[ОРГ_1 (Арендатор)]");
    QStringList texts;
    for (const auto& it : p.items)
        texts << it->field_id + "=" + it->text;
    EXPECT_EQ(texts,
        QStringList({ "number=12", "date=01.02.2024", "address=[АДРЕС_1]", "price=1 000,50 руб.", "months=3",
            "start=01.03.2024", "how=в рассрочку", "note=Ключи передаёт [ФИО_1 (Арендодатель)] лично.", "agreed=Да" }))
        << texts.join("\n").toStdString();
    ASSERT_TRUE(p.schedule);
    EXPECT_EQ(p.schedule->kind, "installment");
    ASSERT_EQ(p.appendices.size(), 3u);
    EXPECT_EQ(p.appendices[1], (docx::AppendixPlan { 2, "payment_schedule", "График платежей", true }));
    EXPECT_EQ(p.store->restore(p.party_slots[1].placeholder), "Петров Пётр Петрович");
    EXPECT_EQ(count("anon_map"), rows_before); // nothing stored

    // No schedule chosen: the computed appendix is left out, the rest renumbered.
    v = lease_values();
    v["how"] = "сразу";
    const Prepared q = prepare(env, cat, "lease_premises", v, lease_parties());
    EXPECT_FALSE(q.schedule);
    ASSERT_EQ(q.appendices.size(), 2u);
    EXPECT_EQ(q.appendices[1].n, 2);
    EXPECT_EQ(q.appendices[1].key, "plan");

    // The same party in two roles: one key, each placeholder with its role.
    const Prepared same
        = prepare(env, cat, "lease_premises", lease_values(), { { "Арендодатель", firm }, { "Арендатор", firm } });
    EXPECT_EQ(same.party_slots[0].placeholder, "[ОРГ_1 (Арендодатель)]");
    EXPECT_EQ(same.party_slots[1].placeholder, "[ОРГ_1 (Арендатор)]");
}

TEST_F(DocgenTest, PartyFieldsComeFromTheParties)
{
    const Prepared p = prepare(env, cat, "claim", { { "addressee", "Арбитражный суд г. Москвы" }, { "sum", "100" } },
        { { "Истец", firm }, { "Свидетель", lessor } });
    ASSERT_EQ(p.items.size(), 3u);
    EXPECT_EQ(p.items[2]->field_id, "witness");
    EXPECT_EQ(p.items[2]->text, "[ФИО_1 (Свидетель)]");
    EXPECT_EQ(p.store->restore(p.items[2]->text), "Иванов Иван Иванович");
}

TEST_F(DocgenTest, PartyEntities)
{
    anon::AnonStore store(0);
    auto row = [](const char* name, const char* kind) {
        storage::DbRow r;
        r.set("name", QString::fromUtf8(name));
        if (kind)
            r.set("kind", QString::fromUtf8(kind));
        return r;
    };
    // A person's name read as a person, unless the party is a legal entity
    // (a missing kind counts as an individual here); a name that is no
    // person's becomes an organisation.
    EXPECT_EQ(_party_entity(store, row("Сидоров Сидор Сидорович", nullptr), "Истец")->key, "ФИО_1");
    EXPECT_EQ(_party_entity(store, row("Кузнецов Илья Петрович", "ЮЛ"), "Ответчик")->key, "ОРГ_1");
    EXPECT_EQ(_party_entity(store, row("ромашка и партнёры", "ИП"), "Третье лицо")->key, "ОРГ_2");
    // The same name again: the same entry, its role the one set last.
    const auto again = _party_entity(store, row("Сидоров Сидор Сидорович", "ФЛ"), "Заявитель");
    EXPECT_EQ(again->key, "ФИО_1");
    EXPECT_EQ(again->placeholder(), "[ФИО_1 (Заявитель)]");
}

TEST_F(DocgenTest, GroupsShareTheFieldItems)
{
    Prepared p = prepare(env, cat, "lease_premises", lease_values(), lease_parties());
    auto g = p.groups();
    ASSERT_EQ(g.size(), 3u);
    EXPECT_EQ(g[0].title, "Стороны");
    EXPECT_TRUE(g[0].documents[0]->readonly);
    EXPECT_EQ(g[0].documents[0]->text, "Арендодатель: [ФИО_1 (Арендодатель)]\nАрендатор: [ОРГ_1 (Арендатор)]");
    EXPECT_EQ(g[2].documents[0]->text,
        "Приложение № 1 — Акт\nПриложение № 2 — График платежей (рассчитывается программой, в нейромодуль не "
        "отправляется)\nПриложение № 3 — План помещения");
    EXPECT_EQ(g[2].documents[0]->name(), "Состав приложений");
    // An edit in the preview is an edit of the request.
    g[1].documents[0]->text = "13";
    EXPECT_EQ(p.items[0]->text, "13");
    EXPECT_EQ(p.groups()[1].documents[0]->text, "13");
    EXPECT_NE(p.groups()[0].documents[0], g[0].documents[0]);
    p.appendices.clear();
    EXPECT_EQ(p.groups().size(), 2u);
    Group a { "a" }, b { "b" };
    a.documents.push_back(nullptr);
    EXPECT_TRUE(b.documents.empty());
}

TEST_F(DocgenTest, RequestByteForByte)
{
    Prepared p = prepare(env, cat, "lease_premises", lease_values(), lease_parties());
    p.items[7]->text = "a & b < c\nвторая строка";
    p.items[1]->text = "  \n ";
    p.items[0]->file = "Но\nмер";
    const Json msgs = build_request(p, "2024-05-01");
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0]["role"], "user");
    ASSERT_EQ(msgs[0]["content"].size(), 2u);
    EXPECT_FALSE(msgs[0]["content"][0].contains("cache"));
    const std::string doc = msgs[0]["content"][0]["text"];
    EXPECT_EQ(doc,
        "<document kind=\"Договоры\" type='Договор аренды \"нежилого\" помещения' legal_basis=\"ГК РФ, ст. 606\">\n"
        "  <parties>\n"
        "    <party role=\"Арендодатель\">[ФИО_1 (Арендодатель)]</party>\n"
        "    <party role=\"Арендатор\">[ОРГ_1 (Арендатор)]</party>\n"
        "  </parties>\n"
        "  <fields>\n"
        "    <field id=\"number\" label=\"Но&#10;мер\">12</field>\n"
        "    <field id=\"address\" label=\"Адрес\">[АДРЕС_1]</field>\n"
        "    <field id=\"price\" label=\"Цена\">1 000,50 руб.</field>\n"
        "    <field id=\"months\" label=\"Срок\">3</field>\n"
        "    <field id=\"start\" label=\"Первый платёж\">01.03.2024</field>\n"
        "    <field id=\"how\" label=\"Порядок оплаты\">в рассрочку</field>\n"
        "    <field id=\"note\" label=\"Особые условия\">a &amp; b &lt; c\nвторая строка</field>\n"
        "    <field id=\"agreed\" label=\"Согласовано\">Да</field>\n"
        "  </fields>\n"
        "  <appendices>\n"
        "    <appendix n=\"1\">Акт</appendix>\n"
        "    <appendix n=\"2\" generated_by_client=\"true\">График платежей</appendix>\n"
        "    <appendix n=\"3\">План помещения</appendix>\n"
        "  </appendices>\n"
        "</document>");
    const std::string task = msgs[0]["content"][1]["text"];
    EXPECT_EQ(task,
        "<task type=\"create_document\" today=\"2024-05-01\">\n"
        "  Составь документ «Договор аренды \"нежилого\" помещения» (вид: Договоры; правовое основание: ГК РФ, ст. "
        "606) по полям из блока &lt;document&gt;. Стороны обозначай только заглушками из &lt;parties&gt; (падеж — "
        "через «|рд», «|дт» и т. п.); реквизиты сторон (паспорт, ИНН, ОГРН, адреса, телефоны) не пиши — программа "
        "добавит их в блок реквизитов и шапку. Приложения № 1 «Акт», № 3 «План помещения» сформируй в \"appendices\" с "
        "теми же названиями. «График платежей» — приложение № 2: его рассчитает программа, суммы и даты платежей НЕ "
        "рассчитывай, в тексте только сошлись на приложение № 2. Верни JSON по схеме create_document.\n"
        "</task>");
    EXPECT_EQ(contract_ref(p), "к договору № 12 от 01.02.2024");
    EXPECT_EQ(_value_text(p, "nothing"), std::nullopt);

    const Prepared s = prepare(
        env, cat, "claim", { { "addressee", "Суд" }, { "sum", "1" } }, { { "Истец", firm }, { "Свидетель", lessor } });
    EXPECT_EQ(contract_ref(s), std::nullopt);
    const std::string sdoc = build_request(s, "2024-05-01")[0]["content"][0]["text"];
    EXPECT_TRUE(sdoc.ends_with("  </fields>\n</document>")) << sdoc;
    // Both quotes: double quotes, the inner ones as &quot;.
    EXPECT_TRUE(
        sdoc.starts_with("<document kind=\"Заявления\" type=\"Исковое заявление\" legal_basis=\"ГПК РФ, ст. 131 "
                         "&quot;форма&quot; и 'приложения'\">\n"))
        << sdoc;
    EXPECT_EQ(instruction_for(s).count("Приложения"), 0);
}

TEST(Docgen, RecordDefaultsAndOutputFolder)
{
    const DocResult r { "/x.docx", 5 };
    EXPECT_TRUE(r.missing_info.isEmpty());
    EXPECT_TRUE(r.warnings.isEmpty());
    EXPECT_EQ(r.notice, docx::AI_NOTICE);
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", "/nonexistent/h");
    EXPECT_EQ(util::path_to_qstring(default_out_dir()), QStringLiteral("/nonexistent/h/Documents/Вердолина"));
    qputenv("HOME", home);
}
