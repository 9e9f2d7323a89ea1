// The consent journal and the check made before any picture is sent.
#include "ocr/consent.h"
#include "storage/database.h"
#include "storage/storage_fixtures.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace verdolina::ocr {
namespace {

using testing::TempDir;

// Each test gets a new journal in its own directory; dir is declared before db so that the
// database is closed before the directory goes.
struct ConsentTest : ::testing::Test {
    TempDir dir;
    std::unique_ptr<storage::Database> db = storage::open_database(dir / "data.db", testing::test_key('k'));

    static OcrPlan plan_of(int pages, int files)
    {
        OcrPlan p;
        p.pages_count = pages;
        p.files_count = files;
        return p;
    }

    // Turns the outcome of check_consent into a string that can be compared: the refusal's
    // message, or an empty string when the check passes. Exceptions of other types go through and
    // fail the test.
    QString refusal_of(const std::optional<OcrConsent>& c, int pages)
    {
        try {
            check_consent(*db, c, pages);
        } catch (const ConsentRequired& e) {
            return e.message();
        }
        return {};
    }
};

TEST_F(ConsentTest, PlanTextNamesPagesAndFilesInAgreementWithTheirCount)
{
    EXPECT_FALSE(plan_of(0, 0).needs_consent());
    EXPECT_TRUE(plan_of(1, 1).needs_consent());
    EXPECT_EQ(plan_of(1, 1).message(),
        QStringLiteral("Распознавание нейросетью: 1 стр. из 1 файла будут переданы провайдеру ИИ без обезличивания. "
                       "Страна передачи и получатель указаны в политике обработки персональных данных."));
    EXPECT_TRUE(plan_of(0, 0).message().startsWith(QStringLiteral("Распознавание нейросетью: 0 стр. из 0 файлов")));
    EXPECT_TRUE(plan_of(12345, 7).message().contains(QStringLiteral(": 12345 стр. из 7 файлов будут")));
    // Russian agreement goes by the last digits, not by size: 21 takes the same form as 1, while
    // 0, 3 and 7 take the other one. The page word is an abbreviation and does not change.
    EXPECT_TRUE(plan_of(30, 21).message().contains(QStringLiteral(": 30 стр. из 21 файла будут")));
    EXPECT_TRUE(plan_of(3, 3).message().contains(QStringLiteral(": 3 стр. из 3 файлов будут")));
}

TEST_F(ConsentTest, EveryDecisionIsJournalled)
{
    const OcrConsent yes = record_consent(*db, plan_of(5, 2), true);
    const OcrConsent no = record_consent(*db, plan_of(3, 1), false);
    EXPECT_EQ(yes, (OcrConsent { 5, 2, true, yes.consent_id }));
    EXPECT_EQ(no.pages_count, 3);
    EXPECT_FALSE(no.accepted);
    // Both ids are dereferenced below, so the test stops here if either is absent.
    ASSERT_TRUE(yes.consent_id && no.consent_id);
    EXPECT_NE(*yes.consent_id, *no.consent_id);

    const auto rows = db->query("SELECT * FROM ocr_consent ORDER BY id");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].to_int("accepted"), 1);
    EXPECT_EQ(rows[1].to_int("accepted"), 0);
    EXPECT_EQ(rows[1].to_text("provider"), CONSENT_RECIPIENT);
    EXPECT_EQ(rows[1].to_int("pages_count"), 3);
    EXPECT_EQ(rows[1].to_int("files_count"), 1);
    EXPECT_TRUE(rows[0].to_text("created_at").endsWith(QLatin1Char('Z')));
}

TEST_F(ConsentTest, CheckAcceptsOnlyJournalledConsentForEnoughPages)
{
    const OcrConsent yes = record_consent(*db, plan_of(4, 1), true);
    const OcrConsent no = record_consent(*db, plan_of(4, 1), false);
    // The id of a row that does exist but records a refusal; it is used below to show that finding
    // the row is not enough.
    const std::int64_t refused_row = *no.consent_id;

    // Nothing to send: nothing to consent to.
    for (int pages : { 0, -1 }) {
        EXPECT_EQ(refusal_of(std::nullopt, pages), QString());
        EXPECT_EQ(refusal_of(no, pages), QString());
        EXPECT_EQ(refusal_of(yes, pages), QString());
    }
    EXPECT_EQ(refusal_of(yes, 4), QString());
    EXPECT_EQ(refusal_of(yes, 3), QString());
    // The consent covers four pages: four or three pass, five do not.
    EXPECT_EQ(refusal_of(yes, 5), TOO_FEW_PAGES);
    EXPECT_EQ(refusal_of(std::nullopt, 1), NO_CONSENT);
    EXPECT_EQ(refusal_of(no, 1), NO_CONSENT);
    // Without an id there is nothing to look up, so this counts as no consent at all, whereas an
    // id that the journal does not confirm gets its own message below.
    EXPECT_EQ(refusal_of(OcrConsent { 4, 1, true }, 1), NO_CONSENT);
    // A record claiming acceptance counts only when the journal says so.
    EXPECT_EQ(refusal_of(OcrConsent { 4, 1, true, 9999 }, 1), NOT_IN_JOURNAL);
    EXPECT_EQ(refusal_of(OcrConsent { 4, 1, true, refused_row }, 1), NOT_IN_JOURNAL);
    // The check writes nothing.
    EXPECT_EQ(db->query("SELECT id FROM ocr_consent").size(), 2u);
}

TEST_F(ConsentTest, RecordKeepsThePlanCountsWithoutPages)
{
    const OcrConsent c = record_consent(*db, plan_of(7, 3), true);
    EXPECT_EQ(c.pages_count, 7);
    EXPECT_EQ(c.files_count, 3);
    // The set holds one element only if the ordering treats records with equal counts, decision
    // and id as equivalent.
    std::set<OcrConsent> keys { c, OcrConsent { 7, 3, true, c.consent_id } };
    EXPECT_EQ(keys.size(), 1u);
}

} // namespace
} // namespace verdolina::ocr
