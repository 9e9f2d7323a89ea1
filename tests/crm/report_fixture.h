/*
 * Supplies fixed rows whose texts hold separators, quotes, line breaks, control characters and
 * formula-like beginnings, for checking how report cells are written.
 */
#pragma once
// Five time entries that touch every rule of the report's cells.
#include "crm_fixture.h"

namespace verdolina::testing {

inline std::vector<storage::DbRow> five_entries()
{
    using storage::DbValue;
    const auto entry = [](const char* date, DbValue client, DbValue case_title, DbValue description, DbValue minutes) {
        return rec({ { "date", QString::fromLatin1(date) }, { "client_name", client }, { "case_title", case_title },
            { "description", description }, { "minutes", minutes } });
    };
    // The variations are deliberate: the second row has a null client but a null string as title,
    // the fourth gives its minutes as text, and the third hides its "=" behind a space.
    return {
        entry("2024-05-01", QStringLiteral("ООО «Ромашка»; филиал"), QStringLiteral("Дело \"А\""),
            QStringLiteral("=SUM(A1)"), 90),
        entry("2024-05-02", DbValue(), QString(), QStringLiteral("Звонок\nклиенту"), 5),
        entry("2024-05-03", QStringLiteral("Иванов"), QStringLiteral("Иск"), QStringLiteral(" =1+1"), 20),
        entry("2024-05-04", QStringLiteral("Петров"), QStringLiteral("Дело"), QStringLiteral("\rстрока"),
            QStringLiteral("60")),
        entry("2024-05-05", QStringLiteral("@Сидоров"), DbValue(), QStringLiteral("-5 & <b>\v\f\x01\tок"), 1),
    };
}

} // namespace verdolina::testing
