#include "storage/app_storage.h"

#include "config/paths.h"
#include "logs/log.h"
#include "platform/error.h"
#include "platform/private_files.h"
#include "storage/keys.h"

#include <system_error>

namespace verdolina::storage {

namespace fs = std::filesystem;

namespace {

const QString kNoDbKey = QStringLiteral("нет ключа БД");
const QString kNoFieldKey = QStringLiteral("нет ключа шифрования полей");
const QString kKeyUnreadable = QStringLiteral("ключ доступа не открывается под этой учётной записью");

// A database file counts only when it holds something: an empty one (a crash
// before the first page was written, a copy gone wrong) holds no data that a
// new key could orphan, so it is opened as a new database, with a warning.
bool database_exists(const config::AppPaths& paths)
{
    std::error_code ec;
    if (!fs::exists(paths.db_file(), ec))
        return static_cast<bool>(ec);
    const auto size = fs::file_size(paths.db_file(), ec);
    if (ec || size > 0)
        return true;
    logs::get_logger("storage")->warn("data.db is empty: opened as a new database");
    return false;
}

// A key file that exists but does not open: the database behind it cannot be
// opened either, whatever the reason (changed, empty, another account's, a
// lost master key). The file stays as it is.
QByteArray load_key(const KeyManager& keys, std::string_view name)
{
    try {
        return keys.load(name);
    } catch (const platform::ProtectError& e) {
        logs::get_logger("storage")->error("key {} does not open: {}", std::string(name), e.type_name());
        throw DatabaseLockedError(kKeyUnreadable, std::current_exception());
    }
}

// The key of a database that exists only from its file; one of a new
// database may be made.
QByteArray key_for(const KeyManager& keys, std::string_view name, bool new_database, const QString& missing)
{
    if (keys.exists(name))
        return load_key(keys, name);
    if (!new_database) {
        logs::get_logger("storage")->error("key {} is missing for an existing database", std::string(name));
        throw DatabaseLockedError(missing);
    }
    return keys.get_or_create(name);
}

// Opens the database; a new one is first made as an empty private file, so
// that its write-ahead log and index inherit the owner-only mode. When a new
// database cannot be made (a full disk, a refused write), what was begun of
// it is removed: the next start is a first start again, not one that meets a
// half-made file it cannot open.
std::unique_ptr<Database> open_db_file(const config::AppPaths& paths, const QByteArray& key, bool new_database)
{
    const fs::path file = paths.db_file();
    if (!new_database) {
        platform::make_private(file);
        return open_database(file, key);
    }
    try {
        platform::create_private_file(file);
        return open_database(file, key);
    } catch (...) {
        std::error_code ec;
        for (const char* suffix : { "-wal", "-shm", "" }) {
            fs::path side = file;
            side += suffix;
            fs::remove(side, ec);
        }
        throw;
    }
}

} // namespace

std::unique_ptr<Database> open_app_database(const config::AppPaths& paths, bool allow_plain)
{
    paths.ensure();
    if (allow_plain)
        return open_database(paths.db_file(), std::nullopt, { .allow_plain = true });
    const KeyManager keys(paths.keys_dir());
    const bool new_database = !database_exists(paths);
    QByteArray key = key_for(keys, kDbKey, new_database, kNoDbKey);
    WipeOnExit wipe_key(key);
    return open_db_file(paths, key, new_database);
}

AppStorage open_app_storage(const config::AppPaths& paths)
{
    paths.ensure();
    const KeyManager keys(paths.keys_dir());
    const bool new_database = !database_exists(paths);
    // Every key that exists is proved before any is made: a master key made
    // now for a new key would never open the existing one.
    QByteArray db_key;
    QByteArray field_key;
    WipeOnExit wipe_db_key(db_key);
    WipeOnExit wipe_field_key(field_key);
    if (keys.exists(kFieldKey))
        field_key = load_key(keys, kFieldKey);
    // Both keys exist before the new file does, so no crash in between can
    // leave a database without its field key.
    db_key = key_for(keys, kDbKey, new_database, kNoDbKey);
    if (field_key.isEmpty())
        field_key = key_for(keys, kFieldKey, new_database, kNoFieldKey);
    AppStorage storage;
    storage.db = open_db_file(paths, db_key, new_database);
    storage.cipher = std::make_unique<FieldCipher>(field_key);
    return storage;
}

} // namespace verdolina::storage
