#pragma once
// A register of 5 000 listed cases with 10 dated events each (court acts of
// every kind, a few claims) and a user deadline for every tenth case.
#include "storage/database.h"

#include <QDate>

namespace verdolina::bench {

inline void fill_deadline_register(storage::Database& db, int cases = 5000, int events = 10)
{
    static const char* const kinds[] = { "decision", "ruling", "resolution", "appeal_ruling", "verdict", "claim",
        "decision_copy", "other", "decision", "ruling" };
    static const char* const codes[] = { "ГПК", "АПК", "КАС", "УПК" };
    db.transaction([&](storage::DbConnection& conn) {
        for (int c = 0; c < cases; ++c) {
            conn.execute("INSERT INTO cases(title, procedure) VALUES(?, ?)",
                { QStringLiteral("Дело № А40-%1/2025").arg(c), QString::fromUtf8(codes[c % 4]) });
            const std::int64_t id = c + 1;
            for (int e = 0; e < events; ++e) {
                const QDate d = QDate(2024, 1, 10).addDays((c * 7 + e * 37) % 900);
                conn.execute("INSERT INTO event(case_id, date, doc_kind) VALUES(?, ?, ?)",
                    { id, d.toString(Qt::ISODate), kinds[e % 10] });
            }
            if (c % 10 == 0)
                conn.execute("INSERT INTO deadline(case_id, kind, params_json) VALUES(?, 'claim', ?)",
                    { id, QStringLiteral("{\"start\": \"2025-02-01\", \"days\": 30}") });
        }
    });
}

} // namespace verdolina::bench
