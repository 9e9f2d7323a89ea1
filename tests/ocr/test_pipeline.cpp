// Recognition runs against the fake service: selection and cache, bounded
// parallelism, escalation, fragments, and the stop rules.
#include "api/errors.h"
#include "ocr/pipeline.h"
#include "ocr_fixture.h"

#include <gtest/gtest.h>

namespace verdolina::ocr {
namespace {

using pages::PreparedPage;
using testing::OcrTest;
using testing::ptrs;
using testing::Reply;
using testing::scan_page;

using Json = util::Json;

// Builds a successful reply for answer. Its page_id is a fixed "x" that does not match the id in
// the request, and the pipeline accepts the reply all the same.
Reply ocr_reply(const std::string& markdown, Json unclear = Json::array(), const std::string& engine = "fake-ocr")
{
    return Reply::json({ { "page_id", "x" }, { "markdown", markdown }, { "unclear", std::move(unclear) },
        { "engine", engine }, { "prompt_version", "ocr-1" } });
}

TEST(OcrText, SignificantNumbersAndDigitCheck)
{
    EXPECT_TRUE(significant_numbers(std::nullopt).empty());
    EXPECT_TRUE(significant_numbers(QString()).empty());
    // Separators inside a number are dropped, so the kopecks run on from the roubles: "1 500
    // 000,00" becomes 150000000.
    EXPECT_EQ(significant_numbers(QStringLiteral("от 12.03.2024 на 1 500 000,00 руб.")),
        (std::set<QString> { QStringLiteral("12032024"), QStringLiteral("150000000") }));
    EXPECT_EQ(significant_numbers(QStringLiteral("год 2024.")), (std::set<QString> { QStringLiteral("2024") }));
    // A comma followed by a space joins as well, so two years in a list become one number of eight
    // digits.
    EXPECT_EQ(significant_numbers(QStringLiteral("2024, 2025")), (std::set<QString> { QStringLiteral("20242025") }));
    // Three digits and two digits are too short to be significant, while the four of a year above
    // are enough.
    EXPECT_EQ(significant_numbers(QStringLiteral("дом 123, кв 45")), (std::set<QString> {}));
    // Any decimal digit counts, and stays as it is.
    EXPECT_EQ(significant_numbers(QStringLiteral("\u0661\u0662\u0663\u0664")).size(), 1u);

    // A hint without significant numbers switches the check off, as with "дом 12". Otherwise the
    // numbers on both sides must agree: a missing one is a mismatch, and so is an extra one, as
    // 1234 beside the correct ИНН. The way a date is punctuated makes no difference.
    struct Case {
        std::optional<QString> hint;
        QString recognized;
        bool mismatch;
    } cases[] = {
        { std::nullopt, QStringLiteral("1234"), false },
        { QStringLiteral("дом 12"), QStringLiteral("5555 6666"), false },
        { QStringLiteral("ИНН 7707083893"), QString(), true },
        { QStringLiteral("ИНН 7707083893"), QStringLiteral("ИНН 7707083893, код 1234"), true },
        { QStringLiteral("от 12.03.2024"), QStringLiteral("от 12/03/2024"), false },
        { QStringLiteral("сумма 1 500 000"), QStringLiteral("сумма 1 600 000"), true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(digits_mismatch(c.hint, c.recognized), c.mismatch) << c.recognized.toStdString();
}

TEST(OcrText, MergeFragmentsKeepsEachSeamOnce)
{
    // Each seam is the longest run of lines that ends the text so far and also begins the next
    // fragment, up to max_overlap lines. In the first row "B\nC" is such a run of two, so only D
    // is added. An overlap of 0 turns the search off, and empty fragments are passed over.
    struct Case {
        QStringList texts;
        int max_overlap;
        QString merged;
    } cases[] = {
        { { "A\nB\nC", "B\nC\nD" }, 6, "A\nB\nC\nD" },
        // Compared trimmed; the earlier copy is kept.
        { { "A\n  B \nC", "B\n C\t\nD" }, 6, "A\n  B \nC\nD" },
        // Wholly repeated: adds nothing.
        { { "A\nB\nC", "B\nC" }, 6, "A\nB\nC" },
        // A run longer than the window stays twice.
        { { "1\n2\n3\n4\n5\n6\n7", "1\n2\n3\n4\n5\n6\n7" }, 6, "1\n2\n3\n4\n5\n6\n7\n1\n2\n3\n4\n5\n6\n7" },
        { { "", "\n  A\nB", "", "B\nC\n" }, 6, "A\nB\nC" },
        { { "A\nB", "B\nC" }, 0, "A\nB\nB\nC" },
        // Every break of splitlines, the longest overlap winning.
        { { "x\r\ny\u2028y", "y\u2029y\u0085z" }, 6, "x\ny\ny\nz" },
        // Blank lines take part like others.
        { { "A\n\nB", "\nB\nC" }, 6, "A\n\nB\nC" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(merge_fragments(c.texts, c.max_overlap), c.merged) << c.texts.join("|").toStdString();
}

TEST(OcrText, CombineJoinsRepliesInImageOrder)
{
    const Json e1
        = { { "markdown", "A\nB" }, { "engine", "e1" }, { "unclear", { "u1" } }, { "blocks", { { { "k", 1 } } } } };
    const Json none = Json::object();
    // A null list of unclear places counts as an empty one, and a null markdown in the next reply
    // adds no text.
    const Json e2 = { { "markdown", "B\nC" }, { "engine", "e2" }, { "prompt_version", "p1" }, { "unclear", nullptr } };
    const Json p2 = { { "markdown", nullptr }, { "prompt_version", "p2" }, { "unclear", { "u2", "u3" } } };
    const OcrPageResult r = OcrPipeline::_combine({ e1, none, e2, p2 });
    EXPECT_EQ(r.markdown, QStringLiteral("A\nB\nC"));
    // The engine and the prompt version come out as the pair carried by e2, although the last
    // reply names a later version without an engine.
    EXPECT_EQ(r.engine, QStringLiteral("e2"));
    EXPECT_EQ(r.prompt_version, QStringLiteral("p1"));
    EXPECT_EQ(r.unclear, (QStringList { "u1", "u2", "u3" }));
    ASSERT_EQ(r.blocks.size(), 1u);
    EXPECT_FALSE(r.escalated || r.from_cache);
    // One reply passes untrimmed.
    EXPECT_EQ(OcrPipeline::_combine({ { { "markdown", "  x \n" } } }).markdown, QStringLiteral("  x \n"));
    EXPECT_EQ(OcrPipeline::_combine({ Json::object() }).engine, std::nullopt);
}

TEST_F(OcrTest, CacheStoresRepliesWithoutPageIdAndReplacesThem)
{
    // A limit of 0 is raised to 1, so that a run has at least one worker.
    OcrPipeline pipe(*db, *client, { .max_parallel = 0 });
    EXPECT_EQ(pipe.max_parallel, 1);
    EXPECT_EQ(pipe.cache_get(QStringLiteral("ab")), std::nullopt);
    // The page_id belongs to one request and is left out of the cache, because the entry is found
    // by picture and may serve another page. Fields the pipeline does not know, such as "x", are
    // kept.
    pipe.cache_put(QStringLiteral("ab"), { { "page_id", "p" }, { "markdown", "Иск" }, { "engine", "e1" }, { "x", 1 } });
    EXPECT_EQ(*pipe.cache_get(QStringLiteral("ab")), (Json { { "markdown", "Иск" }, { "engine", "e1" }, { "x", 1 } }));
    auto row = db->query_one("SELECT * FROM ocr_cache WHERE image_sha256='ab'");
    EXPECT_TRUE(row->to_text("json").contains(QStringLiteral("Иск")));
    EXPECT_EQ(row->opt_text("prompt_version"), std::nullopt);
    const QString created = row->to_text("created_at");
    // Sets the time far back, so that the next cache_put would be caught if it renewed created_at.
    db->run("UPDATE ocr_cache SET created_at='2000-01-01T00:00:00.000Z'");
    pipe.cache_put(QStringLiteral("ab"), { { "markdown", "Б" }, { "prompt_version", "v2" } });
    row = db->query_one("SELECT * FROM ocr_cache WHERE image_sha256='ab'");
    EXPECT_EQ(row->to_text("created_at"), QStringLiteral("2000-01-01T00:00:00.000Z"));
    // The new reply has no engine, and the old "e1" must not survive: the reply is replaced whole,
    // not merged field by field.
    EXPECT_EQ(row->opt_text("engine"), std::nullopt);
    EXPECT_EQ(row->opt_text("prompt_version"), QStringLiteral("v2"));
    EXPECT_FALSE(created.isEmpty());
}

TEST_F(OcrTest, SecondRunIsServedFromTheCacheWithoutConsent)
{
    std::vector<PreparedPage> pages { scan_page(1, "a.pdf"), scan_page(2, "a.pdf"), scan_page(3, "b.jpg") };
    pages.push_back(scan_page(4));
    pages.back().text = QString(); // an empty text is text
    pages.push_back(scan_page(5));
    pages.back().image.reset(); // nothing to recognise
    std::vector<std::pair<int, int>> ticks;
    OcrPipeline pipe(*db, *client, { .progress = [&](int d, int t) { ticks.emplace_back(d, t); } });

    // Of the five pages three are selected; the one with text and the one without a picture are
    // left out. The three come from a.pdf and b.jpg, hence two files.
    const OcrPlan plan = pipe.plan(ptrs(pages));
    EXPECT_EQ(plan.pages_count, 3);
    EXPECT_EQ(plan.files_count, 2);
    EXPECT_EQ(plan.cached_count, 0);
    EXPECT_EQ(plan.images_count, 3);
    // The refusal comes before the first request, as the count of zero on the next line shows.
    EXPECT_THROW(pipe.run(ptrs(pages), std::nullopt), ConsentRequired);
    EXPECT_EQ(svc.count("/ocr/page"), 0u);

    const OcrRunResult first = pipe.run(ptrs(pages), consent_for(3));
    EXPECT_EQ(first.done.size(), 3u);
    EXPECT_EQ(first.requests, 3);
    EXPECT_EQ(ticks.back(), std::make_pair(3, 3));
    EXPECT_EQ(pages[0].ocr_engine, QStringLiteral("fake-ocr"));
    EXPECT_TRUE(pages[0].text->startsWith(QStringLiteral("текст ")));
    EXPECT_EQ(pages[3].text, QString());
    EXPECT_EQ(pages[4].text, std::nullopt);

    // The same pictures in other pages: nothing is sent, no consent needed.
    std::vector<PreparedPage> again { scan_page(1, "c.pdf"), scan_page(2, "c.pdf"), scan_page(3, "c.pdf") };
    ticks.clear();
    svc.clear_requests();
    EXPECT_EQ(pipe.plan(ptrs(again)).cached_count, 3);
    const OcrRunResult second = pipe.run(ptrs(again), std::nullopt);
    EXPECT_EQ(svc.count("/ocr/page"), 0u);
    EXPECT_EQ(second.requests, 0);
    EXPECT_EQ(second.done, ptrs(again));
    // Pages served from the cache are reported one at a time like the others, so progress still
    // reaches its total.
    EXPECT_EQ(ticks, (std::vector<std::pair<int, int>> { { 1, 3 }, { 2, 3 }, { 3, 3 } }));
    EXPECT_EQ(again[1].text, pages[1].text);

    // Nothing needed: no call at all.
    ticks.clear();
    // The previous run gave these pages their text, so none is selected now, and progress is not
    // called even once.
    EXPECT_TRUE(pipe.run(ptrs(again), std::nullopt).done.empty());
    EXPECT_TRUE(ticks.empty());
}

TEST_F(OcrTest, NeverMoreRequestsAtOnceThanAllowed)
{
    // The delay keeps requests open long enough to overlap; with instant answers the peak could
    // stay below the limit.
    svc.set_latency("/ocr/page", 40);
    for (int parallel : { 3, 1 }) {
        std::vector<PreparedPage> pages;
        // The seeds differ between the two passes (300 to 309, then 100 to 109), because both
        // share a database and cached pictures would send nothing.
        for (int i = 0; i < 10; ++i)
            pages.push_back(scan_page(100 * parallel + i));
        OcrPipeline pipe(*db, *client, { .max_parallel = parallel });
        const OcrRunResult r = pipe.run(ptrs(pages), consent_for(10));
        EXPECT_EQ(r.done.size(), 10u);
    }
    // The service saw at most three at once, and three did overlap.
    EXPECT_EQ(svc.peak_in_flight("/ocr/page"), 3);
}

TEST_F(OcrTest, UnclearPlacesAndDigitMismatchEscalate)
{
    // The three pages cover the three outcomes: unclear places, digits that disagree with the
    // hint, and a hint that the first pass confirms.
    std::vector<PreparedPage> pages { scan_page(1), scan_page(2, "b.pdf", QStringLiteral("ИНН 7707083893")),
        scan_page(3, "c.pdf", QStringLiteral("ИНН 7707083893")) };
    answer(*pages[0].image, "standard", ocr_reply("муть", { "строка 3", "строка 5", "печать" }));
    answer(*pages[0].image, "high", ocr_reply("ясно", { "печать" }, "fine"));
    // A letter stands where the hint has a zero, so the number breaks into 7707 and 83893 and no
    // longer equals 7707083893.
    answer(*pages[1].image, "standard", ocr_reply("ИНН 7707O83893"));
    answer(*pages[1].image, "high", ocr_reply("ИНН 7707083893"));
    answer(*pages[2].image, "standard", ocr_reply("ИНН 7707083893"));

    // A single worker makes the order of requests predictable, which the list of qualities and the
    // indexes into bodies below rely on.
    OcrPipeline pipe(*db, *client, { .max_parallel = 1 });
    const OcrRunResult r = pipe.run(ptrs(pages), consent_for(3));
    // Two requests each for the first two pages and one for the third.
    EXPECT_EQ(r.requests, 5);
    EXPECT_EQ(pages[0].text, QStringLiteral("ясно"));
    EXPECT_EQ(pages[0].unclear_count, 1); // escalated once only, however unclear
    EXPECT_EQ(pages[0].ocr_engine, QStringLiteral("fine"));
    EXPECT_EQ(pages[1].text, QStringLiteral("ИНН 7707083893"));
    EXPECT_EQ(pages[2].text, QStringLiteral("ИНН 7707083893"));

    const auto bodies = sent();
    std::set<std::string> ids;
    std::vector<std::string> qualities;
    for (const Json& b : bodies) {
        ids.insert(b["page_id"].get<std::string>());
        qualities.push_back(b["quality"].get<std::string>());
        EXPECT_EQ(b["page_id"].get<std::string>().size(), 24u);
    }
    EXPECT_EQ(ids.size(), 5u); // a new id for every request
    EXPECT_EQ(qualities, (std::vector<std::string> { "standard", "high", "standard", "high", "standard" }));
    // Index 2 is the first request for the second page, after the standard and high passes of the
    // first one.
    EXPECT_EQ(bodies[2]["text_layer_hint"], "ИНН 7707083893");
    EXPECT_TRUE(bodies[0]["text_layer_hint"].is_null());
    // The cache holds the final replies.
    EXPECT_EQ((*pipe.cache_get(pages[0].image->sha256))["markdown"], "ясно");

    // Without escalation the doubtful first pass is kept and cached.
    std::vector<PreparedPage> more { scan_page(4) };
    answer(*more[0].image, "standard", ocr_reply("муть", { "x" }));
    OcrPipeline plain(*db, *client, { .escalate = false });
    EXPECT_EQ(plain.run(ptrs(more), consent_for(1)).requests, 1);
    EXPECT_EQ(more[0].unclear_count, 1);
    EXPECT_EQ((*plain.cache_get(more[0].image->sha256))["markdown"], "муть");
}

TEST_F(OcrTest, FragmentsGoWithoutHintAndAreMergedAsOneTable)
{
    // The hint covers the whole table and no single fragment holds all its numbers, so comparing
    // them piece by piece would report false mismatches.
    PreparedPage page = scan_page(1, "table.pdf", QStringLiteral("Услуги 10 000, работы 5 000, итого 15 000"));
    // A page with fragments is sent as its fragments in place of its own picture: the plan below
    // counts four images, not five.
    page.fragments = { testing::picture(11), testing::picture(12), testing::picture(13), testing::picture(14) };
    answer(page.fragments[0], "standard",
        ocr_reply("| № | Наименование | Сумма |\n|---|---|---|\n| 1 | Услуги | 10 000 |"));
    answer(page.fragments[1], "standard", ocr_reply("|---|---|---|\n| 1 | Услуги | 10 000 |\n| 2 | Работы | 5 000 |"));
    answer(page.fragments[2], "standard", ocr_reply("| 2 | Работы | 5 000 |\n  | Итого | | 15 000 |  "));
    answer(page.fragments[3], "standard", ocr_reply(""));
    std::vector<PreparedPage> pages { page };

    OcrPipeline pipe(*db, *client);
    // One fragment cached already: the page is still to send.
    pipe.cache_put(page.fragments[3].sha256, { { "markdown", "" } });
    const OcrPlan plan = pipe.plan(ptrs(pages));
    EXPECT_EQ(plan.pages_count, 1);
    EXPECT_EQ(plan.images_count, 4);
    // A page counts as cached only when all its images are; one fragment out of four does not make
    // it so.
    EXPECT_EQ(plan.cached_count, 0);

    pipe.run(ptrs(pages), consent_for(1));
    // Three also means that no fragment was sent again at high quality on account of the page's
    // hint.
    EXPECT_EQ(svc.count("/ocr/page"), 3u); // the cached fragment is reused
    for (const Json& b : sent())
        EXPECT_TRUE(b["text_layer_hint"].is_null());
    // The second fragment repeats two lines of the first, and the third repeats one line of the
    // second; each is kept once. The indent of the last row stays because it is inside a fragment,
    // while the spaces at the very end are trimmed.
    EXPECT_EQ(pages[0].text,
        QStringLiteral("| № | Наименование | Сумма |\n|---|---|---|\n| 1 | Услуги | 10 000 |\n| 2 | Работы | 5 000 |\n"
                       "  | Итого | | 15 000 |"));
}

TEST_F(OcrTest, NetworkLossStopsTheRunAndTheNextRunResumes)
{
    std::vector<PreparedPage> pages;
    for (int i = 0; i < 10; ++i)
        pages.push_back(scan_page(i));
    answer(*pages[2].image, "standard", Reply::dropped_connection());
    std::vector<std::pair<int, int>> ticks;
    // With one worker the pages go in order, so exactly two are finished when the third loses its
    // connection.
    OcrPipeline pipe(*db, *client, { .max_parallel = 1, .progress = [&](int d, int t) { ticks.emplace_back(d, t); } });

    const OcrRunResult r = pipe.run(ptrs(pages), consent_for(10));
    EXPECT_TRUE(r.offline);
    EXPECT_EQ(r.done, (std::vector<PreparedPage*> { &pages[0], &pages[1] }));
    // The page whose request was lost is pending together with the seven that were not started, so
    // that a later run takes it up again.
    EXPECT_EQ(r.pending.size(), 8u);
    EXPECT_EQ(r.pending.front(), &pages[2]);
    EXPECT_TRUE(r.failed.empty());
    // The interrupted page is counted in progress too: 3 of 10, although only two pages are done.
    EXPECT_EQ(ticks.back(), std::make_pair(3, 10));
    EXPECT_EQ(svc.count("/ocr/page"), 3u);
    EXPECT_EQ(pages[2].text, std::nullopt);

    // The network is back: the rest is recognised, the first two from the cache.
    {
        std::lock_guard lock(replies_mutex);
        replies.clear();
    }
    svc.clear_requests();
    const OcrPlan plan = pipe.plan(ptrs(pages));
    // Pages that already have text are not selected, so consent is needed for the remaining eight
    // only.
    EXPECT_EQ(plan.pages_count, 8);
    const OcrRunResult again = pipe.run(ptrs(pages), consent_for(8));
    EXPECT_EQ(again.done.size(), 8u);
    EXPECT_EQ(svc.count("/ocr/page"), 8u);
    for (const PreparedPage& p : pages)
        EXPECT_TRUE(p.text.has_value());
}

TEST_F(OcrTest, QuotaStopsTheRunAfterThePagesInFlight)
{
    std::vector<PreparedPage> pages;
    for (int i = 0; i < 12; ++i) {
        pages.push_back(scan_page(200 + i));
        // Slow answers, so that the refusal comes while three are in flight.
        answer(*pages.back().image, "standard",
            Reply::chunked(200, "application/json",
                { testing::Chunk::pause(80), testing::Chunk::raw(R"({"markdown": "ок", "engine": "e"})") }));
    }
    // Replaces the slow answer set for this page in the loop, so the refusal arrives at once while
    // the other answers still wait 80 ms.
    answer(*pages[0].image, "standard", Reply::error(429, "quota_exceeded", "Лимит", 3600));
    OcrPipeline pipe(*db, *client, { .max_parallel = 4 });
    try {
        // An exhausted quota is thrown to the caller instead of being put in the result, so what
        // was recognised has to be read from the pages themselves.
        pipe.run(ptrs(pages), consent_for(12));
        ADD_FAILURE() << "no error";
    } catch (const api::ApiError& e) {
        EXPECT_EQ(e.code(), QStringLiteral("quota_exceeded"));
    }
    // Those in flight finished and were cached; nothing more was sent. The
    // refusal may come back before the other workers have taken their pages,
    // so up to three others were in flight, never a page beyond the first four.
    const std::size_t sent_n = svc.count("/ocr/page");
    EXPECT_GE(sent_n, 1u);
    EXPECT_LE(sent_n, 4u);
    int recognised = 0;
    for (const PreparedPage& p : pages)
        recognised += p.text.has_value();
    // Every request but the refused one gave a text. If all four were sent, three pages are
    // recognised and the next plan has nine.
    EXPECT_EQ(recognised, static_cast<int>(sent_n) - 1);
    EXPECT_EQ(pipe.plan(ptrs(pages)).pages_count, 12 - recognised);
}

TEST_F(OcrTest, RepeatableErrorsRefuseOnePageAndOthersFailOnePage)
{
    std::vector<PreparedPage> pages { scan_page(1), scan_page(2), scan_page(3) };
    answer(*pages[1].image, "standard", Reply::error(415, "unsupported_media"));
    OcrPipeline pipe(*db, *client, { .max_parallel = 1 });
    OcrRunResult r = pipe.run(ptrs(pages), consent_for(3));
    ASSERT_EQ(r.failed.size(), 1u);
    // This code is final for the page: it goes to failed with the code, and the run carries on
    // with the third page.
    EXPECT_EQ(r.failed[0], std::make_pair(&pages[1], QStringLiteral("unsupported_media")));
    EXPECT_EQ(r.done.size(), 2u);
    EXPECT_EQ(pages[1].text, std::nullopt);

    // A repeatable code that outlived the client's repeats is no page
    // failure yet, nor a lost network: the page is refused, the others go on.
    for (const char* code : { "internal", "upstream_error", "upstream_overloaded", "rate_limited" }) {
        // The same two seeds are used for every code. The second picture is in the cache after the
        // first pass, while the refused one is not cached and is requested again each time.
        std::vector<PreparedPage> more { scan_page(10), scan_page(11) };
        // The HTTP status is 503 in all four cases, so it is the code in the body that varies.
        answer(*more[0].image, "standard", Reply::error(503, code));
        r = pipe.run(ptrs(more), consent_for(2));
        EXPECT_TRUE(r.failed.empty()) << code;
        EXPECT_TRUE(r.pending.empty()) << code;
        EXPECT_FALSE(r.offline) << code;
        EXPECT_EQ(r.refused, (std::vector<OcrRefusal> { { &more[0], code, std::nullopt } })) << code;
        EXPECT_EQ(r.done, std::vector<PreparedPage*> { &more[1] }) << code;
        EXPECT_EQ(more[0].text, std::nullopt);
    }
    // A reply that is no JSON object: upstream_error too.
    std::vector<PreparedPage> bad { scan_page(20) };
    // The status is 200, yet a body that cannot be read as a reply is treated as a refusal and not
    // as recognised text.
    answer(*bad[0].image, "standard", Reply::text(200, "<html>"));
    r = pipe.run(ptrs(bad), consent_for(1));
    ASSERT_EQ(r.refused.size(), 1u);
    EXPECT_EQ(r.refused[0].code, "upstream_error");
}

TEST_F(OcrTest, ConsentForFewerPagesTouchesNothing)
{
    std::vector<PreparedPage> pages { scan_page(1), scan_page(2), scan_page(3) };
    OcrPipeline pipe(*db, *client);
    // One of the three pages can now be served without sending, so the run needs consent for two.
    pipe.cache_put(pages[0].image->sha256, { { "markdown", "из кэша" } });
    int calls = 0;
    pipe.progress = [&](int, int) { ++calls; };
    EXPECT_THROW(pipe.run(ptrs(pages), consent_for(1)), ConsentRequired);
    // Even the cached page is untouched: consent is checked before any text is filled in, so a
    // refused run leaves no page half done.
    EXPECT_EQ(pages[0].text, std::nullopt);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(svc.count("/ocr/page"), 0u);
    pipe.run(ptrs(pages), consent_for(2));
    EXPECT_EQ(pages[0].text, QStringLiteral("из кэша"));
    EXPECT_EQ(svc.count("/ocr/page"), 2u);
}

TEST_F(OcrTest, UnexpectedErrorEndsTheRunAfterJoiningWorkers)
{
    std::vector<PreparedPage> pages;
    for (int i = 0; i < 6; ++i)
        pages.push_back(scan_page(300 + i));
    // The callback throws when the second page is reported, while other workers may still be
    // waiting for their answers.
    OcrPipeline pipe(*db, *client, { .max_parallel = 3, .progress = [](int done, int) {
                                        if (done == 2)
                                            throw std::runtime_error("progress broke");
                                    } });
    EXPECT_THROW(pipe.run(ptrs(pages), consent_for(6)), std::runtime_error);
    // Every request was answered before run returned: no thread left behind.
    const std::size_t n = svc.count("/ocr/page");
    // Two pages must have been answered for the callback to throw. With three workers, at most two
    // more requests can have started by then, which gives the upper bound of four.
    EXPECT_GE(n, 2u);
    EXPECT_LE(n, 4u);
}

} // namespace
} // namespace verdolina::ocr
