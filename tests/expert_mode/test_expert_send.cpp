// The expert send against a real case dictionary: which tasks get one, the
// restored copy of a request with its count of blocking data, and the reply
// anonymised again before it is stored.
#include "anon/leaks.h"
#include "storage/field_cipher.h"
#include "storage/storage_fixtures.h"
#include "support/temp_dir.h"
#include "tasks/expert_send.h"

#include <gtest/gtest.h>

using namespace verdolina;
using util::Json;
namespace vt = verdolina::testing;

namespace {

// The fixture passes itself to for_case as the runner, so the tests need no real one. Consent ids
// in the parameters need no journal row until check is called.
struct Send : ::testing::Test {
    vt::TempDir dir;
    std::unique_ptr<storage::Database> db = storage::open_database(dir / "data.db", vt::test_key('k'));
    storage::FieldCipher cipher { vt::test_key('f') };
    std::vector<std::int64_t> asked; // case ids the runner was asked for

    // What for_case needs of a runner.
    std::shared_ptr<anon::CaseAnonymizer> _anonymizer(std::int64_t case_id)
    {
        // Noted before anything is built, so a test can prove that a rejected parameter never got
        // as far as a dictionary.
        asked.push_back(case_id);
        anon::AnonymizerOptions o;
        // Name recognition finds nothing here, so whatever gets masked in these tests is found
        // without it.
        o.ner = [](const QString&) { return std::vector<anon::NerSpan> {}; };
        // A new object on each call over the same database and cipher: one instance sees another's
        // placeholders only if they were saved.
        return std::make_shared<anon::CaseAnonymizer>(case_id, *db, cipher, o);
    }
    tasks::ExpertSend send(std::int64_t case_id = 0)
    {
        // Dereferencing is fine because consent 1 is a real number, for which for_case returns a
        // value.
        return *tasks::for_case(*this, Json { { "expert_consent", 1 }, { "case_id", case_id } }, std::nullopt);
    }
    static QString text_of(const Json& j) { return QString::fromStdString(j.get<std::string>()); }
};

TEST_F(Send, ForCaseOnlyWithAConsentNumber)
{
    // Null, 0, an empty string and false all mean that no consent was given. They yield no send
    // and no exception, unlike the malformed values further down, which throw.
    for (const Json& v : { Json(nullptr), Json(0), Json(""), Json(false) })
        EXPECT_FALSE(tasks::for_case(*this, Json { { "expert_consent", v } }, std::nullopt)) << v.dump();
    EXPECT_FALSE(tasks::for_case(*this, Json::object(), std::nullopt));
    EXPECT_TRUE(asked.empty());

    // The number may arrive as a string: "17" is read as 17.
    const auto s = tasks::for_case(*this, Json { { "expert_consent", "17" } }, QStringLiteral("chat"));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->consent_id, 17);
    EXPECT_EQ(s->case_id, 0) << "no case: 0, not none";
    EXPECT_EQ(s->task, QStringLiteral("chat"));
    EXPECT_EQ(asked, std::vector<std::int64_t> { 0 });

    // A number that is not one fails before any dictionary is opened.
    for (const Json& v : { Json("12abc"), Json("x"), Json::array({ 1 }) })
        EXPECT_THROW(tasks::for_case(*this, Json { { "expert_consent", v } }, std::nullopt), tasks::InvalidConsent)
            << v.dump();
    EXPECT_EQ(asked.size(), 1u);
}

TEST_F(Send, CheckComparesTheCaseAlways)
{
    expert_mode::set_enabled(*db, true);
    // The consent has a null case and the send has case 0, so the first check passes. Changing
    // only case_id to 5 is then enough to be refused.
    const auto outside = db->insert("INSERT INTO expert_consent(task, case_id) VALUES('Вопрос по делу', NULL)");
    auto s = *tasks::for_case(*this, Json { { "expert_consent", outside } }, QStringLiteral("chat"));
    EXPECT_NO_THROW(s.check(*db));
    s.case_id = 5;
    EXPECT_THROW(s.check(*db), expert_mode::ExpertConsentRequired);
}

TEST_F(Send, PrepareRestoresACopyAndCountsWhatLeaves)
{
    auto s = send(3);
    anon::Anonymizer& a = s.anonymizer->anon();
    // Masking first fills the dictionary of case 3 with both numbers, which gives prepare
    // something to restore. If the text still held the number, the check on the restored copy
    // would prove nothing.
    const QString masked = a.analyze(QStringLiteral("ИНН 7707083893 и ИНН 500100732259, адрес г. Москва")).text;
    ASSERT_FALSE(masked.contains(QStringLiteral("7707083893"))) << masked.toStdString();
    // Covers the shapes content can take here: a list of blocks, with and without text, and a
    // plain string. The placeholder in source sits outside a text field and must not be restored.
    const Json messages = Json::array({
        { { "role", "user" },
            { "content",
                Json::array({ { { "type", "text" }, { "text", masked.toStdString() }, { "cache", true } },
                    { { "type", "image" }, { "source", "[ИНН_1]" } } }) } },
        { { "role", "user" }, { "content", "Позвоните: +7 916 765-43-21" } },
    });
    const Json before = messages;
    const auto [copy, count] = s.prepare(messages);
    EXPECT_EQ(messages, before) << "the caller's list stays untouched";
    // Two tax numbers and one phone make 3; the city in the address adds nothing to the count.
    EXPECT_EQ(count, 3) << "two restored numbers and the phone anonymisation missed";
    const QString restored = text_of(copy[0]["content"][0]["text"]);
    EXPECT_TRUE(restored.contains(QStringLiteral("7707083893"))) << restored.toStdString();
    // Keys beside the text survive the copy.
    EXPECT_EQ(copy[0]["content"][0]["cache"], true);
    EXPECT_EQ(copy[0]["content"][1], messages[0]["content"][1]) << "a block without text passes unchanged";

    EXPECT_ANY_THROW(s.prepare(Json::array({ { { "role", "user" } } }))) << "a message without content";
}

TEST_F(Send, FinishStoresOnlyPlaceholders)
{
    auto s = send(3);
    api::MessageResult reply;
    reply.engine = QStringLiteral("e1");
    // The JSON sits in a fence after a sentence of prose, and finish must cut out both the
    // sentence and the fence.
    reply.text = QStringLiteral("Вот ответ:\n```json\n{\"сторона\": \"ИНН 7707083893\", \"сумма\": 100, \"пусто\": "
                                "\"  \"}\n```");
    const api::MessageResult out = s.finish(reply);
    EXPECT_EQ(out.engine, QStringLiteral("e1"));
    EXPECT_FALSE(out.text.contains(QStringLiteral("7707083893"))) << out.text.toStdString();
    // The placeholder's number is left open on purpose of the comparison; only its kind is
    // checked.
    EXPECT_TRUE(out.text.startsWith(QStringLiteral("{\"сторона\": \"ИНН [ИНН_"))) << out.text.toStdString();
    // Masking touches string values alone: the key order, the number 100 and the blank string come
    // through unchanged.
    EXPECT_TRUE(out.text.endsWith(QStringLiteral(", \"сумма\": 100, \"пусто\": \"  \"}"))) << out.text.toStdString();
    // Saved: a new dictionary over the same case restores the reply.
    EXPECT_TRUE(_anonymizer(3)->store().restore(out.text).contains(QStringLiteral("7707083893")));

    reply.text = QStringLiteral("Свяжитесь по телефону +7 916 765-43-21 [1].");
    const QString prose = s.finish(reply).text;
    // The closing [1] would parse as a JSON array by itself, so it must not be taken for the
    // reply.
    EXPECT_TRUE(prose.endsWith(QStringLiteral("[1]."))) << "prose keeps its whole text: " << prose.toStdString();
    EXPECT_TRUE(anon::find_leaks(prose).empty()) << prose.toStdString();

    reply.text.clear();
    // A null and an empty string compare equal in Qt, so either result passes.
    EXPECT_EQ(s.finish(reply).text, QString());
}

// What is stored of a reply: the bare JSON only when the reply is JSON, and
// the whole text for prose and for every answer to a prose request.
TEST_F(Send, FinishKeepsProseWhole)
{
    // Holds both traps at once: bracketed citations that parse as JSON, and a fence whose content
    // is plain prose.
    const QString cited = QStringLiteral("Суд указал [1]:\n```\nДоговор заключён с момента передачи.\n```\nСм. [2].");
    const QString fenced = QStringLiteral("```json\n{\"срок\": \"три года\"}\n```");
    // The prose flag says what the request asked for. The same fenced text is stored as bare JSON
    // when it is false and whole, fence included, when it is true.
    struct Case {
        const char* name;
        QString text;
        bool prose;
        QString stored;
    } cases[] = {
        { "citation with a fenced quote", cited, false, cited },
        { "a list inside prose", QStringLiteral("Нормы: [1, 2] и далее по тексту ответа."), false,
            QStringLiteral("Нормы: [1, 2] и далее по тексту ответа.") },
        { "JSON reply", fenced, false, QStringLiteral("{\"срок\": \"три года\"}") },
        { "JSON-looking answer to a prose request", fenced, true, fenced },
        { "citation first in a prose request", QStringLiteral("[1] Срок течёт заново."), true,
            QStringLiteral("[1] Срок течёт заново.") },
    };
    for (const Case& c : cases) {
        // A new send for each row keeps one row's flag from reaching the next. The flag has to be
        // set before finish.
        auto s = send(3);
        s.prose = c.prose;
        api::MessageResult reply;
        reply.text = c.text;
        // The texts hold no numbers or names to mask, so the stored text can be compared exactly.
        EXPECT_EQ(s.finish(reply).text, c.stored) << c.name;
    }
}

} // namespace
