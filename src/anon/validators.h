#pragma once
// Check digits of Russian requisites: INN (10 and 12 digits), OGRN (13) and
// OGRNIP (15), SNILS (11), OKPO (8 and 10), bank cards (Luhn, 13 to 19),
// a phone's IMEI (Luhn, 15), postal items' identifiers (14 digits, and the
// international form of two letters, nine digits and two letters) and
// 20-digit settlement and correspondent accounts keyed to a 9-digit BIK.
//
// Every validator reads only the decimal digits of its argument (of any
// script, each by its value): labels, spaces, hyphens and the sign "№" around
// or between the digits change nothing, while one stray digit changes the
// length and so the answer. A wrong length, an empty value or a failed sum
// give false; nothing throws. The functions are pure and thread-safe.
#include <QString>

namespace verdolina::anon {

// The decimal digits of `value` in their order; empty when there are none.
QString digits(const QString& value);

bool inn_valid(const QString& value);
// A 13-digit OGRN (mod 11) or a 15-digit OGRNIP (mod 13).
bool ogrn_valid(const QString& value);
// An 11-digit SNILS whose first nine digits lie above 001-001-998.
bool snils_valid(const QString& value);
bool okpo_valid(const QString& value);
bool luhn_valid(const QString& value);
// Fifteen digits whose last is their Luhn check.
bool imei_valid(const QString& value);
// A postal item's identifier: fourteen digits, the last the check of the
// thirteen before (weights 3 and 1), or two Latin capitals, eight digits,
// their check digit (weights 8 6 4 2 3 5 9 7, modulo 11) and two capitals
// («RA123456785RU»).
bool postal_id_valid(const QString& value);
bool settlement_account_valid(const QString& account, const QString& bik);
bool corr_account_valid(const QString& account, const QString& bik);

// The BIKs of one text, reduced to what the account key reads of them: an
// account is accepted when it is a valid settlement or correspondent account
// of any BIK added, the same answer as trying the two validators with every
// BIK, in constant time however many BIKs the text holds.
class BikKeys {
public:
    void add(const QString& bik);
    bool accepts(const QString& account) const;

private:
    unsigned residues_ = 0; // bit r: some BIK's key prefix weighs r (mod 10)
};

// The body followed by its INN check digit (make_inn10) or two check digits
// (make_inn12), computed over as many weights as the body has digits; only a
// body of 9 or 10 digits gives a valid INN. Throws std::invalid_argument when
// a character of the body is not a decimal digit.
QString make_inn10(const QString& prefix9);
QString make_inn12(const QString& prefix10);

} // namespace verdolina::anon
