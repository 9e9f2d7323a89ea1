// The rule engine: the deadlines each kind of event starts under each code,
// moved off non-working days and marked for checking where the calendar
// does not cover the year.
#include "deadlines/rules.h"

#include <gtest/gtest.h>

using namespace verdolina::deadlines;
using verdolina::util::Json;

namespace {

// The parsed value is dereferenced at once, so `iso` has to be a valid date in year-month-day
// form.
QDate D(const char* iso)
{
    return *parse_date(QString::fromLatin1(iso));
}

// Loaded on the first call and shared by all the tests, which only read it.
const ProdCalendar& cal()
{
    static const ProdCalendar c = ProdCalendar::load();
    return c;
}

// The fields are filled by position, so the order here has to follow EventFacts. The leading 7
// comes back in the expected keys as "ev7". Dates stay text, which lets a test pass one that does
// not parse.
EventFacts event(const char* kind, const char* date, std::optional<QString> final_date = std::nullopt,
    std::optional<std::int64_t> claim_days = std::nullopt)
{
    return EventFacts { 7, 3, QString::fromLatin1(date), QString::fromLatin1(kind), std::move(final_date), claim_days };
}

// An empty string gives a code that is present but empty, which is not the same input as
// std::nullopt, the case with no code at all.
std::optional<QString> code(const char* c)
{
    return QString::fromUtf8(c);
}

} // namespace

TEST(AddMonths, KeepsTheDayOrTakesTheMonthsLast)
{
    // A day the target month lacks becomes that month's last: 31 January plus 1 month is 29
    // February in 2024 and 28 February in 2023. Crossing a year works both ways, as 15 January
    // minus 1 month shows.
    const std::tuple<const char*, int, const char*> cases[] = {
        { "2024-01-31", 1, "2024-02-29" },
        { "2023-01-31", 1, "2023-02-28" },
        { "2024-11-30", 3, "2025-02-28" },
        { "2024-03-15", 12, "2025-03-15" },
        { "2024-05-31", 1, "2024-06-30" },
        { "2024-12-31", 2, "2025-02-28" },
        { "2024-01-15", -1, "2023-12-15" },
    };
    for (const auto& [from, months, to] : cases)
        EXPECT_EQ(add_months(D(from), months), D(to)) << from << " + " << months;
    EXPECT_EQ(add_years(D("2024-02-29"), 1), D("2025-02-28"));
}

TEST(EventDeadlines, DecisionWithoutFinalDateIsCountedFromTheEventAndFlagged)
{
    // With no final date the month runs from 1 March to 1 April, and the decision takes force the
    // day after, on 2 April. Both entries are marked for checking because the start is only
    // assumed.
    const auto out = event_deadlines(event("decision", "2024-03-01"), std::nullopt, cal());
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].key, QStringLiteral("ev7:appeal"));
    EXPECT_EQ(out[0].raw_due, D("2024-04-01"));
    EXPECT_EQ(out[0].due, D("2024-04-01"));
    EXPECT_TRUE(out[0].check);
    // Two reasons to check are joined by a semicolon: first the missing final date, then the
    // missing code, for which ГПК is assumed.
    EXPECT_EQ(out[0].note,
        QStringLiteral("считается от даты события — укажите дату изготовления решения в окончательной форме; процесс в "
                       "деле не указан — расчёт по ГПК"));
    EXPECT_EQ(out[0].basis, QStringLiteral("1 месяц со дня принятия решения в окончательной форме, ч. 2 ст. 321 ГПК РФ"));
    EXPECT_EQ(out[1].key, QStringLiteral("ev7:force"));
    EXPECT_EQ(out[1].due, D("2024-04-02"));
    EXPECT_TRUE(out[1].check);
    EXPECT_FALSE(out[1].moved());

    // A final date takes over as the start: 15 March plus 1 month is 15 April. With the code known
    // too, there is nothing left to check or to note.
    const auto fin = event_deadlines(event("decision", "2024-03-01", QStringLiteral("2024-03-15")), code("АПК"), cal());
    ASSERT_EQ(fin.size(), 2u);
    EXPECT_EQ(fin[0].start, D("2024-03-15"));
    EXPECT_EQ(fin[0].raw_due, D("2024-04-15"));
    EXPECT_FALSE(fin[0].check);
    EXPECT_EQ(fin[0].note, QString());
    EXPECT_TRUE(fin[0].basis.endsWith(QStringLiteral("ч. 1 ст. 259 АПК РФ")));

    // A final date in another format is treated like a missing one: counting falls back to the
    // event date and the result is marked for checking.
    const auto bad = event_deadlines(event("decision", "2024-03-01", QStringLiteral("15.03.2024")), code("ГПК"), cal());
    EXPECT_EQ(bad[0].start, D("2024-03-01"));
    EXPECT_TRUE(bad[0].check);
}

TEST(EventDeadlines, KindsAndCodes)
{
    // `keys` lists the expected deadlines in order, and `first_due` is the due date of the first
    // one, null where none is expected. `criminal` decides the outcome for "decision_copy":
    // without it the copy starts no deadline.
    struct Case {
        const char* kind;
        const char* proc;
        bool criminal;
        std::vector<const char*> keys;
        const char* first_due;
    };
    // Every row starts from 12 March 2025. Fifteen working days begin with 13 March and end on 2
    // April; the verdict's 15 calendar days end on 27 March; the claim's 30 days end on 11 April.
    const Case cases[] = {
        { "ruling", "АПК", false, { "ev7:private" }, "2025-04-14" },  // 1 month; 13 April is a Sunday
        { "ruling", "ГПК", false, { "ev7:private" }, "2025-04-02" },  // 15 working days
        { "ruling", "КАС", false, { "ev7:private" }, "2025-04-02" },
        { "resolution", "АПК", false, { "ev7:cassation" }, "2025-05-12" }, // 2 months, past the May holidays
        { "resolution", "ГПК", false, {}, nullptr },
        { "resolution", "КАС", false, {}, nullptr },
        { "appeal_ruling", "КАС", false, { "ev7:cassation" }, "2025-09-12" },
        { "verdict", "", false, { "ev7:upk_appeal", "ev7:upk_force" }, "2025-03-27" },
        { "decision_copy", "", false, {}, nullptr },
        { "decision_copy", "", true, { "ev7:upk_appeal_copy" }, "2025-03-27" },
        { "claim", "", false, { "ev7:claim", "ev7:claim:claim_court" }, "2025-04-11" },
        { "other", "ГПК", false, {}, nullptr },
        { "", "ГПК", false, {}, nullptr },
    };
    for (const Case& c : cases) {
        const auto out = event_deadlines(event(c.kind, "2025-03-12"), code(c.proc), cal(), QString(), 30, c.criminal);
        std::vector<std::string> keys;
        // Both sides become std::string so that the text is compared, not pointers, and a failure
        // prints readable keys.
        for (const Deadline& d : out)
            keys.push_back(d.key.toStdString());
        EXPECT_EQ(keys, std::vector<std::string>(c.keys.begin(), c.keys.end())) << c.kind << " " << c.proc;
        // A failed EXPECT_EQ does not stop the test, so the list may still be empty here and must
        // not be indexed unchecked.
        if (c.first_due && !out.empty()) {
            EXPECT_EQ(out[0].due, D(c.first_due)) << c.kind << " " << c.proc;
        }
    }
    // No code is given here either, but unlike the decision above this deadline carries no note
    // about it.
    const auto copy = event_deadlines(event("decision_copy", "2025-03-12"), std::nullopt, cal(), {}, 30, true);
    EXPECT_EQ(copy[0].note, QString());
    const auto res = event_deadlines(event("resolution", "2025-03-12"), code("АПК"), cal());
    // Marked for checking even though the code is given and the year is the same as in the
    // unmarked cases of other tests.
    EXPECT_TRUE(res[0].check);
    const auto kas = event_deadlines(event("appeal_ruling", "2025-03-12"), code("КАС"), cal());
    EXPECT_TRUE(kas[0].basis.startsWith(QStringLiteral("6 мес. со дня вступления в силу обжалуемого акта, ")));
}

TEST(EventDeadlines, VerdictOffASaturdayReadsItsThreePartBasis)
{
    // 1 March plus 15 days is Saturday 16 March, so the due date moves to Monday the 18th while
    // raw_due keeps the Saturday.
    const auto out = event_deadlines(event("verdict", "2024-03-01"), code("УПК"), cal());
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].raw_due, D("2024-03-16"));
    EXPECT_EQ(out[0].due, D("2024-03-18"));
    EXPECT_TRUE(out[0].moved());
    // The parts come in a fixed order: the legal basis, the sentence on the move with the unmoved
    // date, then the remark on a convict in custody.
    EXPECT_EQ(out[0].basis_text(),
        QStringLiteral("15 суток со дня постановления приговора, ч. 1 ст. 389.4 УПК РФ; перенос с нерабочего дня — ч. 2 "
                       "ст. 128 УПК РФ. Окончание 16.03.2024 — нерабочий день, перенесено на следующий рабочий. "
                       "Осуждённому, содержащемуся под стражей, — со дня вручения копии приговора"));
    // Force follows the moved due date: the day after the 18th, not after the 16th.
    EXPECT_EQ(out[1].due, D("2024-03-19"));
    // A deadline with nothing filled in gives an empty text, with no leftover separators.
    Deadline empty;
    EXPECT_EQ(empty.basis_text(), QString());
}

TEST(EventDeadlines, ClaimDaysFromTheEventTheArgumentOrTheDefault)
{
    // The event's own 10 days win over the argument's 45: 12 March plus 10 is 22 March. That is a
    // Saturday, hence the check on raw_due.
    const auto own = event_deadlines(event("claim", "2025-03-12", std::nullopt, 10), std::nullopt, cal(), {}, 45);
    EXPECT_EQ(own[0].raw_due, D("2025-03-22"));
    EXPECT_TRUE(own[0].basis.contains(QStringLiteral("срок из договора или претензии")));
    // An argument of 0 counts as not given, so the default of 30 days applies and the basis says
    // that a contract may set another term.
    const auto deflt = event_deadlines(event("claim", "2025-03-12"), std::nullopt, cal(), {}, 0);
    EXPECT_EQ(deflt[0].raw_due, D("2025-04-11"));
    EXPECT_TRUE(deflt[0].basis.startsWith(QStringLiteral("30 календарных дней")));
    EXPECT_TRUE(deflt[0].basis.contains(QStringLiteral("ч. 5 ст. 4 АПК РФ (если договором не установлен иной срок)")));
    // A claim deadline due on a Friday: the court may be addressed on the Saturday.
    const auto fri = event_deadlines(event("claim", "2025-03-04", std::nullopt, 10), std::nullopt, cal());
    EXPECT_EQ(fri[0].due, D("2025-03-14"));
    // The day after the last day to answer. It stays on the Saturday because a day that opens a
    // right is not moved to a working one.
    EXPECT_EQ(fri[1].due, D("2025-03-15"));
    EXPECT_EQ(fri[1].key, QStringLiteral("ev7:claim:claim_court"));
    // Days that would carry the end past any date give no deadline.
    for (std::int64_t days : { std::int64_t(1) << 40, -(std::int64_t(1) << 40) })
        EXPECT_TRUE(event_deadlines(event("claim", "2025-03-12", std::nullopt, days), std::nullopt, cal()).empty());
    // The same bound holds when the days come from the argument, which is used here since the
    // event has none of its own.
    EXPECT_TRUE(event_deadlines(event("claim", "2025-03-12"), std::nullopt, cal(), {}, std::int64_t(1) << 50).empty());
}

TEST(EventDeadlines, AYearOutsideTheCalendarIsFlagged)
{
    // 16 March 2027 is a Tuesday, so nothing moves, but the mark is set all the same because the
    // calendar does not cover that year.
    const auto out = event_deadlines(event("verdict", "2027-03-01"), std::nullopt, cal());
    EXPECT_TRUE(out[0].check);
    EXPECT_FALSE(out[0].moved());
    const auto adopted = event_deadlines(event("verdict", "2026-03-02"), std::nullopt, cal());
    EXPECT_FALSE(adopted[0].check);
    // From late December 2026 into the January holidays of 2027, which only
    // art. 112 gives: moved past 8 January and marked for checking.
    const auto january = event_deadlines(event("verdict", "2026-12-20"), std::nullopt, cal());
    // 20 December plus 15 days is 4 January, inside the holidays. The 8th is a Friday, so the
    // weekend carries the due date on to Monday the 11th.
    EXPECT_EQ(january[0].raw_due, D("2027-01-04"));
    EXPECT_EQ(january[0].due, D("2027-01-11"));
    EXPECT_TRUE(january[0].check);
    EXPECT_TRUE(january[1].check);
}

TEST(EventDeadlines, DatesAtTheEndsOfTheCalendarGiveNoDeadlineAndNeverHang)
{
    // Outside the case years: no deadline, whatever the kind.
    for (const char* kind : { "decision", "ruling", "appeal_ruling", "verdict", "claim" })
        for (const char* date : { "9999-12-15", "9999-12-31", "2101-01-01", "1899-12-31", "0001-01-01" })
            EXPECT_TRUE(event_deadlines(event(kind, date), code("АПК"), cal()).empty()) << kind << " " << date;
    // The limits apply to the final date too, even when the event date itself is ordinary.
    EXPECT_TRUE(
        event_deadlines(event("decision", "2024-03-01", QStringLiteral("9999-12-20")), std::nullopt, cal()).empty());
    // The last case year still counts, into the next one.
    const auto last = event_deadlines(event("decision", "2100-12-15"), std::nullopt, cal());
    ASSERT_EQ(last.size(), 2u);
    // Only the start has to lie within the case years; the end may fall in 2101.
    EXPECT_EQ(last[0].raw_due, D("2101-01-15"));
    // An end past 9999 leaves the calendar: _mk gives nothing.
    EXPECT_FALSE(_mk(cal(), QStringLiteral("k"), QStringLiteral("t"), add_months(D("9999-12-15"), 1),
        QStringLiteral("b"), {}, D("9999-12-15")));
    // QDate accepts the year 10000, so a valid date alone is not enough and the upper limit needs
    // its own check.
    EXPECT_FALSE(_mk(
        cal(), QStringLiteral("k"), QStringLiteral("t"), QDate(10000, 1, 3), QStringLiteral("b"), {}, D("9999-12-15")));
    // The limit is inclusive: the last day of 9999 still gives a deadline.
    EXPECT_TRUE(_mk(
        cal(), QStringLiteral("k"), QStringLiteral("t"), D("9999-12-31"), QStringLiteral("b"), {}, D("9999-12-15")));
}

TEST(EventDeadlines, TheRightToSueIsNeverOverdueAndCitesTheArbitrationCodeOnlyUnderIt)
{
    // Only АПК gets its article cited. Any other code, or none, gets the advice to check the term
    // instead.
    const std::pair<const char*, const char*> cases[] = {
        { "АПК", "по истечении срока ответа на претензию, ч. 5 ст. 4 АПК РФ" },
        { "ГПК", "по истечении срока ответа на претензию; проверьте претензионный срок по закону или договору" },
        { nullptr, "по истечении срока ответа на претензию; проверьте претензионный срок по закону или договору" },
    };
    for (const auto& [proc, basis] : cases) {
        const auto out
            = event_deadlines(event("claim", "2025-03-04", std::nullopt, 10), proc ? code(proc) : std::nullopt, cal());
        ASSERT_EQ(out.size(), 2u);
        EXPECT_FALSE(out[0].opens_right);
        EXPECT_TRUE(out[1].opens_right);
        EXPECT_EQ(out[1].basis, QString::fromUtf8(basis)) << (proc ? proc : "none");
    }
    // Copied out of the vector, which is a temporary and gone after this statement.
    const Deadline right = event_deadlines(event("claim", "2025-03-04", std::nullopt, 10), code("ГПК"), cal())[1];
    EXPECT_EQ(right.due, D("2025-03-15"));
    // Five days ahead it is "soon" like a deadline, but on its own day it turns "ok" where a
    // deadline would say "today".
    EXPECT_EQ(right.status(D("2025-03-10")), QStringLiteral("soon"));
    EXPECT_EQ(right.status(D("2025-03-15")), QStringLiteral("ok"));
    EXPECT_EQ(right.status(D("2026-11-19")), QStringLiteral("ok")) << "614 days later, still not overdue";
    // The last day to answer does run out.
    EXPECT_EQ(
        event_deadlines(event("claim", "2025-03-04", std::nullopt, 10), code("ГПК"), cal())[0].status(D("2025-03-15")),
        QStringLiteral("overdue"));
}

TEST(Deadline, StatusThresholds)
{
    Deadline d;
    d.due = D("2025-03-10");
    EXPECT_EQ(d.status(D("2025-03-11")), QStringLiteral("overdue"));
    EXPECT_EQ(d.status(D("2025-03-10")), QStringLiteral("today"));
    // The default window is 7 days, inclusive: 3 March is exactly 7 days ahead and "soon", 2 March
    // is 8 and "ok" until the second argument widens the window to 8.
    EXPECT_EQ(d.status(D("2025-03-03")), QStringLiteral("soon"));
    EXPECT_EQ(d.status(D("2025-03-02")), QStringLiteral("ok"));
    EXPECT_EQ(d.status(D("2025-03-02"), 8), QStringLiteral("soon"));
    // Done wins over the date, even one already past.
    d.done = true;
    EXPECT_EQ(d.status(D("2025-03-11")), QStringLiteral("done"));
}

TEST(KindFromDocType, TableOrderDecides)
{
    // Some types match more than one kind, and the more specific has to win: a copy of a decision
    // is not a decision. Letter case does not matter, and a type that matches nothing gives no
    // kind.
    const std::pair<const char*, const char*> cases[] = {
        { "Копия решения суда", "decision_copy" },
        { "ПРИГОВОР", "verdict" },
        { "Определение апелляционного суда", "appeal_ruling" },
        { "Претензия", "claim" },
        { "Решение", "decision" },
        { "Ёлка", nullptr },
        { "", nullptr },
    };
    for (const auto& [type, kind] : cases) {
        const auto got = kind_from_doc_type(QString::fromUtf8(type));
        EXPECT_EQ(got, kind ? std::optional(QString::fromLatin1(kind)) : std::nullopt) << type;
    }
    // With no type the file name decides, and the underscore between its words does not prevent
    // the match.
    EXPECT_EQ(kind_from_doc_type(std::nullopt, QStringLiteral("Апелляционное_определение.docx")),
        QStringLiteral("appeal_ruling"));
    // The type alone would give "decision", as in the table above; the file name turns it into the
    // more specific kind.
    EXPECT_EQ(kind_from_doc_type(QStringLiteral("Решение"), QStringLiteral("Апелляционное определение.pdf")),
        QStringLiteral("appeal_ruling"));
}
