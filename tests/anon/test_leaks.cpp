// Leak control: a text that still holds a taxpayer number, a passport number
// or a telephone number is blocked; an anonymised one passes.
#include <gtest/gtest.h>

#include "anon/anonymizer.h"
#include "anon/leaks.h"
#include "anon_fixture.h"

using namespace verdolina::anon;
using verdolina::testing::q;

TEST(Leaks, BlockingFindingsRaiseWithTheirCategories)
{
    struct Case {
        const char* text;
        const char* labels;  // inside the parentheses of the message
    };
    const Case cases[] = {
        {"Ответчик ИНН 7707083893, повторно ИНН 7707083893", "ИНН"},
        {"паспорт серия 45 06 № 123456", "ПАСПОРТ"},
        {"звоните +7 916 123-45-67 или 8 (495) 765-43-21, ИНН 7707083893", "ИНН, ТЕЛ"},
        {"тел. 89161234567, паспорт 4506 123456, ИНН 500100732259", "ИНН, ПАСПОРТ, ТЕЛ"},
    };
    for (const Case& c : cases) {
        try {
            ensure_no_leaks(q(c.text));
            ADD_FAILURE() << "not blocked: " << c.text;
        } catch (const LeakDetected& e) {
            EXPECT_EQ(e.message(), q("Отправка заблокирована: в тексте найдены незамаскированные данные (") +
                                       q(c.labels) + q("). Скройте их в предпросмотре."));
            EXPECT_EQ(e.leaks(), find_leaks(q(c.text)));
            EXPECT_STREQ(e.type_name(), "LeakDetected");
        }
    }
}

TEST(Leaks, AnonymisedTextPassesAndPositionsKeepTheirPlace)
{
    const QString raw = q("ИНН 7707083893, тел. +7 916 123-45-67, почта a.b@mail.ru");
    AnonStore store(1);
    const AnonResult r = Anonymizer(store, {.ner = [](const QString&) { return std::vector<NerSpan>{}; }}).analyze(raw);
    EXPECT_TRUE(find_leaks(r.text).empty()) << r.text.toStdString();
    EXPECT_TRUE(ensure_no_leaks(r.text).empty());

    EXPECT_TRUE(find_leaks(QString()).empty());
    EXPECT_TRUE(find_leaks(q("[ИНН_1][ТЕЛ_12 (Истец)|рд] [ПАСПОРТ_3] [ФИО_1 ( гражданский ИСТЕЦ )]")).empty());

    // A finding after a placeholder is reported where it stands.
    const QString mixed = q("[ФИО_1 (Истец)|рд] ИНН 7707083893");
    const auto leaks = find_leaks(mixed);
    ASSERT_EQ(leaks.size(), 1u);
    EXPECT_EQ(mixed.mid(leaks[0].start, leaks[0].end - leaks[0].start), q("7707083893"));
    EXPECT_EQ(leaks[0], (Leak{leaks[0].start, leaks[0].end, q("ИНН"), true}));

    // Non-blocking findings are reported, not raised.
    const auto mail = ensure_no_leaks(q("пишите на ivanov@mail.ru"));
    ASSERT_EQ(mail.size(), 1u);
    EXPECT_EQ(mail[0].category, q("EMAIL"));
    EXPECT_FALSE(mail[0].blocking);
}

// Foreign data is personal data too: a telephone number with another
// country code blocks the send, a Latin name after its title is reported.
TEST(Leaks, ForeignNumbersAndNames)
{
    const QString text = q("Dear Mr. Smith, please call +44 20 7946 0958.");
    const auto leaks = find_leaks(text);
    ASSERT_EQ(leaks.size(), 2u);
    EXPECT_EQ(leaks[0], (Leak{9, 14, q("ФИО"), false}));
    EXPECT_EQ(leaks[1], (Leak{28, 44, q("ТЕЛ"), true}));
    EXPECT_THROW(ensure_no_leaks(text), LeakDetected);
}

TEST(Leaks, CaseNumbersOnlyWhenAsked)
{
    const QString text = q("по делу № А40-12345/2023");
    EXPECT_TRUE(find_leaks(text).empty());
    const auto found = find_leaks(text, true);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].category, q("ДЕЛО"));
    EXPECT_FALSE(found[0].blocking);
    EXPECT_NO_THROW(ensure_no_leaks(text));
}

// A placeholder hides its key, never what the user typed as its role: a
// role that is no role of a case is searched like the text around it.
TEST(Leaks, RolesTypedIntoPlaceholdersAreRead)
{
    struct Case {
        const char* text;
        const char* found; // the blocking finding, or nullptr for none
    };
    const Case cases[] = {
        { "долг по расписке [ФИО_2 (Петров Олег Ильич, тел. 8-916-555-12-34)]", "8-916-555-12-34" },
        { "[ТЕЛ_12 (Истец 7707083893)|рд]", "7707083893" },
        { "[ОРГ_1(паспорт 4506 123456)]", "4506 123456" },
        { "[ФИО_2 (Ответчик)] и [ФИО_3 (Потерпевший)|дт]", nullptr },
        { "[ФИО_9 (Арендодатель)]", nullptr },
    };
    for (const Case& c : cases) {
        const QString text = q(c.text);
        std::vector<Leak> blocking = find_leaks(text);
        std::erase_if(blocking, [](const Leak& l) { return !l.blocking; });
        if (!c.found) {
            EXPECT_TRUE(blocking.empty()) << c.text;
            EXPECT_NO_THROW(ensure_no_leaks(text)) << c.text;
            continue;
        }
        ASSERT_EQ(blocking.size(), 1u) << c.text;
        EXPECT_EQ(text.mid(blocking[0].start, blocking[0].end - blocking[0].start), q(c.found)) << c.text;
        EXPECT_THROW(ensure_no_leaks(text), LeakDetected) << c.text;
    }
}
