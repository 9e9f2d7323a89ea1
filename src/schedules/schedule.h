#pragma once
// Payment schedules computed on the computer, never by the model: an
// annuity loan, a loan with differentiated payments, an interest-free
// instalment plan with a down payment, and a lease with an advance and a
// buyout. Every amount is rounded to kopecks half-up; the remainder that
// rounding leaves is absorbed by the last regular row, so the balance after
// it is exactly zero (or exactly the buyout).
#include "util/decimal.h"
#include "util/error.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace verdolina::schedules {

using util::Decimal;

// Missing or invalid schedule data; the text is shown to the user unchanged.
class ScheduleError : public ValueError {
public:
    using ValueError::ValueError;
    const char* type_name() const noexcept override { return "ScheduleError"; }
};

inline const Decimal CENT = Decimal(false, 1, -2);
inline const Decimal ZERO = Decimal(0);
// Parsed amounts stay below 10^15.
inline const Decimal MONEY_LIMIT = Decimal(false, 1, 15);

struct Row {
    std::optional<int> n; // none for the advance, down payment and buyout rows
    std::optional<QDate> date; // none for rows paid at signing
    Decimal payment;
    Decimal principal;
    Decimal interest;
    Decimal balance;
    QString note = {};
    bool operator==(const Row&) const = default;
};

struct Schedule {
    QString kind; // annuity, equal_principal, installment, lease
    std::vector<Row> rows = {};
    Decimal principal = ZERO;
    Decimal rate = ZERO; // annual percent, as given
    bool operator==(const Schedule&) const = default;

    Decimal total() const;
    Decimal total_interest() const;
    Decimal total_principal() const;
    std::vector<Row> regular() const;
    // Column headings by kind; a new list each call.
    QStringList headers() const;
    // One list of cells per row, then the totals row; as many cells as
    // headers() gives.
    std::vector<QStringList> table() const;
};

// Rounded to kopecks, ties away from zero. ScheduleError when the amount
// has more digits than the arithmetic holds.
Decimal q(const Decimal& x);
// The same day `months` months later, clamped to the month's last day.
QDate add_months(const QDate& d, int months);

// Internal steps, visible for their tests.
void _check(const Decimal& principal, long long months);
Decimal _monthly(const Decimal& rate);
Decimal _pmt(const Decimal& pv, const Decimal& r, int n, const Decimal& fv = ZERO);

Schedule annuity(const Decimal& principal, const Decimal& rate, long long months, const QDate& start);
Schedule equal_principal(const Decimal& principal, const Decimal& rate, long long months, const QDate& start);
Schedule installment(
    const Decimal& total, long long months, const QDate& start, const std::optional<Decimal>& advance = std::nullopt);
Schedule lease(const Decimal& cost, const Decimal& rate, long long months, const QDate& start,
    const std::optional<Decimal>& advance = std::nullopt, const std::optional<Decimal>& buyout = std::nullopt);

// "1 234 567,80": kopecks, groups by a plain space, a decimal comma; the
// empty text for none.
QString fmt_money(const std::optional<Decimal>& d);

} // namespace verdolina::schedules
