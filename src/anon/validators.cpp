/*
 * The checks share one path: digit_values reduces the text to a vector of digit values, the
 * vector's length picks the rule, and a weighted sum or a remainder is compared with the trailing
 * digit or digits. No state is kept between calls except in BikKeys, which gathers key residues
 * with add and tests accounts against them with accepts. The two make functions run the INN
 * arithmetic forwards, but through strict_digits, which throws where digit_values would skip a
 * character.
 */
#include "anon/validators.h"

#include <QChar>
#include <QStringView>
#include <array>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

namespace verdolina::anon {

namespace {

// Nine weights for a ten-digit INN: weighted_sum stops at the shorter range, so the check digit
// never enters its own sum.
constexpr std::array<int, 9> INN10_WEIGHTS { 2, 4, 10, 3, 5, 9, 4, 6, 8 };
constexpr std::array<int, 10> INN12_WEIGHTS_1 { 7, 2, 4, 10, 3, 5, 9, 4, 6, 8 };
// Eleven weights, so this sum takes in the first check digit as well as the ten body digits.
constexpr std::array<int, 11> INN12_WEIGHTS_2 { 3, 7, 2, 4, 10, 3, 5, 9, 4, 6, 8 };
constexpr std::array<int, 9> SNILS_WEIGHTS { 9, 8, 7, 6, 5, 4, 3, 2, 1 };
constexpr std::int64_t SNILS_THRESHOLD = 1001998;
// 7, 1, 3 eight times over; the account key uses the first 23.
constexpr std::array<int, 24> ACC_WEIGHTS { 7, 1, 3, 7, 1, 3, 7, 1, 3, 7, 1, 3, 7, 1, 3, 7, 1, 3, 7, 1, 3, 7, 1, 3 };

using Digits = std::vector<int>;

// Decimal value of code point `c`, or -1 when it is no decimal digit
// (superscripts and other numerals with a digit value do not count).
int decimal_value(char32_t c)
{
    if (c >= U'0' && c <= U'9')
        return static_cast<int>(c - U'0');
    if (QChar::category(c) != QChar::Number_DecimalDigit)
        return -1;
    return QChar::digitValue(c);
}

// Calls `fn(code_point, start, length)` for every code point of `s`.
template<class Fn> void for_each_code_point(const QString& s, Fn fn)
{
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = s.at(i);
        // An unpaired surrogate goes to the other branch as a single unit; its category is not a
        // decimal digit, so it is skipped or refused like any letter.
        if (c.isHighSurrogate() && i + 1 < n && s.at(i + 1).isLowSurrogate()) {
            fn(QChar::surrogateToUcs4(c, s.at(i + 1)), i, qsizetype { 2 });
            ++i;
        } else {
            fn(static_cast<char32_t>(c.unicode()), i, qsizetype { 1 });
        }
    }
}

Digits digit_values(const QString& value)
{
    Digits out;
    for_each_code_point(value, [&](char32_t c, qsizetype, qsizetype) {
        const int d = decimal_value(c);
        if (d >= 0)
            out.push_back(d);
    });
    return out;
}

// Weighted sum over the pairs that exist: the shorter of the two decides.
int weighted_sum(std::span<const int> weights, const Digits& d)
{
    int sum = 0;
    for (std::size_t i = 0; i < weights.size() && i < d.size(); ++i)
        sum += weights[i] * d[i];
    return sum;
}

int inn_check(std::span<const int> weights, const Digits& d)
{
    // The first remainder is 0 to 10 and the second folds 10 into 0, so the result fits one digit.
    // For the body 123456789 the sum is 279, 279 % 11 is 4, and 1234567894 is valid.
    return weighted_sum(weights, d) % 11 % 10;
}

// The first `count` digits read as one decimal number.
std::int64_t number_of(const Digits& d, std::size_t count)
{
    // The largest count used here is 14, which fits 64 bits but not 32. The caller must have
    // checked that d holds at least count digits.
    std::int64_t n = 0;
    for (std::size_t i = 0; i < count; ++i)
        n = n * 10 + d[i];
    return n;
}

// The Bank of Russia account key over prefix3 + account (23 digits).
bool acc_key_ok(const Digits& prefix3, const Digits& account)
{
    // The length test also keeps j inside ACC_WEIGHTS in the loop below.
    if (prefix3.size() + account.size() != 23)
        return false;
    int sum = 0;
    std::size_t j = 0;
    for (const Digits* part : { &prefix3, &account })
        for (int d : *part)
            sum += d * ACC_WEIGHTS[j++];
    return sum % 10 == 0;
}

// The account key's weighted sum over the account alone: positions 4 to 23.
int account_part(const Digits& account)
{
    int sum = 0;
    // The offset of 3 leaves room for the key prefix, so prefix_part plus account_part equals the
    // sum in acc_key_ok. Twenty digits reach index 22.
    for (std::size_t j = 0; j < account.size(); ++j)
        sum += account[j] * ACC_WEIGHTS[j + 3];
    return sum;
}

// The weighted sum of a three-digit key prefix: positions 1 to 3.
int prefix_part(int a, int b, int c)
{
    return a * ACC_WEIGHTS[0] + b * ACC_WEIGHTS[1] + c * ACC_WEIGHTS[2];
}

// Each character of a completion body by its digit value; nothing dropped.
Digits strict_digits(const QString& body)
{
    Digits out;
    for_each_code_point(body, [&](char32_t c, qsizetype, qsizetype) {
        const int d = decimal_value(c);
        if (d < 0)
            throw std::invalid_argument("INN body holds a character that is not a decimal digit");
        out.push_back(d);
    });
    return out;
}

QChar digit_char(int d)
{
    // Needs d from 0 to 9, which inn_check guarantees. The digit is ASCII even when the body is
    // written in another script.
    return QChar(u'0' + d);
}

} // namespace

QString digits(const QString& value)
{
    QString out;
    for_each_code_point(value, [&](char32_t c, qsizetype start, qsizetype len) {
        // The original code units are copied, one or two per digit, so digits of another script
        // are kept as written and not turned into ASCII.
        if (decimal_value(c) >= 0)
            out += QStringView(value).mid(start, len);
    });
    return out;
}

bool inn_valid(const QString& value)
{
    const Digits d = digit_values(value);
    if (d.size() == 10)
        return inn_check(INN10_WEIGHTS, d) == d[9];
    if (d.size() == 12)
        return inn_check(INN12_WEIGHTS_1, d) == d[10] && inn_check(INN12_WEIGHTS_2, d) == d[11];
    return false;
}

bool ogrn_valid(const QString& value)
{
    const Digits d = digit_values(value);
    // For 123456789012 the remainder by 11 is 7, so 1234567890127 is valid; a remainder of 10
    // becomes 0.
    if (d.size() == 13)
        return number_of(d, 12) % 11 % 10 == d[12];
    if (d.size() == 15)
        return number_of(d, 14) % 13 % 10 == d[14];
    return false;
}

bool snils_valid(const QString& value)
{
    const Digits d = digit_values(value);
    if (d.size() != 11)
        return false;
    if (number_of(d, 9) <= SNILS_THRESHOLD)
        return false;
    // A total below 100 is itself the two-digit check: 112-233-445 sums to 95. Above 101 the
    // remainder by 101 is taken: 123-456-789 sums to 165 and gives 64, while 201 leaves 100, which
    // becomes 00.
    const int total = weighted_sum(SNILS_WEIGHTS, d);
    int expected = total;
    if (total == 100 || total == 101)
        expected = 0;
    else if (total > 101)
        expected = total % 101 == 100 ? 0 : total % 101;
    return expected == d[9] * 10 + d[10];
}

bool okpo_valid(const QString& value)
{
    const Digits d = digit_values(value);
    if (d.size() != 8 && d.size() != 10)
        return false;
    const std::size_t body = d.size() - 1;
    auto calc = [&](std::size_t offset) {
        int sum = 0;
        // The weights run 1 to 10 and start again. Offset 0 begins at 1 and offset 2 begins at 3,
        // so a nine-digit body gets 3 to 10 and then 1.
        for (std::size_t i = 0; i < body; ++i)
            sum += d[i] * static_cast<int>((i + offset) % 10 + 1);
        return sum % 11;
    };
    int cs = calc(0);
    // A remainder of 10 is no single digit, so the sum is repeated with shifted weights, and a
    // second 10 counts as 0. The body 1234567 sums to 140, which leaves 8 at the first try.
    if (cs == 10) {
        cs = calc(2);
        if (cs == 10)
            cs = 0;
    }
    return cs == d[body];
}

bool luhn_valid(const QString& value)
{
    const Digits d = digit_values(value);
    if (d.size() < 13 || d.size() > 19)
        return false;
    int sum = 0;
    for (std::size_t k = 0; k < d.size(); ++k) {
        // Counting from the right keeps the check digit undoubled whatever the length. Subtracting
        // 9 equals adding the two digits of the product: 8 doubles to 16 and counts as 7.
        int v = d[d.size() - 1 - k];
        if (k % 2 == 1) {
            v *= 2;
            if (v > 9)
                v -= 9;
        }
        sum += v;
    }
    return sum % 10 == 0;
}

bool imei_valid(const QString& value)
{
    return digit_values(value).size() == 15 && luhn_valid(value);
}

bool postal_id_valid(const QString& value)
{
    const Digits d = digit_values(value);
    if (d.size() == 14) {
        int sum = 0;
        for (std::size_t i = 0; i < 13; ++i)
            sum += d[i] * (i % 2 == 0 ? 3 : 1);
        // The outer remainder turns 10 into 0 when the sum already ends in 0.
        return (10 - sum % 10) % 10 == d[13];
    }
    const auto latin = [](QChar c) { return c >= u'A' && c <= u'Z'; };
    // Thirteen units with four letters at fixed places leave nine places for nine digits, so here
    // text or blanks around the identifier give false.
    if (d.size() != 9 || value.size() != 13 || !latin(value.at(0)) || !latin(value.at(1)) || !latin(value.at(11))
        || !latin(value.at(12)))
        return false;
    constexpr std::array<int, 8> weights { 8, 6, 4, 2, 3, 5, 9, 7 };
    int sum = 0;
    for (std::size_t i = 0; i < 8; ++i)
        sum += d[i] * weights[i];
    // The difference runs from 1 to 11, hence the two replacements. For 12345678 the sum is 204,
    // 204 % 11 is 6, and the check digit is 5.
    const int check = 11 - sum % 11;
    return (check == 10 ? 0 : check == 11 ? 5 : check) == d[8];
}

bool settlement_account_valid(const QString& account, const QString& bik)
{
    const Digits acc = digit_values(account);
    const Digits b = digit_values(bik);
    if (acc.size() != 20 || b.size() != 9)
        return false;
    return acc_key_ok(Digits(b.begin() + 6, b.end()), acc);
}

bool corr_account_valid(const QString& account, const QString& bik)
{
    const Digits acc = digit_values(account);
    const Digits b = digit_values(bik);
    if (acc.size() != 20 || b.size() != 9)
        return false;
    return acc_key_ok(Digits { 0, b[4], b[5] }, acc);
}

// The key holds when prefix part + account part is divisible by 10, so of a
// BIK only the residue of its two prefixes (digits 7-9 for a settlement
// account, "0" and digits 5-6 for a correspondent one) matters.
void BikKeys::add(const QString& bik)
{
    const Digits b = digit_values(bik);
    if (b.size() != 9)
        return;
    residues_ |= 1u << (prefix_part(b[6], b[7], b[8]) % 10);
    residues_ |= 1u << (prefix_part(0, b[4], b[5]) % 10);
}

bool BikKeys::accepts(const QString& account) const
{
    const Digits acc = digit_values(account);
    if (acc.size() != 20)
        return false;
    // The bit wanted is the residue that brings the account's part up to a multiple of 10: a part
    // of 37 needs residue 3. With no BIK added every bit is 0 and the answer is false.
    return residues_ & (1u << ((10 - account_part(acc) % 10) % 10));
}

QString make_inn10(const QString& prefix9)
{
    const Digits d = strict_digits(prefix9);
    return prefix9 + digit_char(inn_check(INN10_WEIGHTS, d));
}

QString make_inn12(const QString& prefix10)
{
    Digits d = strict_digits(prefix10);
    const int c1 = inn_check(INN12_WEIGHTS_1, d);
    // The first check digit must join d before the second sum, whose eleventh weight applies to
    // it.
    d.push_back(c1);
    const int c2 = inn_check(INN12_WEIGHTS_2, d);
    return prefix10 + digit_char(c1) + digit_char(c2);
}

} // namespace verdolina::anon
