/*
 * Checks the database schema and its migrations on real files in temporary folders. Databases are
 * opened at an old version, filled with rows, closed and opened again without a version limit,
 * which runs the remaining migrations over that data. The result is compared with a database
 * created fresh, using a text dump of the schema and row counts per table. The other tests pin the
 * constraints, the effects of deletion, the timestamp format and the conversion of chat messages
 * into dialogs.
 */
#include "storage/database.h"
#include "storage/schema.h"
#include "storage_fixtures.h"
#include "support/temp_dir.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace verdolina::storage;
using verdolina::testing::TempDir;
using verdolina::testing::test_key;
namespace fs = std::filesystem;

namespace {

// Without a version the database is brought to SCHEMA_VERSION; with one, migration stops there.
// The key is the same each time, so a file closed by one call can be opened by the next.
std::unique_ptr<Database> open_at(const fs::path& p, std::optional<int> version = std::nullopt)
{
    return open_database(p, test_key('k'), { .migrate_to = version });
}

// The argument is pasted after FROM, so callers can add a WHERE or a JOIN. An aggregate without
// GROUP BY yields exactly one row even over an empty table, so the result can be dereferenced
// directly.
std::int64_t count(Database& db, const std::string& from)
{
    return db.query_one("SELECT count(*) AS n FROM " + from)->to_int("n");
}

// Everything the schema consists of, as text: objects with their SQL, and
// per table its columns, indexes and foreign keys.
QStringList schema_of(Database& db)
{
    // Turns a row into name=value pairs. NULL is written out so that a missing default does not
    // look like an empty one.
    auto line = [](const DbRow& r) {
        QStringList parts;
        for (const auto& [name, v] : r)
            parts << name + "=" + (v.is_null() ? "NULL" : v.is_int() ? QString::number(v.to_int()) : v.to_text());
        return parts.join(' ');
    };
    QStringList out;
    // Sorting by type and name removes creation order, which may differ between a migrated and a
    // fresh database. The stored SQL is part of the line, so a table whose definition is merely
    // worded differently also counts as a difference.
    for (const auto& obj : db.query("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY type, name")) {
        out << line(obj);
        if (obj.to_text("type") != "table")
            continue;
        const std::string t = obj.to_text("name").toStdString();
        for (const auto& r : db.query("SELECT * FROM pragma_table_info('" + t + "')"))
            out << "  col " + line(r);
        // The columns are named instead of using * in order to leave out seq, which numbers the
        // indexes of a table and would bring their order back into the dump. The word unique needs
        // quotes because it is an SQL keyword.
        for (const auto& r :
            db.query("SELECT name, \"unique\", origin, partial FROM pragma_index_list('" + t + "') ORDER BY name")) {
            out << "  index " + line(r);
            for (const auto& c : db.query("SELECT * FROM pragma_index_info('" + r.to_text("name").toStdString() + "')"))
                out << "    " + line(c);
        }
        for (const auto& r : db.query("SELECT * FROM pragma_foreign_key_list('" + t + "')"))
            out << "  fk " + line(r);
    }
    return out;
}

// Rows that a database at `version` can hold, so that every later migration
// runs over data. Returns the number of rows written per table.
std::map<std::string, int> seed(Database& db, int version)
{
    std::map<std::string, int> rows;
    // Runs one insert and counts it under the table name. Tables that do not exist yet at the
    // seeded version never enter the map, so the caller does not compare them.
    auto add = [&](const char* table, const Sql& sql, const DbParams& params = {}) {
        db.insert(sql, params);
        ++rows[table];
    };
    // Version 0 is a database before its first migration and has no tables to fill.
    if (version < 1)
        return rows;
    add("profile", "INSERT INTO profile(last_name, is_advocate) VALUES('Петров', 1)");
    add("party", "INSERT INTO party(kind, name) VALUES('ФЛ', 'Иванов')");
    // Parents are inserted before the rows that refer to them. The literal 1 used as a reference
    // throughout relies on each table starting empty, so that its first row gets id 1.
    add("cases", "INSERT INTO cases(title, represent_party_id) VALUES('Дело', 1)");
    add("case_party", "INSERT INTO case_party VALUES(1, 1, 'истец')");
    add("event", "INSERT INTO event(case_id, date) VALUES(1, '2025-01-01')");
    add("document", "INSERT INTO document(case_id, event_id, path, sha256) VALUES(1, 1, 'a.pdf', 'ab')");
    add("document_page", "INSERT INTO document_page(document_id, page, source) VALUES(1, 1, 'ocr')");
    add("ocr_cache", "INSERT INTO ocr_cache(image_sha256, json) VALUES('ab', '{}')");
    add("ocr_consent", "INSERT INTO ocr_consent(pages_count, files_count, provider, accepted) VALUES(1, 1, 'p', 1)");
    add("task_queue", "INSERT INTO task_queue(kind) VALUES('folder_analysis')");
    add("document_summary", "INSERT INTO document_summary VALUES(1, '{}', 'e', 'v1')");
    add("anon_map", "INSERT INTO anon_map VALUES(1, '[ФИО_1]', x'00', 'person', NULL)");
    add("generation", "INSERT INTO generation(case_id, task_type) VALUES(1, 'motion')");
    add("request_history", "INSERT INTO request_history(module, generation_id) VALUES('gen', 1)");
    add("settings", "INSERT INTO settings VALUES('app', '{}')");
    // The blocks are cumulative: a database at version 6 gets the rows for 2, 3, 5 and 6 on top of
    // the base set. A new migration that adds a table needs its own block here for its rows to be
    // covered.
    if (version >= 2)
        add("document_anon", "INSERT INTO document_anon(document_id, text) VALUES(1, 't')");
    // This version adds columns to an existing table, so the seeded row is updated and the row
    // count stays the same. The description written here is read back after migration.
    if (version >= 3)
        db.run("UPDATE cases SET description = 'описание', in_list = 0");
    if (version >= 5) {
        add("deadline", "INSERT INTO deadline(case_id, kind) VALUES(1, 'claim')");
        add("deadline_mark", "INSERT INTO deadline_mark(key) VALUES('d1')");
    }
    if (version >= 6)
        add("case_practice", "INSERT INTO case_practice(case_id, text_encrypted) VALUES(1, x'01')");
    if (version >= 7)
        add("expert_consent", "INSERT INTO expert_consent(task) VALUES('chat')");
    if (version >= 8) {
        add("client_info", "INSERT INTO client_info(party_id) VALUES(1)");
        add("client_interaction", "INSERT INTO client_interaction(party_id, date, kind) VALUES(1, 'd', 'call')");
        add("crm_task", "INSERT INTO crm_task(title) VALUES('t')");
        add("time_entry", "INSERT INTO time_entry(date, minutes) VALUES('d', 5)");
    }
    // At version 9 a message belongs straight to a case. The last migration has to find a dialog
    // for it without losing the row.
    if (version >= 9)
        add("chat_message", "INSERT INTO chat_message(case_id, role, text) VALUES(1, 'user', 'Вопрос')");
    return rows;
}

} // namespace

TEST(Schema, EveryVersionMigratesToTheFreshSchemaAndKeepsItsRows)
{
    TempDir tmp;
    auto fresh = open_at(tmp / "fresh.db");
    // Both numbers are fixed on purpose of comparison: adding a migration or a table fails here
    // until they are changed. The table count has no name filter, so tables that SQLite makes for
    // itself are included.
    EXPECT_EQ(SCHEMA_VERSION, 10);
    EXPECT_EQ(count(*fresh, "sqlite_master WHERE type = 'table'"), 26);
    const QStringList expected = schema_of(*fresh);
    // Each starting version gets its own file, v0.db to v9.db. From 0 every migration runs over an
    // empty database, and from 9 only the last one runs.
    for (int v = 0; v < SCHEMA_VERSION; ++v) {
        SCOPED_TRACE(v);
        const fs::path file = tmp / ("v" + std::to_string(v) + ".db");
        std::map<std::string, int> rows;
        {
            // The inner scope closes the old connection before the same file is opened again for
            // migration.
            auto old = open_at(file, v);
            // A wrong version ends the whole test here, since seeding would otherwise use tables
            // that do not match it.
            ASSERT_EQ(old->user_version(), v);
            rows = seed(*old, v);
        }
        auto db = open_at(file);
        EXPECT_EQ(db->user_version(), SCHEMA_VERSION);
        EXPECT_EQ(schema_of(*db), expected);
        // Equal counts catch a migration that rebuilds a table and drops or doubles rows, which
        // the schema comparison cannot see.
        for (const auto& [table, n] : rows)
            EXPECT_EQ(count(*db, table), n) << table;
        if (v >= 3) {
            EXPECT_EQ(db->query_one("SELECT description FROM cases")->to_text("description"), "описание");
        }
        EXPECT_EQ(db->query_one("SELECT count(*) AS n FROM pragma_foreign_key_check")->to_int("n"), 0);
    }
}

TEST(Schema, FailedMigrationRollsBackToTheLastCompletedVersion)
{
    TempDir tmp;
    {
        auto db = open_at(tmp / "d.db", 7);
        // Something in the way of migration 8's second statement onward.
        db->run("CREATE TABLE client_info(x)");
    }
    EXPECT_THROW(open_at(tmp / "d.db"), OperationalError);
    // Opening at 7 keeps the failing migration from being tried again, so the state it left can be
    // inspected.
    auto db = open_at(tmp / "d.db", 7);
    EXPECT_EQ(db->user_version(), 7);
    // Migration 8's first statement went with the rest.
    EXPECT_EQ(count(*db, "pragma_table_info('party') WHERE name = 'is_client'"), 0);
    EXPECT_FALSE(db->conn().in_transaction());
}

TEST(Schema, TimesHaveMillisecondsAndZ)
{
    TempDir tmp;
    auto db = open_at(tmp / "d.db");
    db->insert("INSERT INTO cases(title) VALUES('x')");
    const auto row = db->query_one("SELECT created_at, updated_at FROM cases");
    // Anchored at both ends, with exactly three digits for the fraction, so
    // 2025-01-02T00:00:00.000Z matches and a value without milliseconds does not. With a fixed
    // width, comparing such values as text also orders them by time.
    const QRegularExpression iso(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$)");
    EXPECT_TRUE(iso.match(row->to_text("created_at")).hasMatch()) << row->to_text("created_at").toStdString();
    EXPECT_TRUE(iso.match(row->to_text("updated_at")).hasMatch());
}

TEST(Schema, CheckConstraints)
{
    TempDir tmp;
    auto db = open_at(tmp / "d.db");
    // These rows get id 1, which the refused statements refer to. Without them some statements
    // would fail for a missing parent and the check itself would go untested.
    db->insert("INSERT INTO party(kind, name) VALUES('ЮЛ', 'ООО')");
    db->insert("INSERT INTO cases(title) VALUES('c')");
    db->insert("INSERT INTO document(case_id, path, sha256) VALUES(1, 'a', 'h')");
    const char* refused[] = {
        "INSERT INTO party(kind, name) VALUES('ООО', 'x')",
        "INSERT INTO document(case_id, path, sha256, status) VALUES(1, 'a', 'h', 'done')",
        "INSERT INTO document_page(document_id, page, source) VALUES(1, 1, 'scan')",
        "INSERT INTO deadline(case_id, kind) VALUES(1, 'other')",
        "INSERT INTO case_practice(case_id, origin) VALUES(1, 'manual')",
        "INSERT INTO time_entry(date, minutes) VALUES('d', 0)", "INSERT INTO crm_task(title, priority) VALUES('t', 3)",
        "INSERT INTO crm_task(title, status) VALUES('t', 'closed')",
        "INSERT INTO client_interaction(party_id, date, kind) VALUES(1, 'd', 'visit')",
        "INSERT INTO chat_message(case_id, role, text) VALUES(1, 'system', 't')",
        "INSERT INTO cases(title) VALUES(NULL)",
        "INSERT INTO event(case_id) VALUES(99)", // no such case
    };
    for (const char* sql : refused)
        EXPECT_THROW(db->insert(sql), IntegrityError) << sql;
    // The defaults the screens rely on.
    db->insert("INSERT INTO crm_task(title) VALUES('t')");
    // The earlier inserts into crm_task were all refused, so this row is the only one and the
    // query needs no filter.
    const auto task = db->query_one("SELECT status, priority FROM crm_task");
    EXPECT_EQ(task->to_text("status"), "open");
    EXPECT_EQ(task->to_int("priority"), 1);
    EXPECT_EQ(db->query_one("SELECT in_list, archived FROM cases")->to_int("in_list"), 1);
}

TEST(Schema, DeletingCasesAndPartiesCascadesOrRefuses)
{
    TempDir tmp;
    auto db = open_at(tmp / "d.db");
    // Two cases share one client but differ otherwise. Tasks, time entries, dialogs and messages
    // have one row for each case, so after case 1 is deleted a count of 1 means that the row of
    // case 2 survived. Party 2 is tied to case 2 only through case_party.
    db->conn().executescript(R"(
        INSERT INTO party(id, kind, name) VALUES (1, 'ФЛ', 'клиент'), (2, 'ЮЛ', 'сторона');
        INSERT INTO cases(id, title, client_party_id) VALUES (1, 'дело', 1), (2, 'другое', NULL);
        INSERT INTO case_party VALUES (2, 2, 'ответчик');
        INSERT INTO event(id, case_id) VALUES (1, 1);
        INSERT INTO document(id, case_id, event_id, path, sha256) VALUES (1, 1, 1, 'a', 'h');
        INSERT INTO document_page(document_id, page, source) VALUES (1, 1, 'direct');
        INSERT INTO document_summary VALUES (1, '{}', NULL, NULL);
        INSERT INTO document_anon(document_id, text) VALUES (1, 't');
        INSERT INTO deadline(case_id, kind) VALUES (1, 'custom');
        INSERT INTO case_practice(case_id) VALUES (1);
        INSERT INTO generation(id, case_id, task_type) VALUES (1, 1, 'g');
        INSERT INTO request_history(module, generation_id) VALUES ('m', 1);
        INSERT INTO anon_map VALUES (1, 'p', x'00', 'c', NULL);
        INSERT INTO expert_consent(task, case_id) VALUES ('t', 1);
        INSERT INTO client_info(party_id) VALUES (1);
        INSERT INTO client_interaction(party_id, case_id, date, kind) VALUES (1, 1, 'd', 'call');
        INSERT INTO crm_task(title, case_id, party_id) VALUES ('t1', 1, 1), ('t2', 2, 1);
        INSERT INTO time_entry(case_id, party_id, date, minutes) VALUES (1, 1, 'd', 5), (2, 1, 'd', 5);
        INSERT INTO chat_dialog(id, case_id) VALUES (1, 1), (2, 2);
        INSERT INTO chat_message(case_id, dialog_id, role, text) VALUES (1, 1, 'user', 'q'), (2, 2, 'user', 'q');
    )");

    // Still referenced: an event named by a document, a generation named by
    // the history, a party named by a case's parties.
    EXPECT_THROW(db->run("DELETE FROM event WHERE id = 1"), IntegrityError);
    EXPECT_THROW(db->run("DELETE FROM generation WHERE id = 1"), IntegrityError);
    EXPECT_THROW(db->run("DELETE FROM party WHERE id = 2"), IntegrityError);

    // The event that could not be deleted alone goes now, because the document naming it is
    // deleted with the same case.
    db->run("DELETE FROM cases WHERE id = 1");
    for (const char* gone :
        { "event", "document", "document_page", "document_summary", "document_anon", "deadline", "case_practice" })
        EXPECT_EQ(count(*db, gone), 0) << gone;
    EXPECT_EQ(count(*db, "crm_task"), 1);
    EXPECT_EQ(count(*db, "time_entry"), 1);
    EXPECT_EQ(count(*db, "chat_dialog"), 1);
    EXPECT_EQ(count(*db, "chat_message"), 1);
    // The history still names this generation, so the row stays and only its case reference is
    // cleared. The client's journal entry is kept in the same way.
    EXPECT_EQ(count(*db, "generation WHERE case_id IS NULL"), 1);
    EXPECT_EQ(count(*db, "client_interaction WHERE case_id IS NULL"), 1);
    EXPECT_EQ(count(*db, "anon_map"), 1);
    EXPECT_EQ(count(*db, "expert_consent"), 1);

    // The client: its card and journal go, its tasks, time and cases let go.
    db->run("UPDATE cases SET client_party_id = 1 WHERE id = 2");
    db->run("DELETE FROM party WHERE id = 1");
    // The journal entry outlived its case but does not outlive its client.
    EXPECT_EQ(count(*db, "client_info"), 0);
    EXPECT_EQ(count(*db, "client_interaction"), 0);
    EXPECT_EQ(count(*db, "crm_task WHERE party_id IS NULL"), 1);
    EXPECT_EQ(count(*db, "time_entry WHERE party_id IS NULL"), 1);
    EXPECT_EQ(count(*db, "cases WHERE client_party_id IS NULL"), 1);

    db->run("DELETE FROM chat_dialog WHERE id = 2");
    EXPECT_EQ(count(*db, "chat_message"), 0);
}

TEST(Schema, ChatDialogsMigrationTitlesAndOrder)
{
    TempDir tmp;
    {
        auto db = open_at(tmp / "d.db", 9);
        // A hundred characters in three blocks, 40, 20 and 40. A title cut at 60 ends exactly
        // where the third letter begins, so a cut one character off in either direction shows.
        const QString hundred = QString(40, u'а') + QString(20, u'б') + QString(40, u'в');
        db->conn().executescript(
            "INSERT INTO cases(id, title) VALUES (1, 'a'), (2, 'b'), (3, 'c'), (4, 'd'), (5, 'e')");
        auto msg = [&](int id, int case_id, const char* role, const QString& text, const char* at) {
            db->insert("INSERT INTO chat_message(id, case_id, role, text, created_at) VALUES(?, ?, ?, ?, ?)",
                { id, case_id, role, text, at });
        };
        // Case 4 first in id order, so dialogs must follow case ids, not messages.
        msg(1, 4, "assistant", "ответ без вопроса", "2025-01-02T00:00:00.000Z");
        // By id this is the first message of case 2, but it comes from the assistant and is dated
        // later than the next one. The title must therefore skip it, and the creation time must be
        // the earliest date, not the date of the lowest id.
        msg(2, 2, "assistant", "привет", "2025-01-05T00:00:00.000Z");
        // The outer spaces are trimmed, while the carriage return and the line feed each become a
        // space, which gives the two spaces in the expected title.
        msg(3, 2, "user", "  Слово\r\nдругое  ", "2025-01-03T00:00:00.000Z");
        msg(4, 2, "user", "второй вопрос", "2025-01-09T00:00:00.000Z");
        msg(5, 1, "user", hundred, "2025-02-01T00:00:00.000Z");
        // The cut at 60 keeps the 59 letters and one space. The expected title has no trailing
        // space, so trimming must also happen after the cut.
        msg(6, 3, "user", QString(59, u'я') + "  хвост", "2025-03-01T00:00:00.000Z");
        // Case 5 has no messages and gets no dialog.
    }
    auto db = open_at(tmp / "d.db");
    const auto dialogs = db->query("SELECT id, case_id, title, created_at, updated_at FROM chat_dialog ORDER BY id");
    // Stops the test on a wrong count, since the loop below indexes four elements.
    ASSERT_EQ(dialogs.size(), 4u);
    const int cases[] = { 1, 2, 3, 4 };
    // In case order: a cut title, a cleaned one, one trimmed after the cut, and an empty one for
    // the case where only the assistant wrote.
    const QString titles[]
        = { QString(40, u'а') + QString(20, u'б'), QStringLiteral("Слово  другое"), QString(59, u'я'), QString() };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(dialogs[i].to_int("id"), i + 1);
        EXPECT_EQ(dialogs[i].to_int("case_id"), cases[i]);
        EXPECT_EQ(dialogs[i].to_text("title"), titles[i]) << i;
    }
    EXPECT_EQ(dialogs[1].to_text("created_at"), "2025-01-03T00:00:00.000Z");
    EXPECT_EQ(dialogs[1].to_text("updated_at"), "2025-01-09T00:00:00.000Z");
    // A message counts only if its dialog exists and belongs to the same case, so 6 means that
    // every message was attached correctly.
    EXPECT_EQ(count(*db, "chat_message m JOIN chat_dialog d ON d.id = m.dialog_id AND d.case_id = m.case_id"), 6);
}
