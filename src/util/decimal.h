#pragma once
// Exact decimal numbers for money: a sign, a coefficient of any length and a
// power of ten, after the General Decimal Arithmetic rules. The value keeps
// the digits it was read with (2.50 stays 2.50), arithmetic rounds to the
// precision of a context, and rounding to a quantum is a separate step.
// No double ever holds an amount.
#include <QString>
#include <compare>
#include <cstdint>
#include <gmpxx.h>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace verdolina::util {

enum class Rounding {
    HalfEven, // ties to the even digit
    HalfUp, // ties away from zero
};

struct DecimalContext {
    int precision = 28;
    Rounding rounding = Rounding::HalfEven;
};

// A quantised result that needs more digits than the context's precision.
class DecimalOverflow : public std::runtime_error {
public:
    DecimalOverflow()
        : std::runtime_error("decimal result exceeds the precision")
    {
    }
};

class Decimal {
public:
    Decimal() = default;
    Decimal(long long value); // NOLINT: integers are decimals
    Decimal(int value)
        : Decimal(static_cast<long long>(value))
    {
    }
    // sign (true: negative), coefficient (>= 0), exponent
    Decimal(bool negative, mpz_class coefficient, std::int64_t exponent);

    // The numeric-string grammar: optional sign, digits with at most one
    // point (digits on at least one side), optional exponent "e"/"E" with an
    // optionally signed integer. Nothing else: no blanks, no "NaN". Exponents
    // beyond +-999999999 are refused.
    static std::optional<Decimal> from_string(std::string_view text);
    // The shortest digits that read back as the same double (0.1 is 0.1);
    // none for an infinity or not-a-number.
    static std::optional<Decimal> from_double(double value);

    bool negative() const { return negative_; }
    const mpz_class& coefficient() const { return coef_; }
    std::int64_t exponent() const { return exp_; }
    bool is_zero() const { return coef_ == 0; }
    // Digits of the coefficient (1 for zero).
    std::int64_t digits() const;
    // The value is a whole number (1.0, 1E+1 and 12.00 are).
    bool is_integral() const;
    // The whole value, saturated to the int64 range; requires is_integral().
    std::int64_t to_int64_saturated() const;
    // A whole value as its decimal digits, a minus first when negative.
    std::string integer_string() const;

    // The standard scientific string of decimal arithmetic, trailing
    // zeros kept: "2.50", "1E+3", "-0.01", "1E-7".
    std::string to_string() const;
    QString to_qstring() const { return QString::fromStdString(to_string()); }

    Decimal operator-() const;
    Decimal abs() const;

    static Decimal add(const Decimal& a, const Decimal& b, const DecimalContext& ctx = {});
    static Decimal sub(const Decimal& a, const Decimal& b, const DecimalContext& ctx = {});
    static Decimal mul(const Decimal& a, const Decimal& b, const DecimalContext& ctx = {});
    // std::domain_error for a zero divisor.
    static Decimal div(const Decimal& a, const Decimal& b, const DecimalContext& ctx = {});
    // a to the power n (n >= 0), computed exactly and rounded once.
    static Decimal pow(const Decimal& a, unsigned n, const DecimalContext& ctx = {});
    // Rounded to the exponent `exp` with `mode`; DecimalOverflow when the
    // result has more digits than `precision`.
    Decimal quantize(std::int64_t exp, Rounding mode, int precision = 28) const;
    // Rounded to `ctx`'s precision (the value unchanged when it fits).
    Decimal rounded(const DecimalContext& ctx) const;

    // Numeric comparison: 1.0 == 1.00, -0 == 0.
    friend std::strong_ordering operator<=>(const Decimal& a, const Decimal& b);
    friend bool operator==(const Decimal& a, const Decimal& b) { return (a <=> b) == 0; }
    // The same digits and exponent, not only the same value.
    bool same_representation(const Decimal& o) const
    {
        return negative_ == o.negative_ && coef_ == o.coef_ && exp_ == o.exp_;
    }

    // Default-context arithmetic (28 digits, ties to even).
    friend Decimal operator+(const Decimal& a, const Decimal& b) { return add(a, b); }
    friend Decimal operator-(const Decimal& a, const Decimal& b) { return sub(a, b); }
    friend Decimal operator*(const Decimal& a, const Decimal& b) { return mul(a, b); }
    friend Decimal operator/(const Decimal& a, const Decimal& b) { return div(a, b); }

private:
    bool negative_ = false;
    mpz_class coef_ = 0;
    std::int64_t exp_ = 0;
};

} // namespace verdolina::util
