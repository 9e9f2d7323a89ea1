#pragma once
// The user's text of the error `f` raises, or "(no error)" when it raises
// none; for tables of inputs and the exact Russian messages they give.
#include "util/error.h"

#include <QString>

namespace verdolina::testing {

template<class E = Error, class F> QString error_text(F&& f)
{
    try {
        f();
    } catch (const E& e) {
        return e.message();
    }
    return QStringLiteral("(no error)");
}

} // namespace verdolina::testing
