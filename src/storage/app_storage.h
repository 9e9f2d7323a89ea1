#pragma once
// The start-up's one call for its encrypted storage: the app database and the
// field cipher, opened together from the data paths.
//
// Both keys are made only together with a new database file, before the file
// exists. For a database file that exists already, a missing key file is
// never replaced by a fresh key, which would leave every stored value (or the
// whole file) unreadable: the open fails with DatabaseLockedError instead,
// and the start-up shows its database error.
#include "storage/database.h"
#include "storage/field_cipher.h"

#include <memory>

namespace verdolina::config {
struct AppPaths;
}

namespace verdolina::storage {

struct AppStorage {
    std::unique_ptr<Database> db;
    std::unique_ptr<FieldCipher> cipher;
};

// ensure() on the paths, then the keys, then the database (migrated), then
// the cipher. DatabaseLockedError when the database cannot be opened or a
// key of an existing database is missing; platform::ProtectError when a key
// file exists but does not open under this account.
AppStorage open_app_storage(const config::AppPaths& paths);

} // namespace verdolina::storage
