// Search queries and hand-added acts anonymised through the folder-analysis
// runner's real anonymiser and case dictionaries.
#include "anon/anon_store.h"
#include "practice/extract.h"
#include "practice/query.h"
#include "practice/submit.h"
#include "support/user_error.h"
#include "tasks/analysis_fixture.h"

#include <atomic>
#include <gtest/gtest.h>

namespace verdolina::practice {
namespace {

using testing::error_text;

// The recogniser here counts its calls and finds nothing, so what these tests see hidden comes
// from the anonymiser's rules and the case dictionary.
struct Anonymised : testing::AnalysisTest {
    std::shared_ptr<std::atomic<int>> ner_calls = std::make_shared<std::atomic<int>>(0);
    std::int64_t case_id = 0;

    void build_runner() override
    {
        auto o = options();
        auto calls = ner_calls;
        // The lambda owns a copy of the shared pointer instead of capturing this, so the counter
        // stays valid for as long as the runner keeps the options.
        o.ner = [calls](const QString&) {
            ++*calls;
            return std::vector<anon::NerSpan> {};
        };
        runner = std::make_unique<tasks::FolderAnalysis>(*db, *client, *cipher, o);
    }
    void SetUp() override
    {
        AnalysisTest::SetUp();
        // Branch and goal both end in a full stop, which the default query test relies on; the
        // linked party gives this case a name to hide.
        case_id = db->insert("INSERT INTO cases(title, branch, goal) VALUES(?,?,?)",
            { QStringLiteral("Петров против Ромашки"), QStringLiteral("Гражданское право."),
                QStringLiteral("Взыскание задолженности по договору поставки.") });
        const std::int64_t party
            = db->insert("INSERT INTO party(kind, name) VALUES('ФЛ', ?)", { QStringLiteral("Петров Пётр Петрович") });
        db->run("INSERT INTO case_party(case_id, party_id, role) VALUES(?,?,?)",
            { case_id, party, QStringLiteral("Истец") });
    }
    std::int64_t dictionary_rows(std::int64_t id)
    {
        return db->query_one("SELECT count(*) AS n FROM anon_map WHERE case_id=?", { id })->to_int("n");
    }
};

TEST_F(Anonymised, PlaceholdersPassUntouchedAndLoseTheirCase)
{
    anon::AnonStore store;
    anon::Anonymizer anonymizer(store, runner->_anon_options());
    store.get_or_add(QStringLiteral("ФИО"), QStringLiteral("Петров"));
    store.get_or_add(QStringLiteral("ОРГ"), QStringLiteral("ООО «Ромашка»"));
    // The grammatical case after the bar is cut off, the role in parentheses is kept, and the
    // trailing dash with its spaces is not trimmed.
    EXPECT_EQ(anonymize_query(anonymizer, QStringLiteral("[ФИО_1|рп], [ОРГ_1 (Истец)|дп] — ")),
        u"[ФИО_1], [ОРГ_1 (Истец)] — ");
    EXPECT_EQ(*ner_calls, 0) << "no word character outside placeholders: nothing analysed";
    EXPECT_EQ(anonymize_query(anonymizer, QStringLiteral("слово|ая] дальше")), u"слово] дальше");
    EXPECT_GT(*ner_calls, 0);
}

TEST_F(Anonymised, PreparedQueryOfACase)
{
    // The party is stored as Петров Пётр Петрович and typed in the genitive, so hiding it takes
    // more than an exact match. The tab becomes a space and the line break goes.
    const QString q = prepare_query(*runner, case_id,
        QStringLiteral("[ОРГ_2|рп]\tиск  Петрова Петра Петровича\nо взыскании, тел. +7 916 123-45-67"));
    EXPECT_FALSE(q.contains(u"Петров")) << q.toStdString();
    EXPECT_FALSE(q.contains(u"123-45-67"));
    EXPECT_TRUE(q.startsWith(u"[ОРГ_2] иск ")) << q.toStdString();
    EXPECT_FALSE(q.contains(u'\n'));
    EXPECT_FALSE(q.contains(u'|'));
    EXPECT_GE(dictionary_rows(case_id), 2) << "party and telephone saved in the case's dictionary";
}

// What the lawyer types inside a bracket is no placeholder of the case: it
// is anonymised as the words around it are.
TEST_F(Anonymised, TextTypedInsideABracketIsAnonymised)
{
    const QString q = prepare_query(*runner, case_id,
        QStringLiteral("долг по расписке [ФИО_1 (Сидоров Олег Ильич, тел. 8-916-555-12-34)], [ФИО_9 (Козлов "
                       "Кирилл Андреевич)] и [ФИО_1 (Истец)|рд]"));
    for (const char* gone : { "Сидоров", "555-12-34", "Козлов" })
        EXPECT_FALSE(q.contains(QString::fromUtf8(gone))) << q.toStdString();
    // The outer bracket is left as plain text and the typed name inside it gets a placeholder of
    // its own, hence the second opening bracket. A bracket holding just the role Истец counts as a
    // placeholder and merely loses its case ending.
    EXPECT_TRUE(q.startsWith(u"долг по расписке [ФИО_1 ([")) << q.toStdString();
    EXPECT_TRUE(q.endsWith(u" и [ФИО_1 (Истец)]")) << q.toStdString();
    EXPECT_EQ(prepare_query(*runner, case_id, q), q) << "the query as shown is sent at the second press";
}

TEST_F(Anonymised, QueryLimits)
{
    // Length is counted after trimming: two letters remain of the five characters typed.
    EXPECT_EQ(error_text([&] { prepare_query(*runner, std::nullopt, QStringLiteral(" аб \n")); }),
        u"Опишите, какую практику искать (не короче 3 символов).");
    QString words;
    while (words.size() < 2500)
        words += QStringLiteral("неустойка ");
    // Ten characters repeated 250 times make 2500. The cut leaves 200 repeats, and the space that
    // ends the last one still counts, so nothing is trimmed after the cut.
    EXPECT_EQ(prepare_query(*runner, 0, words.left(2500)).size(), 2000);

    // A number the user allows through is still stopped at the leak check.
    settings.update([](config::Settings& s) { s.allowlist = { QStringLiteral("7707083893") }; });
    EXPECT_THROW(prepare_query(*runner, std::nullopt, QStringLiteral("ИНН 7707083893")), anon::LeakDetected);
}

TEST_F(Anonymised, DefaultQueryFromTheCase)
{
    EXPECT_EQ(default_query(*runner, std::nullopt), u"");
    // The two parts are joined with a single full stop between them, and the one that ends the
    // goal is dropped.
    EXPECT_EQ(default_query(*runner, case_id), u"Гражданское право. Взыскание задолженности по договору поставки");

    const std::int64_t titled
        = db->insert("INSERT INTO cases(title) VALUES(?)", { QStringLiteral("Иск к Петрову Петру Петровичу.") });
    // Without branch and goal the title is used, its own full stop kept. This case has no party
    // linked, so the name is found in the title itself.
    const QString t = default_query(*runner, titled);
    EXPECT_TRUE(t.startsWith(u"Иск к [ФИО_")) << t.toStdString();
    EXPECT_TRUE(t.endsWith(u"]."));

    const std::int64_t bare = db->insert("INSERT INTO cases(title) VALUES('')");
    EXPECT_EQ(default_query(*runner, bare), u"");
    EXPECT_EQ(dictionary_rows(bare), 0);
}

TEST_F(Anonymised, ActsGetDictionariesOfTheirOwn)
{
    // The setting asks for case numbers to be hidden, yet the act keeps its own below, so
    // anonymize_act does not follow it.
    settings.update([](config::Settings& s) { s.hide_case_numbers = true; });
    const std::int64_t before = dictionary_rows(case_id);
    const QString text = QStringLiteral("Решение по делу № А40-12345/2023. Истец Сидоров Сергей Сергеевич, тел. +7 916 "
                                        "765-43-21. Сидоров Сергей Сергеевич требует. Сидоров Сергей Сергеевич прав.");
    const AnonAct one = anonymize_act(*runner, text);
    const AnonAct two = anonymize_act(*runner, QStringLiteral("Ответчик Козлов Кирилл Андреевич не явился."));
    EXPECT_TRUE(one.text.contains(u"А40-12345/2023")) << "a case number is a public requisite";
    // Both acts start at number 1 because neither sees the other's dictionary; a shared one would
    // give Козлов the next number. The hyphen sets these apart from a case's placeholders, which
    // are written with an underscore.
    EXPECT_TRUE(one.text.contains(u"[ФИО-1]")) << one.text.toStdString();
    EXPECT_TRUE(two.text.contains(u"[ФИО-1]")) << two.text.toStdString();
    EXPECT_FALSE(one.text.contains(u"Сидоров"));
    EXPECT_FALSE(one.text.contains(u'_'));
    EXPECT_GE(one.hidden, 4) << "three mentions and a telephone";
    EXPECT_TRUE(one.leaks.empty());
    EXPECT_EQ(dictionary_rows(case_id), before);
    EXPECT_EQ(dictionary_rows(0), 0);
}

struct ActFile : testing::AnalysisTest {
    PracticeExtract* extract = nullptr;
    void build_runner() override
    {
        // extract points into the object that runner owns after the move, so it must be taken
        // first and is valid while this runner lives.
        auto r = std::make_unique<PracticeExtract>(*db, *client, *cipher, options());
        extract = r.get();
        runner = std::move(r);
    }
};

TEST_F(ActFile, ExtractionKeepsTheRealTextUnderItsOwnKind)
{
    EXPECT_EQ(error_text([&] { extract->start_files({}, 0); }), u"Выберите файл судебного акта.");
    EXPECT_EQ(extract->traits().stage_labels.at(QStringLiteral("scan")), u"Загрузка судебного акта");
    const QString real = QStringLiteral("Решение. Истец Петров Пётр Петрович, тел. +7 916 123-45-67.");
    testing::write_text(dir / "chosen" / "акт.txt", real);
    const std::int64_t id = extract->start_files({ util::path_to_qstring(dir / "chosen" / "акт.txt") }, 0);
    // run works through the task before returning, so its status and payload can be read at once.
    // ASSERT guards the payload lookup below.
    const tasks::Task t = extract->run(id);
    ASSERT_EQ(t.status, tasks::TaskStatus::DONE) << t.error.value_or("").toStdString();
    EXPECT_EQ(t.kind, u"practice_extract");
    // Extraction puts the file under a case row of its own, whose id travels in the payload.
    const auto hidden = db->query_one("SELECT title FROM cases WHERE id=?", { t.payload["case_id"].get<std::int64_t>() });
    EXPECT_EQ(hidden->to_text("title"), u"Судебный акт: акт.txt");
    EXPECT_EQ(std::get<1>(extract->extracted_text(id)), real);
    EXPECT_EQ(svc.count("/llm/messages"), 0u);
}

} // namespace
} // namespace verdolina::practice
