// Checks of a hand-added act before it goes to the index: requisites, text,
// public placeholders, leak wording and the index's answer.
#include "anon/leaks.h"
#include "practice/submit.h"
#include "storage/storage_fixtures.h"
#include "support/user_error.h"

#include <gtest/gtest.h>

namespace verdolina::practice {
namespace {

using testing::error_text;
using util::Json;

// Stands in for today's date, so the date limits do not move with the clock: 2024-06-01 is the
// last day accepted below and 2024-06-02 the first refused.
const QDate kToday(2024, 6, 1);

Json good_meta()
{
    return { { "court", "Арбитражный суд города Москвы" }, { "court_level", "first" }, { "date", "2024-01-15" },
        { "case_no", "А40-1/2024" } };
}

// Gives the error text for good_meta with one key replaced, or added when it was not there; the
// table below expects "(no error)" when validation passes.
QString meta_error(const char* key, const Json& value)
{
    Json m = good_meta();
    m[key] = value;
    return error_text([&] { validate_meta(m, default_allowed_hosts(), kToday); });
}

TEST(ValidateMeta, Boundaries)
{
    const QString court = QStringLiteral("Укажите суд (полное наименование, от 3 символов).");
    const QString range = QStringLiteral("Дата акта должна быть не раньше 01.01.1991 и не позже сегодняшнего дня.");
    const QString ok = QStringLiteral("(no error)");
    struct Case {
        const char* key;
        Json value;
        QString error;
    };
    const std::vector<Case> cases = {
        { "court", "АС", court },
        { "court", QString(301, u'С').toStdString(), court },
        { "court", "  АСМ  ", ok },
        { "court", QString(300, u'С').toStdString(), ok },
        { "court", nullptr, court },
        { "court_level", "Первая инстанция", QStringLiteral("Выберите уровень суда.") },
        { "court_level", " first", QStringLiteral("Выберите уровень суда.") },
        { "date", "2024-02-30", QStringLiteral("Укажите дату акта.") },
        { "date", "", QStringLiteral("Укажите дату акта.") },
        { "date", "15.01.2024", QStringLiteral("Укажите дату акта.") },
        { "date", "1990-12-31", range },
        { "date", "1991-01-01", ok },
        { "date", "2024-06-01", ok },
        { "date", "2024-06-02", range },
        { "case_no", QString(128, u'1').toStdString(), ok },
        { "case_no", QString(129, u'1').toStdString(), QStringLiteral("Укажите номер дела (до 128 символов).") },
        { "case_no", "   ", QStringLiteral("Укажите номер дела (до 128 символов).") },
        { "act_type", "р", QStringLiteral("Вид акта — от 2 до 100 символов.") },
        { "act_type", QString(101, u'р').toStdString(), QStringLiteral("Вид акта — от 2 до 100 символов.") },
        { "url", "http://kad.arbitr.ru/card/1", LINK_ERROR_TEXT },
        { "url", "https://evilarbitr.ru/x", LINK_ERROR_TEXT },
        { "url", "https://arbitr.ru.evil.com/x", LINK_ERROR_TEXT },
        { "url", "https://user@evil.com:443/?arbitr.ru", LINK_ERROR_TEXT },
        { "url", "not a url", LINK_ERROR_TEXT },
        { "url", "https://kad.arbitr.ru/card/1", ok },
        { "url", "HTTPS://MOSGORSUD.MOS-GORSUD.RU/x", ok },
        { "url", "https://user:pw@msk.sudrf.ru:8443/a", ok },
    };
    for (const auto& c : cases)
        EXPECT_EQ(meta_error(c.key, c.value), c.error) << c.key << " = " << c.value.dump();
}

TEST(ValidateMeta, NormalisesAndCuts)
{
    Json m = good_meta();
    m["court"] = "  Суд  ";
    // A blank optional field is dropped, not refused: act_type is missing from the keys expected
    // below, while a single letter is an error in the table above.
    m["act_type"] = "  ";
    m["title"] = QString(1500, u'Т').toStdString();
    m["url"] = " https://vsrf.ru/a ";
    const Json out = validate_meta(m, default_allowed_hosts(), kToday);
    std::vector<std::string> keys;
    for (auto it = out.begin(); it != out.end(); ++it)
        keys.push_back(it.key());
    // The order is not alphabetical, so the comparison also fixes the order in which validate_meta
    // writes the keys.
    EXPECT_EQ(keys, (std::vector<std::string> { "court", "court_level", "date", "case_no", "title", "url" }));
    EXPECT_EQ(out["court"], "Суд");
    EXPECT_EQ(QString::fromStdString(out["title"]).size(), 1000);
    EXPECT_EQ(out["url"], "https://vsrf.ru/a");
    // The allow-list is the setting's: another list decides.
    EXPECT_EQ(error_text([&] { validate_meta(m, { QStringLiteral("example.org") }, kToday); }), LINK_ERROR_TEXT);
}

TEST(ValidateText, LengthInCodePointsAndBytes)
{
    const QString short_text = QStringLiteral("Текст акта слишком короткий: нужно не меньше 300 символов.");
    EXPECT_EQ(error_text([] { validate_text(std::nullopt); }), short_text);
    // With its white space this text has 302 characters, so the refusal shows that trimming comes
    // before counting.
    EXPECT_EQ(error_text([] { validate_text(QStringLiteral("  ") + QString(299, u'a') + QStringLiteral("\n")); }),
        short_text);
    EXPECT_EQ(validate_text(QStringLiteral("  ") + QString(300, u'a') + QStringLiteral("\n")), QString(300, u'a'));
    // A letter outside the BMP is one character.
    QString astral;
    // Each of these letters takes two UTF-16 units: size() would give 598 and pass the minimum,
    // while the count of code points is 299 and fails.
    for (int i = 0; i < 299; ++i)
        astral += QStringLiteral("\U0001D49C");
    EXPECT_EQ(error_text([&] { validate_text(astral); }), short_text);
    // The upper limit is in UTF-8 bytes. The letter takes two, so 1048576 of them make exactly
    // 2097152 bytes, which pass, and one more letter goes over.
    EXPECT_EQ(validate_text(QString(1048576, u'ж')).size(), 1048576);
    EXPECT_EQ(error_text([] { validate_text(QString(1048577, u'ж')); }), TEXT_TOO_LARGE_TEXT);
}

TEST(SubmitBody, ChecksInOrder)
{
    Json bad = good_meta();
    // The court stays wrong through the next two checks, so the errors that come back show that
    // both text length and leaks are looked at before the requisites.
    bad["court"] = "";
    EXPECT_EQ(error_text([&] { submit_body(bad, QStringLiteral("коротко"), default_allowed_hosts(), kToday); }),
        u"Текст акта слишком короткий: нужно не меньше 300 символов.");
    const QString leaky = QString(300, u'т') + QStringLiteral(" ИНН 7707083893");
    EXPECT_THROW(submit_body(bad, leaky, default_allowed_hosts(), kToday), anon::LeakDetected);
    // A number written as a placeholder's role is read too.
    const QString in_role = QString(300, u'т') + QStringLiteral(" [ФИО_1 (тел. 8-916-555-12-34)]");
    EXPECT_THROW(submit_body(good_meta(), in_role, default_allowed_hosts(), kToday), anon::LeakDetected);
    const Json body
        = submit_body(good_meta(), QStringLiteral("  ") + QString(300, u'т'), default_allowed_hosts(), kToday);
    EXPECT_EQ((--body.end()).key(), "text");
    EXPECT_EQ(QString::fromStdString(body["text"]), QString(300, u'т'));
}

TEST(PublicPlaceholders, DropRoleAndCase)
{
    // A role goes whether it follows a bar or stands in brackets, and the underscore becomes a
    // hyphen; [ФИО-3] already has the public form and stays.
    EXPECT_EQ(public_placeholders(QStringLiteral("[ФИО_1|рп] и [ОРГ_2 (Истец)], [ФИО-3], [X_9]")),
        u"[ФИО-1] и [ОРГ-2], [ФИО-3], [X-9]");
    EXPECT_EQ(public_placeholders(QStringLiteral("без меток")), u"без меток");
}

TEST(LeakWording, DistinctSortedTitles)
{
    // ТЕЛ comes first and twice, yet the message names паспорт first and телефон once: titles are
    // merged and sorted, not taken in text order.
    const std::vector<anon::Leak> leaks = { { 0, 1, QStringLiteral("ТЕЛ"), true },
        { 2, 3, QStringLiteral("ПАСПОРТ"), true }, { 4, 5, QStringLiteral("ТЕЛ"), true } };
    EXPECT_EQ(leaks_text(leaks),
        u"Отправка заблокирована: в тексте остались незамаскированные данные (паспорт, телефон). Удалите или "
        u"замените их в тексте и нажмите «Проверить снова».");
    EXPECT_TRUE(leaks_text({ { 0, 1, QStringLiteral("СНИЛС"), true } }).contains(u"(СНИЛС)"));
}

TEST(SubmitResult, Wording)
{
    EXPECT_EQ(submit_result_text({ { "status", "inserted" }, { "id", 12 } }),
        std::pair(QStringLiteral("Акт добавлен в общий индекс практики (№ 12). Он сразу доступен в поиске с пометкой "
                                 "«добавлено пользователем, не проверено»."),
            QStringLiteral("info")));
    EXPECT_EQ(submit_result_text({ { "status", "duplicate" }, { "id", "a7" } }).first,
        u"Такой акт уже есть в индексе (№ a7) — повторно не сохранён.");
    EXPECT_EQ(submit_result_text({ { "status", "rejected" }, { "error", "Дубликат..." } }),
        std::pair(QStringLiteral("Сервер отклонил акт: Дубликат."), QStringLiteral("danger")));
    // An answer without a status counts as a refusal, so an empty reply is not shown as success.
    EXPECT_EQ(submit_result_text(Json::object()),
        std::pair(QStringLiteral("Сервер отклонил акт: причина не указана."), QStringLiteral("danger")));
    EXPECT_EQ(submit_result_text({ { "status", "weird" } }).second, u"danger");
}

} // namespace
} // namespace verdolina::practice
