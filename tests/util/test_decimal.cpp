// Exact decimals: the text form keeps the digits as read, arithmetic rounds
// to the context once, quantising rounds half-up or fails past the precision.
#include "util/decimal.h"
#include "util/value_forms.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace verdolina::util;

namespace {

// The Decimal tests read literals through this helper and mostly compare the text written back, so
// value, exponent and trailing zeros are checked together; comparing two Decimals checks the value
// alone. A literal that cannot be read is reported here, and the test goes on with a default
// Decimal instead of reading an empty optional. The ValueForms tests then check how JSON and Qt
// values are written as text and which of them count as true.
Decimal D(const char* s)
{
    auto d = Decimal::from_string(s);
    EXPECT_TRUE(d) << s;
    return d.value_or(Decimal());
}

std::string S(const Decimal& d)
{
    return d.to_string();
}

} // namespace

TEST(Decimal, ReadsTheGrammarAndWritesTheScientificString)
{
    // A positive exponent is kept, so 1e3 is not written as 1000, whereas 1.000e2 has digits
    // enough to become 100.0. Small values stay plain down to 0.000001, and 1e-7 is the first here
    // to take an exponent.
    const std::vector<std::pair<const char*, const char*>> cases = {
        { "2.50", "2.50" },
        { "1e3", "1E+3" },
        { "-0.01", "-0.01" },
        { "1e-7", "1E-7" },
        { "0.000001", "0.000001" },
        { ".5", "0.5" },
        { "5.", "5" },
        { "007", "7" },
        { "+12", "12" },
        { "1.000e2", "100.0" },
        { "0", "0" },
        { "1000000.50", "1000000.50" },
        { "123E-2", "1.23" },
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(S(D(in)), out) << in;
    // At least one digit is needed beside the point and after the e. Blanks, underscores, double
    // signs and the names of special values are refused.
    for (const char* bad : { "", ".", "1.2.3", "1e", "e5", "NaN", "inf", " 1", "1 ", "1_000", "--1", "1e+-3" })
        EXPECT_FALSE(Decimal::from_string(bad)) << bad;
    // The double's short decimal text is taken, not its full binary expansion, which for 0.1 would
    // run to dozens of digits.
    EXPECT_EQ(S(*Decimal::from_double(0.1)), "0.1");
    EXPECT_EQ(S(*Decimal::from_double(1e5)), "1E+5");
    EXPECT_FALSE(Decimal::from_double(std::numeric_limits<double>::quiet_NaN()));
}

TEST(Decimal, ArithmeticRoundsToTheContextOnce)
{
    EXPECT_EQ(S(Decimal(1000) / Decimal(3)), "333.3333333333333333333333333");
    // An exact quotient is not padded to the context's 28 digits.
    EXPECT_EQ(S(D("12") / Decimal(1200)), "0.01");
    EXPECT_EQ(S(D("1.00") / Decimal(4)), "0.25");
    EXPECT_EQ(S(Decimal(2) / Decimal(3)), "0.6666666666666666666666666667");
    // A difference keeps the finer operand's decimals; a product adds them up, so two and one give
    // the three of 2.200.
    EXPECT_EQ(S(D("1000.00") - D("330.02")), "669.98");
    EXPECT_EQ(S(D("1.10") * D("2.0")), "2.200");
    // A tiny operand only decides the rounding.
    EXPECT_EQ(S(Decimal(1) + D("1e-50")), "1.000000000000000000000000000");
    // The exact result is fifty nines after the point, which 28 digits cannot hold, so it rounds
    // back up to 1.
    EXPECT_EQ(S(Decimal(1) - D("1e-50")), "1.000000000000000000000000000");
    // A zero still brings its exponent: five decimals here.
    EXPECT_EQ(S(D("0E-5") + Decimal(1)), "1.00000");
    // Half-even at the 28th digit.
    EXPECT_EQ(S(D("1.0000000000000000000000000005") + Decimal(0)), "1.000000000000000000000000000");
    // Both are ties. Above, the last digit kept is 0, already even, and stays; here it is 1 and
    // goes up to 2.
    EXPECT_EQ(S(D("1.0000000000000000000000000015") + Decimal(0)), "1.000000000000000000000000002");
    EXPECT_EQ(S(Decimal::pow(D("1.01"), 3, { 40 })), "1.030301");
    EXPECT_THROW((void)(Decimal(1) / Decimal(0)), std::domain_error);
}

TEST(Decimal, QuantiseHalfUpAndOverflow)
{
    // Half-up moves away from zero, so -0.125 gives -0.13. 2.675 is a true tie in decimal, while
    // the nearest double lies just below it.
    const std::vector<std::pair<const char*, const char*>> cases = {
        { "0.125", "0.13" },
        { "-0.125", "-0.13" },
        { "2.675", "2.68" },
        { "100", "100.00" },
        { "0.004", "0.00" },
        { "999.995", "1000.00" },
        { "1e-999999", "0.00" },
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(S(D(in).quantize(-2, Rounding::HalfUp)), out) << in;
    // With two decimals 1e26 needs 27 + 2 = 29 digits, one past the precision; 9.99e25 needs 26 +
    // 2 = 28 and fits.
    EXPECT_THROW((void)D("1e26").quantize(-2, Rounding::HalfUp), DecimalOverflow);
    EXPECT_NO_THROW((void)D("9.99e25").quantize(-2, Rounding::HalfUp));
}

TEST(Decimal, ComparesByValue)
{
    EXPECT_EQ(D("1.0"), D("1.00"));
    EXPECT_EQ(D("-0"), D("0"));
    EXPECT_LT(D("-5"), D("0.001"));
    // 2.1e3 is 2100: the exponents have to be brought in line before the digits are compared.
    EXPECT_LT(D("2024.1"), D("2.1e3"));
    EXPECT_GT(D("1e16"), D("999999999999999.99"));
    EXPECT_TRUE(D("12.0").is_integral());
    EXPECT_TRUE(D("1e1").is_integral());
    EXPECT_FALSE(D("12.5").is_integral());
    EXPECT_EQ(D("1e1").to_int64_saturated(), 10);
    // Too large a value stops at the type's limit instead of wrapping round.
    EXPECT_EQ(D("1e100").to_int64_saturated(), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(D("-1.5e3").integer_string(), "-1500");
}

TEST(ValueForms, LiteralForm)
{
    // Single quotes are used unless the text holds a single quote and no double one; with both,
    // the single one is escaped. Cyrillic stays as it is, and a JSON number with a point or
    // exponent becomes a double, so 1.00 is written 1.0.
    const std::vector<std::pair<Json, const char*>> cases = {
        { "a", "'a'" },
        { "it's", "\"it's\"" },
        { "a'b\"c", "'a\\'b\"c'" },
        { "a\\b\n\r\t", "'a\\\\b\\n\\r\\t'" },
        { "Договор", "'Договор'" },
        { nullptr, "None" },
        { true, "True" },
        { false, "False" },
        { 3, "3" },
        { 2.5, "2.5" },
        { Json::parse("1.00"), "1.0" },
        { Json::parse("1e5"), "100000.0" },
        { Json::parse("[1, \"a\"]"), "[1, 'a']" },
        { Json::parse("{\"a\": 1}"), "{'a': 1}" },
        { Json::array(), "[]" },
        { Json::object(), "{}" },
    };
    for (const auto& [v, out] : cases)
        EXPECT_EQ(literal(v).toStdString(), out) << v.dump();
}

TEST(ValueForms, TruthinessAndTextForm)
{
    // Only emptiness and zero count, not meaning: the text "no" is true, and so is a list whose
    // one element is 0.
    for (const char* filled : { "1", "\"no\"", "[0]", "{\"a\":0}", "true", "0.5" })
        EXPECT_TRUE(truthy(Json::parse(filled))) << filled;
    for (const char* empty : { "0", "\"\"", "[]", "{}", "false", "null", "0.0" })
        EXPECT_FALSE(truthy(Json::parse(empty))) << empty;
    EXPECT_FALSE(truthy(QVariant()));
    EXPECT_FALSE(truthy(QVariant(QString())));
    EXPECT_TRUE(truthy(QVariant(QStringLiteral(" "))));
    EXPECT_EQ(text_form(QVariant(true)), "True");
    EXPECT_EQ(text_form(QVariant(0.1)), "0.1");
    EXPECT_EQ(text_form(QVariant(QDate(2024, 3, 5))), "2024-03-05");
    EXPECT_EQ(text_form(QVariant()), "None");
}
