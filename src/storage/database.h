#pragma once
// Database: the one shared connection to the encrypted database file.
//
//   auto db = storage::open_database(path, key);            // or open_app_storage()
//   std::vector<DbRow> rows = db->query("SELECT id, title FROM cases WHERE in_list = ?", {1});
//   std::optional<DbRow> row = db->query_one("SELECT * FROM cases WHERE id = ?", {id});
//   QString title = row->to_text("title");                  // strict; opt_text() for NULLs
//   std::int64_t id = db->insert("INSERT INTO cases(title) VALUES(?)", {"Дело"});
//   std::int64_t changed = db->run("UPDATE cases SET archived = 1 WHERE id = ?", {id});
//   db->transaction([&](DbConnection& conn) {               // all or nothing
//       conn.execute("DELETE FROM event WHERE case_id = ?", {id});
//       conn.execute("DELETE FROM cases WHERE id = ?", {id});
//   });
//   db->set_setting("app", json);  util::Json v = db->get_setting("app");
//
// - Parameters are DbValues bound to the "?" placeholders in order: nullptr
//   or std::nullopt, integers, bool (1/0), double, QString or const char*
//   (text), QByteArray (blob), std::optional of any of these.
// - query() returns every row; query_one() the first or nothing.
// - insert() and run() execute, commit, and return the last inserted row id
//   (left unchanged by an insert that adds no row) or the rows changed (-1
//   for a statement that is no INSERT/UPDATE/DELETE/REPLACE). Called inside a
//   transaction block they join it and commit nothing: the block's end
//   commits or rolls back their work with the rest.
// - transaction(block) holds the lock for the whole block and hands it the
//   connection; the block's statements form one transaction, committed when
//   the block returns (its result is passed on), rolled back when it throws
//   (the same exception is passed on). query/insert/run/set_setting may be
//   called inside; a block inside a block joins the outer one.
// - Every operation runs under lock(), a recursive mutex: any thread may use
//   the object, and a caller may hold lock() to keep the connection still
//   across several steps. A long block stalls every other user.
// - Library failures raise IntegrityError / OperationalError /
//   ProgrammingError (storage/errors.h); after close() every call raises
//   ProgrammingError. An unopenable file raises DatabaseLockedError.
// - For backup and restore: open_reader() (a second connection for bulk
//   reads with fetchmany), checkpoint(), and swap_file(), which replaces the
//   file under the same object; holders keep their reference.
#include "storage/connection.h"
#include "storage/db_value.h"
#include "storage/errors.h"
#include "util/json.h"

#include <QString>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>

namespace verdolina::config {
struct AppPaths;
}

namespace verdolina::storage {

// The build always links SQLCipher.
inline constexpr bool HAS_SQLCIPHER = true;

// PRAGMA cache_size of the main connection (negative: KiB). A page read
// from the file is decrypted again on every cache miss, so SQLite's default
// 2 MB would make reads of a large register twice as dear as unencrypted
// ones; 64 MiB keeps them within a few per cent.
inline constexpr int DEFAULT_CACHE_SIZE = -65536;

class Database {
public:
    // Stores the values; the connection must already be proved and set up.
    Database(std::unique_ptr<DbConnection> conn, std::filesystem::path path, bool encrypted,
        std::optional<QByteArray> key = std::nullopt, int cache_size = DEFAULT_CACHE_SIZE);
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    ~Database();

    std::vector<DbRow> query(const Sql& sql, const DbParams& params = {});
    std::optional<DbRow> query_one(const Sql& sql, const DbParams& params = {});
    std::int64_t insert(const Sql& sql, const DbParams& params = {});
    std::int64_t run(const Sql& sql, const DbParams& params = {});

    template<class Block> decltype(auto) transaction(Block&& block);

    void close();

    // The stored value of the key, or `fallback` when there is no row. A row
    // holding JSON null gives null. Bad stored JSON (or SQL NULL) raises
    // nlohmann::json::parse_error.
    util::Json get_setting(const QString& key, const util::Json& fallback = nullptr);
    // One line of JSON, ", " and ": ", non-ASCII as itself; replaces an earlier
    // value. A value JSON cannot express raises and stores nothing.
    void set_setting(const QString& key, const util::Json& value);

    // PRAGMA user_version; read without the lock.
    int user_version() const;
    // Applies the missing migrations up to `upto` (capped at SCHEMA_VERSION).
    void migrate(std::optional<int> upto = std::nullopt);

    // A second connection to the same file with the same key; the caller
    // reads through it and closes it.
    std::unique_ptr<DbConnection> open_reader() const;
    // Moves the write-ahead log into the main file and empties it.
    void checkpoint();
    // Replaces the file by `new_file` (renamed, never copied) and reopens.
    // DatabaseSwapError when the old side files or the rename fail; the
    // object then goes on with the previous file.
    void swap_file(const std::filesystem::path& new_file);

    std::recursive_mutex& lock() const { return lock_; }
    // The connection in use; replaced by swap_file(). Hold lock() around use.
    DbConnection& conn() { return *conn_; }
    const std::filesystem::path& path() const { return path_; }
    bool encrypted() const { return encrypted_; }
    // The raw key the file was opened with; none for a plain file. A restore
    // builds its new file under the same key.
    const std::optional<QByteArray>& key() const { return key_; }

private:
    void reopen();
    DbCursor execute_write(const Sql& sql, const DbParams& params);

    std::unique_ptr<DbConnection> conn_;
    std::filesystem::path path_;
    bool encrypted_;
    std::optional<QByteArray> key_;
    int cache_size_; // set again on the connection of a swapped file
    mutable std::recursive_mutex lock_;
    // Open transaction blocks; only the thread holding lock_ reads or
    // changes it.
    int blocks_ = 0;
};

struct OpenOptions {
    // A plain file without a key; only for throw-away databases.
    bool allow_plain = false;
    // Stop migrating at this version (a restore fills an older schema first).
    std::optional<int> migrate_to = std::nullopt;
    // PRAGMA cache_size of the connection.
    int cache_size = DEFAULT_CACHE_SIZE;
};

// Creates the folder, connects with the raw 32-byte key, proves it, turns on
// foreign keys and WAL, sets the page cache, and migrates. DatabaseLockedError when the file
// cannot be opened: "нет ключа БД" without a key, "БД не открывается:
// неверный ключ или файл повреждён" for a wrong key or a damaged file, which
// stays byte for byte as it was.
std::unique_ptr<Database> open_database(
    const std::filesystem::path& path, const std::optional<QByteArray>& key, const OpenOptions& options = {});

// The system's own database from the data paths: ensure(), the "db" key of
// the keys folder, open_database(). The key is made only for a database file
// that does not exist yet; for an existing file without its key file this is
// DatabaseLockedError "нет ключа БД". The start-up uses open_app_storage()
// (storage/app_storage.h), which also brings the field cipher.
std::unique_ptr<Database> open_app_database(const config::AppPaths& paths, bool allow_plain = false);

// --- implementation ---

template<class Block> decltype(auto) Database::transaction(Block&& block)
{
    constexpr bool returns_void = std::is_void_v<std::invoke_result_t<Block, DbConnection&>>;
    std::lock_guard guard(lock_);
    if (blocks_ > 0) {
        // Inside another block: one transaction, which that block's end
        // commits or rolls back.
        if constexpr (returns_void) {
            block(*conn_);
            return;
        } else {
            auto result = block(*conn_);
            return result;
        }
    }
    struct Depth {
        int& n;
        explicit Depth(int& count)
            : n(++count)
        {
        }
        ~Depth() { --n; }
    } depth(blocks_);
    try {
        if constexpr (returns_void) {
            block(*conn_);
            conn_->commit();
        } else {
            auto result = block(*conn_);
            conn_->commit();
            return result;
        }
    } catch (...) {
        try {
            conn_->rollback();
        } catch (...) {
            // The block's own error is the one the caller needs.
        }
        throw;
    }
}

} // namespace verdolina::storage
