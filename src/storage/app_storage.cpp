#include "storage/app_storage.h"

#include "config/paths.h"
#include "storage/keys.h"

#include <system_error>

namespace verdolina::storage {

namespace fs = std::filesystem;

namespace {

const QString kNoDbKey = QStringLiteral("нет ключа БД");
const QString kNoFieldKey = QStringLiteral("нет ключа шифрования полей");

bool database_exists(const config::AppPaths& paths)
{
    std::error_code ec;
    return fs::exists(paths.db_file(), ec) || ec;
}

// The key of a database that exists only from its file; one of a new
// database may be made.
QByteArray key_for(const KeyManager& keys, std::string_view name, bool new_database, const QString& missing)
{
    if (new_database)
        return keys.get_or_create(name);
    if (!keys.exists(name))
        throw DatabaseLockedError(missing);
    return keys.load(name);
}

} // namespace

std::unique_ptr<Database> open_app_database(const config::AppPaths& paths, bool allow_plain)
{
    paths.ensure();
    if (allow_plain)
        return open_database(paths.db_file(), std::nullopt, { .allow_plain = true });
    const KeyManager keys(paths.keys_dir());
    QByteArray key = key_for(keys, kDbKey, !database_exists(paths), kNoDbKey);
    WipeOnExit wipe_key(key);
    return open_database(paths.db_file(), key);
}

AppStorage open_app_storage(const config::AppPaths& paths)
{
    paths.ensure();
    const KeyManager keys(paths.keys_dir());
    const bool new_database = !database_exists(paths);
    // Both keys exist before the new file does, so no crash in between can
    // leave a database without its field key.
    QByteArray db_key = key_for(keys, kDbKey, new_database, kNoDbKey);
    WipeOnExit wipe_db_key(db_key);
    QByteArray field_key = key_for(keys, kFieldKey, new_database, kNoFieldKey);
    WipeOnExit wipe_field_key(field_key);
    AppStorage storage;
    storage.db = open_database(paths.db_file(), db_key);
    storage.cipher = std::make_unique<FieldCipher>(field_key);
    return storage;
}

} // namespace verdolina::storage
