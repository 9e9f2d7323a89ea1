#pragma once
// A fresh encrypted database for the case register's tests, with builders
// of parties, cases and documents.
#include "support/temp_dir.h"
#include "ui/repo.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace verdolina::testing {

// The user's sentence of the ValidationError that `f` raises, or
// "(accepted)" when it raises none.
inline QString refusal(const std::function<void()>& f)
{
    try {
        f();
    } catch (const ui::repo::ValidationError& e) {
        return e.message();
    }
    return QStringLiteral("(accepted)");
}

struct RegisterDb : ::testing::Test {
    RegisterDb()
        : db_ptr(storage::open_database(dir / "data.db", QByteArray(32, 'k')))
        , db(*db_ptr)
    {
    }

    std::int64_t party(const QString& name, const QString& kind = QStringLiteral("ФЛ"), const QString& inn = {})
    {
        storage::DbRow d;
        d.set("kind", kind);
        d.set("name", name);
        d.set("inn", inn);
        return ui::repo::save_party(db, d);
    }

    // A case row straight into the table, so that tests of the reads do not
    // depend on saving.
    using Columns = std::vector<std::pair<const char*, storage::DbValue>>;
    std::int64_t raw_case(const QString& title, const Columns& extra = {})
    {
        std::string cols = "title", marks = "?";
        storage::DbParams params { title };
        for (const auto& [col, value] : extra) {
            cols += std::string(", ") + col;
            marks += ", ?";
            params.push_back(value);
        }
        return db.insert("INSERT INTO cases(" + cols + ") VALUES(" + marks + ")", params);
    }
    void join(std::int64_t case_id, std::int64_t party_id, const QString& role)
    {
        db.run("INSERT INTO case_party(case_id, party_id, role) VALUES(?,?,?)", { case_id, party_id, role });
    }

    // With a summary's JSON when `summary` is not empty.
    std::int64_t document(std::int64_t case_id, const QString& path, const QString& summary = {})
    {
        const auto id = db.insert(
            "INSERT INTO document(case_id, path, sha256) VALUES(?,?,?)", { case_id, path, QStringLiteral("0") });
        if (!summary.isEmpty())
            db.run("INSERT INTO document_summary(document_id, json) VALUES(?,?)", { id, summary });
        return id;
    }

    std::int64_t count(const char* sql, const storage::DbParams& params = {})
    {
        return db.query(sql, params).at(0).begin()->second.to_int();
    }

    TempDir dir;
    std::unique_ptr<storage::Database> db_ptr;
    storage::Database& db;
};

} // namespace verdolina::testing
