// Parties of a case and short names typed by the user get dictionary
// entries whatever the detectors make of them.
#include <gtest/gtest.h>

#include "anon/party_names.h"
#include "anon_rows.h"
#include "anon_fixture.h"

using namespace verdolina::anon;
using verdolina::testing::q;

namespace {

std::vector<NerSpan> no_entities(const QString&) { return {}; }

}  // namespace

TEST(RegisterParty, FindsMakesOrForcesTheEntry)
{
    AnonStore store(1);
    Anonymizer anon(store, {.ner = no_entities});
    EXPECT_EQ(register_party(anon, std::nullopt, q("Истец")), nullptr);
    EXPECT_EQ(register_party(anon, q("  \t")), nullptr);
    EXPECT_TRUE(store.entities().empty());

    // An organisation the detectors know; then another written form of it.
    const EntityPtr org = register_party(anon, q("  ООО «Ромашка» "), q("Истец"));
    ASSERT_TRUE(org);
    EXPECT_EQ(org->key, q("ОРГ_1"));
    EXPECT_EQ(register_party(anon, q("Общество с ограниченной ответственностью «Ромашка»")), org);
    EXPECT_EQ(org->placeholder(), q("[ОРГ_1 (Истец)]"));  // a call without role keeps it
    EXPECT_EQ(anon.analyze(q("Иск ООО «Ромашка»."), {.save = false}).text, q("Иск [ОРГ_1 (Истец)]."));

    // A name nobody detects: a person when it reads as one, unless a legal entity.
    const EntityPtr person = register_party(anon, q("Петров Пётр"), std::nullopt, q("ФЛ"));
    ASSERT_TRUE(person);
    EXPECT_EQ(person->category, q("ФИО"));
    const EntityPtr legal = register_party(anon, q("Сидоров Семён"), std::nullopt, q("ЮЛ"));
    ASSERT_TRUE(legal);
    EXPECT_EQ(legal->category, q("ОРГ"));
    // A role word alone still gets an entry here.
    EXPECT_TRUE(register_party(anon, q("Арендатор")));
}

TEST(MaskName, HiddenCommonOrForced)
{
    AnonStore store(1);
    Anonymizer anon(store, {.allowlist = {q("ООО «Ромашка»")}, .ner = no_entities});
    EXPECT_EQ(mask_name(anon, std::nullopt), QString());
    EXPECT_EQ(mask_name(anon, q("   ")), QString());
    EXPECT_EQ(mask_name(anon, q(" Арендатор ")), q("Арендатор"));
    EXPECT_EQ(mask_name(anon, q("ИП Иванов, ИНН 7707083893")).indexOf(q("7707083893")), -1);
    // The allow-list does not protect a name passed through here.
    const QString masked = mask_name(anon, q("ООО «Ромашка»"));
    EXPECT_EQ(masked, q("[ОРГ_1]"));
    const EntityPtr org = store.find(q("ОРГ"), q("ромашка"));
    ASSERT_TRUE(org);
    store.set_role(org->key, q("Истец"));
    EXPECT_EQ(mask_name(anon, q("ООО «Ромашка»")), q("[ОРГ_1]"));
    EXPECT_EQ(mask_name(anon, q("Вектор-Плюс")), q("Вектор-Плюс"));  // common words
    // The entrepreneur «Иванов» above is the first person.
    EXPECT_EQ(mask_name(anon, q(" Зюзин ")), q("[ФИО_2]"));
}

// Firms of a work record of old, by their forms written out or short, and
// plants, farms and trusts by their quoted names: each hidden, the words
// after it in clear; a law's title after a form's words and a body stay.
TEST(FirmNames, OldFormsAndKindsOfFirm)
{
    verdolina::testing::expect_rows({
        { "С 1991 по 2004 год работал в АОЗТ «Тулаагропромстрой» прорабом.", { "АОЗТ «Тулаагропромстрой»" },
            { "прорабом" } },
        { "Работодатель: Акционерное общество закрытого типа «Заря», в лице директора.",
            { "Акционерное общество закрытого типа «Заря»" }, { "в лице директора" } },
        { "работала в товариществе с ограниченной ответственностью «Север-Строй» кассиром",
            { "товариществе с ограниченной ответственностью «Север-Строй»" }, { "кассиром" } },
        { "Истец: Государственное унитарное предприятие \"Уралтехснаб\", в лице директора.",
            { "Государственное унитарное предприятие \"Уралтехснаб\"" }, { "в лице директора" } },
        { "работал в сельскохозяйственном производственном кооперативе «Рассвет» агрономом",
            { "сельскохозяйственном производственном кооперативе «Рассвет»" }, { "агрономом" } },
        { "| 2 | 1979–1991 | Щёкинский завод «Кислородмаш» | г. Щёкино |", { "Щёкинский завод «Кислородмаш»" },
            { "1979–1991" } },
        { "трудилась на птицефабрике «Заря» птичницей, затем в ИЧП «Гранит» продавцом",
            { "«Заря»", "ИЧП «Гранит»" }, { "птичницей", "продавцом" } },
        { "Уральской фабрики «Восход» и Кировскому заводу «Маяк» поручено.", { "Уральской фабрики «Восход»", "Кировскому заводу «Маяк»" },
            { "поручено" } },
        { "Являлся членом ПК «Рассвет» с 1990 года. Производственный кооператив ПК «Нива» ликвидирован.",
            { "ПК «Рассвет»", "ПК «Нива»" }, { "с 1990 года", "ликвидирован" } },
        { "работал в совхозе «Победа» и в леспромхозе «Северный» вальщиком", { "«Победа»", "«Северный»" },
            { "вальщиком" } },
        { "С 1975 года работал на заводе «Сибирь-\nМеталл» токарем.", { "«Сибирь-\nМеталл»" }, { "токарем" } },
        // A place to stay is a firm by its quoted name.
        { "Ребёнок будет проживать в гостевом доме «Морской бриз», затем на базе отдыха «Лесная» и в хостеле «Угол».",
            { "«Морской бриз»", "«Лесная»", "«Угол»" }, { "Ребёнок будет проживать в гостевом доме", "затем на базе отдыха" } },
        // A person's words in a firm's name are the name's.
        { "Работал в колхозе «Путь Ильича», затем в совхозе «Заветы Ильича» трактористом.",
            { "«Путь Ильича»", "«Заветы Ильича»" }, { "трактористом" } },
        { "работал в колхозе имени Ленина шофёром, затем на заводе им. Петрова слесарем",
            { "имени Ленина", "им. Петрова" }, { "шофёром", "слесарем" } },
    });
    verdolina::testing::expect_rows({
        { "согласно Федеральному закону «О государственных и муниципальных унитарных предприятиях»", {},
            { "унитарных предприятиях" } },
        { "Федеральный закон «Об обществах с ограниченной ответственностью» и устав товарищества", {},
            { "Об обществах", "устав товарищества" } },
        { "Ленинский районный суд г. Перми; Арбитражный суд Пермского края", {},
            { "Ленинский районный суд", "Арбитражный суд" } },
        // A capitalised noun before a plant is none of its name; a software
        // package and the stamp's place are no firms.
        { "Директором завода «Кислородмаш» был назначен Петров. Проверкой фабрики «Заря» установлено нарушение.", {},
            { "Директором", "Проверкой" } },
        { "Расчет выполнен в ПК «Гранд-Смета». Смета составлена в ПК \"РИК\".", {}, { "ПК «Гранд-Смета»", "ПК \"РИК\"" } },
        { "Директор ________ Петров П.П.\nМП «Подпись»", {}, { "МП «Подпись»" } },
    });
}

// A firm masked once with its form is found again by its name alone in any
// case, in capitals, and by the first part of a hyphenated name; the same
// word written small, a place's name and a person's stay as they are.
TEST(FirmNames, LaterMentionsInAnyCase)
{
    verdolina::testing::expect_rows(
        {
            { "Истец: ООО «Уралтехснаб». Сроки поставки Уралтехснаба нарушены, с Уралтехснабом договор расторгнут, "
              "УРАЛТЕХСНАБУ направлена претензия.",
                { "ООО «Уралтехснаб»", "Уралтехснаба", "Уралтехснабом", "УРАЛТЕХСНАБУ" },
                { "нарушены", "договор расторгнут", "направлена претензия" } },
            { "Поставщик: АО \"Техносила\". Покупатель оплатил Техносиле аванс и уведомил Техносилу письмом.",
                { "АО \"Техносила\"", "Техносиле", "Техносилу" }, { "аванс", "письмом" } },
            { "Ответчик: ООО «Стройресурс-Урал». Представитель Стройресурс-Урала и Стройресурса в суд не явился.",
                { "ООО «Стройресурс-Урал»", "Стройресурс-Урала", "Стройресурса" }, { "в суд не явился" } },
            { "Между ООО «Агроком» и истцом заключён договор; работы Агрокома не приняты.",
                { "ООО «Агроком»", "Агрокома" }, { "не приняты" } },
        },
        false, verdolina::testing::Sought::InOrder);
    verdolina::testing::expect_rows({
        { "Истец: ООО «Прогресс». В условиях научного прогресса и с прогрессом техники спор возник.", { "ООО «Прогресс»" },
            { "прогресса", "прогрессом техники" } },
        { "Истец: ООО «Урал». Работы на Урале выполнены, к Уралу доставлено.", { "ООО «Урал»" },
            { "Урале выполнены", "Уралу доставлено" } },
        { "Истец: ООО «Надежда». Показания Надежды Ивановны Сомовой оглашены.", { "ООО «Надежда»" }, { "оглашены" } },
    }, false);
}

// A firm's name that holds a person's words is no person: nothing of it is
// filed as one.
TEST(FirmNames, PersonWordsInAFirmsName)
{
    for (const char* text : { "Работал в колхозе «Путь Ильича» трактористом.",
             "на Ленинградском заводе имени Кирова токарем", "Истец: ООО «Иван да Марья», в лице директора." }) {
        const auto r = verdolina::testing::analyse(QString::fromUtf8(text)).result;
        for (const Replacement& x : r.replacements)
            EXPECT_NE(x.category, PERSON) << text << "\n  " << x.original.toStdString();
    }
}
