// Requisites spelt digit by digit with blanks between, after their label on
// its line or under it, masked whole when their check digit is right; a
// wrong check, digits spelt far from a label and a count of some other
// length stay in clear.
#include "anon/anonymizer.h"
#include "anon/detectors.h"
#include "anon_fixture.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

using namespace verdolina;
using namespace verdolina::anon;

namespace {

struct Spelt {
    const char* text;
    const char* number; // masked whole, or with `found` false not at all
    bool found;
};

} // namespace

TEST(SpeltNumberClasses, AfterTheirLabel)
{
    const std::vector<Spelt> rows {
        { "за основным государственным регистрационным номером индивидуального\nпредпринимателя (ОГРНИП)\n"
          "                              3 2 4 5 0 0 0 0 0 8 7 4 1 2 1\n\nДанные, внесённые в реестр:",
            "3 2 4 5 0 0 0 0 0 8 7 4 1 2 1", true },
        { "ОГРН: 1 0 2 7 7 0 0 1 3 2 1 9 5, дата внесения записи 12.09.2002", "1 0 2 7 7 0 0 1 3 2 1 9 5", true },
        { "ИНН 7 7 0 7 0 8 3 8 9 3 КПП 773601001", "7 7 0 7 0 8 3 8 9 3", true },
        // A wrong check digit, a number of other length, and digits far from any label.
        { "ОГРНИП 3 2 4 5 0 0 0 0 0 8 7 4 1 2 2 — неверен", "3 2 4 5 0 0 0 0 0 8 7 4 1 2 2", false },
        { "ИНН\nне присвоен\n\nшифр 1 2 3 4 5 6 7 8 9 0", "1 2 3 4 5 6 7 8 9 0", false },
        { "ОГРН ранее не присваивался; шаги: 1 2 3 4 5 6 7 8 9 0 1 2 3", "1 2 3 4 5 6 7 8 9 0 1 2 3", false },
    };
    for (const Spelt& row : rows) {
        const QString text = QString::fromUtf8(row.text);
        const QString number = QString::fromUtf8(row.number);
        const qsizetype at = text.indexOf(number);
        ASSERT_GE(at, 0) << row.number;
        AnonStore store(1);
        Anonymizer anon(store);
        const AnonResult r = anon.analyze(text, { .save = false });
        EXPECT_EQ(anon.restore(r.text), text);
        const bool whole = std::any_of(r.replacements.begin(), r.replacements.end(),
            [&](const Replacement& x) { return x.start == at && x.end == at + number.size(); });
        const bool any = std::any_of(r.replacements.begin(), r.replacements.end(),
            [&](const Replacement& x) { return x.start < at + number.size() && at < x.end; });
        if (row.found)
            EXPECT_TRUE(whole) << row.text << "\n  out: " << r.text.toStdString();
        else
            EXPECT_FALSE(any) << row.text << "\n  out: " << r.text.toStdString();
    }
}
