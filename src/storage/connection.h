#pragma once
// One connection to a database file, and the cursor of one statement.
//
// Transactions are implicit: while none is open, a deferred BEGIN runs just
// before each INSERT, UPDATE, DELETE or REPLACE statement, and the
// transaction stays open until commit() or rollback(). Other statements
// (SELECT, PRAGMA, CREATE ...) open none. executescript() commits first and
// then runs the script exactly as written. A lock held by another connection
// is waited for up to 5 seconds. Any thread may use a connection; the caller
// serialises multi-statement work (Database does, under its lock).
//
// Library failures raise IntegrityError, OperationalError or
// ProgrammingError (storage/errors.h); after close() every call raises
// ProgrammingError.
#include "storage/db_value.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3_stmt;

namespace verdolina::storage {

namespace detail {
struct ConnState;
}

class DbCursor {
public:
    DbCursor(DbCursor&& other) noexcept;
    DbCursor& operator=(DbCursor&& other) noexcept;
    DbCursor(const DbCursor&) = delete;
    DbCursor& operator=(const DbCursor&) = delete;
    ~DbCursor();

    // The next row, or nothing after the last.
    std::optional<DbValues> fetchone();
    // Up to n rows.
    std::vector<DbValues> fetchmany(std::size_t n);
    // Every remaining row.
    std::vector<DbValues> fetchall();

    // The result's column names in order; nothing when the statement returns
    // no columns.
    const std::optional<std::vector<QString>>& description() const { return description_; }
    // The connection's last inserted row id after the statement ran; an
    // insert that adds no row leaves it at its earlier value.
    std::int64_t lastrowid() const { return lastrowid_; }
    // Rows changed by an INSERT, UPDATE, DELETE or REPLACE; -1 otherwise.
    std::int64_t rowcount() const { return rowcount_; }

private:
    friend class DbConnection;
    DbCursor(std::shared_ptr<detail::ConnState> state, sqlite3_stmt* stmt, std::string key);
    void step();
    void release() noexcept;

    std::shared_ptr<detail::ConnState> state_;
    sqlite3_stmt* stmt_ = nullptr;
    std::string key_; // statement text, for the statement cache
    bool has_row_ = false;
    std::optional<std::vector<QString>> description_;
    std::int64_t lastrowid_ = 0;
    std::int64_t rowcount_ = -1;
};

class DbConnection {
public:
    // Opens (and creates when missing) the file for reading and writing,
    // usable from any thread, with the 5-second busy wait. Nothing is read
    // from the file yet.
    static std::unique_ptr<DbConnection> open(const std::filesystem::path& path);

    DbConnection(const DbConnection&) = delete;
    DbConnection& operator=(const DbConnection&) = delete;
    ~DbConnection();

    DbCursor execute(const Sql& sql, const DbParams& params = {});
    // The statement once per parameter list; rowcount() is the sum.
    DbCursor executemany(const Sql& sql, const std::vector<DbParams>& param_lists);
    void executescript(const Sql& script);
    // Both do nothing when no transaction is open.
    void commit();
    void rollback();
    bool in_transaction() const;
    void close() noexcept;
    bool is_closed() const;
    // A number no other connection of this process has had: with the
    // connection's change counters, it tells a cache whether what it read
    // may still stand.
    std::uint64_t serial() const { return serial_; }

    // Runs the key statement for a raw 32-byte key. The statement text is
    // built in a buffer that is wiped afterwards and never logged.
    void apply_key(const QByteArray& key);

private:
    DbConnection();
    sqlite3_stmt* prepare(std::string_view sql, std::string& key);
    void begin_if_needed(std::string_view sql);

    std::shared_ptr<detail::ConnState> state_;
    std::uint64_t serial_;
};

} // namespace verdolina::storage
