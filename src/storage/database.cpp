#include "storage/database.h"

#include "storage/keys.h"
#include "storage/schema.h"

#include <algorithm>
#include <system_error>

namespace verdolina::storage {

namespace fs = std::filesystem;

namespace {

const QString kNoSqlcipher = QStringLiteral("модуль SQLCipher недоступен");
const QString kNoKey = QStringLiteral("нет ключа БД");
const QString kCannotOpen = QStringLiteral("БД не открывается: неверный ключ или файл повреждён");
const QString kSwapFailed
    = QStringLiteral("Не удалось заменить файл базы данных (файл занят другой программой или нет доступа). "
                     "Текущие данные не изменены. Закройте другие программы и повторите.");

// A connection whose key is proved; no PRAGMA beyond the key is set.
std::unique_ptr<DbConnection> connect(const fs::path& path, const std::optional<QByteArray>& key, bool allow_plain)
{
    if (!allow_plain) {
        if constexpr (!HAS_SQLCIPHER)
            throw DatabaseLockedError(kNoSqlcipher);
        if (!key || key->isEmpty())
            throw DatabaseLockedError(kNoKey);
    }
    std::unique_ptr<DbConnection> conn;
    try {
        conn = DbConnection::open(path);
        if (!allow_plain) {
            try {
                conn->execute("PRAGMA cipher_log_level = NONE");
            } catch (const DbError&) {
                // Older releases lack the setting; it only quiets the library.
            }
            conn->apply_key(*key);
        }
        // The first read of the file: a wrong key or a foreign file fails here.
        conn->execute("SELECT count(*) FROM sqlite_master").fetchone();
    } catch (const std::exception&) {
        if (conn)
            conn->close();
        throw DatabaseLockedError(kCannotOpen, std::current_exception());
    }
    return conn;
}

void set_pragmas(DbConnection& conn, int cache_size)
{
    conn.execute("PRAGMA foreign_keys = ON");
    conn.execute("PRAGMA journal_mode = WAL").fetchall();
    conn.execute("PRAGMA cache_size = " + std::to_string(cache_size));
}

std::vector<DbRow> rows_of(DbCursor& cursor)
{
    std::vector<QString> names;
    if (cursor.description())
        names = *cursor.description();
    // Names are checked against each other once per statement, not once
    // per row: a large list would otherwise compare every pair of columns
    // of every row.
    bool unique = true;
    for (std::size_t i = 0; i < names.size() && unique; ++i)
        for (std::size_t j = 0; j < i && unique; ++j)
            unique = names[i] != names[j];
    std::vector<DbRow> rows;
    while (auto values = cursor.fetchone()) {
        DbRow row;
        row.reserve(names.size());
        for (std::size_t i = 0; i < values->size() && i < names.size(); ++i) {
            if (unique)
                row.append_new(names[i], std::move((*values)[i]));
            else
                row.set(names[i], std::move((*values)[i]));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// Removes a side file; a missing one is no error.
void remove_side_file(const fs::path& p)
{
    std::error_code ec;
    if (!fs::remove(p, ec) && ec && ec != std::errc::no_such_file_or_directory)
        throw fs::filesystem_error("cannot remove the side file", p, ec);
}

fs::path with_suffix(const fs::path& p, const char* suffix)
{
    // Appended to the path itself: its native string is wide on Windows.
    fs::path out = p;
    out += suffix;
    return out;
}

} // namespace

Database::Database(
    std::unique_ptr<DbConnection> conn, fs::path path, bool encrypted, std::optional<QByteArray> key, int cache_size)
    : conn_(std::move(conn))
    , path_(std::move(path))
    , encrypted_(encrypted)
    , key_(std::move(key))
    , cache_size_(cache_size)
{
}

Database::~Database()
{
    if (conn_)
        conn_->close();
    if (key_)
        wipe(*key_);
}

std::vector<DbRow> Database::query(const Sql& sql, const DbParams& params)
{
    std::lock_guard guard(lock_);
    DbCursor cursor = conn_->execute(sql, params);
    return rows_of(cursor);
}

std::optional<DbRow> Database::query_one(const Sql& sql, const DbParams& params)
{
    auto rows = query(sql, params);
    if (rows.empty())
        return std::nullopt;
    return std::move(rows.front());
}

DbCursor Database::execute_write(const Sql& sql, const DbParams& params)
{
    // A failed statement changes nothing, but the transaction begun for it
    // would stay open and keep the write lock until some later commit; end
    // it here unless it belongs to the caller's own transaction.
    const bool was_open = conn_->in_transaction();
    try {
        return conn_->execute(sql, params);
    } catch (...) {
        if (!was_open) {
            try {
                conn_->rollback();
            } catch (...) {
                // The statement's own error is the one to report.
            }
        }
        throw;
    }
}

std::int64_t Database::insert(const Sql& sql, const DbParams& params)
{
    std::lock_guard guard(lock_);
    const auto id = execute_write(sql, params).lastrowid();
    if (blocks_ == 0)
        conn_->commit();
    return id;
}

std::int64_t Database::run(const Sql& sql, const DbParams& params)
{
    std::lock_guard guard(lock_);
    const auto count = execute_write(sql, params).rowcount();
    if (blocks_ == 0)
        conn_->commit();
    return count;
}

void Database::close()
{
    std::lock_guard guard(lock_);
    conn_->close();
}

util::Json Database::get_setting(const QString& key, const util::Json& fallback)
{
    const auto row = query_one("SELECT value FROM settings WHERE key=?", { key });
    if (!row)
        return fallback;
    // SQL NULL parses as empty text, which is no JSON: the decoding error.
    const auto& value = (*row)["value"];
    return util::parse(value.is_null() ? QString() : value.to_text());
}

void Database::set_setting(const QString& key, const util::Json& value)
{
    const std::string text = util::dumps(value, util::JsonStyle::Compact);
    run("INSERT INTO settings(key, value) VALUES(?, ?) ON CONFLICT(key) DO UPDATE SET value=excluded.value",
        { key, QString::fromStdString(text) });
}

// Under the lock after all: swap_file replaces the connection object, and a
// read racing with it would touch a freed one.
int Database::user_version() const
{
    std::lock_guard guard(lock_);
    auto row = conn_->execute("PRAGMA user_version").fetchone();
    return static_cast<int>(row->at(0).to_int());
}

void Database::migrate(std::optional<int> upto)
{
    const int target = upto ? std::min(*upto, SCHEMA_VERSION) : SCHEMA_VERSION;
    std::lock_guard guard(lock_);
    for (int i = user_version(); i < target; ++i) {
        std::string script = "BEGIN;";
        script += MIGRATIONS[static_cast<std::size_t>(i)];
        script += "; PRAGMA user_version=" + std::to_string(i + 1) + "; COMMIT;";
        try {
            conn_->executescript(script);
        } catch (...) {
            conn_->rollback();
            throw;
        }
    }
}

std::unique_ptr<DbConnection> Database::open_reader() const
{
    return connect(path_, key_, !encrypted_);
}

void Database::checkpoint()
{
    std::lock_guard guard(lock_);
    conn_->execute("PRAGMA wal_checkpoint(TRUNCATE)").fetchone();
}

void Database::reopen()
{
    conn_ = connect(path_, key_, !encrypted_);
    set_pragmas(*conn_, cache_size_);
}

void Database::swap_file(const fs::path& new_file)
{
    std::lock_guard guard(lock_);
    if (conn_->is_closed()) // a closed object stays closed
        conn_->execute("SELECT 1");
    try {
        checkpoint();
    } catch (const std::exception&) {
        // The copy replaces this file anyway.
    }
    conn_->close();
    const fs::path wal = with_suffix(path_, "-wal");
    try {
        // A log that the close left non-empty means another connection still
        // reads the file and the log holds committed data: removing it would
        // lose that data if the rename then failed.
        std::error_code ec;
        if (fs::file_size(wal, ec) > 0 && !ec)
            throw fs::filesystem_error(
                "the write-ahead log is still in use", wal, std::make_error_code(std::errc::device_or_resource_busy));
        remove_side_file(wal);
        remove_side_file(with_suffix(path_, "-shm"));
        fs::rename(new_file, path_);
    } catch (const fs::filesystem_error&) {
        const auto cause = std::current_exception();
        reopen();
        throw DatabaseSwapError(kSwapFailed, cause);
    }
    reopen();
}

std::unique_ptr<Database> open_database(
    const fs::path& path, const std::optional<QByteArray>& key, const OpenOptions& options)
{
    if (path.has_parent_path())
        fs::create_directories(path.parent_path());
    auto conn = connect(path, key, options.allow_plain);
    set_pragmas(*conn, options.cache_size);
    auto db = std::make_unique<Database>(
        std::move(conn), path, !options.allow_plain, options.allow_plain ? std::nullopt : key, options.cache_size);
    db->migrate(options.migrate_to);
    return db;
}

} // namespace verdolina::storage
