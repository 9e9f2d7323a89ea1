#include "storage/database.h"
#include "storage/schema.h"
#include "storage_fixtures.h"
#include "support/temp_dir.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace verdolina::storage;
using verdolina::testing::file_names;
using verdolina::testing::read_bytes;
using verdolina::testing::TempDir;
using verdolina::testing::test_key;
using verdolina::testing::write_bytes;
namespace fs = std::filesystem;

namespace {

template<class F> QString locked_message(F&& f)
{
    try {
        f();
    } catch (const DatabaseLockedError& e) {
        return e.message();
    }
    return QStringLiteral("<no DatabaseLockedError>");
}

std::int64_t count(Database& db, const char* table)
{
    return db.query_one(std::string("SELECT count(*) AS n FROM ") + table)->to_int("n");
}

// A block's own failure.
struct Boom : std::runtime_error {
    Boom()
        : std::runtime_error("boom")
    {
    }
};

} // namespace

TEST(DatabaseOpen, NewFileIsEncryptedAndAtCurrentVersion)
{
    TempDir tmp;
    const fs::path file = tmp / "a" / "b" / "data.db";
    {
        auto db = open_database(file, test_key('k'));
        EXPECT_TRUE(db->encrypted());
        EXPECT_EQ(db->user_version(), SCHEMA_VERSION);
        EXPECT_EQ(count(*db, "sqlite_master WHERE type='table'"), 26);
        db->insert("INSERT INTO cases(title) VALUES(?)", { "Дело Иванова" });
        db->checkpoint();
    }
    const std::string bytes = read_bytes(file);
    ASSERT_GE(bytes.size(), 4096u);
    EXPECT_NE(bytes.substr(0, 16), std::string("SQLite format 3\0", 16));
    // Text stored in the file is not readable in it.
    EXPECT_EQ(bytes.find("Дело Иванова"), std::string::npos);
    EXPECT_EQ(bytes.find("CREATE TABLE"), std::string::npos);
    // The same key opens it again and sees the row.
    auto db = open_database(file, test_key('k'));
    EXPECT_EQ(count(*db, "cases"), 1);
}

TEST(DatabaseOpen, MissingWrongKeyAndDamagedFileLeaveTheFileUnchanged)
{
    TempDir tmp;
    const fs::path file = tmp / "data.db";
    open_database(file, test_key('k'))->insert("INSERT INTO cases(title) VALUES('x')");
    const std::string before = read_bytes(file);
    const auto names_before = file_names(tmp.path());

    const QString no_key = QStringLiteral("нет ключа БД");
    const QString cannot_open = QStringLiteral("БД не открывается: неверный ключ или файл повреждён");
    EXPECT_EQ(locked_message([&] { open_database(file, std::nullopt); }), no_key);
    EXPECT_EQ(locked_message([&] { open_database(file, QByteArray()); }), no_key);
    EXPECT_EQ(locked_message([&] { open_database(file, test_key('w')); }), cannot_open);
    // Opening the encrypted file as a plain one fails the same way.
    EXPECT_EQ(locked_message([&] { open_database(file, std::nullopt, { .allow_plain = true }); }), cannot_open);
    EXPECT_EQ(read_bytes(file), before);
    EXPECT_EQ(file_names(tmp.path()), names_before);

    // The library's failure travels as the cause.
    try {
        open_database(file, test_key('w'));
        FAIL();
    } catch (const DatabaseLockedError& e) {
        ASSERT_TRUE(e.cause());
        EXPECT_THROW(std::rethrow_exception(e.cause()), DbError);
    }

    // A file that is no database, and a missing key on a missing file: the
    // first is left alone, the second is not created.
    write_bytes(tmp / "junk.db", std::string(8192, 'j'));
    EXPECT_EQ(locked_message([&] { open_database(tmp / "junk.db", test_key('k')); }), cannot_open);
    EXPECT_EQ(read_bytes(tmp / "junk.db"), std::string(8192, 'j'));
    EXPECT_EQ(locked_message([&] { open_database(tmp / "none.db", std::nullopt); }), no_key);
    EXPECT_FALSE(fs::exists(tmp / "none.db"));
}

TEST(DatabaseOpen, DamagedPagesGiveTheRussianTextOnEveryLaterCall)
{
    TempDir tmp;
    const fs::path file = tmp / "data.db";
    {
        auto db = open_database(file, test_key('k'));
        db->run("CREATE TABLE big(v TEXT)");
        db->transaction([&](DbConnection& conn) {
            for (int i = 0; i < 2000; ++i)
                conn.execute("INSERT INTO big VALUES(hex(randomblob(100)))");
        });
        db->close();
    }
    // 16 bytes flipped in the middle of the file: the page no longer passes
    // its check, though the file still opens.
    std::string bytes = read_bytes(file);
    for (std::size_t i = 0; i < 16; ++i)
        bytes[bytes.size() / 2 + i] = static_cast<char>(~bytes[bytes.size() / 2 + i]);
    write_bytes(file, bytes);
    auto db = open_database(file, test_key('k'));
    const QString text = QStringLiteral("Файл базы данных программы повреждён: часть записей не читается. Данные "
                                        "можно восстановить из резервной копии (раздел «Резервная копия»).");
    for (const char* sql : { "SELECT count(*) FROM big", "SELECT count(*) FROM big", "SELECT nosuch FROM big" }) {
        try {
            db->query(sql);
            ADD_FAILURE() << sql;
        } catch (const DbError& e) {
            EXPECT_EQ(e.message(), text) << sql;
            EXPECT_STREQ(e.type_name(), "DatabaseError");
        }
    }
    EXPECT_THROW(db->run("INSERT INTO big VALUES('x')"), DatabaseDamagedError);
    db->close();
    EXPECT_EQ(read_bytes(file), bytes) << "nothing was written over the damage";
}

TEST(DatabaseOpen, MigrateToAndNewerFiles)
{
    TempDir tmp;
    auto db = open_database(tmp / "d.db", test_key('k'), { .migrate_to = 3 });
    EXPECT_EQ(db->user_version(), 3);
    db->migrate(2); // below the stored version: nothing
    EXPECT_EQ(db->user_version(), 3);
    db->migrate(99); // capped
    EXPECT_EQ(db->user_version(), SCHEMA_VERSION);
    db->conn().execute("PRAGMA user_version = 42");
    db.reset();
    // A file written by a newer schema opens unchanged.
    EXPECT_EQ(open_database(tmp / "d.db", test_key('k'))->user_version(), 42);
}

TEST(DatabaseOpen, PlainOnlyWhenAsked)
{
    TempDir tmp;
    auto db = open_database(tmp / "t.db", std::nullopt, { .allow_plain = true });
    EXPECT_FALSE(db->encrypted());
    EXPECT_EQ(db->user_version(), SCHEMA_VERSION);
    db.reset();
    EXPECT_EQ(read_bytes(tmp / "t.db").substr(0, 16), std::string("SQLite format 3\0", 16));
}

TEST(DatabaseOps, QueryInsertRunResults)
{
    TempDir tmp;
    auto db = open_database(tmp / "d.db", test_key('k'));
    EXPECT_TRUE(db->query("UPDATE cases SET title = 'x' WHERE 0").empty());
    EXPECT_FALSE(db->query_one("SELECT * FROM cases").has_value());

    const auto id = db->insert("INSERT INTO party(kind, name, is_client) VALUES(?, ?, ?)", { "ФЛ", "Иванов", true });
    EXPECT_EQ(id, 1);
    db->insert("INSERT INTO deadline_mark(key) VALUES('m')");
    // An insert that adds no row leaves the last row id as it was.
    EXPECT_EQ(db->insert("INSERT OR IGNORE INTO party(id, kind, name) VALUES(1, 'ФЛ', 'x')"), 1);
    EXPECT_EQ(db->run("UPDATE party SET name = name"), 1);
    EXPECT_EQ(db->run("CREATE TABLE scratch(a)"), -1);
    EXPECT_EQ(db->run("INSERT INTO scratch VALUES (1), (2), (3)"), 3);

    // Values of every kind come back as they went in; the later of two
    // columns of one name wins and keeps the first one's place.
    const QByteArray blob("\0\1\2", 3);
    auto row = db->query_one(
        "SELECT 1 AS a, 2.5 AS b, 'текст' AS c, ? AS d, NULL AS e, ? AS f, 7 AS a", { blob, QByteArray() });
    ASSERT_TRUE(row);
    EXPECT_EQ(row->names(), (std::vector<QString> { "a", "b", "c", "d", "e", "f" }));
    EXPECT_EQ(row->to_int("a"), 7);
    EXPECT_EQ(row->to_real("b"), 2.5);
    EXPECT_EQ(row->to_text("c"), QStringLiteral("текст"));
    EXPECT_EQ(row->to_blob("d"), blob);
    EXPECT_TRUE(row->is_null("e"));
    EXPECT_TRUE((*row)["f"].is_blob()); // an empty blob is not NULL
    EXPECT_THROW((*row)["missing"], std::out_of_range);
    EXPECT_THROW(row->to_text("a"), std::bad_variant_access);

    EXPECT_THROW(db->query("SELECT ?", {}), ProgrammingError);
    EXPECT_THROW(db->query("SELECT 1; SELECT 2"), ProgrammingError);
    EXPECT_THROW(db->insert("INSERT INTO party(kind, name) VALUES('XX', 'y')"), IntegrityError);
    EXPECT_THROW(db->query("SELECT * FROM nowhere"), OperationalError);
    // A failed write leaves no transaction open behind it.
    EXPECT_FALSE(db->conn().in_transaction());

    db->close();
    EXPECT_THROW(db->query("SELECT 1"), ProgrammingError);
}

TEST(DatabaseOps, ReusedStatementsStayTheirOwn)
{
    TempDir tmp;
    auto db = open_database(tmp / "d.db", test_key('k'));
    // More distinct statements than the statement cache holds, each run
    // several times, with a cursor of one still open while it runs again.
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 150; ++i) {
            const std::string sql = "SELECT ? + " + std::to_string(i) + " AS v";
            auto open_cursor = db->conn().execute(sql, { round });
            EXPECT_EQ(db->query_one(sql, { round })->to_int("v"), round + i);
            EXPECT_EQ(open_cursor.fetchone()->at(0).to_int(), round + i);
        }
    }
    // A text without a statement runs nothing, whatever ran before it.
    EXPECT_FALSE(db->conn().execute(" -- nothing\n").description());
    EXPECT_TRUE(db->query("").empty());
}

TEST(DatabaseOps, ImplicitTransactions)
{
    TempDir tmp;
    auto db = open_database(tmp / "d.db", test_key('k'));
    auto& conn = db->conn();
    conn.execute("SELECT * FROM cases");
    conn.execute("PRAGMA user_version");
    EXPECT_FALSE(conn.in_transaction());
    conn.execute("  -- leading comment\n /* and another */ insert INTO cases(title) VALUES('a')");
    EXPECT_TRUE(conn.in_transaction());
    // A second connection does not see the open transaction's row.
    auto reader = db->open_reader();
    EXPECT_EQ(reader->execute("SELECT count(*) FROM cases").fetchone()->at(0).to_int(), 0);
    conn.rollback();
    EXPECT_FALSE(conn.in_transaction());
    conn.rollback(); // nothing open: nothing happens
    conn.commit();

    // executescript commits what is open, then runs the script as written.
    conn.execute("INSERT INTO cases(title) VALUES('kept')");
    conn.executescript("BEGIN; INSERT INTO cases(title) VALUES('s'); ROLLBACK;");
    EXPECT_EQ(reader->execute("SELECT group_concat(title) FROM cases").fetchone()->at(0).to_text(), "kept");

    // executemany inside one transaction commits once.
    auto cur = conn.executemany("INSERT INTO cases(title) VALUES(?)", { { "x" }, { "y" }, { "z" } });
    EXPECT_EQ(cur.rowcount(), 3);
    EXPECT_TRUE(conn.in_transaction());
    conn.commit();
    EXPECT_EQ(count(*db, "cases"), 4);

    // A cursor reads in batches and reports its columns.
    auto c = reader->execute("SELECT id, title FROM cases ORDER BY id");
    EXPECT_EQ(c.description(), (std::vector<QString> { "id", "title" }));
    EXPECT_EQ(c.fetchmany(3).size(), 3u);
    EXPECT_EQ(c.fetchmany(3).size(), 1u);
    EXPECT_FALSE(c.fetchone());
    EXPECT_FALSE(reader->execute("DELETE FROM cases WHERE 0").description());
    reader->rollback();
}

TEST(DatabaseOps, TransactionCommitsOrRollsBackWhole)
{
    TempDir tmp;
    auto db = open_database(tmp / "d.db", test_key('k'));
    EXPECT_THROW(db->transaction([&](DbConnection& c) {
        c.execute("INSERT INTO cases(title) VALUES('a')");
        c.execute("INSERT INTO cases(title) VALUES('b')");
        EXPECT_EQ(count(*db, "cases"), 2); // the block sees its own work
        throw Boom();
    }),
        Boom);
    EXPECT_EQ(count(*db, "cases"), 0);
    // A failing statement inside the block: the whole block goes.
    EXPECT_THROW(db->transaction([&](DbConnection& c) {
        c.execute("INSERT INTO cases(title) VALUES('a')");
        c.execute("INSERT INTO cases(title) VALUES(NULL)");
    }),
        IntegrityError);
    EXPECT_EQ(count(*db, "cases"), 0);

    const auto id = db->transaction([&](DbConnection& c) {
        c.execute("INSERT INTO cases(title) VALUES('a')");
        return c.execute("INSERT INTO cases(title) VALUES('b')").lastrowid();
    });
    EXPECT_EQ(id, 2);
    EXPECT_FALSE(db->conn().in_transaction());
    EXPECT_EQ(count(*open_database(tmp / "d.db", test_key('k')), "cases"), 2);
}

TEST(DatabaseOps, InsertAndRunInsideABlockJoinItAndCommitNothing)
{
    TempDir tmp;
    auto db = open_database(tmp / "d.db", test_key('k'));
    // Every writing call of the object, and a block inside the block, then
    // a failure: nothing of it is left.
    EXPECT_THROW(db->transaction([&](DbConnection&) {
        const auto id = db->insert("INSERT INTO cases(title) VALUES('a')");
        EXPECT_TRUE(db->conn().in_transaction()) << "insert committed the block";
        db->run("UPDATE cases SET title='b' WHERE id=?", { id });
        db->set_setting("app", { { "x", 1 } });
        db->transaction([&](DbConnection& c) { c.execute("INSERT INTO cases(title) VALUES('c')"); });
        EXPECT_TRUE(db->conn().in_transaction()) << "the inner block committed the outer one";
        throw Boom();
    }),
        Boom);
    EXPECT_EQ(count(*db, "cases"), 0);
    EXPECT_EQ(count(*db, "settings"), 0);
    EXPECT_FALSE(db->conn().in_transaction());

    // The same block without the failure is one commit at its end.
    db->transaction([&](DbConnection&) {
        db->insert("INSERT INTO cases(title) VALUES('a')");
        db->insert("INSERT INTO cases(title) VALUES('b')");
        EXPECT_EQ(count(*open_database(tmp / "d.db", test_key('k')), "cases"), 0) << "seen before the block ended";
    });
    EXPECT_EQ(count(*open_database(tmp / "d.db", test_key('k')), "cases"), 2);

    // Outside a block each call commits at once.
    db->insert("INSERT INTO cases(title) VALUES('c')");
    EXPECT_FALSE(db->conn().in_transaction());
    EXPECT_EQ(count(*open_database(tmp / "d.db", test_key('k')), "cases"), 3);
}

TEST(DatabaseOps, OneObjectServesManyThreads)
{
    TempDir tmp;
    auto db = open_database(tmp / "d.db", test_key('k'));
    std::vector<std::thread> threads;
    std::atomic<int> failures = 0;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 25; ++i) {
                try {
                    db->transaction([&](DbConnection& c) {
                        c.execute("INSERT INTO cases(title) VALUES(?)", { QString::number(t) });
                        db->insert("INSERT INTO event(case_id) VALUES(last_insert_rowid())");
                    });
                    db->query("SELECT count(*) FROM cases");
                } catch (...) {
                    ++failures;
                }
            }
        });
    }
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(count(*db, "cases"), 100);
    // Each event names the case its own thread inserted just before.
    EXPECT_EQ(count(*db, "event e JOIN cases c ON c.id = e.case_id"), 100);
}

TEST(DatabaseSettings, RoundTripNullAndStoredText)
{
    TempDir tmp;
    auto db = open_database(tmp / "d.db", test_key('k'));
    using verdolina::util::Json;
    EXPECT_EQ(db->get_setting("absent"), Json());
    EXPECT_EQ(db->get_setting("absent", 5), Json(5));

    Json app = { { "mode", "экспертный" }, { "max_files", 500 }, { "list", { 1, 2.5, true } }, { "z", nullptr } };
    db->set_setting("app", { { "old", 1 } });
    db->set_setting("app", app);
    EXPECT_EQ(count(*db, "settings"), 1);
    EXPECT_EQ(db->get_setting("app"), app);
    EXPECT_EQ(db->get_setting("app").begin().key(), "mode"); // member order kept
    EXPECT_EQ(db->query_one("SELECT value FROM settings WHERE key='app'")->to_text("value"),
        QStringLiteral(R"({"mode": "экспертный", "max_files": 500, "list": [1, 2.5, true], "z": null})"));

    db->set_setting("n", nullptr);
    EXPECT_EQ(db->get_setting("n", 5), Json());

    db->run("INSERT INTO settings VALUES('bad', '{oops'), ('sqlnull', NULL)");
    EXPECT_THROW(db->get_setting("bad", 1), nlohmann::json::parse_error);
    EXPECT_THROW(db->get_setting("sqlnull", 1), nlohmann::json::parse_error);
    // Text that is no UTF-8 cannot be written as JSON: nothing is stored.
    EXPECT_ANY_THROW(db->set_setting("app", Json("\xff\xfe")));
    EXPECT_EQ(db->get_setting("app"), app);
}

TEST(DatabaseFiles, ReaderAndCheckpoint)
{
    TempDir tmp;
    auto db = open_database(tmp / "d.db", test_key('k'));
    db->insert("INSERT INTO cases(title) VALUES('a')");
    EXPECT_GT(fs::file_size(tmp / "d.db-wal"), 0u);
    db->checkpoint();
    EXPECT_EQ(fs::file_size(tmp / "d.db-wal"), 0u);
    auto reader = db->open_reader();
    EXPECT_EQ(reader->execute("SELECT title FROM cases").fetchone()->at(0).to_text(), "a");
}

TEST(DatabaseFiles, SwapFileReplacesTheDataOrKeepsIt)
{
    TempDir tmp;
    auto db = open_database(tmp / "d.db", test_key('k'));
    db->insert("INSERT INTO cases(title) VALUES('old')");
    {
        auto copy = open_database(tmp / "restored.db", test_key('k'));
        copy->insert("INSERT INTO cases(title) VALUES('new')");
        copy->insert("INSERT INTO cases(title) VALUES('new 2')");
    }
    Database& holder = *db; // holders keep their reference

    // A copy that cannot be moved in: the error, and the old data goes on.
    try {
        db->swap_file(tmp / "missing.db");
        FAIL();
    } catch (const DatabaseSwapError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Не удалось заменить файл базы данных")));
        EXPECT_TRUE(e.cause());
    }
    EXPECT_EQ(holder.query_one("SELECT group_concat(title) AS t FROM cases")->to_text("t"), "old");
    holder.insert("INSERT INTO cases(title) VALUES('still works')");

    db->swap_file(tmp / "restored.db");
    EXPECT_FALSE(fs::exists(tmp / "restored.db"));
    EXPECT_EQ(holder.query_one("SELECT group_concat(title) AS t FROM cases")->to_text("t"), "new,new 2");
    EXPECT_EQ(holder.conn().execute("PRAGMA foreign_keys").fetchone()->at(0).to_int(), 1);
    EXPECT_EQ(holder.conn().execute("PRAGMA journal_mode").fetchone()->at(0).to_text(), "wal");
    EXPECT_EQ(holder.conn().execute("PRAGMA cache_size").fetchone()->at(0).to_int(), DEFAULT_CACHE_SIZE);
}

TEST(DatabaseOpen, PageCacheIsSixtyFourMebibytesUnlessChosen)
{
    TempDir tmp;
    auto cache_of = [](Database& db) { return db.conn().execute("PRAGMA cache_size").fetchone()->at(0).to_int(); };
    EXPECT_EQ(cache_of(*open_database(tmp / "a.db", test_key('k'))), -65536);
    auto small = open_database(tmp / "b.db", test_key('k'), { .cache_size = -2000 });
    EXPECT_EQ(cache_of(*small), -2000);
    // A swapped-in file keeps the chosen size.
    open_database(tmp / "c.db", test_key('k'));
    small->swap_file(tmp / "c.db");
    EXPECT_EQ(cache_of(*small), -2000);
}
