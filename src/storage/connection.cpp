/*
 * Wraps an SQLite handle in a connection and cursors with implicit transactions: the first
 * data-changing statement opens one, and it lasts until commit or rollback. A statement travels
 * from prepare, which takes it from the cache or compiles it, into a cursor that binds and steps
 * it, and back to the cache when the cursor lets go. Connection and cursors share one ConnState,
 * so a cursor can outlive its connection and still free its statement properly. SQLite's result
 * codes become typed exceptions in the raise functions. An encrypted database needs apply_key
 * right after open, before anything reads it.
 */
#include "storage/connection.h"

#include "logs/log.h"
#include "platform/crypto.h"
#include "storage/errors.h"
#include "util/path.h"

#include <atomic>
#include <mutex>
#include <sqlite3.h>
#include <string>
#include <unordered_map>

namespace verdolina::storage {

namespace detail {

// What a connection and its cursors share. Cursors may outlive the
// connection object; once closed, db is null and every call refuses.
// Finished statements go back to a small cache keyed by their text, so a
// statement run again is not prepared again.
struct ConnState {
    // Guards db and cache. Stepping happens outside it and relies on SQLite's own lock, which open
    // requests with FULLMUTEX.
    std::mutex mutex;
    sqlite3* db = nullptr;
    // Holds idle statements only: one in use is taken out, so two cursors never share a statement.
    std::unordered_map<std::string, sqlite3_stmt*> cache;
};

} // namespace detail

namespace {

// Upper limit on idle statements; when it is reached, further ones are finalized and not kept.
constexpr std::size_t kCacheSize = 128;
// How long SQLite keeps retrying a locked database before it reports it as busy.
constexpr int kBusyTimeoutMs = 5000;

[[noreturn]] void raise(int rc, const QString& message)
{
    // The low byte of an extended code is its primary code: a unique violation, 2067, gives 2067 &
    // 0xff = 19, SQLITE_CONSTRAINT. The exception still receives the full code.
    switch (rc & 0xff) {
    case SQLITE_CONSTRAINT:
        throw IntegrityError(message, rc);
    case SQLITE_MISUSE:
    case SQLITE_RANGE:
        throw ProgrammingError(message, rc);
    default:
        throw OperationalError(message, rc);
    }
}

// Marks a connection that met a damaged page; the cipher then answers every
// later call with an unrelated code ("out of memory", "SQL logic error").
constexpr const char* kDamagedMark = "verdolina.damaged";

// Reads the message from the handle, so it must run before another call on that handle replaces
// the error.
[[noreturn]] void raise(sqlite3* db, int rc)
{
    const int primary = rc & 0xff;
    // The mark is stored on the handle itself and lasts as long as it does. Only its being
    // non-null matters, so db serves as the value and no destructor is needed.
    if (db && (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB))
        sqlite3_set_clientdata(db, kDamagedMark, db, nullptr);
    if (db && sqlite3_get_clientdata(db, kDamagedMark)) {
        logs::get_logger("storage")->error("database file damaged: {} ({})", sqlite3_errmsg(db), rc);
        throw DatabaseDamagedError(kDatabaseDamagedText, rc);
    }
    raise(rc, QString::fromUtf8(sqlite3_errmsg(db)));
}

[[noreturn]] void raise_closed()
{
    throw ProgrammingError(QStringLiteral("Cannot operate on a closed database."), SQLITE_MISUSE);
}

// Call with state.mutex held, as close() may set db to null from another thread.
sqlite3* open_db(detail::ConnState& state)
{
    if (!state.db)
        raise_closed();
    return state.db;
}

// Skips white space and SQL comments at the start of a statement.
std::string_view skip_leading(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
            ++i;
        } else if (s.substr(i, 2) == "--") {
            const auto nl = s.find('\n', i);
            i = nl == std::string_view::npos ? s.size() : nl + 1;
        } else if (s.substr(i, 2) == "/*") {
            const auto end = s.find("*/", i + 2);
            i = end == std::string_view::npos ? s.size() : end + 2;
        } else {
            break;
        }
    }
    return s.substr(i);
}

// Compares a prefix and folds only ASCII capitals in `s`, so `word` must be given in lower case.
bool starts_with_word(std::string_view s, std::string_view word)
{
    if (s.size() < word.size())
        return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != word[i])
            return false;
    }
    return true;
}

// The statements before which an implicit transaction begins.
bool is_dml(std::string_view sql)
{
    // Only the first word decides. A statement that starts with WITH is not counted, so it opens
    // no transaction and reports a rowcount of -1.
    const auto s = skip_leading(sql);
    return starts_with_word(s, "insert") || starts_with_word(s, "update") || starts_with_word(s, "delete")
        || starts_with_word(s, "replace");
}

// Needs exactly as many values as the statement has parameters. A null statement has none, which
// is how execute refuses values passed with blank text. SQLite numbers parameters from 1, hence i
// + 1.
void bind(sqlite3* db, sqlite3_stmt* stmt, const DbParams& params)
{
    const int expected = sqlite3_bind_parameter_count(stmt);
    if (expected != static_cast<int>(params.size()))
        throw ProgrammingError(QStringLiteral("Incorrect number of bindings supplied. The current statement uses %1, "
                                              "and there are %2 supplied.")
                                   .arg(expected)
                                   .arg(params.size()),
            SQLITE_RANGE);
    for (int i = 0; i < expected; ++i) {
        const auto& v = params[static_cast<std::size_t>(i)].variant();
        int rc = SQLITE_OK;
        if (std::holds_alternative<std::monostate>(v)) {
            rc = sqlite3_bind_null(stmt, i + 1);
        } else if (auto n = std::get_if<std::int64_t>(&v)) {
            rc = sqlite3_bind_int64(stmt, i + 1, *n);
        } else if (auto d = std::get_if<double>(&v)) {
            rc = sqlite3_bind_double(stmt, i + 1, *d);
        } else if (auto t = std::get_if<QString>(&v)) {
            const QByteArray utf8 = t->toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, because utf8 is gone at the end of
            // this branch. The pointer is never null, so an empty string stays text and does not
            // become SQL null.
            rc = sqlite3_bind_text64(stmt, i + 1, utf8.isEmpty() ? "" : utf8.constData(),
                static_cast<sqlite3_uint64>(utf8.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
        } else if (auto b = std::get_if<QByteArray>(&v)) {
            // A null pointer would bind SQL null; an empty blob stays a blob.
            rc = b->isEmpty() ? sqlite3_bind_zeroblob(stmt, i + 1, 0)
                              : sqlite3_bind_blob64(stmt, i + 1, b->constData(), static_cast<sqlite3_uint64>(b->size()),
                                  SQLITE_TRANSIENT);
        }
        if (rc != SQLITE_OK)
            raise(db, rc);
    }
}

// Valid only while the statement stands on a row. Text and blobs are copied, because SQLite's
// pointers die with the next step or reset.
DbValues row_values(sqlite3_stmt* stmt)
{
    const int n = sqlite3_column_count(stmt);
    DbValues row;
    row.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        switch (sqlite3_column_type(stmt, i)) {
        case SQLITE_INTEGER:
            row.emplace_back(static_cast<std::int64_t>(sqlite3_column_int64(stmt, i)));
            break;
        case SQLITE_FLOAT:
            row.emplace_back(sqlite3_column_double(stmt, i));
            break;
        case SQLITE_TEXT: {
            // The text is requested before its length: sqlite3_column_text may convert the value
            // to UTF-8, and the byte count has to describe the converted form.
            auto p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
            row.emplace_back(QString::fromUtf8(p, sqlite3_column_bytes(stmt, i)));
            break;
        }
        case SQLITE_BLOB: {
            auto p = static_cast<const char*>(sqlite3_column_blob(stmt, i));
            const int len = sqlite3_column_bytes(stmt, i);
            // SQLite returns a null pointer for an empty blob; QByteArray("") is empty but not
            // null, so it stays distinct from a missing value.
            row.emplace_back(len ? QByteArray(p, len) : QByteArray(""));
            break;
        }
        default:
            row.emplace_back();
            break;
        }
    }
    return row;
}

void exec(sqlite3* db, const char* sql)
{
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        raise(db, rc);
}

} // namespace

// --- DbCursor ---

DbCursor::DbCursor(std::shared_ptr<detail::ConnState> state, sqlite3_stmt* stmt, std::string key)
    : state_(std::move(state))
    , stmt_(stmt)
    , key_(std::move(key))
{
}

// Taking the statement out of `o` leaves that cursor with nothing to release, so the statement
// goes back exactly once.
DbCursor::DbCursor(DbCursor&& o) noexcept
    : state_(std::move(o.state_))
    , stmt_(std::exchange(o.stmt_, nullptr))
    , key_(std::move(o.key_))
    , has_row_(o.has_row_)
    , description_(std::move(o.description_))
    , lastrowid_(o.lastrowid_)
    , rowcount_(o.rowcount_)
{
}

// The statement held so far is released first, while state_ and key_ still belong to it. The
// self-check keeps an assignment to itself from giving up its own statement.
DbCursor& DbCursor::operator=(DbCursor&& o) noexcept
{
    if (this != &o) {
        release();
        state_ = std::move(o.state_);
        stmt_ = std::exchange(o.stmt_, nullptr);
        key_ = std::move(o.key_);
        has_row_ = o.has_row_;
        description_ = std::move(o.description_);
        lastrowid_ = o.lastrowid_;
        rowcount_ = o.rowcount_;
    }
    return *this;
}

DbCursor::~DbCursor()
{
    release();
}

// Returns the statement to the cache while its connection is open and the
// cache has room; finalizes it otherwise (which also frees a closed
// connection once its last statement is gone).
void DbCursor::release() noexcept
{
    if (!stmt_)
        return;
    sqlite3_stmt* stmt = std::exchange(stmt_, nullptr);
    has_row_ = false;
    if (state_) {
        std::lock_guard g(state_->mutex);
        // Two cursors may run the same text at once, each with its own statement; the first to
        // finish takes the cache slot and the other is finalized.
        if (state_->db && state_->cache.size() < kCacheSize && !state_->cache.contains(key_)) {
            // Reset ends the statement's hold on the database, and clearing the bindings drops the
            // copied values, so neither lingers in the cache.
            sqlite3_reset(stmt);
            sqlite3_clear_bindings(stmt);
            state_->cache.emplace(std::move(key_), stmt);
            return;
        }
    }
    sqlite3_finalize(stmt);
}

// Keeps the cursor one row ahead: has_row_ means that a row is waiting in the statement to be
// read.
void DbCursor::step()
{
    sqlite3* db = nullptr;
    {
        std::lock_guard g(state_->mutex);
        db = open_db(*state_);
    }
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) {
        has_row_ = true;
        return;
    }
    has_row_ = false;
    // Resetting at the end, and not when the cursor is destroyed, frees the read lock early and
    // lets executemany bind the statement again.
    sqlite3_reset(stmt_);
    if (rc != SQLITE_DONE)
        raise(db, rc);
}

std::optional<DbValues> DbCursor::fetchone()
{
    if (!has_row_)
        return std::nullopt;
    // The row is copied before the step, which overwrites it.
    DbValues row = row_values(stmt_);
    step();
    return row;
}

// With three rows left, fetchmany(2) returns two, the next call one, and the one after that an
// empty list.
std::vector<DbValues> DbCursor::fetchmany(std::size_t n)
{
    std::vector<DbValues> rows;
    while (rows.size() < n && has_row_)
        rows.push_back(*fetchone());
    return rows;
}

std::vector<DbValues> DbCursor::fetchall()
{
    std::vector<DbValues> rows;
    while (has_row_)
        rows.push_back(*fetchone());
    return rows;
}

// --- DbConnection ---

DbConnection::DbConnection()
    : state_(std::make_shared<detail::ConnState>())
    , serial_([] {
        // Numbers connections from 1 for the life of the process; being atomic, it gives threads
        // that open at the same time different numbers.
        static std::atomic<std::uint64_t> next { 1 };
        return next++;
    }())
{
}

DbConnection::~DbConnection()
{
    close();
}

std::unique_ptr<DbConnection> DbConnection::open(const std::filesystem::path& path)
{
    std::unique_ptr<DbConnection> conn(new DbConnection());
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(util::path_to_utf8(path).c_str(), &db,
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    // SQLite usually supplies a handle even when opening fails. It has to be closed, and its
    // message copied before that.
    if (rc != SQLITE_OK) {
        const QString message = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close_v2(db);
        raise(rc, message);
    }
    // Makes later calls return extended codes, which the raise functions reduce to their low byte
    // to pick the exception type.
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    conn->state_->db = db;
    return conn;
}

// Returns null for text that holds only white space or comments. `key` is filled on a cache hit as
// well, since the cursor needs it to put the statement back.
sqlite3_stmt* DbConnection::prepare(std::string_view sql, std::string& key)
{
    std::lock_guard g(state_->mutex);
    sqlite3* db = open_db(*state_);
    key.assign(sql);
    if (auto it = state_->cache.find(key); it != state_->cache.end()) {
        sqlite3_stmt* stmt = it->second;
        // Taken out while in use, so a nested run of the same text compiles a statement of its
        // own.
        state_->cache.erase(it);
        return stmt;
    }
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    const int rc
        = sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt, &tail);
    if (rc != SQLITE_OK)
        raise(db, rc);
    // Only white space and comments may follow the first statement: "SELECT 1; -- x" passes,
    // "SELECT 1; SELECT 2" is refused.
    if (stmt && !skip_leading(sql.substr(static_cast<std::size_t>(tail - sql.data()))).empty()) {
        sqlite3_finalize(stmt);
        throw ProgrammingError(QStringLiteral("You can only execute one statement at a time."), SQLITE_MISUSE);
    }
    return stmt;
}

void DbConnection::begin_if_needed(std::string_view sql)
{
    sqlite3* db = nullptr;
    {
        std::lock_guard g(state_->mutex);
        db = open_db(*state_);
    }
    // Autocommit is off inside a transaction, so later changes join the open one and no second
    // BEGIN is sent.
    if (is_dml(sql) && sqlite3_get_autocommit(db))
        exec(db, "BEGIN");
}

DbCursor DbConnection::execute(const Sql& sql, const DbParams& params)
{
    std::string key;
    sqlite3_stmt* stmt = prepare(sql.text(), key);
    // The cursor owns the statement from here on, so an exception in binding or stepping still
    // releases it.
    DbCursor cursor(state_, stmt, std::move(key));
    sqlite3* db = state_->db;
    if (!cursor.stmt_) { // only white space or comments
        if (!params.empty())
            bind(db, nullptr, params);
        return cursor;
    }
    // Binding comes before the implicit BEGIN, so a wrong number of values does not leave a
    // transaction open.
    bind(db, cursor.stmt_, params);
    if (const int n = sqlite3_column_count(cursor.stmt_); n > 0) {
        std::vector<QString> names;
        names.reserve(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            names.push_back(QString::fromUtf8(sqlite3_column_name(cursor.stmt_, i)));
        cursor.description_ = std::move(names);
    }
    const bool dml = is_dml(sql.text());
    begin_if_needed(sql.text());
    // The first step runs here and not at the first fetch, so a change takes effect even if nobody
    // reads from the cursor.
    cursor.step();
    // Read straight after the step, before another statement replaces the counter. An UPDATE of
    // three rows gives 3, a SELECT gives -1.
    cursor.rowcount_ = dml ? sqlite3_changes64(db) : -1;
    cursor.lastrowid_ = sqlite3_last_insert_rowid(db);
    return cursor;
}

// Runs one statement once per parameter list. All rounds share a single transaction; if a later
// one throws, the earlier changes stay in it until the caller commits or rolls back.
DbCursor DbConnection::executemany(const Sql& sql, const std::vector<DbParams>& param_lists)
{
    std::string key;
    sqlite3_stmt* stmt = prepare(sql.text(), key);
    DbCursor cursor(state_, stmt, std::move(key));
    if (!cursor.stmt_)
        return cursor;
    sqlite3* db = state_->db;
    const bool dml = is_dml(sql.text());
    // Refuses plain queries, while a writing statement outside the four DML words, such as CREATE,
    // passes with a rowcount of -1.
    if (!dml && sqlite3_stmt_readonly(cursor.stmt_))
        throw ProgrammingError(QStringLiteral("executemany() can only execute DML statements."), SQLITE_MISUSE);
    std::int64_t changes = 0;
    for (const auto& params : param_lists) {
        bind(db, cursor.stmt_, params);
        begin_if_needed(sql.text());
        cursor.step();
        if (cursor.has_row_) { // RETURNING rows are not collected
            // A statement standing on a row cannot be bound again, so it is reset before the next
            // round.
            sqlite3_reset(cursor.stmt_);
            cursor.has_row_ = false;
        }
        // Adds up the rounds: lists that change 2 and 3 rows give a rowcount of 5.
        changes += sqlite3_changes64(db);
    }
    cursor.rowcount_ = dml ? changes : -1;
    cursor.lastrowid_ = sqlite3_last_insert_rowid(db);
    return cursor;
}

// Pending changes are committed first, and no BEGIN is added, so a script that must be atomic has
// to carry its own.
void DbConnection::executescript(const Sql& script)
{
    commit();
    // sqlite3_exec needs a zero-terminated string, which a string_view does not promise.
    const std::string text(script.text());
    exec(state_->db, text.c_str());
}

void DbConnection::commit()
{
    // COMMIT outside a transaction is an SQL error, so the call does nothing then. The test also
    // throws on a closed connection, before the null handle is used.
    if (in_transaction())
        exec(state_->db, "COMMIT");
}

void DbConnection::rollback()
{
    if (in_transaction())
        exec(state_->db, "ROLLBACK");
}

bool DbConnection::in_transaction() const
{
    std::lock_guard g(state_->mutex);
    return sqlite3_get_autocommit(open_db(*state_)) == 0;
}

bool DbConnection::is_closed() const
{
    std::lock_guard g(state_->mutex);
    return state_->db == nullptr;
}

// May be called repeatedly; the destructor calls it too. Cached statements are finalized first, as
// each one left would keep the handle from being freed.
void DbConnection::close() noexcept
{
    std::lock_guard g(state_->mutex);
    if (!state_->db)
        return;
    for (auto& [key, stmt] : state_->cache)
        sqlite3_finalize(stmt);
    state_->cache.clear();
    // A cursor still alive keeps the handle as a zombie until it lets go.
    sqlite3_close_v2(state_->db);
    state_->db = nullptr;
}

void DbConnection::apply_key(const QByteArray& key)
{
    std::string hex = platform::to_hex(std::string_view(key.constData(), static_cast<std::size_t>(key.size())));
    // Built in one buffer of its final size, so no copy of the key is left
    // behind in a freed intermediate string.
    std::string sql;
    sql.reserve(hex.size() + 32);
    sql += "PRAGMA key = \"x'";
    sql += hex;
    sql += "'\"";
    platform::wipe(hex);
    int rc = SQLITE_OK;
    {
        std::lock_guard g(state_->mutex);
        rc = sqlite3_exec(open_db(*state_), sql.c_str(), nullptr, nullptr, nullptr);
    }
    // Wiped before the result is checked, because raise throws and would leave the key in memory.
    platform::wipe(sql);
    if (rc != SQLITE_OK)
        raise(state_->db, rc);
}

} // namespace verdolina::storage
