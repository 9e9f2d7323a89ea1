/*
 * Builds payment schedules in decimal arithmetic and turns them into text tables. A builder rounds
 * its amounts to kopecks, validates them, then walks the months with a running balance, and the
 * last month takes whatever remains so that rounding leaves no residue. The builders run inside
 * guarded(), which turns arithmetic overflow into a ScheduleError. Totals, headers and tables are
 * derived from the finished rows and the kind.
 */
#include "schedules/schedule.h"

#include "util/iso_date.h"

#include <algorithm>

namespace verdolina::schedules {

namespace {

// Used for the intermediate steps of _pmt(), so that their rounding stays far below the kopeck to
// which the callers round the result.
const util::DecimalContext kPmtContext { 40, util::Rounding::HalfEven };

Decimal none_as_zero(const std::optional<Decimal>& d)
{
    return d ? *d : ZERO;
}

// Amounts of 10^26 and more cannot be held in kopecks at 28 digits; only an
// absurd rate gets there, so the rate is what the message names.
[[noreturn]] void too_large(const Decimal& rate)
{
    throw ScheduleError(QStringLiteral("Слишком большое число «%1».").arg(rate.to_qstring()));
}

// Runs one schedule computation; a result beyond the arithmetic is reported
// as a ScheduleError naming `quoted`.
template<class F> Schedule guarded(const Decimal& quoted, F&& compute)
{
    // Only overflow is translated; a ScheduleError from the checks inside passes through with its
    // own message.
    try {
        return compute();
    } catch (const util::DecimalOverflow&) {
        too_large(quoted);
    }
}

} // namespace

// Rounds to kopecks with halves going up, so 10.005 becomes 10.01.
Decimal q(const Decimal& x)
{
    return x.quantize(-2, util::Rounding::HalfUp);
}

QDate add_months(const QDate& d, int months)
{
    // Dates are written with four-digit years.
    const QDate out = util::add_months(d, months);
    if (!out.isValid())
        throw ScheduleError(QStringLiteral("Дата платежа выходит за пределы календаря (годы 1–9999)."));
    return out;
}

// Expects the amount already rounded: 0.004 has become 0.00 by then and is refused. It has to run
// before months is narrowed to int and used as a divisor.
void _check(const Decimal& principal, long long months)
{
    if (principal <= ZERO)
        throw ScheduleError(QStringLiteral("Сумма для графика платежей должна быть больше нуля."));
    if (months < 1 || months > 600)
        throw ScheduleError(QStringLiteral("Срок для графика платежей: от 1 до 600 месяцев."));
}

Decimal _monthly(const Decimal& rate)
{
    if (rate < ZERO)
        throw ScheduleError(QStringLiteral("Процентная ставка не может быть отрицательной."));
    // Turns a yearly percentage into a monthly fraction: 12 becomes 0.01.
    return rate / Decimal(1200);
}

// The level payment that brings pv down to fv in n months at monthly rate r: (pv * k - fv) * r /
// (k - 1), with k = (1 + r)^n. For pv 1000, r 0.01, n 2 and fv 0, k is 1.0201 and the payment
// about 507.512.
Decimal _pmt(const Decimal& pv, const Decimal& r, int n, const Decimal& fv)
{
    // Without interest k would be 1 and the formula would divide by zero, so the amount is split
    // evenly.
    if (r == ZERO)
        return (pv - fv) / Decimal(n);
    const Decimal one_r = Decimal::add(Decimal(1), r, kPmtContext);
    const Decimal k = Decimal::pow(one_r, static_cast<unsigned>(n), kPmtContext);
    const Decimal k1 = Decimal::sub(k, Decimal(1), kPmtContext);
    // A rate too small to move the factor at 40 digits is no rate at all.
    if (k1.is_zero())
        return (pv - fv) / Decimal(n);
    const Decimal num = Decimal::mul(Decimal::sub(Decimal::mul(pv, k, kPmtContext), fv, kPmtContext), r, kPmtContext);
    return Decimal::div(num, k1, kPmtContext);
}

// For 1000 at 12 percent over 2 months the payment is 507.51. The first month has 10.00 interest
// and 497.51 principal, leaving 502.49; the second has 5.02 interest and repays the 502.49.
Schedule annuity(const Decimal& principal, const Decimal& rate, long long months, const QDate& start)
{
    return guarded(rate, [&] {
        const Decimal P = q(principal);
        _check(P, months);
        const Decimal r = _monthly(rate);
        const int n = static_cast<int>(months);
        const Decimal pay = q(_pmt(P, r, n));
        Schedule s { QStringLiteral("annuity"), {}, P, rate };
        s.rows.reserve(static_cast<std::size_t>(n));
        Decimal balance = P;
        for (int i = 1; i <= n; ++i) {
            const Decimal interest = q(balance * r);
            // The last month repays the whole balance, so its payment can differ slightly from the
            // others.
            Decimal part = i == n ? balance : pay - interest;
            // A payment rounded up can use up the debt early; the cap keeps the balance from going
            // below zero, and later rows carry zeros.
            if (part > balance)
                part = balance;
            balance = balance - part;
            // Dates count from start, not from the previous row, so an adjustment in one month
            // does not carry into the next. The first payment falls one month after start.
            s.rows.push_back(Row { i, add_months(start, i), part + interest, part, interest, balance });
        }
        return s;
    });
}

// The principal part is constant and the interest shrinks with the balance. For 1000 at 12 percent
// over 3 months the parts are 333.33, 333.33 and 333.34, with interest of 10.00, 6.67 and 3.33.
Schedule equal_principal(const Decimal& principal, const Decimal& rate, long long months, const QDate& start)
{
    return guarded(rate, [&] {
        const Decimal P = q(principal);
        _check(P, months);
        const Decimal r = _monthly(rate);
        const int n = static_cast<int>(months);
        const Decimal share = q(P / Decimal(n));
        Schedule s { QStringLiteral("equal_principal"), {}, P, rate };
        s.rows.reserve(static_cast<std::size_t>(n));
        Decimal balance = P;
        for (int i = 1; i <= n; ++i) {
            const Decimal interest = q(balance * r);
            // The minimum matters when the share was rounded up: 0.05 over 9 months gives a share
            // of 0.01, so five months pay it and the remaining four pay zero.
            const Decimal part = i == n ? balance : std::min(share, balance);
            balance = balance - part;
            s.rows.push_back(Row { i, add_months(start, i), part + interest, part, interest, balance });
        }
        return s;
    });
}

Schedule installment(const Decimal& total, long long months, const QDate& start, const std::optional<Decimal>& advance)
{
    // There is no rate here, so an overflow message names the total instead.
    return guarded(total, [&] {
        const Decimal T = q(total);
        const Decimal A = q(none_as_zero(advance));
        _check(T, months);
        // Compared after rounding; an advance equal to the price is refused, as nothing would be
        // left to spread.
        if (A < ZERO || A >= T)
            throw ScheduleError(QStringLiteral("Первоначальный взнос должен быть меньше общей цены."));
        const int n = static_cast<int>(months);
        const Decimal share = q((T - A) / Decimal(n));
        Schedule s { QStringLiteral("installment"), {}, T, ZERO };
        s.rows.reserve(static_cast<std::size_t>(n) + 1);
        Decimal balance = T;
        if (!A.is_zero()) {
            balance = T - A;
            // Having neither number nor date sets this row apart: regular() leaves it out, and
            // table() prints the note and the signing wording instead.
            s.rows.push_back(
                Row { std::nullopt, std::nullopt, A, A, ZERO, balance, QStringLiteral("Первоначальный взнос") });
        }
        for (int i = 1; i <= n; ++i) {
            const Decimal part = i == n ? balance : std::min(share, balance);
            balance = balance - part;
            // With i - 1 the first payment falls on start itself, unlike in the annuity and
            // equal_principal schedules.
            s.rows.push_back(Row { i, add_months(start, i - 1), part, part, ZERO, balance });
        }
        return s;
    });
}

Schedule lease(const Decimal& cost, const Decimal& rate, long long months, const QDate& start,
    const std::optional<Decimal>& advance, const std::optional<Decimal>& buyout)
{
    return guarded(rate, [&] {
        const Decimal C = q(cost);
        const Decimal A = q(none_as_zero(advance));
        const Decimal B = q(none_as_zero(buyout));
        _check(C, months);
        if (A < ZERO || B < ZERO)
            throw ScheduleError(QStringLiteral("Аванс и выкупная стоимость не могут быть отрицательными."));
        const Decimal F = C - A;
        if (F <= ZERO)
            throw ScheduleError(QStringLiteral("Аванс должен быть меньше стоимости предмета лизинга."));
        // The payments have to cover F - B, so the buyout must leave something above zero to
        // repay.
        if (B >= F)
            throw ScheduleError(QStringLiteral("Выкупная стоимость должна быть меньше стоимости за вычетом аванса."));
        const Decimal r = _monthly(rate);
        const int n = static_cast<int>(months);
        // The buyout is the target balance. For a cost of 1000, advance 100, buyout 200, no
        // interest and 7 months, the payment is (900 - 200) / 7 = 100.
        const Decimal pay = q(_pmt(F, r, n, B));
        Schedule s { QStringLiteral("lease"), {}, C, rate };
        s.rows.reserve(static_cast<std::size_t>(n) + 2);
        Decimal balance = C;
        if (!A.is_zero()) {
            balance = C - A;
            s.rows.push_back(Row { std::nullopt, std::nullopt, A, A, ZERO, balance, QStringLiteral("Аванс") });
        }
        QDate last = start;
        for (int i = 1; i <= n; ++i) {
            const Decimal interest = q(balance * r);
            // Measured down to the buyout, not to zero, so the last month leaves exactly B.
            // Interest is still charged on the full balance, buyout included.
            const Decimal rest = balance - B;
            Decimal part = i == n ? rest : pay - interest;
            if (part > rest)
                part = rest;
            balance = balance - part;
            last = add_months(start, i - 1);
            s.rows.push_back(Row { i, last, part + interest, part, interest, balance });
        }
        // Clears the remaining B on the date of the last regular payment. Without a buyout the
        // balance is already zero and no row is added.
        if (!B.is_zero())
            s.rows.push_back(Row { std::nullopt, last, B, B, ZERO, ZERO, QStringLiteral("Выкупной платёж") });
        return s;
    });
}

namespace {

// Covers the unnumbered rows too, so the totals include an advance and a buyout. No rows give
// zero.
Decimal sum_of(const std::vector<Row>& rows, Decimal Row::*column)
{
    Decimal t = ZERO;
    for (const Row& r : rows)
        t = t + r.*column;
    return t;
}

} // namespace

Decimal Schedule::total() const
{
    return sum_of(rows, &Row::payment);
}
Decimal Schedule::total_interest() const
{
    return sum_of(rows, &Row::interest);
}
Decimal Schedule::total_principal() const
{
    return sum_of(rows, &Row::principal);
}

// Numbered rows are the monthly payments; an advance or buyout has no number and is left out.
std::vector<Row> Schedule::regular() const
{
    std::vector<Row> out;
    for (const Row& r : rows)
        if (r.n)
            out.push_back(r);
    return out;
}

// The column count has to match the cells built in table(): four for an installment, six
// otherwise.
QStringList Schedule::headers() const
{
    if (kind == u"lease")
        return { QStringLiteral("№"), QStringLiteral("Дата платежа"), QStringLiteral("Лизинговый платёж, руб."),
            QStringLiteral("Возмещение стоимости, руб."), QStringLiteral("Доход лизингодателя, руб."),
            QStringLiteral("Остаток, руб.") };
    if (kind == u"installment")
        return { QStringLiteral("№"), QStringLiteral("Дата платежа"), QStringLiteral("Сумма платежа, руб."),
            QStringLiteral("Остаток, руб.") };
    return { QStringLiteral("№"), QStringLiteral("Дата платежа"), QStringLiteral("Сумма платежа, руб."),
        QStringLiteral("Основной долг, руб."), QStringLiteral("Проценты, руб."),
        QStringLiteral("Остаток долга, руб.") };
}

std::vector<QStringList> Schedule::table() const
{
    const bool inst = kind == u"installment";
    std::vector<QStringList> out;
    out.reserve(rows.size() + 1);
    for (const Row& r : rows) {
        QStringList cells;
        cells << (r.n ? QString::number(*r.n) : r.note);
        cells << (r.date ? r.date->toString(QStringLiteral("dd.MM.yyyy")) : QStringLiteral("при подписании договора"));
        if (inst)
            cells << fmt_money(r.payment) << fmt_money(r.balance);
        else
            cells << fmt_money(r.payment) << fmt_money(r.principal) << fmt_money(r.interest) << fmt_money(r.balance);
        out.push_back(std::move(cells));
    }
    // The total row leaves date and balance blank but keeps the same number of cells as the rows
    // above.
    if (inst)
        out.push_back({ QStringLiteral("Итого"), QString(), fmt_money(total()), QString() });
    else
        out.push_back({ QStringLiteral("Итого"), QString(), fmt_money(total()), fmt_money(total_principal()),
            fmt_money(total_interest()), QString() });
    return out;
}

QString fmt_money(const std::optional<Decimal>& d)
{
    if (!d)
        return {};
    // Enough precision that any amount can be written.
    const int prec = static_cast<int>(std::max<std::int64_t>(28, d->digits() + d->exponent() + 4));
    const Decimal v = d->quantize(-2, util::Rounding::HalfUp, prec);
    // The coefficient holds the digits without sign or point, with the last two being kopecks:
    // 1234567.50 gives "123456750".
    std::string digits = v.coefficient().get_str();
    // Padding leaves at least one digit before the comma: 0.05 has the coefficient "5", becomes
    // "005" and prints as "0,05".
    while (digits.size() < 3)
        digits.insert(digits.begin(), '0');
    const std::string whole = digits.substr(0, digits.size() - 2);
    const std::string frac = digits.substr(digits.size() - 2);
    std::string grouped;
    const std::size_t n = whole.size();
    for (std::size_t i = 0; i < n; ++i) {
        // A space goes in wherever a multiple of three digits remains: "1234567" is split before
        // indexes 1 and 4 into "1 234 567".
        if (i > 0 && (n - i) % 3 == 0)
            grouped.push_back(' ');
        grouped.push_back(whole[i]);
    }
    // Taken from the rounded value, so -0.004 prints as "0,00" without a minus.
    const bool neg = v.negative() && !v.is_zero();
    return QString::fromStdString((neg ? "-" : "") + grouped + "," + frac);
}

} // namespace verdolina::schedules
