#pragma once
// Errors of the storage layer.
//
// DbError and its kinds carry the SQL library's own (English) message and
// result code; they name themselves after the usual database error classes.
// DatabaseLockedError and DatabaseSwapError carry a Russian message and,
// when another error caused them, that error as cause().
#include "util/error.h"

#include <exception>

namespace verdolina::storage {

class DbError : public Error {
public:
    DbError(const QString& message, int code)
        : Error(message)
        , code_(code)
    {
    }
    // The extended result code of the library (SQLITE_BUSY, SQLITE_CONSTRAINT_UNIQUE ...).
    int code() const noexcept { return code_; }
    const char* type_name() const noexcept override { return "DatabaseError"; }

private:
    int code_;
};

// A constraint failed: NOT NULL, CHECK, UNIQUE, PRIMARY KEY, FOREIGN KEY.
class IntegrityError : public DbError {
public:
    using DbError::DbError;
    const char* type_name() const noexcept override { return "IntegrityError"; }
};

// The library could not do what the statement asked: busy, locked, no such
// table, syntax, I/O.
class OperationalError : public DbError {
public:
    using DbError::DbError;
    const char* type_name() const noexcept override { return "OperationalError"; }
};

// The caller misused the interface: a closed connection, a wrong number of
// parameters, more than one statement in execute().
class ProgrammingError : public DbError {
public:
    using DbError::DbError;
    const char* type_name() const noexcept override { return "ProgrammingError"; }
};

// The file is damaged: a page fails its check (SQLITE_CORRUPT, SQLITE_NOTADB
// after the open), and every later failure of the same connection, whose
// cipher stays in its error state. The message is the user's Russian text;
// the library's own went to the log.
class DatabaseDamagedError : public DbError {
public:
    using DbError::DbError;
};

inline const QString kDatabaseDamagedText
    = QStringLiteral("Файл базы данных программы повреждён: часть записей не читается. Данные можно восстановить из "
                     "резервной копии (раздел «Резервная копия»).");

class ErrorWithCause : public Error {
public:
    explicit ErrorWithCause(const QString& message, std::exception_ptr cause = {})
        : Error(message)
        , cause_(std::move(cause))
    {
    }
    // The error that led to this one, or null.
    const std::exception_ptr& cause() const noexcept { return cause_; }

private:
    std::exception_ptr cause_;
};

// The database cannot be opened: no key, wrong key, damaged file, missing
// cipher library. The start-up reports it and ends with status 2.
class DatabaseLockedError : public ErrorWithCause {
public:
    using ErrorWithCause::ErrorWithCause;
    const char* type_name() const noexcept override { return "DatabaseLockedError"; }
};

// swap_file could not put the new file in place; the previous data is kept.
class DatabaseSwapError : public ErrorWithCause {
public:
    using ErrorWithCause::ErrorWithCause;
    const char* type_name() const noexcept override { return "DatabaseSwapError"; }
};

} // namespace verdolina::storage
