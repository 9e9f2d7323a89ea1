// The act record and the functions that present acts.
#include "practice/act.h"
#include "storage/storage_fixtures.h"

#include <gtest/gtest.h>

namespace verdolina::practice {
namespace {

using util::Json;

TEST(ActFromDict, NormalisesEveryShape)
{
    const Act empty = Act::from_dict(nullptr);
    EXPECT_EQ(empty, Act {});
    EXPECT_EQ(empty.origin, u"search");
    EXPECT_TRUE(empty.verified);

    struct Case {
        Json in;
        std::function<bool(const Act&)> check;
        const char* what;
    };
    // Absent and null differ for verified: the null dictionary above leaves it true, but a key
    // holding null or 0 turns it false. In an optional text a scalar is kept as its digits, while
    // an array or object counts as no value.
    const std::vector<Case> cases = {
        { { { "id", 123 }, { "court", nullptr } }, [](const Act& a) { return a.id == u"123" && a.court.isEmpty(); },
            "integer id as digits, null court empty" },
        { { { "verified", nullptr } }, [](const Act& a) { return !a.verified; }, "present null verified is false" },
        { { { "verified", 0 } }, [](const Act& a) { return !a.verified; }, "zero verified is false" },
        { { { "untrusted", "yes" } }, [](const Act& a) { return a.untrusted; }, "filled untrusted is true" },
        { { { "act_type", 5 } }, [](const Act& a) { return a.act_type == u"5"; }, "scalar optional text as text" },
        { { { "url", Json::array({ 1 }) } }, [](const Act& a) { return !a.url; }, "array in optional text absent" },
        { { { "url", { { "a", 1 } } } }, [](const Act& a) { return !a.url; }, "object in optional text absent" },
        { { { "saved_id", 7 }, { "origin", "upload" } },
            [](const Act& a) { return a.saved_id == 7 && a.origin == u"upload"; }, "saved id and origin kept" },
        { { { "id", "a1" }, { "score", 0.9 } },
            [](const Act& a) {
                // Comparing whole acts, not single fields, would show score leaking into any field
                // that equality covers.
                return a == Act::from_dict({ { "id", "a1" } });
            },
            "unknown keys ignored" },
    };
    for (const auto& c : cases)
        EXPECT_TRUE(c.check(Act::from_dict(c.in))) << c.what;
}

TEST(ActFromDict, RoundTripsThroughTheDictionary)
{
    Act a;
    a.id = QStringLiteral("A-1");
    a.court = QStringLiteral("Арбитражный суд г. Москвы");
    a.date = QStringLiteral("2023-02-01");
    a.act_type = QStringLiteral("решение");
    a.verified = false;
    a.untrusted = true;
    a.relevance = QStringLiteral("высокая");
    a.how_to_use = QStringLiteral("ссылаться");
    a.saved_id = 4;
    a.origin = QStringLiteral("upload");
    const Json d = a.to_dict();
    // Keys of unset fields are written too, as null, instead of being left out.
    EXPECT_EQ(d.size(), 16u);
    // In alphabetical order court would come before id, so this also holds the dictionary to
    // insertion order.
    EXPECT_EQ(d.begin().key(), "id");
    EXPECT_TRUE(d["summary"].is_null());
    EXPECT_EQ(Act::from_dict(d), a);
}

TEST(ActApplyRank, NormalisesGradeAndTexts)
{
    struct Case {
        Json item;
        std::optional<QString> grade;
    };
    // A grade is recognised inside longer text, whatever its letter case, outer spaces or full
    // stop. When two grades meet, as in средне-низкая, the middle one wins over the low. An
    // English word or a missing key gives no grade.
    const std::vector<Case> cases = {
        { { { "relevance", "  Средняя. " } }, QStringLiteral("средняя") },
        { { { "relevance", "выше средней" } }, QStringLiteral("средняя") },
        { { { "relevance", "ОЧЕНЬ ВЫСОКАЯ" } }, QStringLiteral("высокая") },
        { { { "relevance", "средне-низкая" } }, QStringLiteral("средняя") },
        { { { "relevance", "high" } }, std::nullopt },
        { Json::object(), std::nullopt },
    };
    for (const auto& c : cases) {
        Act a;
        // A grade set beforehand shows that an unreadable or missing one clears the old value
        // instead of leaving it in place.
        a.relevance = QStringLiteral("низкая");
        a.apply_rank(c.item);
        EXPECT_EQ(a.relevance, c.grade) << c.item.dump();
    }
    Act a;
    a.summary = QStringLiteral("старое");
    // Texts are trimmed, and an empty or null text becomes absent. The id in a ranking item is
    // ignored, so a reply cannot rename the act it grades.
    a.apply_rank({ { "relevance", "высокая" }, { "summary", "  кратко  " }, { "court_conclusion", "" },
        { "how_to_use", nullptr }, { "id", "x" } });
    EXPECT_EQ(a.summary, u"кратко");
    EXPECT_FALSE(a.court_conclusion);
    EXPECT_FALSE(a.how_to_use);
    EXPECT_TRUE(a.id.isEmpty());
    // Blank text is not the same as empty text here: three spaces pass as a filled value and are
    // trimmed afterwards, leaving a present but empty summary.
    a.apply_rank({ { "summary", "   " } });
    EXPECT_EQ(a.summary, u"");
}

TEST(ActFormatting, DatesAndRequisites)
{
    EXPECT_EQ(fmt_date(QStringLiteral("2024-03-05")), u"05.03.2024");
    EXPECT_EQ(fmt_date(QStringLiteral("2024-03-05T10:00:00Z")), u"05.03.2024");
    // The first ten characters must form a real calendar date with dashes. 30 February does not,
    // so the text comes back unchanged instead of being shifted into March.
    EXPECT_EQ(fmt_date(QStringLiteral("2024-02-30")), u"2024-02-30");
    EXPECT_EQ(fmt_date(QStringLiteral("20240305")), u"20240305");
    EXPECT_EQ(fmt_date(QStringLiteral("05.03.2024")), u"05.03.2024");
    EXPECT_EQ(fmt_date(Json(nullptr)), u"");
    EXPECT_EQ(fmt_date(Json("")), u"");
    EXPECT_EQ(fmt_date(Json(20240305)), u"20240305");

    Act a;
    // A missing court or act type is replaced by fixed wording, while a missing date or case
    // number drops out together with its preposition.
    EXPECT_EQ(requisites(a), u"Суд не указан, судебный акт");
    a.case_no = QStringLiteral("А40-1/2023");
    EXPECT_EQ(requisites(a), u"Суд не указан, судебный акт по делу № А40-1/2023");
    a.court = QStringLiteral("АС МО");
    a.act_type = QStringLiteral("решение");
    a.date = QStringLiteral("2023-02-01");
    EXPECT_EQ(requisites(a), u"АС МО, решение от 01.02.2023 по делу № А40-1/2023");
}

// Sets relevance directly instead of through apply_rank, so the sort meets a grade exactly as
// written, even an unknown one such as прочее.
Act graded(const char* id, std::optional<QString> grade, bool verified = true)
{
    Act a;
    a.id = QString::fromUtf8(id);
    a.relevance = std::move(grade);
    a.verified = verified;
    return a;
}

QStringList ids(const std::vector<Act>& acts)
{
    QStringList out;
    for (const Act& a : acts)
        out << a.id;
    return out;
}

TEST(ActSort, ByGradeThenVerifiedStable)
{
    // With no grade in the list the input order stands: b is verified and a is not, yet a remains
    // first.
    const std::vector<Act> plain = { graded("a", std::nullopt, false), graded("b", std::nullopt) };
    EXPECT_EQ(ids(sort_acts(plain)), (QStringList { "a", "b" }));

    // mid and mid2 tie and keep their input order, both ahead of the unverified act of the same
    // grade. The unknown grade ranks with the missing one, so none and odd also stay in input
    // order.
    const std::vector<Act> acts = { graded("none", std::nullopt), graded("low", QStringLiteral("низкая")),
        graded("odd", QStringLiteral("прочее")), graded("mid-unv", QStringLiteral("средняя"), false),
        graded("mid", QStringLiteral("средняя")), graded("high", QStringLiteral("высокая")),
        graded("mid2", QStringLiteral("средняя")) };
    EXPECT_EQ(ids(sort_acts(acts)), (QStringList { "high", "mid", "mid2", "mid-unv", "low", "none", "odd" }));
    EXPECT_EQ(acts.front().id, u"none");
}

TEST(ActRestore, OnlyFilledAnalysisTextsAndACopy)
{
    Act a = graded("x", QStringLiteral("[ФИО_1]"));
    a.summary = QStringLiteral("[ФИО_1] выиграл");
    a.court_conclusion = QStringLiteral("");
    QStringList seen;
    const Act r = restore_act(a, [&](const QString& s) {
        seen << s;
        return QString(s).replace(QStringLiteral("[ФИО_1]"), QStringLiteral("Иванов"));
    });
    // One call in all: the empty conclusion, the absent how_to_use and the grade are not handed to
    // the function.
    EXPECT_EQ(seen, QStringList { QStringLiteral("[ФИО_1] выиграл") });
    EXPECT_EQ(r.summary, u"Иванов выиграл");
    EXPECT_EQ(r.relevance, u"[ФИО_1]");
    EXPECT_EQ(a.summary, u"[ФИО_1] выиграл");
}

TEST(ActAsText, LinesByState)
{
    Act a;
    a.court = QStringLiteral("АС МО");
    a.text_excerpt = QStringLiteral("  выдержка \n");
    a.verified = false;
    a.url = QStringLiteral("https://kad.arbitr.ru/1");
    // Without a title the requisites serve as the heading, which is why the same line appears
    // twice.
    EXPECT_EQ(as_text(a),
        u"АС МО, судебный акт\nАС МО, судебный акт\nПервоисточник: https://kad.arbitr.ru/1\n"
        u"Пометка: добавлено пользователем, не проверено\nВыдержка: выдержка\n");
    a.title = QStringLiteral("Решение");
    a.verified = true;
    a.url.reset();
    a.relevance = QStringLiteral("высокая");
    a.how_to_use = QStringLiteral("ссылаться");
    // text_excerpt is still set, but once the act has its grade and advice the excerpt line gives
    // way to them.
    EXPECT_EQ(as_text(a), u"Решение\nАС МО, судебный акт\nРелевантность: высокая\nКак использовать: ссылаться\n");
}

} // namespace
} // namespace verdolina::practice
