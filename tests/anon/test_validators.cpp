/*
 * Checks validators of document, card, postal and bank numbers against fixed examples, then checks
 * INN completion and the BIK key set against those validators. Most tests hand a table to one
 * shared loop, which calls each row's validator on its text and names the row on a mismatch. Bank
 * accounts need two inputs, so they have a table and loop of their own. Malformed input makes a
 * validator return false, while the completion functions throw. No state passes between tests, and
 * the one random test has a fixed seed, so a failure can be repeated.
 */
#include "anon/validators.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <stdexcept>

using namespace verdolina::anon;

namespace {

struct Case {
    const char* name;
    // Held per row rather than per table, so that one table can mix validators, as the IMEI and
    // postal rows do.
    std::function<bool(const QString&)> fn;
    QString value;
    bool valid;
};

// EXPECT rather than ASSERT lets the remaining rows run after a mismatch, so one run lists every
// failing row.
void run(const std::vector<Case>& cases)
{
    for (const auto& c : cases)
        EXPECT_EQ(c.fn(c.value), c.valid) << c.name << " " << c.value.toStdString();
}

} // namespace

TEST(Validators, Digits)
{
    // Letters, the number sign, hyphens and spaces are dropped, and the digits keep their order.
    EXPECT_EQ(digits(QStringLiteral("ИНН № 1234-56 78")), QStringLiteral("12345678"));
    EXPECT_EQ(digits(QStringLiteral("٣x4²")),
        QStringLiteral("٣4")); // Arabic-Indic three; superscript two is no decimal digit
    EXPECT_EQ(digits(QStringLiteral("\U0001D7D9")), QStringLiteral("\U0001D7D9")); // mathematical one, a surrogate pair
    EXPECT_EQ(digits(QStringLiteral("нет цифр")), QString());
}

TEST(Validators, Inn)
{
    // The check digit is a weighted sum mod 11, then mod 10. For 123456789 the weights 2, 4, 10,
    // 3, 5, 9, 4, 6, 8 give 279, and 279 mod 11 = 4. The 12-digit form has two checks, the second
    // also covering the first: 257 mod 11 = 4, then 282 mod 11 = 7, hence the ending 47.
    run({
        { "10", inn_valid, "1234567894", true },
        { "10 spaced", inn_valid, "1234 5678 94", true },
        { "10 labelled", inn_valid, "ИНН № 1234567894", true },
        { "10 real", inn_valid, "7707083893", true },
        { "10 wrong check", inn_valid, "1234567890", false },
        { "12", inn_valid, "123456789047", true },
        { "12 real", inn_valid, "500100732259", true },
        { "12 first check wrong", inn_valid, "123456789057", false },
        { "12 second check wrong", inn_valid, "123456789048", false },
        { "11 digits", inn_valid, "12345678904", false },
        { "stray digit", inn_valid, "1234567894 1", false },
        { "zeros 10", inn_valid, "0000000000", true },
        { "zeros 12", inn_valid, "000000000000", true },
        { "Arabic-Indic digits", inn_valid, "١٢٣٤٥٦٧٨٩٤", true },
        { "empty", inn_valid, "", false },
        { "letters", inn_valid, "ИНН", false },
    });
}

TEST(Validators, OgrnAndOgrnip)
{
    // The check is the number before it, taken mod 11 for 13 digits and mod 13 for 15, then mod
    // 10. 123456789012 mod 11 = 7 and 12345678901234 mod 13 = 3.
    run({
        { "ogrn", ogrn_valid, "1234567890127", true },
        { "ogrn real", ogrn_valid, "1027700132195", true },
        { "ogrn wrong", ogrn_valid, "1234567890128", false },
        { "ogrnip", ogrn_valid, "123456789012343", true },
        { "ogrnip real", ogrn_valid, "304500116000157", true },
        { "ogrnip wrong", ogrn_valid, "123456789012344", false },
        // 15 digits are judged by mod 13 only: the last digit 8 would pass the mod 11 rule.
        { "15 digits by mod 11", ogrn_valid, "123456789012348", false },
        { "14 digits", ogrn_valid, "12345678901234", false },
        { "zeros 13", ogrn_valid, "0000000000000", true },
        { "zeros 15", ogrn_valid, "000000000000000", true },
        { "empty", ogrn_valid, "", false },
    });
}

TEST(Validators, Snils)
{
    // Nine digits are weighted 9 down to 1 and summed mod 101, with a result of 100 written 00.
    // 123-456-789 gives 165, so 64; a total of 201 leaves 100, so 00. Bodies up to 001-001-998 are
    // refused even when the check matches: that body does sum to 64. The all-zero number fails for
    // the same reason.
    run({
        { "printed", snils_valid, "123-456-789 64", true },
        { "bare", snils_valid, "12345678964", true },
        { "total 100", snils_valid, "001-326-679 00", true },
        { "total 101", snils_valid, "001-508-816 00", true },
        { "total 201", snils_valid, "017-996-174 00", true },
        { "lowest body", snils_valid, "001-001-999 65", true },
        { "at threshold", snils_valid, "001-001-998 64", false },
        { "wrong check", snils_valid, "123-456-789 65", false },
        { "computed 0 needs 00", snils_valid, "001-326-679 01", false },
        { "zeros", snils_valid, "00000000000", false },
        { "10 digits", snils_valid, "1234567896", false },
        { "empty", snils_valid, "", false },
    });
}

TEST(Validators, Okpo)
{
    // Weights 1, 2, 3 and so on give a sum mod 11; if that is 10, a second pass starts at weight
    // 3, and a second 10 becomes 0. 1000481 gives 76, remainder 10, then 104, remainder 5. 1001036
    // gives 65 and then 87, both with remainder 10, so its check is 0.
    run({
        { "8 first pass", okpo_valid, "12345678", true },
        { "8 second pass", okpo_valid, "10004815", true },
        { "8 both passes 10", okpo_valid, "10010360", true },
        { "10 digits", okpo_valid, "1234567890", true },
        { "8 wrong", okpo_valid, "12345679", false },
        { "9 digits", okpo_valid, "123456785", false },
        { "11 digits", okpo_valid, "12345678901", false },
        { "zeros 8", okpo_valid, "00000000", true },
        { "zeros 10", okpo_valid, "0000000000", true },
    });
}

TEST(Validators, Luhn)
{
    // 4000001234567899 has a Luhn sum of 60, a multiple of 10; ending in 8 it has 59. The 12-digit
    // row sums to 50 and the 20 zeros to 0, so only the length limits of 13 to 19 digits refuse
    // them.
    run({
        { "16 grouped", luhn_valid, "4000 0012 3456 7899", true },
        { "16 real test card", luhn_valid, "4111-1111-1111-1111", true },
        { "16 wrong", luhn_valid, "4000 0012 3456 7898", false },
        { "13 accepted", luhn_valid, "4222222222222", true },
        { "19 accepted", luhn_valid, "0000000000000000000", true },
        { "12 too few", luhn_valid, "123456789015", false },
        { "20 too many", luhn_valid, "00000000000000000000", false },
        { "empty", luhn_valid, "", false },
    });
}

TEST(Validators, ImeiAndPostalIdentifiers)
{
    // An IMEI must have 15 digits and pass Luhn. The 14-digit postal form weights its digits 3 and
    // 1 in turn: 6140689412345 gives 121, so the check is 9. The international form uses weights
    // 8, 6, 4, 2, 3, 5, 9, 7 and takes 11 minus the sum mod 11: 12345678 gives 204, remainder 6,
    // check 5.
    run({
        { "imei", imei_valid, "350917842165376", true },
        { "imei grouped", imei_valid, "35-091784-216537-6", true },
        { "imei wrong", imei_valid, "350917842165377", false },
        { "imei 16 digits", imei_valid, "3509178421653760", false },
        { "postal 14", postal_id_valid, "61406894123459", true },
        { "postal 14 list", postal_id_valid, "30801202147378", true },
        { "postal 14 wrong", postal_id_valid, "61406894123458", false },
        { "postal 13", postal_id_valid, "6140689412345", false },
        { "international", postal_id_valid, "RA123456785RU", true },
        // A check of 10 is written 0, one of 11 is written 5.
        { "international check 10", postal_id_valid, "EE000000080RU", true },
        { "international check 11", postal_id_valid, "EE000000005RU", true },
        { "international check 10 as 10", postal_id_valid, "EE00000008XRU", false },
        { "international wrong", postal_id_valid, "RA123456784RU", false },
        { "international small letters", postal_id_valid, "ra123456785ru", false },
        { "international Cyrillic", postal_id_valid, "RА123456785RU", false },
        { "empty", postal_id_valid, "", false },
    });
}

TEST(Validators, BankAccounts)
{
    // Three digits go before the account, and the sum under repeating weights 7, 1, 3 must end in
    // 0. A settlement account takes the last three BIK digits: 567 adds 62 to the account's 148,
    // making 210. A correspondent account takes 0 and BIK digits 5 and 6: 034 adds 15 to 135,
    // making 150.
    struct Acc {
        const char* name;
        bool corr;
        QString account, bik;
        bool valid;
    } cases[] = {
        { "settlement", false, "40702810500000012345", "041234567", true },
        { "settlement, other bank", false, "40702810500000012345", "041234568", false },
        { "settlement ignores BIK digits 1-6", false, "40702810500000012345", "999999567", true },
        { "settlement separated", false, "40702 810 5 0000 0012345", "БИК 04-12-34-567", true },
        { "correspondent", true, "30101810500000000567", "041234567", true },
        { "correspondent ignores BIK digits 7-9", true, "30101810500000000567", "041234999", true },
        { "correspondent, other bank", true, "30101810500000000567", "041244567", false },
        { "real pair, settlement", false, "40702810438000060473", "044525225", true },
        { "real pair, correspondent", true, "30101810400000000225", "044525225", true },
        { "19-digit account", false, "4070281050000001234", "041234567", false },
        { "21-digit account", false, "407028105000000123450", "041234567", false },
        { "8-digit BIK", false, "40702810500000012345", "04123456", false },
        { "10-digit BIK", true, "30101810500000000567", "0412345670", false },
        { "zeros", false, "00000000000000000000", "000000000", true },
        { "zeros, correspondent", true, "00000000000000000000", "000000000", true },
    };
    for (const auto& c : cases) {
        const bool got = c.corr ? corr_account_valid(c.account, c.bik) : settlement_account_valid(c.account, c.bik);
        EXPECT_EQ(got, c.valid) << c.name;
    }
}

TEST(Validators, InnCompletion)
{
    EXPECT_EQ(make_inn10(QStringLiteral("123456789")), QStringLiteral("1234567894"));
    EXPECT_EQ(make_inn12(QStringLiteral("1234567890")), QStringLiteral("123456789047"));
    // Completion round-trips through the validator for any body.
    for (const QString body : { "770708389", "000000000", "999999999", "500100732" })
        EXPECT_TRUE(inn_valid(make_inn10(body))) << body.toStdString();
    for (const QString body : { "5001007322", "0000000000", "9999999999" })
        EXPECT_TRUE(inn_valid(make_inn12(body))) << body.toStdString();
    // Bodies of another length still get check digits, and give no valid INN.
    EXPECT_EQ(make_inn10(QStringLiteral("12345678")).size(), 9);
    EXPECT_EQ(make_inn12(QStringLiteral("123456789")).size(), 11);
    // Eight digits plus one check make nine, a length that the validator refuses.
    EXPECT_FALSE(inn_valid(make_inn10(QStringLiteral("12345678"))));
    // Completion takes bare digits only: a letter or a space throws instead of being skipped as
    // the validators do.
    EXPECT_THROW(make_inn10(QStringLiteral("12345678X")), std::invalid_argument);
    EXPECT_THROW(make_inn12(QStringLiteral("12345 67890")), std::invalid_argument);
}

// The constant-time test of an account against every BIK of a text answers
// as trying both validators with each BIK does.
TEST(Validators, BikKeysAgreeWithTheValidators)
{
    // The generator's output is fixed by the C++ standard for a given seed, so the 2000 rounds use
    // the same numbers on every platform.
    std::mt19937 rng(11);
    auto digits_of = [&](int n) {
        QString s;
        for (int i = 0; i < n; ++i)
            s += QChar(u'0' + static_cast<int>(rng() % 10));
        return s;
    };
    for (int round = 0; round < 2000; ++round) {
        std::vector<QString> biks;
        BikKeys keys;
        // Zero to three BIKs per round. With none, any_of is false, so an empty key set must
        // refuse the account.
        for (int i = 0, n = static_cast<int>(rng() % 4); i < n; ++i) {
            // About one BIK in eight is a digit short, and so is one account in eight below; add
            // and accepts must treat these as the validators do, by matching nothing.
            biks.push_back(digits_of(rng() % 8 == 0 ? 8 : 9));
            keys.add(biks.back());
        }
        const QString account = digits_of(rng() % 8 == 0 ? 19 : 20);
        const bool expected = std::any_of(biks.begin(), biks.end(),
            [&](const QString& b) { return settlement_account_valid(account, b) || corr_account_valid(account, b); });
        // ASSERT stops at the first disagreement, since later rounds would add little but noise.
        ASSERT_EQ(keys.accepts(account), expected) << account.toStdString();
    }
    BikKeys sber;
    sber.add(QStringLiteral("БИК 044525225"));
    EXPECT_TRUE(sber.accepts(QStringLiteral("40702810438000060473")));
    EXPECT_TRUE(sber.accepts(QStringLiteral("30101810400000000225")));
    // The first accepted account with its ninth digit changed from 4 to 9. This adds 15 to the
    // weighted sum, so the settlement check fails, and the correspondent check fails too.
    EXPECT_FALSE(sber.accepts(QStringLiteral("40702810938000060473")));
    EXPECT_FALSE(BikKeys {}.accepts(QStringLiteral("00000000000000000000")));
}
