#pragma once
// One text analysed alone, as a case's first document is, and checked to
// come back whole from its anonymised form.
#include "anon/anonymizer.h"

#include <gtest/gtest.h>

namespace verdolina::testing {

inline anon::AnonResult analyse(const QString& text)
{
    anon::AnonStore store(1);
    anon::Anonymizer anon(store);
    anon::AnonResult r = anon.analyze(text, { .save = false });
    EXPECT_EQ(anon.restore(r.text), text) << r.text.toStdString();
    return r;
}

} // namespace verdolina::testing
