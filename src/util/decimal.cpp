/*
 * Computes on numbers held as a sign, a non-negative GMP integer and a power of ten, so 2.50 is
 * 250 with exponent -2. Arithmetic forms an integer result that is exact, or carries a marker
 * digit for what lies too far below, and passes it once through rounded, which uses round_drop for
 * the half modes. The sign is kept apart from the coefficient, so a zero can be negative. Several
 * early exits exist so that pow10 is not asked for a gigantic power when exponents are far apart.
 */
#include "util/decimal.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

namespace verdolina::util {

namespace {

// Exponents are kept within this bound: far beyond anything money needs,
// and small enough that sums and products of exponents never overflow.
constexpr std::int64_t kMaxExp = 1'000'000'000'000'000LL;

// The constructor applies this to incoming exponents, so the sum of two stored ones is at most 2 *
// 10^15 in size, well inside int64.
std::int64_t clamp_exp(std::int64_t e)
{
    return std::clamp(e, -kMaxExp, kMaxExp);
}

// Requires n >= 0, since n indexes the table directly; callers negate or subtract exponents so
// that this holds. Powers up to 10^63 come from a table built on first use, larger ones are
// computed anew.
mpz_class pow10(std::int64_t n)
{
    static const std::vector<mpz_class> small = [] {
        std::vector<mpz_class> v(64);
        v[0] = 1;
        for (std::size_t i = 1; i < v.size(); ++i)
            v[i] = v[i - 1] * 10;
        return v;
    }();
    if (n < static_cast<std::int64_t>(small.size()))
        return small[static_cast<std::size_t>(n)];
    mpz_class r;
    mpz_ui_pow_ui(r.get_mpz_t(), 10, static_cast<unsigned long>(n));
    return r;
}

std::int64_t ndigits(const mpz_class& c)
{
    if (c == 0)
        return 1;
    // sizeinbase may say one too many.
    auto n = static_cast<std::int64_t>(mpz_sizeinbase(c.get_mpz_t(), 10));
    // If the estimate for 99 is 3, the comparison with 10^2 brings it down to 2. An exact count
    // matters because precision checks and magnitude comparisons rest on it.
    if (n > 1 && mpz_cmpabs(c.get_mpz_t(), pow10(n - 1).get_mpz_t()) < 0)
        --n;
    return n;
}

// The coefficient with its last `drop` digits rounded away; `sticky` says
// that something nonzero lay below those digits.
mpz_class round_drop(const mpz_class& c, std::int64_t drop, Rounding mode, bool sticky = false)
{
    if (drop <= 0)
        return c;
    // Below half a unit of the kept digits: nothing is left.
    if (drop > ndigits(c))
        return 0;
    const mpz_class p = pow10(drop);
    mpz_class q, r;
    mpz_fdiv_qr(q.get_mpz_t(), r.get_mpz_t(), c.get_mpz_t(), p.get_mpz_t());
    // Compares the remainder with half of 10^drop without a fraction. Dropping one digit of 25
    // leaves q = 2 and r = 5, a tie: HalfEven keeps 2, HalfUp gives 3. For 35 both give 4. A
    // sticky tie lies above half, so it goes up in either mode.
    const int cmp_half = cmp(r * 2, p);
    bool up = false;
    if (cmp_half > 0 || (cmp_half == 0 && sticky))
        up = true;
    else if (cmp_half == 0)
        up = mode == Rounding::HalfUp || mpz_odd_p(q.get_mpz_t());
    if (up)
        q += 1;
    return q;
}

// The sign of an exact zero result of a + b under the half modes.
bool zero_sign(bool na, bool nb)
{
    return na && nb;
}

} // namespace

Decimal::Decimal(long long value)
    : negative_(value < 0)
    , coef_(0)
    , exp_(0)
{
    // Through the unsigned magnitude: the most negative value has none.
    const unsigned long long mag
        = value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    mpz_import(coef_.get_mpz_t(), 1, 1, sizeof mag, 0, 0, &mag);
}

Decimal::Decimal(bool negative, mpz_class coefficient, std::int64_t exponent)
    : negative_(negative)
    , coef_(std::move(coefficient))
    , exp_(clamp_exp(exponent))
{
    // A negative coefficient moves its sign into negative_. add relies on this when it passes a
    // signed sum, and the digit and string code relies on the coefficient being non-negative.
    if (coef_ < 0) {
        coef_ = -coef_;
        negative_ = !negative_;
    }
}

std::optional<Decimal> Decimal::from_string(std::string_view t)
{
    std::size_t i = 0;
    bool neg = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
        neg = t[i] == '-';
        ++i;
    }
    std::string digits;
    std::int64_t frac = 0;
    bool point = false;
    bool any = false;
    for (; i < t.size(); ++i) {
        const char c = t[i];
        if (c >= '0' && c <= '9') {
            any = true;
            // Leading zeros say nothing of the value.
            if (!(digits.empty() && c == '0'))
                digits.push_back(c);
            // Counted for zeros too, even those not stored: "0.05" gives the digits "5" with frac
            // 2, and "0.00" gives coefficient 0 with exponent -2.
            if (point)
                ++frac;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!any)
        return std::nullopt;
    std::int64_t exp = 0;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        bool eneg = false;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
            eneg = t[i] == '-';
            ++i;
        }
        bool edig = false;
        for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
            edig = true;
            // Stops growing once the bound is reached, so a very long exponent cannot overflow;
            // the remaining digits are still consumed, and min then cuts the value to kMaxExp.
            if (exp < kMaxExp)
                exp = exp * 10 + (t[i] - '0');
        }
        if (!edig)
            return std::nullopt;
        exp = std::min(exp, kMaxExp);
        if (eneg)
            exp = -exp;
    }
    if (i != t.size())
        return std::nullopt;
    mpz_class coef = 0;
    if (!digits.empty())
        coef.set_str(digits, 10);
    // "-1.5e3" arrives here as 15 with exponent 3 - 1 = 2, negative.
    return Decimal(neg, std::move(coef), exp - frac);
}

std::optional<Decimal> Decimal::from_double(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    char buf[64];
    // Without a precision argument to_chars writes the shortest digits that read back exactly. 0.1
    // becomes "1e-01", so coefficient 1 and exponent -1, and 100.0 becomes 1E+2, not 100.
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    return from_string(std::string_view(buf, static_cast<std::size_t>(res.ptr - buf)));
}

std::int64_t Decimal::digits() const
{
    return ndigits(coef_);
}

bool Decimal::is_integral() const
{
    if (coef_ == 0 || exp_ >= 0)
        return true;
    // More decimal places than digits means a nonzero value below 0.1, which cannot be whole;
    // answering here also avoids a huge power of ten.
    if (-exp_ > ndigits(coef_))
        return false;
    // 12.00 is 1200 with exponent -2 and 100 divides it; 12.50 is 1250 and leaves a remainder.
    return mpz_divisible_p(coef_.get_mpz_t(), pow10(-exp_).get_mpz_t()) != 0;
}

std::int64_t Decimal::to_int64_saturated() const
{
    const std::int64_t big = std::numeric_limits<std::int64_t>::max();
    // Zero leaves first, because a zero with a large exponent, such as 0E+50, would otherwise look
    // too long below and saturate.
    if (coef_ == 0)
        return 0;
    mpz_class v = coef_;
    if (exp_ < 0) {
        // The division truncates, so the result is exact only for a whole value, as the header
        // requires.
        v /= pow10(-exp_);
    } else if (exp_ > 0) {
        // The int64 maximum has 19 digits, so longer values saturate before the power is built:
        // 5E+18 has 19 and goes on, 5E+19 has 20 and stops here.
        if (ndigits(coef_) + exp_ > 19)
            return negative_ ? -big : big;
        v *= pow10(exp_);
    }
    if (!v.fits_slong_p())
        return negative_ ? -big : big;
    const long r = v.get_si();
    return negative_ ? -r : r;
}

std::string Decimal::integer_string() const
{
    mpz_class v = coef_;
    if (exp_ < 0)
        v /= pow10(-exp_);
    else if (exp_ > 0)
        v *= pow10(exp_);
    std::string s = v.get_str();
    // Testing v rather than coef_ avoids "-0": -0.5 truncates to 0 and prints as "0".
    if (negative_ && v != 0)
        s.insert(s.begin(), '-');
    return s;
}

std::string Decimal::to_string() const
{
    const std::string s = coef_.get_str();
    const auto n = static_cast<std::int64_t>(s.size());
    // The exponent of the leading digit. It picks the notation: plain when exp_ <= 0 and the
    // leading digit is no lower than the sixth decimal place, scientific otherwise. 250 with
    // exponent -2 has adj 0 and gives "2.50"; 5 with -2 has adj -2 and gives "0.05"; 12 with
    // exponent 2 has adj 3 and gives "1.2E+3".
    const std::int64_t adj = exp_ + n - 1;
    std::string out = negative_ ? "-" : "";
    if (exp_ <= 0 && adj >= -6) {
        if (exp_ == 0)
            out += s;
        else if (-exp_ < n)
            out += s.substr(0, static_cast<std::size_t>(n + exp_)) + "." + s.substr(static_cast<std::size_t>(n + exp_));
        else
            out += "0." + std::string(static_cast<std::size_t>(-exp_ - n), '0') + s;
        return out;
    }
    out += s.substr(0, 1);
    if (n > 1)
        out += "." + s.substr(1);
    out += adj >= 0 ? "E+" : "E-";
    out += std::to_string(adj >= 0 ? adj : -adj);
    return out;
}

Decimal Decimal::operator-() const
{
    Decimal r = *this;
    r.negative_ = !negative_;
    return r;
}

Decimal Decimal::abs() const
{
    Decimal r = *this;
    r.negative_ = false;
    return r;
}

Decimal Decimal::rounded(const DecimalContext& ctx) const
{
    const std::int64_t n = ndigits(coef_);
    if (n <= ctx.precision)
        return *this;
    const std::int64_t drop = n - ctx.precision;
    mpz_class c = round_drop(coef_, drop, ctx.rounding);
    std::int64_t e = exp_ + drop;
    // A carry (999 -> 1000) leaves one digit too many, a zero.
    if (ndigits(c) > ctx.precision) {
        c /= 10;
        ++e;
    }
    return Decimal(negative_, std::move(c), e);
}

Decimal Decimal::add(const Decimal& a, const Decimal& b, const DecimalContext& ctx)
{
    const int p = ctx.precision;
    // Two zeros keep the finer exponent: 0.0 + 0.00 is 0.00.
    if (a.is_zero() && b.is_zero())
        return Decimal(zero_sign(a.negative_, b.negative_), 0, std::min(a.exp_, b.exp_));
    if (a.is_zero() || b.is_zero()) {
        const Decimal& z = a.is_zero() ? a : b;
        const Decimal& v = a.is_zero() ? b : a;
        if (ndigits(v.coef_) >= p || v.exp_ <= z.exp_)
            return v.rounded(ctx);
        // The exact sum is v written down to z's exponent, as far as the
        // precision holds digits.
        const std::int64_t target = std::max(z.exp_, v.exp_ - (p - ndigits(v.coef_)));
        return Decimal(v.negative_, v.coef_ * pow10(v.exp_ - target), target);
    }
    const Decimal* hi = &a; // the operand of the larger magnitude order
    const Decimal* lo = &b;
    const std::int64_t adj_a = a.exp_ + ndigits(a.coef_) - 1;
    const std::int64_t adj_b = b.exp_ + ndigits(b.coef_) - 1;
    if (adj_b > adj_a)
        std::swap(hi, lo);
    const std::int64_t adj_hi = std::max(adj_a, adj_b);
    const std::int64_t adj_lo = std::min(adj_a, adj_b);
    Decimal small = *lo;
    // An operand far below the precision of the other only decides the
    // rounding: it stands in as one unit just below every digit kept.
    const std::int64_t lim = std::min(hi->exp_, adj_hi - p - 1) - 1;
    if (adj_lo < lim)
        small = Decimal(lo->negative_, 1, lim - 1);
    const std::int64_t e = std::min(hi->exp_, small.exp_);
    mpz_class ca = hi->coef_ * pow10(hi->exp_ - e);
    mpz_class cb = small.coef_ * pow10(small.exp_ - e);
    if (hi->negative_)
        ca = -ca;
    if (small.negative_)
        cb = -cb;
    // Both coefficients now count units of 10^e, so signed integers add directly. Cancellation
    // gives a positive zero: 1.5 - 1.50 is 0.00.
    const mpz_class sum = ca + cb;
    if (sum == 0)
        return Decimal(zero_sign(hi->negative_, small.negative_), 0, e);
    return Decimal(false, sum, e).rounded(ctx);
}

Decimal Decimal::sub(const Decimal& a, const Decimal& b, const DecimalContext& ctx)
{
    return add(a, -b, ctx);
}

Decimal Decimal::mul(const Decimal& a, const Decimal& b, const DecimalContext& ctx)
{
    // The full product is formed before the one rounding, so 2.50 * 1.2 is 3000 with exponent -3,
    // printed as 3.000.
    return Decimal(a.negative_ != b.negative_, a.coef_ * b.coef_, a.exp_ + b.exp_).rounded(ctx);
}

Decimal Decimal::div(const Decimal& a, const Decimal& b, const DecimalContext& ctx)
{
    if (b.is_zero())
        throw std::domain_error("decimal division by zero");
    const bool neg = a.negative_ != b.negative_;
    const std::int64_t ideal = a.exp_ - b.exp_;
    if (a.is_zero())
        return Decimal(neg, 0, ideal);
    const int p = ctx.precision;
    // Enough digits in the quotient to round it once, with the remainder as
    // the sticky digit.
    const std::int64_t shift = std::max<std::int64_t>(0, p + ndigits(b.coef_) - ndigits(a.coef_) + 1);
    mpz_class q, r;
    const mpz_class num = a.coef_ * pow10(shift);
    mpz_fdiv_qr(q.get_mpz_t(), r.get_mpz_t(), num.get_mpz_t(), b.coef_.get_mpz_t());
    std::int64_t e = ideal - shift;
    if (r != 0) {
        // The appended 1 records the nonzero remainder. Without it, a quotient whose dropped part
        // reads exactly 5 would be taken for a tie and could round down.
        q = q * 10 + 1;
        --e;
        return Decimal(neg, std::move(q), e).rounded(ctx);
    }
    // Exact: trailing zeros go while the exponent is below the ideal one.
    Decimal exact(neg, std::move(q), e);
    // 1 / 4 comes out as 25 followed by 27 zeros with exponent -29 and shrinks to 25 with exponent
    // -2. Stopping at the ideal exponent keeps 2.50 / 1 as 2.50.
    while (exact.exp_ < ideal && mpz_divisible_ui_p(exact.coef_.get_mpz_t(), 10)) {
        exact.coef_ /= 10;
        ++exact.exp_;
    }
    return exact.rounded(ctx);
}

Decimal Decimal::pow(const Decimal& a, unsigned n, const DecimalContext& ctx)
{
    mpz_class c;
    // n = 0 gives 1, also for a zero base, with exponent 0. 1.05 squared is 105 * 105 = 11025 with
    // exponent -4.
    mpz_pow_ui(c.get_mpz_t(), a.coef_.get_mpz_t(), n);
    const bool neg = a.negative_ && (n % 2 == 1);
    return Decimal(neg, std::move(c), a.exp_ * static_cast<std::int64_t>(n)).rounded(ctx);
}

Decimal Decimal::quantize(std::int64_t exp, Rounding mode, int precision) const
{
    // Zero fits at any exponent, so it skips the precision check.
    if (coef_ == 0)
        return Decimal(negative_, 0, exp);
    mpz_class c;
    if (exp >= exp_) {
        // 2.345 to exponent -2 drops one digit and ties: HalfEven gives 2.34, HalfUp 2.35.
        c = round_drop(coef_, exp - exp_, mode);
    } else {
        // Checked before multiplying, so a far finer exponent fails without first building the
        // long coefficient.
        if (ndigits(coef_) + (exp_ - exp) > precision)
            throw DecimalOverflow();
        c = coef_ * pow10(exp_ - exp);
    }
    // Checked after rounding because a carry can add a digit: 9.99 to exponent -1 becomes 10.0.
    if (ndigits(c) > precision)
        throw DecimalOverflow();
    return Decimal(negative_, std::move(c), exp);
}

std::strong_ordering operator<=>(const Decimal& a, const Decimal& b)
{
    const bool za = a.is_zero();
    const bool zb = b.is_zero();
    if (za && zb)
        return std::strong_ordering::equal;
    const int sa = za ? 0 : (a.negative_ ? -1 : 1);
    const int sb = zb ? 0 : (b.negative_ ? -1 : 1);
    if (sa != sb)
        return sa <=> sb;
    // Same sign, both nonzero: compare magnitudes, reversed when negative.
    const std::int64_t adj_a = a.exp_ + ndigits(a.coef_) - 1;
    const std::int64_t adj_b = b.exp_ + ndigits(b.coef_) - 1;
    std::strong_ordering mag = std::strong_ordering::equal;
    // Different leading positions settle the order without aligning, so 1E+1000000 against 5 needs
    // no big integer. With equal positions the finer exponent is shared: 1.0 and 1.00 both become
    // 100.
    if (adj_a != adj_b) {
        mag = adj_a <=> adj_b;
    } else {
        const std::int64_t e = std::min(a.exp_, b.exp_);
        const mpz_class ca = a.coef_ * pow10(a.exp_ - e);
        const mpz_class cb = b.coef_ * pow10(b.exp_ - e);
        const int c = cmp(ca, cb);
        mag = c < 0 ? std::strong_ordering::less
                    : (c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal);
    }
    if (sa < 0)
        return 0 <=> mag;
    return mag;
}

} // namespace verdolina::util
