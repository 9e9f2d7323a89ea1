#pragma once
// Rows of texts with the values the whole anonymizer must mask in each and
// the words it must leave in clear, each text analysed on a fresh
// dictionary.
#include "anon/anonymizer.h"

#include <QString>
#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace verdolina::testing {

struct Row {
    const char* text;
    std::vector<const char*> hidden; // every letter and digit masked
    std::vector<const char*> clear; // no character masked
};

struct Checked {
    anon::AnonResult result;
    // Whether a replacement covers the character at `i`.
    bool covered(qsizetype i) const
    {
        return std::any_of(result.replacements.begin(), result.replacements.end(),
            [i](const anon::Replacement& r) { return r.start <= i && i < r.end; });
    }
};

// Restoring gives the text back; a person comes back in the dictionary's
// form (its words in their order, a line break inside it as a blank), and a
// firm's short name as its firm's, so rows of those may leave it out.
inline Checked analyse(const QString& text, bool check_restore = true)
{
    anon::AnonStore store(1);
    anon::Anonymizer anon(store);
    Checked c { anon.analyze(text, { .save = false }) };
    if (check_restore) {
        EXPECT_EQ(anon.restore(c.result.text), text) << c.result.text.toStdString();
    }
    return c;
}

// Where a row's values are sought: each the first time it occurs, or the
// hidden ones in their order, each after the one before, and the clear
// ones after the last hidden one where they occur there (a value written
// twice, once a value and once a part of a word, is told apart).
enum class Sought { First, InOrder };

inline void expect_rows(const std::vector<Row>& rows, bool check_restore = true, Sought sought = Sought::First)
{
    for (const Row& row : rows) {
        const QString text = QString::fromUtf8(row.text);
        const Checked c = analyse(text, check_restore);
        const std::string shown = "\n  in:  " + text.toStdString() + "\n  out: " + c.result.text.toStdString();
        qsizetype after = 0;
        const auto place = [&](const QString& value) {
            const qsizetype at = sought == Sought::InOrder ? text.indexOf(value, after) : -1;
            return at >= 0 ? at : text.indexOf(value);
        };
        for (const char* v : row.hidden) {
            const QString value = QString::fromUtf8(v);
            const qsizetype at = place(value);
            ASSERT_GE(at, 0) << v;
            after = std::max(after, at + value.size());
            for (qsizetype i = at; i < at + value.size(); ++i)
                if (text.at(i).isLetterOrNumber() && !c.covered(i)) {
                    ADD_FAILURE() << "in clear: «" << v << "»" << shown;
                    break;
                }
        }
        for (const char* v : row.clear) {
            const QString value = QString::fromUtf8(v);
            const qsizetype at = place(value);
            ASSERT_GE(at, 0) << v;
            for (qsizetype i = at; i < at + value.size(); ++i)
                if (c.covered(i)) {
                    ADD_FAILURE() << "masked: «" << v << "»" << shown;
                    break;
                }
        }
    }
}

} // namespace verdolina::testing
