// Payment schedules: the worked examples, rounding and month ends, the
// bounds and their order, and the invariants over random inputs.
#include "schedules/schedule.h"
#include "support/user_error.h"

#include <QDate>
#include <gtest/gtest.h>
#include <random>

using namespace verdolina::schedules;
using verdolina::util::Decimal;

namespace {

// Dereferences the optional without a check, so pass only literals that Decimal::from_string
// accepts.
Decimal D(const char* s)
{
    return *Decimal::from_string(s);
}

// One expected row. An empty n marks a row outside the numbered instalments, such as an advance or
// a buyout, and an empty date marks a row without a date. Amounts are kept as text and turned into
// decimals when compared, so they never pass through floating point.
struct Expect {
    std::optional<int> n;
    const char* date; // dd.MM.yyyy or ""
    const char* payment;
    const char* principal;
    const char* interest;
    const char* balance;
    const char* note = "";
};

void expect_rows(const Schedule& s, const std::vector<Expect>& want)
{
    // The sizes must agree before the loop indexes s.rows. ASSERT leaves only this helper, not the
    // calling test, so the caller's later checks still run.
    ASSERT_EQ(s.rows.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        const Row& r = s.rows[i];
        const Expect& w = want[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(r.n, w.n);
        // A row without a date gives a null QString, which Qt treats as equal to the empty string
        // expected for it.
        EXPECT_EQ(r.date ? r.date->toString("dd.MM.yyyy") : QString(), QString::fromUtf8(w.date));
        EXPECT_EQ(r.payment, D(w.payment));
        EXPECT_EQ(r.principal, D(w.principal));
        EXPECT_EQ(r.interest, D(w.interest));
        EXPECT_EQ(r.balance, D(w.balance));
        EXPECT_EQ(r.note, QString::fromUtf8(w.note));
    }
}

// The last day of January in a leap year. February has to shorten it to the 29th, and March has to
// return to the 31st, which fails if each date is derived from the previous row instead of from
// the start date.
const QDate kJan31(2024, 1, 31);

} // namespace

TEST(Schedules, AnnuityWorkedExample)
{
    // 12 percent a year is 1 percent a month. Row 1: interest 10.00, so 340.02 repays 330.02 and
    // leaves 669.98. Row 2: 6.6998 rounds to 6.70, principal 333.32, leaving 336.66. Row 3 repays
    // that whole balance plus 3.37 interest, hence 340.03.
    const Schedule s = annuity(D("1000.00"), Decimal(12), 3, kJan31);
    expect_rows(s,
        { { 1, "29.02.2024", "340.02", "330.02", "10.00", "669.98" },
            { 2, "31.03.2024", "340.02", "333.32", "6.70", "336.66" },
            { 3, "30.04.2024", "340.03", "336.66", "3.37", "0.00" } });
    EXPECT_EQ(s.kind, "annuity");
    EXPECT_EQ(s.rows[0].payment.to_string(), "340.02"); // always two places
}

TEST(Schedules, LeaseWorkedExample)
{
    // The advance brings 1200.00 down to 1000.00 before interest is counted. The first instalment
    // falls on the start date yet already bears a month's interest, 10.00. The instalments stop at
    // 100.00, which the buyout row clears on the date of the last instalment.
    const Schedule s = lease(D("1200.00"), Decimal(12), 2, kJan31, D("200.00"), D("100.00"));
    expect_rows(s,
        { { std::nullopt, "", "200.00", "200.00", "0", "1000.00", "Аванс" },
            { 1, "31.01.2024", "457.76", "447.76", "10.00", "552.24" },
            { 2, "29.02.2024", "457.76", "452.24", "5.52", "100.00" },
            { std::nullopt, "29.02.2024", "100.00", "100.00", "0", "0", "Выкупной платёж" } });
    EXPECT_EQ(s.regular().size(), 2u);
    // The total takes in the unnumbered rows too: 200.00 + 2 × 457.76 + 100.00 = 1215.52.
    EXPECT_EQ(s.total(), D("1215.52"));
}

TEST(Schedules, ZeroRateRoundingAndMonthEnds)
{
    // At rate zero the usual annuity formula becomes 0/0, so the payment has to be a plain share:
    // 1000 / 3 gives 333.33, and the last row takes the remaining 333.34.
    const Schedule z = annuity(D("1000"), Decimal(0), 3, kJan31);
    expect_rows(z,
        { { 1, "29.02.2024", "333.33", "333.33", "0.00", "666.67" },
            { 2, "31.03.2024", "333.33", "333.33", "0.00", "333.34" },
            { 3, "30.04.2024", "333.34", "333.34", "0.00", "0.00" } });
    // Instalments and leases start on the start date itself.
    const Schedule inst = installment(D("3"), 3, kJan31);
    EXPECT_EQ(inst.rows[0].date, kJan31);
    EXPECT_EQ(inst.rows[1].date, QDate(2024, 2, 29));
    EXPECT_EQ(inst.rows[2].date, QDate(2024, 3, 31));
    // Half-up share: 0.125 -> 0.13, the last row absorbs the rest.
    expect_rows(installment(D("0.25"), 2, kJan31),
        { { 1, "31.01.2024", "0.13", "0.13", "0", "0.12" }, { 2, "29.02.2024", "0.12", "0.12", "0", "0.00" } });
    // Rounding repaid everything early: later rows pay nothing.
    const Schedule tiny = installment(D("0.05"), 10, kJan31);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(tiny.rows[static_cast<std::size_t>(i)].payment, D(i < 5 ? "0.01" : "0")) << i;
    // The same cap in an annuity: 0.01 / 2 rounds up to 0.01, so the first row takes the whole
    // debt.
    const Schedule cent = annuity(D("0.01"), Decimal(0), 2, kJan31);
    EXPECT_EQ(cent.rows[0].payment, D("0.01"));
    EXPECT_EQ(cent.rows[1].payment, D("0"));
    // Outside a leap year the 31st shortens to the 28th. A shift of zero months changes nothing,
    // and a negative shift may cross into the previous year.
    EXPECT_EQ(add_months(QDate(2023, 1, 31), 1), QDate(2023, 2, 28));
    EXPECT_EQ(add_months(kJan31, 0), kJan31);
    EXPECT_EQ(add_months(QDate(2024, 3, 15), -3), QDate(2023, 12, 15));
    // Amounts are rounded half-up on entry.
    EXPECT_EQ(installment(D("100.005"), 1, kJan31).principal, D("100.01"));
    // A down payment row comes first; none for zero or nothing.
    EXPECT_EQ(installment(D("100"), 2, kJan31, D("40")).rows[0].note, "Первоначальный взнос");
    // Exactly two rows means that a zero down payment adds none, although the argument was passed.
    EXPECT_EQ(installment(D("100"), 2, kJan31, D("0")).rows.size(), 2u);
    EXPECT_EQ(lease(D("100"), Decimal(10), 2, kJan31).rows.size(), 2u);
}

TEST(Schedules, BoundsInTheirOrder)
{
    const QString amount = QStringLiteral("Сумма для графика платежей должна быть больше нуля.");
    const QString term = QStringLiteral("Срок для графика платежей: от 1 до 600 месяцев.");
    const QString rate = QStringLiteral("Процентная ставка не может быть отрицательной.");
    // Several cases break more than one bound at once, and the expected text shows which is tested
    // first: amount, then term, then rate. For a lease, a negative advance is reported before a
    // negative rate, and the rate comes up only once advance and buyout are acceptable. The amount
    // is judged after rounding, so 0.004 counts as zero. Equality is refused as well: an advance
    // of 40 with a buyout of 60 uses up the whole price of 100.
    const std::vector<std::pair<std::function<void()>, QString>> cases = {
        { [] { annuity(D("0.004"), Decimal(1), 12, kJan31); }, amount },
        { [] { annuity(Decimal(0), Decimal(-1), 0, kJan31); }, amount },
        { [] { annuity(Decimal(100), Decimal(-1), 0, kJan31); }, term },
        { [] { equal_principal(Decimal(100), Decimal(-1), 601, kJan31); }, term },
        { [] { equal_principal(Decimal(100), Decimal(-1), 600, kJan31); }, rate },
        { [] { installment(Decimal(100), 2, kJan31, Decimal(100)); },
            QStringLiteral("Первоначальный взнос должен быть меньше общей цены.") },
        { [] { installment(Decimal(100), 2, kJan31, Decimal(-1)); },
            QStringLiteral("Первоначальный взнос должен быть меньше общей цены.") },
        { [] { lease(Decimal(100), Decimal(-1), 2, kJan31, Decimal(-1)); },
            QStringLiteral("Аванс и выкупная стоимость не могут быть отрицательными.") },
        { [] { lease(Decimal(100), Decimal(1), 2, kJan31, Decimal(100)); },
            QStringLiteral("Аванс должен быть меньше стоимости предмета лизинга.") },
        { [] { lease(Decimal(100), Decimal(1), 2, kJan31, Decimal(40), Decimal(60)); },
            QStringLiteral("Выкупная стоимость должна быть меньше стоимости за вычетом аванса.") },
        { [] { lease(Decimal(100), Decimal(-1), 2, kJan31, Decimal(40), Decimal(10)); }, rate },
        // Beyond kopecks at 28 digits: the rate is named.
        { [] { annuity(Decimal(1000), D("1e30"), 12, kJan31); }, QStringLiteral("Слишком большое число «1E+30».") },
        { [] { annuity(Decimal(1000), Decimal(1), 600, QDate(9990, 1, 1)); },
            QStringLiteral("Дата платежа выходит за пределы календаря (годы 1–9999).") },
    };
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(verdolina::testing::error_text<ScheduleError>(cases[i].first), cases[i].second) << i;
    // 600 months is the highest term allowed; 601 is refused above.
    EXPECT_NO_THROW(annuity(Decimal(1000), Decimal(12), 600, kJan31));
    // A rate too small to register at 40 digits is no rate.
    EXPECT_EQ(annuity(Decimal(300), D("1e-60"), 3, kJan31).rows[0].payment, D("100.00"));
}

TEST(Schedules, InvariantsOverRandomInputs)
{
    // The fixed seed makes runs of one build repeat, so a traced iteration number can be
    // reproduced. Another toolchain may see other inputs, because the standard does not fix the
    // algorithm of uniform_int_distribution.
    std::mt19937_64 rng(20241219);
    auto pick = [&](long lo, long hi) { return std::uniform_int_distribution<long>(lo, hi)(rng); };
    // Divides the whole number of kopecks and drops the remainder, so the part has exactly two
    // places: a third of 1000.00 is 333.33. It relies on d having exponent -2, as amount does.
    auto part_of = [](const Decimal& d, long k) { return Decimal(false, mpz_class(d.coefficient() / k), -2); };
    for (int iter = 0; iter < 400; ++iter) {
        const Decimal amount(false, pick(1, 100'000'000'000L), -2);
        // Gives a yearly rate from 0 to 50 percent with two to four decimal places, zero included.
        const Decimal rate(false, pick(0, 5000), -2 - pick(0, 2));
        const long long months = pick(1, iter % 20 == 0 ? 600 : 60);
        // The latest start is in 2054, so even 600 months later the dates stay far below the
        // calendar's upper limit of year 9999.
        const QDate start = QDate(2000, 1, 1).addDays(pick(0, 20000));
        const int kind = static_cast<int>(iter % 4);
        Schedule s;
        Decimal buyout(0);
        // The balance is followed from the full price, since a down payment or an advance is
        // itself a row that lowers it.
        Decimal base = amount;
        if (kind == 0)
            s = annuity(amount, rate, months, start);
        else if (kind == 1)
            s = equal_principal(amount, rate, months, start);
        else if (kind == 2)
            s = installment(amount, months, start, pick(0, 1) ? Decimal(0) : part_of(amount, 3));
        else {
            const Decimal adv = part_of(amount, 5);
            buyout = pick(0, 1) ? Decimal(0) : part_of(amount, 10);
            // lease() refuses a buyout that is not below the price less the advance, so such a
            // draw must not reach it.
            if (amount - adv <= buyout)
                continue;
            s = lease(amount, rate, months, start, adv, buyout);
        }
        SCOPED_TRACE(iter);
        Decimal balance = base;
        const Row* last_regular = nullptr;
        // Ties each row to the one before it: the payment splits exactly into principal and
        // interest, and the balance falls by exactly the principal. As the comparisons are exact,
        // a single kopeck lost to rounding would end the test.
        for (const Row& r : s.rows) {
            ASSERT_EQ(r.payment, r.principal + r.interest);
            ASSERT_EQ(r.balance, balance - r.principal);
            ASSERT_GE(r.principal, Decimal(0));
            ASSERT_GE(r.interest, Decimal(0));
            ASSERT_GE(r.balance, Decimal(0));
            balance = r.balance;
            if (r.n)
                last_regular = &r;
        }
        ASSERT_EQ(s.regular().size(), static_cast<std::size_t>(months));
        // The pointer is set because the line above has just confirmed at least one numbered row.
        // The numbered rows must end at the buyout, which is zero for the other kinds, and the
        // very last row must end at zero.
        ASSERT_EQ(last_regular->balance, buyout);
        ASSERT_EQ(s.rows.back().balance, Decimal(0));
    }
}

TEST(Schedules, MoneyTextAndTable)
{
    // Rounding has to come before grouping: 999.995 becomes 1000.00 and only then needs a
    // separator. 1e20 must be written out in full and is too large for a 64-bit integer.
    const std::vector<std::pair<const char*, const char*>> cases = {
        { "1234567.8", "1 234 567,80" },
        { "-1234.5", "-1 234,50" },
        { "0", "0,00" },
        { "100", "100,00" },
        { "999.995", "1 000,00" },
        { "0.005", "0,01" },
        { "1e20", "100 000 000 000 000 000 000,00" },
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(fmt_money(D(in)), QString::fromUtf8(out)) << in;
    EXPECT_EQ(fmt_money(std::nullopt), "");

    const Schedule inst = installment(D("100"), 2, kJan31, D("40"));
    const auto t = inst.table();
    // The down payment, two instalments and the total. Rows of an instalment plan have four cells,
    // without the split into principal and interest that a lease shows.
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t[0], QStringList({ "Первоначальный взнос", "при подписании договора", "40,00", "60,00" }));
    EXPECT_EQ(t[1], QStringList({ "1", "31.01.2024", "30,00", "30,00" }));
    EXPECT_EQ(t[3], QStringList({ "Итого", "", "100,00", "" }));
    EXPECT_EQ(inst.headers().size(), 4);

    const Schedule ls = lease(D("1200.00"), Decimal(12), 2, kJan31, D("200.00"), D("100.00"));
    const auto lt = ls.table();
    // The advance row has no date, so the table prints these words in its place; the buyout row
    // has one and shows it.
    EXPECT_EQ(lt[0][1], "при подписании договора");
    EXPECT_EQ(lt[3][0], "Выкупной платёж");
    EXPECT_EQ(lt[3][1], "29.02.2024");
    // The principal column adds up to the price, 200.00 + 447.76 + 452.24 + 100.00, and the
    // interest column to 10.00 + 5.52; together they make the paid total.
    EXPECT_EQ(lt[4], QStringList({ "Итого", "", "1 215,52", "1 200,00", "15,52", "" }));
    EXPECT_EQ(ls.headers()[2], "Лизинговый платёж, руб.");

    // A kind that the form reader rejects as unknown, and no rows. The table must still have its
    // total line, and the headers use the layout with six columns.
    Schedule empty { QStringLiteral("monthly") };
    EXPECT_EQ(empty.table(), std::vector<QStringList>({ { "Итого", "", "0,00", "0,00", "0,00", "" } }));
    EXPECT_EQ(empty.headers()[5], "Остаток долга, руб.");
    // Writing to the returned list must not change what the next call returns.
    QStringList h = empty.headers();
    h[0] = "x";
    EXPECT_EQ(empty.headers()[0], "№");
}
