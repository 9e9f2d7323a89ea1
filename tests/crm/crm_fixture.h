/*
 * Gives each test an encrypted database in its own temporary folder and helpers to fill and query
 * it. Tests derive from the fixture, insert parties and cases through it, then pass its `db` to
 * the functions under test. Rows to save are built by `rec`, and `refusal` turns an expected error
 * into comparable text.
 */
#pragma once
// A fresh encrypted database with builders of parties and cases, for the
// client-record tests.
#include "crm/crm.h"
#include "storage/database.h"
#include "storage/errors.h"
#include "support/temp_dir.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace verdolina::testing {

// The user's sentence of the CrmError that `f` raises, or "(accepted)".
inline QString refusal(const std::function<void()>& f)
{
    // Other exception types pass through and fail the test.
    try {
        f();
    } catch (const crm::CrmError& e) {
        return e.message();
    }
    return QStringLiteral("(accepted)");
}

// A record to save, from name/value pairs.
inline storage::DbRow rec(std::initializer_list<std::pair<const char*, storage::DbValue>> fields)
{
    storage::DbRow r;
    for (const auto& [k, v] : fields)
        r.set(QString::fromUtf8(k), v);
    return r;
}

struct CrmDb : ::testing::Test {
    // Relies on the declaration order below: the folder, then the owner, then the reference to
    // what it owns.
    CrmDb()
        : db_ptr(storage::open_database(dir / "data.db", QByteArray(32, 'k')))
        , db(*db_ptr)
    {
    }

    std::int64_t party(const QString& name, bool client = false)
    {
        return db.insert("INSERT INTO party(name, kind, is_client) VALUES(?, 'ФЛ', ?)", { name, client ? 1 : 0 });
    }
    std::int64_t a_case(const QString& title, std::optional<std::int64_t> client = std::nullopt,
        std::optional<std::int64_t> represented = std::nullopt, bool archived = false, bool in_list = true)
    {
        return db.insert("INSERT INTO cases(title, client_party_id, represent_party_id, archived, in_list) "
                         "VALUES(?,?,?,?,?)",
            { title, client, represented, archived ? 1 : 0, in_list ? 1 : 0 });
    }
    std::int64_t count(const char* sql, const storage::DbParams& params = {})
    {
        // Reads the first field of the first row; at(0) throws if the query returns none.
        return db.query(sql, params).at(0).begin()->second.to_int();
    }

    TempDir dir;
    std::unique_ptr<storage::Database> db_ptr;
    storage::Database& db;
};

} // namespace verdolina::testing
